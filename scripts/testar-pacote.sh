#!/usr/bin/env bash
# Tests the Debian package without touching this machine's installation: builds it with the
# development key (scripts/pacote.sh; from the tree $KORVA_PACOTE_ARVORE when given, as
# scripts/testar.sh does, so nothing is built twice), checks that the same build without
# --chave-desenvolvimento is refused before anything is built, that a second build gives the
# same bytes, that every ELF file of the package passes hardening-check, installs the package
# into a throw-away root (dpkg --root), runs the installed wizard's --help and a silent
# installation against the local Firebird server with a demo database (whose runtime libraries
# must be stripped and hardened too), removes the package and checks that nothing is left.
# Needs dpkg, help2man, lintian and hardening-check (scripts/instalar-dependencias.sh --pacote).
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
source "$raiz/scripts/funcoes.sh"
garante_pasta_runtime
export QT_QPA_PLATFORM=offscreen

falha() {
  echo "[testar-pacote] FALHA: $*" >&2
  exit 1
}
contem() { grep -qF -- "$2" <<<"$1" || falha "$3: falta \"$2\""; }

arvore=()
[ -z "${KORVA_PACOTE_ARVORE:-}" ] || arvore=(--arvore "$KORVA_PACOTE_ARVORE")
trabalho="$(mktemp -d)"
ao_sair rm -rf "$trabalho"

deb="$(bash "$raiz/scripts/pacote.sh" --chave-desenvolvimento "${arvore[@]}")"
nome=korva-chave-desenvolvimento
case "$(basename "$deb")" in
  "${nome}"_*_amd64.deb) ;;
  *) falha "nome do pacote com a chave de desenvolvimento: $deb" ;;
esac
campos="$(dpkg-deb -f "$deb" Package Description Depends Recommends)"
contem "$campos" "Package: $nome" "campos do pacote"
contem "$campos" "chave EAD de desenvolvimento" "descrição do pacote"
contem "$campos" "libqt6widgets6" "dependências vindas das bibliotecas ligadas"
contem "$campos" "libzip4" "dependências vindas das bibliotecas ligadas"
contem "$campos" "Recommends: libfbclient2" "recomendação do cliente do banco"

# Without --chave-desenvolvimento the development key is refused before anything is built:
# neither a fresh tree nor the tree already built is touched.
if recusa="$(KORVA_BUILD_PACOTE="$trabalho/arvore-nova" bash "$raiz/scripts/pacote.sh" \
  --saida "$raiz/out/pacote-recusado" 2>&1)"; then
  falha "um pacote com a chave de desenvolvimento foi feito sem --chave-desenvolvimento"
