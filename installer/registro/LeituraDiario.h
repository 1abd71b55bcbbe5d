#pragma once

#include "platform/CaminhoInterno.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace korva::instalador {

// The folders a journal's entries lie in. The journal names an entry by its folder's kind and
// a path inside it, never by a host path: the system folder, the program's own folder (the
// database driver copied beside it), or the launchers' desktop of the user with that uid.
enum class PastaDiario : char { Sistema = 'S', Programa = 'P', AreaTrabalho = 'A' };

// A file an operation was about to write, replace or delete. A replaced file's previous copy
// is kept beside it under the name the rule gives (NomeCopia), never one the journal says.
struct ArquivoAnotado {
    PastaDiario pasta = PastaDiario::Sistema;
    uid_t dono = 0; // of the desktop, for PastaDiario::AreaTrabalho
    korva::CaminhoInterno caminho;
    bool guardado = false; // it existed: its previous copy is kept
};

// The kept copy of a file: "<name>.korva-anterior" beside it.
inline const QString kSufixoCopia = QStringLiteral(".korva-anterior");
korva::CaminhoInterno NomeCopia(const korva::CaminhoInterno &arquivo);

// One operation as the journal of a killed run tells it.
struct OperacaoAnotada {
    QString descricao;
    bool desfazNaFalha = false;
    bool terminaAposInterrupcao = false;
    bool concluida = false;
    bool encerrada = false; // its list ended: it stays as it is
    QList<ArquivoAnotado> arquivos;
};

struct DiarioLido {
    QList<OperacaoAnotada> operacoes;
    QStringList invalidas; // lines that name nothing inside a folder: never acted on
};

// Reads the journal's bytes; a line cut by a kill (no line break) was never flushed whole and
// is passed over.
DiarioLido LeDiario(const QByteArray &conteudo);

// The journal's line for a file: "N" (new) or "B" (replaced, its copy kept), the folder's kind
// (with the desktop's owner) and the path inside it, percent-encoded.
QByteArray LinhaArquivo(const ArquivoAnotado &arquivo);

} // namespace korva::instalador
