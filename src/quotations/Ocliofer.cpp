/*
 * Puts up the customer quotation window, with a header table, its line grid, the auxiliary route
 * tables and the totals, and reacts to what the user does to them. The constructor builds the
 * controls, creates the rules object and hooks the table events; column choice and route tables
 * wait for the form's create event. A saved header is copied down to its lines, while a saved line
 * passes validation, route changes, the write and the follow-up rules in that order, and both end
 * by showing the totals again. The handlers cooperate through shared state: the save reason held
 * by the rules, the unit of work kept open between a line's before-post and after-post, and the
 * line key remembered before a delete.
 */
#include "Ocliofer.h"

#include "Oclimodu.h"

#include <genew/core/Transacciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/DibujoEstandar.h>
#include <genew/forms/MarcoFormularios.h>
#include <genew/forms/PlantillasControles.h>
#include <genew/lists/Genevmem.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/base/Exception.h>
#include <platform/data/DatabaseError.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/ui/Application.h>
#include <platform/ui/Canvas.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>
#include <platform/ui/VirtualKeys.h>
#include <warehouse/EspecificacionLinea.h>
#include <warehouse/HojaStocks.h>
#include <warehouse/MDAlmacen.h>

namespace qvn {

namespace {

const QString NOferta = QStringLiteral("N.Oferta");
// Stored in reglas_->MotivoGrabacion while a header save or a whole deletion works on the lines.
// Table2BeforePost, Table2AfterPost and Table2AfterDelete compare against it and leave early, so
// the line handling does not run once per line on top of the header's own.
const QString ModificacionCabecera = QStringLiteral("ModificacionCabecera");

} // namespace

// The key starts at 1, which leaves 0 free to mean "no quotation" in the data module's rules.
TDeclaracionMaestro DeclaracionOfertas()
{
    return TMaestro("fOCLIOFER", "OFERTA", "Introducción de Ofertas a Clientes")
        .Tamano(960, 693)
        .BarraAcciones("PanelAcciones")
        .Clave("NumeroOferta")
        .RangoClave(1, 999999999)
        .Columna("NumeroOferta", "N.Oferta")
        .PaginasComerciales(
            {.Descuentos = {{"CodigoFPago", "F.Pago"}}, .Transporte = {{"PlazoEntrega", "Plazo Entrega"}}})
        .Pagina("PagObservaciones", "Observaciones")
        .Columna("Observaciones", "Observaciones", {.Alto = 60})
        .Pagina("PagStocks", "Stocks")
        .Pagina("PagMargenes", "Márgenes")
        .Columna(
            "DescripcionMargen", "Margen",
            {.Lookup = {
                 .Tabla = "MARGEN", .Resultado = "Descripcion", .Campo = "CodigoMargen", .Clave = "CodigoMargen"}});
}

// Handlers are registered under text names, and the two sides need not match: "Eliminar1Click"
// leads to EliminarDocumentoClick. Renaming a method leaves its text name alone, but changing the
// text breaks a lookup by that name. The table is built once, on the first call.
const TMetaClass &TfOCLIOFER::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfOCLIOFER"), &TFormDocumento::StaticMetaClass())
            .Method(QStringLiteral("Eliminar1Click"), &TfOCLIOFER::EliminarDocumentoClick)
            .Method(QStringLiteral("EditFechaOfertaEnter"), &TfOCLIOFER::EditFechaOfertaEnter)
            .Method(QStringLiteral("pbRechazar_DenegarLineasClick"), &TfOCLIOFER::pbRechazar_DenegarLineasClick)
            .Method(QStringLiteral("pbMaximizarClick"), &TfOCLIOFER::pbMaximizarClick);
    return meta;
}

