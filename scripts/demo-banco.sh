#!/usr/bin/env bash
# Makes the demo product database, and its companion USUARIO.FDB beside it:
#
#   demo-banco.sh [PATH]
#
# PATH is the database file as the local server sees it (a host path); by default the host
# folder of drive C (KORVA_UNIDADES, else $XDG_DATA_HOME/korva/drive_c) followed by
# KORVAGDB/FALCIRA/KORVA.FDB, the wizard's default for "Falcira". Idempotent: an existing
# database keeps its data, and the demo rows are written again over themselves. It holds three
# module programs as ZIP archives in UC_VERSAO.ARQUIVO (one module with two versions), a few
# cities, users, configuration rows, named counters and IP rules. Starts the server when it is
# not running. Settings as in firebird.sh.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
export ISC_USER="${KORVA_DB_USUARIO:-SYSDBA}"
export ISC_PASSWORD="${KORVA_DB_SENHA:-ortlesamp}"
PORTA="${KORVA_DB_PORTA:-3050}"
host() { if [ "$PORTA" = 3050 ]; then echo localhost; else echo "localhost/$PORTA"; fi; }

avisa() { printf '[demo-banco] %s\n' "$*" >&2; }
falha() { avisa "ERRO: $*"; exit 1; }
como_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
aspas() { printf "%s" "${1//\'/\'\'}"; }

pasta_unidade_c() {
    local item
    IFS=';' read -ra itens <<<"${KORVA_UNIDADES:-}"
    for item in "${itens[@]}"; do
        case "${item^^}" in C=*) echo "${item#*=}"; return ;; esac
    done
    echo "${XDG_DATA_HOME:-$HOME/.local/share}/korva/drive_c"
}

