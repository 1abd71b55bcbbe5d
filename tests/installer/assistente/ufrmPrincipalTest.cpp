/*
 * Drives the installer's main form from its selection page with mouse clicks while a recording
 * application object logs messages, errors, pauses and message-pump passes. The tests check layout
 * positions, the radio-group rules, the folders and connection files written under the test
 * drives, and the labels seen on each pump pass. They also cover the failure paths: a folder that
 * cannot be created, failed unpacking, an unwritable file, a locked folder and links at the
 * archive names. Before each test the fixture starts a run summary, builds a fresh TForm1, clears
 * the recorder and starts sampling the two progress labels.
 */
#include "installer/assistente/ufrmPrincipal.h"

#include "tests/installer/ConexoesEsperadas.h"
#include "tests/support/FilhoNomeado.h"
#include "tests/support/PastaTravada.h"
#include "tests/support/RegistroCapturado.h"
#include "tests/support/UnidadesDeTeste.h"

#include "installer/registro/Diario.h"
#include "installer/registro/ResumoExecucao.h"

#include "shared/ui/untZK_TextEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTest>

#include <cmath>
#include <memory>

#include <sys/file.h>

using namespace korva::instalador;

using korva::AplicacaoGravadora;
using Tipo = korva::AplicacaoGravadora::Tipo;
using namespace conexoes;

namespace {

const QString kDriver = "libdbxfb.so";

class AssistenteTest : public UnidadesDeTeste {
protected:
    void SetUp() override {
        UnidadesDeTeste::SetUp();
        // Any driver left beside the test binary by an earlier test is removed first. The program
        // does not replace a driver already there (see the test below), so a leftover would let
        // the check that it was copied pass without any copy.
        driverNaPastaPrograma = QCoreApplication::applicationDirPath() + '/' + kDriver;
        QFile::remove(driverNaPastaPrograma);
        // Each wizard is a run of its own, as the program's start makes it.
        ResumoExecucao::Inicia("instalacao");
        form = std::make_unique<TForm1>();
        form->show();
        // Cleared after show, so each test counts only the calls its own clicks cause; the first
        // test relies on this when it expects an empty list.
        app->limpa();
        // Each message-pump pass adds "action | folder" from the two labels. This captures the
        // intermediate texts that the form overwrites before the test body can read them.
        app->setObservador([this](const AplicacaoGravadora::Chamada &c) {
            if (c.tipo == Tipo::ProcessaMensagens)
                rotulos << filho<QLabel>("LblAcao")->text() + " | " +
                               filho<QLabel>("LblPasta")->text();
        });
    }
    void TearDown() override {
        // The observer goes first because it reads the form's labels through this fixture, while
        // the form itself is destroyed later, with the fixture.
        app->setObservador(nullptr);
        QFile::remove(driverNaPastaPrograma);
        UnidadesDeTeste::TearDown();
    }

    template <typename T> T *filho(const char *nome) const { return Filho<T>(*form, nome); }
    // A click on the item's indicator, as the operator does.
    void clica(const char *grupo, int item) {
        QRadioButton *botao = filho<QGroupBox>(grupo)->findChildren<QRadioButton *>().at(item);
        // The point (6, half the height) is on the radio indicator rather than its caption, e.g.
        // (6, 10) for a button 20 pixels high.
        QTest::mouseClick(botao, Qt::LeftButton, {}, QPoint(6, botao->height() / 2));
    }
    void escolheUnidade(QChar letra) {
        auto *unidades = filho<QComboBox>("JvDrive");
        // findData gives -1 for a letter with no item, which leaves no drive selected.
        unidades->setCurrentIndex(unidades->findData(letra));
    }
    void avanca() { QTest::mouseClick(filho<QPushButton>("BtnAvancarSistema"), Qt::LeftButton); }
    QString paginaAtual() const {
        return form->findChild<QStackedWidget *>("PgCntrlPrincipal")->currentWidget()->objectName();
    }
    QList<int> pausas() const {
        QList<int> duracoes;
        for (const auto &c : app->chamadas(Tipo::Pausa))
            duracoes << c.duracao;
        return duracoes;
    }
    // Each entry is "title | text", the form in which the expected strings below are written.
    QStringList mensagens() const {
        QStringList textos;
        for (const auto &c : app->chamadas(Tipo::Mensagem))
            textos << c.titulo + " | " + c.texto;
        return textos;
    }
    QString texto(const char *campo) const { return filho<QLineEdit>(campo)->text(); }

