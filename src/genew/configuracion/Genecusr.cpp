/*
 * Shows the personal settings on a tabbed form and writes them back to the INI file when applied.
 * CargarConfiguracion fills the controls from the stored values; the buttons of the panel list
 * then change only the list on screen, and pbAplicarClick stores the result and offers a restart.
 * The access key change is separate: it takes effect at once, whatever is done with the rest of
 * the form. Diagnosticos pairs check boxes with keys for both loading and saving. Two small
 * drawing classes paint the style names as separate words without altering the stored names.
 */
#include "Genecusr.h"

#include "ConfiguracionPersonal.h"

#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/forms/MarcoFormularios.h>
#include <genew/forms/UtilidadesFormularios.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/shell/Temas.h>
#include <platform/rtl/Exceptions.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QStylePainter>
#include <QStyledItemDelegate>

namespace qvn {

namespace {

// Each entry is "name WxH" with a single space, the form DimensionesCriticas takes apart. The
// lists are split at commas when loaded, so no entry may contain one.
const QString kOpcionesDimensionesVentana =
    QStringLiteral("FullScreen,SVGA 800x600,XGA 1024x768,HD 1280x720,WXGA 1366x768,HD+ 1600x900,FHD 1920x1080");
const QString kOpcionesModalidadInterfaz = QStringLiteral("Auto,Tabulada,Lateral,Clasica");

// A look of the list is shown in words ("NocheAzul" as "Noche Azul"), the
// newest one followed by a red " ¡Nuevo!"; the item's text stays the style's name.
void DibujarAspecto(QPainter &Pintor, const QRect &Rect, const QString &Estilo, const QColor &Texto)
{
    const QString palabras = SepararPalabras(Estilo);
    const QRect zona = Rect.adjusted(2, 0, 0, 0);
    Pintor.setPen(Texto);
    Pintor.drawText(zona, Qt::AlignVCenter | Qt::AlignLeft, palabras);
    if (Estilo == u"Donostia") {
        constexpr TColor clRed = 0x0000FF;
        Pintor.setPen(ColorQt(GetBetterColor(clRed)));
        // The mark starts where the name ends, found by measuring the name in the painter's
        // current font. Both texts must therefore be drawn with the same font, or the mark would
        // overlap the name or leave a gap.
        Pintor.drawText(zona.adjusted(Pintor.fontMetrics().horizontalAdvance(palabras), 0, 0, 0),
                        Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral(" ¡Nuevo!"));
    }
}

// Paints the items of the open list. The model's data is never changed, so Text() of the combo box
// and the lookup by name still work with the style's real name.
class TDibujoListaAspectos : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Works in two layers: the widget's style first draws the item without its text, which gives
    // the background and the selection highlight, then DibujarAspecto writes the separated words
    // on top.
    void paint(QPainter *Pintor, const QStyleOptionViewItem &Opcion, const QModelIndex &Indice) const override
    {
        QStyleOptionViewItem fondo = Opcion;
        initStyleOption(&fondo, Indice);
        // Without this the style would also draw the raw name, and the two texts would lie over
        // each other.
        fondo.text.clear();
        // An option may carry no widget; the application's style then does the drawing.
        const QWidget *vista = Opcion.widget;
        (vista ? vista->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &fondo, Pintor, vista);
        // The text colour follows the selection, so the name stays readable on the highlight.
        const bool marcado = Opcion.state & QStyle::State_Selected;
        DibujarAspecto(*Pintor, Opcion.rect, Indice.data().toString(),
                       Opcion.palette.color(marcado ? QPalette::HighlightedText : QPalette::Text));
    }
};

// The closed list shows the chosen look as its items do.
class TDibujoAspectoElegido : public QObject
{
public:
    using QObject::QObject;
    // Takes over only the paint event of a combo box; other events, and objects that are not combo
    // boxes, go on to their normal handling.
    bool eventFilter(QObject *Objeto, QEvent *Evento) override
    {
        auto *lista = qobject_cast<QComboBox *>(Objeto);
        if (!lista || Evento->type() != QEvent::Paint)
            return false;
        QStylePainter pintor(lista);
        QStyleOptionComboBox opcion;
        // The option is built by hand because the combo box's own initStyleOption is protected and
        // cannot be called from outside. State, size and palette come from the widget; the two
        // fields after it are specific to combo boxes.
        opcion.initFrom(lista);
        opcion.editable = false;
        opcion.frame = lista->hasFrame();
        pintor.drawComplexControl(QStyle::CC_ComboBox, opcion);
        // Asks the style for the text area, so the name keeps clear of the arrow and the frame
        // under any style.
        const QRect texto =
            lista->style()->subControlRect(QStyle::CC_ComboBox, &opcion, QStyle::SC_ComboBoxEditField, lista);
        DibujarAspecto(pintor, texto, lista->currentText(), lista->palette().color(QPalette::ButtonText));
        // Returning true stops the event here. Otherwise the combo box would paint itself
        // afterwards and cover this drawing with the plain name.
        return true;
    }
};

} // namespace

