#pragma once

#include <QString>

namespace korva {

// Our online help site; every built-in help address starts here.
inline constexpr char SiteAjuda[] = "https://ajuda.korva.com.br";

// The built-in base of the message pages: the site's "/mensagem" folder.
QString BaseAjudaMensagens();
// The page of one message: base + "/mensagem" + number + ".htm".
QString EnderecoAjudaMensagem(const QString &base, const QString &numero);
// The page of an input field's help number: site + "/variaveis/variavelc_" + number + ".htm".
QString EnderecoAjudaVariavel(int contexto);

} // namespace korva
