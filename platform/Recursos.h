#pragma once

#include <QByteArrayView>
#include <QString>

namespace korva {

// Program resources: files embedded into the program by the build (korva_embute_recursos in
// CMake), found by name, such as "ARQ_ZIP_ANTIGO".

// Registers an embedded resource; the build's generated code calls it at start-up.
bool RegistraRecurso(const char *nome, const char *inicio, const char *fim);

// The bytes of a resource; raises Erro when the program holds no resource of that name.
QByteArrayView Recurso(const QString &nome);

// Writes a resource byte for byte to a host path, replacing any file there. Raises Erro with
// the system's own message when the file cannot be written; a file written in part is removed.
void GravaRecurso(const QString &nome, const QString &caminhoHost);

} // namespace korva
