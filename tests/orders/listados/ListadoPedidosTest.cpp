// The customer orders listing: titles, the lines the ranges and states
// select, forecasts left out of the totals, the valuation in the base
// currency, pages per customer and the restrictions memo, then the range
// form's checks and a run to the printer.
#include "ListadosPedidosFixture.h"

#include <genew/listados/ServiciosQR.h>
#include <orders/listados/ListadoPedidos.h>
#include <orders/listados/Pedilped.h>
#include <orders/listados/Peqrlped.h>
#include <platform/data/ClientDataSet.h>
#include <platform/report/PrintSystem.h>
#include <platform/ui/ModalScript.h>
#include <platform/ui/StdCtrls.h>
#include <support/ImprimirQString.h>
#include <support/Programas.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Checks the customer orders listing at three levels: the rows its query returns, the prepared
// report and the range form that starts it. The selection lives in global variables that the
// title, the query and the report read, so a test sets the globals first and asks afterwards.
// SetUp gives them wide ranges, with forecast and pending lines selected, and tests narrow them
// one at a time. The printing goes to a recorder, whose jobs can be counted.
class ListadoPedidos : public ListadosPedidosFixture
{
protected:
    void SetUp() override
    {
        ListadosPedidosFixture::SetUp();
        Empresa("INSERT INTO CLIENTE (Codigo, Nombre) VALUES (2, 'Dos')");
        // These globals outlive a test, so they are all set again here; otherwise a range narrowed
        // by one test would carry over into the next.
        ListadoPedidosRegistroDesde = 0;
        ListadoPedidosRegistroHasta = 999999999;
        ListadoPedidosFechaDesde = QDate(2000, 1, 1);
        ListadoPedidosFechaHasta = QDate(2099, 12, 31);
        // A null from-date with a to-date given means "from the beginning", and it also lets in
        // lines that have no delivery date.
        ListadoPedidosEntregaDesde = QDate();
        ListadoPedidosEntregaHasta = QDate(2099, 12, 31);
        ListadoPedidosClienteDesde = 0;
        ListadoPedidosClienteHasta = 999999999;
        ListadoPedidosAgenteDesde = 0;
        ListadoPedidosAgenteHasta = 9999;
        ListadoPedidosResponsableDesde = 0;
        ListadoPedidosResponsableHasta = 9999;
        ListadoPedidosArticuloDesde.clear();
        // An upper bound that sorts after the article codes used here, such as A-001 and D'OR.
        ListadoPedidosArticuloHasta = QStringLiteral("zzzz");
        ListadoPedidosPrevistos = ListadoPedidosPendientes = true;
        ListadoPedidosTerminados = ListadoPedidosAnulados = false;
        ListadoPedidosSepararPaginas = false;
        ListadoPedidosClasificacion = QStringLiteral("PorRegistro");
        ListadoPedidosValoracion = QStringLiteral("SinValorar");
        ListadoPedidosGruposAnalisis.clear();
        SetPrintSystem(&impresoras);
    }
    void TearDown() override
    {
        // Detached before the recorder, a member of this fixture, is destroyed.
        SetPrintSystem(nullptr);
        ListadosPedidosFixture::TearDown();
    }
    // Adds a line and, the first time a number is used, its order. Customer and rate reach the
    // order on that first call only, so later lines of the same order should be given the same
    // customer.
    void LineaListado(int Numero, int Linea, const QString &Articulo, const QVariant &Entrega, const QString &Estado,
                      int Cliente = 1, const char *Cambio = "1")
    {
        if (EscalarEmpresa("SELECT COUNT(*) FROM PEDIDO WHERE NumeroRegistro = ?", {Numero}).toInt() == 0)
            Empresa("INSERT INTO PEDIDO (NumeroRegistro, Fecha, CodigoCliente, CodigoMoneda, Cambio, Estado, "
                    "CodigoAgente, CodigoResponsableCuenta) VALUES (?, '2026-03-01', ?, 1, ?, 'Pendiente', 0, 0)",
                    {Numero, Cliente, QString::fromLatin1(Cambio)});
        // The amount is stored as 3 × 10 = 30 and the discount of 5 is not taken off it. A null
        // delivery date is stored as NULL, which the date tests rely on.
        Empresa("INSERT INTO LPEDIDO (NumeroRegistro, Linea, Fecha, CodigoCliente, CodigoArticulo, Descripcion, "
                "Cantidad, Precio, Dto1, Importe, FechaEntrega, Estado) VALUES (?, ?, '2026-03-01', ?, ?, 'Linea', 3, "
                "10, 5, 30, ?, ?)",
                {Numero, Linea, Cliente, Articulo, Entrega, Estado});
    }
    // Runs the listing with the globals as they stand and gives "order/line" for each row, with
    // "=value" added when a column is named. A null value leaves nothing after the sign, as in
    // "1/2=".
    QStringList Lineas(const char *Columna = nullptr)
    {
        QStringList filas;
        for (const QVariantMap &l : LineasListadoPedidos(SentenciaListadoPedidos({}, {}))) {
            QString fila = l.value(QStringLiteral("NumeroRegistro")).toString() + u'/' +
                           l.value(QStringLiteral("Linea")).toString();
            if (Columna)
                fila += u'=' + Cifra(l.value(QLatin1String(Columna)));
            filas << fila;
        }
        return filas;
    }

