"""What the carriers' modules of the loopback peer share: local names, the
operation's arguments in order, the inner documents wrapped in CDATA."""


def local(etiqueta):
    return etiqueta.split("}")[-1]


def argumentos(operacion):
    """[name, text] of every child of the operation, in order."""
    return [[local(h.tag), h.text or ""] for h in operacion]


def sin_cdata(texto):
    """The document inside "<![CDATA[" ... "]]>"; raises when it is not wrapped so."""
    if not (texto.startswith("<![CDATA[") and texto.endswith("]]>")):
        raise ValueError("sin envoltorio CDATA")
    return texto[len("<![CDATA["):-len("]]>")]


def campos(elemento):
    """[name, text] of every child of the element, in order."""
    return [[local(h.tag), h.text or ""] for h in elemento]


def arbol(elemento):
    """The element as JSON: its text when it has no children, else [name, tree] of each child in order."""
    if len(elemento) == 0:
        return elemento.text or ""
    return [[local(h.tag), arbol(h)] for h in elemento]


def cabecera(cabecera_soap, nombre):
    """[name, text] of the children of the header element of that local name; None without it."""
    if cabecera_soap is None:
        return None
    for h in cabecera_soap:
        if local(h.tag) == nombre:
            return campos(h)
    return None
