// Request lines taken into an offer: the pending lines offered for picking
// with their pending quantities, marked whole or line by line with the
// state their request line will take; the import refusing another
// supplier's request, writing each line with its request line's state as
// one unit and recomputing each request once; the work-order units not yet
// a purchase order line's destination, also past a line without one.
#include "OfProveedorFixture.h"

#include <support/ImprimirQString.h>

#include <supplierquotes/ImportacionSolicitudes.h>

using namespace qvn;
using namespace qvn::test;

namespace {

class ImportacionSolicitudesTest : public OfProveedorFixture
{
protected:
    void SetUp() override
    {
        // The base creates the tables and supplier 1, which the rows below need.
        OfProveedorFixture::SetUp();
        for (int numero : {7, 9})
            Solicitud(numero);
        for (int linea : {1, 2, 3})
            LineaSolicitud(7, linea);
        LineaSolicitud(9, 1);
        // An ended request whose line is still pending: what keeps it out of the picking is the
        // header's state.
        Solicitud(8, QStringLiteral("Terminada"));
        LineaSolicitud(8, 1);
        // Written by hand because Solicitud puts supplier 1 on each header, and this one must
        // belong to supplier 2.
        Empresa("INSERT INTO SOLICTD (NumeroSolicitud, CodigoProveedor, EstadoGlobal) VALUES (11, 2, 'Pendiente')");
        LineaSolicitud(11, 1);
        // Line 7/3 was quoted 4 already.
        Oferta(1);
        LineaOferta(1, 1, QStringLiteral("Ofertada"), "4");
        Empresa("UPDATE LOFERTAP SET NumeroSolicitud = 7, LineaSolicitud = 3");
    }
    QStringList Estados()
    {
        return Filas(QStringLiteral("QVNMODELO1"),
                     QStringLiteral("SELECT printf('%d/%d %s', NumeroSolicitud, Linea, Estado) FROM LSOLICTD ORDER BY "
                                    "NumeroSolicitud, Linea"));
    }
};

TEST_F(ImportacionSolicitudesTest, MarkingARequestAndItsLines)
{
    TSeleccionSolicitudes s;
    s.Cargar(1, {});
    ASSERT_EQ(s.Lineas.size(), 4); // request 8 is ended
    EXPECT_EQ(s.Lineas[2].Cantidad, Decimal(6));
    s.MarcarSolicitud(7);
    // Taking the whole pending quantity ends a request line, also 7/3 with its remaining 6.
    for (int i : {0, 1, 2})
        EXPECT_EQ(s.Lineas[i].Estado, "Terminada") << i;
    EXPECT_FALSE(s.Lineas[3].Seleccionada);
    // A lowered quantity leaves its request line pending.
    s.CambiarCantidad(1, Decimal(3));
    EXPECT_EQ(s.Lineas[1].Estado, "Pendiente");
    // The second call on a marked request unmarks it, including the line whose quantity was
    // lowered to 3.
    s.MarcarSolicitud(7);
    for (int i : {0, 1, 2}) {
        EXPECT_FALSE(s.Lineas[i].Seleccionada) << i;
        EXPECT_EQ(s.Lineas[i].Estado, "Pendiente") << i;
    }
    s.MarcarLinea(3);
    EXPECT_EQ(s.Elegidas().size(), 1);
}

TEST_F(ImportacionSolicitudesTest, PickedLinesBecomeOfferLinesWithTheirStates)
{
    TSeleccionSolicitudes s;
    s.Cargar(1, {});
    s.MarcarSolicitud(7);
    s.CambiarCantidad(1, Decimal(3));
    s.MarcarLinea(3);
    // Removed last, because the indexes used above would shift otherwise.
    s.Lineas.removeAt(2); // 7/3 not picked
    EXPECT_EQ(ImportarSolicitudes({.NumeroOferta = 1}, s.Elegidas()), 3);
    EXPECT_EQ(Filas(QStringLiteral("QVNMODELO1"),
                    QStringLiteral("SELECT printf('%d %g %d/%d', Linea, Cantidad, NumeroSolicitud, LineaSolicitud) "
                                   "FROM LOFERTAP WHERE NumeroOferta = 1 ORDER BY Linea")),
              (QStringList{"1 4 7/3", "2 10 7/1", "3 3 7/2", "4 10 9/1"}));
    EXPECT_EQ(Estados(), (QStringList{"7/1 Terminada", "7/2 Pendiente", "7/3 Pendiente", "8/1 Pendiente",
                                      "9/1 Terminada", "11/1 Pendiente"}));
    // Request 9 had a single line and it was taken whole. Request 7 stays pending through 7/2,
    // taken in part, and 7/3, not taken.
    EXPECT_EQ(Texto("SELECT EstadoGlobal FROM SOLICTD WHERE NumeroSolicitud = 9"), "Terminada");
    EXPECT_EQ(Texto("SELECT EstadoGlobal FROM SOLICTD WHERE NumeroSolicitud = 7"), "Pendiente");
}

TEST_F(ImportacionSolicitudesTest, AnotherSuppliersRequestWritesNothing)
{
    TSeleccionSolicitudes s;
    s.Cargar(2, {});
    s.MarcarSolicitud(11);
    EXPECT_EQ(ImportarSolicitudes({.NumeroOferta = 1}, s.Elegidas()), 0);
    EXPECT_TRUE(mensajes.Textos().contains(
        QStringLiteral("¡El Código de Proveedor debe ser igual al del registro existente!")));
    // The one line left is the one SetUp wrote.
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM LOFERTAP"), "1");
    EXPECT_EQ(Texto("SELECT Estado FROM LSOLICTD WHERE NumeroSolicitud = 11"), "Pendiente");
}

TEST_F(ImportacionSolicitudesTest, ANewOfferFromTheRequestAndALineThatFails)
{
    Empresa("UPDATE SOLICTD SET NuestraReferencia = 'Obra 7', Nombre = 'Hierros (Bilbao)', FechaLimite = ? WHERE "
            "NumeroSolicitud = 7",
            {QDateTime(QDate(2026, 11, 30), QTime(0, 0))});
    TSeleccionSolicitudes s;
    // Supplier 0 sets no supplier here: the reference alone finds the three lines of request 7,
    // the only request that carries it.
    s.Cargar(0, QStringLiteral("Obra 7"));
    ASSERT_EQ(s.Lineas.size(), 3);
    s.MarcarSolicitud(7);
    const TDateTime recepcion = TDateTime::FromQDate(QDate(2026, 12, 2));
    EXPECT_TRUE(RecibidaFueraDePlazo(s.Elegidas(), recepcion));
    // The limit is 30 November, and an offer received on that same day is still in time; 2
    // December is late.
    EXPECT_FALSE(RecibidaFueraDePlazo(s.Elegidas(), TDateTime::FromQDate(QDate(2026, 11, 30))));
    ArchivoEmpresa(QStringLiteral("CREATE TRIGGER falla BEFORE UPDATE ON LSOLICTD WHEN NEW.Linea = 2 BEGIN SELECT "
                                  "RAISE(ABORT, 'bloqueada'); END"));
    EXPECT_EQ(
        ImportarSolicitudes({.NumeroOferta = 2, .NuevaOferta = true, .FechaRecepcion = recepcion, .FormaPagoSerie = 4},
                            s.Elegidas()),
        2);
    // Supplier, reference and name come from the request; the payment form 4 comes from the call's
    // FormaPagoSerie.
    EXPECT_EQ(Filas(QStringLiteral("QVNMODELO1"),
                    QStringLiteral("SELECT printf('%d|%s|%d|%s', CodigoProveedor, NuestraReferencia, CodigoFPago, "
                                   "Nombre) FROM OFERTAP WHERE NumeroOferta = 2")),
              QStringList{"1|Obra 7|4|Hierros (Bilbao)"});
    // The failing line left neither its offer line nor its new state.
    EXPECT_EQ(Filas(QStringLiteral("QVNMODELO1"),
                    QStringLiteral("SELECT printf('%d/%d', NumeroSolicitud, LineaSolicitud) FROM LOFERTAP WHERE "
                                   "NumeroOferta = 2 ORDER BY Linea")),
              (QStringList{"7/1", "7/3"}));
    EXPECT_EQ(Texto("SELECT Estado FROM LSOLICTD WHERE NumeroSolicitud = 7 AND Linea = 2"), "Pendiente");
    EXPECT_TRUE(mensajes.Textos().contains(QStringLiteral("¡ El registro ya existe !")));
}

TEST_F(ImportacionSolicitudesTest, UnitsNotYetOrderedAlsoPastALineWithoutDestination)
{
    // These two tables are not among those the fixture creates.
    Empresa("CREATE TABLE ORDENF (NumeroOrden INTEGER, Situacion VARCHAR(10))");
    Empresa("CREATE TABLE UDADCOM (NumeroOrden INTEGER, Unidad VARCHAR(10), CodigoArticulo VARCHAR(30), Descripcion "
            "VARCHAR(40), Cantidad FLOAT, FechaFinal DATETIME, CodigoProveedor INTEGER)");
    Empresa("INSERT INTO ORDENF VALUES (15, 'Abierta'), (16, 'Cerrada')");
    Empresa("INSERT INTO UDADCOM VALUES (15, '3', 'A-001', 'Tubo', 8, NULL, 1), (15, '4', 'B', 'Brida', 2, NULL, 1), "
            "(16, '1', 'C', 'Caja', 1, NULL, 1)");
    // The NULL destination matters: in SQL a NOT IN over a list holding NULL is never true, so one
    // such line could hide every unit.
    Empresa("INSERT INTO LPEDIDOC (NumeroPedido, Linea, Destino) VALUES (1, 1, NULL), (1, 2, 'UC:15/4')");
    // Unit 15/4 is already a destination and order 16 is closed, which leaves 15/3.
    EXPECT_EQ(UnidadesOrdenSinPedido(QStringLiteral("UC")), QStringList{"15|3|A-001|Tubo|8|1"});
    EXPECT_EQ(UnidadesOrdenSinPedido(QStringLiteral("UE")), QStringList());
}

} // namespace
