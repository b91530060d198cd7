/*
 * Master-detail form for DeCA documents, with the header in DECA and the lines in LDECA. The
 * declaration gives the base form its fields; the constructor adds the buttons, the grid columns
 * and the dataset hooks that fill and check rows. A line needs only a type and a number:
 * ValidarLinea looks up that auxiliary document and copies its data into the line. Validating,
 * sending and printing refuse to run while either table is in edit, and sending also requires
 * ValidarDocumentoDeCA to find nothing. A non-empty Id marks a registered document: it turns a
 * send into an update and keeps the document out of multiple deletion.
 */
#include "Factfdca.h"

#include "DocumentoDeCA.h"

#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/DetalleListaErrores.h>
#include <genew/lists/Genetext.h>
#include <genew/modulo/BusquedaDatos.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <genew/servicios/SeleccionOpciones.h>
#include <platform/base/Exception.h>
#include <platform/data/Field.h>
#include <platform/ui/Application.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>

#include <QEvent>

namespace qvn {

namespace {

// A row being inserted counts as being edited, so a new document or line not yet posted is treated
// as unsaved by the callers.
bool Editando(const TDataSet *Tabla)
{
    return Tabla->State() == TDataSetState::dsEdit || Tabla->State() == TDataSetState::dsInsert;
}

// The first key value of the row a search answers (a cancelled one: empty).
QString ClaveElegida(const QVariant &Elegido)
{
    // An empty list gives an empty string through value(0), so callers need only one isEmpty or
    // number check.
    return Elegido.toStringList().value(0).trimmed();
}

// Takes a copy by field name that no longer depends on the cursor, so it survives a Next or an
// Append. Null fields keep their key with an invalid QVariant, which lets a reader tell null from
// an empty text.
QVariantMap FilaActual(TDataSet *Tabla)
{
    QVariantMap fila;
    for (TField *campo : Tabla->FieldList())
        fila.insert(campo->FieldName(), campo->IsNull() ? QVariant() : campo->Value());
    return fila;
}

} // namespace

TDeclaracionMaestro DeclaracionDeCA()
{
    return TMaestro("fFACTFDCA", "DECA", "Introducción de documentos DeCA")
        .Tamano(780, 600)
        .Clave("NumeroDocumento")
        .BarraAcciones("PanelAcciones")
        .AvisoAlta("El registro no ha sido grabado.")
        .PreguntaEliminacion("¿Está seguro de querer eliminar el registro y todas sus líneas?")
        .Detalle("LDECA", "NumeroDocumento")
        .Columna("NumeroDocumento", "N. Documento DeCA")
        .Columna("Id", "Id")
        .Columna("NombreCargador", "Nombre")
        .Columna("DireccionCargador", "Dirección", {.Alto = 46})
        .Columna("CIFCargador", "CIF")
        .Columna("NombreTransportista", "Nombre")
        .Columna("CIFTransportista", "CIF")
        .Columna("MatriculaVehiculo", "Matrícula Vehículo")
        .Columna("MatriculaRemolque", "Matrícula Remolque")
        .Columna("MatriculaSemiRemolque", "Matrícula Semiremolque")
        .Columna("CambioVehiculo", "Cambio Vehículo", {.Alto = 46})
        .Columna("CanalNotificacion", "Canal", {.Valores = CanalesNotificacionDeCA(), .SoloValores = true})
        .Columna("DireccionNotificacion", "Dirección")
        .Columna("NombreNotificacion", "Nombre")
        .Columna("FechaTransporte", "Fecha Transporte")
        .Columna("PermisoCirculacionEspecial", "Permiso")
        .Columna("Observaciones", "Observaciones", {.Alto = 46});
}

const TMetaClass &TfFACTFDCA::StaticMetaClass()
{
    // Built on the first call and shared by all instances; the base form's metaclass is passed as
    // the parent.
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfFACTFDCA"), &TFormMaestro::StaticMetaClass())
            .Method(QStringLiteral("pbValidarClick"), &TfFACTFDCA::pbValidarClick)
            .Method(QStringLiteral("pbEnviar_SDHClick"), &TfFACTFDCA::pbEnviar_SDHClick)
            .Method(QStringLiteral("pbEnviar2_NotificacionClick"), &TfFACTFDCA::pbEnviar2_NotificacionClick)
            .Method(QStringLiteral("pbImprimirClick"), &TfFACTFDCA::pbImprimirClick)
            .Method(QStringLiteral("pbDuplicarClick"), &TfFACTFDCA::pbDuplicarClick)
            .Method(QStringLiteral("DBGrid1EditButtonClick"), &TfFACTFDCA::DBGrid1EditButtonClick);
    return meta;
}

TfFACTFDCA::TfFACTFDCA(TComponent *AOwner, TDeclaracionMaestro Declaracion)
    : TFormMaestro(AOwner, std::move(Declaracion))
{
    // Works on labels and controls that the base constructor must already have created from the
    // declaration; it moves them and does not create them.
    ColocarCampos();
    int x = 4;
    // Captures x by reference, so the order of the calls below is the order on the panel: the
    // first button starts at 4, the second at 4 + 120 + 4 = 128, the third at 128 + 110 + 4 = 242.
    // The click handler captures Click by value because it outlives this call.
    const auto boton = [&](const char *Nombre, const char *Titulo, const char *Ayuda, int Ancho,
                           void (TfFACTFDCA::*Click)(TComponent *)) {
        auto *b =
            Add<TSpeedButton>(Panel3, QString::fromLatin1(Nombre), TBounds{x, 4, Ancho, 25}, [&](TSpeedButton &s) {
                s.SetCaption(QString::fromUtf8(Titulo));
                s.SetHint(QString::fromUtf8(Ayuda));
                s.SetOnClick([this, Click](TComponent *Sender) { (this->*Click)(Sender); });
            });
        x += Ancho + 4;
        return b;
    };
    pbValidar = boton("pbValidar", "Validación Previa", "Validar el documento antes de enviarlo", 120,
                      &TfFACTFDCA::pbValidarClick);
    pbEnviar_SDH = boton("pbEnviar_SDH", "Enviar al SDH", "Enviar el documento al servicio del SDH", 110,
                         &TfFACTFDCA::pbEnviar_SDHClick);
    pbEnviar2_Notificacion = boton("pbEnviar2_Notificacion", "Enviar Notificación", "Enviar notificación", 130,
                                   &TfFACTFDCA::pbEnviar2_NotificacionClick);
    pbImprimirDeCA =
        boton("pbImprimir", "Imprimir", "Imprimir el documento asociado", 80, &TfFACTFDCA::pbImprimirClick);
    pbDuplicar =
        boton("pbDuplicar", "Duplicar", "Duplicar el documento actual en otro nuevo", 80, &TfFACTFDCA::pbDuplicarClick);
    pbImportar_DocumentoAux = boton("pbImportar_DocumentoAux", "Importar Documento Aux", "Importar Documento Aux", 160,
                                    &TfFACTFDCA::pbImportar_DocumentoAuxClick);

    // Takes the place of the table's new-record handler; NuevaCabecera calls Table1NewRecord
    // itself, so the base form's own initial values are still applied.
    Table1->SetOnNewRecord([this](TDataSet *DataSet) { NuevaCabecera(DataSet); });
    // The menu entry and the button share one handler, so both ways of deleting ask the same
    // question and go through EliminarDeCA. The menu entry may be absent, hence the test.
    if (TMenuItem *eliminar = Item(QStringLiteral("Eliminar1")))
        eliminar->SetOnClick([this](TComponent *Sender) { EliminarDeCAClick(Sender); });
    pbEliminar->SetOnClick([this](TComponent *Sender) { EliminarDeCAClick(Sender); });
    if (TMenuItem *multiple = Item(QStringLiteral("EliminacionMultiple1")))
        multiple->SetOnClick([this](TComponent *Sender) { EliminacionMultipleDeCAClick(Sender); });

    // The order matters: the code after the loop reaches TipoDocumentoAux as column 0 and the two
    // places as columns 2 and 3. It also counts on the grid having no columns before the loop.
    const struct
    {
        const char *Campo, *Titulo;
        int Ancho;
    } columnas[] = {
        {"TipoDocumentoAux", "Tipo Doc. Aux.", 100},
        {"NumeroDocumentoAux", "N. Documento Aux.", 90},
        {"LugarOrigenEnvio", "Origen", 150},
        {"LugarDestinoEnvio", "Destino", 150},
        {"NaturalezaMercancia", "Naturaleza Mercancía", 130},
        {"NumeroBultos", "N. Bultos", 60},
        {"Peso", "Peso (kg)", 70},
        {"MagnitudAlternativa", "Magnitud Alternativa", 110},
    };
    for (const auto &c : columnas) {
        TColumn *columna = DBGridDetalle->Columns().Add();
        columna->SetFieldName(QString::fromLatin1(c.Campo));
        columna->Title().SetCaption(QString::fromUtf8(c.Titulo));
        columna->SetWidth(c.Ancho);
    }
    // The same three words are offered by pbImportar_DocumentoAuxClick; TipoDocumentoAux has to
    // recognise them, or ValidarLinea rejects the line.
    DBGridDetalle->Columns().Items(0)->SetPickList(
        {QStringLiteral("Albaran"), QStringLiteral("Consignacion"), QStringLiteral("Compras")});
    for (int i : {2, 3})
        DBGridDetalle->Columns().Items(i)->SetButtonStyle(TColumnButtonStyle::cbsEllipsis);
    DBGridDetalle->SetOnEditButtonClick([this](TComponent *Sender) { DBGrid1EditButtonClick(Sender); });
    DBGridDetalle->SetOnDblClick([this](TComponent *) { BuscarDocumentoAux(); });
    // Double clicks on the carrier's name arrive through eventFilter, which opens the carrier
    // search.
    if (TControl *transportista = ControlCampo(QStringLiteral("NombreTransportista")))
        transportista->Widget()->installEventFilter(this);
    // The channel is stored as its number and shown by its name (the fields are new on each opening).
    Table1->SetAfterOpen([](TDataSet *DataSet) {
        if (TField *canal = DataSet->FindField(QStringLiteral("CanalNotificacion"))) {
            canal->SetOnGetText(
                [](TField *Sender, QString &Texto, bool) { Texto = TextoCanalDeCA(Sender->AsString()); });
            canal->SetOnSetText([](TField *Sender, const QString &Texto) { Sender->SetAsString(CanalDeCA(Texto)); });
            // The controls showed the first row before the fields had their texts.
            DataSet->DataEvent(TDataEvent::deDataSetChange);
        }
    });
    // If the table is already open, its opening happened before this hook was set, so the hook is
    // run once by hand; otherwise the channel would show its stored number until the next opening.
    if (Table1->Active())
        Table1->AfterOpen()(Table1);
    // Ties the new line to the header's current key, so the header must already have its number at
    // this point. The initial type lets the user enter just a number.
    TablaDetalle->SetOnNewRecord([this](TDataSet *DataSet) {
        DataSet->FieldByName(QStringLiteral("NumeroDocumento"))->SetValue(CampoClave()->Value());
        DataSet->FieldByName(QStringLiteral("TipoDocumentoAux"))->SetAsString(QStringLiteral("Albaran"));
    });
    // Last check before a line is stored. The row is still in edit here, so ValidarLinea can also
    // write the looked-up values into it; Abort stops the post after the message has been shown.
    TablaDetalle->SetBeforePost([this](TDataSet *) {
        if (!ValidarLinea(true))
            Abort();
    });
    // Checks as soon as the number column is left, so the user sees the line filled in before
    // posting. Leaving in order to cancel skips the check, or a wrong number would get in the way
    // of cancelling it.
    DBGridDetalle->SetOnColExit([this](TComponent *) {
        TColumn *columna = DBGridDetalle->SelectedColumn();
        if (columna && columna->FieldName() == u"NumeroDocumentoAux" && Editando(TablaDetalle) &&
            !SaliendoPorCancelar() && !ValidarLinea(true))
            Abort();
    });
}

void TfFACTFDCA::pbImportar_DocumentoAuxClick(TComponent *)
{
    // Without a selector installed the answer is an empty string, which ends at the type check
    // below just like an unrecognised choice.
    const QString tipo =
        SeleccionOpciones
            ? SeleccionOpciones(QStringLiteral("Titulo=Tipo de Documento Auxiliar\r\n"
                                               "Formato=0,0,300,0\r\nOpciones=XXX"),
                                {QStringLiteral("Albaran"), QStringLiteral("Consignacion"), QStringLiteral("Compras")})
            : QString();
    if (!TipoDocumentoAux(tipo))
        return;
    QString respuesta;
    // Only the exact answer "NO" adds to the current document; any other answer creates a new one.
    MensajeConfirmacion(QStringLiteral("¿Desea crear un nuevo documento DeCA? (Si responde NO, el documento auxiliar "
                                       "se agregará al documento DeCA actual)"),
                        QStringLiteral("NO"), respuesta);
    // The 0 makes AgregarDocumentoAux ask for the number with a search. The mode carries both
    // choices in one text, for example "NuevoDeCA,Compras".
    AgregarDocumentoAux(
        0, (respuesta == u"NO" ? QStringLiteral("AgregarDocumentoAux,") : QStringLiteral("NuevoDeCA,")) + tipo);
}

void TfFACTFDCA::ColocarCampos()
{
    // The header's fields into the groups of the document: where each goes.
    struct TSitio
    {
        const char *Campo;
        int Grupo, Columna, Fila;
    };
    // Fila counts steps of 26 pixels inside the group. A field 46 high takes two steps, which is
    // why DireccionCargador sits in row 1 and CIFCargador in row 3: the address covers 46 to 92
    // and the CIF starts at 98.
    const TSitio sitios[] = {
        {"NombreCargador", 0, 0, 0},      {"DireccionCargador", 0, 0, 1},          {"CIFCargador", 0, 0, 3},
        {"NombreTransportista", 1, 0, 0}, {"CIFTransportista", 1, 0, 1},           {"MatriculaVehiculo", 1, 0, 2},
        {"MatriculaRemolque", 1, 0, 3},   {"MatriculaSemiRemolque", 1, 0, 4},      {"CambioVehiculo", 1, 0, 5},
        {"CanalNotificacion", 2, 0, 0},   {"DireccionNotificacion", 2, 0, 1},      {"NombreNotificacion", 2, 0, 2},
        {"FechaTransporte", 3, 0, 0},     {"PermisoCirculacionEspecial", 3, 0, 1}, {"Observaciones", 3, 0, 2},
    };
    const char *titulos[] = {"Cargador", "Transportista", "Notificación", "Otros datos"};
    const TBounds grupos[] = {{8, 44, 376, 160}, {392, 44, 376, 206}, {8, 210, 376, 100}, {392, 256, 376, 130}};
    QList<TGroupBox *> cajas;
    // The index g ties titulos, grupos and cajas together and is the number that TSitio::Grupo
    // refers to, so the three must keep the same order.
    for (int g = 0; g < 4; ++g)
        cajas << Add<TGroupBox>(Panel2, QStringLiteral("GroupBox%1").arg(g + 1), grupos[g],
                                [&](TGroupBox &b) { b.SetCaption(QString::fromUtf8(titulos[g])); });
    // "SI" when ticked, "NO" when cleared; an empty value shows cleared.
    Add<TDBCheckBox>(cajas[0], QStringLiteral("EditLogo"), TBounds{176, 20 + 4 * 26, 192, 23}, [this](TDBCheckBox &c) {
        c.SetCaption(QStringLiteral("Incluir Logo"));
        c.SetValueChecked(QStringLiteral("SI"));
        c.SetValueUnchecked(QStringLiteral("NO"));
        // Logo is not among the declared columns, so no control exists for it and it is bound to
        // the header by hand.
        c.SetDataSource(DataSource1);
        c.SetDataField(QStringLiteral("Logo"));
    });
    for (const TSitio &s : sitios) {
        const QString campo = QString::fromLatin1(s.Campo);
        auto *etiqueta = dynamic_cast<TControl *>(FindComponent(QStringLiteral("Label") + campo));
        TControl *control = ControlCampo(campo);
        // A field lacking its label or its control is left where it is, without an error.
        if (!etiqueta || !control)
            continue;
        const int y = 20 + s.Fila * 26;
        // Changing a Qt widget's parent hides it and resets its position, so the bounds are set
        // afterwards and both widgets are shown again at the end.
        etiqueta->Widget()->setParent(cajas[s.Grupo]);
        control->Widget()->setParent(cajas[s.Grupo]);
        etiqueta->SetBounds(6, y + 3, 168, 17);
        // Raises low controls to 23 pixels while the 46-pixel ones keep their height.
        control->SetBounds(176, y, 192, std::max(control->Height(), 23));
        etiqueta->Widget()->show();
        control->Widget()->show();
    }
    // These two identify the document and stay outside the groups, side by side on the line above
    // them.
    for (const char *campo : {"NumeroDocumento", "Id"}) {
        auto *etiqueta = dynamic_cast<TControl *>(FindComponent(QStringLiteral("Label") + QLatin1String(campo)));
        TControl *control = ControlCampo(QLatin1String(campo));
        const bool id = QLatin1String(campo) == u"Id";
        if (etiqueta)
            etiqueta->SetBounds(id ? 300 : 10, 13, id ? 30 : 150, 17);
        if (control)
            control->SetBounds(id ? 330 : 165, 10, id ? 300 : 110, 23);
    }
    // Id must not be typed in: the form takes any non-empty value as proof that the document is
    // registered.
    if (TControl *id = ControlCampo(QStringLiteral("Id")))
        id->SetEnabled(false);
    DBGridDetalle->SetBounds(8, 392, 760, 130);
}

// Runs on each Append of the header, including those of pbDuplicarClick and AgregarDocumentoAux.
// The order gives precedence: base values first, then the DeCA defaults over them, and the
// clearing of Id last so that nothing before it can leave one.
void TfFACTFDCA::NuevaCabecera(TDataSet *DataSet)
{
    Table1NewRecord(DataSet);
    const QVariantMap defectos = DefectosNuevoDeCA();
    for (auto i = defectos.cbegin(); i != defectos.cend(); ++i)
        DataSet->FieldByName(i.key())->SetValue(i.value());
    // A new document always starts unregistered, also when added with duplication.
    DataSet->FieldByName(QStringLiteral("Id"))->Clear();
}

// Checks the line being edited and, when it passes, fills it from its auxiliary document. True
// also means there was nothing to check: the header is in edit, the line is not, or the user is
// cancelling. With ColumnaNumero false only the type is checked and nothing is filled. Each
// failure shows its own message, so callers just abort.
bool TfFACTFDCA::ValidarLinea(bool ColumnaNumero)
{
    if (Editando(Table1) || !Editando(TablaDetalle) || SaliendoPorCancelar())
        return true;
    const auto tipo = TipoDocumentoAux(TablaDetalle->FieldByName(QStringLiteral("TipoDocumentoAux"))->AsString());
    if (!tipo) {
        MensajeAviso(QStringLiteral("¡ El valor \"") +
                     TablaDetalle->FieldByName(QStringLiteral("TipoDocumentoAux"))->AsString() +
                     QStringLiteral("\" de la columna \"Tipo Doc. Aux.\" no es correcto !"));
        return false;
    }
    const qint64 numero = TablaDetalle->FieldByName(QStringLiteral("NumeroDocumentoAux"))->AsLargeInt();
    if (!ColumnaNumero)
        return true;
    if (numero == 0) {
        MensajeAviso(QStringLiteral("¡El Número de Documento Auxiliar es un dato obligatorio!"));
        return false;
    }
    // An empty map is how the lookup reports that no document of this type has that number.
    const QVariantMap linea = LineaDocumentoAux(*tipo, numero);
    if (linea.isEmpty()) {
        MensajeAviso(QStringLiteral("¡El documento auxiliar N. ") + QString::number(numero) +
                     QStringLiteral(" no existe!"));
        return false;
    }
    // Overwrites the five fields from the source document on each successful pass, both on leaving
    // the number column and again before the post.
    for (const char *campo : {"Peso", "NumeroBultos", "LugarOrigenEnvio", "LugarDestinoEnvio", "NaturalezaMercancia"})
        TablaDetalle->FieldByName(QLatin1String(campo))->SetValue(linea.value(QLatin1String(campo)));
    return true;
}

// Adds one auxiliary document as a line, to the current DeCA or to a new one as Modo says. With 0
// and "NuevoDeCA,Albaran" it takes the type from the mode, searches that type's table for a
// number, posts a header with the carrier of the chosen document, and then posts the line.
void TfFACTFDCA::AgregarDocumentoAux(int NumeroDocumentoAux, const QString &Modo)
{
    const auto tipo = TipoDocumentoAuxDeModo(Modo);
    if (!tipo)
        return;
    qint64 numero = NumeroDocumentoAux;
    if (numero == 0) {
        IBusquedaDatos *busqueda = BusquedaDatos();
        bool ok = false;
        // ok stays false without a search service and turns false for an empty or non-numeric key,
        // so a cancelled search ends here before any table is touched.
        numero = busqueda ? ClaveElegida(busqueda->BuscarDato(tipo->Tabla, 0, {})).toLongLong(&ok) : 0;
        if (!ok || numero == 0)
            return;
    }
    const QVariantMap linea = LineaDocumentoAux(*tipo, numero);
    if (Modo.contains(u"NuevoDeCA")) {
        Table1->Append();
        // The carrier's data come as field name and value pairs, written over the defaults that
        // the Append has just set.
        const QVariantMap transportista = TransportistaDeCA(linea.value(QStringLiteral("CodigoTransporte")));
        for (auto i = transportista.cbegin(); i != transportista.cend(); ++i)
            Table1->FieldByName(i.key())->SetValue(i.value());
        // The header has to be posted before the line is added: ValidarLinea skips its work while
        // Table1 is in edit, and the line would then be stored without its looked-up data.
        Table1->Post();
    }
    TablaDetalle->Append();
    TablaDetalle->FieldByName(QStringLiteral("TipoDocumentoAux"))->SetAsString(tipo->Tipo);
    TablaDetalle->FieldByName(QStringLiteral("NumeroDocumentoAux"))->SetValue(numero);
    // Only type and number are set here; the post runs ValidarLinea through BeforePost, which
    // fills in the rest or aborts.
    TablaDetalle->Post();
}

// Hands the header, all the lines and the company logo to ValidacionDeCA and shows its findings as
// a list; an empty list means valid. Reading the lines moves the detail cursor to the end, so
// callers first make sure that no row is in edit.
bool TfFACTFDCA::ValidarDocumentoDeCA()
{
    QList<QVariantMap> lineas;
    for (TablaDetalle->First(); !TablaDetalle->Eof(); TablaDetalle->Next())
        lineas << FilaActual(TablaDetalle);
    const QStringList hallazgos = ValidacionDeCA(FilaActual(Table1), lineas, SesionAplicacion.LogotipoEmpresa);
    if (!hallazgos.isEmpty()) {
        VerDetalleListaErrores(hallazgos.join(QStringLiteral("\r\n")),
                               QStringLiteral("Informe de validación previa del documento DeCA"));
        return false;
    }
    MensajeInformacion(QStringLiteral("El documento es válido"));
    return true;
}

// Answers whether both tables are out of edit; it only shows Aviso and never saves by itself.
bool TfFACTFDCA::Guardado(const QString &Aviso)
{
    if (!Editando(Table1) && !Editando(TablaDetalle))
        return true;
    MensajeInformacion(Aviso);
    return false;
}

void TfFACTFDCA::pbValidarClick(TComponent *)
{
    if (Guardado(QStringLiteral("Debe guardar los datos antes de validarlos")))
        ValidarDocumentoDeCA();
}

// Runs one action of the service on the current document, identified by its number. The inner
// block ends the wait cursor before the result is shown, and an empty result shows nothing.
void TfFACTFDCA::Enviar(const QString &Accion)
{
    QString resultado;
    {
        const TCursorGuard reloj;
        resultado = ServicioDeCA()(CampoClave()->AsInteger(), Accion);
    }
    if (!resultado.isEmpty())
        MostrarResultadoDeCA()(resultado);
}

void TfFACTFDCA::pbEnviar_SDHClick(TComponent *)
{
    // The order counts: the validation comes last because it opens a window of its own, which
    // makes no sense for an empty table or unsaved data.
    if (Table1->IsEmpty() || !Guardado(QStringLiteral("Debe guardar los datos antes de validarlos")) ||
        !ValidarDocumentoDeCA())
        return;
    const bool registrado = !Table1->FieldByName(QStringLiteral("Id"))->AsString().isEmpty();
    QString respuesta;
    MensajeConfirmacion(
        registrado ? QStringLiteral("El documento DeCA ya ha sido enviado al servicio de SDH, ¿Desea actualizarlo?")
                   : QStringLiteral("¿Enviar el documento DeCA al servicio de SDH?"),
        QStringLiteral("NO"), respuesta);
    if (respuesta == u"NO")
        return;
    Enviar(registrado ? QStringLiteral("Actualizar") : QStringLiteral("Enviar"));
    // The next click reads Id from the row to choose between "Enviar" and "Actualizar", so the row
    // is reread after the call.
    TModuloDatos::RefrescarTabla(Table1);
}

void TfFACTFDCA::pbEnviar2_NotificacionClick(TComponent *)
{
    // Resending passes the same checks as a first send, but asks for no confirmation.
    if (!Table1->IsEmpty() && Guardado(QStringLiteral("Debe guardar los datos antes de validarlos")) &&
        ValidarDocumentoDeCA())
        Enviar(QStringLiteral("Reenviar"));
}

void TfFACTFDCA::EliminarDeCAClick(TComponent *)
{
    if (Editando(Table1) || Editando(TablaDetalle) || Table1->IsEmpty())
        return;
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¿Está seguro de querer eliminar el registro y todas sus líneas?"),
                        QStringLiteral("NO"), respuesta);
    // Deleting needs an explicit "SI"; any other answer keeps the document.
    if (respuesta != u"SI")
        return;
    // The validation is passed as a function, so EliminarDeCA decides whether it runs. The table
    // is reread only when the deletion is reported as done.
    if (EliminarDeCA(CampoClave()->AsInteger(), Table1->FieldByName(QStringLiteral("Id"))->AsString(),
                     [this] { return ValidarDocumentoDeCA(); }))
        TModuloDatos::RefrescarTabla(Table1);
}

