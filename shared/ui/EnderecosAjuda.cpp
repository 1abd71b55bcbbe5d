#include "shared/ui/EnderecosAjuda.h"

#include <QLoggingCategory>
#include <QUrl>

namespace korva {

QString BaseAjudaMensagens() {
    return QString::fromLatin1(SiteAjuda) + "/mensagem";
}

namespace {

Q_LOGGING_CATEGORY(logAjuda, "korva.interface")

bool EnderecoWeb(const QString &endereco) {
    const QUrl url(endereco, QUrl::StrictMode);
    const QString esquema = url.scheme();
    return url.isValid() && (esquema == "http" || esquema == "https") && !url.host().isEmpty();
}

QString PaginaMensagem(const QString &base, const QString &numero) {
    return base + "/mensagem" + numero + ".htm";
}

} // namespace

QString EnderecoAjudaMensagem(const QString &base, const QString &numero) {
    const QString endereco = PaginaMensagem(base, numero);
    if (EnderecoWeb(endereco))
        return endereco;
    qCWarning(logAjuda) << "Endereço de ajuda recusado (só http ou https):" << base;
    return PaginaMensagem(BaseAjudaMensagens(), numero);
}

QString EnderecoAjudaVariavel(int contexto) {
    return QString::fromLatin1(SiteAjuda) + "/variaveis/variavelc_" + QString::number(contexto) +
           ".htm";
}

} // namespace korva
