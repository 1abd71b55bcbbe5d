#pragma once

#include "Descritor.h"

#include <QByteArray>
#include <QString>

#include <string_view>

namespace korvalib {

// The new content of a host file: written to a temporary file in the target's folder and
// renamed over the target (a link: over the file it points to) by confirma(), keeping the
// permission bits of a target that exists. Removed when its owner goes unconfirmed, so the
// target is never left half written. Raises ErroExecucao when a step fails.
class ArquivoSubstituto {
public:
    explicit ArquivoSubstituto(const QString &caminhoHost);
    ~ArquivoSubstituto();
    ArquivoSubstituto(const ArquivoSubstituto &) = delete;
    ArquivoSubstituto &operator=(const ArquivoSubstituto &) = delete;

    void escreve(std::string_view dados);
    void confirma();

private:
    QString nome;
    QByteArray destino;
    QByteArray temporario;
    Descritor arquivo;
};

} // namespace korvalib
