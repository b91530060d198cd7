"""ASM's b2b service: GrabaServicios and Anula take a document as the XML
content of docIn. "documento" is that content's text exactly as it came,
"uidcliente" its root's attribute, "peticion" its tree."""
import re
import xml.etree.ElementTree as ET

from lectura_soap import arbol


def leer(operacion, cabecera, crudo):
    texto = crudo.decode("utf-8")
    contenido = re.search(r"<(?:\w+:)?docIn>(.*)</(?:\w+:)?docIn>", texto, re.S)
    documento = contenido.group(1) if contenido else ""
    raiz = ET.fromstring(documento.encode("utf-8"))
    return {"documento": documento, "uidcliente": raiz.get("uidcliente"), "peticion": arbol(raiz)}


OPERACIONES = {"GrabaServicios": leer, "Anula": leer}