TDeclaracionLineas DeclaracionLineasOferta()
{
    const QStringList tipos = {QStringLiteral("Tarifa"), QStringLiteral("Proveedor"), QStringLiteral("Ult.Compra"),
                               QStringLiteral("Medio"),  QStringLiteral("Costo"),     QStringLiteral("Standard")};
    // Resuelta is left out because it describes a whole quotation, not a line: a quotation whose
    // lines are just Aceptada and Denegada has none in Solicitada, Ofertada or Sustituida, and so
    // becomes Resuelta.
    const QStringList estados = {EstadoOferta::Solicitada, EstadoOferta::Ofertada, EstadoOferta::Aceptada,
                                 EstadoOferta::Denegada, EstadoOferta::Sustituida};
    // The closing list names the fields that are computed instead of stored; Table2CalcFields
    // fills TieneRutaAuxiliar, so a new entry there needs its value set in that handler too.
    return {QStringLiteral("LOFERTA"),
            QStringLiteral("NumeroOferta"),
            {
                {"CodigoArticulo", "Artículo", 110, {}},
                {"Version", "Versión", 0, {}},
                {"Descripcion", "Descripción", 220, {}},
                {"DescripcionAmpliada", "...", 16, {}},
                {"Cantidad", "Cantidad", 0, {}},
                {"FechaEntrega", "F. Entrega", 70, {}},
                {"TipoPrecio", "Tipo Precio", 72, tipos},
                {"CodigoMargen", "Margen", 0, {}},
                {"CodigoProveedor", "Proveedor", 0, {}},
                {"PrecioCosto", "Precio Costo", 0, {}},
                {"PorcentajeBeneficio", "% Beneficio", 0, {}},
                // Wide enough for the currency the titles take: "Precio (EUR)".
                {"Precio", "Precio", 84, {}},
                {"Dto1", "%Dto1", 0, {}},
                {"Dto2", "%Dto2", 0, {}},
                {"Dto3", "%Dto3", 0, {}},
                {"Importe", "Importe", 88, {}},
                {"Estado", "Estado", 72, estados},
                {"CodigoMotivoDenegacion", "Motivo Denegación", 0, {}},
                {"PorcentajeIVA", "%IVA", 32, {}},
                {"PorcentajeRgo", "%Rgo", 0, {}},
                {"TieneRutaAuxiliar", "RA", 24, {}},
            },
            {{QStringLiteral("TieneRutaAuxiliar"), TFieldType::ftString}}};
}

// Handlers hooked while the controls are built use reglas_, which is created after them. That
// works because they run on later user or table events, so nothing in the Crear steps may trigger
// one of them.
TfOCLIOFER::TfOCLIOFER(TComponent *AOwner, TDeclaracionMaestro Declaracion)
    : TFormDocumento(AOwner, std::move(Declaracion), DeclaracionLineasOferta())
{
    CrearCabecera();
    CrearLineas();
    CrearPanelRuta();
    CrearTotales();
    CrearPaginasPie();
    CrearBarraDocumento();
    reglas_ = CrearReglas<TReglasOferta>();

    Table1->SetAfterPost([this](TDataSet *DataSet) { Table1AfterPostOferta(DataSet); });
    // The general new-record handling runs first, so the values set after it are the ones that
    // stay.
    Table1->SetOnNewRecord([this](TDataSet *DataSet) {
        Table1NewRecord(DataSet);
        Table1->FieldByName(QStringLiteral("FechaOferta"))->SetAsDateTime(QDateTime(Clock::Today(), QTime(0, 0)));
        Table1->FieldByName(QStringLiteral("EstadoGlobal"))->SetAsString(EstadoOferta::Ofertada);
        Table1->FieldByName(QStringLiteral("NumeroOfertaOrigen"))->SetAsInteger(0);
        // Plain numbering skips the web block; a series is typed into the key first.
        TField *numero = Table1->FieldByName(QStringLiteral("NumeroOferta"));
        // With series the key is left empty for the user. Without them the -1 names no series and
        // plain numbering applies: a highest number of 1200 proposes 1201, unless that falls in
        // the web block. The number is a proposal and is not reserved until the record is saved.
        if (Series())
            numero->Clear();
        else if (MDOfertas)
            numero->SetAsInteger(MDOfertas->NuevoNumeroOferta(-1));
    });
    DataSource1->SetOnDataChange([this](TDataSource *, TField *Field) { DataSource1DataChangeOferta(Field); });
    SetOnCreate([this](TComponent *Sender) { FormCreateOferta(Sender); });
    SetOnResize([this](TComponent *) { FormResizeOferta(); });
}