banco="${1:-$(pasta_unidade_c)/KORVAGDB/FALCIRA/KORVA.FDB}"
case "$banco" in /*) ;; *) banco="$PWD/$banco" ;; esac
pasta="$(dirname "$banco")"
usuario="$pasta/USUARIO.FDB"

bash "$raiz/scripts/firebird.sh" start

# The server (user firebird) creates and opens the files: the folder is its, and every folder
# above it must let it pass (search permission only, nothing listed or changed inside).
mkdir -p "$pasta"
como_root chown firebird:firebird "$pasta"
como_root chmod 0770 "$pasta"
acima="$(dirname "$pasta")"
while [ "$acima" != / ]; do
    if ! como_root runuser -u firebird -- test -x "$acima"; then
        avisa "permitindo ao servidor atravessar $acima (o+x)"
        como_root chmod o+x "$acima"
    fi
    acima="$(dirname "$acima")"
done

isql() { isql-fb -q -bail "$@"; }

# A database made from database/*.sql when it does not exist yet.
cria_banco() {
    local arquivo="$1" f
    if [ -e "$arquivo" ]; then
        avisa "banco existente mantido: $arquivo"
        return
    fi
    {
        echo "SET NAMES UTF8;"
        echo "CREATE DATABASE '$(host):$(aspas "$arquivo")' PAGE_SIZE 16384 DEFAULT CHARACTER SET ISO8859_1;"
        for f in "$raiz"/database/[0-9]*.sql; do echo "INPUT '$(aspas "$f")';"; done
        echo "COMMIT;"
    } | isql
    avisa "banco criado: $arquivo"
}

cria_banco "$banco"
cria_banco "$usuario"

# The module programs, each a ZIP archive holding the program and a note.
trabalho="$(mktemp -d)"
trap 'rm -rf "$trabalho"' EXIT
arquivo_modulo() { # arquivo_modulo EXECUTAVEL VERSAO -> hexadecimal of the ZIP archive
    local exe="$1" versao="$2" d="$trabalho/$1-$2"
    mkdir -p "$d"
    printf '#!/bin/sh\necho "%s versão %s"\n' "${exe%.EXE}" "$versao" >"$d/$exe"
    chmod +x "$d/$exe"
    printf 'Módulo %s, versão %s.\r\n' "${exe%.EXE}" "$versao" >"$d/LEIAME.TXT"
    (cd "$d" && TZ=UTC touch -t 202001010000 "$exe" LEIAME.TXT && zip -q -X ../"$exe-$versao.zip" "$exe" LEIAME.TXT)
    xxd -p "$trabalho/$exe-$versao.zip" | tr -d '\n'
}

{
    echo "SET NAMES UTF8;"
    echo "CONNECT '$(host):$(aspas "$banco")';"
    cat <<'SQL'
UPDATE OR INSERT INTO UC_MODULOS (UC_IDMODULO, NOMEMODULO, NOMEEXECUTAVEL) VALUES (1, 'Financeiro', 'FINANCEIRO.EXE') MATCHING (UC_IDMODULO);
UPDATE OR INSERT INTO UC_MODULOS (UC_IDMODULO, NOMEMODULO, NOMEEXECUTAVEL) VALUES (2, 'Estoque', 'ESTOQUE.EXE') MATCHING (UC_IDMODULO);
UPDATE OR INSERT INTO UC_MODULOS (UC_IDMODULO, NOMEMODULO, NOMEEXECUTAVEL) VALUES (3, 'Escrita Fiscal', 'FISCAL.EXE') MATCHING (UC_IDMODULO);
SQL
    echo "UPDATE OR INSERT INTO UC_VERSAO (UC_IDVERSAO, UC_IDMODULO, VERSAO, ARQUIVO) VALUES (1, 1, '1.0.0.1', x'$(arquivo_modulo FINANCEIRO.EXE 1.0.0.1)') MATCHING (UC_IDVERSAO);"
    echo "UPDATE OR INSERT INTO UC_VERSAO (UC_IDVERSAO, UC_IDMODULO, VERSAO, ARQUIVO) VALUES (2, 1, '1.0.0.2', x'$(arquivo_modulo FINANCEIRO.EXE 1.0.0.2)') MATCHING (UC_IDVERSAO);"
    echo "UPDATE OR INSERT INTO UC_VERSAO (UC_IDVERSAO, UC_IDMODULO, VERSAO, ARQUIVO) VALUES (3, 2, '2.3.0.0', x'$(arquivo_modulo ESTOQUE.EXE 2.3.0.0)') MATCHING (UC_IDVERSAO);"
    echo "UPDATE OR INSERT INTO UC_VERSAO (UC_IDVERSAO, UC_IDMODULO, VERSAO, ARQUIVO) VALUES (4, 3, '3.1.0.5', x'$(arquivo_modulo FISCAL.EXE 3.1.0.5)') MATCHING (UC_IDVERSAO);"
    cat <<'SQL'
UPDATE OR INSERT INTO CIDADES (CODCIDADE, NOME, UF) VALUES (3550308, 'SÃO PAULO', 'SP') MATCHING (CODCIDADE);
UPDATE OR INSERT INTO CIDADES (CODCIDADE, NOME, UF) VALUES (3304557, 'RIO DE JANEIRO', 'RJ') MATCHING (CODCIDADE);
UPDATE OR INSERT INTO CIDADES (CODCIDADE, NOME, UF) VALUES (3106200, 'BELO HORIZONTE', 'MG') MATCHING (CODCIDADE);
UPDATE OR INSERT INTO CIDADES (CODCIDADE, NOME, UF) VALUES (4106902, 'CURITIBA', 'PR') MATCHING (CODCIDADE);
UPDATE OR INSERT INTO CIDADES (CODCIDADE, NOME, UF) VALUES (2927408, 'SALVADOR', 'BA') MATCHING (CODCIDADE);
UPDATE OR INSERT INTO UC_USUARIOS (UCIDUSER, UCUSERNAME, UCLOGIN, UCIDKORVA) VALUES (1, 'Administrador', 'ADMIN', 'K0001') MATCHING (UCIDUSER);
UPDATE OR INSERT INTO UC_USUARIOS (UCIDUSER, UCUSERNAME, UCLOGIN, UCIDKORVA) VALUES (2, 'Maria Conceição', 'MARIA', 'K0002') MATCHING (UCIDUSER);
UPDATE OR INSERT INTO UC_USUARIOS (UCIDUSER, UCUSERNAME, UCLOGIN, UCIDKORVA) VALUES (3, 'João D''Ávila', 'JOAO', 'K0003') MATCHING (UCIDUSER);
UPDATE OR INSERT INTO CONFIGURACAO (MAQUINA, IDENTIFICADOR, PARAMETRO, CONTEUDO) VALUES ('CAIXA01', 'IMPRESSORA', 'PORTA', 'LPT1') MATCHING (MAQUINA, IDENTIFICADOR, PARAMETRO);
UPDATE OR INSERT INTO CONFIGURACAO (MAQUINA, IDENTIFICADOR, PARAMETRO, CONTEUDO) VALUES ('CAIXA01', 'SISTEMA', 'ATUALIZACAO', 'AUTOMATICA') MATCHING (MAQUINA, IDENTIFICADOR, PARAMETRO);
UPDATE OR INSERT INTO CONFIGURACAO (MAQUINA, IDENTIFICADOR, PARAMETRO, CONTEUDO) VALUES ('', 'SISTEMA', 'EMPRESA', 'Comércio Exemplo Ltda.') MATCHING (MAQUINA, IDENTIFICADOR, PARAMETRO);
UPDATE OR INSERT INTO CODIGOS (NOME, VALOR) VALUES ('CLIENTES', 100) MATCHING (NOME);
UPDATE OR INSERT INTO CODIGOS (NOME, VALOR) VALUES ('PEDIDOS', 5000) MATCHING (NOME);
DELETE FROM UC_RESTRICAO_IP;
INSERT INTO UC_RESTRICAO_IP (IP, SITUACAO) VALUES ('192.168.0.10', 'L');
INSERT INTO UC_RESTRICAO_IP (IP, SITUACAO) VALUES ('192.168.0.66', 'B');
COMMIT;
SQL
} | isql
avisa "dados de demonstração gravados em $banco"
echo "$banco"
