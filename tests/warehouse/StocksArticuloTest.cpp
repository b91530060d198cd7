// The article master's stock figures: the panels of what is pending,
// reserved and available in the unit of measure and the alternative units.
#include "FormsAlmacenFixture.h"

#include <genew/core/InstalacionInicial.h>
#include <genew/data/ArchivosINI.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNQuery.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/ConfiguracionFormularios.h>
#include <genew/forms/DibujoEstandar.h>
#include <genew/lists/Genevdet.h>
#include <genew/modulo/ModuloDatos.h>
#include <orders/MDCommonComercial.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/ModalScript.h>
#include <platform/ui/StdCtrls.h>
#include <platform/ui/VirtualKeys.h>
#include <support/ImprimirQString.h>
#include <support/Programas.h>
#include <warehouse/Almaarti.h>
#include <warehouse/Almacexi.h>
#include <warehouse/MDAlmacen.h>

#include <QDir>
#include <QFile>
#include <QMdiSubWindow>
#include <QPointer>

using namespace qvn;
using namespace qvn::test;

namespace {

// Stands for the customer-article master, which sits above the warehouse.
class TfFACTECLA : public TForm
{
    // Declares the class metadata that StaticMetaClass, defined after the class, hands out.
    QVN_PUBLISHED
public:
    // The name fFACTECLA is the key to this form: the tests register the class under it and later
    // look the open form up by it, so the three places must agree.
    explicit TfFACTECLA(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fFACTECLA"))
    {
        // The table the customer-article link works on. The test reads its state and key fields
        // once the link has opened the form.
        Table1 = Add<TQVNTable>(QStringLiteral("Table1"), [](TQVNTable &t) { t.SetTableName("CLIEARTI"); });
        Add<TEdit>(this, QStringLiteral("EditCodigoArticulo"), TBounds{8, 8, 100, 23});
        SetOnCreate([this](TComponent *) { AbrirTablasForm(this); });
        // With caFree, closing releases the form instead of only hiding it, so no instance stays
        // on between tests.
        SetOnClose([](TComponent *, TCloseAction &Action) { Action = TCloseAction::caFree; });
    }
    TQVNTable *Table1;
};

// The metadata is a function-local static, built on the first call; later calls return the same
// object, so the reference stays valid for the whole run.
const TMetaClass &TfFACTECLA::StaticMetaClass()
{
    static const TMetaClass meta(QStringLiteral("TfFACTECLA"), &TForm::StaticMetaClass());
    return meta;
}

// Fixture for the article master and its stock query. SetUp prepares parameters and purchase
// tables, a test then adds articles and opens the master into form, and only after that may
// Paneles be called, because it reads through form. Filas needs nothing but the query form it is
// given, and so is static.
class StocksArticulo : public FormsAlmacenFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, since the statements that follow already run against the
        // company's tables.
        FormsAlmacenFixture::SetUp();
        // Deleting before inserting leaves exactly one parameter row whatever the base fixture put
        // there, with warehouse, version, batch and location control all switched on.
        Empresa(QStringLiteral("DELETE FROM PARAALMA"));
        Empresa(QStringLiteral("INSERT INTO PARAALMA (IdRegistro, ControlAlmacenes, ControlVersion, ControlNumeroLote, "
                               "ControlUbicaciones, MontajeAutomatico, CalcularCodigoEAN) "
                               "VALUES (1, 'SI', 'SI', 'SI', 'SI', 'NO', 'NO')"));
        // The row was changed by SQL, past the module's own dataset, which is therefore refreshed
        // before any form reads the parameters.
        TModuloDatos::RefrescarTabla(MDAlmacen->Parametros);
        // A fatal failure here ends SetUp and keeps the test body from running on missing tables.
        ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("PARAGENE"), QStringLiteral("PEDIDO"), QStringLiteral("LPEDIDO"),
                                        QStringLiteral("LALBARAN")}));
        // The purchase lines, as the purchasing module keeps them.
        Empresa(QStringLiteral("CREATE TABLE LPEDIDOC (NumeroPedido INTEGER, Linea INTEGER, CodigoArticulo "
                               "VARCHAR(30), Cantidad DECIMAL(18,6), Estado VARCHAR(10), FechaEntrega DATETIME)"));
        Empresa(QStringLiteral("CREATE TABLE LENTRADA (NumeroRegistro INTEGER, Linea INTEGER, NumeroPedido INTEGER, "
                               "LineaPedido INTEGER, Cantidad DECIMAL(18,6))"));
        RegistrarFuncionesEstadoPedido();
        Empresa(QStringLiteral("DELETE FROM PARAGENE"));
        // UdAltVentaEnPedido at 'SI' makes a sales order line count in sale units: a quantity of
        // 10 with a factor of 6 is 60 in the unit of measure. The panel test turns it to 'NO' to
        // see 10 stay 10.
        Empresa(QStringLiteral("INSERT INTO PARAGENE (IdRegistro, CantidadUdAltVenta, UdAltVentaEnPedido, "
                               "CantidadUdAltCompra) VALUES (1, 'SI', 'SI', 'SI')"));
        // With no assignments there is no UPDATE; the call serves to refresh the dataset after the
        // insert.
        Generales({});
    }
    // Takes the inside of a SET clause and pastes it in as it stands, so literals need their own
    // quotes. There is no WHERE, which is enough because PARAGENE holds a single row here.
    void Generales(const QString &Asignaciones)
    {
        if (!Asignaciones.isEmpty())
            Empresa(QStringLiteral("UPDATE PARAGENE SET ") + Asignaciones);
        TModuloDatos::RefrescarTabla(ModuloDatos->ParamGenerales);
    }
    // Adds an article measured in UD. A factor says how many UD one alternative unit holds, so
    // "CAJ" with "12" turns 120 UD into 10; an empty unit goes with the factor "0". The code
    // doubles as the description.
    void Articulo(const char *Codigo, const char *Compra, const char *FactorCompra, const char *Venta,
                  const char *FactorVenta)
    {
        // The values are bound as parameters, so codes with quotes such as O'RING go in without
        // doubling them.
        Empresa(QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion, TipoIVA, UnidadMedida, "
                               "UnidadAlternativaCompra, FactorConversionCompra, UnidadAlternativaVenta, "
                               "FactorConversionVenta) VALUES (?, ?, 1, 'UD', ?, ?, ?, ?)"),
                {QString::fromUtf8(Codigo), QString::fromUtf8(Codigo), QString::fromUtf8(Compra),
                 QString::fromUtf8(FactorCompra), QString::fromUtf8(Venta), QString::fromUtf8(FactorVenta)});
    }
    // The panels of the "Stocks" page, a row a figure: unit of measure, purchase, sale.
    QStringList Paneles(const char *Codigo)
    {
        // The failure is not fatal: on an unknown code the test is marked as failed, and the
        // panels are still read.
        EXPECT_TRUE(form->Table1->FindKey({QString::fromUtf8(Codigo)}));
        form->PageControl1->SetActivePage(form->Pagina(QStringLiteral("PaginaStocks")));
        // On a second call the page is already the active one, so the handler is called directly
        // instead of waiting for a page change. It fills the panels for the article just found.
        form->PageControl1Change(nullptr);
        QStringList filas;
        // An empty panel becomes "-", which keeps "no such unit" apart from a real 0. Other texts
        // are parsed and written again, so the comparison does not hang on trailing zeros or
        // separators.
        const auto texto = [](TEdit *e) {
            return e->Text().isEmpty() ? QStringLiteral("-") : QString::number(TextoAFloat(e->Text()));
        };
        // The stock has its own three edits and goes first; the rows of PanelesCifras follow in
        // their own order, pending to send at index 1 of the result and available at the end.
        filas << texto(form->EditStockExistencias) + u'|' + texto(form->EditStockExistenciasAltCompra) + u'|' +
                     texto(form->EditStockExistenciasAltVenta);
        for (const auto &fila : form->PanelesCifras)
            filas << texto(fila[0]) + u'|' + texto(fila[1]) + u'|' + texto(fila[2]);
        return filas;
    }
    // Two articles: A1 with boxes of 12 and packs of 6, 120 in stock, 10 packs
    // to ship and 2 boxes to receive; A2 without alternative units, 3 short, 4 to ship.
    void DosArticulos()
    {
        // Codes and factors are chosen to divide evenly: 120 / 12 = 10 boxes and 120 / 6 = 20
        // packs.
        Articulo("A1", "CAJ", "12", "PAQ", "6");
        Articulo("A2", "", "0", "", "0");
        Empresa(QStringLiteral("INSERT INTO LPEDIDO (NumeroRegistro, Linea, CodigoCliente, CodigoArticulo, Cantidad, "
                               "Estado, FechaEntrega) VALUES (1, 1, 5, 'A1', 10, 'Pendiente', '2025-03-01'), "
                               "(2, 1, 5, 'A2', 4, 'Pendiente', '2025-03-01')"));
        // There is no column list, so the values must follow the order of the CREATE TABLE in
        // SetUp: order, line, article, quantity, state, delivery date.
        Empresa(QStringLiteral("INSERT INTO LPEDIDOC VALUES (1, 1, 'A1', 2, 'Pendiente', '2025-03-01')"));
        // The rows are written straight into the table, so StockArticulo, the stock left after the
        // movement, has to be given by hand: 120 after the entry, 0 - 3 = -3 after the exit.
        Empresa(QStringLiteral("INSERT INTO MOVIMTO (Numero, Fecha, Hora, CodigoArticulo, TipoMovimiento, Cantidad, "
                               "StockArticulo) VALUES (1, '2025-01-10', '1899-12-30', 'A1', 'EC', 120, 120), "
                               "(2, '2025-01-10', '1899-12-30', 'A2', 'SV', 3, -3)"));
    }
    // The stock query's rows: code, the six figures and the unit.
    static QStringList Filas(TfALMACEXI *Consulta)
    {
        QStringList filas;
        TQVNQuery *q = Consulta->Articulo;
        // The loop leaves the query past its last row, so a test that needs a current article
        // afterwards must position it again with First or Locate.
        for (q->First(); !q->Eof(); q->Next()) {
            QStringList fila{q->FieldByName(QStringLiteral("Codigo"))->AsString()};
            for (const char *campo :
                 {"Existencia", "Reservado", "Disponible", "PendienteEnviar", "PendienteRecibir", "PendienteFabricar"})
                fila << QString::number(q->FieldByName(QString::fromUtf8(campo))->AsFloat());
            // The unit is read from each row and not from the form, because an article without the
            // chosen unit is listed in its own.
            fila << q->FieldByName(QStringLiteral("Unidad"))->AsString();
            filas << fila.join(u'|');
        }
        return filas;
    }
    // Set by each test that opens the master. The form is gone once it has been closed and the
    // events processed, so the pointer must not be used after that.
    TfALMAARTI *form = nullptr;
    void Guardar(TForm *Form, const QString &Nombre)
    {
        // Inside the MDI area the subwindow is grabbed, so that the picture includes the frame; a
        // form without one is grabbed itself.
        QWidget *marco = Form->MdiSubWindow() ? static_cast<QWidget *>(Form->MdiSubWindow()) : Form;
        marco->grab().save(QDir(carpeta).filePath(Nombre));
    }
    // Folder for the pictures, taken from the environment when the fixture is built. It is empty
    // when the variable is not set, and Captura is then skipped.
    QString carpeta = qEnvironmentVariable("QVN_CAPTURAS");
};

} // namespace

