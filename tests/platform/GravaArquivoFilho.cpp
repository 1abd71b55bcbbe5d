// Writes <bytes> bytes to a path text with GravaArquivo, for the tests that need another user
// or a full disk: prints the error message and answers 1, or answers 0.
#include "Erro.h"
#include "GravaArquivo.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv) {
    if (argc != 3)
        return 2;
    try {
        korva::GravaArquivo(QString::fromLocal8Bit(argv[1]), QByteArray(std::atoi(argv[2]), 'x'));
        return 0;
    } catch (const korva::Erro &erro) {
        std::fputs(erro.what(), stdout);
        return 1;
    }
}
