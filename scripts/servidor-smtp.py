#!/usr/bin/python3
"""Local SMTP server for the KORVA tests and for trying the e-mail composer by hand.

Listens on a loopback port (a free one unless --porta names one), requires AUTH LOGIN with the
test user and password, offers STARTTLS with a throw-away certificate (--modo starttls; then a
login is only accepted after STARTTLS) or talks plain text (--modo texto), and stores each
message it receives in --pasta as NNNN.eml (the raw data) and NNNN.json (envelope sender,
recipients and whether the session was encrypted). --derruba closes the connection when the
message data has arrived, without answering, as a server that fails mid-message does.
--trava N answers the end of the message data only after N seconds (then stores it), as a
stalled server does; everything before it is answered at once.

When it is ready it prints one line, "PORTA <n>", and writes the same number to
<pasta>/porta; the certificate of the starttls mode is <pasta>/certificado.pem. It runs until
it receives SIGTERM or SIGINT.
"""

import argparse
import asyncio
import json
import os
import signal
import socket
import subprocess
import sys
import threading

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


def argumentos():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--pasta", required=True, help="where received messages are stored")
    p.add_argument("--porta", type=int, default=0, help="port to listen on; 0 picks a free one")
    p.add_argument("--modo", choices=("starttls", "texto"), default="starttls")
    p.add_argument("--usuario", default="teste@korva.example")
    p.add_argument("--senha", default="senha-de-teste")
    p.add_argument("--derruba", action="store_true", help="drop the connection after DATA")
    p.add_argument("--trava", type=float, default=0,
                   help="seconds to wait before answering the end of the message data")
    return p.parse_args()


def certificado(pasta):
    """A self-signed certificate for 127.0.0.1 and localhost, valid one day."""
    cert = os.path.join(pasta, "certificado.pem")
    chave = os.path.join(pasta, "chave.pem")
    subprocess.run(
        ["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
         "-subj", "/CN=localhost", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost",
         "-keyout", chave, "-out", cert],
        check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return cert, chave


def porta_livre():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Autenticador:
    def __init__(self, usuario, senha):
        self.usuario = usuario.encode()
        self.senha = senha.encode()

    def __call__(self, server, session, envelope, mechanism, auth_data):
        if mechanism != "LOGIN" or not isinstance(auth_data, LoginPassword):
            return AuthResult(success=False, handled=False)
        if auth_data.login == self.usuario and auth_data.password == self.senha:
            return AuthResult(success=True)
        # handled=False lets the server answer 535; otherwise the client waits for a reply.
        return AuthResult(success=False, handled=False)


class Armazem:
    def __init__(self, pasta, derruba, atraso):
        self.pasta = pasta
        self.derruba = derruba
        self.atraso = atraso
        self.trava = threading.Lock()
        self.numero = 0

    async def handle_DATA(self, server, session, envelope):
        if self.derruba:
            server.transport.abort()
            return "421 conexão encerrada"
        if self.atraso:
            await asyncio.sleep(self.atraso)
        with self.trava:
            self.numero += 1
            base = os.path.join(self.pasta, "%04d" % self.numero)
        with open(base + ".eml.tmp", "wb") as f:
            f.write(envelope.original_content or envelope.content)
        with open(base + ".json.tmp", "w", encoding="utf-8") as f:
            json.dump({"remetente": envelope.mail_from,
                       "destinatarios": list(envelope.rcpt_tos),
                       "tls": session.ssl is not None}, f)
        os.replace(base + ".eml.tmp", base + ".eml")
        os.replace(base + ".json.tmp", base + ".json")
        return "250 OK"


def main():
    a = argumentos()
    os.makedirs(a.pasta, exist_ok=True)
    opcoes = dict(authenticator=Autenticador(a.usuario, a.senha), auth_required=True,
                  auth_require_tls=False, auth_exclude_mechanism=["PLAIN"])
    if a.modo == "starttls":
        import ssl
        cert, chave = certificado(a.pasta)
        contexto = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        contexto.load_cert_chain(cert, chave)
        opcoes.update(tls_context=contexto, auth_require_tls=True)
    porta = a.porta or porta_livre()
    controlador = Controller(Armazem(a.pasta, a.derruba, a.trava), hostname="127.0.0.1", port=porta,
                             server_kwargs=opcoes)
    controlador.start()
    with open(os.path.join(a.pasta, "porta"), "w") as f:
        f.write("%d\n" % porta)
    print("PORTA %d" % porta, flush=True)

    fim = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: fim.set())
    signal.signal(signal.SIGINT, lambda *_: fim.set())
    fim.wait()
    controlador.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
