#pragma once

#include <QByteArrayView>
#include <QString>

#include <sys/types.h>

namespace korva {

// Whole-file writes that never go through a link: the content goes to a fresh temporary file
// beside the target (ArquivoTemporario), which is then renamed over the name. A link planted
// at the name is replaced by the new file; its target, existing or not, is never touched. A
// failure leaves the name as it was. Paths are path texts (Windows paths go through the drive
// table); errors raise Erro naming that text and a Portuguese reason.

// Mode of the new file: -1 keeps the mode of the regular file being replaced, and gives a new
// file 0666 less the umask.
constexpr int kModoMantido = -1;

void GravaArquivo(const QString &caminho, QByteArrayView conteudo, int modo = kModoMantido);

// Who the new file belongs to: given to the fresh file before it takes the name (for another
// user than the writer, only root may).
struct DonoArquivo {
    uid_t usuario;
    gid_t grupo;
};
void GravaArquivo(const QString &caminho, QByteArrayView conteudo, int modo,
                  const DonoArquivo &dono);

// Copies the file origem to destino (a file being replaced keeps its mode, a new one gets the
// mode of origem), streaming it without holding it whole in memory.
void CopiaArquivo(const QString &origem, const QString &destino);

} // namespace korva
