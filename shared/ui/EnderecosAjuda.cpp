#include "shared/ui/EnderecosAjuda.h"

#include <QLoggingCategory>
#include <QUrl>

namespace korva {

QString BaseAjudaMensagens() {
    return QString::fromLatin1(SiteAjuda) + "/mensagem";
}

namespace {

Q_LOGGING_CATEGORY(logAjuda, "korva.interface")

bool enderecoWeb(const QString &endereco) {
    const QUrl url(endereco, QUrl::StrictMode);
    const QString esquema = url.scheme();
    return url.isValid() && (esquema == "http" || esquema == "https") && !url.host().isEmpty();
}

QString paginaMensagem(const QString &base, const QString &numero) {
    return base + "/mensagem" + numero + ".htm";
}

} // namespace

QString EnderecoAjudaMensagem(const QString &base, const QString &numero) {
    const QString endereco = paginaMensagem(base, numero);
    if (enderecoWeb(endereco))
        return endereco;
    qCWarning(logAjuda) << "Endereço de ajuda recusado (só http ou https):" << base;
    return paginaMensagem(BaseAjudaMensagens(), numero);
}

QString EnderecoAjudaVariavel(int contexto) {
    return QString::fromLatin1(SiteAjuda) + "/variaveis/variavelc_" + QString::number(contexto) +
           ".htm";
}

} // namespace korva
