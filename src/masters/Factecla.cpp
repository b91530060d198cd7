/*
 * Runs the window where the specifications agreed with a customer for an article are kept, one
 * CLIEARTI row per pair, with their CLIEARTR bands in a detail grid. TFormEspecificacion holds the
 * shared behaviour (band table, key search, validation, popup menu, bulk commands), while
 * TfFACTECLA supplies the tables, messages, band columns and calculated names. Validation starts
 * from an edit being left or from the row's own check, goes through ValidarEspecificacion to
 * ValidarSocioArticulo and ends in ValidarCuenta. Bands copy their key from the head row in
 * Table1, so that row is posted or cancelled before the band page is used. The bulk commands ask
 * for their values first and then change the rows through CambiarFilas.
 */
#include "Factecla.h"

#include <genew/core/SentenciasBD.h>
#include <genew/core/ServicioSQL.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/Lanzador.h>
#include <genew/modulo/BusquedaDatos.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/base/Exception.h>
#include <platform/data/Field.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>
#include <warehouse/EspecificacionesCliente.h>
#include <warehouse/MDAlmacen.h>

#include <QApplication>

namespace qvn {

// Points to the window built last: the constructor sets it and the destructor clears it. Being a
// QPointer, it also turns null by itself once the object is gone.
QPointer<TfFACTECLA> fFACTECLA;

namespace {

const char *const FormatoImporte = "#,###.##";

// The key value a search answers with (the chosen row's key), empty when cancelled.
QString ClaveBuscada(const QString &Tabla)
{
    IBusquedaDatos *busqueda = BusquedaDatos();
    const QVariant elegido = busqueda ? busqueda->BuscarDato(Tabla, 0, {}) : QVariant();
    // A plain string becomes a one-element list here, so single and composite keys are read alike.
    // From an answer of (1, A100) the last part, A100, is taken. Without a search service the
    // variant is null and the result is empty, the same as a cancelled search.
    const QStringList clave = elegido.toStringList();
    return elegido.isNull() || clave.isEmpty() ? QString() : clave.back().trimmed();
}

} // namespace

// ---- what both record masters share ------------------------------------------------

TFormEspecificacion::TFormEspecificacion(TComponent *AOwner, TDeclaracionMaestro Declaracion,
                                         const QString &TablaBandas, const QList<QPair<QString, QString>> &Columnas,
                                         TTerminos Terminos)
    : TFormMaestro(AOwner, std::move(Declaracion)), Terminos(std::move(Terminos))
{
    // The band table is a detail of Table1, joined on both key parts; for TfFACTECLA the master
    // fields become CodigoCliente;CodigoArticulo. The accessor is called through this-> because
    // the parameter of the same name hides it and has already been moved into the base class.
    EspecificacionRango = Add<TQVNTable>(QStringLiteral("EspecificacionRango"), [&](TQVNTable &t) {
        t.SetDatabaseName(AliasDatabase);
        t.SetTableName(TablaBandas);
        t.SetMasterSource(DataSource1);
        t.SetMasterFields(this->Declaracion().CampoClaveP1 + u';' + this->Declaracion().CampoClave);
    });
    EspecificacionRango->SetOnNewRecord([this](TDataSet *DataSet) { EspecificacionRangoNewRecord(DataSet); });
    // New bands go at the end.
    EspecificacionRango->SetBeforeInsert([this](TDataSet *) { EspecificacionRango->Last(); });
    DSEspecificacionRango = Add<TQVNDataSource>(QStringLiteral("DSEspecificacionRango"),
                                                [this](TQVNDataSource &d) { d.SetDataSet(EspecificacionRango); });
    TTabSheet *pagina = Pagina(QStringLiteral("PaginaRango"));
    DBGridRango = Add<TQVNDBGrid>(pagina, QStringLiteral("DBGrid1"), TAlign::alClient, [&](TQVNDBGrid &g) {
        g.SetDataSource(DSEspecificacionRango);
        for (const auto &[campo, titulo] : Columnas) {
            TColumn *columna = g.Columns().Add();
            columna->SetFieldName(campo);
            columna->Title().SetCaption(titulo);
        }
    });
    DBGridRango->SetOnExit([this](TComponent *Sender) { DBGrid1Exit(Sender); });
    PageControl1->SetOnChange([this](TComponent *Sender) { PageControl1Change(Sender); });
    // Replaces the plain cancel with one that also drops a band being edited. The menu item gets
    // the same handler so that both ways of cancelling act alike.
    pbCancelar->SetOnClick([this](TComponent *Sender) { pbCancelarEspecificacionClick(Sender); });
    Item(QStringLiteral("CancelarEdicion1"))->SetOnClick([this](TComponent *Sender) {
        pbCancelarEspecificacionClick(Sender);
    });
    // Read through this-> because the parameter Terminos has been moved from. ControlCampo gives
    // null when the window has no control for the account field, and then there is no exit to
    // watch.
    if (TControl *cuenta = ControlCampo(this->Terminos.CampoCuenta))
        cuenta->SetOnExit([this](TComponent *Sender) { EditCuentaExit(Sender); });
    for (TControl *parte : {static_cast<TControl *>(EditCodigoP1), static_cast<TControl *>(EditCodigo)})
        if (parte)
            parte->SetHint(QStringLiteral("Haga doble click o pulse F2 para buscar"));
}

// The pages and the band grid go with the window: none of their handlers may run on what is gone.
TFormEspecificacion::~TFormEspecificacion()
{
    PageControl1->SetOnChange(nullptr);
    DBGridRango->SetOnExit(nullptr);
    // The derived part is already destroyed at this point. A focused control that goes away could
    // still fire its exit event and reach ValidarEspecificacion, which the derived class
    // implements.
    for (TControl *control : {static_cast<TControl *>(EditCodigoP1), ControlCampo(Terminos.CampoCuenta)})
        if (control)
            control->SetOnExit(nullptr);
}

// Null names no particular edit, so all the checks run, against the values held by the row.
// Rechazar has already shown the warning by the time Abort stops the operation.
void TFormEspecificacion::ComprobarRegistro()
{
    if (!ValidarEspecificacion(nullptr))
        Abort();
}

// The same check narrowed to the key edit being left. Abort stops the exit, after Rechazar has put
// the focus back on the edit at fault.
void TFormEspecificacion::ComprobarSalidaClave(TDBEdit *Edit)
{
    if (!ValidarEspecificacion(Edit))
        Abort();
}

// True when there is nothing to check: the row is not being edited, inserted or searched by key,
// or the focus is moving only because the user is cancelling. Without the second case, pressing
// cancel on a half-typed key would raise a warning.
bool TFormEspecificacion::SinComprobacion() const
{
    const TDataSetState estado = Table1->State();
    return (estado != TDataSetState::dsEdit && estado != TDataSetState::dsInsert &&
            estado != TDataSetState::dsSetKey) ||
           SaliendoPorCancelar();
}

// Returns false in every case, so a check can warn, put the focus back and fail in a single return
// statement. Control may be null; then only the warning is shown.
bool TFormEspecificacion::Rechazar(TControl *Control, const QString &Aviso)
{
    MensajeAviso(Aviso);
    if (Control)
        Control->SetFocus();
    return false;
}

// True means accepted, which includes the case where this check does not concern the control being
// left.
bool TFormEspecificacion::ValidarCuenta(TControl *Control)
{
    TControl *edit = ControlCampo(Terminos.CampoCuenta);
    if (!Comprueba(Control, edit))
        return true;
    // On leaving the edit its visible text is taken, as the field may not have received it yet. On
    // a post, or when the control is not a TDBEdit, the field's value is used.
    auto *editCuenta = dynamic_cast<TDBEdit *>(edit);
    const QString cuenta =
        (Control && editCuenta ? editCuenta->text() : Table1->FieldByName(Terminos.CampoCuenta)->AsString()).trimmed();
    // The account length comes from an optional callback. Zero, or no callback, turns the length
    // check off, and an empty account is accepted too. With 8 digits configured, 70000001 passes
    // and 7000001 is refused.
    const int digitos = ServiciosMaestro().DigitosCuentas ? ServiciosMaestro().DigitosCuentas() : 0;
    if (cuenta.isEmpty() || digitos == 0 || cuenta.size() == digitos)
        return true;
    // The plural is made by adding an s to Operacion, so the term must be a singular noun that
    // takes it: Venta gives "Cuenta de Ventas".
    return Rechazar(edit, QStringLiteral("El número de dígitos de la Cuenta de ") + Terminos.Operacion +
                              QStringLiteral("s es incorrecto"));
}

void TFormEspecificacion::EditCuentaExit(TComponent *Sender)
{
    // The result is dropped on purpose of control flow: a wrong account warns and takes the focus
    // back but does not abort. The same rule runs again, with a null control, in
    // ComprobarRegistro.
    ValidarEspecificacion(dynamic_cast<TControl *>(Sender));
}

// The band page needs its head row: it is saved first, or abandoned without a word.
void TFormEspecificacion::PageControl1Change(TComponent *)
{
    // Only entering the band page matters; changing to another page leaves the head row in
    // whatever state it has.
    if (PageControl1->ActivePage() != Pagina(QStringLiteral("PaginaRango")))
        return;
    const TDataSetState estado = Table1->State();
    if (estado != TDataSetState::dsEdit && estado != TDataSetState::dsInsert && estado != TDataSetState::dsSetKey)
        return;
    try {
        // A failed post, whatever the reason, ends in Cancel, so the head is out of edit state
        // when the user reaches the bands. What was typed in the head is lost in that case.
        Table1->Post();
    } catch (...) {
        Table1->Cancel();
    }
}

void TFormEspecificacion::EspecificacionRangoNewRecord(TDataSet *)
{
    // Typing a new band starts in the first column, wherever the cursor was in the row before.
    DBGridRango->SetSelectedIndex(0);
    // The band takes both key parts from the current head row, which ties it to that row. The grid
    // has no columns for them, so the user could not fill them in.
    for (const QString &campo : {Declaracion().CampoClaveP1, Declaracion().CampoClave})
        EspecificacionRango->FieldByName(campo)->SetValue(Table1->FieldByName(campo)->Value());
    EspecificacionRango->FieldByName(QStringLiteral("Linea"))->SetAsInteger(NumeroBanda(EspecificacionRango));
    AsignarBandaPorDefecto(EspecificacionRango);
}

// Another workstation may have taken the band's number meanwhile: the band
// is posted again with the next one, as many times as a safe post allows.
void TFormEspecificacion::DBGrid1Exit(TComponent *)
{
    const TDataSetState estado = EspecificacionRango->State();
    if (estado != TDataSetState::dsEdit && estado != TDataSetState::dsInsert)
        return;
    try {
        // Only a new band can clash on Linea, so only an insert goes through the renumbering post.
        // An edited band keeps its number and is posted plainly, as is a new one when there is no
        // ModuloDatos.
        if (estado == TDataSetState::dsInsert && ModuloDatos)
            ModuloDatos->GrabarRegistroSeguro(EspecificacionRango,
                                              EspecificacionRango->FieldByName(QStringLiteral("Linea")));
        else
            EspecificacionRango->Post();
    } catch (...) {
        // The band is cancelled before the warning, so the grid is no longer in edit state while
        // the message is open. The exception stops here, and leaving the grid goes on.
        EspecificacionRango->Cancel();
        MensajeAviso(QStringLiteral("¡No ha sido posible grabar los datos de rango de la especificación!"));
    }
}

void TFormEspecificacion::pbCancelarEspecificacionClick(TComponent *)
{
    // Head and bands are separate datasets with separate edit states, so cancelling one would
    // leave the other still pending.
    Table1->Cancel();
    EspecificacionRango->Cancel();
}

// ---- the customer-article master ---------------------------------------------------------

TDeclaracionMaestro DeclaracionEspecificaciones()
{
    // Declares the window's columns and pages. The order in Clave matters: the customer is the
    // first key part (CampoClaveP1) and the article the second (CampoClave), and the base class
    // relies on that. PaginaRango has no columns because TFormEspecificacion puts the band grid
    // there. NombreCliente and DescripcionArticulo get their fields in the TfFACTECLA constructor.
    const TOpcionesColumna importe{.Formato = FormatoImporte};
    // Both lookups read the description from ENVASE, but each through its own code field, so the
    // usual container and the outer one can differ on the same row.
    const TLookupMaestro envase{.Tabla = "ENVASE", .Resultado = "Descripcion", .Campo = "CodigoEnvase"};
    const TLookupMaestro contenedor{.Tabla = "ENVASE", .Resultado = "Descripcion", .Campo = "CodigoEnvaseContenedor"};
    return TMaestro("fFACTECLA", "CLIEARTI", "Maestro de Especificaciones Cliente-Artículo")
        .Tamano(652, 400)
        .MantenerNombreTabla()
        .Clave("CodigoCliente", "CodigoArticulo")
        .AvisoModificacion(AvisoModificacionOtroUsuario)
        .Columna("CodigoCliente", "Código Cliente")
        .Columna("NombreCliente", "")
        .Columna("CodigoArticulo", "Código Artículo")
        .Columna("DescripcionArticulo", "")
        .Pagina("PaginaGeneral", "General")
        .Columna("Descripcion", "Descripción")
        .Columna("DescripcionAmpliada", "Descripción Ampliada", {.Alto = 40})
        .Columna("PrecioVenta", "Precio Venta", importe)
        .Columna("EsPrecioNeto", "Es Precio Neto", {.Valores = ValoresSiNo(), .SoloValores = true})
        .Columna("DtoLinea1", "Descuento Línea 1", importe)
        .Columna("DtoLinea2", "Descuento Línea 2", importe)
        .Columna("DtoLinea3", "Descuento Línea 3", importe)
        .Columna("CuentaVentas", "Cuenta Ventas")
        .Columna("CodigoAlternativo", "Código Alternativo")
        .Columna("NumeroPlano", "Número Plano")
        .Columna("Version", "Versión Actual")
        .Columna("EmitirCertificadoCalidad", "Emitir Certificado de Calidad",
                 {.Valores = ValoresSiNo(), .SoloValores = true})
        .Columna("Comision", "Comisión", importe)
        .Columna("VersionAlternativa", "Versión Alternativa")
        .Columna("RangosPorLoteOptimo", "Rangos por lote óptimo", {.Valores = ValoresSiNo(), .SoloValores = true})
        .Pagina("PaginaRango", "Rango")
        .Pagina("PaginaEmpaque", "Empaque")
        .Columna("DescripcionEnvase", "Envase Habitual", {.Lookup = envase})
        .Columna("CantidadPorEnvase", "Cantidad por Envase")
        .Columna("DescripcionEnvaseContenedor", "Envase Contenedor", {.Lookup = contenedor})
        .Columna("CantidadEnvasesContenedor", "Envases por Contenedor")
        .Columna("InstruccionesEmbalaje", "Instrucciones Empaque", {.Alto = 50})
        .Columna("ConfiguracionEDI", "Configuración EDI", {.Alto = 50});
}

TfFACTECLA::TfFACTECLA(TComponent *AOwner, TDeclaracionMaestro Declaracion)
    : TFormEspecificacion(AOwner, std::move(Declaracion), QStringLiteral("CLIEARTR"),
                          {{QStringLiteral("DesdeFecha"), QStringLiteral("Desde Fecha")},
                           {QStringLiteral("HastaFecha"), QStringLiteral("Hasta Fecha")},
                           {QStringLiteral("DesdeCantidad"), QStringLiteral("Desde Cantidad")},
                           {QStringLiteral("HastaCantidad"), QStringLiteral("Hasta Cantidad")},
                           {QStringLiteral("PrecioVenta"), QStringLiteral("P.Venta")},
                           {QStringLiteral("DtoLinea1"), QStringLiteral("%Dto 1")},
                           {QStringLiteral("DtoLinea2"), QStringLiteral("%Dto 2")},
                           {QStringLiteral("DtoLinea3"), QStringLiteral("%Dto 3")},
                           {QStringLiteral("Comision"), QStringLiteral("Comisión")},
                           {QStringLiteral("Observaciones"), QStringLiteral("Observaciones")}},
                          TTerminos{})
{
    fFACTECLA = this;
    Envase = static_cast<TQVNTable *>(FindComponent(QStringLiteral("TablaDescripcionEnvase")));
    // The lookups made the row's fields persistent: the names join them.
    for (const char *nombre : {"NombreCliente", "DescripcionArticulo"})
        new TField(this, Table1, QString::fromUtf8(nombre), TFieldType::ftString, 40, TFieldKind::fkCalculated);
    // Fills the two calculated names just created; without this handler they would stay blank.
    Table1->SetOnCalcFields([this](TDataSet *DataSet) { Table1CalcFields(DataSet); });
    for (const char *nombre : {"EditNombreCliente", "EditDescripcionArticulo"})
        if (auto *edit = dynamic_cast<TDBEdit *>(FindComponent(QString::fromUtf8(nombre)))) {
            // The names are derived from the key and cannot be typed. They take no focus, so
            // tabbing passes over them, and the button colour sets them apart from the editable
            // fields.
            edit->SetReadOnly(true);
            edit->setFocusPolicy(Qt::NoFocus);
            edit->SetColor(palette().color(QPalette::Button));
        }
    if (TControl *edi = ControlCampo(QStringLiteral("ConfiguracionEDI")))
        edi->SetHint(QStringLiteral("Haga doble click o pulse F2 para cambiar la Configuración EDI"));
    // The band fields are formatted after opening, when they exist, and again at each reopening.
    // Choosing them by type covers prices, discounts and other float fields without listing names.
    EspecificacionRango->SetAfterOpen([this](TDataSet *) {
        for (int i = 0; i < EspecificacionRango->FieldCount(); ++i)
            if (TField *campo = EspecificacionRango->Fields(i); campo->DataType() == TFieldType::ftFloat)
                campo->SetDisplayFormat(QString::fromUtf8(FormatoImporte));
    });
    CrearComandos();
}

TfFACTECLA::~TfFACTECLA()
{
    // A second window may have taken over the pointer since; closing the older one must not clear
    // it.
    if (fFACTECLA == this)
        fFACTECLA = nullptr;
}

bool TFormEspecificacion::ValidarSocioArticulo(TControl *Control, const QString &TablaSocio, const QString &AvisoSocio,
                                               const QString &AvisoArticulo)
{
    // The checks run in order (partner, article, account) and the first failure ends them, so the
    // user sees one warning at a time. True means the values are accepted or need no check.
    if (SinComprobacion())
        return true;
    // Leaving an edit checks what it shows; a post, what the row holds.
    const auto texto = [Control](TDBEdit *Edit, const TField *Campo) {
        return (Control == Edit ? Edit->text() : Campo->AsString()).trimmed();
    };
    const TField *socio = Table1->FieldByName(Declaracion().CampoClaveP1);
    if (Comprueba(Control, EditCodigoP1) && ModuloDatos &&
        !ModuloDatos->ExisteRegistroSinTabla(TablaSocio, texto(EditCodigoP1, socio)))
        return Rechazar(EditCodigoP1, AvisoSocio);
    if (Comprueba(Control, EditCodigo)) {
        // An alternative code, EAN or drawing number typed names the article by its own code.
        TField *articulo = Table1->FieldByName(Declaracion().CampoClave);
        // Output of ExisteCodigoArticulo: the article's own code, whichever of its codes was
        // typed.
        QString codigo;
        if (!MDAlmacen || !MDAlmacen->ExisteCodigoArticulo(texto(EditCodigo, articulo), codigo))
            return Rechazar(EditCodigo, AvisoArticulo);
        // Compares with both the field and the edit. If the row holds A100 and the user types that
        // article's EAN, codigo equals the field but not the edit, so the assignment still runs.
        // When all three agree, the row is left untouched.
        if (codigo != articulo->AsString() || codigo != EditCodigo->text())
            articulo->SetAsString(codigo);
    }
    return ValidarCuenta(Control);
}

// True means the sender was one of the key edits and the request is dealt with, even if the search
// was cancelled or the row could not be edited. False lets the caller try its other searches.
bool TFormEspecificacion::BuscarParteClave(TComponent *Sender, const QString &TablaSocio)
{
    const bool socio = Sender == EditCodigoP1;
    if (!socio && Sender != EditCodigo)
        return false;
    // A row only being browsed must enter edit state before a field can be assigned. If that
    // fails, the search is not opened, since its answer could not be stored.
    if (Table1->State() == TDataSetState::dsBrowse) {
        try {
            Table1->Edit();
        } catch (...) {
            return true;
        }
    }
    const QString clave = ClaveBuscada(socio ? TablaSocio : QStringLiteral("ARTICULO"));
    // A cancelled search gives an empty key, and the present value then stays as it was.
    if (!clave.isEmpty())
        Table1->FieldByName(socio ? Declaracion().CampoClaveP1 : Declaracion().CampoClave)->SetAsString(clave);
    return true;
}

void TFormEspecificacion::CrearComandos()
{
    PopupMenu1 = Add<TPopupMenu>(QStringLiteral("PopupMenu1"));
    int separadores = 0;
    const QString precio = QStringLiteral(" del Precio de ") + Terminos.Operacion;
    // One line per menu entry. A null name is a separator; a name with a null click is the filter
    // command, which the loop below connects by a direct call. The price captions carry
    // Terminos.Operacion, so each master shows its own wording.
    const struct
    {
        const char *nombre;
        QString caption;
        void (TFormEspecificacion::*click)(TComponent *);
    } items[] = {
        {"FiltrarRegistros1", QStringLiteral("&Filtrar Registros..."), nullptr},
        {"CancelarFiltros1", QStringLiteral("&Cancelar Filtros"), &TFormEspecificacion::CancelarFiltros1Click},
        {nullptr, {}, nullptr},
        {"InicializarelValordelPrecio1", QStringLiteral("I&nicializar el Valor") + precio,
         &TFormEspecificacion::InicializarelValordelPrecio1Click},
        {"AsignarValoralPrecio1", QStringLiteral("Asignar &Valor al Precio de ") + Terminos.Operacion,
         &TFormEspecificacion::AsignarValoralPrecio1Click},
        {"IncrementoPorcentualdelPrecio1", QStringLiteral("Incremento &Porcentual") + precio,
         &TFormEspecificacion::IncrementoPorcentualdelPrecio1Click},
        {nullptr, {}, nullptr},
        {"InicializarelvalordelosDescuentos1", QStringLiteral("Inicializar el Valor de los &Descuentos"),
         &TFormEspecificacion::InicializarelvalordelosDescuentos1Click},
        {"AsignarValoralosDescuentos1", QStringLiteral("Asignar Valor a los De&scuentos"),
         &TFormEspecificacion::AsignarValoralosDescuentos1Click},
    };
    // Names come out as PopupFiltrarRegistros1 for a command, and as NP1 and NP2 for the
    // separators.
    for (const auto &i : items) {
        // The menu's own items carry the menu's names; the popup's are named apart.
        const QString nombre = i.nombre ? QStringLiteral("Popup") + QString::fromUtf8(i.nombre)
                                        : QStringLiteral("NP") + QString::number(++separadores);
        auto *item = Add<TMenuItem>(nombre);
        item->SetCaption(i.nombre ? i.caption : QStringLiteral("-"));
        // The member pointer is copied into the lambda because the items array is local and gone
        // by the time the user clicks.
        if (i.click)
            item->SetOnClick([this, click = i.click](TComponent *Sender) { (this->*click)(Sender); });
        else if (i.nombre)
            item->SetOnClick([this](TComponent *Sender) { FiltrarRegistros1Click(Sender); });
        PopupMenu1->Add(item);
    }
    // Qt emits customContextMenuRequested only under this policy. The point arrives in window
    // coordinates, while the popup needs screen ones.
    setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(this, &QWidget::customContextMenuRequested, this,
                     [this](const QPoint &Punto) { PopupMenu1->Menu()->popup(mapToGlobal(Punto)); });
}

// The checks in their order, each for its own edit or all of them.
bool TfFACTECLA::ValidarEspecificacion(TControl *Control)
{
    // Gives the shared check this master's partner table and its messages; a null Control asks for
    // all the checks.
    return ValidarSocioArticulo(Control, QStringLiteral("CLIENTE"), QStringLiteral("No existe el Cliente"),
                                QStringLiteral("No existe el Articulo"));
}

void TfFACTECLA::Table1CalcFields(TDataSet *DataSet)
{
    const TField *cliente = DataSet->FieldByName(QStringLiteral("CodigoCliente"));
    const QString articulo = DataSet->FieldByName(QStringLiteral("CodigoArticulo"))->AsString();
    // A null or zero customer has no name to look up, so no statement is sent. Otherwise up to two
    // statements run each time a row is calculated, which matters when many rows are shown.
    if (!cliente->IsNull() && cliente->AsInteger() != 0)
        DataSet->FieldByName(QStringLiteral("NombreCliente"))
            ->SetAsString(EjecutarSentenciaSQL(QStringLiteral("SELECT Nombre FROM CLIENTE WHERE Codigo = ") +
                                                   QString::number(cliente->AsInteger()),
                                               ConexionDatabase)
                              .trimmed());
    // The article code is text and goes through Entrecomillar, whereas the customer code is
    // converted to an integer and needs no quotes.
    if (!articulo.isEmpty())
        DataSet->FieldByName(QStringLiteral("DescripcionArticulo"))
            ->SetAsString(EjecutarSentenciaSQL(QStringLiteral("SELECT Descripcion FROM ARTICULO WHERE Codigo = ") +
                                                   Entrecomillar(articulo),
                                               ConexionDatabase)
                              .trimmed());
}

void TfFACTECLA::BuscarDatosEdit(TComponent *Sender)
{
    // The key edits are tried first, then the EDI configuration, and whatever remains goes to the
    // base class.
    if (BuscarParteClave(Sender, QStringLiteral("CLIENTE")))
        return;
    TControl *edi = ControlCampo(QStringLiteral("ConfiguracionEDI"));
    if (Sender != edi || !ModuloDatos) {
        TFormMaestro::BuscarDatosEdit(Sender);
        return;
    }
    if (Table1->State() == TDataSetState::dsBrowse) {
        try {
            Table1->Edit();
        } catch (...) {
            return;
        }
    }
    TField *campo = Table1->FieldByName(QStringLiteral("ConfiguracionEDI"));
    const QString defecto = QStringLiteral("NumeroLote=Sin Simbolo");
    // The field's text is edited as Campo;Valor pairs, with defecto as the starting content. An
    // answer beginning with "Cancelada" is a cancellation mark and not content, so it must not be
    // written to the field.
    const QString editado = ModuloDatos->EditarRegistroINI(defecto, campo->AsString(), QStringLiteral("Instrucciones"),
                                                           QStringLiteral("Campo;Valor"), defecto,
                                                           QStringLiteral("Accion=CancelacionEfectiva"));
    if (!editado.startsWith(QLatin1String("Cancelada")))
        campo->SetAsString(editado);
}

void TFormEspecificacion::ComprobarEliminacion()
{
    // By one statement on the stored bands, not the rows the band grid last read: after a deletion undone
    // those may be gone from it while the file still holds them.
    const QString p1 = Declaracion().CampoClaveP1, p2 = Declaracion().CampoClave;
    // Removes the bands of the head row being deleted. The values are bound as parameters in the
    // order of the two marks, first p1 and then p2; swapping them would match the wrong bands.
    bd::Ejecutar(QStringLiteral("DELETE FROM ") + EspecificacionRango->TableName() + QStringLiteral(" WHERE ") + p1 +
                     QStringLiteral(" = ? AND ") + p2 + QStringLiteral(" = ?"),
                 {Table1->FieldByName(p1)->Value(), Table1->FieldByName(p2)->Value()});
    // The statement bypasses the dataset, so the grid would go on showing the deleted bands
    // without this refresh.
    TModuloDatos::RefrescarTabla(EspecificacionRango);
}

void TFormEspecificacion::CancelarFiltros1Click(TComponent *)
{
    Table1->SetFilter(QString());
    TModuloDatos::RefrescarTabla(Table1);
}

// ---- the bulk commands over the rows shown -------------------------------------------

namespace {

// Asks a number; nullopt when left empty (the command ends without a word)
// or not a number (the check's warning).
std::optional<Decimal> PedirNumero(const QString &Texto, const QString &Inicial, const QString &Nombre)
{
    // MensajePedirTexto changes valor in place, so Inicial is both the text offered and the answer
    // if the user accepts it as it is.
    QString valor = Inicial;
    MensajePedirTexto(Texto, valor);
    valor = valor.trimmed();
    if (valor.isEmpty())
        return std::nullopt;
    return NumeroValido(valor, Nombre);
}

} // namespace

// Applies Cambio to each row Table1 goes through, so a filter limits what is changed. Cambio only
// assigns fields; edit, post and cancel are done here. It runs before this method returns, which
// is why callers may capture their locals by reference.
void TFormEspecificacion::CambiarFilas(const QString &Titulo, const std::function<void()> &Cambio)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The position is saved before the loop moves it, and the controls are detached so that the
    // grid does not follow every row.
    const QByteArray marca = Table1->GetBookmark();
    Table1->DisableControls();
    if (ModuloDatos)
        ModuloDatos->MensajeProgreso(QStringLiteral("ON"), Titulo, QStringLiteral("Procesando..."));
    // Runs on every way out, exceptions included, so the cursor and the controls are restored. It
    // must stay a named variable: an unnamed guard would run at once, before the loop.
    const auto fin = OnScopeExit([&] {
        TModuloDatos::RefrescarTabla(Table1);
        Table1->EnableControls();
        // After the refresh the marked row may no longer be there, for instance because its new
        // value falls outside the filter. The position is then simply not restored, and the rest
        // of the clean-up still runs.
        try {
            Table1->GotoBookmark(marca);
        } catch (...) {
        }
        if (ModuloDatos)
            ModuloDatos->MensajeProgreso(QStringLiteral("OFF"), QString(), QString());
        QApplication::restoreOverrideCursor();
    });
    for (Table1->First(); !Table1->Eof(); Table1->Next()) {
        if (ModuloDatos)
            ModuloDatos->MensajeProgreso(QString(), Titulo,
                                         Table1->FieldByName(Declaracion().CampoClaveP1)->AsString() + u';' +
                                             Table1->FieldByName(Declaracion().CampoClave)->AsString());
        // Each row stands alone: one that cannot be edited or posted is cancelled and the loop
        // goes on. Rows posted earlier keep their new value, so a run can end with only part of
        // the rows changed.
        try {
            Table1->Edit();
            Cambio();
            Table1->Post();
        } catch (...) {
            Table1->Cancel();
        }
    }
}

