#include "shared/ui/CaixaTexto.h"

#include "platform/Cp1252.h"

namespace korva {

namespace {

bool emCp1252(QChar c) {
    return c.unicode() < 0x100 || ParaCp1252(QStringView(&c, 1)) != QByteArrayLiteral("?");
}

QChar mapeada(QChar original, QChar convertida) {
    return emCp1252(original) && emCp1252(convertida) ? convertida : original;
}

template <QChar (*Converte)(QChar)> QString cadaCaractere(const QString &texto) {
    QString resultado = texto;
    for (QChar &c : resultado)
        c = Converte(c);
    return resultado;
}

} // namespace

QChar Maiuscula(QChar c) {
    return mapeada(c, c.toUpper());
}

QChar Minuscula(QChar c) {
    return mapeada(c, c.toLower());
}

QString Maiusculas(const QString &texto) {
    return cadaCaractere<Maiuscula>(texto);
}

QString Minusculas(const QString &texto) {
    return cadaCaractere<Minuscula>(texto);
}

} // namespace korva
