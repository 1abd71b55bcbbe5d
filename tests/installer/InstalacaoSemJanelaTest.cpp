#include "installer/ExecucaoAssistente.h"
#include "installer/ExtracaoModulo.h"
#include "tests/installer/RoteiroAssistente.h"
#include "installer/ufrmPrincipal.h"

#include "tests/support/PortaFechada.h"
#include "tests/support/UnidadesDeTeste.h"
#include "tests/support/UsuarioDeTeste.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

#include <unistd.h>

#include <sys/file.h>
#include <sys/stat.h>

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
        for (const char *nome : {"KORVA.FDB", "USUARIO.FDB", "SEM-TABELAS.FDB"})
            if (QFileInfo::exists(pasta.arquivo(nome)))
                Isql(QString("CONNECT 'localhost:%1'; DROP DATABASE;\n").arg(pasta.arquivo(nome)));
    }
    static void Isql(const QString &comandos) {
        QProcess isql;
        isql.start("isql-fb", {"-q", "-user", qEnvironmentVariable("KORVA_DB_USUARIO", "SYSDBA"),
                               "-password", kSenha});
        isql.write(comandos.toUtf8());
        isql.closeWriteChannel();
        isql.waitForFinished(60000);
    }
    QString caminho() const { return pasta.arquivo("KORVA.FDB"); }
    // A database of the same server without the product's tables, made at the first call.
    QString semTabelas() {
        const QString arquivo = pasta.arquivo("SEM-TABELAS.FDB");
        if (!QFileInfo::exists(arquivo))
            Isql(QString("CREATE DATABASE 'localhost:%1';\n").arg(arquivo));
        return arquivo;
    }

    bool pronto = false;
    QByteArray saida;

private:
    korva::teste::PastaTemporaria pasta;
};

BancoDemonstracao *banco = nullptr;

// Relative path -> bytes of every file under a host folder, the install log and the
// installation record (it names its drive and is written by the whole run only) left out.
QMap<QString, QByteArray> Arvore(const QString &pasta) {
    QMap<QString, QByteArray> arquivos;
    QDirIterator i(pasta, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (i.hasNext()) {
        const QString caminho = i.next();
        const QString relativo = caminho.mid(pasta.size() + 1);
        if (relativo.contains("/LOG/") || relativo.endsWith("/KORVA_INSTALACAO.json"))
            continue;
        QFile f(caminho);
        arquivos.insert(relativo, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("?"));
    }
    return arquivos;
}

struct Execucao {
    int codigo = -1;
    QString erros;    // standard error
    QByteArray saida; // standard output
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
        // The wizard of this process puts its launchers on a desktop of the test's own.
        casa = qgetenv("HOME");
        configuracao = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", raiz.arquivo("home-janela").toUtf8());
        qputenv("XDG_CONFIG_HOME", raiz.arquivo("home-janela/.config").toUtf8());
    }
    void TearDown() override {
        qputenv("HOME", casa);
        qputenv("XDG_CONFIG_HOME", configuracao);
        UnidadesDeTeste::TearDown();
    }

    // The program's environment: the test's drives and home, no display at all (a window's
    // application would end at its start).
    QProcessEnvironment Ambiente() const {
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert("KORVA_UNIDADES", unidades);
        ambiente.insert("HOME", raiz.arquivo("home"));
        ambiente.insert("XDG_CONFIG_HOME", raiz.arquivo("home/.config"));
        ambiente.insert("XDG_STATE_HOME", raiz.arquivo("home/.state"));
        ambiente.insert("QT_QPA_PLATFORM", "sem-tela");
        ambiente.remove("DISPLAY");
        return ambiente;
    }

    // semPrivilegios: a run as root goes as user nobody, so that folder modes hold for it.
    Execucao Executa(const QStringList &argumentos, bool semPrivilegios = false) const {
        QProcess processo;
        if (semPrivilegios && ::geteuid() == 0)
            processo.setChildProcessModifier([] {
                if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                    ::_exit(127);
            });
        processo.setProcessEnvironment(Ambiente());
        processo.start(programa, argumentos);
        processo.waitForFinished(120000);
        return {processo.exitStatus() == QProcess::NormalExit ? processo.exitCode() : -1,
                QString::fromLocal8Bit(processo.readAllStandardError()),
                processo.readAllStandardOutput()};
    }

    // A run killed with SIGKILL once the milliseconds have passed; true when it had not ended.
    bool ExecutaEMata(const QStringList &argumentos, int ms) const {
        QProcess morta;
        morta.setProcessEnvironment(Ambiente());
        morta.start(programa, argumentos);
        EXPECT_TRUE(morta.waitForStarted());
        if (morta.waitForFinished(ms))
            return false;
        morta.kill();
        morta.waitForFinished();
        return true;
    }

    // Runs of the program while another one holds the journal of D:\\KORVA\\FALCIRA: each gives
    // up with code 8 and says why.
    QList<Execucao> ExecutaComDiarioTravado(const QList<QStringList> &execucoes) const {
        QFile diario(host('D', "KORVA/FALCIRA/KORVA_INSTALACAO.diario"));
        EXPECT_TRUE(diario.open(QIODevice::ReadWrite));
        EXPECT_EQ(::flock(diario.handle(), LOCK_EX), 0);
        QList<Execucao> feitas;
        for (const QStringList &argumentos : execucoes) {
            feitas << Executa(argumentos);
            EXPECT_EQ(feitas.last().codigo, 8) << argumentos.join(' ').toStdString();
            EXPECT_TRUE(feitas.last().erros.contains(
                "Outra execução do instalador está em andamento na pasta D:\\KORVA\\FALCIRA"))
                << feitas.last().erros.toStdString();
        }
        diario.remove();
        return feitas;
    }

    QByteArray Log(QChar unidade, const QString &sistema) const {
        return raiz.le(
            QString("%1/KORVA/%2/LOG/KORVA_INSTALL.log").arg(unidade == 'C' ? "c" : "d", sistema));
    }

    // The wizard, driven as an operator does, on drive C: the selection page, and with the 2.5
    // client the connection page and one extraction per module named.
    static void Instala(TForm1 &form, int edicao, int firebird, const QString &apelido = {},
                        const QStringList &modulos = {}) {
        RoteiroAssistente roteiro(form);
        roteiro.clicaItem("RdGrpSelecaoSistema", edicao);
        if (edicao == 0)
            roteiro.clicaItem("RdGrpFirebird", firebird);
        roteiro.escolheUnidade('C');
        roteiro.clica("BtnAvancarSistema");
        if (firebird == 0)
            return;
        roteiro.digita("ZK_TextEdit_ApelidoConexao", apelido);
        roteiro.digita("ZK_TextEdit_NomeServidorBD", "localhost");
        roteiro.digita("ZK_TextEdit_CaminhoBD", banco->caminho());
        roteiro.clica("BtnAvancarConexao");
        for (const QString &modulo : modulos) {
            roteiro.clicaLinhaModulo(LinhaMaisRecente(roteiro, modulo));
            roteiro.clica("BtnExtrairArquivo");
        }
    }
    // The grid's row of the program's newest version, as an installation without windows
    // takes it.
    static int LinhaMaisRecente(RoteiroAssistente &roteiro, const QString &programa) {
        const QAbstractItemModel *lista = roteiro.componente<QTableView>("DbGrdModulos")->model();
        int escolhida = -1;
        for (int linha = 0; linha < lista->rowCount(); ++linha)
            if (lista->index(linha, 2).data().toString() == programa &&
                (escolhida < 0 || VersaoAnterior(lista->index(escolhida, 3).data().toString(),
                                                 lista->index(linha, 3).data().toString())))
                escolhida = linha;
        return escolhida;
    }
    void InstalaComJanela(int edicao, int firebird, const QString &apelido = {},
                          const QStringList &modulos = {}) {
        TForm1 form;
        form.show();
        Instala(form, edicao, firebird, apelido, modulos);
    }
    // Acts on the wizard's window once the program's message loop runs.
    static void AoAbrirAssistente(std::function<void(TForm1 &)> acao) {
        QTimer::singleShot(0, [acao] {
            for (QWidget *janela : QApplication::topLevelWidgets())
                if (auto *form = qobject_cast<TForm1 *>(janela))
                    acao(*form);
        });
    }

    QString programa;
    QString unidades;
    QByteArray casa, configuracao;
};

} // namespace

