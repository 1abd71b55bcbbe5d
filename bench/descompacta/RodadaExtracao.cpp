#include "RodadaExtracao.h"

#include "Processo.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

bool RodaExtracao(Lado &lado, const QString &pasta, const QString &destino,
                  const ArquivoDeTeste &arquivo, const QStringList &ignorados,
                  const std::function<void()> &prepara) {
    QDir(pasta).removeRecursively();
    QDir().mkpath(pasta);
    prepara();
    const Medida m = MedeProcesso(lado.comando + QStringList{destino});
    const bool certo = m.sucesso && ConfereExtracao(pasta, arquivo, ignorados);
    QDir(pasta).removeRecursively();
    sync(); // the next run does not pay for this one's write-back
    if (!certo) {
        std::fprintf(stderr, "%s failed in %s\n", lado.nome, qPrintable(pasta));
        return false;
    }
    lado.melhor = std::min(lado.melhor, m.segundos);
    lado.picoKiB = std::max(lado.picoKiB, m.picoKiB);
    return true;
}

void AqueceCache(const QString &caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return;
    while (!f.read(std::int64_t(1) << 20).isEmpty()) {
    }
}

QString PastaCache(int argc, char **argv) {
    if (argc > 1)
        return QFile::decodeName(argv[1]);
    const QString doAmbiente = qEnvironmentVariable("KORVA_BENCH_CACHE");
    return doAmbiente.isEmpty() ? QStringLiteral("/tmp") : doAmbiente;
}