    std::unique_ptr<TForm1> form;
    QStringList rotulos; // action and folder labels at each pass of the message pump
    QString driverNaPastaPrograma;
};

// The expected state after a click: the index of the checked edition item and of the checked
// server item, then whether that group is enabled and whether the box is ticked and enabled.
struct EstadoSelecao {
    int edicao, firebird;
    bool firebirdHabilitado, caixaMarcada, caixaHabilitada;
};

} // namespace

TEST_F(AssistenteTest, EstadoInicialEVersaoDoProprioPrograma) {
    EXPECT_EQ(form->windowTitle(), "KORVA - Instalador");
    EXPECT_EQ(paginaAtual(), "TbShtSelecaoSistema");
    EXPECT_EQ(filho<QLabel>("LblVersao")->text(), "Versão: 1.0.0.8");
    auto *unidades = filho<QComboBox>("JvDrive");
    // The fixture's drive table yields exactly two entries; the drive test further down builds a
    // third.
    ASSERT_EQ(unidades->count(), 2);
    EXPECT_EQ(unidades->itemText(0), "Disco Local (C:)");
    EXPECT_TRUE(app->chamadas().isEmpty());
}

TEST_F(AssistenteTest, ComponentesNasPosicoesDoLayout) {
    const struct {
        const char *nome;
        QRect geometria; // width or height 0: not fixed by the layout
    } componentes[] = {
        {"Panel1", {0, 0, 644, 48}},
        {"PgCntrlPrincipal", {0, 48, 644, 195}},
        {"LblVersao", {18, 276, 0, 0}},
        {"RdGrpSelecaoSistema", {20, 19, 165, 118}},
        {"RdGrpFirebird", {212, 19, 148, 96}},
        {"ChkBxExtrairArquivosAntigos", {28, 152, 0, 0}},
        {"Label2", {382, 19, 0, 0}},
        {"JvDrive", {382, 37, 192, 0}},
        {"BtnAvancarSistema", {531, 131, 0, 0}},
        {"LblAcao", {24, 22, 0, 0}},
        {"LblPasta", {24, 49, 0, 0}},
        {"cxGroupBox1", {10, 1, 596, 137}},
        {"ZK_TextEdit_ApelidoConexao", {260, 32, 300, 22}},
        {"ZK_TextEdit_NomeServidorBD", {260, 60, 300, 22}},
        {"ZK_TextEdit_CaminhoBD", {260, 92, 300, 22}},
        {"BtnVoltaConfigConexao", {20, 131, 0, 0}},
        {"BtnTestarConexao", {435, 131, 0, 0}},
        {"BtnAvancarConexao", {531, 131, 0, 0}},
    };
    EXPECT_EQ(form->size(), QSize(644, 297));
    for (const auto &c : componentes) {
        const QRect g = filho<QWidget>(c.nome)->geometry();
        // The corner is always compared, but width and height only when nonzero. For example,
        // LblVersao {18, 276, 0, 0} checks only its position, while JvDrive also checks its width
        // of 192.
        EXPECT_EQ(g.topLeft(), c.geometria.topLeft()) << c.nome;
        if (c.geometria.width()) {
            EXPECT_EQ(g.width(), c.geometria.width()) << c.nome;
        }
        if (c.geometria.height()) {
            EXPECT_EQ(g.height(), c.geometria.height()) << c.nome;
        }
    }
    // The connection fields' labels, once their page shows: 250 wide, left of the edit with a
    // 2-pixel overlap.
    auto *paginas = filho<QStackedWidget>("PgCntrlPrincipal");
    paginas->setCurrentWidget(filho<QWidget>("TbShtConexao"));
    for (const char *campo :
         {"ZK_TextEdit_ApelidoConexao", "ZK_TextEdit_NomeServidorBD", "ZK_TextEdit_CaminhoBD"}) {
        const QLabel *rotulo = filho<TZK_TextEdit>(campo)->ZK_Label();
        // The label spans x 12 to 262 (12 + 250), and the edit starts at 260, which gives the
        // 2-pixel overlap.
        EXPECT_EQ(rotulo->geometry(), QRect(12, filho<QWidget>(campo)->y(), 250, 22)) << campo;
    }
    EXPECT_EQ(filho<TZK_TextEdit>("ZK_TextEdit_NomeServidorBD")->ZK_Label()->text(),
              " IP ou Nome do Servidor do Banco de Dados");
}