TfOCLIOFER::~TfOCLIOFER()
{
    // The handler captures this object, and the data source can still signal changes while the
    // base class closes its tables. Detaching it first keeps it from running on a half-destroyed
    // form.
    DataSource1->SetOnDataChange(nullptr);
}

void TfOCLIOFER::CrearCabecera()
{
    PanelCabecera->SetHeight(126);
    // The key's label is looked up by component name, not created here, so it must exist by now
    // under exactly this name.
    LabelClave = dynamic_cast<TLabel *>(FindComponent(QStringLiteral("LabelNumeroOferta")));
    LabelClave->SetBounds(10, 9, 80, 17);
    TituloClave = TituloClaveNuevo = NOferta;
    EditCodigo->SetBounds(92, 6, 90, 23);
    TDBEdit *fecha = EditCabecera("FechaOferta", "Fecha", 196, 6, 44, 90);
    EditCabecera("FechaSolicitud", "F.Solicitud", 340, 6, 74, 90);
    EditCabecera("FechaValidez", "Validez", 514, 6, 52, 90);
    EditCliente(680, 6);
    CrearDireccionEnvio();
    EditSuPedido = EditCabecera("SuReferencia", "Su Referencia", 252, 36, 100, 116);
    EditCabecera("PersonaContacto", "Contacto", 480, 36, 62, 160);
    Etiqueta(PanelCabecera, QStringLiteral("EstadoGlobal"), TBounds{712, 39, 50, 17}, QStringLiteral("Estado"));
    // A plain label, not bound to the field: it shows the state as of the last MostrarTotales
    // call, so code that changes EstadoGlobal must reread Table1 and call that method.
    EditEstadoGlobal =
        Add<TLabel>(PanelCabecera, QStringLiteral("EditEstadoGlobal"), TBounds{764, 36, 110, 23}, [](TLabel &l) {
            l.setFrameStyle(QFrame::Panel | QFrame::Sunken);
            l.setMinimumSize(110, 23);
        });
    EditsNombreDireccion(66, 256);
    EditCabecera("Pais", "País", 648, 96, 34, 130);
    // Entering and leaving the date share one handler, so the date rules run both before the user
    // types and on the value typed.
    fecha->SetOnEnter([this](TComponent *Sender) { EditFechaOfertaEnter(Sender); });
    fecha->SetOnExit([this](TComponent *Sender) { EditFechaOfertaEnter(Sender); });
}

void TfOCLIOFER::CrearLineas()
{
    // When the line's write fails, Table2AfterPost does not run, so the unit of work opened in
    // Table2BeforePost is dropped here without being finalized. Otherwise it would still be open
    // at the next post.
    Table2->SetOnPostError([this](TDataSet *, EDatabaseError &, TDataAction &) { unidadLinea_.reset(); });
    DBGridLineas->SetOnKeyDown(
        [this](TComponent *Sender, Word &Key, TShiftState Shift) { DBGrid1KeyDownOferta(Sender, Key, Shift); });
    BotonDescripcionAmpliada(*DBGridLineas);
    PopupMenuLineas = Add<TPopupMenu>(QStringLiteral("PopupMenuLineas"));
    PopupMenuLineas->Add(Add<TMenuItem>(QStringLiteral("LanzarPedidoYOdenes"), [this](TMenuItem &m) {
        m.SetCaption(QStringLiteral("Lanzar Pedido y Órdenes de Fabricación de las Líneas Seleccionadas"));
        m.SetOnClick([this](TComponent *Sender) { LanzarPedidoYOdenesClick(Sender); });
    }));
    PopupMenuLineas->Add(
        Add<TMenuItem>(QStringLiteral("ActivarDesactivarlaSeleccinMltipledeLneas1"), [this](TMenuItem &m) {
            m.SetCaption(QStringLiteral("Activar/Desactivar la Selección Múltiple de Líneas"));
            m.SetShortCut(QKeySequence(Qt::CTRL | Qt::Key_S));
            m.SetOnClick([this](TComponent *Sender) { ActivarDesactivarlaSeleccinMltipledeLneas1Click(Sender); });
        }));
    DBGridLineas->setContextMenuPolicy(Qt::CustomContextMenu);
    // The grid is also the connection's context object, so the connection ends with it. Qt emits
    // this signal only under the custom policy set just above.
    QObject::connect(DBGridLineas, &QWidget::customContextMenuRequested, DBGridLineas, [this](const QPoint &punto) {
        // The signal gives a point relative to the widget, while the popup is placed in screen
        // coordinates.
        const QPoint global = DBGridLineas->mapToGlobal(punto);
        PopupMenuLineas->SetPopupComponent(DBGridLineas);
        PopupMenuLineas->Popup(global.x(), global.y());
    });
}

