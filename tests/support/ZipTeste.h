#pragma once

#include <QByteArray>
#include <QString>

#include <ctime>
#include <vector>

namespace korva::teste {

enum class TipoEntradaZip { Arquivo, Pasta, Link };

struct EntradaZip {
    const char *nome;
    QByteArray dados; // a link's target for TipoEntradaZip::Link
    TipoEntradaZip tipo = TipoEntradaZip::Arquivo;
    unsigned modoUnix = 0;   // permission bits; 0 keeps libzip's default
    bool armazenada = false; // stored without compression
    std::time_t modificacao = 0;
    int metodo = -1; // a libzip compression method (ZIP_CM_...); -1: deflate unless stored
};

// Writes a ZIP archive (deflate unless stored) holding the entries, in order.
void GravaZip(const QString &caminho, const std::vector<EntradaZip> &entradas);

} // namespace korva::teste
