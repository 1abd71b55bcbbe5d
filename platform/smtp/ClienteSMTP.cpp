#include "platform/smtp/ClienteSMTP.h"

#include "platform/ErroSistema.h"
#include "platform/smtp/TransferenciaCurl.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korva {

namespace {

constexpr int kEsperaConexao = 30; // seconds
constexpr int kEsperaMaxima = 60;  // seconds
// Data that stops moving for this long is waiting on the server.
constexpr qint64 kParadoMs = 500;

struct LiberaCurl {
    void operator()(CURL *c) const { curl_easy_cleanup(c); }
    void operator()(curl_mime *m) const { curl_mime_free(m); }
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};
using Curl = std::unique_ptr<CURL, LiberaCurl>;
using Mime = std::unique_ptr<curl_mime, LiberaCurl>;

// A list of texts for libcurl, owning its nodes.
class ListaCurl {
public:
    void adiciona(const QByteArray &texto) {
        curl_slist *nova = curl_slist_append(lista.get(), texto.constData());
        if (!nova)
            throw std::bad_alloc();
        lista.release();
        lista.reset(nova);
    }
    curl_slist *get() const { return lista.get(); }
    // Hands the list over to a new owner.
    curl_slist *solta() { return lista.release(); }

private:
    std::unique_ptr<curl_slist, LiberaCurl> lista;
};

// What the handle of a send points to, kept alive as long as the handle.
struct RecursosEnvio {
    Mime mime;
    ListaCurl envelope;
    ListaCurl cabecalhos;
    QByteArray url, usuario, senha, remetente, ca;
    ~RecursosEnvio() { senha.fill('\0'); }
};

enum class Etapa { Conexao, Seguranca, Login, Mensagem, Confirmacao };

QString TextoEtapa(Etapa etapa, const QString &servidor) {
    switch (etapa) {
    case Etapa::Conexao:
        return QStringLiteral("Conectando ao servidor SMTP %1...").arg(servidor);
    case Etapa::Seguranca:
        return QStringLiteral("Estabelecendo conexão segura...");
    case Etapa::Login:
        return QStringLiteral("Autenticando...");
    case Etapa::Mensagem:
        return QStringLiteral("Enviando a mensagem...");
    default:
        return QStringLiteral("Aguardando a resposta do servidor...");
    }
}

// What the caller hears of a send, followed on its own thread from what the transfer reports.
struct Andamento {
    const EventosEnvio *eventos = nullptr;
    qint64 total = 0;
    QString servidor;
    bool iniciado = false;
    Etapa etapa = Etapa::Conexao;
    qint64 ultimoEnviado = 0;
    QElapsedTimer parado;

    void muda(Etapa nova) {
        if (nova == etapa)
            return;
        etapa = nova;
        if (eventos->etapa)
            eventos->etapa(TextoEtapa(etapa, servidor));
    }

    // The commands the client sends mark the steps of the exchange.
    void comando(const QByteArray &nome) {
        if (nome == "STARTTLS")
            muda(Etapa::Seguranca);
        else if (nome == "AUTH")
            muda(Etapa::Login);
        else if (nome == "MAIL")
            muda(Etapa::Mensagem);
    }

