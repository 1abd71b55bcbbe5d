#pragma once

#include "installer/operacoes/Operacoes.h"

#include "platform/Caminho.h"

#include <QByteArray>
#include <QSet>

#include <cstdint>
#include <functional>
#include <vector>

namespace korva::instalador {

class InventarioPasta;

// Makes one folder (its parent must exist), as CriaPasta does. Undo removes it again when this
// operation made it and it is empty.
class OpCriaPasta : public Operacao {
public:
    explicit OpCriaPasta(korva::CaminhoWindows pasta);
    QString Descricao() const override;
    void executa() override;
    void desfaz() override;
    std::optional<QString> verifica() const override;
    bool Alterou() const override { return criada; }
    const korva::CaminhoWindows &Pasta() const { return pasta; }

private:
    korva::CaminhoWindows pasta;
    bool criada = false;
};

// The previous state of the files an operation writes or deletes, kept so that the operation
// can be undone, also by the next run after a kill. A replaced or deleted file keeps a second
// name beside it (<file>.korva-anterior): every writer of the system replaces a file through a
// fresh one renamed over the name, so that name keeps the previous bytes, mode and owner. A file
// that did not exist is noted as new. Each is noted in the run's journal before the file changes.
// The kept copies go when the object does.
class CopiasAnteriores {
public:
    CopiasAnteriores() = default;
    ~CopiasAnteriores();
    CopiasAnteriores(const CopiasAnteriores &) = delete;
    CopiasAnteriores &operator=(const CopiasAnteriores &) = delete;

    // Before the files are written, replaced or deleted; a file kept already is not kept again.
    // Raises korva::Erro (naming the file as the user knows it) when a copy cannot be made.
    void Guarda(const QList<korva::CaminhoLocal> &arquivos);
    void Guarda(const korva::CaminhoLocal &arquivo) { Guarda(QList{arquivo}); }
    // Gives every file noted its previous state back, newest first (a new one is removed).
    void Restaura();
    // Whether a file name is the name of a kept copy.
    static bool EhCopia(const QString &nome);

private:
    struct Copia {
        korva::CaminhoLocal arquivo;
        korva::CaminhoLocal copia; // empty: the file did not exist
    };

    std::vector<Copia> copias;
    QSet<QString> guardados; // the host paths of copias
};

// Logs every file that the folder gained or had rewritten since the inventory, by its Windows
// path, and answers those paths; the previous copies that operations keep beside the files they
// replace are not among them.
QList<korva::CaminhoWindows> RegistraArquivosGravados(const InventarioPasta &inventario,
                                                      const korva::CaminhoWindows &pasta);

// An operation on files whose undo gives every file it noted its previous state back.
class OperacaoArquivos : public Operacao {
public:
    void desfaz() override;
    QList<korva::CaminhoWindows> Gravados() const override { return gravados; }
    std::optional<ArquivoRegistrado>
    ResumoConhecido(const korva::CaminhoWindows &caminho) const override;

protected:
    CopiasAnteriores copias;
    QList<korva::CaminhoWindows> gravados; // once performed (host paths outside the drive table)
    ResumosConhecidos resumos;             // of some of them
};

// Writes a whole file through a fresh file renamed over the name (never through a link). Undo
// gives a replaced file its previous bytes, mode and owner back, and removes a new one.
class OpGravaArquivo : public OperacaoArquivos {
public:
    OpGravaArquivo(korva::CaminhoWindows arquivo, QByteArray conteudo, bool desfazNaFalha);
    // The bytes made when the step performs, from what the steps before it did.
    OpGravaArquivo(korva::CaminhoWindows arquivo, std::function<QByteArray()> conteudo,
                   bool desfazNaFalha);
    QString Descricao() const override;
    void executa() override;
    std::optional<QString> verifica() const override;
    bool DesfazNaFalha() const override { return desfazNaFalha; }

private:
    korva::CaminhoWindows arquivo;
    std::optional<QByteArray> conteudo; // nothing until made
    std::function<QByteArray()> faz;
    bool desfazNaFalha;
};

// Deletes a file; one that is not there is no failure, one that cannot be deleted is logged.
// Undo gives it back.
class OpApagaArquivo : public OperacaoArquivos {
public:
    explicit OpApagaArquivo(korva::CaminhoWindows arquivo);
    QString Descricao() const override;
    void executa() override;
    std::optional<QString> verifica() const override;
    bool TerminaAposInterrupcao() const override { return true; }

private:
    korva::CaminhoWindows arquivo;
};

// Unpacks every entry of <pasta>\<arquivoZip> (a name) into the folder, stored
// paths ignored and existing files replaced, as DescompactaArquivo does (with its messages).
// Every file written is logged; the files unpacked are what it wrote. Undo gives the replaced
// files back and removes the new ones.
class OpDescompacta : public OperacaoArquivos {
public:
    // tamanho: what the entries will take, when known before the archive is written (its
    // check compares it with the free space).
    OpDescompacta(korva::CaminhoWindows pasta, QString arquivoZip, std::uint64_t tamanho = 0);
    QString Descricao() const override;
    void executa() override;
    std::optional<QString> verifica() const override;

private:
    korva::CaminhoWindows pasta;
    QString arquivoZip;
    std::uint64_t tamanho;
};

// The files the entries of a ZIP archive become in the folder it is unpacked into, stored paths
// ignored (each shown by its Windows path). Nothing when it cannot be read (the unpacking then
// reports it).
QList<korva::CaminhoLocal> ArquivosDasEntradas(const korva::CaminhoLocal &zip,
                                               const korva::CaminhoWindows &pasta);
// What a ZIP archive held in memory declares: its entries' names and the bytes they hold.
struct ConteudoZip {
    QStringList nomes;
    std::uint64_t tamanho = 0;
};
// Nothing when the archive does not open.
std::optional<ConteudoZip> ConteudoDeclarado(QByteArrayView zip);
// The sum of the sizes a ZIP archive held in memory declares for its entries; 0 when it cannot
// be read.
std::uint64_t TamanhoDeclarado(QByteArrayView zip);

// What a check found: the reason it gives, or the detail of the error it raised.
std::optional<QString>
MotivoDaVerificacao(const std::function<std::optional<QString>()> &verificacao);

// Why a file could not be written into the folder that holds or will hold it: no write
// permission, or, with a size, too little free space. Nothing when it can.
std::optional<QString> MotivoSemGravacao(const korva::CaminhoLocal &arquivo,
                                         std::uint64_t tamanho = 0);

} // namespace korva::instalador
