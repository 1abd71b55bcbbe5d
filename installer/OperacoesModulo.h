#pragma once

#include "installer/ExtracaoModulo.h"
#include "installer/Operacoes.h"

#include <functional>

class TClientDataSet;
class TDMServer;
struct FimExtracao;

// The operations that extract the chosen row (module number and version) into the folder (a
// Windows path text with its trailing separator), the same in every mode: the stored archive
// streamed to <program name>.ZIP, unpacked, the archive deleted, the desktop launcher made.
// status receives the progress texts. None is undone by a later failure: a failed module
// keeps what it wrote (an unpacking failure keeps the archive and the files unpacked), and
// every module is its own list. The extraction's ModuloExtraido gives the module, the
// launcher's gives it again with its launcher.
ListaOperacoes OperacoesModulo(TDMServer &servidor, TClientDataSet &cdsArquivo,
                               const QString &pastaExtracao, const Modulo &modulo,
                               std::function<void(const QString &)> status);

// Runs the operations of one module (OperacoesModulo) and tells how it ended, logging one
// line with the module's name, program and version, or the failure with its reason. A
// failure other than an archive the database did not deliver, an unpacking or a launcher
// that failed (the archive that cannot be written or opened, a server error) is raised again.
FimExtracao ExecutaOperacoesModulo(const ListaOperacoes &operacoes,
                                   ObservadorOperacoes &observador);
