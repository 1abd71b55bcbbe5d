#pragma once

#include "installer/escolhas/RespostasInstalacao.h"

#include "platform/Caminho.h"

#include <QString>
#include <QStringList>

namespace korva::instalador {

// What the command line of KORVA_INSTALL asks for.
struct LinhaComando {
    RespostasInstalacao respostas;          // the answers given as options
    bool silencioso = false;                // install without any window
    korva::CaminhoWindows arquivoRespostas; // --respostas: answers to replay (as given)
    korva::CaminhoWindows
        arquivoGravaRespostas; // --grava-respostas: where to record this run's answers
    bool ajuda = false;
    bool versao = false;

    // What the run does: an installation (with or without windows), or one of the modes that
    // work on an installed system folder without any window.
    enum class Modo { Instala, Verifica, Atualiza, Repara, Desinstala };
    Modo modo = Modo::Instala;
    korva::CaminhoWindows
        resumoJson; // --resumo-json: where the run's JSON result goes ("-": stdout)
    korva::CaminhoWindows arquivoLog;   // --log: the install log's path instead of <system>\LOG
    bool permiteVersaoAnterior = false; // --permite-versao-anterior (with --atualiza)
    QString usuarioAtalhos;             // --usuario-atalhos: whose desktop receives the launchers

    // True for the modes that never open a window (--verifica, --atualiza, ...).
    bool SemJanela() const { return silencioso || ajuda || versao || modo != Modo::Instala; }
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
// command line that does not parse, a plain look for those options decides, and without a
// display (DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM or -platform) it is reported without a
// window (code 2) instead of Qt aborting for want of one.
bool PedeSemJanela(int argc, const char *const *argv);

} // namespace korva::instalador
