#include "tests/shared/ui/Informacoes.h"

#include <gtest/gtest.h>

namespace korva::teste {

QStringList Informacoes(const AplicacaoGravadora &gravadora) {
    QStringList textos;
    for (const auto &caixa : gravadora.chamadas(AplicacaoGravadora::Tipo::Mensagem)) {
        EXPECT_EQ(caixa.titulo, "KORVA") << qPrintable(caixa.texto);
        EXPECT_EQ(caixa.estilo, MB_OK | MB_ICONINFORMATION) << qPrintable(caixa.texto);
        textos.append(caixa.texto);
    }
    return textos;
}

} // namespace korva::teste
