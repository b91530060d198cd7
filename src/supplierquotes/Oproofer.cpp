/*
 * Edits supplier offers as a header table (OFERTAP, on Table1) with its lines (LOFERTAP, on
 * Table2). The constructor builds the widgets and hooks the datasets, and the create handler
 * finishes the line side once the tables are open. Field rules sit in reglas_, while numbering,
 * totals and states come from MDOfProveedor. Posting a header either rewrites the lines or copies
 * header data to them; posting or deleting a line reassigns the offer's state, re-reads the header
 * and recalculates the totals. A few flags (re-pricing, import, whole-offer deletion) switch off
 * that per-line work while a bulk operation runs.
 */
#include "Oproofer.h"

#include "ImportacionSolicitudes.h"
#include "Oproisol.h"

#include <genew/core/SentenciasBD.h>
#include <genew/core/Transacciones.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/DibujoEstandar.h>
#include <genew/forms/MarcoFormularios.h>
#include <genew/listados/ListadosModulo.h>
#include <genew/listados/ParametrosListado.h>
#include <genew/lists/Genevmem.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/shell/Temas.h>
#include <platform/base/Exception.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/rtl/Formatting.h>
#include <platform/ui/Canvas.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/StdCtrls.h>
#include <platform/ui/VirtualKeys.h>

#include <QScopeGuard>
#include <warehouse/MDAlmacen.h>

namespace qvn {

namespace {

const QString NOfertaProveedor = QStringLiteral("Nº Oferta");

} // namespace

// Field and page names here are also lookup keys: the header code finds the key's label as
// "LabelNumeroOferta", and the delivery address labels are placed on the page
// "PagDireccionRecepcion". Renaming either one here means changing those lookups too.
TDeclaracionMaestro DeclaracionOfertasProveedor()
{
    const char *cifra = FormatoCifra;
    return TMaestro("fOPROOFER", "OFERTAP", "Introducción de Ofertas de Proveedor")
        .Tamano(960, 693)
        .BarraAcciones("PanelAcciones")
        .Clave("NumeroOferta")
        .RangoClave(1, 999999999)
        .Columna("NumeroOferta", "Nº Oferta")
        .Pagina("PagDescuentos", "Descuentos")
        .Columna("DtoComercial", "Dto.Comercial", {.Formato = cifra})
        .Columna("DtoEspecial", "Dto.Especial", {.Formato = cifra})
        .Columna("DtoPPago", "Dto.Pr.Pago", {.Formato = cifra})
        .Columna("RgoFinanciacion", "Rgo.Financiación", {.Formato = cifra})
        .Pagina("PagFormaPago", "Forma Pago")
        .Columna("CodigoFPago", "F.Pago")
        .Pagina("PagMoneda", "Moneda")
        .Columna("CodigoMoneda", "Moneda")
        .Columna("Cambio", "Cambio", {.Formato = cifra})
        .Pagina("PagTransporte", "Transporte")
        .Columna("TipoPortes", "Tipo Portes",
                 {.Valores = {QStringLiteral("Debidos"), QStringLiteral("Pagados"), QStringLiteral("En Factura")}})
        .Columna("CodigoTransporte", "Transportista")
        .Pagina("PagDireccionRecepcion", "Dirección Recepción")
        .Columna("CodigoDireccionRecepcion", "Dirección")
        .Pagina("PagObservaciones", "Observaciones")
        .Columna("Observaciones", "Observaciones", {.Alto = 60});
}

// Binds handler names to methods. The supplier's exit event goes to the base form's customer
// handler because the supplier edit is the base's customer edit bound to another column.
const TMetaClass &TfOPROOFER::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfOPROOFER"), &TFormDocumento::StaticMetaClass())
            .Method(QStringLiteral("Eliminar1Click"), &TfOPROOFER::EliminarDocumentoClick)
            .Method(QStringLiteral("EliminacionMultiple1Click"), &TfOPROOFER::EliminacionMultiple1Click)
            .Method(QStringLiteral("ListadoProgramable1Click"), &TfOPROOFER::ListadoProgramable1Click)
            .Method(QStringLiteral("EditCodigoProveedorExit"), &TFormDocumento::EditCodigoClienteExit)
            .Method(QStringLiteral("pbMailing_EnviarEMailClick"), &TfOPROOFER::pbMailing_EnviarEMailClick)
            .Method(QStringLiteral("pbFiltrar_NuestraReferenciaClick"), &TfOPROOFER::pbFiltrar_NuestraReferenciaClick);
    return meta;
}

namespace {

// The column list is fixed, but two columns depend on the installation: Version and Cantidad2 are
// singled out when the form is created, according to version control and the alternative purchase
// unit. Estado offers just the three states listed.
TDeclaracionLineas DeclaracionLineasOfertaProveedor()
{
    return {QStringLiteral("LOFERTAP"),
            QStringLiteral("NumeroOferta"),
            {
                {"CodigoArticulo", "Artículo", 110, {}},
                {"Version", "Versión", 0, {}},
                {"Descripcion", "Descripción", 220, {}},
                {"DescripcionAmpliada", "...", 16, {}},
                {"Cantidad", "Cantidad", 0, {}},
                {"Cantidad2", "Cantidad (2)", 0, {}},
                {"FechaEntrega", "F. Entrega", 70, {}},
                {"Precio", "Precio", 84, {}},
                {"Dto1", "%Dto1", 0, {}},
                {"Dto2", "%Dto2", 0, {}},
                {"Dto3", "%Dto3", 0, {}},
                {"Importe", "Importe", 88, {}},
                {"Estado",
                 "Estado",
                 72,
                 {EstadoOfProveedor::Ofertada, EstadoOfProveedor::Aceptada, EstadoOfProveedor::Denegada}},
                {"PorcentajeIVA", "%IVA", 32, {}},
                {"PorcentajeRgo", "%Rgo", 0, {}},
                {"NumeroSolicitud", "Nº Solicitud", 0, {}},
                {"LineaSolicitud", "L.Solic.", 0, {}},
                {"Destino", "Destino", 0, {}},
            },
            {}};
}

} // namespace

