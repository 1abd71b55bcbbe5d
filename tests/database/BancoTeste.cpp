#include "tests/database/BancoTeste.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

QString Aspas(const QString &texto) {
    QString dobrado = texto;
    return dobrado.replace('\'', "''");
}

// isql-fb with the administrator account in its environment, never on its command line. While
// it runs, this thread's event loop runs too when asked (the connections' timers fire).
void RodaIsql(const QString &script, bool atendeEventos = false) {
    QProcess isql;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert("ISC_USER", qEnvironmentVariable("KORVA_DB_USUARIO", "SYSDBA"));
    ambiente.insert("ISC_PASSWORD", qEnvironmentVariable("KORVA_DB_SENHA", "ortlesamp"));
    isql.setProcessEnvironment(ambiente);
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start("isql-fb", {"-q", "-bail"});
    isql.write(script.toUtf8());
    isql.closeWriteChannel();
    if (atendeEventos && isql.state() != QProcess::NotRunning) {
        QEventLoop laco;
        QObject::connect(&isql, &QProcess::finished, &laco, &QEventLoop::quit);
        QTimer::singleShot(120000, &laco, &QEventLoop::quit);
        laco.exec();
    }
    const bool terminou =
        atendeEventos ? isql.state() == QProcess::NotRunning : isql.waitForFinished(120000);
    if (!terminou || isql.exitCode() != 0)
        throw std::runtime_error("isql-fb falhou: " + isql.readAll().toStdString());
}

std::unique_ptr<BancoTeste> &BancoDoPrograma() {
    static std::unique_ptr<BancoTeste> banco;
    return banco;
}

class AmbienteBanco : public testing::Environment {
public:
    void TearDown() override { BancoDoPrograma().reset(); }
};

const testing::Environment *const ambienteBanco =
    testing::AddGlobalTestEnvironment(new AmbienteBanco);

} // namespace

const BancoTeste &BancoTeste::DoPrograma() {
    std::unique_ptr<BancoTeste> &banco = BancoDoPrograma();
    if (!banco)
        banco = std::make_unique<BancoTeste>();
    return *banco;
}

BancoTeste::BancoTeste() {
    QByteArray modelo = QFile::encodeName(QDir::tempPath() + "/korva-bd-XXXXXX");
    if (!mkdtemp(modelo.data()))
        throw std::runtime_error("pasta temporária do banco de teste");
    pastaBanco = QFile::decodeName(modelo);
    // The server runs as its own user: it creates the file in this folder.
    QFile::setPermissions(pastaBanco, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                          QFileDevice::WriteOther | QFileDevice::ExeOther);
    QString script = "SET NAMES UTF8;\nCREATE DATABASE '" + Aspas(local()) +
                     "' PAGE_SIZE 16384 DEFAULT CHARACTER SET ISO8859_1;\n";
    const QDir ddl(KORVA_PASTA_BANCO);
    for (const QString &arquivo : ddl.entryList({"[0-9]*.sql"}, QDir::Files, QDir::Name))
        script += "INPUT '" + Aspas(ddl.filePath(arquivo)) + "';\n";
    RodaIsql(script + "COMMIT;\n");
}

BancoTeste::~BancoTeste() {
    try {
        RodaIsql("CONNECT '" + Aspas(local()) + "';\nDROP DATABASE;\n");
    } catch (const std::exception &) {
        // the folder goes anyway
    }
    QDir(pastaBanco).removeRecursively();
}

void BancoTeste::isql(const QString &comandos, bool atendeEventos) const {
    RodaIsql("SET NAMES UTF8;\nCONNECT '" + Aspas(local()) + "';\n" + comandos + "\nCOMMIT;\n",
             atendeEventos);
}
