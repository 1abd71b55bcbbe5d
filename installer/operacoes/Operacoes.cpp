/*
 * Runs a list of operations in order, sending every event to the caller's observer and to the
 * process-wide one set by DefineObservadorExecucao, and noting each step in the current Diario
 * when there is one. On the first failure it stops, keeps the reason and the exception, and undoes
 * the operations that ran, the failed one first, skipping those that keep their work.
 */
#include "installer/operacoes/Operacoes.h"

#include "installer/log/LogInstalador.h"
#include "installer/registro/Diario.h"

#include "platform/Erro.h"

#include <QStringList>

namespace korva::instalador {

Operacao::~Operacao() = default;

ObservadorOperacoes::~ObservadorOperacoes() = default;
// Empty default hooks let an observer override only the events it needs.
void ObservadorOperacoes::Inicia(std::size_t, const Operacao &) {}
void ObservadorOperacoes::Conclui(std::size_t, const Operacao &) {}
void ObservadorOperacoes::Falha(std::size_t, const Operacao &, const QString &) {}
void ObservadorOperacoes::Desfaz(const Operacao &) {}

ObservadoresOperacoes::ObservadoresOperacoes(std::vector<ObservadorOperacoes *> observadores)
    : observadores(std::move(observadores)) {}

void ObservadoresOperacoes::Inicia(std::size_t indice, const Operacao &operacao) {
    for (ObservadorOperacoes *o : observadores)
        o->Inicia(indice, operacao);
}

void ObservadoresOperacoes::Conclui(std::size_t indice, const Operacao &operacao) {
    for (ObservadorOperacoes *o : observadores)
        o->Conclui(indice, operacao);
}

void ObservadoresOperacoes::Falha(std::size_t indice, const Operacao &operacao,
                                  const QString &motivo) {
    for (ObservadorOperacoes *o : observadores)
        o->Falha(indice, operacao, motivo);
}

void ObservadoresOperacoes::Desfaz(const Operacao &operacao) {
    for (ObservadorOperacoes *o : observadores)
        o->Desfaz(operacao);
}

namespace {

ObservadorOperacoes *observadorExecucao = nullptr;

// Prefers korva::Erro's own message; any other exception gives its what() read as UTF-8.
QString Motivo(const std::exception &erro) {
    if (const auto *nosso = dynamic_cast<const korva::Erro *>(&erro))
        return nosso->mensagem();
    return QString::fromUtf8(erro.what());
}

void DesfazExecutadas(const ListaOperacoes &operacoes, std::size_t executadas,
                      ObservadorOperacoes &observador) {
    // Counts down from executadas - 1 to 0: with 3 it visits 2, 1, 0; with 0 it does nothing.
    for (std::size_t i = executadas; i-- > 0;) {
        Operacao &operacao = *operacoes[i];
        if (!operacao.DesfazNaFalha())
            continue;
        // An undo that throws is logged and the rest still run; observers are told only of undos
        // that succeeded.
        try {
            operacao.desfaz();
            qCInfo(korvaInstalador).noquote() << "Desfeito:" << operacao.Descricao();
            observador.Desfaz(operacao);
        } catch (const std::exception &erro) {
            qCWarning(korvaInstalador).noquote()
                << "Não foi possível desfazer:" << operacao.Descricao() << "-" << Motivo(erro);
        }
    }
}

} // namespace

void DefineObservadorExecucao(ObservadorOperacoes *observador) {
    observadorExecucao = observador;
}

ResultadoOperacoes ExecutaOperacoes(const ListaOperacoes &operacoes,
                                    ObservadorOperacoes &observadorDado) {
    // The caller's observer hears each event first, then the process-wide one.
    ObservadoresOperacoes observador(observadorExecucao
                                         ? std::vector{&observadorDado, observadorExecucao}
                                         : std::vector{&observadorDado});
    ResultadoOperacoes resultado;
    Diario *diario = Diario::Atual();
    for (std::size_t i = 0; i < operacoes.size(); ++i) {
        Operacao &operacao = *operacoes[i];
        observador.Inicia(i, operacao);
        try {
            if (diario)
                diario->IniciaOperacao(operacao.Descricao(),
                                       operacao.TerminaAposInterrupcao() ? AposInterrupcao::Termina
                                       : operacao.DesfazNaFalha()        ? AposInterrupcao::Desfaz
                                                                         : AposInterrupcao::Mantem);
            operacao.executa();
            if (diario)
                diario->ConcluiOperacao();
        } catch (const std::exception &erro) {
            resultado.completo = false;
            resultado.falha = Motivo(erro);
            resultado.erro = std::current_exception();
            qCCritical(korvaInstalador).noquote()
                << "Falhou:" << operacao.Descricao() << "-" << resultado.falha;
            observador.Falha(i, operacao, resultado.falha);
            // The failed one first: what it changed before it failed.
            DesfazExecutadas(operacoes, resultado.executadas + 1, observador);
            break;
        }
        // Counted only after success, so executadas stays the index of the operation that failed.
        ++resultado.executadas;
        observador.Conclui(i, operacao);
    }
    // The journal's list is closed whether the run completed or stopped on a failure.
    if (diario)
        diario->EncerraLista();
    return resultado;
}

QStringList VerificaOperacoes(const ListaOperacoes &operacoes) {
    QStringList falhas;
    // Asks every operation for its reason without running any, one line "description: reason" for
    // each.
    for (const auto &operacao : operacoes)
        if (const auto motivo = operacao->verifica())
            falhas << operacao->Descricao() + ": " + *motivo;
    return falhas;
}

} // namespace korva::instalador
