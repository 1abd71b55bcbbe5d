#include "Recursos.h"

#include "Erro.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>

namespace korva {

namespace {
QHash<QString, QByteArrayView> &registro() {
    static QHash<QString, QByteArrayView> recursos;
    return recursos;
}
} // namespace

bool RegistraRecurso(const char *nome, const char *inicio, const char *fim) {
    registro().insert(QString::fromLatin1(nome), QByteArrayView(inicio, fim - inicio));
    return true;
}

QByteArrayView Recurso(const QString &nome) {
    const auto encontrado = registro().constFind(nome);
    if (encontrado == registro().cend())
        throw Erro(QString("Recurso não encontrado: %1.").arg(nome));
    return *encontrado;
}

void GravaRecurso(const QString &nome, const QString &caminhoHost) {
    const QByteArrayView bytes = Recurso(nome);
    QSaveFile arquivo(caminhoHost);
    if (!arquivo.open(QIODevice::WriteOnly))
        throw Erro(QString("Não foi possível criar o arquivo %1: %2.")
                       .arg(caminhoHost, arquivo.errorString()));
    if (arquivo.write(bytes.data(), bytes.size()) != bytes.size() || !arquivo.commit())
        throw Erro(QString("Não foi possível gravar o arquivo %1: %2.")
                       .arg(caminhoHost, arquivo.errorString()));
}

} // namespace korva
