#include "shared/ui/RegistroMensagens.h"

#include "platform/Aplicacao.h"

namespace korva {

Q_LOGGING_CATEGORY(lcMensagens, "korva.mensagens")

namespace {

QString NomeIcone(unsigned estilo) {
    switch (estilo & 0xF0) {
    case korva::MB_ICONERROR:
        return " (erro)";
    case korva::MB_ICONQUESTION:
        return " (pergunta)";
    case korva::MB_ICONWARNING:
        return " (aviso)";
    case korva::MB_ICONINFORMATION:
        return " (informação)";
    default:
        return QString();
    }
}

} // namespace

void RegistraMensagem(int numero, const QString &titulo, const QString &texto, unsigned estilo,
                      const QString &resposta) {
    const QString cabeca = numero < 0 ? QString("Mensagem") : QString("Mensagem nº %1").arg(numero);
    QString botao = resposta;
    botao.remove('&');
    qCInfo(lcMensagens).noquote() << QString("%1 \"%2\"%3: %4 -> %5")
                                         .arg(cabeca, titulo, NomeIcone(estilo), texto.trimmed(),
                                              botao.isEmpty() ? QString("sem resposta")
                                                              : "resposta " + botao);
}

} // namespace korva
