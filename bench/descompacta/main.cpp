// Extraction benchmark: our extraction of a ~200 MB archive against `unzip -o -q`, each in a
// child process of its own, into fresh folders. Prints the best wall time of three runs, the
// peak resident memory of each side and the time ratio.
//
//   bench_descompacta [cache folder]     (default: $KORVA_BENCH_CACHE, else /tmp)

#include "ArquivoDeTeste.h"
#include "Processo.h"
#include "RodadaExtracao.h"

#ifdef KORVA_BENCH_DESCOMPACTA_ARQUIVO
#include "AplicacaoGravadora.h"
#include "untLib_Arquivos.h"
#else
#include "Compactador.h"
#endif

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>
#include <string_view>

namespace {

constexpr int kRodadas = 3;
const QString kNomeNaPasta = QStringLiteral("bench.zip");

#ifdef KORVA_BENCH_DESCOMPACTA_ARQUIVO
const char *const kNossoLado = "DescompactaArquivo (installer)";

// The child: the installer's routine, which finds the archive inside the destination folder.
int ExtraiNoFilho(const QString &pasta) {
    korva::AplicacaoGravadora &gravadora = korva::InstalaGravadora();
    if (DescompactaArquivo(pasta, QStringLiteral("*.*"), kNomeNaPasta))
        return 0;
    for (const auto &chamada : gravadora.chamadas())
        std::fprintf(stderr, "%s\n", qPrintable(chamada.texto));
    return 1;
}
#else
const char *const kNossoLado = "korva::Compactador (the installer's DescompactaArquivo is not "
                               "built yet)";

// The child: the archiver that the installer's routine is built on.
int ExtraiNoFilho(const QString &pasta) {
    try {
        korva::Compactador compactador(pasta + '/' + kNomeNaPasta, pasta);
        compactador.Abre();
        compactador.ExtraiArquivos(QStringLiteral("*.*"));
        return 0;
    } catch (const korva::Erro &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
#endif

} // namespace

int main(int argc, char **argv) {
    if (argc == 3 && std::string_view(argv[1]) == "--extrai")
        return ExtraiNoFilho(QFile::decodeName(argv[2]));
    if (argc == 2 && std::string_view(argv[1]) == "--partida")
        return 0; // start-up only: what the process costs before it extracts anything

    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    if (unzip.isEmpty()) {
        std::fprintf(stderr, "bench_descompacta: unzip is not installed\n");
        return 1;
    }
    const QString cache = PastaCache(argc, argv);
    QDir().mkpath(cache);
    ArquivoDeTeste arquivo;
    try {
        arquivo = GaranteArquivoDeTeste(cache);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_descompacta: cannot build the archive: %s\n", e.what());
        return 1;
    }
    std::printf("Extraction of %s: %lld entries, %.1f MB archive, %.1f MB extracted\n",
                qPrintable(arquivo.caminho), static_cast<long long>(arquivo.entradas),
                double(QFileInfo(arquivo.caminho).size()) / 1e6,
                double(arquivo.bytesExtraidos) / 1e6);
    std::printf("ours: %s\n", kNossoLado);
    AqueceCache(arquivo.caminho);

    Lado nosso{
        "ours",
        {QFile::symLinkTarget(QStringLiteral("/proc/self/exe")), QStringLiteral("--extrai")}};
    Lado deles{
        "unzip -o -q",
        {unzip, QStringLiteral("-o"), QStringLiteral("-q"), arquivo.caminho, QStringLiteral("-d")}};
    const QString trabalho = cache + QStringLiteral("/korva-bench-descompacta-trabalho");
    for (int rodada = 0; rodada < kRodadas; ++rodada) {
        const auto roda = [&](Lado &lado, const QString &pasta) {
            return RodaExtracao(lado, pasta, pasta, arquivo, {kNomeNaPasta},
                                [&] { QFile::link(arquivo.caminho, pasta + '/' + kNomeNaPasta); });
        };
        if (!roda(nosso, trabalho + "/nosso") || !roda(deles, trabalho + "/unzip"))
            return 1;
    }
    QDir(trabalho).removeRecursively();

    const Medida partida = MedeProcesso({nosso.comando.first(), QStringLiteral("--partida")});
    const double razao = nosso.melhor / deles.melhor;
    const double nossoMiB = double(nosso.picoKiB) / 1024.0;
    std::printf("%-12s best of %d %7.2f s   peak memory %6.1f MiB\n", nosso.nome, kRodadas,
                nosso.melhor, nossoMiB);
    std::printf("%-12s (start-up and libraries alone: %.1f MiB)\n", "",
                double(partida.picoKiB) / 1024.0);
    std::printf("%-12s best of %d %7.2f s   peak memory %6.1f MiB\n", deles.nome, kRodadas,
                deles.melhor, double(deles.picoKiB) / 1024.0);
    std::printf("time ratio ours/unzip: %.2f (goal <= 1.0: %s)\n", razao,
                razao <= 1.0 ? "met" : "MISSED");
    std::printf("peak memory ours: %.1f MiB (goal < 32 MiB: %s)\n", nossoMiB,
                nossoMiB < 32.0 ? "met" : "MISSED");
    return 0;
}
