// Scale benchmark: what one file costs as the number of files grows. A silent installation
// (KORVA_INSTALL --silencioso: folders, runtime files, connection, the module from the
// database, the run's record) of a module whose archive holds 1,000 small files and of one
// holding 16,000, against `bsdtar -xf` of the same archives on disk; and the undo of such a
// module's extraction killed at its end, then repaired (KORVA_INSTALL --repara: the journal's
// files removed, then the module extracted again). Each run goes into a fresh
// drive folder, round by round (interleaved), and every output is checked (each file of the
// archive by size and CRC-32). Prints min / median / max of each side's time per 1,000 files,
// the ratio of the per-file time at 16,000 files to the one at 1,000 (goal <= 1.2: a file
// costs the same however many there are) and the machine's load before and after.
//
//   bench_escala [cache folder] [rounds]   (default: $KORVA_BENCH_CACHE, else /tmp; 3)
//
// Needs the Firebird server running (scripts/firebird.sh start). Every case is one entry of
// the table in main; a case that needs a folder prepared first (an installation killed
// midway, to measure its undo) adds its preparation there.

#include "bench/comum/Medicao.h"
#include "bench/comum/Rodadas.h"
#include "bench/descompacta/ArquivoDeTeste.h"
#include "bench/descompacta/Conferencia.h"
#include "bench/modulo/ModuloNoBanco.h"
#include "bench/modulo/RodadaExtracao.h"
#include "tests/database/BancoTeste.h"

#include "installer/registro/LeituraDiario.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

using namespace korva::instalador;

namespace {

constexpr int kRodadasMinimas = 3;
constexpr double kMetaRazao = 1.2;
const QString kSistema = QStringLiteral("KORVA/FALCIRA"); // under the drive's folder

// A module of the benchmark: its archive, stored in the database under its program's name.
struct ModuloDeTeste {
    int arquivos;
    QString programa;
    ArquivoDeTeste arquivo;
    std::vector<ArquivoEsperado> esperados;
};

// The drive D of a run is the folder itself: the run finds only what prepara() put there.
void MapeiaUnidade(const QString &pasta) {
    qputenv("KORVA_UNIDADES", ("D=" + pasta).toUtf8());
}

// A command whose lines on standard error (one per file written) are dropped.
QStringList SemErros(const QStringList &comando) {
    return QStringList{QStringLiteral("sh"), QStringLiteral("-c"),
                       QStringLiteral("exec \"$0\" \"$@\" 2>/dev/null")} +
           comando;
}

// The silent installation's command, the module's program to be appended.
QStringList Instalacao(const BancoTeste &banco) {
    return SemErros({QStringLiteral(KORVA_INSTALL_PROGRAMA), "--silencioso", "--sistema", "Falcira",
                     "--unidade", "D", "--servidor", "localhost", "--banco", banco.arquivo(),
                     "--modulo"});
}

// The names an installation leaves in the system folder besides the module's files.
QStringList NomesDaInstalacaoSemModulo(const BancoTeste &banco, const QString &pasta) {
    QDir(pasta).removeRecursively();
    QDir().mkpath(pasta);
    MapeiaUnidade(pasta);
    QStringList comando = Instalacao(banco);
    comando.removeLast();
    if (!korva::bench::Executa(comando))
        throw std::runtime_error("the installation without a module failed");
    const QStringList nomes =
        QDir(pasta + '/' + kSistema)
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    QDir(pasta).removeRecursively();
    return nomes;
}

// A drive folder as a silent installation killed at the end of its module's extraction leaves
// it, made once per module: every file of the module written and listed as new in the journal
// of an operation that never ended, the record of the installation as it stood.
void PreparaExtracaoMorta(const BancoTeste &banco, const ModuloDeTeste &m, const QString &pasta) {
    QDir(pasta).removeRecursively();
    QDir().mkpath(pasta);
    MapeiaUnidade(pasta);
    if (!korva::bench::Executa(Instalacao(banco) + QStringList{m.programa}))
        throw std::runtime_error("the installation to be killed failed");
    QByteArray diario = "O\t1\t" + QUrl::toPercentEncoding("Extrair o módulo " + m.programa) + '\n';
    for (const ArquivoEsperado &e : m.esperados)
        diario +=
            LinhaArquivo({PastaDiario::Sistema, 0, korva::CaminhoInterno(e.nome), false}) + '\n';
    QFile arquivo(pasta + '/' + kSistema + "/KORVA_INSTALACAO.diario");
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        arquivo.write(diario) != diario.size())
        throw std::runtime_error("the killed run's journal could not be written");
}

