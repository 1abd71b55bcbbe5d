#pragma once

#include "platform/Caminho.h"
#include "platform/assinatura/ChaveEd25519.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace korva {

// The folder of the public keys a workstation trusts: KORVA_CHAVES_MODULOS when set, else
// /etc/korva/chaves-modulos.
CaminhoLocal PastaChavesConfiaveis();

// The public keys of that folder, by identifier. Only regular files of at most 16 KiB are read
// (a link, a FIFO or a folder among them is passed over, never followed or waited on), at most
// 1000 of them; a file that is not an Ed25519 public key in PEM is passed over too. Each file
// passed over is noted with its reason. A missing folder trusts nothing.
class ChavesConfiaveis {
public:
    static ChavesConfiaveis Le(const CaminhoLocal &pasta);

    const ChaveEd25519 *Procura(const QString &idChave) const;
    bool vazia() const { return chaves.isEmpty(); }
    const QStringList &ignorados() const { return passados; }

private:
    QHash<QString, ChaveEd25519> chaves;
    QStringList passados;
};

} // namespace korva
