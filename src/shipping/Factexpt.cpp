/*
 * Shows one delivery note's carrier shipment and lets the user send it, cancel it, print its
 * labels and set the service options. InizializaDatos narrows Table1 to NumeroAlbaran and derives
 * the button states and the edit rights from the note's situation and shipment identifier. The
 * options live as key and value text in CfgEtiquetaServicioWeb, with three edits mirroring single
 * keys and a memo showing the whole text. Sending and deleting go through ServiciosExpedicion, or
 * stay local when the note has no settings, and then Releer rebuilds the screen. NumeroAlbaran
 * must be set before InizializaDatos runs, and FormCreate does not call it.
 */
#include "Factexpt.h"

#include "ExpedicionTransporte.h"
#include "Factleen.h"
#include "MDServiciosWeb.h"

#include <genew/data/Funciones.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNTable.h>
#include <genew/forms/ConfiguracionFormularios.h>
#include <genew/forms/Lanzador.h>
#include <genew/forms/MarcoFormularios.h>
#include <genew/listados/ParametrosListado.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/servicios/SeleccionOpciones.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/ui/Application.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/StdCtrls.h>
#include <sales/MDFacturacion.h>
#include <sales/SentenciasVentas.h>

namespace qvn {

namespace {

// Keys inside the settings text, not table fields. Reading and writing both use these constants,
// so the edits and the stored text cannot drift apart on a spelling.
const QString TipoServicio = QStringLiteral("TipoServicio");
const QString TipoEnvio = QStringLiteral("TipoEnvio");
const QString TipoEtiqueta = QStringLiteral("TipoEtiqueta");

} // namespace

// The description is built on the first call and shared afterwards. The strings are the lookup
// names of the handlers, separate from the C++ identifiers, so renaming a method does not change
// the name it is registered under.
const TMetaClass &TfFACTEXPT::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfFACTEXPT"), &TForm::StaticMetaClass())
            .Method(QStringLiteral("FormCreate"), &TfFACTEXPT::FormCreate)
            .Method(QStringLiteral("pbEnviarClick"), &TfFACTEXPT::pbEnviarClick)
            .Method(QStringLiteral("pbEliminarClick"), &TfFACTEXPT::pbEliminarClick)
            .Method(QStringLiteral("pbImprimirClick"), &TfFACTEXPT::pbImprimirClick)
            .Method(QStringLiteral("pbSalirClick"), &TfFACTEXPT::pbSalirClick)
            .Method(QStringLiteral("pbBuscar_TiposServicioClick"), &TfFACTEXPT::pbBuscar_TiposServicioClick)
            .Method(QStringLiteral("pbIrA_GuardarTipoServicioEnClienteClick"),
                    &TfFACTEXPT::pbIrA_GuardarTipoServicioEnClienteClick);
    return meta;
}

