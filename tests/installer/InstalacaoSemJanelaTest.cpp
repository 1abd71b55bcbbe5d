#include "ExecucaoAssistente.h"
#include "ufrmPrincipal.h"

#include "UnidadesDeTeste.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QComboBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace {

const QString kSenha = qEnvironmentVariable("KORVA_DB_SENHA", "ortlesamp");

// The demo product database on the real server, made once for the program and dropped after.
class BancoDemonstracao {
public:
    BancoDemonstracao() {
        QProcess script;
        script.start("bash", {QStringLiteral(KORVA_RAIZ_FONTES) + "/scripts/demo-banco.sh",
                              pasta.arquivo("KORVA.FDB")});
        script.waitForFinished(300000);
        pronto = script.exitCode() == 0;
        saida = script.readAllStandardError();
    }
    ~BancoDemonstracao() {
        for (const char *nome : {"KORVA.FDB", "USUARIO.FDB"}) {
            QProcess isql;
            isql.start("isql-fb",
                       {"-q", "-user", qEnvironmentVariable("KORVA_DB_USUARIO", "SYSDBA"),
                        "-password", kSenha});
            isql.write(QString("CONNECT 'localhost:%1'; DROP DATABASE;\n")
                           .arg(pasta.arquivo(nome))
                           .toUtf8());
            isql.closeWriteChannel();
            isql.waitForFinished(60000);
        }
    }
    QString caminho() const { return pasta.arquivo("KORVA.FDB"); }

    bool pronto = false;
    QByteArray saida;

private:
    korva::teste::PastaTemporaria pasta;
};

BancoDemonstracao *banco = nullptr;

// Relative path -> bytes of every file under a host folder, the install log left out.
QMap<QString, QByteArray> Arvore(const QString &pasta) {
    QMap<QString, QByteArray> arquivos;
    QDirIterator i(pasta, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (i.hasNext()) {
        const QString caminho = i.next();
        const QString relativo = caminho.mid(pasta.size() + 1);
        if (relativo.contains("/LOG/"))
            continue;
        QFile f(caminho);
        arquivos.insert(relativo, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("?"));
    }
    return arquivos;
}

struct Execucao {
    int codigo = -1;
    QString erros; // standard error
};

class InstalacaoSemJanelaTest : public UnidadesDeTeste {
protected:
    static void SetUpTestSuite() { banco = new BancoDemonstracao; }
    static void TearDownTestSuite() {
        delete banco;
        banco = nullptr;
    }

    void SetUp() override {
        UnidadesDeTeste::SetUp();
        ASSERT_TRUE(banco->pronto) << banco->saida.toStdString();
        // The program runs from a folder of its own: the database driver the wizard copies
        // beside it is the one of this build.
        QDir().mkpath(raiz.arquivo("programa"));
        programa = raiz.arquivo("programa/KORVA_INSTALL");
        ASSERT_TRUE(QFile::copy(QStringLiteral(KORVA_INSTALL_PROGRAMA), programa));
        QDir().mkpath(raiz.arquivo("home"));
        unidades = qEnvironmentVariable("KORVA_UNIDADES");
    }

    Execucao Executa(const QStringList &argumentos) const {
        QProcess processo;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert("KORVA_UNIDADES", unidades);
        ambiente.insert("HOME", raiz.arquivo("home"));
        ambiente.insert("XDG_CONFIG_HOME", raiz.arquivo("home/.config"));
        ambiente.insert("XDG_STATE_HOME", raiz.arquivo("home/.state"));
        // No display at all: a window's application would end at its start.
        ambiente.insert("QT_QPA_PLATFORM", "sem-tela");
        ambiente.remove("DISPLAY");
        processo.setProcessEnvironment(ambiente);
        processo.start(programa, argumentos);
        processo.waitForFinished(120000);
        return {processo.exitStatus() == QProcess::NormalExit ? processo.exitCode() : -1,
                QString::fromLocal8Bit(processo.readAllStandardError())};
    }

    QByteArray Log(QChar unidade, const QString &sistema) const {
        return raiz.le(
            QString("%1/KORVA/%2/LOG/KORVA_INSTALL.log").arg(unidade == 'C' ? "c" : "d", sistema));
    }

    // The wizard in this process on drive C, driven as an operator does.
    void InstalaComJanela(int edicao, int firebird) {
        TForm1 form;
        form.show();
        Clica(form, "RdGrpSelecaoSistema", edicao);
        if (edicao == 0)
            Clica(form, "RdGrpFirebird", firebird);
        auto *unidades = form.findChild<QComboBox *>("JvDrive");
        unidades->setCurrentIndex(unidades->findData(QChar('C')));
        Avanca(form);
    }
    static void Avanca(QWidget &form) {
        QTest::mouseClick(form.findChild<QPushButton *>("BtnAvancarSistema"), Qt::LeftButton);
    }
    // Acts on the wizard's window once the program's message loop runs.
    static void AoAbrirAssistente(std::function<void(QWidget &)> acao) {
        QTimer::singleShot(0, [acao] {
            for (QWidget *janela : QApplication::topLevelWidgets())
                if (janela->objectName() == "Form1")
                    acao(*janela);
        });
    }
    static void Clica(QWidget &form, const char *grupo, int item) {
        QRadioButton *botao =
            form.findChild<QGroupBox *>(grupo)->findChildren<QRadioButton *>().at(item);
        QTest::mouseClick(botao, Qt::LeftButton, {}, QPoint(6, botao->height() / 2));
    }

    QString programa;
    QString unidades;
};

} // namespace

