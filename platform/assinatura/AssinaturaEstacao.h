#pragma once

#include "platform/assinatura/ChavesConfiaveis.h"
#include "platform/assinatura/PoliticaAssinatura.h"
#include "platform/assinatura/TabelaAssinaturas.h"

#include <QString>

// What this workstation does with module signatures, for the whole run: the policy the run was
// given (avisa until told otherwise) and the keys it trusts, read once.
namespace korva {

class TSQLConnection;

void DefinePoliticaAssinatura(PoliticaAssinatura politica);
PoliticaAssinatura PoliticaAssinaturaAtual();

// The trusted keys of PastaChavesConfiaveis(), read when first asked for.
const ChavesConfiaveis &ChavesDaEstacao();

// The signature of a module version (module number, version text) checked against the
// workstation's keys, before its archive's bytes are known. A database without the signatures
// table, or a version not stored, has none.
AssinaturaDaVersao AssinaturaDoModulo(TSQLConnection &conexao, int idModulo, const QString &versao);

// The same, then the stored archive read from the server (nothing written) and compared with
// the signed one when the signature is otherwise valid: what an extraction would find.
SituacaoAssinatura ConfereVersaoGuardada(TSQLConnection &conexao, int idModulo,
                                         const QString &versao);

} // namespace korva