void TfOCLIOFER::CrearTotales()
{
    pbRechazar_DenegarLineas = Add<TSpeedButton>(
        P5, QStringLiteral("pbRechazar_DenegarLineas"), TBounds{8, 4, 80, 23}, [this](TSpeedButton &b) {
            b.SetCaption(QStringLiteral("Denegar"));
            b.SetOnClick([this](TComponent *Sender) { pbRechazar_DenegarLineasClick(Sender); });
        });
    Add<TSpeedButton>(P5, QStringLiteral("pbEnviar_GNE"), TBounds{8, 4, 80, 23}, [this](TSpeedButton &b) {
        b.SetCaption(QStringLiteral("GNE"));
        b.SetHint(QStringLiteral("Enviar la oferta a la plataforma GAIA NET"));
        b.SetOnClick([this](TComponent *Sender) { pbEnviar_GNEClick(Sender); });
    });
    // Both buttons are created at the same spot, so this one moves right of the other: 8 plus a
    // width of 80 plus a gap of 4 gives 92. It then ends at 172, just before the first total at
    // 176.
    pbRechazar_DenegarLineas->move(92, 4);
    // Right of the two buttons, the four totals fit the window's standard width: "Total Oferta" is not cut.
    EditSubtotal = Total("Subtotal", "Subtotal", 176);
    EditBaseImponible = Total("BaseImponible", "B.Imponible", 366);
    EditImpuestos = Total("Impuestos", "Impuestos", 556);
    EditTotalOferta = Total("TotalOferta", "Total Oferta", 746);
}

// The parameters are read again on each call, so a change made elsewhere counts from the next new
// quotation. Anything but exactly "SI", including a missing row, means no series.
bool TfOCLIOFER::Series() const
{
    if (!MDOfertas)
        return false;
    TModuloDatos::RefrescarTabla(MDOfertas->Parametros);
    return MDOfertas->Parametro(QStringLiteral("Series")) == u"SI";
}

// The warehouse parameters are refreshed first because ControlVersion decides further down whether
// the version column appears. If Table1 is not open after the general creation, the rest is
// skipped, since it needs live fields.
void TfOCLIOFER::FormCreateOferta(TComponent *Sender)
{
    if (MDAlmacen)
        TModuloDatos::RefrescarTabla(MDAlmacen->Parametros);
    FormCreate(Sender);
    if (!Table1->Active())
        return;
    // Versions only where they are kept; margins of auxiliary routes only in the per-table margin mode.
    const bool simple =
        ModuloDatos && ModuloDatos->CampoParamGenerales(QStringLiteral("ModoMargenBeneficio")) == u"Simple";
    const bool rutas = RutasActivadas();
    PanelRutaAuxiliar->SetVisible(rutas);
    // The route tables open only when routes are in use. Other handlers test whether Table11 or
    // Table15 is active to learn this, so opening them elsewhere would switch route handling on.
    if (rutas) {
        for (TQVNTable *tabla : {Table11, Table12, Table13, Table14, Table15})
            tabla->Open();
        TextosFechas(Table11);
        FormResizeOferta();
    }
    // Dates never given are stored as the zero date: they show empty.
    TextosFechas(Table1);
    TextosFechas(Table2);
    // The function answers true for a column to leave out. A missing warehouse module counts as no
    // version control.
    PrepararDocumento([simple, rutas](const QString &Campo) {
        return (Campo == u"Version" && (!MDAlmacen || !MDAlmacen->ControlVersion())) ||
               (Campo == u"CodigoMargen" && simple) || (Campo == u"TieneRutaAuxiliar" && !rutas);
    });
    if (rutas)
        RangoRutaLinea();
    // The quotation's own priced fields besides every document's.
    for (const char *campo : {"TipoPrecio", "PrecioCosto", "PorcentajeBeneficio"})
        Table2->FieldByName(QString::fromUtf8(campo))->SetOnChange([this](TField *F) {
            // Each name is kept once, however often the field changes: two edits of PrecioCosto
            // leave one entry. The list is emptied when an edit or a new line starts, so it
            // describes the current line only.
            if (!reglas_->CamposModificados.contains(F->FieldName()))
                reglas_->CamposModificados << F->FieldName();
        });
}

