// Module install benchmark: a ~500 MB module archive stored in the product database, installed
// as the module page does it (the archive streamed from the database to <program>.ZIP while its
// entries are extracted, then put in place, the desktop launcher made, the archive deleted),
// against the download of the same blob alone to a file, and against `bsdtar -xf` of the
// archive already on disk; and the module page's whole job (the same install as operations,
// with the run's record taking the size and digest of every file written) against the
// download. Each side runs in a child process of its own, into fresh folders, round by round
// (interleaved); every output is checked (the extracted files by size and CRC, the downloaded
// file byte by byte). Prints min / median / max of time and of the per-round
// ratios, where the install's time and processor time went (and the database server's
// meanwhile), the peak memory of each side and the machine's load before and after.
//
//   bench_modulo [cache folder] [rounds]   (default: $KORVA_BENCH_CACHE, else /tmp; 5)
//
// Needs the Firebird server running (scripts/firebird.sh start).

#include "bench/comum/Medicao.h"
#include "bench/comum/Rodadas.h"
#include "bench/descompacta/ArquivoDeTeste.h"
#include "bench/descompacta/Conferencia.h"
#include "bench/modulo/Fases.h"
#include "bench/modulo/ModuloNoBanco.h"
#include "bench/modulo/RodadaExtracao.h"
#include "tests/database/BancoTeste.h"

#include "installer/arquivos/ConfiguracaoCliente.h"
#include "installer/database/ufrmDMServer.h"
#include "installer/modulo/ExtracaoModulo.h"
#include "installer/modulo/InstalacaoBanco.h"
#include "installer/operacoes/ObservadorRegistro.h"
#include "installer/registro/ResumoExecucao.h"

#include "shared/ui/AplicacaoGravadora.h"

#include "platform/Erro.h"
#include "platform/Unidades.h"
#include "platform/dados/TClientDataSet.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <string_view>

using namespace korva;

using namespace korva::instalador;

