#!/usr/bin/env bash
# Installs the dependencies, builds, and starts the installer wizard as the invoking user.
# Without a display the wizard runs on a virtual one (Xvfb) and a screenshot of its first page
# is saved.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
source "$raiz/scripts/funcoes.sh"
build="${KORVA_BUILD:-$raiz/build}"

bash "$raiz/scripts/instalar-dependencias.sh"
bash "$raiz/scripts/compilar.sh"

programa="$build/installer/KORVA_INSTALL"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  como_usuario "$programa"
  exit
fi

imagem="${KORVA_CAPTURA:-$raiz/out/korva-install.png}"
como_usuario mkdir -p "$(dirname "$imagem")"
garante_pasta_runtime
como_usuario xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  "$1" & pid=$!
  sleep 3
  import -window root "$2"
  convert "$2" -trim +repage "$2"
  kill "$pid"
' _ "$programa" "$imagem"
echo "No display found: the wizard ran on a virtual display."
echo "Screenshot of its first page: $imagem"