    void progresso(qint64 enviados) {
        if (enviados > 0 && !iniciado) {
            iniciado = true;
            parado.start();
            if (eventos->inicio)
                eventos->inicio(total);
        }
        if (!iniciado)
            return;
        if (enviados != ultimoEnviado) {
            ultimoEnviado = enviados;
            parado.restart();
            if (eventos->progresso)
                eventos->progresso(qMin(enviados, total));
            if (etapa == Etapa::Confirmacao)
                muda(Etapa::Mensagem);
        } else if (parado.hasExpired(kParadoMs)) {
            // Data that stops moving is waiting on the server.
            muda(Etapa::Confirmacao);
        }
    }
};

QString MotivoFalha(const ResultadoTransferencia &resultado) {
    switch (resultado.fim) {
    case FimTransferencia::Prazo:
        return QStringLiteral("o prazo do envio terminou");
    case FimTransferencia::Cancelada:
        return QStringLiteral("envio cancelado");
    default:
        break;
    }
    QString motivo = QString::fromUtf8(curl_easy_strerror(resultado.codigo));
    if (!resultado.detalhe.isEmpty())
        motivo += QStringLiteral(" (%1)").arg(resultado.detalhe);
    return motivo;
}

void Inicializa() {
    static std::once_flag feito;
    std::call_once(feito, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void ConfereEndereco(const QString &endereco) {
    if (!EnderecoSeguro(endereco))
        throw ErroSMTP(QStringLiteral("Endereço de e-mail inválido: \"%1\".").arg(endereco), 0);
}

// Every attachment is a readable file before anything is sent; answers the sum of their sizes.
qint64 ConfereAnexos(const QStringList &anexos) {
    qint64 soma = 0;
    for (const QString &caminho : anexos) {
        const QString nome = QFileInfo(caminho).fileName();
        if (!NomeAnexoSeguro(nome))
            throw ErroSMTP(QStringLiteral("O nome do anexo \"%1\" contém caracteres de controle.")
                               .arg(QString(nome).replace(
                                   QRegularExpression(QStringLiteral("[\\x00-\\x1f\\x7f-\\x9f]")),
                                   QStringLiteral("?"))),
                           0);
        const int fd = ::open(QFile::encodeName(caminho).constData(), O_RDONLY | O_CLOEXEC);
        struct stat dados {};
        const bool aberto = fd >= 0 && ::fstat(fd, &dados) == 0;
        const int codigo = errno;
        if (fd >= 0)
            ::close(fd);
        if (!aberto || !S_ISREG(dados.st_mode))
            throw ErroSMTP(QStringLiteral("Não foi possível ler o anexo \"%1\": %2.")
                               .arg(caminho, aberto ? QStringLiteral("não é um arquivo")
                                                    : MotivoErroSistema(codigo)),
                           0);
        soma += dados.st_size;
    }
    return soma;
}

// What goes out after DATA, near enough for a progress bar: headers, the body and the
// attachments in base64 with their line ends.
qint64 TamanhoEsperado(const QByteArray &corpo, qint64 anexos, qsizetype partes) {
    return 1024 + corpo.size() * 11 / 10 + anexos * 4 / 3 * 78 / 76 + partes * 256;
}

Mime MontaMime(CURL *curl, const QByteArray &corpo, const QStringList &anexos) {
    Mime mime(curl_mime_init(curl));
    curl_mimepart *texto = curl_mime_addpart(mime.get());
    curl_mime_data(texto, corpo.constData(), size_t(corpo.size()));
    curl_mime_type(texto, "text/plain; charset=UTF-8");
    curl_mime_encoder(texto, "quoted-printable");
    for (const QString &caminho : anexos) {
        curl_mimepart *parte = curl_mime_addpart(mime.get());
        const CURLcode codigo = curl_mime_filedata(parte, QFile::encodeName(caminho).constData());
        if (codigo != CURLE_OK)
            throw ErroSMTP(QStringLiteral("Não foi possível ler o anexo \"%1\": %2.")
                               .arg(caminho, QString::fromUtf8(curl_easy_strerror(codigo))),
                           codigo);
        // The file's name goes out in our own header, RFC 2231 encoded, not as libcurl quotes it.
        curl_mime_filename(parte, nullptr);
        ListaCurl disposicao;
        for (const QByteArray &linha : DisposicaoAnexo(QFileInfo(caminho).fileName()))
            disposicao.adiciona(linha);
        curl_mime_headers(parte, disposicao.solta(), 1);
        curl_mime_type(parte, "application/octet-stream");
        curl_mime_encoder(parte, "base64");
    }
    return mime;
}

} // namespace

int EsperaSMTP() {
    bool numero = false;
    const int valor = qEnvironmentVariableIntValue("KORVA_SMTP_ESPERA", &numero);
    return numero && valor > 0 ? qMin(valor, kEsperaMaxima) : kEsperaMaxima;
}

ErroSMTP::ErroSMTP(const QString &mensagem, int codigoCurl) : Erro(mensagem), codigo(codigoCurl) {}

EnderecoServidor EnderecoDoServidor(const QString &servidor) {
    EnderecoServidor endereco;
    QString texto = servidor.trimmed();
    QString porta;
    if (texto.startsWith('[')) {
        const qsizetype fecha = texto.indexOf(']');
        if (fecha > 0) {
            if (texto.mid(fecha + 1).startsWith(':'))
                porta = texto.mid(fecha + 2);
            texto = texto.mid(1, fecha - 1);
        }
    } else if (texto.count(':') == 1) {
        porta = texto.section(':', 1);
        texto = texto.section(':', 0, 0);
    }
    endereco.host = texto;
    bool numero = false;
    const int valor = porta.toInt(&numero);
    if (numero && valor > 0 && valor < 65536)
        endereco.porta = valor;
    return endereco;
}

bool ContaSMTP::Completa() const {
    return !servidor.isEmpty() && !usuario.isEmpty() && !senha.isEmpty();
}

void ContaSMTP::EsqueceSenha() {
    // A shared copy would be detached, not overwritten: only the one buffer of this holder is.
    if (senha.isDetached())
        std::fill(senha.begin(), senha.end(), QChar(u'\0'));
    senha = QString();
}

void EnviaEmail(const ContaSMTP &conta, const MensagemEmail &mensagem, const EventosEnvio &eventos,
                QDeadlineTimer prazo) {
    Inicializa();
    const EnderecoServidor servidor = EnderecoDoServidor(conta.servidor);
    if (servidor.host.isEmpty() ||
        servidor.host.contains(QRegularExpression(QStringLiteral("[\\s/@]"))))
        throw ErroSMTP(QStringLiteral("Servidor SMTP inválido: \"%1\".").arg(conta.servidor), 0);
    ConfereEndereco(mensagem.remetente);
    ListaCurl envelope;
    for (const QStringList *lista : {&mensagem.destinatarios, &mensagem.copiaOculta})
        for (const QString &e : *lista) {
            ConfereEndereco(e);
            envelope.adiciona('<' + e.toUtf8() + '>');
        }
    if (mensagem.destinatarios.isEmpty())
        throw ErroSMTP(QStringLiteral("A mensagem não tem destinatário."), 0);
    const qint64 anexos = ConfereAnexos(mensagem.anexos);

    Curl curl(curl_easy_init());
    if (!curl)
        throw std::bad_alloc();
    CURL *c = curl.get();
    const QString nomeServidor = QStringLiteral("%1:%2").arg(servidor.host).arg(servidor.porta);
    const QByteArray host =
        servidor.host.contains(':') ? '[' + servidor.host.toUtf8() + ']' : servidor.host.toUtf8();
    auto recursos = std::make_shared<RecursosEnvio>();
    recursos->url = "smtp://" + host + ':' + QByteArray::number(servidor.porta);
    recursos->usuario = conta.usuario.toUtf8();
    recursos->senha = conta.senha.toUtf8();
    recursos->remetente = '<' + mensagem.remetente.toUtf8() + '>';
    recursos->ca = qgetenv("KORVA_SMTP_CA");
    recursos->envelope = std::move(envelope);
    for (const QByteArray &linha : CabecalhosEmail(mensagem, QDateTime::currentDateTime()))
        recursos->cabecalhos.adiciona(linha);
    const QByteArray corpo = CorpoEmail(mensagem.corpo);
    recursos->mime = MontaMime(c, corpo, mensagem.anexos);
    Andamento andamento;
    andamento.eventos = &eventos;
    andamento.total = TamanhoEsperado(corpo, anexos, mensagem.anexos.size() + 1);
    andamento.servidor = nomeServidor;
    const long espera = EsperaSMTP();
    if (prazo.hasExpired())
        throw ErroSMTP(
            QStringLiteral("Falha no envio pelo servidor SMTP %1: o prazo do envio terminou.")
                .arg(nomeServidor),
            CURLE_OPERATION_TIMEDOUT);

    curl_easy_setopt(c, CURLOPT_URL, recursos->url.constData());
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    if (!recursos->ca.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, recursos->ca.constData());
    curl_easy_setopt(c, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
    curl_easy_setopt(c, CURLOPT_USERNAME, recursos->usuario.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, recursos->senha.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, recursos->remetente.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recursos->envelope.get());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, recursos->cabecalhos.get());
    curl_easy_setopt(c, CURLOPT_MIMEPOST, recursos->mime.get());
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, qMin<long>(espera, kEsperaConexao));
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, espera);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, espera);
    if (!prazo.isForever())
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(qMax<qint64>(1, prazo.remainingTime())));

    if (eventos.etapa)
        eventos.etapa(TextoEtapa(Etapa::Conexao, nomeServidor));

    TransferenciaCurl transferencia(curl.release(), std::move(recursos));
    TransferenciaCurl::Observador observador;
    observador.comando = [&](const QByteArray &nome) { andamento.comando(nome); };
    observador.progresso = [&](qint64 enviados) { andamento.progresso(enviados); };
    observador.cancelado = eventos.cancelado;
    const ResultadoTransferencia resultado = transferencia.executa(observador, prazo);
    if (eventos.fim)
        eventos.fim();
    if (!resultado.ok())
        throw ErroSMTP(QStringLiteral("Falha no envio pelo servidor SMTP %1: %2.")
                           .arg(nomeServidor, MotivoFalha(resultado)),
                       resultado.fim == FimTransferencia::Cancelada ? CURLE_ABORTED_BY_CALLBACK
                       : resultado.fim == FimTransferencia::Prazo   ? CURLE_OPERATION_TIMEDOUT
                                                                    : resultado.codigo);
}

} // namespace korva
