#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace korva::bench {

// The folder where benchmarks keep their generated inputs: the first argument, else
// $KORVA_BENCH_CACHE, else /tmp.
QString PastaCache(int argc, char **argv);

// A file of `tamanho` bytes under `pasta`, made by `gera` (given the path to write) when it is
// missing or has another size, then read once so that every run starts with it in the page
// cache. Answers its path.
QString GaranteEntrada(const QString &pasta, const QString &nome, qint64 tamanho,
                       const std::function<void(const QString &)> &gera);

// Reads a file once so that the runs that follow find it in the page cache.
void AqueceCache(const QString &caminho);

// Wall time in seconds of one run of `tarefa`; negative when it answers false.
double Cronometra(const std::function<bool()> &tarefa);

// Runs a program (looked up on PATH) with its arguments and waits for it; answers whether it
// ended with status 0. Its standard output goes to `saida` when given.
bool Executa(const QStringList &comando, QByteArray *saida = nullptr);

} // namespace korva::bench