// Describes the class by name, on top of what TForm already publishes. The table is built once, on
// the first call, and shared by all instances. A handler that is renamed must have its string
// changed too, since the compiler does not compare the two.
const TMetaClass &TfGENECUSR::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfGENECUSR"), &TForm::StaticMetaClass())
            .Method(QStringLiteral("FormCreate"), &TfGENECUSR::FormCreate)
            .Method(QStringLiteral("pbAplicarClick"), &TfGENECUSR::pbAplicarClick)
            .Method(QStringLiteral("pbCancelarClick"), &TfGENECUSR::pbCancelarClick)
            .Method(QStringLiteral("EditAnularModalidadCoatClick"), &TfGENECUSR::EditAnularModalidadCoatClick)
            .Method(QStringLiteral("pbSubir_ItemClick"), &TfGENECUSR::pbSubir_ItemClick)
            .Method(QStringLiteral("pbBajar_ItemClick"), &TfGENECUSR::pbBajar_ItemClick)
            .Method(QStringLiteral("pbEliminar_ItemClick"), &TfGENECUSR::pbEliminar_ItemClick)
            .Method(QStringLiteral("pbAgregar_ItemClick"), &TfGENECUSR::pbAgregar_ItemClick)
            .Method(QStringLiteral("pbRestablecer_CfgMiDashboardDefaultClick"),
                    &TfGENECUSR::pbRestablecer_CfgMiDashboardDefaultClick)
            .Method(QStringLiteral("pbCambiarEstado2_ClaveAccesoClick"),
                    &TfGENECUSR::pbCambiarEstado2_ClaveAccesoClick);
    return meta;
}

