#pragma once

#include "ExtracaoModulo.h"

#include <QList>
#include <QString>

class TDMServer;

// The connection attempt of the connection page, for KORVA_CLIENTE.INI just written in the
// system folder (a Windows path text): the server module's connection closed first when its
// in-process connection reports itself connected, the location to be read again
// ("CARREGAR"), then the connection factory with the Firebird 2.5 settings. A failure has been
// reported by the factory; answers whether the connection is open.
bool ConectaBancoDoSistema(TDMServer &servidor, const QString &pastaSistema);

// The module list as the module page shows it (one row per stored version), through the
// provider "DSPConsulta". Answers nothing when the list could not be read (the server module
// has shown its message).
QList<Modulo> ListaModulos(TDMServer &servidor, bool *lido = nullptr);

// Extracts one module into the folder (a Windows path text with its trailing separator): its
// stored archive (the first row through "DSPConsulta1") streamed to <program name>.ZIP,
// unpacked, the desktop launcher made, the archive deleted, every file written logged. Raises
// korva::Erro with the detail when the archive is missing or a step fails; the archive stays
// when the unpacking failed.
void ExtraiModulo(TDMServer &servidor, const QString &pastaExtracao, const Modulo &modulo);
