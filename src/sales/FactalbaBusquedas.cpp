// The note's look-ups and text editors: F2 on a header edit searches its
// customer, bank entity and branch, country or the customer's invoices to
// rectify, and edits the EDI data as Key=Value lines; a double click (or F2)
// in the lines grid searches the article (a work order after "OT:"), the
// warehouse or the location; the "..." column edits the extended
// description (only shown on an invoiced line). An invoiced note's
// extended descriptions, observations and transport data are changed only
// after the user confirms, without touching its movements or order lines.
#include "Factalba.h"

#include "MDFacturacion.h"
#include "SentenciasVentas.h"

#include <accounting/MDContabilidad.h>
#include <genew/data/Funciones.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/lists/Genevmem.h>
#include <genew/modulo/BusquedaDatos.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/base/Exception.h>
#include <platform/data/Field.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/rtl/Textos.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/Menus.h>

namespace qvn {

namespace {

// The key values of the row chosen in the record search; empty when cancelled.
QStringList Elegido(const QString &Tabla, const QString &Filtro = {})
{
    // Without a search service the result is the same as a cancelled search, so callers need only
    // test for an empty list.
    IBusquedaDatos *busqueda = BusquedaDatos();
    const QVariant elegido = busqueda ? busqueda->BuscarDatoFiltrado(Tabla, 0, Filtro, {}) : QVariant();
    return elegido.isNull() ? QStringList() : elegido.toStringList();
}

// The transport data of an invoiced note, as the Key=Value editor shows them.
const char *const ClavesTransporte[] = {"Transportista", "Reexpedidor", "TransportistaReexpedidor",
                                        "Incoterms",     "PesoNeto",    "PesoBruto",
                                        "NumeroBultos",  "Volumen",     "TipoEmbalaje",
                                        "MarcasEmbalaje"};

// Gives the carrier as "Name|Code", the same form as the entries of the pick list, so that the
// code can be read back after the bar. Code 7 named Norte gives "Norte|7"; a code without a row in
// TRANSPRT gives "|7" and still keeps its number. Code 0 gives an empty text, which reads back as
// 0.
QString Transportista(int Codigo)
{
    if (Codigo == 0)
        return {};
    const QString nombre = bd::Fila(QStringLiteral("SELECT Nombre FROM TRANSPRT WHERE Codigo = ?"), {Codigo})
                               .value(QStringLiteral("Nombre"))
                               .toString();
    return nombre + u'|' + QString::number(Codigo);
}

} // namespace

// Connects the grid's events and builds the menu items whose handlers are in this file. The grid,
// its columns, its popup menu and MainMenu1 must exist already, as they are used without a test.
void TfFACTALBA::CrearBusquedas()
{
    DBGridLineas->SetOnDblClick([this](TComponent *Sender) { DBGrid1DblClickLineas(Sender); });
    DBGridLineas->SetOnEditButtonClick([this](TComponent *Sender) { DBGrid1EditButtonClick(Sender); });
    // Columns are found by field name, so their order in the grid does not matter. The ellipsis
    // button is what leads the user to DBGrid1EditButtonClick.
    for (int i = 0; i < DBGridLineas->Columns().Count(); ++i)
        if (TColumn *c = DBGridLineas->Columns().Items(i); c->FieldName() == u"DescripcionAmpliada")
            c->SetButtonStyle(TColumnButtonStyle::cbsEllipsis);
    TPopupMenu *menu = DBGridLineas->PopupMenu();
    ModificarDescripcionAmpliada = Add<TMenuItem>(QStringLiteral("ModificarDescripcionAmpliada"));
    ModificarDescripcionAmpliada->SetCaption(QStringLiteral("Modificar Descripción Ampliada"));
    ModificarDescripcionAmpliada->SetOnClick([this](TComponent *Sender) { ModificarDescripcionAmpliadaClick(Sender); });
    menu->Add(ModificarDescripcionAmpliada);

    // The observations' and transport data's items live in the note's menu.
    auto *notas = Add<TMenuItem>(QStringLiteral("MenuObservaciones"));
    notas->SetCaption(QStringLiteral("&Observaciones"));
    // The handler runs as the menu opens, so the items' state is worked out for the note then on
    // screen and needs no update while moving between notes.
    notas->SetOnClick([this](TComponent *Sender) { MenuObservacionesPopup(Sender); });
    // The tagged lines of the observations, each printed by its own document.
    for (TMenuItem *item : ItemsEncabezadosObservaciones(
             {QStringLiteral("InsertarObservacionesDeAlbaran"), QStringLiteral("InsertarObservacionesDeFactura"),
              QStringLiteral("InsertarObservacionesDeListaEmpaque"),
              QStringLiteral("InsertarObservacionesDeTalonTransporte"), QStringLiteral("InsertarAvisoDeExpedicion")}))
        notas->Add(item);
    ModificarObservaciones = Add<TMenuItem>(QStringLiteral("ModificarObservaciones"));
    ModificarObservaciones->SetCaption(QStringLiteral("Modificar Observaciones"));
    ModificarObservaciones->SetOnClick([this](TComponent *Sender) { ModificarObservacionesClick(Sender); });
    notas->Add(ModificarObservaciones);
    ModificarDatosdeTransporte = Add<TMenuItem>(QStringLiteral("ModificarDatosdeTransporte"));
    ModificarDatosdeTransporte->SetCaption(QStringLiteral("Modificar Datos de Transporte"));
    ModificarDatosdeTransporte->SetOnClick([this](TComponent *Sender) { ModificarDatosdeTransporteClick(Sender); });
    notas->Add(ModificarDatosdeTransporte);
    MainMenu1->Add(notas);
}

// Looks for the word "Facturado" within the situation text, so a longer text that contains it
// counts too, and a change to that wording would close the post-invoice edits. Without the
// invoicing module or without a note the answer is false; the empty test comes before the number
// is read.
bool TfFACTALBA::AlbaranConFactura() const
{
    return MDFacturacion && !Table1->IsEmpty() &&
           MDFacturacion->SituacionAlbaran(Table1->FieldByName(QStringLiteral("NumeroAlbaran"))->AsInteger())
               .contains(QStringLiteral("Facturado"));
}

void TfFACTALBA::MenuObservacionesPopup(TComponent *)
{
    // Asked once for both items. The click handlers ask again, so they do not depend on the menu
    // having been opened.
    const bool facturado = AlbaranConFactura();
    ModificarObservaciones->SetEnabled(facturado);
    ModificarDatosdeTransporte->SetEnabled(facturado);
}

// ---- the header ----

void TfFACTALBA::BuscarDatosEdit(TComponent *Sender)
{
    // Compares the sender with the control bound to a field, for the edits that have no member of
    // their own.
    const auto es = [this, Sender](const char *Campo) { return Sender == ControlCampo(QString::fromLatin1(Campo)); };
    const bool propio = Sender == EditCodigoCliente || es("CodigoEntidad") || es("CodigoSucursal") ||
                        es("CodigoPais") || es("CodigoIBAN") || es("CodigoSWIFT") ||
                        Sender == EditNumeroFacturaRectificada || es("DatosEDI");
    // The remaining edits keep the search of the base form, which is called before this method
    // touches the table.
    if (!propio) {
        TFormMaestro::BuscarDatosEdit(Sender);
        return;
    }
    // Editing starts before the search opens, so a note that refuses changes ends here without
    // offering a choice that could not be stored. After a cancelled search the header stays in
    // edit with its values unchanged.
    try {
        Table1->Edit();
    } catch (const std::exception &) {
        return;
    }
    const auto poner = [this](const char *Campo, const QString &Valor) {
        Table1->FieldByName(QString::fromLatin1(Campo))->SetAsString(Valor);
    };
    if (Sender == EditCodigoCliente) {
        if (const QStringList elegido = Elegido(QStringLiteral("CLIENTE")); !elegido.isEmpty()) {
            poner("CodigoCliente", elegido.first());
            // A code set from here does not pass through the edit's exit, so its handler is called
            // by hand to treat the chosen customer like a typed one.
            EditCodigoClienteExit(EditCodigoCliente);
        }
    } else if (es("CodigoEntidad") || es("CodigoSucursal")) {
        // The key of ENTIDAD has two parts, and both fields are written whichever of the two edits
        // asked, so that entity and branch come from the same row. A missing second part would
        // leave the branch empty.
        if (const QStringList elegido = Elegido(QStringLiteral("ENTIDAD")); !elegido.isEmpty()) {
            poner("CodigoEntidad", elegido.value(0));
            poner("CodigoSucursal", elegido.value(1));
        }
    } else if (es("CodigoPais")) {
        if (const QStringList elegido = Elegido(QStringLiteral("PAIS")); !elegido.isEmpty())
            poner("CodigoPais", elegido.first());
    } else if (Sender == EditNumeroFacturaRectificada) {
        // The customer's invoices join the list.
        const QString cliente = QString::number(Table1->FieldByName(QStringLiteral("CodigoCliente"))->AsInteger());
        // The filter is built from a whole number, so it needs no quoting: customer 120 gives
        // "(CodigoCliente = 120)". The field's current text goes in and the returned text replaces
        // it.
        poner("NumeroFacturaRectificada",
              TMDContabilidad::SeleccionarNumeroFacturaRectificada(
                  QStringLiteral("FACTURA"), QStringLiteral("(CodigoCliente = ") + cliente + u')',
                  Table1->FieldByName(QStringLiteral("NumeroFacturaRectificada"))->AsString(), reglas_->Origen()));
    } else if (es("DatosEDI") && ModuloDatos) {
        const QString editado = ModuloDatos->EditarRegistroINI(
            QStringLiteral("Matricula=\r\nFechaLlegada=\r\nHoraLlegada="),
            Table1->FieldByName(QStringLiteral("DatosEDI"))->AsString(), QStringLiteral("Datos EDI"),
            QStringLiteral("Campo;Valor"), {}, QStringLiteral("Accion=CancelacionEfectiva"));
        // A result that begins with "Cancelada" is the editor's sign of a cancelled edit, not
        // data, and must not reach the field.
        if (!editado.startsWith(QLatin1String("Cancelada")))
            poner("DatosEDI", editado);
    }
}

void TfFACTALBA::ModificarObservacionesClick(TComponent *)
{
    if (!AlbaranConFactura() ||
        !Confirmado(QStringLiteral("¿Está vd. seguro de modificar las Observaciones de un albarán facturado?")))
        return;
    // Raised before Edit so that it holds for the handlers run by both the edit and the post. The
    // guard lowers it on every way out, a refused edit included; left raised, it would cover
    // later, ordinary edits.
    ModificandoObservaciones = true;
    const auto fin = OnScopeExit([this] { ModificandoObservaciones = false; });
    try {
        Table1->Edit();
    } catch (const std::exception &) {
        return;
    }
    const QString texto = VisualizarAsignarCampoTexto(
        Table1, QStringLiteral("Albarán ") + CampoClave()->AsString() + QStringLiteral(" - Observaciones"),
        QStringLiteral("Observaciones"));
    Table1->FieldByName(QStringLiteral("Observaciones"))->SetAsString(texto);
    // Passing Table1 posts the header and not a line; the change is stored at once instead of
    // waiting for the user to save.
    GrabarDatos(Table1);
}

// Turns the note's transport fields into Key=Value lines, has them edited in one dialog and reads
// them back into the fields. The table enters edit only after the dialog is accepted, so
// cancelling leaves the note as it was.
void TfFACTALBA::ModificarDatosdeTransporteClick(TComponent *)
{
    if (!AlbaranConFactura() || !ModuloDatos ||
        !Confirmado(QStringLiteral("¿Está vd. seguro de modificar los datos de Transporte de un albarán facturado?")))
        return;
    const auto valor = [this](const char *Campo) { return Table1->FieldByName(QString::fromLatin1(Campo)); };
    QStringList transportistas;
    // Each entry carries its code after the bar, because the dialog returns only text and the
    // fields store the code.
    for (const QVariantMap &t : bd::Filas(QStringLiteral("SELECT Nombre, Codigo FROM TRANSPRT ORDER BY Nombre")))
        transportistas << t.value(QStringLiteral("Nombre")).toString() + u'|' +
                              t.value(QStringLiteral("Codigo")).toString();
    const QString lista = transportistas.join(u',');
    QStringList actuales;
    // Some keys differ from their fields: Transportista stands for CodigoTransporte and
    // TransportistaReexpedidor for CodigoReexpedidor, while Reexpedidor is a plain text of its
    // own.
    actuales << QStringLiteral("Transportista=") + Transportista(valor("CodigoTransporte")->AsInteger())
             << QStringLiteral("Reexpedidor=") + valor("Reexpedidor")->AsString()
             << QStringLiteral("TransportistaReexpedidor=") + Transportista(valor("CodigoReexpedidor")->AsInteger())
             << QStringLiteral("Incoterms=") + valor("Incoterms")->AsString();
    for (const char *campo : {"PesoNeto", "PesoBruto", "NumeroBultos", "Volumen", "TipoEmbalaje", "MarcasEmbalaje"})
        actuales << QString::fromLatin1(campo) + u'=' + valor(campo)->AsString();
    QStringList defectos;
    // The template lists every key with an empty value. A key added to ClavesTransporte also needs
    // its current value above and its write below.
    for (const char *clave : ClavesTransporte)
        defectos << QString::fromLatin1(clave) + u'=';
    // Both carrier keys are offered the same list of choices.
    const QString editado = ModuloDatos->EditarRegistroINI(
        defectos.join(CRLF), actuales.join(CRLF), QStringLiteral("Datos transporte"), QStringLiteral("Campo;Valor"),
        QStringLiteral("Transportista=") + lista + CRLF + QStringLiteral("TransportistaReexpedidor=") + lista,
        QStringLiteral("Accion=CancelacionEfectiva"));
    if (editado.startsWith(QLatin1String("Cancelada")))
        return;
    const QStringList lineas = LineasDeTexto(editado);
    // The equals sign is part of the prefix, so asking for "Transportista" does not match the line
    // "TransportistaReexpedidor=". The first matching line wins, and a key that is absent gives an
    // empty text, which clears its field.
    const auto leido = [&lineas](const char *Clave) {
        const QString prefijo = QString::fromLatin1(Clave) + u'=';
        for (const QString &l : lineas)
            if (l.startsWith(prefijo))
                return l.mid(prefijo.size());
        return QString();
    };
    // Raised only now, since the dialog changes nothing in the table; from here it covers the edit
    // and the post.
    ModificandoObservaciones = true;
    const auto fin = OnScopeExit([this] { ModificandoObservaciones = false; });
    try {
        Table1->Edit();
    } catch (const std::exception &) {
        return;
    }
    // Takes what follows the first bar: "Norte|7" gives 7. An empty text or one without a bar
    // gives 0, the value Transportista shows as no carrier.
    const auto codigo = [&](const char *Clave) { return leido(Clave).section(u'|', 1, 1).trimmed().toInt(); };
    const auto numero = [&](const char *Clave) { return ventas::Importe(leido(Clave).trimmed()); };
    valor("CodigoTransporte")->SetAsInteger(codigo("Transportista"));
    valor("CodigoReexpedidor")->SetAsInteger(codigo("TransportistaReexpedidor"));
    valor("Reexpedidor")->SetAsString(leido("Reexpedidor"));
    valor("Incoterms")->SetAsString(leido("Incoterms"));
    // Weights and volume are written as BCD, which keeps their decimals exact.
    for (const char *campo : {"PesoNeto", "PesoBruto", "Volumen"})
        valor(campo)->SetAsBCD(numero(campo));
    // A whole number: " 12 " gives 12, and a text that is not an integer, or an empty one, gives
    // 0.
    valor("NumeroBultos")->SetAsInteger(leido("NumeroBultos").trimmed().toInt());
    valor("TipoEmbalaje")->SetAsString(leido("TipoEmbalaje"));
    valor("MarcasEmbalaje")->SetAsString(leido("MarcasEmbalaje"));
    GrabarDatos(Table1);
}

// ---- the lines ----

void TfFACTALBA::DBGrid1DblClickLineas(TComponent *)
{
    // The selected column decides what is searched; a double click on a column not named here does
    // not put the line in edit.
    const QString campo = CampoSeleccionado();
    if (campo != u"CodigoArticulo" && campo != u"CodigoAlmacenSalida" && campo != u"Ubicacion" &&
        campo != u"NumeroLote")
        return;
    try {
        Table2->Edit();
    } catch (const std::exception &) {
        return;
    }
    // The batch chooser fills the line by itself, quantity included, so the single-field
    // assignment below does not apply.
    if (campo == u"NumeroLote") {
        SeleccionarNumerosLote();
        return;
    }
    TField *f = Table2->FieldByName(campo);
    QStringList elegido;
    QString prefijo;
    // The prefix already in the cell selects work orders instead of articles. The search returns
    // only the order's key, so "OT:" is put back in front: order 345 becomes "OT:345", where a
    // bare 345 would read as an article code.
    if (campo == u"CodigoArticulo" && f->AsString().contains(QStringLiteral("OT:"))) {
        elegido = Elegido(QStringLiteral("ORDENF"));
        prefijo = QStringLiteral("OT:");
    } else if (campo == u"CodigoArticulo")
        elegido = Elegido(QStringLiteral("ARTICULO"));
    else if (campo == u"CodigoAlmacenSalida")
        elegido = Elegido(QStringLiteral("NALMACEN"));
    else
        elegido = Elegido(QStringLiteral("UBICCION"));
    // Nothing chosen: the field keeps its text and the line remains in edit.
    if (elegido.isEmpty())
        return;
    f->SetAsString(prefijo + elegido.first());
    // The value was set by code and not typed, so the column is noted as modified by hand for the
    // line rules, once however often it is searched.
    if (!reglas_->CamposModificados.contains(campo))
        reglas_->CamposModificados << campo;
}

void TfFACTALBA::DBGrid1EditButtonClick(TComponent *)
{
    // An empty grid has no description to show, unless its first line is just being entered.
    if (Table2->IsEmpty() && !Editando(Table2))
        return;
    const QString titulo = QStringLiteral("Artículo ") +
                           Table2->FieldByName(QStringLiteral("CodigoArticulo"))->AsString() +
                           QStringLiteral(" - Descripción Ampliada");
    // An invoiced line that is not in edit only gets the viewer. A line already in edit passed
    // that step before and goes on to the editor.
    if (!Editando(Table2) && reglas_->Facturado(Table2->FieldByName(QStringLiteral("Linea"))->AsInteger())) {
        VisorCampoTexto(Table2, titulo, QStringLiteral("DescripcionAmpliada"));
        return;
    }
    try {
        Table2->Edit();
    } catch (const std::exception &) {
        return;
    }
    // The text goes into the line being edited and is not posted here; it is saved or cancelled
    // with the line's other columns.
    Table2->FieldByName(QStringLiteral("DescripcionAmpliada"))
        ->SetAsString(VisualizarAsignarCampoTexto(Table2, titulo, QStringLiteral("DescripcionAmpliada")));
}

void TfFACTALBA::ModificarDescripcionAmpliadaClick(TComponent *)
{
    // The question comes last, so the user is asked only when the current line is invoiced and not
    // being edited.
    if (Table2->IsEmpty() || Editando(Table2) ||
        !reglas_->Facturado(Table2->FieldByName(QStringLiteral("Linea"))->AsInteger()) ||
        !Confirmado(QStringLiteral("¿Está vd. seguro de modificar la Descripción Ampliada de una línea facturada?")))
        return;
    // Set before Edit, and still up while a failed post is cancelled below, because the guard runs
    // only when the method ends.
    ModificandoDescripcionAmpliada = true;
    const auto fin = OnScopeExit([this] { ModificandoDescripcionAmpliada = false; });
    try {
        Table2->Edit();
        const QString texto = VisualizarAsignarCampoTexto(
            Table2,
            QStringLiteral("Artículo ") + Table2->FieldByName(QStringLiteral("CodigoArticulo"))->AsString() +
                QStringLiteral(" - Descripción Ampliada"),
            QStringLiteral("DescripcionAmpliada"));
        Table2->FieldByName(QStringLiteral("DescripcionAmpliada"))->SetAsString(texto);
        // Posted at once, so the line does not stay open for other changes after the confirmed
        // one.
        Table2->Post();
    } catch (const std::exception &) {
        // A failure at any step, from the edit to the post, drops the change, so that an invoiced
        // line is not left in edit. If Edit itself was refused there is nothing to cancel.
        if (Editando(Table2))
            Table2->Cancel();
    }
}

} // namespace qvn
