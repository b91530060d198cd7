#!/usr/bin/python3
"""A loopback peer of the card-payment gateway's two SOAP 1.1 services.

It listens over TLS (--certificado, --clave-privada; --plano for plain HTTP)
on a free port of 127.0.0.1 and prints "PUERTO <n>" once ready. With its own
merchant key (--clave, Base64) it recomputes the signature of every request
over the exact <DATOSENTRADA>...</DATOSENTRADA> (entry service, operation
trataPeticion) or <Version ...>...</Version> (query service, operation
consultaOperaciones) it received, the operation key being 3DES-CBC of the
order number under the merchant key. It checks the request's fields and
answers what --carpeta/guion.json says, read at each request:
  {"codigo": "0"}                       the entry service's CODIGO
  {"respuestas": ["<Response>...", ...]} the query's Response blocks
  {"error_consulta": "SIS0042"}          the query answers ErrorMsg
  {"fallo": "500" | "fault" | "noxml" | "espera"}  a scripted failure
A bad signature answers CODIGO (or Ds_ErrorCode) "SIS0042". Each request is
recorded as peticion-<n>.json: operation, SOAPAction, the parameter's text,
whether its signature and fields were right. It runs until terminated.
"""
import argparse
import base64
import hashlib
import hmac
import json
import os
import re
import socket
import ssl
import sys
import threading
import time
import xml.etree.ElementTree as ET
from xml.sax.saxutils import escape

from stub_http import ManejadorStub, ServidorHilos

from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

SOAP = "http://schemas.xmlsoap.org/soap/envelope/"


def firma(clave_b64, texto, pedido):
    clave = base64.b64decode(clave_b64)
    datos = pedido.encode("utf-8")
    datos += b"\0" * (-len(datos) % 8)
    cifrador = Cipher(algorithms.TripleDES(clave), modes.CBC(b"\0" * 8)).encryptor()
    clave_operacion = cifrador.update(datos) + cifrador.finalize()
    return base64.b64encode(hmac.new(clave_operacion, texto.encode("utf-8"), hashlib.sha256).digest()).decode()


def etiqueta(texto, nombre):
    m = re.search("<%s>(.*?)</%s>" % (nombre, nombre), texto, re.S)
    return m.group(1) if m else None


def sobre(operacion, espacio, retorno):
    return ('<?xml version="1.0" encoding="UTF-8"?><soapenv:Envelope xmlns:soapenv="%s"><soapenv:Body>'
            '<p:%sResponse xmlns:p="%s"><%sReturn>%s</%sReturn></p:%sResponse></soapenv:Body>'
            '</soapenv:Envelope>' % (SOAP, operacion, espacio, operacion, escape(retorno), operacion, operacion))


