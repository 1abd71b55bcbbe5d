#include "bench/comum/Medicao.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <chrono>
#include <cstdio>

namespace korva::bench {

QString PastaCache(int argc, char **argv) {
    if (argc > 1)
        return QString::fromLocal8Bit(argv[1]);
    const QString ambiente = qEnvironmentVariable("KORVA_BENCH_CACHE");
    return ambiente.isEmpty() ? QStringLiteral("/tmp") : ambiente;
}

QString GaranteEntrada(const QString &pasta, const QString &nome, qint64 tamanho,
                       const std::function<void(const QString &)> &gera) {
    const QString caminho = pasta + '/' + nome;
    if (QFileInfo(caminho).size() != tamanho) {
        std::printf("making %s (%lld bytes)\n", qPrintable(caminho),
                    static_cast<long long>(tamanho));
        std::fflush(stdout);
        gera(caminho);
    }
    AqueceCache(caminho);
    return caminho;
}

void AqueceCache(const QString &caminho) {
    QFile arquivo(caminho);
    if (arquivo.open(QIODevice::ReadOnly))
        while (!arquivo.read(qint64(1) << 20).isEmpty()) {
        }
}

double Cronometra(const std::function<bool()> &tarefa) {
    const auto inicio = std::chrono::steady_clock::now();
    const bool certo = tarefa();
    const std::chrono::duration<double> tempo = std::chrono::steady_clock::now() - inicio;
    return certo ? tempo.count() : -1.0;
}

bool Executa(const QStringList &comando, QByteArray *saida) {
    QProcess processo;
    if (!saida)
        processo.setStandardOutputFile(QProcess::nullDevice());
    processo.start(comando.first(), comando.mid(1));
    if (!processo.waitForFinished(-1) || processo.exitStatus() != QProcess::NormalExit)
        return false;
    if (saida)
        *saida = processo.readAllStandardOutput();
    return processo.exitCode() == 0;
}

} // namespace korva::bench
