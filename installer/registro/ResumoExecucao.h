#pragma once

#include "installer/escolhas/CodigosSaida.h"
#include "installer/escolhas/RespostasInstalacao.h"
#include "installer/registro/RegistroInstalacao.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace korva::instalador {

// A module whose installed version a maintenance run changed.
struct ModuloAlterado {
    QString programa;
    QString versao;
    QString versaoAnterior;
    bool operator==(const ModuloAlterado &) const = default;
};

// What a run of KORVA_INSTALL did, gathered as it goes, for the two things written at its end:
// the installation's record (<system folder>\KORVA_INSTALACAO.json, merged into the one already
// there, only when something changed) and the run's result for scripts (--resumo-json, one JSON
// object, docs/esquemas/resumo.schema.json describes it). One run at a time per process.
namespace ResumoExecucao {

// How an operation of the run ended, as the result names it.
inline const QString kConcluida = "concluida";
inline const QString kFalhou = "falhou";
inline const QString kDesfeita = "desfeita";
inline const QString kVerificada = "verificada";
inline const QString kFalharia = "falharia";

// A new run of a mode ("instalacao", "verificacao", "atualizacao", "reparo", "desinstalacao"):
// nothing of an earlier run in the same process is kept.
void Inicia(const QString &modo);

// The run's choices, complete or as far as they were confirmed (the wizard confirms them page
// by page). The selection in them names the system folder that receives the record.
void DefineEscolhas(const RespostasInstalacao &escolhas);

// An operation that ended (or was checked, or failed); answers its number in the run.
int RegistraOperacao(const QString &descricao, const QString &resultado, qint64 duracaoMs,
                     const QString &motivo = QString());

// What a completed operation left: the files it wrote, the module it extracted, and whether it
// changed anything at all.
void RegistraEfeito(int operacao, const QList<ArquivoRegistrado> &arquivos,
                    const std::optional<ModuloRegistrado> &modulo, bool alterou);

// A module a run would extract (--verifica): listed with its versions, nothing written.
void RegistraModuloPrevisto(const QString &programa, const QString &versao);

// A recorded file, named as the record stores it, that differs from the disk (--verifica: a
// repair would write it again), with why ("ausente", "alterado", ...).
void RegistraArquivoDivergente(const QString &registrado, const QString &motivo);

// The operation was undone: its files and module leave what the run reports as written.
void Desfeita(int operacao);

// The outcome of a maintenance run (--atualiza, --repara, --desinstala), which keeps the record
// itself: the result lists the files it wrote and the modules it changed, and nothing of the
// run is merged into the record at the end.
void RegistraManutencao(bool alterado, const QList<korva::CaminhoWindows> &gravados,
                        const QList<ModuloAlterado> &modulos);

// The record of the system folder the choices name, with what this run left in that folder
// merged into it, written now when the run changed something there (a record that cannot be
// read is left as it is, logged): an installation calls it after each phase and each module,
// while it holds the folder's journal, so that a run killed or abandoned midway leaves its
// record. The record's earlier state, which the run's result compares with, is the one the
// run found.
void AtualizaRegistro();

// Whether anything of the run changed the workstation so far.
bool Alterado();

// The end of the run: when something changed, the record of the system folder gets this run's
// files and modules (a record that cannot be read is left as it is, logged); then the result
// goes to destino (a path, "-" for standard output; nothing when empty). A failure to write
// either is logged; the exit code stays.
void Encerra(CodigoSaida codigo, const QString &mensagem, const QString &log,
             const korva::CaminhoWindows &destino);

// The run's result as Encerra writes it (UTF-8 JSON, one object).
QByteArray Json(CodigoSaida codigo, const QString &mensagem, const QString &log);

} // namespace ResumoExecucao

} // namespace korva::instalador
