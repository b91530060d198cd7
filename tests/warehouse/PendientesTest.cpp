// Quantities still to ship, receive, manufacture and accept: an article's
// open lines with their lists, one line's figures (alone and in a statement of
// many), and the orders behind.
#include "AlmacenFixture.h"

#include <genew/core/SentenciasBD.h>
#include <orders/MDCommonComercial.h>
#include <platform/rtl/Formatting.h>
#include <platform/rtl/Textos.h>
#include <support/ImprimirQString.h>
#include <warehouse/FuncionesAlmacen.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Base of the purchase, production and offer fixtures below, which run this SetUp before creating
// or filling what they add. It leaves article A, two currencies and one settings row, so each test
// writes only the lines it measures. GoogleTest builds a new fixture object for each test, so the
// counters kept in members start again from 0.
class PendientesTest : public AlmacenFixture
{
protected:
    void SetUp() override
    {
        AlmacenFixture::SetUp();
        // A fatal failure leaves only this SetUp: a derived SetUp would go on with its own
        // statements, but GoogleTest then skips the test body.
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("MONEDA"), QStringLiteral("PARAGENE"), QStringLiteral("PEDIDO"),
                                      QStringLiteral("LPEDIDO"), QStringLiteral("LALBARAN"), QStringLiteral("OFERTA"),
                                      QStringLiteral("LOFERTA")}));
        Parametros();
        Articulo(QStringLiteral("A"));
        RegistrarFuncionesEstadoPedido();
        // The two differ in decimals on purpose: amounts in currency 2 round to whole numbers, and
        // TieneRedondeo has to tell it from currency 1.
        Empresa(QStringLiteral("INSERT INTO MONEDA (Codigo, Descripcion, Decimales) VALUES (1, 'Euro', 2), "
                               "(2, 'Yen', 0)"));
        Empresa(QStringLiteral("INSERT INTO PARAGENE (IdRegistro, CodigoMonedaBase) VALUES (1, 1)"));
    }
    // Writes a line of a customer order for article A only, without the order's header row; a line
    // of another article needs its own INSERT. Quantities travel as text, so the test itself puts
    // no binary rounding into them.
    void LineaCliente(int Numero, int Linea, const char *Cantidad, const char *Estado, int Cliente = 57,
                      const char *Entrega = "2024-03-01")
    {
        Empresa(QStringLiteral("INSERT INTO LPEDIDO (NumeroRegistro, Linea, CodigoCliente, CodigoArticulo, Cantidad, "
                               "Estado, FechaEntrega) VALUES (?, ?, ?, 'A', ?, ?, ?)"),
                {Numero, Linea, Cliente, QString::fromLatin1(Cantidad), QString::fromLatin1(Estado),
                 QString::fromLatin1(Entrega)});
    }
    // Ships part of an order line on a delivery note of its own, so two calls for the same line
    // are two notes whose quantities must add up. Cantidad2 is the same shipment in the
    // alternative unit, and 0 when the test has none.
    void Envio(int Numero, int Linea, const char *Cantidad, const char *Cantidad2 = "0")
    {
        Empresa(QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, NumeroRegistro, LineaRegistro, "
                               "CodigoArticulo, Cantidad, Cantidad2) VALUES (?, ?, ?, ?, 'A', ?, ?)"),
                {++albaran_, 1, Numero, Linea, QString::fromLatin1(Cantidad), QString::fromLatin1(Cantidad2)});
    }
    // Drops the trailing zeros a column's scale leaves, so results compare by value: 7.000000 and
    // 7 both give "7". A test that cares about the decimals written calls ToString directly.
    static QString T(const Decimal &Valor) { return Valor.Normalized().ToString(); }
    int albaran_ = 0;
};