// Each edition without windows on drive D leaves the files of the wizard's run on drive C,
// byte for byte: folders, runtime files, the connection file, the modules and their launchers.
TEST_F(InstalacaoSemJanelaTest, CadaEdicaoDeixaOsArquivosDoAssistente) {
    const QStringList todos{"FINANCEIRO.EXE", "ESTOQUE.EXE", "FISCAL.EXE"};
    const struct {
        const char *sistema;
        const char *pasta;
        int edicao, firebird;
        const char *apelido;
        QStringList modulos;
        QStringList opcoes;
    } casos[] = {
        {"Tondera", "TONDERA", 0, 0, "", {}, {"--firebird", "1.5"}},
        {"Falcira", "FALCIRA", 1, 1, "Falcira", {"ESTOQUE.EXE"}, {"--modulo", "ESTOQUE.EXE"}},
        {"JOQ", "JOQ", 2, 1, " Loja 1 ", todos, {"--todos-modulos", "--apelido", " Loja 1 "}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.sistema);
        InstalaComJanela(c.edicao, c.firebird, c.apelido, c.modulos);
        const QStringList conexao =
            c.firebird == 1 ? QStringList{"--servidor", "localhost", "--banco", banco->caminho()}
                            : QStringList();
        const Execucao e =
            Executa(QStringList{"--silencioso", "--sistema", c.sistema, "--unidade", "D"} +
                    conexao + c.opcoes);
        EXPECT_EQ(e.codigo, 0) << e.erros.toStdString();

        const QMap<QString, QByteArray> assistente = Arvore(host('C', "KORVA"));
        const QMap<QString, QByteArray> semJanela = Arvore(host('D', "KORVA"));
        EXPECT_EQ(semJanela.keys(), assistente.keys());
        EXPECT_TRUE(semJanela == assistente);
        const QString sistema = QString("%1/").arg(c.pasta);
        const QString pasta = QString("D:\\KORVA\\%1").arg(c.pasta);
        const QByteArray log = Log('D', c.pasta);
        EXPECT_TRUE(log.contains("Pasta pronta: " + pasta.toLatin1() + "\\LOG\n"));
        EXPECT_TRUE(log.contains("Arquivo gravado: " + pasta.toLatin1() + "\\novo.zip\n"));
        EXPECT_TRUE(log.contains("Arquivo gravado: " + pasta.toLatin1() + "\\libdbxfb.so\n"));
        EXPECT_FALSE(log.contains('\r')) << "LF line ends";
        EXPECT_FALSE(log.contains(kSenha.toUtf8())) << "never a password";
        EXPECT_FALSE(e.erros.contains(kSenha));
        EXPECT_TRUE(e.erros.endsWith(
            QString("Instalação concluída. Registro da instalação: %1\\LOG\\KORVA_INSTALL.log\n")
                .arg(pasta)))
            << e.erros.toStdString();
        if (c.firebird == 0) {
            EXPECT_TRUE(e.erros.contains("[mensagens] Mensagem \"KORVA\": Instalação concluída "
                                         "com sucesso. -> resposta OK"));
            continue;
        }
        QByteArray cliente;
        for (const char *secao : {"CLIENTE", "CLIENTE1"})
            cliente += "[" + QByteArray(secao) + "]\r\nAPELIDO=" + c.apelido +
                       "\r\nSERVIDOR=localhost\r\nBANCO=" + banco->caminho().toUtf8() +
                       "\r\nNOME_LOGIN=\r\n";
        EXPECT_EQ(semJanela.value(sistema + "KORVA_CLIENTE.INI"), cliente);
        EXPECT_TRUE(log.contains("Arquivo gravado: " + pasta.toLatin1() + "\\KORVA_CLIENTE.INI"));
        for (const QString &m : c.modulos) {
            const QString nome = m.chopped(4);
            EXPECT_TRUE(
                semJanela.value(sistema + m).startsWith("#!/bin/sh\necho \"" + nome.toUtf8()))
                << m.toStdString();
            EXPECT_TRUE(log.contains("Arquivo gravado: " + pasta.toLatin1() + "\\" +
                                     nome.toLatin1() + ".ZIP\n"));
            EXPECT_TRUE(
                log.contains("Arquivo gravado: " + pasta.toLatin1() + "\\" + m.toLatin1() + "\n"));
            EXPECT_FALSE(semJanela.contains(sistema + nome + ".ZIP"));
        }
        for (const char *casa : {"home", "home-janela"})
            EXPECT_TRUE(
                QFileInfo::exists(raiz.arquivo(QString(casa) + "/Desktop/Estoque.desktop")));
        EXPECT_EQ(e.erros.count("Mensagem \"KORVA\" (informação): Arquivo extraido com sucesso "
                                "na pasta | " +
                                pasta + "\\ -> resposta OK"),
                  c.modulos.size());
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
         "O módulo NADA.EXE não está no banco de dados; módulos disponíveis: "
         "FINANCEIRO.EXE=1.0.0.1, FINANCEIRO.EXE=1.0.0.2, ESTOQUE.EXE=2.3.0.0, "
         "FISCAL.EXE=3.1.0.5."},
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

    unidades = "C"; // a malformed drive table
    const Execucao e = Executa({"--silencioso", "--firebird", "1.5"});
    EXPECT_EQ(e.codigo, 2) << e.erros.toStdString();
    EXPECT_TRUE(e.erros.contains("KORVA_UNIDADES")) << e.erros.toStdString();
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
    // Tondéra with the 1.5 client: the wizard ends by itself after its last message.
    const QString tondera = raiz.arquivo("tondera.ini");
    AoAbrirAssistente([](TForm1 &form) { Instala(form, 0, 0); });
    EXPECT_EQ(ExecutaAssistente({"KORVA_INSTALL", "--grava-respostas", tondera}), 0);
    EXPECT_EQ(raiz.le("tondera.ini"), "[INSTALACAO]\r\nsistema=Tond\xE9ra\r\nfirebird=1.5\r\n"
                                      "unidade=C\r\ndlls-antigas=sim\r\n");

    // Falcira through a module extraction, then the window closed: installed.
    const QString falcira = raiz.arquivo("falcira.ini");
    AoAbrirAssistente([](TForm1 &form) {
        Instala(form, 1, 1, " Matriz ", {"FISCAL.EXE"});
        form.close();
    });
    EXPECT_EQ(ExecutaAssistente({"KORVA_INSTALL", "--grava-respostas", falcira}), 0);
    EXPECT_EQ(raiz.le("falcira.ini"),
              "[INSTALACAO]\r\nsistema=Falcira\r\nfirebird=2.5\r\nunidade=C\r\n"
              "dlls-antigas=sim\r\napelido=\" Matriz \"\r\nservidor=localhost\r\nbanco=" +
                  banco->caminho().toUtf8() + "\r\nmodulos=FISCAL.EXE\r\n");

    // JOQ: the window closed on the connection page is a cancelled installation.
    const QString joq = raiz.arquivo("joq.ini");
    AoAbrirAssistente([](TForm1 &form) {
        RoteiroAssistente roteiro(form);
        roteiro.clicaItem("RdGrpSelecaoSistema", 2);
        roteiro.clica("BtnAvancarSistema");
        form.close();
    });
    EXPECT_EQ(ExecutaAssistente({"KORVA_INSTALL", "--grava-respostas", joq}), 7);

    const QMap<QString, QByteArray> comJanela = Arvore(host('C', "KORVA"));
    unidades = "C=" + raiz.arquivo("c-nova");
    QDir().mkpath(raiz.arquivo("c-nova"));
    for (const QString &respostas : {tondera, falcira}) {
        const Execucao e = Executa({"--silencioso", "--respostas", respostas});
        EXPECT_EQ(e.codigo, 0) << e.erros.toStdString();
    }
    const Execucao e = Executa({"--silencioso", "--respostas", joq, "--servidor", "localhost",
                                "--banco", banco->caminho()});
    EXPECT_EQ(e.codigo, 0) << e.erros.toStdString();
    QMap<QString, QByteArray> repetida = Arvore(raiz.arquivo("c-nova/KORVA"));
    EXPECT_FALSE(repetida.take("JOQ/KORVA_CLIENTE.INI").isEmpty())
        << "the connection page's file, which the closed wizard never wrote";
    EXPECT_EQ(repetida.keys(), comJanela.keys());
    EXPECT_TRUE(repetida == comJanela);
}

