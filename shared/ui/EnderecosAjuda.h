#pragma once

#include <QString>

namespace korva {

// Our online help site; every built-in help address starts here.
inline constexpr char SiteAjuda[] = "https://ajuda.korva.com.br";

// The built-in base of the message pages: the site's "/mensagem" folder.
QString BaseAjudaMensagens();
// The page of one message: base + "/mensagem" + number + ".htm". Only a web address (http or
// https, with a host) is answered: any other base (a file, a program's scheme, a malformed
// text) gives the page under the built-in base instead, and the refused base is logged.
QString EnderecoAjudaMensagem(const QString &base, const QString &numero);
// The page of an input field's help number: site + "/variaveis/variavelc_" + number + ".htm".
QString EnderecoAjudaVariavel(int contexto);

} // namespace korva
