/*
 * Runs the window where goods receipts are entered, with the header in Table1 and its lines in
 * Table2. Saving an edited header or a line opens a TTransaccion in the BeforePost handler; the
 * AfterPost handler applies the dependent changes through efectos_entrada and closes the unit with
 * CerrarUnidad, so the row and its effects stand or fall together. Deleting a line works the same
 * way. The BeforePost handlers also keep the stored row, which the AfterPost handlers need to see
 * what changed. The import takes the rows chosen in TfCCOMIPED and hands them to
 * ee::ImportarPedidos, then reloads both tables and the totals.
 */
#include "Ccomrece.h"

#include "Ccomiped.h"

#include <genew/core/SentenciasBD.h>
#include <genew/core/Transacciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/DibujoEstandar.h>
#include <genew/forms/MarcoFormularios.h>
#include <genew/forms/PlantillasControles.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/base/Exception.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/rtl/Formatting.h>
#include <platform/ui/Canvas.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>
#include <purchasing/MDCompras.h>
#include <warehouse/MDAlmacen.h>

namespace qvn {

namespace ee = efectos_entrada;

namespace {

const char *const FormatoCifraEntrada = "#,###.##";
const QString TextoNoCompletadaEntrada = QStringLiteral("¡ La transacción no ha sido completada ! Inténtelo de nuevo.");

// Declares the grid columns of LENTRADA, tied to the header by NumeroRegistro. The order matters,
// since PrimeraColumnaLinea returns positions in this list. The field names matter too:
// FormCreateEntrada tests them to leave columns out and to make some read-only.
TDeclaracionLineas DeclaracionLineasEntrada()
{
    return {
        QStringLiteral("LENTRADA"),
        QStringLiteral("NumeroRegistro"),
        {
            {"CodigoAlmacenEntrada", "AE", 40, {}},
            {"CodigoArticulo", "Artículo", 125, {}},
            {"Version", "Versión", 0, {}},
            {"NumeroLote", "N.Lote/Serie", 0, {}},
            {"Ubicacion", "Ubicacion", 0, {}},
            {"Descripcion", "Descripcion", 225, {}},
            {"DescripcionAmpliada", "...", 16, {}},
            {"Cantidad", "Cantidad", 0, {}},
            {"Cantidad2", "Cantidad (2)", 0, {}},
            {"Precio", "Precio", 0, {}},
            {"Dto1", "%Dto1", 0, {}},
            {"Dto2", "%Dto2", 0, {}},
            {"Dto3", "%Dto3", 0, {}},
            {"Importe", "Importe", 0, {}},
            {"PorcentajeIVA", "%IVA", 32, {}},
            {"PorcentajeRgo", "%Rgo", 0, {}},
            {"FechaCaducidad", "F.Caducidad", 70, {}},
            {"Destino", "Destino", 0, {}},
            {"DestinoContable", "Destino Contable", 0, {}},
            {"NumeroPedido", "Nº Pedido", 0, {}},
            {"DestinoContable2", "Destino Contable 2", 0, {}},
            {"LineaPedido", "Lin.Ped.", 0, {}},
            {"NumeroMovimiento", "Nº Movimiento", 0, {}},
            {"NumeroFactura", "Nº Factura", 0, {}},
        },
        {},
    };
}

} // namespace

// Builds the header declaration by chaining: each Pagina call starts a tab, and the Columna calls
// after it up to the next Pagina belong to that tab. Moving a line therefore moves its field to
// another tab. NumeroRegistro is the key, limited to 1 to 999999999.
TDeclaracionMaestro DeclaracionEntradas()
{
    return TMaestro("fCCOMRECE", "ENTRADA", "Introducción de Registros de Entrada (Recepciones)")
        .Tamano(940, 640)
        .BarraAcciones("Panel3")
        .Clave("NumeroRegistro")
        .RangoClave(1, 999999999)
        .Columna("NumeroRegistro", "Nº Registro")
        .Pagina("PagDescuentos", "Descuentos")
        .Columna("DtoPPago", "Dto.Pr.Pago", {.Formato = FormatoCifraEntrada})
        .Columna("RgoFinanciacion", "Rgo.Financiación", {.Formato = FormatoCifraEntrada})
        .Columna("DtoComercial", "Dto.Comercial", {.Formato = FormatoCifraEntrada})
        .Columna("DtoEspecial", "Dto.Especial", {.Formato = FormatoCifraEntrada})
        .Columna("ImporteAnticipo", "Anticipo", {.Formato = FormatoCifraEntrada})
        .Pagina("PagMoneda", "Moneda")
        .Columna("CodigoMoneda", "Moneda")
        .Columna("Cambio", "Cambio", {.Formato = FormatoCifraEntrada})
        .Pagina("PagTransporte", "Transporte")
        .Columna("ImportePortes", "Importe Portes", {.Formato = FormatoCifraEntrada})
        .Columna("PorcentajeIVAPortes", "IVA", {.Formato = FormatoCifraEntrada})
        .Columna("PorcentajeRgoPortes", "Recargo", {.Formato = FormatoCifraEntrada})
        .Columna("CodigoTransporte", "Transportista")
        .Columna("TipoPortes", "Tipo Portes",
                 {.Valores = {QStringLiteral("Debidos"), QStringLiteral("Pagados"), QStringLiteral("En Factura")}})
        .Pagina("PagEmbalajes", "Embalajes")
        .Columna("TipoEmbalaje", "Tipo Embalaje")
        .Columna("NumeroBultos", "N.Bultos", {.Formato = FormatoCifraEntrada})
        .Columna("PesoNeto", "P.Neto", {.Formato = FormatoCifraEntrada})
        .Columna("PesoBruto", "P.Bruto", {.Formato = FormatoCifraEntrada})
        .Columna("ImporteEmbalaje", "Importe Embalaje", {.Formato = FormatoCifraEntrada})
        .Pagina("PagObservaciones", "Observaciones")
        .Columna("Observaciones", "Observaciones", {.Alto = 60});
}

// Registers the import handler under its text name on top of what TFormDocumento registers. The
// text must be changed together with the method name.
const TMetaClass &TfCCOMRECE::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfCCOMRECE"), &TFormDocumento::StaticMetaClass())
            .Method(QStringLiteral("pbImportar2_PedidoClick"), &TfCCOMRECE::pbImportar2_PedidoClick);
    return meta;
}