// Builds the whole form in code with fixed positions and connects its events. No setting is read
// here: the controls stay without stored values until FormCreate runs. The local helpers only
// shorten the repeated creation of buttons, tabs, labels, check boxes and lists.
TfGENECUSR::TfGENECUSR(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fGENECUSR"))
{
    SetCaption(QStringLiteral("Configuración Personal"));
    SetClientSize(472, 320);
    // Lets the form see keys before the focused control does, which FormKeyDown and FormKeyPress
    // rely on.
    SetKeyPreview(true);
    SetBorderStyle(TFormBorderStyle::bsSingle);

    PanelControl =
        Add<TPanel>(this, QStringLiteral("PanelControl"), TAlign::alBottom, [](TPanel &p) { p.SetHeight(41); });
    const auto boton = [this](QWidget *Padre, const QString &Nombre, const QString &Texto, TBounds Limites,
                              void (TfGENECUSR::*Manejador)(TComponent *)) {
        return Add<TButton>(Padre, Nombre, Limites, [&](TButton &b) {
            b.SetCaption(Texto);
            // The handler pointer is captured by value because the click comes long after this
            // helper has returned and its parameters are gone.
            b.SetOnClick([this, Manejador](TComponent *Sender) { (this->*Manejador)(Sender); });
        });
    };
    pbAplicar = boton(PanelControl, QStringLiteral("pbAplicar"), QStringLiteral("&Aplicar"), {300, 8, 80, 25},
                      &TfGENECUSR::pbAplicarClick);
    pbCancelar = boton(PanelControl, QStringLiteral("pbCancelar"), QStringLiteral("&Cancelar"), {384, 8, 80, 25},
                       &TfGENECUSR::pbCancelarClick);
    pbCancelar->SetCancel(true);

    PageControl = Add<TPageControl>(this, QStringLiteral("PageControl"), TAlign::alClient);
    const auto pestana = [this](const QString &Nombre, const QString &Titulo) {
        return Add<TTabSheet>(PageControl, Nombre, TAlign::alClient, [&](TTabSheet &t) { t.SetCaption(Titulo); });
    };
    TabGeneral = pestana(QStringLiteral("TabGeneral"), QStringLiteral("General"));
    TabDashboard = pestana(QStringLiteral("TabDashboard"), QStringLiteral("Dashboard"));
    TabDiagnostico = pestana(QStringLiteral("TabDiagnostico"), QStringLiteral("Diagnóstico"));
    TabCertificados = pestana(QStringLiteral("TabCertificados"), QStringLiteral("Certificados"));

    const auto etiqueta = [this](QWidget *Padre, const QString &Nombre, const QString &Texto, TBounds Limites) {
        Add<TLabel>(Padre, Nombre, Limites, [&](TLabel &l) { l.SetCaption(Texto); });
    };
    const auto casilla = [this](QWidget *Padre, const QString &Nombre, const QString &Texto, TBounds Limites) {
        return Add<TCheckBox>(Padre, Nombre, Limites, [&](TCheckBox &c) {
            c.SetCaption(Texto);
            // Every check box made by this helper gets the same click handler. That handler looks
            // only at EditAnularModalidadCoat, so clicking a diagnostic box merely applies the
            // same enabled state again.
            c.SetOnClick([this](TComponent *Sender) { EditAnularModalidadCoatClick(Sender); });
        });
    };
    const auto lista = [this](QWidget *Padre, const QString &Nombre, TBounds Limites, TComboBoxStyle Estilo) {
        return Add<TComboBox>(Padre, Nombre, Limites, [&](TComboBox &c) { c.SetStyle(Estilo); });
    };

    EditAnularModalidadCoat =
        casilla(TabGeneral, QStringLiteral("EditAnularModalidadCoat"),
                QStringLiteral("Mantener el aspecto, magnificación y dimensiones tradicionales"), {8, 8, 440, 17});
    etiqueta(TabGeneral, QStringLiteral("LabelAspectoAplicacion"), QStringLiteral("Aspecto de la Aplicación (Tema)"),
             {8, 34, 220, 16});
    EditAspectoAplicacion =
        lista(TabGeneral, QStringLiteral("EditAspectoAplicacion"), {232, 32, 216, 21}, TComboBoxStyle::csDropDownList);
    // A view does not take ownership of its delegate, so the combo box is given as parent and
    // destroys it. The delegate covers the open list only; the event filter that follows covers
    // the closed one and is owned in the same way.
    EditAspectoAplicacion->view()->setItemDelegate(new TDibujoListaAspectos(EditAspectoAplicacion));
    EditAspectoAplicacion->installEventFilter(new TDibujoAspectoElegido(EditAspectoAplicacion));
    etiqueta(TabGeneral, QStringLiteral("LabelMagnificacionAplicacion"),
             QStringLiteral("Magnificación de la Aplicación"), {8, 60, 220, 16});
    // This list and the next two accept typed text besides the offered entries, so loading sets
    // their text and not an index, and a stored value missing from the list can still be shown.
    EditMagnificacionAplicacion = lista(TabGeneral, QStringLiteral("EditMagnificacionAplicacion"), {232, 58, 216, 21},
                                        TComboBoxStyle::csDropDown);
    etiqueta(TabGeneral, QStringLiteral("LabelDimensionesVentanaPrincipal"),
             QStringLiteral("Dimensiones de la Ventana Principal"), {8, 86, 220, 16});
    EditDimensionesVentanaPrincipal = lista(TabGeneral, QStringLiteral("EditDimensionesVentanaPrincipal"),
                                            {232, 84, 216, 21}, TComboBoxStyle::csDropDown);
    etiqueta(TabGeneral, QStringLiteral("LabelModalidadInterfazOperativa"),
             QStringLiteral("Modalidad de Interfaz Operativa"), {8, 112, 220, 16});
    EditModalidadInterfazOperativa = lista(TabGeneral, QStringLiteral("EditModalidadInterfazOperativa"),
                                           {232, 110, 216, 21}, TComboBoxStyle::csDropDown);
    // Created without the shared helper, so a click on it only changes its mark; it is read when
    // the settings are applied.
    ReinicializarValores = Add<TCheckBox>(TabGeneral, QStringLiteral("ReinicializarValores"), {8, 140, 440, 17},
                                          [](TCheckBox &c) { c.SetCaption(QStringLiteral("Reinicializar valores")); });
    pbCambiarEstado2_ClaveAcceso =
        boton(TabGeneral, QStringLiteral("pbCambiarEstado2_ClaveAcceso"), QStringLiteral("Cambiar Clave de Acceso"),
              {8, 170, 200, 25}, &TfGENECUSR::pbCambiarEstado2_ClaveAccesoClick);

    etiqueta(TabDashboard, QStringLiteral("LabelSituacionInicialMiDashboard"),
             QStringLiteral("Situación Inicial de Mi Dashboard"), {8, 10, 220, 16});
    EditSituacionInicialMiDashboard = lista(TabDashboard, QStringLiteral("EditSituacionInicialMiDashboard"),
                                            {232, 8, 216, 21}, TComboBoxStyle::csDropDownList);
    EditSituacionInicialMiDashboard->SetItems({QStringLiteral("Activado"), QStringLiteral("Desactivado"),
                                               QStringLiteral("Oculto"), QStringLiteral("Minimizado")});
    etiqueta(TabDashboard, QStringLiteral("LabelCfgMiDashboardDefault"),
             QStringLiteral("Configuración de Mi Dashboard (Predeterminada)"), {8, 36, 360, 16});
    EditCfgMiDashboardDefault =
        Add<TListBox>(TabDashboard, QStringLiteral("EditCfgMiDashboardDefault"), {8, 54, 360, 130});
    pbSubir_Item = boton(TabDashboard, QStringLiteral("pbSubir_Item"), QStringLiteral("Subir"), {376, 54, 72, 25},
                         &TfGENECUSR::pbSubir_ItemClick);
    pbBajar_Item = boton(TabDashboard, QStringLiteral("pbBajar_Item"), QStringLiteral("Bajar"), {376, 82, 72, 25},
                         &TfGENECUSR::pbBajar_ItemClick);
    pbEliminar_Item = boton(TabDashboard, QStringLiteral("pbEliminar_Item"), QStringLiteral("Eliminar"),
                            {376, 110, 72, 25}, &TfGENECUSR::pbEliminar_ItemClick);
    pbAgregar_Item = boton(TabDashboard, QStringLiteral("pbAgregar_Item"), QStringLiteral("Agregar"),
                           {376, 138, 72, 25}, &TfGENECUSR::pbAgregar_ItemClick);
    pbRestablecer_CfgMiDashboardDefault =
        boton(TabDashboard, QStringLiteral("pbRestablecer_CfgMiDashboardDefault"), QStringLiteral("Restablecer"),
              {376, 166, 72, 25}, &TfGENECUSR::pbRestablecer_CfgMiDashboardDefaultClick);
    // Like the reinitialise box, this is a one-time request: it is never loaded from the settings
    // nor stored in them.
    ForzarReinicioCfgMiDashboard =
        Add<TCheckBox>(TabDashboard, QStringLiteral("ForzarReinicioCfgMiDashboard"), {8, 192, 360, 17},
                       [](TCheckBox &c) { c.SetCaption(QStringLiteral("Reiniciar la disposición de Mi Dashboard")); });

    etiqueta(TabDiagnostico, QStringLiteral("LabelDiagnostico"),
             QStringLiteral("Al iniciar la aplicación efectuar un diagnóstico de los siguientes puntos:"),
             {8, 8, 440, 16});
    EditDiagnosticoConfiguracionRegistro =
        casilla(TabDiagnostico, QStringLiteral("EditDiagnosticoConfiguracionRegistro"),
                QStringLiteral("Configuracion del Registro de Windows"), {16, 32, 430, 17});
    EditDiagnosticoComprobacionDLLs =
        casilla(TabDiagnostico, QStringLiteral("EditDiagnosticoComprobacionDLLs"),
                QStringLiteral("Comprobación de Librerías de Enlace Dinámico (DLLs)"), {16, 56, 430, 17});
    EditDiagnosticoRealizacionBackupBD =
        casilla(TabDiagnostico, QStringLiteral("EditDiagnosticoRealizacionBackupBD"),
                QStringLiteral("Realización Periódica de las Copias de Seguridad"), {16, 80, 430, 17});
    EditDiagnosticoAgenteMSSQL = casilla(TabDiagnostico, QStringLiteral("EditDiagnosticoAgenteMSSQL"),
                                         QStringLiteral("Activación del Agente de SQL Server"), {16, 104, 430, 17});
    EditDiagnosticoPswMSSQL = casilla(TabDiagnostico, QStringLiteral("EditDiagnosticoPswMSSQL"),
                                      QStringLiteral("Comprobación Contraseña de SQL Server"), {16, 128, 430, 17});

    etiqueta(TabCertificados, QStringLiteral("LabelCertificadoFirmaElectronica"),
             QStringLiteral("Huella Digital del Certificado de Firma Electrónica"), {8, 8, 440, 16});
    EditCertificadoFirmaElectronica =
        Add<TEdit>(TabCertificados, QStringLiteral("EditCertificadoFirmaElectronica"), {8, 26, 440, 21});
    etiqueta(TabCertificados, QStringLiteral("LabelCertificadoOrganismoTributario"),
             QStringLiteral("Huella Digital del Certificado para Organismo Tributario"), {8, 56, 440, 16});
    EditCertificadoOrganismoTributario =
        Add<TEdit>(TabCertificados, QStringLiteral("EditCertificadoOrganismoTributario"), {8, 74, 440, 21});
    etiqueta(TabCertificados, QStringLiteral("LabelTipoUbicacionCertificado"),
             QStringLiteral("Tipo de Ubicación del Certificado"), {8, 104, 220, 16});
    EditTipoUbicacionCertificado = lista(TabCertificados, QStringLiteral("EditTipoUbicacionCertificado"),
                                         {232, 102, 216, 21}, TComboBoxStyle::csDropDownList);
    // The blank first entry matches the empty value read when no location was ever stored, and
    // lets the user go back to none.
    EditTipoUbicacionCertificado->SetItems({QString(), QStringLiteral("Interna"), QStringLiteral("Externa")});

    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
    SetOnClose([this](TComponent *Sender, TCloseAction &Action) { FormClose(Sender, Action); });
    SetOnKeyDown([this](TComponent *Sender, Word &Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); });
    SetOnKeyPress([this](TComponent *Sender, QChar &Key) { FormKeyPress(Sender, Key); });
}

