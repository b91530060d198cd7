"""NACEX's service: rpc arguments String_1, String_2 (String_3, String_4 of
getEtiqueta) and the list arrayOfString_3, its items in order."""
from lectura_soap import local


def leer(operacion, cabecera, crudo):
    argumentos, lista = [], None
    for h in operacion:
        if local(h.tag) == "arrayOfString_3":
            lista = [i.text or "" for i in h]
        else:
            argumentos.append([local(h.tag), h.text or ""])
    return {"argumentos": argumentos, "lista": lista}


OPERACIONES = {"putExpedicion": leer, "getEtiqueta": leer, "cancelExpedicion": leer}
