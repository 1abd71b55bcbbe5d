#pragma once

#include "ExtracaoModulo.h"

#include <QList>
#include <QString>

class TDMServer;

// The module list as the module page shows it (one row per stored version). Answers nothing
// when the list could not be read (the server module has shown its message); *lida tells.
QList<Modulo> ListaModulos(TDMServer &servidor, bool *lida);

// Extracts one module into the folder (a Windows path text with its trailing separator) as the
// module page does, without its windows: the stored archive streamed to <program name>.ZIP,
// unpacked, the desktop launcher made, the archive deleted, every file written logged. Raises
// korva::Erro with the detail when the archive is missing or a step fails; the archive stays
// when the unpacking failed.
void ExtraiModulo(TDMServer &servidor, const QString &pastaExtracao, const Modulo &modulo);
