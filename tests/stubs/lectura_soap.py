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
