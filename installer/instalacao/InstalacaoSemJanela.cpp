#include "installer/instalacao/InstalacaoSemJanela.h"

#include "installer/arquivos/ConfiguracaoCliente.h"
#include "installer/database/ufrmDMServer.h"
#include "installer/database/untFirebird.h"
#include "installer/instalacao/FasesInstalacao.h"
#include "installer/instalacao/PassosInstalacao.h"
#include "installer/log/LogInstalador.h"
#include "installer/modulo/InstalacaoBanco.h"
#include "installer/operacoes/Operacoes.h"

#include "shared/ui/Informacao.h"

#include "platform/Aplicacao.h"
#include "platform/dados/TClientDataSet.h"

#include <optional>

namespace korva::instalador {

namespace {

// Without windows there are no labels: the steps' own log lines tell the progress.
class SemRotulos : public AcompanhamentoPassos {
public:
    void MostraAcao(const QString &) override {}
    void MostraPasta(const QString &) override {}
};

// The connection page's alias: the one given, else the one the page would load from an
// existing KORVA_CLIENTE.INI, else the edition's name.
QString ApelidoDaConexao(const EscolhasInstalacao &escolhas,
                         const korva::CaminhoWindows &pastaSistema) {
    if (escolhas.apelido)
        return *escolhas.apelido;
    const auto existente = LeConfiguracaoCliente(pastaSistema);
    if (existente && !existente->apelido.trimmed().isEmpty())
        return existente->apelido;
    return DadosDaEdicao(escolhas.selecao.edicao).legenda;
}

QString Disponiveis(const QList<Modulo> &lista) {
    QStringList disponiveis;
    for (const Modulo &m : lista)
        disponiveis << m.executavel + '=' + m.versao;
    return disponiveis.isEmpty() ? QString("nenhum") : disponiveis.join(", ");
}

// The row of the list that one --modulo asks for (see ModuloDaLista). A module or version the
// list lacks is logged: nothing.
std::optional<Modulo> ModuloPedido(const QString &pedido, const QList<Modulo> &lista) {
    const std::optional<Modulo> escolhido = ModuloDaLista(pedido, lista);
    if (!escolhido)
        qCCritical(korvaInstalador).noquote()
            << QString("O módulo %1 não está no banco de dados; módulos disponíveis: %2.")
                   .arg(DescricaoPedido(pedido), Disponiveis(lista));
    return escolhido;
}

// The rows the choices ask for, in their order: each module named, or the newest version of
// every module of the list. What the list lacks is a failed step of its own.
QList<Modulo> ModulosEscolhidos(const EscolhasInstalacao &escolhas, const QList<Modulo> &lista,
                                FasesInstalacao &fases) {
    QStringList pedidos = escolhas.modulos;
    if (escolhas.todosModulos) {
        pedidos.clear();
        for (const Modulo &m : lista)
            if (!pedidos.contains(m.executavel, Qt::CaseInsensitive))
                pedidos << m.executavel;
    }
    QList<Modulo> escolhidos;
    for (const QString &pedido : std::as_const(pedidos)) {
        if (const auto modulo = ModuloPedido(pedido, lista))
            escolhidos << *modulo;
        else
            fases.ModuloExtraido(pedido.section('=', 0, 0).trimmed(), false);
    }
    return escolhidos;
}

// The connection page (KORVA_CLIENTE.INI written, the connection made) and the module page
// (every module asked for tried, each with the page's messages).
void ConectaEExtraiModulos(const EscolhasInstalacao &escolhas, FasesInstalacao &fases) {
    const korva::CaminhoWindows pasta = fases.PastaSistema();
    gv_Database.clear();
    TDMServer servidor;
    DMServer = &servidor;
    try {
        ObservadorOperacoes semRotulos; // the operations' own log lines tell the progress
        if (!fases.Conecta(servidor,
                           {ApelidoDaConexao(escolhas, pasta), escolhas.servidor, escolhas.banco},
                           semRotulos))
            return;
    } catch (const korva::Erro &erro) {
        qCCritical(korvaInstalador).noquote() << erro.mensagem();
        return;
    }
    fases.IniciaModulos();
    if (escolhas.modulos.isEmpty() && !escolhas.todosModulos)
        return;

    bool lida = false;
    const QList<Modulo> lista = ListaModulos(servidor, &lida);
    fases.ListaLida(lida);
    if (!lida)
        return;
    TClientDataSet CDSArquivo;
    const korva::CaminhoWindows pastaExtracao(pasta.texto() + '\\');
    for (const Modulo &modulo : ModulosEscolhidos(escolhas, lista, fases)) {
        // As on the module page: an error outside the unpacking is the standard error box.
        FimExtracao fim;
        korva::ExecutaEvento([&] {
            RegistraEscolhaVersao(lista, modulo);
            fim = ExtraiModulo(servidor, CDSArquivo, pastaExtracao, modulo, [](const QString &) {});
        });
        InformaFimExtracao(fim, pastaExtracao);
        fases.ModuloExtraido(modulo.executavel, fim.completa());
    }
}

} // namespace

CodigoSaida InstalaSemJanela(const EscolhasInstalacao &escolhas) {
    FasesInstalacao fases;
    SemRotulos rotulos;
    QString pastaSistema;
    try {
        // As on the wizard's first pass, the connection page's fields are still empty here.
        if (fases.PreparaSistema(escolhas.selecao, QString(), QString(), rotulos, pastaSistema) ==
            FasesInstalacao::Seguinte::Conexao)
            ConectaEExtraiModulos(escolhas, fases);
    } catch (const korva::Erro &erro) {
        qCCritical(korvaInstalador).noquote() << erro.mensagem();
    }
    return fases.Codigo();
}

} // namespace korva::instalador
