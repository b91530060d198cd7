#!/usr/bin/python3
"""A loopback SMTP peer for the mail tests, on aiosmtpd.

It listens on a free port of 127.0.0.1 and prints "PUERTO <n>" once ready.
Modes: "plano" (no TLS), "starttls" (offers STARTTLS) and "tls" (implicit
TLS). With --usuario and --clave it offers AUTH (PLAIN and LOGIN, or the one
named by --mecanismo) and requires it. A message to the recipient named by
--rechazar is refused with 554 and not recorded. Each message accepted is recorded in
--carpeta as mensaje-<n>.eml (the raw message) and sobre-<n>.json (the
envelope: sender, recipients, the AUTH mechanism, login and password it
received). It runs until it is terminated.
"""
import argparse
import json
import logging
import os
import signal
import socket
import ssl
import sys
import threading
import warnings

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


def puerto_libre():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def contexto(args):
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(args.certificado, args.clave_privada)
    if args.tls_maxima == "1.1":
        ctx.set_ciphers("DEFAULT:@SECLEVEL=0")
        ctx.minimum_version = ssl.TLSVersion.TLSv1_1
        ctx.maximum_version = ssl.TLSVersion.TLSv1_1
    return ctx


class Registro:
    def __init__(self, carpeta, rechazar=None):
        self.carpeta = carpeta
        self.rechazar = rechazar
        self.cuenta = 0
        self.lock = threading.Lock()
        self.auth = {}

    async def handle_DATA(self, server, session, envelope):
        if self.rechazar and self.rechazar in envelope.rcpt_tos:
            return "554 Transaction failed: message refused"
        with self.lock:
            self.cuenta += 1
            n = self.cuenta
        datos = envelope.original_content or envelope.content
        if isinstance(datos, str):
            datos = datos.encode("utf-8")
        with open(os.path.join(self.carpeta, "mensaje-%d.eml" % n), "wb") as f:
            f.write(datos)
        sobre = {
            "desde": envelope.mail_from,
            "para": envelope.rcpt_tos,
            "tls": session.ssl is not None or server.transport.get_extra_info("sslcontext") is not None,
        }
        sobre.update(self.auth.get(id(session), {}))
        with open(os.path.join(self.carpeta, "sobre-%d.json" % n), "w", encoding="utf-8") as f:
            json.dump(sobre, f, ensure_ascii=False)
        return "250 OK"


def main():
    # The refusals the tests provoke are expected: keep the test output clean.
    warnings.filterwarnings("ignore")
    logging.getLogger("mail.log").setLevel(logging.CRITICAL)
    logging.getLogger("asyncio").setLevel(logging.CRITICAL)
    p = argparse.ArgumentParser()
    p.add_argument("--modo", choices=["plano", "starttls", "tls"], default="plano")
    p.add_argument("--certificado")
    p.add_argument("--clave-privada")
    p.add_argument("--tls-maxima")
    p.add_argument("--usuario")
    p.add_argument("--clave")
    p.add_argument("--mecanismo")
    p.add_argument("--rechazar")
    p.add_argument("--carpeta", required=True)
    args = p.parse_args()

    registro = Registro(args.carpeta, args.rechazar)
    parametros = {}
    if args.usuario is not None:
        def autenticar(server, session, envelope, mechanism, auth_data):
            if (isinstance(auth_data, LoginPassword)
                    and auth_data.login.decode("utf-8") == args.usuario
                    and auth_data.password.decode("utf-8") == args.clave):
                registro.auth[id(session)] = {
                    "mecanismo": mechanism,
                    "usuario": auth_data.login.decode("utf-8"),
                    "clave": auth_data.password.decode("utf-8"),
                }
                return AuthResult(success=True)
            return AuthResult(success=False, handled=False)
        parametros["authenticator"] = autenticar
        parametros["auth_required"] = True
        # With implicit TLS the whole session is encrypted already.
        parametros["auth_require_tls"] = args.modo == "starttls"
        if args.mecanismo:
            parametros["auth_exclude_mechanism"] = [m for m in ("PLAIN", "LOGIN") if m != args.mecanismo]
    ssl_context = None
    if args.modo == "starttls":
        parametros["tls_context"] = contexto(args)
    elif args.modo == "tls":
        ssl_context = contexto(args)

    puerto = puerto_libre()
    controller = Controller(registro, hostname="127.0.0.1", port=puerto, ssl_context=ssl_context,
                            server_hostname="localhost", **parametros)
    controller.start()
    print("PUERTO %d" % puerto, flush=True)
    parar = threading.Event()
    signal.signal(signal.SIGTERM, lambda *a: parar.set())
    signal.signal(signal.SIGINT, lambda *a: parar.set())
    parar.wait()
    controller.stop()


if __name__ == "__main__":
    main()
