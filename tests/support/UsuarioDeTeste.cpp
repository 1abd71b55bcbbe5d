#include "tests/support/UsuarioDeTeste.h"

#include "platform/AreaTrabalho.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

namespace korva::teste {

namespace {

// Runs a system tool and answers whether it ended with code 0.
bool Executa(const QString &ferramenta, const QStringList &argumentos) {
    const QString programa =
        QStandardPaths::findExecutable(ferramenta, {"/usr/sbin", "/sbin", "/usr/bin"});
    if (programa.isEmpty())
        return false;
    QProcess processo;
    processo.start(programa, argumentos);
    return processo.waitForFinished(-1) && processo.exitStatus() == QProcess::NormalExit &&
           processo.exitCode() == 0;
}

} // namespace

UsuarioDeTeste::UsuarioDeTeste(const PastaTemporaria &pasta)
    : nome(QStringLiteral("korva-mesa-%1").arg(::getpid())), home(pasta.arquivo("casa")) {
    if (::geteuid() != 0 || !QDir().mkpath(home) ||
        !Executa("useradd", {"-M", "-U", "-d", home, "-s", "/usr/sbin/nologin", nome}))
        return;
    const passwd *entrada = ::getpwnam(nome.toLocal8Bit().constData());
    if (!entrada)
        return;
    uid = entrada->pw_uid;
    gid = entrada->pw_gid;
    criado = ::chown(QFile::encodeName(home).constData(), uid, gid) == 0;
}

UsuarioDeTeste::~UsuarioDeTeste() {
    DefineUsuarioAtalhos(QString());
    if (uid != 0)
        Executa("userdel", {nome});
}

void UsuarioDeTeste::pasta(const QString &relativa) const {
    QString caminho = home;
    for (const QString &parte : relativa.split('/')) {
        caminho += '/' + parte;
        QDir().mkdir(caminho);
        EXPECT_EQ(::chown(QFile::encodeName(caminho).constData(), uid, gid), 0);
    }
}

void UsuarioDeTeste::grava(const QString &relativa, const QByteArray &conteudo) const {
    pasta(QFileInfo(relativa).path());
    QFile arquivo(home + '/' + relativa);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write(conteudo);
    arquivo.close();
    EXPECT_EQ(::chown(QFile::encodeName(arquivo.fileName()).constData(), uid, gid), 0);
}

} // namespace korva::teste
