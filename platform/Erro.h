#pragma once

#include <QString>

#include <stdexcept>

namespace korva {

// Base of the errors the system raises. The message is the user-facing text (UTF-8 inside
// what()); the application's standard error box shows it as it stands.
class Erro : public std::runtime_error {
public:
    explicit Erro(const QString &mensagem);
    QString mensagem() const;
};

} // namespace korva
