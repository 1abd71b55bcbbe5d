#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer into build-fuzz/ (or $KORVA_BUILD_FUZZ) and
# runs each one for the given seconds (default 60), one after the other, at low priority.
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]   (targets: the names of fuzz/sementes/)
#        scripts/fuzz.sh --sementes [TARGET...]  (each target runs its seeds once, and stops)
# Each target starts from its seeds (fuzz/sementes/<target>), with the words of
# fuzz/dicionarios/<target>.dict when there is one, and keeps what it learns in
# build-fuzz/corpus/<target>. A crash, or a target that grows past 512 MB of memory, is printed
# with the input that found it, which stays in build-fuzz/achados/<target>/; the script then
# ends with status 1. With --sementes (continuous integration: the build cannot rot unnoticed)
# nothing is learnt and nothing is kept besides the findings.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
source "$raiz/scripts/funcoes.sh"
build="${KORVA_BUILD_FUZZ:-$raiz/build-fuzz}"
so_sementes=0
if [ "${1:-}" = --sementes ]; then
  so_sementes=1
  segundos=0
else
  segundos="${1:-60}"
fi
shift || true
alvos=("$@")
if [ ${#alvos[@]} -eq 0 ]; then
  mapfile -t alvos < <(ls "$raiz/fuzz/sementes")
fi

bash "$raiz/scripts/instalar-dependencias.sh" --fuzz

lancador=()
if command -v ccache >/dev/null 2>&1; then
  # Paths below the tree are kept relative and the working folder is left out of the hash, so
  # that another clone of the tree (continuous integration's) finds this build's objects.
  export CCACHE_BASEDIR="$raiz" CCACHE_NOHASHDIR=1
  lancador=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
como_usuario env CC=clang CXX=clang++ cmake -S "$raiz" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKORVA_FUZZ=ON -DKORVA_TESTES=OFF "${lancador[@]}" >/dev/null
como_usuario nice cmake --build "$build" --target korva_fuzz -j"$(nproc)"

# AddressSanitizer keeps freed memory out of use (its quarantine) to catch a use after free:
# 256 MB of it by default, which with its red zones held a target at 400-700 MB after a minute
# of small inputs. Each input here allocates far less than 64 MB, so that is still enough to
# catch a use after free within a run, and every target stays well under its 512 MB.
export ASAN_OPTIONS="abort_on_error=0:detect_leaks=1:quarantine_size_mb=64"
export UBSAN_OPTIONS="print_stacktrace=1"
falhas=0
resumo=()
for alvo in "${alvos[@]}"; do
  corpus="$build/corpus/$alvo"
  achados="$build/achados/$alvo"
  registro="$build/achados/$alvo.log"
  como_usuario mkdir -p "$corpus" "$achados"
  [ "$so_sementes" = 1 ] || echo "== fuzz_$alvo: $segundos s"
  dicionario=()
  [ -f "$raiz/fuzz/dicionarios/$alvo.dict" ] && dicionario=(-dict="$raiz/fuzz/dicionarios/$alvo.dict")
  execucao=(-max_total_time="$segundos" "${dicionario[@]}" "$corpus")
  [ "$so_sementes" = 1 ] && execucao=(-runs=0)
  status=0
  (cd "$build" && como_usuario nice "$build/fuzz/fuzz_$alvo" -timeout=10 -rss_limit_mb=512 \
    -print_final_stats=1 -artifact_prefix="$achados/" "${execucao[@]}" \
    "$raiz/fuzz/sementes/$alvo") >"$registro" 2>&1 || status=$?
  execucoes="$(sed -n 's/^stat::number_of_executed_units: *//p' "$registro" | tail -1)"
  duracao="$segundos s"
  [ "$so_sementes" = 1 ] && duracao="sementes"
  resumo+=("$(printf '%-16s %8s  %10s execuções  %s' "$alvo" "$duracao" "${execucoes:-?}" \
    "$([ "$status" -eq 0 ] && echo "nada encontrado" || echo "FALHA")")")
  if [ "$status" -ne 0 ]; then
    falhas=1
    grep -E "REGRA VIOLADA|^SUMMARY|ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error" \
      -A1 "$registro" | head -20 || true
    for entrada in "$achados"/*; do
      [ -f "$entrada" ] || continue
      echo "-- entrada: $entrada ($(stat -c %s "$entrada") bytes)"
      xxd "$entrada" | head -32
    done
    echo "   registro completo: $registro"
  fi
done
echo
printf '%s\n' "${resumo[@]}"
exit "$falhas"
