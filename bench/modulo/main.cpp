// Module extraction benchmark: the module page's path on a ~500 MB module archive stored in
// the product database (the archive streamed from the database to <program>.ZIP, unpacked,
// the desktop launcher made, the archive deleted), against `unzip -o -q` of the same archive
// already on disk. Each side runs in a child process of its own, into fresh folders; prints
// the best wall time of three runs, the peak resident memory of each side and the ratios.
//
//   bench_modulo [cache folder]     (default: $KORVA_BENCH_CACHE, else /tmp)
//
// Needs the Firebird server running (scripts/firebird.sh start).

#include "AplicacaoGravadora.h"
#include "ArquivoDeTeste.h"
#include "BancoTeste.h"
#include "ConfiguracaoCliente.h"
#include "Erro.h"
#include "ExtracaoModulo.h"
#include "RodadaExtracao.h"
#include "TClientDataSet.h"
#include "TSQLConnection.h"
#include "TSQLDataSet.h"
#include "database/ufrmDMServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>
#include <string_view>

namespace {

constexpr int kRodadas = 3;
// About 500 MB of archive: two and a half times the standard benchmark archive.
constexpr int kEntradas = 6250;
const Modulo kModulo{1, "Bench", "BENCH.EXE"};
const char *const kUnidade = "B"; // the drive that maps the work folder in the child

// The child: the module page's steps on the server module, as the wizard runs them. The
// folder is drive B's "<nome>" folder, which holds KORVA_CLIENTE.INI naming the database.
int ExtraiNoFilho(const QString &nome) {
    korva::AplicacaoGravadora &gravadora = korva::InstalaGravadora();
    const QString pasta = QString("%1:\\%2").arg(kUnidade, nome);
    try {
        TDMServer modulo;
        TClientDataSet arquivo;
        if (!ConectaBancoCliente(modulo, pasta) || !AbreArquivoModulo(modulo, arquivo, kModulo.id))
            throw korva::Erro("sem conexão ou sem arquivo");
        ExtracaoModulo extracao(pasta + '\\', kModulo);
        extracao.GravaArquivo(arquivo);
        extracao.Abre();
        extracao.Descompacta();
        extracao.CriaAtalho();
        extracao.ApagaArquivo();
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        for (const auto &chamada : gravadora.chamadas())
            std::fprintf(stderr, "%s\n", qPrintable(chamada.texto));
        return 1;
    }
}

// Stores the archive as module 1's only version, streamed from the file.
void GuardaNoBanco(const BancoTeste &banco, const QString &arquivo) {
    banco.isql("INSERT INTO UC_MODULOS VALUES (1, 'Bench', 'BENCH.EXE');");
    TSQLConnection conexao;
    conexao.Params.Add("Database=" + banco.local());
    conexao.Params.Add("ServerCharSet=ISO8859_1");
    conexao.Open();
    TSQLDataSet insere;
    insere.SQLConnection = &conexao;
    insere.setCommandText("INSERT INTO UC_VERSAO (UC_IDVERSAO, UC_IDMODULO, VERSAO, ARQUIVO) "
                          "VALUES (1, 1, '1.0', :ARQUIVO)");
    insere.Params.Add("ARQUIVO", TFieldType::ftBlob).LoadFromFile(arquivo);
    insere.ExecSQL();
    conexao.Close();
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::string_view(argv[1]) == "--extrai")
        return ExtraiNoFilho(QFile::decodeName(argv[2]));

    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    if (unzip.isEmpty()) {
        std::fprintf(stderr, "bench_modulo: unzip is not installed\n");
        return 1;
    }
    const QString cache = PastaCache(argc, argv);
    QDir().mkpath(cache);
    try {
        const ArquivoDeTeste arquivo = GaranteArquivoDeTeste(cache, kEntradas);
        std::printf("Module extraction of %s: %lld entries, %.1f MB archive, %.1f MB extracted\n",
                    qPrintable(arquivo.caminho), static_cast<long long>(arquivo.entradas),
                    double(QFileInfo(arquivo.caminho).size()) / 1e6,
                    double(arquivo.bytesExtraidos) / 1e6);
        BancoTeste banco;
        GuardaNoBanco(banco, arquivo.caminho);
        AqueceCache(arquivo.caminho);

        const QString trabalho = cache + QStringLiteral("/korva-bench-modulo-trabalho");
        QDir().mkpath(trabalho + "/casa");
        qputenv("KORVA_UNIDADES", QString("%1=%2").arg(kUnidade, trabalho).toUtf8());
        qputenv("HOME", (trabalho + "/casa").toUtf8());
        qputenv("XDG_CONFIG_HOME", (trabalho + "/casa/.config").toUtf8());
        const QString nossaPasta = QString("%1:\\nosso").arg(kUnidade);
        const auto preparaNosso = [&] {
            GravaArquivoConfiguracaoCliente(nossaPasta, {"bench", "localhost", banco.arquivo()});
        };
        Lado nosso{
            "module page",
            {QFile::symLinkTarget(QStringLiteral("/proc/self/exe")), QStringLiteral("--extrai")}};
        Lado deles{"unzip -o -q",
                   {unzip, QStringLiteral("-o"), QStringLiteral("-q"), arquivo.caminho,
                    QStringLiteral("-d")}};
        for (int rodada = 0; rodada < kRodadas; ++rodada) {
            if (!RodaExtracao(nosso, trabalho + "/nosso", "nosso", arquivo, {"KORVA_CLIENTE.INI"},
                              preparaNosso) ||
                !RodaExtracao(deles, trabalho + "/unzip", trabalho + "/unzip", arquivo, {}, [] {}))
                return 1;
        }
        QDir(trabalho).removeRecursively();

        const double razao = nosso.melhor / deles.melhor;
        const double nossoMiB = double(nosso.picoKiB) / 1024.0;
        std::printf("%-12s best of %d %7.2f s   peak memory %6.1f MiB\n", nosso.nome, kRodadas,
                    nosso.melhor, nossoMiB);
        std::printf("%-12s best of %d %7.2f s   peak memory %6.1f MiB\n", deles.nome, kRodadas,
                    deles.melhor, double(deles.picoKiB) / 1024.0);
        std::printf("time ratio module page (download included) / unzip: %.2f (goal <= 1.5: %s)\n",
                    razao, razao <= 1.5 ? "met" : "MISSED");
        std::printf("peak memory module page: %.1f MiB (goal < 64 MiB: %s)\n", nossoMiB,
                    nossoMiB < 64.0 ? "met" : "MISSED");
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_modulo: %s\n", e.what());
        return 1;
    }
    return 0;
}
