#include "InstalacaoBanco.h"

#include "AreaTrabalho.h"
#include "InventarioPasta.h"
#include "PassosInstalacao.h"
#include "RegistroInstalador.h"
#include "Unidades.h"
#include "ufrmDMServer.h"
#include "untFirebird.h"

namespace {

// The Windows folder of a folder text with its trailing separator.
QString SemSeparadorFinal(const QString &pasta) {
    return pasta.endsWith('\\') || pasta.endsWith('/') ? pasta.chopped(1) : pasta;
}

} // namespace

bool ConectaBancoDoSistema(TDMServer &servidor, const QString &pastaSistema) {
    if (servidor.LocalConnectionCS.Connected())
        TFirebird::DesconectaBanco(servidor.SQLConnectionServer);
    gv_Database = "CARREGAR";
    const bool conectado = TFirebird::CriaConexao(servidor.SQLConnectionServer, "ISO8859_1", false,
                                                  pastaSistema + '\\', true);
    if (conectado)
        qCInfo(korvaInstalador).noquote() << "Conectado ao banco de dados:" << gv_Database;
    else
        qCCritical(korvaInstalador).noquote() << "Falha na conexão com o banco de dados";
    return conectado;
}

QList<Modulo> ListaModulos(TDMServer &servidor, bool *lido) {
    TClientDataSet CDSModulos;
    CDSModulos.RemoteServer = &servidor.LocalConnectionCS;
    CDSModulos.ProviderName = "DSPConsulta";
    CDSModulos.CommandText = ComandoListaModulos();
    QList<Modulo> modulos;
    const bool aberto = servidor.Open_Dataset(CDSModulos);
    if (lido)
        *lido = aberto;
    if (!aberto)
        return modulos;
    for (CDSModulos.First(); !CDSModulos.Eof(); CDSModulos.Next())
        modulos << Modulo{CDSModulos.FieldByName("ID").AsInteger(),
                          CDSModulos.FieldByName("MODULO").AsString(),
                          CDSModulos.FieldByName("EXECUTAVEL").AsString()};
    return modulos;
}

void ExtraiModulo(TDMServer &servidor, const QString &pastaExtracao, const Modulo &modulo) {
    ExtracaoModulo extracao(pastaExtracao, modulo);
    TClientDataSet CDSArquivo;
    CDSArquivo.RemoteServer = &servidor.LocalConnectionCS;
    CDSArquivo.ProviderName = "DSPConsulta1";
    CDSArquivo.CommandText = ComandoArquivoModulo(modulo.id);
    if (!servidor.Open_Dataset(CDSArquivo))
        throw korva::Erro(QString("O arquivo do módulo %1 não pôde ser lido do banco de dados.")
                              .arg(modulo.executavel));
    if (CDSArquivo.IsEmpty())
        throw korva::Erro(
            QString("O banco de dados não tem o arquivo do módulo %1.").arg(modulo.executavel));
    const QString pasta = SemSeparadorFinal(pastaExtracao);
    const InventarioPasta inventario(korva::CaminhoHost(pasta));
    const QString areaTrabalho = korva::PastaAreaTrabalho();
    const InventarioPasta inventarioAreaTrabalho(areaTrabalho);
    CDSArquivo.First();
    CDSArquivo.FieldByName("ARQUIVO").SalvaEmArquivo(korva::CaminhoHost(extracao.ArquivoZip()));
    qCInfo(korvaInstalador).noquote() << "Arquivo gravado:" << extracao.ArquivoZip();
    extracao.Abre();
    extracao.Descompacta();
    extracao.CriaAtalho();
    extracao.Fecha();
    extracao.ApagaArquivo();
    RegistraArquivosGravados(inventario, pasta);
    for (const QString &nome : inventarioAreaTrabalho.Gravados())
        qCInfo(korvaInstalador).noquote() << "Atalho gravado:" << areaTrabalho + '/' + nome;
    qCInfo(korvaInstalador).noquote()
        << QString("Módulo %1 (%2) extraído em %3").arg(modulo.nome, modulo.executavel, pasta);
}
