/*
 * Keeps automatic error reports that could not be sent as small JSON files in a folder of the
 * user's, and hands them to one sender at a time. guarda opens the folder, creating it if needed,
 * writes a numbered file and then trims the oldest own files to the bounds. pendentes and
 * iniciaEnvio only open a folder that already exists, and both read the reports through le. A
 * sender's turn starts with a non-waiting exclusive flock on the lock file and puts back any
 * report a sender left reserved. The turn then lives in an Envio that owns the folder and the lock
 * descriptor, and each report is renamed by reserva before it goes out, then removed by enviado or
 * renamed back by devolve.
 */
#include "korvalib/janelas/CaixaDeSaida.h"

#include "korvalib/janelas/PastaDoUsuario.h"

#include "platform/Erro.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QUuid>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvalib {

namespace {

Q_LOGGING_CATEGORY(lcCaixa, "korva.lib")

const QString kExtensao = QStringLiteral(".json");
// A report taken out of the box by a sender carries this after its name.
const QString kReservado = QStringLiteral(".enviando");
// A file larger than this is no report of ours: it is not read.
constexpr qint64 kLeituraMaxima = 16 * 1024 * 1024;

// Turns a JSON array into its items as strings. A value that is not an array gives an empty list,
// and an item that is not a string gives an empty string.
QStringList Textos(const QJsonValue &valor) {
    QStringList textos;
    for (const QJsonValue &item : valor.toArray())
        textos << item.toString();
    return textos;
}

} // namespace

CaixaDeSaida::CaixaDeSaida(const QString &pasta, Limites limites)
    : pasta(pasta), limites(limites) {}

QString CaixaDeSaida::PastaPadrao() {
    QString estado = qEnvironmentVariable("XDG_STATE_HOME");
    if (estado.isEmpty())
        estado = QDir::homePath() + QStringLiteral("/.local/state");
    return estado + QStringLiteral("/korva/caixa-de-saida");
}

QString CaixaDeSaida::ArquivoTrava() {
    return QStringLiteral(".envio");
}

// With cria false, a missing folder yields null quietly, and a folder that PastaDoUsuario refuses
// is logged and yields null. With cria true, the korva::Erro goes on to the caller, so guarda
// fails loudly while readers just see an empty box.
std::unique_ptr<PastaDoUsuario> CaixaDeSaida::abre(bool cria) const {
    if (!cria && !PastaDoUsuario::Existe(pasta))
        return nullptr;
    try {
        return std::make_unique<PastaDoUsuario>(pasta, cria ? PastaDoUsuario::Abertura::Cria
                                                            : PastaDoUsuario::Abertura::Existente);
    } catch (const korva::Erro &erro) {
        if (cria)
            throw;
        qCWarning(lcCaixa).noquote()
            << QStringLiteral("Caixa de saída não usada:") << erro.mensagem();
        return nullptr;
    }
}

