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

// The signing key cannot be read (file missing or refused, damaged PEM text, wrong pass
// phrase); the message is the one the user is shown: "Não foi possível ler a chave privada.",
// followed by CR and `detalhe` when there is one (why its file could not be read).
class ErroChave : public ErroExecucao {
public:
    explicit ErroChave(const QString &detalhe = {});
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
