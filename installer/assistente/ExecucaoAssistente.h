#pragma once

#include <QStringList>

namespace korva::instalador {

// KORVA_INSTALL with its window: the command line and the answer file checked (a bad one is
// shown in a message box and ends the program), the wizard pre-filled from the answers, the
// confirmed choices recorded to --grava-respostas, the install log. Runs the wizard until its
// window closes and answers the exit code: each step's latest outcome counts (a later
// success clears an earlier failure); without a failure, CodigoSaida::Instalado once the end was
// reached (the 1.5 client's last message, the module page), else CodigoSaida::Cancelado. Message
// boxes go through the application object installed.
int ExecutaAssistente(const QStringList &argumentos);

} // namespace korva::instalador
