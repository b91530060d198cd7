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
The replies are valid against TicketBAIResponse.xsd.

A POST that carries the header "eus-bizkaia-n3-data" is an LROE return for
Batuz: the body must be gzip, the headers those of the service and the data
header JSON with con, apa, inte (nif, nrs, ap1, ap2) and drs (mode, ejer) in
that order; what fails is listed under "errores" in the record, whose
"cuerpo" is the decompressed return. It is answered with the Batuz reply
headers and a gzip reply (kept as respuesta-<n>.xml; valid against the published reply schemas for the
books with guarantee software) holding one record per record of the return,
keyed by the series and number of its TicketBAI file (or of its
CabeceraFactura), with the item's
  {"registro": "Correcto" | "AceptadoConErrores" | "Incorrecto",
   "codigo": "...", "descripcion": "...", "http": 500, "numero": "9999"}
("numero" replaces every record's number); {"fallo": "cortar"} and
{"fallo": "403"} as above.

A POST to a path ending in "/kontsulta" is a query page, answered with a
KontsultaTicketBAIResponse of the item's entries and paging
  {"entradas": [["1", "001", "07-03-2025"], ...], "mas": "S" | "N"}
or, with {"error_consulta": "texto"}, an error reply without paging.
It runs until terminated.
"""
import argparse
import base64
import collections
import gzip
import json
import os
import ssl
import threading
import time
import xml.etree.ElementTree as ET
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


LROE = "https://www.batuz.eus/fitxategiak/batuz/LROE/esquemas/"
# Request root: the reply's root and its schema.
RESPUESTAS_LROE = {
    "LROEPJ240FacturasEmitidasConSGAltaPeticion": (
        "LROEPJ240FacturasEmitidasConSGAltaRespuesta", "LROE_PJ_240_1_1_FacturasEmitidas_ConSG_AltaRespuesta_V1_0_1"),
    "LROEPJ240FacturasEmitidasConSGAnulacionPeticion": (
        "LROEPJ240FacturasEmitidasConSGAnulacionRespuesta",
        "LROE_PJ_240_1_1_FacturasEmitidas_ConSG_AnulacionRespuesta_V1_0_0"),
    "LROEPF140IngresosConFacturaConSGAltaPeticion": (
        "LROEPF140IngresosConFacturaConSGAltaRespuesta", "LROE_PF_140_1_1_Ingresos_ConfacturaConSG_AltaRespuesta_V1_0_2"),
    "LROEPF140IngresosConFacturaConSGAnulacionPeticion": (
        "LROEPF140IngresosConFacturaConSGAnulacionRespuesta",
        "LROE_PF_140_1_1_Ingresos_ConfacturaConSG_AnulacionRespuesta_V1_0_0"),
    "LROEPJ240FacturasEmitidasSinSGAltaModifPeticion": (
        "LROEPJ240FacturasEmitidasSinSGAltaModifRespuesta",
        "LROE_PJ_240_1_2_FacturasEmitidas_SinSG_AltaModifRespuesta_V1_0_1"),
    "LROEPF140IngresosConFacturaSinSGAltaModifPeticion": (
        "LROEPF140IngresosConFacturaSinSGAltaModifRespuesta",
        "LROE_PF_140_1_2_Ingresos_ConfacturaSinSG_AltaModifRespuesta_V1_0_1"),
}


def local(etiqueta):
    return etiqueta.rsplit("}", 1)[-1]


def buscar(nodo, nombre):
    for e in nodo.iter():
        if local(e.tag) == nombre:
            return e
    return None


def texto(nodo, nombre):
    e = buscar(nodo, nombre) if nodo is not None else None
    return (e.text or "") if e is not None else ""


def respuesta_kontsulta(item):
    if "error_consulta" in item:
        resultado = "<ResultadoConsulta><Error>%s</Error></ResultadoConsulta>" % escape(item["error_consulta"])
        entradas = ""
    else:
        resultado = ("<ResultadoConsulta><Paginacion><ExistenMasRegistros>%s</ExistenMasRegistros></Paginacion>"
                     "</ResultadoConsulta>" % escape(item.get("mas", "N")))
        entradas = "".join(
            "<DetalleFacturasEmitidas><DatosFactura><SerieFactura>%s</SerieFactura><NumFactura>%s</NumFactura>"
            "<FechaExpedicionFactura>%s</FechaExpedicionFactura></DatosFactura><DatosPresentacion>"
            "<FechaPresentacion>%s</FechaPresentacion></DatosPresentacion><SituacionRegistro><EstadoRegistro>"
            "Correcto</EstadoRegistro></SituacionRegistro></DetalleFacturasEmitidas>"
            % (escape(s), escape(n), escape(f), time.strftime("%d-%m-%Y %H:%M:%S"))
            for s, n, f in item.get("entradas", []))
    return ('<?xml version="1.0" encoding="UTF-8"?><T:KontsultaTicketBAIResponse xmlns:T="urn:ticketbai:kontsulta">'
            "<FacturasEmitidas>%s</FacturasEmitidas>%s</T:KontsultaTicketBAIResponse>" % (entradas, resultado))


def comprobar_datos(cabecera, errores):
    try:
        datos = json.loads(cabecera, object_pairs_hook=collections.OrderedDict)
    except ValueError:
        errores.append("eus-bizkaia-n3-data no es JSON")
        return None
    if list(datos.keys()) != ["con", "apa", "inte", "drs"]:
        errores.append("claves de eus-bizkaia-n3-data: %s" % list(datos.keys()))
    elif list(datos["inte"].keys()) != ["nif", "nrs", "ap1", "ap2"] or list(datos["drs"].keys()) != ["mode", "ejer"]:
        errores.append("claves de inte o drs")
    return datos


def respuesta_lroe(peticion, item):
    """The reply document to a return, and the reply state."""
    raiz, esquema = RESPUESTAS_LROE[local(peticion.tag)]
    cabecera = buscar(peticion, "Cabecera")
    registros = []
    for registro in peticion:
        if local(registro.tag) not in ("FacturasEmitidas", "Ingresos"):
            continue
        for r in registro:
            adjunto = buscar(r, "TicketBai")
            if adjunto is None:
                adjunto = buscar(r, "AnulacionTicketBai")
            fuente = ET.fromstring(base64.b64decode(adjunto.text)) if adjunto is not None else r
            registros.append((texto(fuente, "SerieFactura"), texto(fuente, "NumFactura"),
                              texto(fuente, "FechaExpedicionFactura")))
    estado = item.get("registro", "Correcto")
    partes = []
    for serie, numero, fecha in registros:
        numero = item.get("numero", numero)
        identificador = "%s<NumFactura>%s</NumFactura><FechaExpedicionFactura>%s</FechaExpedicionFactura>" % (
            "<SerieFactura>%s</SerieFactura>" % escape(serie) if serie else "", escape(numero), escape(fecha))
        sinsg = "SinSG" in raiz
        if sinsg and "140" in raiz:
            clave = "<IDIngreso>%s</IDIngreso>" % identificador
        elif sinsg:
            clave = "<IDFactura>%s</IDFactura>" % identificador
        else:
            clave = "<Identificador><IDFactura>%s</IDFactura></Identificador>" % identificador
        error = ""
        if estado != "Correcto":
            error = ("<CodigoErrorRegistro>%s</CodigoErrorRegistro><DescripcionErrorRegistroES>%s"
                     "</DescripcionErrorRegistroES>" % (escape(item.get("codigo", "B4_1000002")),
                                                        escape(item.get("descripcion", "Registro erróneo"))))
        partes.append("<Registro>%s<SituacionRegistro><EstadoRegistro>%s</EstadoRegistro>%s</SituacionRegistro>"
                      "</Registro>" % (clave, escape(estado), error))
    cabecera_texto = ET.tostring(cabecera, encoding="unicode") if cabecera is not None else ""
    cabecera_texto = cabecera_texto.replace(' xmlns:ns0="%s%s.xsd"' % (LROE, local(peticion.tag)), "")
    documento = ('<?xml version="1.0" encoding="UTF-8"?><lr:%s xmlns:lr="%s%s.xsd">%s<DatosPresentacion>'
                 "<FechaPresentacion>%s</FechaPresentacion><NIFPresentador>%s</NIFPresentador></DatosPresentacion>"
                 "<Registros>%s</Registros></lr:%s>"
                 % (raiz, LROE, esquema, cabecera_texto, time.strftime("%d-%m-%Y %H:%M:%S"),
                    escape(texto(cabecera, "NIF")), "".join(partes), raiz))
    general = {"Correcto": "Correcto", "AceptadoConErrores": "ParcialmenteCorrecto"}.get(estado, "Incorrecto")
    return documento, general


class Servidor(ManejadorStub):
    tipo_contenido = "application/xml;charset=UTF-8"

    def do_POST(self):
        args = self.server.args
        longitud = int(self.headers.get("Content-Length", "0"))
        datos = self.rfile.read(longitud)
        batuz = self.headers.get("eus-bizkaia-n3-data") is not None
        errores = []
        peticion = None
        if batuz:
            try:
                datos = gzip.decompress(datos)
            except OSError:
                errores.append("el cuerpo no es gzip")
            for nombre, valor in (("Content-Encoding", "gzip"), ("Content-Type", "application/octet-stream"),
                                  ("eus-bizkaia-n3-version", "1.0"),
                                  ("eus-bizkaia-n3-content-type", "application/xml")):
                if self.headers.get(nombre) != valor:
                    errores.append("cabecera %s: %s" % (nombre, self.headers.get(nombre)))
            comprobar_datos(self.headers.get("eus-bizkaia-n3-data"), errores)
            try:
                peticion = ET.fromstring(datos)
            except ET.ParseError as e:
                errores.append("la declaración no es XML: %s" % e)
        cuerpo = datos.decode("utf-8", "replace")
        with self.server.lock:
            self.server.cuenta += 1
            n = self.server.cuenta
        cert = self.connection.getpeercert() or {}
        sujeto = ",".join("%s=%s" % par for rdn in cert.get("subject", ()) for par in rdn)
        registro = {"ruta": self.path, "cabeceras": dict(self.headers.items()), "cuerpo": cuerpo,
                    "cliente": sujeto, "errores": errores}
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
        if fallo == "403":
            return self.responder(403, "<html><body>Prohibido</body></html>", "text/html")
        if batuz:
            return self.responder_lroe(peticion, errores, item, n)
        if self.path.endswith("/kontsulta"):
            return self.responder(200, respuesta_kontsulta(item))
        self.responder(200, respuesta_tbai(item.get("estado", "00"), item.get("validaciones", []),
                                           item.get("identificador", "")))


    def responder_lroe(self, peticion, errores, item, n):
        if errores or peticion is None or local(peticion.tag) not in RESPUESTAS_LROE:
            cabeceras = {"eus-bizkaia-n3-tipo-respuesta": "Incorrecto",
                         "eus-bizkaia-n3-codigo-respuesta": "B4_1000001",
                         "eus-bizkaia-n3-mensaje-respuesta": "; ".join(errores) or "Petición no reconocida"}
            cuerpo = b""
            estado = 400
        else:
            documento, general = respuesta_lroe(peticion, item)
            with open(os.path.join(self.server.args.carpeta, "respuesta-%d.xml" % n), "w", encoding="utf-8") as f:
                f.write(documento)
            cabeceras = {"eus-bizkaia-n3-version": "1.0", "eus-bizkaia-n3-content-type": "application/xml",
                         "eus-bizkaia-n3-tipo-respuesta": general,
                         "eus-bizkaia-n3-codigo-respuesta": "" if general == "Correcto" else "B4_2000003",
                         "eus-bizkaia-n3-mensaje-respuesta": "" if general == "Correcto" else "Registros erróneos",
                         "eus-bizkaia-n3-identificativo": "LROE-%06d" % n}
            cuerpo = gzip.compress(documento.encode("utf-8"))
            estado = int(item.get("http", 200))
        self.send_response(estado)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Encoding", "gzip")
        for nombre, valor in cabeceras.items():
            self.send_header(nombre, valor.encode("utf-8").decode("latin-1"))
        self.send_header("Content-Length", str(len(cuerpo)))
        self.end_headers()
        self.wfile.write(cuerpo)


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