// Builds the controls first, then the rules object, then the table handlers, which reach reglas_
// and the two units of work through this.
TfCCOMRECE::TfCCOMRECE(TComponent *AOwner, TDeclaracionMaestro Declaracion)
    : TFormDocumento(AOwner, std::move(Declaracion), DeclaracionLineasEntrada())
{
    CrearCabecera();
    EditSubtotal = Total("Subtotal", "Subtotal", 10);
    EditBaseImponible = Total("BaseImponible", "B.Imponible ", 226);
    EditImpuestos = Total("Impuestos", "Impuestos", 442);
    EditTotalRegistro = Total("TotalRegistro", "Total Registro", 658);
    pbImportar2_Pedido = BotonAccion("pbImportar2_Pedido", "Pedidos", "Importar pedidos a proveedor", 72,
                                     &TfCCOMRECE::pbImportar2_PedidoClick);
    reglas_ = CrearReglas<TReglasEntrada>();
    // The form's own defaults go in first and NuevaCabecera runs after them, so the receipt rules
    // have the last word on a new header.
    Table1->SetOnNewRecord([this](TDataSet *DataSet) {
        Table1NewRecord(DataSet);
        reglas_->NuevaCabecera();
    });
    Table1->SetBeforeEdit([this](TDataSet *DataSet) { Table1BeforeEditEntrada(DataSet); });
    Table1->SetBeforePost([this](TDataSet *DataSet) { Table1BeforePostEntrada(DataSet); });
    Table1->SetAfterPost([this](TDataSet *DataSet) { Table1AfterPostEntrada(DataSet); });
    // When a post or delete fails, the matching After handler does not run to close the unit the
    // Before handler opened. Dropping it in these three handlers keeps it from being carried into
    // the next operation.
    Table1->SetOnPostError([this](TDataSet *, EDatabaseError &, TDataAction &) { unidadCabecera_.reset(); });
    Table2->SetOnPostError([this](TDataSet *, EDatabaseError &, TDataAction &) { unidadLinea_.reset(); });
    Table2->SetOnDeleteError([this](TDataSet *, EDatabaseError &, TDataAction &) { unidadLinea_.reset(); });
    Table1->SetAfterOpen([this](TDataSet *) { TextosFechas(Table1); });
    SetOnCreate([this](TComponent *Sender) { FormCreateEntrada(Sender); });
}