// The single table of diagnostic check boxes and their INI keys. Loading and saving both walk it,
// so a new diagnostic added here is handled in both directions. The pointers are valid only after
// the constructor has created the boxes.
std::vector<std::pair<TCheckBox *, QString>> TfGENECUSR::Diagnosticos() const
{
    return {{EditDiagnosticoConfiguracionRegistro, QStringLiteral("DiagnosticoConfiguracionRegistro")},
            {EditDiagnosticoComprobacionDLLs, QStringLiteral("DiagnosticoComprobacionDLLs")},
            {EditDiagnosticoRealizacionBackupBD, QStringLiteral("DiagnosticoRealizacionBackupBD")},
            {EditDiagnosticoAgenteMSSQL, QStringLiteral("DiagnosticoAgenteMSSQL")},
            {EditDiagnosticoPswMSSQL, QStringLiteral("DiagnosticoPswMSSQL")}};
}

// Settings are loaded last, once the form has its size, its first tab and its focused button.
void TfGENECUSR::FormCreate(TComponent *)
{
    SetFormDimensionStd(this, QStringLiteral("Design,NoSizeable"));
    PageControl->SetActivePage(TabGeneral);
    SetActiveControl(pbAplicar);
    CargarConfiguracion();
}

// Fills each list before choosing its value, since a choice by index needs the entries in place.
// It also serves the restore button, so it must stay repeatable: lists are replaced, not extended.
void TfGENECUSR::CargarConfiguracion()
{
    EditAnularModalidadCoat->SetChecked(
        LeerConfiguracionPersonal(QStringLiteral("AnularModalidadCoat"), QStringLiteral("NO")) == u"SI");
    // Called directly so that the three dependent lists match the loaded value without relying on
    // SetChecked to raise a click.
    EditAnularModalidadCoatClick(EditAnularModalidadCoat);

    QStringList estilos{QStringLiteral("Windows"), QStringLiteral("Basic")};
    // A hook that is set replaces the folder search entirely. In the search, the folder name is
    // appended without a separator, so DirectorioAplicacion must already end in one.
    // "NocheAzul.qss" is listed as "NocheAzul", in name order after the two fixed styles.
    if (GanchosConfiguracion().ListaEstilos)
        estilos << GanchosConfiguracion().ListaEstilos();
    else
        for (const QFileInfo &estilo : QDir(ParametrosAplicacion.DirectorioAplicacion + QStringLiteral("Styles"))
                                           .entryInfoList({QStringLiteral("*.qss")}, QDir::Files, QDir::Name))
            estilos << estilo.completeBaseName();
    EditAspectoAplicacion->SetItems(estilos);
    EditMagnificacionAplicacion->SetItems(ParametrosAplicacion.OpcionesMagnificacion.split(u','));
    EditDimensionesVentanaPrincipal->SetItems(kOpcionesDimensionesVentana.split(u','));
    EditModalidadInterfazOperativa->SetItems(kOpcionesModalidadInterfaz.split(u','));

    // The position equals the index in the list just set: "Basic" gives 1. A stored style that is
    // no longer available gives -1, which selects nothing.
    EditAspectoAplicacion->SetItemIndex(static_cast<int>(
        estilos.indexOf(LeerConfiguracionPersonal(QStringLiteral("AspectoAplicacion"), QStringLiteral("Jativa")))));
    EditMagnificacionAplicacion->SetText(
        LeerConfiguracionPersonal(QStringLiteral("MagnificacionAplicacion"), QStringLiteral("Auto")));
    EditDimensionesVentanaPrincipal->SetText(
        LeerConfiguracionPersonal(QStringLiteral("DimensionesVentanaPrincipal"), QStringLiteral("FullScreen")));
    EditModalidadInterfazOperativa->SetText(
        LeerConfiguracionPersonal(QStringLiteral("ModalidadInterfazOperativa"), QStringLiteral("Tabulada")));
    EditSituacionInicialMiDashboard->SetText(
        LeerConfiguracionPersonal(QStringLiteral("SituacionInicialMiDashboard"), QStringLiteral("Desactivado")));

    // No default is passed, so a user without stored panels sees an empty list.
    EditCfgMiDashboardDefault->SetItems(
        PanelesMostrados(LeerConfiguracionPersonal(QStringLiteral("CfgMiDashboardDefault"))));

    // A missing key counts as "SI": every diagnostic is on until the user turns it off.
    for (const auto &[casilla, clave] : Diagnosticos())
        casilla->SetChecked(LeerConfiguracionPersonal(clave, QStringLiteral("SI")) == u"SI");
    EditCertificadoFirmaElectronica->SetText(LeerConfiguracionPersonal(QStringLiteral("CertificadoFirmaElectronica")));
    EditCertificadoOrganismoTributario->SetText(
        LeerConfiguracionPersonal(QStringLiteral("CertificadoOrganismoTributario")));
    EditTipoUbicacionCertificado->SetText(LeerConfiguracionPersonal(QStringLiteral("TipoUbicacionCertificado")));
}

