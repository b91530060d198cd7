/*
 * Builds the carriers' window from its declaration and adds the parts the declaration does not
 * give: a box for the notification channel, editors for two settings fields and a menu item for
 * the local printer. The editors put the record into edit through EditarRegistro, work on a copy
 * of the field's text and write it back when the dialog is accepted. The web-service field holds
 * two parts, Configuracion and Plantilla: the first is edited and the second is joined to it again
 * unchanged. A handler before each save encrypts the secrets in that field. The local printer goes
 * to the personal configuration, not to the record.
 */
#include "Facttran.h"

#include "EditorSecretos.h"
#include "RegistroMaestros.h"
#include "ServicioWebTransportista.h"

#include <genew/configuracion/ConfiguracionPersonal.h>
#include <genew/data/Encriptacion.h>
#include <genew/data/Funciones.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/report/PrintSystem.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>

namespace qvn {

namespace {

// The position in this list is the number stored in CanalNotificacion: 0 is Email, 1 is SMS, 2 is
// WhatsApp. A new channel must go at the end, as inserting or reordering names would change the
// meaning of the records already saved.
const QStringList CanalesNotificacion{QStringLiteral("Email"), QStringLiteral("SMS"), QStringLiteral("WhatsApp")};

// The printers are asked for at each call and not kept, so an editor offers those installed at the
// moment it opens.
QStringList ImpresorasInstaladas()
{
    QStringList nombres;
    for (const TPrinterInfo &impresora : PrintSystem().Printers())
        nombres << impresora.Name;
    return nombres;
}

} // namespace

// The whole trimmed text must be a number: " 1 " gives "SMS", while a null value or "abc" leaves
// numero false and gives an empty name. A number outside the list, such as 3 or -1, is also empty,
// because value() returns a default string there instead of failing.
QString TextoCanalNotificacion(const QVariant &Valor)
{
    bool numero = false;
    const int canal = Valor.toString().trimmed().toInt(&numero);
    return numero ? CanalesNotificacion.value(canal) : QString();
}

// The constructor and BuscarDatosEdit look up PaginaDeCA, MatriculaVehiculo, Instrucciones and
// CfgServicioWeb by these names, so a rename here must be made there too. CanalNotificacion is not
// declared as a column because the constructor makes its box by hand.
TDeclaracionMaestro DeclaracionTransportistas()
{
    return TMaestro("fFACTTRAN", "TRANSPRT", "Maestro de Transportistas")
        .Tamano(720, 560)
        .RangoClave(1, 9999)
        .AvisoModificacion(AvisoModificacionOtroUsuario)
        .Contactos()
        .Columna("Codigo", "Código")
        .Columna("Nombre", "Nombre")
        .Pagina("PaginaGeneral", "General")
        .ColumnasDireccion()
        .Columna("PersonaContacto", "Persona Contacto")
        .Pagina("PaginaInstrucciones", "Instrucciones")
        .Columna("Instrucciones", "Instrucciones", {.Alto = 300})
        .Pagina("PaginaServicioWeb", "Servicio Web")
        .Columna("CfgServicioWeb", "Servicio Web", {.Alto = 300})
        .Pagina("PaginaDeCA", "DeCA")
        .Columna("MatriculaVehiculo", "Matrícula Vehículo")
        .Columna("PermisoCirculacionEspecial", "Permiso Circulación Especial")
        .Columna("DireccionNotificacion", "Dirección Notificación")
        .Columna("NombreNotificacion", "Nombre Notificación");
}

TfFACTTRAN::TfFACTTRAN(TComponent *AOwner, TDeclaracionMaestro Declaracion)
    : TFormMaestro(AOwner, std::move(Declaracion))
{
    // The channel is stored as its number and chosen by its name.
    TTabSheet *deca = Pagina(QStringLiteral("PaginaDeCA"));
    const int y = FinPagina(QStringLiteral("PaginaDeCA"));
    TControl *matricula = ControlCampo(QStringLiteral("MatriculaVehiculo"));
    // The box lines up with the MatriculaVehiculo control, or starts at 200 if there is none. The
    // label's width follows from it: with x = 200 it is 188 wide from 8, ends at 196 and leaves 4
    // before the box.
    const int x = matricula ? matricula->Left() : 200;
    Etiqueta(deca, QStringLiteral("CanalNotificacion"), TBounds{8, y + 3, x - 12, 16},
             QStringLiteral("Canal Notificación"));
    EditCanalNotificacion =
        Add<TComboBox>(deca, QStringLiteral("EditCanalNotificacion"), TBounds{x, y, 160, 21}, [](TComboBox &c) {
            c.SetItems(CanalesNotificacion);
            // Free text is ruled out, so the item index is either a storable channel number or -1
            // for no choice.
            c.SetStyle(TComboBoxStyle::csDropDownList);
        });
    // Qt emits activated when the user picks an item, not when code sets the index.
    // MostrarCanalNotificacion can therefore refresh the box without putting the record into edit.
    QObject::connect(EditCanalNotificacion, &QComboBox::activated, this,
                     [this] { EditCanalNotificacionSelect(EditCanalNotificacion); });

    for (const char *campo : {"Instrucciones", "CfgServicioWeb"})
        if (TControl *memo = ControlCampo(QString::fromLatin1(campo)))
            memo->SetHint(QStringLiteral("Haga doble click para editar los valores de configuración"));

    // "Asignar Impresora Local" between the electronic documentation and "C&errar", set apart by lines.
    TMenuItem *ficha = Item(QStringLiteral("Cerrar1"))->Parent();
    // With "Cerrar1" at position 5, the new item goes in at 5 and the separator at 6, which leaves
    // "Cerrar1" at 7.
    const int cerrar = ficha->IndexOf(Item(QStringLiteral("Cerrar1")));
    AsignarImpresoraLocal1 = Add<TMenuItem>(QStringLiteral("AsignarImpresoraLocal1"), [this](TMenuItem &m) {
        m.SetCaption(QStringLiteral("Asignar Impresora Local"));
        m.SetOnClick([this](TComponent *Sender) { AsignarImpresoraLocal1Click(Sender); });
    });
    ficha->Insert(cerrar, AsignarImpresoraLocal1);
    ficha->Insert(cerrar + 1, Add<TMenuItem>(QStringLiteral("NImpresoraLocal"),
                                             [](TMenuItem &s) { s.SetCaption(QStringLiteral("-")); }));

    // Keys typed by hand into the settings are stored encrypted too.
    const auto antesGrabar = Table1->BeforePost();
    // Setting a handler replaces the one in place, so the earlier one is captured above and called
    // first. If it throws, the save stops before the settings are touched.
    Table1->SetBeforePost([antesGrabar](TDataSet *DataSet) {
        antesGrabar(DataSet);
        TField *campo = DataSet->FieldByName(QStringLiteral("CfgServicioWeb"));
        const TSeccionesServicioWeb secciones = SeccionesServicioWeb(campo->AsString());
        QString configuracion = secciones.Configuracion;
        // The field is rewritten when CifrarSecretosMemo reports true; otherwise its text stays as
        // it was. Plantilla is put back with the settings, or the save would lose it.
        if (CifrarSecretosMemo(configuracion, ClavesSecretasTransportista()))
            campo->SetAsString(ComponerServicioWeb(configuracion, secciones.Plantilla));
    });
    // This handler also stands in for the form's own, so it calls DataSource1DataChange itself.
    // Without a Field the change concerns the record as a whole and the channel is shown again; a
    // change to one field leaves the box alone.
    DataSource1->SetOnDataChange([this](TDataSource *Sender, TField *Field) {
        DataSource1DataChange(Sender, Field);
        if (!Field)
            MostrarCanalNotificacion();
    });
}

void TfFACTTRAN::MostrarCanalNotificacion()
{
    // A closed table or an absent field gives -1, which empties the box. A stored 2 becomes
    // "WhatsApp" and then index 2; a stored 7 has no name, is not found in the list and also gives
    // -1.
    TField *campo = Table1->Active() ? Table1->FindField(QStringLiteral("CanalNotificacion")) : nullptr;
    EditCanalNotificacion->SetItemIndex(
        campo ? static_cast<int>(CanalesNotificacion.indexOf(TextoCanalNotificacion(campo->Value()))) : -1);
}

void TfFACTTRAN::EditCanalNotificacionSelect(TComponent *)
{
    // Putting the record into edit shows the stored channel again: the choice is taken first.
    const int canal = EditCanalNotificacion->ItemIndex();
    // With no item chosen, or a record that cannot be edited, nothing is written.
    if (canal < 0 || !EditarRegistro())
        return;
    // If the record holds 0 and the user picks 2, entering edit puts the box back to 0, but canal
    // still holds 2: that goes into the field, and the box is then set to match.
    Table1->FieldByName(QStringLiteral("CanalNotificacion"))->SetAsInteger(canal);
    EditCanalNotificacion->SetItemIndex(canal);
}

bool TfFACTTRAN::EditarRegistro()
{
    if (!Table1->Active() || Table1->ReadOnly())
        return false;
    // A record already being edited or inserted is used as it is, so an editor adds its change to
    // those pending.
    if (Table1->State() == TDataSetState::dsEdit || Table1->State() == TDataSetState::dsInsert)
        return true;
    // A failure to enter edit becomes false here, and the callers then leave without opening their
    // dialog or changing a field.
    try {
        Table1->Edit();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// Sends the request to the editor of the field it came from, found by comparing controls; a
// request from another control does nothing.
void TfFACTTRAN::BuscarDatosEdit(TComponent *Sender)
{
    if (Sender == ControlCampo(QStringLiteral("Instrucciones")))
        EditInstruccionesDblClick(Sender);
    else if (Sender == ControlCampo(QStringLiteral("CfgServicioWeb")))
        EditCfgServicioWebDblClick(Sender);
}

void TfFACTTRAN::EditInstruccionesDblClick(TComponent *)
{
    // The data module is tested first, so that without it the record is not put into edit for
    // nothing.
    if (!ModuloDatos || !EditarRegistro())
        return;
    // The formats are the codes of IMPRESO whose TipoDocumento is "Envio". They are asked for with
    // commas because the editor takes its choices as one line: "A,B" becomes
    // "ImpresoEtiquetaEnvio=A,B".
    const QString formatos = ModuloDatos->ListaParaComboBox(
        QStringLiteral("IMPRESO"), QStringLiteral("Codigo"), QStringLiteral("Por Defecto"),
        QStringLiteral("TipoDocumento = ") + Entrecomillar(QStringLiteral("Envio")), QStringLiteral("Separador=,"));
    TField *campo = Table1->FieldByName(QStringLiteral("Instrucciones"));
    QString memo = campo->AsString();
    if (EditarRegistroINISecretos(memo, {.Defectos = QStringLiteral("ImpresoEtiquetaEnvio=Por Defecto"),
                                         .Titulo = QStringLiteral("Instrucciones"),
                                         .Opciones = QStringLiteral("ImpresoEtiquetaEnvio=") + formatos,
                                         .Parametros = {},
                                         .Secretos = {}}))
        campo->SetAsString(memo);
}

void TfFACTTRAN::EditCfgServicioWebDblClick(TComponent *)
{
    if (!EditarRegistro())
        return;
    TField *campo = Table1->FieldByName(QStringLiteral("CfgServicioWeb"));
    // secciones stays as read while configuracion is the copy handed to the dialog, so Plantilla
    // is still at hand when the field is put together again.
    const TSeccionesServicioWeb secciones = SeccionesServicioWeb(campo->AsString());
    QString configuracion = secciones.Configuracion;
    // The secret keys named here come from the same function as those encrypted before the save;
    // the two uses must stay in step.
    if (EditarRegistroINISecretos(configuracion, {.Defectos = ClavesServicioWeb(secciones.Configuracion),
                                                  .Titulo = QStringLiteral("Configuración del servicio web"),
                                                  .Opciones = OpcionesServicioWeb(ImpresorasInstaladas()),
                                                  .Parametros = QStringLiteral("Formato=0,0,550,0"),
                                                  .Secretos = ClavesSecretasTransportista()}))
        campo->SetAsString(ComponerServicioWeb(configuracion, secciones.Plantilla));
}

void TfFACTTRAN::AsignarImpresoraLocal1Click(TComponent *)
{
    // The record is only read in this method and never put into edit. A carrier without
    // web-service data gets a warning instead of the editor.
    if (Table1->FieldByName(QStringLiteral("CfgServicioWeb"))->AsString().trimmed().isEmpty()) {
        MensajeAviso(QStringLiteral("No hay datos del Servicio Web en este registro."));
        return;
    }
    // The entry's name is made from the carrier's code, which keeps one carrier's printer apart
    // from another's.
    const QString clave = ClaveImpresoraTransportista(CampoClave()->AsInteger());
    // The stored value is dressed as a one-line settings text so that the common editor can handle
    // it: "Almacen" becomes "Impresora=Almacen", and ValorParametro takes the name out again
    // afterwards. If the dialog is not accepted, the stored printer stays as it was.
    QString linea = QStringLiteral("Impresora=") + LeerConfiguracionPersonal(clave);
    if (!EditarRegistroINISecretos(linea, {.Defectos = QStringLiteral("Impresora="),
                                           .Titulo = QStringLiteral("Configuración de la impresora local"),
                                           .Opciones = QStringLiteral("Impresora=") + ImpresorasInstaladas().join(u','),
                                           .Parametros = QStringLiteral("Formato=0,0,550,0"),
                                           .Secretos = {}}))
        return;
    GrabarConfiguracionPersonal(clave, ValorParametro(QStringLiteral("Impresora"), linea));
}

} // namespace qvn
