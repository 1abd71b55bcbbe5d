/*
 * Covers KORVA_CLIENTE.INI in an edition folder: checking three fields, writing them and reading
 * them back. PrimeiroCampoVazio reports the first field that is blank after trimming, in the order
 * nickname, server, bank. GravaArquivoConfiguracaoCliente replaces the whole file with two
 * identical sections, CLIENTE and CLIENTE1. The fields keep their blanks, and only the trimmed
 * login name is carried over from the previous file. LeConfiguracaoCliente returns the fields
 * trimmed, or nothing when the file is absent. A failed write, a symlink in the file's place and a
 * line break in a field must each leave the other files untouched.
 */
#include "installer/arquivos/ConfiguracaoCliente.h"

#include "tests/support/SemPrivilegios.h"
#include "tests/support/UnidadesDeTeste.h"

#include "platform/ArquivoIni.h"
#include "platform/Erro.h"

#include <QFile>
#include <QFileInfo>

using namespace korva::instalador;

namespace {

class ConfiguracaoClienteTest : public UnidadesDeTeste {
protected:
    // Windows path of the edition folder; the fixture maps it to c/KORVA/TONDERA under the test
    // root.
    const QString pasta = "C:\\KORVA\\TONDERA";
    QByteArray arquivo() const { return raiz.le("c/KORVA/TONDERA/KORVA_CLIENTE.INI"); }
    void grava(const QByteArray &conteudo) {
        raiz.grava("c/KORVA/TONDERA/KORVA_CLIENTE.INI", conteudo);
    }
};

// A previous file with sections besides CLIENTE and a login name padded with blanks, to show what
// a rewrite drops and what it keeps.
const QByteArray kAnterior = "[PAR\xC2METROS]\r\n"
                             "AJUDA=http://ajuda.local\r\n"
                             "[CLIENTE]\r\n"
                             "APELIDO=Velho\r\n"
                             "NOME_LOGIN=  maria  \r\n"
                             "[OUTRA]\r\n"
                             "X=1\r\n";

} // namespace

TEST(ConfiguracaoCliente, CamposVerificadosNaOrdemSemBrancosNasPontas) {
    // Each case gives the fields, the field expected to be reported and its message; values of
    // only spaces or tabs count as empty, and a blank nickname wins even when the other two are
    // filled.
    const struct {
        ConfiguracaoCliente campos;
        std::optional<CampoConexao> vazio;
        const char *mensagem;
    } casos[] = {
        {{"   ", "", ""}, CampoConexao::Apelido, "Deve ser informado um Apelido para a conexão."},
        {{"", "srv", "C:\\X.FDB"},
         CampoConexao::Apelido,
         "Deve ser informado um Apelido para a conexão."},
        {{" Loja ", " \t ", ""},
         CampoConexao::Servidor,
         "Deve ser informado o IP ou o nome do Servidor de Banco de Dados."},
        {{"Loja", "srv", "  "},
         CampoConexao::Banco,
         "Deve ser informado o caminho e o nome do Banco de Dados."},
        {{" a", "b ", " c "}, std::nullopt, ""},
    };
    for (const auto &c : casos) {
        const auto vazio = PrimeiroCampoVazio(c.campos);
        SCOPED_TRACE(c.mensagem);
        // Stops the case when presence differs, so the dereference below only runs on a value.
        ASSERT_EQ(vazio.has_value(), c.vazio.has_value());
        if (vazio) {
            EXPECT_EQ(vazio->campo, *c.vazio);
            EXPECT_EQ(vazio->mensagem, QString::fromUtf8(c.mensagem));
        }
    }
    EXPECT_STREQ(TituloVerificacaoCampos, "UFQ");
}

TEST_F(ConfiguracaoClienteTest, ReescreveOitoEntradasMantendoBrancosEONomeDeLogin) {
    grava(kAnterior);
    // The other sections are dropped, each section gets four entries, the fields keep their blanks
    // at the ends, the login is trimmed to maria and the non-ASCII letter in the bank path is
    // written as a single byte.
    GravaArquivoConfiguracaoCliente(korva::CaminhoWindows(pasta),
                                    {" Loja Centro ", " srv.local ", "C:\\KORVAGDB\\É.FDB "});
    EXPECT_EQ(arquivo(), QByteArray("[CLIENTE]\r\n"
                                    "APELIDO= Loja Centro \r\n"
                                    "SERVIDOR= srv.local \r\n"
                                    "BANCO=C:\\KORVAGDB\\\xC9.FDB \r\n"
                                    "NOME_LOGIN=maria\r\n"
                                    "[CLIENTE1]\r\n"
                                    "APELIDO= Loja Centro \r\n"
                                    "SERVIDOR= srv.local \r\n"
                                    "BANCO=C:\\KORVAGDB\\\xC9.FDB \r\n"
                                    "NOME_LOGIN=maria\r\n"));
    // Read back as the profile interface reads: blanks at the ends dropped.
    const auto lida = LeConfiguracaoCliente(korva::CaminhoWindows(pasta));
    ASSERT_TRUE(lida);
    EXPECT_EQ(lida->apelido, "Loja Centro");
    EXPECT_EQ(lida->servidor, "srv.local");
    EXPECT_EQ(lida->banco, QString::fromUtf8("C:\\KORVAGDB\\É.FDB"));
}