// Greys out style, magnification and window size while the traditional look is kept. Their values
// are not cleared, and applying still stores them. The interface mode is independent and stays
// enabled.
void TfGENECUSR::EditAnularModalidadCoatClick(TComponent *)
{
    const bool habilitado = !EditAnularModalidadCoat->Checked();
    EditAspectoAplicacion->setEnabled(habilitado);
    EditMagnificacionAplicacion->setEnabled(habilitado);
    EditDimensionesVentanaPrincipal->setEnabled(habilitado);
}

// Stores the form in the INI file and then offers the restart that makes the changes effective. A
// failed write shows its reason and leaves the form open, so the user can try again; the keys
// written before the failure remain written.
void TfGENECUSR::pbAplicarClick(TComponent *)
{
    // Only a notice: saving goes on whatever the size is.
    if (DimensionesCriticas(EditDimensionesVentanaPrincipal->Text()))
        MensajeInformacion(QStringLiteral("Tenga en cuenta que, en dimensiones críticas de la Ventana Principal, la "
                                          "visualización de ciertos elementos puede verse afectada"));
    try {
        const QStringList paneles = EditCfgMiDashboardDefault->Items();
        // Must be worked out before anything is written, because once the new panels are stored
        // the comparison would find no difference. Both sides are in the shown form, so it does
        // not matter whether the file gave back separators or line breaks. A mere change of order
        // counts as a difference.
        const bool olvidarDisposicion =
            ForzarReinicioCfgMiDashboard->Checked() ||
            PanelesMostrados(LeerConfiguracionPersonal(QStringLiteral("CfgMiDashboardDefault"))) != paneles;
        if (ReinicializarValores->Checked()) {
            // An empty value is read back as the default, so the next load gives "NO", "Jativa"
            // and "Auto". In this branch the other settings of the first two tabs are left as
            // stored, even if edited on screen.
            for (const char *clave : {"AnularModalidadCoat", "AspectoAplicacion", "MagnificacionAplicacion"})
                GrabarConfiguracionPersonal(QString::fromLatin1(clave), QString());
        } else {
            GrabarConfiguracionPersonal(QStringLiteral("AnularModalidadCoat"),
                                        SiNo(EditAnularModalidadCoat->Checked()));
            GrabarConfiguracionPersonal(QStringLiteral("AspectoAplicacion"), EditAspectoAplicacion->Text());
            GrabarConfiguracionPersonal(QStringLiteral("MagnificacionAplicacion"), EditMagnificacionAplicacion->Text());
            GrabarConfiguracionPersonal(QStringLiteral("DimensionesVentanaPrincipal"),
                                        EditDimensionesVentanaPrincipal->Text());
            GrabarConfiguracionPersonal(QStringLiteral("ModalidadInterfazOperativa"),
                                        EditModalidadInterfazOperativa->Text());
            GrabarConfiguracionPersonal(QStringLiteral("SituacionInicialMiDashboard"),
                                        EditSituacionInicialMiDashboard->Text());
            // Back to the stored form: "A - x" and "B - y" become "A|x·B|y".
            GrabarConfiguracionPersonal(QStringLiteral("CfgMiDashboardDefault"), PanelesAlmacenados(paneles));
            // "CfgMiDashboard" is a different key from the default list above. It is emptied when
            // the user asks for it or when the default panels have changed.
            if (olvidarDisposicion)
                GrabarConfiguracionPersonal(QStringLiteral("CfgMiDashboard"), QString());
        }
        // Outside the branch above, so diagnostics and certificates are stored even when values
        // are being reinitialised.
        for (const auto &[casilla, clave] : Diagnosticos())
            GrabarConfiguracionPersonal(clave, SiNo(casilla->Checked()));
        GrabarConfiguracionPersonal(QStringLiteral("CertificadoFirmaElectronica"),
                                    EditCertificadoFirmaElectronica->Text());
        GrabarConfiguracionPersonal(QStringLiteral("CertificadoOrganismoTributario"),
                                    EditCertificadoOrganismoTributario->Text());
        GrabarConfiguracionPersonal(QStringLiteral("TipoUbicacionCertificado"), EditTipoUbicacionCertificado->Text());
    } catch (const Exception &error) {
        MensajeAviso(error.Message());
        return;
    }

    // Closes only when no restart was started: the user declined, or no restart hook is set.
    // Otherwise the form is left alone, as the hook ends this run.
    if (!ReiniciarSiSeDesea(QStringLiteral("Para hacer efectivos los cambios realizados es necesario reiniciar la "
                                           "aplicación. ¿Desea hacerlo ahora?")))
        Close();
}

