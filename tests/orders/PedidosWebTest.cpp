// Web orders (baskets): the global state from the latest decision event, the
// event itself, the transfer of a basket into one customer order with what
// passes, what is recomputed and what is left out, and the basket totals.
#include "PedidosFixture.h"

#include <genew/core/InstalacionInicial.h>
#include <genew/data/ArchivosINI.h>
#include <genew/data/ParametrosAplicacion.h>
#include <orders/DecisionesPedidoWeb.h>

#include <genew/modulo/SesionAplicacion.h>
#include <platform/os/Clock.h>
#include <support/ImprimirQString.h>
#include <support/SegundoPuesto.h>

#include <QFile>
#include <QThread>
#include <QUuid>
#include <platform/sql/SqlEngine.h>
#include <sqlite3.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Baskets on top of the order tables. The customer, the basket and the hooks hold different values
// for the same things, so the origin of each value in the order can be told.
class PedidosWeb : public PedidosFixture
{
protected:
    void SetUp() override
    {
        PedidosFixture::SetUp();
        ASSERT_TRUE(
            EmpresaConTablas({QStringLiteral("PEDIWEB"), QStringLiteral("LPEDIWEB"), QStringLiteral("EVENTO")}));
        // Agent 3 and surcharge 1.5 differ from the 7 and the 9 that the baskets carry, so an
        // order that copied the basket's would be noticed.
        Empresa("UPDATE CLIENTE SET CodigoAgente = 3, RgoFinanciacion = 1.5, Incoterms = 'FOB'");
        // The bar and the middle dot in the description must reach the order line unchanged.
        Empresa("INSERT INTO ARTICULO (Codigo, Descripcion, MasaNeta) VALUES ('A-001', 'Tornillo A|B·C', 0.5), "
                "('A-002', 'Tuerca', 0)");
        Clock::Set(QDateTime(QDate(2026, 3, 10), QTime(9, 15, 30)));
        auto &G = TMDPedidos::Ganchos();
        // The freight rate of 21.5 appears nowhere else, so finding it in an order shows that the
        // hook was asked.
        G.PorcentajeIVAPortes = [](int, const QString &) { return Decimal::FromString(u"21.5"); };
        G.PorcentajeRgoPortes = [](int, const QString &) { return Decimal(); };
        auto &W = TMDPedidos::GanchosWeb();
        W.PorcentajeIVAVenta = [](int, const QString &, const QString &) { return Decimal::FromString(u"21"); };
        // Basket lines have a surcharge rate of 0 unless told otherwise, so 5.2 in an order line
        // can only have been computed again.
        W.PorcentajeRgoVenta = [](int, const QString &, const QString &) { return Decimal::FromString(u"5.2"); };
    }
    void TearDown() override
    {
        // The hooks are shared by the whole program and one test sets a lambda that holds this
        // fixture. They must be emptied before the fixture is gone.
        TMDPedidos::Ganchos() = {};
        TMDPedidos::GanchosWeb() = {};
        Clock::Reset();
        PedidosFixture::TearDown();
    }
    // Basket n of customer 1 in euros, "Pagado"; Asignaciones (an UPDATE's SET list) changes it.
    void Cesta(int Numero, const QString &Asignaciones = {})
    {
        // Payment method 0 stands for none chosen, which makes the order take the customer's.
        // Agent 7 and the promotion are there to be left out of the order.
        Empresa("INSERT INTO PEDIWEB (NumeroRegistro, Fecha, Hora, Origen, CodigoCliente, CodigoAgente, CodigoFPago, "
                "CodigoMoneda, Cambio, Estado, ServirCompleto, CodigoPromocion) VALUES (?, '2026-03-09 00:00:00', "
                "'1899-12-30 18:42:00', 'Cliente', 1, 7, 0, 1, 1, 'Pagado', 'SI', 'PROMO')",
                {Numero});
        if (!Asignaciones.isEmpty())
            Empresa(QStringLiteral("UPDATE PEDIWEB SET ") + Asignaciones + QStringLiteral(" WHERE NumeroRegistro = ?"),
                    {Numero});
    }
    // A null Entrega makes a line without delivery date. The description 'enviada' is never
    // expected in an order, because the transfer takes the article's own.
    void LineaCesta(int Numero, int Linea, const QString &Articulo, const char *Importe, const char *IVA = "21",
                    const char *Rgo = "0", const QVariant &Entrega = QStringLiteral("2026-03-20 00:00:00"))
    {
        Empresa("INSERT INTO LPEDIWEB (NumeroRegistro, Linea, Fecha, CodigoCliente, CodigoArticulo, Descripcion, "
                "Cantidad, Cantidad2, Precio, Importe, PorcentajeIVA, PorcentajeRgo, FechaEntrega, DtoAgente) VALUES "
                "(?, ?, '2026-03-09 00:00:00', 1, ?, 'enviada', 2, 4, 1, ?, ?, ?, ?, 3)",
                {Numero, Linea, Articulo, QString::fromLatin1(Importe), QString::fromLatin1(IVA),
                 QString::fromLatin1(Rgo), Entrega});
    }
    // The basket number is stored as text, since the key column also holds keys that are not
    // numbers. The hour goes in a column of its own, on the day 1899-12-30.
    void Evento(int Numero, const QString &Accion, const QString &Parametros, const char *Fecha, const char *Hora)
    {
        Empresa("INSERT INTO EVENTO (Codigo, Fecha, Hora, Accion, ParametrosAccion, ClaveParametrosAccion) VALUES "
                "(?, ?, ?, ?, ?, ?)",
                {QUuid::createUuid().toString(QUuid::WithoutBraces), QString::fromLatin1(Fecha),
                 QString::fromLatin1(Hora), Accion, Parametros, QString::number(Numero)});
    }
    // Numbers compared as written, whatever scale the column keeps.
    static QString Normal(const QString &Valor)
    {
        // Removes trailing zeros, so 12.50 and 12.5 compare equal. A text that is not a number is
        // returned as it is.
        const std::optional<Decimal> Numero = Decimal::Parse(Valor);
        return Numero ? Numero->Normalized().ToString() : Valor;
    }
    // Finds the order by the basket it came from, so the test does not need to know the order's
    // number. Columna becomes part of the statement and must be a column name.
    QString DelPedido(const char *Columna, int Web = 1)
    {
        return Normal(Texto(
            QStringLiteral("SELECT %1 FROM PEDIDO WHERE NumeroRegistroWeb = ?").arg(QLatin1String(Columna)), {Web}));
    }
    // Reads lines of basket 1's order only; figures of other baskets need a query of their own.
    QString LineaPedido(const char *Columna, int Linea = 1)
    {
        return Normal(
            Texto(QStringLiteral("SELECT L.%1 FROM LPEDIDO L JOIN PEDIDO P ON P.NumeroRegistro = L.NumeroRegistro "
                                 "WHERE P.NumeroRegistroWeb = 1 AND L.Linea = ?")
                      .arg(QLatin1String(Columna)),
                  {Linea}));
    }
    int Filas(const char *Tabla)
    {
        return Texto(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(Tabla))).toInt();
    }
};

