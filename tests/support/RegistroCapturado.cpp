#include "tests/support/RegistroCapturado.h"

#include <QLoggingCategory>

namespace korva::teste {

namespace {

QStringList &Capturadas() {
    static QStringList linhas;
    return linhas;
}

void Captura(QtMsgType, const QMessageLogContext &contexto, const QString &texto) {
    Capturadas().append(QString::fromUtf8(contexto.category) + ": " + texto);
}

} // namespace

RegistroCapturado::RegistroCapturado() {
    Capturadas().clear();
    QLoggingCategory::setFilterRules(QStringLiteral("korva.*=true"));
    anterior = qInstallMessageHandler(Captura);
}

RegistroCapturado::~RegistroCapturado() {
    qInstallMessageHandler(anterior);
    QLoggingCategory::setFilterRules(QString());
}

const QStringList &RegistroCapturado::linhas() const {
    return Capturadas();
}

} // namespace korva::teste