void TfFACTFDCA::ComprobarEliminacion()
{
    // Every deletion goes through the whole document at once; the dataset's own is not needed.
    const int numero = CampoClave()->AsInteger();
    // A registered document is kept and its number noted for the closing message; an unregistered
    // one is deleted here, where a non-empty answer means failure. With 12 unregistered and 13
    // registered, 12 is deleted and 13 goes into the list.
    if (!Table1->FieldByName(QStringLiteral("Id"))->AsString().isEmpty())
        registradosConservados_ << numero;
    else if (!EliminarDocumentoDeCA(numero).isEmpty())
        MensajeAviso(QStringLiteral("No se ha podido eliminar el registro."));
    // Raised in every case, also after a successful deletion, so that the dataset does not go on
    // to delete the row itself.
    Abort();
}

void TfFACTFDCA::EliminacionMultipleDeCAClick(TComponent *Sender)
{
    // ComprobarEliminacion adds to this list while the base handler runs, so it is emptied before
    // and read after. The refresh is needed because the rows were deleted outside the dataset.
    registradosConservados_.clear();
    EliminacionMultiple1Click(Sender);
    TModuloDatos::RefrescarTabla(Table1);
    if (registradosConservados_.isEmpty())
        return;
    QStringList numeros;
    for (int n : std::as_const(registradosConservados_))
        numeros << QString::number(n);
    MensajeAviso(QStringLiteral("Los documentos DeCA enviados al servicio de SDH no se han eliminado: ") +
                 numeros.join(QStringLiteral(", ")));
}

