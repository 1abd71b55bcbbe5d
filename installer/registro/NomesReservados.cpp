/*
 * Tests a file name, ignoring letter case, against the installer's reserved prefixes, suffix and
 * fresh-file pattern.
 */
#include "installer/registro/NomesReservados.h"

#include "installer/registro/LeituraDiario.h"

#include <QRegularExpression>

namespace korva::instalador {

bool NomeReservado(const QString &nome) {
    // The pattern is anchored to the whole name: ".dados.json.a1B9" matches, while "dados.json"
    // does not.
    static const QRegularExpression fresco(QRegularExpression::anchoredPattern("\\..+\\.[0-9a-z]+"),
                                           QRegularExpression::CaseInsensitiveOption);
    return nome.startsWith("KORVA_INSTALACAO.", Qt::CaseInsensitive) ||
           nome.endsWith(kSufixoCopia, Qt::CaseInsensitive) ||
           nome.startsWith(".korva-", Qt::CaseInsensitive) || fresco.match(nome).hasMatch();
}

} // namespace korva::instalador
