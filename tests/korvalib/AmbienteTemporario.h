#pragma once

#include <QByteArray>

namespace korva::teste {

// Sets an environment variable for the life of the object and restores it afterwards.
class AmbienteTemporario {
public:
    AmbienteTemporario(const char *nome, const QByteArray &valor);
    ~AmbienteTemporario();
    AmbienteTemporario(const AmbienteTemporario &) = delete;
    AmbienteTemporario &operator=(const AmbienteTemporario &) = delete;

private:
    const char *nome;
    bool existia;
    QByteArray anterior;
};

} // namespace korva::teste
