// The orders-by-article listing: the lines its states and delivery dates
// select (pending always, never a line without article), forecasts that add
// up only while their whole order is one, the last delivery note shown for a
// line never delivered, a group per article and version, the restrictions
// typed, and the range form's checks and a run to the printer.
#include "ListadosPedidosFixture.h"

#include <genew/listados/ServiciosQR.h>
#include <orders/listados/ListadoPorArticulo.h>
#include <orders/listados/Pedispar.h>
#include <orders/listados/Peqrspar.h>
#include <platform/data/ClientDataSet.h>
#include <platform/report/PrintSystem.h>
#include <platform/ui/ModalScript.h>
#include <platform/ui/StdCtrls.h>
#include <support/ImprimirQString.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// The tests store rows with Linea, set the ListadoPorArticulo variables that hold the user's
// ranges and options, and read back what the listing builds from them. Lineas runs the real path:
// SentenciaListadoPorArticulo makes the query from those variables and LineasListadoPorArticulo
// turns it into rows. The variables are shared with the listing code and outlive a test, so SetUp
// puts back wide ranges with the extra states off. The last two tests go through the range form
// and the report layout instead, with printing recorded in impresoras.
class ListadoPorArticulo : public ListadosPedidosFixture
{
protected:
    void SetUp() override
    {
        ListadosPedidosFixture::SetUp();
        ListadoPorArticuloArticuloDesde.clear();
        // Sorts after both article codes the tests use, so the default range leaves neither out.
        ListadoPorArticuloArticuloHasta = QStringLiteral("zzzz");
        ListadoPorArticuloClienteDesde = 0;
        ListadoPorArticuloClienteHasta = 999999999;
        ListadoPorArticuloEntregaDesde = QDate();
        ListadoPorArticuloEntregaHasta = QDate(2099, 12, 31);
        ListadoPorArticuloPrevistos = ListadoPorArticuloTerminados = ListadoPorArticuloAnulados = false;
        ListadoPorArticuloGruposAnalisis.clear();
        // Print jobs land in impresoras, where a test can count them, and no real printer is
        // needed.
        SetPrintSystem(&impresoras);
    }
    void TearDown() override
    {
        // Unhooked first, because the recorder is a member of this fixture and is destroyed soon
        // after TearDown.
        SetPrintSystem(nullptr);
        ListadosPedidosFixture::TearDown();
    }
    // Stores one line of 3 units at 10, amount 30, for customer 1. A null Entrega leaves the line
    // without a delivery date. Estado goes to the line alone: the order itself stays 'Pendiente'
    // even when its lines are forecasts or finished.
    void Linea(int Numero, int Linea, const QString &Articulo, const QVariant &Entrega, const QString &Estado,
               const QString &Version = {})
    {
        // The order is inserted with its first line and reused by the next ones, so a test can
        // call Linea repeatedly with the same number.
        if (EscalarEmpresa("SELECT COUNT(*) FROM PEDIDO WHERE NumeroRegistro = ?", {Numero}).toInt() == 0)
            Empresa("INSERT INTO PEDIDO (NumeroRegistro, Fecha, CodigoCliente, CodigoMoneda, Cambio, Estado, SuPedido) "
                    "VALUES (?, '2026-03-01', 1, 1, 1, 'Pendiente', 'REF-9')",
                    {Numero});
        Empresa("INSERT INTO LPEDIDO (NumeroRegistro, Linea, Fecha, CodigoCliente, CodigoArticulo, Descripcion, "
                "Cantidad, Precio, Importe, FechaEntrega, Estado, Version, SuLineaPedido) VALUES (?, ?, '2026-03-01', "
                "1, ?, 'Linea', 3, 10, 30, ?, ?, ?, '4')",
                {Numero, Linea, Articulo, Entrega, Estado, Version});
    }
    // Version affects how the rows are built, not which ones the query selects.
    QList<QVariantMap> Lineas(bool Version = false)
    {
        return LineasListadoPorArticulo(SentenciaListadoPorArticulo({}, {}), Version);
    }
    // Gives "order/line" for each row, such as "1/3", in the listing's own order; sort it before
    // comparing if the order is not what is tested.
    QStringList Seleccion()
    {
        QStringList filas;
        for (const QVariantMap &l : Lineas())
            filas << l.value(QStringLiteral("NumeroRegistro")).toString() + u'/' +
                         l.value(QStringLiteral("Linea")).toString();
        return filas;
    }