namespace {

constexpr int kRodadasMinimas = 5;
constexpr double kMetaDownload = 1.15; // install at most this many times the download alone
constexpr double kMetaMemoriaMiB = 64.0;
const Modulo kModulo{1, "Bench", "BENCH.EXE", "1.0"};
const char *const kUnidade = "B"; // the drive that maps the work folder in the child

// What a child does.
enum class Tarefa {
    Baixa,    // downloads the archive alone
    Instala,  // installs the module: the steps of the extraction, one after the other
    Completa, // installs it as the module page does: its operations, with the run's record
};

// The child, from drive B's "<nome>" folder, which holds KORVA_CLIENTE.INI naming the database.
int NoFilho(const QString &nome, Tarefa tarefa) {
    korva::AplicacaoGravadora &gravadora = korva::InstalaGravadora();
    const korva::CaminhoWindows pasta(QString("%1:\\%2").arg(kUnidade, nome));
    const korva::CaminhoWindows pastaExtracao(pasta.texto() + '\\');
    try {
        TDMServer modulo;
        TClientDataSet arquivo;
        if (!ConectaBancoCliente(modulo, pasta) || !AbreArquivoModulo(modulo, arquivo, kModulo))
            throw korva::Erro("sem conexão ou sem arquivo");
        if (tarefa == Tarefa::Completa) {
            // The record's observer takes the size and digest of every file written.
            ResumoExecucao::Inicia(QStringLiteral("bench"));
            RegistraExecucoes();
            const FimExtracao fim =
                ExtraiModulo(modulo, arquivo, pastaExtracao, kModulo, [](const QString &) {});
            if (!fim.completa())
                throw korva::Erro(fim.falha);
            return 0;
        }
        ExtracaoModulo extracao(pastaExtracao, kModulo);
        if (tarefa == Tarefa::Baixa) {
            arquivo.FieldByName("ARQUIVO").SalvaEmArquivo(korva::NoHost(extracao.ArquivoZip()));
            Fases::Anota("process_CPU", Fases::CpuProcesso());
            Fases::Anota("main_thread_waiting_for_a_processor", Fases::EsperaEstaLinha());
            return 0;
        }
        QElapsedTimer relogio;
        relogio.start();
        extracao.GravaArquivo(arquivo);
        const double ultimoByte = double(relogio.nsecsElapsed()) / 1e9;
        // The entries extracted while the archive arrived wait as hidden files: without them
        // this side would measure the download followed by the ordinary extraction.
        if (QDir(korva::NoHost(korva::CaminhoWindows(pasta)).texto())
                .entryList({QStringLiteral(".korva-*")}, QDir::Files | QDir::Hidden)
                .isEmpty())
            throw korva::Erro("nada foi extraído durante a cópia");
        extracao.Abre();
        extracao.Descompacta();
        extracao.CriaAtalho();
        extracao.ApagaArquivo();
        const double cpuPrincipal = Fases::CpuEstaLinha();
        const double cpu = Fases::CpuProcesso();
        Fases::Anota("until_the_last_byte_arrived", ultimoByte);
        Fases::Anota("after_it_(open,_put_in_place,_launcher,_delete)",
                     double(relogio.nsecsElapsed()) / 1e9 - ultimoByte);
        Fases::Anota("process_CPU", cpu);
        Fases::Anota("main_thread_waiting_for_a_processor", Fases::EsperaEstaLinha());
        Fases::Anota("CPU_of_the_threads_besides_the_main_one", cpu - cpuPrincipal);
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        for (const auto &chamada : gravadora.chamadas())
            std::fprintf(stderr, "%s\n", qPrintable(chamada.texto));
        return 1;
    }
}

// Whether two files hold the same bytes; an empty answer when they do.
QString ComparaArquivos(const QString &a, const QString &b) {
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read %1").arg(b);
    if (fa.size() != fb.size())
        return QStringLiteral("%1 has %2 bytes, not %3").arg(b).arg(fb.size()).arg(fa.size());
    while (!fa.atEnd())
        if (fa.read(1 << 20) != fb.read(1 << 20))
            return QStringLiteral("%1 differs from the archive").arg(b);
    return {};
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    for (const auto &[opcao, tarefa] :
         {std::pair{"--baixa", Tarefa::Baixa}, std::pair{"--instala", Tarefa::Instala},
          std::pair{"--completa", Tarefa::Completa}})
        if (argc == 3 && std::string_view(argv[1]) == opcao)
            return NoFilho(QFile::decodeName(argv[2]), tarefa);

    const QString bsdtar = QStandardPaths::findExecutable(QStringLiteral("bsdtar"));
    if (bsdtar.isEmpty()) {
        std::fprintf(stderr, "bench_modulo: bsdtar is not installed\n");
        return 1;
    }
    const QString cache = korva::bench::PastaCache(argc, argv);
    const int rodadas = std::max(kRodadasMinimas, argc > 2 ? std::atoi(argv[2]) : 0);
    QDir().mkpath(cache);
    try {
        const ArquivoDeTeste arquivo = GaranteArquivoDeTeste(cache, TipoArquivoDeTeste::Modulo);
        std::printf("Module install of %s: %lld entries, %.1f MB archive, %.1f MB extracted\n",
                    qPrintable(arquivo.caminho), static_cast<long long>(arquivo.entradas),
                    double(QFileInfo(arquivo.caminho).size()) / 1e6,
                    double(arquivo.bytesExtraidos) / 1e6);
        const std::vector<ArquivoEsperado> esperados = LeEsperados(arquivo.caminho);
        BancoTeste banco;
        GuardaModuloNoBanco(banco, kModulo.id, kModulo.nome, kModulo.executavel, arquivo.caminho);
        korva::bench::AqueceCache(arquivo.caminho);

        const QString trabalho = cache + QStringLiteral("/korva-bench-modulo-trabalho");
        QDir().mkpath(trabalho + "/casa");
        qputenv("KORVA_UNIDADES", QString("%1=%2").arg(kUnidade, trabalho).toUtf8());
        qputenv("HOME", (trabalho + "/casa").toUtf8());
        qputenv("XDG_CONFIG_HOME", (trabalho + "/casa/.config").toUtf8());
        const QString nosso = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
        const auto configura = [&](const QString &nome) {
            return [&, nome] {
                GravaArquivoConfiguracaoCliente(
                    korva::CaminhoWindows(QString("%1:\\%2").arg(kUnidade, nome)),
                    {"bench", "localhost", banco.arquivo()});
            };
        };
        Fases fases;
        long picoInstala = 0, picoBaixa = 0, picoBsdtar = 0, picoCompleta = 0;
        const QString pastaInstala = trabalho + "/instala", pastaBaixa = trabalho + "/baixa",
                      pastaBsdtar = trabalho + "/bsdtar", pastaCompleta = trabalho + "/completa";
        const std::vector<korva::bench::Lado> lados = {
            {QStringLiteral("install"),
             [&] {
                 fases.Antes();
                 const double segundos = RodaNaPasta(
                     "install", {nosso, QStringLiteral("--instala")}, pastaInstala, "instala",
                     configura("instala"),
                     [&] { return ConferePasta(pastaInstala, esperados, {"KORVA_CLIENTE.INI"}); },
                     picoInstala);
                 fases.Depois(QStringLiteral("install"));
                 return segundos;
             }},
            {QStringLiteral("download alone"),
             [&] {
                 fases.Antes();
                 const double segundos = RodaNaPasta(
                     "download", {nosso, QStringLiteral("--baixa")}, pastaBaixa, "baixa",
                     configura("baixa"),
                     [&] { return ComparaArquivos(arquivo.caminho, pastaBaixa + "/BENCH.ZIP"); },
                     picoBaixa);
                 fases.Depois(QStringLiteral("download alone"));
                 return segundos;
             }},
            {QStringLiteral("bsdtar -xf (on disk)"),
             [&] {
                 return RodaNaPasta(
                     "bsdtar", {bsdtar, QStringLiteral("-xf"), arquivo.caminho, "-C"}, pastaBsdtar,
                     pastaBsdtar, [] {}, [&] { return ConferePasta(pastaBsdtar, esperados, {}); },
                     picoBsdtar);
             }},
            {QStringLiteral("module page, with record"),
             [&] {
                 return RodaNaPasta(
                     "module page", {nosso, QStringLiteral("--completa")}, pastaCompleta,
                     "completa", configura("completa"),
                     [&] { return ConferePasta(pastaCompleta, esperados, {"KORVA_CLIENTE.INI"}); },
                     picoCompleta);
             }},
        };
        std::printf("load before: %s\n%d interleaved rounds ", qPrintable(korva::bench::Carga()),
                    rodadas);
        const auto tempos = korva::bench::Intercala(rodadas, lados);
        if (!tempos)
            return 1;
        std::printf("load after:  %s\nevery output checked (files by size and CRC-32, the "
                    "download byte by byte)\n",
                    qPrintable(korva::bench::Carga()));
        const std::vector<double> medianas = korva::bench::ImprimeRazoes(lados, *tempos);
        fases.Imprime();
        QDir(trabalho).removeRecursively();
        for (const auto &[nome, pico] :
             {std::pair{"install", picoInstala}, std::pair{"download alone", picoBaixa},
              std::pair{"bsdtar -xf", picoBsdtar}, std::pair{"module page", picoCompleta}})
            std::printf("  %-16s peak memory %7.1f MiB\n", nome, double(pico) / 1024.0);
        std::printf("ratio install / download: %.2f (median; goal <= %.2f: %s)\n", medianas[0],
                    kMetaDownload, medianas[0] <= kMetaDownload ? "met" : "MISSED");
        std::printf("ratio install / bsdtar -xf: %.2f (median)\n", medianas[1]);
        // The module page's whole job: the install and the digests its record takes.
        std::vector<double> pagina;
        for (std::size_t r = 0; r < (*tempos)[1].size(); ++r)
            pagina.push_back((*tempos)[3][r] / (*tempos)[1][r]);
        std::printf("ratio module page with its record / download: %.2f (median)\n",
                    korva::bench::Resume(pagina).mediana);
        const double memoria = double(picoInstala) / 1024.0;
        std::printf("peak memory install: %.1f MiB (goal < %.0f MiB: %s)\n", memoria,
                    kMetaMemoriaMiB, memoria < kMetaMemoriaMiB ? "met" : "MISSED");
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_modulo: %s\n", e.what());
        return 1;
    }
    return 0;
}
