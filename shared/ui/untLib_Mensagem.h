#pragma once

#include <QString>
#include <QStringList>

namespace korva {

// The catalogue text of a message number, beginning with a line break (CR LF) so that it
// stands on its own line; empty for a number outside the catalogue.
QString TextoMensagem(int Numero);

// Shows the numbered message dialog modally and answers the code of what ended it:
// 1 OK (also the open-file-location link and the auto-close timer), 2 Cancel, 4 Retry, 6 Yes,
// 7 No, 10 any button while the confirmation box is ticked, 0 no answer at all.
//   Opcoes: button set (0 OK, 1 OK/Cancel, 2 none, 3 Yes/No/Cancel, 4 Yes/No, 5 Retry/Cancel)
//     plus icon (16 error, 32 question, 48 warning, 64 information), as message-box flags.
//   TextoConfirmacao: caption of a confirmation box that must be ticked before OK, Retry or
//     Yes; empty for none.
//   CaminhoArquivo: path that the "Abrir local do arquivo" link opens; empty for no link.
//   TempoEspera: milliseconds after which an OK-only dialog answers by itself; 0 for never.
//   Botoes: custom captions of the two buttons of OK/Cancel and Yes/No (at least two).
//   BotaoPadrao: default button, 0, 256 (second) or 512 (third).
//   MantemCursorPadrao: leave the screen cursor at the arrow, else restore the one before.
//   SQL: SQL text that the dialog's SQL button shows; empty for no button.
// Every numbered message is logged (category korva.mensagens) with the button that answered.
// The message reaches the screen through the application object (Aplicacao::ExibeMensagem):
// one without windows builds no dialog and answers as the dialog's default button would (0
// when the set has none).

int ExibeMensagem(int Numero, const QString &Texto, int Opcoes,
                  const QString &TextoConfirmacao = QString(),
                  const QString &CaminhoArquivo = QString(), int TempoEspera = 0,
                  const QStringList &Botoes = QStringList(), int BotaoPadrao = 0,
                  bool MantemCursorPadrao = true, const QString &SQL = QString());

} // namespace korva