void TfGENECUSR::pbCancelarClick(TComponent *)
{
    Close();
}

// Swaps the selected panel with the one above. With A, B, C and C selected (index 2), the list
// becomes A, C, B and index 1 is selected. Nothing is stored until the settings are applied.
void TfGENECUSR::pbSubir_ItemClick(TComponent *)
{
    const int i = EditCfgMiDashboardDefault->ItemIndex();
    // Covers both no selection (-1) and the first entry, which cannot go higher.
    if (i <= 0)
        return;
    QStringList items = EditCfgMiDashboardDefault->Items();
    items.move(i, i - 1);
    EditCfgMiDashboardDefault->SetItems(items);
    // The selection follows the moved entry, so repeated clicks keep moving the same panel.
    EditCfgMiDashboardDefault->SetItemIndex(i - 1);
}

void TfGENECUSR::pbBajar_ItemClick(TComponent *)
{
    const int i = EditCfgMiDashboardDefault->ItemIndex();
    // The last index is Count() - 1: with three entries, index 2 stops here and index 1 moves to
    // 2. An empty list has no selection and stops as well.
    if (i < 0 || i >= EditCfgMiDashboardDefault->Count() - 1)
        return;
    QStringList items = EditCfgMiDashboardDefault->Items();
    items.move(i, i + 1);
    EditCfgMiDashboardDefault->SetItems(items);
    EditCfgMiDashboardDefault->SetItemIndex(i + 1);
}

