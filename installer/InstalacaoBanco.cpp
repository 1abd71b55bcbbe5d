#include "InstalacaoBanco.h"

#include "Aplicacao.h"
#include "AreaTrabalho.h"
#include "Informacao.h"
#include "InventarioPasta.h"
#include "PassosInstalacao.h"
#include "RegistroInstalador.h"
#include "TClientDataSet.h"
#include "Unidades.h"

QList<Modulo> ListaModulos(TDMServer &servidor, bool *lida) {
    TClientDataSet CDSModulos;
    *lida = AbreListaModulos(servidor, CDSModulos);
    return *lida ? ModulosDaLista(CDSModulos) : QList<Modulo>();
}

void RegistraEscolhaVersao(const QList<Modulo> &lista, const Modulo &escolhido) {
    const QString recente = VersaoMaisRecente(lista, escolhido.id);
    if (VersaoAnterior(escolhido.versao, recente))
        qCInfo(korvaInstalador).noquote()
            << QString("Escolhida a versão %1 de %2; a mais recente no banco de dados é %3.")
                   .arg(escolhido.versao, escolhido.executavel, recente);
}

QString EscolhaDoModulo(const QList<Modulo> &lista, const Modulo &escolhido) {
    if (VersaoAnterior(escolhido.versao, VersaoMaisRecente(lista, escolhido.id)))
        return escolhido.executavel + '=' + escolhido.versao;
    return escolhido.executavel;
}

FimExtracao ExtraiModulo(TDMServer &servidor, TClientDataSet &cdsArquivo,
                         const QString &pastaExtracao, const Modulo &modulo,
                         const std::function<void(const QString &)> &status) {
    // The archive's rows hold a read transaction: they go as soon as the extraction ends.
    const struct Libera {
        TClientDataSet &cds;
        ~Libera() { cds.Close(); }
    } libera{cdsArquivo};
    ExtracaoModulo extracao(pastaExtracao, modulo);
    const QString descricao =
        QString("%1 (%2, versão %3)").arg(modulo.nome, modulo.executavel, modulo.versao);
    FimExtracao fim;
    if (!AbreArquivoModulo(servidor, cdsArquivo, modulo)) {
        fim.falha = QString("O banco de dados não entregou o arquivo do módulo %1.").arg(descricao);
        qCCritical(korvaInstalador).noquote() << fim.falha;
        return fim;
    }
    const QString pasta = pastaExtracao.chopped(1);
    const InventarioPasta inventario(korva::CaminhoHost(pasta));
    const QString areaTrabalho = korva::PastaAreaTrabalho();
    const InventarioPasta inventarioAreaTrabalho(areaTrabalho);
    status("Preparando para copiar...");
    extracao.GravaArquivo(cdsArquivo);
    fim.baixado = true;
    qCInfo(korvaInstalador).noquote() << "Arquivo gravado:" << extracao.ArquivoZip();
    extracao.Abre();
    try {
        status("Descompactando arquivo...");
        extracao.Descompacta();
        fim.descompactado = true;
        status("Criando atalho...");
        extracao.CriaAtalho();
    } catch (const std::exception &erro) {
        fim.falha = QString::fromUtf8(erro.what());
    }
    extracao.Fecha();
    if (fim.descompactado)
        extracao.ApagaArquivo();
    RegistraArquivosGravados(inventario, pasta);
    for (const QString &nome : inventarioAreaTrabalho.Gravados())
        qCInfo(korvaInstalador).noquote() << "Atalho gravado:" << areaTrabalho + '/' + nome;
    if (fim.completa())
        qCInfo(korvaInstalador).noquote()
            << QString("Módulo %1 extraído em %2").arg(descricao, pasta);
    else
        qCCritical(korvaInstalador).noquote()
            << QString("Falha ao extrair o módulo %1%2: %3")
                   .arg(descricao, fim.descompactado ? " (arquivos descompactados)" : "",
                        fim.falha);
    return fim;
}

void InformaFimExtracao(const FimExtracao &fim, const QString &pastaExtracao) {
    if (!fim.falha.isEmpty() && fim.baixado)
        korva::Application().MessageBox("Falha na descompactação do arquivo\r\n" + fim.falha,
                                        korva::TituloPrograma, korva::MB_OK | korva::MB_ICONERROR);
    if (fim.descompactado)
        korva::Application().MessageBox("Arquivo extraido com sucesso na pasta\r\n" + pastaExtracao,
                                        korva::TituloPrograma,
                                        korva::MB_OK | korva::MB_ICONINFORMATION);
}
