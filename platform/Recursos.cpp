#include "platform/Recursos.h"

#include "platform/Erro.h"
#include "platform/GravaArquivo.h"

#include <QHash>

namespace korva {

namespace {
QHash<QString, QByteArrayView> &RecursosRegistrados() {
    static QHash<QString, QByteArrayView> recursos;
    return recursos;
}
} // namespace

bool RegistraRecurso(const char *nome, const char *inicio, const char *fim) {
    RecursosRegistrados().insert(QString::fromLatin1(nome), QByteArrayView(inicio, fim - inicio));
    return true;
}

QByteArrayView Recurso(const QString &nome) {
    const auto encontrado = RecursosRegistrados().constFind(nome);
    if (encontrado == RecursosRegistrados().cend())
        throw Erro(QString("Recurso não encontrado: %1.").arg(nome));
    return *encontrado;
}

void GravaRecurso(const QString &nome, const CaminhoLocal &caminho) {
    GravaArquivo(caminho, Recurso(nome));
}

} // namespace korva
