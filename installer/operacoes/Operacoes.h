#pragma once

#include "installer/registro/RegistroInstalacao.h"

#include <QString>

#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace korva::instalador {

// One step of an installation as an object: it performs itself, undoes what it changed, and
// checks without writing anything whether it would succeed. Paths are Windows path texts.
class Operacao {
public:
    virtual ~Operacao();

    // What the step does, naming the Windows paths it touches: a line of the log.
    virtual QString Descricao() const = 0;
    // Performs the step; raises korva::Erro with the detail when it fails, having changed
    // nothing that desfaz could not undo.
    virtual void executa() = 0;
    // Undoes what executa changed (a replaced file gets its previous bytes and mode back).
    // Called after executa completed, or, when a failure undoes this step, after executa
    // failed (what it changed before it failed); raises korva::Erro when it cannot.
    virtual void desfaz() = 0;
    // Why executa would fail (permissions, free space, names), found without writing anything;
    // nothing when it would succeed as far as can be told beforehand.
    virtual std::optional<QString> verifica() const = 0;
    // Whether a later failure of the run undoes this step. The steps of the system tree and of
    // the runtime files stay after a failure, as the wizard always left them.
    virtual bool DesfazNaFalha() const { return false; }
    // Whether the run after a kill in the middle of this step finishes it rather than undoing
    // it: the deletion of an archive the installer itself wrote, which no run leaves behind.
    virtual bool TerminaAposInterrupcao() const { return false; }
    // The files executa wrote or replaced, once it completed: what the installation's record
    // lists.
    virtual QList<korva::CaminhoWindows> Gravados() const { return {}; }
    // The size and digest of one of those files, when executa took them while it wrote the
    // file: the record then needs no second read of it.
    virtual std::optional<ArquivoRegistrado> ResumoConhecido(const korva::CaminhoWindows &) const {
        return std::nullopt;
    }
    // The module executa extracted, once it completed: what the record lists of it.
    virtual std::optional<ModuloRegistrado> ModuloExtraido() const { return std::nullopt; }
    // Whether executa changed anything besides the files it lists in Gravados() (whose change
    // the run judges by comparing them with the record), once it completed: a folder made.
    virtual bool Alterou() const { return false; }
};

using ListaOperacoes = std::vector<std::unique_ptr<Operacao>>;

// What a run reports as it goes: the progress window, the log, standard error.
class ObservadorOperacoes {
public:
    virtual ~ObservadorOperacoes();
    virtual void Inicia(std::size_t indice, const Operacao &operacao);
    virtual void Conclui(std::size_t indice, const Operacao &operacao);
    virtual void Falha(std::size_t indice, const Operacao &operacao, const QString &motivo);
    virtual void Desfaz(const Operacao &operacao);
};

struct ResultadoOperacoes {
    bool completo = true;
    std::size_t executadas = 0; // operations performed before the failure (all, when complete)
    QString falha;              // the failure's detail
    std::exception_ptr erro;    // the failure itself, for a caller that passes it on
};

// Passes every report on to each of several observers, in their order.
class ObservadoresOperacoes : public ObservadorOperacoes {
public:
    explicit ObservadoresOperacoes(std::vector<ObservadorOperacoes *> observadores);
    void Inicia(std::size_t indice, const Operacao &operacao) override;
    void Conclui(std::size_t indice, const Operacao &operacao) override;
    void Falha(std::size_t indice, const Operacao &operacao, const QString &motivo) override;
    void Desfaz(const Operacao &operacao) override;

private:
    std::vector<ObservadorOperacoes *> observadores;
};

// The observer that every run of operations reports to besides its own (the run's record, its
// result for scripts); none unless set. Cleared with nullptr.
void DefineObservadorExecucao(ObservadorOperacoes *observador);

// Performs the list in order. On the first failure the failed operation and the performed ones
// whose rule says so are undone, newest first (a failure to undo is logged and the others still
// run), and the run stops. Every step, failure and undo is logged with its description. With the
// run's journal open (Diario), each operation is noted there before it performs and once it
// completed, and the list's end is noted last.
ResultadoOperacoes ExecutaOperacoes(const ListaOperacoes &operacoes,
                                    ObservadorOperacoes &observador);

// Each operation's check, in order, without writing anything: the description and the reason
// of every one that would fail.
QStringList VerificaOperacoes(const ListaOperacoes &operacoes);

} // namespace korva::instalador
