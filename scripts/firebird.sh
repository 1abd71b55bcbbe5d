#!/usr/bin/env bash
# Starts, stops and reports the local Firebird 3 server without systemd.
#
#   firebird.sh start    start the guardian as user firebird and wait until the administrator
#                        can log in; a server that already runs is left as it is
#   firebird.sh stop     stop the server this script started
#   firebird.sh status   0 when a server answers on the port, 3 otherwise
#
# Settings: KORVA_DB_USUARIO (default SYSDBA) and KORVA_DB_SENHA (default ortlesamp), the
# administrator account that every KORVA program uses; KORVA_DB_PORTA (default 3050);
# KORVA_DB_ESPERA, seconds that start may wait (default 30). The password never appears on a
# command line or in the output: the tools read it from their environment.
set -euo pipefail

USUARIO="${KORVA_DB_USUARIO:-SYSDBA}"
SENHA="${KORVA_DB_SENHA:-ortlesamp}"
PORTA="${KORVA_DB_PORTA:-3050}"
ESPERA="${KORVA_DB_ESPERA:-30}"

VAR=/var/lib/firebird/3.0
SEGURANCA=$VAR/system/security3.fdb
PASTA_EXECUCAO=/run/firebird3.0
PASTA_BLOQUEIOS=/tmp/firebird
PID_GUARDIAO=$PASTA_EXECUCAO/korva-fbguard.pid   # only the guardian this script started
PID_SERVIDOR=$PASTA_EXECUCAO/korva-firebird.pid
LOG=/var/log/firebird/firebird3.0.log

avisa() { printf '[firebird] %s\n' "$*" >&2; }
falha() { avisa "ERRO: $*"; exit 1; }

como_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

servico() { if [ "$PORTA" = 3050 ]; then echo localhost:service_mgr; else echo "localhost/$PORTA:service_mgr"; fi; }

porta_aberta() { (exec 3<>"/dev/tcp/127.0.0.1/$PORTA") 2>/dev/null; }

login_aceito() {
    ISC_USER="$USUARIO" ISC_PASSWORD="$SENHA" fbsvcmgr "$(servico)" info_server_version \
        >/dev/null 2>&1
}

# The SQL text of a quoted literal.
aspas() { printf "%s" "${1//\'/\'\'}"; }

prepara_pastas() {
    como_root install -d -o firebird -g firebird -m 0770 "$PASTA_EXECUCAO" "$PASTA_BLOQUEIOS"
    como_root chown -R firebird:firebird "$PASTA_BLOQUEIOS" "$VAR"
    como_root install -d -o firebird -g firebird -m 0770 /var/log/firebird
}

# With the server stopped, the administrator's password is set in the security database
# (embedded access, no login needed as root); the text goes through standard input only.
define_senha() {
    printf "CREATE OR ALTER USER %s PASSWORD '%s';\nCOMMIT;\n" "$USUARIO" "$(aspas "$SENHA")" \
        | como_root isql-fb -q -user SYSDBA "$SEGURANCA" >/dev/null
    como_root chown firebird:firebird "$SEGURANCA"
    como_root chown -R firebird:firebird "$PASTA_BLOQUEIOS"
}

espera_login() {
    local limite=$((SECONDS + ESPERA))
    until porta_aberta; do
        [ $SECONDS -lt "$limite" ] || falha "nada atende na porta $PORTA após ${ESPERA}s (veja $LOG)"
        sleep 0.1
    done
    until login_aceito; do
        [ $SECONDS -lt "$limite" ] || falha "a porta $PORTA atende mas o login do administrador falha"
        sleep 0.2
    done
}

inicia() {
    if porta_aberta; then
        login_aceito || falha "um servidor atende na porta $PORTA mas recusa o login do administrador"
        avisa "servidor já em execução na porta $PORTA"
        return 0
    fi
    [ -x /usr/sbin/fbguard ] || falha "servidor Firebird não instalado (scripts/instalar-dependencias.sh)"
    prepara_pastas
    define_senha
    como_root rm -f "$PID_GUARDIAO" "$PID_SERVIDOR"
    como_root start-stop-daemon --start --background --make-pidfile --pidfile "$PID_GUARDIAO" \
        --chuid firebird:firebird --exec /usr/sbin/fbguard -- -forever -pidfile "$PID_SERVIDOR"
    espera_login
    avisa "servidor iniciado (guardião $(cat "$PID_GUARDIAO")), porta $PORTA"
}

para() {
    if [ ! -s "$PID_GUARDIAO" ]; then
        avisa "nenhum servidor iniciado por este script"
        return 0
    fi
    # SIGTERM to the guardian stops the server and then the guardian itself.
    como_root start-stop-daemon --stop --quiet --oknodo --pidfile "$PID_GUARDIAO" \
        --exec /usr/sbin/fbguard --retry TERM/20/KILL/5 || true
    como_root rm -f "$PID_GUARDIAO"
    local espera=0
    while porta_aberta && [ $espera -lt 50 ]; do sleep 0.1; espera=$((espera + 1)); done
    avisa "servidor parado"
}

estado() {
    if porta_aberta && login_aceito; then
        avisa "em execução na porta $PORTA"
        return 0
    fi
    avisa "parado"
    return 3
}

case "${1:-}" in
    start) inicia ;;
    stop) para ;;
    status) estado ;;
    *) sed -n '2,13p' "$0" >&2; exit 64 ;;
esac