    TRecordingPrintSystem impresoras;
};

} // namespace

TEST_F(ListadoPedidos, EachClassificationHasItsTitle)
{
    // The titles stop at the opening bracket, because the delivery dates follow it and are checked
    // separately.
    const std::pair<const char *, const char *> casos[] = {
        {"PorRegistro", "Listado de Pedidos de Cliente por Registro ("},
        {"PorArticulo", "Listado de Pedidos de Cliente por Artículo ("},
        {"PorFechaEntrega", "Listado de Pedidos de Cliente por F.Entrega ("},
        {"PorAgente", "Listado de Pedidos de Cliente por Agente ("},
        {"PorResponsableCuenta", "Listado de Pedidos de Cliente por Responsable de Cuenta ("},
        {"PorCliente", "Listado de Pedidos por Cliente ("},
    };
    for (const auto &[clasificacion, titulo] : casos) {
        ListadoPedidosClasificacion = QString::fromLatin1(clasificacion);
        EXPECT_TRUE(TituloListadoPedidos().startsWith(QString::fromUtf8(titulo)))
            << TituloListadoPedidos().toStdString();
    }
    // The from-date is null here, and the title says "Inicio" in its place.
    EXPECT_TRUE(TituloListadoPedidos().contains(u"(Inicio - "));
    // Both delivery boxes emptied: no date at all, never the empty date's 30/12/1899.
    ListadoPedidosEntregaHasta = QDate();
    EXPECT_TRUE(TituloListadoPedidos().endsWith(u"(Inicio - )")) << TituloListadoPedidos().toStdString();
}

TEST_F(ListadoPedidos, DeliveryDatesAndStatesSelectTheLines)
{
    // Three lines of one order that differ in one thing at a time: the first has no delivery date,
    // the second has one, and the third is like the first but finished.
    LineaListado(1, 1, QStringLiteral("A-001"), QVariant(), QStringLiteral("Pendiente"));
    LineaListado(1, 2, QStringLiteral("A-001"), QStringLiteral("2026-06-15"), QStringLiteral("Pendiente"));
    LineaListado(1, 3, QStringLiteral("A-001"), QVariant(), QStringLiteral("Terminado"));
    EXPECT_EQ(Lineas(), QStringList({"1/1", "1/2"})) << "only the to-date: with and without a date";
    ListadoPedidosEntregaHasta = QDate();
    EXPECT_EQ(Lineas(), QStringList({"1/1"})) << "no delivery dates: lines without one";
    // With just a from-date the undated line drops out, the opposite of what happens with just a
    // to-date.
    ListadoPedidosEntregaDesde = QDate(2026, 6, 1);
    EXPECT_EQ(Lineas(), QStringList({"1/2"}));
    ListadoPedidosEntregaDesde = QDate();
    ListadoPedidosPrevistos = ListadoPedidosPendientes = false;
    EXPECT_EQ(Lineas(), QStringList({"1/1", "1/3"})) << "no state checked: every state";
    // The whole text has to be compared as one article code. If its quote ended the literal, the
    // condition after it would be true for every line and the list would not be empty.
    ListadoPedidosArticuloDesde = ListadoPedidosArticuloHasta = QStringLiteral("x' OR '1'='1");
    EXPECT_EQ(Lineas(), QStringList());
}