// Table1 must stay closed until this constructor ends, because the handlers installed here use
// pbZoom and reglas_, which are assigned further down. The declaration is a parameter, so a
// derived form can pass its own and keep these lines and rules.
TfOPROOFER::TfOPROOFER(TComponent *AOwner, TDeclaracionMaestro Declaracion)
    : TFormDocumento(AOwner, std::move(Declaracion), DeclaracionLineasOfertaProveedor())
{
    CrearCabecera();
    CrearTotales();
    CrearDireccionRecepcion();
    BotonCorreo(&TfOPROOFER::pbMailing_EnviarEMailClick);
    BotonAccion("pbImprimir2", "Imprimir", "Imprimir el registro actual directamente", 64,
                &TfOPROOFER::pbImprimir2Click);
    BotonAccion("pbImprimir_ConDialogo", "Listado", "Imprimir el registro actual", 64,
                &TfOPROOFER::pbImprimir_ConDialogoClick);
    BotonAccion("pbImportar_Solicitud", "Solicitudes", "Importar Solicitud de Oferta", 80,
                &TfOPROOFER::pbImportar_SolicitudClick);
    BotonAccion("pbImportar2_Produccion", "Producción", "Importar datos desde producción", 80,
                &TfOPROOFER::pbImportar2_ProduccionClick);
    BotonAccion("pbFiltrar_NuestraReferencia", "Referencia", "Filtrar Ofertas de una Referencia", 72,
                &TfOPROOFER::pbFiltrar_NuestraReferenciaClick);
    pbDocumentacionElectronica =
        BotonAccion("pbDocumentacionElectronica", "Documentos", "Acceso a la Documentación Electrónica", 80,
                    [this](TComponent *Sender) { DocumentacionElectronica1Click(Sender); });
    // The base's scroll work runs first; the totals and the documents icon then follow the offer
    // that has become current.
    Table1->SetAfterScroll([this](TDataSet *DataSet) {
        Table1AfterScroll(DataSet);
        MostrarTotales();
        MarcarDocumentacionElectronica();
    });
    pbZoom = BotonAccion("pbZoom", "Zoom", "Activar/Desactivar el zoom de rejilla", 52, &TfOPROOFER::pbZoomClick);
    pbZoom->setCheckable(true);
    Item(QStringLiteral("EliminacionMultiple1"))->SetOnClick([this](TComponent *Sender) {
        EliminacionMultiple1Click(Sender);
    });
    Item(QStringLiteral("ListadoProgramable1"))->SetOnClick([this](TComponent *Sender) {
        ListadoProgramable1Click(Sender);
    });
    reglas_ = CrearReglas<TReglasOfertaProveedor>();
    // The rules have no access to the grid, so they ask for the selected column through this
    // callback.
    reglas_->ColumnaActual = [this] { return CampoSeleccionado(); };

    // Keeps the header's values as they were before the edit, so the rules still have them once
    // the fields have changed.
    Table1->SetBeforeEdit([this](TDataSet *) {
        if (ModuloDatos)
            reglas_->DatosAnteriores = ModuloDatos->GuardaValoresAnterioresRegistro(Table1);
    });
    Table1->SetAfterPost([this](TDataSet *DataSet) { Table1AfterPostOferta(DataSet); });
    // Runs after the base defaults, so the date, state and number set here win over them. The date
    // carries a zero time.
    Table1->SetOnNewRecord([this](TDataSet *DataSet) {
        Table1NewRecord(DataSet);
        Table1->FieldByName(QStringLiteral("Fecha"))->SetAsDateTime(QDateTime(Clock::Today(), QTime(0, 0)));
        Table1->FieldByName(QStringLiteral("EstadoGlobal"))->SetAsString(EstadoOfProveedor::Ofertada);
        TField *numero = Table1->FieldByName(QStringLiteral("NumeroOferta"));
        // With series in use the number is left null, since it depends on the series; otherwise
        // the next number is taken at once.
        if (Series())
            numero->Clear();
        else if (MDOfProveedor)
            numero->SetAsInteger(MDOfProveedor->NuevoNumeroOferta(-1));
    });
    // The offer's own key handler stands in front of the base's, and passes on every key except a
    // plain Insert.
    DBGridLineas->SetOnKeyDown(
        [this](TComponent *Sender, Word &Key, TShiftState Shift) { DBGrid1KeyDownOferta(Sender, Key, Shift); });
    DataSource1->SetOnDataChange([this](TDataSource *, TField *Field) {
        if (!Table1->Active())
            return;
        // A null Field means that the whole record may have changed, as after a scroll, so the
        // currency titles and the address are both redone. A change of the address code alone
        // redoes just the address.
        if (!Field)
            TitulosMoneda(Table1->FieldByName(QStringLiteral("CodigoMoneda"))->AsInteger());
        if (!Field || Field->FieldName() == u"CodigoDireccionRecepcion")
            MostrarDireccionRecepcion();
    });
    // The opening work waits for the create event, when the widgets and hooks set up above are
    // already in place.
    SetOnCreate([this](TComponent *Sender) { FormCreateOferta(Sender); });
}

