#!/usr/bin/env bash
# Installs the dependencies, builds, and runs the whole test suite: one ctest entry per test
# program, each program running all its tests in one process.
#
# KORVA_TESTE_SANITIZADO=1: after the normal run, builds a second tree with AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan/, or $KORVA_BUILD_ASAN) and runs the whole suite again
# there, with the same servers (started once, before both runs); any memory fault or undefined
# behaviour fails the run.
# KORVA_CONFERE_FORMATACAO=1: first, every C++ file of the tree must be formatted as
# .clang-format says (nothing is changed; each difference is printed and fails the run).
# After the tests, the Ansible role runs on three local workstations
# (deploy/ansible/tests/executa.sh) when ansible-playbook is installed; KORVA_TESTE_ANSIBLE=0
# skips it.
# KORVA_TESTE_EMBARALHADO=1: every program runs its tests in a random order; the seed is
# printed, and GTEST_RANDOM_SEED=<seed> with GTEST_SHUFFLE=1 repeats that order.
# KORVA_TESTE_FUZZ=1: after the tests, every fuzz target is built with clang and libFuzzer
# (build-fuzz/, or $KORVA_BUILD_FUZZ, as scripts/fuzz.sh builds them) and runs its seeds once.
# At the end (also after a failure) one line gives the time of each stage.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
source "$raiz/scripts/funcoes.sh"
build="${KORVA_BUILD:-$raiz/build}"
build_asan="${KORVA_BUILD_ASAN:-$raiz/build-asan}"

# etapa <name> <command...>: runs one stage and notes how long it took.
tempos=()
etapa() {
  local nome="$1" inicio=$SECONDS
  shift
  "$@" || {
    local codigo=$?
    tempos+=("$nome $((SECONDS - inicio)) s (falhou)")
    return $codigo
  }
  tempos+=("$nome $((SECONDS - inicio)) s")
}
resumo_tempos() {
  [ ${#tempos[@]} -eq 0 ] || echo "[testar] tempos: $(IFS=';'; echo "${tempos[*]}" | sed 's/;/ | /g')"
}
ao_sair resumo_tempos

# Where dpkg is at hand the test tree is built as the Debian package's (Debian's hardening flags,
# /usr, the last commit's time): the package stage packages it without building it again.
opcoes_arvore=()
dependencias=()
if command -v dpkg-deb >/dev/null 2>&1; then
  define_opcoes_pacote
  opcoes_arvore=("${opcoes_pacote[@]}")
  dependencias=(--pacote)
  SOURCE_DATE_EPOCH="$(git -C "$raiz" log -1 --format=%ct)"
  export SOURCE_DATE_EPOCH
fi
etapa instalação bash "$raiz/scripts/instalar-dependencias.sh" "${dependencias[@]}"

formatacao() {
  git -C "$raiz" ls-files -z '*.c' '*.cpp' '*.h' '*.cpp.in' \
    | (cd "$raiz" && xargs -0 clang-format --dry-run -Werror)
}
if [ "${KORVA_CONFERE_FORMATACAO:-0}" = 1 ]; then
  etapa formatação formatacao
fi

# The database tests need the Firebird server: started here when it is not running, and
# stopped again afterwards, so the machine is left as it was found.
if ! bash "$raiz/scripts/firebird.sh" status >/dev/null 2>&1; then
  bash "$raiz/scripts/firebird.sh" start
  ao_sair bash "$raiz/scripts/firebird.sh" stop
fi

garante_pasta_runtime
export QT_QPA_PLATFORM=offscreen
if [ "${KORVA_TESTE_EMBARALHADO:-0}" = 1 ]; then
  export GTEST_SHUFFLE=1
  export GTEST_RANDOM_SEED="${GTEST_RANDOM_SEED:-$((RANDOM % 99999 + 1))}"
  echo "[testar] ordem embaralhada, semente $GTEST_RANDOM_SEED" \
    "(repetir: GTEST_SHUFFLE=1 GTEST_RANDOM_SEED=$GTEST_RANDOM_SEED)"
fi

testes() {
  (cd "$1" && como_usuario ctest --output-on-failure -j"$(nproc)")
}

etapa compilação env KORVA_BUILD="$build" bash "$raiz/scripts/compilar.sh" "${opcoes_arvore[@]}"
etapa testes testes "$build"
# The Debian package made from the tree just tested, installed into a throw-away root.
if [ ${#opcoes_arvore[@]} -gt 0 ]; then
  etapa pacote env KORVA_PACOTE_ARVORE="$build" bash "$raiz/scripts/testar-pacote.sh"
fi
# The Ansible role on three local workstations, with the program of this build.
if [ "${KORVA_TESTE_ANSIBLE:-1}" = 1 ] && command -v ansible-playbook >/dev/null 2>&1; then
  etapa ansible env KORVA_BUILD="$build" bash "$raiz/deploy/ansible/tests/executa.sh"
fi
# The coverage-guided build of the fuzz targets, so that it cannot rot unnoticed.
if [ "${KORVA_TESTE_FUZZ:-0}" = 1 ]; then
  etapa fuzz bash "$raiz/scripts/fuzz.sh" --sementes
fi
if [ "${KORVA_TESTE_SANITIZADO:-0}" = 1 ]; then
  # Leaks are looked for too (the default); string functions check their whole arguments, and
  # a global read before its initialiser ran is an error.
  export ASAN_OPTIONS="strict_string_checks=1:check_initialization_order=1:strict_init_order=1"
  export UBSAN_OPTIONS="print_stacktrace=1"
  etapa "compilação sanitizada" env KORVA_BUILD="$build_asan" \
    bash "$raiz/scripts/compilar.sh" -DKORVA_SANITIZE=ON
  etapa "testes sanitizados" testes "$build_asan"
fi
