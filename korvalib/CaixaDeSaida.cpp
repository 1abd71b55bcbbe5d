#include "korvalib/CaixaDeSaida.h"

#include "platform/Erro.h"
#include "platform/GravaArquivo.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QUuid>

namespace korvalib {

namespace {

Q_LOGGING_CATEGORY(lcCaixa, "korva.lib")

const QString kExtensao = QStringLiteral(".json");

QJsonArray Lista(const QStringList &textos) {
    return QJsonArray::fromStringList(textos);
}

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

void CaixaDeSaida::guarda(const korva::MensagemEmail &mensagem) {
    if (!QDir().mkpath(pasta) ||
        !QFile::setPermissions(pasta, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        throw korva::Erro(
            QStringLiteral("Não foi possível criar a caixa de saída \"%1\".").arg(pasta));
    const QDateTime agora = QDateTime::currentDateTimeUtc();
    const QJsonObject relatorio{
        {QStringLiteral("guardado"), agora.toString(Qt::ISODateWithMs)},
        {QStringLiteral("destinatarios"), Lista(mensagem.destinatarios)},
        {QStringLiteral("copiaOculta"), Lista(mensagem.copiaOculta)},
        {QStringLiteral("assunto"), mensagem.assunto},
        {QStringLiteral("corpo"), Lista(mensagem.corpo)},
    };
    // Names sort in the order the reports were kept: a number one above the newest kept one,
    // then a random part so that two programs keeping a report at once never share a name.
    const QStringList existentes = arquivos();
    const qint64 numero =
        existentes.isEmpty()
            ? 1
            : QFileInfo(existentes.last()).fileName().section('-', 0, 0).toLongLong() + 1;
    const QString nome = QStringLiteral("%1-%2%3")
                             .arg(numero, 12, 10, QChar('0'))
                             .arg(QUuid::createUuid().toString(QUuid::Id128).left(8), kExtensao);
    const QString arquivo = QDir(pasta).filePath(nome);
    korva::GravaArquivo(korva::CaminhoLocal(arquivo),
                        QJsonDocument(relatorio).toJson(QJsonDocument::Compact), 0600);
    qCInfo(lcCaixa).noquote() << QStringLiteral("Relatório guardado na caixa de saída:") << arquivo;
    respeitaLimites(arquivo);
}

QStringList CaixaDeSaida::arquivos() const {
    QStringList nomes;
    const QDir dir(pasta);
    // Only the box's own files: a link planted in it is neither read nor removed through.
    for (const QString &nome : dir.entryList({QStringLiteral("*") + kExtensao},
                                             QDir::Files | QDir::NoSymLinks, QDir::Name))
        nomes << dir.filePath(nome);
    return nomes;
}

void CaixaDeSaida::respeitaLimites(const QString &novo) {
    QStringList nomes = arquivos();
    qint64 bytes = 0;
    for (const QString &nome : nomes)
        bytes += QFileInfo(nome).size();
    while (nomes.size() > 1 && (nomes.size() > limites.relatorios || bytes > limites.bytes)) {
        const QString antigo = nomes.takeFirst();
        if (antigo == novo) {
            nomes.append(antigo);
            continue;
        }
        bytes -= QFileInfo(antigo).size();
        QFile::remove(antigo);
        qCWarning(lcCaixa).noquote()
            << QStringLiteral("Caixa de saída cheia: o relatório mais antigo foi descartado:")
            << antigo;
    }
}

QList<RelatorioPendente> CaixaDeSaida::pendentes() const {
    QList<RelatorioPendente> relatorios;
    for (const QString &nome : arquivos()) {
        QFile arquivo(nome);
        QJsonParseError erro{};
        const QJsonDocument documento = arquivo.open(QIODevice::ReadOnly)
                                            ? QJsonDocument::fromJson(arquivo.readAll(), &erro)
                                            : QJsonDocument();
        if (!documento.isObject()) {
            qCWarning(lcCaixa).noquote()
                << QStringLiteral("Relatório ilegível na caixa de saída:") << nome;
            continue;
        }
        const QJsonObject objeto = documento.object();
        RelatorioPendente relatorio;
        relatorio.arquivo = nome;
        relatorio.mensagem.destinatarios = Textos(objeto.value(QStringLiteral("destinatarios")));
        relatorio.mensagem.copiaOculta = Textos(objeto.value(QStringLiteral("copiaOculta")));
        relatorio.mensagem.assunto = objeto.value(QStringLiteral("assunto")).toString();
        relatorio.mensagem.corpo = Textos(objeto.value(QStringLiteral("corpo")));
        relatorios << relatorio;
    }
    return relatorios;
}

void CaixaDeSaida::remove(const RelatorioPendente &relatorio) {
    QFile::remove(relatorio.arquivo);
}

} // namespace korvalib