// ---- the header ----

void TfOCLIOFER::EditFechaOfertaEnter(TComponent *)
{
    // Merely passing through the field while browsing must not alter the record.
    if (Editando(Table1))
        reglas_->FechasOferta();
}

void TfOCLIOFER::ComprobarRegistro()
{
    if (!reglas_->ValidacionCabecera(true)) {
        // A hidden control cannot take the focus, hence the test. Abort then raises the silent
        // exception that stops the save without a second message.
        if (EditCodigoCliente->isVisible())
            EditCodigoCliente->SetFocus();
        Abort();
    }
}

void TfOCLIOFER::EliminarDocumentoClick(TComponent *)
{
    // The confirmation comes last in the condition, so the user is not asked about a deletion that
    // an open edit or an empty table would prevent.
    if (Editando(Table1) || Editando(Table2) || Table1->IsEmpty() || !EliminacionConfirmada())
        return;
    // Read before deleting, because afterwards the cursor may stand on another quotation; the
    // error text and the search after a failure both need the original number.
    const QString numero = CampoClave()->AsString();
    // An open unit of work is joined (its lines go with the header); a failed one is not added to.
    if (TransaccionConError) {
        MensajeAviso(QStringLiteral("¡ La transacción no ha sido completada ! Inténtelo de nuevo."));
        return;
    }
    bool eliminado = false;
    {
        reglas_->MotivoGrabacion = ModificacionCabecera;
        // The guard clears the reason even when the deletion throws. If it stayed set, later line
        // edits would skip their validation and follow-up.
        const auto fin = OnScopeExit([this] { reglas_->MotivoGrabacion.clear(); });
        eliminado = EliminarDocumentoYLineas(QStringLiteral("¡Se ha producido un error eliminando la oferta Nº: ") +
                                                 numero + u'!',
                                             [this] { ModuloDatos->EliminarRegistrosAsociados(Table1); });
    }
    // After a failure the tables are reread and the same quotation is found again, so the window
    // shows what is really stored.
    if (!eliminado) {
        TModuloDatos::RefrescarTabla(Table1);
        Table1->FindKey({numero});
        Table2->Refresh();
    }
    MostrarTotales();
}

void TfOCLIOFER::pbRechazar_DenegarLineasClick(TComponent *)
{
    if (Editando(Table1) || Editando(Table2) || Table1->IsEmpty())
        return;
    QString respuesta;
    // "NO" is passed as the initial answer, and anything other than "SI" leaves the lines
    // untouched.
    MensajeConfirmacion(QStringLiteral("¿Está seguro de querer denegar las líneas solicitadas y ofertadas?"),
                        QStringLiteral("NO"), respuesta);
    if (respuesta != u"SI")
        return;
    reglas_->DenegarLineas();
    // The header is reread as well as the lines, because MostrarTotales takes the global state
    // from Table1 and denying lines can change it.
    TModuloDatos::RefrescarTabla(Table1);
    Table2->Refresh();
    MostrarTotales();
}

void TfOCLIOFER::Table1AfterPostOferta(TDataSet *DataSet)
{
    Table1AfterPost(DataSet);
    // The header's customer and dates reach every line, with the line rules quiet.
    reglas_->MotivoGrabacion = ModificacionCabecera;
    reglas_->CopiarCabeceraALineas();
    reglas_->MotivoGrabacion.clear();
    Table2->Refresh();
    MostrarTotales();
}

