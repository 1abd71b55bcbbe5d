#pragma once

#include "platform/Caminho.h"

#include <QByteArrayView>
#include <QString>

namespace korva {

// Program resources: files embedded into the program by the build (korva_embute_recursos in
// CMake), found by name, such as "ARQ_ZIP_ANTIGO".

// Registers an embedded resource; the build's generated code calls it at start-up.
bool RegistraRecurso(const char *nome, const char *inicio, const char *fim);

// The bytes of a resource; raises Erro when the program holds no resource of that name.
QByteArrayView Recurso(const QString &nome);

// Writes a resource byte for byte to a host file, replacing any file there, through a fresh
// file renamed over the name (GravaArquivo): a link at the name is replaced, never written
// through. Raises Erro naming the file as the user knows it with a
// Portuguese reason when the file cannot be written; nothing is left written in part.
void GravaRecurso(const QString &nome, const CaminhoLocal &caminho);

} // namespace korva
