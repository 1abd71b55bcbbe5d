#include "InstalacaoBanco.h"

#include "AreaTrabalho.h"
#include "InventarioPasta.h"
#include "PassosInstalacao.h"
#include "RegistroInstalador.h"
#include "TClientDataSet.h"
#include "Unidades.h"

QList<Modulo> ListaModulos(TDMServer &servidor, bool *lida) {
    TClientDataSet CDSModulos;
    QList<Modulo> modulos;
    *lida = AbreListaModulos(servidor, CDSModulos);
    if (!*lida)
        return modulos;
    for (CDSModulos.First(); !CDSModulos.Eof(); CDSModulos.Next())
        modulos << ModuloAtual(CDSModulos);
    return modulos;
}

void ExtraiModulo(TDMServer &servidor, const QString &pastaExtracao, const Modulo &modulo) {
    ExtracaoModulo extracao(pastaExtracao, modulo);
    TClientDataSet CDSArquivo;
    if (!AbreArquivoModulo(servidor, CDSArquivo, modulo.id))
        throw korva::Erro(QString("O banco de dados não entregou o arquivo do módulo %1.")
                              .arg(modulo.executavel));
    const QString pasta = pastaExtracao.chopped(1);
    const InventarioPasta inventario(korva::CaminhoHost(pasta));
    const QString areaTrabalho = korva::PastaAreaTrabalho();
    const InventarioPasta inventarioAreaTrabalho(areaTrabalho);
    extracao.GravaArquivo(CDSArquivo);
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