void TfOCLIOFER::MostrarTotales()
{
    // A header still being inserted has no stored lines to add up, so the captions are blanked
    // instead of keeping the previous quotation's figures.
    if (!MDOfertas || !Table1->Active() || Table1->IsEmpty() || Table1->State() == TDataSetState::dsInsert) {
        for (TLabel *l :
             {EditEstadoGlobal, EditSubtotal, EditBaseImponible, EditImpuestos, EditTotalOferta, EditImporteMargenes})
            l->SetCaption(QString());
        return;
    }
    const int numero = CampoClave()->AsInteger();
    EditEstadoGlobal->SetCaption(Table1->FieldByName(QStringLiteral("EstadoGlobal"))->AsString());
    // Reset before each calculation because quotation 0 leaves the structure as it was, and old
    // totals would otherwise show again.
    TotalesOferta = TTotalesOferta();
    MDOfertas->CalculaTotalesOferta(numero, TotalesOferta);
    EditSubtotal->SetCaption(TextoImporte(TotalesOferta.Subtotal));
    EditBaseImponible->SetCaption(TextoImporte(TotalesOferta.BaseImponible));
    EditImpuestos->SetCaption(TextoImporte(TotalesOferta.Impuestos));
    const Decimal margenes = ImporteMargenes();
    EditImporteMargenes->SetCaption(TextoImporte(margenes));
    // The margins are added to the displayed total alone: a total of 1210 with margins of 50 shows
    // 1260, while the base, the taxes and the stored TotalesOferta keep their values.
    EditTotalOferta->SetCaption(TextoImporte(TotalesOferta.TotalOferta + margenes));
}

// ---- the lines ----

void TfOCLIOFER::DBGrid1KeyDownOferta(TComponent *Sender, Word &Key, TShiftState Shift)
{
    if (Key != vk::VK_INSERT || Shift != TShiftState()) {
        DBGrid1KeyDownLinea(Sender, Key, Shift);
        return;
    }
    // Clearing the key marks it as handled, so the grid does not insert a row of its own, even
    // when InsertarLinea refuses.
    Key = 0;
    if (reglas_->InsertarLinea()) {
        Table2->Refresh();
        Table2->Insert();
    }
}

void TfOCLIOFER::Table2BeforeInsert(TDataSet *)
{
    // The position must be taken now: by the time Table2NewRecord wants the line to duplicate, the
    // cursor is already on the blank one.
    PosicionRegistroDuplicacion = ModuloDatos->PosicionActual(Table2);
    DBGridLineas->SetSelectedIndex(0);
}

void TfOCLIOFER::Table2BeforeEdit(TDataSet *)
{
    reglas_->CamposModificados.clear();
    claveAnterior2_ = {Table2->FieldByName(QStringLiteral("NumeroOferta"))->Value(),
                       Table2->FieldByName(QStringLiteral("Linea"))->Value()};
}

void TfOCLIOFER::Table2NewRecord(TDataSet *)
{
    // The menu item's caption doubles as the mode flag, ampersand included, so rewording it turns
    // duplication off.
    if (Item(QStringLiteral("Agregar"))->Caption() == u"&Agregar con Duplicación" &&
        ServiciosMaestro().AgregarConDuplicacion)
        ServiciosMaestro().AgregarConDuplicacion(Table2, PosicionRegistroDuplicacion);
    // Runs after the duplication so that the new line's own values replace copied ones. The
    // changed-field list is then cleared, since neither copied values nor defaults count as
    // changes made by the user.
    reglas_->NuevaLinea();
    reglas_->CamposModificados.clear();
}

void TfOCLIOFER::Table2AfterCancel(TDataSet *)
{
    // Both lists belong to the abandoned edit; left filled, they would carry over to the next line
    // saved.
    reglas_->CamposModificados.clear();
    reglas_->ListaPedidosPropagarPrecio.clear();
}

