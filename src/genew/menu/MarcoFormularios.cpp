/*
 * Gives forms a common keyboard, dataset and closing behaviour by installing standard handlers
 * wherever a form has none of its own. A key goes first to the key-down routine, which records it
 * in EstadoTeclado and dispatches shortcuts; the key-press routine then relies on that record to
 * recognise the keypad's decimal key. Actions are reached by name, either as methods of the form
 * or through the hook table, and a name that is not found does nothing. Access rights are applied
 * after the handlers and hooks, and decide whether the form stays editable, becomes read-only or
 * is released.
 */
#include "MarcoFormularios.h"

#include <Application.h>
#include <ApplicationRegistry.h>
#include <DataSet.h>
#include <Field.h>
#include <Mensajes.h>
#include <ModuloDatos.h>
#include <ParametrosAplicacion.h>
#include <QVNQuery.h>
#include <QVNTable.h>
#include <TDataModule.h>

namespace genew {

using namespace qvn;
using namespace qvn::vk;

TEstadoTeclado EstadoTeclado;
// While this is empty no field is known, and the keypad's decimal key produces a comma.
std::function<TField *(TControl *Control)> CampoDelControl;

namespace {

// The class is tested by name along the inheritance chain, so descendants count too; with no
// control the answer is false.
bool EsMemo(const TControl *Control)
{
    return Control &&
           (Control->InheritsFrom(QStringLiteral("TMemo")) || Control->InheritsFrom(QStringLiteral("TDBMemo")));
}

bool EsRejilla(const TControl *Control)
{
    return Control &&
           (Control->InheritsFrom(QStringLiteral("TQVNDBGrid")) || Control->InheritsFrom(QStringLiteral("TDBGrid")) ||
            Control->InheritsFrom(QStringLiteral("TStringGrid")));
}

// value() returns an empty function for an unregistered name and does not add an entry to the
// table.
void Gancho(const QString &Nombre, TForm *Form, TControl *Control)
{
    const TGanchoFormulario gancho = GanchosFormularios().value(Nombre);
    if (gancho)
        gancho(Form, Control);
}

// The form takes part in a shortcut by having a method of this name; a form without it ignores the
// key.
void Metodo(TForm *Form, const QString &Nombre, TComponent *Sender = nullptr)
{
    if (Form->HasMethod(Nombre))
        Form->InvokeMethod(Nombre, Sender);
}

// Moves the focus without clicking: pbAceptar is preferred, and pbGrabar is tried when the first
// is absent or is not a control.
void Enfocar(TForm *Form)
{
    for (const QString &nombre : {QStringLiteral("pbAceptar"), QStringLiteral("pbGrabar")})
        if (auto *control = dynamic_cast<TControl *>(Form->FindComponent(nombre))) {
            control->SetFocus();
            return;
        }
}

// The two button classes are tried separately, and a component of some other class is left alone.
void PulsarBoton(TForm *Form, const QString &Nombre)
{
    TComponent *componente = Form->FindComponent(Nombre);
    if (auto *boton = dynamic_cast<TButton *>(componente))
        boton->Click();
    else if (auto *rapido = dynamic_cast<TSpeedButton *>(componente))
        rapido->Click();
}

// Ctrl+F5 flips the check mark of the Agregar item, and the caption is then taken from the new
// state.
void AlternarAgregar(TForm *Form)
{
    auto *agregar = dynamic_cast<TMenuItem *>(Form->FindComponent(QStringLiteral("Agregar")));
    if (!agregar)
        return;
    agregar->SetChecked(!agregar->Checked());
    agregar->SetCaption(agregar->Checked() ? QStringLiteral("&Agregar con Duplicación") : QStringLiteral("&Agregar"));
}

// Just the first main menu among the form's components is searched; the return after its loop
// keeps later ones out.
void AtajoMenuPrincipal(TForm *Form, const QKeySequence &Atajo)
{
    for (int i = 0; i < Form->ComponentCount(); ++i)
        if (auto *menu = dynamic_cast<TMainMenu *>(Form->Components(i))) {
            for (int j = 0; j < menu->Count(); ++j)
                if (EjecutarShortCutMenu(menu->Items(j), Atajo))
                    return;
            return;
        }
}

// Keeps a running trace of typed keys in which anything that is not a plain key from 40 to 122
// becomes a "|" mark. Pressing A, Return, Return, B adds "A|B", because the repeated marks are
// merged.
void AnotarTecla(Word Key, TShiftState Shift)
{
    QString &buffer = EstadoTeclado.BufferFormKeyDown;
    // The trace is emptied once it passes 10000 characters, so it cannot grow for the whole run.
    if (buffer.size() > 10000)
        buffer.clear();
    buffer += (Shift != TShiftState() || Key < 40 || Key > 122) ? QChar(u'|') : QChar(Key);
    // One replace pass can leave a pair behind, as "||||" becomes "||", hence the loop.
    while (buffer.contains(QLatin1String("||")))
        buffer.replace(QLatin1String("||"), QLatin1String("|"));
    // The key is stored as pressed, before a later step can turn Return into Tab;
    // FormKeyPressStandard compares it with VK_DECIMAL.
    EstadoTeclado.UltimaTeclaPulsada = Key;
}

// Key is a reference because Return may be replaced by Tab for the caller; the other cases leave
// it as it came.
void TeclaSinModificadores(TForm *Sender, TControl *control, Word &Key)
{
    switch (Key) {
    case VK_RETURN:
        // A memo keeps its Return, since there it has to start a new line.
        if (EstadoTeclado.IntroComoTabulador && !EsMemo(control))
            Key = VK_TAB;
        break;
    case VK_F2:
        Gancho(QStringLiteral("BuscarDatosF2"), Sender, control);
        break;
    case VK_F3:
        Enfocar(Sender);
        break;
    case VK_F5:
        Metodo(Sender, QStringLiteral("AgregarClick"));
        break;
    case VK_F6:
        Metodo(Sender, QStringLiteral("Eliminar1Click"));
        break;
    case VK_F7:
        Gancho(QStringLiteral("ActivarDesactivarDictado"), Sender, control);
        break;
    case VK_F8:
        // Outside administrator mode F8 does nothing, even when the hook is registered.
        if (ParametrosAplicacion.ModoAdministradorActivado)
            Gancho(QStringLiteral("ControlesNoVisibles"), Sender, control);
        break;
    case VK_F10:
        AtajoMenuPrincipal(Sender, QKeySequence(Qt::Key_F10));
        break;
    case VK_F11:
        Metodo(Sender, QStringLiteral("Buscar1Click"));
        break;
    case VK_F12:
        Metodo(Sender, QStringLiteral("FiltrarRegistros1Click"));
        break;
    case VK_ESCAPE:
        Metodo(Sender, QStringLiteral("pbCancelarClick"));
        break;
    default:
        break;
    }
}

// Key is passed by value, so a Ctrl shortcut runs its action but leaves the key as it was for the
// caller.
void TeclaConControl(TForm *Sender, TControl *control, Word Key)
{
    // These keys do nothing but call a hook, so a new shortcut of that sort needs one row here.
    // F5, B and D act on the form's own components and are tested before the table, so a row for
    // one of them would never be reached.
    static const QHash<Word, QString> ganchos{
        {Word('L'), QStringLiteral("FuenteControl")},
        {Word('Z'), QStringLiteral("VisualizarCamposRegistro")},
        {VK_ADD, QStringLiteral("CamposUsuarioClick")},
        {Word('R'), QStringLiteral("VisualizarResponsabilidadDocumental")},
        {Word('G'), QStringLiteral("RedimensionarDBGrid")},
        {Word('H'), QStringLiteral("ColumnasPorDefecto")},
        {Word('I'), QStringLiteral("InicializaCampoControl")},
        {Word('S'), QStringLiteral("MultiseleccionDBGrid")},
        {Word('T'), QStringLiteral("TextoRapido")},
        {VK_RETURN, QStringLiteral("EditButtonClick")},
        {Word('M'), QStringLiteral("AccesoMensajeriaInterna")},
        {Word('P'), QStringLiteral("FormatosImpreso")},
        {Word('A'), QStringLiteral("VisualizarHistorialRegistroAccesos")},
        {Word('Q'), QStringLiteral("IrARegistroReferenciado")},
    };
    if (Key == VK_F5) {
        AlternarAgregar(Sender);
    } else if (Key == Word('B')) {
        PulsarBoton(Sender, QStringLiteral("pbBuscar_BusquedaEspecial"));
    } else if (Key == Word('D')) {
        // The menu item must exist as well as the method, and it is passed as the Sender; the
        // other shortcuts that call form methods pass null.
        if (TComponent *item = Sender->FindComponent(QStringLiteral("DocumentacionElectronica1")))
            Metodo(Sender, QStringLiteral("DocumentacionElectronica1Click"), item);
    } else if (ganchos.contains(Key)) {
        Gancho(ganchos.value(Key), Sender, control);
    }
}

} // namespace

// The table is a local static, so it exists from the first call on, even when another unit
// registers a hook during start-up. Callers receive the table itself and register by assigning to
// a name; assigning again replaces the earlier hook.
QHash<QString, TGanchoFormulario> &GanchosFormularios()
{
    static QHash<QString, TGanchoFormulario> ganchos;
    return ganchos;
}

bool EsCampoHora(const TField *Campo)
{
    if (!Campo)
        return false;
    // The name is compared in upper case, so a date-time field "HoraInicio" counts as a time while
    // "FechaAlta" does not.
    return Campo->DataType() == TFieldType::ftTime || (Campo->DataType() == TFieldType::ftDateTime &&
                                                       Campo->FieldName().toUpper().contains(QLatin1String("HORA")));
}

// Entry point for keys pressed on a form. The trace and the Escape flag are updated before the
// form is checked, so they work with a null Sender too. Shortcuts need exactly their modifiers:
// Ctrl+L runs a hook, but Ctrl+Shift+L matches no branch.
void FormKeyDownStandard(TForm *Sender, Word &Key, TShiftState Shift)
{
    AnotarTecla(Key, Shift);
    // Escape raises this flag with any modifiers, and it is not lowered again here.
    if (Key == VK_ESCAPE)
        EstadoTeclado.ListadoCancelado = true;
    if (!Sender)
        return;
    TControl *control = Sender->ActiveControl();
    if (Shift == TShiftState())
        TeclaSinModificadores(Sender, control, Key);
    else if (Shift == TShiftState(ssCtrl))
        TeclaConControl(Sender, control, Key);
    else if (Shift == TShiftState(ssShift) && Key == VK_F5)
        Gancho(QStringLiteral("DuplicarValorCampo"), Sender, control);
    else if (Shift == (ssCtrl | ssAlt) && Key == Word('C'))
        Gancho(QStringLiteral("CopiarRegistroAlBuffer"), Sender, control);
    else if (Shift == (ssCtrl | ssAlt) && Key == Word('V'))
        Gancho(QStringLiteral("PegarRegistroDelBuffer"), Sender, control);
}

// Rewrites the typed character through the Key reference. It expects FormKeyDownStandard to have
// run for the same key, because the character alone does not tell the keypad's decimal key from
// the ordinary period.
void FormKeyPressStandard(TForm *Sender, QChar &Key)
{
    TControl *control = Sender ? Sender->ActiveControl() : nullptr;
    if (Key == QLatin1Char('\r') && EstadoTeclado.IntroComoTabulador) {
        if (EsRejilla(control)) {
            // A grid receives a tab character in place of Return, while for other controls the
            // form moves the focus itself.
            Key = QLatin1Char('\t');
        } else if (!EsMemo(control)) {
            // Clearing the character swallows the Return. The focus change is queued so that it
            // happens after the current key event has been handled, and with Sender as its context
            // Qt drops the call if the form is destroyed first.
            Key = QChar();
            if (Sender)
                QMetaObject::invokeMethod(
                    Sender, [Sender] { Sender->SelectNext(); }, Qt::QueuedConnection);
        }
    }
    // Typing 12.5 with the keypad gives "12,5", or "12:5" in a time field, whereas the period of
    // the main keyboard stays a period.
    if (!EstadoTeclado.PuntoPorComaDesactivado && Key == QLatin1Char('.') &&
        EstadoTeclado.UltimaTeclaPulsada == VK_DECIMAL)
        Key = EsCampoHora(CampoDelControl ? CampoDelControl(control) : nullptr) ? QLatin1Char(':') : QLatin1Char(',');
}

bool EjecutarShortCutMenu(TMenuItem *Item, const QKeySequence &Atajo)
{
    if (!Item)
        return false;
    // An empty shortcut is ruled out first, otherwise an empty Atajo would match the first item
    // without one.
    if (!Item->ShortCut().isEmpty() && Item->ShortCut() == Atajo && Item->Enabled() && Item->Visible()) {
        Item->Click();
        return true;
    }
    // The children are searched even when this item is disabled or hidden; the test above covers
    // the item alone.
    for (int i = 0; i < Item->Count(); ++i)
        if (EjecutarShortCutMenu(Item->Items(i), Atajo))
            return true;
    return false;
}

void DataSetBeforePostStandard(TDataSet *DataSet)
{
    if (!DataSet)
        return;
    for (int i = 0; i < DataSet->FieldCount(); ++i) {
        TField *campo = DataSet->Fields(i);
        // The try block sits inside the loop so that one field's exception does not end the pass
        // over the others.
        try {
            if (!campo->IsNull())
                continue;
            switch (campo->DataType()) {
            case TFieldType::ftString:
            case TFieldType::ftMemo:
                campo->SetAsString(QString());
                break;
            case TFieldType::ftSmallint:
            case TFieldType::ftInteger:
                campo->SetAsInteger(0);
                break;
            case TFieldType::ftFloat:
                campo->SetAsFloat(0.0);
                break;
            case TFieldType::ftDateTime:
                campo->SetAsDateTime(TField::EmptyDate());
                break;
            // Types not listed above, such as ftTime, go to the post with their null.
            default:
                break;
            }
        } catch (const std::exception &) {
            // A field that cannot take its default keeps its null; the next one is handled.
        }
    }
}

// Every name is followed by ", ", the last one included: the names A and B appear as "(A, B, )".
QString TextoPreguntaCierre(const QString &Caption, const QStringList &Datasets)
{
    QString nombres;
    for (const QString &nombre : Datasets)
        nombres += nombre + QStringLiteral(", ");
    return QStringLiteral("Hay registros de ") + Caption + QStringLiteral(" (") + nombres + QStringLiteral(") ") +
           QStringLiteral(" cuya grabación no ha sido confirmada. ¿Desea cancelar la grabación?");
}

// Settles the pending datasets in two rounds of questions. Answering "SI" to the first cancels
// them all; any other answer tries to post them one by one and asks again for each that fails.
// CanClose is only ever set to false here, so without pending records, or once all are settled, it
// keeps the caller's value.
void FormCloseQueryStandard(TForm *Sender, bool &CanClose)
{
    if (!Sender)
        return;
    std::vector<TDataSet *> pendientes;
    QStringList nombres;
    for (int i = 0; i < Sender->ComponentCount(); ++i)
        if (auto *ds = dynamic_cast<TDataSet *>(Sender->Components(i))) {
            const TDataSetState estado = ds->State();
            // dsSetKey counts as pending too, so a search left half entered is also settled before
            // closing.
            if (estado == TDataSetState::dsEdit || estado == TDataSetState::dsInsert ||
                estado == TDataSetState::dsSetKey) {
                pendientes.push_back(ds);
                nombres.append(ds->Name());
            }
        }
    if (pendientes.empty())
        return;
    QString respuesta;
    MensajeConfirmacion(TextoPreguntaCierre(Sender->Caption(), nombres), QStringLiteral("NO"), respuesta);
    for (TDataSet *ds : pendientes) {
        if (respuesta == u"SI") {
            ds->Cancel();
            continue;
        }
        // A record that cannot be saved is never dropped without the user's word.
        QString motivo;
        // An empty first field is taken as a failure without trying to post, and its name becomes
        // the reason shown to the user.
        if (ds->FieldCount() > 0 && ds->Fields(0)->AsString().isEmpty()) {
            motivo = QStringLiteral("el campo ") + ds->Fields(0)->FieldName() + QStringLiteral(" está vacío");
        } else {
            try {
                ds->Post();
                continue;
            } catch (...) {
                // The text of the exception is kept as the reason, so a failed post leads to the
                // second question and does not leave the handler as an error.
                motivo = TApplication::ExceptionMessage(std::current_exception());
            }
        }
        QString cancelar;
        MensajeConfirmacion(QStringLiteral("¡No ha sido posible grabar el registro de ") + ds->Name() +
                                QStringLiteral("!. Motivo: ") + motivo +
                                QStringLiteral(". ¿Desea cancelar la grabación?"),
                            QStringLiteral("NO"), cancelar);
        if (cancelar != u"SI") {
            // Stopping here leaves the remaining datasets pending, but those already posted or
            // cancelled in this loop are not restored.
            CanClose = false;
            return;
        }
        ds->Cancel();
    }
}

// The right is looked up by the form's caption, not its name, so changing a caption also changes
// which program is checked. With no data module or no form the answer is full access.
QString TipoAccesoForm(TForm *Form)
{
    if (!ModuloDatos || !Form)
        return AccesoTotal;
    return ModuloDatos->TipoAccesoPrograma(SesionAplicacion.CodigoUsuario, Form->Caption(),
                                           QStringLiteral("Silenciosa"));
}

void ConfigurarForm(TForm *Form)
{
    if (!Form)
        return;
    // With key preview on, the form sees keys before the focused control does, which the shared
    // shortcuts depend on.
    Form->SetKeyPreview(true);
    // A handler the form already has is kept and replaces the standard one entirely; to have both,
    // it must call the standard routine itself. The same holds for the key-press, close-query and
    // before-post handlers below.
    if (!Form->OnKeyDown())
        Form->SetOnKeyDown([Form](TComponent *, Word &Key, TShiftState Shift) { FormKeyDownStandard(Form, Key, Shift); });
    if (!Form->OnKeyPress())
        Form->SetOnKeyPress([Form](TComponent *, QChar &Key) { FormKeyPressStandard(Form, Key); });
    if (!Form->OnCloseQuery())
        Form->SetOnCloseQuery([Form](TComponent *, bool &CanClose) { FormCloseQueryStandard(Form, CanClose); });
    for (int i = 0; i < Form->ComponentCount(); ++i)
        if (auto *ds = dynamic_cast<TDataSet *>(Form->Components(i)); ds && !ds->BeforePost())
            ds->SetBeforePost([](TDataSet *DataSet) { DataSetBeforePostStandard(DataSet); });
    // These hooks run before the access check, so they are called even for a form that is about to
    // be released.
    Gancho(QStringLiteral("AsignarPlantillasControles"), Form, nullptr);
    Gancho(QStringLiteral("ConfigurarMenuContextual"), Form, nullptr);
    Gancho(QStringLiteral("ConfigurarAspecto"), Form, nullptr);
    const QString acceso = TipoAccesoForm(Form);
    // Tables and queries are separate classes and each needs its own cast; other datasets keep
    // their setting. Any access value other than the two tested here leaves the form as it is.
    if (acceso == AccesoSoloLectura) {
        TCursorGuard reloj;
        for (int i = 0; i < Form->ComponentCount(); ++i) {
            if (auto *tabla = dynamic_cast<TQVNTable *>(Form->Components(i)))
                tabla->SetReadOnly(true);
            else if (auto *consulta = dynamic_cast<TQVNQuery *>(Form->Components(i)))
                consulta->SetReadOnly(true);
        }
    } else if (acceso == AccesoNinguno) {
        // AbrirTablasForm goes on walking the form's components after this routine returns, so the
        // form has to outlive the call.
        Form->Release();
    }
}

bool AbrirTablasForm(TForm *Form)
{
    ConfigurarForm(Form);
    bool ok = true;
    for (int i = 0; ModuloDatos && i < Form->ComponentCount(); ++i)
        if (auto *tabla = dynamic_cast<TQVNTable *>(Form->Components(i)); tabla && !tabla->TableName().isEmpty())
            ok = ModuloDatos->AbrirEIniciarTablaOK(tabla) && ok;
    return ok;
}

namespace {

// Forms whose name does not start with "fGE" belong to the company; of the rest, just those whose
// name contains an entry of the list do. So "fGENEPARA" and "fGENEPARA_1" count, while "fGENEPAIS"
// does not. The main form is never included, which keeps it alive through a company change.
bool EsFormEmpresa(const TForm *Form)
{
    static const QStringList generalesDeEmpresa{QStringLiteral("fGENEPARA"), QStringLiteral("fGENECSQL"),
                                                QStringLiteral("fGENEGANA"), QStringLiteral("fGENECUSR"),
                                                QStringLiteral("fGENEUSQL"), QStringLiteral("fGENECINF"),
                                                QStringLiteral("fGENEMTEX"), QStringLiteral("fGENEUINF")};
    if (Form == Application().MainForm())
        return false;
    if (!Form->Name().startsWith(QLatin1String("fGE")))
        return true;
    for (const QString &nombre : generalesDeEmpresa)
        if (Form->Name().contains(nombre))
            return true;
    return false;
}

} // namespace

// Works in two passes so that a refusal in the first leaves all forms and data modules in place.
// Asking is not without effect, though: a form's close query may already have posted or cancelled
// its records when a later form refuses.
bool CierraFormsAplicacion()
{
    TApplicationRegistry &aplicacion = TApplicationRegistry::Instance();
    // Every company-bound form is asked first: one that stays open keeps the company.
    for (TComponent *componente : aplicacion.ComponentsLastToFirst())
        if (auto *form = dynamic_cast<TForm *>(componente); form && EsFormEmpresa(form) && !form->CloseQuery())
            return false;
    // The list is fetched again because the close queries may have changed what is registered.
    // Data modules are deleted without being asked.
    for (TComponent *componente : aplicacion.ComponentsLastToFirst()) {
        if (auto *modulo = dynamic_cast<TDataModule *>(componente)) {
            try {
                delete modulo;
            } catch (...) {
            }
        } else if (auto *form = dynamic_cast<TForm *>(componente); form && EsFormEmpresa(form)) {
            form->Free();
        }
    }
    return true;
}

// Writes one "Close" entry for each registered form whose name does not start with "fGE", plus
// fGENEGANA. The argument is not read, and without a data module nothing is recorded.
void FormCloseMenu(TForm *)
{
    if (!ModuloDatos)
        return;
    for (TComponent *componente : TApplicationRegistry::Instance().ComponentsLastToFirst())
        if (auto *form = dynamic_cast<TForm *>(componente);
            form && (!form->Name().startsWith(QLatin1String("fGE")) || form->Name() == u"fGENEGANA"))
            ModuloDatos->RegistrarAccesoAPrograma(form->Name(), form->Caption(), QStringLiteral("Close"));
}

} // namespace genew
