#!/usr/bin/python3
"""The web ordering site: writes one basket and its lines into the company
file with python3's sqlite3 module, in one transaction, as the site does while
the program runs.

    sitio_web.py COMPANY_FILE BASKET CUSTOMER DATE STATE

The file's columns check their values through the program's own functions
and collations, which a plain client does not have: the site writes values
that fit its columns, with the checks left to the program (its integrity
check reads every row the site wrote). Prints the rows written."""
import sqlite3
import sys

archivo, cesta, cliente, fecha, estado = sys.argv[1:6]
cesta, cliente = int(cesta), int(cliente)
base = sqlite3.connect(archivo, timeout=10, isolation_level=None)
base.execute("PRAGMA ignore_check_constraints = ON")
base.execute("BEGIN IMMEDIATE")
base.execute(
    "INSERT INTO PEDIWEB (NumeroRegistro, Fecha, Hora, Origen, SuPedido, CodigoCliente, CodigoMoneda, Cambio, "
    "Nombre, Observaciones, TipoPortes, ImportePortes, Estado) VALUES (?, ?, ?, 'Cliente', ?, ?, 1, 1, ?, ?, "
    "'Pagados', 0, ?)",
    (cesta, fecha + " 00:00:00.000", "1899-12-30 18:42:00.000", "O'NEIL", cliente, "Web O'NEIL",
     "Dejar en portería|A·B", estado))
for linea, (importe, iva) in enumerate(((90, 21), (45.5, 10)), start=1):
    base.execute(
        "INSERT INTO LPEDIWEB (NumeroRegistro, Linea, Fecha, CodigoCliente, CodigoArticulo, Descripcion, Cantidad, "
        "Precio, Dto1, Importe, PorcentajeIVA, PorcentajeRgo, FechaEntrega) VALUES (?, ?, ?, ?, 'D''OR', 'web', 1, "
        "?, 0, ?, ?, 0, ?)",
        (cesta, linea, fecha + " 00:00:00.000", cliente, importe, importe, iva, fecha + " 00:00:00.000"))
base.execute("COMMIT")
print(base.execute("SELECT COUNT(*) FROM LPEDIWEB WHERE NumeroRegistro = ?", (cesta,)).fetchone()[0])
