"""SENDING's WS_clientes: the arguments of its four operations in order; for
entrada_expediciones also "documento", the text of fichero as received
(CDATA wrapper included), and its Expedicion's fields."""
import xml.etree.ElementTree as ET

from lectura_soap import argumentos, campos, sin_cdata


def entrada(operacion, cabecera, crudo):
    args = argumentos(operacion)
    documento = dict(args)["fichero"]
    raiz = ET.fromstring(sin_cdata(documento).encode("utf-8"))
    return {"argumentos": args, "documento": documento, "campos": campos(raiz.find("Expedicion"))}


def solo_argumentos(operacion, cabecera, crudo):
    return {"argumentos": argumentos(operacion)}


OPERACIONES = {"entrada_expediciones": entrada, "etiquetarExpedicionZPL": solo_argumentos,
               "etiquetarExpedicionPDF": solo_argumentos, "cancelarExpedicion": solo_argumentos}
