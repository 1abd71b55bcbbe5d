// Extraction benchmark: our extraction against `unzip -o -q`, `bsdtar -xf` and `7z x -y`, on a
// ~200 MB archive of a few thousand mixed files and on a ~1 GB archive of a few large ones.
// Each tool runs in a child process of its own, into a fresh folder, round by round
// (interleaved); every output is checked by content against the archive. A last side, the
// inflate limit, reads and inflates the same entries on the same threads as ours and writes
// nothing: how close our extraction comes to what this machine allows. Prints min / median /
// max of time and of the per-round time ratios, the peak memory of each side and the machine's
// load before and after.
//
//   bench_descompacta [cache folder] [rounds]   (default: $KORVA_BENCH_CACHE, else /tmp; 5)
//   KORVA_BENCH_ARQUIVOS=misto|grande           only one of the two archives

#include "bench/comum/Medicao.h"
#include "bench/comum/Rodadas.h"
#include "bench/descompacta/ArquivoDeTeste.h"
#include "bench/descompacta/Conferencia.h"
#include "bench/descompacta/Processo.h"

#include "platform/Compactador.h"

#ifdef KORVA_BENCH_DESCOMPACTA_ARQUIVO
#include "installer/arquivos/untLib_Arquivos.h"

#include "shared/ui/AplicacaoGravadora.h"
#endif

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <string_view>

#include <unistd.h>

using namespace korva::instalador;

