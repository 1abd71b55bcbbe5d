/*
 * Tests how a module's archive is named and fetched, how version strings are ordered, how the
 * outcome of the installation's steps becomes an exit code, and how ExtracaoModulo turns a
 * module's archive into files. The extraction tests call Abre, Descompacta, CriaAtalho and
 * ApagaArquivo in that order on a folder under C:, which UnidadesDeTeste maps to the host. They
 * check that a bad archive leaves the folder as it was. The last test reads the archive from the
 * database, writes it with GravaArquivo, and shows that the entries were extracted at that point.
 */
#include "installer/modulo/ExtracaoModulo.h"

#include "tests/database/BancoTeste.h"
#include "tests/support/AreaTrabalhoDeTeste.h"
#include "tests/support/UnidadesDeTeste.h"
#include "tests/support/ZipTeste.h"

#include "installer/arquivos/ConfiguracaoCliente.h"
#include "installer/database/ufrmDMServer.h"
#include "installer/escolhas/CodigosSaida.h"

#include "platform/Compactador.h"
#include "platform/dados/TClientDataSet.h"

#include <QFile>
#include <QFileInfo>

using namespace korva;

using namespace korva::instalador;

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
    // Hidden and system files are listed too, sorted by name, so a leftover temporary file would
    // break the comparisons.
    QStringList arquivos() const {
        return QDir(host('C', "KORVA/FALCIRA"))
            .entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    const korva::CaminhoWindows pasta{"C:\\KORVA\\FALCIRA\\"};
    const Modulo painel{7, "Painel de Vendas", "PAINEL.EXE", "1.0.0.1"};
    // Finds the launcher that CriaAtalho writes, by the module's name, under the test root.
    AreaTrabalhoDeTeste area{raiz.caminho()};
};

} // namespace

// The text after the last dot of the last name is replaced by ZIP, or ZIP is appended when there
// is no dot. So .oculto becomes .ZIP, while the dot in pasta.v2 stays because it belongs to a
// folder. A quote in the version is doubled, so 1'0 becomes '1''0'.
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
    EXPECT_EQ(ComandoArquivoModulo(12, "1.0.0.2"),
              "SELECT ARQUIVO FROM UC_VERSAO WHERE UC_IDMODULO = 12 AND VERSAO = '1.0.0.2'");
    EXPECT_EQ(ComandoArquivoModulo(3, "1'0"),
              "SELECT ARQUIVO FROM UC_VERSAO WHERE UC_IDMODULO = 3 AND VERSAO = '1''0'");
}

// Versions in numeric order, component by component; the newest row of a module.
TEST(ExtracaoModulo, OrdemNumericaDasVersoes) {
    const struct {
        const char *a, *b;
        bool anterior;
    } casos[] = {
        {"1.0.0.9", "1.0.0.10", true},   {"1.0.0.10", "1.0.0.9", false}, {"2.0", "2.0.0.0", false},
        {"2.0.0.0", "2.0", false},       {"1.9.9.9", "2", true},         {"10.0", "9.99", false},
        {"sem versão", "0.0.0.1", true}, {"1.0.0.1", "1.0.0.1", false},
    };
    for (const auto &c : casos)
        EXPECT_EQ(VersaoAnterior(c.a, c.b), c.anterior) << c.a << " / " << c.b;
    const QList<Modulo> lista{{1, "Painel", "PAINEL.EXE", "1.0.0.9"},
                              {2, "Outro", "OUTRO.EXE", "7.0"},
                              {1, "Painel", "PAINEL.EXE", "1.0.0.10"},
                              {1, "Painel", "PAINEL.EXE", "1.0.0.2"}};
    EXPECT_EQ(VersaoMaisRecente(lista, 1), "1.0.0.10");
    EXPECT_EQ(VersaoMaisRecente(lista, 2), "7.0");
    EXPECT_EQ(VersaoMaisRecente(lista, 3), "");
}