TEST_F(AssistenteTest, RegrasDeSelecaoAoClicarNosGrupos) {
    struct Passo {
        const char *grupo;
        int item;
        EstadoSelecao depois;
    };
    // The steps run in order and each state depends on the clicks before it. After step 3 clears
    // and locks the box, step 4 selects item 0 again: the box is enabled but stays unticked, and
    // the server group comes back enabled on item 1.
    const Passo passos[] = {
        {"RdGrpFirebird", 0, {0, 0, true, true, false}},         // Tondéra 1.5: box locked
        {"RdGrpSelecaoSistema", 1, {1, 1, false, true, false}},  // Falcira keeps the box
        {"RdGrpSelecaoSistema", 2, {2, 1, false, false, false}}, // JOQ clears and locks
        {"RdGrpSelecaoSistema", 0, {0, 1, true, false, true}},   // Tondéra 2.5: free choice
        {"RdGrpFirebird", 0, {0, 0, true, true, false}},
        {"RdGrpFirebird", 1, {0, 1, true, false, true}},
    };
    for (const Passo &p : passos) {
        clica(p.grupo, p.item);
        const EstadoSelecao &e = p.depois;
        SCOPED_TRACE(testing::Message() << p.grupo << " " << p.item);
        EXPECT_EQ(form->findChild<QGroupBox *>("RdGrpSelecaoSistema")
                      ->findChildren<QRadioButton *>()
                      .at(e.edicao)
                      ->isChecked(),
                  true);
        auto *firebird = filho<QGroupBox>("RdGrpFirebird");
        EXPECT_TRUE(firebird->findChildren<QRadioButton *>().at(e.firebird)->isChecked());
        EXPECT_EQ(firebird->isEnabled(), e.firebirdHabilitado);
        auto *caixa = filho<QCheckBox>("ChkBxExtrairArquivosAntigos");
        EXPECT_EQ(caixa->isChecked(), e.caixaMarcada);
        EXPECT_EQ(caixa->isEnabled(), e.caixaHabilitada);
    }
}

