#!/usr/bin/env bash
# Builds the Debian package of KORVA and checks it with lintian:
#
#   pacote.sh [--chave PEM --senha ARQUIVO | --chave-desenvolvimento] [--saida PASTA]
#
# The package (korva_<versão>_amd64.deb) lands in out/pacote, or in PASTA. It is built in
# build-pacote/ (or $KORVA_BUILD_PACOTE) for /usr, with the libraries in a folder of their own,
# /usr/lib/<multiarch>/korva.
#   --chave, --senha          the EAD signing key and its pass phrase file, kept outside the tree
#                             (docs/assinatura-ead.md); without them, the key of the last build
#   --chave-desenvolvimento   builds with the development key of the tree, for tests only: the
#                             package is then named korva-chave-desenvolvimento and says so
# A build that embeds the development key is never packaged without --chave-desenvolvimento.
# Needs help2man and lintian (scripts/instalar-dependencias.sh --pacote); lintian's errors fail.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
source "$raiz/scripts/funcoes.sh"
build="${KORVA_BUILD_PACOTE:-$raiz/build-pacote}"
saida="$raiz/out/pacote"

uso() {
  echo "uso: $(sed -n '4p' "$0" | cut -c5-)" >&2
  exit 2
}
valor() { [ -n "${2:-}" ] || { echo "$1: falta o valor." >&2 && uso; }; }

chave=()
desenvolvimento=OFF
while [ $# -gt 0 ]; do
  case "$1" in
    --chave) valor "$@" && chave+=(-DKORVA_EAD_CHAVE_PEM="$(realpath "$2")") && shift 2 ;;
    --senha) valor "$@" && chave+=(-DKORVA_EAD_SENHA_ARQUIVO="$(realpath "$2")") && shift 2 ;;
    --chave-desenvolvimento) desenvolvimento=ON && shift ;;
    --saida) valor "$@" && saida="$2" && shift 2 ;;
    *) echo "Opção desconhecida: $1" >&2 && uso ;;
  esac
done
if [ "$desenvolvimento" = ON ]; then
  [ ${#chave[@]} -eq 0 ] || { echo "--chave-desenvolvimento não vai com --chave." >&2 && uso; }
  chave=(-DKORVA_EAD_CHAVE_PEM= -DKORVA_EAD_SENHA_ARQUIVO=)
fi

# Compiled and linked with Debian's hardening flags.
cd "$raiz"
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
KORVA_BUILD="$build" bash "$raiz/scripts/compilar.sh" -DKORVA_PACOTE=ON -DKORVA_TESTES=OFF \
  -DKORVA_SANITIZE=OFF -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_LIBDIR="lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/korva" \
  -DCMAKE_C_FLAGS="$CPPFLAGS $CFLAGS" -DCMAKE_CXX_FLAGS="$CPPFLAGS $CXXFLAGS" \
  -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" -DCMAKE_SHARED_LINKER_FLAGS="$LDFLAGS" "${chave[@]}" >&2

rm -f "$build"/pacote/*.deb
(cd "$build" && como_usuario cpack -G DEB -D KORVA_ACEITA_CHAVE_DESENVOLVIMENTO="$desenvolvimento" >/dev/null)
pacote=("$build"/pacote/*.deb)
como_usuario mkdir -p "$saida"
como_usuario cp "${pacote[0]}" "$saida/"
deb="$saida/$(basename "${pacote[0]}")"
lintian --fail-on error "$deb" >&2
echo "$deb"
