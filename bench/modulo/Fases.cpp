#include "bench/modulo/Fases.h"

#include "bench/comum/Rodadas.h"

#include <QDir>
#include <QFile>

#include <cstdio>

#include <sys/resource.h>
#include <unistd.h>

namespace {

const char *const kVariavel = "KORVA_BENCH_FASES";

double Segundos(const timeval &t) {
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

double Cpu(int quem) {
    rusage uso{};
    ::getrusage(quem, &uso);
    return Segundos(uso.ru_utime) + Segundos(uso.ru_stime);
}

// Seconds a thread has waited, runnable, for a processor: the second figure of its schedstat.
double EsperaProcessador(const QString &schedstat) {
    QFile arquivo(schedstat);
    if (!arquivo.open(QIODevice::ReadOnly))
        return 0;
    return arquivo.readAll().split(' ').value(1).toDouble() / 1e9;
}

// What every process named "firebird" (the database server, which every client of this
// machine shares) has used so far: processor time (user and system) and time its threads
// waited for a processor.
Fases::Uso UsoServidor() {
    Fases::Uso uso;
    const double tique = double(::sysconf(_SC_CLK_TCK));
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!pid.front().isDigit() || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray linha = stat.readAll();
        const qsizetype fim = linha.lastIndexOf(')');
        if (fim < 0 ||
            linha.mid(linha.indexOf('(') + 1, fim - linha.indexOf('(') - 1) != "firebird")
            continue;
        // Fields after the name: state is the 3rd field of the line, utime the 14th.
        const QList<QByteArray> campos = linha.mid(fim + 2).split(' ');
        if (campos.size() > 12)
            uso.cpu += (campos[11].toDouble() + campos[12].toDouble()) / tique;
        const QString tarefas = QStringLiteral("/proc/%1/task").arg(pid);
        for (const QString &tid : QDir(tarefas).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            uso.esperas[pid + '/' + tid] =
                EsperaProcessador(tarefas + '/' + tid + QStringLiteral("/schedstat"));
    }
    return uso;
}

} // namespace

double Fases::CpuProcesso() {
    return Cpu(RUSAGE_SELF);
}

double Fases::CpuEstaLinha() {
    return Cpu(RUSAGE_THREAD);
}

double Fases::EsperaEstaLinha() {
    return EsperaProcessador(QStringLiteral("/proc/thread-self/schedstat"));
}

void Fases::Anota(const char *nome, double valor) {
    const QByteArray caminho = qgetenv(kVariavel);
    if (caminho.isEmpty())
        return;
    QFile arquivo(QFile::decodeName(caminho));
    if (arquivo.open(QIODevice::Append))
        arquivo.write(QByteArray(nome) + ' ' + QByteArray::number(valor, 'f', 3) + '\n');
}

void Fases::Antes() {
    arquivo = QDir::temp().filePath(QStringLiteral("korva-bench-fases-%1").arg(::getpid()));
    QFile::remove(arquivo);
    qputenv(kVariavel, QFile::encodeName(arquivo));
    servidorAntes = UsoServidor();
}

void Fases::Depois(const QString &lado) {
    auto &doLado = figuras[lado];
    const Uso servidor = UsoServidor();
    doLado[QStringLiteral("database server CPU meanwhile")].push_back(servidor.cpu -
                                                                      servidorAntes.cpu);
    // Of the threads alive at the end: one that ended meanwhile took its figure with it.
    double espera = 0;
    for (const auto &[linha, total] : servidor.esperas) {
        const auto antes = servidorAntes.esperas.find(linha);
        espera += total - (antes == servidorAntes.esperas.end() ? 0.0 : antes->second);
    }
    doLado[QStringLiteral("database server waiting for a processor")].push_back(espera);
    QFile lidas(arquivo);
    if (lidas.open(QIODevice::ReadOnly))
        while (!lidas.atEnd()) {
            const QList<QByteArray> campos = lidas.readLine().trimmed().split(' ');
            if (campos.size() == 2)
                doLado[QString::fromLatin1(campos[0]).replace(u'_', u' ')].push_back(
                    campos[1].toDouble());
        }
    lidas.remove();
    qunsetenv(kVariavel);
}

void Fases::Imprime() const {
    for (const auto &[lado, doLado] : figuras) {
        std::printf("%s, where its time went (s)\n", qPrintable(lado));
        for (const auto &[nome, valores] : doLado) {
            const korva::bench::Faixa f = korva::bench::Resume(valores);
            std::printf("  %-42s min %7.3f  median %7.3f  max %7.3f\n", qPrintable(nome), f.minimo,
                        f.mediana, f.maximo);
        }
    }
}
