#!/usr/bin/env bash
# Runs the korva_estacao role for real against three workstations on this machine (inventory
# estacoes.yml, connection local) with the program of the build (build/installer/KORVA_INSTALL,
# or $KORVA_BUILD), the local Firebird server and a demo database of its own, and checks:
#   - check mode on the fresh workstations says all three would change and writes nothing;
#   - the first run changes all three, puts the launchers on each workstation user's desktop
#     (theirs) and keeps the answers in a file of mode 0600 without the password;
#   - a second run changes none, nor would a run in check mode;
#   - a newer module in the database: check mode says all three would change and writes
#     nothing (listing with hashes before and after), the next run updates all three, and the
#     one after changes none;
#   - damage on one workstation (a module's program and launcher deleted, a runtime library
#     altered): check mode says it alone would change and lists the files, the next run repairs
#     them (the record's hashes again), the one after changes none;
#   - two editions on one workstation, each with its answer file: the second run changes none;
#   - korva_estado ausente removes the system and its answer file, then changes nothing;
#   - a drive folder's mode is kept (2770), a missing one is made with korva_unidades_modo;
#   - a relative drive folder and one holding ";" are refused by the role (no folder made),
#     and a workstation without a database password fails, each alone, with a clear message;
#   - an unprivileged run whose answer file cannot be written fails cleanly (no traceback);
#   - the module's documentation parses (ansible-doc).
# As root each workstation has a throw-away user of its own (removed at the end); otherwise all
# three run as the current user, each with a home of its own (HOME).
# Needs ansible-playbook and ansible-doc (Debian package ansible-core), isql-fb, zip and xxd.
set -euo pipefail
testes="$(cd "$(dirname "$0")" && pwd)"
raiz="$(cd "$testes/../../.." && pwd)"
source "$raiz/scripts/funcoes.sh"
programa="${KORVA_BUILD:-$raiz/build}/installer/KORVA_INSTALL"
export KORVA_DB_SENHA="${KORVA_DB_SENHA:-ortlesamp}"
export ISC_USER="${KORVA_DB_USUARIO:-SYSDBA}" ISC_PASSWORD="$KORVA_DB_SENHA"

avisa() { printf '[ansible] %s\n' "$*" >&2; }
falha() {
  avisa "FALHA: $*"
  exit 1
}
command -v ansible-playbook >/dev/null || falha "ansible-playbook não instalado (pacote ansible-core)"
[ -x "$programa" ] || falha "compile antes: $programa não existe"

if ! bash "$raiz/scripts/firebird.sh" status >/dev/null 2>&1; then
  bash "$raiz/scripts/firebird.sh" start
  ao_sair bash "$raiz/scripts/firebird.sh" stop
fi

trabalho="$(mktemp -d /tmp/korva-ansible.XXXXXX)"
ao_sair rm -rf "$trabalho"
chmod 0755 "$trabalho"
banco="$trabalho/banco/KORVA.FDB"
# The server lets the databases go before their folder does.
larga_bancos() {
  local f
  for f in "$banco" "$(dirname "$banco")/USUARIO.FDB"; do
    [ ! -e "$f" ] || printf "CONNECT 'localhost:%s';\nDROP DATABASE;\n" "$f" | isql-fb -q >/dev/null 2>&1 || true
  done
}
ao_sair larga_bancos
bash "$raiz/scripts/demo-banco.sh" "$banco" >/dev/null

ansible-doc -M "$testes/../roles/korva_estacao/library" korva_instalacao >/dev/null ||
  falha "ansible-doc não lê a documentação do módulo korva_instalacao"

estacoes=(estacao1 estacao2 estacao3)
prefixo=""
[ "$(id -u)" -eq 0 ] && prefixo="korva-$$-"
for e in "${estacoes[@]}"; do
  mkdir -p "$trabalho/$e/casa" "$trabalho/$e/estado"
  # estacao3's drive folder is left for the role to make.
  [ "$e" = estacao3 ] || mkdir -p "$trabalho/$e/d"
  if [ -n "$prefixo" ]; then
    useradd -M -U -d "$trabalho/$e/casa" -s /usr/sbin/nologin "$prefixo$e"
    ao_sair userdel "$prefixo$e"
    chown "$prefixo$e:" "$trabalho/$e/casa"
  fi
