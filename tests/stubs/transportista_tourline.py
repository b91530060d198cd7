"""TOURLINE's Service1: the UserId and Password headers (each its Value) and
the fields of the request of its five operations."""
from lectura_soap import campos, local


def leer(operacion, cabecera, crudo):
    cabeceras = {}
    if cabecera is not None:
        for h in cabecera:
            valor = [v.text or "" for v in h if local(v.tag) == "Value"]
            cabeceras[local(h.tag)] = valor[0] if valor else None
    peticion = [h for h in operacion if local(h.tag) == "request"]
    return {"cabeceras": cabeceras, "campos": campos(peticion[0]) if peticion else []}


OPERACIONES = {op: leer for op in ("PutExpedition", "GetEtiquetaTxt", "GetEtiquetaImg", "AnulExpedition",
                                   "GetServices")}