// The order of construction matters: DataSource1 needs Table1, the bound controls need
// DataSource1, and the edits need the page they sit on. Nothing is read from the note here; the
// controls stay without a selected record until InizializaDatos sets the range.
TfFACTEXPT::TfFACTEXPT(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fFACTEXPT"))
{
    SetCaption(QStringLiteral("Generación de Etiquetas de Expedición"));
    SetClientSize(620, 440);
    SetKeyPreview(true);
    SetPosition(TPosition::poMainFormCenter);

    Table1 = Add<TQVNTable>(QStringLiteral("Table1"), [](TQVNTable &t) {
        t.SetDatabaseName(AliasDatabase);
        t.SetTableName(QStringLiteral("ALBARAN"));
    });
    DataSource1 =
        Add<TQVNDataSource>(QStringLiteral("DataSource1"), [this](TQVNDataSource &d) { d.SetDataSet(Table1); });

    auto *botones =
        Add<TPanel>(this, QStringLiteral("PanelBotones"), TAlign::alBottom, [](TPanel &p) { p.SetHeight(41); });
    // Each row ties a button's name and texts to the member that keeps its pointer and to its
    // handler, so a new button needs one more row and a wider start offset below.
    const struct
    {
        const char *nombre, *caption, *hint;
        TButton *TfFACTEXPT::*miembro;
        void (TfFACTEXPT::*click)(TComponent *);
    } acciones[] = {
        {"pbEnviar", "&Enviar", "Enviar los datos para generar la etiqueta del transportista", &TfFACTEXPT::pbEnviar,
         &TfFACTEXPT::pbEnviarClick},
        {"pbEliminar", "Eli&minar", "Eliminar el envío", &TfFACTEXPT::pbEliminar, &TfFACTEXPT::pbEliminarClick},
        {"pbImprimir", "Im&primir", "Imprimir etiqueta", &TfFACTEXPT::pbImprimir, &TfFACTEXPT::pbImprimirClick},
        {"pbSalir", "&Salir", "Salir", &TfFACTEXPT::pbSalir, &TfFACTEXPT::pbSalirClick},
    };
    // Four buttons at a step of 96 start at 620 - 384 = 236 and then stand at 332, 428 and 524.
    // The last one ends at 612, which leaves 8 pixels to the form's edge.
    int x = 620 - 4 * 96;
    for (const auto &a : acciones) {
        this->*a.miembro =
            Add<TButton>(botones, QString::fromUtf8(a.nombre), TBounds{x, 8, 88, 25}, [&a, this](TButton &b) {
                b.SetCaption(QString::fromUtf8(a.caption));
                b.SetHint(QString::fromUtf8(a.hint));
                // The method pointer is copied into the handler because the array is local and is
                // gone by the time the button is clicked.
                b.SetOnClick([this, click = a.click](TComponent *Sender) { (this->*click)(Sender); });
            });
        x += 96;
    }

    PageControl1 = Add<TPageControl>(this, QStringLiteral("PageControl1"), TAlign::alClient);
    pGeneral = Add<TTabSheet>(PageControl1, QStringLiteral("pGeneral"), TAlign::alClient,
                              [](TTabSheet &t) { t.SetCaption(QStringLiteral("General")); });
    pDatosAux = Add<TTabSheet>(PageControl1, QStringLiteral("pDatosAux"), TAlign::alClient,
                               [](TTabSheet &t) { t.SetCaption(QStringLiteral("Datos Auxiliares")); });
    pMensajes = Add<TTabSheet>(PageControl1, QStringLiteral("pMensajes"), TAlign::alClient,
                               [](TTabSheet &t) { t.SetCaption(QStringLiteral("Mensajes")); });
    EditCfgEtiquetaServicioWeb =
        Add<TDBMemo>(pDatosAux, QStringLiteral("EditCfgEtiquetaServicioWeb"), TAlign::alClient, [this](TDBMemo &m) {
            m.SetDataSource(DataSource1);
            m.SetDataField(QStringLiteral("CfgEtiquetaServicioWeb"));
            // The memo is bound to the same field that the three option edits change, so leaving
            // it must post the text and refresh those edits.
            m.SetOnExit([this](TComponent *Sender) { EditCfgEtiquetaServicioWebExit(Sender); });
        });
    EditMensajes =
        Add<TMemo>(pMensajes, QStringLiteral("EditMensajes"), TAlign::alClient, [](TMemo &m) { m.setReadOnly(true); });

    // An unbound caption on the General page, named after the field or edit it belongs to.
    const auto etiqueta = [this](const QString &Nombre, const char *Texto, TBounds Limites) {
        Add<TLabel>(pGeneral, QStringLiteral("Label") + Nombre, Limites,
                    [Texto](TLabel &l) { l.SetCaption(QString::fromUtf8(Texto)); });
    };
    // The note's data on the left, label then field; the shipment's settings on the right.
    const struct
    {
        const char *campo, *titulo;
        int xEtiqueta, x, y, ancho;
    } campos[] = {
        {"NumeroAlbaran", "N.Albarán", 8, 160, 8, 90},
        {"CodigoTransporte", "Transpostista", 8, 160, 36, 50},
        {"Nombre", "Destinatario", 8, 160, 64, 264},
        {"RazonSocial", "", 0, 160, 90, 264},
        {"Direccion", "", 0, 160, 116, 264},
        {"CodigoPostal", "", 0, 160, 142, 70},
        {"Poblacion", "", 0, 234, 142, 190},
        {"Provincia", "", 0, 160, 168, 130},
        {"Pais", "", 0, 294, 168, 130},
        {"TipoPortes", "Tipo Portes", 8, 160, 196, 90},
        {"NumeroBultos", "Numero Bultos", 256, 358, 196, 66},
        {"PesoBruto", "Peso", 8, 160, 222, 90},
        {"FechaTransporte", "Fecha / Hora Transporte", 8, 160, 250, 90},
        {"HoraTransporte", "", 0, 254, 250, 70},
        {"IdEnvio", "Nº Envío Transportista", 8, 160, 280, 264},
        {"FechaSolicitudEnvio", "Fecha / Hora Solicitud", 8, 160, 306, 90},
        {"HoraSolicitudEnvio", "", 0, 254, 306, 70},
        {"SituacionEnvio", "Situación", 8, 160, 332, 164},
    };
    for (const auto &c : campos) {
        const QString campo = QString::fromUtf8(c.campo);
        if (*c.titulo)
            etiqueta(campo, c.titulo, TBounds{c.xEtiqueta, c.y + 3, c.x - c.xEtiqueta - 6, 17});
        auto *edit = Add<TDBEdit>(pGeneral, QStringLiteral("Edit") + campo, TBounds{c.x, c.y, c.ancho, 23},
                                  [this, &campo](TDBEdit &e) {
                                      e.SetDataSource(DataSource1);
                                      e.SetDataField(campo);
                                      // The note's fields start read-only. InizializaDatos opens
                                      // just the transport date and time, and only while the
                                      // shipment can still be edited.
                                      e.SetReadOnly(true);
                                  });
        // These two pointers are kept because their read-only state changes later; the other edits
        // need no further access.
        if (campo == u"FechaTransporte")
            EditFechaTransporte = edit;
        else if (campo == u"HoraTransporte")
            EditHoraTransporte = edit;
    }
    // Not bound to Table1: the carrier's name comes from TRANSPRT, so InizializaDatos fills it by
    // hand.
    EditNombreTransporte = Add<TEdit>(pGeneral, QStringLiteral("EditNombreTransporte"), TBounds{214, 36, 210, 23},
                                      [](TEdit &e) { e.setReadOnly(true); });
    const struct
    {
        const char *nombre, *titulo;
        int y;
        TEdit *TfFACTEXPT::*miembro;
    } ajustes[] = {
        {"EditTipoServicio", "Tipo Servicio", 8, &TfFACTEXPT::EditTipoServicio},
        {"EditTipoEnvio", "Tipo Envío", 56, &TfFACTEXPT::EditTipoEnvio},
        {"EditTipoEtiqueta", "Tipo Etiqueta", 104, &TfFACTEXPT::EditTipoEtiqueta},
    };
    for (const auto &a : ajustes) {
        const QString nombre = QString::fromUtf8(a.nombre);
        etiqueta(nombre, a.titulo, TBounds{444, a.y, 120, 17});
        // Plain edits, because each shows one key out of a longer text. Their way back to the
        // table is EditTipoExit, which runs when the focus leaves them.
        this->*a.miembro = Add<TEdit>(pGeneral, nombre, TBounds{444, a.y + 18, 110, 23}, [this](TEdit &e) {
            e.SetOnExit([this](TComponent *Sender) { EditTipoExit(Sender); });
        });
    }
    pbBuscar_TiposServicio = Add<TSpeedButton>(
        pGeneral, QStringLiteral("pbBuscar_TiposServicio"), TBounds{558, 26, 23, 23}, [this](TSpeedButton &b) {
            b.SetCaption(QStringLiteral("..."));
            b.SetHint(QStringLiteral("Consultar Tipos de Servicio"));
            b.SetOnClick([this](TComponent *S) { pbBuscar_TiposServicioClick(S); });
        });
    pbIrA_GuardarTipoServicioEnCliente =
        Add<TSpeedButton>(pGeneral, QStringLiteral("pbIrA_GuardarTipoServicioEnCliente"), TBounds{584, 26, 23, 23},
                          [this](TSpeedButton &b) {
                              b.SetCaption(QStringLiteral("C"));
                              b.SetHint(QStringLiteral("Guardar el tipo de servicio en el cliente"));
                              b.SetOnClick([this](TComponent *S) { pbIrA_GuardarTipoServicioEnClienteClick(S); });
                          });
    etiqueta(QStringLiteral("IdEtiquetasEnvio"), "Código Barras", TBounds{444, 152, 120, 17});
    Add<TDBMemo>(pGeneral, QStringLiteral("EditIdEtiquetasEnvio"), TBounds{444, 170, 164, 185}, [this](TDBMemo &m) {
        m.SetDataSource(DataSource1);
        m.SetDataField(QStringLiteral("IdEtiquetasEnvio"));
        m.SetReadOnly(true);
    });

    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
    // Closing discards an edit that has not been posted. Changes to the options are not affected,
    // since they are posted as their edit is left.
    SetOnClose([this](TComponent *, TCloseAction &) { Table1->Cancel(); });
    SetOnKeyDown([this](TComponent *, Word &Key, TShiftState Shift) { FormKeyDownStandard(this, Key, Shift); });
    SetOnKeyPress([this](TComponent *, QChar &Key) { FormKeyPressStandard(this, Key); });
}

// The exit handlers read Table1 and the other edits, so they are detached first; a focus change
// while the children are being destroyed then cannot reach them.
TfFACTEXPT::~TfFACTEXPT()
{
    for (TEdit *e : {EditTipoServicio, EditTipoEnvio, EditTipoEtiqueta})
        e->SetOnExit(nullptr);
    EditCfgEtiquetaServicioWeb->SetOnExit(nullptr);
}

// Opens the tables and puts the screen in its initial state. The message page stays hidden until
// MostrarMensajes has something to show.
void TfFACTEXPT::FormCreate(TComponent *)
{
    AbrirTablasForm(this);
    pMensajes->SetTabVisible(false);
    PageControl1->SetActivePage(pGeneral);
    EditFechaTransporte->SetFocus();
}

QString TfFACTEXPT::Campo(const char *Nombre) const
{
    return Table1->FieldByName(QString::fromLatin1(Nombre))->AsString();
}

// The carrier is read from the current record on each call, so after Releer it follows whatever
// the note then holds.
int TfFACTEXPT::CodigoTransporte() const
{
    return Table1->FieldByName(QStringLiteral("CodigoTransporte"))->AsInteger();
}

QString TfFACTEXPT::CfgServicioWeb() const
{
    return TMDServiciosWeb::CfgServicioWeb(CodigoTransporte());
}

// Posts only when there is an edit or insert pending, so callers can use it in any state; in
// browse state it does nothing.
void TfFACTEXPT::Grabar()
{
    if (Table1->State() == TDataSetState::dsEdit || Table1->State() == TDataSetState::dsInsert)
        Table1->Post();
}

// Loads the note into the screen and is run again by Releer after an action. It leaves the
// controls as they are when the table is closed or the note does not exist. For an editable
// shipment it also writes to the record, so it is more than a display routine.
void TfFACTEXPT::InizializaDatos()
{
    if (!Table1->Active())
        return;
    // The same value at both ends leaves only the rows of this note in view.
    Table1->SetRange({NumeroAlbaran}, {NumeroAlbaran});
    if (Table1->IsEmpty())
        return;
    // The times are shown without the empty date they are stored on (the
    // fields are made again whenever the table is read again).
    for (const char *campo : {"HoraTransporte", "HoraSolicitudEnvio"})
        if (TField *hora = Table1->FindField(QString::fromLatin1(campo))) {
            hora->SetDisplayFormat(QStringLiteral("hh:nn:ss"));
            hora->SetEditFormat(QStringLiteral("hh:nn:ss"));
        }
    const QVariantMap transportista = bd::Fila(QStringLiteral("SELECT Nombre FROM TRANSPRT WHERE Codigo = ?"),
                                               {CodigoTransporte()}, bd::SiHayTabla());
    // Whether the carrier exists is remembered here for MotivoRechazoEnvio, which pbEnviarClick
    // calls later.
    conTransportista_ = !transportista.isEmpty();
    EditNombreTransporte->SetText(transportista.value(QStringLiteral("Nombre")).toString());
    const QString cfg = CfgServicioWeb();
    ProveedorServicio = TMDServiciosWeb::ValorConfiguracion(cfg, QStringLiteral("ProveedorServicio"));
    ValidarTipoServicio = TMDServiciosWeb::ValorConfiguracion(cfg, QStringLiteral("ValidarTipoServicio"));
    // A carrier whose configuration does not mention the check is treated as requiring it.
    if (ValidarTipoServicio.isEmpty())
        ValidarTipoServicio = QStringLiteral("SI");

    // The situation and the shipment identifier together decide which actions are offered. After a
    // failed or completed action this is what switches the buttons, which is why the handlers end
    // in Releer.
    const TEstadoExpedicion estado = EstadoExpedicion(Campo("SituacionEnvio"), Campo("IdEnvio"));
    pbEnviar->SetEnabled(estado.Enviar);
    pbEliminar->SetEnabled(estado.Eliminar);
    pbImprimir->SetEnabled(estado.Imprimir);
    bool ajustesEditables = estado.Editable;
    if (estado.Editable) {
        // An editable shipment gets today's date and a transport time each time it is loaded,
        // replacing the values stored before.
        Table1->Edit();
        const QDateTime ahora = Clock::Now();
        Table1->FieldByName(QStringLiteral("FechaTransporte"))->SetAsDateTime(QDateTime(ahora.date(), QTime(0, 0)));
        // Rebuilding the time from its parts drops the milliseconds.
        QTime hora = QTime(ahora.time().hour(), ahora.time().minute(), ahora.time().second());
        const QString horaConfigurada = TMDServiciosWeb::ValorConfiguracion(cfg, QStringLiteral("HoraTransporte"));
        // The carrier's configured time wins over the clock. It is tried with seconds first and
        // then without: "17:30:00" matches here, "17:30" falls to the next test, and an empty or
        // unreadable value keeps the current time.
        if (const QTime configurada = QTime::fromString(horaConfigurada.trimmed(), QStringLiteral("H:mm:ss"));
            configurada.isValid())
            hora = configurada;
        else if (const QTime corta = QTime::fromString(horaConfigurada.trimmed(), QStringLiteral("H:mm"));
                 corta.isValid())
            hora = corta;
        Table1->FieldByName(QStringLiteral("HoraTransporte"))->SetAsDateTime(QDateTime(QDate(1899, 12, 30), hora));
        // The carrier's template is copied only into blank settings, so options already changed on
        // this note survive a reload.
        if (Campo("CfgEtiquetaServicioWeb").trimmed().isEmpty())
            Table1->FieldByName(QStringLiteral("CfgEtiquetaServicioWeb"))->SetAsString(ConfiguracionDePlantilla(cfg));
        // No template: the program's own labels, nothing to set.
        ajustesEditables = !Campo("CfgEtiquetaServicioWeb").trimmed().isEmpty();
        // Posted at once so that the record is not left in edit state; EditTipoExit opens a new
        // edit when an option changes.
        Grabar();
    }
    EditFechaTransporte->SetReadOnly(!estado.Editable);
    EditHoraTransporte->SetReadOnly(!estado.Editable);
    for (TEdit *e : {EditTipoServicio, EditTipoEnvio, EditTipoEtiqueta})
        e->setReadOnly(!ajustesEditables);
    // The memo and the three edits follow the same flag, as both routes change the same field.
    EditCfgEtiquetaServicioWeb->SetReadOnly(!ajustesEditables);

    const QString ajustes = Campo("CfgEtiquetaServicioWeb");
    EditTipoEtiqueta->SetText(ValorParametro(TipoEtiqueta, ajustes));
    EditTipoServicio->SetText(ValorParametro(TipoServicio, ajustes));
    EditTipoEnvio->SetText(ValorParametro(TipoEnvio, ajustes));
    // A note with no situation yet is offered the customer's usual service in place of the one in
    // its settings. Only the edits change here; EditTipoExit writes the value to the note when the
    // edit is left, as it then differs from the stored one.
    if (Campo("SituacionEnvio").isEmpty()) {
        const QString instrucciones =
            bd::Fila(QStringLiteral("SELECT Instrucciones FROM CLIENTE WHERE Codigo = ?"),
                     {Table1->FieldByName(QStringLiteral("CodigoCliente"))->AsInteger()}, bd::SiHayTabla())
                .value(QStringLiteral("Instrucciones"))
                .toString();
        const QString habitual = ValorParametro(QStringLiteral("TipoServicioTransporte"), instrucciones);
        if (!habitual.isEmpty()) {
            // The customer's value is the service, optionally followed by a comma and the shipment
            // type. "24,P" gives service "24" and type "P"; "24" alone gives service "24" and an
            // empty type.
            EditTipoServicio->SetText(habitual.section(u',', 0, 0));
            EditTipoEnvio->SetText(habitual.contains(u',') ? habitual.section(u',', 1) : QString());
        }
    }
}

// Maps an option edit to its key. Anything other than the first two edits falls to TipoEtiqueta,
// so a fourth edit would need its own case.
QString TfFACTEXPT::ClaveDe(const TEdit *Edit) const
{
    return Edit == EditTipoServicio ? TipoServicio : Edit == EditTipoEnvio ? TipoEnvio : TipoEtiqueta;
}

// Writes one option back into the settings text, leaving the work to the shared field so that the
// memo shows it too. Read-only edits are ignored, which keeps a sent shipment's settings
// unchanged.
void TfFACTEXPT::EditTipoExit(TComponent *Sender)
{
    auto *edit = dynamic_cast<TEdit *>(Sender);
    if (!edit || edit->isReadOnly() || !Table1->Active() || Table1->IsEmpty())
        return;
    QString ajustes = Campo("CfgEtiquetaServicioWeb");
    const QString clave = ClaveDe(edit);
    // Merely passing through the edit must not open an edit and post the record.
    if (ValorParametro(clave, ajustes) == edit->Text())
        return;
    AsignarValorParametro(clave, edit->Text(), ajustes);
    // When an edit is already open, for example from a date just typed, the option joins it and
    // both are posted together.
    if (Table1->State() == TDataSetState::dsBrowse)
        Table1->Edit();
    Table1->FieldByName(QStringLiteral("CfgEtiquetaServicioWeb"))->SetAsString(ajustes);
    Grabar();
}

// The opposite direction of EditTipoExit: after the whole text has been edited by hand, the three
// edits are read from it again, otherwise they would show old values and write them back when
// left.
void TfFACTEXPT::EditCfgEtiquetaServicioWebExit(TComponent *)
{
    Grabar();
    const QString ajustes = Campo("CfgEtiquetaServicioWeb");
    for (TEdit *e : {EditTipoServicio, EditTipoEnvio, EditTipoEtiqueta})
        e->SetText(ValorParametro(ClaveDe(e), ajustes));
}

// Brings the carrier's answer to the front. Releer does not touch the pages, so the text stays
// visible after the record has been read again.
void TfFACTEXPT::MostrarMensajes(const QString &Texto)
{
    EditMensajes->SetText(Texto);
    pMensajes->SetTabVisible(true);
    PageControl1->SetActivePage(pMensajes);
}

// Needed after the situation has been changed outside Table1. InizializaDatos must follow the
// refresh because the fields lose their time formats and the buttons depend on the new situation.
void TfFACTEXPT::Releer()
{
    TModuloDatos::RefrescarTabla(Table1);
    InizializaDatos();
}

// Prints the program's own shipping labels for this note through the label listing, without the
// carrier's service.
void TfFACTEXPT::EtiquetasPropias()
{
    const TFormClass listado = ClaseFormRegistrada(QStringLiteral("fFACTLEEN"));
    // The listing is found by its registered name, so it may be absent; the user is told and
    // nothing is printed.
    if (!listado) {
        MensajeInformacion(QStringLiteral("¡El programa Listado de Etiquetas de Envío no está disponible en esta "
                                          "versión!"));
        return;
    }
    // The listing takes its orders from these globals, so they are set before it is launched. Both
    // ends of the range are this one note.
    ImpresionDirectaListado = true;
    AlbaranDesdeEtiquetasEnvio = AlbaranHastaEtiquetasEnvio = NumeroAlbaran;
    TForm *form = nullptr;
    LlamarPrograma(listado, form, QStringLiteral("fFACTLEEN"), QStringLiteral("Create"));
}

// Sends the shipment, or prints the program's own labels when the note has no settings. Pending
// edits are posted first, because the service receives the note's number and not the values on
// screen.
void TfFACTEXPT::pbEnviarClick(TComponent *)
{
    Grabar();
    pMensajes->SetTabVisible(false);
    const QString ajustes = Campo("CfgEtiquetaServicioWeb");
    const QString motivo =
        MotivoRechazoEnvio(conTransportista_, Table1->FieldByName(QStringLiteral("FechaTransporte"))->Value(),
                           Table1->FieldByName(QStringLiteral("HoraTransporte"))->Value(), ajustes,
                           EditTipoServicio->Text(), ValidarTipoServicio, Campo("IdEnvio"));
    // An empty reason means the shipment may go; any other text is shown and the note is left as
    // it was.
    if (!motivo.isEmpty()) {
        MensajeAviso(motivo);
        return;
    }
    if (!ajustes.trimmed().isEmpty()) {
        // The totals start out value-initialised, so the call below has a defined value to pass
        // even when the invoicing module is not loaded.
        TTotalesAlbaran totales{};
        if (MDFacturacion)
            MDFacturacion->CalculaTotalesAlbaran(NumeroAlbaran, QStringLiteral("Todo"), false, totales);
        QString resultado;
        {
            TCursorGuard reloj;
            ServiciosExpedicion().GenerarExpedicion(NumeroAlbaran, CodigoTransporte(), resultado, ajustes, totales[7]);
        }
        // Failure is reported only through the text's "Error:" prefix. The note is marked before
        // Releer, so the buttons come back in the state that belongs to "Incorrecta".
        if (resultado.startsWith(u"Error:")) {
            MarcarSituacionEnvio(NumeroAlbaran, QStringLiteral("Incorrecta"));
            MostrarMensajes(resultado);
        }
    } else {
        // "Indefinida" records that the labels were made here and the carrier knows nothing of
        // them; pbEliminarClick relies on this mark to avoid calling the service.
        MarcarSituacionEnvio(NumeroAlbaran, QStringLiteral("Indefinida"));
        EtiquetasPropias();
    }
    Releer();
}

// Has two routes: a shipment marked "Indefinida" is undone by clearing its situation, while the
// others are cancelled at the carrier. Both ask first, with "NO" as the proposed answer.
void TfFACTEXPT::pbEliminarClick(TComponent *)
{
    pMensajes->SetTabVisible(false);
    QString respuesta;
    if (Campo("SituacionEnvio") == u"Indefinida") {
        MensajeConfirmacion(QStringLiteral("¿Está seguro de querer eliminar la expedición?"), QStringLiteral("NO"),
                            respuesta);
        if (respuesta == u"NO")
            return;
        MarcarSituacionEnvio(NumeroAlbaran, QString());
        Releer();
        return;
    }
    // The file-drop carriers keep no shipment identifier.
    if (Campo("IdEnvio").isEmpty() && ProveedorServicio != u"DACHSER" && ProveedorServicio != u"ARGITRANSRDA") {
        MensajeAviso(QStringLiteral("No hay datos de expedición en este registro."));
        return;
    }
    MensajeConfirmacion(QStringLiteral("¿Está seguro de querer eliminar la expedición en el transportista?"),
                        QStringLiteral("NO"), respuesta);
    if (respuesta == u"NO")
        return;
    QString resultado;
    {
        TCursorGuard reloj;
        ServiciosExpedicion().EliminarExpedicion(NumeroAlbaran, CodigoTransporte(), resultado, Campo("IdEnvio"));
    }
    // The answer's prefix selects one of three outcomes. "Error:" goes to the message page,
    // "Advertencia: texto" is shown as the warning "texto", and any other answer, an empty one
    // included, counts as deleted.
    if (resultado.startsWith(u"Error:"))
        MostrarMensajes(resultado);
    else if (resultado.startsWith(u"Advertencia:"))
        MensajeAviso(resultado.mid(QStringLiteral("Advertencia:").size()).trimmed());
    else
        MensajeInformacion(QStringLiteral("Expedición eliminada correctamente."));
    Releer();
}

// Only a shipment in situation "Correcta" has its carrier labels reprinted, on the printer that
// the carrier's configuration yields. In any other situation the program's own labels are printed
// and the form closes.
void TfFACTEXPT::pbImprimirClick(TComponent *)
{
    if (Campo("SituacionEnvio") != u"Correcta") {
        EtiquetasPropias();
        Close();
        return;
    }
    QString impresora;
    ServiciosExpedicion().ObtenerImpresoraEtiquetas(CfgServicioWeb(), NumeroAlbaran, impresora);
    ReimprimirEtiquetas(NumeroAlbaran, impresora);
}

void TfFACTEXPT::pbSalirClick(TComponent *)
{
    Table1->Cancel();
    Close();
}

// Asks the carrier which services it offers for this note and puts the chosen code in the edit. It
// posts first and passes the same total as pbEnviarClick, so the query matches what would be sent.
void TfFACTEXPT::pbBuscar_TiposServicioClick(TComponent *)
{
    Grabar();
    TTotalesAlbaran totales{};
    if (MDFacturacion)
        MDFacturacion->CalculaTotalesAlbaran(NumeroAlbaran, QStringLiteral("Todo"), false, totales);
    QString resultado;
    {
        TCursorGuard reloj;
        ServiciosExpedicion().ConsultarTiposServicio(NumeroAlbaran, CodigoTransporte(), resultado,
                                                     Campo("CfgEtiquetaServicioWeb"), totales[7]);
    }
    // Here the error text may stand anywhere in the answer, unlike the prefix test used when
    // sending and deleting.
    if (resultado.contains(u"Error:")) {
        MensajeAviso(resultado);
        return;
    }
    if (resultado == u"No hay servicio") {
        MensajeInformacion(QStringLiteral("El transportista no tiene opción para consultar los tipos de servicio"));
        return;
    }
    // One service per line, with either kind of line ending and blank lines dropped. A single
    // service is taken without asking; the selection dialog opens only for two or more.
    QStringList servicios = resultado.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
    QString elegido = servicios.value(0);
    if (servicios.size() > 1)
        elegido = SeleccionOpciones ? SeleccionOpciones(QStringLiteral("Titulo=Seleccion de Tipo de Servicio\r\n"
                                                                       "Formato=0,0,300,0"),
                                                        servicios)
                                    : QString();
    // Only the part before the first hyphen is the code: "24-Urgente" leaves "24" in the edit.
    EditTipoServicio->SetText(elegido.section(u'-', 0, 0));
    // Setting the text does not store it. With the focus here, leaving the edit runs EditTipoExit,
    // which writes the code to the note.
    EditTipoServicio->SetFocus();
}

// Keeps the service as the customer's usual one, under the key that InizializaDatos looks up for
// notes without a situation. Only the service edit is stored; a comma typed in it would be read
// back as the divider before the shipment type.
void TfFACTEXPT::pbIrA_GuardarTipoServicioEnClienteClick(TComponent *)
{
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¿Está seguro de querer guardar el tipo de servicio en el cliente?"),
                        QStringLiteral("NO"), respuesta);
    if (respuesta == u"NO" || !ModuloDatos)
        return;
    ModuloDatos->SetValorInstruccionTabla(QStringLiteral("CLIENTE"), Campo("CodigoCliente"),
                                          QStringLiteral("TipoServicioTransporte"), EditTipoServicio->Text());
}

} // namespace qvn
