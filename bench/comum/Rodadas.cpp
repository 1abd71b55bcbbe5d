#include "bench/comum/Rodadas.h"

#include <QFile>

#include <algorithm>
#include <cstdio>

namespace korva::bench {

QString Carga() {
    QFile arquivo(QStringLiteral("/proc/loadavg"));
    if (!arquivo.open(QIODevice::ReadOnly))
        return QStringLiteral("(unknown)");
    const QList<QByteArray> campos = arquivo.readAll().split(' ');
    return campos.size() < 3 ? QStringLiteral("(unknown)")
                             : QString::fromLatin1(campos[0] + ' ' + campos[1] + ' ' + campos[2]);
}

Faixa Resume(std::vector<double> valores) {
    if (valores.empty())
        return {};
    std::sort(valores.begin(), valores.end());
    const std::size_t n = valores.size();
    const double mediana = n % 2 ? valores[n / 2] : (valores[n / 2 - 1] + valores[n / 2]) / 2.0;
    return {valores.front(), mediana, valores.back()};
}

std::optional<std::vector<std::vector<double>>> Intercala(int rodadas,
                                                          const std::vector<Lado> &lados) {
    std::vector<std::vector<double>> tempos(lados.size());
    for (int rodada = 0; rodada < rodadas; ++rodada) {
        for (std::size_t i = 0; i < lados.size(); ++i) {
            const std::size_t lado = (std::size_t(rodada) + i) % lados.size();
            const double segundos = lados[lado].roda();
            if (segundos < 0) {
                std::fprintf(stderr, "round %d: %s failed\n", rodada + 1,
                             qPrintable(lados[lado].nome));
                return std::nullopt;
            }
            tempos[lado].push_back(segundos);
        }
        std::printf(".");
        std::fflush(stdout);
    }
    std::printf("\n");
    return tempos;
}

std::vector<double> ImprimeRazoes(const std::vector<Lado> &lados,
                                  const std::vector<std::vector<double>> &tempos) {
    for (std::size_t lado = 0; lado < lados.size(); ++lado) {
        const Faixa f = Resume(tempos[lado]);
        std::printf("  %-26s time  min %7.3f  median %7.3f  max %7.3f s\n",
                    qPrintable(lados[lado].nome), f.minimo, f.mediana, f.maximo);
    }
    std::vector<double> medianas;
    for (std::size_t lado = 1; lado < lados.size(); ++lado) {
        std::vector<double> razoes;
        for (std::size_t r = 0; r < tempos[0].size(); ++r)
            razoes.push_back(tempos[0][r] / tempos[lado][r]);
        const Faixa f = Resume(razoes);
        std::printf("  ratio %s / %-16s min %5.2f  median %5.2f  max %5.2f\n",
                    qPrintable(lados[0].nome), qPrintable(lados[lado].nome), f.minimo, f.mediana,
                    f.maximo);
        medianas.push_back(f.mediana);
    }
    return medianas;
}

} // namespace korva::bench
