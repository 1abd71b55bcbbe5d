#pragma once

#include "platform/assinatura/AssinaturaModulo.h"
#include "platform/assinatura/ChavesConfiaveis.h"
#include "platform/assinatura/SituacaoAssinatura.h"

#include <optional>

// The signatures of module versions, in a table of their own beside the product's module
// tables, which stay as they are: UC_VERSAO_ASSINATURA (UC_IDVERSAO, ASSINATURA in base64,
// ID_CHAVE, SHA256 of the archive, DATA of publication). A database without it has no
// signatures.
namespace korva {

class TSQLConnection;

bool ExisteTabelaAssinaturas(TSQLConnection &conexao);
// Creates the table in a transaction of its own when it is missing.
void CriaTabelaAssinaturas(TSQLConnection &conexao);

// The signature of a version; nothing when the table is missing or holds no row for it.
// Raises ErroAssinatura for a row that is not a well-formed signature.
std::optional<AssinaturaModulo> LeAssinaturaVersao(TSQLConnection &conexao, int idVersao);

// The number (UC_IDVERSAO) of a module's version; nothing when it is not stored.
std::optional<int> NumeroVersao(TSQLConnection &conexao, int idModulo, const QString &versao);

// A version's signature and what the trusted keys say of it before the archive's bytes are
// known (ConfereArquivoAssinado then compares them): a malformed row is an invalid signature.
struct AssinaturaDaVersao {
    std::optional<AssinaturaModulo> assinatura;
    SituacaoAssinatura situacao;
};
AssinaturaDaVersao ConfereAssinaturaDaVersao(TSQLConnection &conexao, int idVersao,
                                             const ChavesConfiaveis &chaves);

// In the connection's active transaction: the version's signature replaced by this one, or
// removed (std::nullopt).
void GravaAssinaturaVersao(TSQLConnection &conexao, int idVersao,
                           const std::optional<AssinaturaModulo> &assinatura);

} // namespace korva
