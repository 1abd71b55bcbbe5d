#pragma once

#include "installer/escolhas/CodigosSaida.h"
#include "installer/escolhas/EscolhasInstalacao.h"

namespace korva::instalador {

// An installation without any window: the wizard's steps in the wizard's order for the
// choices (folders, runtime archives, and with the 2.5 client the connection files, the
// connection and the modules), with the same files; every step, message and file written is a
// log line. Every module asked for is tried, also after one failed. Answers the exit code of
// the first step that fails, CodigoSaida::Instalado when none does.
CodigoSaida InstalaSemJanela(const EscolhasInstalacao &escolhas);

} // namespace korva::instalador