TEST_F(StocksArticulo, PanelsInTheUnitOfMeasureAndTheAlternativeUnits)
{
    DosArticulos();
    form = AbrirForm<TfALMAARTI>(QStringLiteral("fALMAARTI"));
    ASSERT_TRUE(form);
    // Each figure is brought to the unit of measure and then divided by both factors: 10 packs are
    // 60 UD, hence 60 / 12 = 5 boxes and 60 / 6 = 10 packs. Nothing is reserved, so available
    // equals stock; what is pending does not lower it.
    EXPECT_EQ(Paneles("A1"), (QStringList{
                                 QStringLiteral("120|10|20"), // stock
                                 QStringLiteral("60|5|10"),   // pending to send: 10 packs of 6
                                 QStringLiteral("24|2|4"),    // pending to receive: 2 boxes of 12
                                 QStringLiteral("0|0|0"), QStringLiteral("0|0|0"),
                                 QStringLiteral("120|10|20"), // available: stock less reserved
                             }));
    EXPECT_EQ(form->EditStockExistencias->palette().color(QPalette::Text), form->palette().color(QPalette::WindowText));
    // Without alternative units, ten empty panels; the negative stock in red.
    EXPECT_EQ(Paneles("A2"), (QStringList{QStringLiteral("-3|-|-"), QStringLiteral("4|-|-"), QStringLiteral("0|-|-"),
                                          QStringLiteral("0|-|-"), QStringLiteral("0|-|-"), QStringLiteral("-3|-|-")}));
    // The expected red passes through ColorMejorado like the form's own, so the test does not
    // depend on the exact shade.
    EXPECT_EQ(form->EditStockExistencias->palette().color(QPalette::Text), ColorMejorado(QColor(Qt::red)));
    // With orders in the unit of measure, what is pending to send is in it already.
    Generales(QStringLiteral("UdAltVentaEnPedido = 'NO'"));
    // Now the 10 are UD: 10 / 12 = 0.83 and 10 / 6 = 1.67. The two decimals come from the panel's
    // text. Only row 1 is compared, since the setting concerns sales orders.
    EXPECT_EQ(Paneles("A1").value(1), QStringLiteral("10|0.83|1.67"));
    // Another page shows no figure.
    form->PageControl1->SetActivePage(form->Pagina(QStringLiteral("PaginaGeneral")));
    form->PageControl1Change(nullptr);
    // Leaving the page empties the panels, so a figure of an earlier article cannot linger there.
    EXPECT_EQ(form->PanelesCifras[cpDisponible][0]->Text(), QString());
}

