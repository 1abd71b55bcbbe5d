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

// Processor time (user and system) of every process named "firebird" so far: the database
// server, which every client of this machine shares.
double CpuServidor() {
    double total = 0;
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
            total += (campos[11].toDouble() + campos[12].toDouble()) / tique;
    }
    return total;
}

} // namespace

double Fases::CpuProcesso() {
    return Cpu(RUSAGE_SELF);
}

double Fases::CpuEstaLinha() {
    return Cpu(RUSAGE_THREAD);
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
    servidorAntes = CpuServidor();
}

void Fases::Depois(const QString &lado) {
    auto &doLado = figuras[lado];
    doLado[QStringLiteral("database server CPU meanwhile")].push_back(CpuServidor() -
                                                                      servidorAntes);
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
