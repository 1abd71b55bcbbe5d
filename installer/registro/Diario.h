#pragma once

#include "installer/escolhas/CodigosSaida.h"

#include "platform/Caminho.h"
#include "platform/CaminhoInterno.h"
#include "platform/Descritor.h"
#include "platform/Erro.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace korva::instalador {

// What the next run does with an operation a kill interrupted: finishes it, undoes it, or keeps
// what it did.
enum class AposInterrupcao { Termina, Desfaz, Mantem };

// The system folder's journal cannot be taken, so the run can change nothing and ends with
// Codigo(): it cannot be opened, locked or written (a folder the user may not write, a
// read-only or full disk, a link in the journal's place), CodigoSaida::PastaSemGravacao; a link on
// the way to the system folder, or a journal the run may not trust that asks for files to be
// undone, CodigoSaida::CaminhoNaoConfiavel.
class ErroDiario : public korva::Erro {
public:
    explicit ErroDiario(const QString &mensagem, CodigoSaida codigo = CodigoSaida::PastaSemGravacao)
        : Erro(mensagem), codigo(codigo) {}
    CodigoSaida Codigo() const { return codigo; }

private:
    CodigoSaida codigo;
};

// Another run holds the system folder's journal: CodigoSaida::EmExecucao.
class ErroEmExecucao : public ErroDiario {
public:
    explicit ErroEmExecucao(const QString &mensagem)
        : ErroDiario(mensagem, CodigoSaida::EmExecucao) {}
};

// The journal of a run, <system folder>\KORVA_INSTALACAO.diario: before each operation performs,
// what undoes it after a kill is appended and flushed to the disk (the operation and whether a
// failure undoes it, each new file and each replaced one, by its path inside its folder); then
// "done". The run holds an exclusive lock on the system folder itself (reached from the drive's
// root without links, held open) for its whole length, so the lock outlives the journal's and
// the record's files; a run that ends well removes the journal. A run that opens it and finds
// the journal of a killed run first undoes that run's unfinished operations (and the performed
// ones that a failure undoes), logging each; every run that opens it removes the fresh file a
// killed writer of the installation's record left. A journal that is not a regular file, not
// the running user's or root's, or writable by others is never replayed: it is put aside as
// KORVA_INSTALACAO.diario.nao-confiavel and logged, and the run goes on only when it asked for
// nothing to be undone.
class Diario {
public:
    // How long a second run waits for the lock before it gives up.
    static constexpr int kEsperaTravaMs = 3000;

    // Locks the journal of the system folder, undoes what a killed run
    // left, and becomes the journal the operations note into. Raises ErroEmExecucao when
    // another run keeps the lock, ErroDiario when the journal cannot be written.
    static std::unique_ptr<Diario> Abre(const korva::CaminhoWindows &pastaSistema);
    // Removes the journal and releases the lock.
    ~Diario();
    // Removes the journal's file at once, the lock kept till the end of the run: for a run that
    // removes the system folder itself (an uninstall), which must find it empty.
    void RemoveArquivo();
    // The system folder, held open by the lock's holder.
    const korva::PastaAberta &Pasta() const { return pasta; }
    Diario(const Diario &) = delete;
    Diario &operator=(const Diario &) = delete;

    // What a run that writes nothing (a check) finds of the journal of a system folder, without
    // waiting and without creating it: none or an empty one, one another run holds, one that
    // a killed run left (the next run that writes undoes that run first), one the next run
    // puts aside untrusted (NaoConfiavel), or a system folder the next run refuses
    // (Recusada: a link on its way, an untrusted journal asking for an undo). The reason of the
    // last two in motivo.
    enum class Estado { Livre, EmExecucao, Interrompido, NaoConfiavel, Recusada };
    static Estado Consulta(const korva::CaminhoWindows &pastaSistema, QString *motivo = nullptr);
    // Why Abre would raise ErroDiario with CodigoSaida::PastaSemGravacao (its message), found
    // without writing anything: the journal is a link, or the user may not write it or the folder
    // that would hold it. Nothing when it can be written, or when the system folder does not exist
    // yet.
    static std::optional<QString> FalhaAoAbrir(const korva::CaminhoWindows &pastaSistema);

    // The journal of the run in progress; nothing before one was opened.
    static Diario *Atual();
    // The journal of a system folder.
    static korva::CaminhoWindows Caminho(const korva::CaminhoWindows &pastaSistema);

    const korva::CaminhoWindows &PastaSistema() const { return pastaSistema; }

    // The runner's marks: an operation starts, completes, a list of operations ended (its
    // operations are then never undone after a kill).
    void IniciaOperacao(const QString &descricao, AposInterrupcao destino);
    void ConcluiOperacao();
    void EncerraLista();
    // An operation is about to write, replace or delete files, each with the path its previous
    // copy will be kept at, or an empty path when it does not exist yet: one flush for all of
    // them. A file outside the system folder, the program's folder and the launchers'
    // desktop is not noted (logged): no run undoes it.
    void Arquivos(const QList<QPair<korva::CaminhoLocal, korva::CaminhoLocal>> &arquivos);

private:
    Diario(korva::CaminhoWindows pastaSistema, korva::PastaAberta pasta, korva::Descritor arquivo);
    void Anota(const QList<QByteArray> &linhas);

    korva::CaminhoWindows pastaSistema;
    korva::PastaAberta pasta;
    korva::Descritor descritor;
};

// Gives a file the previous copy kept of it back: the copy renamed over the name.
// A copy that is still a second name of the file itself (nothing had replaced it yet) is just
// removed, as renaming one name of a file over another leaves both. 0, or the errno.
int DevolveCopia(const korva::CaminhoLocal &copia, const korva::CaminhoLocal &arquivo);

// The user-facing text of a refused second run.
QString MensagemEmExecucao(const korva::CaminhoWindows &pastaSistema);

// Raises ErroDiario (CodigoSaida::CaminhoNaoConfiavel) when a link lies on the way from the drive's
// root to the system folder, made or not yet, naming the Windows path that holds it: no folder of
// the tree is made, and no run acts, through it.
void RecusaLinkAtePastaSistema(const korva::CaminhoWindows &pastaSistema);

} // namespace korva::instalador
