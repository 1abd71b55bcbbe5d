#include "platform/smtp/TransferenciaCurl.h"

#include "platform/Aplicacao.h"

#include <QList>
#include <QLoggingCategory>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

namespace korva {

namespace {

Q_LOGGING_CATEGORY(lcTransferencia, "korva.smtp")

// How often the waiting thread passes the message pump.
constexpr std::chrono::milliseconds kPasso(20);
// Once the transfer is over, how long the farewell (QUIT) may take before it is cut.
constexpr qint64 kDespedidaMs = 1000;
// Once the sockets are shut down, how long the thread may take to notice.
constexpr qint64 kFolgaMs = 2000;

} // namespace

struct TransferenciaCurl::Estado {
    CURL *curl = nullptr;
    std::shared_ptr<void> recursos;
    char detalhe[CURL_ERROR_SIZE] = {};
    std::atomic<qint64> enviados{0};
    std::atomic<bool> parar{false};

    std::mutex trava;
    std::condition_variable mudou;
    // Guarded by `trava`:
    std::vector<curl_socket_t> sockets;
    bool cortada = false;
    QList<QByteArray> comandos;
    std::optional<CURLcode> resultado;
    QString textoDetalhe;
    bool terminada = false;

    // Shuts every socket of the transfer down and refuses new ones: every wait of libcurl on
    // them ends at once, and so does the transfer.
    void corta() {
        parar = true;
        const std::lock_guard<std::mutex> guarda(trava);
        cortada = true;
        for (curl_socket_t s : sockets)
            ::shutdown(s, SHUT_RDWR);
    }

    void trabalha() {
        const CURLcode codigo = curl_easy_perform(curl);
        {
            const std::lock_guard<std::mutex> guarda(trava);
            resultado = codigo;
            textoDetalhe = QString::fromUtf8(detalhe).trimmed();
        }
        mudou.notify_all();
        // Releasing the handle says goodbye to the server (QUIT) and waits for its reply.
        curl_easy_cleanup(curl);
        curl = nullptr;
        recursos.reset();
        {
            const std::lock_guard<std::mutex> guarda(trava);
            terminada = true;
        }
        mudou.notify_all();
    }
};

namespace {

using Estado = TransferenciaCurl::Estado;

curl_socket_t AoAbrirSocket(void *dados, curlsocktype, curl_sockaddr *endereco) {
    auto &estado = *static_cast<Estado *>(dados);
    const std::lock_guard<std::mutex> guarda(estado.trava);
    if (estado.cortada)
        return CURL_SOCKET_BAD;
    const int s = ::socket(endereco->family, endereco->socktype | SOCK_CLOEXEC, endereco->protocol);
    if (s >= 0)
        estado.sockets.push_back(s);
    return s >= 0 ? s : CURL_SOCKET_BAD;
}

int AoFecharSocket(void *dados, curl_socket_t s) {
    auto &estado = *static_cast<Estado *>(dados);
    // Closed under the lock, so that a cut never shuts down a number reused by another file.
    const std::lock_guard<std::mutex> guarda(estado.trava);
    estado.sockets.erase(std::remove(estado.sockets.begin(), estado.sockets.end(), s),
                         estado.sockets.end());
    return ::close(s);
}

int AoProgredir(void *dados, curl_off_t, curl_off_t, curl_off_t, curl_off_t enviados) {
    auto &estado = *static_cast<Estado *>(dados);
    estado.enviados = qint64(enviados);
    return estado.parar ? 1 : 0;
}

// The name of a command the client sent: its first word, when it is one (upper-case letters).
// The login's encoded name and password go out as lines of their own: they are never kept.
QByteArray NomeComando(QByteArrayView linha) {
    qsizetype fim = 0;
    while (fim < linha.size() && linha[fim] >= 'A' && linha[fim] <= 'Z')
        ++fim;
    const bool palavra = fim > 0 && (fim == linha.size() || linha[fim] == ' ' ||
                                     linha[fim] == '\r' || linha[fim] == '\n');
    return palavra ? linha.first(fim).toByteArray() : QByteArray();
}

int AoDepurar(CURL *, curl_infotype tipo, char *dados, size_t tamanho, void *usuario) {
    if (tipo != CURLINFO_HEADER_OUT)
        return 0;
    const QByteArray comando = NomeComando(QByteArrayView(dados, qsizetype(tamanho)));
    if (comando.isEmpty())
        return 0;
    auto &estado = *static_cast<Estado *>(usuario);
    const std::lock_guard<std::mutex> guarda(estado.trava);
    estado.comandos << comando;
    return 0;
}

} // namespace

TransferenciaCurl::TransferenciaCurl(CURL *curl, std::shared_ptr<void> recursos)
    : estado(std::make_shared<Estado>()) {
    estado->curl = curl;
    estado->recursos = std::move(recursos);
    Estado *e = estado.get();
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETFUNCTION, AoAbrirSocket);
    curl_easy_setopt(curl, CURLOPT_OPENSOCKETDATA, e);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, AoFecharSocket);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, e);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, AoProgredir);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, e);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, AoDepurar);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, e);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, e->detalhe);
}