    TRecordingPrintSystem impresoras;
};

} // namespace

TEST_F(ListadoPorArticulo, StatesAndDeliveryDatesSelectTheLines)
{
    Linea(1, 1, QStringLiteral("A-001"), QVariant(), QStringLiteral("Pendiente"));
    Linea(1, 2, QStringLiteral("A-001"), QVariant(), QStringLiteral("Previsto"));
    Linea(1, 3, QStringLiteral("A-001"), QStringLiteral("2026-06-15"), QStringLiteral("Pendiente"));
    Linea(1, 4, QStringLiteral("A-001"), QVariant(), QStringLiteral("Terminado"));
    // Without an article, this pending line is missing from every expected list below.
    Linea(1, 5, QString(), QVariant(), QStringLiteral("Pendiente"));
    Linea(1, 6, QStringLiteral("D'OR"), QVariant(), QStringLiteral("Pendiente"));
    struct Caso
    {
        QDate Desde, Hasta;
        bool Previstos, Terminados;
        QStringList Lineas;
    };
    // With no start date, undated lines enter along with those dated up to the end. Two empty
    // dates leave just the undated ones, so 1/3 drops out; a start date does the reverse and
    // leaves 1/3 alone. The forecast flag then adds 1/2, and the finished flag 1/4.
    const Caso casos[] = {
        {{}, {2099, 12, 31}, false, false, {"1/1", "1/3", "1/6"}}, {{}, {}, false, false, {"1/1", "1/6"}},
        {{2026, 1, 1}, {2026, 12, 31}, false, false, {"1/3"}},     {{}, {}, true, false, {"1/1", "1/2", "1/6"}},
        {{}, {}, true, true, {"1/1", "1/2", "1/4", "1/6"}},
    };
    for (const Caso &c : casos) {
        ListadoPorArticuloEntregaDesde = c.Desde;
        ListadoPorArticuloEntregaHasta = c.Hasta;
        ListadoPorArticuloPrevistos = c.Previstos;
        ListadoPorArticuloTerminados = c.Terminados;
        QStringList esperadas = c.Lineas;
        QStringList vistas = Seleccion();
        vistas.sort();
        EXPECT_EQ(vistas, esperadas) << c.Desde.toString().toStdString() << "-" << c.Hasta.toString().toStdString();
    }
    // The flags and empty dates of the last case still apply here. The apostrophe in the code has
    // to survive its way into the query as a range limit.
    ListadoPorArticuloArticuloDesde = ListadoPorArticuloArticuloHasta = QStringLiteral("D'OR");
    EXPECT_EQ(Seleccion(), QStringList{QStringLiteral("1/6")});
    EXPECT_TRUE(TituloListadoPorArticulo().startsWith(u"Seguimiento de Pedidos de Cliente por Artículo (- "));
    ListadoPorArticuloEntregaHasta = QDate();
    // Empty dates leave their places blank, but the dash and its space remain.
    EXPECT_EQ(TituloListadoPorArticulo(), QStringLiteral("Seguimiento de Pedidos de Cliente por Artículo (- )"));
}