// Each edition without windows on drive D leaves the files of the wizard's run on drive C,
// byte for byte, plus the connection file, the module and its launcher for the 2.5 client.
TEST_F(InstalacaoSemJanelaTest, CadaEdicaoComoOAssistenteMaisConexaoEModulo) {
    const struct {
        const char *sistema;
        const char *pasta;
        int edicao, firebird;
        QStringList opcoes;
    } casos[] = {
        {"Tondera", "TONDERA", 0, 0, {"--firebird", "1.5"}},
        {"Falcira", "FALCIRA", 1, 1, {"--modulo", "ESTOQUE.EXE"}},
        {"JOQ", "JOQ", 2, 1, {"--todos-modulos", "--apelido", " Loja 1 "}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.sistema);
        InstalaComJanela(c.edicao, c.firebird);
        const QStringList conexao =
            c.firebird == 1 ? QStringList{"--servidor", "localhost", "--banco", banco->caminho()}
                            : QStringList();
        const Execucao e =
            Executa(QStringList{"--silencioso", "--sistema", c.sistema, "--unidade", "D"} +
                    conexao + c.opcoes);
        EXPECT_EQ(e.codigo, 0) << e.erros.toStdString();

        const QMap<QString, QByteArray> assistente = Arvore(host('C', "KORVA"));
        QMap<QString, QByteArray> semJanela = Arvore(host('D', "KORVA"));
        ASSERT_FALSE(assistente.isEmpty());
        for (auto i = assistente.cbegin(); i != assistente.cend(); ++i)
            EXPECT_EQ(semJanela.take(i.key()), i.value()) << i.key().toStdString();
        const QString sistema = QString("%1/").arg(c.pasta);
        const QString pasta = QString("D:\\KORVA\\%1").arg(c.pasta);
        const QByteArray log = Log('D', c.pasta);
        EXPECT_TRUE(log.contains("Pasta pronta: " + pasta.toLatin1() + "\\LOG\r\n"));
        EXPECT_TRUE(log.contains("Arquivo gravado: " + pasta.toLatin1() + "\\novo.zip\r\n"));
        EXPECT_FALSE(log.contains(kSenha.toUtf8())) << "never a password";
        EXPECT_FALSE(e.erros.contains(kSenha));
        EXPECT_TRUE(e.erros.endsWith(
            QString("Instalação concluída. Registro da instalação: %1\\LOG\\KORVA_INSTALL.log\n")
                .arg(pasta)))
            << e.erros.toStdString();
        if (c.firebird == 0) {
            EXPECT_TRUE(semJanela.isEmpty()) << semJanela.keys().join(' ').toStdString();
            EXPECT_TRUE(e.erros.contains("[mensagens] Mensagem \"KORVA\": Instalação concluída com "
                                         "sucesso. -> resposta OK"));
            continue;
        }
        // Only the 2.5 client's pages add files: the connection file and the modules.
        const QByteArray apelido = c.edicao == 2 ? " Loja 1 " : "Falcira";
        QByteArray cliente;
        for (const char *secao : {"CLIENTE", "CLIENTE1"})
            cliente += "[" + QByteArray(secao) + "]\r\nAPELIDO=" + apelido +
                       "\r\nSERVIDOR=localhost\r\nBANCO=" + banco->caminho().toUtf8() +
                       "\r\nNOME_LOGIN=\r\n";
        EXPECT_EQ(semJanela.take(sistema + "KORVA_CLIENTE.INI"), cliente);
        const QStringList modulos =
            c.edicao == 1 ? QStringList{"ESTOQUE"} : QStringList{"FINANCEIRO", "ESTOQUE", "FISCAL"};
        for (const QString &m : modulos) {
            EXPECT_TRUE(
                semJanela.take(sistema + m + ".EXE").startsWith("#!/bin/sh\necho \"" + m.toUtf8()))
                << m.toStdString();
            EXPECT_TRUE(log.contains("Arquivo gravado: " + pasta.toLatin1() + "\\" + m.toLatin1() +
                                     ".ZIP"));
            EXPECT_FALSE(QFileInfo::exists(host('D', "KORVA/" + sistema + m + ".ZIP")));
        }
        EXPECT_EQ(semJanela.take(sistema + "LEIAME.TXT").isEmpty(), false);
        EXPECT_TRUE(semJanela.isEmpty()) << semJanela.keys().join(' ').toStdString();
        EXPECT_TRUE(QFileInfo::exists(raiz.arquivo("home/Desktop/Estoque.desktop")));
        EXPECT_EQ(e.erros.count("Mensagem \"KORVA\" (informação): Arquivo extraido com sucesso "
                                "na pasta | " +
                                pasta + "\\ -> resposta OK"),
                  modulos.size());
        QDir(host('C', "KORVA")).removeRecursively();
        QDir(host('D', "KORVA")).removeRecursively();
    }
}