done
# The third user named their desktop folder in their user directories.
mkdir -p "$trabalho/estacao3/casa/.config"
echo 'XDG_DESKTOP_DIR="$HOME/Área de Trabalho"' >"$trabalho/estacao3/casa/.config/user-dirs.dirs"
[ -z "$prefixo" ] || chown -R "${prefixo}estacao3:" "$trabalho/estacao3/casa/.config"
# estacao2's drive folder is shared by a group, its files staying in it (setgid).
chmod 2770 "$trabalho/estacao2/d"
mesa() { # mesa ESTACAO -> the desktop folder of its user
  case "$1" in estacao3) echo "$trabalho/$1/casa/Área de Trabalho" ;; *) echo "$trabalho/$1/casa/Desktop" ;; esac
}

export ANSIBLE_CONFIG="$testes/ansible.cfg" ANSIBLE_LOCAL_TEMP="$trabalho/ansible-local"
export ANSIBLE_REMOTE_TEMP="$trabalho/ansible-remoto" ANSIBLE_NOCOLOR=1
variaveis="$trabalho/variaveis.json"
printf '{"korva_teste_raiz": "%s", "korva_teste_programa": "%s", "korva_teste_banco": "%s", "korva_teste_prefixo": "%s"}\n' \
  "$trabalho" "$programa" "$banco" "$prefixo" >"$variaveis"

(cd "$testes" && ansible-playbook --syntax-check instala.yml -e "@$variaveis" >/dev/null) ||
  falha "ansible-playbook --syntax-check instala.yml"

# roda <name> [ansible-playbook options...]: one run of instala.yml (KORVA_TESTE_LIVRO names
# another playbook, KORVA_TESTE_COMO runs it through that command); its output goes to
# $trabalho/<name>.out, the installer task's result and every failed task's per workstation to
# $trabalho/<name>.txt (callback_plugins/resultado_korva.py).
roda() {
  local nome="$1"
  shift
  : >"$trabalho/$nome.txt"
  chmod 0666 "$trabalho/$nome.txt"
  (cd "$testes" && ${KORVA_TESTE_COMO:-} env KORVA_TESTE_RESULTADOS="$trabalho/$nome.txt" \
    ansible-playbook "${KORVA_TESTE_LIVRO:-instala.yml}" -e "@$variaveis" "$@") >"$trabalho/$nome.out" 2>&1 || true
  [ -s "$trabalho/$nome.txt" ] || falha "$nome: a tarefa do instalador não rodou: $(tail -20 "$trabalho/$nome.out")"
  if grep -qF -- "$KORVA_DB_SENHA" "$trabalho/$nome.out" "$trabalho/$nome.txt"; then
    falha "$nome: a senha do banco aparece na saída do ansible-playbook"
  fi
}
# espera <name> <host> <changed sim|nao> <failed sim|nao> [text the result holds]: every result
# of the host in that run (one per installer task) is so.
espera() {
  local linhas linha alterada falhou
  linhas="$(grep "^$2 " "$trabalho/$1.txt")" || falha "$1: sem resultado de $2"
  while read -r linha; do
    read -r _ alterada falhou _ <<<"$linha"
    [ "$alterada $falhou" = "$3 $4" ] ||
      falha "$1, $2: changed=$alterada failed=$falhou, esperado changed=$3 failed=$4: $linha"
    [ -z "${5:-}" ] || grep -qF -- "$5" <<<"$linha" || falha "$1, $2: falta \"$5\" em $linha"
    ! grep -qiE 'traceback|MODULE FAILURE' <<<"$linha" || falha "$1, $2: o módulo morreu: $linha"
  done <<<"$linhas"
}
todas() { # todas <name> <changed> <failed>
  local e
  for e in "${estacoes[@]}"; do espera "$1" "$e" "$2" "$3"; done
}
# Every file and folder of the workstations, with its mode, owner, size, time and SHA-256.
listagem() {
  (cd "$trabalho" && find estacao1 estacao2 estacao3 -printf '%p %m %u %s %T@\n' | sort &&
    find estacao1 estacao2 estacao3 -type f -print0 | sort -z | xargs -0 sha256sum)
}
# The version of a program in a workstation's installation record.
versao_registrada() {
  /usr/bin/python3 -c 'import json,sys
r = json.load(open(sys.argv[1], encoding="utf-8"))
print(" ".join(m["versao"] for m in r["modulos"] if m["programa"].upper() == sys.argv[2]))' \
    "$trabalho/$1/d/KORVA/FALCIRA/KORVA_INSTALACAO.json" "$2"
}