TEST_F(PendientesTest, AnArticlesOpenCustomerLinesInDeliveryOrder)
{
    LineaCliente(1, 1, "10", "Pendiente", 57, "2024-03-05");
    Envio(1, 1, "4");
    Envio(1, 1, "3");
    LineaCliente(2, 1, "10", "Pendiente", 57, "2024-03-01");
    // 12 shipped of 10 ordered: the line leaves the list, and its excess of 2 is not taken from
    // the total.
    Envio(2, 1, "12");
    LineaCliente(3, 2, "5", "Pendiente", 58, "2024-03-02");
    LineaCliente(3, 1, "2", "Pendiente", 58, "2024-03-02");
    LineaCliente(4, 1, "8", "Previsto");
    LineaCliente(5, 1, "9", "Terminado");
    QString lista;
    EXPECT_EQ(T(almacen->CantidadPteEnviarYLista(QStringLiteral("A"), {}, lista)), QStringLiteral("10"));
    // The delivery date comes first, then order and line: 3/1 and 3/2 are due on 2 March, 1/1 on 5
    // March. Each entry is order/line;quantity and ends in CRLF, the last one too.
    EXPECT_EQ(lista, QStringLiteral("3/1;2\r\n3/2;5\r\n1/1;3\r\n"));
    // The second argument is an SQL condition added to the search. The same string is passed
    // again, so the check after it also shows that the list is replaced and not appended to.
    EXPECT_EQ(T(almacen->CantidadPteEnviarYLista(QStringLiteral("A"), QStringLiteral("CodigoCliente=57"), lista)),
              QStringLiteral("3"));
    EXPECT_EQ(lista, QStringLiteral("1/1;3\r\n"));
    // The counterpart for lines in state Previsto, which the pending quantity leaves out.
    EXPECT_EQ(T(almacen->CantidadPreEnviarYLista(QStringLiteral("A"), {}, lista)), QStringLiteral("8"));
    EXPECT_EQ(lista, QStringLiteral("4/1;8\r\n"));
    EXPECT_EQ(T(almacen->CantidadEnviadaPedido(1, 1)), QStringLiteral("7"));
    EXPECT_EQ(T(almacen->CantidadPteEnviarPedido(1, 1)), QStringLiteral("3"));
    EXPECT_TRUE(almacen->CantidadPteEnviar({}).IsZero());
}

// Which shipped column counts against an order line depends on two settings and on the article:
// Cantidad2 when shipments carry an alternative unit that orders do not use, and Cantidad
// otherwise.
TEST_F(PendientesTest, ShippedInTheAlternativeUnitWhenOrdersAreNotInIt)
{
    Empresa(QStringLiteral("UPDATE PARAGENE SET CantidadUdAltVenta = 'SI', UdAltVentaEnPedido = 'NO'"));
    Empresa(QStringLiteral("UPDATE ARTICULO SET UnidadAlternativaVenta = 'CAJ' WHERE Codigo = 'A'"));
    LineaCliente(1, 1, "10", "Pendiente");
    // 48 units that are 4 in the alternative unit. The order's 10 are in that unit too, so 10 - 4
    // = 6 are pending; taking the 48 instead would leave nothing.
    Envio(1, 1, "48", "4");
    EXPECT_EQ(T(almacen->CantidadPteEnviar(QStringLiteral("A"))), QStringLiteral("6"));
    EXPECT_EQ(T(almacen->CantidadPteEnviarPedido(1, 1)), QStringLiteral("6"));
    EXPECT_EQ(T(almacen->CantidadEnviadaPedido(1, 1)), QStringLiteral("4"));
    // An article without an alternative unit ships in its own unit on the same note.
    Articulo(QStringLiteral("B"));
    Empresa(QStringLiteral("INSERT INTO LPEDIDO (NumeroRegistro, Linea, CodigoCliente, CodigoArticulo, Cantidad, "
                           "Estado, FechaEntrega) VALUES (2, 1, 57, 'B', 10, 'Pendiente', '2024-03-01')"));
    Empresa(QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, NumeroRegistro, LineaRegistro, "
                           "CodigoArticulo, Cantidad, Cantidad2) VALUES (1, 2, 2, 1, 'B', 3, 0)"));
    EXPECT_EQ(T(almacen->CantidadPteEnviarPedido(2, 1)), QStringLiteral("7"));
    EXPECT_EQ(T(almacen->CantidadPteEnviar(QStringLiteral("B"))), QStringLiteral("7"));
    // With orders in the alternative unit as well, Cantidad is compared: 10 - 48 is below zero and
    // is answered as 0. The table is not refreshed after this UPDATE, yet the answers must already
    // follow the new setting.
    Empresa(QStringLiteral("UPDATE PARAGENE SET UdAltVentaEnPedido = 'SI'"));
    EXPECT_TRUE(almacen->CantidadPteEnviar(QStringLiteral("A")).IsZero());
    EXPECT_EQ(T(almacen->CantidadEnviadaPedido(1, 1)), QStringLiteral("48"));
}

// The expected text comes from FloatToStr itself and not from literals, so the list has to match
// it for very small and very large values alike. No value has more than 15 significant digits,
// which a double can carry from text and back.
TEST_F(PendientesTest, TheListWritesEachQuantityAsTheNumberFormatDoes)
{
    for (const char *pendiente : {"2.5", "0.0001", "0.000005", "123456789012.5", "99999999999.9999"}) {
        SCOPED_TRACE(pendiente);
        Empresa(QStringLiteral("DELETE FROM LPEDIDO"));
        LineaCliente(1, 1, pendiente, "Pendiente");
        QString lista;
        almacen->CantidadPteEnviarYLista(QStringLiteral("A"), {}, lista);
        EXPECT_EQ(lista, QStringLiteral("1/1;") + FloatToStr(QString::fromLatin1(pendiente).toDouble()) + CRLF);
    }
}

