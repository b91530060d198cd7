"""SEUR's SOAP services: the pickup (in0, a CDATA-wrapped document), the two
label operations (in0-in10, the label document in in5 or in2), the
catalogue and the pickup's cancellation. "documento" is the argument's text
as received, CDATA wrapper included; its inner document is parsed."""
import xml.etree.ElementTree as ET

from lectura_soap import argumentos, campos, sin_cdata


def crear_recogida(operacion, cabecera, crudo):
    args = argumentos(operacion)
    documento = dict(args)["in0"]
    raiz = ET.fromstring(sin_cdata(documento).encode("utf-8"))
    return {"argumentos": args, "documento": documento, "raiz": raiz.tag, "campos": campos(raiz)}


def etiqueta(posicion):
    def leer(operacion, cabecera, crudo):
        args = argumentos(operacion)
        documento = dict(args)[posicion]
        raiz = ET.fromstring(sin_cdata(documento).encode("utf-8"))
        return {"argumentos": args, "documento": documento,
                "bultos": [campos(b) for b in raiz.iter("bulto")]}
    return leer


def solo_argumentos(operacion, cabecera, crudo):
    return {"argumentos": argumentos(operacion)}


OPERACIONES = {
    "crearRecogida": crear_recogida,
    "impresionIntegracionConECBWS": etiqueta("in5"),
    "impresionIntegracionPDFConECBWS": etiqueta("in2"),
    "infoServicio": solo_argumentos,
    "anularRecogida": solo_argumentos,
}
