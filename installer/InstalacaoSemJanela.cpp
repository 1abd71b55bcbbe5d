#include "InstalacaoSemJanela.h"

#include "Aplicacao.h"
#include "Informacao.h"
#include "PassosInstalacao.h"
#include "RegistroInstalador.h"

namespace {

// Without windows there are no labels: the steps' own log lines tell the progress.
class SemRotulos : public AcompanhamentoPassos {
public:
    void MostraAcao(const QString &) override {}
    void MostraPasta(const QString &) override {}
};

} // namespace

CodigoSaida InstalaSemJanela(const EscolhasInstalacao &escolhas) {
    const SelecaoSistema &selecao = escolhas.selecao;
    SemRotulos rotulos;
    QString pastaSistema;
    if (!CriaPastasDoSistema(selecao, rotulos, pastaSistema))
        return csPastaNaoCriada;
    try {
        // As on the wizard's first pass, the connection page's fields are still empty here.
        if (!DescompactaArquivosDoSistema(pastaSistema, selecao, QString(), QString(), rotulos))
            return csFalhaDescompactacao;
    } catch (const korva::Erro &erro) {
        qCCritical(korvaInstalador).noquote() << erro.mensagem();
        return csFalhaDescompactacao;
    }
    if (selecao.firebird == fb15) {
        korva::Application().MessageBox("Instalação concluída com sucesso.",
                                        korva::TituloPrograma, korva::MB_OK);
        return csInstalado;
    }
    return csInstalado;
}
