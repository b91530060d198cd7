/*
 * Runs the entry form of delivery notes: it declares the form, builds header, buttons and totals,
 * and ties the events of the tables to the rules in TReglasAlbaran. Posting a header is a chain:
 * ComprobarRegistro validates and opens the unit of work, Table1AfterPostAlbaran posts the lines
 * again when the change affects them, and FinalizarUnidad closes the unit before the screen is
 * read again. regrabar_ and unidadCabecera_ carry the state between those steps. procesoPropio_
 * counts the form's own longer processes, import and deletion, so that their transactions are not
 * taken for another's leftover.
 */
#include "Factalba.h"

#include "DocumentoVentas.h"
#include "MDFacturacion.h"

#include <genew/core/ServicioSQL.h>
#include <genew/core/Transacciones.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/MarcoFormularios.h>
#include <genew/forms/PlantillasControles.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/base/Exception.h>
#include <platform/data/DatabaseError.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>
#include <sales/SentenciasVentas.h>
#include <warehouse/MDAlmacen.h>

#include <optional>

namespace qvn {

namespace {

const char *const Cifra = "#,###.##";
const QString NAlbaran = QStringLiteral("Nº Albarán");

// The fields whose change a shipping label forbids, with the message.
struct TBloqueoEnvio
{
    const char *Campo;
    const char *Aviso;
};
// DataSource1DataChangeAlbaran walks this table and matches Campo exactly with the changed field's
// name, so a new row is enough to lock another field.
const TBloqueoEnvio BloqueosEnvio[] = {
    {"CodigoTransporte", "¡ No se puede modificar el transportista. Este albarán tiene asociado una etiqueta de "
                         "expedición, tiene que eliminarla para poder continuar !"},
    {"NumeroBultos", "¡ No se pueden modificar los bultos. Este albarán tiene asociado una etiqueta de expedición, "
                     "tiene que eliminarla para poder continuar !"},
    {"PesoBruto", "¡ No se puede modificar el peso bruto. Este albarán tiene asociado una etiqueta de expedición, "
                  "tiene que eliminarla para poder continuar !"},
    {"TipoPortes", "¡ No se puede modificar el tipo de porte. Este albarán tiene asociado una etiqueta de "
                   "expedición, tiene que eliminarla para poder continuar !"},
};

} // namespace

// Names given here are looked up again elsewhere: FormCreateAlbaran shows or hides "PagAlmacen",
// and CrearCabecera hangs an exit handler on the control of NumeroFacturaRectificada. Rename them
// in both places.
TDeclaracionMaestro DeclaracionAlbaranes()
{
    return TMaestro("fFACTALBA", "ALBARAN", "Introducción de Albaranes")
        .Tamano(980, 680)
        .Clave("NumeroAlbaran")
        .RangoClave(1, 9999999999)
        .BarraAcciones("Panel3")
        .Columna("NumeroAlbaran", "Nº Albarán")
        .PaginasComerciales({.Descuentos = {{"ImporteAnticipo", "Anticipo", {.Formato = Cifra}},
                                            {"PorcentajeRetencionIRPF", "% IRPF", {.Formato = Cifra}}},
                             .TituloTransporte = "Transporte",
                             .MarcasAntesDe = "ImporteEmbalaje"})
        .Pagina("PagAlmacen", "Almacén")
        .Columna("CodigoAlmacenEntrada", "Almacén Entrada")
        .Pagina("PagFPago", "F.Pago")
        .Columna("CodigoFPago", "Forma de Pago")
        .Columna("CodigoEntidad", "Entidad")
        .Columna("CodigoSucursal", "Sucursal")
        .Columna("DigitosControl", "D.C.")
        .Columna("NumeroCuenta", "Cuenta")
        .Columna("CodigoIBAN", "IBAN")
        .Columna("CodigoSWIFT", "SWIFT")
        .Pagina("PagObservaciones", "Observaciones")
        .Columna("Observaciones", "Observaciones", {.Alto = 90})
        .Pagina("PagStocks", "Stocks")
        .Pagina("PagFacturaRectificativa", "Factura Rectificativa")
        .Columna("NumeroFacturaRectificada", "Facturas Rectificadas")
        .Columna(
            "TipoFacturaRectificativa", "Tipo",
            {.Valores = {QStringLiteral("Sustitucion"), QStringLiteral("Diferencias"), QString()}, .SoloValores = true})
        .Columna("ClaveTipoFactura", "Clave de Tipo de Factura",
                 {.Valores = {QStringLiteral("R1"), QStringLiteral("R2"), QStringLiteral("R3"), QStringLiteral("R4"),
                              QStringLiteral("R5")}})
        .Pagina("PagEDI", "EDI")
        .Columna("DatosEDI", "Datos EDI", {.Alto = 90});
}

const TMetaClass &TfFACTALBA::StaticMetaClass()
{
    // Built once, on the first call. The handlers are registered under their names as text, which
    // the compiler does not check, so renaming a method means changing its string too.
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfFACTALBA"), &TFormDocumento::StaticMetaClass())
            .Method(QStringLiteral("pbImprimir3_FacturarClick"), &TfFACTALBA::pbImprimir3_FacturarClick)
            .Method(QStringLiteral("pbImportar2_PedidoClick"), &TfFACTALBA::pbImportar2_PedidoClick)
            .Method(QStringLiteral("pbImportar3_AvisosSATClick"), &TfFACTALBA::pbImportar3_AvisosSATClick)
            .Method(QStringLiteral("pbImprimir2Click"), &TfFACTALBA::pbImprimir2Click)
            .Method(QStringLiteral("pbImprimir_ConDialogoClick"), &TfFACTALBA::pbImprimir_ConDialogoClick)
            .Method(QStringLiteral("pbMailing_EnviarEMailClick"), &TfFACTALBA::pbMailing_EnviarEMailClick)
            .Method(QStringLiteral("pbEnviar_GNEClick"), &TfFACTALBA::pbEnviar_GNEClick)
            .Method(QStringLiteral("pbTransportar_GenerarExpedicionTransporteClick"),
                    &TfFACTALBA::pbTransportar_GenerarExpedicionTransporteClick)
            .Method(QStringLiteral("pbImprimir4_EtiquetasEnvioClick"), &TfFACTALBA::pbImprimir4_EtiquetasEnvioClick)
            .Method(QStringLiteral("pbAccederA_ListaEmpaqueClick"), &TfFACTALBA::pbAccederA_ListaEmpaqueClick)
            .Method(QStringLiteral("pbImprimir5_CertificadosCalidadClick"),
                    &TfFACTALBA::pbImprimir5_CertificadosCalidadClick)
            .Method(QStringLiteral("pb_DeCAClick"), &TfFACTALBA::pb_DeCAClick)
            .Method(QStringLiteral("pbGenerar_RecibosClick"), &TfFACTALBA::pbGenerar_RecibosClick)
            .Method(QStringLiteral("pbDuplicarClick"), &TfFACTALBA::pbDuplicarClick)
            .Method(QStringLiteral("pbAgregar2_ComponentesClick"), &TfFACTALBA::pbAgregar2_ComponentesClick)
            .Method(QStringLiteral("ImportarunaOrdendeTrabajo1Click"), &TfFACTALBA::ImportarunaOrdendeTrabajo1Click)
            .Method(QStringLiteral("pbExportarClick"), &TfFACTALBA::pbExportarClick)
            .Method(QStringLiteral("pbImportarClick"), &TfFACTALBA::pbImportarClick)
            .Method(QStringLiteral("DBGrid1EditButtonClick"), &TfFACTALBA::DBGrid1EditButtonClick)
            .Method(QStringLiteral("ModificarDescripcionAmpliadaClick"), &TfFACTALBA::ModificarDescripcionAmpliadaClick)
            .Method(QStringLiteral("ModificarObservacionesClick"), &TfFACTALBA::ModificarObservacionesClick)
            .Method(QStringLiteral("MenuObservacionesPopup"), &TfFACTALBA::MenuObservacionesPopup)
            .Method(QStringLiteral("PageControl1Change"), &TfFACTALBA::PageControl1Change)
            .Method(QStringLiteral("ModificarDatosdeTransporteClick"), &TfFACTALBA::ModificarDatosdeTransporteClick);
    return meta;
}

TfFACTALBA::TfFACTALBA(TComponent *AOwner, TDeclaracionMaestro Declaracion)
    : TFormDocumento(AOwner, std::move(Declaracion), DeclaracionLineasAlbaran())
{
    // The controls and the rules exist before the table events are attached below, because the
    // handlers use them: Table1BeforeEditAlbaran, for one, calls reglas_ without testing it.
    CrearCabecera();
    CrearLineas();
    CrearTotales();
    CrearBusquedas();
    reglas_ = CrearReglas<TReglasAlbaran>();

    Table1->SetBeforeEdit([this](TDataSet *DataSet) { Table1BeforeEditAlbaran(DataSet); });
    Table1->SetAfterPost([this](TDataSet *DataSet) { Table1AfterPostAlbaran(DataSet); });
    // A failed post lets go of its unit of work without finishing it. Were it kept, IniciarUnidad
    // would take the next post into the failed unit.
    Table1->SetOnPostError([this](TDataSet *, EDatabaseError &, TDataAction &) { unidadCabecera_.reset(); });
    Table1->SetOnNewRecord([this](TDataSet *DataSet) {
        Table1NewRecord(DataSet);
        // One reading of the clock serves both fields, so date and time cannot fall on different
        // sides of midnight. At 10:15:30.250, Fecha gets today at 00:00 and Hora gets 10:15:30,
        // without the milliseconds.
        const QDateTime ahora = Clock::Now();
        Table1->FieldByName(QStringLiteral("Fecha"))->SetAsDateTime(QDateTime(ahora.date(), QTime(0, 0)));
        Table1->FieldByName(QStringLiteral("Hora"))
            ->SetAsDateTime(QDateTime(QDate(1899, 12, 30),
                                      QTime(ahora.time().hour(), ahora.time().minute(), ahora.time().second())));
        // With series in use the note starts without a number, whatever Table1NewRecord may have
        // set.
        if (Series())
            CampoClave()->Clear();
    });
    // The time is kept on the zero date: only the time shows and is typed (the fields are new on each opening).
    Table1->SetAfterOpen([this](TDataSet *) {
        if (TField *hora = Table1->FindField(QStringLiteral("Hora"))) {
            hora->SetDisplayFormat(QStringLiteral("HH:MM:SS"));
            hora->SetOnGetText(&GetTextHora);
            hora->SetOnSetText(&SetTextHora);
        }
    });
    DataSource1->SetOnDataChange([this](TDataSource *, TField *Field) { DataSource1DataChangeAlbaran(Field); });
    SetOnCreate([this](TComponent *Sender) { FormCreateAlbaran(Sender); });
}

TfFACTALBA::~TfFACTALBA()
{
    // The handlers capture the form, so they are detached while its members still exist; the base
    // class is destroyed only after this body.
    DataSource1->SetOnDataChange(nullptr);
    // The lines going away announce it: nothing of the form runs then.
    DataSource2->SetOnDataChange(nullptr);
    Table2->SetAfterScroll(nullptr);
    if (EditNumeroFacturaRectificada)
        EditNumeroFacturaRectificada->SetOnExit(nullptr);
}

void TfFACTALBA::CrearCabecera()
{
    PanelCabecera->SetHeight(126);
    // The label is found by name, "Label" plus the key field, and used at once: the declaration
    // must keep NumeroAlbaran as a column.
    LabelClave = dynamic_cast<TLabel *>(FindComponent(QStringLiteral("LabelNumeroAlbaran")));
    LabelClave->SetBounds(10, 9, 80, 17);
    TituloClave = NAlbaran;
    TituloClaveNuevo = QStringLiteral("Nº Albaran");
    EditCodigo->SetBounds(92, 6, 90, 23);
    // After the position come the widths of label and box: Fecha starts at 196 and takes 44 + 90,
    // up to 330, so Hora can start at 336. Moving one box means checking the next.
    EditFecha = EditCabecera("Fecha", "Fecha", 196, 6, 44, 90);
    EditCabecera("Hora", "Hora", 336, 6, 36, 70);
    EditCliente(452, 6);
    EditCabecera("CodigoDireccionEnvio", "Dirección Envío", 586, 6, 112, 50);
    EditCabecera("CIF", "CIF", 760, 6, 30, 110);
    EditSuPedido = EditCabecera("SuPedido", "Su Pedido", 10, 36, 70, 160);
    EditCabecera("PlazoEntrega", "Plazo Entrega", 256, 36, 100, 110);
    EditCabecera("NumeroFacturaAuxiliar", "N.Fra.Aux.", 482, 36, 70, 150);
    EditsNombreDireccion();
    EditCabecera("CodigoPais", "País", 648, 96, 34, 40);
    // No caption and no label width: the country's name sits right after its code, as one group.
    EditCabecera("Pais", "", 726, 96, 0, 130);
    // Null when the field has no control or one of another kind, hence the tests here and in the
    // destructor.
    EditNumeroFacturaRectificada = dynamic_cast<TDBEdit *>(ControlCampo(QStringLiteral("NumeroFacturaRectificada")));
    if (EditNumeroFacturaRectificada)
        EditNumeroFacturaRectificada->SetOnExit(
            [this](TComponent *Sender) { EditNumeroFacturaRectificadaExit(Sender); });

    pbImprimir3_Facturar =
        BotonAccion("pbImprimir3_Facturar", "Facturar", "Actualizar e Imprimir el albarán actual como Factura", 80,
                    &TfFACTALBA::pbImprimir3_FacturarClick);
    pbImportar2_Pedido = BotonAccion("pbImportar2_Pedido", "Pedidos", "Importar pedidos desde la Dozazaz az Edovari",
                                     80, &TfFACTALBA::pbImportar2_PedidoClick);
    pbImportar3_AvisosSAT = BotonAccion("pbImportar3_AvisosSAT", "Avisos", "Importar avisos de SAT", 64,
                                        &TfFACTALBA::pbImportar3_AvisosSATClick);
    pbImprimir2 = BotonAccion("pbImprimir2", "Imprimir", "Imprimir el albarán actual directamente", 72,
                              &TfFACTALBA::pbImprimir2Click);
    pbImprimir_ConDialogo =
        BotonAccion("pbImprimir_ConDialogo", "Imprimir...", "Imprimir el albarán actual solicitando diálogo", 80,
                    &TfFACTALBA::pbImprimir_ConDialogoClick);
    BotonCorreo(&TfFACTALBA::pbMailing_EnviarEMailClick);
    pbEnviar_GNE = BotonAccion("pbEnviar_GNE", "Gaia Net", "Enviar el Albarán a la plataforma GAIA NET", 72,
                               &TfFACTALBA::pbEnviar_GNEClick);
    pbTransportar_GenerarExpedicionTransporte =
        BotonAccion("pbTransportar_GenerarExpedicionTransporte", "Expedición", "Generar Expedición de Transporte", 80,
                    &TfFACTALBA::pbTransportar_GenerarExpedicionTransporteClick);
    pbImprimir4_EtiquetasEnvio = BotonAccion("pbImprimir4_EtiquetasEnvio", "Etiquetas", "Etiquetas de Envío", 72,
                                             &TfFACTALBA::pbImprimir4_EtiquetasEnvioClick);
    pbAccederA_ListaEmpaque = BotonAccion("pbAccederA_ListaEmpaque", "Empaque", "Lista de Empaque", 72,
                                          &TfFACTALBA::pbAccederA_ListaEmpaqueClick);
    pbImprimir5_CertificadosCalidad = BotonAccion("pbImprimir5_CertificadosCalidad", "Certificados",
                                                  "Emitir los Certificados de Calidad del Albarán (o Línea)", 88,
                                                  &TfFACTALBA::pbImprimir5_CertificadosCalidadClick);
    pb_DeCA = BotonAccion("pb_DeCA", "DeCA", "Gestionar el documento DeCA", 56, &TfFACTALBA::pb_DeCAClick);
    pbGenerar_Recibos = BotonAccion("pbGenerar_Recibos", "Recibos", "Generar Albaranes a partir de Recibos", 72,
                                    &TfFACTALBA::pbGenerar_RecibosClick);
    pbDuplicar = BotonAccion("pbDuplicar", "Duplicar", "Duplicar el albarán actual en otro nuevo", 72,
                             &TfFACTALBA::pbDuplicarClick);
    // Shares pbDuplicarClick with the button above, so a change to that handler touches both.
    pbDuplicar2_AlbaranNegativo = BotonAccion("pbDuplicar2_AlbaranNegativo", "Negativo",
                                              "Crear un nuevo albarán a partir del actual con los importes en negativo",
                                              72, &TfFACTALBA::pbDuplicarClick);
    pbAgregar2_Componentes = BotonAccion("pbAgregar2_Componentes", "Componentes",
                                         "Agregar líneas con los Componentes del Artículo de la línea indicada", 88,
                                         &TfFACTALBA::pbAgregar2_ComponentesClick);
    pbExportar = BotonAccion("pbExportar", "Exportar", "Exportar los albaranes a un fichero de texto (ASCII)", 72,
                             &TfFACTALBA::pbExportarClick);
    pbImportar = BotonAccion("pbImportar", "Importar", "Importar albaranes desde un fichero de texto (ASCII)", 72,
                             &TfFACTALBA::pbImportarClick);
}

void TfFACTALBA::CrearTotales()
{
    // The totals stand 216 apart: 10, 226, 442 and 658.
    EditSubtotal = Total("Subtotal", "Subtotal", 10);
    EditBaseImponible = Total("BaseImponible", "B.Imponible ", 226);
    EditImpuestos = Total("Impuestos", "Impuestos", 442);
    EditTotalAlbaran = Total("TotalAlbaran", "Total Albarán", 658);
}

bool TfFACTALBA::Series() const
{
    if (!MDFacturacion)
        return false;
    // The parameters are read again at each call, so a change to the series setting counts from
    // the next new note without reopening the form.
    TModuloDatos::RefrescarTabla(MDFacturacion->Parametros);
    return MDFacturacion->Parametro(QStringLiteral("Series")).trimmed() == u"SI";
}

void TfFACTALBA::FormCreateAlbaran(TComponent *Sender)
{
    // Both modules' parameters are refreshed before FormCreate and the settings below, so that the
    // form opens with the current ones.
    if (MDAlmacen)
        TModuloDatos::RefrescarTabla(MDAlmacen->Parametros);
    if (MDFacturacion)
        TModuloDatos::RefrescarTabla(MDFacturacion->Parametros);
    FormCreate(Sender);
    pbGenerar_Recibos->SetEnabled(MDFacturacion &&
                                  MDFacturacion->Parametro(QStringLiteral("FacturacionPorRecibos")).trimmed() == u"SI");
    // If the table did not open there are no fields to read, and the rest of the set-up is
    // skipped.
    if (!Table1->Active())
        return;
    const bool almacenes = MDAlmacen && MDAlmacen->ControlAlmacenes();
    if (TTabSheet *almacen = Pagina(QStringLiteral("PagAlmacen")))
        almacen->SetTabVisible(almacenes);
    // New lines leave from the note's customer's default warehouse.
    if (almacenes)
        CodigoAlmacenSalida = MDAlmacen->CodigoAlmacenSalida(
            Table1->IsEmpty() ? 0 : Table1->FieldByName(QStringLiteral("CodigoCliente"))->AsInteger(), QString());
    // The second quantity column depends on this general parameter alone; without the data module
    // it counts as off.
    const bool segunda = ModuloDatos && ModuloDatos->CampoParamGenerales(QStringLiteral("CantidadUdAltVenta")) == u"SI";
    // The columns the company's parameters keep.
    PrepararDocumento([almacenes, segunda](const QString &Campo) {
        // True marks a column whose feature is off. With warehouse control but without batch
        // control, NumeroLote gives true and CodigoAlmacenSalida false. A column not named here
        // gives false.
        return (Campo == u"CodigoAlmacenSalida" && !almacenes) ||
               (Campo == u"Version" && (!MDAlmacen || !MDAlmacen->ControlVersion())) ||
               (Campo == u"NumeroLote" && (!MDAlmacen || !MDAlmacen->ControlNumeroLote())) ||
               (Campo == u"Ubicacion" && (!MDAlmacen || !MDAlmacen->ControlUbicaciones())) ||
               (Campo == u"Cantidad2" && !segunda);
    });
}

// ---- numbering ----

void TfFACTALBA::EditNumeroFacturaRectificadaExit(TComponent *)
{
    // A field can be assigned only while the record is being edited or inserted; just passing
    // through the box changes nothing.
    if (!Editando(Table1))
        return;
    TField *campo = Table1->FieldByName(QStringLiteral("NumeroFacturaRectificada"));
    const QString limpio = TReglasAlbaran::LimpiarFacturasRectificadas(campo->AsString());
    // Written only when the clean-up altered the text, so that leaving the box does not raise a
    // needless field change.
    if (limpio != campo->AsString())
        campo->SetAsString(limpio);
}

// ---- posting the header ----

void TfFACTALBA::IniciarUnidad(std::unique_ptr<TTransaccion> &Unidad)
{
    // A unit already open is joined, not nested. The check below is skipped while the header's
    // unit or a process of the form itself is running, since their transaction would look like a
    // leftover.
    if (Unidad)
        return;
    // Another process's leftover is undone, and this post refused, rather than written into.
    if (!unidadCabecera_ && procesoPropio_ == 0 && !CheckHayTransaccionActivaNOK()) {
        // The tables are read again before Abort so that the screen shows what is stored; Abort
        // then stops the post with an exception that carries no message of its own.
        ReleerTablas();
        Abort();
    }
    Unidad = std::make_unique<TTransaccion>();
}

bool TfFACTALBA::FinalizarUnidad(std::unique_ptr<TTransaccion> &Unidad)
{
    if (!Unidad)
        return true;
    // Ownership leaves the member before finishing, so whether Finalizar succeeds, fails or
    // throws, the next post starts a unit of its own. With no unit open the answer is true.
    std::unique_ptr<TTransaccion> unidad = std::move(Unidad);
    return unidad->Finalizar();
}

void TfFACTALBA::ReleerTablas()
{
    // The number is taken before the refresh, which may leave the table on another note; it is
    // then used to find the same one again. The lines are refreshed last, once the header is in
    // place.
    const QString numero = CampoClave()->AsString();
    TModuloDatos::RefrescarTabla(Table1);
    if (!numero.isEmpty())
        Table1->FindKey({numero});
    Table2->Refresh();
}

void TfFACTALBA::RefrescarNota(bool LineasAlDia)
{
    // Closing and opening the header would read the lines again at each step (opening, formats, time). The
    // eco-tax lines each posted line rebuilds are written behind the grid.
    if (LineasAlDia && documento::ParametroFacturacion(QStringLiteral("TieneImpuestoEcologico")).trimmed() != u"SI")
        Table1->RefrescarSinDetalles();
    else
        Table1->Refresh();
}

void TfFACTALBA::ComprobarRegistro()
{
    if (!reglas_->ValidacionCabecera(QString())) {
        if (EditCodigoCliente->isVisible())
            EditCodigoCliente->SetFocus();
        Abort();
    }
    // Decided now because after the post the table is no longer in dsEdit and the question could
    // not be answered. A note being inserted never asks for its lines to be posted again.
    regrabar_ = Table1->State() == TDataSetState::dsEdit && reglas_->CabeceraAfectaLineas();
    // Opened last, so that a header refused by the validation leaves no unit of work behind.
    IniciarUnidad(unidadCabecera_);
}

void TfFACTALBA::Table1BeforeEditAlbaran(TDataSet *)
{
    // An invoiced note is closed to changes, except while ModificandoObservaciones is set, which
    // lets its remarks through.
    if (!Table1->IsEmpty() && !ModificandoObservaciones && reglas_->Facturado()) {
        MensajeAviso(QStringLiteral("¡El albarán ya ha sido facturado!"));
        Abort();
    }
    // Taken before the first change, the only moment when the record still holds the values the
    // rules need as the old ones.
    reglas_->DatosAnteriores = ModuloDatos->GuardaValoresAnterioresRegistro(Table1);
}

void TfFACTALBA::Table1AfterPostAlbaran(TDataSet *DataSet)
{
    // The lines' movements follow the new date, time, customer, rate and
    // entry warehouse; their prices only when the user asked for it.
    std::optional<TTotalesAlbaran> totales;
    if (regrabar_) {
        reglas_->IniciarRegrabacion();
        // Ends the re-posting mode even if a line throws, or later posts would run under its
        // rules.
        const auto fin = OnScopeExit([this] { reglas_->TerminarRegrabacion(); });
        // Each article's balances follow once, after the last line, not at each of a line's two movements;
        // its behaviour is read once, by the deletion of the line's old movement.
        std::optional<TMDAlmacen::TRegeneracionAgrupada> saldos;
        std::optional<TMDAlmacen::TContabilizacionDocumento> contabilizacion;
        if (MDAlmacen) {
            // Both groupings exist only with the warehouse module, hence the optionals; they live
            // until the end of this block, around the whole run of lines.
            saldos.emplace(*MDAlmacen);
            contabilizacion.emplace(*MDAlmacen);
        }
        // A failure marks the transaction instead of leaving this method, so the outcome is
        // decided in one place, by FinalizarUnidad below.
        RegrabarLineas(TReglasAlbaran::PrimeraLineaGenerada, [] { MarcarErrorTransaccion(); });
        if (saldos && !saldos->Terminar())
            MarcarErrorTransaccion();
        // Comes after the lines and inside the same unit, so packaging and freight are set from
        // the lines as re-posted, and are undone with them.
        reglas_->AsignarEmbalajeYTransporte(&totales);
    }
    // Cleared whatever the outcome, as is the list of forced recalculations below, so that neither
    // carries over into the next post.
    regrabar_ = false;
    const bool hecho = FinalizarUnidad(unidadCabecera_);
    reglas_->ForzadoRecalculoLineasAlbaran.clear();
    if (!hecho) {
        // These totals describe data that has not been kept; once dropped, MostrarTotales
        // calculates them from the stored note.
        totales.reset();
        ReleerTablas();
    } else
        RefrescarNota(true);
    Table1AfterPost(DataSet);
    // The totals the freight was decided from, when the note as written still gives them.
    MostrarTotales(totales);
}

void TfFACTALBA::GrabarDatos(TDataSet *Sender)
{
    // An edited header stays on screen once posted (no new note follows it).
    if (Sender == Table1 && Table1->State() == TDataSetState::dsEdit) {
        // EAbort is how the checks stop a post, so it is let go without a message. Any other
        // exception is taken as the record not being writable.
        try {
            Table1->Post();
        } catch (const EAbort &) {
        } catch (...) {
            // The unit is released before cancelling and reading again, so that ReleerTablas does
            // not work inside the failed one.
            unidadCabecera_.reset();
            Table1->Cancel();
            MensajeAviso(QStringLiteral("¡Imposible modificar el registro!. Es posible que esté siendo modificado por "
                                        "otro usuario."));
            ReleerTablas();
        }
        return;
    }
    TFormDocumento::GrabarDatos(Sender);
    // A note just inserted is now an existing one, so the label changes from the new note's title
    // to the usual one.
    if (Sender == Table1 && Table1->State() == TDataSetState::dsBrowse)
        LabelClave->SetCaption(NAlbaran);
}

void TfFACTALBA::DataSource1DataChangeAlbaran(TField *Field)
{
    if (!Table1->Active())
        return;
    // A note with a shipping label keeps what the label was made from.
    if (Field && (Table1->State() == TDataSetState::dsEdit || Table1->State() == TDataSetState::dsInsert) &&
        !Table1->FieldByName(QStringLiteral("IdEnvio"))->AsString().trimmed().isEmpty())
        for (const TBloqueoEnvio &b : BloqueosEnvio)
            if (Field->FieldName() == QString::fromUtf8(b.Campo)) {
                // Cancel drops the whole edit, not only this field: other changes typed since it
                // began are lost too. The method returns at once because the record it was called
                // for is no longer being edited.
                MensajeAviso(QString::fromUtf8(b.Aviso));
                Table1->Cancel();
                return;
            }
    // No field means that the record as a whole changed, for example on moving to another note.
    if (!Field)
        ColorDeCA();
    // The titles depend on the currency alone: a change in SuPedido stops here, while one in
    // CodigoMoneda or a move to another note goes on.
    if (Field && Field->FieldName() != u"CodigoMoneda")
        return;
    TitulosMoneda(Table1->FieldByName(QStringLiteral("CodigoMoneda"))->AsInteger());
}

void TfFACTALBA::MostrarTotales()
{
    MostrarTotales(std::nullopt);
}

void TfFACTALBA::MostrarTotales(std::optional<TTotalesAlbaran> Leidos)
{
    // A note being inserted is not stored yet, so there is nothing to add up; the captions are
    // emptied so that the previous note's totals do not stay on screen.
    if (!MDFacturacion || !Table1->Active() || Table1->IsEmpty() || Table1->State() == TDataSetState::dsInsert) {
        for (TLabel *l : {EditSubtotal, EditBaseImponible, EditImpuestos, EditTotalAlbaran})
            l->SetCaption(QString());
        return;
    }
    // Totals handed over by Table1AfterPostAlbaran are shown as they are, which saves a second
    // calculation; otherwise they are calculated here for the current note.
    if (!Leidos) {
        Leidos.emplace();
        MDFacturacion->CalculaTotalesAlbaran(CampoClave()->AsInteger(), QStringLiteral("Todo"), false, *Leidos);
    }
    const TTotalesAlbaran &totales = *Leidos;
    EditSubtotal->SetCaption(TextoImporte(totales[taSubtotal]));
    EditBaseImponible->SetCaption(TextoImporte(totales[taBaseImponible]));
    EditImpuestos->SetCaption(TextoImporte(totales[taImpuestos]));
    EditTotalAlbaran->SetCaption(TextoImporte(totales[taTotalAlbaran]));
}

// ---- the notes as text ----

void TfFACTALBA::pbExportarClick(TComponent *)
{
    // Nothing is exported while a header or line is being edited, since its values are not in the
    // tables yet.
    if (ModuloDatos && !Editando(Table1) && !Editando(Table2))
        ModuloDatos->ExportarRegistros(Table1, Table2, QStringLiteral("ALBARAN.TXT"), {});
}

void TfFACTALBA::pbImportarClick(TComponent *)
{
    // Modificable comes last because it shows a warning itself: it is asked only when nothing else
    // prevents the import.
    if (!ModuloDatos || !MDFacturacion || Editando(Table1) || Editando(Table2) || !Modificable())
        return;
    // Each note of the file is its own unit of work: never one left open by another process.
    if (!CheckHayTransaccionActivaNOK()) {
        ReleerTablas();
        return;
    }
    {
        // While the counter is above zero, IniciarUnidad does not test for leftovers, which would
        // otherwise stop notes of the import itself. The guard restores counter and flag even if
        // the import throws.
        ++procesoPropio_;
        reglas_->EsImportacionDatos = true;
        const auto fin = OnScopeExit([this] {
            reglas_->EsImportacionDatos = false;
            --procesoPropio_;
        });
        ModuloDatos->ImportarRegistros(Table1, Table2, QStringLiteral("ALBARAN.TXT"), {});
    }
    ReleerTablas();
    // The risk warnings are given after the import, for the customer of the note left on screen.
    if (!Table1->IsEmpty())
        AvisosRiesgoCliente(Table1->FieldByName(QStringLiteral("CodigoCliente"))->AsInteger());
    MostrarTotales();
}

// ---- deleting the note ----

bool TfFACTALBA::Modificable() const
{
    // Tells the user itself when the answer is no, so callers simply return.
    if (!Table1->ReadOnly())
        return true;
    MensajeAviso(QStringLiteral("¡Ud. no tiene autorización para realizar modificaciones!"));
    return false;
}

void TfFACTALBA::EliminarDocumentoClick(TComponent *)
{
    // The conditions run from left to right, so the user is asked to confirm only when there is a
    // note, nothing is being edited and changes are allowed.
    if (Editando(Table1) || Editando(Table2) || Table1->IsEmpty() || !Modificable() || !EliminacionConfirmada())
        return;
    // Kept now because after the deletion the table stands on another note or on none, while the
    // messages and the clean-up still need this number.
    const QString numero = CampoClave()->AsString();
    if (reglas_->Facturado()) {
        MensajeAviso(QStringLiteral("No se puede eliminar el albarán Nº: ") + numero +
                     QStringLiteral(" por estar ya facturado."));
        return;
    }
    // Inside another unit of work the header would go and its lines stay.
    if (!CheckHayTransaccionActivaNOK()) {
        ReleerTablas();
        return;
    }
    bool eliminado = false;
    {
        // Counter and flag cover the whole deletion and are put back by the guard on every way
        // out, exceptions included.
        ++procesoPropio_;
        eliminandoAlbaran_ = true;
        const auto fin = OnScopeExit([this] {
            --procesoPropio_;
            eliminandoAlbaran_ = false;
        });
        eliminado = EliminarDocumentoYLineas(
            QStringLiteral("Se ha producido un error eliminando el registro ") + numero + u'.',
            [&numero] {
                // The installation lines and DeCA lines of modules this company may not have. A DeCA
                // document names its notes in its lines; the document itself stays (it may carry other
                // notes, or be registered at the service, where only its own deletion removes it).
                if (ExisteTabla(QStringLiteral("LINSTALC")))
                    bd::Ejecutar(QStringLiteral("UPDATE LINSTALC SET NumeroAlbaran = 0 WHERE NumeroAlbaran = ?"),
                                 {numero.toInt()});
                // The type is part of the condition because the number alone does not identify a
                // document here: a line for another kind of document numbered 7 must survive the
                // deletion of note 7.
                if (ExisteTabla(QStringLiteral("LDECA")))
                    bd::Ejecutar(QStringLiteral("DELETE FROM LDECA WHERE TipoDocumentoAux = 'Albaran' AND "
                                                "NumeroDocumentoAux = ?"),
                                 {numero.toInt()});
            },
            true);
    }
    // After a failure the screen may lack rows that the database still holds, so header and lines
    // are read again.
    if (!eliminado)
        ReleerTablas();
    // Shows the totals of the note that is now current, or empties them when none is left.
    MostrarTotales();
}

} // namespace qvn