TfCCOMRECE::~TfCCOMRECE() = default;

// Lays out the header controls in two rows, at heights 6 and 36, in a panel 70 high.
void TfCCOMRECE::CrearCabecera()
{
    PanelCabecera->SetHeight(70);
    // The label is looked up by name and used at once, so it must already exist as
    // LabelNumeroRegistro, the name built from the key column.
    LabelClave = dynamic_cast<TLabel *>(FindComponent(QStringLiteral("LabelNumeroRegistro")));
    LabelClave->SetBounds(10, 9, 80, 17);
    TituloClave = TituloClaveNuevo = QStringLiteral("Nº Registro");
    EditCodigo->SetBounds(92, 6, 90, 23);
    EditCabecera("Fecha", "Fecha", 196, 6, 44, 90);
    EditCabecera("Hora", "Hora", 340, 6, 36, 70);
    // After the supplier a new receipt takes the supplier's delivery note number.
    EditSuPedido = EditCabecera("NumeroAlbaran", "Nº Albarán", 460, 6, 70, 130);
    EditCodigoProveedor = EditCabecera("CodigoProveedor", "Proveedor", 10, 36, 80, 70);
    // The document window brings a header's defaults when its customer edit is left: here the supplier's.
    EditCodigoCliente = EditCodigoProveedor;
    EditCodigoProveedor->SetOnExit([this](TComponent *Sender) { EditCodigoClienteExit(Sender); });
    EditCabecera("CodigoDireccionRecepcion", "Muelle (Dir.Recepción)", 176, 36, 140, 80);
    EditCabecera("CodigoFPago", "F.Pago", 412, 36, 50, 40);
    EditCabecera("DestinoContable", "Destino", 520, 36, 50, 100);
    EditCabecera("DestinoContable2", "Destino 2", 680, 36, 60, 100);
}

int TfCCOMRECE::NumeroRegistro()
{
    return CampoClave()->AsInteger();
}

// Column 0 is CodigoAlmacenEntrada, which is of use only with warehouse control on. Otherwise
// entry starts at column 1, CodigoArticulo.
int TfCCOMRECE::PrimeraColumnaLinea() const
{
    return MDAlmacen && MDAlmacen->ControlAlmacenes() ? 0 : 1;
}

