#pragma once

#include "installer/modulo/ExtracaoModulo.h"
#include "installer/operacoes/Operacoes.h"
#include "installer/registro/RegistroInstalacao.h"

#include <QString>

#include <functional>
#include <optional>

namespace korva {
class TClientDataSet;
} // namespace korva

namespace korva::instalador {

class TDMServer;

// How the extraction of one module ended.
struct FimExtracao {
    bool baixado = false;       // the database delivered the archive and it was written
    bool descompactado = false; // its files are in the folder and the archive is deleted
    QString falha;              // why the module is not complete; empty when it is
    std::optional<ModuloRegistrado> modulo; // once unpacked: what the record lists of it
    ResumosConhecidos resumos;              // of files written, taken while written
    bool completa() const { return descompactado && falha.isEmpty(); }
};

// What a failure of one of a module's steps does to the steps before it. An installation keeps
// what a failed module wrote (an unpacking failure keeps the archive and the files unpacked).
// A maintenance run gives the folder back as the module found it, its earlier version included,
// and a kill before the module's list ends undoes the module as well.
enum class FalhaModulo { Mantem, Desfaz };

// The operations that extract the chosen row (module number and version) into the folder (with
// its trailing separator), the same in every mode: the stored archive
// streamed to <program name>.ZIP, unpacked, the archive deleted, the desktop launcher made.
// status receives the progress texts. Every module is its own list. The extraction's
// ModuloExtraido gives the module, the launcher's gives it again with its launcher.
ListaOperacoes OperacoesModulo(TDMServer &servidor, TClientDataSet &cdsArquivo,
                               const korva::CaminhoWindows &pastaExtracao, const Modulo &modulo,
                               std::function<void(const QString &)> status,
                               FalhaModulo falha = FalhaModulo::Mantem);

// What the first `executadas` operations of a module's list (OperacoesModulo, maybe followed
// by others) left: the module once unpacked, the digests taken while its files were written.
FimExtracao ExtracaoFeita(const ListaOperacoes &operacoes, std::size_t executadas);

// Runs the operations of one module (OperacoesModulo) and tells how it ended, logging one
// line with the module's name, program and version, or the failure with its reason. A
// failure other than an archive the database did not deliver, an unpacking or a launcher
// that failed (the archive that cannot be written or opened, a server error) is raised again.
FimExtracao ExecutaOperacoesModulo(const ListaOperacoes &operacoes,
                                   ObservadorOperacoes &observador);

} // namespace korva::instalador
