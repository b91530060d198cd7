"""MRW's MRWEnvio service: the AuthInfo header's fields and the request of
TransmEnvio, GetEtiquetaEnvio (EtiquetaEnvio) and CancelarEnvio as trees."""
from lectura_soap import arbol, cabecera


def leer(operacion, cabecera_soap, crudo):
    return {"cabecera": cabecera(cabecera_soap, "AuthInfo"), "peticion": arbol(operacion)}


OPERACIONES = {"TransmEnvio": leer, "GetEtiquetaEnvio": leer, "CancelarEnvio": leer}