TEST_F(StocksArticulo, StockQueryInTheChosenUnit)
{
    DosArticulos();
    // Opened from the master on A1: that article alone, applied.
    form = AbrirForm<TfALMAARTI>(QStringLiteral("fALMAARTI"));
    // The master has to stand on A1 before the query is opened, because the query takes its
    // article from there. The first half of the condition keeps FindKey from being called on a
    // null form.
    ASSERT_TRUE(form && form->Table1->FindKey({QStringLiteral("A1")}));
    auto *consulta = dynamic_cast<TfALMACEXI *>(form->AbrirConsulta(QStringLiteral("Consulta de Existencias")));
    ASSERT_TRUE(consulta);
    // The order is stock, reserved, available, to send, to receive, to make. The 10 packs appear
    // as 60 UD and the 2 boxes as 24 UD.
    EXPECT_EQ(Filas(consulta), QStringList{QStringLiteral("A1|120|0|120|60|24|0|UD")});
    // The query outlives the master that opened it; everything from here on works on the query
    // alone.
    form->Close();

    // Only the upper end changes. The lower one still holds A1 from the opening, so the range
    // becomes A1 to A2 with both ends included.
    consulta->EditHastaArticulo->SetText(QStringLiteral("A2"));
    Word tecla = vk::VK_F9;
    // F9 is handed straight to the form's key handler and applies the range, as the two rows that
    // follow show.
    consulta->FormKeyDown(consulta->EditDesdeArticulo, tecla, {});
    // A2 has no alternative units, so this same row is expected again under both of the other
    // choices.
    const QString a2 = QStringLiteral("A2|-3|0|-3|4|0|0|UD");
    EXPECT_EQ(Filas(consulta), (QStringList{QStringLiteral("A1|120|0|120|60|24|0|UD"), a2}));
    // Pending quantities reach the unit of measure before the chosen unit; an
    // article without that unit keeps its own.
    consulta->UnidadAlternativaVenta->SetChecked(true);
    consulta->pbAplicarClick(nullptr);
    // Everything is divided by the pack of 6: 120 / 6 = 20, 60 / 6 = 10, 24 / 6 = 4.
    EXPECT_EQ(Filas(consulta), (QStringList{QStringLiteral("A1|20|0|20|10|4|0|PAQ"), a2}));
    // Choosing the purchase unit is enough to replace the sale unit, which is not unchecked here.
    // With the box of 12 the figures become 10, 5 and 2.
    consulta->UnidadAlternativaCompra->SetChecked(true);
    consulta->pbAplicarClick(nullptr);
    EXPECT_EQ(Filas(consulta), (QStringList{QStringLiteral("A1|10|0|10|5|2|0|CAJ"), a2}));

    // A filter by value on a figure, and the filters cancelled.
    consulta->DBGrid1->SetSelectedIndex(2);
    // The filter acts on the selected column, so the test first makes sure that index 2 really is
    // the stock.
    ASSERT_EQ(consulta->DBGrid1->SelectedField(), consulta->Articulo->FieldByName(QStringLiteral("Existencia")));
    ASSERT_TRUE(consulta->FindComponent(QStringLiteral("FiltrarRegistrosporValorDesde1")));
    // The answer to the value prompt must be queued before the click that asks for it.
    mensajes.Respuestas = {QStringLiteral("0")};
    // The menu item goes in as the sender; this one yields a ">=" filter, kept in ListaFiltros as
    // field, operator and value. A2 drops out because -3 is below 0, while A1 stays with 10.
    consulta->FiltrarRegistrosporValorClick(consulta->FindComponent(QStringLiteral("FiltrarRegistrosporValorDesde1")));
    EXPECT_EQ(consulta->ListaFiltros, QStringList{QStringLiteral("Existencia;>=;0")});
    EXPECT_EQ(Filas(consulta), QStringList{QStringLiteral("A1|10|0|10|5|2|0|CAJ")});
    consulta->CancelarFiltros1Click(nullptr);
    EXPECT_EQ(Filas(consulta).size(), 2);

    // The master on the selected article; one it cannot find closes it again.
    Empresa(QStringLiteral("DELETE FROM ARTICULO WHERE Codigo = 'A2'"));
    // Processing the events lets the master closed earlier go away. The lookups further down can
    // then only find a form opened by the link.
    QCoreApplication::processEvents();
    ASSERT_FALSE(Screen().FindForm(QStringLiteral("fALMAARTI")));
    // A2 is gone from ARTICULO but still among the rows the query has loaded. That is how the link
    // comes to ask for an article the master cannot find.
    ASSERT_TRUE(consulta->Articulo->Locate(QStringLiteral("Codigo"), QStringLiteral("A2")));
    consulta->pbAccederA_MaestroArticulosClick(nullptr);
    // QPointer turns null when the form is destroyed, so both endings are accepted: already
    // destroyed, or closed and only hidden so far.
    QPointer<TForm> maestro = Screen().FindForm(QStringLiteral("fALMAARTI"));
    EXPECT_TRUE(!maestro || !maestro->isVisible());
    // The rejected master is cleared away before the second try, which must end with a visible
    // one.
    QCoreApplication::processEvents();
    consulta->Articulo->First();
    consulta->pbAccederA_MaestroArticulosClick(nullptr);
    maestro = Screen().FindForm(QStringLiteral("fALMAARTI"));
    ASSERT_TRUE(maestro && maestro->isVisible());
    EXPECT_EQ(dynamic_cast<TfALMAARTI *>(maestro.data())->Table1->FieldByName(QStringLiteral("Codigo"))->AsString(),
              QStringLiteral("A1"));
}