TfOPROOFER::~TfOPROOFER()
{
    // Both handlers capture this form. They are detached first so that a data change raised while
    // the base classes are being destroyed can't call into members that no longer exist.
    DataSource1->SetOnDataChange(nullptr);
    DataSource2->SetOnDataChange(nullptr);
}

void TfOPROOFER::CrearCabecera()
{
    PanelCabecera->SetHeight(156);
    // The label is created by the base from the key column's declaration and is used on the next
    // line without a check, so the column NumeroOferta must stay declared.
    LabelClave = dynamic_cast<TLabel *>(FindComponent(QStringLiteral("LabelNumeroOferta")));
    LabelClave->SetBounds(10, 9, 80, 17);
    TituloClave = TituloClaveNuevo = NOfertaProveedor;
    EditCodigo->SetBounds(92, 6, 90, 23);
    EditCabecera("Fecha", "Fecha", 196, 6, 44, 90);
    EditCliente(340, 6, "CodigoProveedor", "Proveedor", 66);
    // An alias, not a second widget: the base goes on working with EditCodigoCliente while this
    // form uses the supplier's name for the same edit.
    EditCodigoProveedor = EditCodigoCliente;
    EditCabecera("FechaValidez", "Validez", 486, 6, 52, 90);
    EditSuPedido = EditCabecera("SuOferta", "Su Oferta", 10, 36, 80, 120);
    EditCabecera("NuestraReferencia", "N/Referencia", 220, 36, 84, 180);
    EditCabecera("Revision", "Revisión", 494, 36, 60, 80);
    Etiqueta(PanelCabecera, QStringLiteral("EstadoGlobal"), TBounds{712, 39, 50, 17}, QStringLiteral("Estado"));
    // A plain label rather than a data-bound edit, so the state can't be typed over;
    // MostrarTotales writes its text.
    EditEstadoGlobal =
        Add<TLabel>(PanelCabecera, QStringLiteral("EditEstadoGlobal"), TBounds{764, 36, 110, 23}, [](TLabel &l) {
            l.setFrameStyle(QFrame::Panel | QFrame::Sunken);
            l.setMinimumSize(110, 23);
        });
    Etiqueta(PanelCabecera, QStringLiteral("DescripcionReferencia"), TBounds{10, 129, 80, 17},
             QStringLiteral("Referencia"));
    EditDescripcionReferencia =
        Add<TLabel>(PanelCabecera, QStringLiteral("EditDescripcionReferencia"), TBounds{92, 126, 300, 23},
                    [](TLabel &l) { l.setFrameStyle(QFrame::Panel | QFrame::Sunken); });
    EditsNombreDireccion(66, 256);
    EditCabecera("Pais", "País", 648, 96, 34, 130);
}

namespace {

// The order matters: entry i is placed at position i of the layout and filled through label i. The
// names are also the column names of the query that reads the address, so the array, the positions
// and the SELECT must change together.
const char *const CamposDireccionRecepcion[] = {"Nombre",    "Direccion", "CodigoPostal",
                                                "Poblacion", "Provincia", "Pais"};

} // namespace

void TfOPROOFER::CrearDireccionRecepcion()
{
    TTabSheet *pagina = Pagina(QStringLiteral("PagDireccionRecepcion"));
    // Name and street on a line, postal code, town, province and country on the next.
    const int y = FinPagina(QStringLiteral("PagDireccionRecepcion"));
    // Each box starts 4 pixels after the previous one, and both rows end at the same edge: 272 +
    // 400 = 672 on the first and 490 + 182 = 672 on the second.
    const TBounds posiciones[] = {{8, y, 260, 23},       {272, y, 400, 23},      {8, y + 27, 80, 23},
                                  {92, y + 27, 220, 23}, {316, y + 27, 170, 23}, {490, y + 27, 182, 23}};
    for (int i = 0; i < 6; ++i)
        DireccionRecepcion << Add<TLabel>(
            pagina, QStringLiteral("EditDireccionRecepcion") + QString::fromLatin1(CamposDireccionRecepcion[i]),
            posiciones[i], [](TLabel &l) { l.setFrameStyle(QFrame::Panel | QFrame::Sunken); });
}

void TfOPROOFER::MostrarDireccionRecepcion()
{
    const QVariantMap direccion = bd::Fila(
        QStringLiteral("SELECT Nombre, Direccion, CodigoPostal, Poblacion, Provincia, Pais FROM DIRRECEP "
                       "WHERE Codigo = ?"),
        {Table1->FieldByName(QStringLiteral("CodigoDireccionRecepcion"))->AsString().trimmed()}, bd::SiHayTabla());
    // A column absent from the result gives an empty text, so an unknown or blank address code
    // clears the labels instead of leaving the previous offer's address on view.
    for (int i = 0; i < DireccionRecepcion.size(); ++i)
        DireccionRecepcion[i]->SetCaption(
            direccion.value(QString::fromLatin1(CamposDireccionRecepcion[i])).toString().trimmed());
}