// Only the server item is clicked, so the edition stays on item 0; drive D is then chosen from the
// list.
TEST_F(AssistenteTest, TonderaComFirebird15NaUnidadeDTerminaComSucesso) {
    clica("RdGrpFirebird", 0);
    escolheUnidade('D');
    avanca();

    for (const char *pasta : {"KORVA", "KORVA/TONDERA", "KORVA/TONDERA/UPDATE", "KORVA/TONDERA/LOG",
                              "KORVA/TONDERA/TEMP"})
        EXPECT_TRUE(QFileInfo(host('D', pasta)).isDir()) << pasta;
    EXPECT_FALSE(QFileInfo::exists(host('C', "KORVA")));
    EXPECT_EQ(raiz.le("d/KORVA/TONDERA/dbxconnections.ini"),
              Dbxconnections("TOND\xC9RA", "LOCALHOST:C:\\KORVAGDB\\TONDERA\\TONDERA.FDB", "",
                             "C:\\KORVA\\TONDERA"));
    EXPECT_EQ(raiz.le("d/KORVA/TONDERA/CONEXOES.INI"), Conexoes("C:\\KORVA\\TONDERA"));
    // Sorting with IgnoreCase fixes the order whatever the case, e.g. dbxconnections.ini falls
    // between CONEXOES.INI and KORVA_INSTALACAO.diario.
    const QStringList arquivos =
        QDir(host('D', "KORVA/TONDERA")).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    EXPECT_EQ(arquivos, (QStringList{"CONEXOES.INI", "dbxconnections.ini",
                                     "KORVA_INSTALACAO.diario", "KorvaLib-EAD-publica.pem", kDriver,
                                     "libKorvaLib.so", "libKorvaMM.so"}));
    EXPECT_TRUE(QFileInfo::exists(driverNaPastaPrograma));

    // The number of 500 ms pauses equals the five folders checked above; the two 1000 ms pauses
    // follow them.
    EXPECT_EQ(pausas(), (QList<int>{500, 500, 500, 500, 500, 1000, 1000}));
    // There is one sample per folder, then one with the archive name, then the success text twice.
    EXPECT_EQ(rotulos, (QStringList{
                           "Criando pastas | D:\\KORVA",
                           "Criando pastas | D:\\KORVA\\TONDERA",
                           "Criando pastas | D:\\KORVA\\TONDERA\\UPDATE",
                           "Criando pastas | D:\\KORVA\\TONDERA\\LOG",
                           "Criando pastas | D:\\KORVA\\TONDERA\\TEMP",
                           "Descompactando arquivos | Arquivos.zip",
                           "Descompactando arquivos | Arquivos descompactados com sucesso.",
                           "Descompactando arquivos | Arquivos descompactados com sucesso.",
                       }));
    ASSERT_EQ(mensagens(), QStringList{"KORVA | Instalação concluída com sucesso."});
    // MB_OK alone, with no icon; the cast matches the type of estilo.
    EXPECT_EQ(app->chamadas(Tipo::Mensagem)[0].estilo, unsigned(korva::MB_OK));
    EXPECT_FALSE(form->isVisible()) << "the wizard closes after the end message";
}

TEST_F(AssistenteTest, FalciraNaUnidadeDSegueParaAConexaoEGravaPastasDaUnidadeC) {
    clica("RdGrpSelecaoSistema", 1);
    escolheUnidade('D');
    avanca();

    EXPECT_EQ(paginaAtual(), "TbShtConexao");
    EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join('\n').toStdString();
    // A server and path both empty still join with ':', which yields the bare ":" in the
    // connection file.
    EXPECT_EQ(raiz.le("d/KORVA/FALCIRA/dbxconnections.ini"),
              Dbxconnections("FALCIRA", ":", "ISO8859_1", "C:\\KORVA\\FALCIRA"));
    EXPECT_EQ(raiz.le("d/KORVA/FALCIRA/CONEXOES.INI"), Conexoes("C:\\KORVA\\FALCIRA"));
    EXPECT_EQ(texto("ZK_TextEdit_CaminhoBD"), "C:\\KORVAGDB\\FALCIRA\\KORVA.FDB");
    EXPECT_EQ(texto("ZK_TextEdit_ApelidoConexao"), "");

    // Back, fields filled in, forward again: folders exist already, the old archive is
    // unpacked again and the connection files take the fields as they stand now.
    QTest::mouseClick(filho<QPushButton>("BtnVoltaConfigConexao"), Qt::LeftButton);
    EXPECT_EQ(paginaAtual(), "TbShtSelecaoSistema");
    filho<QLineEdit>("ZK_TextEdit_NomeServidorBD")->setText(" banco.local ");
    filho<QLineEdit>("ZK_TextEdit_CaminhoBD")->setText("D:\\KORVAGDB\\KORVA.FDB ");
    rotulos.clear();
    avanca();
    EXPECT_EQ(paginaAtual(), "TbShtConexao");
    EXPECT_TRUE(mensagens().isEmpty());
    // The folders already exist, so the first sampled label is already in the unpacking phase.
    EXPECT_EQ(rotulos.first(), "Descompactando arquivos | D:\\KORVA");
    // The fields' blanks are trimmed: " banco.local " and the path with its trailing space become
    // "banco.local:D:\KORVAGDB\KORVA.FDB".
    EXPECT_EQ(raiz.le("d/KORVA/FALCIRA/dbxconnections.ini"),
              Dbxconnections("FALCIRA", "banco.local:D:\\KORVAGDB\\KORVA.FDB", "ISO8859_1",
                             "C:\\KORVA\\FALCIRA"));
}