TEST_F(PedidosWeb, GlobalStateFollowsTheLatestDecisionEvent)
{
    Cesta(1);
    Cesta(2, QStringLiteral("Estado = 'No Validado'"));
    Cesta(3);
    // Other records' events share the table; their keys are no numbers.
    Evento(0, QStringLiteral("Alta"), {}, "2026-03-01 00:00:00", "1899-12-30 08:00:00");
    // The update has no condition and changes every event in the table, so it must run while this
    // one is the only event.
    Empresa("UPDATE EVENTO SET ClaveParametrosAccion = 'CLIENTE|1'");
    Evento(1, QStringLiteral("CambiarEstadoPedidoWeb"), QStringLiteral("Rechazado"), "2026-03-02 00:00:00",
           "1899-12-30 08:00:00");
    // Same day as the rejection but an hour later, so the hour has to be compared as well as the
    // date. Its action is a different one and it still decides.
    Evento(1, QStringLiteral("OtraAccion"), QStringLiteral("Aceptado"), "2026-03-02 00:00:00", "1899-12-30 09:00:00");
    Evento(2, QStringLiteral("CambiarEstadoPedidoWeb"), QStringLiteral("Anotado"), "2026-03-03 00:00:00",
           "1899-12-30 09:00:00");
    struct Caso
    {
        int Cesta;
        const char *Estado;
    } Casos[] = {
        {1, "Aceptado"},    // the latest event, found by its key whatever its action, over "Pagado"
        {2, "No Validado"}, // an event that is no decision leaves the site's state
        {3, "Pagado"},      // no event
        {9, ""},            // no basket
        {0, ""},
    };
    for (const Caso &C : Casos)
        EXPECT_EQ(pedidos->EstadoGlobalPedidoWeb(C.Cesta), QString::fromUtf8(C.Estado)) << C.Cesta;
}

TEST_F(PedidosWeb, DecisionEventIsOneRowOfItsOwn)
{
    Cesta(4);
    // The decision is written as an event and the basket's row is left alone: its Estado is still
    // "Pagado" below, while the global state is already "Aceptado".
    ASSERT_TRUE(pedidos->ModificarEstadoPedidoWeb(4, QStringLiteral("Aceptado")));
    EXPECT_EQ(Texto("SELECT Accion + '|' + ParametrosAccion + '|' + ClaveParametrosAccion FROM EVENTO"),
              "CambiarEstadoPedidoWeb|Aceptado|4");
    EXPECT_EQ(Texto("SELECT Fecha FROM EVENTO").left(10), "2026-03-10");
    // Date and hour go to separate columns, both from the fixed clock, 2026-03-10 at 9:15:30.
    EXPECT_EQ(EscalarEmpresa("SELECT Hora FROM EVENTO").toDateTime().time(), QTime(9, 15, 30));
    // The code is a UUID without braces: 32 digits and 4 hyphens.
    EXPECT_EQ(Texto("SELECT LEN(Codigo) FROM EVENTO"), "36");
    EXPECT_EQ(pedidos->EstadoGlobalPedidoWeb(4), "Aceptado");
    EXPECT_EQ(Texto("SELECT Estado FROM PEDIWEB WHERE NumeroRegistro = 4"), "Pagado");
    // A value with a quote is written whole.
    ASSERT_TRUE(pedidos->ModificarEstadoPedidoWeb(5, QStringLiteral("O'Neil")));
    EXPECT_EQ(Texto("SELECT ParametrosAccion FROM EVENTO WHERE ClaveParametrosAccion = '5'"), "O'Neil");
}