void TfOCLIOFER::Table2BeforePost(TDataSet *DataSet)
{
    if (reglas_->MotivoGrabacion == ModificacionCabecera)
        return;
    if (!ValidacionLineaOK(true))
        Abort();
    const TClaveRuta ruta = Table11 && Table11->Active() ? ClaveRutaActual() : TClaveRuta();
    // There are three outcomes: no value means the save is refused, an empty set means the line is
    // written without a unit of work, and a filled one needs the route rows written together with
    // the line.
    const std::optional<TReglasOferta::TCambiosRutaLinea> cambios = reglas_->CambiosRutaLinea(ruta);
    if (!cambios)
        Abort();
    DataSetBeforePostStandard(DataSet);
    reglas_->PedidosPropagarPrecio();
    if (cambios->Vacios())
        return;
    // The route rows change in the line's unit of work, ended after its write (or its failure).
    unidadLinea_ = std::make_unique<TTransaccion>();
    // The order of the tests matters: route rows are written only once the unit has started and no
    // earlier error is pending.
    if (!unidadLinea_->Iniciada() || TransaccionConError || !TReglasOferta::EscribirCambiosRutaLinea(*cambios)) {
        // Dropped before the message is shown, so no transaction stays open while the user reads
        // it.
        unidadLinea_.reset();
        reglas_->ListaPedidosPropagarPrecio.clear();
        MensajeAviso(QStringLiteral("¡ La transacción no ha sido completada ! Inténtelo de nuevo."));
        Abort();
    }
}

void TfOCLIOFER::Table2AfterPost(TDataSet *DataSet)
{
    if (unidadLinea_) {
        // The member is emptied before finalizing, so the unit is ended once and cannot be met
        // again by a later post.
        const bool hecha = std::exchange(unidadLinea_, nullptr)->Finalizar();
        if (Table15 && Table15->Active())
            Table15->Refresh();
        // The line was not stored after all, so the tables are reread and the follow-up rules and
        // price propagation are skipped.
        if (!hecha) {
            reglas_->ListaPedidosPropagarPrecio.clear();
            Table2->Refresh();
            RangoRutaLinea();
            return;
        }
    }
    // Lines numbered from this limit up are generated by the rules. Running the line rules on them
    // would treat them as typed lines, so only the header is reread.
    if (Table2->FieldByName(QStringLiteral("Linea"))->AsInteger() >= TReglasOferta::PrimeraLineaGenerada) {
        Table1->Refresh();
        return;
    }
    const QVariantList clave = {Table2->FieldByName(QStringLiteral("NumeroOferta"))->Value(),
                                Table2->FieldByName(QStringLiteral("Linea"))->Value()};
    // This also runs for writes caused by a header save; the steps after the next test are for
    // lines saved on their own.
    reglas_->LineaGrabada();
    if (reglas_->MotivoGrabacion == ModificacionCabecera)
        return;
    // The eco-tax lines written again show.
    Table2->Refresh();
    // The refresh can move the cursor, so the key taken before it brings the user back to the
    // saved line.
    Table2->FindNearest(clave);
    // A customer-article master busy editing ends the post's handling: the new price goes no further.
    if (MDOfertas && MDOfertas->Parametro(QStringLiteral("AgregarPrecioAEspec")).trimmed() == u"SI" &&
        GenerarEspecificacionLinea(
            EspecificacionDeLinea(*Table2, Table1->FieldByName(QStringLiteral("CodigoCliente"))->AsInteger())) ==
            TEspecificacionLinea::MaestroEnEdicion)
        reglas_->ListaPedidosPropagarPrecio.clear();
    reglas_->PropagarPrecio();
    DataSetAfterPostStandard(DataSet);
    // The line rules can change the global state, so the header is reread before the totals show
    // it.
    Table1->Refresh();
    MostrarTotales();
}

// The key is kept because Table2AfterDelete runs when the row is gone. Route rows are removed
// before the line itself, and if that fails Abort keeps the line too.
void TfOCLIOFER::Table2BeforeDelete(TDataSet *DataSet)
{
    claveAnterior2_ = {Table2->FieldByName(QStringLiteral("NumeroOferta"))->Value(),
                       Table2->FieldByName(QStringLiteral("Linea"))->Value()};
    // Every route row of the line goes with it, joining the quotation's unit of work when it is deleted whole.
    if (!EliminarFilasRutaDocumento(DocumentoLinea(), true,
                                    CampoClave()->AsString() + u'/' +
                                        Table2->FieldByName(QStringLiteral("Linea"))->AsString()))
        Abort();
    DataSetBeforeDeleteStandard(DataSet);
}

