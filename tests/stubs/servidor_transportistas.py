#!/usr/bin/python3
"""A loopback peer of the carriers' web services (REST and SOAP).

It listens on a free port of 127.0.0.1, over TLS when --certificado and
--clave-privada are given, and prints "PUERTO <n>" once ready. Every request
(any method) is recorded whole as peticion-<n>.json in --carpeta: method,
path, headers, body. The answer is the next item of the list in
--carpeta/guion.json (read at each request; a list written anew starts from its first
item, the last item repeats; an empty or missing list answers 200 "{}"), an
object of:
  {"estado": 200, "cuerpo": "...", "tipo": "application/json"}
  {"retraso": 3, ...}      the answer after that many seconds
  {"fallo": "cortar"}      the connection closed without an answer
A SOAP request (a SOAPAction header) is also checked: the envelope parsed,
its SOAPAction and Content-Type, and, when the envelope carries a
WS-Security header, its mustUnderstand, wsu:Id, Password Type, Nonce
EncodingType, a Created within a minute of now and a nonce not seen before.
The outcome is the record's "soap": "ok" or the first fault found. A SOAP
SOAPAction may be empty but is quoted. The body is read in the charset of its
Content-Type. When a module transportista_<carrier>.py of this folder knows
the operation (its OPERACIONES, by the local name of the Body's first
element; each reader gets the operation's element, the Header and the raw
body), what it reads from the envelope is the record's "datos"; a CR the
client sent inside a text is kept there.
It runs until terminated.
"""
import argparse
import base64
import datetime
import glob
import importlib
import json
import os
import re
import ssl
import sys
import threading
import time
import xml.etree.ElementTree as ET

from stub_http import ManejadorStub, ServidorHilos

SOAP = "http://schemas.xmlsoap.org/soap/envelope/"
S = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd"
U = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd"
TEXTO = ("http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-username-token-profile-1.0#PasswordText")
BASE64 = ("http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-soap-message-security-1.0#Base64Binary")


def revisar_soap(cabeceras, cuerpo, vistos):
    if "text/xml" not in cabeceras.get("Content-Type", ""):
        return "Content-Type no es text/xml"
    accion = cabeceras.get("SOAPAction", "")
    if not (accion.startswith('"') and accion.endswith('"') and len(accion) >= 2):
        return "SOAPAction sin comillas"
    try:
        sobre = ET.fromstring(cuerpo.encode("utf-8"))
    except ET.ParseError as e:
        return "sobre ilegible: %s" % e
    if sobre.tag != "{%s}Envelope" % SOAP or sobre.find("{%s}Body" % SOAP) is None:
        return "no es un sobre SOAP 1.1"
    seguridad = sobre.find("{%s}Header/{%s}Security" % (SOAP, S))
    if seguridad is None:
        return "ok"
    if seguridad.get("{%s}mustUnderstand" % SOAP) != "1":
        return "Security sin mustUnderstand"
    token = seguridad.find("{%s}UsernameToken" % S)
    if token is None or not token.get("{%s}Id" % U):
        return "UsernameToken sin wsu:Id"
    clave = token.find("{%s}Password" % S)
    if clave is None or clave.get("Type") != TEXTO:
        return "Password sin Type"
    nonce = token.find("{%s}Nonce" % S)
    if nonce is None or nonce.get("EncodingType") != BASE64:
        return "Nonce sin EncodingType"
    try:
        base64.b64decode(nonce.text or "", validate=True)
    except ValueError:
        return "Nonce no es base64"
    if nonce.text in vistos:
        return "Nonce repetido"
    vistos.add(nonce.text)
    creado = token.find("{%s}Created" % U)
    try:
        momento = datetime.datetime.strptime(creado.text, "%Y-%m-%dT%H:%M:%S.%fZ").replace(
            tzinfo=datetime.timezone.utc)
    except (AttributeError, TypeError, ValueError):
        return "Created ilegible"
    if abs((datetime.datetime.now(datetime.timezone.utc) - momento).total_seconds()) > 60:
        return "Created fuera de plazo"
    return "ok"


