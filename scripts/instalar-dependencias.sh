#!/usr/bin/env bash
# Installs every Debian 12 package needed to build, run and test KORVA; with --bench also the
# outside tools that the benchmarks compare against, with --fuzz clang and libFuzzer, with
# --pacote the tools that make and check the Debian package (help2man, lintian, hardening-check
# from devscripts). Run as root, or as a user with sudo: only the package steps are elevated.
# Idempotent: packages already present are left as they are.
set -euo pipefail

PACOTES=(
  build-essential cmake pkg-config clang-format ccache
  qt6-base-dev libqt6opengl6-dev libgl-dev
  libzip-dev libisal-dev zlib1g-dev libcurl4-openssl-dev libssl-dev
  libgtest-dev libgmock-dev googletest
  firebird3.0-server firebird3.0-server-core firebird3.0-utils firebird-dev libfbclient2
  python3-aiosmtpd python3-jsonschema
  qt6-svg-dev qt6-translations-l10n
  xvfb xauth imagemagick fonts-dejavu fonts-liberation
  unzip zip xxd openssl file binutils poppler-utils
  ansible-core
)
for opcao in "$@"; do
  case "$opcao" in
    --bench) PACOTES+=(libarchive-tools p7zip-full) ;;
    --fuzz) PACOTES+=(clang libfuzzer-14-dev) ;;
    --pacote) PACOTES+=(help2man lintian devscripts) ;;
    *) echo "Opção desconhecida: $opcao (--bench, --fuzz, --pacote)" >&2 && exit 2 ;;
  esac
done

faltando=()
for p in "${PACOTES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || faltando+=("$p")
done
[ ${#faltando[@]} -eq 0 ] && exit 0

source "$(dirname "$0")/funcoes.sh"

# The server package asks for an administrator (SYSDBA) password when it is first installed:
# preseed it so nothing is asked. This counts only for that first install; a server already
# installed keeps its password. The project's scripts and programs take the administrator
# password from KORVA_DB_SENHA, whose default is the value preseeded here.
SENHA="${KORVA_DB_SENHA:-ortlesamp}"
echo "firebird3.0-server shared/firebird/sysdba_password/first_install password $SENHA" \
  | como_root debconf-set-selections
echo "firebird3.0-server shared/firebird/sysdba_password/first_install_again password $SENHA" \
  | como_root debconf-set-selections

export DEBIAN_FRONTEND=noninteractive
como_root apt-get update -qq
como_root env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -qq --no-install-recommends "${faltando[@]}"
