/*
 * A dialog for choosing the purchase order lines to bring into a goods receipt. It fills two
 * temporary tables, orders and their lines, either with a supplier's pending lines or by sharing
 * out a quantity of one article among them. The user marks lines and corrects quantities there,
 * and each marked line carries the state the order line is to take. ImportacionPedidos must run
 * first; Elegidas then returns the marked lines if the dialog was accepted. The supplier and the
 * mode are static and so are remembered from one opening to the next.
 */
#include "Ccomiped.h"

#include <genew/core/AperturaTablas.h>
#include <genew/core/SentenciasBD.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ReferenciasDocumento.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/forms/DialogoSeleccion.h>
#include <genew/forms/DibujoEstandar.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/base/Exception.h>
#include <platform/data/Field.h>
#include <platform/ui/StdCtrls.h>
#include <warehouse/MDAlmacen.h>

#include <QApplication>

namespace qvn {

namespace ee = efectos_entrada;

// 0 means that no supplier has been used yet; FormShow then takes the one with the lowest code.
int TfCCOMIPED::ProveedorImportacionPedidos = 0;
QString TfCCOMIPED::ModalidadImportacionPedidos = QStringLiteral("Proveedor");

namespace {

const QString ModoArticuloCantidad = QStringLiteral("Articulo-Cantidad");

// Without the warehouse module nothing counts as pending.
Decimal PendienteLineaPedido(int NumeroPedido, int Linea)
{
    return MDAlmacen ? MDAlmacen->CantidadPteRecibirPedido(NumeroPedido, Linea) : Decimal();
}

} // namespace

// The order number is the primary key because anadirLinea looks orders up by it. The table needs a
// field for each column of the header query there, since the values are copied by column name.
const QString TfCCOMIPED::EstructuraPedidos = QStringLiteral(
    "Tabla Temporal 1\r\n/C/1/NumeroPedido/ftInteger/0/*/\r\n/C/2/Fecha/ftDateTime/0/\r\n"
    "/C/3/NuestroPedido/ftString/30/\r\n/C/4/Estado/ftString/10/\r\n/C/5/CodigoProveedor/ftInteger/0/\r\n"
    "/C/6/VSeleccionado/ftString/2/\r\n/I/1/<Primary>/NumeroPedido");

// Keyed by order and line, so the same order line cannot be listed twice.
const QString TfCCOMIPED::EstructuraLineas = QStringLiteral(
    "Tabla Temporal 2\r\n/C/1/NumeroPedido/ftInteger/0/*/\r\n/C/2/Linea/ftSmallint/0/*/\r\n"
    "/C/3/VSeleccionado/ftString/2/\r\n/C/4/CodigoArticulo/ftString/30/\r\n/C/5/Descripcion/ftString/40/\r\n"
    "/C/6/Cantidad/ftFloat/0/\r\n/C/7/FechaEntrega/ftDateTime/0/\r\n/C/8/Estado/ftString/10/\r\n"
    "/C/9/CantidadRecibida/ftFloat/0/\r\n/C/10/NumeroLote/ftString/20/\r\n/C/11/FechaCaducidad/ftDateTime/0/\r\n"
    "/C/12/Precio/ftFloat/0/\r\n/C/13/CodigoArticulo2/ftString/30/\r\n/I/1/<Primary>/NumeroPedido;Linea");

// Ties the handlers' names to the methods, in a table built on the first call and shared
// afterwards.
const TMetaClass &TfCCOMIPED::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfCCOMIPED"), &TForm::StaticMetaClass())
            .Method(QStringLiteral("FormShow"), &TfCCOMIPED::FormShow)
            .Method(QStringLiteral("EditCodigoProveedorExit"), &TfCCOMIPED::EditCodigoProveedorExit)
            .Method(QStringLiteral("DBGrid1DblClick"), &TfCCOMIPED::DBGrid1DblClick)
            .Method(QStringLiteral("DBGrid2DblClick"), &TfCCOMIPED::DBGrid2DblClick)
            .Method(QStringLiteral("pbConmutarClick"), &TfCCOMIPED::pbConmutarClick)
            .Method(QStringLiteral("pbSeleccionar2_PorArticuloCantidadClick"),
                    &TfCCOMIPED::pbSeleccionar2_PorArticuloCantidadClick);
    return meta;
}

