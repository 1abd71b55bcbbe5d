#pragma once

#include "platform/Caminho.h"

#include "platform/ArquivoTemporario.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <sys/types.h>

namespace korva {

// Every file the system writes goes through GravadorArquivo: the content streams into a fresh
// temporary file beside the target (ArquivoTemporario), which is then renamed over the name. A
// link planted at the name is replaced by the new file; its target, existing or not, is never
// touched. A failure leaves the name as it was. Errors raise Erro naming the path as the user
// knows it and a Portuguese reason.

// Mode of the new file: -1 keeps the mode of the regular file being replaced, and gives a new
// file 0666 less the umask.
constexpr int kModoMantido = -1;

// Who the new file belongs to: given to the fresh file before it takes the name (for another
// user than the writer, only root may).
struct DonoArquivo {
    uid_t usuario;
    gid_t grupo;
};

// The streaming writer: the fresh file is made on construction, escreve() appends to it as the
// content arrives (nothing of it is held in memory), conclui() puts it in place. A writer
// destroyed without conclui() (an error on the way) removes its fresh file and leaves the name
// as it was.
class GravadorArquivo {
public:
    explicit GravadorArquivo(const CaminhoLocal &caminho, int modo = kModoMantido,
                             const DonoArquivo *dono = nullptr);
    GravadorArquivo(const GravadorArquivo &) = delete;
    GravadorArquivo &operator=(const GravadorArquivo &) = delete;

    void escreve(QByteArrayView bytes);
    void conclui();

private:
    CaminhoLocal caminho;
    ArquivoTemporario temporario;
};

void GravaArquivo(const CaminhoLocal &caminho, QByteArrayView conteudo, int modo = kModoMantido);
void GravaArquivo(const CaminhoLocal &caminho, QByteArrayView conteudo, int modo,
                  const DonoArquivo &dono);

// Copies the file origem to destino (a file being replaced keeps its mode, a new one gets the
// mode of origem), streaming it without holding it whole in memory.
void CopiaArquivo(const CaminhoLocal &origem, const CaminhoLocal &destino);

} // namespace korva
