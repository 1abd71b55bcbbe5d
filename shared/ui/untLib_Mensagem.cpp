/*
 * Builds a numbered message from the catalogue text and the caller's text, hands it to the
 * application object for display, then logs it with the answer. The same MensagemNumerada value
 * goes to the display and to the log, so the logged text includes the catalogue line.
 */
#include "shared/ui/untLib_Mensagem.h"

#include "shared/ui/Informacao.h"
#include "shared/ui/OpcoesMensagem.h"
#include "shared/ui/RegistroMensagens.h"

#include "platform/Aplicacao.h"

namespace korva {

using namespace korva;

// Only 114 to 118 are catalogued; any other number adds nothing to the caller's text.
QString TextoMensagem(int Numero) {
    switch (Numero) {
    case 114:
        return "\r\nData inicial não informada ou não é uma data válida.";
    case 115:
        return "\r\nData final não informada ou não é uma data válida.";
    case 116:
        return "\r\nData inicial é maior que a data atual.";
    case 117:
        return "\r\nData final é maior que a data atual.";
    case 118:
        return "\r\nData inicial é maior que a data final.";
    default:
        return QString();
    }
}

namespace {

// The log line of a numbered message: the dialog's caption and image, the answering button.
void Registra(const MensagemNumerada &mensagem, int resposta) {
    const BotoesMensagem botoes = BotoesDaMensagem(mensagem);
    // Answer 10 comes from no single button, so it is logged as "confirmado"; otherwise the first
    // visible button with that answer gives its caption, and an answer that no visible button has
    // logs an empty caption.
    QString botao = resposta == 10 ? QString("confirmado") : QString();
    for (const BotaoOpcao &b : botoes.botoes)
        if (b.visivel() && b.resposta == resposta && botao.isEmpty())
            botao = b.legenda;
    // The icon code is MB_ICONERROR times one more than the icon index, so index 0 gives 16 and
    // index 1 gives 32.
    RegistraMensagem(mensagem.numero, QString::fromLatin1(TituloPrograma), mensagem.texto,
                     unsigned(MB_ICONERROR) * (DecompoeOpcoes(mensagem.opcoes).icone + 1), botao);
}

} // namespace

int ExibeMensagem(int Numero, const QString &Texto, int Opcoes, const QString &TextoConfirmacao,
                  const QString &CaminhoArquivo, int TempoEspera, const QStringList &Botoes,
                  int BotaoPadrao, bool MantemCursorPadrao, const QString &SQL) {
    // The catalogue text comes first, on its own line, and Texto follows it.
    const MensagemNumerada mensagem{Numero,
                                    TextoMensagem(Numero) + Texto,
                                    Opcoes,
                                    TextoConfirmacao,
                                    CaminhoArquivo,
                                    TempoEspera,
                                    Botoes,
                                    BotaoPadrao,
                                    MantemCursorPadrao,
                                    SQL};
    const int resposta = Application().ExibeMensagem(mensagem);
    // Logging happens only after the display returns, with the answer the application object gave.
    Registra(mensagem, resposta);
    return resposta;
}

} // namespace korva
