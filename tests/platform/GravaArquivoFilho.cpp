// Writes files for the tests that need another user, a full disk or a process of its own:
//   grava_arquivo_filho <path text> <bytes>: writes that many bytes with GravaArquivo;
//   grava_arquivo_filho --copia <origin> <target>: copies with CopiaArquivo, then prints the
//     peak resident memory of the process in KiB.
// Prints the error message and answers 1 on failure, answers 0 on success.
#include "platform/Erro.h"
#include "platform/GravaArquivo.h"
#include "platform/Unidades.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/resource.h>

int main(int argc, char **argv) {
    if (argc != 3 && !(argc == 4 && std::strcmp(argv[1], "--copia") == 0))
        return 2;
    try {
        if (argc == 3) {
            korva::GravaArquivo(
                korva::NoHost(korva::CaminhoWindows(QString::fromLocal8Bit(argv[1]))),
                QByteArray(std::atoi(argv[2]), 'x'));
            return 0;
        }
        korva::CopiaArquivo(korva::NoHost(korva::CaminhoWindows(QString::fromLocal8Bit(argv[2]))),
                            korva::NoHost(korva::CaminhoWindows(QString::fromLocal8Bit(argv[3]))));
        struct rusage uso {};
        ::getrusage(RUSAGE_SELF, &uso);
        std::printf("%ld", uso.ru_maxrss);
        return 0;
    } catch (const korva::Erro &erro) {
        std::fputs(erro.what(), stdout);
        return 1;
    }
}
