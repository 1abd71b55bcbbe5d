#include "platform/Cp1252.h"

#include <QHash>

namespace korva {

namespace {

// Characters of the bytes 0x80 to 0x9F; the rest of Windows-1252 equals Latin-1. The five
// undefined bytes keep the control character of their own number.
constexpr char16_t kFaixa80[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                   0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

const QHash<char16_t, char> &BytesDaFaixa80() {
    static const QHash<char16_t, char> tabela = [] {
        QHash<char16_t, char> t;
        for (int i = 0; i < 32; ++i)
            t.insert(kFaixa80[i], char(0x80 + i));
        return t;
    }();
    return tabela;
}

} // namespace

QString DeCp1252(QByteArrayView bytes) {
    QString texto(bytes.size(), Qt::Uninitialized);
    QChar *destino = texto.data();
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *destino++ = (b >= 0x80 && b < 0xA0) ? QChar(kFaixa80[b - 0x80]) : QChar(b);
    }
    return texto;
}

QByteArray ParaCp1252(QStringView texto) {
    QByteArray bytes;
    bytes.reserve(texto.size());
    for (QChar c : texto) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
            bytes.append(char(u));
        else
            bytes.append(BytesDaFaixa80().value(u, '?'));
    }
    return bytes;
}

} // namespace korva