void TfOPROOFER::CrearTotales()
{
    EditSubtotal = Total("Subtotal", "Subtotal", 176);
    EditBaseImponible = Total("BaseImponible", "B.Imponible ", 376);
    EditImpuestos = Total("Impuestos", "Impuestos", 576);
    EditTotalRegistro = Total("TotalRegistro", "Total Registro", 766);
}

bool TfOPROOFER::Series() const
{
    if (!MDOfProveedor)
        return false;
    // The parameters are re-read on each call, so a change to the setting is noticed while the
    // form is open.
    TModuloDatos::RefrescarTabla(MDOfProveedor->Parametros);
    return MDOfProveedor->Parametro(QStringLiteral("Series")) == u"SI";
}

void TfOPROOFER::FormCreateOferta(TComponent *Sender)
{
    // The warehouse parameters are refreshed before anything below asks whether version control is
    // on.
    if (MDAlmacen)
        TModuloDatos::RefrescarTabla(MDAlmacen->Parametros);
    FormCreate(Sender);
    // The steps below reach into the fields of the tables, so they are skipped if the header table
    // did not open.
    if (!Table1->Active())
        return;
    const bool unidadAlternativa =
        ModuloDatos && ModuloDatos->CampoParamGenerales(QStringLiteral("CantidadUdAltCompra")).trimmed() == u"SI";
    // The test is true for the columns that do not apply here: Version when there is no warehouse
    // module or no version control, and Cantidad2 when the alternative unit is not enabled.
    PrepararDocumento([unidadAlternativa](const QString &Campo) {
        return (Campo == u"Version" && (!MDAlmacen || !MDAlmacen->ControlVersion())) ||
               (Campo == u"Cantidad2" && !unidadAlternativa);
    });
    // The choice of versions depends on the article, so it is reloaded when the line changes (null
    // Field) or its article does, and not for the other fields.
    DataSource2->SetOnDataChange([this](TDataSource *, TField *Field) {
        if (!Field || Field->FieldName() == u"CodigoArticulo")
            CargarVersionesArticulo();
    });
    BotonDescripcionAmpliada(*DBGridLineas);
    // Records which of these two fields were touched on the current line. Each name enters once:
    // changing Cantidad2 twice leaves a single entry. The list is emptied when a line is started,
    // edited, cancelled or posted.
    for (const char *campo : {"Destino", "Cantidad2"})
        Table2->FieldByName(QString::fromLatin1(campo))->SetOnChange([this](TField *F) {
            if (!reglas_->CamposModificados.contains(F->FieldName()))
                reglas_->CamposModificados << F->FieldName();
        });
}

void TfOPROOFER::CargarVersionesArticulo()
{
    // Without an open line table the rules are asked with an empty article code, so the list is
    // still replaced and doesn't keep the versions of an earlier article.
    if (MDAlmacen && MDAlmacen->ControlVersion())
        ListaColumnaLineas(
            QStringLiteral("Version"),
            reglas_->VersionesArticulo(Table2->Active()
                                           ? Table2->FieldByName(QStringLiteral("CodigoArticulo"))->AsString().trimmed()
                                           : QString()));
}

// ---- the header ----

void TfOPROOFER::ComprobarRegistro()
{
    // The base checks come first: if they abort the post, the user is not asked about rewriting
    // the lines.
    TFormDocumento::ComprobarRegistro();
    if (!reglas_->CambioPreciaLineas())
        return;
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¡El cambio qua ha realizado regrabará las líneas del registro!. ¿Está seguro "
                                       "de querer continuar?."),
                        QStringLiteral("NO"), respuesta);
    // Anything but an explicit "SI" refuses, and "NO" is the proposed answer. The recalculation
    // flag must be lowered before Abort, or later line posts would skip their validation and their
    // follow-up work.
    if (respuesta != u"SI") {
        reglas_->ForzadoRecalculoLineas = false;
        Abort();
    }
    // Carries the user's consent over to the after-post handler, because the lines can be
    // rewritten only once the header itself has been stored.
    precioLineas_ = true;
}

void TfOPROOFER::Table1AfterPostOferta(TDataSet *DataSet)
{
    // Reads and clears the flag in one step, before any other work, so an exception below can't
    // make the next header post rewrite the lines again.
    const bool precio = std::exchange(precioLineas_, false);
    Table1AfterPost(DataSet);
    // The two paths exclude each other: a confirmed price change re-posts the lines, and any other
    // header change just passes header data down to them.
    if (precio)
        reglas_->RegrabarLineas();
    else
        reglas_->CopiarCabeceraALineas();
    Table2->Refresh();
    TModuloDatos::RefrescarTabla(Table1);
    MostrarTotales();
}