TEST_F(AssistenteTest, JoqNaoExtraiOsArquivosAntigos) {
    clica("RdGrpSelecaoSistema", 2);
    avanca();
    EXPECT_EQ(paginaAtual(), "TbShtConexao");
    // Only the journal and the driver are there, with no connection files, on drive C since no
    // drive was chosen.
    EXPECT_EQ(QDir(host('C', "KORVA/JOQ")).entryList(QDir::Files),
              (QStringList{"KORVA_INSTALACAO.diario", kDriver}))
        << "the journal while the window is open";
    EXPECT_EQ(texto("ZK_TextEdit_CaminhoBD"), "C:\\KORVAGDB\\JOQ\\JOQ.FDB");
}

TEST_F(AssistenteTest, AntigoZipQueSobrouPulaOArquivoAntigo) {
    raiz.grava("c/KORVA/TONDERA/antigo.zip", "sobra de outra execução");
    avanca(); // right after start: Tondéra, 2.5, box ticked as laid out
    EXPECT_EQ(paginaAtual(), "TbShtConexao");
    // The leftover antigo.zip makes the old-archive step stop before any connection file is
    // written, and the leftover itself is kept as it was.
    EXPECT_FALSE(QFileInfo::exists(host('C', "KORVA/TONDERA/dbxconnections.ini")));
    EXPECT_EQ(raiz.le("c/KORVA/TONDERA/antigo.zip"), "sobra de outra execução");
    EXPECT_TRUE(mensagens().isEmpty());
}

TEST_F(AssistenteTest, SemAntigoZipOPrimeiroAvancarExtraiTudo) {
    avanca();
    EXPECT_TRUE(QFileInfo::exists(host('C', "KORVA/TONDERA/dbxconnections.ini")));
    // The unpacked file matches the original, and neither archive remains after the step.
    EXPECT_EQ(raiz.le("c/KORVA/TONDERA/dbxconnections.ini"), kDbxOriginal);
    EXPECT_FALSE(QFileInfo::exists(host('C', "KORVA/TONDERA/antigo.zip")));
    EXPECT_FALSE(QFileInfo::exists(host('C', "KORVA/TONDERA/novo.zip")));
}

TEST_F(AssistenteTest, DriverJaPresenteNaPastaDoProgramaNaoESubstituido) {
    QFile driver(driverNaPastaPrograma);
    ASSERT_TRUE(driver.open(QIODevice::WriteOnly));
    driver.write("driver do operador");
    driver.close();
    avanca();
    ASSERT_TRUE(driver.open(QIODevice::ReadOnly));
    // The operator's own driver survives the advance unchanged.
    EXPECT_EQ(driver.readAll(), "driver do operador");
}

TEST_F(AssistenteTest, PastaQueNaoPodeSerCriadaEncerraOAssistente) {
    raiz.grava("arquivo-no-lugar-da-unidade", "x");
    // D maps to a regular file, so no folder can be made under it. The form is rebuilt because the
    // drive table is read when the form is constructed, as the drive test below also shows.
    qputenv("KORVA_UNIDADES",
            QString("D=%1").arg(raiz.arquivo("arquivo-no-lugar-da-unidade")).toUtf8());
    form = std::make_unique<TForm1>();
    form->show();
    app->limpa();
    avanca();
    // The failure comes before any pause, with "\r\n" line breaks and a warning icon, and the
    // wizard closes.
    EXPECT_EQ(mensagens(), QStringList{"KORVA | Não foi possível criar a pasta do sistema em D\r\n"
                                       "Verifique suas permissões de usuário no Windows\r\n"
                                       "e tente novamente"});
    EXPECT_EQ(app->chamadas(Tipo::Mensagem)[0].estilo, korva::MB_OK | korva::MB_ICONWARNING);
    EXPECT_TRUE(pausas().isEmpty());
    EXPECT_FALSE(form->isVisible());
}

