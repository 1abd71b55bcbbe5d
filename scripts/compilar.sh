#!/usr/bin/env bash
# Configures and builds everything into build/ (or $KORVA_BUILD).
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
build="${KORVA_BUILD:-$raiz/build}"
cmake -S "$raiz" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)"