TEST_F(PedidosWeb, TransferMakesOneOrderOfTheBasket)
{
    // Only this test needs shipping addresses, so it creates the table itself. The address ALM has
    // 5 transit days against the customer's 3.
    Empresa("CREATE TABLE DIRCCION (CodigoCliente INTEGER NOT NULL, CodigoDireccion VARCHAR(10) NOT NULL, "
            "DiasTransito SMALLINT NULL, Tipo VARCHAR(10) NULL, CONSTRAINT DIRCCION_Clave1 PRIMARY KEY "
            "(CodigoCliente, CodigoDireccion))");
    Empresa("INSERT INTO DIRCCION VALUES (1, 'ALM', 5, 'Envio')");
    // Makes 40 the highest number, so the two transfers must give 41 and 42.
    Pedido(40);
    // The values include a quote, the bar and the dot, and a line break, which must all arrive
    // whole. The surcharge of 9 and the account manager 4 must not arrive.
    Cesta(1, QStringLiteral("SuPedido = 'O''NEIL', Observaciones = 'A|B·C' + CHAR(13) + CHAR(10) + 'D', "
                            "TipoPortes = 'En Factura', ImportePortes = 12.5, Nombre = 'Web Uno', RgoFinanciacion = 9, "
                            "CodigoResponsableCuenta = 4"));
    LineaCesta(1, 1, QStringLiteral("A-001"), "20");
    // The article is not in the master: the line still passes with its amount, but with an empty
    // description.
    LineaCesta(1, 2, QStringLiteral("X-999"), "30");
    // The spaces around the long description are trimmed in the order. Basket 2 has no lines yet,
    // so the condition on Linea reaches only basket 1.
    Empresa("UPDATE LPEDIWEB SET DescripcionAmpliada = '  Larga|uno·dos  ', Observaciones = 'nota' WHERE Linea = 1");
    Cesta(2, QStringLiteral("CodigoFPago = 3, CodigoDireccionEnvio = 'ALM'"));
    LineaCesta(2, 1, QStringLiteral("A-001"), "20");

    // Transferred one after the other, because the second number depends on the first order being
    // written.
    ASSERT_TRUE(pedidos->TraspasarPedidoWeb(0, 1));
    ASSERT_TRUE(pedidos->TraspasarPedidoWeb(0, 2));
    struct Caso
    {
        const char *Columna;
        int Web;
        const char *Esperado;
    } Casos[] = {
        {"NumeroRegistro", 1, "41"},   {"NumeroRegistro", 2, "42"},
        {"TipoPedido", 1, "Web"},      {"Estado", 1, "Pendiente"},
        {"CodigoFPago", 1, "1"},  // 0: the customer's
        {"CodigoFPago", 2, "3"},  // kept
        {"CodigoAgente", 1, "3"}, // the customer's, not the basket's 7
        {"RgoFinanciacion", 1, "1.5"}, {"Incoterms", 1, "FOB"},
        {"SuPedido", 1, "O'NEIL"},     {"Observaciones", 1, "A|B·C\r\nD"},
        {"Nombre", 1, "Web Uno"},      {"TipoPortes", 1, "En Factura"},
        {"ImportePortes", 1, "12.5"},  {"PorcentajeIVAPortes", 1, "21.5"},
        {"CodigoPromocion", 1, ""},
    };
    for (const Caso &C : Casos)
        EXPECT_EQ(DelPedido(C.Columna, C.Web), QString::fromUtf8(C.Esperado)) << C.Columna << " " << C.Web;
    EXPECT_NE(DelPedido("CodigoResponsableCuenta"), "4"); // the basket's, left out

    // The description and rates are worked out again, while the amount and quantity are the
    // basket's. The line's note is not passed on.
    struct CasoLinea
    {
        const char *Columna;
        int Linea;
        const char *Esperado;
    } Lineas[] = {
        {"Descripcion", 1, "Tornillo A|B·C"}, // the article master's
        {"Descripcion", 2, ""},               // no article
        {"DescripcionAmpliada", 1, "Larga|uno·dos"},
        {"PorcentajeIVA", 1, "21"},
        {"PorcentajeRgo", 1, "5.2"},
        {"Estado", 1, "Pendiente"},
        {"Importe", 2, "30"},
        {"Cantidad", 1, "2"},
        {"Observaciones", 1, ""},
    };
    for (const CasoLinea &C : Lineas)
        EXPECT_EQ(LineaPedido(C.Columna, C.Linea), QString::fromUtf8(C.Esperado)) << C.Columna << " " << C.Linea;
    // Wanted on the 20th: due the 17th with the customer's 3 transit days, the
    // 15th with the shipping address's 5.
    const auto Entrega = [this](const char *Columna, int Web) {
        return EscalarEmpresa(QStringLiteral("SELECT L.%1 FROM LPEDIDO L JOIN PEDIDO P ON P.NumeroRegistro = "
                                             "L.NumeroRegistro WHERE P.NumeroRegistroWeb = ?")
                                  .arg(QLatin1String(Columna)),
                              {Web})
            .toDateTime();
    };
    // FechaEntregaJIT keeps the day the customer asked for; FechaEntrega is that day less the days
    // of transit.
    EXPECT_EQ(Entrega("FechaEntregaJIT", 1), QDateTime(QDate(2026, 3, 20), QTime(0, 0)));
    EXPECT_EQ(Entrega("FechaEntrega", 1), QDateTime(QDate(2026, 3, 17), QTime(0, 0)));
    EXPECT_EQ(Entrega("FechaEntrega", 2), QDateTime(QDate(2026, 3, 15), QTime(0, 0)));
    EXPECT_TRUE(pedidos->ExistePedidoClienteDelPedidoWeb(1));
    EXPECT_FALSE(pedidos->ExistePedidoClienteDelPedidoWeb(3));

    // A second transfer writes nothing.
    const int Pedidos = Filas("PEDIDO"), LineasAntes = Filas("LPEDIDO");
    // Basket 1 already has its order, so the transfer refuses. The counts taken just before show
    // that neither a header nor a line was added.
    EXPECT_FALSE(pedidos->TraspasarPedidoWeb(0, 1));
    EXPECT_EQ(Filas("PEDIDO"), Pedidos);
    EXPECT_EQ(Filas("LPEDIDO"), LineasAntes);
}

