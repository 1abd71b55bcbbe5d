// KorvaLib digest benchmark: GeraMD5Arquivo on a 1 GB file against `md5sum`, round by round
// (interleaved), with the file in the page cache. Every run's digest is checked against the
// other side's. Prints min / median / max of the times and of the per-round time ratio
// (ours / md5sum; the goal is at most 1.0), and the machine's load before and after.
//
//   bench_md5_arquivo [cache folder] [rounds]   (default: $KORVA_BENCH_CACHE, else /tmp; 5)

#include "bench/comum/Medicao.h"
#include "bench/comum/Rodadas.h"

#include "korvalib/korvalib.h"

#include "platform/Cp1252.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <exception>

namespace {

constexpr qint64 kTamanho = qint64(1) << 30;
constexpr int kRodadasMinimas = 5;

void GeraBinario(const QString &caminho) {
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    QRandomGenerator gerador(4); // the same bytes every time
    QByteArray bloco(1 << 20, Qt::Uninitialized);
    for (qint64 escrito = 0; escrito < kTamanho; escrito += bloco.size()) {
        gerador.fillRange(reinterpret_cast<quint32 *>(bloco.data()), bloco.size() / 4);
        arquivo.write(bloco);
    }
}

} // namespace

int main(int argc, char **argv) {
    const QString caminho = korva::bench::GaranteEntrada(
        korva::bench::PastaCache(argc, argv), "korva-bench-md5.bin", kTamanho, GeraBinario);
    const int rodadas = std::max(kRodadasMinimas, argc > 2 ? std::atoi(argv[2]) : 0);
    const QByteArray nomeCp1252 = korva::ParaCp1252(caminho);
    char *nome = KorvaMM_CriaTexto(nomeCp1252.constData(), uint32_t(nomeCp1252.size()));

    // Each side keeps the digest of its last run; a run whose digest differs from the other
    // side's last one fails.
    QByteArray digestoMd5sum, digestoNosso;
    const auto confere = [&] {
        return digestoMd5sum.isEmpty() || digestoNosso.isEmpty() || digestoMd5sum == digestoNosso;
    };
    const std::vector<korva::bench::Lado> lados = {
        {QStringLiteral("GeraMD5Arquivo"),
         [&] {
             return korva::bench::Cronometra([&] {
                 char *bloco = nullptr;
                 try {
                     GeraMD5Arquivo(nome, &bloco);
                 } catch (const std::exception &erro) {
                     std::fprintf(stderr, "GeraMD5Arquivo: %s\n", erro.what());
                     return false;
                 }
                 digestoNosso = QByteArray(bloco + 1, 16).toHex();
                 KorvaMM_LiberaTexto(bloco);
                 return confere();
             });
         }},
        {QStringLiteral("md5sum"),
         [&] {
             return korva::bench::Cronometra([&] {
                 QByteArray saida;
                 if (!korva::bench::Executa({"md5sum", caminho}, &saida))
                     return false;
                 digestoMd5sum = saida.left(32);
                 return confere();
             });
         }},
    };
    std::printf("file: 1 GiB, page cache warm\nload before: %s\n%d interleaved rounds ",
                qPrintable(korva::bench::Carga()), rodadas);
    const auto tempos = korva::bench::Intercala(rodadas, lados);
    KorvaMM_LiberaTexto(nome);
    if (!tempos)
        return 1;
    std::printf("load after:  %s\nevery run's digest equal to the other side's\n",
                qPrintable(korva::bench::Carga()));
    const double razao = korva::bench::ImprimeRazoes(lados, *tempos)[0];
    std::printf("  goal: median time ratio <= 1.00: %s\n", razao <= 1.0 ? "met" : "MISSED");
    return 0;
}