void TfFACTFDCA::pbImprimirClick(TComponent *)
{
    // Printing requires saved data but no validation, so an incomplete document can be printed
    // too.
    if (Table1->IsEmpty() || !Guardado(QStringLiteral("Debe guardar los datos antes de imprimir el documento")))
        return;
    ImprimirPDFDeCA(CampoClave()->AsInteger(), Table1->FieldByName(QStringLiteral("Id"))->AsString());
}

void TfFACTFDCA::pbDuplicarClick(TComponent *)
{
    if (Table1->IsEmpty() || Editando(Table1) || Editando(TablaDetalle))
        return;
    // The row must be copied before the Append, which moves the cursor to the new record.
    const QVariantMap origen = FilaActual(Table1);
    Table1->Append();
    // Fields not listed here, such as FechaTransporte, keep what NuevaCabecera gave them; Id stays
    // empty, so the copy starts unregistered. The lines are not duplicated.
    for (const char *campo : {"NombreCargador", "DireccionCargador", "CIFCargador", "NombreTransportista",
                              "CIFTransportista", "MatriculaVehiculo", "MatriculaRemolque", "MatriculaSemiRemolque",
                              "CambioVehiculo", "PermisoCirculacionEspecial", "Observaciones", "CanalNotificacion",
                              "DireccionNotificacion", "NombreNotificacion"})
        Table1->FieldByName(QLatin1String(campo))->SetValue(origen.value(QLatin1String(campo)));
    Table1->Post();
}

