#pragma once

#include "platform/Erro.h"

#include <QString>

#include <stdexcept>

namespace korvalib {

// The library's runtime error: a failure that an export raises to its caller (a file that
// cannot be read, a key that cannot be loaded). what() holds the message in UTF-8.
class ErroExecucao : public korva::Erro {
public:
    using Erro::Erro;
};

// The signing key cannot be read (file missing, damaged PEM text, wrong pass phrase); the
// message is the one the user is shown.
class ErroChave : public ErroExecucao {
public:
    ErroChave();
};

// A text that is not a valid integer.
class ErroConversao : public std::invalid_argument {
public:
    explicit ErroConversao(const QString &texto);
};

// A value outside the range an operation accepts.
class ErroIntervalo : public std::range_error {
public:
    ErroIntervalo();
};

// The runtime error of a failed file operation: "Não foi possível <acao> o arquivo "<caminho>"",
// followed by the Portuguese reason for the errno value `codigo`.
ErroExecucao ErroArquivo(const QString &acao, const QString &caminho, int codigo);

} // namespace korvalib