// Each step's latest outcome counts; the earliest step still failing gives the code.
TEST(ExtracaoModulo, ResultadoDasEtapas) {
    // Without Conclui the code is Cancelado, even when the latest outcome succeeded.
    // kEtapaArquivos wins over a module step as the earlier step. EtapaModulo of a.exe and of
    // A.EXE is the same step, so the later success replaces the failure.
    const struct {
        const char *caso;
        QList<QPair<QString, CodigoSaida>> registros;
        bool concluida;
        CodigoSaida codigo;
    } casos[] = {
        {"nada feito", {}, false, CodigoSaida::Cancelado},
        {"fim alcançado", {{kEtapaPastas, CodigoSaida::Instalado}}, true, CodigoSaida::Instalado},
        {"falha e depois sucesso",
         {{kEtapaConexao, CodigoSaida::FalhaConexao}, {kEtapaConexao, CodigoSaida::Instalado}},
         false,
         CodigoSaida::Cancelado},
        {"sucesso e depois falha",
         {{kEtapaConexao, CodigoSaida::Instalado}, {kEtapaConexao, CodigoSaida::FalhaConexao}},
         true,
         CodigoSaida::FalhaConexao},
        {"a etapa mais cedo",
         {{EtapaModulo("A.EXE"), CodigoSaida::FalhaModulo},
          {kEtapaArquivos, CodigoSaida::FalhaDescompactacao}},
         true,
         CodigoSaida::FalhaDescompactacao},
        {"um módulo refeito",
         {{EtapaModulo("a.exe"), CodigoSaida::FalhaModulo},
          {EtapaModulo("A.EXE"), CodigoSaida::Instalado}},
         true,
         CodigoSaida::Instalado},
    };
    for (const auto &c : casos) {
        ResultadoEtapas etapas;
        for (const auto &[etapa, codigo] : c.registros)
            etapas.Registra(etapa, codigo);
        if (c.concluida)
            etapas.Conclui();
        EXPECT_EQ(etapas.Codigo(), c.codigo) << c.caso;
    }
}

// The constructor throws for an empty name, a dot name, a climbing path, a drive prefix, a forward
// slash or a line break. A name with spaces is accepted.
TEST(ExtracaoModulo, NomeDeProgramaQueSairiaDaPastaERecusado) {
    for (const char *nome : {"", ".", "..", "..\\..\\PROG.EXE", "../PROG.EXE", "C:PROG.EXE",
                             "sub/PROG.EXE", "PROG\nX.EXE"})
        EXPECT_THROW(
            ExtracaoModulo(korva::CaminhoWindows("C:\\KORVA\\"), Modulo{1, "x", nome, "1"}),
            korva::Erro)
            << nome;
    EXPECT_NO_THROW(ExtracaoModulo(korva::CaminhoWindows("C:\\KORVA\\"),
                                   Modulo{1, "x", "Programa Novo.exe", "1"}));
}

// The entry bin/PAINEL.EXE lands in the folder as PAINEL.EXE, over the earlier file. The archive
// is gone after ApagaArquivo.
TEST_F(ExtracaoModuloTest, DescompactaCriaOAtalhoEApagaOArquivo) {
    GravaZip(host('C', "KORVA/FALCIRA/PAINEL.ZIP"), {{"bin/PAINEL.EXE", "programa"},
                                                     {"PAINEL.INI", "[X]"},
                                                     {"docs/", "", TipoEntradaZip::Pasta}});
    raiz.grava("c/KORVA/FALCIRA/PAINEL.EXE", "versão anterior");
    ExtracaoModulo extracao(pasta, painel);
    EXPECT_EQ(extracao.ArquivoZip().texto(), "C:\\KORVA\\FALCIRA\\PAINEL.ZIP");
    extracao.Abre();
    extracao.Descompacta();
    extracao.CriaAtalho();
    extracao.ApagaArquivo();
    EXPECT_EQ(arquivos(), (QStringList{"PAINEL.EXE", "PAINEL.INI"}));
    EXPECT_EQ(raiz.le("c/KORVA/FALCIRA/PAINEL.EXE"), "programa");
    // The launcher's Exec line quotes the host path of the extracted program.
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
    // A cut archive, a text that is not a zip, and empty bytes fail to open. An archive with no
    // entries, a bad checksum, an entry named .. or a link entry opens but fails to extract.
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
    // Each case first resets PAINEL.EXE to bom. The checks after it show that a failing step
    // overwrote nothing, left no partial file and kept the archive.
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
    // FORA.EXE ends up in the module folder, neither at the root of C: nor in the test root.
    ExtracaoModulo extracao(pasta, painel);
    extracao.Descompacta();
    EXPECT_EQ(raiz.le("c/KORVA/FALCIRA/FORA.EXE"), "x");
    EXPECT_FALSE(QFileInfo::exists(host('C', "FORA.EXE")));
    EXPECT_FALSE(QFileInfo::exists(raiz.arquivo("FORA.EXE")));
}

TEST_F(ExtracaoModuloTest, AtalhoQueNaoPodeSerGravadoLevantaErro) {
    // A file where the desktop folder would be keeps the launcher from being written.
    raiz.grava("casa/Desktop", "um arquivo no lugar da pasta");
    ExtracaoModulo extracao(pasta, painel);
    EXPECT_THROW(extracao.CriaAtalho(), korva::Erro);
}