// Values come from the record being calculated. With the route tables closed the field stays
// empty, which the drawing code treats as no route.
void TfOCLIOFER::Table2CalcFields(TDataSet *DataSet)
{
    if (!Table11 || !Table11->Active())
        return;
    DataSet->FieldByName(QStringLiteral("TieneRutaAuxiliar"))
        ->SetAsString(SiNo(
            TieneRutaAuxiliar(DocumentoLineaOferta(DataSet->FieldByName(QStringLiteral("NumeroOferta"))->AsInteger(),
                                                   DataSet->FieldByName(QStringLiteral("Linea"))->AsInteger()))));
}

void TfOCLIOFER::Table2AfterDelete(TDataSet *)
{
    if (reglas_->MotivoGrabacion == ModificacionCabecera)
        return;
    // A line number of 0 is passed when no key was remembered.
    reglas_->LineaEliminada(claveAnterior2_.size() == 2 ? claveAnterior2_[1].toInt() : 0);
    TModuloDatos::RefrescarTabla(Table1);
    Table2->Refresh();
    if (claveAnterior2_.size() == 2)
        Table2->FindNearest(claveAnterior2_);
    MostrarTotales();
}

// The state's colour, eco-tax lines on money green.
void TfOCLIOFER::DBGrid1DrawColumnCell(TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column,
                                       TGridDrawState State)
{
    // Font and brush must be set before the default drawing, which uses them. A state without a
    // colour here, such as Ofertada, leaves the colour invalid and the grid's own font in place.
    TCanvas &lienzo = DBGridLineas->Canvas();
    const QString estado = Table2->FieldByName(QStringLiteral("Estado"))->AsString().trimmed();
    QColor color;
    if (estado == EstadoOferta::Solicitada)
        color = QColor(0x00, 0x80, 0x00);
    else if (estado == EstadoOferta::Aceptada)
        color = QColor(0xFF, 0x00, 0x00);
    else if (estado == EstadoOferta::Denegada)
        color = QColor(0x80, 0x80, 0x80);
    else if (estado == EstadoOferta::Sustituida)
        color = QColor(0x80, 0x00, 0x80);
    // Tested after the states so that, in this one cell, an existing route overrides the line's
    // state colour.
    if (Column && Column->FieldName() == u"TieneRutaAuxiliar" &&
        Table2->FieldByName(QStringLiteral("TieneRutaAuxiliar"))->AsString() == u"SI")
        color = QColor(0xFF, 0x00, 0x00);
    if (color.isValid())
        lienzo.Font().SetColor(ColorMejorado(color));
    // Selected cells keep the selection background, so the current line stays visible among the
    // generated ones.
    if (Table2->FieldByName(QStringLiteral("Linea"))->AsInteger() >= TReglasOferta::PrimeraLineaGenerada &&
        !(State & gdSelected))
        lienzo.Brush().SetColor(ColorMejorado(QColor(0xC0, 0xDC, 0xC0)));
    DBGridLineas->DefaultDrawColumnCell(Rect, DataCol, Column, State);
    DBGridDrawColumnCellStandard(Sender, Rect, DataCol, Column, State);
}

void TfOCLIOFER::DataSource1DataChangeOferta(TField *Field)
{
    if (!Table1->Active())
        return;
    // A null field means the record as a whole changed, as when moving to another quotation, so
    // the currency titles are set again.
    if (!Field)
        TitulosMoneda(Table1->FieldByName(QStringLiteral("CodigoMoneda"))->AsInteger());
    // Delivery addresses depend on the customer, so they are reopened on a change of record or of
    // customer, and not on other edits.
    if (!Field || Field->FieldName() == u"CodigoCliente")
        AbrirDireccionesEnvio();
}

} // namespace qvn