void TfOPROOFER::EliminarDocumentoClick(TComponent *)
{
    if (Editando(Table1) || Editando(Table2) || Table1->IsEmpty() || !EliminacionConfirmada())
        return;
    // Taken before the deletion, since afterwards the current record may be another one; it is
    // needed for the error text and to find the offer again.
    const QString numero = CampoClave()->AsString();
    if (TransaccionConError) {
        MensajeAviso(QStringLiteral("¡ La transacción no ha sido completada ! Inténtelo de nuevo."));
        return;
    }
    // Each line's deletion puts its request line back; the offer's state is of no use meanwhile.
    eliminandoOferta_ = true;
    const bool eliminado = EliminarDocumentoYLineas(
        QStringLiteral("¡Se ha producido un error eliminando el registro: ") + numero + u'!', [] {});
    eliminandoOferta_ = false;
    if (!eliminado) {
        // A failed deletion may leave the cursor elsewhere, so the table is re-read and the same
        // offer is made current before its lines are refreshed.
        TModuloDatos::RefrescarTabla(Table1);
        Table1->FindKey({numero});
        Table2->Refresh();
    }
    MostrarTotales();
}

void TfOPROOFER::EliminacionMultiple1Click(TComponent *)
{
    if (Editando(Table1) || Editando(Table2) || Table1->IsEmpty() || !ModuloDatos ||
        !Item(QStringLiteral("EliminacionMultiple1"))->Enabled())
        return;
    // Both questions must be accepted; the first refusal leaves everything untouched.
    for (const QString &pregunta :
         {QStringLiteral("¡Esta opción elimina todos los registros activos de la tabla!. Puede utilizar previamente la "
                         "opción Filtrar Registros del Menú Ficha para limitar los registros a eliminar. ¿Desea "
                         "continuar?"),
          QStringLiteral("¿Está Vd. realmente seguro de querer eliminar todos los registros activos de la tabla?")})
        if (!Confirmado(pregunta))
            return;
    // The keys are gathered before anything is deleted, because deleting while walking the table
    // would move the cursor and skip offers. The walk covers just the records the active filter
    // lets through.
    QVariantList numeros;
    for (Table1->First(); !Table1->Eof(); Table1->Next())
        numeros << CampoClave()->Value();
    // Deleting the header one by one would leave its lines behind: each offer goes as the single deletion does it.
    ModuloDatos->EsEliminacionMultiple = true;
    // Lowers the flag on every way out, exceptions included. If it stayed up, later single line
    // deletions would no longer update the offer's state or totals.
    const auto fin = qScopeGuard([] {
        if (ModuloDatos)
            ModuloDatos->EsEliminacionMultiple = false;
    });
    // Each offer is looked up again by its number, and one that can no longer be found is passed
    // over.
    for (const QVariant &numero : std::as_const(numeros))
        if (Table1->FindKey({numero}))
            EliminarDocumentoYLineas(
                QStringLiteral("¡Se ha producido un error eliminando el registro: ") + numero.toString() + u'!', [] {},
                true);
    TModuloDatos::RefrescarTabla(Table1);
    Table2->Refresh();
    MostrarTotales();
}

void TfOPROOFER::ListadoProgramable1Click(TComponent *Sender)
{
    // The offers, and without the service its notice, as every master gives them.
    if (Confirmado(QStringLiteral("¿Desea realizar el Listado Programable de las Líneas?")) &&
        ServiciosMaestro().ListadoProgramableTabla)
        ServiciosMaestro().ListadoProgramableTabla(Table2);
    else
        TFormDocumento::ListadoProgramable1Click(Sender);
}

void TfOPROOFER::ListarOferta(bool Directa)
{
    // Only the offer's number, supplier and date are handed to the listing, so pending edits are
    // refused here: they would not be in the stored data that gets printed.
    if (Editando(Table1) || Editando(Table2) || Table1->IsEmpty())
        return;
    TParametrosListadoOfProveedor &P = ParametrosListadoOfProveedor;
    // Each range is closed on a single value. For offer 1250 of supplier 40, the numbers run from
    // 1250 to 1250 and the suppliers from 40 to 40. All of it must be set before the listing form
    // is opened.
    P.NumeroOfertaDesde = P.NumeroOfertaHasta = CampoClave()->AsInteger();
    P.ProveedorOfertaDesde = P.ProveedorOfertaHasta =
        Table1->FieldByName(QStringLiteral("CodigoProveedor"))->AsInteger();
    P.FechaOfertaDesde = P.FechaOfertaHasta =
        TDateTime::FromQDateTime(Table1->FieldByName(QStringLiteral("Fecha"))->AsDateTime());
    ImpresionDirectaListado = Directa;
    AbrirProgramaAutorizado(QStringLiteral("Listado de Documento de Oferta"), QStringLiteral("fOPROLDOF"),
                            QStringLiteral("Create"));
}

void TfOPROOFER::pbImprimir2Click(TComponent *)
{
    ListarOferta(true);
}

void TfOPROOFER::pbImprimir_ConDialogoClick(TComponent *)
{
    ListarOferta(false);
}

