#pragma once

#include <QString>

#include <map>
#include <vector>

// Where a child's time and processor time went, so that the printout says what bounds the
// install: the child appends its figures to the file named by KORVA_BENCH_FASES, the parent
// reads them after each run, with the processor time the database server spent meanwhile.
class Fases {
public:
    struct Uso {
        double cpu = 0;                    // processor time
        std::map<QString, double> esperas; // per thread: time runnable but waiting for a processor
    };

    // In the child: processor time of the whole process and of the calling (main) thread, in
    // seconds.
    static double CpuProcesso();
    static double CpuEstaLinha();
    // In the child: seconds the calling thread has waited, runnable, for a processor.
    static double EsperaEstaLinha();
    // In the child: appends "name value" to the parent's file; nothing when there is none.
    static void Anota(const char *nome, double valor);

    // In the parent: around one run of a side, which gets a fresh file through the
    // environment.
    void Antes();
    void Depois(const QString &lado);
    // Min / median / max of every figure gathered, per side.
    void Imprime() const;

private:
    QString arquivo;
    Uso servidorAntes;
    std::map<QString, std::map<QString, std::vector<double>>> figuras;
};
