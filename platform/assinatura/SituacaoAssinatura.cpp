/*
 * Names the signature states and checks a module signature in two steps. ConfereAssinatura checks
 * it against the trusted keys, and ConfereArquivoAssinado later checks it against the archive's
 * digest once the bytes are known.
 */
#include "platform/assinatura/SituacaoAssinatura.h"

namespace korva {

QString NomeEstadoAssinatura(EstadoAssinatura estado) {
    switch (estado) {
    case EstadoAssinatura::Valida:
        return QStringLiteral("valida");
    case EstadoAssinatura::Ausente:
        return QStringLiteral("ausente");
    case EstadoAssinatura::Invalida:
        // Invalida and any out-of-range value give "invalida".
        break;
    }
    return QStringLiteral("invalida");
}

SituacaoAssinatura ConfereAssinatura(const std::optional<AssinaturaModulo> &assinatura,
                                     const ChavesConfiaveis &chaves) {
    if (!assinatura)
        return {EstadoAssinatura::Ausente, {}, QStringLiteral("a versão não tem assinatura")};
    // The checks run in order: absence, then unknown key, then failed verification. Only the first
    // one that fails gives the reason, and idChave is kept in both invalid cases.
    const ChaveEd25519 *chave = chaves.Procura(assinatura->idChave);
    if (!chave)
        return {EstadoAssinatura::Invalida, assinatura->idChave,
                QStringLiteral("a chave %1 não está entre as chaves confiáveis")
                    .arg(assinatura->idChave)};
    if (!chave->Confere(assinatura->Mensagem(), assinatura->assinatura))
        return {EstadoAssinatura::Invalida, assinatura->idChave,
                QStringLiteral("a assinatura não confere com a chave %1").arg(assinatura->idChave)};
    return {EstadoAssinatura::Valida, assinatura->idChave, {}};
}

SituacaoAssinatura ConfereArquivoAssinado(const SituacaoAssinatura &situacao,
                                          const AssinaturaModulo &assinatura,
                                          const QString &sha256Arquivo) {
    // A result that is already invalid or absent passes through with its own reason. The digests
    // are compared as exact strings, so the same hash in another letter case counts as different.
    if (situacao.estado != EstadoAssinatura::Valida || sha256Arquivo == assinatura.sha256)
        return situacao;
    return {EstadoAssinatura::Invalida, situacao.idChave,
            QStringLiteral("o SHA-256 do arquivo (%1) difere do assinado (%2)")
                .arg(sha256Arquivo, assinatura.sha256)};
}

} // namespace korva