TEST_F(AssistenteTest, FalhaAoDescompactarNaoTerminaComSucesso) {
    clica("RdGrpFirebird", 0);
    QDir().mkpath(host('C', "KORVA/TONDERA/dbxconnections.ini")); // a folder in a file's place
    avanca();
    // The fixed text with the reason on a line of its own.
    ASSERT_EQ(mensagens().size(), 2);
    const QString falha = "KORVA Update | Falha na descompactação do arquivo em\r"
                          "C:\\KORVA\\TONDERA\rEntre em contato com o Suporte Montrel.\r";
    EXPECT_TRUE(mensagens()[0].startsWith(falha)) << mensagens()[0].toStdString();
    EXPECT_TRUE(mensagens()[0].mid(falha.size()).contains("dbxconnections.ini"))
        << mensagens()[0].toStdString();
    EXPECT_EQ(mensagens().mid(1),
              (QStringList{"KORVA | A instalação não foi concluída: houve falha na "
                           "descompactação dos arquivos.\r\nVerifique as mensagens anteriores "
                           "e execute o instalador novamente."}));
    EXPECT_EQ(rotulos.count("Descompactando arquivos | Arquivos descompactados com sucesso."), 1)
        << "only the current archive reports success";
    // Even after the failure, no antigo.zip remains in the folder.
    EXPECT_FALSE(QFileInfo::exists(host('C', "KORVA/TONDERA/antigo.zip")));
    EXPECT_FALSE(form->isVisible());
}

TEST_F(AssistenteTest, ErroAoGravarUmArquivoVoltaASelecaoProntaParaOutraTentativa) {
    // A folder at the archive's name makes the write fail with exactly one error call.
    QDir().mkpath(host('C', "KORVA/TONDERA/novo.zip")); // cannot be written as a file
    avanca();
    ASSERT_EQ(app->chamadas(Tipo::Erro).size(), 1);
    // The Windows path the operator knows, and a Portuguese reason.
    EXPECT_EQ(app->chamadas(Tipo::Erro)[0].texto,
              QString::fromUtf8("Não foi possível gravar o arquivo C:\\KORVA\\TONDERA\\novo.zip: o "
                                "caminho é uma pasta."));
    EXPECT_EQ(paginaAtual(), "TbShtSelecaoSistema");
    // The forward button is visible again. After the obstacle is removed, the same advance reaches
    // the connection page with no error, so the failed try left nothing that blocks a retry.
    EXPECT_TRUE(filho<QPushButton>("BtnAvancarSistema")->isVisible());

    QDir(host('C', "KORVA/TONDERA/novo.zip")).removeRecursively();
    app->limpa();
    avanca();
    EXPECT_EQ(paginaAtual(), "TbShtConexao");
    EXPECT_TRUE(app->chamadas(Tipo::Erro).isEmpty());
}

