#include "tests/korvalib/ArquivoCrescente.h"

#include <QFile>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace korva::teste {

ArquivoCrescente::ArquivoCrescente(const QString &caminho, QByteArray bloco, qint64 limite)
    : caminho(QFile::encodeName(caminho)), bloco(std::move(bloco)), limite(limite),
      observador(::inotify_init1(IN_CLOEXEC)), escritor([this] { cresce(); }) {}

ArquivoCrescente::~ArquivoCrescente() {
    para();
}

qint64 ArquivoCrescente::para() {
    parar = true;
    if (escritor.joinable())
        escritor.join();
    if (observador >= 0)
        ::close(observador);
    observador = -1;
    return acrescentados;
}

void ArquivoCrescente::cresce() {
    if (observador < 0 || ::inotify_add_watch(observador, caminho.constData(), IN_ACCESS) < 0)
        return;
    pollfd espera{observador, POLLIN, 0};
    while (!parar && ::poll(&espera, 1, 5) <= 0) {
    }
    const int arquivo = ::open(caminho.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    while (!parar && acrescentados < limite &&
           ::write(arquivo, bloco.constData(), std::size_t(bloco.size())) == bloco.size())
        acrescentados += bloco.size();
    ::close(arquivo);
}

} // namespace korva::teste