TEST_F(ListadoPedidos, AFirmLineBehindAForecastIsPrintedButNotSummed)
{
    LineaListado(1, 1, QStringLiteral("D'OR"), QVariant(), QStringLiteral("Previsto"));
    LineaListado(1, 2, QStringLiteral("D'OR"), QVariant(), QStringLiteral("Pendiente"));
    LineaListado(1, 3, QStringLiteral("A-001"), QVariant(), QStringLiteral("Pendiente"));
    EXPECT_EQ(Lineas("CantidadSum"), QStringList({"1/1=3", "1/2=", "1/3=3"}));
    ListadoPedidosPrevistos = false;
    EXPECT_EQ(Lineas("CantidadSum"), QStringList({"1/2=3", "1/3=3"}));
}

TEST_F(ListadoPedidos, TheBaseCurrencyConvertsPriceAndAmountAlike)
{
    struct Caso
    {
        int Cambio;
        bool Invertido;
        const char *Precio;
        const char *Importe;
    };
    // The same rate of 2 in both directions: multiplied, 10 and 30 become 20 and 60; inverted,
    // they are divided and become 5 and 15.
    const Caso casos[] = {{2, false, "20", "60"}, {2, true, "5", "15"}};
    for (const Caso &c : casos) {
        const auto base = ValorEnMonedaBase(Decimal(10), Decimal(30), Decimal(c.Cambio), c.Invertido, 2);
        ASSERT_TRUE(base);
        EXPECT_EQ(base->Precio.Normalized().ToString(), QString::fromLatin1(c.Precio));
        EXPECT_EQ(base->Importe.Normalized().ToString(), QString::fromLatin1(c.Importe));
        // The quantity is 3, so 20 × 3 = 60 and 5 × 3 = 15. Converting the price one way and the
        // amount the other would break this.
        EXPECT_EQ((base->Precio * Decimal(3)).Normalized(), base->Importe.Normalized()) << "price × quantity = amount";
    }
    // A rate of zero cannot be converted, in particular not divided by, so there is no result at
    // all instead of a zero.
    EXPECT_FALSE(ValorEnMonedaBase(Decimal(10), Decimal(30), Decimal(), false, 2));

    // Rate 0: no price and amount, the discount and the pending amount still shown.
    LineaListado(1, 1, QStringLiteral("A-001"), QVariant(), QStringLiteral("Pendiente"), 1, "0");
    ListadoPedidosValoracion = QStringLiteral("EnMonedaBase");
    const QVariantMap linea = LineasListadoPedidos(SentenciaListadoPedidos({}, {})).value(0);
    EXPECT_TRUE(linea.value(QStringLiteral("PrecioLinea")).isNull());
    EXPECT_TRUE(linea.value(QStringLiteral("ImporteLinea")).isNull());
    // This also guards the two null checks above: if the query returned no line, the empty map
    // would pass them but would fail here.
    EXPECT_EQ(Cifra(linea.value(QStringLiteral("DtoLinea"))), QStringLiteral("5"));
    EXPECT_FALSE(linea.value(QStringLiteral("ImportePendiente")).isNull());
}

