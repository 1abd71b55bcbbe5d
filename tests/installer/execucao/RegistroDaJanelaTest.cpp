// The wizard writes the installation's record as it goes: a window killed after a phase or a
// module, or abandoned with Voltar for another edition, leaves a record that the maintenance
// runs accept.

#include "tests/installer/execucao/InstalacaoSemJanelaTeste.h"
#include "tests/support/ServidorMudo.h"

#include <cstdio>

#include <unistd.h>

using namespace korva::teste::semjanela;

namespace {

// The phases after which the window of a child run stops and waits to be killed.
enum Fase { kArquivos = 1, kConexao, kModulo };

class RegistroDaJanelaTest : public InstalacaoSemJanelaTest {
protected:
    // The wizard of a child process (this program, the disabled test below) driven up to the
    // end of a phase on this test's drives, then killed with SIGKILL.
    void MataJanelaApos(Fase fase) const {
        QProcess filho;
        IniciaFilho(filho, "DISABLED_JanelaParadaAposAFase", {{"KORVA_TESTE_FASE", fase}});
        QByteArray saida;
        while (!saida.contains("FASE CONCLUIDA") && filho.waitForReadyRead(120000))
            saida += filho.readAllStandardOutput();
        EXPECT_TRUE(saida.contains("FASE CONCLUIDA")) << saida.toStdString();
        filho.kill();
        filho.waitForFinished();
    }
    // This program as a child running one of the disabled tests below on this test's drives
    // and home.
    void IniciaFilho(QProcess &filho, const char *teste,
                     const QList<QPair<QString, int>> &variaveis) const {
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        for (const auto &[nome, valor] : variaveis)
            ambiente.insert(nome, QString::number(valor));
        ambiente.insert("KORVA_TESTE_UNIDADES", qEnvironmentVariable("KORVA_UNIDADES"));
        ambiente.insert("KORVA_TESTE_CASA", raiz.arquivo("home"));
        ambiente.insert("KORVA_TESTE_BANCO", banco->caminho());
        ambiente.insert("QT_QPA_PLATFORM", "offscreen");
        filho.setProcessEnvironment(ambiente);
        filho.start(QCoreApplication::applicationFilePath(),
                    {QString("--gtest_filter=JanelaFilhaTest.") + teste,
                     "--gtest_also_run_disabled_tests"});
    }
    QJsonObject Registro(const QString &pasta) const {
        return ObjetoJson(raiz.le("c/KORVA/" + pasta + "/KORVA_INSTALACAO.json"));
    }
    static QStringList Caminhos(const QJsonObject &registro) {
        QStringList caminhos;
        for (const QJsonValue &a : registro["arquivos"].toArray())
            caminhos << a["caminho"].toString();
        return caminhos;
    }
    static QStringList Programas(const QJsonObject &registro) {
        QStringList programas;
        for (const QJsonValue &m : registro["modulos"].toArray())
            programas << m["programa"].toString() + '=' + m["versao"].toString();
        return programas;
    }
    // The uninstall of the system folder on drive C succeeds and leaves none of its files.
    void DesinstalaAceita(const char *sistema) const {
        const Execucao e = Executa({"--desinstala", "--sistema", sistema, "--unidade", "C"});
        EXPECT_EQ(e.codigo, 0) << e.erros.toStdString();
        const QString pasta = host('C', QString("KORVA/%1").arg(QString(sistema).toUpper()));
        QDirIterator i(pasta, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        QStringList restantes;
        while (i.hasNext())
            if (const QString f = i.next(); !f.contains("/LOG/"))
                restantes << f;
        EXPECT_TRUE(restantes.isEmpty()) << restantes.join(' ').toStdString();
    }
};

// A child run of this program (the disabled tests below): the drives, the home and the
// database of its parent's test, no database of its own.
class JanelaFilhaTest : public InstalacaoSemJanelaTest {
protected:
    static void SetUpTestSuite() {}
    static void TearDownTestSuite() {}
    void SetUp() override {
        UnidadesDeTeste::SetUp();
        qputenv("KORVA_UNIDADES", qgetenv("KORVA_TESTE_UNIDADES"));
        qputenv("HOME", qgetenv("KORVA_TESTE_CASA"));
        qputenv("XDG_CONFIG_HOME", qgetenv("KORVA_TESTE_CASA") + "/.config");
        // A pass of the message pump is a real one, as in the program: the window's events run
        // while the connection waits.
        app->setObservador([](const korva::AplicacaoGravadora::Chamada &c) {
            if (c.tipo == korva::AplicacaoGravadora::Tipo::ProcessaMensagens)
                QCoreApplication::processEvents();
        });
    }
    void TearDown() override {
        app->setObservador(nullptr);
        UnidadesDeTeste::TearDown();
    }
    static QString Banco() { return qEnvironmentVariable("KORVA_TESTE_BANCO"); }
};

} // namespace

// Run only as the child of the test below: the window of a real start, driven on the parent's
// drives up to the phase asked for, then left waiting for its kill.
TEST_F(JanelaFilhaTest, DISABLED_JanelaParadaAposAFase) {
    const int fase = qEnvironmentVariableIntValue("KORVA_TESTE_FASE");
    ASSERT_GT(fase, 0);
    AoAbrirAssistente([fase](TForm1 &form) {
        RoteiroAssistente roteiro(form);
        roteiro.clicaItem("RdGrpSelecaoSistema", 1);
        roteiro.escolheUnidade('C');
        roteiro.clica("BtnAvancarSistema");
        if (fase >= kConexao) {
            roteiro.digita("ZK_TextEdit_ApelidoConexao", "Loja");
            roteiro.digita("ZK_TextEdit_NomeServidorBD", "localhost");
            roteiro.digita("ZK_TextEdit_CaminhoBD", Banco());
            roteiro.clica("BtnAvancarConexao");
        }
        if (fase >= kModulo) {
            roteiro.clicaLinhaModulo(LinhaMaisRecente(roteiro, "ESTOQUE.EXE"));
            roteiro.clica("BtnExtrairArquivo");
        }
        std::puts("FASE CONCLUIDA");
        std::fflush(stdout);
        for (;;)
            ::pause();
    });
    ExecutaAssistente({"KORVA_INSTALL"});
}

TEST_F(RegistroDaJanelaTest, JanelaMortaAposCadaFaseDeixaORegistro) {
    const QString sistema = "C:\\KORVA\\FALCIRA\\";
    for (const Fase fase : {kArquivos, kConexao, kModulo}) {
        SCOPED_TRACE(fase);
        QDir(host('C', "KORVA")).removeRecursively();
        MataJanelaApos(fase);
        const QJsonObject registro = Registro("FALCIRA");
        ASSERT_FALSE(registro.isEmpty()) << "the record of the phases done";
        EXPECT_EQ(ValidaEsquema("instalacao.schema.json",
                                host('C', "KORVA/FALCIRA/KORVA_INSTALACAO.json")),
                  QString());
        EXPECT_EQ(registro["edicao"].toString(), "Falcira");
        const QStringList caminhos = Caminhos(registro);
        EXPECT_TRUE(caminhos.contains(sistema + "libdbxfb.so")) << caminhos.join(' ').toStdString();
        EXPECT_EQ(caminhos.contains(sistema + "KORVA_CLIENTE.INI"), fase >= kConexao);
        EXPECT_EQ(Programas(registro).size(), fase >= kModulo ? 1 : 0);
        if (fase >= kModulo) {
            EXPECT_TRUE(Programas(registro)[0].startsWith("ESTOQUE.EXE="));
        }
        DesinstalaAceita("Falcira");
    }
}

// Voltar after the runtime files, another edition, then the window closed: each system folder
// has its record, and each can be uninstalled.
TEST_F(RegistroDaJanelaTest, VoltarParaOutraEdicaoDeixaORegistroDeCadaPasta) {
    qputenv("HOME", raiz.arquivo("home").toUtf8());
    AoAbrirAssistente([](TForm1 &form) {
        RoteiroAssistente roteiro(form);
        roteiro.clicaItem("RdGrpSelecaoSistema", 1);
        roteiro.escolheUnidade('C');
        roteiro.clica("BtnAvancarSistema");
        EXPECT_EQ(roteiro.paginaAtual(), "TbShtConexao");
        roteiro.clica("BtnVoltaConfigConexao");
        roteiro.clicaItem("RdGrpSelecaoSistema", 2);
        roteiro.clica("BtnAvancarSistema");
        EXPECT_EQ(roteiro.paginaAtual(), "TbShtConexao");
        form.close();
    });
    ExecutaAssistente({"KORVA_INSTALL"});
    for (const char *pasta : {"FALCIRA", "JOQ"}) {
        SCOPED_TRACE(pasta);
        const QJsonObject registro = Registro(pasta);
        EXPECT_TRUE(Caminhos(registro).contains(QString("C:\\KORVA\\%1\\libdbxfb.so").arg(pasta)))
            << Caminhos(registro).join(' ').toStdString();
        // Windows paths only: the first run of the program also lists the driver it copied
        // beside itself, a host file of no system folder.
        for (const QString &caminho : Caminhos(registro))
            EXPECT_TRUE(caminho.startsWith('/') ||
                        caminho.startsWith(QString("C:\\KORVA\\%1\\").arg(pasta)))
                << "another folder's file: " << caminho.toStdString();
    }
    DesinstalaAceita("Falcira");
    DesinstalaAceita("JOQ");
}

// Run only as the child of the test below: the window of a real start waits for a server that
// never answers, and is closed meanwhile.
TEST_F(JanelaFilhaTest, DISABLED_JanelaFechadaNaEsperaDaConexao) {
    const int porta = qEnvironmentVariableIntValue("KORVA_TESTE_PORTA_MUDA");
    AoAbrirAssistente([porta](TForm1 &form) {
        RoteiroAssistente roteiro(form);
        roteiro.clicaItem("RdGrpSelecaoSistema", 1);
        roteiro.escolheUnidade('C');
        roteiro.clica("BtnAvancarSistema");
        roteiro.digita("ZK_TextEdit_ApelidoConexao", "Loja");
        roteiro.digita("ZK_TextEdit_NomeServidorBD", QString("localhost/%1").arg(porta));
        roteiro.digita("ZK_TextEdit_CaminhoBD", Banco());
        // Once the wait shows, the operator closes the window.
        auto *fecha = new QTimer(&form);
        QObject::connect(fecha, &QTimer::timeout, &form, [&form] {
            for (QWidget *janela : QApplication::topLevelWidgets())
                if (qstrcmp(janela->metaObject()->className(), "TfrmProcessando") == 0 &&
                    janela->isVisible())
                    form.close();
        });
        fecha->start(50);
        roteiro.clica("BtnTestarConexao");
    });
    ExecutaAssistente({"KORVA_INSTALL"});
    ADD_FAILURE() << "the program went on after the window was closed";
}

// Closing the window while the connection waits ends the program at once with code 7 (the
// server would keep it waiting for minutes), the phases done recorded.
TEST_F(RegistroDaJanelaTest, FecharDuranteAEsperaDaConexaoEncerraComCodigo7) {
    const korva::teste::ServidorMudo mudo;
    ASSERT_NE(mudo.porta, 0);
    QProcess filho;
    IniciaFilho(filho, "DISABLED_JanelaFechadaNaEsperaDaConexao",
                {{"KORVA_TESTE_PORTA_MUDA", mudo.porta}, {"KORVA_DB_TEMPO_CONEXAO", 600}});
    ASSERT_TRUE(filho.waitForFinished(120000)) << "still waiting for the server";
    EXPECT_EQ(filho.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(filho.exitCode(), 7) << filho.readAllStandardError().toStdString();
    EXPECT_TRUE(Caminhos(Registro("FALCIRA")).contains("C:\\KORVA\\FALCIRA\\libdbxfb.so"));
    EXPECT_FALSE(QFileInfo::exists(host('C', "KORVA/FALCIRA/KORVA_INSTALACAO.diario")))
        << "the run ended: its journal went";
}