// Refreshes the parameter tables before anything else, because the Control...() questions asked
// further down should answer from current settings.
void TfCCOMRECE::FormCreateEntrada(TComponent *Sender)
{
    if (MDAlmacen)
        TModuloDatos::RefrescarTabla(MDAlmacen->Parametros);
    if (MDCompras)
        TModuloDatos::RefrescarTabla(MDCompras->Parametros);
    FormCreate(Sender);
    // With the header table closed there are no fields to prepare, so the rest is skipped.
    if (!Table1->Active())
        return;
    const bool alternativa =
        ModuloDatos && ModuloDatos->CampoParamGenerales(QStringLiteral("CantidadUdAltCompra")).trimmed() == u"SI";
    // The function answers true for a column whose feature is switched off: NumeroLote and
    // FechaCaducidad without batch control, for example, or Cantidad2 unless CantidadUdAltCompra
    // is SI. With no warehouse module it answers true for all columns but CodigoArticulo.
    PrepararDocumento([alternativa](const QString &Campo) {
        if (!MDAlmacen)
            return Campo != u"CodigoArticulo";
        return (Campo == u"CodigoAlmacenEntrada" && !MDAlmacen->ControlAlmacenes()) ||
               ((Campo == u"NumeroLote" || Campo == u"FechaCaducidad") && !MDAlmacen->ControlNumeroLote()) ||
               (Campo == u"Version" && !MDAlmacen->ControlVersion()) ||
               (Campo == u"Ubicacion" && !MDAlmacen->ControlUbicaciones()) || (Campo == u"Cantidad2" && !alternativa);
    });
    // These four fields link the line to its order, stock movement and invoice, so the user may
    // look at them but not type in them.
    for (const char *campo : {"NumeroPedido", "LineaPedido", "NumeroMovimiento", "NumeroFactura"})
        Table2->FieldByName(QString::fromLatin1(campo))->SetReadOnly(true);
}

// ---- the header ----

void TfCCOMRECE::ComprobarRegistro()
{
    // The validation is asked to show its own messages. A supplier of 0 also gets the focus, so
    // the user lands on the field to fill in; Abort then stops the save whatever the cause.
    if (!reglas_->ValidacionCabecera(true)) {
        if (Table1->FieldByName(QStringLiteral("CodigoProveedor"))->AsInteger() == 0)
            EditCodigoProveedor->SetFocus();
        Abort();
    }
}

// Refuses to open an invoiced receipt for editing, before the user has typed anything. The base
// handler runs first.
void TfCCOMRECE::Table1BeforeEditEntrada(TDataSet *DataSet)
{
    TFormMaestro::Table1BeforeEdit(DataSet);
    if (MDCompras && MDCompras->EsEntradaFacturada(NumeroRegistro())) {
        MensajeAviso(QStringLiteral("¡El registro ya ha sido facturado!"));
        Abort();
    }
}

// Prepares the save of an edited header. An insert returns early with no unit open, which is how
// Table1AfterPostEntrada knows it has nothing to carry over to lines.
void TfCCOMRECE::Table1BeforePostEntrada(TDataSet *DataSet)
{
    TFormMaestro::Table1BeforePost(DataSet);
    cabeceraAnterior_.clear();
    if (Table1->State() != TDataSetState::dsEdit)
        return;
    // Read from the database and not from Table1, whose fields already hold the new values. It has
    // to happen before the post overwrites the row.
    cabeceraAnterior_ =
        bd::Fila(QStringLiteral("SELECT Fecha, Hora, CodigoProveedor, Cambio FROM ENTRADA WHERE NumeroRegistro = ?"),
                 {NumeroRegistro()});
    // Only the date part of Fecha and the time part of Hora count, so a receipt moved from 10:00
    // to 10:05 asks for confirmation. A change of Cambio alone does not ask, although it also
    // reposts the lines after the save.
    const bool regrabar =
        !cabeceraAnterior_.isEmpty() && (cabeceraAnterior_.value(QStringLiteral("Fecha")).toDateTime().date() !=
                                             Table1->FieldByName(QStringLiteral("Fecha"))->AsDateTime().date() ||
                                         cabeceraAnterior_.value(QStringLiteral("Hora")).toDateTime().time() !=
                                             Table1->FieldByName(QStringLiteral("Hora"))->AsDateTime().time() ||
                                         cabeceraAnterior_.value(QStringLiteral("CodigoProveedor")).toInt() !=
                                             Table1->FieldByName(QStringLiteral("CodigoProveedor"))->AsInteger());
    if (regrabar && !Confirmado(QStringLiteral("¡El cambio que ha realizado regrabará las líneas del registro!. "
                                               "¿Está seguro de querer continuar?.")))
        Abort();
    // Work done inside a unit that has already failed would be undone with it, so the save is
    // refused.
    if (TransaccionConError) {
        MensajeAviso(TextoNoCompletadaEntrada);
        Abort();
    }
    // Opened last, after each check that may call Abort, so a refused save leaves no unit behind.
    unidadCabecera_ = std::make_unique<TTransaccion>();
}

