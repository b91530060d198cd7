#!/usr/bin/python3
"""A loopback peer of the TicketBAI services of Araba and Gipuzkoa.

It listens over TLS (--certificado, --clave-privada) on a free port of
127.0.0.1, asks every client for a certificate signed by --ca (refusing the
handshake without one) and prints "PUERTO <n>" once ready. Every POST is
recorded as peticion-<n>.json in --carpeta: its path, headers, body and the
client certificate's subject. The answer is the next item of the list in
--carpeta/guion.json (read at each request; a new list starts from its first
item, the last item repeats; an empty or missing list answers "00"), an
object of:
  {"estado": "00", "validaciones": [["010", "T"], ...]}   a TicketBaiResponse
  {"fallo": "cortar"}   the connection closed without an answer
  {"fallo": "vacio"}    200 with an empty body
  {"fallo": "noxml"}    200 with a body that is no XML
  {"fallo": "500"}      500 with an HTML page
The replies are valid against TicketBAIResponse.xsd. It runs until terminated.
"""
import argparse
import json
import os
import ssl
import threading
import time
from xml.sax.saxutils import escape

from stub_http import ManejadorStub, ServidorHilos

EMISION = "urn:ticketbai:emision"


def respuesta_tbai(estado, validaciones, identificador):
    resultados = "".join(
        "<ResultadosValidacion><Codigo>%s</Codigo><Descripcion>%s</Descripcion><Azalpena>%s</Azalpena>"
        "</ResultadosValidacion>" % (escape(c), escape(d), escape(d)) for c, d in validaciones)
    descripcion = "Recibido" if estado == "00" else "Rechazado"
    return ('<?xml version="1.0" encoding="UTF-8"?><T:TicketBaiResponse xmlns:T="%s"><Salida>'
            '%s<FechaRecepcion>%s</FechaRecepcion><Estado>%s</Estado><Descripcion>%s</Descripcion>'
            '<Azalpena>%s</Azalpena>%s</Salida></T:TicketBaiResponse>'
            % (EMISION, "<IdentificadorTBAI>%s</IdentificadorTBAI>" % identificador if identificador else "",
               time.strftime("%d-%m-%Y %H:%M:%S"), escape(estado), descripcion, descripcion, resultados))


class Servidor(ManejadorStub):
    tipo_contenido = "application/xml;charset=UTF-8"

    def do_POST(self):
        args = self.server.args
        longitud = int(self.headers.get("Content-Length", "0"))
        cuerpo = self.rfile.read(longitud).decode("utf-8", "replace")
        with self.server.lock:
            self.server.cuenta += 1
            n = self.server.cuenta
        cert = self.connection.getpeercert() or {}
        sujeto = ",".join("%s=%s" % par for rdn in cert.get("subject", ()) for par in rdn)
        registro = {"ruta": self.path, "cabeceras": dict(self.headers.items()), "cuerpo": cuerpo,
                    "cliente": sujeto}
        with open(os.path.join(args.carpeta, "peticion-%d.json" % n), "w", encoding="utf-8") as f:
            json.dump(registro, f, ensure_ascii=False)
        texto = ""
        try:
            with open(os.path.join(args.carpeta, "guion.json"), encoding="utf-8") as f:
                texto = f.read()
        except OSError:
            pass
        with self.server.lock:
            if texto != self.server.guion:
                self.server.guion, self.server.indice = texto, 0
            self.server.indice += 1
            indice = self.server.indice
        try:
            guion = json.loads(texto) if texto else []
        except ValueError:
            guion = []
        item = guion[min(indice, len(guion)) - 1] if guion else {"estado": "00"}
        fallo = item.get("fallo")
        if fallo == "cortar":
            self.close_connection = True
            self.connection.shutdown(2)
            return
        if fallo == "vacio":
            return self.responder(200, "")
        if fallo == "noxml":
            return self.responder(200, "esto no es XML <<<", "text/plain")
        if fallo == "500":
            return self.responder(500, "<html><body>Error interno</body></html>", "text/html")
        self.responder(200, respuesta_tbai(item.get("estado", "00"), item.get("validaciones", []),
                                           item.get("identificador", "")))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--carpeta", required=True)
    p.add_argument("--certificado", required=True)
    p.add_argument("--clave-privada", required=True)
    p.add_argument("--ca", required=True)
    args = p.parse_args()
    servidor = ServidorHilos(("127.0.0.1", 0), Servidor)
    servidor.args = args
    servidor.lock = threading.Lock()
    servidor.cuenta = 0
    servidor.guion, servidor.indice = "", 0
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.minimum_version = ssl.TLSVersion.TLSv1_2
    ctx.load_cert_chain(args.certificado, args.clave_privada)
    ctx.load_verify_locations(args.ca)
    ctx.verify_mode = ssl.CERT_REQUIRED
    servidor.socket = ctx.wrap_socket(servidor.socket, server_side=True)
    print("PUERTO %d" % servidor.server_address[1], flush=True)
    servidor.serve_forever()


if __name__ == "__main__":
    main()