TEST_F(PendientesTest, WhatALineStillHasToPlan)
{
    LineaCliente(1, 1, "100", "Previsto");
    LineaCliente(1, 2, "30", "Pendiente");
    LineaCliente(1, 3, "50", "Terminado");
    Envio(1, 2, "10");
    EXPECT_EQ(T(almacen->CantidadAPlanificarPedido(1, 1)), QStringLiteral("20"));
    // With this option the line answers its whole quantity, and the other lines of the order take
    // nothing from it.
    EXPECT_EQ(T(almacen->CantidadAPlanificarPedido(1, 1, QStringLiteral("EquipararPrevistosAPendientes"))),
              QStringLiteral("100"));
    // A Pendiente line answers what is left to ship, 30 - 10 = 20, and a Terminado one nothing,
    // even though no shipment was ever written for it.
    EXPECT_EQ(T(almacen->CantidadAPlanificarPedido(1, 2)), QStringLiteral("20"));
    EXPECT_TRUE(almacen->CantidadAPlanificarPedido(1, 3).IsZero());
    EXPECT_TRUE(almacen->CantidadAPlanificarPedido(0, 1).IsZero());
}

// Adds the purchase tables and one order at rate 2 with two lines: a firm one of 10 at 5 less 10
// %, and one of 6 at 1 still in state Previsto.
class RecepcionesTest : public PendientesTest
{
protected:
    void SetUp() override
    {
        PendientesTest::SetUp();
        Empresa(QStringLiteral("CREATE TABLE PEDIDOC (NumeroPedido INTEGER PRIMARY KEY, CodigoProveedor INTEGER, "
                               "Nombre VARCHAR(40), CodigoMoneda INTEGER, Cambio DECIMAL(18,6))"));
        Empresa(QStringLiteral("CREATE TABLE LPEDIDOC (NumeroPedido INTEGER, Linea INTEGER, CodigoArticulo "
                               "VARCHAR(30), CodigoProveedor INTEGER, Cantidad DECIMAL(18,6), Precio DECIMAL(18,6), "
                               "Dto1 DECIMAL(9,2), Dto2 DECIMAL(9,2), Dto3 DECIMAL(9,2), Estado VARCHAR(10), "
                               "FechaEntrega DATETIME, Destino VARCHAR(20), PRIMARY KEY (NumeroPedido, Linea))"));
        Empresa(QStringLiteral("CREATE TABLE ENTRADA (NumeroRegistro INTEGER PRIMARY KEY, Fecha DATETIME, Cambio "
                               "DECIMAL(18,6))"));
        Empresa(QStringLiteral("CREATE TABLE LENTRADA (NumeroRegistro INTEGER, Linea INTEGER, NumeroPedido INTEGER, "
                               "LineaPedido INTEGER, Cantidad DECIMAL(18,6))"));
        Empresa(QStringLiteral("INSERT INTO PEDIDOC VALUES (1, 7, 'Proveedor', 1, 2)"));
        Empresa(QStringLiteral("INSERT INTO LPEDIDOC VALUES (1, 1, 'A', 7, 10, 5, 10, 0, 0, 'Pendiente', "
                               "'2024-03-09', ''), (1, 2, 'A', 7, 6, 1, 0, 0, 0, 'Previsto', '2024-03-01', '')"));
    }
    // Books a receipt with a single line, always against purchase order 1. Registro is the primary
    // key of ENTRADA, so each call in a test needs a new number.
    void Recepcion(int Registro, const char *Fecha, int Linea, const char *Cantidad)
    {
        // The receipt's own rate is 1 while the order's is 2, so an amount worked out at the wrong
        // one of the two shows.
        Empresa(QStringLiteral("INSERT INTO ENTRADA VALUES (?, ?, 1)"), {Registro, QString::fromLatin1(Fecha)});
        Empresa(QStringLiteral("INSERT INTO LENTRADA VALUES (?, 1, 1, ?, ?)"),
                {Registro, Linea, QString::fromLatin1(Cantidad)});
    }
};

