#!/usr/bin/env bash
# Installs the dependencies, builds, and runs the whole test suite.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
build="${KORVA_BUILD:-$raiz/build}"

bash "$raiz/scripts/instalar-dependencias.sh"
bash "$raiz/scripts/compilar.sh"

# The database tests need the Firebird server: started here when it is not running, and
# stopped again afterwards, so the machine is left as it was found.
firebird_iniciado=0
if ! bash "$raiz/scripts/firebird.sh" status >/dev/null 2>&1; then
  bash "$raiz/scripts/firebird.sh" start
  firebird_iniciado=1
fi
encerra() { if [ "$firebird_iniciado" = 1 ]; then bash "$raiz/scripts/firebird.sh" stop; fi; }
trap encerra EXIT

export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure -j"$(nproc)"