// --respostas without --silencioso: the wizard opens pre-filled for the technician to check;
// a bad answer is shown in a box and ends the program with its exit code.
TEST_F(InstalacaoSemJanelaTest, AssistentePreenchidoPelasRespostas) {
    raiz.grava("r.ini", "[INSTALACAO]\r\nsistema=Falcira\r\nunidade=D\r\ndlls-antigas=nao\r\n"
                        "servidor=srv.local\r\nbanco=D:\\DADOS\\KORVA.FDB\r\n");
    struct Estado {
        QString unidade, pagina, servidor, banco, apelido;
        bool falcira = false, firebirdHabilitado = true, caixa = true, caixaHabilitada = false;
    } estado;
    AoAbrirAssistente([&estado](TForm1 &form) {
        RoteiroAssistente roteiro(form);
        estado.falcira = roteiro.componente<QGroupBox>("RdGrpSelecaoSistema")
                             ->findChildren<QRadioButton *>()
                             .at(1)
                             ->isChecked();
        estado.firebirdHabilitado = roteiro.componente("RdGrpFirebird")->isEnabled();
        auto *caixa = roteiro.componente<QCheckBox>("ChkBxExtrairArquivosAntigos");
        estado.caixa = caixa->isChecked();
        estado.caixaHabilitada = caixa->isEnabled();
        estado.unidade = roteiro.componente<QComboBox>("JvDrive")->currentData().toString();
        roteiro.clica("BtnAvancarSistema");
        estado.pagina = roteiro.paginaAtual();
        estado.apelido = roteiro.componente<QLineEdit>("ZK_TextEdit_ApelidoConexao")->text();
        estado.servidor = roteiro.componente<QLineEdit>("ZK_TextEdit_NomeServidorBD")->text();
        estado.banco = roteiro.componente<QLineEdit>("ZK_TextEdit_CaminhoBD")->text();
        form.close();
    });
    EXPECT_EQ(ExecutaAssistente({"KORVA_INSTALL", "--respostas", raiz.arquivo("r.ini"), "--banco",
                                 "D:\\OUTRO.FDB"}),
              7);
    EXPECT_TRUE(estado.falcira);
    EXPECT_FALSE(estado.firebirdHabilitado);
    EXPECT_FALSE(estado.caixa);
    EXPECT_TRUE(estado.caixaHabilitada);
    EXPECT_EQ(estado.unidade, "D");
    EXPECT_EQ(estado.pagina, "TbShtConexao");
    EXPECT_EQ(estado.apelido, "") << "no alias given: the page's own (empty on a first visit)";
    EXPECT_EQ(estado.servidor, "srv.local");
    EXPECT_EQ(estado.banco, "D:\\OUTRO.FDB") << "the command line over the file";
    EXPECT_FALSE(QFileInfo::exists(host('D', "KORVA/FALCIRA/dbxconnections.ini")))
        << "no old files when the answers say so";

    app->limpa();
    EXPECT_EQ(ExecutaAssistente({"KORVA_INSTALL", "--sistema", "JOQ", "--firebird", "1.5"}), 2);
    ASSERT_EQ(app->chamadas(korva::AplicacaoGravadora::Tipo::Mensagem).size(), 1);
    EXPECT_EQ(app->chamadas(korva::AplicacaoGravadora::Tipo::Mensagem)[0].texto,
              "O sistema JOQ usa sempre o cliente Firebird 2.5: --firebird 1.5 não é permitido.\r\n"
              "Use KORVA_INSTALL --help para ver as opções.");
}

// With the window, each step's latest outcome counts: a failure followed by a success of the
// same step is no failure, and a module page that was reached is the end.
TEST_F(InstalacaoSemJanelaTest, ComJanelaContaOUltimoResultadoDeCadaEtapa) {
    const QString desktop = raiz.arquivo("home-janela/Desktop");
    const struct {
        const char *caso;
        std::function<void(TForm1 &, RoteiroAssistente &)> acao;
        int codigo;
    } casos[] = {
        {"Testar recusado, Testar aceito, janela fechada",
         [](TForm1 &, RoteiroAssistente &roteiro) {
             roteiro.clicaItem("RdGrpSelecaoSistema", 2);
             roteiro.clica("BtnAvancarSistema");
             roteiro.digita("ZK_TextEdit_ApelidoConexao", "Loja");
             roteiro.digita("ZK_TextEdit_NomeServidorBD", "localhost");
             roteiro.digita("ZK_TextEdit_CaminhoBD", "/nao/existe.fdb");
             roteiro.clica("BtnTestarConexao");
             roteiro.digita("ZK_TextEdit_CaminhoBD", banco->caminho());
             roteiro.clica("BtnTestarConexao");
         },
         7},
        {"arquivos recusados, depois gravados no segundo Avançar, janela fechada",
         [this](TForm1 &, RoteiroAssistente &roteiro) {
             QDir().mkpath(host('C', "KORVA/TONDERA/dbxconnections.ini"));
             roteiro.clica("BtnAvancarSistema");
             QDir(host('C', "KORVA/TONDERA/dbxconnections.ini")).removeRecursively();
             roteiro.clica("BtnAvancarSistema");
         },
         7},
        {"atalho recusado",
         [this](TForm1 &form, RoteiroAssistente &) {
             raiz.grava("home-janela/Desktop", "um arquivo no lugar da pasta");
             Instala(form, 1, 1, "Loja", {"FISCAL.EXE"});
         },
         6},
        {"atalho recusado, depois feito",
         [desktop](TForm1 &form, RoteiroAssistente &roteiro) {
             QFile(desktop).open(QIODevice::WriteOnly);
             Instala(form, 1, 1, "Loja", {"FISCAL.EXE"});
             QFile::remove(desktop);
             roteiro.clica("BtnExtrairArquivo");
         },
         0},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        AoAbrirAssistente([&c](TForm1 &form) {
            RoteiroAssistente roteiro(form);
            c.acao(form, roteiro);
            form.close();
        });
        EXPECT_EQ(ExecutaAssistente({"KORVA_INSTALL"}), c.codigo);
        QFile::remove(desktop);
        QDir(host('C', "KORVA")).removeRecursively();
    }
}