TEST_F(RecepcionesTest, ReceiptsOfPurchaseLines)
{
    Recepcion(1, "2024-03-01", 1, "1");
    Recepcion(2, "2024-03-04", 1, "3");
    QString lista;
    EXPECT_EQ(T(almacen->CantidadPteRecibirYLista(QStringLiteral("A"), {}, lista)), QStringLiteral("6"));
    EXPECT_EQ(lista, QStringLiteral("1/1;6\r\n"));
    EXPECT_EQ(T(almacen->CantidadRecibidaPedido(1, 1)), QStringLiteral("4"));
    EXPECT_EQ(T(almacen->CantidadPteRecibirPedido(1, 1)), QStringLiteral("6"));
    // 6 x 5 less 10 %, at the order's rate 2.
    EXPECT_EQ(T(almacen->ImportePteRecibirPedido(1, 1)), QStringLiteral("54"));
    // The same 6 x 5 less 10 %, in the order's own currency and so without the rate.
    EXPECT_EQ(T(almacen->ImportePteRecibirMOriginalPedido(1, 1)), QStringLiteral("27"));
    // A line not yet firm counts what its whole order received.
    EXPECT_EQ(T(almacen->ImportePteRecibirMOriginalPedido(1, 2)), QStringLiteral("2"));
    // The mean of the receipt dates, not weighted by quantity: halfway between 1 and 4 March is
    // noon on the 2nd. Weighting the 1 and the 3 received would give the 3rd.
    EXPECT_EQ(almacen->FechaRecepcionPedido(1, 1, QStringLiteral("Media")).date(), QDate(2024, 3, 2));
    EXPECT_EQ(almacen->FechaRecepcionPedido(1, 1, QStringLiteral("Primera")).date(), QDate(2024, 3, 1));
    EXPECT_EQ(almacen->FechaRecepcionPedido(1, 1, QStringLiteral("Ultima")).date(), QDate(2024, 3, 4));
    // A line without receipts has no date at all, so callers must be ready for an invalid one.
    EXPECT_FALSE(almacen->FechaRecepcionPedido(1, 2, QStringLiteral("Media")).isValid());
    // Closing the line cancels the 6 that never arrived: both quantity and amount become 0 with no
    // new receipt.
    Empresa(QStringLiteral("UPDATE LPEDIDOC SET Estado = 'Terminado' WHERE Linea = 1"));
    EXPECT_TRUE(almacen->CantidadPteRecibirPedido(1, 1).IsZero());
    EXPECT_TRUE(almacen->ImportePteRecibirMOriginalPedido(1, 1).IsZero());
}

// A statement of many purchase lines computes each line's figures from what it read of the line's receipts
// once, as the line's own functions answer them: a cancelled line still waits for its goods, a finished one does
// not, one received past its quantity waits for nothing (what it received keeps its half), and the amount goes
// at its order's currency decimals (2 when the currency is unknown) and rate.
TEST_F(RecepcionesTest, ALinesFiguresInAStatementAsItsOwnFunctionsAnswerThem)
{
    Recepcion(1, "2024-03-01", 1, "1");
    Recepcion(2, "2024-03-04", 1, "3");
    // Currency 2 has no decimals, and currency 9 is not in MONEDA, which gives the case of the
    // unknown currency.
    Empresa(QStringLiteral("INSERT INTO PEDIDOC VALUES (2, 7, 'Proveedor', 2, 0.5), (3, 7, 'Proveedor', 9, 1)"));
    Empresa(QStringLiteral("INSERT INTO LPEDIDOC VALUES (2, 1, 'A', 7, 10, 3.35, 0, 0, 0, 'Anulado', NULL, ''), "
                           "(2, 2, 'A', 7, 4, 1, 0, 0, 0, 'Terminado', NULL, ''), (2, 3, 'A', 7, 2, 1, 0, 0, 0, "
                           "'Pendiente', NULL, ''), (3, 1, 'A', 7, 3, 9.99, 10, 5, 2.5, 'Pendiente', NULL, '')"));
    Empresa(QStringLiteral("INSERT INTO LENTRADA VALUES (3, 1, 2, 1, 0.5), (3, 2, 2, 3, 2.5)"));
    const QString recibida = ColumnaCantidadRecibidaLinea();
    // The three expressions are given only the text of the received column; the rest they need
    // comes from the tables joined here. MONEDA needs the LEFT JOIN, because an inner one would
    // drop order 3 and its unknown currency. Each figure is selected twice, and the function's
    // answer carries the suffix Linea.
    const QList<QVariantMap> filas = bd::Filas(
        QStringLiteral("SELECT L.NumeroPedido, L.Linea, ") + ExpresionCantidadRecibidaLinea(recibida) +
        QStringLiteral(" AS Recibida, ") + ExpresionCantidadPteRecibirLinea(recibida) +
        QStringLiteral(" AS Pendiente, ") + ExpresionImportePteRecibirLinea(recibida) +
        QStringLiteral(" AS Importe, dbo.fnZembro_CantidadRecibidaPedido(L.NumeroPedido, L.Linea) AS RecibidaLinea, "
                       "dbo.fnZembro_CantidadPteRecibirPedido(L.NumeroPedido, L.Linea) AS PendienteLinea, "
                       "dbo.fnZembro_ImportePteRecibirPedido(L.NumeroPedido, L.Linea) AS ImporteLinea FROM LPEDIDOC "
                       "L JOIN PEDIDOC P ON P.NumeroPedido = L.NumeroPedido LEFT JOIN MONEDA M ON M.Codigo = "
                       "P.CodigoMoneda ORDER BY L.NumeroPedido, L.Linea"));
    const QStringList esperadas{
        // 6 x 5 less 10 % at rate 2.
        QStringLiteral("1/1 4 6 54"),
        QStringLiteral("1/2 0 6 12"),
        // 9.5 x 3.35 to no decimals, at 0.5.
        QStringLiteral("2/1 0.5 9.5 16"),
        QStringLiteral("2/2 0 0 0"),
        QStringLiteral("2/3 2.5 0 0"),
        // 29.97 less 10, 5 and 2.5 %, each step to 2 decimals.
        QStringLiteral("3/1 0 3 24.98"),
    };
    // Fatal on purpose, since the loop below reads esperadas by the index of filas.
    ASSERT_EQ(filas.size(), esperadas.size());
    for (int i = 0; i < filas.size(); ++i) {
        const QVariantMap &f = filas[i];
        QString fila =
            f.value(QStringLiteral("NumeroPedido")).toString() + u'/' + f.value(QStringLiteral("Linea")).toString();
        for (const char *cifra : {"Recibida", "Pendiente", "Importe"}) {
            const QVariant enSentencia = f.value(QLatin1String(cifra));
            const QVariant deLaLinea = f.value(QLatin1String(cifra) + QStringLiteral("Linea"));
            // What was received comes in its column's type; what is computed, as the line's function answers it.
            if (qstrcmp(cifra, "Recibida") != 0) {
                EXPECT_EQ(enSentencia.typeId(), deLaLinea.typeId()) << fila << " " << cifra;
            }
            // Compared by value, because the two columns may come with different scales.
            EXPECT_EQ(T(Decimal::FromVariant(enSentencia).value()), T(Decimal::FromVariant(deLaLinea).value()))
                << fila << " " << cifra;
            fila += u' ' + T(Decimal::FromVariant(enSentencia).value());
        }
        EXPECT_EQ(fila, esperadas[i]);
    }
}

