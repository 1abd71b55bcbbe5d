#pragma once

#include "installer/escolhas/CodigosSaida.h"
#include "installer/escolhas/LinhaComando.h"

#include <QStringList>

namespace korva::instalador {

// The answers of a run: those of the answer file (--respostas) with the options of the command
// line put over them; the launchers' user (--usuario-atalhos) is taken too. Raises
// ErroRespostas, also for a malformed drive table (KORVA_UNIDADES) or a user who cannot be,
// and for a result file (--resumo-json) that could not be written: all before any step.
RespostasInstalacao RespostasDaExecucao(const LinhaComando &linha);

// Starts the install log of a run (echoed on standard error when asked); the database
// administrator's password is registered as a text that never reaches it.
void IniciaLog(bool ecoNaSaidaDeErros);

// The run's own outputs from its command line: the mode its result names, where the result
// goes (--resumo-json) and the log's file (--log).
void DefineSaidas(const LinhaComando &linha);

// The first log line of a run: the program, its version, the mode and the answers.
void RegistraInicio(const QString &modo, const RespostasInstalacao &respostas);

// The end of a run: the installation's record when the run changed something, the run's result
// (--resumo-json), the last line logged (the installation complete, or the failure with its
// exit code and meaning, and where the install log is); then the log is closed. Answers the
// code.
CodigoSaida EncerraExecucao(CodigoSaida codigo);

// KORVA_INSTALL without any window (--help, --version, --silencioso, --verifica): the silent
// application object, the log echoed on standard error, the installation of the resolved
// choices or their preflight check. Answers the exit code; help and version go to standard
// output.
int ExecutaSemJanela(const QStringList &argumentos);

} // namespace korva::instalador