bool TfFACTFDCA::eventFilter(QObject *Watched, QEvent *Event)
{
    TControl *transportista = ControlCampo(QStringLiteral("NombreTransportista"));
    // Returning true consumes the double click, so the edit control does not handle it as well;
    // everything else goes on to the base form.
    if (Event->type() == QEvent::MouseButtonDblClick && transportista && Watched == transportista->Widget()) {
        BuscarDatosDBEdit(transportista);
        return true;
    }
    return TFormMaestro::eventFilter(Watched, Event);
}

// Only the carrier's name gets a search of its own; other controls keep the base form's.
void TfFACTFDCA::BuscarDatosEdit(TComponent *Sender)
{
    if (Sender != ControlCampo(QStringLiteral("NombreTransportista"))) {
        TFormMaestro::BuscarDatosEdit(Sender);
        return;
    }
    // A cancelled search or any failure leaves the header as it was.
    try {
        // Goes into edit before searching, so a header that cannot be edited fails before the
        // search window opens. The chosen carrier's fields are written but not posted; saving is
        // left to the user.
        Table1->Edit();
        IBusquedaDatos *busqueda = BusquedaDatos();
        const QString codigo =
            busqueda ? ClaveElegida(busqueda->BuscarDato(QStringLiteral("TRANSPRT"), 0, {})) : QString();
        if (codigo.isEmpty())
            return;
        const QVariantMap transportista = TransportistaDeCA(codigo);
        for (auto i = transportista.cbegin(); i != transportista.cend(); ++i)
            Table1->FieldByName(i.key())->SetValue(i.value());
    } catch (const std::exception &) {
    }
}