// "Salir" keeps its place at the right edge of the button panel when the window is resized.
TEST_F(StocksArticulo, TheStockQueryExitFollowsTheRightEdge)
{
    auto *consulta = AbrirForm<TfALMACEXI>(QStringLiteral("fALMACEXI"));
    ASSERT_TRUE(consulta);
    // Processes pending events first, so that the layout has followed the resize. QRect::right()
    // is left + width - 1, which makes the result one more than the visible gap; it does no harm,
    // as margins are only compared with each other.
    const auto margen = [consulta] {
        QCoreApplication::processEvents();
        return consulta->pbSalir->parentWidget()->width() - consulta->pbSalir->geometry().right();
    };
    const int antes = margen();
    // Both widths are worked out before the first resize, so they start from the original width:
    // 800 would give 1040 and then 680, one wider and one narrower.
    for (int ancho : {consulta->width() + 240, consulta->width() - 120}) {
        consulta->resize(ancho, consulta->height());
        EXPECT_EQ(margen(), antes) << ancho;
    }
}

TEST_F(StocksArticulo, UsualCustomersAndTermsOfAnArticleWithQuotesInItsCode)
{
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("CLIENTE"), QStringLiteral("CLIEARTI")}));
    // One code with a single quote and one with a double quote, so that neither way of delimiting
    // a text in SQL can hide a mistake in the other.
    Articulo("O'RING", "", "0", "", "0");
    Articulo("A\"2", "", "0", "", "0");
    Empresa(QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre) VALUES (10, 'Diez'), (11, 'Once'), (12, 'Doce')"));
    // For O'RING only customer 11 has an exit; account 12 has an entry, which does not make it a
    // customer, so it must be missing from the list. In the literal the doubled quote stores a
    // single one.
    Empresa(QStringLiteral("INSERT INTO MOVIMTO (Numero, CodigoArticulo, TipoMovimiento, CodigoCuenta, Cantidad) "
                           "VALUES (1, 'O''RING', 'SV', 11, 1), (2, 'O''RING', 'EC', 12, 1), "
                           "(3, 'A\"2', 'SV', 12, 1)"));
    // Price and discounts are applied one after the other: 200 less 10% is 180, less 50% is 90,
    // less 0% stays 90. That net price is the last column checked below.
    Empresa(QStringLiteral("INSERT INTO CLIEARTI (CodigoCliente, CodigoArticulo, PrecioVenta, DtoLinea1, DtoLinea2, "
                           "DtoLinea3) VALUES (10, 'O''RING', 200, 10, 50, 0)"));
    form = AbrirForm<TfALMAARTI>(QStringLiteral("fALMAARTI"));
    ASSERT_TRUE(form);
    // Presses a button whose viewer is modal and returns the viewer's caption followed by a line
    // for each row, made of its first, second and last fields.
    const auto visor = [this](TSpeedButton *Boton, void (TfALMAARTI::*Click)(TComponent *)) {
        QStringList filas;
        TModalScript guion;
        // The answer is set up before the click, because the click does not return until the
        // viewer closes. Closing it is the script's job, at its end.
        guion.Answer([&](TForm &f) {
            auto &v = static_cast<TfGENEVDET &>(f);
            filas << v.Caption();
            TDataSet *d = v.DataSource1->DataSet();
            for (d->First(); !d->Eof(); d->Next())
                filas << d->Fields(0)->AsString() + u'|' + d->Fields(1)->AsString() + u'|' +
                             d->Fields(d->FieldCount() - 1)->AsString();
            v.Close();
        });
        (form->*Click)(Boton);
        return filas;
    };
    for (const char *codigo : {"O'RING", "A\"2"}) {
        ASSERT_TRUE(form->Table1->FindKey({QString::fromUtf8(codigo)}));
        const QString otro =
            QString::fromUtf8(codigo) == u"O'RING" ? QStringLiteral("11|Once|Once") : QStringLiteral("12|Doce|Doce");
        EXPECT_EQ(visor(form->pbVer_ClienteHabitual, &TfALMAARTI::VerClienteOProveedorHabitualClick),
                  (QStringList{QStringLiteral("Clientes del Artículo: ") + QString::fromUtf8(codigo), otro}));
    }
    ASSERT_TRUE(form->Table1->FindKey({QStringLiteral("O'RING")}));
    // Customer 10 has terms but no movement, so it shows up here and not among the usual
    // customers.
    EXPECT_EQ(visor(form->pbVer_EspecificacionesPorCliente, &TfALMAARTI::pbVerEspecificacionesClick),
              (QStringList{QStringLiteral("Especificaciones por Cliente del Artículo: O'RING"),
                           QStringLiteral("10|Diez|90")}));

    // The customer-article master: none without a usual customer, then on the
    // pair's new row; the supplier's link is not in this program.
    mensajes.Mostrados.clear();
    form->pbIrA_EspecificacionesClienteArticuloClick(nullptr);
    form->pbIrA_EspecificacionesProveedorArticuloClick(nullptr);
    // The messages were cleared just before, so the list holds these two alone. Articulo sets
    // neither customer nor supplier, which is why both links refuse.
    EXPECT_EQ(mensajes.Textos(), (QStringList{QStringLiteral("¡Debe definir previamente un Cliente Habitual!"),
                                              QStringLiteral("¡Debe definir previamente un Proveedor Habitual!")}));
    Empresa(QStringLiteral("UPDATE ARTICULO SET CodigoCliente = 11, CodigoProveedor = 3"));
    // The update went past the open table, so it is refreshed, and the article is then looked up
    // again to be sure of the current row.
    form->Table1->Refresh();
    ASSERT_TRUE(form->Table1->FindKey({QStringLiteral("O'RING")}));
    mensajes.Mostrados.clear();
    form->pbIrA_EspecificacionesClienteArticuloClick(nullptr);
    form->pbIrA_EspecificacionesProveedorArticuloClick(nullptr);
    // Both links now have their account but no form class to open, so each names the application
    // that has it.
    EXPECT_EQ(mensajes.Textos(),
              (QStringList{QStringLiteral("¡Imposible ejecutar el Maestro de Especificaciones Cliente-Artículo!. "
                                          "Inténtelo con la aplicación de Facturación."),
                           QStringLiteral("¡Imposible ejecutar el Maestro de Especificaciones Proveedor-Artículo!. "
                                          "Inténtelo con la aplicación de Cartera de Compras.")}));
    RegistrarClaseForm(QStringLiteral("fFACTECLA"), ClaseForm<TfFACTECLA>());
    // The registration would outlast the test, so the guard withdraws it on leaving the scope,
    // also when an ASSERT returns early.
    const auto fuera = OnScopeExit([] { RegistrarClaseForm(QStringLiteral("fFACTECLA"), nullptr); });
    mensajes.Mostrados.clear();
    form->pbIrA_EspecificacionesClienteArticuloClick(nullptr);
    // CLIEARTI has a row for customer 10 only, so the pair 11 and O'RING is missing and the link
    // announces that it will add it.
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("No existe el registro en el Maestro de Especificaciones "
                                                            "Cliente-Artículo. Pulse aceptar para darlo de alta.")});
    auto *maestro = dynamic_cast<TfFACTECLA *>(Screen().FindForm(QStringLiteral("fFACTECLA")));
    ASSERT_TRUE(maestro);
    // The new row is begun with its two key fields filled in, but not posted.
    EXPECT_EQ(maestro->Table1->State(), TDataSetState::dsInsert);
    EXPECT_EQ(maestro->Table1->FieldByName(QStringLiteral("CodigoCliente"))->AsInteger(), 11);
    EXPECT_EQ(maestro->Table1->FieldByName(QStringLiteral("CodigoArticulo"))->AsString(), QStringLiteral("O'RING"));
    // Drops the unposted row, so that nothing is left half edited when the form goes.
    maestro->Table1->Cancel();
}

