/*
 * Takes a snapshot of a host folder's files when constructed and compares a fresh reading against
 * it in Gravados. Both readings go through Le, which records each file's inode, change time in
 * nanoseconds and size under its name. The constructor reads this->pasta, so it depends on pasta
 * being declared before antes.
 */
#include "installer/arquivos/InventarioPasta.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace korva::instalador {

// The parameter has already been moved into the member here, so the reading must use this->pasta.
InventarioPasta::InventarioPasta(korva::CaminhoLocal pasta)
    : pasta(std::move(pasta)), antes(Le(this->pasta)) {}

QHash<QString, InventarioPasta::Marca> InventarioPasta::Le(const korva::CaminhoLocal &pasta) {
    QHash<QString, Marca> marcas;
    for (const QString &nome : QDir(pasta.texto()).entryList(QDir::Files | QDir::Hidden)) {
        struct stat dados {};
        // lstat describes a link itself, not its target. A file that vanishes between the listing
        // and this call is skipped.
        if (::lstat((pasta / nome).nativo().constData(), &dados) != 0)
            continue;
        // The change time becomes one number: 2 s and 5 ns give 2000000005.
        marcas.insert(nome, {quint64(dados.st_ino),
                             qint64(dados.st_ctim.tv_sec) * 1000000000 + dados.st_ctim.tv_nsec,
                             qint64(dados.st_size)});
    }
    return marcas;
}

QStringList InventarioPasta::Gravados() const {
    QStringList gravados;
    const QHash<QString, Marca> depois = Le(pasta);
    for (auto i = depois.cbegin(); i != depois.cend(); ++i)
        if (!antes.contains(i.key()) || !(antes.value(i.key()) == i.value()))
            gravados << i.key();
    gravados.sort(Qt::CaseInsensitive);
    return gravados;
}

} // namespace korva::instalador