TEST_F(PedidosWeb, TransferRefusesBeforeWritingAnything)
{
    Cesta(5);
    LineaCesta(5, 1, QStringLiteral("A-001"), "20");
    LineaCesta(5, 2, QStringLiteral("A-001"), "20", "21", "0", QVariant());
    for (int Numero : {5, 7}) // a line without delivery date, no basket
        EXPECT_FALSE(pedidos->TraspasarPedidoWeb(0, Numero)) << Numero;
    EXPECT_EQ(Filas("PEDIDO"), 0);
    EXPECT_EQ(Filas("LPEDIDO"), 0);
}

// A basket line of negative quantity would become an order line of negative
// amount: the transfer is refused, naming the basket and the line, before
// anything is written.
TEST_F(PedidosWeb, TransferRefusesANegativeQuantityNamingTheBasketAndLine)
{
    Cesta(6);
    LineaCesta(6, 1, QStringLiteral("A-001"), "20");
    LineaCesta(6, 2, QStringLiteral("A-001"), "-20");
    // The quantity is changed afterwards because LineaCesta always writes 2; the first line stays
    // valid.
    Empresa("UPDATE LPEDIWEB SET Cantidad = -2 WHERE NumeroRegistro = 6 AND Linea = 2");
    EXPECT_FALSE(pedidos->TraspasarPedidoWeb(0, 6));
    // Exactly one message, so the refusal is told once and names what has to be corrected.
    EXPECT_EQ(mensajes.Textos(),
              QStringList{QString::fromUtf8("La línea 2 del Pedido Web (Cesta) N. 6 tiene una cantidad negativa (-2): "
                                            "no se traspasa al pedido.")});
    EXPECT_EQ(Filas("PEDIDO"), 0);
    EXPECT_EQ(Filas("LPEDIDO"), 0);
}

TEST_F(PedidosWeb, TransferTakesTheNextNumberWhenItsOwnIsTaken)
{
    Cesta(8);
    LineaCesta(8, 1, QStringLiteral("A-001"), "20");
    // Another workstation writes the proposed number between proposal and post.
    TMDPedidos::Ganchos().PorcentajeIVAPortes = [this](int, const QString &) {
        Pedido(1);
        return Decimal();
    };
    // The number proposed was 1, but the hook has just written an order 1. The transfer must move
    // on to 2 instead of failing or touching the other order.
    ASSERT_TRUE(pedidos->TraspasarPedidoWeb(0, 8));
    EXPECT_EQ(Texto("SELECT NumeroRegistro FROM PEDIDO WHERE NumeroRegistroWeb = 8"), "2");
    // The line must follow its header to the new number.
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM LPEDIDO WHERE NumeroRegistro = 2"), "1");
}

class TotalesPedidoWeb : public PedidosWeb
{
protected:
    // T is new at each call; the basket calculation leaves its argument untouched when there is no
    // basket, so a reused one would keep old figures.
    TTotalesPedido Totales(int Numero, bool EnMonedaBase = false)
    {
        TTotalesPedido T;
        pedidos->CalculaTotalesPedidoWeb(Numero, EnMonedaBase, T);
        return T;
    }
    static QString Dos(const Decimal &Valor) { return Valor.Rescaled(2).ToString(); }
    // Sets the three switches and opens the module again, so that it starts with the new values.
    // The tests of the database function do not need this, as it reads the table at each call.
    void Parametros(const char *Cascada, const char *IncluirPortes, const char *RgoConIVA)
    {
        Empresa("UPDATE PARAGENE SET DtosCascadaVenta = ?, IncluirPortesEnDtosVenta = ?, IVARgoFinanciacionVenta = ?",
                {QString::fromLatin1(Cascada), QString::fromLatin1(IncluirPortes), QString::fromLatin1(RgoConIVA)});
        modulo.reset();
        Modulo();
    }
};

