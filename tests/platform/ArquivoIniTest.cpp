#include "platform/ArquivoIni.h"

#include "tests/support/PastaTemporaria.h"

#include "platform/Erro.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace korva;

namespace {
const QByteArray kConexoes = "[LOCAL - C]\r\n"
                             "Servidor=LOCALHOST:C\r\n"
                             "Tipo=Windows\r\n"
                             "Aplica\xE7\xE3o=C:\\KORVA\\TONDERA\r\n"
                             "Status=A\r\n";
}

TEST(ArquivoIni, LeituraComoAApiDePerfis) {
    teste::PastaTemporaria pasta;
    ArquivoIni ini(CaminhoLocal(pasta.grava("a.ini", "[Um]\r\n"
                                                     "  Chave  =  valor com espa\xE7os  \r\n"
                                                     "Aspas=\"  entre aspas \"\r\n"
                                                     "Simples='x'\r\n"
                                                     "Misturadas=\"x'\r\n"
                                                     "Vazia=\r\n"
                                                     "[PAR\xC2METROS]\r\n"
                                                     "AJUDA=http://ajuda\r\n")));
    EXPECT_EQ(ini.LeTexto("um", "CHAVE"), QString::fromUtf8("valor com espaços"));
    EXPECT_EQ(ini.LeTexto("Um", "Aspas"), "  entre aspas ");
    EXPECT_EQ(ini.LeTexto("Um", "Simples"), "x");
    EXPECT_EQ(ini.LeTexto("Um", "Misturadas"), "\"x'");
    EXPECT_EQ(ini.LeTexto("Um", "Vazia", "padrao"), "");
    EXPECT_EQ(ini.LeTexto("Um", "Falta", "padrao"), "padrao");
    EXPECT_EQ(ini.LeTexto("Dois", "Chave", "padrao"), "padrao");
    EXPECT_EQ(ini.LeTexto(QString::fromUtf8("parâmetros"), "ajuda"), "http://ajuda");
    EXPECT_EQ(ArquivoIni(CaminhoLocal(pasta.arquivo("falta.ini"))).LeTexto("a", "b", "d"), "d");
}

TEST(ArquivoIni, GravacaoSubstituiNoLugarOuAcrescentaNoFimDaSecao) {
    teste::PastaTemporaria pasta;
    ArquivoIni ini(CaminhoLocal(pasta.grava("CONEXOES.INI", kConexoes + "[OUTRA]\r\nA=1\r\n")));
    ini.GravaTexto("local - c", QString::fromUtf8("APLICAÇÃO"), "C:\\KORVA\\FALCIRA");
    ini.GravaTexto("LOCAL - C", "Nova", "x");
    ini.GravaTexto("Terceira", "B", "2");
    EXPECT_EQ(pasta.le("CONEXOES.INI"), QByteArray("[LOCAL - C]\r\n"
                                                   "Servidor=LOCALHOST:C\r\n"
                                                   "Tipo=Windows\r\n"
                                                   "APLICA\xC7\xC3O=C:\\KORVA\\FALCIRA\r\n"
                                                   "Status=A\r\n"
                                                   "Nova=x\r\n"
                                                   "[OUTRA]\r\n"
                                                   "A=1\r\n"
                                                   "[Terceira]\r\n"
                                                   "B=2\r\n"));
}

TEST(ArquivoIni, CriaOArquivoNaOrdemDasGravacoes) {
    teste::PastaTemporaria pasta;
    ArquivoIni ini(CaminhoLocal(pasta.arquivo("KORVA_CLIENTE.INI")));
    ini.GravaTexto("CLIENTE", "APELIDO", " Loja ");
    ini.GravaTexto("CLIENTE", "SERVIDOR", "srv");
    ini.GravaTexto("CLIENTE1", "APELIDO", " Loja ");
    EXPECT_EQ(pasta.le("KORVA_CLIENTE.INI"),
              QByteArray("[CLIENTE]\r\nAPELIDO= Loja \r\nSERVIDOR=srv\r\n[CLIENTE1]\r\nAPELIDO= "
                         "Loja \r\n"));
    EXPECT_EQ(ini.LeTexto("CLIENTE", "APELIDO"), "Loja");
}

