#include "installer/arquivos/ConfiguracaoCliente.h"

#include "installer/database/ufrmDMServer.h"
#include "installer/database/untFirebird.h"
#include "installer/log/LogInstalador.h"

#include "platform/ArquivoIni.h"
#include "platform/Cp1252.h"
#include "platform/Erro.h"
#include "platform/GravaArquivo.h"
#include "platform/Unidades.h"

#include <QFileInfo>

namespace korva::instalador {

namespace {

const QString kSecao = "CLIENTE";
const QString kSecaoCopia = "CLIENTE1";

bool TemQuebraDeLinha(const QString &texto) {
    return texto.contains(u'\r') || texto.contains(u'\n');
}

} // namespace

korva::CaminhoWindows ArquivoConfiguracaoCliente(const korva::CaminhoWindows &pastaSistema) {
    return pastaSistema / "KORVA_CLIENTE.INI";
}

std::optional<ConfiguracaoCliente>
LeConfiguracaoCliente(const korva::CaminhoWindows &pastaSistema) {
    const korva::CaminhoLocal arquivo = korva::NoHost(ArquivoConfiguracaoCliente(pastaSistema));
    if (!QFileInfo::exists(arquivo.texto()))
        return std::nullopt;
    const korva::ArquivoIni ini(arquivo);
    return ConfiguracaoCliente{ini.LeTexto(kSecao, "APELIDO"), ini.LeTexto(kSecao, "SERVIDOR"),
                               ini.LeTexto(kSecao, "BANCO")};
}

void GravaArquivoConfiguracaoCliente(const korva::CaminhoWindows &pastaSistema,
                                     const ConfiguracaoCliente &configuracao) {
    const korva::CaminhoWindows caminho = ArquivoConfiguracaoCliente(pastaSistema);
    const QString &arquivo = caminho.texto();
    for (const QString *texto :
         {&configuracao.apelido, &configuracao.servidor, &configuracao.banco})
        if (TemQuebraDeLinha(*texto))
            throw korva::Erro(QString("O arquivo %1 não foi gravado: os campos da conexão não "
                                      "podem conter quebras de linha.")
                                  .arg(arquivo));
    const korva::CaminhoLocal host = korva::NoHost(caminho);
    const QString login = korva::ArquivoIni(host).LeTexto(kSecao, "NOME_LOGIN");

    // The content a fresh file gets from the eight profile writes, in their order.
    QByteArray conteudo;
    for (const QString &secao : {kSecao, kSecaoCopia}) {
        for (const QString &linha : {'[' + secao + ']', "APELIDO=" + configuracao.apelido,
                                     "SERVIDOR=" + configuracao.servidor,
                                     "BANCO=" + configuracao.banco, "NOME_LOGIN=" + login})
            conteudo += korva::ParaCp1252(linha) + "\r\n";
    }
    // A fresh file renamed over the name: never written through a link planted there.
    korva::GravaArquivo(host, conteudo);
    qCInfo(korvaInstalador).noquote() << "Arquivo gravado:" << arquivo;
}

bool ConectaBancoCliente(TDMServer &modulo, const korva::CaminhoWindows &pastaSistema) {
    if (modulo.LocalConnectionCS.Connected())
        TFirebird::DesconectaBanco(modulo.SQLConnectionServer);
    gv_Database = "CARREGAR";
    const bool conectado = TFirebird::CriaConexao(modulo.SQLConnectionServer, "ISO8859_1", false,
                                                  pastaSistema.texto() + '\\', true);
    if (conectado)
        qCInfo(korvaInstalador).noquote() << "Conectado ao banco de dados:" << gv_Database;
    else
        qCCritical(korvaInstalador).noquote()
            << "Falha na conexão com o banco de dados:" << gv_Database;
    return conectado;
}

} // namespace korva::instalador
