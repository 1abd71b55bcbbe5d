/*
 * Serves the module page: ListaModulos reads the stored versions, RegistraEscolhaVersao and
 * EscolhaDoModulo compare a chosen row with the newest version of its module, ExtraiModulo builds
 * the module's operations and runs them, and InformaFimExtracao turns the outcome into message
 * boxes.
 */
#include "installer/modulo/InstalacaoBanco.h"

#include "installer/log/LogInstalador.h"
#include "installer/modulo/OperacoesModulo.h"

#include "shared/ui/Informacao.h"

#include "platform/Aplicacao.h"
#include "platform/dados/TClientDataSet.h"

namespace korva::instalador {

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
                         const korva::CaminhoWindows &pastaExtracao, const Modulo &modulo,
                         const std::function<void(const QString &)> &status) {
    const ListaOperacoes operacoes =
        OperacoesModulo(servidor, cdsArquivo, pastaExtracao, modulo, status);
    // The base observer ignores every event; ExecutaOperacoes still adds the process-wide observer
    // when one is defined.
    ObservadorOperacoes semProgresso; // the status texts follow the module's steps
    return ExecutaOperacoesModulo(operacoes, semProgresso);
}

void InformaFimExtracao(const FimExtracao &fim, const korva::CaminhoWindows &pastaExtracao) {
    // When the launcher fails after unpacking, both boxes appear, the failure first; a failure
    // before the archive was written shows neither box here.
    if (!fim.falha.isEmpty() && fim.baixado)
        korva::Application().MessageBox("Falha na descompactação do arquivo\r\n" + fim.falha,
                                        korva::TituloPrograma, korva::MB_OK | korva::MB_ICONERROR);
    if (fim.descompactado)
        korva::Application().MessageBox(
            "Arquivo extraido com sucesso na pasta\r\n" + pastaExtracao.texto(),
            korva::TituloPrograma, korva::MB_OK | korva::MB_ICONINFORMATION);
}

} // namespace korva::instalador
