#include "bench/modulo/RodadaExtracao.h"

#include "bench/descompacta/Processo.h"

#include <QDir>

#include <algorithm>
#include <cstdio>

#include <unistd.h>

double RodaNaPasta(const char *nome, const QStringList &comando, const QString &pasta,
                   const QString &destino, const std::function<void()> &prepara,
                   const std::function<QString()> &confere, long &picoKiB) {
    QDir(pasta).removeRecursively();
    QDir().mkpath(pasta);
    prepara();
    const Medida m = MedeProcesso(comando + QStringList{destino});
    const QString diferenca = m.sucesso ? confere() : QStringLiteral("run failed");
    QDir(pasta).removeRecursively();
    sync(); // the next run does not pay for this one's write-back
    if (!diferenca.isEmpty()) {
        std::fprintf(stderr, "%s failed in %s: %s\n", nome, qPrintable(pasta),
                     qPrintable(diferenca));
        return -1;
    }
    picoKiB = std::max(picoKiB, m.picoKiB);
    return m.segundos;
}
