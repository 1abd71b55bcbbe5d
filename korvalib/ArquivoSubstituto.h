#pragma once

#include "ArquivoTemporario.h"

#include <QByteArray>
#include <QString>

#include <string_view>

namespace korvalib {

// The new content of a host file, with the library's errors: written to a temporary file in
// the target's folder and renamed over the target (a link: over the file it points to) by
// confirma(), keeping the permission bits of a target that exists. Removed when its owner goes
// unconfirmed, so the target is never left half written. Raises ErroExecucao when a step fails.
class ArquivoSubstituto {
public:
    explicit ArquivoSubstituto(const QString &caminhoHost);

    void escreve(std::string_view dados);
    void confirma();

private:
    QString nome;
    QByteArray destino;
    korva::ArquivoTemporario arquivo;
};

} // namespace korvalib