// Median of the per-round ratios of (a per file) to (b per file).
double RazaoPorArquivo(const std::vector<double> &a, int arquivosA, const std::vector<double> &b,
                       int arquivosB) {
    std::vector<double> razoes;
    for (std::size_t r = 0; r < std::min(a.size(), b.size()); ++r)
        razoes.push_back((a[r] / arquivosA) / (b[r] / arquivosB));
    return korva::bench::Resume(razoes).mediana;
}

} // namespace

int main(int argc, char **argv) {
    const QString bsdtar = QStandardPaths::findExecutable(QStringLiteral("bsdtar"));
    if (bsdtar.isEmpty()) {
        std::fprintf(stderr, "bench_escala: bsdtar is not installed\n");
        return 1;
    }
    const QString cache = korva::bench::PastaCache(argc, argv);
    const int rodadas = std::max(kRodadasMinimas, argc > 2 ? std::atoi(argv[2]) : 0);
    QDir().mkpath(cache);
    try {
        std::vector<ModuloDeTeste> modulos;
        for (const int arquivos : {1000, 16000}) {
            ModuloDeTeste m{arquivos,
                            QString("ESCALA%1.EXE").arg(arquivos),
                            GaranteArquivoDePequenos(cache, arquivos),
                            {}};
            m.esperados = LeEsperados(m.arquivo.caminho);
            korva::bench::AqueceCache(m.arquivo.caminho);
            modulos.push_back(std::move(m));
        }
        BancoTeste banco;
        for (std::size_t i = 0; i < modulos.size(); ++i)
            GuardaModuloNoBanco(banco, int(i) + 1, QString("Escala %1").arg(modulos[i].arquivos),
                                modulos[i].programa, modulos[i].arquivo.caminho);

        const QString trabalho = cache + QStringLiteral("/korva-bench-escala-trabalho");
        QDir().mkpath(trabalho + "/casa");
        qputenv("HOME", (trabalho + "/casa").toUtf8());
        qputenv("XDG_CONFIG_HOME", (trabalho + "/casa/.config").toUtf8());
        qputenv("XDG_STATE_HOME", (trabalho + "/casa/.state").toUtf8());
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qunsetenv("DISPLAY");
        const QStringList doSistema = NomesDaInstalacaoSemModulo(banco, trabalho + "/base");

        long pico = 0;
        std::vector<korva::bench::Lado> lados;
        for (const ModuloDeTeste &m : modulos) {
            const QString pasta = QString("%1/instala%2").arg(trabalho).arg(m.arquivos);
            lados.push_back({QString("silent install %1").arg(m.arquivos), [&, pasta] {
                                 return RodaNaPasta(
                                     "silent install", Instalacao(banco), pasta, m.programa,
                                     [&] { MapeiaUnidade(pasta); },
                                     [&] {
                                         return ConferePasta(pasta + '/' + kSistema, m.esperados,
                                                             doSistema);
                                     },
                                     pico);
                             }});
        }
        for (const ModuloDeTeste &m : modulos) {
            const QString modelo = QString("%1/morta%2").arg(trabalho).arg(m.arquivos);
            PreparaExtracaoMorta(banco, m, modelo);
            const QString pasta = QString("%1/desfaz%2").arg(trabalho).arg(m.arquivos);
            lados.push_back({QString("undo + repair %1").arg(m.arquivos), [&, modelo, pasta] {
                                 return RodaNaPasta(
                                     "undo + repair",
                                     SemErros({QStringLiteral(KORVA_INSTALL_PROGRAMA), "--repara",
                                               "--sistema", "Falcira", "--unidade"}),
                                     pasta, "D",
                                     [&] {
                                         MapeiaUnidade(pasta);
                                         korva::bench::Executa({"cp", "-a", modelo + "/.", pasta});
                                     },
                                     [&] {
                                         return ConferePasta(pasta + '/' + kSistema, m.esperados,
                                                             doSistema);
                                     },
                                     pico);
                             }});
        }
        for (const ModuloDeTeste &m : modulos) {
            const QString pasta = QString("%1/bsdtar%2").arg(trabalho).arg(m.arquivos);
            lados.push_back({QString("bsdtar -xf %1").arg(m.arquivos), [&, pasta] {
                                 return RodaNaPasta(
                                     "bsdtar", {bsdtar, "-xf", m.arquivo.caminho, "-C"}, pasta,
                                     pasta, [] {},
                                     [&] { return ConferePasta(pasta, m.esperados, {}); }, pico);
                             }});
        }
        std::printf("Silent installs, and killed extractions undone then repaired, of modules of "
                    "%d and %d small files (1-4 KiB)\n",
                    modulos[0].arquivos, modulos[1].arquivos);
        std::printf("load before: %s\n%d interleaved rounds ", qPrintable(korva::bench::Carga()),
                    rodadas);
        const auto tempos = korva::bench::Intercala(rodadas, lados);
        if (!tempos)
            return 1;
        std::printf("load after:  %s\nevery output checked (files by size and CRC-32)\n",
                    qPrintable(korva::bench::Carga()));
        for (std::size_t lado = 0; lado < lados.size(); ++lado) {
            const int arquivos = modulos[lado % modulos.size()].arquivos;
            std::vector<double> porMil;
            for (const double segundos : (*tempos)[lado])
                porMil.push_back(segundos * 1000.0 / arquivos);
            const korva::bench::Faixa f = korva::bench::Resume(porMil);
            std::printf("  %-22s per 1,000 files  min %7.3f  median %7.3f  max %7.3f s\n",
                        qPrintable(lados[lado].nome), f.minimo, f.mediana, f.maximo);
        }
        QDir(trabalho).removeRecursively();
        const int pequeno = modulos[0].arquivos, grande = modulos[1].arquivos;
        const double nosso = RazaoPorArquivo((*tempos)[1], grande, (*tempos)[0], pequeno);
        const double desfaz = RazaoPorArquivo((*tempos)[3], grande, (*tempos)[2], pequeno);
        std::printf("ratio install / bsdtar -xf: %.2f at %d files, %.2f at %d (median)\n",
                    RazaoPorArquivo((*tempos)[0], 1, (*tempos)[4], 1), pequeno,
                    RazaoPorArquivo((*tempos)[1], 1, (*tempos)[5], 1), grande);
        std::printf("ratio undo + repair / bsdtar -xf: %.2f at %d files, %.2f at %d (median)\n",
                    RazaoPorArquivo((*tempos)[2], 1, (*tempos)[4], 1), pequeno,
                    RazaoPorArquivo((*tempos)[3], 1, (*tempos)[5], 1), grande);
        std::printf("bsdtar ratio per file 16k / 1k: %.2f (median)\n",
                    RazaoPorArquivo((*tempos)[5], grande, (*tempos)[4], pequeno));
        for (const auto &[nome, razao] : {std::pair{"install", nosso}, std::pair{"undo", desfaz}})
            std::printf("%s ratio per file 16k / 1k: %.2f (median; goal <= %.1f: %s)\n", nome,
                        razao, kMetaRazao, razao <= kMetaRazao ? "met" : "MISSED");
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_escala: %s\n", e.what());
        return 1;
    }
    return 0;
}
