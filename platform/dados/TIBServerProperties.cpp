/*
 * Reads a Firebird server's version through the driver's services call. setActive only sets a flag
 * and clears the cached version when turned off. FetchVersionInfo requires that flag and the
 * Version option, then calls the driver with ServerName and the account from Params and fills
 * VersionInfo.
 */
#include "platform/dados/TIBServerProperties.h"

#include "platform/dados/CarregaDriver.h"
#include "platform/dados/EDatabaseError.h"
#include "platform/dados/SessaoBanco.h"
#include "platform/dados/TSQLConnection.h"

namespace korva {

void TIBServerProperties::setActive(bool ativar) {
    // Turning off forgets the version read, so VersionInfo shows empty values until the next
    // fetch.
    ativo = ativar;
    if (!ativar)
        versao = TVersionInfo();
}

void TIBServerProperties::FetchVersionInfo() {
    if (!ativo)
        throw EDatabaseError("O serviço do servidor Firebird não está ativo.");
    // Without the Version option nothing is read and the earlier values stay.
    if (!(Options & Version))
        return;
    const DbxDriver &driver = CarregaDriver("dbxfb.dll", "getSQLDriverINTERBASE", "fbclient.dll");
    const QByteArray servidor = ServerName.toLocal8Bit();
    const QByteArray usuario = Params.Values("user_name").toUtf8();
    QByteArray senha = Params.Values("password").toUtf8();
    // A fresh connection object serves only to supply the configured connect time-out.
    TSQLConnection referencia; // for the configured connect time-out
    const DbxParametrosConexao parametros{
        servidor.constData(),         usuario.constData(), senha.constData(), "", "", 3,
        referencia.TempoLimiteConexao};
    DbxVersaoServidor lida{};
    DbxErro erro{};
    const int resultado = driver.versaoServidor(&parametros, &lida, &erro);
    // The password copy is zeroed as soon as the call returns, before any error is raised.
    senha.fill('\0');
    if (resultado != 0)
        LevantaErroDbx(erro, QString());
    versao.ServerVersion = QString::fromLatin1(lida.versao);
    versao.ServerImplementation = QString::fromLatin1(lida.implementacao);
    versao.ServiceVersion = lida.versaoServico;
}

} // namespace korva
