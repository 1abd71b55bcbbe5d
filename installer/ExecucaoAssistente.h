#pragma once

#include <QStringList>

// KORVA_INSTALL with its window: the command line and the answer file checked (a bad one is
// shown in a message box and ends the program), the wizard pre-filled from the answers, the
// confirmed choices recorded to --grava-respostas, the install log. Runs the wizard until its
// window closes and answers the exit code: that of the last step that ended or failed, or
// csCancelado when the window closed before any. Message boxes go through the application
// object installed.
int ExecutaAssistente(const QStringList &argumentos);
