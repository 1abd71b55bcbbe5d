#pragma once

#include "platform/assinatura/AssinaturaModulo.h"
#include "platform/assinatura/ChavesConfiaveis.h"

#include <QString>

#include <optional>

namespace korva {

// What a module version's signature says of its archive.
enum class EstadoAssinatura {
    Valida,   // signed by a trusted key, and the archive is the one signed
    Ausente,  // the version has no signature
    Invalida, // a key not trusted, a signature that does not verify, or other bytes
};

// "valida", "ausente", "invalida": the words of the record, the result and the messages.
QString NomeEstadoAssinatura(EstadoAssinatura estado);

struct SituacaoAssinatura {
    EstadoAssinatura estado = EstadoAssinatura::Ausente;
    QString idChave; // the signing key's identifier, when there is a signature
    QString motivo;  // why it is not valid, in Portuguese; empty when valid
};

// Checks a signature before the archive's bytes are known: present, made by a trusted key,
// verifying over its three lines.
SituacaoAssinatura ConfereAssinatura(const std::optional<AssinaturaModulo> &assinatura,
                                     const ChavesConfiaveis &chaves);
// Then the archive: a valid signature stays valid only when the archive's SHA-256 is the
// signed one.
SituacaoAssinatura ConfereArquivoAssinado(const SituacaoAssinatura &situacao,
                                          const AssinaturaModulo &assinatura,
                                          const QString &sha256Arquivo);

} // namespace korva