fi
contem "$recusa" "chave EAD de desenvolvimento" "recusa do pacote"
contem "$recusa" "(scripts/pacote.sh --chave-desenvolvimento)" "recusa do pacote"
[ ! -e "$trabalho/arvore-nova" ] || falha "a recusa configurou uma árvore de construção"
if [ ${#arvore[@]} -gt 0 ] && bash "$raiz/scripts/pacote.sh" "${arvore[@]}" --saida "$raiz/out/pacote-recusado" >/dev/null 2>&1; then
  falha "a árvore com a chave de desenvolvimento virou pacote sem --chave-desenvolvimento"
fi
[ ! -e "$raiz/out/pacote-recusado" ] || falha "o pacote recusado foi gravado"

# Reproducible: a second build of the same commit gives the same bytes.
sleep 1
segundo="$(bash "$raiz/scripts/pacote.sh" --chave-desenvolvimento "${arvore[@]}" --saida "$trabalho/segundo" --sem-lintian)"
cmp -s "$deb" "$segundo" || falha "duas construções do pacote diferem: $(diff <(dpkg-deb -c "$deb") <(dpkg-deb -c "$segundo") | head -5)"

# elf_endurecidos <description> <file...>: each passes hardening-check (a check that finds no
# function to protect says "unknown", which passes). Control-flow protection is built in but not
# required: this distribution's C start-up files lack its marking, so no program linked here
# carries it.
elf_endurecidos() {
  local descricao="$1" arquivo
  shift
  for arquivo in "$@"; do
    hardening-check --nocfprotection "$arquivo" >"$trabalho/endurecimento.txt" 2>&1 ||
      falha "$descricao: hardening-check $(basename "$arquivo"): $(grep -E ': no' "$trabalho/endurecimento.txt")"
  done
}
conteudo="$trabalho/conteudo"
dpkg-deb -x "$deb" "$conteudo"
mapfile -t elfs < <(find "$conteudo" -type f -exec sh -c 'head -c4 "$1" | grep -q "ELF"' _ {} \; -print | sort)
[ ${#elfs[@]} -ge 5 ] || falha "o pacote tem só ${#elfs[@]} arquivos ELF"
elf_endurecidos "pacote" "${elfs[@]}"
echo "[testar-pacote] KORVA_INSTALL: $(stat -c %s "$conteudo/usr/bin/KORVA_INSTALL") bytes" >&2

r="$trabalho/raiz"
# The throw-away root has none of the packages the package depends on: dpkg notes them and goes on.
dpkg_raiz() {
  dpkg --root="$r" --log=/dev/null --force-depends "$@" >"$trabalho/dpkg.txt" 2>&1 ||
    falha "dpkg $*: $(cat "$trabalho/dpkg.txt")"
}
mkdir -p "$r/var/lib/dpkg/info" "$r/var/lib/dpkg/updates" "$r/var/lib/dpkg/triggers"
touch "$r/var/lib/dpkg/status" "$r/var/lib/dpkg/available"
# Everything outside dpkg's own database, which keeps its bookkeeping files.
arvore() { (cd "$r" && find . -path ./var/lib/dpkg -prune -o -print | sort); }
antes="$(arvore)"

dpkg_raiz -i "$deb"
lib="usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/korva"
doc="usr/share/doc/$nome"
for arquivo in usr/bin/KORVA_INSTALL "$lib/libKorvaLib.so" "$lib/libKorvaMM.so" "$lib/libdbxfb.so" \
  "$lib/KorvaLib-EAD-publica.pem" usr/include/korvalib.h \
  usr/include/KorvaMM.h usr/share/applications/korva-install.desktop \
  usr/share/icons/hicolor/48x48/apps/korva-install.png usr/share/man/man1/KORVA_INSTALL.1.gz \
  usr/bin/korva-ead usr/share/man/man1/korva-ead.1.gz \
  "$doc/copyright" "$doc/README.md" "$doc/esquemas/instalacao.schema.json" \
  "$doc/esquemas/resumo.schema.json" "$doc/ansible-korva_estacao/README.md"; do
  [ -e "$r/$arquivo" ] || falha "o pacote não instalou /$arquivo"
done
[ -d "$r/etc/korva/chaves-modulos" ] && [ -z "$(ls -A "$r/etc/korva/chaves-modulos")" ] ||
  falha "o pacote não instalou a pasta vazia /etc/korva/chaves-modulos"
programa="$r/usr/bin/KORVA_INSTALL"
contem "$("$programa" --help 2>&1)" "--silencioso" "KORVA_INSTALL --help instalado"
contem "$(zcat "$r/usr/share/man/man1/KORVA_INSTALL.1.gz")" "silencioso" "página de manual"
manual="$(zcat "$r/usr/share/man/man1/KORVA_INSTALL.1.gz")"
for variavel in KORVA_UNIDADES KORVA_DB_TEMPO_BLOQUEIO KORVA_DB_TEMPO_CONEXAO XDG_STATE_HOME /etc/korva/unidades; do
  contem "$manual" "$variavel" "página de manual de KORVA_INSTALL"
done
manual_ead="$(zcat "$r/usr/share/man/man1/korva-ead.1.gz")"
contem "$manual_ead" ".B korva-ead verifica" "página de manual de korva-ead"
contem "$manual_ead" "KORVA_EAD_SENHA" "página de manual de korva-ead"
if command -v man >/dev/null && LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$r/usr/share/man/man1/korva-ead.1.gz" 2>&1 >/dev/null | grep -q .; then
  falha "a página de manual de korva-ead tem erros: $(man -l "$r/usr/share/man/man1/korva-ead.1.gz" 2>&1 >/dev/null | head -3)"
fi
# The installed korva-ead signs and checks through the installed library.
printf 'LINHA DE TESTE\r\n' >"$trabalho/fiscal.txt"
"$r/usr/bin/korva-ead" assina "$trabalho/fiscal.txt" || falha "korva-ead assina instalado"
"$r/usr/bin/korva-ead" verifica "$trabalho/fiscal.txt" || falha "korva-ead verifica instalado"

# A silent installation by the installed wizard, on drive D, against a demo database.
banco="$trabalho/banco/KORVA.FDB"
apaga_banco() {
  local arquivo
  for arquivo in "$banco" "$(dirname "$banco")/USUARIO.FDB"; do
    [ -e "$arquivo" ] || continue
    echo "CONNECT 'localhost:$arquivo'; DROP DATABASE;" |
      isql-fb -q -user "${KORVA_DB_USUARIO:-SYSDBA}" -password "${KORVA_DB_SENHA:-ortlesamp}"
  done
}
ao_sair apaga_banco
bash "$raiz/scripts/demo-banco.sh" "$banco" >/dev/null 2>&1 || falha "banco de demonstração"
d="$trabalho/d"
casa="$trabalho/casa"
mkdir -p "$d" "$casa"
if ! execucao="$(KORVA_UNIDADES="D=$d" HOME="$casa" XDG_CONFIG_HOME="$casa/.config" \
  XDG_DATA_HOME="$casa/.local/share" XDG_STATE_HOME="$casa/.local/state" "$programa" \
  --silencioso --sistema Falcira --unidade D --servidor localhost --banco "$banco" \
  --modulo ESTOQUE.EXE 2>&1)"; then
  falha "instalação silenciosa pelo programa instalado: $execucao"
fi
for arquivo in KORVA/FALCIRA/ESTOQUE.EXE KORVA/FALCIRA/libdbxfb.so KORVA/FALCIRA/KORVA_CLIENTE.INI \
  KORVA/FALCIRA/LOG/KORVA_INSTALL.log; do
  [ -e "$d/$arquivo" ] || falha "a instalação silenciosa não gravou D:\\${arquivo//\//\\}"
done
compgen -G "$casa/Desktop/*.desktop" >/dev/null || falha "a instalação silenciosa não criou o atalho"
# The runtime libraries the wizard unpacked: stripped, and hardened as the package's own.
for biblioteca in "$d"/KORVA/FALCIRA/*.so; do
  ! readelf -S --wide "$biblioteca" | grep -qE ' \.(symtab|debug_[a-z]+) ' ||
    falha "a biblioteca $(basename "$biblioteca") que o assistente grava não foi desbastada"
done
elf_endurecidos "bibliotecas gravadas pelo assistente" "$d"/KORVA/FALCIRA/*.so

dpkg_raiz --purge "$nome"
depois="$(arvore)"
[ "$depois" = "$antes" ] || falha "restou na raiz depois da remoção: $(comm -13 <(echo "$antes") <(echo "$depois"))"
if dpkg-query --admindir="$r/var/lib/dpkg" -W "$nome" >/dev/null 2>&1 ||
  compgen -G "$r/var/lib/dpkg/info/$nome.*" >/dev/null; then
  falha "o pacote continua registrado depois da remoção"
fi
echo "[testar-pacote] pacote $(basename "$deb"): instalado, executado e removido sem restos" >&2
