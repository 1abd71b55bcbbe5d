#!/usr/bin/env bash
# Builds the Debian package of KORVA and checks it with lintian:
#
#   pacote.sh [--chave PEM --senha ARQUIVO | --chave-desenvolvimento] [--arvore PASTA] [--saida PASTA] [--sem-lintian]
#
# The package (korva_<versão>_amd64.deb) lands in out/pacote, or in PASTA. It is built in
# build-pacote/ (or $KORVA_BUILD_PACOTE) for /usr, with the libraries in a folder of their own,
# /usr/lib/<multiarch>/korva, every target compiled and linked with Debian's hardening flags.
#   --chave, --senha          the EAD signing key and its pass phrase file, kept outside the tree
#                             (docs/assinatura-ead.md); without them, the key of the last build
#   --chave-desenvolvimento   builds with the development key of the tree, for tests only: the
#                             package is then named korva-chave-desenvolvimento and says so
#   --arvore PASTA            packages a build tree configured the same way that also holds the
#                             tests (scripts/testar.sh builds build/ so): nothing is built twice
#   --sem-lintian             skips lintian (a second build made only to compare its bytes)
# A build that would embed the development key is refused before anything is built, unless
# --chave-desenvolvimento is given. The package is reproducible: its files carry the time of
# the last commit (SOURCE_DATE_EPOCH), so two builds of one commit give the same bytes.
# Needs help2man and lintian (scripts/instalar-dependencias.sh --pacote); lintian's errors fail.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
source "$raiz/scripts/funcoes.sh"
build="${KORVA_BUILD_PACOTE:-$raiz/build-pacote}"
saida="$raiz/out/pacote"
desenvolvimento_pem="$raiz/korvalib/chave/KorvaLib-EAD-DESENVOLVIMENTO.pem"

uso() {
  echo "uso: $(sed -n '4p' "$0" | cut -c5-)" >&2
  exit 2
}
valor() { [ -n "${2:-}" ] || { echo "$1: falta o valor." >&2 && uso; }; }

chave=()
pem=""
desenvolvimento=OFF
opcoes_arvore=(-DKORVA_TESTES=OFF -DKORVA_SANITIZE=OFF)
lintian=1
while [ $# -gt 0 ]; do
  case "$1" in
    --chave) valor "$@" && pem="$(realpath "$2")" && chave+=(-DKORVA_EAD_CHAVE_PEM="$pem") && shift 2 ;;
    --senha) valor "$@" && chave+=(-DKORVA_EAD_SENHA_ARQUIVO="$(realpath "$2")") && shift 2 ;;
    --chave-desenvolvimento) desenvolvimento=ON && shift ;;
    --arvore) valor "$@" && build="$(realpath "$2")" && opcoes_arvore=() && shift 2 ;;
    --saida) valor "$@" && saida="$2" && shift 2 ;;
    --sem-lintian) lintian=0 && shift ;;
    *) echo "Opção desconhecida: $1" >&2 && uso ;;
  esac
done
if [ "$desenvolvimento" = ON ]; then
  [ ${#chave[@]} -eq 0 ] || { echo "--chave-desenvolvimento não vai com --chave." >&2 && uso; }
  chave=(-DKORVA_EAD_CHAVE_PEM= -DKORVA_EAD_SENHA_ARQUIVO=)
else
  # The key the build would embed: the one given, else the one the tree was last built with;
  # none (or a copy of the tree's development key) is the development key.
  [ -n "$pem" ] || pem="$(sed -n 's/^KORVA_EAD_CHAVE_PEM:FILEPATH=//p' "$build/CMakeCache.txt" 2>/dev/null || true)"
  if [ -z "$pem" ] || cmp -s "$pem" "$desenvolvimento_pem"; then
    echo "Esta construção assinaria arquivos fiscais com a chave EAD de desenvolvimento do" \
      "código-fonte, que todos podem ler: ela não vira pacote. Construa com uma chave própria" \
      "(docs/assinatura-ead.md) ou, para testes, peça o pacote de desenvolvimento" \
      "(scripts/pacote.sh --chave-desenvolvimento)." >&2
    exit 1
  fi
fi

# Reproducible: the time of the last commit on every file, a fixed umask, sorted entries.
cd "$raiz"
SOURCE_DATE_EPOCH="$(git -C "$raiz" log -1 --format=%ct)"
export SOURCE_DATE_EPOCH
umask 022
define_opcoes_pacote
KORVA_BUILD="$build" bash "$raiz/scripts/compilar.sh" "${opcoes_pacote[@]}" "${opcoes_arvore[@]}" \
  "${chave[@]}" >&2

rm -rf "$build"/pacote/*.deb
(cd "$build" && como_usuario cpack -G DEB -D KORVA_ACEITA_CHAVE_DESENVOLVIMENTO="$desenvolvimento" >/dev/null)
pacote=("$build"/pacote/*.deb)
como_usuario mkdir -p "$saida"
como_usuario cp "${pacote[0]}" "$saida/"
deb="$saida/$(basename "${pacote[0]}")"
[ "$lintian" = 0 ] || lintian --fail-on error "$deb" >&2
echo "$deb"