void CaixaDeSaida::guarda(const korva::MensagemEmail &mensagem) {
    const std::unique_ptr<PastaDoUsuario> caixa = abre(true);
    const QJsonObject relatorio{
        {QStringLiteral("guardado"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
        {QStringLiteral("assunto"), mensagem.assunto},
        {QStringLiteral("corpo"), QJsonArray::fromStringList(mensagem.corpo)},
    };
    // Names sort in the order the reports were kept: a number one above the newest kept one,
    // then a random part so that two programs keeping a report at once never share a name.
    const QStringList existentes = caixa->arquivos(kExtensao);
    // The number is the part before the first '-' of the last listed name, plus one. After
    // "000000000007-1a2b3c4d.json" comes 8, written as "000000000008-" followed by eight
    // characters of a fresh UUID. A first part that is not a number reads as 0, so the next report
    // gets 1. Padding to 12 digits keeps text order and number order the same.
    const qint64 numero =
        existentes.isEmpty() ? 1 : existentes.last().section('-', 0, 0).toLongLong() + 1;
    const QString nome = QStringLiteral("%1-%2%3")
                             .arg(numero, 12, 10, QChar('0'))
                             .arg(QUuid::createUuid().toString(QUuid::Id128).left(8), kExtensao);
    caixa->grava(nome, QJsonDocument(relatorio).toJson(QJsonDocument::Compact));
    qCInfo(lcCaixa).noquote() << QStringLiteral("Relatório guardado na caixa de saída:")
                              << caixa->arquivo(nome);
    // Trimming runs after the write, so the new report's size counts and its name can be spared.
    respeitaLimites(*caixa, nome);
}

void CaixaDeSaida::respeitaLimites(const PastaDoUsuario &caixa, const QString &novo) {
    // Only the user's own reports count and are dropped; anything else is left alone.
    QStringList nomes;
    qint64 bytes = 0;
    for (const QString &nome : caixa.arquivos(kExtensao))
        if (caixa.ehProprio(nome)) {
            nomes << nome;
            bytes += caixa.tamanho(nome);
        }
    // The loop stops with one name left. Example: with a bound of 50 reports and 52 own files, the
    // new one listed last, the first two are removed. If the new one comes up first, it is moved
    // to the end and the next name is removed instead.
    while (nomes.size() > 1 && (nomes.size() > limites.relatorios || bytes > limites.bytes)) {
        const QString antigo = nomes.takeFirst();
        if (antigo == novo) {
            nomes.append(antigo);
            continue;
        }
        // The size is read before the file is removed, and a negative size counts as zero, so the
        // running total is never raised.
        bytes -= qMax<qint64>(0, caixa.tamanho(antigo));
        caixa.remove(antigo);
        qCWarning(lcCaixa).noquote()
            << QStringLiteral("Caixa de saída cheia: o relatório mais antigo foi descartado:")
            << caixa.arquivo(antigo);
    }
}

QList<RelatorioPendente> CaixaDeSaida::le(const PastaDoUsuario &caixa) const {
    QList<RelatorioPendente> relatorios;
    for (const QString &nome : caixa.arquivos(kExtensao)) {
        QString motivo;
        // leProprio returns nothing for a file it will not read, and it fills motivo with the
        // reason logged below.
        const std::optional<QByteArray> conteudo = caixa.leProprio(nome, kLeituraMaxima, &motivo);
        QJsonParseError erro{};
        const QJsonDocument documento =
            conteudo ? QJsonDocument::fromJson(*conteudo, &erro) : QJsonDocument();
        // Content that was read but is not a JSON object, such as broken JSON or an array, is
        // logged as unreadable and skipped.
        if (conteudo && !documento.isObject())
            motivo = QStringLiteral("ilegível");
        if (!documento.isObject()) {
            qCWarning(lcCaixa).noquote()
                << QStringLiteral("Arquivo da caixa de saída deixado de lado (%1):").arg(motivo)
                << caixa.arquivo(nome);
            continue;
        }
        // Recipients that files of older versions kept are never read.
        const QJsonObject objeto = documento.object();
        RelatorioPendente relatorio;
        relatorio.arquivo = nome;
        // A missing subject or body reads as an empty string or list, so the report is still
        // listed.
        relatorio.mensagem.assunto = objeto.value(QStringLiteral("assunto")).toString();
        relatorio.mensagem.corpo = Textos(objeto.value(QStringLiteral("corpo")));
        relatorios << relatorio;
    }
    return relatorios;
}

QList<RelatorioPendente> CaixaDeSaida::pendentes() const {
    const std::unique_ptr<PastaDoUsuario> caixa = abre(false);
    // Reading never creates the folder. With no folder there, nothing is pending.
    return caixa ? le(*caixa) : QList<RelatorioPendente>();
}

std::unique_ptr<CaixaDeSaida::Envio> CaixaDeSaida::iniciaEnvio() const {
    std::unique_ptr<PastaDoUsuario> caixa = abre(false);
    if (!caixa)
        return nullptr;
    const QByteArray nomeTrava = QFile::encodeName(ArquivoTrava());
    // O_NOFOLLOW refuses a link at the lock's name, O_NONBLOCK keeps a FIFO there from blocking
    // the open, and O_CREAT makes the file on first use with mode 0600.
    const int trava = ::openat(caixa->fd(), nomeTrava.constData(),
                               O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    struct stat dados {};
    // The lock counts only when it is a regular file owned by the effective user. Otherwise it is
    // skipped with a warning and no turn begins.
    const bool propria = trava >= 0 && ::fstat(trava, &dados) == 0 && S_ISREG(dados.st_mode) &&
                         dados.st_uid == ::geteuid();
    // LOCK_NB makes a lock held by another program fail at once instead of waiting. In either
    // failing case, the descriptor is closed before returning null.
    if (!propria || ::flock(trava, LOCK_EX | LOCK_NB) != 0) {
        if (!propria)
            qCWarning(lcCaixa).noquote()
                << QStringLiteral("Trava da caixa de saída deixada de lado:")
                << caixa->arquivo(ArquivoTrava());
        else
            qCInfo(lcCaixa) << "Outro programa envia os relatórios da caixa de saída agora.";
        if (trava >= 0)
            ::close(trava);
        return nullptr;
    }
    // A report still reserved belongs to a sender that ended before it was done with it: the
    // turn is ours now, so it goes back into the box.
    for (const QString &reservado : caixa->arquivos(kExtensao + kReservado))
        if (caixa->ehProprio(reservado))
            caixa->renomeia(reservado, reservado.chopped(kReservado.size()));
    QList<RelatorioPendente> lista = le(*caixa);
    // Envio takes over the lock descriptor, and the lock stays held until the Envio is destroyed.
    return std::unique_ptr<Envio>(new Envio(std::move(caixa), trava, std::move(lista)));
}

CaixaDeSaida::Envio::Envio(std::unique_ptr<PastaDoUsuario> pasta, int trava,
                           QList<RelatorioPendente> lista)
    : pasta(std::move(pasta)), trava(trava), lista(std::move(lista)) {}

CaixaDeSaida::Envio::~Envio() {
    ::close(trava); // releases the lock
}

bool CaixaDeSaida::Envio::reserva(const RelatorioPendente &relatorio) {
    // The renamed file no longer ends in .json, so guarda and le skip it while it is out.
    return pasta->renomeia(relatorio.arquivo, relatorio.arquivo + kReservado);
}

void CaixaDeSaida::Envio::enviado(const RelatorioPendente &relatorio) {
    // A failed removal is only logged. The reserved file stays, and the next sender's turn puts it
    // back into the box.
    if (!pasta->remove(relatorio.arquivo + kReservado))
        qCWarning(lcCaixa).noquote()
            << QStringLiteral("Relatório enviado não pôde sair da caixa de saída:")
            << pasta->arquivo(relatorio.arquivo + kReservado);
}

void CaixaDeSaida::Envio::devolve(const RelatorioPendente &relatorio) {
    // The rename's result is ignored. A report that cannot be put back stays reserved until the
    // next turn restores it.
    pasta->renomeia(relatorio.arquivo + kReservado, relatorio.arquivo);
}

} // namespace korvalib
