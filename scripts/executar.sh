#!/usr/bin/env bash
# The wizard, ready to try on a demo database:
#   1. installs the dependencies and builds;
#   2. starts the local Firebird server (scripts/firebird.sh) and makes the demo product
#      database once (scripts/demo-banco.sh), on the demo drive C;
#   3. maps the demo drives C and D to folders under out/demo and writes
#      D:\KORVA\FALCIRA\KORVA_CLIENTE.INI naming that database, so a Falcira installation on
#      drive D finds its connection page filled in (the values are printed for the others);
#   4. with a display, starts the wizard on drive D; without one, walks the wizard on a virtual
#      display (Xvfb) through a Falcira installation up to its module page and saves a
#      screenshot of each page, printing where.
#
# Environment: KORVA_BUILD (build folder), KORVA_DEMO (demo folder, default out/demo),
# KORVA_CAPTURAS (screenshot folder, default out/capturas); the database settings of
# scripts/firebird.sh.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
source "$raiz/scripts/funcoes.sh"
build="${KORVA_BUILD:-$raiz/build}"
demo="${KORVA_DEMO:-$raiz/out/demo}"

bash "$raiz/scripts/instalar-dependencias.sh"
bash "$raiz/scripts/compilar.sh"

como_usuario mkdir -p "$demo/c" "$demo/d/KORVA/FALCIRA"
export KORVA_UNIDADES="C=$demo/c;D=$demo/d"
bash "$raiz/scripts/firebird.sh" start
bash "$raiz/scripts/demo-banco.sh" >/dev/null
# The same database as the wizard names it: a path on drive C, which the local server reaches
# through the drive table.
banco='C:\KORVAGDB\FALCIRA\KORVA.FDB'

# The client configuration file of a Falcira installation on drive D (Windows-1252, CR LF):
# the wizard reads it when its connection page opens.
apelido="Demonstração"
servidor="localhost"
{
  for secao in CLIENTE CLIENTE1; do
    printf '[%s]\r\nAPELIDO=%s\r\nSERVIDOR=%s\r\nBANCO=%s\r\nNOME_LOGIN=\r\n' \
      "$secao" "$apelido" "$servidor" "$banco"
  done
} | iconv -f UTF-8 -t CP1252 | como_usuario tee "$demo/d/KORVA/FALCIRA/KORVA_CLIENTE.INI" >/dev/null

cat <<EOF
Demo ready. Drives: C = $demo/c, D = $demo/d.
On the connection page (already filled in for Falcira on drive D):
  Apelido da Conexão:                        $apelido
  IP ou Nome do Servidor do Banco de Dados:  $servidor
  Caminho e nome do Banco de Dados:          $banco
EOF

garante_pasta_runtime
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  cd "$demo/d"
  como_usuario "$build/installer/KORVA_INSTALL"
  exit
fi

capturas="${KORVA_CAPTURAS:-$raiz/out/capturas}"
como_usuario xvfb-run -a -s "-screen 0 1024x768x24" "$build/tests/installer/korva_capturas" \
  "$capturas"
echo "No display found: the wizard was walked on a virtual display up to its module page."
echo "Screenshots of its pages: $capturas"
