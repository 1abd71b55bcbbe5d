/*
 * Keeps one installed Aplicacao object for the process and routes message boxes, event errors and
 * long work through it. InstalaAplicacao must run before Application is used, or Application
 * throws. ExecutaEvento turns exceptions from a handler into an error message shown by that
 * object. ExecutaMantendoJanelas runs work on another thread while pumping messages on the calling
 * one.
 */
#include "platform/Aplicacao.h"

#include "platform/Erro.h"

#include <chrono>
#include <future>
#include <stdexcept>

namespace korva {

namespace {
std::unique_ptr<Aplicacao> &Instalada() {
    static std::unique_ptr<Aplicacao> aplicacao;
    return aplicacao;
}
} // namespace

QList<BotaoMensagem> BotoesDoEstilo(unsigned estilo) {
    // Only the low four bits choose the button set; an unknown value gives just OK.
    switch (estilo & 0x0F) {
    case MB_OKCANCEL:
        return {{"OK", IDOK}, {"Cancelar", IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {{"&Anular", IDABORT}, {"&Repetir", IDRETRY}, {"&Ignorar", IDIGNORE}};
    case MB_YESNOCANCEL:
        return {{"&Sim", IDYES}, {"&Não", IDNO}, {"Cancelar", IDCANCEL}};
    case MB_YESNO:
        return {{"&Sim", IDYES}, {"&Não", IDNO}};
    case MB_RETRYCANCEL:
        return {{"&Repetir", IDRETRY}, {"Cancelar", IDCANCEL}};
    default:
        return {{"OK", IDOK}};
    }
}

Aplicacao::~Aplicacao() = default;

Aplicacao &Application() {
    auto &aplicacao = Instalada();
    if (!aplicacao)
        throw std::logic_error("Nenhum objeto de aplicação instalado: o programa deve chamar "
                               "korva::InstalaAplicacao antes da primeira mensagem, pausa ou "
                               "janela modal.");
    return *aplicacao;
}

void InstalaAplicacao(std::unique_ptr<Aplicacao> aplicacao) {
    Instalada() = std::move(aplicacao);
}

bool AplicacaoInstalada() {
    return Instalada() != nullptr;
}

void ExecutaEvento(const std::function<void()> &manipulador) {
    try {
        manipulador();
    } catch (const Erro &erro) {
        Application().MostraErro(erro.mensagem());
    } catch (const std::exception &erro) {
        Application().MostraErro(QString::fromLocal8Bit(erro.what()));
    }
}

void ExecutaMantendoJanelas(const std::function<void()> &trabalho) {
    std::future<void> feito = std::async(std::launch::async, trabalho);
    // Polls every 20 ms so windows keep repainting; without an installed application it just
    // waits, and get() then rethrows any exception from the work.
    while (feito.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        if (AplicacaoInstalada())
            Application().ProcessMessages();
    feito.get();
}

} // namespace korva
