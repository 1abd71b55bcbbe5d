#pragma once

#include "platform/Caminho.h"

#include <QString>

namespace korva::instalador {

// The install log, UTF-8 with LF line ends: it is read on this machine, by people and tools.
// Every message of a korva.* logging category becomes one line with its date
// and time, its level and its category; a registered secret never reaches it. Lines are kept
// from the start of the run; once the system folder's LOG folder exists they are written to
// <system folder>\LOG\KORVA_INSTALL.log (appended, never through a link) and every later line
// follows at once. Messages of other categories go on to Qt's own handler.
namespace LogInstalacao {

// Installs the message handler; with ecoNaSaidaDeErros every line also goes to standard error.
// Starts a new run: lines, secrets and file of an earlier run in the same process are dropped.
void Inicia(bool ecoNaSaidaDeErros);
// The LOG folder of the system folder exists: the file is opened there
// and receives every line of the run so far. A new system folder (another edition after
// "Voltar") gets the whole run too. A file that cannot be opened is reported on standard error
// and the lines stay in memory.
void DefinePastaSistema(const korva::CaminhoWindows &pastaSistema);
// The log goes to this file (--log: a Windows path, or a host path) from now on, with every
// line of the run so far, and never to a system folder's LOG. A file that cannot be opened is
// reported on standard error and the lines go where they would have gone.
void DefineArquivo(const korva::CaminhoWindows &arquivo);
// A text that must never be written (a password): replaced by "********" in every line.
void RegistraSegredo(const QString &segredo);
// Where the lines are: the file of DefineArquivo, else the Windows path of the log file; when no
// system folder was reached, the lines are written to a host file of the user's state folder, and
// that path is named.
QString Local();
// Writes what is still only in memory (see Local) and restores Qt's handler.
void Encerra();

} // namespace LogInstalacao

} // namespace korva::instalador