// A launcher that cannot be made: the module's files stay, its archive is deleted, the failure
// box gives the reason on its second line and then the success box follows; exit code 6, with
// and without the window.
TEST_F(InstalacaoSemJanelaTest, AtalhoRecusadoNosDoisModos) {
    raiz.grava("home/Desktop", "um arquivo no lugar da pasta");
    raiz.grava("home-janela/Desktop", "um arquivo no lugar da pasta");
    app->limpa();
    AoAbrirAssistente([](TForm1 &form) {
        Instala(form, 2, 1, "Loja", {"FISCAL.EXE"});
        form.close();
    });
    EXPECT_EQ(ExecutaAssistente({"KORVA_INSTALL"}), 6);
    QStringList caixas;
    for (const auto &c : app->chamadas(korva::AplicacaoGravadora::Tipo::Mensagem))
        caixas << c.texto;
    ASSERT_EQ(caixas.size(), 2) << caixas.join('\n').toStdString();
    EXPECT_TRUE(caixas[0].startsWith("Falha na descompactação do arquivo\r\nNão foi possível "
                                     "criar a pasta"))
        << caixas[0].toStdString();
    EXPECT_EQ(caixas[1], "Arquivo extraido com sucesso na pasta\r\nC:\\KORVA\\JOQ\\");

    const Execucao e =
        Executa({"--silencioso", "--sistema", "JOQ", "--unidade", "D", "--servidor", "localhost",
                 "--banco", banco->caminho(), "--modulo", "FISCAL.EXE"});
    EXPECT_EQ(e.codigo, 6) << e.erros.toStdString();
    EXPECT_TRUE(e.erros.contains("Mensagem \"KORVA\" (erro): Falha na descompactação do arquivo | "
                                 "Não foi possível criar a pasta"))
        << e.erros.toStdString();
    EXPECT_TRUE(e.erros.contains("Arquivo extraido com sucesso na pasta | D:\\KORVA\\JOQ\\"));
    for (QChar unidade : {'C', 'D'}) {
        SCOPED_TRACE(std::string(1, char(unidade.unicode())));
        EXPECT_TRUE(QFileInfo::exists(host(unidade, "KORVA/JOQ/FISCAL.EXE")));
        EXPECT_FALSE(QFileInfo::exists(host(unidade, "KORVA/JOQ/FISCAL.ZIP")));
        EXPECT_TRUE(Log(unidade, "JOQ")
                        .contains("Falha ao extrair o módulo Escrita Fiscal "
                                  "(FISCAL.EXE, versão 3.1.0.5) (arquivos "
                                  "descompactados): Não foi possível criar"));
    }
}

