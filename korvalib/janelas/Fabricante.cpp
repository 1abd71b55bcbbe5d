/*
 * Builds the maker's data, taking each field except the fixed name from an environment variable,
 * or from a default when the variable gives nothing.
 */
#include "korvalib/janelas/Fabricante.h"

#include <QtGlobal>

namespace korvalib {

namespace {

// The value is trimmed first, so a variable that is unset, empty or only spaces gives the default.
QString Configuracao(const char *nome, const QString &padrao) {
    const QString valor = qEnvironmentVariable(nome).trimmed();
    return valor.isEmpty() ? padrao : valor;
}

} // namespace

QString Fabricante::contatoSuporte() const {
    return nomeSuporte + QStringLiteral(" - Fone: ") + foneSuporte;
}

// Each call reads the environment anew, so a changed variable shows at the next call.
Fabricante DadosFabricante() {
    return {
        QStringLiteral("MONTREL Vazevideder"),
        Configuracao("KORVA_SUPORTE_EMAIL", QStringLiteral("suporte@montrel.example")),
        Configuracao("KORVA_SUPORTE_EMAIL_COPIA",
                     QStringLiteral("desenvolvimento@montrel.example")),
        Configuracao("KORVA_SUPORTE_NOME", QStringLiteral("Suporte MONTREL Vazevideder")),
        Configuracao("KORVA_SUPORTE_FONE", QStringLiteral("(11) 4000-0000")),
        Configuracao("KORVA_COPYRIGHT", QStringLiteral("Copyright © 2026 MONTREL Vazevideder")),
    };
}

} // namespace korvalib
