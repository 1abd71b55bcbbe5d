/*
 * Records each operation of a run in ResumoExecucao: Inicia starts the clock, Conclui or Falha
 * registers the outcome with its elapsed time, and Desfaz marks a completed operation as undone
 * through the number Conclui kept for it.
 */
#include "installer/operacoes/ObservadorRegistro.h"

#include "installer/log/LogInstalador.h"
#include "installer/registro/ResumoExecucao.h"

#include "platform/Erro.h"

namespace korva::instalador {

void ObservadorRegistro::Inicia(std::size_t, const Operacao &) {
    relogio.start();
}

void ObservadorRegistro::Conclui(std::size_t, const Operacao &operacao) {
    const int numero = ResumoExecucao::RegistraOperacao(
        operacao.Descricao(), ResumoExecucao::kConcluida, relogio.elapsed());
    // Keyed by the operation's address so Desfaz can find its number; a failed operation is never
    // stored here.
    registradas.insert(&operacao, numero);
    QList<ArquivoRegistrado> arquivos;
    for (const korva::CaminhoWindows &caminho : operacao.Gravados())
        try {
            // ResumoConhecido passes any digest taken while writing, so only files without one
            // need reading back.
            arquivos << ResumoArquivo(caminho, operacao.Descricao(),
                                      operacao.ResumoConhecido(caminho));
        } catch (const korva::Erro &erro) {
            // A file gone right after it was written is left out of the record, and said so.
            qCWarning(korvaInstalador).noquote() << erro.mensagem();
        }
    ResumoExecucao::RegistraEfeito(numero, arquivos, operacao.ModuloExtraido(), operacao.Alterou());
}

void ObservadorRegistro::Falha(std::size_t, const Operacao &operacao, const QString &motivo) {
    ResumoExecucao::RegistraOperacao(operacao.Descricao(), ResumoExecucao::kFalhou,
                                     relogio.elapsed(), motivo);
}

void ObservadorRegistro::Desfaz(const Operacao &operacao) {
    if (const auto numero = registradas.find(&operacao); numero != registradas.end())
        ResumoExecucao::Desfeita(*numero);
}

void RegistraExecucoes() {
    // The static keeps the observer alive for the rest of the process after the pointer is handed
    // over.
    static std::unique_ptr<ObservadorRegistro> observador;
    observador = std::make_unique<ObservadorRegistro>();
    DefineObservadorExecucao(observador.get());
}

} // namespace korva::instalador
