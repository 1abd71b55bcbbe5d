#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace korva::bench {

// The machine's load averages over 1, 5 and 15 minutes, as the system reports them.
QString Carga();

struct Faixa {
    double minimo = 0, mediana = 0, maximo = 0;
};

Faixa Resume(std::vector<double> valores);

// One side of a comparison: its name, and one run answering its wall time in seconds (negative
// when the run failed or its output was wrong).
struct Lado {
    QString nome;
    std::function<double()> roda;
};

// Runs `rodadas` rounds, each running every side once, the first side of the round moving on
// by one each round so that no side always runs first. Answers each side's times, round by
// round; nothing when a run failed (it has said why).
std::optional<std::vector<std::vector<double>>> Intercala(int rodadas,
                                                          const std::vector<Lado> &lados);

// Prints the wall time of each side (min / median / max) and, for each other side, the
// per-round ratio of the first side's time to its time. Answers the median ratios, in the
// order of the other sides.
std::vector<double> ImprimeRazoes(const std::vector<Lado> &lados,
                                  const std::vector<std::vector<double>> &tempos);

} // namespace korva::bench