// Order 1 mixes a forecast with a pending line, while order 2 is a forecast throughout; this
// decides whether the forecast's quantities are counted.
TEST_F(ListadoPorArticulo, AForecastAddsUpOnlyWhileItsWholeOrderIsOne)
{
    ListadoPorArticuloPrevistos = true;
    ListadoPorArticuloEntregaHasta = QDate();
    Linea(1, 1, QStringLiteral("A-001"), QVariant(), QStringLiteral("Previsto"));
    Linea(1, 2, QStringLiteral("A-001"), QVariant(), QStringLiteral("Pendiente"));
    Linea(2, 1, QStringLiteral("A-001"), QVariant(), QStringLiteral("Previsto"));
    QStringList vistas;
    // Builds "order/line=quantity|pending|mark". Cifra turns NULL into an empty text, so a line
    // that does not add up reads "1/1=||a"; the mark is "a" when CantidadAtraso has a value and
    // "-" when it is NULL.
    for (const QVariantMap &l : Lineas())
        vistas << l.value(QStringLiteral("NumeroRegistro")).toString() + u'/' +
                      l.value(QStringLiteral("Linea")).toString() + u'=' +
                      Cifra(l.value(QStringLiteral("CantidadSum"))) + u'|' +
                      Cifra(l.value(QStringLiteral("CantidadPendienteSum"))) + u'|' +
                      (l.value(QStringLiteral("CantidadAtraso")).isNull() ? QStringLiteral("-") : QStringLiteral("a"));
    vistas.sort();
    EXPECT_EQ(vistas, (QStringList{"1/1=||a", "1/2=3|3|a", "2/1=3|3|a"}));
}

TEST_F(ListadoPorArticulo, ALineNeverDeliveredShowsTheCustomersLatestNoteOfTheArticle)
{
    ListadoPorArticuloEntregaHasta = QDate();
    Linea(1, 1, QStringLiteral("A-001"), QVariant(), QStringLiteral("Pendiente"));
    Linea(2, 1, QStringLiteral("A-001"), QVariant(), QStringLiteral("Pendiente"));
    Empresa("INSERT INTO ALBARAN (NumeroAlbaran, Fecha, CodigoCliente) VALUES (30, '2026-02-01', 1), "
            "(31, '2026-04-01', 1), (32, '2026-05-01', 2)");
    Empresa("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Cantidad, NumeroRegistro, LineaRegistro) "
            "VALUES (30, 1, 'A-001', 2, 1, 1), (31, 1, 'A-001', 4, 9, 1), (31, 2, 'A-001', 1.5, 9, 2), "
            "(32, 1, 'A-001', 8, 7, 1)");
    // Gives the quantities inside the note's text their two decimals: 2,00 and 5,50.
    SesionAplicacion.PlantillasNumericas[1] = QStringLiteral("#,##0.00");
    QStringList vistas;
    for (const QVariantMap &l : Lineas())
        vistas << l.value(QStringLiteral("NumeroRegistro")).toString() + QStringLiteral(": ") +
                      l.value(QStringLiteral("UltimoAlbaran")).toString() + QStringLiteral(" | ") +
                      l.value(QStringLiteral("SuPedidoLinea")).toString() + QStringLiteral(" | ") +
                      l.value(QStringLiteral("Cliente")).toString();
    // The rows are compared unsorted, so this also fixes their order. "REF-9/4" joins the
    // customer's reference on the order with the one on the line.
    EXPECT_EQ(vistas, (QStringList{"1: 30 de 01/02/2026 Can: 2,00 | REF-9/4 | 1 O'NEIL",
                                   "2: 31 de 01/04/2026 Can: 5,50 | REF-9/4 | 1 O'NEIL"}));
}

