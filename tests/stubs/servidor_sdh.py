#!/usr/bin/python3
"""A loopback peer of the invoice-record service (SDH): invoice records under
/invoicing/... and DeCA documents under any other path.

It listens over TLS (--certificado, --clave-privada) on a free port of
127.0.0.1 and prints "PUERTO <n>" once ready. Every request is recorded as
peticion-<n>.json in --carpeta: method, path, headers and body. A request
without the CompanyId header given by --company-id (and, for invoice
records, the InstallationId of --installation-id) is answered 401. The
bodies of the records sent ("newsales", "checknewsales", "correct...") are
checked: business names as typed (no "&amp;"), every taxType the text "1",
the amounts of each corrective with two decimals; a record that fails is
answered 422 with an errorMessages entry naming the fault.

The answer is the next item of the list in --carpeta/guion.json (read at
each request; a new list starts from its first item, the last item
repeats), an object of:
  {"estado": 201, "cuerpo": <JSON value or text>, "retraso": <seconds>}
A text body is sent as it stands, any other value as JSON. Without a list
an invoice record is answered with one correct entry (header "Correcto",
query header "ConDatos", detail "Correcto"), a DeCA "Enviar" with 201 and
{"id", "pdfUrl"}. GET of /pdf/<name> answers a one-page PDF.
It runs until terminated.
"""
import argparse
import json
import re
import time

from stub_http import ManejadorStub, ServidorHilos, registrar_peticion, servir, siguiente_del_guion

PDF = ("%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
       "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n")


def respuesta_correcta(numero):
    return {"results": [{
        "urlQR": "https://sdh.example/qr?n=%s" % numero,
        "deliverableContent": "<RegistroAlta><NumSerieFactura>%s</NumSerieFactura></RegistroAlta>" % numero,
        "previousSeries": "", "previousNumber": "",
        "authorityHeaderResponse": {"status": "Correcto"},
        "veriFactuConsultaResults": [{
            "authorityHeaderResponse": {"status": "ConDatos"},
            "authorityDetailResponses": [{"status": "Correcto", "errorCode": "", "description": ""}]}]}],
        "errorMessages": []}


def faltas_registro(cuerpo):
    try:
        registro = json.loads(cuerpo)
    except ValueError:
        return ["no es JSON"]
    faltas = []
    for parte in ("seller", "buyer"):
        if "&amp;" in registro.get(parte, {}).get("businessName", ""):
            faltas.append("%s.businessName con &amp;" % parte)
    for base in registro.get("taxableBases", []):
        if base.get("taxType") != "1":
            faltas.append("taxType %r" % (base.get("taxType"),))
    for campo in ("base", "quota", "surcharge"):
        for valor in re.findall(r'"%s":([^,}]*)' % campo, cuerpo):
            if not re.fullmatch(r"-?\d+\.\d\d", valor):
                faltas.append("%s %s sin dos decimales" % (campo, valor))
    return faltas


class Servidor(ManejadorStub):
    tipo_contenido = "application/json"

    def atender(self, metodo):
        args = self.server.args
        longitud = int(self.headers.get("Content-Length", "0"))
        cuerpo = self.rfile.read(longitud).decode("utf-8", "replace") if longitud else ""
        if metodo == "GET" and self.path.startswith("/pdf/"):
            return self.responder(200, PDF, "application/pdf")
        n = registrar_peticion(self.server, args.carpeta, {"metodo": metodo, "ruta": self.path,
                                                           "cabeceras": dict(self.headers.items()), "cuerpo": cuerpo})
        facturas = "/invoicing/" in self.path
        if self.headers.get("CompanyId") != args.company_id or (
                facturas and self.headers.get("InstallationId") != args.installation_id):
            return self.responder(401, json.dumps({"title": "Unauthorized", "status": 401}))
        if facturas and re.search(r"/(newsales|checknewsales|correct\w+)$", self.path):
            faltas = faltas_registro(cuerpo)
            if faltas:
                return self.responder(422, json.dumps({"results": [], "errorMessages": [
                    {"text": "stub: " + f, "code": "STUB"} for f in faltas]}))
        item = siguiente_del_guion(self.server, args.carpeta)
        if item is None and facturas:
            try:
                numero = json.loads(cuerpo).get("number", "")
            except (ValueError, AttributeError):
                numero = ""
            item = {"estado": 200, "cuerpo": respuesta_correcta(numero)}
        elif item is None:
            item = {"estado": 201, "cuerpo": {"id": "DECA-%d" % n, "pdfUrl": "%s/pdf/deca-%d.pdf" % (
                self.server.base, n)}}
        if item.get("retraso"):
            time.sleep(item["retraso"])
        respuesta = item.get("cuerpo", "")
        if not isinstance(respuesta, str):
            respuesta = json.dumps(respuesta, ensure_ascii=False)
        self.responder(item.get("estado", 200), respuesta)

    def do_POST(self):
        self.atender("POST")

    def do_PUT(self):
        self.atender("PUT")

    def do_DELETE(self):
        self.atender("DELETE")

    def do_GET(self):
        self.atender("GET")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--carpeta", required=True)
    p.add_argument("--certificado", required=True)
    p.add_argument("--clave-privada", required=True)
    p.add_argument("--company-id", default="7")
    p.add_argument("--installation-id", default="INST-1")
    args = p.parse_args()
    servidor = ServidorHilos(("127.0.0.1", 0), Servidor)
    servidor.args = args
    servidor.base = "https://localhost:%d" % servidor.server_address[1]
    servir(servidor, args.certificado, args.clave_privada)


if __name__ == "__main__":
    main()
