// The note's lines in the grid: a new line's number and warehouse, the locks
// of invoiced lines, and each post and deletion as one unit of work with
// what it does outside the line (LineaAlbaran.h); the batch chooser, the
// article's versions and its stock figures on the "Stocks" tab.
#include "Factalba.h"

#include "DocumentoVentas.h"
#include "SentenciasVentas.h"

#include <genew/core/Transacciones.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/DibujoEstandar.h>
#include <genew/forms/MarcoFormularios.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/base/Exception.h>
#include <platform/data/DatabaseError.h>
#include <platform/data/Field.h>
#include <platform/ui/Canvas.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>
#include <warehouse/EspecificacionLinea.h>
#include <warehouse/HojaStocks.h>
#include <warehouse/MDAlmacen.h>

#include <QApplication>
#include <stdexcept>

namespace qvn {

// Declares the line table, its link to the note by NumeroAlbaran and its grid columns, each with
// field, caption, width and, for TipoComision, a list of choices. The order counts:
// PrimeraColumnaLinea relies on the warehouse being column 0 and the article column 1. The last
// entry adds SuPedido as a string field of the dataset, filled by Table2CalcFields from the order.
TDeclaracionLineas DeclaracionLineasAlbaran()
{
    return {
        QStringLiteral("LALBARAN"),
        QStringLiteral("NumeroAlbaran"),
        {
            {"CodigoAlmacenSalida", "AS", 40, {}},
            {"CodigoArticulo", "Artículo", 125, {}},
            {"Version", "Versión", 0, {}},
            {"NumeroLote", "N.Lote/Serie", 0, {}},
            {"Ubicacion", "Ubicación", 0, {}},
            {"Descripcion", "Descripción", 255, {}},
            {"DescripcionAmpliada", "...", 16, {}},
            {"Cantidad", "Cantidad", 0, {}},
            {"Cantidad2", "Cantidad (2)", 0, {}},
            {"Precio", "Precio", 0, {}},
            {"Dto1", "%Dto1", 0, {}},
            {"Dto2", "%Dto2", 0, {}},
            {"Dto3", "%Dto3", 0, {}},
            {"Importe", "Importe", 0, {}},
            {"PorcentajeIVA", "%IVA", 40, {}},
            {"PorcentajeRgo", "%Rgo", 0, {}},
            {"NumeroBultos", "N.Bultos", 0, {}},
            {"TipoComision",
             "Tipo Comisión",
             100,
             {QStringLiteral("Porcentaje"), QStringLiteral("Importe por Cantidad"), QStringLiteral("Importe Fijo")}},
            {"Comision", "Comisión", 56, {}},
            {"NumeroRegistro", "Nº Registro", 0, {}},
            {"LineaRegistro", "Lin.Reg", 0, {}},
            {"SuPedido", "Su Pedido", 120, {}},
            {"NumeroMovimiento", "N.Mov.Salida", 0, {}},
            {"NumeroMovimientoEntrada", "N.Mov.Entrada", 0, {}},
            {"NumeroFactura", "N.Factura", 0, {}},
        },
        {{QStringLiteral("SuPedido"), TFieldType::ftString}},
    };
}

// Wires the line dataset, grid menu and tabs once the controls exist. The stock figures have three
// triggers that end in MostrarStocksArticulo: a new line, a scroll to another line and a change of
// tab.
void TfFACTALBA::CrearLineas()
{
    // A failed write leaves nothing of the line's unit of work.
    const auto deshacer = [this](TDataSet *, EDatabaseError &, TDataAction &) { unidadLinea_.reset(); };
    Table2->SetOnPostError(deshacer);
    Table2->SetOnDeleteError(deshacer);
    // The grid's own popup menu is kept if it has one, so the work order item joins whatever is
    // already there; a new menu is made just when the grid has none.
    TPopupMenu *menu = DBGridLineas->PopupMenu();
    if (!menu) {
        menu = Add<TPopupMenu>(QStringLiteral("MenuLineas"));
        DBGridLineas->SetPopupMenu(menu);
    }
    ImportarunaOrdendeTrabajo1 = Add<TMenuItem>(QStringLiteral("ImportarunaOrdendeTrabajo1"));
    ImportarunaOrdendeTrabajo1->SetCaption(QStringLiteral("&Importar una Orden de Trabajo"));
    ImportarunaOrdendeTrabajo1->SetOnClick([this](TComponent *Sender) { ImportarunaOrdendeTrabajo1Click(Sender); });
    menu->Add(ImportarunaOrdendeTrabajo1);

    // The "Stocks" page is optional. Without it hojaStocks_ stays null, and MostrarStocksArticulo
    // tests for that. The three edits belong to the sheet; the form holds plain pointers to them,
    // valid as long as hojaStocks_ lives.
    if (TTabSheet *stocks = Pagina(QStringLiteral("PagStocks"))) {
        hojaStocks_ = std::make_unique<THojaStocks>(*this, stocks);
        EditDisponible = hojaStocks_->EditDisponible;
        EditPteEnviar = hojaStocks_->EditPteEnviar;
        EditPteRecibir = hojaStocks_->EditPteRecibir;
    }
    PageControl1->SetOnChange([this](TComponent *Sender) { PageControl1Change(Sender); });
    DataSource2->SetOnDataChange([this](TDataSource *, TField *Field) { DataSource2DataChange(Field); });
    Table2->SetAfterScroll([this](TDataSet *) { MostrarStocksArticulo(); });
}

int TfFACTALBA::PrimeraColumnaLinea() const
{
    // Without warehouses the warehouse column is hidden: the article comes first.
    return MDAlmacen && MDAlmacen->ControlAlmacenes() ? 0 : 1;
}

void TfFACTALBA::AvisoEliminacionLinea(const QString &Motivo)
{
    MensajeAviso(QStringLiteral("¡No ha sido posible eliminar la línea! Motivo: ") + Motivo);
}

void TfFACTALBA::Table2BeforeInsert(TDataSet *)
{
    // Facturado() with no argument asks about the whole note, while Table2BeforeEdit passes a line
    // number to ask about one line. A note already invoiced can still take a new line, but "NO" is
    // the proposed answer and Abort stops the insertion without an error message.
    if (reglas_->Facturado()) {
        QString respuesta;
        MensajeConfirmacion(
            QStringLiteral("El albarán ya está facturado. ¿Está seguro de que quiere agregar una nueva línea?"),
            QStringLiteral("NO"), respuesta);
        if (respuesta == u"NO")
            Abort();
    }
    // The position is taken here because the cursor is still on the line the user stood on; once
    // the insertion starts it points to the new one. Table2NewRecord hands it to the duplication
    // as the line to copy.
    PosicionRegistroDuplicacion = ModuloDatos->PosicionActual(Table2);
    DBGridLineas->SetSelectedIndex(PrimeraColumnaLinea());
    // A new line has no earlier values. Leaving those of the last line edited would let the rules
    // compare the new line with another one.
    reglas_->DatosAnteriores2.clear();
}

void TfFACTALBA::Table2NewRecord(TDataSet *)
{
    // The menu item's caption is the switch for duplicating: the text compared here must match the
    // one set on the item to the letter, ampersand and accent included.
    if (Item(QStringLiteral("Agregar"))->Caption() == u"&Agregar con Duplicación" &&
        ServiciosMaestro().AgregarConDuplicacion)
        ServiciosMaestro().AgregarConDuplicacion(Table2, PosicionRegistroDuplicacion);
    // Runs after the duplication, so whatever the rules set for a new line stands over the values
    // copied from the other line.
    reglas_->NuevaLinea(CodigoAlmacenSalida);
    MostrarStocksArticulo();
}

void TfFACTALBA::Table2BeforeEdit(TDataSet *)
{
    // The values and the key are kept before the user can change anything, as the posting rules
    // need the line as it was. The same pair is taken in Table2BeforeDelete.
    reglas_->DatosAnteriores2 = ModuloDatos->GuardaValoresAnterioresRegistro(Table2);
    claveAnterior2_ = {Table2->FieldByName(QStringLiteral("NumeroAlbaran"))->Value(),
                       Table2->FieldByName(QStringLiteral("Linea"))->Value()};
    // ModificandoDescripcionAmpliada lets the extended description of an invoiced line be edited;
    // with it off, an edit of such a line is stopped before the dataset leaves browse state.
    if (!ModificandoDescripcionAmpliada &&
        reglas_->Facturado(Table2->FieldByName(QStringLiteral("Linea"))->AsInteger())) {
        MensajeAviso(QStringLiteral("¡Esta línea está asociada a una Factura!. Debe eliminar la factura para poder "
                                    "modificar la línea del albarán."));
        Abort();
    }
}

void TfFACTALBA::Table2AfterCancel(TDataSet *)
{
    // The list of changed fields belongs to one edit. Left as it was, the next line would start
    // with fields marked as changed that nobody touched.
    reglas_->CamposModificados.clear();
}

void TfFACTALBA::Table2BeforePost(TDataSet *DataSet)
{
    // Kept for Table2AfterPost, where the dataset is back in browse state and can no longer tell
    // an insertion from a change.
    estadoLinea_ = Table2->State();
    // Only the text of an invoiced line changes: no checks, movements or unit of work.
    if (ModificandoDescripcionAmpliada) {
        DataSetBeforePostStandard(DataSet);
        return;
    }
    if (!ValidacionLineaOK(true))
        Abort();
    // The unit of work opens after the validation, so a line refused there has nothing to undo. It
    // stays open across the post and is closed in Table2AfterPost, or dropped by the error handler
    // set in CrearLineas.
    IniciarUnidad(unidadLinea_);
    if (const QString motivo = reglas_->AntesDeGrabarLinea(); !motivo.isEmpty()) {
        MensajeAviso(motivo);
        // Dropped by hand, since the handler in CrearLineas answers database errors of the post
        // itself and this refusal comes before the post, through Abort.
        unidadLinea_.reset();
        Abort();
    }
    DataSetBeforePostStandard(DataSet);
}

void TfFACTALBA::Table2AfterPost(TDataSet *DataSet)
{
    // Table2BeforePost opened no unit of work for a change of text, so this path must leave before
    // FinalizarUnidad.
    if (ModificandoDescripcionAmpliada) {
        Table2->Refresh();
        DataSetAfterPostStandard(DataSet);
        return;
    }
    // The conditions go from cheap to costly and the last one does the writing: special terms are
    // generated just when the rules gave no reason to fail, the line is not a generated one and
    // the parameter says "SI". A failure here is marked, not thrown, because the line is already
    // posted; FinalizarUnidad then reports it through its result.
    if (const QString motivo = reglas_->DespuesDeGrabarLinea(estadoLinea_ == TDataSetState::dsInsert);
        !motivo.isEmpty()) {
        MensajeAviso(motivo);
        MarcarErrorTransaccion();
    } else if (Table2->FieldByName(QStringLiteral("Linea"))->AsInteger() < TReglasAlbaran::PrimeraLineaGenerada &&
               documento::ParametroFacturacion(QStringLiteral("AgregarPrecioAEspec")).trimmed() == u"SI" &&
               GenerarEspecificacionLinea(
                   EspecificacionDeLinea(*Table2, Table1->FieldByName(QStringLiteral("CodigoCliente"))->AsInteger())) ==
                   TEspecificacionLinea::Fallida) {
        // The terms are written inside the line's unit of work: their failure undoes the line too.
        MarcarErrorTransaccion();
    }
    const bool hecho = FinalizarUnidad(unidadLinea_);
    // A re-post refreshes once the header's unit of work ends.
    if (reglas_->HayQueModificarLinea)
        return;
    // After a failure the dataset still shows the line that was undone, so the tables are read
    // again in full; after a success a refresh of the note is enough.
    if (!hecho)
        ReleerTablas();
    else
        RefrescarNota(false);
    DataSetAfterPostStandard(DataSet);
    MostrarTotales();
}

void TfFACTALBA::Table2BeforeDelete(TDataSet *DataSet)
{
    // Read now because the record is gone by the time Table2AfterDelete runs, and that handler
    // needs the key to place the cursor.
    reglas_->DatosAnteriores2 = ModuloDatos->GuardaValoresAnterioresRegistro(Table2);
    claveAnterior2_ = {Table2->FieldByName(QStringLiteral("NumeroAlbaran"))->Value(),
                       Table2->FieldByName(QStringLiteral("Linea"))->Value()};
    IniciarUnidad(unidadLinea_);
    if (const QString motivo = reglas_->AntesDeEliminarLinea(); !motivo.isEmpty()) {
        unidadLinea_.reset();
        // The note's deletion tells the reason with its own message.
        if (eliminandoAlbaran_)
            throw std::runtime_error(motivo.toStdString());
        MensajeAviso(motivo);
        ReleerTablas();
        Abort();
    }
    DataSetBeforeDeleteStandard(DataSet);
}

void TfFACTALBA::Table2AfterDelete(TDataSet *)
{
    // A note's deletion takes its generated lines with the rest.
    if (!eliminandoAlbaran_ && !ModuloDatos->EsEliminacionMultiple)
        if (const QString motivo = reglas_->DespuesDeEliminarLinea(); !motivo.isEmpty()) {
            MensajeAviso(motivo);
            MarcarErrorTransaccion();
        }
    // Closes the unit opened in Table2BeforeDelete, also when the whole note is being deleted; the
    // early return for that case must stay below this call.
    const bool hecho = FinalizarUnidad(unidadLinea_);
    if (eliminandoAlbaran_)
        return;
    ReleerTablas();
    if (hecho && claveAnterior2_.size() == 2)
        Table2->FindNearest(claveAnterior2_);
    MostrarTotales();
}

void TfFACTALBA::Table2CalcFields(TDataSet *)
{
    // This handler runs for each line calculated and asks the database each time, so the import of
    // orders, which posts line after line, goes without it.
    if (reglas_->EsImportacionPedidos)
        return;
    // A line with order number 0 comes from no order and gets an empty text without a query. An
    // order not found also gives an empty text, as the value is missing from the row returned.
    const int pedido = Table2->FieldByName(QStringLiteral("NumeroRegistro"))->AsInteger();
    Table2->FieldByName(QStringLiteral("SuPedido"))
        ->SetAsString(pedido == 0 ? QString()
                                  : bd::Fila(QStringLiteral("SELECT NumeroRegistro, SuPedido FROM PEDIDO WHERE "
                                                            "NumeroRegistro = ?"),
                                             {pedido})
                                        .value(QStringLiteral("SuPedido"))
                                        .toString());
}

// Invoiced lines in red, generated lines on money green.
void TfFACTALBA::DBGrid1DrawColumnCell(TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column,
                                       TGridDrawState State)
{
    TCanvas &lienzo = DBGridLineas->Canvas();
    // Either invoice number, final or provisional, is enough for red. The colours must be set
    // before DefaultDrawColumnCell, which paints the cell with the canvas as it finds it.
    if (Table2->FieldByName(QStringLiteral("NumeroFactura"))->AsInteger() != 0 ||
        Table2->FieldByName(QStringLiteral("NumeroFacturaProvisional"))->AsInteger() != 0)
        lienzo.Font().SetColor(ColorMejorado(QColor(0xFF, 0x00, 0x00)));
    // A selected cell keeps the selection background, or the user could not see where the cursor
    // is on a generated line.
    if (Table2->FieldByName(QStringLiteral("Linea"))->AsInteger() >= TReglasAlbaran::PrimeraLineaGenerada &&
        !(State & gdSelected))
        lienzo.Brush().SetColor(ColorMejorado(QColor(0xC0, 0xDC, 0xC0)));
    DBGridLineas->DefaultDrawColumnCell(Rect, DataCol, Column, State);
    DBGridDrawColumnCellStandard(Sender, Rect, DataCol, Column, State);
}

// ---- batches, versions and stocks ----

void TfFACTALBA::SeleccionarNumerosLote()
{
    const auto &elegir = TModuloDatos::Ganchos().MantenimientoLista;
    if (!elegir)
        return;
    // The chooser works on text: it gets a description of three fields (batch, quantity, expiry
    // date) and the proposal of the rules, and its answer is turned into a list of batches. An
    // empty list leaves the line untouched.
    const QList<TReglasAlbaran::TLoteElegido> lotes = TReglasAlbaran::LotesElegidos(
        elegir(QStringLiteral("Titulo=Selección de Numeros de Lote\r\nNumeroCampos=3\r\nDefinicionCampos=NumeroLote,"
                              "ftString,20;Cantidad,ftFloat,0;FechaCaducidad,ftDateTime,0\r\nModo=Consulta"),
               reglas_->PropuestaLotes()));
    if (lotes.isEmpty())
        return;
    // Fills batch and quantity and marks Cantidad as changed, once, because a value set by code
    // does not pass through the grid where a typed one would be noticed.
    const auto poner = [this](const TReglasAlbaran::TLoteElegido &Lote) {
        Table2->FieldByName(QStringLiteral("NumeroLote"))->SetAsString(Lote.NumeroLote);
        Table2->FieldByName(QStringLiteral("Cantidad"))->SetAsBCD(Lote.Cantidad);
        if (!reglas_->CamposModificados.contains(QStringLiteral("Cantidad")))
            reglas_->CamposModificados << QStringLiteral("Cantidad");
    };
    // One batch goes into the line being edited, which stays open for the user to finish. With
    // batches A (5) and B (3) the code goes on instead and posts two lines of 5 and 3.
    if (lotes.size() == 1) {
        poner(lotes.first());
        return;
    }
    // One line per batch, each a copy of the line as it was typed; a batch whose line is refused is left out.
    ModuloDatos->CopiarRegistroAlBuffer(Table2);
    // The typed line is given up once copied to the buffer, as the loop makes a line for each
    // batch. The cancel also empties CamposModificados through Table2AfterCancel, and "poner"
    // marks the quantity again each time.
    Table2->Cancel();
    QStringList rechazados;
    for (const TReglasAlbaran::TLoteElegido &lote : lotes) {
        Table2->Append();
        ModuloDatos->PegarRegistroDelBuffer(Table2, QStringLiteral("SinIndices"));
        poner(lote);
        for (int i = 0; i < DBGridLineas->Columns().Count(); ++i)
            if (DBGridLineas->Columns().Items(i)->FieldName() == u"Cantidad")
                DBGridLineas->SetSelectedIndex(i);
        if (!reglas_->ValidacionLinea(QStringLiteral("Cantidad"))) {
            Table2->Cancel();
            rechazados << lote.NumeroLote;
            continue;
        }
        GrabarDatos(Table2);
        // GrabarDatos gives no result here: a dataset still in edit state means the post was
        // refused. The line is cancelled so that the next Append starts from a clean state.
        if (Editando(Table2)) {
            Table2->Cancel();
            rechazados << lote.NumeroLote;
        }
    }
    if (!rechazados.isEmpty())
        MensajeAviso(QStringLiteral("¡No ha sido posible grabar las líneas de los lotes: ") +
                     rechazados.join(QStringLiteral(", ")) + QStringLiteral("!"));
}

void TfFACTALBA::CargarVersionesArticulo()
{
    // Without version control the column's list is left alone. With the table closed an empty
    // article code is passed, since its fields cannot be read.
    if (MDAlmacen && MDAlmacen->ControlVersion())
        ListaColumnaLineas(
            QStringLiteral("Version"),
            TReglasAlbaran::VersionesArticulo(
                Table2->Active() ? Table2->FieldByName(QStringLiteral("CodigoArticulo"))->AsString() : QString()));
}

void TfFACTALBA::MostrarStocksArticulo()
{
    // A re-post walks every line; the refresh that ends it shows the current line's figures.
    if (!hojaStocks_ || reglas_->HayQueModificarLinea)
        return;
    const bool visible = PageControl1->ActivePage() == Pagina(QStringLiteral("PagStocks"));
    // An empty code stands for "nothing to show": the tab is hidden, the table closed or the note
    // without lines. A first line being inserted into an empty note does count as a line.
    hojaStocks_->Mostrar(visible && Table2->Active() && !(Table2->IsEmpty() && !Editando(Table2))
                             ? Table2->FieldByName(QStringLiteral("CodigoArticulo"))->AsString()
                             : QString());
}

// A whole-row change or a new article: its versions; the post-invoice item only on an invoiced line.
void TfFACTALBA::DataSource2DataChange(TField *Field)
{
    // A null Field means that the whole row changed. Other single fields are ignored, so typing a
    // price does not load the versions again.
    if (Field && Field->FieldName() != u"CodigoArticulo")
        return;
    CargarVersionesArticulo();
    if (ModificarDescripcionAmpliada)
        ModificarDescripcionAmpliada->SetEnabled(
            Table2->Active() && !Table2->IsEmpty() &&
            reglas_->Facturado(Table2->FieldByName(QStringLiteral("Linea"))->AsInteger()));
}

// The "Stocks" tab shows the line as posted: the line being edited is posted first.
void TfFACTALBA::PageControl1Change(TComponent *)
{
    if (PageControl1->ActivePage() != Pagina(QStringLiteral("PagStocks")))
        return;
    // Posting can be refused, and then the line stays in edit state on the new tab. With nothing
    // being edited, the refresh brings in what others may have changed in the lines.
    if (Editando(Table2))
        GrabarDatos(Table2);
    else if (Table2->Active())
        Table2->Refresh();
    MostrarStocksArticulo();
}

} // namespace qvn
