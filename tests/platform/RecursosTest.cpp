#include "platform/Recursos.h"

#include "tests/support/PastaTemporaria.h"

#include "platform/Erro.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace korva;

// The test program embeds this source file itself as the resource "FONTE_TESTE".
TEST(Recursos, RecursoEmbutidoEhGravadoByteAByte) {
    QFile fonte(QStringLiteral(RECURSO_TESTE));
    ASSERT_TRUE(fonte.open(QIODevice::ReadOnly));
    const QByteArray esperado = fonte.readAll();
    EXPECT_EQ(Recurso("FONTE_TESTE").toByteArray(), esperado);

    teste::PastaTemporaria pasta;
    pasta.grava("copia.cpp", "conteúdo anterior, mais longo que nada");
    GravaRecurso("FONTE_TESTE", CaminhoLocal(pasta.arquivo("copia.cpp")));
    EXPECT_EQ(pasta.le("copia.cpp"), esperado);
}

TEST(Recursos, NomeDesconhecidoOuDestinoImpossivelLevantamErro) {
    teste::PastaTemporaria pasta;
    EXPECT_THROW(Recurso("NAO_EXISTE"), Erro);
    EXPECT_THROW(GravaRecurso("FONTE_TESTE", CaminhoLocal(pasta.arquivo("sem/pasta/x"))), Erro);
    EXPECT_FALSE(QFile::exists(pasta.arquivo("sem/pasta/x")));
}
