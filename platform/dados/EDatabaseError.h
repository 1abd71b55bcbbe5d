#pragma once

#include "Erro.h"

// The one error the database layer raises: its message is the server's own text (or the
// layer's, for a driver that cannot be loaded), never a password.
class EDatabaseError : public korva::Erro {
public:
    explicit EDatabaseError(const QString &mensagem, int codigoSql = 0);
    int codigoSql() const { return codigo; }

private:
    int codigo;
};