// Finishes the save of an edited header within the unit opened before the post, and returns at
// once for a new header.
void TfCCOMRECE::Table1AfterPostEntrada(TDataSet *DataSet)
{
    TFormMaestro::Table1AfterPost(DataSet);
    if (!unidadCabecera_)
        return;
    const auto cambia = [this](const char *Campo) {
        return cabeceraAnterior_.value(QString::fromLatin1(Campo)) !=
               Table1->FieldByName(QString::fromLatin1(Campo))->Value();
    };
    // A new date, time or supplier moves the lines' effects; a new rate re-prices their movements from the lines.
    const bool regrabar = cambia("Fecha") || cambia("Hora") || cambia("CodigoProveedor") ||
                          Decimal::FromVariant(cabeceraAnterior_.value(QStringLiteral("Cambio"))).value_or(Decimal()) !=
                              CifraCampoEntrada(Table1->FieldByName(QStringLiteral("Cambio")));
    // A receipt moved from 3 May to 4 May goes through RepostarLineas. One where only
    // NumeroAlbaran changed just has its accounting entry brought up to date.
    const bool correcto = regrabar ? ee::RepostarLineas(NumeroRegistro())
                                   : ee::EnUnidad([this] { return ee::ActualizarAsiento(NumeroRegistro()); });
    // The save was undone, so the table is reloaded to show the stored values. The key is read
    // before the reload, which may move the cursor, and is then used to return to the same
    // receipt.
    if (!CerrarUnidad(unidadCabecera_, correcto)) {
        const QString numero = CampoClave()->AsString();
        TModuloDatos::RefrescarTabla(Table1);
        Table1->FindKey({numero});
    }
    TModuloDatos::RefrescarTabla(Table2);
    MostrarTotales();
}

// Ends a unit of work and tells whether its changes were kept. With a unit open, the result is
// true only if Correcto is true and Finalizar succeeds; a false Correcto undoes the work. With no
// unit it just returns Correcto. The pointer is always empty afterwards, ready for the next
// operation.
bool TfCCOMRECE::CerrarUnidad(std::unique_ptr<TTransaccion> &Unidad, bool Correcto)
{
    if (!Unidad)
        return Correcto;
    bool cerrada = false;
    if (Correcto)
        cerrada = Unidad->Finalizar();
    else
        Unidad->Deshacer();
    Unidad.reset();
    return cerrada;
}

// Deletes the whole receipt through ee::EliminarEntrada. Nothing happens while a header or line is
// being edited, with no receipt shown, or if the user does not confirm.
void TfCCOMRECE::EliminarDocumentoClick(TComponent *)
{
    if (Editando(Table1) || Editando(Table2) || Table1->IsEmpty() || !EliminacionConfirmada())
        return;
    const QString numero = CampoClave()->AsString();
    // While this is set, the line delete handlers return at once, so they neither open units of
    // their own nor repeat the effects line by line.
    eliminandoCabecera_ = true;
    const bool eliminado = ee::EliminarEntrada(numero.toInt());
    eliminandoCabecera_ = false;
    TModuloDatos::RefrescarTabla(Table1);
    // After a failed deletion the receipt still exists, so the cursor goes back to it by the
    // number saved before the reload.
    if (!eliminado)
        Table1->FindKey({numero});
    TModuloDatos::RefrescarTabla(Table2);
    MostrarTotales();
}

