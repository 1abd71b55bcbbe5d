/*
 * Maps Windows library names to this system's shared objects, finds them on disk and loads them
 * with dlopen. CarregaDriver resolves a driver's entry point once per library and entry name and
 * checks its table version. On every call it then has the driver load the Firebird client.
 * Failures raise EDatabaseError with the loader's or the driver's message.
 */
#include "platform/dados/CarregaDriver.h"

#include "platform/dados/EDatabaseError.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <dlfcn.h>

namespace korva {

#ifndef KORVA_PASTA_DRIVER_BUILD
#define KORVA_PASTA_DRIVER_BUILD ""
#endif

namespace {

bool TerminaEmDll(const QString &nome) {
    return nome.endsWith(".dll", Qt::CaseInsensitive);
}

// Beside the program first (where the wizard puts it), then the build's folder.
QString ProcuraBiblioteca(const QString &arquivo) {
    if (arquivo.contains('/'))
        return arquivo;
    QStringList pastas;
    // The program's folder is searched only when an application object exists. An empty build
    // folder is skipped.
    if (QCoreApplication::instance())
        pastas << QCoreApplication::applicationDirPath();
    pastas << QStringLiteral(KORVA_PASTA_DRIVER_BUILD);
    for (const QString &pasta : pastas) {
        if (pasta.isEmpty())
            continue;
        const QString caminho = pasta + '/' + arquivo;
        if (QFileInfo::exists(caminho))
            return caminho;
    }
    return arquivo; // the dynamic loader's own search
}

} // namespace

QString NomeBibliotecaDriver(const QString &libraryName) {
    if (!TerminaEmDll(libraryName))
        return libraryName;
    // Drops ".dll" and lower-cases the rest: "DBXFB.DLL" becomes "libdbxfb.so".
    return "lib" + libraryName.left(libraryName.size() - 4).toLower() + ".so";
}

QString NomeBibliotecaCliente(const QString &vendorLib) {
    // An empty name counts as fbclient.dll. Any other name maps as a driver name would:
    // "gds32.dll" becomes "libgds32.so".
    if (vendorLib.compare("fbclient.dll", Qt::CaseInsensitive) == 0 || vendorLib.isEmpty())
        return "libfbclient.so.2";
    return NomeBibliotecaDriver(vendorLib);
}

const DbxDriver &CarregaDriver(const QString &libraryName, const QString &getDriverFunc,
                               const QString &vendorLib) {
    static QHash<QString, const DbxDriver *> carregados;
    const QString chave = libraryName + '\n' + getDriverFunc;
    const DbxDriver *driver = carregados.value(chave);
    if (!driver) {
        const QString arquivo = NomeBibliotecaDriver(libraryName);
        const QString caminho = ProcuraBiblioteca(arquivo);
        // With RTLD_NOW, an unresolved symbol fails here and not at a later call. The handle is
        // never closed, so the cached table stays valid for the whole process.
        void *modulo = dlopen(QFile::encodeName(caminho).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!modulo)
            throw EDatabaseError(QString("Não foi possível carregar a biblioteca do driver %1 "
                                         "(%2): %3")
                                     .arg(libraryName, arquivo, QString::fromLocal8Bit(dlerror())));
        auto funcao =
            reinterpret_cast<DbxFuncaoDriver>(dlsym(modulo, getDriverFunc.toLatin1().constData()));
        if (!funcao)
            throw EDatabaseError(QString("A biblioteca do driver %1 não tem o ponto de entrada %2.")
                                     .arg(libraryName, getDriverFunc));
        driver = funcao();
        if (!driver || driver->versaoTabela != DBX_VERSAO_TABELA)
            throw EDatabaseError(
                QString("A biblioteca do driver %1 não é compatível com este programa.")
                    .arg(libraryName));
        // The driver is cached only after every check passes, so a failed load is tried again on
        // the next call.
        carregados.insert(chave, driver);
    }
    DbxErro erro{};
    const QString cliente = NomeBibliotecaCliente(vendorLib);
    // This runs even for a cached driver. erro starts zeroed, so a driver that fills nothing
    // leaves an empty text in the message.
    if (driver->carregaCliente(QFile::encodeName(ProcuraBiblioteca(cliente)).constData(), &erro) !=
        0)
        throw EDatabaseError(QString("Não foi possível carregar a biblioteca cliente do Firebird "
                                     "%1 (%2): %3")
                                 .arg(vendorLib, cliente, QString::fromUtf8(erro.texto)));
    return *driver;
}

} // namespace korva