TEST_F(ListadoPedidos, PagesPerCustomerAndTheRestrictionsTyped)
{
    // Two orders for each of two customers, so that a page per customer (2) can be told from a
    // page per order (4).
    for (int n : {1, 2})
        LineaListado(n, 1, QStringLiteral("A-001"), QVariant(), QStringLiteral("Pendiente"), 1);
    for (int n : {3, 4})
        LineaListado(n, 1, QStringLiteral("A-001"), QVariant(), QStringLiteral("Pendiente"), 2);
    ListadoPedidosClasificacion = QStringLiteral("PorCliente");
    // Sets the option and builds a new report each time, because the layout is prepared from the
    // globals. FormCreate is called by hand, and preparing is enough to count the pages without
    // printing.
    const auto paginas = [&](bool Separar) {
        ListadoPedidosSepararPaginas = Separar;
        TfPEQRLPED layout(nullptr);
        layout.FormCreate(&layout);
        EXPECT_TRUE(layout.QuickReport->Prepare());
        return layout.QuickReport->PageCount();
    };
    EXPECT_EQ(paginas(false), 1);
    EXPECT_EQ(paginas(true), 2) << "a page per customer, not per order";

    // The restrictions are printed only when this parameter says so; it is changed through the
    // module's own data set, so no reload is needed.
    Modulo().ParamGenerales->Edit();
    Modulo().ParamGenerales->FieldByName(QStringLiteral("ListarRestricciones"))->SetAsString(QStringLiteral("SI"));
    Modulo().ParamGenerales->Post();
    std::unique_ptr<TfPEDILPED> rangos(TForm::Create<TfPEDILPED>(nullptr));
    rangos->DesdeCliente->SetText(QStringLiteral("2"));
    rangos->Terminados->SetChecked(true);
    TfPEQRLPED layout(nullptr);
    // The report takes the typed restrictions from this form. It does not own it; the range form
    // is declared earlier and so outlives the layout.
    layout.FormularioRangos = rangos.get();
    layout.FormCreate(&layout);
    ASSERT_TRUE(layout.QuickReport->Prepare());
    ASSERT_TRUE(layout.MemoRestriccionesListado);
    const QString texto = layout.MemoRestriccionesListado->Lines().join(u' ');
    // One of each kind: a typed value, a default left untouched, a checked box and the chosen
    // classification.
    for (const char *esperado : {"Desde Cliente: 2", "Hasta Cliente: 999999999", "Terminados", "Por Nº Registro"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
    // The preview box says how to print, not what to select, so it has no place among the
    // restrictions.
    EXPECT_FALSE(texto.contains(u"Visualización Previa"));
}

TEST_F(ListadoPedidos, TheFormChecksItsRangesAndPrints)
{
    std::unique_ptr<TfPEDILPED> f(TForm::Create<TfPEDILPED>(nullptr));
    EXPECT_EQ(f->Caption(), QStringLiteral("Listado de Pedidos de Cliente"));
    f->VisualizacionPrevia->SetChecked(false);
    // Not a number, so the form must stop before any dialog opens; no answer is scripted for this
    // press.
    f->DesdeRegistro->SetText(QStringLiteral("1 OR 1=1"));
    f->pbListarClick(nullptr);
    EXPECT_EQ(mensajes.Textos(),
              QStringList{QStringLiteral("¡El valor de Desde Registro es incorrecto! Repita por favor.")});
    f->DesdeRegistro->SetText(QStringLiteral("0"));
    mensajes.Mostrados.clear();
    // The print dialog comes first, then the listing finds nothing.
    TModalScript guion;
    guion.Answer(TModalScript::Press(QStringLiteral("pbAceptar")));
    f->pbListarClick(nullptr);
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("No existen datos para listar")});
    // The form must be ready for another run after finding nothing, as the same form is used again
    // below.
    EXPECT_FALSE(f->Listando());

    // The order is dated 1 March 2026, after this from-date, and its line has no delivery date,
    // which the emptied to-date still selects.
    f->DesdeFechaRegistro->SetText(QStringLiteral("1/1/2026"));
    f->HastaFechaEntrega->SetText({});
    LineaListado(1, 1, QStringLiteral("A-001"), QVariant(), QStringLiteral("Pendiente"));
    mensajes.Mostrados.clear();
    guion.Answer(TModalScript::Press(QStringLiteral("pbAceptar")));
    f->pbListarClick(nullptr);
    EXPECT_EQ(mensajes.Textos(), QStringList());
    // The recorder was never cleared, so a single job also shows that the first run, with nothing
    // to list, sent none.
    EXPECT_EQ(impresoras.Jobs.size(), 1);
    // One print dialog for each of the two runs that passed the checks; the preview is off and
    // opens nothing.
    EXPECT_EQ(guion.Shown().size(), 2u);
}
