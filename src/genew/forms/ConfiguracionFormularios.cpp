/*
 * Brings a newly created form to the common look and behaviour of the application and opens its
 * tables. AbrirTablasForm is the wide entry: it runs ConfigurarForm, then opens every named table,
 * creating missing ones, and finally fits the grids. ConfigurarForm adjusts the frame, adds menu
 * items, resolves table names, applies the user's access rights and installs the standard
 * handlers, before ConfigurarFormFinal and the look service finish the form. Components are found
 * by fixed names, and many steps are skipped when a name is absent. Features living elsewhere are
 * reached through named hooks, and the remaining functions are handlers installed here or
 * utilities for open forms.
 */
#include "ConfiguracionFormularios.h"

#include "DibujoEstandar.h"
#include "Internacionalizacion.h"
#include "Lanzador.h"
#include "MarcoFormularios.h"
#include "UtilidadesFormularios.h"

#include <genew/core/AperturaTablas.h>
#include <genew/core/CreacionTablas.h>
#include <genew/core/ServicioSQL.h>
#include <genew/core/TablasTemporales.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDatabase.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/shell/Geneinic.h>
#include <platform/base/ApplicationRegistry.h>
#include <platform/data/ClientDataSet.h>
#include <platform/data/DataSource.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/ui/Application.h>
#include <platform/ui/DBCtrls.h>

#include <QMdiSubWindow>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>

