#include "platform/Erro.h"

namespace korva {

Erro::Erro(const QString &mensagem) : std::runtime_error(mensagem.toStdString()) {}

QString Erro::mensagem() const {
    return QString::fromUtf8(what());
}

} // namespace korva
