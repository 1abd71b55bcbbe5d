/*
 * Converts signature policies to and from their words. From a policy and a signature state, it
 * decides whether a version is refused, warned about or let through, and builds the message that
 * says so.
 */
#include "platform/assinatura/PoliticaAssinatura.h"

namespace korva {

std::optional<PoliticaAssinatura> LePoliticaAssinatura(const QString &texto) {
    // The text is trimmed and compared without case, so " Avisa " reads as Avisa. An empty or
    // unknown word answers nothing.
    for (const PoliticaAssinatura politica :
         {PoliticaAssinatura::Exige, PoliticaAssinatura::Avisa, PoliticaAssinatura::Ignora})
        if (texto.trimmed().compare(NomePoliticaAssinatura(politica), Qt::CaseInsensitive) == 0)
            return politica;
    return std::nullopt;
}

QString NomePoliticaAssinatura(PoliticaAssinatura politica) {
    switch (politica) {
    case PoliticaAssinatura::Exige:
        return QStringLiteral("exige");
    case PoliticaAssinatura::Avisa:
        return QStringLiteral("avisa");
    case PoliticaAssinatura::Ignora:
        // Ignora and any value outside the enum fall through to "ignora".
        break;
    }
    return QStringLiteral("ignora");
}

bool RecusaPelaAssinatura(PoliticaAssinatura politica, const SituacaoAssinatura &situacao) {
    return politica == PoliticaAssinatura::Exige && situacao.estado != EstadoAssinatura::Valida;
}

bool AvisaPelaAssinatura(PoliticaAssinatura politica, const SituacaoAssinatura &situacao) {
    return politica == PoliticaAssinatura::Avisa && situacao.estado != EstadoAssinatura::Valida;
}

QString MensagemAssinatura(PoliticaAssinatura politica, const QString &programa,
                           const QString &versao, const SituacaoAssinatura &situacao) {
    const QString modulo = QStringLiteral("O módulo %1 versão %2").arg(programa, versao);
    if (RecusaPelaAssinatura(politica, situacao))
        return QStringLiteral("%1 foi recusado: %2.").arg(modulo, situacao.motivo);
    // For example, Avisa with Ausente gives "O módulo ESTOQUE.EXE versão 2.4 não tem assinatura
    // válida (ausente): a versão não tem assinatura.".
    return QStringLiteral("%1 não tem assinatura válida (%2): %3.")
        .arg(modulo, NomeEstadoAssinatura(situacao.estado), situacao.motivo);
}

} // namespace korva