// Without the window every module asked for is tried; the newest version unless one is named.
TEST_F(InstalacaoSemJanelaTest, SemJanelaTentaCadaModuloNaVersaoPedida) {
    const struct {
        const char *caso;
        QStringList modulos;
        int codigo;
        QStringList extraidos; // program and the version its file holds
        const char *linha;     // a line of the log
    } casos[] = {
        {"um módulo que falta não para os outros",
         {"--modulo", "NADA.EXE", "--modulo", "FISCAL.EXE"},
         6,
         {"FISCAL 3.1.0.5"},
         "O módulo NADA.EXE não está no banco de dados"},
        {"a versão mais recente",
         {"--modulo", "financeiro.exe"},
         0,
         {"FINANCEIRO 1.0.0.2"},
         "Módulo Financeiro (FINANCEIRO.EXE, versão 1.0.0.2) extraído em D:\\KORVA\\JOQ"},
        {"a versão pedida",
         {"--modulo", "FINANCEIRO.EXE=1.0.0.1"},
         0,
         {"FINANCEIRO 1.0.0.1"},
         "Escolhida a versão 1.0.0.1 de FINANCEIRO.EXE; a mais recente no banco de dados é "
         "1.0.0.2."},
        {"uma versão que não existe",
         {"--modulo", "FINANCEIRO.EXE=9.9"},
         6,
         {},
         "O módulo FINANCEIRO.EXE versão 9.9 não está no banco de dados"},
        {"todos, cada um na mais recente",
         {"--todos-modulos"},
         0,
         {"FINANCEIRO 1.0.0.2", "ESTOQUE 2.3.0.0", "FISCAL 3.1.0.5"},
         "Módulo Estoque (ESTOQUE.EXE, versão 2.3.0.0) extraído"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        const Execucao e =
            Executa(QStringList{"--silencioso", "--sistema", "JOQ", "--unidade", "D", "--servidor",
                                "localhost", "--banco", banco->caminho()} +
                    c.modulos);
        EXPECT_EQ(e.codigo, c.codigo) << e.erros.toStdString();
        QStringList extraidos;
        for (const QString programa : {"FINANCEIRO", "ESTOQUE", "FISCAL"}) {
            const QByteArray conteudo = raiz.le("d/KORVA/JOQ/" + programa + ".EXE");
            if (!conteudo.isEmpty())
                extraidos
                    << programa + ' ' +
                           QString::fromUtf8(conteudo).section("versão ", 1).section('"', 0, 0);
        }
        EXPECT_EQ(extraidos, c.extraidos);
        EXPECT_TRUE(Log('D', "JOQ").contains(QString::fromUtf8(c.linha).toUtf8()))
            << e.erros.toStdString();
        QDir(host('D', "KORVA")).removeRecursively();
    }
}

// A database without the module tables: the module page fails (exit code 6, a line in the log),
// with and without the window.
TEST_F(InstalacaoSemJanelaTest, BancoSemTabelasDeModulosFalhaNaPaginaDeModulos) {
    const QString semTabelas = banco->semTabelas();
    AoAbrirAssistente([semTabelas](TForm1 &form) {
        RoteiroAssistente roteiro(form);
        roteiro.clicaItem("RdGrpSelecaoSistema", 2);
        roteiro.escolheUnidade('C');
        roteiro.clica("BtnAvancarSistema");
        roteiro.digita("ZK_TextEdit_ApelidoConexao", "Loja");
        roteiro.digita("ZK_TextEdit_NomeServidorBD", "localhost");
        roteiro.digita("ZK_TextEdit_CaminhoBD", semTabelas);
        roteiro.clica("BtnAvancarConexao");
        form.close();
    });
    EXPECT_EQ(ExecutaAssistente({"KORVA_INSTALL"}), 6);
    const Execucao e = Executa({"--silencioso", "--sistema", "JOQ", "--unidade", "D", "--servidor",
                                "localhost", "--banco", semTabelas, "--todos-modulos"});
    EXPECT_EQ(e.codigo, 6) << e.erros.toStdString();
    for (QChar unidade : {'C', 'D'}) {
        const QByteArray log = Log(unidade, "JOQ");
        EXPECT_TRUE(log.contains("Não foi possível ler a lista de módulos do banco de dados"))
            << log.toStdString();
        EXPECT_FALSE(log.contains("Instalação concluída.")) << log.toStdString();
    }
}

// Both modes log the same steps: the connection file, the connection, each module extracted
// with its name, version, files and launcher.
TEST_F(InstalacaoSemJanelaTest, OsDoisModosRegistramAsMesmasEtapas) {
    AoAbrirAssistente([](TForm1 &form) {
        Instala(form, 2, 1, "Loja", {"ESTOQUE.EXE"});
        form.close();
    });
    EXPECT_EQ(ExecutaAssistente({"KORVA_INSTALL"}), 0);
    const Execucao e =
        Executa({"--silencioso", "--sistema", "JOQ", "--unidade", "D", "--servidor", "localhost",
                 "--banco", banco->caminho(), "--modulo", "ESTOQUE.EXE"});
    EXPECT_EQ(e.codigo, 0) << e.erros.toStdString();
    for (const auto &[unidade, casa] :
         {std::pair{QChar('C'), "home-janela"}, {QChar('D'), "home"}}) {
        SCOPED_TRACE(std::string(1, char(unidade.unicode())));
        const QString pasta = QString("%1:\\KORVA\\JOQ").arg(unidade);
        const QString log = QString::fromUtf8(Log(unidade, "JOQ"));
        for (const QString &linha :
             {"Arquivo gravado: " + pasta + "\\KORVA_CLIENTE.INI\n",
              "Conectado ao banco de dados: localhost:" + banco->caminho() + "\n",
              "Arquivo gravado: " + pasta + "\\ESTOQUE.ZIP\n",
              "Arquivo gravado: " + pasta + "\\ESTOQUE.EXE\n",
              "Arquivo gravado: " + pasta + "\\LEIAME.TXT\n",
              "Atalho gravado: " + raiz.arquivo(QString(casa) + "/Desktop/Estoque.desktop") + "\n",
              "Módulo Estoque (ESTOQUE.EXE, versão 2.3.0.0) extraído em " + pasta + "\n"})
            EXPECT_TRUE(log.contains(linha)) << linha.toStdString() << log.toStdString();
    }
}

// --respostas with the window fills the connection fields once: after "Voltar" the page shows
// what was written, as without an answer file.
TEST_F(InstalacaoSemJanelaTest, RespostasPreenchemOsCamposUmaVez) {
    raiz.grava("r.ini", "[INSTALACAO]\r\nsistema=JOQ\r\nunidade=C\r\nservidor=srv.local\r\n"
                        "banco=D:\\DADOS\\KORVA.FDB\r\n");
    QString servidor, caminho;
    AoAbrirAssistente([&](TForm1 &form) {
        RoteiroAssistente roteiro(form);
        roteiro.clica("BtnAvancarSistema");
        roteiro.digita("ZK_TextEdit_ApelidoConexao", "Loja");
        roteiro.digita("ZK_TextEdit_NomeServidorBD", "localhost");
        roteiro.digita("ZK_TextEdit_CaminhoBD", banco->caminho());
        roteiro.clica("BtnTestarConexao");
        roteiro.clica("BtnVoltaConfigConexao");
        roteiro.clica("BtnAvancarSistema");
        servidor = roteiro.componente<QLineEdit>("ZK_TextEdit_NomeServidorBD")->text();
        caminho = roteiro.componente<QLineEdit>("ZK_TextEdit_CaminhoBD")->text();
        form.close();
    });
    EXPECT_EQ(ExecutaAssistente({"KORVA_INSTALL", "--respostas", raiz.arquivo("r.ini")}), 7);
    EXPECT_EQ(servidor, "localhost");
    EXPECT_EQ(caminho, banco->caminho());
}

namespace {

// Every file and folder under a host folder (the logs included): relative path -> SHA-256 of a
// file's bytes and its mode, or the mode of a folder.
QMap<QString, QString> Listagem(const QString &pasta) {
    QMap<QString, QString> itens;
    QDirIterator i(pasta, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                   QDirIterator::Subdirectories);
    while (i.hasNext()) {
        const QString caminho = i.next();
        const QFileInfo info(caminho);
        QFile f(caminho);
        const QString permissoes = QString::number(int(info.permissions()), 16);
        itens.insert(
            caminho.mid(pasta.size() + 1),
            info.isDir() ? "pasta " + permissoes
            : f.open(QIODevice::ReadOnly)
                ? QString::fromLatin1(
                      QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex()) +
                      ' ' + permissoes
                : QString("ilegível"));
    }
    return itens;
}

QJsonObject ObjetoJson(const QByteArray &texto) {
    return QJsonDocument::fromJson(texto).object();
}

// Whether the document follows the schema of docs/esquemas (the validator's words when not).
QString ValidaEsquema(const QString &esquema, const QString &documento) {
    QProcess python;
    python.setProcessChannelMode(QProcess::MergedChannels);
    python.start("/usr/bin/python3",
                 {QStringLiteral(KORVA_RAIZ_FONTES) + "/tests/installer/valida_esquema.py",
                  QStringLiteral(KORVA_RAIZ_FONTES) + "/docs/esquemas/" + esquema, documento});
    python.waitForFinished(60000);
    return python.exitCode() == 0 ? QString() : "inválido: " + python.readAll();
}

} // namespace

// A run with --resumo-json and --log: the result follows its schema and tells what changed, the
// log goes where it was asked, the record is written, readable by owner and group only; the
// same run again changes nothing and says so; a failing run still writes its result.
TEST_F(InstalacaoSemJanelaTest, ResultadoRegistroELogDeUmaExecucao) {
    const QStringList instalacao{
        "--silencioso", "--sistema",      "JOQ",      "--unidade",  "D", "--servidor", "localhost",
        "--banco",      banco->caminho(), "--modulo", "ESTOQUE.EXE"};
    const QString resultado = raiz.arquivo("resultado.json");
    const QString log = raiz.arquivo("logs/korva.log");
    QDir().mkpath(raiz.arquivo("logs"));
    const Execucao primeira =
        Executa(instalacao + QStringList{"--resumo-json", resultado, "--log", log});
    ASSERT_EQ(primeira.codigo, 0) << primeira.erros.toStdString();
    EXPECT_EQ(ValidaEsquema("resumo.schema.json", resultado), QString());
    QFile arquivoResultado(resultado);
    ASSERT_TRUE(arquivoResultado.open(QIODevice::ReadOnly));
    const QJsonObject r = ObjetoJson(arquivoResultado.readAll());
    EXPECT_EQ(r["modo"].toString(), "instalacao");
    EXPECT_TRUE(r["alterado"].toBool());
    EXPECT_EQ(r["codigo_saida"].toInt(), 0);
    EXPECT_EQ(r["log"].toString(), log);
    EXPECT_EQ(r["escolhas"].toObject()["sistema"].toString(), "JOQ");
    EXPECT_EQ(r["mensagem"].toString(), "Instalação concluída.");
    EXPECT_TRUE(QFile(log).size() > 0);
    EXPECT_FALSE(QFileInfo::exists(host('D', "KORVA/JOQ/LOG/KORVA_INSTALL.log")))
        << "--log replaces the system folder's log";

    const QString registro = host('D', "KORVA/JOQ/KORVA_INSTALACAO.json");
    ASSERT_TRUE(QFileInfo::exists(registro));
    EXPECT_EQ(QFileInfo(registro).permissions() & 0x0777, QFileDevice::Permissions(0x0640) & 0x0777)
        << std::hex << int(QFileInfo(registro).permissions());
    EXPECT_EQ(ValidaEsquema("instalacao.schema.json", registro), QString());
    // Every file the record lists holds what the record says.
    QFile arquivoRegistro(registro);
    ASSERT_TRUE(arquivoRegistro.open(QIODevice::ReadOnly));
    const QJsonObject lido = ObjetoJson(arquivoRegistro.readAll());
    for (const QJsonValue &v : lido["arquivos"].toArray()) {
        const QJsonObject a = v.toObject();
        const QString registrado = a["caminho"].toString();
        const QString caminho = registrado.startsWith('/')
                                    ? registrado // beside the program, outside the drives
                                    : host('D', registrado.mid(3).replace('\\', '/'));
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();
        const QByteArray bytes = f.readAll();
        EXPECT_EQ(a["tamanho"].toInteger(), bytes.size());
        EXPECT_EQ(a["sha256"].toString(),
                  QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    }

    const Execucao segunda = Executa(instalacao + QStringList{"--resumo-json", "-"});
    ASSERT_EQ(segunda.codigo, 0) << segunda.erros.toStdString();
    EXPECT_FALSE(ObjetoJson(segunda.saida)["alterado"].toBool()) << segunda.saida.toStdString();

    const Execucao falha =
        Executa({"--silencioso", "--sistema", "JOQ", "--unidade", "D", "--servidor", "localhost",
                 "--banco", banco->caminho(), "--modulo", "NADA.EXE", "--resumo-json", "-"});
    EXPECT_EQ(falha.codigo, 6);
    const QJsonObject f = ObjetoJson(falha.saida);
    EXPECT_EQ(f["codigo_saida"].toInt(), 6) << falha.saida.toStdString();
    EXPECT_TRUE(f["mensagem"].toString().contains("código 6")) << falha.saida.toStdString();

    // The wizard's run: the choices as confirmed page by page, the record of its drive.
    AoAbrirAssistente([](TForm1 &form) {
        Instala(form, 2, 1, "Loja", {"ESTOQUE.EXE"});
        form.close();
    });
    const QString doAssistente = raiz.arquivo("assistente.json");
    EXPECT_EQ(ExecutaAssistente({"KORVA_INSTALL", "--resumo-json", doAssistente}), 0);
    EXPECT_EQ(ValidaEsquema("resumo.schema.json", doAssistente), QString());
    QFile arquivoAssistente(doAssistente);
    ASSERT_TRUE(arquivoAssistente.open(QIODevice::ReadOnly));
    const QJsonObject a = ObjetoJson(arquivoAssistente.readAll());
    EXPECT_TRUE(a["alterado"].toBool());
    EXPECT_EQ(a["escolhas"]["unidade"].toString(), "C");
    EXPECT_EQ(a["escolhas"]["modulos"].toArray(), QJsonArray{"ESTOQUE.EXE"});
    EXPECT_TRUE(QFileInfo::exists(host('C', "KORVA/JOQ/KORVA_INSTALACAO.json")));
}

// --verifica writes nothing in the drive tree: on a good set-up it passes (exit 0, the modules a
// real run would extract in the result); on each bad one it exits with the code of the step that
// would fail and says why. The tree is the same, byte for byte, before and after every run.
TEST_F(InstalacaoSemJanelaTest, VerificaSemGravarNada) {
    // An installation already there, so that the tree holds files as well as folders.
    ASSERT_EQ(Executa({"--silencioso", "--sistema", "JOQ", "--unidade", "D", "--servidor",
                       "localhost", "--banco", banco->caminho()})
                  .codigo,
              0);
    const QString semTabelas = banco->semTabelas();
    const QString portaFechada = QString("localhost/%1").arg(korva::teste::PortaFechada());
    // Folders where the runtime's and the connection's files would go.
    QDir().mkpath(host('D', "KORVA/TONDERA/dbxconnections.ini"));
    QDir().mkpath(host('D', "KORVA/FALCIRA/KORVA_CLIENTE.INI"));
    QDir().mkpath(raiz.arquivo("cripto"));
    raiz.grava("cripto/firebird.conf", "WireCrypt = Disabled\n");
    const QString base = "--verifica --sistema JOQ --unidade D --resumo-json - --servidor ";
    const struct {
        const char *caso;
        QString opcoes;
        QByteArray ambiente; // NAME=value for this run
        int codigo;
        const char *motivo;
    } casos[] = {
        {"tudo certo",
         base + "localhost --banco " + banco->caminho() + " --modulo ESTOQUE.EXE",
         {},
         0,
         "Verificação concluída: a instalação pedida seria concluída."},
        {"unidade fora da tabela",
         "--verifica --unidade X --servidor localhost --banco b",
         {},
         2,
         "A unidade X: não está na tabela de unidades desta estação"},
        {"servidor desligado",
         base + portaFechada + " --banco " + banco->caminho(),
         {},
         5,
         "Falharia: Alcançar o servidor localhost na porta"},
        {"senha errada", base + "localhost --banco " + banco->caminho(), "KORVA_DB_SENHA=errada", 5,
         "Falharia: Entrar no banco de dados localhost:"},
        {"criptografia incompatível", base + "localhost --banco " + banco->caminho(),
         "FIREBIRD=" + raiz.arquivo("cripto").toUtf8(), 5,
         "Falharia: Combinar os níveis de criptografia da conexão"},
        {"pasta no lugar de um arquivo do sistema",
         "--verifica --sistema Tondera --firebird 1.5 --unidade D --resumo-json -",
         {},
         4,
         "Falharia: Descompactar antigo.zip em D:\\KORVA\\TONDERA - D:\\KORVA\\TONDERA\\"
         "dbxconnections.ini é uma pasta"},
        {"pasta no lugar do arquivo de conexão",
         "--verifica --sistema Falcira --unidade D --resumo-json - --servidor localhost --banco " +
             banco->caminho(),
         {},
         5,
         "Falharia: Gravar o arquivo D:\\KORVA\\FALCIRA\\KORVA_CLIENTE.INI"},
        {"banco sem tabelas de módulos",
         base + "localhost --banco " + semTabelas + " --todos-modulos",
         {},
         6,
         "o banco de dados não tem as tabelas de módulos UC_MODULOS e UC_VERSAO"},
        {"módulo desconhecido",
         base + "localhost --banco " + banco->caminho() + " --modulo NADA.EXE",
         {},
         6,
         "o módulo NADA.EXE não está no banco de dados"},
        {"pasta somente leitura",
         "--verifica --sistema Falcira --unidade C --resumo-json - --servidor localhost "
         "--banco " +
             banco->caminho(),
         {},
         3,
         "Falharia: Criar a pasta C:\\KORVA"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // A drive folder the user cannot write: as root, the program runs as nobody (the
        // test's folder must then be open to it).
        const bool somenteLeitura = c.codigo == 3;
        if (somenteLeitura) {
            QFile::setPermissions(raiz.caminho(), QFileDevice::Permissions(0x7711));
            QFile::setPermissions(host('C'), QFileDevice::Permissions(0x5555));
        }
        const QByteArray nome = c.ambiente.split('=').value(0);
        const std::optional<QByteArray> anterior =
            qEnvironmentVariableIsSet(nome.constData())
                ? std::optional<QByteArray>(qgetenv(nome.constData()))
                : std::nullopt;
        if (!c.ambiente.isEmpty())
            qputenv(nome.constData(), c.ambiente.mid(nome.size() + 1));
        const auto antesC = Listagem(host('C')), antesD = Listagem(host('D'));
        const Execucao e = Executa(c.opcoes.split(' '), somenteLeitura);
        if (!c.ambiente.isEmpty() && anterior)
            qputenv(nome.constData(), *anterior);
        else if (!c.ambiente.isEmpty())
            qunsetenv(nome.constData());
        EXPECT_EQ(e.codigo, c.codigo) << e.erros.toStdString();
        EXPECT_TRUE(e.erros.contains(QString::fromUtf8(c.motivo))) << e.erros.toStdString();
        EXPECT_EQ(Listagem(host('C')), antesC);
        EXPECT_EQ(Listagem(host('D')), antesD);
        if (somenteLeitura) {
            QFile::setPermissions(raiz.caminho(), QFileDevice::Permissions(0x7700));
            QFile::setPermissions(host('C'), QFileDevice::Permissions(0x7755));
        }
        if (c.codigo == 2)
            continue; // the command line itself was refused
        const QJsonObject r = ObjetoJson(e.saida);
        EXPECT_EQ(r["modo"].toString(), "verificacao") << e.saida.toStdString();
        EXPECT_EQ(r["codigo_saida"].toInt(), c.codigo);
        EXPECT_FALSE(r["alterado"].toBool());
        raiz.grava("verificacao.json", e.saida);
        EXPECT_EQ(ValidaEsquema("resumo.schema.json", raiz.arquivo("verificacao.json")), QString());
        if (c.codigo == 0) {
            ASSERT_EQ(r["modulos"].toArray().size(), 1);
            EXPECT_EQ(r["modulos"][0]["programa"].toString(), "ESTOQUE.EXE");
            EXPECT_EQ(r["modulos"][0]["versao"].toString(), "2.3.0.0");
            EXPECT_TRUE(e.erros.contains("Biblioteca cliente do Firebird: /"))
                << e.erros.toStdString();
            for (const QJsonValue &o : r["operacoes"].toArray())
                EXPECT_EQ(o["resultado"].toString(), "verificada")
                    << o["descricao"].toString().toStdString();
        }
    }
    EXPECT_TRUE(QFileInfo::exists(raiz.arquivo("home/.state/korva/KORVA_INSTALL.log")))
        << "the preflight's log goes to the user's state folder";
}

// Runs killed at moments spread over a whole run: each time, the next run undoes what the killed
// one left (an old runtime archive half unpacked included) and ends as an uninterrupted run,
// file for file. A second run while one holds the system folder waits, then exits 8.
TEST_F(InstalacaoSemJanelaTest, ExecucaoMortaTerminadaPelaSeguinte) {
    const QStringList argumentos{
        "--silencioso", "--sistema", "Falcira", "--unidade",      "D",
        "--servidor",   "localhost", "--banco", banco->caminho(), "--todos-modulos"};
    const QString sistema = host('D', "KORVA");
    const QString areaTrabalho = raiz.arquivo("home/Desktop");
    const auto limpa = [&] {
        QDir(sistema).removeRecursively();
        QDir(areaTrabalho).removeRecursively();
    };
    QElapsedTimer relogio;
    relogio.start();
    const Execucao inteira = Executa(argumentos);
    const qint64 duracao = relogio.elapsed();
    ASSERT_EQ(inteira.codigo, 0) << inteira.erros.toStdString();
    const QMap<QString, QByteArray> esperado = Arvore(sistema);
    const QMap<QString, QByteArray> atalhos = Arvore(areaTrabalho);

    constexpr int kMomentos = 12;
    int desfeitas = 0;
    for (int momento = 1; momento <= kMomentos; ++momento) {
        SCOPED_TRACE(momento);
        limpa();
        ExecutaEMata(argumentos, int(duracao * momento / (kMomentos + 1)));
        const Execucao seguinte = Executa(argumentos);
        EXPECT_EQ(seguinte.codigo, 0) << seguinte.erros.toStdString();
        if (seguinte.erros.contains("Desfazendo a execução interrompida"))
            ++desfeitas;
        const QMap<QString, QByteArray> arvore = Arvore(sistema);
        EXPECT_EQ(arvore.keys(), esperado.keys());
        EXPECT_TRUE(arvore == esperado);
        EXPECT_TRUE(Arvore(areaTrabalho) == atalhos);
    }
    EXPECT_GT(desfeitas, 0) << "some run was killed in the middle of its work";

    // Another run holds the journal: this one waits, then gives up with its own code.
    ExecutaComDiarioTravado({argumentos});
    EXPECT_EQ(Executa(argumentos).codigo, 0);
    EXPECT_TRUE(Arvore(sistema) == esperado);
}

// --usuario-atalhos: the launchers land on that user's desktop and are theirs (as root, with a
// throw-away user); an unknown user ends the run with code 2 before any step.
TEST_F(InstalacaoSemJanelaTest, AtalhosNaMesaDoUsuarioPedido) {
    const QStringList opcoes = {
        "--silencioso", "--sistema", "Falcira",        "--unidade", "D",          "--servidor",
        "localhost",    "--banco",   banco->caminho(), "--modulo",  "ESTOQUE.EXE"};
    const Execucao recusada = Executa(opcoes + QStringList{"--usuario-atalhos", "korva-nao-ha"});
    EXPECT_EQ(recusada.codigo, 2) << recusada.erros.toStdString();
    EXPECT_TRUE(recusada.erros.contains(
        "O usuário korva-nao-ha, que deve receber os atalhos, não existe neste computador."))
        << recusada.erros.toStdString();
    EXPECT_FALSE(QFileInfo::exists(host('D', "KORVA")));

    korva::teste::PastaTemporaria pasta;
    const korva::teste::UsuarioDeTeste usuario(pasta);
    if (!usuario.valido())
        GTEST_SKIP() << "needs root and useradd to make a throw-away user";
    const Execucao e = Executa(opcoes + QStringList{"--usuario-atalhos", usuario.nome});
    EXPECT_EQ(e.codigo, 0) << e.erros.toStdString();
    const QString lancador = usuario.home + "/Desktop/Estoque.desktop";
    struct stat dados {};
    ASSERT_EQ(::lstat(QFile::encodeName(lancador).constData(), &dados), 0) << e.erros.toStdString();
    EXPECT_EQ(dados.st_uid, usuario.uid);
    EXPECT_EQ(dados.st_mode & 07777, 0755u);
    EXPECT_TRUE(e.erros.contains("Atalho gravado: " + lancador)) << e.erros.toStdString();
    EXPECT_FALSE(QFileInfo::exists(raiz.arquivo("home/Desktop")))
        << "nothing on the desktop of the user who ran the installer";
}

namespace {

// The installation's record with what differs from run to run (when each module was written)
// left out; empty when there is none.
QJsonObject RegistroSemHoras(const QString &arquivo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QJsonObject registro = ObjetoJson(f.readAll());
    QJsonArray modulos;
    for (const QJsonValue &m : registro["modulos"].toArray()) {
        QJsonObject modulo = m.toObject();
        modulo.remove("quando");
        modulos << modulo;
    }
    registro["modulos"] = modulos;
    return registro;
}

// What two trees differ in, for a failure's message: each path whose bytes differ or that only
// one of them holds.
QString Diferencas(const QMap<QString, QByteArray> &obtida,
                   const QMap<QString, QByteArray> &esperada) {
    QStringList diferencas;
    for (auto a = obtida.cbegin(); a != obtida.cend(); ++a)
        if (!esperada.contains(a.key()))
            diferencas << "+" + a.key();
        else if (esperada.value(a.key()) != a.value())
            diferencas << "~" + a.key();
    for (auto e = esperada.cbegin(); e != esperada.cend(); ++e)
        if (!obtida.contains(e.key()))
            diferencas << "-" + e.key();
    return diferencas.join(' ');
}

// What two records differ in: the entries of each list that only one of them holds, and each
// other value that differs.
QString Diferencas(const QJsonObject &obtido, const QJsonObject &esperado) {
    const auto texto = [](const QJsonValue &v) {
        return v.isObject()
                   ? QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact))
                   : v.toVariant().toString();
    };
    QStringList chaves = obtido.keys() + esperado.keys();
    chaves.removeDuplicates();
    QStringList diferencas;
    for (const QString &chave : std::as_const(chaves)) {
        const QJsonValue o = obtido[chave], e = esperado[chave];
        if (o.isArray() && e.isArray()) {
            for (const QJsonValue &v : o.toArray())
                if (!e.toArray().contains(v))
                    diferencas << QString("%1 +%2").arg(chave, texto(v));
            for (const QJsonValue &v : e.toArray())
                if (!o.toArray().contains(v))
                    diferencas << QString("%1 -%2").arg(chave, texto(v));
        } else if (o != e) {
            diferencas << QString("%1: %2 (esperado %3)").arg(chave, texto(o), texto(e));
        }
    }
    return diferencas.join('\n');
}

} // namespace

// Each maintenance mode killed at moments spread over its run, then run again, ends as an
// uninterrupted run of the mode: the same files with the same bytes, the same launchers, the
// same record. While another run holds the system folder, every mode exits 8.
TEST_F(InstalacaoSemJanelaTest, ManutencaoMortaTerminadaPelaSeguinte) {
    ASSERT_EQ(Executa({"--silencioso", "--sistema", "Falcira", "--unidade", "D", "--servidor",
                       "localhost", "--banco", banco->caminho(), "--todos-modulos"})
                  .codigo,
              0);
    const QString korva = host('D', "KORVA");
    const QString registro = korva + "/FALCIRA/KORVA_INSTALACAO.json";
    const QString areaTrabalho = raiz.arquivo("home/Desktop");
    const QString guardada = raiz.arquivo("guardada");
    ASSERT_TRUE(QDir().mkpath(guardada));
    ASSERT_EQ(QProcess::execute("cp", {"-a", korva, areaTrabalho, guardada}), 0);
    const auto restaura = [&] {
        QDir(korva).removeRecursively();
        QDir(areaTrabalho).removeRecursively();
        ASSERT_EQ(QProcess::execute("cp", {"-a", guardada + "/KORVA", host('D')}), 0);
        ASSERT_EQ(QProcess::execute("cp", {"-a", guardada + "/Desktop", raiz.arquivo("home")}), 0);
    };
    const QJsonObject instalado = RegistroSemHoras(registro);
    ASSERT_FALSE(instalado["modulos"].toArray().isEmpty());
    const auto gravaRegistro = [&](const QJsonObject &r) {
        raiz.grava("d/KORVA/FALCIRA/KORVA_INSTALACAO.json", QJsonDocument(r).toJson());
    };
    struct Estado {
        QMap<QString, QByteArray> arvore, atalhos;
        QJsonObject registro;
        bool operator==(const Estado &) const = default;
    };
    const auto estado = [&] {
        return Estado{Arvore(korva), Arvore(areaTrabalho), RegistroSemHoras(registro)};
    };

    const struct {
        const char *opcao;
        std::function<void()> prepara; // what gives the mode its work
    } casos[] = {
        {"--atualiza",
         [&] { // every module recorded at a version older than the database's
             QJsonObject r = instalado;
             QJsonArray modulos;
             for (const QJsonValue &m : r["modulos"].toArray()) {
                 QJsonObject modulo = m.toObject();
                 modulo["versao"] = "0.0.0.1";
                 modulos << modulo;
             }
             r["modulos"] = modulos;
             gravaRegistro(r);
         }},
        {"--repara",
         [&] { // the recorded files gone, the record kept
             for (const QJsonValue &a : instalado["arquivos"].toArray()) {
                 const QString caminho = a["caminho"].toString();
                 if (caminho.startsWith("D:\\KORVA\\FALCIRA\\") &&
                     !caminho.endsWith(".ini", Qt::CaseInsensitive))
                     QFile::remove(host('D', caminho.mid(3).replace('\\', '/')));
             }
         }},
        {"--desinstala", [] {}},
    };
    constexpr int kMomentos = 4;
    int mortas = 0;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.opcao);
        const QStringList argumentos{c.opcao, "--sistema", "Falcira", "--unidade", "D"};
        restaura();
        c.prepara();
        QElapsedTimer relogio;
        relogio.start();
        const Execucao inteira = Executa(argumentos);
        const qint64 duracao = relogio.elapsed();
        ASSERT_EQ(inteira.codigo, 0) << inteira.erros.toStdString();
        const Estado esperado = estado();
        // An uninstall of an untouched installation leaves nothing but the installation's log,
        // neither its journal nor its record.
        if (c.opcao == QString("--desinstala")) {
            EXPECT_TRUE(esperado.arvore.isEmpty() && esperado.registro.isEmpty())
                << esperado.arvore.keys().join(' ').toStdString();
        }
        restaura();
        c.prepara();
        EXPECT_FALSE(estado() == esperado) << "the mode has work to do";

        for (int momento = 1; momento <= kMomentos; ++momento) {
            SCOPED_TRACE(momento);
            restaura();
            c.prepara();
            mortas += ExecutaEMata(argumentos, int(duracao * momento / (kMomentos + 1)));
            // An uninstall killed once the record was gone had removed everything: the next one
            // finds no installation there.
            const Execucao seguinte = Executa(argumentos);
            EXPECT_TRUE(seguinte.codigo == 0 || (c.opcao == QString("--desinstala") &&
                                                 seguinte.codigo == 9 && estado() == esperado))
                << seguinte.erros.toStdString();
            const Estado fim = estado();
            EXPECT_EQ(fim.arvore.keys(), esperado.arvore.keys());
            EXPECT_TRUE(fim == esperado)
                << "files: " << Diferencas(fim.arvore, esperado.arvore).toStdString()
                << "\nlaunchers: " << Diferencas(fim.atalhos, esperado.atalhos).toStdString()
                << "\nrecord:\n"
                << Diferencas(fim.registro, esperado.registro).toStdString() << "\n"
                << seguinte.erros.toStdString();
        }
    }
    EXPECT_GT(mortas, 0) << "some run was killed before its end";

    // Another run holds the journal: every mode gives up with the same code and message as an
    // installation, and leaves everything as it was.
    restaura();
    const Estado antes = estado();
    QList<QStringList> modos;
    for (const auto &c : casos)
        modos << QStringList{c.opcao, "--sistema", "Falcira", "--unidade", "D"};
    ExecutaComDiarioTravado(modos);
    EXPECT_TRUE(estado() == antes);
}

