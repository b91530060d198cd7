/*
 * Builds and runs the entry form for purchase orders, with the header in Table1 and the lines in
 * Table2. The constructor creates the controls, the rules object and the event handlers;
 * FormCreatePedidoC then opens the form and adapts the line columns to the settings. The table
 * events mostly ask reglas_ to check or complete a record and afterwards refresh the tables and
 * totals. Three pieces of state link separate events: MotivoGrabacion marks a save made for the
 * header, estadoLinea_ carries a line's state across its post, and eliminandoCabecera_ quiets the
 * line events while a whole order is deleted.
 */
#include "Ccompedi.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/DibujoEstandar.h>
#include <genew/forms/MarcoFormularios.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <orders/MDCommonComercial.h>
#include <platform/base/Exception.h>
#include <platform/data/Field.h>
#include <platform/rtl/Formatting.h>
#include <platform/ui/Canvas.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>
#include <purchasing/MDCompras.h>
#include <warehouse/MDAlmacen.h>

namespace qvn {

namespace {

const char *const CifraCompra = "#,###.##";

// PendienteRecibirLinea is the one column not stored in LPEDIDOC. It is declared again at the end
// with its type, and Table2CalcFields works out its value.
TDeclaracionLineas DeclaracionLineasPedidoC()
{
    return {
        QStringLiteral("LPEDIDOC"),
        QStringLiteral("NumeroPedido"),
        {
            {"CodigoArticulo", "Artículo", 125, {}},
            {"Version", "Versión", 0, {}},
            {"Descripcion", "Descripción", 255, {}},
            {"DescripcionAmpliada", "...", 16, {}},
            {"Cantidad", "Cantidad", 0, {}},
            {"Cantidad2", "Cantidad (2)", 0, {}},
            {"PendienteRecibirLinea", "Pdte.Recibir", 0, {}},
            {"FechaEntrega", "F. Entrega", 70, {}},
            {"Precio", "Precio", 0, {}},
            {"Dto1", "%Dto1", 0, {}},
            {"Dto2", "%Dto2", 0, {}},
            {"Dto3", "%Dto3", 0, {}},
            {"Importe", "Importe", 0, {}},
            {"PorcentajeIVA", "%IVA", 32, {}},
            {"PorcentajeRgo", "%Rgo", 0, {}},
            {"Estado", "Estado", 0, {EstadoPrevisto, EstadoPendiente, EstadoTerminado, EstadoAnulado}},
            {"Destino", "Destino", 0, {}},
            {"DestinoContable", "Destino Contable", 0, {}},
            {"DestinoContable2", "Destino Contable 2", 0, {}},
            {"NumeroOferta", "N. Oferta", 0, {}},
            {"LineaOferta", "L. Oferta", 0, {}},
        },
        {{QStringLiteral("PendienteRecibirLinea"), TFieldType::ftFloat}},
    };
}

} // namespace

// Some names here are relied on elsewhere: CrearCabecera looks up the label of NumeroPedido, and
// CrearStocks fills PagStocks, which is declared without columns.
TDeclaracionMaestro DeclaracionPedidosCompra()
{
    return TMaestro("fCCOMPEDI", "PEDIDOC", "Introducción de Pedidos a Proveedor")
        .Tamano(940, 640)
        .BarraAcciones("Panel3")
        .Clave("NumeroPedido")
        .RangoClave(1, 999999999)
        .Columna("NumeroPedido", "Nº Pedido")
        .Pagina("PagDescuentos", "Descuentos")
        .Columna("DtoComercial", "Dto. Comercial", {.Formato = CifraCompra})
        .Columna("DtoEspecial", "Dto. Especial", {.Formato = CifraCompra})
        .Columna("DtoPPago", "Dto. P.Pago", {.Formato = CifraCompra})
        .Columna("RgoFinanciacion", "Rgo. Financiación", {.Formato = CifraCompra})
        .Columna("ImporteAnticipo", "Anticipo", {.Formato = CifraCompra})
        .Pagina("PagMoneda", "Moneda")
        .Columna("CodigoMoneda", "Moneda")
        .Columna("Cambio", "Cambio", {.Formato = CifraCompra})
        .Pagina("PagTransporte", "Transporte")
        .Columna("CodigoTransporte", "Transportista")
        .Columna("TipoPortes", "Tipo Portes",
                 {.Valores = {QStringLiteral("Debidos"), QStringLiteral("Pagados"), QStringLiteral("En Factura")}})
        .Columna("Incoterms", "Incoterms",
                 {.Valores = {QStringLiteral("FOB Ciudad"), QStringLiteral("CIF"), QStringLiteral("EX WORK"),
                              QStringLiteral("CFR"), QStringLiteral("FRANCO FABRICA"), QStringLiteral("CIF Ciudad")}})
        .Pagina("PagObservaciones", "Observaciones")
        .Columna("Observaciones", "Observaciones", {.Alto = 60})
        .Pagina("PagStocks", "Stocks");
}

const TMetaClass &TfCCOMPEDI::StaticMetaClass()
{
    static const TMetaClass meta(QStringLiteral("TfCCOMPEDI"), &TFormDocumento::StaticMetaClass());
    return meta;
}

// The rules and the stock sheet are created before the form is opened, because the event handlers
// use both without testing for null. CrearCabecera sets the supplier edit that ComprobarRegistro
// later focuses.
TfCCOMPEDI::TfCCOMPEDI(TComponent *AOwner, TDeclaracionMaestro Declaracion)
    : TFormDocumento(AOwner, std::move(Declaracion), DeclaracionLineasPedidoC())
{
    CrearCabecera();
    EditSubtotal = Total("Subtotal", "Subtotal", 10);
    EditBaseImponible = Total("BaseImponible", "B.Imponible", 226);
    EditImpuestos = Total("Impuestos", "Impuestos", 442);
    EditTotalPedido = Total("TotalPedido", "Total Pedido", 658);
    reglas_ = CrearReglas<TReglasPedidoCompra>();
    CrearStocks();
    Table1->SetOnNewRecord([this](TDataSet *DataSet) { Table1NewRecordPedidoC(DataSet); });
    Table1->SetBeforeEdit([this](TDataSet *DataSet) { Table1BeforeEditPedidoC(DataSet); });
    Table1->SetAfterPost([this](TDataSet *DataSet) { Table1AfterPostPedidoC(DataSet); });
    SetOnCreate([this](TComponent *Sender) { FormCreatePedidoC(Sender); });
}

TfCCOMPEDI::~TfCCOMPEDI() = default;

void TfCCOMPEDI::CrearCabecera()
{
    PanelCabecera->SetHeight(126);
    // The name is "Label" plus the key field, so another key column in the declaration has to be
    // followed here.
    LabelClave = dynamic_cast<TLabel *>(FindComponent(QStringLiteral("LabelNumeroPedido")));
    LabelClave->SetBounds(10, 9, 80, 17);
    TituloClave = TituloClaveNuevo = QStringLiteral("Nº Pedido");
    EditCodigo->SetBounds(92, 6, 90, 23);
    EditCabecera("Fecha", "Fecha", 196, 6, 44, 90);
    EditCodigoProveedor = EditCabecera("CodigoProveedor", "Proveedor", 336, 6, 76, 70);
    // The document window brings a header's defaults when its customer edit is left: here the supplier's.
    EditCodigoCliente = EditCodigoProveedor;
    EditCodigoProveedor->SetOnExit([this](TComponent *Sender) { EditCodigoClienteExit(Sender); });
    EditCabecera("CodigoFPago", "F.Pago", 492, 6, 50, 40);
    EditCabecera("TipoPedido", "Tipo", 596, 6, 36, 90);
    EditCabecera("Revision", "Revisión", 10, 36, 60, 60);
    EditSuPedido = EditCabecera("NuestroPedido", "N.Pedido Confirmado", 140, 36, 150, 130);
    EditCabecera("CodigoDireccionRecepcion", "Dir. Recepción", 432, 36, 100, 60);
    Etiqueta(PanelCabecera, QStringLiteral("Estado"), TBounds{604, 39, 50, 17}, QStringLiteral("Estado"));
    // The state is a sunken label and not an edit, so it cannot be typed over. MostrarTotales
    // fills it in.
    EditEstado = Add<TLabel>(PanelCabecera, QStringLiteral("EditEstado"), TBounds{656, 36, 120, 23}, [](TLabel &l) {
        l.setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l.setMinimumSize(120, 23);
    });
    EditsNombreDireccion();
    EditCabecera("Pais", "País", 648, 96, 34, 130);
}

// Adds two read-only boxes after those of the shared stock sheet. The loop stores each new edit
// through the address of its member, and each step of 128 is the box's 120 plus a gap of 8.
void TfCCOMPEDI::CrearStocks()
{
    TTabSheet *stocks = Pagina(QStringLiteral("PagStocks"));
    hojaStocks_ = std::make_unique<THojaStocks>(*this, stocks);
    int x = hojaStocks_->Siguiente();
    for (auto [edit, nombre, titulo] :
         {std::tuple{&EditCantidadRecibida, "CantidadRecibida", "Recibida"},
          std::tuple{&EditReservadoFabricacion, "ReservadoFabricacion", "Res.Fabricación"}}) {
        Add<TLabel>(stocks, QStringLiteral("Label") + QString::fromLatin1(nombre), TBounds{x, 8, 120, 16},
                    [titulo](TLabel &l) { l.SetCaption(QString::fromUtf8(titulo)); });
        *edit = Add<TEdit>(stocks, QStringLiteral("Edit") + QString::fromLatin1(nombre), TBounds{x, 26, 120, 23},
                           [](TEdit &e) {
                               e.SetReadOnly(true);
                               e.setAlignment(Qt::AlignRight);
                           });
        x += 128;
    }
    // Both events are needed: one follows the selected line, the other catches up when the page is
    // opened, since nothing is looked up while it is hidden.
    Table2->SetAfterScroll([this](TDataSet *) { MostrarStocksArticulo(); });
    PageControl1->SetOnChange([this](TComponent *) { MostrarStocksArticulo(); });
}

void TfCCOMPEDI::MostrarStocksArticulo()
{
    // Stocks are only asked for while their page is showing, which keeps scrolling through lines
    // light. An empty line table still counts if it is being edited, because the first line of an
    // order is not in the table until it is posted.
    const bool visible = PageControl1->ActivePage() == Pagina(QStringLiteral("PagStocks")) && Table2->Active() &&
                         !(Table2->IsEmpty() && !Editando(Table2));
    const QString articulo = visible ? Table2->FieldByName(QStringLiteral("CodigoArticulo"))->AsString() : QString();
    // Called with an empty article too, so the shared sheet does not keep showing the previous
    // one.
    hojaStocks_->Mostrar(articulo);
    if (articulo.isEmpty() || !MDAlmacen) {
        EditCantidadRecibida->SetText(QString());
        EditReservadoFabricacion->SetText(QString());
        return;
    }
    // The received quantity belongs to this line of this order, whereas the reservation below is
    // asked for by article alone.
    EditCantidadRecibida->SetText(
        DisplayFloat(SesionAplicacion.PlantillasNumericas[1],
                     MDAlmacen->CantidadRecibidaPedido(CampoClave()->AsInteger(),
                                                       Table2->FieldByName(QStringLiteral("Linea"))->AsInteger())) +
        u' ');
    EditReservadoFabricacion->SetText(
        MDAlmacen->TextoCantidad(articulo, MDAlmacen->ReservadoFabricacion(articulo), QStringLiteral("Medida")));
}

// The parameters are reread on each call, so a change to the setting takes effect without
// reopening the form. Without the purchasing module the answer is no.
bool TfCCOMPEDI::Series() const
{
    if (!MDCompras)
        return false;
    TModuloDatos::RefrescarTabla(MDCompras->Parametros);
    return MDCompras->Parametro(QStringLiteral("SeriesPedidosC")) == u"SI";
}

void TfCCOMPEDI::FormCreatePedidoC(TComponent *Sender)
{
    if (MDAlmacen)
        TModuloDatos::RefrescarTabla(MDAlmacen->Parametros);
    FormCreate(Sender);
    // If the header table did not open, the rest is skipped, since it works on the fields of the
    // line table.
    if (!Table1->Active())
        return;
    const bool alternativa =
        ModuloDatos && ModuloDatos->CampoParamGenerales(QStringLiteral("CantidadUdAltCompra")).trimmed() == u"SI";
    // The function answers true for the columns this installation does not use: Version without
    // version control, and Cantidad2 when purchases have no alternative unit.
    PrepararDocumento([alternativa](const QString &Campo) {
        return (Campo == u"Version" && (!MDAlmacen || !MDAlmacen->ControlVersion())) ||
               (Campo == u"Cantidad2" && !alternativa);
    });
    // Looked up with FindField because the column may be absent. Each change is noted by field
    // name for the rules, until NuevaLinea or a cancel clears the list.
    if (TField *f = Table2->FindField(QStringLiteral("Cantidad2")))
        f->SetOnChange([this](TField *F) { reglas_->CamposModificados << F->FieldName(); });
    // The link to an offer can be seen in the grid but not typed.
    for (const char *campo : {"NumeroOferta", "LineaOferta"})
        Table2->FieldByName(QString::fromLatin1(campo))->SetReadOnly(true);
}

// ---- the header ----

void TfCCOMPEDI::Table1NewRecordPedidoC(TDataSet *DataSet)
{
    // The order counts: the standard defaults come first, then those of the rules, and with series
    // the number is cleared last so that no proposed one survives.
    Table1NewRecord(DataSet);
    reglas_->NuevaCabecera();
    if (Series())
        CampoClave()->Clear();
}

void TfCCOMPEDI::Table1BeforeEditPedidoC(TDataSet *)
{
    // Abort stops the edit without an error message, and the header stays as it was.
    if (!reglas_->ConfirmaPedidoTerminado(
            QStringLiteral("El pedido ha sido recepcionado. ¿Desea continuar en cualquier caso?")))
        Abort();
    // Taken before the first change, so the rules still have the old values when the record is
    // saved.
    reglas_->DatosAnteriores = ModuloDatos->GuardaValoresAnterioresRegistro(Table1);
}

void TfCCOMPEDI::ComprobarRegistro()
{
    if (!reglas_->ValidacionCabecera(true)) {
        // The cursor goes to the supplier only when the order has a number and the supplier is
        // what is missing. The save is aborted in either case.
        if (CampoClave()->AsInteger() != 0 && Table1->FieldByName(QStringLiteral("CodigoProveedor"))->AsInteger() == 0)
            EditCodigoProveedor->SetFocus();
        Abort();
    }
}

void TfCCOMPEDI::Table1AfterPostPedidoC(TDataSet *DataSet)
{
    // Calls the handler of TFormMaestro by name, so one defined in TFormDocumento would not run.
    TFormMaestro::Table1AfterPost(DataSet);
    // The lines carry the header's supplier and date: one statement, with no line checks and no state.
    reglas_->MotivoGrabacion = QStringLiteral("ModificacionCabecera");
    // The header is already posted at this point, so a failure here only brings a warning: the
    // header keeps its new values and the lines their old ones.
    try {
        bd::Ejecutar(QStringLiteral("UPDATE LPEDIDOC SET CodigoProveedor = ?, Fecha = ? WHERE NumeroPedido = ?"),
                     {Table1->FieldByName(QStringLiteral("CodigoProveedor"))->Value(),
                      Table1->FieldByName(QStringLiteral("Fecha"))->Value(), CampoClave()->Value()});
    } catch (const std::exception &) {
        MensajeAviso(QStringLiteral("¡Los datos de cabecera no han sido reasignados!"));
    }
    // Cleared after the try, and so after a failure as well. Left set, it would make
    // Table2BeforePost skip the checks of every later line.
    reglas_->MotivoGrabacion.clear();
    // The statement went straight to the database, so Table2 has to be reread to show the new
    // supplier and date.
    TModuloDatos::RefrescarTabla(Table2);
    MostrarTotales();
}

void TfCCOMPEDI::EliminarDocumentoClick(TComponent *)
{
    if (Editando(Table1) || Editando(Table2) || Table1->IsEmpty() || !EliminacionConfirmada())
        return;
    // The question is left out during a multiple deletion, which would otherwise stop at each
    // received order.
    if (!(ModuloDatos && ModuloDatos->EsEliminacionMultiple) &&
        !reglas_->ConfirmaPedidoTerminado(
            QStringLiteral("El pedido está recepcionado. ¿Desea continuar en cualquier caso?")))
        return;
    // Read before deleting, because it is needed both for the error text and for finding the order
    // again if the deletion fails.
    const QString numero = CampoClave()->AsString();
    bool eliminado = false;
    {
        // While this is set, Table2AfterDelete returns at once, so the rules and totals are not
        // run again for each line that goes.
        eliminandoCabecera_ = true;
        eliminado = EliminarDocumentoYLineas(QStringLiteral("¡Se ha producido un error eliminando el registro: ") +
                                                 numero + u'!',
                                             [this] { ModuloDatos->EliminarRegistrosAsociados(Table1); });
        eliminandoCabecera_ = false;
    }
    // After a failure both tables are reread and the cursor is put back on the same order, so the
    // form shows what the database really holds.
    if (!eliminado) {
        TModuloDatos::RefrescarTabla(Table1);
        Table1->FindKey({numero});
        TModuloDatos::RefrescarTabla(Table2);
    }
    MostrarTotales();
}

void TfCCOMPEDI::MostrarTotales()
{
    // A header still being inserted has no saved lines to add up, so the labels are blanked and do
    // not keep the previous order's figures.
    if (!MDCompras || !Table1->Active() || Table1->IsEmpty() || Table1->State() == TDataSetState::dsInsert) {
        for (TLabel *l : {EditEstado, EditSubtotal, EditBaseImponible, EditImpuestos, EditTotalPedido})
            l->SetCaption(QString());
        return;
    }
    EditEstado->SetCaption(Table1->FieldByName(QStringLiteral("Estado"))->AsString());
    TTotalesPedidoC totales;
    // The sums are worked out from the order number alone, so callers post and refresh first. The
    // option asks for cancelled lines to be left out.
    MDCompras->CalculaTotalesPedido(CampoClave()->AsInteger(), QStringLiteral("ExcluirAnulados"), totales);
    EditSubtotal->SetCaption(TextoImporte(totales.Subtotal));
    EditBaseImponible->SetCaption(TextoImporte(totales.BaseImponible));
    EditImpuestos->SetCaption(TextoImporte(totales.Impuestos));
    EditTotalPedido->SetCaption(TextoImporte(totales.TotalPedido));
}

// ---- the lines ----

void TfCCOMPEDI::Table2NewRecord(TDataSet *)
{
    // The menu item's caption serves as the mode switch, so changing that text means changing it
    // here. Duplicated values go in before the rules complete the line.
    if (Item(QStringLiteral("Agregar"))->Caption() == u"&Agregar con Duplicación" &&
        ServiciosMaestro().AgregarConDuplicacion)
        ServiciosMaestro().AgregarConDuplicacion(Table2, PosicionRegistroDuplicacion);
    reglas_->NuevaLinea();
    // Filling in defaults also fires the change events, so the list is emptied to leave only what
    // is changed from here on.
    reglas_->CamposModificados.clear();
}

void TfCCOMPEDI::Table2BeforeEdit(TDataSet *)
{
    if (!reglas_->ConfirmaLineaTerminada(
            QStringLiteral("La línea de pedido está completamente recepcionada. ¿Desea continuar en cualquier caso?")))
        Abort();
    reglas_->DatosAnteriores2 = ModuloDatos->GuardaValoresAnterioresRegistro(Table2);
}

void TfCCOMPEDI::Table2AfterCancel(TDataSet *)
{
    // Without this, changes of a cancelled line would count as changes of the next one edited.
    reglas_->CamposModificados.clear();
}

void TfCCOMPEDI::Table2BeforePost(TDataSet *DataSet)
{
    // Kept for Table2AfterPost, when the table has already left its insert or edit state and the
    // two can no longer be told apart.
    estadoLinea_ = Table2->State();
    if (reglas_->MotivoGrabacion == u"ModificacionCabecera")
        return;
    // Validation comes first, so the rules only prepare a line that will be accepted.
    if (!ValidacionLineaOK(true))
        Abort();
    reglas_->AntesDeGrabarLinea();
    DataSetBeforePostStandard(DataSet);
}

void TfCCOMPEDI::Table2AfterPost(TDataSet *DataSet)
{
    // Runs even when the save was made for the header; only the refresh and the totals below are
    // skipped then.
    reglas_->DespuesDeGrabarLinea(estadoLinea_ == TDataSetState::dsInsert);
    if (reglas_->MotivoGrabacion == u"ModificacionCabecera")
        return;
    DataSetAfterPostStandard(DataSet);
    // The header is reread before MostrarTotales, which takes the order's state from it.
    TModuloDatos::RefrescarTabla(Table1);
    MostrarTotales();
}

void TfCCOMPEDI::Table2BeforeDelete(TDataSet *DataSet)
{
    // A multiple deletion skips the question, and the rules are told so before they do their own
    // work on the line.
    const bool multiple = ModuloDatos && ModuloDatos->EsEliminacionMultiple;
    reglas_->EliminacionMultiple = multiple;
    if (!multiple && !reglas_->ConfirmaLineaTerminada(QStringLiteral(
                         "La línea de pedido ha sido recepcionada. ¿Desea continuar en cualquier caso?")))
        Abort();
    reglas_->AntesDeEliminarLinea();
    DataSetBeforeDeleteStandard(DataSet);
}

void TfCCOMPEDI::Table2AfterDelete(TDataSet *)
{
    // EliminarDocumentoClick refreshes once at the end, so nothing is needed for each line of an
    // order being deleted.
    if (eliminandoCabecera_)
        return;
    reglas_->DespuesDeEliminarLinea();
    TModuloDatos::RefrescarTabla(Table1);
    MostrarTotales();
}

void TfCCOMPEDI::Table2CalcFields(TDataSet *)
{
    TField *pendiente = Table2->FindField(QStringLiteral("PendienteRecibirLinea"));
    if (!pendiente || !MDAlmacen)
        return;
    const QString estado = Table2->FieldByName(QStringLiteral("Estado"))->AsString().trimmed();
    // Only planned and pending lines can still receive goods. Any other state shows zero without
    // asking the warehouse module.
    if (estado != EstadoPrevisto && estado != EstadoPendiente) {
        pendiente->SetValue(Decimal().ToVariant());
        return;
    }
    const QString articulo = Table2->FieldByName(QStringLiteral("CodigoArticulo"))->AsString();
    Decimal cantidad =
        MDAlmacen->CantidadPteRecibirPedido(Table2->FieldByName(QStringLiteral("NumeroPedido"))->AsInteger(),
                                            Table2->FieldByName(QStringLiteral("Linea"))->AsInteger());
    // In the unit of Cantidad2 where the article is bought in another.
    if (MDAlmacen->TieneUnidadAlternativa(articulo, QStringLiteral("Compra")))
        cantidad = MDAlmacen->ConvertirCantidad(cantidad, articulo, QStringLiteral("CompraAMedida"));
    pendiente->SetValue(cantidad.ToVariant());
}

// Colours a line by its state: planned green, finished red, cancelled grey. Another state turns
// blue when only part has arrived: with 10 ordered, 4 pending gives blue, while 10 or 0 pending
// keeps the grid's own colour.
void TfCCOMPEDI::DBGrid1DrawColumnCell(TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column,
                                       unsigned State)
{
    TCanvas &lienzo = DBGridLineas->Canvas();
    const QString estado = Table2->FieldByName(QStringLiteral("Estado"))->AsString().trimmed();
    QColor color;
    if (estado == EstadoPrevisto)
        color = QColor(0x00, 0x80, 0x00);
    else if (estado == EstadoTerminado)
        color = QColor(0xFF, 0x00, 0x00);
    else if (estado == EstadoAnulado)
        color = QColor(0x80, 0x80, 0x80);
    else if (const TField *p = Table2->FindField(QStringLiteral("PendienteRecibirLinea"))) {
        // Against the quantity in the unit the pending one is in, both to cents.
        const QString articulo = Table2->FieldByName(QStringLiteral("CodigoArticulo"))->AsString();
        // Uses the same test as Table2CalcFields. If the two differed, quantities in different
        // units would be compared and untouched lines would look partly received.
        const bool alternativa = MDAlmacen && MDAlmacen->TieneUnidadAlternativa(articulo, QStringLiteral("Compra"));
        // Two decimals on both sides keep a trace of the unit conversion from counting as a
        // difference: 3.333 pending against 3.33 ordered is equal.
        const Decimal pendiente = p->AsBCD().Rescaled(2);
        const Decimal pedida =
            Table2->FieldByName(alternativa ? QStringLiteral("Cantidad2") : QStringLiteral("Cantidad"))
                ->AsBCD()
                .Rescaled(2);
        if (!pendiente.IsZero() && pendiente != pedida)
            color = QColor(0x00, 0x00, 0xFF);
    }
    // An invalid colour means no rule applied, and the font is left alone. The colour has to be
    // set before the cell is drawn.
    if (color.isValid())
        lienzo.Font().SetColor(ColorMejorado(color));
    DBGridLineas->DefaultDrawColumnCell(Rect, DataCol, Column, State);
    DBGridDrawColumnCellStandard(Sender, Rect, DataCol, Column, State);
}

} // namespace qvn