// Blanks the four totals when there is no stored receipt to add up, which includes a header still
// being inserted. Otherwise it recalculates them from the receipt number, so callers should
// refresh the tables and position Table1 first.
void TfCCOMRECE::MostrarTotales()
{
    if (!MDCompras || !Table1->Active() || Table1->IsEmpty() || Table1->State() == TDataSetState::dsInsert) {
        for (TLabel *l : {EditSubtotal, EditBaseImponible, EditImpuestos, EditTotalRegistro})
            l->SetCaption(QString());
        return;
    }
    TTotalesRegEntrada totales;
    MDCompras->CalculaTotalesRegEntrada(NumeroRegistro(), totales, {});
    EditSubtotal->SetCaption(TextoImporte(totales.Subtotal));
    EditBaseImponible->SetCaption(TextoImporte(totales.BaseImponible));
    EditImpuestos->SetCaption(TextoImporte(totales.Impuestos));
    EditTotalRegistro->SetCaption(TextoImporte(totales.TotalRegEntrada));
}

// ---- the lines ----

void TfCCOMRECE::Table2NewRecord(TDataSet *)
{
    if (!reglas_->NuevaLinea())
        Abort();
    reglas_->CamposModificados.clear();
}

// A line with an invoice number cannot be edited until that invoice is deleted. For the others,
// the current values are kept in DatosAnteriores2 for the rules to compare with.
void TfCCOMRECE::Table2BeforeEdit(TDataSet *)
{
    const QString factura = Table2->FieldByName(QStringLiteral("NumeroFactura"))->AsString().trimmed();
    if (!factura.isEmpty()) {
        MensajeAviso(QStringLiteral("¡Esta línea está asociada a la Factura Número ") + factura +
                     QStringLiteral("!. Debe eliminar la factura para poder modificar la línea."));
        Abort();
    }
    reglas_->DatosAnteriores2 = ModuloDatos->GuardaValoresAnterioresRegistro(Table2);
}

void TfCCOMRECE::Table2AfterCancel(TDataSet *)
{
    reglas_->CamposModificados.clear();
}

// Checks the line, keeps its stored version and opens the unit that Table2AfterPost closes. Lines
// numbered above UltimaLineaEntrada are not typed receipt lines and pass without checks or a unit.
void TfCCOMRECE::Table2BeforePost(TDataSet *DataSet)
{
    const int linea = Table2->FieldByName(QStringLiteral("Linea"))->AsInteger();
    if (linea > UltimaLineaEntrada)
        return;
    if (!ValidacionLineaOK(true))
        Abort();
    // A post inside a unit of work already failed would be undone with it.
    if (TransaccionConError) {
        MensajeAviso(TextoNoCompletadaEntrada);
        Abort();
    }
    // Taken before the post, while the database still has the old line. For a new line Existe is
    // false, which Table2AfterPost later uses to tell an insert from an edit.
    lineaAnterior_ = ee::LineaAlmacenada(NumeroRegistro(), linea);
    // The supplier on the line always follows the header, so it is copied on each save.
    Table2->FieldByName(QStringLiteral("CodigoProveedor"))
        ->SetValue(Table1->FieldByName(QStringLiteral("CodigoProveedor"))->Value());
    DataSetBeforePostStandard(DataSet);
    unidadLinea_ = std::make_unique<TTransaccion>();
}

// Applies the effects of the saved line and closes its unit. Lines above UltimaLineaEntrada skip
// that and only cause the header and totals to be refreshed.
void TfCCOMRECE::Table2AfterPost(TDataSet *DataSet)
{
    const int linea = Table2->FieldByName(QStringLiteral("Linea"))->AsInteger();
    reglas_->CamposModificados.clear();
    if (linea <= UltimaLineaEntrada) {
        // The second call runs only if the first succeeds, and both come before CerrarUnidad, so a
        // failure in either undoes the line as well.
        const bool correcto = ee::LineaGrabada(NumeroRegistro(), linea, lineaAnterior_, false) &&
                              ee::CerrarCambiosEntrada(NumeroRegistro());
        if (!correcto)
            MensajeAviso(TextoNoCompletadaEntrada);
        // Also reached when both steps went well but Finalizar failed. The grid is reloaded to
        // drop the line values that were not kept.
        if (!CerrarUnidad(unidadLinea_, correcto)) {
            TModuloDatos::RefrescarTabla(Table2);
            MostrarTotales();
            return;
        }
        // Runs only once the unit has been closed with success, so no inspection report comes from
        // a line that was undone. The last argument is true for a new line.
        ee::InformesInspeccionLinea(NumeroRegistro(), linea, !lineaAnterior_.Existe);
        DataSetAfterPostStandard(DataSet);
        // The ecological-tax lines were written anew.
        if (MDCompras && MDCompras->Parametro(QStringLiteral("TieneImpuestoEcologico")) == u"SI")
            TModuloDatos::RefrescarTabla(Table2);
    }
    TModuloDatos::RefrescarTabla(Table1);
    MostrarTotales();
}