TransferenciaCurl::~TransferenciaCurl() {
    // A transfer never run still owns its handle.
    if (!executada)
        curl_easy_cleanup(estado->curl);
}

ResultadoTransferencia TransferenciaCurl::executa(const Observador &observador,
                                                  QDeadlineTimer prazo) {
    executada = true;
    std::thread fio([e = estado] { e->trabalha(); });
    ResultadoTransferencia resultado;
    std::optional<CURLcode> codigo;
    QDeadlineTimer limite = prazo; // the transfer is cut when it passes
    QDeadlineTimer folga(QDeadlineTimer::Forever);
    bool despedida = false, terminada = false;
    for (;;) {
        QList<QByteArray> comandos;
        {
            std::unique_lock<std::mutex> guarda(estado->trava);
            estado->mudou.wait_for(guarda, kPasso, [&] {
                return estado->terminada || (!despedida && estado->resultado.has_value());
            });
            terminada = estado->terminada;
            codigo = estado->resultado;
            comandos.swap(estado->comandos);
            resultado.detalhe = estado->textoDetalhe;
        }
        for (const QByteArray &comando : comandos)
            if (observador.comando)
                observador.comando(comando);
        if (observador.progresso)
            observador.progresso(estado->enviados);
        if (terminada)
            break;
        if (codigo && !despedida) {
            despedida = true;
            const QDeadlineTimer despedidaMaxima(kDespedidaMs);
            if (despedidaMaxima < limite)
                limite = despedidaMaxima;
        }
        if (folga.isForever()) {
            const bool cancelado = !codigo && observador.cancelado && observador.cancelado();
            if (cancelado || limite.hasExpired()) {
                if (!codigo)
                    resultado.fim =
                        cancelado ? FimTransferencia::Cancelada : FimTransferencia::Prazo;
                estado->corta();
                folga = QDeadlineTimer(kFolgaMs);
            }
        } else if (folga.hasExpired()) {
            break;
        }
        Application().ProcessMessages();
    }
    if (terminada) {
        fio.join();
    } else {
        // libcurl did not notice the cut: the thread keeps what it uses and ends on its own.
        qCWarning(lcTransferencia) << "A transferência não terminou depois de interrompida.";
        fio.detach();
    }
    if (codigo && resultado.fim == FimTransferencia::Concluida)
        resultado.codigo = *codigo;
    else if (codigo && *codigo == CURLE_OK)
        resultado = {FimTransferencia::Concluida, CURLE_OK, QString()}; // done just as it was cut
    else
        resultado.codigo = codigo.value_or(CURLE_OPERATION_TIMEDOUT);
    return resultado;
}

} // namespace korva
