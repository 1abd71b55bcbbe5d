#pragma once

#include <QString>

class BancoTeste;

// Stores the archive (a host path) in the database as the only version, "1.0", of a new module
// numbered `numero`, streamed from the file.
void GuardaModuloNoBanco(const BancoTeste &banco, int numero, const QString &nome,
                         const QString &programa, const QString &arquivo);