void TfFACTFDCA::BuscarDocumentoAux()
{
    TColumn *columna = DBGridDetalle->SelectedColumn();
    if (!columna || columna->FieldName() != u"NumeroDocumentoAux")
        return;
    try {
        TablaDetalle->Edit();
        // The type of the line decides which table is searched, so it must be valid before a
        // number can be looked up.
        const auto tipo = TipoDocumentoAux(TablaDetalle->FieldByName(QStringLiteral("TipoDocumentoAux"))->AsString());
        IBusquedaDatos *busqueda = BusquedaDatos();
        if (!tipo || !busqueda)
            return;
        // The fill follows when the column is left.
        const QString numero = ClaveElegida(busqueda->BuscarDato(tipo->Tabla, 0, {}));
        if (!numero.isEmpty())
            TablaDetalle->FieldByName(QStringLiteral("NumeroDocumentoAux"))->SetText(numero);
    } catch (const std::exception &) {
    }
}

// Serves the ellipsis buttons of the two place columns and ignores the others. The column's own
// field name selects the field, and origen only changes the title.
void TfFACTFDCA::DBGrid1EditButtonClick(TComponent *)
{
    TColumn *columna = DBGridDetalle->SelectedColumn();
    if (!columna)
        return;
    const bool origen = columna->FieldName() == u"LugarOrigenEnvio";
    if (!origen && columna->FieldName() != u"LugarDestinoEnvio")
        return;
    TField *lugar = TablaDetalle->FieldByName(columna->FieldName());
    try {
        const QString texto = EditarTexto(origen ? QStringLiteral("Titulo=Lugar Origen del Envío")
                                                 : QStringLiteral("Titulo=Lugar Destino del Envío"),
                                          lugar->AsString());
        // An empty answer counts as cancelled, so a place cannot be blanked from this window. Edit
        // comes after this test, which leaves the row out of edit when the user cancels.
        if (texto.isEmpty())
            return;
        TablaDetalle->Edit();
        lugar->SetAsString(texto);
    } catch (const std::exception &) {
    }
}

} // namespace qvn