// The entries are extracted while the archive downloads and shown by the unpacking step: an
// archive put in its place meanwhile is not read again. A damaged archive still fails there,
// with nothing of it left.
TEST_F(ExtracaoModuloTest, ExtraiEnquantoBaixaEMostraAoDescompactar) {
    GravaZip(
        raiz.arquivo("bom.zip"),
        {{"bin/PAINEL.EXE", "programa", TipoEntradaZip::Arquivo, 0, true}, {"PAINEL.INI", "[X]"}});
    GravaZip(raiz.arquivo("outro.zip"), {{"PAINEL.EXE", "outro"}});
    QByteArray danificado = raiz.le("bom.zip");
    // Changing one byte of the entry's data damages the second version without changing its size.
    danificado[danificado.indexOf("programa")] = 'P';
    BancoTeste::DoPrograma().isql(
        QString("INSERT INTO UC_MODULOS VALUES (40, 'Painel 40', 'PAINEL40.EXE');\n"
                "INSERT INTO UC_VERSAO VALUES (40, 40, '1.0.0.1', x'%1');\n"
                "INSERT INTO UC_VERSAO VALUES (41, 40, '1.0.0.2', x'%2');\n")
            .arg(QString::fromLatin1(raiz.le("bom.zip").toHex()),
                 QString::fromLatin1(danificado.toHex())));
    // The other tests of the program list the modules of the same database.
    struct Remove {
        // A destructor runs on every exit from the test, ASSERT failures included, so module 40's
        // rows never outlive it.
        ~Remove() {
            BancoTeste::DoPrograma().isql("DELETE FROM UC_VERSAO WHERE UC_IDMODULO = 40;\n"
                                          "DELETE FROM UC_MODULOS WHERE UC_IDMODULO = 40;\n");
        }
    } remove;
    // chopped(1) drops the folder's trailing backslash. The KORVA_CLIENTE.INI written here is what
    // ConectaBancoCliente uses to reach the test database.
    GravaArquivoConfiguracaoCliente(korva::CaminhoWindows(pasta.texto().chopped(1)),
                                    {"teste", "localhost", BancoTeste::DoPrograma().arquivo()});
    TDMServer modulo;
    ASSERT_TRUE(ConectaBancoCliente(modulo, korva::CaminhoWindows(pasta.texto().chopped(1))));
    const QStringList todos{"KORVA_CLIENTE.INI", "PAINEL.EXE", "PAINEL.INI", "PAINEL.ZIP"};

    TClientDataSet cdsArquivo;
    const Modulo bom{40, "Painel", "PAINEL.EXE", "1.0.0.1"};
    ASSERT_TRUE(AbreArquivoModulo(modulo, cdsArquivo, bom));
    ExtracaoModulo extracao(pasta, bom);
    // After GravaArquivo only the archive and the configuration are visible, though the entries
    // are already extracted.
    extracao.GravaArquivo(cdsArquivo);
    EXPECT_EQ(QDir(host('C', "KORVA/FALCIRA")).entryList(QDir::Files, QDir::Name),
              (QStringList{"KORVA_CLIENTE.INI", "PAINEL.ZIP"}));
    // Replacing the archive with outro.zip before Abre shows that Descompacta uses the entries
    // taken during the download, not the file now on disk.
    raiz.grava("c/KORVA/FALCIRA/PAINEL.ZIP", raiz.le("outro.zip"));
    extracao.Abre();
    extracao.Descompacta();
    EXPECT_EQ(arquivos(), todos);
    EXPECT_EQ(raiz.le("c/KORVA/FALCIRA/PAINEL.EXE"), "programa");

    raiz.grava("c/KORVA/FALCIRA/PAINEL.EXE", "bom");
    const Modulo ruim{40, "Painel", "PAINEL.EXE", "1.0.0.2"};
    ASSERT_TRUE(AbreArquivoModulo(modulo, cdsArquivo, ruim));
    // The damaged version fails in Descompacta. PAINEL.EXE keeps bom, and the PAINEL.INI from the
    // first version stays.
    ExtracaoModulo falha(pasta, ruim);
    falha.GravaArquivo(cdsArquivo);
    falha.Abre();
    EXPECT_THROW(falha.Descompacta(), korva::ErroCompactacao);
    EXPECT_EQ(raiz.le("c/KORVA/FALCIRA/PAINEL.EXE"), "bom");
    EXPECT_EQ(arquivos(), todos);
}