# verifica_sem_gravar <name> [changed]: a run in check mode, which leaves every file of the
# workstations as it was (and changes all or none of them when changed is given).
verifica_sem_gravar() {
  local antes
  antes="$(listagem)"
  roda "$1" --check
  [ -z "${2:-}" ] || todas "$1" "$2" nao
  [ "$(listagem)" = "$antes" ] ||
    falha "$1: o modo de verificação gravou nas estações: $(diff <(echo "$antes") <(listagem) | head -20)"
}

verifica_sem_gravar verificacao-inicial sim
roda primeira
todas primeira sim nao
for e in "${estacoes[@]}"; do
  for atalho in Estoque "Escrita Fiscal"; do
    lancador="$(mesa "$e")/$atalho.desktop"
    [ -f "$lancador" ] || falha "primeira, $e: falta o atalho $lancador"
    if [ -n "$prefixo" ] && [ "$(stat -c %U "$lancador")" != "$prefixo$e" ]; then
      falha "primeira, $e: o atalho $lancador é de $(stat -c %U "$lancador"), não de $prefixo$e"
    fi
  done
  respostas="$trabalho/$e/respostas/respostas-falcira-d.ini"
  [ "$(stat -c %a "$respostas")" = 600 ] || falha "$e: o arquivo de respostas não tem o modo 0600"
  grep -q '^modulos=ESTOQUE.EXE;FISCAL.EXE' "$respostas" || falha "$e: respostas sem os módulos"
  ! grep -qF -- "$KORVA_DB_SENHA" "$respostas" || falha "$e: a senha está no arquivo de respostas"
  [ "$(versao_registrada "$e" ESTOQUE.EXE)" = 2.3.0.0 ] || falha "$e: registro sem ESTOQUE 2.3.0.0"
done

roda segunda
todas segunda nao nao
verifica_sem_gravar verificacao-sem-novidade nao

# A newer version of one module arrives in the database.
avisa "nova versão de ESTOQUE.EXE no banco"
modulo="$trabalho/modulo"
mkdir -p "$modulo"
printf '#!/bin/sh\necho "ESTOQUE versão 2.4.0.0"\n' >"$modulo/ESTOQUE.EXE"
printf 'Módulo ESTOQUE, versão 2.4.0.0.\r\n' >"$modulo/LEIAME.TXT"
(cd "$modulo" && zip -q -X ../estoque.zip ESTOQUE.EXE LEIAME.TXT)
printf "CONNECT 'localhost:%s';\nINSERT INTO UC_VERSAO (UC_IDVERSAO, UC_IDMODULO, VERSAO, ARQUIVO) VALUES (5, 2, '2.4.0.0', x'%s');\nCOMMIT;\n" \
  "$banco" "$(xxd -p "$trabalho/estoque.zip" | tr -d '\n')" | isql-fb -q -bail >/dev/null

verifica_sem_gravar verificacao sim

roda atualizacao
todas atualizacao sim nao
for e in "${estacoes[@]}"; do
  [ "$(versao_registrada "$e" ESTOQUE.EXE)" = 2.4.0.0 ] || falha "$e: ESTOQUE não foi atualizado"
done
roda depois-da-atualizacao
todas depois-da-atualizacao nao nao

# Damage on estacao1: a module's program and launcher deleted, a runtime library altered.
avisa "danos em estacao1"
sistema1="$trabalho/estacao1/d/KORVA/FALCIRA"
rm "$sistema1/ESTOQUE.EXE" "$(mesa estacao1)/Estoque.desktop"
printf 'x' >>"$sistema1/libKorvaMM.so"
verifica_sem_gravar verificacao-dos-danos
espera verificacao-dos-danos estacao1 sim nao 'libKorvaMM.so", "motivo": "alterado"'
espera verificacao-dos-danos estacao1 sim nao 'ESTOQUE.EXE", "motivo": "ausente"'
espera verificacao-dos-danos estacao2 nao nao
espera verificacao-dos-danos estacao3 nao nao
roda reparo
espera reparo estacao1 sim nao '"repara"'
espera reparo estacao2 nao nao
espera reparo estacao3 nao nao
[ -f "$sistema1/ESTOQUE.EXE" ] && [ -f "$(mesa estacao1)/Estoque.desktop" ] ||
  falha "reparo: ESTOQUE.EXE ou seu atalho não voltaram"