// Builds the controls first, then ties the tables to the grids and the events, and opens the
// temporary tables last, under the user's code.
TfCCOMIPED::TfCCOMIPED(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fCCOMIPED"))
{
    PanelBotones = Add<TPanel>(this, QStringLiteral("PanelBotones"), TAlign::alTop, [](TPanel &p) { p.SetHeight(30); });
    pbConmutar =
        Add<TSpeedButton>(PanelBotones, QStringLiteral("pbConmutar"), TBounds{4, 3, 118, 24}, [this](TSpeedButton &b) {
            b.SetCaption(QStringLiteral("Artículo/Cantidad"));
            b.SetHint(QStringLiteral("Conmutar entre Seleccion por Proveedor o Por Artículo/Cantidad"));
            b.setCheckable(true);
            b.SetOnClick([this](TComponent *Sender) { pbConmutarClick(Sender); });
        });
    pbSeleccionar2_PorArticuloCantidad = Add<TSpeedButton>(
        PanelBotones, QStringLiteral("pbSeleccionar2_PorArticuloCantidad"), TBounds{126, 3, 80, 24},
        [this](TSpeedButton &b) {
            b.SetCaption(QStringLiteral("Artículo..."));
            b.SetHint(QStringLiteral("Seleccionar un Artículo/Cantidad"));
            // Stays off until article mode is switched on by pbConmutar.
            b.SetEnabled(false);
            b.SetOnClick([this](TComponent *Sender) { pbSeleccionar2_PorArticuloCantidadClick(Sender); });
        });
    const TDialogoSeleccion d =
        CrearDialogoSeleccion(*this, QStringLiteral("Seleccionar los Pedidos a Incorporar"), 830, 385, 120,
                              QStringLiteral("Haga doble clic para activar/desactivar los registros de pedido"),
                              QStringLiteral("Haga doble clic para activar/desactivar las lineas del pedido"));
    // The shared dialog names these boxes after a customer; here they hold the supplier, so their
    // object names are changed to match.
    EditCodigoProveedor = d.EditCodigoCliente;
    EditCodigoProveedor->setObjectName(QStringLiteral("EditCodigoProveedor"));
    EditNombreProveedor = d.EditNombreCliente;
    EditNombreProveedor->setObjectName(QStringLiteral("EditNombreProveedor"));
    pbConforme = d.pbConforme;
    pbConforme->SetHint(QStringLiteral("Incorpora los pedidos señalados al albarán"));
    pbCancelar = d.pbCancelar;
    pbCancelar->SetHint(QStringLiteral("Cancela el proceso"));
    DBGrid1 = d.DBGrid1;
    DBGrid2 = d.DBGrid2;
    EditCodigoProveedor->SetOnExit([this](TComponent *Sender) { EditCodigoProveedorExit(Sender); });

    Pedido = Add<TQVNTable>(QStringLiteral("Pedido"));
    DSPedido = Add<TQVNDataSource>(QStringLiteral("DSPedido"), [this](TQVNDataSource &s) { s.SetDataSet(Pedido); });
    LTemporal = Add<TQVNTable>(QStringLiteral("LTemporal"));
    DSLTemporal = Add<TQVNDataSource>(QStringLiteral("DSLTemporal"), [this](TQVNDataSource &s) {
        s.SetDataSet(LTemporal);
        s.SetAutoEdit(true);
    });
    // While the user is choosing, the filter lets every row through. Once the dialog is accepted
    // it hides the lines that are not marked, which is what Elegidas relies on.
    LTemporal->SetOnFilterRecord([this](TDataSet *DataSet, bool &Accept) {
        if (aceptada_ && DataSet->FieldByName(QStringLiteral("VSeleccionado"))->AsString() != u"SI")
            Accept = false;
    });
    // Rows come from the loading code, which raises cargando_ while it adds them; an insertion
    // started from the grid is aborted.
    LTemporal->SetBeforeInsert([this](TDataSet *) {
        if (!cargando_)
            Abort();
    });
    // A quantity typed decides the state the order line takes.
    DBGrid2->SetOnColExit([this](TComponent *) {
        // Leaving another column, or leaving this one with no edit under way, changes nothing.
        const TField *actual = DBGrid2->SelectedField();
        if (!actual || actual->FieldName() != u"Cantidad" || LTemporal->State() == TDataSetState::dsBrowse)
            return;
        // Compares what is pending in the warehouse with the quantity now in the row. The state
        // goes into the same open edit and is stored when the row is posted.
        LTemporal->FieldByName(QStringLiteral("Estado"))
            ->SetAsString(ee::EstadoTrasRecepcion(
                PendienteLineaPedido(LTemporal->FieldByName(QStringLiteral("NumeroPedido"))->AsInteger(),
                                     LTemporal->FieldByName(QStringLiteral("Linea"))->AsInteger()),
                LTemporal->FieldByName(QStringLiteral("Cantidad"))->AsBCD()));
    });

    ColumnasSeleccion(DBGrid1, {{"VSeleccionado", "VS", 22},
                                {"NumeroPedido", "Núm.Pedido", 80},
                                {"Fecha", "Fecha", 80},
                                {"NuestroPedido", "Nuestro Pedido", 180},
                                {"Estado", "Estado", 80}});
    ColumnasSeleccion(DBGrid2, {{"VSeleccionado", "VS", 22},
                                {"NumeroPedido", "Núm.Pedido", 70},
                                {"CodigoArticulo", "Artículo", 100},
                                {"Descripcion", "Descripción", 170},
                                {"Cantidad", "Cantidad", 70},
                                {"Estado", "Estado", 72},
                                {"FechaEntrega", "F.Entrega", 76},
                                {"CodigoArticulo2", "Artículo Op. Ext.", 100},
                                {"CantidadRecibida", "C.Recibida", 70},
                                {"Precio", "Precio", 70},
                                {"NumeroLote", "N.Lote/Serie", 90},
                                {"FechaCaducidad", "F.Caducidad", 76}});
    // Index 5 is the Estado column in the list above; moving columns there means changing it here.
    DBGrid2->Columns().Items(5)->SetPickList({QStringLiteral("Pendiente"), QStringLiteral("Terminado")});
    DBGrid1->SetDataSource(DSPedido);
    DBGrid2->SetDataSource(DSLTemporal);
    DBGrid1->SetOnDblClick([this](TComponent *Sender) { DBGrid1DblClick(Sender); });
    DBGrid2->SetOnDblClick([this](TComponent *Sender) { DBGrid2DblClick(Sender); });
    // An order's mark is drawn from ListaPedidoSeleccionado. The order row's own VSeleccionado
    // field is set to "NO" when it is added and is not used for this.
    DBGrid1->SetOnDrawColumnCell(
        [this](TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column, TGridDrawState State) {
            if (Column && Column->FieldName() == u"VSeleccionado")
                DibujarMarcaSeleccion(
                    DBGrid1, Rect,
                    ListaPedidoSeleccionado.contains(Pedido->FieldByName(QStringLiteral("NumeroPedido"))->AsString()));
            else
                DBGridDrawColumnCellStandard(Sender, Rect, DataCol, Column, State);
        });
    // A line's mark, unlike an order's, is read from its row.
    DBGrid2->SetOnDrawColumnCell(
        [this](TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column, TGridDrawState State) {
            if (Column && Column->FieldName() == u"VSeleccionado")
                DibujarMarcaSeleccion(DBGrid2, Rect,
                                      LTemporal->FieldByName(QStringLiteral("VSeleccionado"))->AsString() == u"SI");
            else
                DBGridDrawColumnCellStandard(Sender, Rect, DataCol, Column, State);
        });
    SetOnShow([this](TComponent *Sender) { FormShow(Sender); });
    // Closing hides the form and does not destroy it, so the chosen rows are still there when
    // Elegidas reads them.
    SetOnClose([](TComponent *, TCloseAction &Action) { Action = TCloseAction::caHide; });

    ServiciosFormularios().ConfigurarForm(*this, {});
    AperturaTablaTemporalProcesoOK(*Pedido, EstructuraPedidos, SesionAplicacion.CodigoUsuario);
    AperturaTablaTemporalProcesoOK(*LTemporal, EstructuraLineas, SesionAplicacion.CodigoUsuario);
    // Keeps the lines in order and line sequence, both on screen and in the list Elegidas returns.
    LTemporal->SetIndexFieldNames(QStringLiteral("NumeroPedido;Linea"));
}

TfCCOMIPED::~TfCCOMIPED()
{
    CerrarTablasSeleccion({LTemporal, Pedido});
}

// Gives -1 when the box does not hold a whole number, which the validation treats as an unknown
// supplier.
int TfCCOMIPED::proveedor() const
{
    bool numero = false;
    const int codigo = EditCodigoProveedor->Text().trimmed().toInt(&numero);
    return numero ? codigo : -1;
}

// Runs the dialog from clean tables; showing it loads the rows through FormShow. When accepted,
// the rows stay in LTemporal for Elegidas, otherwise they are emptied.
void TfCCOMIPED::ImportacionPedidos()
{
    // Lowered before anything is loaded, because the filter would hide unmarked lines if an
    // earlier acceptance were still in force.
    aceptada_ = false;
    vaciar();
    const TModalResult resultado = ShowModal();
    // An edit still open when the dialog closes is dropped, so what remains are posted rows.
    if (LTemporal->State() != TDataSetState::dsBrowse)
        LTemporal->Cancel();
    if (resultado == mrOk) {
        aceptada_ = true;
        // Switched off and on again so that the filter is evaluated anew, now with aceptada_
        // raised.
        LTemporal->SetFiltered(false);
        LTemporal->SetFiltered(true);
        LTemporal->First();
    } else {
        VaciarTabla(*LTemporal);
    }
    ListaPedidoSeleccionado.clear();
}

// Walks the filtered table and so moves its cursor to the end. Without an accepted dialog the list
// is empty.
QList<TLineaPedidoImportada> TfCCOMIPED::Elegidas() const
{
    QList<TLineaPedidoImportada> elegidas;
    if (!aceptada_)
        return elegidas;
    for (LTemporal->First(); !LTemporal->Eof(); LTemporal->Next()) {
        const QDateTime caducidad = LTemporal->FieldByName(QStringLiteral("FechaCaducidad"))->AsDateTime();
        // A null expiry date is passed on as an invalid QDateTime, so the receiver can tell that
        // there is none.
        elegidas.append({LTemporal->FieldByName(QStringLiteral("NumeroPedido"))->AsInteger(),
                         LTemporal->FieldByName(QStringLiteral("Linea"))->AsInteger(),
                         LTemporal->FieldByName(QStringLiteral("Cantidad"))->AsBCD(),
                         LTemporal->FieldByName(QStringLiteral("Estado"))->AsString().trimmed(),
                         LTemporal->FieldByName(QStringLiteral("NumeroLote"))->AsString().trimmed(),
                         LTemporal->FieldByName(QStringLiteral("FechaCaducidad"))->IsNull() ? QDateTime() : caducidad});
    }
    return elegidas;
}

// Restores the last supplier and mode. The code has to be in its box before the lists are loaded,
// because the queries take the supplier from there.
void TfCCOMIPED::FormShow(TComponent *)
{
    ServiciosFormularios().ConfigurarAspecto(*this);
    if (ProveedorImportacionPedidos == 0)
        ProveedorImportacionPedidos =
            bd::Valor(QStringLiteral("SELECT TOP 1 Codigo FROM PROVEEDR ORDER BY Codigo")).toInt();
    EditCodigoProveedor->SetText(QString::number(ProveedorImportacionPedidos));
    EditNombreProveedor->SetText(
        bd::Valor(QStringLiteral("SELECT Nombre FROM PROVEEDR WHERE Codigo = ?"), {ProveedorImportacionPedidos})
            .toString());
    // The button is pressed before its handler is called, since the handler reads Down() to know
    // the mode. In article mode this means that the dialog opens by asking for the article.
    if (ModalidadImportacionPedidos == ModoArticuloCantidad) {
        pbConmutar->SetDown(true);
        pbConmutarClick(pbConmutar);
    } else {
        CargarPedidos();
    }
}

void TfCCOMIPED::EditCodigoProveedorExit(TComponent *)
{
    // Leaving the box for the Cancel button skips the check, so the dialog can be abandoned with a
    // wrong code in it.
    if (QApplication::focusWidget() == pbCancelar)
        return;
    const QString nombre =
        bd::Valor(QStringLiteral("SELECT Nombre FROM PROVEEDR WHERE Codigo = ?"), {proveedor()}).toString();
    // Existence is checked by counting, because an existing supplier with a blank name would give
    // the same empty text as a missing one.
    if (proveedor() < 0 ||
        bd::Valor(QStringLiteral("SELECT COUNT(*) FROM PROVEEDR WHERE Codigo = ?"), {proveedor()}).toInt() == 0) {
        MensajeAviso(QStringLiteral("¡No existe el proveedor!"));
        EditCodigoProveedor->setFocus();
        return;
    }
    // Remembered only after the check, so an unknown code does not become the one proposed next
    // time.
    ProveedorImportacionPedidos = proveedor();
    EditNombreProveedor->SetText(nombre);
    // In article mode the lists are not reloaded here; the new supplier is used by the next
    // article search.
    if (!pbConmutar->Down())
        CargarPedidos();
}

// An open edit is cancelled and the filter removed before emptying, so that hidden rows are not
// left out of view. The order marks go with the rows, since they are kept by order number outside
// the table.
void TfCCOMIPED::vaciar()
{
    if (LTemporal->State() != TDataSetState::dsBrowse)
        LTemporal->Cancel();
    LTemporal->SetFiltered(false);
    VaciarTabla(*LTemporal);
    VaciarTabla(*Pedido);
    ListaPedidoSeleccionado.clear();
}

// Adds one order line, and its order the first time that order appears. Callers must have raised
// cargando_, or the insertion is aborted. Pendiente is used for marked lines only, which is why
// CargarPedidos can pass 0.
void TfCCOMIPED::anadirLinea(const QVariantMap &Linea, const Decimal &Pendiente, const Decimal &Cantidad, bool Marcada)
{
    const int pedido = Linea.value(QStringLiteral("NumeroPedido")).toInt();
    if (!Pedido->FindKey({pedido})) {
        const QVariantMap cabecera = bd::Fila(
            QStringLiteral("SELECT NumeroPedido, Fecha, NuestroPedido, Estado, CodigoProveedor FROM PEDIDOC WHERE "
                           "NumeroPedido = ?"),
            {pedido});
        // The column names of the query are the field names of the temporary table, so one loop
        // copies them.
        Pedido->Append();
        for (auto it = cabecera.cbegin(); it != cabecera.cend(); ++it)
            Pedido->FieldByName(it.key())->SetValue(it.value());
        Pedido->FieldByName(QStringLiteral("VSeleccionado"))->SetAsString(QStringLiteral("NO"));
        Pedido->Post();
    }
    try {
        LTemporal->Append();
        for (const char *campo : {"NumeroPedido", "Linea", "CodigoArticulo", "Descripcion", "FechaEntrega", "Precio"})
            LTemporal->FieldByName(QString::fromLatin1(campo))->SetValue(Linea.value(QString::fromLatin1(campo)));
        const QString articulo = Linea.value(QStringLiteral("CodigoArticulo")).toString();
        // When the article is a reference to a production order, the component's code is looked up
        // by the order number and sequence it contains and shown beside it.
        if (EsReferenciaOF(articulo))
            LTemporal->FieldByName(QStringLiteral("CodigoArticulo2"))
                ->SetValue(bd::Valor(QStringLiteral("SELECT CodigoComponente FROM OORDEN WHERE NumeroOrden = ? AND "
                                                    "NumeroSecuencia = ?"),
                                     {ParteReferenciaDocumento(QStringLiteral("OF"), articulo).toInt(),
                                      ParteReferenciaDocumento(QStringLiteral("SEC"), articulo).toInt()},
                                     bd::SiHayTabla()));
        LTemporal->FieldByName(QStringLiteral("VSeleccionado"))
            ->SetAsString(Marcada ? QStringLiteral("SI") : QStringLiteral("NO"));
        LTemporal->FieldByName(QStringLiteral("Cantidad"))->SetAsBCD(Cantidad);
        // A marked line takes the state that its quantity leads to; an unmarked one stays
        // "Pendiente".
        LTemporal->FieldByName(QStringLiteral("Estado"))
            ->SetAsString(Marcada ? ee::EstadoTrasRecepcion(Pendiente, Cantidad) : QStringLiteral("Pendiente"));
        if (MDAlmacen)
            LTemporal->FieldByName(QStringLiteral("CantidadRecibida"))
                ->SetAsBCD(MDAlmacen->CantidadRecibidaPedido(pedido, Linea.value(QStringLiteral("Linea")).toInt()));
        LTemporal->Post();
    } catch (const std::exception &) {
        // A row that cannot be stored is left out; the others go on.
        LTemporal->Cancel();
    }
}

// Lists the supplier's pending lines from orders that are pending themselves, unmarked and with
// the whole pending quantity proposed.
void TfCCOMIPED::CargarPedidos()
{
    vaciar();
    // Covers the loading alone; once it is lowered again the grid cannot add rows.
    cargando_ = true;
    for (const QVariantMap &linea :
         bd::Filas(QStringLiteral("SELECT L.NumeroPedido, L.Linea, L.CodigoArticulo, L.Descripcion, L.FechaEntrega, "
                                  "L.Precio FROM LPEDIDOC L JOIN PEDIDOC P ON P.NumeroPedido = L.NumeroPedido WHERE "
                                  "P.Estado = 'Pendiente' AND P.CodigoProveedor = ? AND L.Estado = 'Pendiente' "
                                  "ORDER BY L.NumeroPedido, L.Linea"),
                   {proveedor()}))
        anadirLinea(linea, Decimal(),
                    PendienteLineaPedido(linea.value(QStringLiteral("NumeroPedido")).toInt(),
                                         linea.value(QStringLiteral("Linea")).toInt()),
                    false);
    cargando_ = false;
    Pedido->First();
    LTemporal->First();
}

// Marks or unmarks the current row. Unmarking puts the state back to "Pendiente" but leaves the
// quantity, so marking again works out the state from the quantity in the row. If the row cannot
// be stored, the change is dropped.
void TfCCOMIPED::marcarLinea(bool Marcada)
{
    try {
        LTemporal->Edit();
        LTemporal->FieldByName(QStringLiteral("VSeleccionado"))
            ->SetAsString(Marcada ? QStringLiteral("SI") : QStringLiteral("NO"));
        LTemporal->FieldByName(QStringLiteral("Estado"))
            ->SetAsString(
                Marcada ? ee::EstadoTrasRecepcion(
                              PendienteLineaPedido(LTemporal->FieldByName(QStringLiteral("NumeroPedido"))->AsInteger(),
                                                   LTemporal->FieldByName(QStringLiteral("Linea"))->AsInteger()),
                              LTemporal->FieldByName(QStringLiteral("Cantidad"))->AsBCD())
                        : QStringLiteral("Pendiente"));
        LTemporal->Post();
    } catch (const std::exception &) {
        LTemporal->Cancel();
    }
}

// Toggles an order together with its lines. The order counts as marked when its number is in
// ListaPedidoSeleccionado.
void TfCCOMIPED::DBGrid1DblClick(TComponent *)
{
    if (Pedido->IsEmpty())
        return;
    const QString pedido = Pedido->FieldByName(QStringLiteral("NumeroPedido"))->AsString();
    const bool marcar = !ListaPedidoSeleccionado.contains(pedido);
    if (marcar)
        ListaPedidoSeleccionado << pedido;
    else
        ListaPedidoSeleccionado.removeAll(pedido);
    // Lines that already have the wanted mark are skipped, so a state picked by hand on one of
    // them is not worked out again.
    for (LTemporal->First(); !LTemporal->Eof(); LTemporal->Next())
        if (LTemporal->FieldByName(QStringLiteral("NumeroPedido"))->AsString() == pedido &&
            (LTemporal->FieldByName(QStringLiteral("VSeleccionado"))->AsString() == u"SI") != marcar)
            marcarLinea(marcar);
    LTemporal->First();
    // The mark is not part of the order's row, so the grid has to be asked to repaint.
    DBGrid1->update();
}

// Toggles one line and leaves the order's mark as it is; Elegidas goes by the lines' marks.
void TfCCOMIPED::DBGrid2DblClick(TComponent *)
{
    if (!LTemporal->IsEmpty())
        marcarLinea(LTemporal->FieldByName(QStringLiteral("VSeleccionado"))->AsString() != u"SI");
}

// Both lists are emptied on a change of mode. Supplier mode reloads them at once, while article
// mode goes straight on to ask for an article.
void TfCCOMIPED::pbConmutarClick(TComponent *)
{
    vaciar();
    pbSeleccionar2_PorArticuloCantidad->SetEnabled(pbConmutar->Down());
    if (!pbConmutar->Down()) {
        ModalidadImportacionPedidos = QStringLiteral("Proveedor");
        CargarPedidos();
        return;
    }
    pbSeleccionar2_PorArticuloCantidadClick(pbSeleccionar2_PorArticuloCantidad);
    // The mode is remembered even if the user gives no article, and the next opening then asks for
    // one again.
    ModalidadImportacionPedidos = ModoArticuloCantidad;
}

// Asks for an article and a quantity, then spreads the quantity over the supplier's pending lines
// of that article and lists those with a share, already marked. An empty article or a zero
// quantity ends it with the lists untouched.
void TfCCOMIPED::pbSeleccionar2_PorArticuloCantidadClick(TComponent *)
{
    if (!pbConmutar->Down())
        return;
    QString articulo;
    MensajePedirTexto(QStringLiteral("Introduzca el Código de Artículo:"), articulo);
    articulo = articulo.trimmed();
    if (articulo.isEmpty())
        return;
    // Only codes without a prefix are looked up in ARTICULO; prefixed references go on to the
    // search of the order lines unchecked.
    if (EsCodigoSinPrefijo(articulo) &&
        bd::Valor(QStringLiteral("SELECT COUNT(*) FROM ARTICULO WHERE Codigo = ?"), {articulo}).toInt() == 0) {
        MensajeAviso(QStringLiteral("¡No existe el Artículo!"));
        return;
    }
    QString texto;
    MensajePedirTexto(QStringLiteral("Introduzca la Cantidad a Recepcionar:"), texto);
    Decimal cantidad;
    try {
        cantidad = TextoADecimal(texto).value_or(Decimal());
    } catch (const std::exception &) {
        // Text that cannot be read as a number counts as 0 and ends the search just below.
        cantidad = Decimal();
    }
    if (cantidad.IsZero())
        return;
    const QList<QVariantMap> lineas =
        bd::Filas(QStringLiteral("SELECT L.NumeroPedido, L.Linea, L.CodigoArticulo, L.Descripcion, L.FechaEntrega, "
                                 "L.Precio FROM LPEDIDOC L WHERE L.CodigoArticulo = ? AND L.Estado = 'Pendiente' AND "
                                 "L.CodigoProveedor = ? ORDER BY L.CodigoArticulo, L.Estado, L.NumeroPedido, L.Linea"),
                  {articulo, proveedor()});
    // Runs parallel to lineas: entry i is what line i has pending, and the share-out below depends
    // on that.
    QList<Decimal> pendientes;
    Decimal total;
    for (const QVariantMap &l : lineas) {
        pendientes << PendienteLineaPedido(l.value(QStringLiteral("NumeroPedido")).toInt(),
                                           l.value(QStringLiteral("Linea")).toInt());
        // A line with a negative pending quantity adds nothing instead of reducing the total: 10,
        // -2 and 5 make 15, not 13.
        total += std::max(pendientes.last(), Decimal());
    }
    // With 15 pending, a quantity of 20 needs confirmation and 15 does not. Refusing keeps the
    // rows listed so far, since they are emptied only after this.
    if (cantidad > total &&
        !Confirmado(QStringLiteral("La cantidad a recepcionar del proveedor es mayor que la pendiente (") +
                    total.ToString() + QStringLiteral("). ¿Desea continuar en cualquier caso?")))
        return;
    vaciar();
    const QList<Decimal> reparto = ee::RepartirCantidad(cantidad, pendientes);
    cargando_ = true;
    // The share-out is read by the same index as the lines, and those that receive nothing are not
    // listed.
    for (qsizetype i = 0; i < lineas.size(); ++i)
        if (reparto[i].Sign() > 0) {
            anadirLinea(lineas[i], pendientes[i], reparto[i], true);
            // The order is marked too, once however many of its lines are listed, so the next
            // double click on it unmarks them.
            const QString pedido = lineas[i].value(QStringLiteral("NumeroPedido")).toString();
            if (!ListaPedidoSeleccionado.contains(pedido))
                ListaPedidoSeleccionado << pedido;
        }
    cargando_ = false;
    Pedido->First();
    LTemporal->First();
}

} // namespace qvn
