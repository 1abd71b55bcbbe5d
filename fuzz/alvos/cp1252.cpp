// Windows-1252 at the edges: every byte sequence converts to text and back unchanged, and the
// conversion agrees with the system's own Windows-1252 decoder; text goes to bytes one
// character a byte, "?" for a character outside the code page.
//
// Input: bytes, also read as UTF-16 text (two bytes a character).

#include "platform/Cp1252.h"

#include "fuzz/ApoioFuzz.h"

#include <QStringDecoder>

#include <cstring>

using namespace korva;
using namespace korva::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *dados, std::size_t tamanho) {
    const QByteArray bytes = Bytes(dados, tamanho);
    const QString texto = DeCp1252(bytes);
    Confere(texto.size() == bytes.size(), "um caractere por byte");
    Confere(ParaCp1252(texto) == bytes, "bytes -> texto -> bytes devolve os mesmos bytes");

    static QStringDecoder sistema("windows-1252", QStringDecoder::Flag::Stateless);
    Confere(sistema.isValid(), "o sistema conhece windows-1252");
    const QString doSistema = sistema.decode(bytes);
    Confere(doSistema.size() == texto.size(), "o sistema também dá um caractere por byte");
    for (qsizetype i = 0; i < texto.size(); ++i)
        Confere(texto[i] == doSistema[i] || doSistema[i] == QChar::ReplacementCharacter,
                "cada byte definido dá o caractere do sistema",
                QStringLiteral("byte 0x%1: U+%2, o sistema dá U+%3")
                    .arg(quint8(bytes[i]), 2, 16, QChar('0'))
                    .arg(texto[i].unicode(), 4, 16, QChar('0'))
                    .arg(doSistema[i].unicode(), 4, 16, QChar('0')));

    QString utf16(bytes.size() / 2, Qt::Uninitialized);
    std::memcpy(utf16.data(), bytes.constData(), std::size_t(utf16.size()) * sizeof(QChar));
    const QByteArray convertidos = ParaCp1252(utf16);
    Confere(convertidos.size() == utf16.size(), "um byte por caractere");
    const QString relido = DeCp1252(convertidos);
    for (qsizetype i = 0; i < utf16.size(); ++i)
        Confere(relido[i] == utf16[i] || convertidos[i] == '?',
                "um caractere do código volta igual, outro vira \"?\"",
                QStringLiteral("U+%1").arg(utf16[i].unicode(), 4, 16, QChar('0')));
    return 0;
}