void TfOPROOFER::pbImportar_SolicitudClick(TComponent *)
{
    if (Editando(Table1) || Editando(Table2) || !MDOfProveedor)
        return;
    // An active filter could hide the imported offer from the search by number made at the end.
    if (!Table1->FiltroUsuario().isEmpty() || Table1->Filtered()) {
        MensajeAviso(QStringLiteral("¡Debe eliminar los filtros antes de realizar este proceso!"));
        return;
    }
    reglas_->SinSerie();
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¿Desea crear una nueva Oferta?"), QStringLiteral("NO"), respuesta);
    // Unless a new offer is asked for, the import goes into the offer that is current now.
    TImportacionSolicitudes importacion;
    importacion.NuevaOferta = respuesta == u"SI";
    importacion.NumeroOferta = CampoClave()->AsInteger();
    if (importacion.NuevaOferta) {
        if (Series()) {
            // Just a proposal for the prompt: the query has no ORDER BY, so which series comes
            // first is up to the database.
            QString serie = bd::Valor(QStringLiteral("SELECT TOP 1 Codigo FROM SERIE")).toString();
            MensajePedirTexto(QStringLiteral("Introduzca la Serie por Defecto:"), serie);
            // Fills in the offer number for the chosen series; a false result ends the import
            // before anything is selected. The payment form and VAT mode copied below are read
            // after this call because they go with the series.
            if (!reglas_->NumeroDeSerie(serie, importacion.NumeroOferta))
                return;
        } else {
            importacion.NumeroOferta = MDOfProveedor->NuevoNumeroOferta(0);
        }
        importacion.FormaPagoSerie = reglas_->FormaPagoSerie;
        importacion.ModalidadIVASerie = reglas_->ModalidadIVASerie;
    }
    QList<TLineaSolicitudElegible> elegidas;
    {
        // The dialog lives only inside this block, so it is gone before the date prompts appear;
        // the chosen lines outlive it in elegidas. A proposed supplier of 0 means there is no
        // current offer.
        TfOPROISOL dialogo(this);
        dialogo.ProveedorPropuesto =
            Table1->IsEmpty() ? 0 : Table1->FieldByName(QStringLiteral("CodigoProveedor"))->AsInteger();
        elegidas = dialogo.ImportacionSolicitudes();
    }
    if (elegidas.isEmpty())
        return;
    QString recepcion = DateToStr(TDateTime::FromQDate(Clock::Today()));
    MensajePedirTexto(QStringLiteral("Introduzca la Fecha de Recepción:"), recepcion);
    if (!EsFechaValida(recepcion, QStringLiteral("Fecha de Recepción")))
        return;
    // Unlike the reception date, which is proposed as today, validity starts blank and must be
    // filled in: a blank or invalid text ends the import with nothing written.
    QString validez;
    MensajePedirTexto(QStringLiteral("Introduzca la Fecha de Validez:"), validez);
    if (validez.trimmed().isEmpty() || !EsFechaValida(validez, QStringLiteral("Fecha de Validez")))
        return;
    importacion.FechaRecepcion = TextoAFechaHora(recepcion);
    importacion.FechaValidez = TextoAFechaHora(validez);
    // Being late is a warning, not a bar: "NO" is proposed, and only an explicit "SI" drops the
    // import.
    if (RecibidaFueraDePlazo(elegidas, importacion.FechaRecepcion)) {
        MensajeAviso(QStringLiteral("¡Oferta recibida fuera de plazo!"));
        QString cancelar;
        MensajeConfirmacion(QStringLiteral("¿Desea cancelar su grabación?"), QStringLiteral("NO"), cancelar);
        if (cancelar == u"SI")
            return;
    }
    // While this is up, MostrarTotales leaves the labels alone, so the totals are not recalculated
    // for each imported line. It has to come down before the final MostrarTotales, or the new
    // figures would not be shown.
    reglas_->EsImportacionSolicitudes = true;
    ModuloDatos->MensajeProgreso(QStringLiteral("ON"), QStringLiteral("Importación de Solicitudes de Oferta"),
                                 QStringLiteral("Importando..."));
    ImportarSolicitudes(importacion, elegidas);
    ModuloDatos->MensajeProgreso(QStringLiteral("OFF"), {}, {});
    reglas_->EsImportacionSolicitudes = false;
    TModuloDatos::RefrescarTabla(Table1);
    Table1->FindKey({importacion.NumeroOferta});
    Table2->Refresh();
    MostrarTotales();
}

void TfOPROOFER::pbFiltrar_NuestraReferenciaClick(TComponent *)
{
    QString referencia;
    MensajePedirTexto(QStringLiteral("Introduzca el valor de Nuestra Referencia:"), referencia);
    // An empty answer, which is also what remains if the prompt is left untouched, keeps the
    // filter as it was.
    if (referencia.isEmpty())
        return;
    try {
        Table1->SetFiltroUsuario(QStringLiteral("(NuestraReferencia = ") + Entrecomillar(referencia) + u')');
        Table1->SetFiltered(true);
        Table1->First();
    } catch (const std::exception &) {
        MensajeAviso(QStringLiteral("¡No ha sido posible filtrar registros!"));
    }
    MostrarTotales();
}

void TfOPROOFER::pbMailing_EnviarEMailClick(TComponent *)
{
    // The mail is requested by offer number alone, so unsaved header or line changes would not
    // reach it.
    if (Editando(Table1) || Editando(Table2) || Table1->IsEmpty() || !MDOfProveedor)
        return;
    MDOfProveedor->EnviarOfertaPorEMail(CampoClave()->AsInteger());
}

void TfOPROOFER::MarcarDocumentacionElectronica()
{
    // The lookup is made only with a current offer; an empty or closed table shows the "off" icon.
    const bool documentos = Table1->Active() && !Table1->IsEmpty() &&
                            TieneDocumentacionElectronica(QStringLiteral("OFERTAP"), CampoClave()->AsString());
    pbDocumentacionElectronica->SetGlyph(documentos ? TemaAplicacion().BMPDocElectronicaON
                                                    : TemaAplicacion().BMPDocElectronicaOFF);
}

