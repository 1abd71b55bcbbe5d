#include "fuzz/ApoioFuzz.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>

namespace korva::fuzz {

QByteArray Bytes(const std::uint8_t *dados, std::size_t tamanho) {
    return QByteArray(reinterpret_cast<const char *>(dados), qsizetype(tamanho));
}

QList<QByteArray> Campos(const QByteArray &entrada, int campos) {
    QList<QByteArray> lista;
    qsizetype inicio = 0;
    while (lista.size() < campos - 1) {
        const qsizetype nulo = entrada.indexOf('\0', inicio);
        if (nulo < 0)
            break;
        lista << entrada.mid(inicio, nulo - inicio);
        inicio = nulo + 1;
    }
    lista << entrada.mid(inicio);
    while (lista.size() < campos)
        lista << QByteArray();
    return lista;
}

const QString &PastaDoProcesso() {
    // Never destroyed: the removal at exit still needs the name.
    static const QString *const pasta = [] {
        QByteArray modelo = (QDir("/dev/shm").exists() ? QByteArray("/dev/shm")
                                                       : QFile::encodeName(QDir::tempPath())) +
                            "/korva-fuzz-XXXXXX";
        if (!::mkdtemp(modelo.data()))
            Falha("a pasta temporária do processo é criada", QString::fromLocal8Bit(modelo));
        std::atexit([] { QDir(PastaDoProcesso()).removeRecursively(); });
        return new QString(QFile::decodeName(modelo));
    }();
    return *pasta;
}

QString GravaEntrada(const QString &nome, const QByteArray &bytes) {
    const QString caminho = PastaDoProcesso() + '/' + nome;
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        arquivo.write(bytes) != bytes.size())
        Falha("a entrada é gravada em disco", caminho);
    return caminho;
}

void Falha(const char *regra, const QString &detalhe) {
    std::fprintf(stderr, "\nREGRA VIOLADA: %s\n%s\n", regra, qUtf8Printable(detalhe));
    std::fflush(stderr);
    std::abort();
}

} // namespace korva::fuzz
