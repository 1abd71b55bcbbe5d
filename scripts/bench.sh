#!/usr/bin/env bash
# Builds the benchmarks (target `bench`) in build-bench and runs every benchmark program found
# there: each executable named bench_* below build-bench/bench, in name order. Each compares
# itself against an outside tool in the same run and prints its ratios.
#
#   scripts/bench.sh [filter]   run only the programs whose name contains the filter
#
# Environment: KORVA_BUILD_BENCH (build folder, default <repo>/build-bench),
# KORVA_BENCH_CACHE (where benchmarks keep their generated inputs, default /tmp).
set -euo pipefail

raiz=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${KORVA_BUILD_BENCH:-$raiz/build-bench}
filtro=${1:-}

cmake -S "$raiz" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j2 --target bench

mapfile -t programas < <(find "$build/bench" -type f -name 'bench_*' -perm -u+x | sort)
if [[ ${#programas[@]} -eq 0 ]]; then
    echo "no benchmark programs under $build/bench" >&2
    exit 1
fi

# The database benchmarks need the Firebird server: started when it is not running, stopped
# again afterwards.
firebird_iniciado=0
if ! bash "$raiz/scripts/firebird.sh" status >/dev/null 2>&1; then
    bash "$raiz/scripts/firebird.sh" start
    firebird_iniciado=1
fi
encerra() { if [[ $firebird_iniciado == 1 ]]; then bash "$raiz/scripts/firebird.sh" stop; fi; }
trap encerra EXIT

falhas=()
for programa in "${programas[@]}"; do
    nome=$(basename "$programa")
    [[ -n $filtro && $nome != *"$filtro"* ]] && continue
    echo "== $nome"
    if ! "$programa"; then
        falhas+=("$nome")
    fi
    echo
done

if [[ ${#falhas[@]} -gt 0 ]]; then
    echo "failed: ${falhas[*]}" >&2
    exit 1
fi
