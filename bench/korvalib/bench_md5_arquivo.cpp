// KorvaLib digest benchmark: GeraMD5Arquivo on a 1 GB file against `md5sum`, in the same run,
// with the file in the page cache. Prints the best time of three runs of each and the
// throughput ratio (ours / md5sum; the goal is at least 1.0).
//
//   bench_md5_arquivo [cache folder]     (default: $KORVA_BENCH_CACHE, else /tmp)

#include "Medicao.h"

#include "korvalib.h"

#include "Cp1252.h"

#include <QFile>
#include <QRandomGenerator>

#include <cstdio>
#include <exception>

namespace {

constexpr qint64 kTamanho = qint64(1) << 30;
constexpr int kRodadas = 3;

void geraBinario(const QString &caminho) {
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
        korva::bench::PastaCache(argc, argv), "korva-bench-md5.bin", kTamanho, geraBinario);
    const QByteArray nomeCp1252 = korva::ParaCp1252(caminho);
    char *nome = KorvaMM_CriaTexto(nomeCp1252.constData(), uint32_t(nomeCp1252.size()));
    char *bloco = nullptr;

    QByteArray saidaMd5sum;
    const double md5sum = korva::bench::MelhorTempo(kRodadas, [&] {
        return korva::bench::Executa({"md5sum", caminho}, &saidaMd5sum);
    });
    const double nosso = korva::bench::MelhorTempo(kRodadas, [&] {
        try {
            GeraMD5Arquivo(nome, &bloco);
            return true;
        } catch (const std::exception &erro) {
            std::fprintf(stderr, "GeraMD5Arquivo: %s\n", erro.what());
            return false;
        }
    });
    if (md5sum < 0 || nosso < 0)
        return 1;

    const QByteArray nossoHex = QByteArray(bloco + 1, 16).toHex();
    const bool iguais = saidaMd5sum.startsWith(nossoHex);
    KorvaMM_LiberaTexto(bloco);
    KorvaMM_LiberaTexto(nome);

    const double gib = double(kTamanho) / (1 << 30);
    std::printf("file: 1 GiB, page cache warm, best of %d\n", kRodadas);
    std::printf("GeraMD5Arquivo  %.3f s  %.0f MiB/s\n", nosso, 1024 * gib / nosso);
    std::printf("md5sum          %.3f s  %.0f MiB/s\n", md5sum, 1024 * gib / md5sum);
    std::printf("digests %s\n", iguais ? "equal" : "DIFFER");
    std::printf("throughput ratio (GeraMD5Arquivo / md5sum): %.2f (goal >= 1.0)\n", md5sum / nosso);
    return iguais ? 0 : 1;
}