TEST(ArquivoIni, FalhaDeGravacaoLevantaErroEPreservaOArquivo) {
    teste::PastaTemporaria pasta;
    ArquivoIni semPasta(CaminhoLocal(pasta.arquivo("nao/existe.ini")));
    EXPECT_THROW(semPasta.GravaTexto("A", "B", "C"), Erro);

    const QString caminho = pasta.grava("ro/CONEXOES.INI", kConexoes);
    QFile::setPermissions(pasta.arquivo("ro"), QFile::ReadOwner | QFile::ExeOwner);
    ArquivoIni somenteLeitura{CaminhoLocal(caminho)};
    if (QFile(pasta.arquivo("ro/teste")).open(QIODevice::WriteOnly))
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    EXPECT_THROW(somenteLeitura.GravaTexto("LOCAL - C", "Status", "I"), Erro);
    QFile::setPermissions(pasta.arquivo("ro"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(pasta.le("ro/CONEXOES.INI"), kConexoes);
}

// What would not read back as written is refused before anything is written, the file left as
// it was: a line break in a section, key or value would start new lines or sections; a "]" ends
// a section name, a "=" ends a key name and a key line starting with "[" reads as a section.
TEST(ArquivoIni, NomeOuValorQueNaoSeReleEhRecusadoSemGravarNada) {
    teste::PastaTemporaria pasta;
    const QString caminho = pasta.grava("CONEXOES.INI", kConexoes);
    ArquivoIni ini{CaminhoLocal(caminho)};
    const struct {
        const char *secao, *chave, *valor;
    } casos[] = {
        {"LOCAL - C", "Status", "A\r\n[INJETADA]\r\nX=1"},
        {"LOCAL - C", "Status", "A\nB"},
        {"LOCAL - C", "Status", "A\rB"},
        {"LOCAL - C", "Nova\r\nChave", "1"},
        {"OUTRA]\r\n[X", "Chave", "1"},
        {"LOCAL - C", "Servidor=X", "1"},
        {"LOCAL - C", " [Nova", "1"},
        {"NOVA]X", "Chave", "1"},
    };
    for (const auto &c : casos) {
        EXPECT_THROW(ini.GravaTexto(c.secao, c.chave, c.valor), Erro) << c.chave << c.valor;
        EXPECT_EQ(pasta.le("CONEXOES.INI"), kConexoes);
    }
    ArquivoIni novo(CaminhoLocal(pasta.arquivo("NOVO.INI")));
    EXPECT_THROW(novo.GravaTexto("CLIENTE", "APELIDO", "a\nb"), Erro);
    EXPECT_FALSE(QFile::exists(pasta.arquivo("NOVO.INI")));
}

// Names are read trimmed, so a name given with blanks at its ends is the name of the file: the
// key is replaced in place, not added again.
TEST(ArquivoIni, NomesComBrancosNasPontasSaoOsMesmos) {
    teste::PastaTemporaria pasta;
    ArquivoIni ini(CaminhoLocal(pasta.grava("CONEXOES.INI", kConexoes)));
    ini.GravaTexto(" LOCAL - C ", " Status ", "I");
    EXPECT_EQ(ini.LeTexto("local - c  ", "  STATUS"), "I");
    EXPECT_EQ(pasta.le("CONEXOES.INI"), QByteArray(kConexoes).replace("Status=A", "Status=I"));
    ini.GravaTexto(" Nova ", " Chave ", "1");
    EXPECT_TRUE(pasta.le("CONEXOES.INI").endsWith("[Nova]\r\nChave=1\r\n"));
    EXPECT_EQ(ini.Chaves("nova "), QStringList{"Chave"});
}