TEST_F(TotalesPedidoWeb, DiscountsFreightAndSurcharge)
{
    // Replaces the fixture's 21.5, so freight and lines are taxed alike and the expected tax is
    // simply 21 % of the base.
    TMDPedidos::Ganchos().PorcentajeIVAPortes = [](int, const QString &) { return Decimal::FromString(u"21"); };
    struct Caso
    {
        // On one base, 10, 5 and 2 % of 100 leave 83.00. In cascade they are 10.00, 5 % of 90 =
        // 4.50 and 2 % of 85.50 = 1.71, leaving 83.79 with a tax of 17.60. An untaxed surcharge of
        // 5 stays out of the base here and is added at the end: 100 + 21 + 5 = 126.00.
        const char *Cascada, *IncluirPortes, *RgoConIVA, *Cesta;
        const char *DC, *DE, *DP, *RF, *Base, *Impuestos, *Total;
    } Casos[] = {
        {"NO", "NO", "NO", "DtoComercial = 10, DtoEspecial = 5, DtoPPago = 2", "10.00", "5.00", "2.00", "0.00", "83.00",
         "17.43", "100.43"},
        {"SI", "NO", "NO", "DtoComercial = 10, DtoEspecial = 5, DtoPPago = 2", "10.00", "4.50", "1.71", "0.00", "83.79",
         "17.60", "101.39"},
        // Freight of 10 with 10 %: discounted with it, added after the discounts, or not counted.
        {"SI", "SI", "NO", "DtoComercial = 10, TipoPortes = 'En Factura', ImportePortes = 10", "11.00", "0.00", "0.00",
         "0.00", "99.00", "20.79", "119.79"},
        {"SI", "NO", "NO", "DtoComercial = 10, TipoPortes = 'En Factura', ImportePortes = 10", "10.00", "0.00", "0.00",
         "0.00", "100.00", "21.00", "121.00"},
        {"SI", "NO", "NO", "DtoComercial = 10, TipoPortes = 'Pagados', ImportePortes = 10", "10.00", "0.00", "0.00",
         "0.00", "90.00", "18.90", "108.90"},
        // The financing surcharge taxed, or added to the total untaxed.
        {"SI", "NO", "SI", "RgoFinanciacion = 5", "0.00", "0.00", "0.00", "5.00", "105.00", "22.05", "127.05"},
        {"SI", "NO", "NO", "RgoFinanciacion = 5", "0.00", "0.00", "0.00", "5.00", "100.00", "21.00", "126.00"},
    };
    int Numero = 10;
    for (const Caso &C : Casos) {
        Parametros(C.Cascada, C.IncluirPortes, C.RgoConIVA);
        // Each case gets a basket of its own, from number 11 on, so the lines of one case never
        // add to another's.
        Cesta(++Numero, QString::fromLatin1(C.Cesta));
        LineaCesta(Numero, 1, QStringLiteral("A-001"), "60");
        LineaCesta(Numero, 2, QStringLiteral("A-002"), "40");
        const TTotalesPedido T = Totales(Numero);
        const QString Nombre = QString::fromLatin1(C.Cesta);
        EXPECT_EQ(Dos(T.Subtotal), "100.00") << qPrintable(Nombre);
        EXPECT_EQ(Dos(T.ImporteDtoComercial), C.DC) << qPrintable(Nombre);
        EXPECT_EQ(Dos(T.ImporteDtoEspecial), C.DE) << qPrintable(Nombre);
        EXPECT_EQ(Dos(T.ImporteDtoPPago), C.DP) << qPrintable(Nombre);
        EXPECT_EQ(Dos(T.ImporteRgoFinanciacion), C.RF) << qPrintable(Nombre);
        EXPECT_EQ(Dos(T.BaseImponible), C.Base) << qPrintable(Nombre);
        EXPECT_EQ(Dos(T.Impuestos), C.Impuestos) << qPrintable(Nombre);
        EXPECT_EQ(Dos(T.TotalPedido), C.Total) << qPrintable(Nombre);
        // Only A-001 weighs anything: A-002 has a weight of 0 and adds none for its 2 units.
        EXPECT_EQ(Dos(T.PesoNeto), "1.00") << qPrintable(Nombre); // 2 × 0.5, the article's weight
    }
}

