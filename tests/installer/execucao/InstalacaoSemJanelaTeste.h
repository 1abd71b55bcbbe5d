#pragma once

// What the tests of runs without windows share: the real program in its own process, against
// the real Firebird server and a demo database made once for the whole program.

#include "tests/installer/assistente/RoteiroAssistente.h"
#include "tests/support/PastaTravada.h"
#include "tests/support/PortaFechada.h"
#include "tests/support/UnidadesDeTeste.h"
#include "tests/support/UsuarioDeTeste.h"

#include "installer/assistente/ExecucaoAssistente.h"
#include "installer/assistente/ufrmPrincipal.h"
#include "installer/modulo/ExtracaoModulo.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace korva::instalador;

namespace korva::teste::semjanela {

inline const QString kSenha = qEnvironmentVariable("KORVA_DB_SENHA", "ortlesamp");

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

inline BancoDemonstracao *banco = nullptr;

// Relative path -> bytes of every file under a host folder, the install log and the
// installation record (it names its drive and is written by the whole run only) left out.
inline QMap<QString, QByteArray> Arvore(const QString &pasta) {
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

    // Runs of the program while another one holds D:\\KORVA\\FALCIRA: each gives
    // up with code 8 and says why.
    QList<Execucao> ExecutaComPastaTravada(const QList<QStringList> &execucoes) const {
        const PastaTravada outraExecucao(host('D', "KORVA/FALCIRA"));
        QList<Execucao> feitas;
        for (const QStringList &argumentos : execucoes) {
            feitas << Executa(argumentos);
            EXPECT_EQ(feitas.last().codigo, 8) << argumentos.join(' ').toStdString();
            EXPECT_TRUE(feitas.last().erros.contains(
                "Outra execução do instalador está em andamento na pasta D:\\KORVA\\FALCIRA"))
                << feitas.last().erros.toStdString();
        }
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

// Every file and folder under a host folder (the logs included): relative path -> SHA-256 of a
// file's bytes and its mode, or the mode of a folder.
inline QMap<QString, QString> Listagem(const QString &pasta) {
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

inline QJsonObject ObjetoJson(const QByteArray &texto) {
    return QJsonDocument::fromJson(texto).object();
}

// Whether the document follows the schema of docs/esquemas (the validator's words when not).
inline QString ValidaEsquema(const QString &esquema, const QString &documento) {
    QProcess python;
    python.setProcessChannelMode(QProcess::MergedChannels);
    python.start("/usr/bin/python3",
                 {QStringLiteral(KORVA_RAIZ_FONTES) + "/tests/installer/valida_esquema.py",
                  QStringLiteral(KORVA_RAIZ_FONTES) + "/docs/esquemas/" + esquema, documento});
    python.waitForFinished(60000);
    return python.exitCode() == 0 ? QString() : "inválido: " + python.readAll();
}

// The installation's record with what differs from run to run (when each module was written)
// left out; empty when there is none.
inline QJsonObject RegistroSemHoras(const QString &arquivo) {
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
inline QString Diferencas(const QMap<QString, QByteArray> &obtida,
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
inline QString Diferencas(const QJsonObject &obtido, const QJsonObject &esperado) {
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

} // namespace korva::teste::semjanela
