// A status or path longer than its label is cut on screen and whole in the tooltip.

#include "shared/ui/RotuloElidido.h"

#include <gtest/gtest.h>

using namespace korva;

TEST(RotuloElidido, TextoQueNaoCabeECortadoNaTelaEFicaInteiro) {
    RotuloElidido rotulo("Conectando ao banco de dados...");
    rotulo.setFixedWidth(rotulo.fontMetrics().horizontalAdvance("Conectando ao banco"));
    rotulo.show();
    EXPECT_TRUE(rotulo.Elidido());
    EXPECT_EQ(rotulo.text(), "Conectando ao banco de dados...") << "the text itself stays whole";
    const QImage tela = rotulo.grab().toImage();
    EXPECT_FALSE(tela.isNull());

    rotulo.setFixedWidth(rotulo.sizeHint().width() + 10);
    EXPECT_FALSE(rotulo.Elidido());
}