namespace {

constexpr int kRodadasMinimas = 5;
// The goal: our median time at most this fraction of bsdtar's.
constexpr double kMetaBsdtar = 0.4;
// The goal for the extraction's own memory, start-up apart.
constexpr double kMetaMemoriaMiB = 16.0;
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
        korva::Compactador compactador(korva::CaminhoLocal(pasta + '/' + kNomeNaPasta),
                                       korva::CaminhoLocal(pasta));
        compactador.Abre();
        compactador.ExtraiArquivos(QStringLiteral("*.*"));
        return 0;
    } catch (const korva::Erro &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
#endif

// The inflate limit's child: our extraction with everything but the writing of the files.
int ConfereNoFilho(const QString &pasta) {
    try {
        korva::Compactador compactador(korva::CaminhoLocal(pasta + '/' + kNomeNaPasta),
                                       korva::CaminhoLocal(pasta));
        compactador.ConfereArquivos(QStringLiteral("*.*"));
        return 0;
    } catch (const korva::Erro &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

// One extracting program: the command (the archive and the destination folder filled in by
// `comando`), whether it writes the files, and the peak memory seen over its runs.
struct Extrator {
    QString nome;
    std::function<QStringList(const QString &arquivo, const QString &pasta)> comando;
    bool grava = true;
    long picoKiB = 0;
};

// One run of one program into a fresh folder (holding a link to the archive, which our side
// looks for there); its wall time, or a negative number when it failed or its output differs
// from the archive (a program that writes nothing must leave the folder as it was).
double Roda(Extrator &extrator, const QString &pasta, const QString &arquivo,
            const std::vector<ArquivoEsperado> &esperados) {
    QDir(pasta).removeRecursively();
    QDir().mkpath(pasta);
    QFile::link(arquivo, pasta + '/' + kNomeNaPasta);
    const Medida m = MedeProcesso(extrator.comando(arquivo, pasta));
    const QString diferenca =
        !m.sucesso
            ? QStringLiteral("the program failed")
            : ConferePasta(pasta, extrator.grava ? esperados : std::vector<ArquivoEsperado>{},
                           {kNomeNaPasta});
    QDir(pasta).removeRecursively();
    sync(); // the next run does not pay for this one's write-back
    if (!diferenca.isEmpty()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(extrator.nome), qPrintable(diferenca));
        return -1;
    }
    extrator.picoKiB = std::max(extrator.picoKiB, m.picoKiB);
    return m.segundos;
}

// Benchmarks one archive; answers whether our median time met the goal against bsdtar.
bool Compara(const ArquivoDeTeste &arquivo, std::vector<Extrator> &extratores, int rodadas,
             const QString &trabalho, long partidaKiB) {
    std::printf("\n%s: %lld entries, %.1f MB archive, %.1f MB extracted\n",
                qPrintable(arquivo.caminho), static_cast<long long>(arquivo.entradas),
                double(QFileInfo(arquivo.caminho).size()) / 1e6,
                double(arquivo.bytesExtraidos) / 1e6);
    const std::vector<ArquivoEsperado> esperados = LeEsperados(arquivo.caminho);
    korva::bench::AqueceCache(arquivo.caminho);
    std::vector<korva::bench::Lado> lados;
    for (Extrator &e : extratores) {
        e.picoKiB = 0;
        lados.push_back({e.nome, [&e, &arquivo, &esperados, &trabalho] {
                             return Roda(e, trabalho + "/saida", arquivo.caminho, esperados);
                         }});
    }
    std::printf("load before: %s\n%d interleaved rounds ", qPrintable(korva::bench::Carga()),
                rodadas);
    const auto tempos = korva::bench::Intercala(rodadas, lados);
    if (!tempos)
        return false;
    std::printf("load after:  %s\nevery output checked by size and CRC-32 of each file\n",
                qPrintable(korva::bench::Carga()));
    const std::vector<double> medianas = korva::bench::ImprimeRazoes(lados, *tempos);
    for (const Extrator &e : extratores)
        std::printf("  %-26s peak memory %7.1f MiB\n", qPrintable(e.nome),
                    double(e.picoKiB) / 1024.0);
    const double extracaoMiB = double(extratores[0].picoKiB - partidaKiB) / 1024.0;
    std::printf("  ours less start-up (%.1f MiB): %.1f MiB for the extraction (goal < %.0f MiB: "
                "%s)\n",
                double(partidaKiB) / 1024.0, extracaoMiB, kMetaMemoriaMiB,
                extracaoMiB < kMetaMemoriaMiB ? "met" : "MISSED");
    const double contraBsdtar = medianas[0];
    std::printf("  ratio ours / inflate limit: %.2f (median; 1.00 would be writing for free)\n",
                medianas.back());
    std::printf("  goal: median ratio to bsdtar <= %.2f: %s\n", kMetaBsdtar,
                contraBsdtar <= kMetaBsdtar ? "met" : "MISSED");
    return true;
}

QString Programa(const char *nome) {
    const QString caminho = QStandardPaths::findExecutable(QString::fromLatin1(nome));
    if (caminho.isEmpty())
        std::fprintf(stderr,
                     "bench_descompacta: %s is not installed (scripts/bench.sh installs "
                     "it)\n",
                     nome);
    return caminho;
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 3 && std::string_view(argv[1]) == "--extrai")
        return ExtraiNoFilho(QFile::decodeName(argv[2]));
    if (argc == 3 && std::string_view(argv[1]) == "--confere")
        return ConfereNoFilho(QFile::decodeName(argv[2]));
    if (argc == 2 && std::string_view(argv[1]) == "--partida")
        return 0; // start-up only: what the process costs before it extracts anything

    const QString unzip = Programa("unzip"), bsdtar = Programa("bsdtar"), p7z = Programa("7z");
    if (unzip.isEmpty() || bsdtar.isEmpty() || p7z.isEmpty())
        return 1;
    const QString cache = korva::bench::PastaCache(argc, argv);
    const int rodadas = std::max(kRodadasMinimas, argc > 2 ? std::atoi(argv[2]) : 0);
    QDir().mkpath(cache);
    const QString nosso = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    std::vector<Extrator> extratores = {
        {QStringLiteral("ours"),
         [&](const QString &, const QString &pasta) {
             return QStringList{nosso, QStringLiteral("--extrai"), pasta};
         }},
        {QStringLiteral("bsdtar -xf"),
         [&](const QString &arquivo, const QString &pasta) {
             return QStringList{bsdtar, QStringLiteral("-xf"), arquivo, QStringLiteral("-C"),
                                pasta};
         }},
        {QStringLiteral("unzip -o -q"),
         [&](const QString &arquivo, const QString &pasta) {
             return QStringList{unzip,   QStringLiteral("-o"), QStringLiteral("-q"),
                                arquivo, QStringLiteral("-d"), pasta};
         }},
        {QStringLiteral("7z x -y"),
         [&](const QString &arquivo, const QString &pasta) {
             return QStringList{p7z, QStringLiteral("x"), QStringLiteral("-y"), arquivo,
                                "-o" + pasta};
         }},
        {QStringLiteral("inflate limit"),
         [&](const QString &, const QString &pasta) {
             return QStringList{nosso, QStringLiteral("--confere"), pasta};
         },
         false},
    };
    std::printf("ours: %s\n", kNossoLado);
    const long partidaKiB = MedeProcesso({nosso, QStringLiteral("--partida")}).picoKiB;

    const QString escolha = qEnvironmentVariable("KORVA_BENCH_ARQUIVOS");
    const QString trabalho = cache + QStringLiteral("/korva-bench-descompacta-trabalho");
    bool certo = true;
    for (const auto tipo : {TipoArquivoDeTeste::Misto, TipoArquivoDeTeste::Grande}) {
        const bool misto = tipo == TipoArquivoDeTeste::Misto;
        if (!escolha.isEmpty() && escolha != (misto ? u"misto" : u"grande"))
            continue;
        try {
            certo = Compara(GaranteArquivoDeTeste(cache, tipo), extratores, rodadas, trabalho,
                            partidaKiB) &&
                    certo;
        } catch (const std::exception &e) {
            std::fprintf(stderr, "bench_descompacta: %s\n", e.what());
            certo = false;
        }
    }
    QDir(trabalho).removeRecursively();
    return certo ? 0 : 1;
}
