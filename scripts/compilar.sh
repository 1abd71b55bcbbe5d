#!/usr/bin/env bash
# Configures and builds everything into build/ (or $KORVA_BUILD), as the invoking user.
# Further arguments go to CMake's configure step (e.g. -DKORVA_SANITIZE=ON).
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
source "$raiz/scripts/funcoes.sh"
build="${KORVA_BUILD:-$raiz/build}"
como_usuario cmake -S "$raiz" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
como_usuario cmake --build "$build" -j"$(nproc)"
