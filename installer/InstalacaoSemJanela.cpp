#include "InstalacaoSemJanela.h"

#include "Aplicacao.h"
#include "Informacao.h"
#include "ConfiguracaoCliente.h"
#include "InstalacaoBanco.h"
#include "PassosInstalacao.h"
#include "RegistroInstalador.h"
#include "ufrmDMServer.h"
#include "untFirebird.h"

#include <QSet>

#include <algorithm>
#include <optional>

namespace {

// Without windows there are no labels: the steps' own log lines tell the progress.
class SemRotulos : public AcompanhamentoPassos {
public:
    void MostraAcao(const QString &) override {}
    void MostraPasta(const QString &) override {}
};

// The connection page's alias: the one given, else the one the page would load from an
// existing KORVA_CLIENTE.INI, else the edition's name.
QString ApelidoDaConexao(const EscolhasInstalacao &escolhas, const QString &pastaSistema) {
    if (escolhas.apelido)
        return *escolhas.apelido;
    const auto existente = LeConfiguracaoCliente(pastaSistema);
    if (existente && !existente->apelido.trimmed().isEmpty())
        return existente->apelido;
    return DadosDaEdicao(escolhas.selecao.edicao).legenda;
}

// The modules asked for, each by the first row of the list that names its program.
std::optional<QList<Modulo>> ModulosEscolhidos(const EscolhasInstalacao &escolhas,
                                               const QList<Modulo> &lista) {
    QList<Modulo> escolhidos;
    QSet<int> vistos;
    if (escolhas.todosModulos) {
        for (const Modulo &m : lista)
            if (!vistos.contains(m.id)) {
                vistos.insert(m.id);
                escolhidos << m;
            }
        return escolhidos;
    }
    for (const QString &programa : escolhas.modulos) {
        const auto achado = std::find_if(lista.cbegin(), lista.cend(), [&](const Modulo &m) {
            return m.executavel.compare(programa, Qt::CaseInsensitive) == 0;
        });
        if (achado == lista.cend()) {
            QStringList disponiveis;
            for (const Modulo &m : lista)
                disponiveis << m.executavel;
            qCCritical(korvaInstalador).noquote()
                << QString("O módulo %1 não está no banco de dados; módulos disponíveis: %2.")
                       .arg(programa, disponiveis.isEmpty() ? "nenhum" : disponiveis.join(", "));
            return std::nullopt;
        }
        escolhidos << *achado;
    }
    return escolhidos;
}

// The connection page (KORVA_CLIENTE.INI written, the connection made) and the module page
// (each module extracted, with the page's messages).
CodigoSaida ConectaEExtraiModulos(const EscolhasInstalacao &escolhas, const QString &pasta) {
    try {
        GravaArquivoConfiguracaoCliente(
            pasta, {ApelidoDaConexao(escolhas, pasta), escolhas.servidor, escolhas.banco});
        qCInfo(korvaInstalador).noquote()
            << "Arquivo gravado:" << ArquivoConfiguracaoCliente(pasta);
    } catch (const korva::Erro &erro) {
        qCCritical(korvaInstalador).noquote() << erro.mensagem();
        return csFalhaConexao;
    }
    gv_Database.clear();
    TDMServer servidor;
    DMServer = &servidor;
    if (!ConectaBancoCliente(servidor, pasta)) {
        qCCritical(korvaInstalador).noquote() << "Falha na conexão com o banco de dados.";
        return csFalhaConexao;
    }
    qCInfo(korvaInstalador).noquote() << "Conectado ao banco de dados:" << gv_Database;
    if (escolhas.modulos.isEmpty() && !escolhas.todosModulos)
        return csInstalado;

    bool lida = false;
    const QList<Modulo> lista = ListaModulos(servidor, &lida);
    const auto escolhidos = lida ? ModulosEscolhidos(escolhas, lista) : std::nullopt;
    if (!escolhidos)
        return csFalhaModulo;
    for (const Modulo &modulo : *escolhidos) {
        try {
            ExtraiModulo(servidor, pasta + '\\', modulo);
        } catch (const korva::Erro &erro) {
            qCCritical(korvaInstalador).noquote() << erro.mensagem();
            korva::Application().MessageBox("Falha na descompactação do arquivo",
                                            korva::TituloPrograma,
                                            korva::MB_OK | korva::MB_ICONERROR);
            return csFalhaModulo;
        }
        korva::Application().MessageBox("Arquivo extraido com sucesso na pasta\r\n" + pasta + '\\',
                                        korva::TituloPrograma,
                                        korva::MB_OK | korva::MB_ICONINFORMATION);
    }
    return csInstalado;
}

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
        korva::Application().MessageBox("Instalação concluída com sucesso.", korva::TituloPrograma,
                                        korva::MB_OK);
        return csInstalado;
    }
    return ConectaEExtraiModulos(escolhas, pastaSistema);
}
