#pragma once

#include "platform/Aplicacao.h"

namespace korva {

// Shows a numbered message in the message dialog (TFrmMensagem), modally through the
// application object, and answers the code of what ended it. The application objects with
// windows show numbered messages with it.
int MostraJanelaMensagem(const MensagemNumerada &mensagem);

} // namespace korva