class Servidor(ManejadorStub):
    def do_POST(self):
        args = self.server.args
        cuerpo = self.rfile.read(int(self.headers.get("Content-Length", "0"))).decode("utf-8")
        try:
            with open(os.path.join(args.carpeta, "guion.json"), encoding="utf-8") as f:
                guion = json.load(f)
        except OSError:
            guion = {}
        registro = {"soapaction": self.headers.get("SOAPAction"), "tipo": self.headers.get("Content-Type")}
        try:
            cuerpo_soap = ET.fromstring(cuerpo).find("{%s}Body" % SOAP)
            operacion = cuerpo_soap[0]
        except (ET.ParseError, IndexError, TypeError):
            return self.responder(400, "no es SOAP", "text/plain")
        nombre = operacion.tag.split("}")[-1]
        espacio = operacion.tag[1:].split("}")[0] if operacion.tag.startswith("{") else ""
        parametro = operacion[0].text if len(operacion) else ""
        registro.update({"operacion": nombre, "espacio": espacio, "dato": parametro})
        with self.server.lock:
            self.server.cuenta += 1
            n = self.server.cuenta
        if nombre == "trataPeticion":
            retorno = self.peticion(args, guion, parametro or "", registro)
        elif nombre == "consultaOperaciones":
            retorno = self.consulta(args, guion, parametro or "", registro)
        else:
            retorno = None
        with open(os.path.join(args.carpeta, "peticion-%d.json" % n), "w", encoding="utf-8") as f:
            json.dump(registro, f, ensure_ascii=False)
        fallo = guion.get("fallo")
        if fallo == "500":
            return self.responder(500, "<html><body>Error interno</body></html>", "text/html")
        if fallo == "fault":
            return self.responder(500, '<?xml version="1.0"?><soapenv:Envelope xmlns:soapenv="%s"><soapenv:Body>'
                                  '<soapenv:Fault><faultcode>soapenv:Server</faultcode><faultstring>Servicio no '
                                  'disponible</faultstring></soapenv:Fault></soapenv:Body></soapenv:Envelope>' % SOAP)
        if fallo == "noxml":
            return self.responder(200, "esto no es XML <<<", "text/plain")
        if fallo == "espera":
            time.sleep(float(guion.get("segundos", 5)))
        if retorno is None:
            return self.responder(404, "operación desconocida", "text/plain")
        self.responder(200, sobre(nombre, espacio, retorno))

    def peticion(self, args, guion, dato, registro):
        datos = re.search(r"<DATOSENTRADA>.*</DATOSENTRADA>", dato, re.S)
        pedido = etiqueta(dato, "DS_MERCHANT_ORDER") or ""
        recibida = etiqueta(dato, "DS_SIGNATURE")
        registro["firma_valida"] = bool(datos) and recibida == firma(args.clave, datos.group(0), pedido)
        registro["version_firma"] = etiqueta(dato, "DS_SIGNATUREVERSION")
        importe = etiqueta(dato, "DS_MERCHANT_AMOUNT") or ""
        campos = ["DS_MERCHANT_MERCHANTCODE", "DS_MERCHANT_CURRENCY", "DS_MERCHANT_TERMINAL",
                  "DS_MERCHANT_CUSTOMER_MAIL", "DS_MERCHANT_TRANSACTIONTYPE", "DS_MERCHANT_P2F_EXPIRYDATE"]
        registro["campos_validos"] = (importe.isdigit() and pedido.isdigit()
                                      and all(etiqueta(dato, c) for c in campos))
        if not registro["firma_valida"]:
            codigo = "SIS0042"
        elif not registro["campos_validos"]:
            codigo = "SIS0018"
        else:
            codigo = guion.get("codigo", "0")
        return "<RETORNOXML><CODIGO>%s</CODIGO><OPERACION></OPERACION></RETORNOXML>" % escape(codigo)

    def consulta(self, args, guion, dato, registro):
        version = re.search(r"<Version [^>]*>.*</Version>", dato, re.S)
        pedido = etiqueta(dato, "Ds_Order") or ""
        registro["firma_valida"] = bool(version) and etiqueta(dato, "Signature") == firma(args.clave,
                                                                                            version.group(0), pedido)
        registro["version_firma"] = etiqueta(dato, "SignatureVersion")
        registro["campos_validos"] = bool(etiqueta(dato, "Ds_MerchantCode")) and pedido.isdigit()
        error = None if registro["firma_valida"] else "SIS0042"
        error = error or guion.get("error_consulta")
        if error:
            return ('<Messages><Version Ds_Version="0.0"><Message><ErrorMsg><Ds_ErrorCode>%s</Ds_ErrorCode>'
                    '</ErrorMsg></Message></Version></Messages>' % escape(error))
        return ('<Messages><Version Ds_Version="0.0"><Message>%s</Message></Version></Messages>'
                % "".join(guion.get("respuestas", [])))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--carpeta", required=True)
    p.add_argument("--clave", required=True)
    p.add_argument("--certificado")
    p.add_argument("--clave-privada")
    p.add_argument("--plano", action="store_true")
    args = p.parse_args()
    servidor = ServidorHilos(("127.0.0.1", 0), Servidor)
    servidor.args = args
    servidor.lock = threading.Lock()
    servidor.cuenta = 0
    if not args.plano:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(args.certificado, args.clave_privada)
        servidor.socket = ctx.wrap_socket(servidor.socket, server_side=True)
    print("PUERTO %d" % servidor.server_address[1], flush=True)
    servidor.serve_forever()


if __name__ == "__main__":
    main()