TEST_F(StocksArticulo, TheControlCentreHearsTheArticleAsOneLine)
{
    Articulo("O'RING", "", "0", "", "0");
    form = AbrirForm<TfALMAARTI>(QStringLiteral("fALMAARTI"));
    ASSERT_TRUE(form && form->Table1->FindKey({QStringLiteral("O'RING")}));
    // The index counts from 0. value() gives an empty text if the list is shorter, so the check
    // fails instead of crashing.
    EXPECT_EQ(form->cbAccesoConsultas->Items().value(13), QStringLiteral("Centro de Control"));
    // Directory and INI file are pointed at the test's own folder before the consultation runs, as
    // the menu's path and the program to start are taken from them.
    ParametrosAplicacion.DirectorioAplicacion = folder.Path() + QLatin1Char('/');
    ParametrosAplicacion.ArchivoINI = folder.Write("QVNWIN.INI", "");
    // The program set here writes what it receives to tablero.txt, which the test then reads.
    GrabarValorArchivoINI(ParametrosAplicacion.ArchivoINI, SeccionConfiguracion, QStringLiteral("ProgramaDashboardQD"),
                          ProgramaQueAnota(folder, QStringLiteral("tablero")));
    form->AbrirConsulta(QStringLiteral("Centro de Control"));
    const QStringList lineas = QString::fromUtf8(folder.Read("tablero.txt")).split(u'\n', Qt::SkipEmptyParts);
    // If the program was not started, the messages shown to the user are printed as the likely
    // cause.
    ASSERT_GE(lineas.size(), 2) << mensajes.Textos().join(u'|').toStdString();
    EXPECT_EQ(lineas.mid(0, 2),
              (QStringList{"D=" + folder.Path() + "/DashboardQD/Menus/MenuArticulo.xml", "R=1024x768"}));
    QStringList variables;
    for (const QString &l : lineas)
        if (l.startsWith(u"Var?"))
            variables << l.trimmed();
    // Comparing the whole list checks two things: the article arrives in a single variable, and
    // its quote is neither doubled nor cut off.
    EXPECT_EQ(variables, QStringList{QStringLiteral("Var?CodigoArticulo=O'RING")});
}

