#include "ExtracaoModulo.h"

#include "Compactador.h"
#include "AreaTrabalhoDeTeste.h"
#include "UnidadesDeTeste.h"
#include "ZipTeste.h"

#include <QFile>
#include <QFileInfo>

using korva::teste::EntradaZip;
using korva::teste::GravaZip;
using korva::teste::TipoEntradaZip;

namespace {

class ExtracaoModuloTest : public UnidadesDeTeste {
protected:
    void SetUp() override {
        UnidadesDeTeste::SetUp();
        QDir().mkpath(host('C', "KORVA/FALCIRA"));
    }
    QStringList arquivos() const {
        return QDir(host('C', "KORVA/FALCIRA"))
            .entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    const QString pasta = "C:\\KORVA\\FALCIRA\\";
    const Modulo painel{7, "Painel de Vendas", "PAINEL.EXE"};
    AreaTrabalhoDeTeste area{raiz.caminho()};
};

} // namespace

TEST(ExtracaoModulo, NomeDoArquivoCompactado) {
    const struct {
        const char *executavel, *zip;
    } casos[] = {
        {"PAINEL.EXE", "PAINEL.ZIP"},
        {"painel", "painel.ZIP"},
        {"A.B.EXE", "A.B.ZIP"},
        {".oculto", ".ZIP"},
        {"pasta.v2\\PROG", "pasta.v2\\PROG.ZIP"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(NomeArquivoModulo(c.executavel), c.zip) << c.executavel;
    EXPECT_EQ(ComandoArquivoModulo(12), "SELECT ARQUIVO FROM UC_VERSAO WHERE UC_IDMODULO = 12");
}

TEST(ExtracaoModulo, NomeDeProgramaQueSairiaDaPastaERecusado) {
    for (const char *nome : {"", ".", "..", "..\\..\\PROG.EXE", "../PROG.EXE", "C:PROG.EXE",
                             "sub/PROG.EXE", "PROG\nX.EXE"})
        EXPECT_THROW(ExtracaoModulo("C:\\KORVA\\", Modulo{1, "x", nome}), korva::Erro) << nome;
    EXPECT_NO_THROW(ExtracaoModulo("C:\\KORVA\\", Modulo{1, "x", "Programa Novo.exe"}));
}

TEST_F(ExtracaoModuloTest, DescompactaCriaOAtalhoEApagaOArquivo) {
    GravaZip(host('C', "KORVA/FALCIRA/PAINEL.ZIP"), {{"bin/PAINEL.EXE", "programa"},
                                                     {"PAINEL.INI", "[X]"},
                                                     {"docs/", "", TipoEntradaZip::Pasta}});
    raiz.grava("c/KORVA/FALCIRA/PAINEL.EXE", "versão anterior");
    ExtracaoModulo extracao(pasta, painel);
    EXPECT_EQ(extracao.ArquivoZip(), "C:\\KORVA\\FALCIRA\\PAINEL.ZIP");
    extracao.Abre();
    extracao.Descompacta();
    extracao.CriaAtalho();
    extracao.ApagaArquivo();
    EXPECT_EQ(arquivos(), (QStringList{"PAINEL.EXE", "PAINEL.INI"}));
    EXPECT_EQ(raiz.le("c/KORVA/FALCIRA/PAINEL.EXE"), "programa");
    QFile arquivo(area.lancador("Painel de Vendas"));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QString lancador = QString::fromUtf8(arquivo.readAll());
    EXPECT_TRUE(lancador.contains("Exec=\"" + host('C', "KORVA/FALCIRA/PAINEL.EXE") + "\""))
        << lancador.toStdString();
}

TEST_F(ExtracaoModuloTest, ArquivoDanificadoVazioOuPerigosoFalhaSemEscreverForaDaPasta) {
    GravaZip(raiz.arquivo("bom.zip"), {{"PAINEL.EXE", QByteArray(5000, 'p')}});
    QByteArray crcErrado = raiz.le("bom.zip");
    crcErrado[40] = char(crcErrado[40] ^ 0x55);
    GravaZip(raiz.arquivo("ponto.zip"), {{"..", "x"}});
    GravaZip(raiz.arquivo("sobe.zip"), {{"../../FORA.EXE", "x"}, {"PAINEL.EXE", "novo"}});
    GravaZip(raiz.arquivo("link.zip"), {{"PAINEL.EXE", "/etc/passwd", TipoEntradaZip::Link}});
    const struct {
        const char *nome;
        QByteArray zip;
        bool abre; // the archive opens; the extraction fails
    } casos[] = {
        {"metade", raiz.le("bom.zip").left(60), false},
        {"não é zip", "isto não é um zip", false},
        {"sem bytes", "", false},
        {"vazio", QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'), true}, // no entries
        {"crc", crcErrado, true},
        {"ponto", raiz.le("ponto.zip"), true},
        {"link", raiz.le("link.zip"), true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        raiz.grava("c/KORVA/FALCIRA/PAINEL.EXE", "bom");
        raiz.grava("c/KORVA/FALCIRA/PAINEL.ZIP", c.zip);
        ExtracaoModulo extracao(pasta, painel);
        if (c.abre) {
            EXPECT_NO_THROW(extracao.Abre());
            EXPECT_THROW(extracao.Descompacta(), korva::ErroCompactacao);
        } else {
            EXPECT_THROW(extracao.Abre(), korva::ErroCompactacao);
        }
        EXPECT_EQ(raiz.le("c/KORVA/FALCIRA/PAINEL.EXE"), "bom");
        EXPECT_EQ(arquivos(), (QStringList{"PAINEL.EXE", "PAINEL.ZIP"}));
    }
    // Paths inside entries are ignored: a climbing name lands in the folder under its last name.
    raiz.grava("c/KORVA/FALCIRA/PAINEL.ZIP", raiz.le("sobe.zip"));
    ExtracaoModulo extracao(pasta, painel);
    extracao.Descompacta();
    EXPECT_EQ(raiz.le("c/KORVA/FALCIRA/FORA.EXE"), "x");
    EXPECT_FALSE(QFileInfo::exists(host('C', "FORA.EXE")));
    EXPECT_FALSE(QFileInfo::exists(raiz.arquivo("FORA.EXE")));
}

TEST_F(ExtracaoModuloTest, AtalhoQueNaoPodeSerGravadoLevantaErro) {
    raiz.grava("casa/Desktop", "um arquivo no lugar da pasta");
    ExtracaoModulo extracao(pasta, painel);
    EXPECT_THROW(extracao.CriaAtalho(), korva::Erro);
}