// Every failure ends with its documented exit code and names the log.
TEST_F(InstalacaoSemJanelaTest, CodigosDeSaidaDasFalhas) {
    raiz.grava("arquivo-no-lugar-da-unidade", "x");
    const QString conexao = "--servidor localhost --banco " + banco->caminho();
    const struct {
        const char *caso;
        QString opcoes;
        int codigo;
        const char *mensagem;
    } casos[] = {
        {"opção desconhecida", "--silencioso --sistemas JOQ", 2, "Opção desconhecida: --sistemas."},
        {"unidade fora da tabela", "--silencioso --unidade X", 2,
         "A unidade X: não está na tabela de unidades desta estação"},
        {"JOQ com os arquivos antigos", "--silencioso --sistema JOQ --dlls-antigas sim", 2,
         "O sistema JOQ nunca extrai as DLLs do sistema antigo"},
        {"sem o caminho do banco", "--silencioso --sistema Falcira --servidor localhost", 2,
         "Falta --banco"},
        {"pasta que não pode ser criada", "--silencioso --firebird 1.5 --unidade E", 3,
         "Mensagem \"KORVA\" (aviso): Não foi possível criar a pasta do sistema em E | "
         "Verifique suas permissões de usuário no Windows | e tente novamente -> resposta OK"},
        {"falha ao descompactar", "--silencioso --firebird 1.5 --unidade C", 4,
         "Mensagem \"KORVA Update\" (erro): Falha na descompactação do arquivo em"},
        {"banco que não existe",
         "--silencioso --sistema JOQ --servidor localhost --banco /nao/existe.fdb", 5,
         "Mensagem nº 2 \"KORVA\" (erro): Não foi possível criar uma conexão com o Firebird"},
        {"módulo que não existe", "--silencioso --sistema JOQ " + conexao + " --modulo NADA.EXE", 6,
         "O módulo NADA.EXE não está no banco de dados; módulos disponíveis: FINANCEIRO.EXE, "
         "FINANCEIRO.EXE, ESTOQUE.EXE, FISCAL.EXE."},
    };
    unidades += ";E=" + raiz.arquivo("arquivo-no-lugar-da-unidade");
    QDir().mkpath(host('C', "KORVA/TONDERA/dbxconnections.ini")); // a folder in a file's place
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        const Execucao e = Executa(c.opcoes.split(' '));
        EXPECT_EQ(e.codigo, c.codigo) << e.erros.toStdString();
        EXPECT_TRUE(e.erros.contains(QString::fromUtf8(c.mensagem))) << e.erros.toStdString();
        const QString fim = e.erros.trimmed().split('\n').last();
        EXPECT_TRUE(
            fim.contains(QString("A instalação não foi concluída (código %1: ").arg(c.codigo)))
            << fim.toStdString();
        EXPECT_TRUE(fim.contains("Registro da instalação: ")) << fim.toStdString();
        EXPECT_FALSE(e.erros.contains(kSenha));
    }
    EXPECT_TRUE(QFileInfo::exists(raiz.arquivo("home/.state/korva/KORVA_INSTALL.log")))
        << "a run that never reached its system folder keeps its log in the user's state folder";
}