cmp -s "$sistema1/libKorvaMM.so" "$trabalho/estacao2/d/KORVA/FALCIRA/libKorvaMM.so" ||
  falha "reparo: libKorvaMM.so não voltou ao que o registro diz"
[ "$(versao_registrada estacao1 ESTOQUE.EXE)" = 2.4.0.0 ] || falha "reparo: ESTOQUE não é mais 2.4.0.0"
roda depois-do-reparo
todas depois-do-reparo nao nao

# Two editions on estacao1: Falcira as before, JOQ with another module.
KORVA_TESTE_LIVRO=duas-edicoes.yml roda duas-edicoes --limit estacao1
grep -q '^estacao1 sim nao .*"JOQ"' "$trabalho/duas-edicoes.txt" || falha "duas-edicoes: JOQ não foi instalado"
[ -f "$trabalho/estacao1/d/KORVA/JOQ/KORVA_INSTALACAO.json" ] || falha "duas-edicoes: JOQ sem registro"
[ -f "$trabalho/estacao1/respostas/respostas-joq-d.ini" ] || falha "duas-edicoes: JOQ sem arquivo de respostas"
KORVA_TESTE_LIVRO=duas-edicoes.yml roda duas-edicoes-de-novo --limit estacao1
espera duas-edicoes-de-novo estacao1 nao nao

# estacao3 removed: the record, the launchers and the answer file go; a second run changes none.
roda remocao --limit estacao3 -e korva_estado=ausente
espera remocao estacao3 sim nao
[ ! -e "$trabalho/estacao3/d/KORVA/FALCIRA/KORVA_INSTALACAO.json" ] || falha "remocao: o registro ficou"
[ ! -e "$trabalho/estacao3/respostas/respostas-falcira-d.ini" ] || falha "remocao: o arquivo de respostas ficou"
! compgen -G "$(mesa estacao3)/*.desktop" >/dev/null || falha "remocao: atalhos ficaram"
roda remocao-de-novo --limit estacao3 -e korva_estado=ausente
espera remocao-de-novo estacao3 nao nao

# Drive folders: an existing one keeps its mode, a missing one got korva_unidades_modo.
[ "$(stat -c %a "$trabalho/estacao2/d")" = 2770 ] || falha "a pasta da unidade de estacao2 perdeu o modo 2770"
[ "$(stat -c %a "$trabalho/estacao3/d")" = 750 ] || falha "a pasta da unidade de estacao3 não tem o modo 0750"
grep -qx "D=$trabalho/estacao1/d" "$trabalho/estacao1/unidades" || falha "a tabela de unidades da estação não foi gravada"

# Refused by the role: a relative folder, a folder holding ";", no database password.
printf '{"korva_teste_quebradas": {"estacao1": "unidade-sem-pasta-absoluta", "estacao2": "%s"}, "korva_teste_sem_senha": "estacao3"}\n' \
  "$trabalho/estacao2/d;C=/etc" >"$trabalho/quebradas.json"
roda recusas -e "@$trabalho/quebradas.json"
espera recusas estacao1 nao sim "unidade-sem-pasta-absoluta"
espera recusas estacao2 nao sim 'não ter \";\" nem \"=\"'
espera recusas estacao3 nao sim "Falta a senha do administrador do banco"
[ ! -e "$trabalho/estacao2/d;C=/etc" ] || falha "recusas: a pasta com \";\" foi criada"

# An unprivileged run whose answer file lies in a folder it cannot write fails cleanly.
protegida="$trabalho/protegida"
mkdir -p "$protegida"
chmod 0555 "$protegida"
como=""
mkdir -p "$trabalho/ansible-usuario"
if [ -n "$prefixo" ]; then
  como="setpriv --reuid=${prefixo}estacao1 --regid=${prefixo}estacao1 --clear-groups env HOME=$trabalho/estacao1/casa"
  chown "${prefixo}estacao1:" "$trabalho/ansible-usuario"
fi
KORVA_TESTE_COMO="$como" ANSIBLE_LOCAL_TEMP="$trabalho/ansible-usuario/local" ANSIBLE_REMOTE_TEMP="$trabalho/ansible-usuario/remoto" \
  roda sem-privilegio --limit estacao1 -e korva_arquivo_unidades= -e korva_arquivo_respostas="$protegida/respostas.ini"
espera sem-privilegio estacao1 nao sim "Não foi possível gravar o arquivo de respostas $protegida/respostas.ini"

avisa "ok: o papel korva_estacao instalou, manteve, verificou, atualizou, reparou e removeu as estações"