TEST_F(RecepcionesTest, PendingReceiptsInTheStockUnit)
{
    Recepcion(1, "2024-03-01", 1, "4");
    // One unit of purchase now holds 5 of stock, so the 6 still to receive can be answered as 6 or
    // as 30.
    Empresa(QStringLiteral("UPDATE ARTICULO SET UnidadAlternativaCompra = 'PAL', FactorConversionCompra = 5"));
    // The settings table has to be open before the loop refreshes it.
    Modulo().AbrirEIniciarTablaOK(Modulo().ParamGenerales);
    const struct
    {
        const char *enUnidadCompra, *opciones, *pendiente;
    } casos[] = {
        {"SI", "UnidadMedida", "30"}, // 6 pallets of 5
        {"SI", "", "6"},
        // Lines in the stock unit: ordered and received as they stand.
        {"NO", "UnidadMedida", "6"},
    };
    for (const auto &c : casos) {
        Empresa(QStringLiteral("UPDATE PARAGENE SET CantidadUdAltCompra = ?"), {QString::fromLatin1(c.enUnidadCompra)});
        // The UPDATE goes straight to the database; this makes the open settings table read the
        // new value before the quantity is asked for.
        TModuloDatos::RefrescarTabla(Modulo().ParamGenerales);
        QString lista;
        EXPECT_EQ(T(almacen->CantidadPteRecibirYLista(QStringLiteral("A"), {}, lista, QString::fromLatin1(c.opciones))),
                  QString::fromLatin1(c.pendiente))
            << c.enUnidadCompra << c.opciones;
        // The list is in the same unit as the total, so 30 in one is never 6 in the other.
        EXPECT_EQ(lista, QStringLiteral("1/1;%1\r\n").arg(QLatin1String(c.pendiente)));
    }
}

// Production is a module the company may not have: without its tables
// nothing is being made or reserved, and no error is shown for it.
TEST_F(PendientesTest, WithoutProductionNothingIsMadeOrReserved)
{
    QString lista;
    EXPECT_TRUE(almacen->PendienteFabricacionYLista(QStringLiteral("A"), lista).IsZero());
    EXPECT_TRUE(lista.isEmpty());
    EXPECT_TRUE(almacen->ReservadoFabricacion(QStringLiteral("A")).IsZero());
    EXPECT_TRUE(mensajes.Mostrados.isEmpty());
}

