#include "platform/ArquivoTemporario.h"

#include <QRandomGenerator>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace korva {

namespace {
// Random names collide about never: this many taken names in a row mean something else is
// wrong, and the file is not made.
constexpr int kTentativas = 100;
} // namespace

ArquivoTemporario::ArquivoTemporario(const CaminhoLocal &alvo, mode_t modo)
    : destino(alvo.nativo()) {
    const qsizetype barra = destino.lastIndexOf('/');
    const QByteArray prefixo = destino.left(barra + 1) + '.' + destino.mid(barra + 1) + '.';
    for (int tentativa = 0; tentativa < kTentativas; ++tentativa) {
        nome = prefixo + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        descritor = ::open(nome.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, modo);
        if (descritor >= 0)
            return;
        if (errno != EEXIST)
            break;
    }
    nome.clear();
}

ArquivoTemporario::~ArquivoTemporario() {
    const int erro = errno; // a failure's errno outlives the clean-up
    if (descritor >= 0)
        ::close(descritor);
    if (!nome.isEmpty())
        ::unlink(nome.constData());
    errno = erro;
}

bool ArquivoTemporario::grava(const char *dados, std::size_t tamanho) {
    while (tamanho > 0) {
        const ssize_t gravados = ::write(descritor, dados, tamanho);
        if (gravados < 0 && errno == EINTR)
            continue;
        if (gravados <= 0)
            return false;
        dados += gravados;
        tamanho -= std::size_t(gravados);
    }
    return true;
}

bool ArquivoTemporario::confirma() {
    const int fd = descritor;
    descritor = -1;
    if (::close(fd) != 0 || ::rename(nome.constData(), destino.constData()) != 0)
        return false;
    nome.clear();
    return true;
}

} // namespace korva
