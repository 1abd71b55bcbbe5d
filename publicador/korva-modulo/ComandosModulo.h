#pragma once

#include <QStringList>

// The commands of korva-modulo, each answering the program's exit code:
//   0 done; 1 a file or key that cannot be read or written (nothing is ever overwritten);
//   2 wrong use; 3 archive refused; 4 a signature that is not the archive's; 5 database
//   failure; 6 the version is already in the database.
namespace korva::modulo {

enum Codigo {
    kConcluido = 0,
    kFalhaArquivo = 1,
    kUsoErrado = 2,
    kArquivoRecusado = 3,
    kAssinaturaNaoConfere = 4,
    kFalhaBanco = 5,
    kVersaoExistente = 6,
};

// The whole command line after the program's name.
int Executa(const QStringList &argumentos);

} // namespace korva::modulo