void TfOPROOFER::pbZoomClick(TComponent *)
{
    // The button pressed means zoom on, so the foot is visible when it is not checked.
    const bool pie = !pbZoom->isChecked();
    if (PageControl1)
        PageControl1->SetVisible(pie);
    P5->SetVisible(pie);
    // The totals are not kept up to date while zoomed, so leaving the zoom re-reads both tables
    // and recalculates them.
    if (pie && Table1->Active()) {
        TModuloDatos::RefrescarTabla(Table1);
        TModuloDatos::RefrescarTabla(Table2);
        MostrarTotales();
    }
}

void TfOPROOFER::MostrarTotales()
{
    // There are three outcomes: without a stored offer to total, the labels are blanked; during an
    // import or under zoom they keep their old text; otherwise they are calculated afresh. A
    // header being inserted counts as having nothing to total.
    if (!MDOfProveedor || !Table1->Active() || Table1->IsEmpty() || Table1->State() == TDataSetState::dsInsert) {
        for (TLabel *l : {EditEstadoGlobal, EditSubtotal, EditBaseImponible, EditImpuestos, EditTotalRegistro,
                          EditDescripcionReferencia})
            l->SetCaption(QString());
        return;
    }
    if (reglas_->EsImportacionSolicitudes || pbZoom->isChecked())
        return;
    EditEstadoGlobal->SetCaption(Table1->FieldByName(QStringLiteral("EstadoGlobal"))->AsString());
    // Cleared before the call, which fills the structure by reference, so no figure of the
    // previous offer can remain.
    TotalesOferta = {};
    MDOfProveedor->CalculaTotalesOferta(CampoClave()->AsInteger(), TotalesOferta);
    EditSubtotal->SetCaption(TextoImporte(TotalesOferta.Subtotal));
    EditBaseImponible->SetCaption(TextoImporte(TotalesOferta.BaseImponible));
    EditImpuestos->SetCaption(TextoImporte(TotalesOferta.Impuestos));
    EditTotalRegistro->SetCaption(TextoImporte(TotalesOferta.TotalOferta));
    // The request the offer's first request line came from describes the reference.
    EditDescripcionReferencia->SetCaption(
        bd::Valor(QStringLiteral("SELECT S.DescripcionReferencia FROM SOLICTD S WHERE S.NumeroSolicitud = (SELECT "
                                 "TOP 1 L.NumeroSolicitud FROM LOFERTAP L WHERE L.NumeroOferta = ? AND "
                                 "L.NumeroSolicitud <> 0 ORDER BY L.Linea)"),
                  {CampoClave()->AsInteger()})
            .toString());
}

// ---- the lines ----

void TfOPROOFER::DBGrid1KeyDownOferta(TComponent *Sender, Word &Key, TShiftState Shift)
{
    // Only Insert without modifiers is taken over; Shift+Insert or Ctrl+Insert still goes to the
    // base handler.
    if (Key != vk::VK_INSERT || Shift != TShiftState()) {
        DBGrid1KeyDownLinea(Sender, Key, Shift);
        return;
    }
    // Zeroing the key consumes it, so the grid doesn't start an insertion of its own, even when
    // the rules refuse the line.
    Key = 0;
    if (reglas_->InsertarLinea()) {
        Table2->Refresh();
        Table2->Insert();
    }
}

void TfOPROOFER::Table2BeforeInsert(TDataSet *)
{
    // Must be noted before the insertion starts: by the time the new record is filled in, the
    // cursor has left the line to be copied.
    PosicionRegistroDuplicacion = ModuloDatos ? ModuloDatos->PosicionActual(Table2) : QString();
}

void TfOPROOFER::Table2NewRecord(TDataSet *)
{
    // The menu item's caption serves as the switch for duplication, so changing that text means
    // changing this comparison.
    if (Item(QStringLiteral("Agregar"))->Caption() == u"&Agregar con Duplicación" &&
        ServiciosMaestro().AgregarConDuplicacion)
        ServiciosMaestro().AgregarConDuplicacion(Table2, PosicionRegistroDuplicacion);
    // Runs after the duplication, so the rules have the last word over copied values. The list is
    // cleared last because filling Destino or Cantidad2 from code also fires their change events,
    // which would pass for edits by the user.
    reglas_->NuevaLinea();
    reglas_->CamposModificados.clear();
}

void TfOPROOFER::Table2BeforeEdit(TDataSet *)
{
    reglas_->CamposModificados.clear();
    claveAnterior2_ = {Table2->FieldByName(QStringLiteral("NumeroOferta"))->Value(),
                       Table2->FieldByName(QStringLiteral("Linea"))->Value()};
}

void TfOPROOFER::Table2AfterCancel(TDataSet *)
{
    reglas_->CamposModificados.clear();
    // An abandoned insertion must not leave this flag up, or the next post of an existing line
    // would be handled as a new one.
    reglas_->EsInsercionLinea = false;
}