TEST_F(ListadoPorArticulo, AGroupPerArticleAndVersionWithTheRestrictionsTyped)
{
    ListadoPorArticuloEntregaHasta = QDate();
    Linea(1, 1, QStringLiteral("A-001"), QVariant(), QStringLiteral("Pendiente"), QStringLiteral("V1"));
    Linea(1, 2, QStringLiteral("A-001"), QVariant(), QStringLiteral("Pendiente"), QStringLiteral("V2"));
    QStringList grupos;
    for (const QVariantMap &l : Lineas(true))
        grupos << l.value(QStringLiteral("Grupo")).toString();
    EXPECT_EQ(grupos, (QStringList{"A-001 - Tornillo      Version : V1", "A-001 - Tornillo      Version : V2"}));

    Empresa("UPDATE PARAALMA SET ControlVersion = 'SI'");
    // A dataset field can be assigned only between Edit and Post.
    Modulo().ParamGenerales->Edit();
    Modulo().ParamGenerales->FieldByName(QStringLiteral("ListarRestricciones"))->SetAsString(QStringLiteral("SI"));
    Modulo().ParamGenerales->Post();
    // Never shown: the form just holds the values typed, which the layout reads through
    // FormularioRangos. It is declared before the layout so that it is destroyed after it.
    std::unique_ptr<TfPEDISPAR> rangos(TForm::Create<TfPEDISPAR>(nullptr));
    rangos->DesdeArticulo->SetText(QStringLiteral("A-001"));
    rangos->ListarTerminados->SetChecked(true);
    TfPEQRSPAR layout(nullptr);
    layout.FormularioRangos = rangos.get();
    layout.FormCreate(&layout);
    // The restrictions are read after Prepare, once the report has been built.
    ASSERT_TRUE(layout.QuickReport->Prepare());
    ASSERT_TRUE(layout.MemoRestriccionesListado);
    // Joined into one text so that the check does not depend on which memo line holds a
    // restriction.
    const QString texto = layout.MemoRestriccionesListado->Lines().join(u' ');
    for (const char *esperado : {"Desde Articulo: A-001", "Terminados"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << "\n" << texto.toStdString();
}

TEST_F(ListadoPorArticulo, TheFormChecksItsRangesAndPrints)
{
    std::unique_ptr<TfPEDISPAR> f(TForm::Create<TfPEDISPAR>(nullptr));
    EXPECT_EQ(f->Caption(), QStringLiteral("Listado de Pedidos de Cliente por Artículo"));
    EXPECT_TRUE(f->DesdeFechaEntrega->Text().isEmpty());
    // Without the preview, the listing goes to the printer, where the recorder can count it.
    f->VisualizacionPrevia->SetChecked(false);
    // Text that is not a plain number must be refused with a message naming the field, not passed
    // on to the query.
    f->DesdeCliente->SetText(QStringLiteral("1 OR 1=1"));
    f->pbListarClick(nullptr);
    EXPECT_EQ(mensajes.Textos(),
              QStringList{QStringLiteral("¡El valor de Desde Cliente es incorrecto! Repita por favor.")});
    f->DesdeCliente->SetText(QStringLiteral("0"));
    // An empty end date selects undated lines, which is what the line added further down needs.
    f->HastaFechaEntrega->SetText({});
    mensajes.Mostrados.clear();
    // The print dialog comes first, then the listing finds nothing.
    TModalScript guion;
    // Queued before the click, because the dialog is modal and opens inside pbListarClick.
    guion.Answer(TModalScript::Press(QStringLiteral("pbAceptar")));
    f->pbListarClick(nullptr);
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("No existen datos para listar")});
    // A run that ends without data must also leave the form ready to list again, as the next click
    // does.
    EXPECT_FALSE(f->Listando());
    Linea(1, 1, QStringLiteral("A-001"), QVariant(), QStringLiteral("Pendiente"));
    mensajes.Mostrados.clear();
    guion.Answer(TModalScript::Press(QStringLiteral("pbAceptar")));
    f->pbListarClick(nullptr);
    EXPECT_EQ(mensajes.Textos(), QStringList());
    // One job after two runs: the one without data sent nothing to the printer.
    EXPECT_EQ(impresoras.Jobs.size(), 1);
    // The print dialog of each of the two runs, and no other window.
    EXPECT_EQ(guion.Shown().size(), 2u);
}