// Adds two separate families of production tables. In one, OORDEN holds operations, CORDEN their
// materials and PARTE their progress; in the other, ORDENF holds whole orders, UDADINT and PARTEF
// their units and UDADCOM their materials. Both book their movements in MOVIMTO, and the lists
// mark entries of the second family with OT.
class FabricacionTest : public PendientesTest
{
protected:
    void SetUp() override
    {
        PendientesTest::SetUp();
        Empresa(QStringLiteral("CREATE TABLE ORDEN (Numero INTEGER PRIMARY KEY, CodigoArticulo VARCHAR(30))"));
        Empresa(QStringLiteral("CREATE TABLE OORDEN (NumeroOrden INTEGER, NumeroSecuencia INTEGER, NumeroOperacion "
                               "INTEGER, CodigoComponente VARCHAR(30), Cantidad DECIMAL(18,6), SituacionOrden "
                               "VARCHAR(10))"));
        Empresa(QStringLiteral("CREATE TABLE CORDEN (NumeroOrden INTEGER, CodigoArticulo VARCHAR(30), NumeroOperacion "
                               "INTEGER, CodigoComponente VARCHAR(30), Cantidad DECIMAL(18,6), SituacionOrden "
                               "VARCHAR(10))"));
        Empresa(QStringLiteral("CREATE TABLE PARTE (NumeroOrden INTEGER, NumeroSecuencia INTEGER, GradoAvance "
                               "VARCHAR(1))"));
        Empresa(QStringLiteral("CREATE TABLE ORDENF (NumeroOrden INTEGER PRIMARY KEY, Situacion VARCHAR(10), "
                               "CodigoArticulo VARCHAR(30), Cantidad DECIMAL(18,6))"));
        Empresa(QStringLiteral("CREATE TABLE UDADINT (NumeroOrden INTEGER, Unidad INTEGER)"));
        Empresa(QStringLiteral("CREATE TABLE PARTEF (NumeroOrden INTEGER, Unidad INTEGER, GradoAvance VARCHAR(1))"));
        Empresa(QStringLiteral("CREATE TABLE UDADCOM (NumeroOrden INTEGER, CodigoArticulo VARCHAR(30), Cantidad "
                               "DECIMAL(18,6))"));
    }
    // Adds an open operation that makes the given article. One number serves as sequence and as
    // operation, so a CORDEN row has to use it as NumeroOperacion to belong to this operation.
    void Operacion(int Orden, int Secuencia, const char *Articulo, const char *Cantidad)
    {
        Empresa(QStringLiteral("INSERT INTO OORDEN VALUES (?, ?, ?, ?, ?, 'Abierta')"),
                {Orden, Secuencia, Secuencia, QString::fromLatin1(Articulo), QString::fromLatin1(Cantidad)});
    }
    // Books a movement of article A against an order and sequence. The tests use EOF for what an
    // order has produced and SOF for what it has consumed.
    void Ledger(const char *Tipo, int Orden, int Secuencia, const char *Cantidad)
    {
        Empresa(QStringLiteral("INSERT INTO MOVIMTO (Numero, CodigoArticulo, Fecha, Hora, TipoMovimiento, Cantidad, "
                               "NumeroDocumento, LineaDocumento) VALUES (?, 'A', '2024-01-01', '1899-12-30', ?, ?, ?, "
                               "?)"),
                {++movimiento_, QString::fromLatin1(Tipo), QString::fromLatin1(Cantidad), Orden, Secuencia});
    }
    int movimiento_ = 0;
};

TEST_F(FabricacionTest, WhatOpenOrdersStillProduce)
{
    Operacion(10, 1, "X", "50");
    Operacion(10, 2, "A", "50"); // finished
    // A progress of '3' finishes the operation even with an earlier '2' beside it, so order 10 is
    // not listed although no output was booked.
    Empresa(QStringLiteral("INSERT INTO PARTE VALUES (10, 2, '2'), (10, 2, '3')"));
    Operacion(11, 1, "A", "50");
    // Two operations of order 11 make A, but the order counts once: 50 - 20 = 30, not 80. Its '2'
    // does not finish it.
    Operacion(11, 3, "A", "50");
    Empresa(QStringLiteral("INSERT INTO PARTE VALUES (11, 3, '2')"));
    Ledger("EOF", 11, 3, "20");
    Operacion(12, 1, "A", "40");
    Ledger("EOF", 12, 1, "40");
    Operacion(13, 1, "A", "40");
    // 45 made of 40: order 13 drops out and takes nothing from the total, while order 12, made
    // exactly, stays in the list with 0.
    Ledger("EOF", 13, 1, "45");
    Empresa(QStringLiteral("INSERT INTO ORDENF VALUES (20, 'Abierta', 'A', 7), (21, 'Abierta', 'A', 4), "
                           "(22, 'Abierta', 'A', 9), (23, 'Cerrada', 'A', 1)"));
    // Order 20 has one of its three units unfinished and still counts its whole quantity of 7.
    // Order 22 has its only unit finished and is left out. Order 21 has no units and counts its 4.
    Empresa(QStringLiteral("INSERT INTO UDADINT VALUES (20, 1), (20, 2), (20, 3), (22, 1)"));
    Empresa(QStringLiteral("INSERT INTO PARTEF VALUES (20, 1, '3'), (20, 2, '3'), (22, 1, '3')"));
    QString lista;
    // 30 + 0 + 7 + 4 = 41; order 23 is closed and does not count.
    EXPECT_EQ(T(almacen->PendienteFabricacionYLista(QStringLiteral("A"), lista)), QStringLiteral("41"));
    EXPECT_EQ(lista, QStringLiteral("11;30\r\n12;0\r\n20;7;OT\r\n21;4;OT\r\n"));
    EXPECT_TRUE(almacen->PendienteFabricacion({}).IsZero());
}