// A check writes nothing, so it never undoes a killed run: it reports another run that holds
// the system folder (exit 8, the installation's message), and says in the log and in its result
// that the next run will undo the killed run first, whose journal it leaves as it was.
TEST_F(InstalacaoSemJanelaTest, VerificacaoNaoMexeNoDiario) {
    const QStringList instalacao{"--sistema",  "Falcira",   "--unidade", "D",
                                 "--servidor", "localhost", "--banco",   banco->caminho()};
    ASSERT_EQ(Executa(QStringList{"--silencioso"} + instalacao).codigo, 0);
    const QStringList verifica = QStringList{"--verifica", "--resumo-json", "-"} + instalacao;
    const QString caminho = host('D', "KORVA/FALCIRA/KORVA_INSTALACAO.diario");

    EXPECT_EQ(
        ObjetoJson(ExecutaComDiarioTravado({verifica}).value(0).saida)["codigo_saida"].toInt(), 8);

    // The journal of a run killed while it wrote a file that was not there.
    const QByteArray interrompido = "O\t1\tGravar%20D%3A%5CKORVA%5CFALCIRA%5CNOVO.TXT\nN\t" +
                                    QUrl::toPercentEncoding(host('D', "KORVA/FALCIRA/NOVO.TXT")) +
                                    '\n';
    raiz.grava("d/KORVA/FALCIRA/KORVA_INSTALACAO.diario", interrompido);
    raiz.grava("d/KORVA/FALCIRA/NOVO.TXT", "meio gravado");
    const Execucao verificada = Executa(verifica);
    EXPECT_EQ(verificada.codigo, 0) << verificada.erros.toStdString();
    const QString aviso = "a próxima execução do instalador desfará primeiro o que ela deixou";
    EXPECT_TRUE(verificada.erros.contains(aviso)) << verificada.erros.toStdString();
    bool noResultado = false;
    for (const QJsonValue &o : ObjetoJson(verificada.saida)["operacoes"].toArray())
        noResultado = noResultado || (o["descricao"].toString() ==
                                          "Desfazer a execução interrompida registrada em "
                                          "D:\\KORVA\\FALCIRA\\KORVA_INSTALACAO.diario" &&
                                      o["motivo"].toString().contains(aviso));
    EXPECT_TRUE(noResultado) << verificada.saida.toStdString();
    EXPECT_EQ(raiz.le("d/KORVA/FALCIRA/KORVA_INSTALACAO.diario"), interrompido);
    EXPECT_EQ(raiz.le("d/KORVA/FALCIRA/NOVO.TXT"), "meio gravado");

    // The next run that writes undoes it.
    const Execucao reparo = Executa({"--repara", "--sistema", "Falcira", "--unidade", "D"});
    EXPECT_EQ(reparo.codigo, 0) << reparo.erros.toStdString();
    EXPECT_TRUE(reparo.erros.contains("Desfazendo a execução interrompida"))
        << reparo.erros.toStdString();
    EXPECT_FALSE(QFileInfo::exists(host('D', "KORVA/FALCIRA/NOVO.TXT")));
    EXPECT_FALSE(QFileInfo::exists(caminho));
}