// Opens the unit and undoes the line's effects before the row goes, since AntesDeEliminarLinea
// needs the line still stored. If it refuses, the unit is dropped here because the delete never
// takes place.
void TfCCOMRECE::Table2BeforeDelete(TDataSet *DataSet)
{
    if (eliminandoCabecera_)
        return;
    if (TransaccionConError) {
        MensajeAviso(TextoNoCompletadaEntrada);
        Abort();
    }
    unidadLinea_ = std::make_unique<TTransaccion>();
    if (!ee::AntesDeEliminarLinea(NumeroRegistro(), Table2->FieldByName(QStringLiteral("Linea"))->AsInteger())) {
        unidadLinea_.reset();
        Abort();
    }
    DataSetBeforeDeleteStandard(DataSet);
}

// Closes the unit opened before the delete. If the changes could not be kept, the lines are
// reloaded so the deleted one shows again.
void TfCCOMRECE::Table2AfterDelete(TDataSet *)
{
    if (eliminandoCabecera_)
        return;
    if (!CerrarUnidad(unidadLinea_, ee::CerrarCambiosEntrada(NumeroRegistro())))
        TModuloDatos::RefrescarTabla(Table2);
    TModuloDatos::RefrescarTabla(Table1);
    MostrarTotales();
}

// Draws invoiced lines in red and gives lines above UltimaLineaEntrada a pale green background. A
// line can have both. The colours must be set before the default drawing, which uses them.
void TfCCOMRECE::DBGrid1DrawColumnCell(TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column,
                                       unsigned State)
{
    TCanvas &lienzo = DBGridLineas->Canvas();
    if (!Table2->FieldByName(QStringLiteral("NumeroFactura"))->AsString().trimmed().isEmpty())
        lienzo.Font().SetColor(ColorMejorado(QColor(0xFF, 0x00, 0x00)));
    if (Table2->FieldByName(QStringLiteral("Linea"))->AsInteger() > UltimaLineaEntrada)
        lienzo.Brush().SetColor(QColor(0xC0, 0xDC, 0xC0));
    DBGridLineas->DefaultDrawColumnCell(Rect, DataCol, Column, State);
    DBGridDrawColumnCellStandard(Sender, Rect, DataCol, Column, State);
}

// ---- the import of purchase order lines ----