TEST_F(TotalesPedidoWeb, TaxGroupsCurrencyAndMissingArticles)
{
    Parametros("SI", "NO", "NO");
    // 21/0 twice is one group, 21/5.2 another: 21 % of 30 + 26.2 % of 10.
    Cesta(1);
    LineaCesta(1, 1, QStringLiteral("A-001"), "10");
    LineaCesta(1, 2, QStringLiteral("A-001"), "20");
    LineaCesta(1, 3, QStringLiteral("A-001"), "10", "21", "5.2");
    LineaCesta(1, 4, QStringLiteral("X-999"), "1000"); // not in the article master: not counted
    // 10 + 20 + 10: the line of 1000 whose article is missing would make it 1040.
    EXPECT_EQ(Dos(Totales(1).Subtotal), "40.00");
    // The groups give 6.30 for 30 at 21 % and 2.62 for 10 at 21 % plus 5.2 %.
    EXPECT_EQ(Dos(Totales(1).Impuestos), "8.92");
    // Eleven groups all count.
    Cesta(2);
    // The rates run from 1 to 11, more groups than the three places of the detail. The text of
    // each rate is a temporary that lasts until the call ends, which is long enough because
    // LineaCesta copies it.
    for (int i = 1; i <= 11; ++i)
        LineaCesta(2, i, QStringLiteral("A-001"), "10", QByteArray::number(i).constData());
    EXPECT_EQ(Dos(Totales(2).BaseImponible), "110.00");
    EXPECT_EQ(Dos(Totales(2).Impuestos), "6.60"); // (1 + ... + 11) % of 10
    // In the base currency at the basket's rate.
    Cesta(3, QStringLiteral("CodigoMoneda = 2, Cambio = 2"));
    LineaCesta(3, 1, QStringLiteral("A-001"), "50");
    EXPECT_EQ(Dos(Totales(3).Subtotal), "50.00");
    // The basket's rate multiplies: 50 x 2 = 100.00, and 21 % tax makes 121.00.
    EXPECT_EQ(Dos(Totales(3, true).Subtotal), "100.00");
    EXPECT_EQ(Dos(Totales(3, true).TotalPedido), "121.00");
    // Basket 0 and a missing basket leave the figures as they were.
    TTotalesPedido T;
    // A figure set beforehand shows that the calls write nothing, not even zeros. A caller that
    // reuses the struct must clear it.
    T.TotalPedido = Decimal::FromString(u"7");
    pedidos->CalculaTotalesPedidoWeb(0, false, T);
    pedidos->CalculaTotalesPedidoWeb(99, false, T);
    EXPECT_EQ(Dos(T.TotalPedido), "7.00");
}

// A reading that fails reaches the caller's error path: no basket totalled
// without its lines, no order dated with 0 days of transit.
TEST_F(TotalesPedidoWeb, AReadingThatFailsIsNotTakenForNoRows)
{
    Parametros("SI", "NO", "NO");
    Cesta(1);
    LineaCesta(1, 1, QStringLiteral("A-001"), "10");
    // Both readings work before the columns are dropped, so the exceptions below come from the
    // missing columns and not from the data.
    EXPECT_EQ(Dos(Totales(1).Subtotal), "10.00");
    EXPECT_EQ(pedidos->CalculaDiasTransito(1, QString()), 3);
    // The columns those readings take are gone.
    Empresa("ALTER TABLE ARTICULO DROP COLUMN MasaNeta");
    Empresa("ALTER TABLE CLIENTE DROP COLUMN DiasTransito");
    TTotalesPedido T;
    // With the weight column gone the query for the lines cannot run. The error must come out,
    // because an empty result would give a total of 0.
    EXPECT_THROW(pedidos->CalculaTotalesPedidoWeb(1, false, T), sql::SqlError);
    EXPECT_THROW(pedidos->CalculaDiasTransito(1, QString()), sql::SqlError);
}

} // namespace

