#include "korvalib/comum/UltimoErro.h"

#include "platform/Cp1252.h"

#include <QLoggingCategory>

#include <exception>

namespace korvalib {

namespace {

Q_LOGGING_CATEGORY(logLib, "korva.lib")

thread_local std::string ultimo;

QString MensagemDaExcecao(std::exception_ptr excecao) {
    try {
        std::rethrow_exception(excecao);
    } catch (const std::bad_alloc &) {
        return QStringLiteral("Memória insuficiente.");
    } catch (const std::exception &erro) {
        return QString::fromUtf8(erro.what());
    } catch (...) {
        return QStringLiteral("Erro desconhecido.");
    }
}

} // namespace

const std::string &UltimoErro() noexcept {
    return ultimo;
}

void RegistraFalha(const char *nome) noexcept {
    try {
        const QString mensagem = MensagemDaExcecao(std::current_exception());
        qCWarning(logLib).noquote() << nome << QStringLiteral("falhou:") << mensagem;
        const QByteArray bytes = korva::ParaCp1252(mensagem);
        ultimo.assign(bytes.constData(), std::size_t(bytes.size()));
    } catch (...) {
        // Without memory for the message, the fixed text still tells the caller it failed.
        ultimo = "Erro";
    }
}

void LimpaUltimoErro() noexcept {
    ultimo.clear();
}

} // namespace korvalib
