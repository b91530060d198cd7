// The receipt tables with the columns the receipt line query reads, made by
// the tests until the receipts' own structure is in the structure files.
#pragma once

#include <QStringList>

namespace qvn::test {

inline QStringList TablasConsultaEntradas()
{
    return {QStringLiteral("CREATE TABLE ENTRADA (NumeroRegistro INTEGER PRIMARY KEY, Fecha DATETIME, CodigoProveedor "
                           "INTEGER, CodigoMoneda SMALLINT, Cambio FLOAT, NumeroAlbaran VARCHAR(30))"),
            QStringLiteral("CREATE TABLE LENTRADA (NumeroRegistro INTEGER, Linea SMALLINT, CodigoProveedor INTEGER, "
                           "CodigoArticulo VARCHAR(30), NumeroLote VARCHAR(30), Destino VARCHAR(50), Cantidad FLOAT, "
                           "Precio FLOAT, Dto1 FLOAT, Dto2 FLOAT, Dto3 FLOAT, Importe FLOAT, NumeroPedido INTEGER, "
                           "LineaPedido SMALLINT, Descripcion VARCHAR(40), DescripcionAmpliada TEXT, NumeroFactura "
                           "VARCHAR(60), PRIMARY KEY (NumeroRegistro, Linea))")};
}

} // namespace qvn::test