// Removes the selected panel from the list on screen without asking; the stored list keeps it
// until the settings are applied.
void TfGENECUSR::pbEliminar_ItemClick(TComponent *)
{
    const int i = EditCfgMiDashboardDefault->ItemIndex();
    if (i < 0)
        return;
    QStringList items = EditCfgMiDashboardDefault->Items();
    items.removeAt(i);
    EditCfgMiDashboardDefault->SetItems(items);
    // Selects the entry before the removed one: removing index 2 selects 1, and removing index 0
    // selects the new first entry. An emptied list gets no selection.
    if (!items.isEmpty())
        EditCfgMiDashboardDefault->SetItemIndex(qMax(0, i - 1));
}

// Asks for a title and then an address, and adds the panel at the end. Either answer left empty
// cancels the addition, with the list unchanged.
void TfGENECUSR::pbAgregar_ItemClick(TComponent *)
{
    QString titulo;
    MensajePedirTexto(QStringLiteral("Introduzca el título del nuevo elemento:"), titulo);
    if (titulo.isEmpty())
        return;
    QString direccion;
    MensajePedirTexto(QStringLiteral("Introduzca la dirección Web del nuevo elemento (url):"), direccion);
    if (direccion.isEmpty())
        return;
    QStringList items = EditCfgMiDashboardDefault->Items();
    // Written exactly as PanelesMostrados builds its entries, because PanelesAlmacenados looks for
    // this separator to tell title from address.
    items << titulo + QStringLiteral(" - ") + direccion;
    EditCfgMiDashboardDefault->SetItems(items);
}

