#include "RodadaExtracao.h"

#include "Conferencia.h"
#include "Processo.h"

#include <QDir>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

bool RodaExtracao(Lado &lado, const QString &pasta, const QString &destino,
                  const ArquivoDeTeste &arquivo, const QString &ignorado,
                  const std::function<void()> &prepara) {
    QDir(pasta).removeRecursively();
    QDir().mkpath(pasta);
    prepara();
    const Medida m = MedeProcesso(lado.comando + QStringList{destino});
    const QString diferenca =
        m.sucesso ? ConferePasta(pasta, LeEsperados(arquivo.caminho), ignorado) : "run failed";
    QDir(pasta).removeRecursively();
    sync(); // the next run does not pay for this one's write-back
    if (!diferenca.isEmpty()) {
        std::fprintf(stderr, "%s failed in %s: %s\n", lado.nome, qPrintable(pasta),
                     qPrintable(diferenca));
        return false;
    }
    lado.melhor = std::min(lado.melhor, m.segundos);
    lado.picoKiB = std::max(lado.picoKiB, m.picoKiB);
    return true;
}
