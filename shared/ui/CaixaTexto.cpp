#include "shared/ui/CaixaTexto.h"

#include "platform/Cp1252.h"

namespace korva {

namespace {

bool EmCp1252(QChar c) {
    return c.unicode() < 0x100 || ParaCp1252(QStringView(&c, 1)) != QByteArrayLiteral("?");
}

QChar Mapeada(QChar original, QChar convertida) {
    return EmCp1252(original) && EmCp1252(convertida) ? convertida : original;
}

template <QChar (*Converte)(QChar)> QString CadaCaractere(const QString &texto) {
    QString resultado = texto;
    for (QChar &c : resultado)
        c = Converte(c);
    return resultado;
}

} // namespace

QChar Maiuscula(QChar c) {
    return Mapeada(c, c.toUpper());
}

QChar Minuscula(QChar c) {
    return Mapeada(c, c.toLower());
}

QString Maiusculas(const QString &texto) {
    return CadaCaractere<Maiuscula>(texto);
}

QString Minusculas(const QString &texto) {
    return CadaCaractere<Minuscula>(texto);
}

} // namespace korva