// Returns to what the INI file holds, not to a built-in set of panels. The whole form is loaded
// again, so unsaved edits on the other tabs are dropped too.
void TfGENECUSR::pbRestablecer_CfgMiDashboardDefaultClick(TComponent *)
{
    CargarConfiguracion();
}

void TfGENECUSR::pbCambiarEstado2_ClaveAccesoClick(TComponent *)
{
    // Without a data module the button does nothing, as there would be nowhere to write the key.
    // The result is not needed: CambiarClaveAccesoUsuario shows its own messages.
    if (ModuloDatos)
        CambiarClaveAccesoUsuario(*ModuloDatos);
}

void TfGENECUSR::FormClose(TComponent *, TCloseAction &Action)
{
    // The form is destroyed on closing, so no pointer to it may be used afterwards.
    Action = TCloseAction::caFree;
}

void TfGENECUSR::FormKeyDown(TComponent *, Word &Key, TShiftState Shift)
{
    ServiciosFormularios().FormKeyDownStandard(*this, Key, Shift);
}

void TfGENECUSR::FormKeyPress(TComponent *, QChar &Key)
{
    // When the user has Enter acting as Tab, the key is blanked so that the focused control does
    // not receive it as well, and the focus moves on. With that option off, Enter passes through
    // unchanged.
    if (Key == QLatin1Char('\r') && EstadoTeclado.IntroComoTabulador) {
        Key = QChar();
        SelectNext();
    }
}

} // namespace qvn