QString TFormEspecificacion::PrecioEnTexto() const
{
    return QStringLiteral("precio de ") + Terminos.Operacion.toLower();
}

void TFormEspecificacion::InicializarelValordelPrecio1Click(TComponent *)
{
    if (!Confirmado(QStringLiteral("¿ Está seguro de inicializar el valor del ") + PrecioEnTexto() + u'?'))
        return;
    // Assigns a default Decimal, a value, and does not clear the field to null.
    CambiarFilas(QStringLiteral("Inicializando el Precio de ") + Terminos.Operacion,
                 [this] { Table1->FieldByName(Terminos.CampoPrecio)->SetAsBCD(Decimal()); });
}

void TFormEspecificacion::AsignarValoralPrecio1Click(TComponent *)
{
    if (!Confirmado(QStringLiteral("¿ Está seguro de asignar valor al ") + PrecioEnTexto() + u'?'))
        return;
    const std::optional<Decimal> precio =
        PedirNumero(QStringLiteral("Introduzca el valor del ") + PrecioEnTexto(), QString(), QStringLiteral("Precio"));
    // An empty or invalid answer ends the command before CambiarFilas, so no row is touched.
    if (!precio)
        return;
    CambiarFilas(QStringLiteral("Asignando valor al Precio de ") + Terminos.Operacion,
                 [this, &precio] { Table1->FieldByName(Terminos.CampoPrecio)->SetAsBCD(*precio); });
}

