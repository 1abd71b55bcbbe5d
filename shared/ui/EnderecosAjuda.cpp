#include "EnderecosAjuda.h"

namespace korva {

QString BaseAjudaMensagens() {
    return QString::fromLatin1(SiteAjuda) + "/mensagem";
}

QString EnderecoAjudaMensagem(const QString &base, const QString &numero) {
    return base + "/mensagem" + numero + ".htm";
}

QString EnderecoAjudaVariavel(int contexto) {
    return QString::fromLatin1(SiteAjuda) + "/variaveis/variavelc_" + QString::number(contexto) +
           ".htm";
}

} // namespace korva
