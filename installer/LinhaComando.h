#pragma once

#include "RespostasInstalacao.h"

#include <QString>
#include <QStringList>

// What the command line of KORVA_INSTALL asks for.
struct LinhaComando {
    RespostasInstalacao respostas; // the answers given as options
    bool silencioso = false;       // install without any window
    QString arquivoRespostas;      // --respostas: answers to replay (as given)
    QString arquivoGravaRespostas; // --grava-respostas: where to record this run's answers
    bool ajuda = false;
    bool versao = false;
};

// Reads the arguments (the program name first, as QCoreApplication::arguments() gives them).
// Raises ErroRespostas for an unknown option, an option without its value or given twice, a
// value outside the option's set, an argument that is no option, or options that do not go
// together. The selection rules are not checked here (see EscolhasInstalacao.h).
LinhaComando InterpretaLinhaComando(const QStringList &argumentos);

// The text of --help: every option with its values and default, the exit codes and the log.
QString TextoAjuda();

// True when the arguments ask for no window at all (--silencioso, --help, --version), so the
// program can start without a display. Runs before any application object exists; for a
// command line that does not parse, a plain look for those options decides.
bool PedeSemJanela(int argc, const char *const *argv);