TEST_F(FabricacionTest, WhatOpenOrdersStillConsume)
{
    Operacion(30, 1, "P", "10");
    Operacion(30, 2, "Q", "5");
    // Cantidad is what one piece of the operation needs: 10 x 2 = 20 of A for sequence 1 and 5 x 1
    // = 5 for sequence 2.
    Empresa(QStringLiteral("INSERT INTO CORDEN VALUES (30, 'P', 1, 'A', 2, 'Abierta'), (30, 'Q', 2, 'A', 1, "
                           "'Abierta')"));
    // Sequence 1 has used 25 of its 20. The excess of 5 is not passed on to sequence 2, which
    // keeps its 5; netted over the whole order, nothing would be left.
    Ledger("SOF", 30, 1, "25");
    Operacion(31, 1, "P", "10");
    Empresa(QStringLiteral("INSERT INTO CORDEN VALUES (31, 'P', 1, 'A', 2, 'Abierta')"));
    Ledger("SOF", 31, 1, "25");
    Empresa(QStringLiteral("INSERT INTO ORDENF VALUES (40, 'Abierta', 'Z', 1)"));
    Empresa(QStringLiteral("INSERT INTO UDADCOM VALUES (40, 'A', 2), (40, 'A', 3)"));
    // The orders in ORDENF have no operations, so their consumption is booked at sequence 0: 2 + 3
    // - 1 = 4 remain.
    Ledger("SOF", 40, 0, "1");
    QString ordenes, secuencias;
    EXPECT_EQ(T(almacen->ListaReservadoFabricacion(QStringLiteral("A"), ordenes, secuencias)), QStringLiteral("9"));
    // An order with nothing left is still listed with 0 here, as order 31 shows, but the list by
    // sequence below leaves it out.
    EXPECT_EQ(ordenes, QStringLiteral("30;5\r\n31;0\r\n40;4;OT\r\n"));
    EXPECT_EQ(secuencias, QStringLiteral("30/2;5\r\n40;4;OT\r\n"));
    EXPECT_EQ(T(almacen->ReservadoFabricacion(QStringLiteral("A"))), QStringLiteral("9"));
}

// Order 2 is in both tables and ORDEN wins. Number 4 is in neither and gives an empty string.
TEST_F(FabricacionTest, WhichKindOfOrderANumberIs)
{
    Empresa(QStringLiteral("INSERT INTO ORDEN VALUES (1, 'A'), (2, 'A')"));
    Empresa(QStringLiteral("INSERT INTO ORDENF (NumeroOrden, Situacion) VALUES (2, 'Abierta'), (3, 'Abierta')"));
    EXPECT_EQ(almacen->OrigenOF(1), QStringLiteral("Produccion"));
    EXPECT_EQ(almacen->OrigenOF(2), QStringLiteral("Produccion"));
    EXPECT_EQ(almacen->OrigenOF(3), QStringLiteral("Fabricacion"));
    EXPECT_EQ(almacen->OrigenOF(4), QString());
}

// Adds a customer offer of 100 at 2.5 less 10 %, and two order lines that refer to it with 30 and
// 50. What is accepted is not stored on the offer: it is the sum of those lines, which have no
// state here and count all the same.
class OfertasTest : public PendientesTest
{
protected:
    void SetUp() override
    {
        PendientesTest::SetUp();
        Empresa(QStringLiteral("INSERT INTO OFERTA (NumeroOferta, CodigoMoneda, Cambio) VALUES (1, 1, 1)"));
        Empresa(QStringLiteral("INSERT INTO LOFERTA (NumeroOferta, Linea, Cantidad, Precio, Dto1, Dto2, Dto3, Estado) "
                               "VALUES (1, 1, 100, 2.5, 10, 0, 0, 'Ofertada')"));
        Empresa(QStringLiteral("INSERT INTO LPEDIDO (NumeroRegistro, Linea, CodigoArticulo, Cantidad, NumeroOferta, "
                               "LineaOferta) VALUES (1, 1, 'A', 30, 1, 1), (2, 1, 'A', 50, 1, 1)"));
    }
};