void TfCCOMRECE::pbImportar2_PedidoClick(TComponent *)
{
    if (Table1->Filtered()) {
        MensajeAviso(QStringLiteral("¡Debe eliminar los filtros antes de realizar este proceso!"));
        return;
    }
    if (Editando(Table1))
        GrabarDatos(Table1);
    if (Editando(Table2))
        GrabarDatos(Table2);
    // Saving may be refused by the validations. A table still in edit mode means just that, so the
    // import stops and leaves the user with the open record.
    if (Editando(Table1) || Editando(Table2))
        return;
    if (ModalidadPorDefectoImportacionPedidos.isEmpty())
        ModalidadPorDefectoImportacionPedidos = QStringLiteral("Proveedor");
    bool nueva = Confirmado(QStringLiteral("¿Desea crear un nuevo registro de entrada?"));
    // A new receipt starts from a supplier, so the picker opens in that mode whatever was set
    // before.
    if (nueva)
        ModalidadPorDefectoImportacionPedidos = QStringLiteral("Proveedor");
    // With no receipts at all there is none to add to, so a new one is created even if the user
    // answered no.
    nueva = nueva || Table1->IsEmpty();
    for (;;) {
        QString almacen;
        if (MDAlmacen && MDAlmacen->ControlAlmacenes()) {
            almacen = MDAlmacen->Parametro(QStringLiteral("AlmacenEntrada")).trimmed();
            MensajePedirTexto(QStringLiteral("Introduzca el Almacén de Entrada por Defecto:"), almacen);
            almacen = almacen.trimmed();
            // The typed warehouse must exist in NALMACEN. An unknown or empty code that matches no
            // row ends the import before the picker opens.
            if (bd::Valor(QStringLiteral("SELECT COUNT(*) FROM NALMACEN WHERE Codigo = ?"), {almacen}).toInt() == 0) {
                MensajeAviso(QStringLiteral("¡ No Existe el Almacén !"));
                break;
            }
        }
        QList<TLineaPedidoImportada> elegidas;
        {
            // The supplier and mode are static and must be set before ImportacionPedidos shows the
            // window. The user may switch mode inside, so it is read back afterwards. The block
            // destroys the picker once its choices are copied.
            TfCCOMIPED selector(this);
            TfCCOMIPED::ProveedorImportacionPedidos =
                Table1->IsEmpty() ? 0 : Table1->FieldByName(QStringLiteral("CodigoProveedor"))->AsInteger();
            TfCCOMIPED::ModalidadImportacionPedidos = ModalidadPorDefectoImportacionPedidos;
            selector.ImportacionPedidos();
            ModalidadPorDefectoImportacionPedidos = TfCCOMIPED::ModalidadImportacionPedidos;
            elegidas = selector.Elegidas();
        }
        if (elegidas.isEmpty())
            break;
        TCabeceraImportada cabecera;
        MensajePedirTexto(QStringLiteral("Introduzca el Número de Albarán de Entrada"), cabecera.NumeroAlbaran);
        const QDateTime ahora = Clock::Now();
        QString fecha = FormatDateTime(QStringLiteral("dd/mm/yyyy"), TDateTime::FromQDateTime(ahora));
        QString hora = FormatDateTime(QStringLiteral("hh:nn:ss"), TDateTime::FromQDateTime(ahora));
        MensajePedirTexto(QStringLiteral("Introduzca la Fecha de Recepción:"), fecha);
        MensajePedirTexto(QStringLiteral("Introduzca la Hora de Recepción:"), hora);
        // Both texts were typed freely over the proposed current date and time, so they are
        // checked before being converted below. An invalid one ends the import with nothing
        // written.
        if (!EsFechaValida(fecha, QStringLiteral("Fecha de Recepción")) ||
            !EsHoraValida(hora, QStringLiteral("Hora de Recepción")))
            break;
        cabecera.Fecha = TextoAFechaHora(fecha).ToQDateTime();
        cabecera.Hora = TextoAFechaHora(hora).ToQDateTime();
        // Set only around the import, so the rules can tell imported lines from typed ones.
        reglas_->EsImportacionPedidos = true;
        // A number of 0 asks for a new receipt. The result is the number of the receipt written,
        // or 0 if the import failed.
        const int numero = ee::ImportarPedidos(nueva ? 0 : NumeroRegistro(), elegidas, cabecera, almacen);
        reglas_->EsImportacionPedidos = false;
        TModuloDatos::RefrescarTabla(Table1);
        if (numero != 0)
            Table1->FindKey({numero});
        TModuloDatos::RefrescarTabla(Table2);
        MostrarTotales();
        if (numero == 0 || ModalidadPorDefectoImportacionPedidos == u"Proveedor")
            break;
        // Further passes add to the same receipt. If the first pass created number 120, FindKey
        // left the cursor on it, and the next pass hands 120 to ImportarPedidos instead of 0.
        nueva = false;
    }
    // The mode lasts for one import only; left empty, it falls back to "Proveedor" at the next
    // one.
    ModalidadPorDefectoImportacionPedidos.clear();
}

} // namespace qvn