TEST_F(InstalacaoSemJanelaTest, AjudaEVersaoSemTela) {
    const Execucao versao = Executa({"--version"});
    EXPECT_EQ(versao.codigo, 0);
    QProcess p;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert("QT_QPA_PLATFORM", "sem-tela");
    p.setProcessEnvironment(ambiente);
    p.start(programa, {"--version"});
    p.waitForFinished();
    EXPECT_EQ(p.readAllStandardOutput(), "1.0.0.8\n");
    p.start(programa, {"--help"});
    p.waitForFinished();
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(
        QString::fromLocal8Bit(p.readAllStandardOutput()).contains("  7  instalação cancelada"));
}

// The choices of a run with windows, recorded, replayed without windows on a fresh drive C:
// the same files.
TEST_F(InstalacaoSemJanelaTest, GravaComJanelaERepeteSemJanela) {
    const QString respostas = raiz.arquivo("respostas.ini");
    // Tondéra with the 1.5 client: the wizard ends by itself after its last message.
    AoAbrirAssistente([](QWidget &form) {
        Clica(form, "RdGrpFirebird", 0);
        Avanca(form);
    });
    EXPECT_EQ(ExecutaAssistente({"KORVA_INSTALL", "--grava-respostas", respostas}), 0);
    EXPECT_EQ(raiz.le("respostas.ini"), "[INSTALACAO]\r\nsistema=Tond\xE9ra\r\nfirebird=1.5\r\n"
                                        "unidade=C\r\ndlls-antigas=sim\r\n");

    // JOQ: the window closed on the connection page is a cancelled installation.
    AoAbrirAssistente([](QWidget &form) {
        Clica(form, "RdGrpSelecaoSistema", 2);
        Avanca(form);
        form.close();
    });
    const QString respostasJoq = raiz.arquivo("joq.ini");
    EXPECT_EQ(ExecutaAssistente({"KORVA_INSTALL", "--grava-respostas", respostasJoq}), 7);

    const QMap<QString, QByteArray> comJanela = Arvore(host('C', "KORVA"));
    unidades = "C=" + raiz.arquivo("c-nova");
    QDir().mkpath(raiz.arquivo("c-nova"));
    EXPECT_EQ(Executa({"--silencioso", "--respostas", respostas}).codigo, 0);
    const Execucao joq = Executa({"--silencioso", "--respostas", respostasJoq, "--servidor",
                                  "localhost", "--banco", banco->caminho()});
    EXPECT_EQ(joq.codigo, 0) << joq.erros.toStdString();
    QMap<QString, QByteArray> repetida = Arvore(raiz.arquivo("c-nova/KORVA"));
    EXPECT_EQ(repetida.take("JOQ/KORVA_CLIENTE.INI").isEmpty(), false)
        << "the connection page's file, which the closed wizard never wrote";
    EXPECT_EQ(repetida, comJanela);
}