void TfOPROOFER::Table2BeforePost(TDataSet *DataSet)
{
    // The re-pricing after a header change checks each line itself.
    if (!reglas_->ForzadoRecalculoLineas && !ValidacionLineaOK(true))
        Abort();
    // The line number is given only on insertion, at the moment of posting; an edited line keeps
    // the one it has.
    if (Table2->State() == TDataSetState::dsInsert)
        Table2->FieldByName(QStringLiteral("Linea"))->SetAsInteger(reglas_->ContadorLineas);
    DataSetBeforePostStandard(DataSet);
}

void TfOPROOFER::Table2AfterPost(TDataSet *DataSet)
{
    reglas_->CamposModificados.clear();
    // The insertion mark is read and cleared before the early return, so it can't survive into
    // another post. During a re-pricing the rest is skipped for each line, and the header's
    // after-post handler refreshes everything once at the end.
    const bool insercion = std::exchange(reglas_->EsInsercionLinea, false);
    if (reglas_->ForzadoRecalculoLineas)
        return;
    // Saved before the state assignment and refreshes below, which may move the cursor away from
    // this line.
    const QVariantList clave = {Table2->FieldByName(QStringLiteral("NumeroOferta"))->Value(),
                                Table2->FieldByName(QStringLiteral("Linea"))->Value()};
    if (MDOfProveedor && !MDOfProveedor->AsignaEstadoOferta(CampoClave()->AsInteger()))
        MensajeAviso(QStringLiteral("¡El estado global de la oferta Nº ") + CampoClave()->AsString() +
                     QStringLiteral(" no ha sido asignado!"));
    DataSetAfterPostStandard(DataSet);
    // A new line is re-read so that it takes its place in key order, and the cursor is then
    // brought back to it.
    if (insercion) {
        Table2->Refresh();
        Table2->FindNearest(clave);
    }
    if (MDAlmacen && MDAlmacen->Parametro(QStringLiteral("RecalculoTarifaAuto")) == u"SI")
        MDAlmacen->RecalculaTarifaAuto(Table2->FieldByName(QStringLiteral("CodigoArticulo"))->AsString());
    TModuloDatos::RefrescarTabla(Table1);
    MostrarTotales();
}

void TfOPROOFER::Table2BeforeDelete(TDataSet *DataSet)
{
    const QString oferta = Table2->FieldByName(QStringLiteral("NumeroOferta"))->AsString();
    // Kept so that, once the line is gone, the cursor can return close to where it was.
    claveAnterior2_ = {Table2->FieldByName(QStringLiteral("NumeroOferta"))->Value(),
                       Table2->FieldByName(QStringLiteral("Linea"))->Value()};
    // The request line it answered waits for offers again; neither warning stops the deletion.
    const int solicitud = Table2->FieldByName(QStringLiteral("NumeroSolicitud"))->AsInteger();
    const int linea = Table2->FieldByName(QStringLiteral("LineaSolicitud"))->AsInteger();
    // Zero in either field means that the line doesn't come from a request, and there is nothing
    // to put back. The request line is updated before the request as a whole.
    if (MDOfProveedor && solicitud != 0 && linea != 0) {
        if (!MDOfProveedor->AsignaEstadoPendienteLSolicitud(solicitud, linea))
            MensajeAviso(QStringLiteral("¡El estado de la linea de la solicitud asociada a la oferta: ") + oferta +
                         u'/' + Table2->FieldByName(QStringLiteral("Linea"))->AsString() +
                         QStringLiteral(" no ha sido actualizado a pendiente!"));
        if (!MDOfProveedor->AsignaEstadoSolicitud(solicitud))
            MensajeAviso(QStringLiteral("¡El estado global de la solicitud asociada a la oferta: ") + oferta +
                         QStringLiteral(" no ha sido asignado!"));
    }
    DataSetBeforeDeleteStandard(DataSet);
}

void TfOPROOFER::Table2AfterDelete(TDataSet *)
{
    // When a whole offer is going, the state, the refreshes and the totals would be redone for
    // each line of a record about to vanish; the deletion methods do the refreshing themselves at
    // the end.
    if (eliminandoOferta_ || (ModuloDatos && ModuloDatos->EsEliminacionMultiple))
        return;
    if (MDOfProveedor && !MDOfProveedor->AsignaEstadoOferta(CampoClave()->AsInteger()))
        MensajeAviso(QStringLiteral("¡El estado global de la oferta Nº ") + CampoClave()->AsString() +
                     QStringLiteral(" no ha sido asignado!"));
    TModuloDatos::RefrescarTabla(Table1);
    Table2->Refresh();
    // The exact key no longer exists, hence the nearest match instead of an exact search.
    if (claveAnterior2_.size() == 2)
        Table2->FindNearest(claveAnterior2_);
    MostrarTotales();
}

void TfOPROOFER::DBGrid1DrawColumnCell(TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column,
                                       unsigned State)
{
    // Lines already accepted or denied are drawn in red. The colour must be set before the default
    // drawing, which uses the canvas font; the stored text is trimmed so that padding doesn't
    // upset the comparison.
    if (Table2->FieldByName(QStringLiteral("Estado"))->AsString().trimmed() != EstadoOfProveedor::Ofertada)
        DBGridLineas->Canvas().Font().SetColor(ColorMejorado(QColor(0xFF, 0x00, 0x00)));
    DBGridLineas->DefaultDrawColumnCell(Rect, DataCol, Column, State);
    DBGridDrawColumnCellStandard(Sender, Rect, DataCol, Column, State);
}

} // namespace qvn