TEST_F(StocksArticulo, Captura)
{
    if (carpeta.isEmpty())
        GTEST_SKIP() << "QVN_CAPTURAS not set";
    DosArticulos();
    // Batches in two warehouses and locations, for the pages that show them.
    Empresa(QStringLiteral("INSERT INTO NALMACEN (Codigo, Nombre) VALUES ('N', 'Norte'), ('S', 'Sur')"));
    // Two price lists for A1, so that the page with its prices has something to show.
    Empresa(QStringLiteral("INSERT INTO TARIFA (CodigoArticulo, NumeroTarifa, Precio) VALUES ('A1', 1, 5), ('A1', 2, "
                           "4.5)"));
    int hora = 9;
    for (const auto &[almacen, lote, ubicacion] :
         {std::tuple{"N", "L-01", "P1-A"}, std::tuple{"N", "L-02", "P2-B"}, std::tuple{"S", "L-01", "P1-A"}}) {
        TDatosMovimiento entrada;
        entrada.CodigoArticulo = QStringLiteral("A1");
        entrada.TipoMovimiento = QStringLiteral("EC");
        entrada.Fecha = QDateTime(QDate(2025, 2, 3), QTime());
        // The time is kept on 1899-12-30, the zero date of the platform's date values. Each entry
        // is an hour after the last: 9, 10 and 11.
        entrada.Hora = QDateTime(QDate(1899, 12, 30), QTime(hora++, 0));
        entrada.CodigoAlmacen = QString::fromLatin1(almacen);
        entrada.NumeroLote = QString::fromLatin1(lote);
        entrada.Ubicacion = QString::fromLatin1(ubicacion);
        entrada.Cantidad = Decimal(7);
        entrada.Precio = Decimal(3);
        // The amount agrees with the other two figures: 7 x 3 = 21.
        entrada.Importe = Decimal(21);
        int numero = 0;
        ASSERT_TRUE(MDAlmacen->InsertarMovimiento(entrada, {}, numero));
    }
    form = AbrirForm<TfALMAARTI>(QStringLiteral("fALMAARTI"));
    ASSERT_TRUE(form);
    for (int i = 0; i < form->PageControl1->PageCount(); ++i) {
        TTabSheet *pagina = form->PageControl1->Pages(i);
        form->PageControl1->SetActivePage(pagina);
        // As in Paneles, the handler is called directly so that the page is filled before the
        // picture is taken.
        form->PageControl1Change(nullptr);
        Guardar(form, QStringLiteral("fALMAARTI-") + pagina->Name() + QStringLiteral(".png"));
    }
    auto *consulta = dynamic_cast<TfALMACEXI *>(form->AbrirConsulta(QStringLiteral("Consulta de Existencias")));
    ASSERT_TRUE(consulta);
    consulta->EditDesdeArticulo->SetText(QString());
    // An empty lower end and "ZZ" as the upper one widen the range beyond A1, so both articles
    // come into the picture.
    consulta->EditHastaArticulo->SetText(QStringLiteral("ZZ"));
    consulta->pbAplicarClick(nullptr);
    Guardar(consulta, QStringLiteral("fALMACEXI.png"));
    // The two document listings as their callers open them.
    for (const char *nombre : {"fALMALFAR", "fALMALDMO"})
        if (TForm *listado = AbrirForm<TForm>(QString::fromLatin1(nombre)))
            Guardar(listado, QString::fromLatin1(nombre) + QStringLiteral(".png"));
}
