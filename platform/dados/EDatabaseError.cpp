#include "EDatabaseError.h"

EDatabaseError::EDatabaseError(const QString &mensagem, int codigoSql)
    : korva::Erro(mensagem), codigo(codigoSql) {}
