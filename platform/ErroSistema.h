#pragma once

#include <QString>

namespace korva {

// The reason of a system error number in Portuguese, for messages the user reads: "sem espaço
// em disco", "permissão negada", ... Numbers without a text of their own read "erro do sistema
// <número>", never the system's English text.
QString MotivoErroSistema(int codigo);

// The text "Não foi possível <operacao> <caminho>: <motivo>." of a failed system call.
QString MensagemErroSistema(const QString &operacao, const QString &caminho, int codigo);

// Raises Erro "Não foi possível <operacao> <caminho>: <motivo>." The path is the text the user
// knows (a Windows path such as D:\KORVA\TONDERA\antigo.zip), never the host path behind it.
[[noreturn]] void LevantaErroSistema(const QString &operacao, const QString &caminho, int codigo);

} // namespace korva