TEST_F(OfertasTest, AcceptedByOrdering)
{
    EXPECT_EQ(T(almacen->CantidadAceptadaOferta(1, 1)), QStringLiteral("80"));
    EXPECT_EQ(T(almacen->CantidadPteAceptarOferta(1, 1)), QStringLiteral("20"));
    // 80 x 2.5 = 200, less 10 % is 180. Checked without T so that the two decimals of the currency
    // count as well.
    EXPECT_EQ(almacen->ImporteAceptadoOferta(1, 1).ToString(), QStringLiteral("180.00"));
    Empresa(QStringLiteral("UPDATE OFERTA SET Cambio = 2"));
    // The offer's rate multiplies the amount, 180 x 2 = 360, while the amount in the original
    // currency stays at 180.
    EXPECT_EQ(T(almacen->ImporteAceptadoOferta(1, 1)), QStringLiteral("360"));
    EXPECT_EQ(T(almacen->ImporteAceptadoMOriginalOferta(1, 1)), QStringLiteral("180"));
    // Both lines become 90, so 180 are ordered of 100 offered and the pending quantity stops at 0.
    Empresa(QStringLiteral("UPDATE LPEDIDO SET Cantidad = 90"));
    EXPECT_TRUE(almacen->CantidadPteAceptarOferta(1, 1).IsZero());
    // Only 2 of 100 are ordered now, so the 0 expected below can come only from the state
    // Aceptada.
    Empresa(QStringLiteral("UPDATE LPEDIDO SET Cantidad = 1"));
    Empresa(QStringLiteral("UPDATE LOFERTA SET Estado = 'Aceptada'"));
    EXPECT_TRUE(almacen->CantidadPteAceptarOferta(1, 1).IsZero());
    EXPECT_TRUE(almacen->CantidadAceptadaOferta(0, 1).IsZero());
}

TEST_F(OfertasTest, SupplierOffersAndCurrencies)
{
    // No supplier offers installed yet: nothing.
    EXPECT_TRUE(almacen->CantidadPteAceptarOfertaProveedor(1, 1).IsZero());
    // Created after a call that found no such table, so the calls below also show that its absence
    // was not remembered.
    Empresa(QStringLiteral("CREATE TABLE OFERTAP (NumeroOferta INTEGER PRIMARY KEY, CodigoMoneda INTEGER, Cambio "
                           "DECIMAL(18,6))"));
    Empresa(QStringLiteral("CREATE TABLE LOFERTAP (NumeroOferta INTEGER, Linea INTEGER, Estado VARCHAR(10), Cantidad "
                           "DECIMAL(18,6), Precio DECIMAL(18,6), Dto1 DECIMAL(9,2), Dto2 DECIMAL(9,2), Dto3 "
                           "DECIMAL(9,2), NumeroSolicitud INTEGER, LineaSolicitud INTEGER)"));
    Empresa(QStringLiteral("INSERT INTO OFERTAP VALUES (5, 2, 1)"));
    Empresa(QStringLiteral("INSERT INTO LOFERTAP VALUES (5, 1, 'Ofertada', 12, 3, 0, 0, 0, 8, 2), "
                           "(6, 1, 'Ofertada', 3, 1, 0, 0, 0, 8, 2)"));
    EXPECT_EQ(T(almacen->CantidadPteAceptarOfertaProveedor(5, 1)), QStringLiteral("12"));
    // Accepted or refused, a supplier line has nothing pending.
    for (const char *Estado : {"Aceptada", "Denegada"}) {
        Empresa(QStringLiteral("UPDATE LOFERTAP SET Estado = ? WHERE NumeroOferta = 5"), {QString::fromLatin1(Estado)});
        EXPECT_TRUE(almacen->CantidadPteAceptarOfertaProveedor(5, 1).IsZero()) << Estado;
    }
    // 12 + 3 = 15: the line of offer 5 counts although the loop above left it as Denegada.
    EXPECT_EQ(T(almacen->CantidadOfertadaSolicitud(8, 2)), QStringLiteral("15"));
    // Currency 2 has no decimals and currency 99 does not exist: both answer true, and only
    // currency 1, with its two decimals, answers false.
    EXPECT_TRUE(almacen->TieneRedondeo(2));
    EXPECT_TRUE(almacen->TieneRedondeo(99));
    EXPECT_FALSE(almacen->TieneRedondeo(1));
}

} // namespace
