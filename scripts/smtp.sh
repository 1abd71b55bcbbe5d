#!/usr/bin/env bash
# The local SMTP server for trying the e-mail composer by hand (the tests start their own).
#   smtp.sh start [texto|starttls]   starts it on a free loopback port and prints how to use it
#   smtp.sh stop                     stops it
#   smtp.sh status                   tells whether it runs and lists the messages received
# Messages land in $KORVA_SMTP_PASTA (default /tmp/korva-smtp) as NNNN.eml with NNNN.json (the
# envelope). Login: user teste@korva.example, password senha-de-teste (AUTH LOGIN).
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
pasta="${KORVA_SMTP_PASTA:-/tmp/korva-smtp}"
pidfile="$pasta/servidor.pid"

ativo() { [ -f "$pidfile" ] && kill -0 "$(cat "$pidfile")" 2>/dev/null; }

case "${1:-}" in
start)
  mkdir -p "$pasta"
  if ativo; then
    echo "Servidor SMTP já ativo em 127.0.0.1:$(cat "$pasta/porta")"
    exit 0
  fi
  rm -f "$pasta/porta"
  /usr/bin/python3 "$raiz/scripts/servidor-smtp.py" --pasta "$pasta" --modo "${2:-texto}" \
    >"$pasta/servidor.log" 2>&1 &
  echo $! >"$pidfile"
  for _ in $(seq 100); do
    [ -s "$pasta/porta" ] && break
    sleep 0.1
  done
  if [ ! -s "$pasta/porta" ]; then
    echo "O servidor SMTP não começou; veja $pasta/servidor.log" >&2
    exit 1
  fi
  echo "Servidor SMTP em 127.0.0.1:$(cat "$pasta/porta") (usuário teste@korva.example," \
    "senha senha-de-teste); mensagens em $pasta"
  if [ "${2:-texto}" = starttls ]; then
    echo "Certificado: export KORVA_SMTP_CA=$pasta/certificado.pem"
  fi
  ;;
stop)
  if ativo; then
    kill "$(cat "$pidfile")"
    for _ in $(seq 50); do
      ativo || break
      sleep 0.1
    done
  fi
  rm -f "$pidfile"
  ;;
status)
  if ativo; then
    echo "Ativo em 127.0.0.1:$(cat "$pasta/porta")"
    ls "$pasta"/*.eml 2>/dev/null || echo "Nenhuma mensagem recebida."
  else
    echo "Parado."
    exit 3
  fi
  ;;
*)
  echo "uso: $0 start [texto|starttls] | stop | status" >&2
  exit 2
  ;;
esac
