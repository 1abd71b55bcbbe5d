#pragma once

#include "platform/GravaArquivo.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <string_view>

#include <sys/stat.h>

namespace korvalib {

// The new content of a host file, with the library's errors. The content goes first to a
// complete copy, the fresh file of the system's one writer (korva::GravadorArquivo); confirma()
// then puts it in place so that an existing target keeps its identity (owner, group, mode, inode
// and so its other hard links; a link: the file it points to):
// - the copy lies beside the target and can take the target's owner, group and mode, and
//   the target has no other name: the copy is renamed over it;
// - otherwise (another owner, other hard links, a folder that takes no new file) the target
//   itself is rewritten from the copy, after room for the new content was reserved.
// A target that exists and is not a regular file (a folder, a device, a pipe) is refused. A
// failure before the target is touched leaves it as it was, and the copy is removed when its
// owner goes unconfirmed. Raises ErroExecucao when a step fails.
class ArquivoSubstituto {
public:
    explicit ArquivoSubstituto(const korva::CaminhoLocal &caminhoHost);

    void escreve(std::string_view dados);
    void confirma();

private:
    bool tomaIdentidade(const struct stat &alvo);
    void reescreveAlvo();

    QString nome;
    QByteArray destino;
    std::optional<korva::GravadorArquivo> copia;
    bool aoLado = false; // the copy lies in the target's folder
    off_t tamanho = 0;   // bytes written to the copy
};

} // namespace korvalib
