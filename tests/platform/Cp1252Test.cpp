#include "platform/Cp1252.h"

#include <gtest/gtest.h>

using namespace korva;

TEST(Cp1252, ConverteLetrasPortuguesasESinaisDaFaixa80) {
    const QString texto = QString::fromUtf8("TONDÉRA ção € “aspas” – œ");
    const QByteArray bytes("TOND\xC9RA \xE7\xE3o \x80 \x93"
                           "aspas\x94 \x96 \x9C");
    EXPECT_EQ(ParaCp1252(texto), bytes);
    EXPECT_EQ(DeCp1252(bytes), texto);
}

TEST(Cp1252, TodoByteVoltaIgual) {
    QByteArray todos;
    for (int b = 0; b < 256; ++b)
        todos.append(char(b));
    EXPECT_EQ(ParaCp1252(DeCp1252(todos)), todos);
}

TEST(Cp1252, CaractereForaDaTabelaViraInterrogacao) {
    EXPECT_EQ(ParaCp1252(QString::fromUtf8("a→b")), QByteArray("a?b"));
}
