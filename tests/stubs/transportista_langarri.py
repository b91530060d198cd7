"""LANGARRI's integration service: the arguments of GrabarEnvio (its 58),
EtiquetaEnvio and BorrarEnvio, by name and in order."""
from lectura_soap import argumentos


def leer(operacion, cabecera, crudo):
    return {"argumentos": argumentos(operacion)}


OPERACIONES = {"GrabarEnvio": leer, "EtiquetaEnvio": leer, "BorrarEnvio": leer}
