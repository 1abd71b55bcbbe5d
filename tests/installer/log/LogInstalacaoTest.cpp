#include "installer/log/LogInstalacao.h"

#include "tests/support/UnidadesDeTeste.h"

#include "installer/log/LogInstalador.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

using namespace korva::instalador;

namespace {

class LogInstalacaoTest : public UnidadesDeTeste {
protected:
    void SetUp() override {
        UnidadesDeTeste::SetUp();
        estado = qgetenv("XDG_STATE_HOME");
        qputenv("XDG_STATE_HOME", raiz.arquivo("estado").toUtf8());
        LogInstalacao::Inicia(false);
    }
    void TearDown() override {
        LogInstalacao::Encerra();
        qputenv("XDG_STATE_HOME", estado);
        UnidadesDeTeste::TearDown();
    }
    QByteArray estado;
};

} // namespace

// Lines written before the LOG folder exists reach the file once it does, each with its time;
// the password registered never does, nor a line of a category outside korva.*.
TEST_F(LogInstalacaoTest, LinhasGuardadasAteAPastaExistirESemSenha) {
    LogInstalacao::RegistraSegredo("ortlesamp");
    qCInfo(korvaInstalador) << "antes da pasta";
    qCWarning(korvaInstalador).noquote() << "falha com a senha ortlesamp\r\nsegunda linha";
    QLoggingCategory outra("outra.coisa");
    qCInfo(outra) << "de fora";
    EXPECT_EQ(LogInstalacao::Local(), raiz.arquivo("estado") + "/korva/KORVA_INSTALL.log");

    QDir().mkpath(host('D', "KORVA/JOQ/LOG"));
    LogInstalacao::DefinePastaSistema(korva::CaminhoWindows("D:\\KORVA\\JOQ"));
    qCInfo(korvaInstalador).noquote() << "depois: São Paulo";
    EXPECT_EQ(LogInstalacao::Local(), "D:\\KORVA\\JOQ\\LOG\\KORVA_INSTALL.log");

    const QList<QByteArray> linhas = raiz.le("d/KORVA/JOQ/LOG/KORVA_INSTALL.log").split('\n');
    ASSERT_EQ(linhas.size(), 4) << "three lines, each ended by LF";
    const QRegularExpression hora("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} ");
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(hora.match(QString::fromLatin1(linhas[i])).hasMatch()) << linhas[i].data();
    EXPECT_TRUE(linhas[0].endsWith(" INFO [instalador] antes da pasta"));
    EXPECT_TRUE(
        linhas[1].endsWith(" AVISO [instalador] falha com a senha ******** | segunda linha"));
    EXPECT_TRUE(linhas[2].endsWith(" INFO [instalador] depois: São Paulo")) << "UTF-8, no CR";
    EXPECT_TRUE(linhas[3].isEmpty());
}

// A link planted at the log's name is never written through: the lines stay in memory and go
// to the user's state folder at the end.
TEST_F(LogInstalacaoTest, LinkNoLugarDoLogNaoESeguido) {
    QDir().mkpath(host('C', "KORVA/JOQ/LOG"));
    raiz.grava("alvo.txt", "intocado");
    ASSERT_TRUE(
        QFile::link(raiz.arquivo("alvo.txt"), host('C', "KORVA/JOQ/LOG/KORVA_INSTALL.log")));
    qCInfo(korvaInstalador) << "linha";
    LogInstalacao::DefinePastaSistema(korva::CaminhoWindows("C:\\KORVA\\JOQ"));
    EXPECT_EQ(raiz.le("alvo.txt"), "intocado");
    LogInstalacao::Encerra();
    EXPECT_TRUE(raiz.le("estado/korva/KORVA_INSTALL.log").contains("[instalador] linha"));
    LogInstalacao::Inicia(false);
}

// --log: the named file gets every line of the run, also those before it was named, and keeps
// them when the system folder's LOG appears; a name that cannot be opened leaves the lines where
// they would have gone.
TEST_F(LogInstalacaoTest, ArquivoDadoRecebeTudoEOLogDaPastaNao) {
    qCInfo(korvaInstalador) << "antes";
    QDir().mkpath(host('D', "LOGS"));
    LogInstalacao::DefineArquivo(korva::CaminhoWindows("D:\\LOGS\\korva.log"));
    QDir().mkpath(host('C', "KORVA/JOQ/LOG"));
    LogInstalacao::DefinePastaSistema(korva::CaminhoWindows("C:\\KORVA\\JOQ"));
    qCInfo(korvaInstalador) << "depois";
    EXPECT_EQ(LogInstalacao::Local(), "D:\\LOGS\\korva.log");
    const QByteArray log = raiz.le("d/LOGS/korva.log");
    EXPECT_TRUE(log.contains("[instalador] antes\n") && log.contains("[instalador] depois\n"))
        << log.toStdString();
    EXPECT_FALSE(QFile::exists(host('C', "KORVA/JOQ/LOG/KORVA_INSTALL.log")));

    LogInstalacao::Encerra();
    LogInstalacao::Inicia(false);
    qCInfo(korvaInstalador) << "sem destino";
    LogInstalacao::DefineArquivo(korva::CaminhoWindows("D:\\NAO\\EXISTE\\korva.log"));
    EXPECT_EQ(LogInstalacao::Local(), raiz.arquivo("estado") + "/korva/KORVA_INSTALL.log");
    LogInstalacao::Encerra();
    EXPECT_TRUE(raiz.le("estado/korva/KORVA_INSTALL.log").contains("[instalador] sem destino"));
    LogInstalacao::Inicia(false);
}