void TFormEspecificacion::IncrementoPorcentualdelPrecio1Click(TComponent *)
{
    if (!Confirmado(QStringLiteral("¿ Está seguro de incrementar el valor del ") + PrecioEnTexto() + u'?'))
        return;
    const std::optional<Decimal> porcentaje =
        PedirNumero(QStringLiteral("Introduzca el porcentaje a incrementar el ") + PrecioEnTexto(), QString(),
                    QStringLiteral("Porcentaje"));
    if (!porcentaje)
        return;
    // Zero is offered, so accepting it as it is rounds the new prices to whole units.
    QString decimales = QStringLiteral("0");
    MensajePedirTexto(QStringLiteral("Introduzca el número de decimales de precisión: "), decimales);
    decimales = decimales.trimmed();
    if (!EsEnteroValido(decimales, QStringLiteral("Número de Decimales de Precisión")))
        return;
    // The factor is worked out once and the rounding is done on each row. A 5 percent rise gives
    // 1.05, so a price of 12.34 becomes 12.957, stored as 12.96 with two decimals or as 13 with
    // none.
    const Decimal factor = Decimal(1) + porcentaje->Divided(Decimal(100), 10);
    CambiarFilas(QStringLiteral("Incrementando el Precio de ") + Terminos.Operacion, [&] {
        TField *precio = Table1->FieldByName(Terminos.CampoPrecio);
        precio->SetAsBCD(RedondearDecimales(decimales.toInt(), precio->AsBCD() * factor));
    });
}