// Same failure as the case above but with edition item 1: the wizard stays open on the selection
// page instead of closing.
TEST_F(AssistenteTest, Firebird25ComFalhaAoDescompactarAvisaENaoSegue) {
    clica("RdGrpSelecaoSistema", 1);
    QDir().mkpath(host('C', "KORVA/FALCIRA/dbxconnections.ini")); // a folder in a file's place
    avanca();
    // The fixed text with the reason on a line of its own.
    ASSERT_EQ(mensagens().size(), 2);
    const QString falha = "KORVA Update | Falha na descompactação do arquivo em\r"
                          "C:\\KORVA\\FALCIRA\rEntre em contato com o Suporte Montrel.\r";
    EXPECT_TRUE(mensagens()[0].startsWith(falha)) << mensagens()[0].toStdString();
    EXPECT_TRUE(mensagens()[0].mid(falha.size()).contains("dbxconnections.ini"))
        << mensagens()[0].toStdString();
    EXPECT_EQ(mensagens().mid(1),
              (QStringList{"KORVA | A instalação não foi concluída: houve falha na "
                           "descompactação dos arquivos.\r\nVerifique as mensagens anteriores "
                           "e execute o instalador novamente."}));
    EXPECT_EQ(app->chamadas(Tipo::Mensagem)[1].estilo, korva::MB_OK | korva::MB_ICONWARNING);
    EXPECT_EQ(paginaAtual(), "TbShtSelecaoSistema");
    EXPECT_TRUE(form->isVisible());
}

// Relative luminance of an sRGB colour, and the contrast ratio of two colours.
static double Luminancia(QColor cor) {
    // Example: a channel of 0.5 gives ((0.5 + 0.055) / 1.055)^2.4 ≈ 0.214, while 0.04 falls on the
    // linear side as 0.04 / 12.92 ≈ 0.0031.
    auto canal = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // The weights sum to 1, so white gives 1 and black gives 0.
    return 0.2126 * canal(cor.redF()) + 0.7152 * canal(cor.greenF()) + 0.0722 * canal(cor.blueF());
}

TEST_F(AssistenteTest, LegendasDesabilitadasLegiveisSobreOCiano) {
    clica("RdGrpSelecaoSistema", 2); // JOQ: box cleared and disabled, Firebird group disabled
    const QColor fundo = form->palette().color(QPalette::Window);
    for (const char *nome : {"ChkBxExtrairArquivosAntigos", "RdGrpFirebird"}) {
        QWidget *w = filho<QWidget>(nome);
        ASSERT_FALSE(w->isEnabled()) << nome;
        // The darkest pixel of the caption's rendering, against the window's cyan.
        const QImage imagem = w->grab().toImage();
        // The minimum starts at 1, white's luminance, and only the right three quarters of each
        // grab are scanned.
        double menor = 1;
        for (int y = 0; y < imagem.height(); ++y)
            for (int x = imagem.width() / 4; x < imagem.width(); ++x)
                menor = std::min(menor, Luminancia(imagem.pixelColor(x, y)));
        // Example: on a pure cyan background (luminance 0.7874), a ratio of 4.5 requires the
        // darkest pixel to be at most about 0.136.
        const double contraste = (Luminancia(fundo) + 0.05) / (menor + 0.05);
        EXPECT_GE(contraste, 4.5) << nome;
    }
}

// Leading blanks typed into an empty connection field stay as typed.
TEST_F(AssistenteTest, BrancosIniciaisNosCamposDeConexao) {
    clica("RdGrpSelecaoSistema", IndiceNoGrupo(Edicao::Falcira));
    avanca();
    ASSERT_EQ(paginaAtual(), "TbShtConexao");
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    for (const char *campo :
         {"ZK_TextEdit_ApelidoConexao", "ZK_TextEdit_NomeServidorBD", "ZK_TextEdit_CaminhoBD"}) {
        auto *edit = filho<TZK_TextEdit>(campo);
        // Cleared first so the result holds only what is typed: two spaces then "A" must give "
        // A", with no trimming.
        edit->clear();
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_Space);
        QTest::keyClick(edit, Qt::Key_Space);
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, "A", Qt::NoModifier);
        EXPECT_EQ(edit->text(), "  A") << campo;
    }
}

