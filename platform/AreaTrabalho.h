#pragma once

#include "platform/Caminho.h"

#include <QString>

#include <optional>

#include <sys/types.h>

namespace korva {

// The desktop folder that receives the launchers: that of the user DefineUsuarioAtalhos named,
// else the current user's, XDG_DESKTOP_DIR of $XDG_CONFIG_HOME/user-dirs.dirs, else
// $HOME/Desktop. Never empty.
CaminhoLocal PastaAreaTrabalho();

// From now on the launchers go to the desktop of the system user named: their XDG_DESKTOP_DIR of
// ~/.config/user-dirs.dirs (read only when neither it nor ~/.config is a link, and it belongs to
// that user or root), else ~/Desktop. A launcher written to that folder belongs to that user;
// the folder, made for them when missing, must be a real folder of theirs, reached through no
// link below their home. An empty name goes back to the current user's desktop. Raises Erro for
// an unknown user, or when the caller is neither root nor that user.
void DefineUsuarioAtalhos(const QString &usuario);

// The desktop folder of the system user with the id, found as DefineUsuarioAtalhos finds it;
// nothing for an id that names no user with an absolute home.
std::optional<CaminhoLocal> PastaAreaTrabalhoDoUsuario(uid_t uid);

// Puts a freedesktop launcher <pastaDestino>/<nome>.desktop that starts the host file alvo in
// the host folder pastaTrabalho: Type=Application, run bit set, marked trusted where the
// desktop supports it. An existing launcher of that name (or a link planted there) is replaced
// through a fresh file, never written through. Raises Erro naming the launcher and a Portuguese
// reason when it cannot be written.
void CriaLancador(const CaminhoLocal &pastaDestino, const QString &nome, const CaminhoLocal &alvo,
                  const CaminhoLocal &pastaTrabalho);

} // namespace korva