def modulos_transportistas():
    """The operations every transportista_*.py of this folder reads."""
    carpeta = os.path.dirname(os.path.abspath(__file__))
    sys.path.insert(0, carpeta)
    operaciones = {}
    for ruta in sorted(glob.glob(os.path.join(carpeta, "transportista_*.py"))):
        modulo = importlib.import_module(os.path.splitext(os.path.basename(ruta))[0])
        operaciones.update(modulo.OPERACIONES)
    return operaciones


def leer_operacion(datos, operaciones):
    """What the module of the Body's first element reads from it; None when no module knows it."""
    try:
        sobre = ET.fromstring(datos.replace(b"\r", b"&#13;"))
    except ET.ParseError:
        return None
    cuerpo = sobre.find("{%s}Body" % SOAP)
    if cuerpo is None or len(cuerpo) == 0:
        return None
    operacion = cuerpo[0]
    lector = operaciones.get(operacion.tag.split("}")[-1])
    if lector is None:
        return None
    cabecera = sobre.find("{%s}Header" % SOAP)
    try:
        return lector(operacion, cabecera, datos)
    except Exception as e:  # the request is recorded whatever its content
        return {"error": "%s: %s" % (type(e).__name__, e)}


class Servidor(ManejadorStub):
    tipo_contenido = "application/json"

    def atender(self):
        args = self.server.args
        longitud = int(self.headers.get("Content-Length", "0"))
        datos = self.rfile.read(longitud) if longitud else b""
        juego = re.search(r"charset=([A-Za-z0-9_-]+)", self.headers.get("Content-Type", ""))
        cuerpo = datos.decode(juego.group(1) if juego else "utf-8", "replace")
        with self.server.lock:
            self.server.cuenta += 1
            n = self.server.cuenta
        registro = {"metodo": self.command, "ruta": self.path, "cabeceras": dict(self.headers.items()),
                    "cuerpo": cuerpo}
        if "SOAPAction" in self.headers:
            with self.server.lock:
                registro["soap"] = revisar_soap(self.headers, cuerpo, self.server.nonces)
            leido = leer_operacion(datos, self.server.operaciones)
            if leido is not None:
                registro["datos"] = leido
        with open(os.path.join(args.carpeta, "peticion-%d.json" % n), "w", encoding="utf-8") as f:
            json.dump(registro, f, ensure_ascii=False)
        texto, version = "", 0
        try:
            with open(os.path.join(args.carpeta, "guion.json"), encoding="utf-8") as f:
                texto = f.read()
                version = os.fstat(f.fileno()).st_mtime_ns
        except OSError:
            pass
        with self.server.lock:
            # A list written again starts again, even when it is the same.
            if (texto, version) != self.server.guion:
                self.server.guion, self.server.indice = (texto, version), 0
            self.server.indice += 1
            indice = self.server.indice
        try:
            guion = json.loads(texto) if texto else []
        except ValueError:
            guion = []
        item = guion[min(indice, len(guion)) - 1] if guion else {}
        if item.get("retraso"):
            time.sleep(item["retraso"])
        if item.get("fallo") == "cortar":
            self.close_connection = True
            self.connection.shutdown(2)
            return
        self.responder(item.get("estado", 200), item.get("cuerpo", "{}"), item.get("tipo"))

    do_GET = do_POST = do_PUT = do_DELETE = atender


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--carpeta", required=True)
    p.add_argument("--certificado")
    p.add_argument("--clave-privada")
    args = p.parse_args()
    servidor = ServidorHilos(("127.0.0.1", 0), Servidor)
    servidor.args = args
    servidor.lock = threading.Lock()
    servidor.cuenta = 0
    servidor.nonces = set()
    servidor.operaciones = modulos_transportistas()
    servidor.guion, servidor.indice = "", 0
    if args.certificado:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.minimum_version = ssl.TLSVersion.TLSv1_2
        ctx.load_cert_chain(args.certificado, args.clave_privada)
        servidor.socket = ctx.wrap_socket(servidor.socket, server_side=True)
    print("PUERTO %d" % servidor.server_address[1], flush=True)
    servidor.serve_forever()


if __name__ == "__main__":
    main()