void TFormEspecificacion::InicializarelvalordelosDescuentos1Click(TComponent *)
{
    if (!Confirmado(QStringLiteral("¿ Está seguro de inicializar el valor de los tres descuentos de linea?")))
        return;
    CambiarFilas(QStringLiteral("Inicializando los Descuentos"), [this] {
        for (const char *campo : {"DtoLinea1", "DtoLinea2", "DtoLinea3"})
            Table1->FieldByName(QString::fromUtf8(campo))->SetAsBCD(Decimal());
    });
}

void TFormEspecificacion::AsignarValoralosDescuentos1Click(TComponent *)
{
    if (!Confirmado(QStringLiteral("¿ Está seguro de asignar valor a los tres descuentos de linea?")))
        return;
    // The three values are collected before any row changes. An empty or invalid answer to one of
    // them ends the command, so discounts are not left half assigned.
    QList<Decimal> descuentos;
    for (int i = 1; i <= 3; ++i) {
        const std::optional<Decimal> descuento =
            PedirNumero(QStringLiteral("Introduzca el valor del Dto Linea %1").arg(i), QStringLiteral("0"),
                        QStringLiteral("Descuento Linea %1").arg(i));
        if (!descuento)
            return;
        descuentos << *descuento;
    }
    CambiarFilas(QStringLiteral("Asignando valor a los Descuentos"), [&] {
        // The list counts from 0 and the fields from 1: descuentos[0] goes to DtoLinea1 and
        // descuentos[2] to DtoLinea3.
        for (int i = 0; i < 3; ++i)
            Table1->FieldByName(QStringLiteral("DtoLinea%1").arg(i + 1))->SetAsBCD(descuentos[i]);
    });
}

} // namespace qvn
