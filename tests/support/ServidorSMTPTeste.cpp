#include "tests/support/ServidorSMTPTeste.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace korva::teste {

namespace {

const char *NomeModo(ServidorSMTPTeste::Modo modo) {
    return modo == ServidorSMTPTeste::Modo::StartTls ? "starttls" : "texto";
}

} // namespace

ServidorSMTPTeste::ServidorSMTPTeste(Modo modo, int atrasoTrava)
    : caAnterior(qgetenv("KORVA_SMTP_CA")) {
    QStringList argumentos = {QStringLiteral(KORVA_SCRIPT_SMTP),
                              QStringLiteral("--pasta"),
                              pasta.caminho(),
                              QStringLiteral("--modo"),
                              QString::fromLatin1(NomeModo(modo)),
                              QStringLiteral("--usuario"),
                              QString::fromLatin1(Usuario),
                              QStringLiteral("--senha"),
                              QString::fromLatin1(Senha)};
    if (modo == Modo::Derruba)
        argumentos << QStringLiteral("--derruba");
    if (modo == Modo::Trava)
        argumentos << QStringLiteral("--trava") << QString::number(atrasoTrava);
    processo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    processo.start(QStringLiteral("/usr/bin/python3"), argumentos);
    while (processo.waitForReadyRead(20000)) {
        const QByteArray linha = processo.readLine().trimmed();
        if (linha.startsWith("PORTA ")) {
            numeroPorta = linha.mid(6).toInt();
            break;
        }
    }
    if (numeroPorta == 0) {
        ADD_FAILURE() << "o servidor SMTP de teste não começou: "
                      << processo.errorString().toStdString();
        return;
    }
    if (modo == Modo::StartTls)
        qputenv("KORVA_SMTP_CA", QFile::encodeName(pasta.arquivo("certificado.pem")));
}

ServidorSMTPTeste::~ServidorSMTPTeste() {
    if (caAnterior.isEmpty())
        qunsetenv("KORVA_SMTP_CA");
    else
        qputenv("KORVA_SMTP_CA", caAnterior);
    processo.terminate();
    if (!processo.waitForFinished(10000)) {
        processo.kill();
        processo.waitForFinished(5000);
    }
}

QString ServidorSMTPTeste::endereco() const {
    return QStringLiteral("127.0.0.1:%1").arg(numeroPorta);
}

QList<MensagemRecebida> ServidorSMTPTeste::recebidas() const {
    QList<MensagemRecebida> mensagens;
    const QStringList nomes =
        QDir(pasta.caminho()).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (const QString &nome : nomes) {
        const QJsonObject envelope = QJsonDocument::fromJson(pasta.le(nome)).object();
        MensagemRecebida m;
        m.remetente = envelope.value(QStringLiteral("remetente")).toString();
        for (const QJsonValue &d : envelope.value(QStringLiteral("destinatarios")).toArray())
            m.destinatarios << d.toString();
        m.tls = envelope.value(QStringLiteral("tls")).toBool();
        m.dados = pasta.le(QString(nome).replace(QStringLiteral(".json"), QStringLiteral(".eml")));
        mensagens << m;
    }
    return mensagens;
}

} // namespace korva::teste
