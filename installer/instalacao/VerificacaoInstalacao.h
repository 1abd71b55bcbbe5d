#pragma once

#include "installer/escolhas/CodigosSaida.h"
#include "installer/escolhas/EscolhasInstalacao.h"

namespace korva::instalador {

// --verifica: whether the installation of the choices would complete, found without writing
// anything anywhere in the drive tree. The files the system folder's record lists are set
// against the disk first: each one missing or changed is logged and listed in the result
// (arquivos_divergentes), for a repair would write it again; that alone fails nothing. Each
// operation of the list the installation would build is checked (the system folders: names,
// permissions), then the free space against what the run would write (each runtime archive and the
// files it declares, each module's archive) and, with the 2.5 client, the database (see
// VerificacaoBanco.h). Every check is a log line and an operation of the run's result ("verificada"
// or "falharia", with the reason); the modules the run would extract join the result with their
// versions. Answers CodigoSaida::Instalado when every check passes, else the code of the earliest
// step that would fail.
CodigoSaida VerificaInstalacao(const EscolhasInstalacao &escolhas);

} // namespace korva::instalador
