#!/usr/bin/env bash
# Configures and builds everything into build/ (or $KORVA_BUILD), as the invoking user.
# Further arguments go to CMake's configure step (e.g. -DKORVA_SANITIZE=ON).
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
source "$raiz/scripts/funcoes.sh"
build="${KORVA_BUILD:-$raiz/build}"
# With ccache, a second tree (build-asan) or a second clone of the repository compiles only
# what differs; paths below the repository are taken relative to it, and the build folder is
# left out of the hash (the debug information names it, which would make every tree miss).
lancador=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$raiz" CCACHE_NOHASHDIR=1
  lancador=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
como_usuario cmake -S "$raiz" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${lancador[@]}" "$@" >/dev/null
como_usuario cmake --build "$build" -j"$(nproc)"