TEST_F(ConfiguracaoClienteTest, MesmosBytesQueApagarEGravarPelaInterfaceDePerfis) {
    QDir().mkpath(host('C', "KORVA/TONDERA"));
    // With no previous file the login is written empty, which the reference reproduces by writing
    // the same four keys per section, in the same order, through ArquivoIni.
    GravaArquivoConfiguracaoCliente(korva::CaminhoWindows(pasta), {"a", "b", "c"});
    korva::ArquivoIni referencia(korva::CaminhoLocal(raiz.arquivo("referencia.ini")));
    for (const char *secao : {"CLIENTE", "CLIENTE1"}) {
        referencia.GravaTexto(secao, "APELIDO", "a");
        referencia.GravaTexto(secao, "SERVIDOR", "b");
        referencia.GravaTexto(secao, "BANCO", "c");
        referencia.GravaTexto(secao, "NOME_LOGIN", "");
    }
    EXPECT_EQ(arquivo(), raiz.le("referencia.ini"));
}

TEST_F(ConfiguracaoClienteTest, SemArquivoNadaParaLerEOLoginFicaVazio) {
    QDir().mkpath(host('C', "KORVA/TONDERA"));
    // An absent file reads as an empty optional.
    EXPECT_FALSE(LeConfiguracaoCliente(korva::CaminhoWindows(pasta)));
    GravaArquivoConfiguracaoCliente(korva::CaminhoWindows(pasta), {"a", "b", "c"});
    EXPECT_TRUE(arquivo().contains("NOME_LOGIN=\r\n[CLIENTE1]"));
    grava("[CLIENTE]\r\nSERVIDOR=srv\r\n");
    // A file that lacks keys still reads as present, with those fields empty.
    const auto lida = LeConfiguracaoCliente(korva::CaminhoWindows(pasta));
    ASSERT_TRUE(lida);
    EXPECT_EQ(lida->apelido, "");
    EXPECT_EQ(lida->banco, "");
}

TEST_F(ConfiguracaoClienteTest, FalhaDeGravacaoDeixaOArquivoAnteriorInteiro) {
    grava(kAnterior);
    const QString sistema = host('C', "KORVA/TONDERA");
    // The ancestors stay traversable and the edition folder loses write permission, so creating
    // the file there is refused.
    for (const QString &p : {raiz.caminho(), host('C'), host('C', "KORVA")})
        QFile::setPermissions(p, QFileDevice::Permissions(0x7755));
    QFile::setPermissions(sistema, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                       QFileDevice::ReadOther | QFileDevice::ExeOther);
    try {
        SemPrivilegios semPrivilegios;
        GravaArquivoConfiguracaoCliente(korva::CaminhoWindows(pasta), {"a", "b", "c"});
        // Reached only when no korva::Erro was thrown.
        ADD_FAILURE() << "written into a read-only folder";
    } catch (const korva::Erro &erro) {
        // The message names the Windows path, not the host path.
        EXPECT_EQ(erro.mensagem(), "Não foi possível criar o arquivo "
                                   "C:\\KORVA\\TONDERA\\KORVA_CLIENTE.INI: permissão negada.");
    }
    // Gives the owner write access back before the folder is read.
    QFile::setPermissions(sistema, QFileDevice::Permissions(0x7700));
    EXPECT_EQ(arquivo(), kAnterior);
    // Only the original file is listed, hidden files included, so the failed write left no other
    // file behind.
    EXPECT_EQ(QDir(sistema).entryList(QDir::Files | QDir::Hidden),
              QStringList{"KORVA_CLIENTE.INI"});
}

TEST_F(ConfiguracaoClienteTest, LinkPlantadoNoLugarDoArquivoNaoEhSeguido) {
    const QString fora = raiz.grava("fora.txt", "de outro programa");
    QDir().mkpath(host('C', "KORVA/TONDERA"));
    ASSERT_TRUE(QFile::link(fora, host('C', "KORVA/TONDERA/KORVA_CLIENTE.INI")));
    // The writer replaces the link with a regular file instead of writing through it, so the
    // link's target keeps its bytes.
    GravaArquivoConfiguracaoCliente(korva::CaminhoWindows(pasta), {"a", "b", "c"});
    EXPECT_EQ(raiz.le("fora.txt"), "de outro programa");
    EXPECT_FALSE(QFileInfo(host('C', "KORVA/TONDERA/KORVA_CLIENTE.INI")).isSymLink());
    EXPECT_TRUE(arquivo().startsWith("[CLIENTE]\r\nAPELIDO=a\r\n"));
}

TEST_F(ConfiguracaoClienteTest, QuebraDeLinhaNumCampoERecusadaSemGravarNada) {
    grava(kAnterior);
    // CR, LF or CRLF in any one of the three fields is refused with korva::Erro before anything is
    // written.
    for (const ConfiguracaoCliente &c :
         {ConfiguracaoCliente{"a\r\n[X]", "b", "c"}, ConfiguracaoCliente{"a", "b\nY=1", "c"},
          ConfiguracaoCliente{"a", "b", "c\r"}}) {
        EXPECT_THROW(GravaArquivoConfiguracaoCliente(korva::CaminhoWindows(pasta), c), korva::Erro);
        EXPECT_EQ(arquivo(), kAnterior);
    }
}
