#pragma once

#include "platform/ArquivoTemporario.h"
#include "platform/Caminho.h"
#include "platform/Erro.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <ctime>
#include <optional>

#include <sys/types.h>

namespace korva {

// Every file the system writes goes through GravadorArquivo: the content streams into a fresh
// temporary file beside the target (ArquivoTemporario), which is then renamed over the name. A
// link planted at the name is replaced by the new file; its target, existing or not, is never
// touched. A failure leaves the name as it was. Errors raise ErroGravacao naming the path as the
// user knows it and a Portuguese reason.

// Mode of the new file: -1 keeps the mode of the regular file being replaced, and gives a new
// file 0666 less the umask.
constexpr int kModoMantido = -1;

// Who the new file belongs to: given to the fresh file before it takes the name (for another
// user than the writer, only root may).
struct DonoArquivo {
    uid_t usuario;
    gid_t grupo;
};

// The mode a fresh file is made with, the umask applied.
struct ModoMenosUmask {
    mode_t modo;
};

// A failure of the writer: the message above, and the system's error number behind it for a
// caller that words the failure its own way.
class ErroGravacao : public Erro {
public:
    ErroGravacao(const QString &operacao, const QString &caminho, int codigo);
    int codigo() const { return numero; }

private:
    int numero;
};

// The streaming writer: the fresh file is made on construction, escreve() appends to it as the
// content arrives (nothing of it is held in memory), conclui() puts it in place. A writer
// destroyed without conclui() (an error on the way) removes its fresh file and leaves the name
// as it was.
class GravadorArquivo {
public:
    explicit GravadorArquivo(const CaminhoLocal &caminho, int modo = kModoMantido,
                             const DonoArquivo *dono = nullptr);
    // A writer whose fresh file is made with `criacao.modo` less the umask, and keeps what it
    // was made with unless defineIdentidade() says otherwise (the archive's entries).
    GravadorArquivo(const CaminhoLocal &caminho, ModoMenosUmask criacao);
    GravadorArquivo(const GravadorArquivo &) = delete;
    GravadorArquivo &operator=(const GravadorArquivo &) = delete;

    void escreve(QByteArrayView bytes);
    void conclui();

    // Gives the fresh file the owner and group `dono` (none: unchanged), then the mode `modo`
    // (kModoMantido: unchanged), in that order, as a change of owner clears the set-user-ID and
    // set-group-ID bits. Call it once the content is written, as writing clears them too for
    // a user other than root. Answers false, errno telling why, when the system refuses; the
    // writer goes on as before, its file not yet in place.
    bool defineIdentidade(const DonoArquivo *dono, int modo);
    // The modification time the file takes, set at once; where the system refuses it the file
    // keeps the time of its writing (it is sound without it).
    void defineModificacao(time_t modificacao);
    // The fresh file, open for reading and writing: what was written can be read back from it.
    int fd() const { return temporario.fd(); }

private:
    void confereCriacao() const;
    [[noreturn]] void falha(const QString &operacao) const;

    CaminhoLocal caminho;
    ArquivoTemporario temporario;
    // The owner and mode conclui() gives the file of a writer made from a path text.
    int modo = kModoMantido;
    std::optional<DonoArquivo> dono;
};

void GravaArquivo(const CaminhoLocal &caminho, QByteArrayView conteudo, int modo = kModoMantido);
void GravaArquivo(const CaminhoLocal &caminho, QByteArrayView conteudo, int modo,
                  const DonoArquivo &dono);

// Copies the file origem to destino (a file being replaced keeps its mode, a new one gets the
// mode of origem), streaming it without holding it whole in memory.
void CopiaArquivo(const CaminhoLocal &origem, const CaminhoLocal &destino);

} // namespace korva