namespace qvn {

// Names of the forms already placed beside the side menu. ModalidadInterfaz removes a name when
// its form is configured and ActivarFormularioLateral adds it on activation, so a form created
// again is placed again.
QStringList FormulariosMenuLateral;

namespace {

const QString kFicha = QStringLiteral("Ficha1");
const QString kPanelControl = QStringLiteral("PanelControl");
const QString kPopup = QStringLiteral("PopupMainMenu1");
const QString kServicio = QStringLiteral("fGENEINIC");

// A null owner, a missing name and a component of another type all give null, so callers test a
// single pointer.
template <class T> T *Componente(const TComponent *Owner, const QString &Nombre)
{
    return Owner ? dynamic_cast<T *>(Owner->FindComponent(Nombre)) : nullptr;
}

// Without the data module the text comes back untranslated, so menus can be built before that
// module exists.
QString Traducir(const QString &Texto)
{
    return ModuloDatos ? ModuloDatos->GetMsgIdioma(Texto) : Texto;
}

// The owner controls the item's lifetime and nothing more: the item shows nowhere until the caller
// inserts it in a menu.
TMenuItem *NuevoItem(TComponent *Owner, const QString &Caption, const QKeySequence &Atajo, TNotifyEvent Click)
{
    auto *item = new TMenuItem(Owner);
    item->SetCaption(Caption);
    item->SetShortCut(Atajo);
    item->SetOnClick(std::move(Click));
    return item;
}

// A fixed-border form gets the sizeable frame but keeps its size: the
// frame's look is the same on every form, the size stays the designed one.
void MarcoAjustable(TForm *Form)
{
    // This test also makes the function run once per form: the style is bsSizeable at the end, so
    // a second configuration stops here and the size does not grow again.
    if (Form->BorderStyle() != TFormBorderStyle::bsSingle)
        return;
    if (ParametrosAplicacion.Plataforma != u"Windows XP") {
        const QString &aspecto = ParametrosAplicacion.AspectoAplicacion;
        if (ParametrosAplicacion.AnularModalidadCoat != u"SI" && aspecto != u"Windows" && aspecto != u"Basic")
            if (auto *navegador = Componente<TPanel>(Form, QStringLiteral("PanelNavegador")))
                navegador->SetLeft(navegador->Left() - 2);
        bool conMenu = false;
        for (int i = 0; i < Form->ComponentCount() && !conMenu; ++i)
            conMenu = dynamic_cast<TMainMenu *>(Form->Components(i)) != nullptr;
        // The wider frame is made up for with 6 pixels each way, but a form with a main menu gets
        // no extra height: 400x300 becomes 406x306 without a menu and 406x300 with one.
        Form->resize(Form->width() + 6, Form->height() + (conMenu ? 0 : 6));
    }
    Form->SetBorderStyle(TFormBorderStyle::bsSizeable);
    Form->SetAutoSize(true);
    // Equal minimum and maximum sizes are what keep the form fixed under a sizeable frame. They
    // must be taken after the resize above; ActivarFormularioLateral later recognises a fixed form
    // by this equality.
    Form->setMinimumSize(Form->size());
    Form->setMaximumSize(Form->size());
    // With the right anchor gone, controls no longer move or stretch with the right edge of the
    // form.
    for (int i = 0; i < Form->ComponentCount(); ++i)
        if (auto *control = dynamic_cast<TControl *>(Form->Components(i)))
            control->SetAnchors(control->Anchors() & ~TAnchors(akRight));
}

// The picture of the context-menu button: a small arrow pointing down.
QPixmap GlifoMenuContextual()
{
    QPixmap glifo(9, 5);
    glifo.fill(Qt::transparent);
    QPainter pintor(&glifo);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setPen(Qt::NoPen);
    pintor.setBrush(QColor(64, 64, 64));
    pintor.drawPolygon(QPolygon({QPoint(0, 0), QPoint(9, 0), QPoint(4, 5)}));
    return glifo;
}

// The "Consultar a la IA" item of the main form, right after "ConsultasSQL1".
void AgregarConsultarIA(TForm *Form)
{
    auto *consultas = Componente<TMenuItem>(Form, QStringLiteral("ConsultasSQL1"));
    auto *menu = Componente<TMainMenu>(Form, QStringLiteral("MainMenu1"));
    // The last condition keeps a second configuration from adding the item twice; it works because
    // the item is given that name below.
    if (Form != Application().MainForm() || !consultas || !menu || Form->FindComponent(QStringLiteral("ConsultarIA")))
        return;
    TMenuItem *item = NuevoItem(Form, QStringLiteral("Consultar a la IA"), {}, [Form](TComponent *Sender) {
        EjecutarGancho(QStringLiteral("ConsultarIA"), Form, Sender);
    });
    item->SetName(QStringLiteral("ConsultarIA"));
    item->SetEnabled(true);
    // An item at the top level of the menu has no parent item, so its new neighbour goes into the
    // menu itself.
    if (TMenuItem *padre = consultas->Parent())
        padre->Insert(padre->IndexOf(consultas) + 1, item);
    else
        menu->Insert(menu->IndexOf(consultas) + 1, item);
}

// The context menu: a copy of the record menu behind a small button over the control panel.
void CrearMenuContextual(TForm *Form)
{
    auto *ficha = Componente<TMenuItem>(Form, kFicha);
    auto *panel = Componente<TPanel>(Form, kPanelControl);
    // The popup belongs to the form: a form configured twice keeps its first one.
    if (!ficha || !panel || Form->FindComponent(kPopup))
        return;
    auto *popup = Form->Add<TPopupMenu>(kPopup);
    // Both insertions go to position 0, so the later one ends on top: "Campos de Usuario", the
    // separator, then the original items. They must come before the copy loop, or the popup would
    // lack them.
    if (Form->Name() != u"fGENEUSER") {
        ficha->Insert(0, NuevoItem(Form, QStringLiteral("-"), {}, nullptr));
        ficha->Insert(0, NuevoItem(Form, Traducir(QStringLiteral("Campos de Usuario")),
                                   QKeySequence(Qt::CTRL | Qt::Key_Plus), &CamposUsuarioClick));
    }
    // Each copy keeps the index of its original, and MostrarMenuContextualClick relies on that
    // pairing to carry over visibility and enabling. Caption, shortcut and handler are taken as
    // they stand now; submenus are not copied. The popup owns the copies, which matters to
    // CamposUsuarioClick when it looks for the form.
    for (int i = 0; i < ficha->Count(); ++i) {
        TMenuItem *original = ficha->Items(i);
        popup->Insert(i, NuevoItem(popup, Traducir(original->Caption()), original->ShortCut(), original->OnClick()));
    }
    // A master's navigator bar takes the button as one of its own, where it is
    // seen and reached (over a column heading it was neither); other forms keep
    // the small one above the middle of their control panel.
    QWidget *padre = panel->parentWidget() ? panel->parentWidget() : Form;
    QWidget *destino = Form;
    // The default place is centred at the top: a parent 600 wide puts the 17x9 button at 600 / 2 -
    // 8 = 292.
    TBounds lugar{padre->width() / 2 - 8, 1, 17, 9};
    TAnchors anclas = akTop;
    if (auto *navegador = Componente<TPanel>(Form, QStringLiteral("PanelNavegador"));
        navegador && navegador->parentWidget() == panel) {
        // Buttons may reach beyond the navigator bar, so the farther edge counts. With the bar at
        // x 10 and 200 wide, and its children ending at 219, the edge is 10 + 220 = 230 and the
        // new button starts at 234.
        const int derecha = navegador->x() + std::max(navegador->width(), navegador->childrenRect().right() + 1);
        destino = panel;
        lugar = TBounds{derecha + 4, navegador->y(), 25, 25};
        anclas = TAnchors(akLeft | akTop);
    }
    auto *contenedor = Form->Add<TPanel>(destino, QStringLiteral("PanelPopupMainMenu1"), lugar, [anclas](TPanel &p) {
        p.SetTabOrder(0);
        p.SetAnchors(anclas);
        p.SetBevelOuter(TBevelCut::bvNone);
        p.SetCaption(QString());
    });
    // The small variant, recognised by its height of 9, sits one pixel higher inside its
    // container.
    Form->Add<TSpeedButton>(contenedor, QStringLiteral("pbContextMenuPanelControl"),
                            TBounds{0, lugar.Height == 9 ? -1 : 0, lugar.Width, lugar.Height}, [](TSpeedButton &b) {
                                b.setAutoRaise(true);
                                b.SetCaption(QString());
                                b.SetGlyph(GlifoMenuContextual());
                                b.SetHint(QStringLiteral("Pulse para ver las opciones disponibles"));
                                b.SetOnClick(&MostrarMenuContextualClick);
                            });
    // Raised last so that sibling controls at the same place do not cover the button.
    contenedor->raise();
}

// Climbs to the top-level ancestor of the item and looks for the popup holding it. The result is
// null when that ancestor belongs to no popup of the form, for example when it hangs from the main
// menu.
TPopupMenu *PopupDelItem(const TForm *Form, const TMenuItem *Item)
{
    const TMenuItem *raiz = Item;
    while (raiz->Parent())
        raiz = raiz->Parent();
    for (int i = 0; i < Form->ComponentCount(); ++i)
        if (auto *popup = dynamic_cast<TPopupMenu *>(Form->Components(i)); popup && popup->IndexOf(raiz) >= 0)
            return popup;
    return nullptr;
}

// "Filtrar Registros por Valor Contiene a..." right before the filter item of a popup menu.
void AgregarFiltroContiene(TForm *Form)
{
    // Two names are tried for the filter item, the first one winning.
    auto *ancla = Componente<TMenuItem>(Form, QStringLiteral("FiltrarRegistros1"));
    if (!ancla)
        ancla = Componente<TMenuItem>(Form, QStringLiteral("FiltrarRegistrosporValorIgualA"));
    TPopupMenu *popup = ancla ? PopupDelItem(Form, ancla) : nullptr;
    if (!popup || Form->FindComponent(QStringLiteral("FiltrarRegistrosporContieneA")))
        return;
    // The position is looked up by caption among the top-level items of the popup; when the
    // caption is not there, nothing is added.
    const int indice = IndiceItemPorCaption(popup, ancla->Caption());
    if (indice < 0)
        return;
    // The form, not the popup, must own this item: FiltrarPorContieneClick takes the sender's
    // owner as the form.
    TMenuItem *item = NuevoItem(Form, Traducir(QStringLiteral("Filtrar Registros por Valor Contiene a...")),
                                QKeySequence(Qt::CTRL | Qt::Key_N), &FiltrarPorContieneClick);
    item->SetName(QStringLiteral("FiltrarRegistrosporContieneA"));
    if (TMenuItem *padre = ancla->Parent())
        padre->Insert(indice, item);
    else
        popup->Insert(indice, item);
}

// Standard handlers go into empty slots, so a handler the form assigned itself stays in force and
// must do the standard work on its own if it is wanted. Tables without a name are left out.
void InstalarManejadoresTablas(TForm *Form)
{
    for (int i = 0; i < Form->ComponentCount(); ++i) {
        auto *tabla = dynamic_cast<TQVNTable *>(Form->Components(i));
        if (!tabla || tabla->TableName().isEmpty())
            continue;
        if (!tabla->BeforePost())
            tabla->SetBeforePost(&DataSetBeforePostStandard);
        if (!tabla->AfterPost())
            tabla->SetAfterPost(&DataSetAfterPostStandard);
        if (!tabla->BeforeDelete())
            tabla->SetBeforeDelete(&DataSetBeforeDeleteStandard);
    }
}

void InstalarManejadoresForm(TForm *Form)
{
    // Key preview lets the form see keys before the focused control does; without it the key
    // handlers below would miss what is typed in the edits.
    Form->SetKeyPreview(true);
    if (!Form->OnKeyDown())
        Form->SetOnKeyDown(
            [Form](TComponent *, Word &Key, TShiftState Shift) { FormKeyDownStandard(Form, Key, Shift); });
    if (!Form->OnKeyPress())
        Form->SetOnKeyPress([Form](TComponent *, QChar &Key) { FormKeyPressStandard(Form, Key); });
    if (!Form->OnCloseQuery())
        Form->SetOnCloseQuery([Form](TComponent *, bool &CanClose) { FormCloseQueryStandard(Form, CanClose); });
    // Key releases keep the time of last activity up to date. A form with its own OnKeyUp does not
    // update it through this path.
    if (!Form->OnKeyUp())
        Form->SetOnKeyUp([](TComponent *, Word &, TShiftState) { MomentoUltimaActividad = Clock::Now(); });
    // The hook is looked up once, here, and kept in the handler: one registered after the form is
    // configured has no effect on it.
    if (!Form->OnMouseMove())
        if (const TGanchoFormulario movimiento = GanchosFormularios().value(QStringLiteral("OnMouseMoveStandard")))
            Form->SetOnMouseMove([Form, movimiento](TComponent *, TShiftState, int, int) { movimiento(Form, Form); });
}

// The double-click lookup of plain edits, the display of floating-point
// fields and the item height of combo boxes.
void InstalarManejadoresControles(TForm *Form)
{
    // The height is scaled once and shared by all combos. Plain and data-aware combos are tested
    // separately below, and both get it.
    const int alto = ServiciosFormularios().ScaleValue(16);
    for (int i = 0; i < Form->ComponentCount(); ++i) {
        TComponent *componente = Form->Components(i);
        if (auto *edit = dynamic_cast<TEdit *>(componente); edit && !edit->OnDblClick())
            edit->SetOnDblClick(
                [Form](TComponent *Sender) { EjecutarGancho(QStringLiteral("OnDblClick"), Form, Sender); });
        else if (auto *campo = dynamic_cast<TField *>(componente);
                 campo && campo->DataType() == TFieldType::ftFloat && !campo->OnGetText())
            campo->SetOnGetText(&OnGetTextFloat);
        else if (auto *combo = dynamic_cast<TComboBox *>(componente))
            combo->SetItemHeight(alto);
        else if (auto *dbCombo = dynamic_cast<TDBComboBox *>(componente))
            dbCombo->SetItemHeight(alto);
    }
}

void DocumentacionElectronica(TForm *Form)
{
    auto *tabla = Componente<TDataSet>(Form, QStringLiteral("Table1"));
    if (!tabla || !Form->FindComponent(QStringLiteral("DocumentacionElectronica1")))
        return;
    // The test is whether the form has a method of that name, not whether the event slot is empty.
    // A handler assigned from code under another name is therefore replaced here, unlike in
    // InstalarManejadoresTablas.
    if (!Form->HasMethod(QStringLiteral("Table1AfterScroll")))
        tabla->SetAfterScroll(&TablaAfterScroll);
    if (!Form->HasMethod(QStringLiteral("Table1BeforeDelete")))
        tabla->SetBeforeDelete(&DataSetBeforeDeleteStandard);
}

void ModalidadInterfaz(TForm *Form)
{
    const QString &modalidad = ParametrosAplicacion.ModalidadInterfazOperativa;
    if (modalidad == u"Tabulada" || modalidad == u"Auto") {
        if (Form == Application().MainForm() && Form->FindComponent(QStringLiteral("MainMenu1")) &&
            !Form->FindComponent(QStringLiteral("FTabsBarMainForm")))
            EjecutarGancho(QStringLiteral("CrearBarraPestanas"), Form);
    } else if (modalidad == u"Lateral" && Form != Application().MainForm()) {
        // Forgetting the name makes the next activation place the form anew. The assignment below
        // replaces the form's own activation handler, which is why ActivarFormularioLateral calls
        // FormActivate by name.
        FormulariosMenuLateral.removeAll(Form->Name());
        Form->SetOnActivate(&ActivarFormularioLateral);
    }
}

// The service form takes precedence over the data module; with neither of them the incident is
// dropped silently.
void RegistrarIncidencia(const QString &Descripcion, const QString &Condiciones, TComponent *Sender)
{
    if (fGENEINIC)
        fGENEINIC->GeneracionIncidenciaAplicacion(Descripcion, Condiciones, Sender);
    else if (ModuloDatos)
        ModuloDatos->GeneracionIncidenciaAplicacion(Descripcion, Condiciones, Sender);
}

// The attached database object, when there is one, tells the name; the table's own property is the
// fallback.
QString NombreBaseDatos(const TQVNTable &Tabla)
{
    return Tabla.Database() ? Tabla.Database()->DatabaseName() : Tabla.DatabaseName();
}

QString DescripcionError(const QString &Mensaje, const TQVNTable &Tabla)
{
    return Mensaje + QStringLiteral("\r\nTabla: ") + Tabla.TableName() + QLatin1Char('(') + Tabla.Name() +
           QLatin1Char(')') + QStringLiteral(" DataBase: ") + NombreBaseDatos(Tabla);
}

// Turns the exception of a failed opening into its text, so that the caller can look at it and
// retry. An empty result stands for success.
QString AbrirTabla(TQVNTable &Tabla)
{
    try {
        Tabla.Open();
        return {};
    } catch (const std::exception &) {
        return TApplication::ExceptionMessage(std::current_exception());
    }
}

// AbrirTablasForm treats these differently: Omitida does not count as a failure, NoAbierta makes
// the result false but lets the other tables be tried, and NoCreada stops the whole opening.
enum class TResultadoApertura
{
    Omitida,
    Abierta,
    NoAbierta,
    NoCreada
};

TResultadoApertura AbrirTablaForm(TQVNTable &Tabla)
{
    const QString nombre = Tabla.TableName();
    // Tables with PARAGENE in their name are skipped while no company is active (code 0) or while
    // the main form is fGENEMENU.
    if (nombre.contains(QLatin1String("PARAGENE"), Qt::CaseInsensitive) &&
        (SesionAplicacion.CodigoEmpresa == 0 ||
         (Application().MainForm() && Application().MainForm()->Name() == u"fGENEMENU")))
        return TResultadoApertura::Omitida;
    // The table has to be closed before its database name is changed below.
    Tabla.Close();
    // Temporary tables and tables bound by name ("?") keep their database.
    if (!EsTablaTemporal(nombre) && !Tabla.DatabaseName().startsWith(u'?'))
        Tabla.SetDatabaseName(NombreConexionSQL(EsTablaGeneral(NombreTablaOriginal(nombre)) ? ConexionDatabaseGeneral
                                                                                            : ConexionDatabase));
    QString error = AbrirTabla(Tabla);
    if (error.isEmpty())
        return TResultadoApertura::Abierta;
    // A missing table is created and opened once more. If that second attempt fails, the error now
    // holds its message and goes on to the common report below; errors of other kinds go there
    // directly.
    if (EsErrorAperturaTablaInexistente(error)) {
        if (CreacionTablaOK(Tabla, QString(), SesionAplicacion.CodigoUsuario)) {
            error = AbrirTabla(Tabla);
            if (error.isEmpty())
                return TResultadoApertura::Abierta;
        } else {
            // The incident carries the opening error that led to the creation attempt. No message
            // is shown from this branch, and the caller gives up on the remaining tables.
            RegistrarIncidencia(DescripcionError(error, Tabla),
                                QStringLiteral("Al crear la tabla entrando en ") + kServicio +
                                    QStringLiteral(" (AbrirTablasForm)"),
                                Tabla.Owner());
            return TResultadoApertura::NoCreada;
        }
    }
    ShowMessageServicio(QStringLiteral("TRADUCIR: ") + error + QStringLiteral(" Tabla: ") + nombre + QLatin1Char('(') +
                        Tabla.Name() + QLatin1Char(')') + QStringLiteral(" DataBase: ") + NombreBaseDatos(Tabla));
    RegistrarIncidencia(DescripcionError(error, Tabla),
                        QStringLiteral("Al entrar en ") + kServicio + QStringLiteral(" (AbrirTablasForm)"),
                        Tabla.Owner());
    return TResultadoApertura::NoAbierta;
}

// Under the "Coat" look the window menu is filled by the service form each
// time it opens, instead of by the form itself.
void MenuVentanas(TForm *Form)
{
    const QString &aspecto = ParametrosAplicacion.AspectoAplicacion;
    // The window menu is detached at the end, so a form configured twice finds none here and keeps
    // the handler already installed.
    auto *ventanas = dynamic_cast<TMenuItem *>(Form->WindowMenu());
    if (!ventanas || !ParametrosAplicacion.ModalidadesInterfaz.contains(QLatin1String("Coat")) ||
        aspecto == u"Windows" || aspecto == u"Basic")
        return;
    ventanas->SetOnClick(
        [Form](TComponent *Sender) { EjecutarGancho(QStringLiteral("OnClickWindowMenu"), Form, Sender); });
    Form->SetWindowMenu(nullptr);
}

} // namespace

// Rights are looked up by the form's caption, not by its name, so changing a caption changes which
// program is checked. ConfigurarForm asks before it internationalises the form. With no data
// module or no form the answer is full access.
QString TipoAccesoForm(TForm *Form)
{
    if (!ModuloDatos || !Form)
        return AccesoTotal;
    return ModuloDatos->TipoAccesoPrograma(SesionAplicacion.CodigoUsuario, Form->Caption(),
                                           QStringLiteral("Silenciosa"));
}

namespace {

// Fonts magnified under "Coat" round apart from the geometry around them, so
// a designed label may no longer hold its caption: it takes its text's width
// (a right-aligned one keeps its right edge). A label whose caption the form
// sets later (a value shown as a label) keeps its designed size, which an
// empty text would narrow to nothing. Menus measure their items themselves
// with the magnified font.
void EtiquetasAjustadas(TForm *Form, const QString &Opciones)
{
    const TParametrosAplicacion &P = ParametrosAplicacion;
    if (!P.ModalidadesInterfaz.contains(QLatin1String("Coat")) || P.DPIAplicacion == P.DPIBase ||
        Opciones.contains(QLatin1String("ExcluirTLabelAutosize")))
        return;
    for (int i = 0; i < Form->ComponentCount(); ++i) {
        auto *etiqueta = dynamic_cast<TLabel *>(Form->Components(i));
        if (!etiqueta || etiqueta->WordWrap() || etiqueta->Caption().isEmpty())
            continue;
        const QRect antes = etiqueta->geometry();
        etiqueta->resize(etiqueta->sizeHint());
        // The right edge is restored from the old geometry: a label at x 100 and 50 wide ends at
        // 149; if its text needs 62, it moves to 149 + 1 - 62 = 88 and still ends at 149.
        if (etiqueta->alignment() & Qt::AlignRight)
            etiqueta->move(antes.right() + 1 - etiqueta->width(), antes.top());
    }
}

} // namespace

void ConfigurarForm(TComponent *Sender, const QString &Opciones)
{
    // A sender that is not a form, such as a data module passed on by AbrirTablasForm, is left
    // untouched, including its table names.
    auto *form = dynamic_cast<TForm *>(Sender);
    if (!form)
        return;
    // A nonzero Tag exempts the form from the scaling hook. Scaling comes first because the steps
    // below measure and place controls from the current sizes.
    if (form->Tag() == 0)
        EjecutarGancho(QStringLiteral("EscalaFormulario"), form);
    MarcoAjustable(form);
    AgregarConsultarIA(form);
    CrearMenuContextual(form);
    AgregarFiltroContiene(form);
    if (form->FindComponent(kPanelControl))
        if (auto *navegador = Componente<TPanel>(form, QStringLiteral("PanelNavegador")))
            navegador->SetBevelOuter(TBevelCut::bvNone);
    {
        TCursorGuard reloj;
        // Names are made real before any table is opened. Those without a name are skipped here
        // and again when opening.
        for (int i = 0; i < form->ComponentCount(); ++i)
            if (auto *tabla = dynamic_cast<TQVNTable *>(form->Components(i)); tabla && !tabla->TableName().isEmpty())
                tabla->SetTableName(TModuloDatos::NombreTablaReal(tabla->TableName()));
        ReasignaPlantillaComponentes(form);
    }
    if (ParametrosAplicacion.ModoAdministradorActivado) {
        Application().SetOnHint(&ApplicationOnHint);
        ReasignaHint(form);
    }
    // The refusal is noted here and acted on at the very end, since all the steps in between still
    // use the form.
    bool cerrado = false;
    if (ModuloDatos) {
        const QString acceso = TipoAccesoForm(form);
        if (acceso == AccesoSoloLectura)
            ReasignaSoloLectura(form);
        cerrado = acceso == AccesoNinguno;
    }
    // Runs before DocumentacionElectronica, which may replace the BeforeDelete handler installed
    // here.
    InstalarManejadoresTablas(form);
    InstalarManejadoresForm(form);
    for (int i = 0; i < form->ComponentCount(); ++i) {
        if (auto *campo = dynamic_cast<TField *>(form->Components(i)); campo && campo->FieldName() == u"Cambio")
            campo->SetAlignment(TAlignment::taLeftJustify);
        else if (auto *cliente = dynamic_cast<TClientDataSet *>(form->Components(i)))
            cliente->SetFilterOptions(cliente->FilterOptions() | foCaseInsensitive);
        else if (auto *grid = dynamic_cast<TQVNDBGrid *>(form->Components(i))) {
            // Title clicks are enabled for grids over an in-memory dataset; grids over other
            // datasets keep their options.
            if (dynamic_cast<TClientDataSet *>(grid->DataSet()))
                grid->SetOptions(grid->Options() | dgTitleClick);
            InstalarDibujoEstandar(grid);
        }
    }
    EjecutarGancho(QStringLiteral("OcultarCamposNoVisiblesUsuario"), form);
    // This state is shared by the application, not kept per form: each configured form reads the
    // user's setting again. A missing setting counts as "NO", which leaves the conversion active.
    if (ModuloDatos)
        EstadoTeclado.PuntoPorComaDesactivado =
            ModuloDatos->LeerConfiguracionUsuario(SesionAplicacion.CodigoUsuario,
                                                  QStringLiteral("DesactivarPuntoPorComaDecimal"),
                                                  QStringLiteral("NO")) == u"SI";
    if (auto *previa = Componente<TCheckBox>(form, QStringLiteral("VisualizacionPrevia")))
        previa->SetChecked(ParametrosAplicacion.VisualizacionPreviaActivada);
    DocumentacionElectronica(form);
    if (!SesionAplicacion.IdiomaAplicacion.isEmpty())
        EjecutarGancho(QStringLiteral("OnDrawItemStandard"), form);
    // Without the hook the form keeps its own resize handler; with it, that handler is replaced.
    if (const TGanchoFormulario redimensionar = GanchosFormularios().value(QStringLiteral("OnFormResize")))
        form->SetOnResize([form, redimensionar](TComponent *) { redimensionar(form, form); });
    EtiquetasAjustadas(form, Opciones);
    if (ParametrosAplicacion.ModalidadesInterfaz.contains(QLatin1String("Coat")))
        EjecutarGancho(QStringLiteral("AsignarDrawItem"), form);
    MenuVentanas(form);
    InstalarManejadoresControles(form);
    ModalidadInterfaz(form);
    ConfigurarFormFinal(form);
    ServiciosFormularios().ConfigurarAspecto(*form);
    // A program the user may not use closes once its creation has finished.
    if (cerrado)
        form->Release();
}

void ConfigurarFormFinal(TComponent *Sender)
{
    auto *form = dynamic_cast<TForm *>(Sender);
    if (!form)
        return;
    // In administrator mode the visibility settings are not applied, even when they are switched
    // on.
    if (!ParametrosAplicacion.ModoAdministradorActivado && ParametrosAplicacion.ModoControlesNoVisiblesActivado)
        ReasignaVisible(form);
    ServiciosFormularios().SetInternacionalizacion(*form);
}

void ConfiguracionPersonalManager()
{
    // Access is checked first, and without the data module nothing opens. A form class that is not
    // registered also ends quietly.
    if (!ModuloDatos || !ModuloDatos->AccesoProgramaAutorizado(SesionAplicacion.CodigoUsuario,
                                                               QStringLiteral("Configuración Personal")))
        return;
    if (const TFormClass clase = ClaseFormRegistrada(QStringLiteral("fGENECUSR"))) {
        TForm *fGENECUSR = nullptr;
        LlamarPrograma(clase, fGENECUSR, QStringLiteral("fGENECUSR"));
    }
}

bool AbrirTablasForm(TComponent *Sender)
{
    if (!Sender)
        return false;
    // Must come first: it sets the table names and handlers that the openings below depend on.
    // Callers need not configure the form themselves.
    ConfigurarForm(Sender);
    TCursorGuard reloj;
    bool ok = true;
    for (int i = 0; i < Sender->ComponentCount(); ++i) {
        auto *tabla = dynamic_cast<TQVNTable *>(Sender->Components(i));
        if (!tabla || tabla->TableName().isEmpty())
            continue;
        const TResultadoApertura resultado = AbrirTablaForm(*tabla);
        if (resultado == TResultadoApertura::NoCreada) {
            // A data module is its creator's to free: it may be running its own creation.
            if (auto *form = dynamic_cast<TForm *>(Sender))
                form->Release();
            return false;
        }
        // A single failure keeps the result false while the loop goes on, so one bad table does
        // not leave the others closed.
        ok = resultado != TResultadoApertura::NoAbierta && ok;
    }
    if (auto *form = dynamic_cast<TForm *>(Sender))
        ServiciosFormularios().SetInternacionalizacion(*form);
    // Done after the openings because AjustarColumnasGrid ignores a grid whose dataset is still
    // closed.
    for (int i = 0; i < Sender->ComponentCount(); ++i)
        if (auto *grid = dynamic_cast<TQVNDBGrid *>(Sender->Components(i)))
            AjustarColumnasGrid(grid);
    return ok;
}

// Gives the free width to the last visible column and never narrows it. A grid 540 wide with a 16
// pixel scroll bar and a frame of 1 leaves 522; columns of 150, 150 and 200 add up to 500, so the
// last grows to 222.
void AjustarColumnasGrid(TDBGrid *Grid, const QString &Opciones)
{
    TDBGridColumns &columnas = Grid->Columns();
    if (columnas.Count() == 0 || (Grid->DataSet() && !Grid->DataSet()->Active()))
        return;
    int ancho = 0;
    TColumn *ultima = nullptr;
    for (int i = 0; i < columnas.Count(); ++i)
        if (columnas.Items(i)->Visible()) {
            ancho += columnas.Items(i)->Width();
            ultima = columnas.Items(i);
        }
    // From the grid's own width: a form opens its tables before it is first shown and laid out.
    int disponible = Grid->width() - Grid->VertScrollBar()->sizeHint().width() - 2 * Grid->View()->frameWidth();
    // This option reserves the width of a scroll bar a second time, on top of the one already
    // subtracted.
    if (Opciones.contains(QLatin1String("AjustarScrollBar")))
        disponible -= Grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    if (ultima && ancho < disponible)
        ultima->SetWidth(ultima->Width() + disponible - ancho);
}

// Datasets being edited or inserted into are passed over, so a refresh does not disturb pending
// changes; closed ones are passed over too.
void RefrescarTablasForm(TComponent *Sender, const QString &Modo)
{
    if (!Sender)
        return;
    TCursorGuard reloj;
    for (int i = 0; i < Sender->ComponentCount(); ++i)
        if (auto *datos = dynamic_cast<TDataSet *>(Sender->Components(i));
            datos && datos->State() == TDataSetState::dsBrowse)
            TModuloDatos::RefrescarTabla(datos, Modo);
}

void RefrescarTablasAplicacion()
{
    for (TComponent *componente : TApplicationRegistry::Instance().ComponentsLastToFirst())
        if (auto *form = dynamic_cast<TForm *>(componente))
            RefrescarTablasForm(form);
}

void CamposUsuarioClick(TComponent *Sender)
{
    // The sender may be the item in the record menu, owned by the form, or its copy, owned by the
    // popup. Climbing the owners reaches the form from both.
    TComponent *dueno = Sender;
    while (dueno && !dynamic_cast<TForm *>(dueno))
        dueno = dueno->Owner();
    auto *form = dynamic_cast<TForm *>(dueno);
    if (!form)
        return;
    TDataSet *datos = nullptr;
    // A focused grid decides the dataset even when it has none; DataSource1 is consulted when the
    // focus is elsewhere.
    if (auto *grid = dynamic_cast<TQVNDBGrid *>(form->ActiveControl()))
        datos = grid->DataSet();
    else if (auto *fuente = Componente<TDataSource>(form, QStringLiteral("DataSource1")))
        datos = fuente->DataSet();
    if (datos && datos->State() == TDataSetState::dsBrowse)
        EjecutarGancho(QStringLiteral("VisualizarCamposUsuarioRegistro"), form, datos);
}

void MostrarMenuContextualClick(TComponent *Sender)
{
    auto *boton = dynamic_cast<TSpeedButton *>(Sender);
    TForm *form = boton ? dynamic_cast<TForm *>(boton->Owner()) : nullptr;
    auto *ficha = Componente<TMenuItem>(form, kFicha);
    auto *popup = Componente<TPopupMenu>(form, kPopup);
    if (!ficha || !popup)
        return;
    // The state is copied each time the menu opens because the form may have changed its record
    // menu since. Items are paired by index, so an item inserted later in just one of the menus
    // would shift the pairs; the double limit stops at the shorter menu.
    for (int i = 0; i < ficha->Count() && i < popup->Count(); ++i) {
        popup->Items(i)->SetVisible(ficha->Items(i)->Visible());
        popup->Items(i)->SetEnabled(ficha->Items(i)->Enabled());
    }
    // The menu opens 148 pixels left of the button's left edge and one pixel below it.
    const QPoint origen = boton->mapToGlobal(QPoint(-148, boton->height() + 1));
    popup->Popup(origen.x(), origen.y());
}

void FiltrarPorContieneClick(TComponent *Sender)
{
    // The sender is passed on, so the form's method can tell this item from the others that share
    // it.
    if (auto *form = dynamic_cast<TForm *>(Sender ? Sender->Owner() : nullptr))
        if (form->HasMethod(QStringLiteral("FiltrarRegistrosporValorClick")))
            form->InvokeMethod(QStringLiteral("FiltrarRegistrosporValorClick"), Sender);
}

void ActivarFormularioLateral(TComponent *Sender)
{
    auto *form = dynamic_cast<TForm *>(Sender);
    TForm *principal = Application().MainForm();
    if (!form || !principal)
        return;
    auto activar = [form] {
        if (form->HasMethod(QStringLiteral("FormActivate")))
            form->InvokeMethod(QStringLiteral("FormActivate"), form);
    };
    // A form already placed is not moved again: shifting at each activation would make it drift
    // across the window.
    if (FormulariosMenuLateral.contains(form->Name())) {
        activar();
        return;
    }
    if (!principal->FindComponent(QStringLiteral("PanelGroupBarMenu")))
        return;
    FormulariosMenuLateral.append(form->Name());
    if (form->Name() == u"fGENECIAG")
        return;
    const int desplazamiento = ServiciosFormularios().DesplazamientoMenuLateral();
    // An MDI child stands in the client area by its window, not by the form inside it.
    QWidget *marco = Marco(form);
    if (form->FormStyle() == TFormStyle::fsMDIChild || form->FormStyle() == TFormStyle::fsMDIForm) {
        marco->move(marco->x() - desplazamiento, marco->y());
        // With a shift of 100 and a client width of 1000, a window 850 wide needs 1050, so it is
        // narrowed to 800 and put at x 0. One that fits keeps its width and the shift just made.
        if (principal->ClientWidth() < marco->width() + 2 * desplazamiento) {
            // Narrowed to the client area with its form, whose size may be fixed: it stays fixed at the new width.
            const bool fijo = form->minimumWidth() == form->maximumWidth();
            // The minimum is lifted first, as it would otherwise stop the form from shrinking with
            // its window.
            form->setMinimumWidth(0);
            marco->setGeometry(0, marco->y(), principal->ClientWidth() - 2 * desplazamiento, marco->height());
            if (fijo)
                form->setFixedWidth(form->width());
        }
    } else if (form->Width() < principal->Width()) {
        form->SetLeft(form->Left() + desplazamiento);
    } else {
        form->SetWidth(principal->Width());
    }
    // The shift to the left can push a window out of view: from x 60 with a shift of 100 it would
    // stand at -40, so it is brought back to 0.
    if (marco->x() < 0)
        marco->move(0, marco->y());
    activar();
}

void MinimizarOtrosFormularios()
{
    TForm *principal = Application().MainForm();
    // Counting starts at the second to last child, so the last one keeps its state: with four
    // children, indexes 2, 1 and 0 are visited. With one child, or without a main form, the loop
    // does not run.
    for (int i = principal ? principal->MDIChildCount() - 2 : -1; i >= 0; --i)
        if (TForm *hijo = principal->MDIChildren(i); hijo->Name() != u"fGENECIAG")
            hijo->SetWindowState(TWindowState::wsMinimized);
}

// Compares without regard to case and returns the first match among the top-level items. A null
// menu and a caption not found both give -1, which callers must test before inserting.
int IndiceItemPorCaption(const TPopupMenu *Menu, const QString &Caption)
{
    if (!Menu)
        return -1;
    for (int i = 0; i < Menu->Count(); ++i)
        if (Menu->Items(i)->Caption().compare(Caption, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace qvn
