// The supplier-quotation data module: global states from the line states
// (and a failed read that decides nothing), pending and taken quantities,
// the totals through the database function, the numbering of offers and
// requests, and a purchase order line made from an offer line as one unit.
#include "OfProveedorFixture.h"

#include <support/ImprimirQString.h>

#include <platform/rtl/Formatting.h>

using namespace qvn;
using namespace qvn::test;

namespace {

using EstadosOfProveedor = OfProveedorFixture;

// Exercises TMDOfProveedor on the company's tables: a test writes offers, requests and lines with
// the fixture's helpers, calls the module through ofertas, and checks the returned figures or
// reads the rows back. Header states are worked out from the line states when asked for, so a test
// changes the lines first and calls the matching AsignaEstado method afterwards. Number 0 stands
// for no document: the state methods tried with it answer true and the pending quantities are
// zero, whereas setting the state of a document that does not exist answers false. The order tests
// share one offer of two lines.
TEST_F(EstadosOfProveedor, OfferStateFromLines)
{
    struct Caso
    {
        // One line still in 'Ofertada' keeps the offer open. With no lines, or with accepted and
        // denied ones only, it is resolved.
        QStringList Lineas;
        const char *Esperado;
    } Casos[] = {
        {{}, "Resuelta"},
        {{QStringLiteral("Aceptada"), QStringLiteral("Denegada")}, "Resuelta"},
        {{QStringLiteral("Denegada"), QStringLiteral("Ofertada")}, "Ofertada"},
    };
    int Numero = 0;
    for (const Caso &C : Casos) {
        // Each offer starts as 'Ofertada', so 'Resuelta' can only come from the call under test.
        Oferta(++Numero);
        int L = 0;
        for (const QString &Estado : C.Lineas)
            LineaOferta(Numero, ++L, Estado);
        EXPECT_TRUE(ofertas->AsignaEstadoOferta(Numero)) << Numero;
        EXPECT_EQ(Texto("SELECT EstadoGlobal FROM OFERTAP WHERE NumeroOferta = ?", {Numero}), C.Esperado) << Numero;
    }
    EXPECT_TRUE(ofertas->AsignaEstadoOferta(0));
    EXPECT_FALSE(ofertas->AsignaEstadoOferta(77));
}

TEST_F(EstadosOfProveedor, RequestStateFromLines)
{
    Solicitud(7);
    LineaSolicitud(7, 1, QStringLiteral("Terminada"));
    LineaSolicitud(7, 2);
    EXPECT_TRUE(ofertas->AsignaEstadoSolicitud(7));
    EXPECT_EQ(Texto("SELECT EstadoGlobal FROM SOLICTD WHERE NumeroSolicitud = 7"), "Pendiente");
    // Ends both lines at once; request 7 has the only lines in the table.
    Empresa("UPDATE LSOLICTD SET Estado = 'Terminada'");
    EXPECT_TRUE(ofertas->AsignaEstadoSolicitud(7));
    EXPECT_EQ(Texto("SELECT EstadoGlobal FROM SOLICTD WHERE NumeroSolicitud = 7"), "Terminada");
    // An offer line deleted puts its request line back.
    EXPECT_TRUE(ofertas->AsignaEstadoPendienteLSolicitud(7, 2));
    EXPECT_TRUE(ofertas->AsignaEstadoSolicitud(7));
    EXPECT_EQ(Texto("SELECT EstadoGlobal FROM SOLICTD WHERE NumeroSolicitud = 7"), "Pendiente");
    EXPECT_TRUE(ofertas->AsignaEstadoSolicitud(0));
    EXPECT_FALSE(ofertas->AsignaEstadoSolicitud(8));
}

TEST_F(EstadosOfProveedor, AFailedCountLeavesTheStateAsItWas)
{
    // Read as 0 open lines, a failed count would resolve the offer and end the request.
    Oferta(5);
    LineaOferta(5, 1);
    Solicitud(7);
    LineaSolicitud(7, 1);
    for (const char *Tabla : {"LOFERTAP", "LSOLICTD"}) {
        Empresa(QStringLiteral("DROP TABLE ") + QString::fromLatin1(Tabla));
        // The new tables lack the Estado column, so counting lines by state fails while the header
        // tables can still be read and written.
        Empresa(QStringLiteral("CREATE TABLE ") + QString::fromLatin1(Tabla) +
                QStringLiteral(" (NumeroOferta INTEGER, NumeroSolicitud INTEGER, Linea INTEGER)"));
    }
    // Both calls must report the failure, and the headers read below must keep the states they
    // were inserted with.
    EXPECT_FALSE(ofertas->AsignaEstadoOferta(5));
    EXPECT_FALSE(ofertas->AsignaEstadoSolicitud(7));
    EXPECT_EQ(Texto("SELECT EstadoGlobal FROM OFERTAP WHERE NumeroOferta = 5"), "Ofertada");
    EXPECT_EQ(Texto("SELECT EstadoGlobal FROM SOLICTD WHERE NumeroSolicitud = 7"), "Pendiente");
    // Nor does a line put back answer success when it was not.
    EXPECT_FALSE(ofertas->AsignaEstadoOfertadaLOferta(5, 1));
    EXPECT_FALSE(ofertas->AsignaEstadoPendienteLSolicitud(7, 1));
}

TEST_F(EstadosOfProveedor, LineBackToOffered)
{
    Oferta(3);
    LineaOferta(3, 1, QStringLiteral("Aceptada"));
    // Offer 0 has nothing to put back, which counts as success.
    EXPECT_TRUE(ofertas->AsignaEstadoOfertadaLOferta(0, 1));
    EXPECT_TRUE(ofertas->AsignaEstadoOfertadaLOferta(3, 1));
    EXPECT_EQ(Texto("SELECT Estado FROM LOFERTAP WHERE NumeroOferta = 3"), "Ofertada");
}

using CantidadesOfProveedor = OfProveedorFixture;

TEST_F(CantidadesOfProveedor, OfferLinePendingWhileOffered)
{
    Oferta(5);
    LineaOferta(5, 1);
    Empresa("INSERT INTO LPEDIDOC (NumeroPedido, Linea, Cantidad, NumeroOferta, LineaOferta) VALUES (1, 1, 4, 5, 1)");
    // 10 offered less 4 ordered leaves 6.
    EXPECT_EQ(ofertas->CantidadPteRecibirOferta(5, 1), Decimal(6));
    EXPECT_EQ(ofertas->CantidadRecibidaOferta(5, 1), Decimal(4));
    // A line that is accepted or denied has nothing pending, although 6 of its units were never
    // ordered.
    for (const char *Estado : {"Aceptada", "Denegada"}) {
        Empresa("UPDATE LOFERTAP SET Estado = ?", {QString::fromLatin1(Estado)});
        EXPECT_TRUE(ofertas->CantidadPteRecibirOferta(5, 1).IsZero()) << Estado;
    }
    Empresa("UPDATE LOFERTAP SET Estado = 'Ofertada'");
    // Ordering 12 of the 10 offered gives zero pending, not -2, while the quantity taken still
    // shows the full 12.
    Empresa("UPDATE LPEDIDOC SET Cantidad = 12");
    EXPECT_TRUE(ofertas->CantidadPteRecibirOferta(5, 1).IsZero());
    EXPECT_EQ(ofertas->CantidadRecibidaOferta(5, 1), Decimal(12));
    EXPECT_TRUE(ofertas->CantidadPteRecibirOferta(0, 1).IsZero());
    // A line that does not exist has nothing pending either.
    EXPECT_TRUE(ofertas->CantidadPteRecibirOferta(5, 9).IsZero());
}

TEST_F(CantidadesOfProveedor, RequestLinePendingUntilEnded)
{
    Solicitud(7);
    LineaSolicitud(7, 2);
    Oferta(1);
    Oferta(2);
    LineaOferta(1, 1, QStringLiteral("Ofertada"), "4");
    LineaOferta(2, 1, QStringLiteral("Ofertada"), "3");
    // Both offers answer the same request line, so their quantities add up: 10 less 4 and 3 leaves
    // 3 pending and 7 received.
    Empresa("UPDATE LOFERTAP SET NumeroSolicitud = 7, LineaSolicitud = 2");
    EXPECT_EQ(ofertas->CantidadPteRecibirSolicitud(7, 2), Decimal(3));
    EXPECT_EQ(ofertas->CantidadRecibidaSolicitud(7, 2), Decimal(7));
    // Ending the line drops its remaining 3 units.
    Empresa("UPDATE LSOLICTD SET Estado = 'Terminada'");
    EXPECT_TRUE(ofertas->CantidadPteRecibirSolicitud(7, 2).IsZero());
    EXPECT_TRUE(ofertas->CantidadPteRecibirSolicitud(7, 3).IsZero());
    EXPECT_TRUE(ofertas->CantidadPteRecibirSolicitud(0, 2).IsZero());
}

using TotalesOfProveedor = OfProveedorFixture;

TEST_F(TotalesOfProveedor, ThroughTheDocumentCalculation)
{
    Oferta(1);
    // 20 units at 4.80 make 96.00; VAT at 21% adds 20.16, for a total of 116.16.
    LineaOferta(1, 1, QStringLiteral("Ofertada"), "20", "4.80", "96.00", "21");
    TMDOfProveedor::TTotalesOferta T;
    ofertas->CalculaTotalesOferta(1, T);
    EXPECT_EQ(T.Subtotal.ToString(), "96.00");
    EXPECT_EQ(T.BaseImponible.ToString(), "96.00");
    EXPECT_EQ(T.Impuestos.ToString(), "20.16");
    EXPECT_EQ(T.TotalOferta.ToString(), "116.16");
    // The header's discounts in cascade, VAT groups kept apart.
    Empresa("UPDATE OFERTAP SET DtoComercial = 10, DtoPPago = 2");
    LineaOferta(1, 2, QStringLiteral("Ofertada"), "1", "100", "100", "10");
    ofertas->CalculaTotalesOferta(1, T);
    // The subtotal is now 196.00 and its 10% is 19.60. The second discount applies to the 176.40
    // that remain: 2% is 3.528, rounded to 3.53.
    EXPECT_EQ(T.ImporteDtoComercial.ToString(), "19.60");
    EXPECT_EQ(T.ImporteDtoPPago.ToString(), "3.53");
    // 196.00 less 19.60 and 3.53. After both discounts the 21% group is worth 84.67 and the 10%
    // group 88.20, which gives 17.78 and 8.82 of VAT and the total of 199.47.
    EXPECT_EQ(T.BaseImponible.ToString(), "172.87");
    EXPECT_EQ(T.TotalOferta.ToString(), "199.47");
    // Offer 0 leaves the figures alone.
    ofertas->CalculaTotalesOferta(0, T);
    EXPECT_EQ(T.TotalOferta.ToString(), "199.47");
}

TEST_F(TotalesOfProveedor, AnswerReadByNameWithPointDecimals)
{
    // The separator is shared by the whole program, so it is kept here and put back before the
    // checks; otherwise later tests would run with the comma.
    const QChar Separador = FormatSettings().DecimalSeparator;
    FormatSettings().DecimalSeparator = QLatin1Char(',');
    // The text carries point decimals whatever the local separator is, and leaves out Impuestos,
    // which must then read as zero.
    const TMDOfProveedor::TTotalesOferta T =
        LeerTotalesOfertaProveedor(QStringLiteral("Subtotal=1234.5\r\nBaseImponible=1000\r\nTotalOferta=1210.25\r\n"));
    FormatSettings().DecimalSeparator = Separador;
    EXPECT_EQ(T.Subtotal, Decimal::FromString(u"1234.5"));
    EXPECT_EQ(T.BaseImponible, Decimal(1000));
    EXPECT_TRUE(T.Impuestos.IsZero());
    EXPECT_EQ(T.TotalOferta, Decimal::FromString(u"1210.25"));
}

using NumeracionOfProveedor = OfProveedorFixture;

TEST_F(NumeracionOfProveedor, BySeriesAndPlain)
{
    Empresa("INSERT INTO SERIE (Codigo, Descripcion, NumeroDigitos) VALUES (12, 'Doce', 6), (7, 'Siete', 4), "
            "(8, 'Ocho', 3), (9, 'Nueve', 12)");
    // Without series the series is ignored.
    EXPECT_EQ(ofertas->NuevoNumeroOferta(12), 1);
    EXPECT_EQ(ofertas->NuevoNumeroOferta(99), 1);
    Empresa("UPDATE PARAOPRO SET Series = 'SI'");
    struct Caso
    {
        // Series 7 has four digits, so its numbers end at 7999: after 7998 comes 7999, and after
        // that -1 because the series is full. Series 12 with six digits starts at 120001. The
        // digit settings 3 and 12 both give nine-digit numbers, as series 8 and 9 show. An unknown
        // series gives -1.
        int Existente, Serie, Esperado;
    } Casos[] = {
        {0, 12, 120001}, {0, 7, 7001},      {7000, 7, 7001},   {7998, 7, 7999},
        {7999, 7, -1},   {0, 8, 800000001}, {0, 9, 900000001}, {0, 99, -1},
    };
    for (const Caso &C : Casos) {
        // Emptied for each case, so that the highest existing number is the case's own; 0 means
        // that no offer exists.
        Empresa("DELETE FROM OFERTAP");
        if (C.Existente != 0)
            Oferta(C.Existente);
        EXPECT_EQ(ofertas->NuevoNumeroOferta(C.Serie), C.Esperado) << C.Existente << " " << C.Serie;
    }
    // Requests by their own switch.
    Solicitud(41);
    // Offers already go by series here, yet requests still follow their highest number, 41.
    EXPECT_EQ(ofertas->NuevoNumeroSolicitud(7), 42);
    Empresa("UPDATE PARAOPRO SET SeriesSolicitudes = 'SI'");
    // Request 41 lies outside series 7, so the series starts with its first number.
    EXPECT_EQ(ofertas->NuevoNumeroSolicitud(7), 7001);
}

// Gives the order tests offer 5 with terms of its own in the header and two lines still on offer.
// Pedido and Linea receive the number of the order and of the line made.
class PedidoOfProveedor : public OfProveedorFixture
{
protected:
    void SetUp() override
    {
        OfProveedorFixture::SetUp();
        // The quotation marks in the company name must reach the order unchanged.
        Oferta(5, QStringLiteral("DtoComercial = 3, CodigoFPago = 2, TipoPortes = 'Pagados', RazonSocial = "
                                 "'Hierros \"del\" Norte S.L.'"));
        LineaOferta(5, 1, QStringLiteral("Ofertada"), "10", "4.80", "48.00");
        LineaOferta(5, 2, QStringLiteral("Ofertada"), "5", "2", "10.00");
    }
    QStringList Filas(const QString &Sentencia) const
    {
        // The call is qualified because this one-argument Filas hides the inherited one of the
        // same name.
        return CarpetaDatos::Filas(QStringLiteral("QVNMODELO1"), Sentencia);
    }
    // They start at -1, which no successful or refused call gives back, so a 0 seen later was
    // written by the call.
    int Pedido = -1, Linea = -1;
};

TEST_F(PedidoOfProveedor, NewOrderThenAddedLine)
{
    // The order's date comes from this clock; the fixture's TearDown resets it.
    Clock::Set(QDateTime(QDate(2026, 12, 18), QTime(10, 0)));
    // An existing order 7 makes the next number 8.
    Empresa("INSERT INTO PEDIDOC (NumeroPedido) VALUES (7)");
    // NumeroPedido 0 asks for a new order, whose header is filled from the offer's.
    ofertas->GeneraPedidoComprasOfertaProveedor(
        QStringLiteral("NumeroPedido=0\r\nNumeroOferta=5\r\nLineaOferta=1\r\nCantidad=10"), Pedido, Linea);
    EXPECT_EQ(Pedido, 8);
    EXPECT_EQ(Linea, 1);
    EXPECT_EQ(Filas(QStringLiteral("SELECT printf('%d|%s|%.2f|%d|%s|%g|%s|%s', CodigoProveedor, RazonSocial, "
                                   "DtoComercial, CodigoFPago, TipoPortes, Cambio, Estado, substr(Fecha, 1, 10)) FROM "
                                   "PEDIDOC WHERE NumeroPedido = 8")),
              QStringList{QStringLiteral("1|Hierros \"del\" Norte S.L.|3.00|2|Pagados|1|Pendiente|2026-12-18")});
    // The offer line is accepted as part of the same step.
    EXPECT_EQ(Texto("SELECT Estado FROM LOFERTAP WHERE NumeroOferta = 5 AND Linea = 1"), "Aceptada");
    // Into the existing order, numbered after its highest line.
    ofertas->GeneraPedidoComprasOfertaProveedor(
        QStringLiteral("NumeroPedido=8\r\nNumeroOferta=5\r\nLineaOferta=2\r\nCantidad=2,5"), Pedido, Linea);
    EXPECT_EQ(Pedido, 8);
    EXPECT_EQ(Linea, 2);
    // The extended description stays empty although the offer line has one; the fixture sets
    // IncorporarDAmpliadaCompra to 'NO'.
    EXPECT_EQ(Filas(QStringLiteral("SELECT printf('%d|%d|%s|%g|%.2f|%.2f|%d|%d|%s|%s', Linea, CodigoProveedor, "
                                   "CodigoArticulo, Cantidad, Precio, Importe, NumeroOferta, LineaOferta, Estado, "
                                   "DescripcionAmpliada) FROM LPEDIDOC WHERE NumeroPedido = 8 ORDER BY Linea")),
              (QStringList{QStringLiteral("1|1|A-001|10|4.80|48.00|5|1|Pendiente|"),
                           QStringLiteral("2|1|A-001|2.5|2.00|10.00|5|2|Pendiente|")}));
    // The offer's state is the caller's to recompute.
    EXPECT_EQ(Texto("SELECT EstadoGlobal FROM OFERTAP WHERE NumeroOferta = 5"), "Ofertada");
}

TEST_F(PedidoOfProveedor, AFailedLineLeavesNoHeader)
{
    // Makes the order line's insert fail, so that a header or an accepted offer line left behind
    // would show that the step is not one unit.
    ArchivoEmpresa(QStringLiteral("CREATE TRIGGER falla BEFORE INSERT ON LPEDIDOC BEGIN SELECT RAISE(ABORT, "
                                  "'disco lleno'); END"));
    ofertas->GeneraPedidoComprasOfertaProveedor(
        QStringLiteral("NumeroPedido=0\r\nNumeroOferta=5\r\nLineaOferta=1\r\nCantidad=10"), Pedido, Linea);
    // Both numbers come back as 0, which tells the caller that no order was made.
    EXPECT_EQ(Pedido, 0);
    EXPECT_EQ(Linea, 0);
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM PEDIDOC"), "0");
    EXPECT_EQ(Texto("SELECT Estado FROM LOFERTAP WHERE NumeroOferta = 5 AND Linea = 1"), "Ofertada");
}

TEST_F(PedidoOfProveedor, NothingForAMissingLineOrAQuantityThatIsNoNumber)
{
    for (const char *Datos : {"NumeroOferta=5\r\nLineaOferta=9\r\nCantidad=1", "NumeroOferta=6\r\nLineaOferta=1",
                              "NumeroOferta=5\r\nLineaOferta=1\r\nCantidad=diez"}) {
        ofertas->GeneraPedidoComprasOfertaProveedor(QString::fromLatin1(Datos), Pedido, Linea);
        EXPECT_EQ(Pedido, 0) << Datos;
    }
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM PEDIDOC"), "0");
    // A refused quantity must not accept the offer line either.
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM LOFERTAP WHERE Estado = 'Aceptada'"), "0");
}

} // namespace
