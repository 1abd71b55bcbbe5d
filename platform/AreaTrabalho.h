#pragma once

#include <QString>

namespace korva {

// The current user's desktop folder: XDG_DESKTOP_DIR of $XDG_CONFIG_HOME/user-dirs.dirs, else
// $HOME/Desktop. Never empty.
QString PastaAreaTrabalho();

// Puts a freedesktop launcher <pastaDestino>/<nome>.desktop that starts the host file alvo in
// the host folder pastaTrabalho: Type=Application, run bit set, marked trusted where the
// desktop supports it. An existing launcher of that name (or a link planted there) is replaced
// through a fresh file, never written through. Raises Erro naming the launcher and a Portuguese
// reason when it cannot be written.
void CriaLancador(const QString &pastaDestino, const QString &nome, const QString &alvo,
                  const QString &pastaTrabalho);

} // namespace korva
