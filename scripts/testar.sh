#!/usr/bin/env bash
# Installs the dependencies, builds, and runs the whole test suite.
#
# KORVA_TESTE_SANITIZADO=1: after the normal run, builds a second tree with AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan/, or $KORVA_BUILD_ASAN) and runs the whole suite again
# there, with the same servers (started once, before both runs); any memory fault or undefined
# behaviour fails the run.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
source "$raiz/scripts/funcoes.sh"
build="${KORVA_BUILD:-$raiz/build}"
build_asan="${KORVA_BUILD_ASAN:-$raiz/build-asan}"

bash "$raiz/scripts/instalar-dependencias.sh"

# The database tests need the Firebird server: started here when it is not running, and
# stopped again afterwards, so the machine is left as it was found.
if ! bash "$raiz/scripts/firebird.sh" status >/dev/null 2>&1; then
  bash "$raiz/scripts/firebird.sh" start
  ao_sair bash "$raiz/scripts/firebird.sh" stop
fi

garante_pasta_runtime
export QT_QPA_PLATFORM=offscreen

# passe <build folder> [<CMake option>...]: builds that tree and runs every test in it.
passe() {
  local pasta="$1"
  shift
  KORVA_BUILD="$pasta" bash "$raiz/scripts/compilar.sh" "$@"
  (cd "$pasta" && como_usuario ctest --output-on-failure -j"$(nproc)")
}

passe "$build"
# The Debian package, installed into a throw-away root, where dpkg is at hand.
if command -v dpkg-deb >/dev/null 2>&1; then
  bash "$raiz/scripts/instalar-dependencias.sh" --pacote
  bash "$raiz/scripts/testar-pacote.sh"
fi
if [ "${KORVA_TESTE_SANITIZADO:-0}" = 1 ]; then
  # Leaks are looked for too (the default); string functions check their whole arguments, and
  # a global read before its initialiser ran is an error.
  export ASAN_OPTIONS="strict_string_checks=1:check_initialization_order=1:strict_init_order=1"
  export UBSAN_OPTIONS="print_stacktrace=1"
  passe "$build_asan" -DKORVA_SANITIZE=ON
fi