namespace {

// Three baskets of three lines each, waiting for a decision. The tests call the free functions
// that accept, reject and delete, and not the data module's methods.
class DecisionesPedidosWeb : public PedidosWeb
{
protected:
    void SetUp() override
    {
        PedidosWeb::SetUp();
        // The reply goes to a desktop mail program that takes it and ends.
        ArchivoINIPropio();
        // Written after the test has its own INI file, so the setting does not reach another one.
        GrabarValorArchivoINI(ParametrosAplicacion.ArchivoINI, SeccionConfiguracion,
                              QStringLiteral("ProgramaCorreoEscritorio"), QStringLiteral("/bin/true"));
        for (int Numero : {1, 2, 3}) {
            Cesta(Numero);
            for (int Linea = 1; Linea <= 3; ++Linea)
                LineaCesta(Numero, Linea, QStringLiteral("A-001"), "10");
        }
        // Drops what was shown during the setup, so the tests count only the messages of the
        // decisions.
        mensajes.Mostrados.clear();
    }
    // Counts the rows a basket has in a table. Events keep the number as text under another
    // column, so both the column and the type of the value change. The name is compared through
    // std::string because two char pointers would compare addresses.
    QString Sin(const char *Tabla, int Numero)
    {
        return Texto(
            QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                .arg(QLatin1String(Tabla),
                     QLatin1String(Tabla == std::string("EVENTO") ? "ClaveParametrosAccion" : "NumeroRegistro")),
            {Tabla == std::string("EVENTO") ? QVariant(QString::number(Numero)) : QVariant(Numero)});
    }
};

TEST_F(DecisionesPedidosWeb, EachBasketIsDecidedOnceInItsOwnTransaction)
{
    EXPECT_EQ(AceptarPedidoWeb(0, 1), TDecisionPedidoWeb::Hecha);
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM PEDIDO WHERE NumeroRegistroWeb = 1"), "1");
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM LPEDIDO"), "3");
    EXPECT_EQ(pedidos->EstadoGlobalPedidoWeb(1), "Aceptado");
    EXPECT_EQ(RechazarPedidoWeb(2), TDecisionPedidoWeb::Hecha);
    EXPECT_EQ(pedidos->EstadoGlobalPedidoWeb(2), "Rechazado");
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM PEDIDO"), "1");
    // A decision that works shows no message of this kind.
    EXPECT_EQ(mensajes.Textos(QStringLiteral("I")), QStringList());

    // Decided elsewhere since the list was read: rolled back with the message.
    const struct
    {
        // Basket 1 is already accepted and basket 2 rejected, so neither a second acceptance, nor
        // a late rejection, nor an acceptance after a rejection may pass.
        std::function<TDecisionPedidoWeb()> Decidir;
        const char *Mensaje;
    } Casos[] = {
        {[] { return AceptarPedidoWeb(0, 1); }, "registrado"},
        {[] { return RechazarPedidoWeb(1); }, "rechazado"},
        {[] { return AceptarPedidoWeb(0, 2); }, "registrado"},
    };
    for (const auto &C : Casos) {
        mensajes.Mostrados.clear();
        EXPECT_EQ(C.Decidir(), TDecisionPedidoWeb::Fallida) << C.Mensaje;
        // Only the third case is about basket 2. It shares its word with the first, so it is
        // recognised by its address in the array, which works because the loop takes the cases by
        // reference.
        EXPECT_EQ(mensajes.Textos(QStringLiteral("I")).value(0),
                  QStringLiteral("Ha ocurrido un error con el Pedido Web (Cesta) N. %1 y no ha podido ser %2. "
                                 "Inténtelo de nuevo")
                      .arg(C.Mensaje == std::string("registrado") && &C == &Casos[2] ? 2 : 1)
                      .arg(QLatin1String(C.Mensaje)));
    }
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM PEDIDO"), "1");
    // Still the two events of the first decisions: a refused one leaves no trace.
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM EVENTO"), "2");
}

TEST_F(DecisionesPedidosWeb, ATransferFailingAtItsThirdLineLeavesNothing)
{
    // The new order will be number 1; a stray line takes its third line's key.
    Empresa("INSERT INTO LPEDIDO (NumeroRegistro, Linea) VALUES (1, 3)");
    EXPECT_EQ(AceptarPedidoWeb(0, 1), TDecisionPedidoWeb::Fallida);
    // The header and the first two lines could be written before the third met the stray key, so
    // none of them may remain. The one line left is the stray one.
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM PEDIDO"), "0");
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM LPEDIDO"), "1");
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM EVENTO"), "0");
    EXPECT_EQ(mensajes.Textos(QStringLiteral("I")).value(0),
              "Ha ocurrido un error con el Pedido Web (Cesta) N. 1 y no ha podido ser registrado. Inténtelo de nuevo");
    // The next basket goes on.
    Empresa("DELETE FROM LPEDIDO");
    // The stray line had to go first: with no orders this basket's order is number 1 again and
    // would meet the same key.
    EXPECT_EQ(AceptarPedidoWeb(0, 2), TDecisionPedidoWeb::Hecha);
    EXPECT_EQ(Texto("SELECT NumeroRegistroWeb FROM PEDIDO"), "2");
}

TEST_F(DecisionesPedidosWeb, DeletionRemovesLinesEventsAndBasketOrNothing)
{
    Evento(3, QStringLiteral("CambiarEstadoPedidoWeb"), QStringLiteral("Rechazado"), "2026-03-02 00:00:00",
           "1899-12-30 08:00:00");
    // An event of basket 1 as well, to show that deleting basket 3 leaves it and to give the
    // failing deletion below something to delete.
    Evento(1, QStringLiteral("CambiarEstadoPedidoWeb"), QStringLiteral("Rechazado"), "2026-03-02 00:00:00",
           "1899-12-30 08:00:00");
    EXPECT_TRUE(EliminarPedidoWeb(3));
    for (const char *Tabla : {"PEDIWEB", "LPEDIWEB", "EVENTO"})
        EXPECT_EQ(Sin(Tabla, 3), "0") << Tabla;
    EXPECT_EQ(Sin("EVENTO", 1), "1");
    EXPECT_EQ(Sin("LPEDIWEB", 2), "3");

    // A deletion failing on the events keeps lines, events and basket.
    sqlite3 *Archivo = nullptr;
    // Opens the company's file directly with SQLite to add a trigger. This second connection is
    // closed before the deletion, so it holds no lock.
    ASSERT_EQ(sqlite3_open(sql::Engine::Instance().PathOf(QStringLiteral("QVNMODELO1")).toUtf8().constData(), &Archivo),
              SQLITE_OK);
    // ABORT undoes only the statement that fires the trigger and leaves the transaction open. The
    // lines found later are therefore there because the deletion rolled itself back.
    EXPECT_EQ(sqlite3_exec(Archivo,
                           "CREATE TRIGGER EVENTO_NO BEFORE DELETE ON EVENTO BEGIN SELECT RAISE(ABORT, "
                           "'bloqueado'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(Archivo);
    EXPECT_FALSE(EliminarPedidoWeb(1));
    EXPECT_EQ(Sin("PEDIWEB", 1), "1");
    EXPECT_EQ(Sin("LPEDIWEB", 1), "3");
    EXPECT_EQ(Sin("EVENTO", 1), "1");
    // Only the beginning of the message is compared, since the reason after it comes from below.
    ASSERT_EQ(mensajes.Textos(QStringLiteral("A")).size(), 1) << mensajes.Textos().join(u'|').toStdString();
    EXPECT_TRUE(mensajes.Textos(QStringLiteral("A"))
                    .first()
                    .startsWith(QStringLiteral("¡El registro de Evento no ha sido eliminado! Motivo: ")));
}

} // namespace

namespace {

// Both processes use this number: one creates the baskets and both go through them. With twenty
// there are many chances of both reaching the same basket together.
constexpr int CestasCompartidas = 20;

// Two workstations on one company file accept the same baskets at once; the
// second workstation is this test program started again (SegundoPuesto).
class DosPuestosPedidosWeb : public ModuloFixture
{
protected:
    void SetUp() override
    {
        ModuloFixture::SetUp();
        ASSERT_TRUE(
            EmpresaConTablas({QStringLiteral("EMPRESA"), QStringLiteral("PARAGENE"), QStringLiteral("MONEDA"),
                              QStringLiteral("SERIE"), QStringLiteral("CLIENTE"), QStringLiteral("PEDIDO"),
                              QStringLiteral("LPEDIDO"), QStringLiteral("PARAPEDI"), QStringLiteral("ARTICULO"),
                              QStringLiteral("PEDIWEB"), QStringLiteral("LPEDIWEB"), QStringLiteral("EVENTO")}));
        // Both processes run this SetUp on one folder. The second takes the first one's INI file
        // and inserts nothing, because the rows are already there and would collide by key.
        if (SegundoPuesto::EnSegundoPuesto()) {
            ParametrosAplicacion.ArchivoINI = Carpeta() + QStringLiteral("/QVNWIN.INI");
        } else {
            ArchivoINIPropio();
            // The replies go to a desktop mail program that takes them and ends.
            GrabarValorArchivoINI(ParametrosAplicacion.ArchivoINI, SeccionConfiguracion,
                                  QStringLiteral("ProgramaCorreoEscritorio"), QStringLiteral("/bin/true"));
            Empresa("INSERT INTO PARAGENE (IdRegistro, DtosCascadaVenta, CodigoMonedaBase) VALUES (1, 'SI', 1)");
            Empresa("INSERT INTO MONEDA (Codigo, Descripcion, Cambio, Decimales) VALUES (1, 'EUR', 1, 2)");
            Empresa("INSERT INTO PARAPEDI (IdRegistro, Series) VALUES (1, 'NO')");
            Empresa("INSERT INTO CLIENTE (Codigo, Nombre) VALUES (1, 'Uno')");
            for (int n = 1; n <= CestasCompartidas; ++n) {
                Empresa("INSERT INTO PEDIWEB (NumeroRegistro, CodigoCliente, Estado) VALUES (?, 1, 'Pagado')", {n});
                // One line per basket, so the number of order lines at the end equals the number
                // of baskets.
                Empresa("INSERT INTO LPEDIWEB (NumeroRegistro, Linea, CodigoArticulo, Cantidad, Importe, "
                        "FechaEntrega) VALUES (?, 1, 'A', 1, 10, '2026-03-20 00:00:00')",
                        {n});
            }
        }
        Modulo();
        pedidos = new TMDPedidos(&dueno);
    }
    // Waits for the start signal, then accepts every basket.
    void AceptarTodas()
    {
        const QString senal = Carpeta() + QStringLiteral("/empezar");
        // Both sides wait for the same file, so they start within a few milliseconds of each other
        // however long each took to open.
        while (!QFile::exists(senal))
            QThread::msleep(5);
        // The results are not looked at: whichever side comes second to a basket is refused, and
        // who that is changes from run to run. What counts is what the tables hold at the end.
        for (int n = 1; n <= CestasCompartidas; ++n)
            AceptarPedidoWeb(0, n);
    }
    TMDPedidos *pedidos = nullptr;
};

// The second workstation's part. The other test starts it by its name as text, so a renaming must
// be made in both places.
TEST_F(DosPuestosPedidosWeb, Hijo)
{
    // Keeps the body for the process started as second workstation; in an ordinary run it would
    // wait for a signal that nobody gives.
    SOLO_SEGUNDO_PUESTO();
    AceptarTodas();
}

TEST_F(DosPuestosPedidosWeb, OneBasketAcceptedAtOnceGivesOneOrderAndOneEvent)
{
    SegundoPuesto hijo(QStringLiteral("DosPuestosPedidosWeb.Hijo"), Carpeta());
    QThread::msleep(1500); // the child opens its module meanwhile
    // Creating the file is the signal and it stays empty. The temporary QFile closes it at the end
    // of the statement.
    QFile(Carpeta() + QStringLiteral("/empezar")).open(QIODevice::WriteOnly);
    AceptarTodas();
    // Waits for the child before anything is counted, as it may still be accepting baskets. Its
    // output is printed if it ends with an error.
    EXPECT_EQ(hijo.Esperar(), 0) << hijo.Salida().toStdString();
    for (int n = 1; n <= CestasCompartidas; ++n) {
        EXPECT_EQ(
            EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM PEDIDO WHERE NumeroRegistroWeb = ?"), {n}).toInt(), 1)
            << n;
        // The side that lost must not leave an event behind either, even though its order was
        // refused.
        EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM EVENTO WHERE ClaveParametrosAccion = ?"),
                                 {QString::number(n)})
                      .toInt(),
                  1)
            << n;
    }
    // Checks the lines over the whole table: a duplicated order would add lines and a half-written
    // one would lack them.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM LPEDIDO")).toInt(), CestasCompartidas);
}

} // namespace
