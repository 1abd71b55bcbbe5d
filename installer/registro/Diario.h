#pragma once

#include "installer/escolhas/CodigosSaida.h"
#include "platform/Caminho.h"
#include "platform/Erro.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// What the next run does with an operation a kill interrupted: finishes it, undoes it, or keeps
// what it did.
enum class AposInterrupcao { Termina, Desfaz, Mantem };

// The system folder's journal cannot be taken, so the run can change nothing and ends with
// Codigo(): it cannot be opened, locked or written (a folder the user may not write, a
// read-only or full disk, a link in the journal's place), csPastaSemGravacao.
class ErroDiario : public korva::Erro {
public:
    explicit ErroDiario(const QString &mensagem, CodigoSaida codigo = csPastaSemGravacao)
        : Erro(mensagem), codigo(codigo) {}
    CodigoSaida Codigo() const { return codigo; }

private:
    CodigoSaida codigo;
};

// Another run holds the system folder's journal: csEmExecucao.
class ErroEmExecucao : public ErroDiario {
public:
    explicit ErroEmExecucao(const QString &mensagem) : ErroDiario(mensagem, csEmExecucao) {}
};

// The journal of a run, <system folder>\KORVA_INSTALACAO.diario: before each operation performs,
// what undoes it after a kill is appended and flushed to the disk (the operation and whether a
// failure undoes it, each new file, each replaced file's previous copy kept beside it); then
// "done". The run holds an exclusive lock on it for its whole length; a run that ends well
// removes it. A run that opens it and finds the journal of a killed run first undoes that run's
// unfinished operations (and the performed ones that a failure undoes), logging each; every run
// that opens it removes the fresh file a killed writer of the installation's record left.
class Diario {
public:
    // How long a second run waits for the lock before it gives up.
    static constexpr int kEsperaTravaMs = 3000;

    // Locks the journal of the system folder (a Windows path text), undoes what a killed run
    // left, and becomes the journal the operations note into. Raises ErroEmExecucao when
    // another run keeps the lock, ErroDiario when the journal cannot be written.
    static std::unique_ptr<Diario> Abre(const QString &pastaSistema);
    // Removes the journal and releases the lock.
    ~Diario();
    // Removes the journal's file at once, the lock kept till the end of the run: for a run that
    // removes the system folder itself (an uninstall), which must find it empty.
    void RemoveArquivo();
    Diario(const Diario &) = delete;
    Diario &operator=(const Diario &) = delete;

    // What a run that writes nothing (a check) finds of the journal of a system folder, without
    // waiting and without creating it: none or an empty one, one another run holds, or one that
    // a killed run left (the next run that writes undoes that run first).
    enum class Estado { Livre, EmExecucao, Interrompido };
    static Estado Consulta(const QString &pastaSistema);
    // Why Abre would raise ErroDiario with csPastaSemGravacao (its message), found without
    // writing anything: the journal is a link, or the user may not write it or the folder that
    // would hold it. Nothing when it can be written, or when the system folder does not exist
    // yet.
    static std::optional<QString> FalhaAoAbrir(const QString &pastaSistema);

    // The journal of the run in progress; nothing before one was opened.
    static Diario *Atual();
    // Windows path of the journal of a system folder.
    static QString Caminho(const QString &pastaSistema);

    const QString &PastaSistema() const { return pastaSistema; }

    // The runner's marks: an operation starts, completes, a list of operations ended (its
    // operations are then never undone after a kill).
    void IniciaOperacao(const QString &descricao, AposInterrupcao destino);
    void ConcluiOperacao();
    void EncerraLista();
    // An operation is about to write, replace or delete files (host paths), each with the path
    // its previous copy will be kept at, or nothing when it does not exist yet: one flush for
    // all of them.
    void Arquivos(const QList<QPair<QString, QString>> &arquivos);

private:
    Diario(QString pastaSistema, korva::CaminhoLocal arquivo, int descritor);
    void Anota(const QStringList &linhas);

    QString pastaSistema;
    korva::CaminhoLocal arquivo;
    int descritor;
};

// Gives a file (host path) the previous copy kept of it back: the copy renamed over the name.
// A copy that is still a second name of the file itself (nothing had replaced it yet) is just
// removed, as renaming one name of a file over another leaves both. 0, or the errno.
int DevolveCopia(const QString &copia, const QString &host);

// The user-facing text of a refused second run.
QString MensagemEmExecucao(const QString &pastaSistema);