// A drive whose folder is missing is listed as unavailable and cannot be chosen.
TEST_F(AssistenteTest, UnidadeSemPastaApareceIndisponivel) {
    qputenv(
        "KORVA_UNIDADES",
        QString("C=%1;D=%2;E=%3").arg(host('C'), host('D'), raiz.arquivo("sem-pasta")).toUtf8());
    form = std::make_unique<TForm1>();
    auto *unidades = filho<QComboBox>("JvDrive");
    ASSERT_EQ(unidades->count(), 3);
    EXPECT_EQ(unidades->itemText(1), "Disco Local (D:)");
    EXPECT_EQ(unidades->itemText(2), QString::fromUtf8("Disco Local (E:) - indisponível"));
    const auto *modelo = qobject_cast<QStandardItemModel *>(unidades->model());
    ASSERT_NE(modelo, nullptr);
    EXPECT_TRUE(modelo->item(1)->isEnabled());
    // The item is disabled in the combo's model, which is what keeps it from being picked.
    EXPECT_FALSE(modelo->item(2)->isEnabled());
}

// Links planted at the archive names: the archives are written beside them, never through them.
TEST_F(AssistenteTest, LinksNosNomesDosArquivosNaoSaoSeguidos) {
    QDir().mkpath(host('C', "KORVA/TONDERA"));
    const QString existente = raiz.grava("fora/existente", "não tocar");
    const QString pendente = raiz.arquivo("fora/pendente");
    // QFile::link(target, name): antigo.zip points at a file that does not exist and novo.zip at
    // an existing one.
    ASSERT_TRUE(QFile::link(pendente, host('C', "KORVA/TONDERA/antigo.zip")));
    ASSERT_TRUE(QFile::link(existente, host('C', "KORVA/TONDERA/novo.zip")));
    // A dangling antigo.zip link is no file: the old-archive step runs.
    clica("RdGrpFirebird", 0);
    avanca();
    EXPECT_EQ(raiz.le("fora/existente"), "não tocar");
    // The dangling target is still absent, so the write to antigo.zip did not go through the link.
    EXPECT_FALSE(QFileInfo::exists(pendente));
    EXPECT_TRUE(QFileInfo::exists(host('C', "KORVA/TONDERA/dbxconnections.ini")));
    EXPECT_TRUE(QFileInfo::exists(host('C', "KORVA/TONDERA/libdbxfb.so")));
}

// A driver that cannot be copied beside the program is no longer silent: the log says why.
TEST_F(AssistenteTest, FalhaAoCopiarODriverFicaNoRegistro) {
    // A folder in the driver's place makes the read fail; the reason is logged and nothing is
    // copied beside the program.
    QDir().mkpath(host('C', "KORVA/TONDERA/libdbxfb.so")); // a folder in the driver's place
    const korva::teste::RegistroCapturado registro;
    avanca();
    EXPECT_TRUE(registro.linhas().contains(QString::fromUtf8(
        "korva.instalador: Não foi possível ler o arquivo C:\\KORVA\\TONDERA\\libdbxfb.so: o "
        "caminho é uma pasta.")))
        << registro.linhas().join('\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(driverNaPastaPrograma));
}

// Another run holds the system folder: the wizard says so, closes and ends with its own code,
// having written nothing but the folders.
TEST_F(AssistenteTest, OutraExecucaoNaPastaEncerraOAssistente) {
    QDir().mkpath(host('C', "KORVA/JOQ"));
    // The folder stays held for as long as outraExecucao lives, which is the whole advance.
    const PastaTravada outraExecucao(host('C', "KORVA/JOQ"));
    clica("RdGrpSelecaoSistema", 2);
    avanca();
    EXPECT_EQ(mensagens(), QStringList{"KORVA | " + MensagemEmExecucao(
                                                        korva::CaminhoWindows("C:\\KORVA\\JOQ"))});
    EXPECT_EQ(form->CodigoSaidaAtual(), CodigoSaida::EmExecucao);
    EXPECT_FALSE(form->isVisible());
    // Not even the journal is written, unlike the case for edition item 2 above, where it exists
    // while the window is open.
    EXPECT_EQ(QDir(host('C', "KORVA/JOQ")).entryList(QDir::Files), QStringList{});
}
