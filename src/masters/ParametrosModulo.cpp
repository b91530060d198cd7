/*
 * Runs a window that edits the one row of a parameter table. The constructor builds the table, its
 * data source, the buttons and an empty page control, and a derived class then adds its pages and
 * bound lists. FormCreate opens the table, makes sure the row exists and calls RegistroPreparado
 * before it picks the page to show. Saving posts the pending edit and cancelling drops it, and
 * FormClose then refreshes the module's own copy.
 */
#include "ParametrosModulo.h"

#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNTable.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/forms/ConfiguracionFormularios.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/servicios/ProgramasYPestanas.h>
#include <genew/servicios/ServiciosSoporte.h>
#include <platform/data/DatabaseError.h>
#include <platform/ui/Application.h>
#include <platform/ui/DBCtrls.h>

namespace qvn {

namespace {

// Pixels, shared by Sitio, Etiqueta and the window's width. Two columns take 2 * (250 + 250) + 40
// = 1040, and the second column's controls end at 1024, so a wider label or control widens the
// window with it.
constexpr int kAltoFila = 26;
constexpr int kAnchoEtiqueta = 250;
constexpr int kAnchoControl = 250;

} // namespace

// An existing row is left untouched, whatever it holds; the defaults go only into an empty table.
bool CrearRegistroParametros(TDataSet *Tabla, const TDefectosParametros &Defectos)
{
    if (!TModuloDatos::EsTablaVacia(Tabla))
        return false;
    Tabla->Append();
    Tabla->FieldByName(QStringLiteral("IdRegistro"))->SetAsInteger(1);
    for (const auto &[campo, valor] : Defectos)
        Tabla->FieldByName(campo)->SetValue(valor);
    try {
        Tabla->Post();
    } catch (const std::exception &error) {
        // The unsaved row is dropped before the cause is looked at, so neither the rethrow nor the
        // refresh leaves the table in the middle of an insertion.
        Tabla->Cancel();
        if (ClaveViolada(error) == TClaveViolada::Ninguna)
            throw;
        // Another workstation opened the window first: its row is the row.
        TModuloDatos::RefrescarTabla(Tabla);
        return false;
    }
    return true;
}

const TMetaClass &TFormParametros::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TFormParametros"), &TForm::StaticMetaClass())
            .Method(QStringLiteral("FormCreate"), &TFormParametros::FormCreate)
            .Method(QStringLiteral("pbGrabarClick"), &TFormParametros::pbGrabarClick)
            .Method(QStringLiteral("pbCancelarClick"), &TFormParametros::pbCancelarClick)
            .Method(QStringLiteral("BuscarDatosDBEdit"), &TFormParametros::BuscarDatosDBEdit);
    return meta;
}

// The derived constructor must add its pages itself, after this one has run, since PageControl1
// starts out empty.
TFormParametros::TFormParametros(TComponent *AOwner, const QString &Nombre, const QString &Caption,
                                 const QString &Tabla, TDefectosParametros Defectos)
    : TForm(AOwner, Nombre), defectos_(std::move(Defectos))
{
    SetCaption(Caption);
    SetClientSize(2 * (kAnchoEtiqueta + kAnchoControl) + 40, 360);
    SetKeyPreview(true);
    SetBorderStyle(TFormBorderStyle::bsSingle);

    Table1 = Add<TQVNTable>(QStringLiteral("Table1"), [&Tabla](TQVNTable &t) {
        t.SetDatabaseName(AliasDatabase);
        t.SetTableName(Tabla);
    });
    // Table1 has to exist by now, because the source is tied to it as it is created.
    DataSource1 =
        Add<TQVNDataSource>(QStringLiteral("DataSource1"), [this](TQVNDataSource &d) { d.SetDataSet(Table1); });

    PanelControl =
        Add<TPanel>(this, QStringLiteral("PanelControl"), TAlign::alBottom, [](TPanel &p) { p.SetHeight(41); });
    // With a client width of 1040 the buttons start at 868 and 952, which leaves 4 pixels between
    // them and 8 at the right edge.
    const int derecha = ClientWidth();
    pbGrabar = Add<TButton>(PanelControl, QStringLiteral("pbGrabar"), {derecha - 172, 8, 80, 25}, [this](TButton &b) {
        b.SetCaption(QStringLiteral("&Grabar"));
        b.SetHint(QStringLiteral("Grabar los datos en el registro"));
        b.SetOnClick([this](TComponent *Sender) { pbGrabarClick(Sender); });
    });
    pbCancelar =
        Add<TButton>(PanelControl, QStringLiteral("pbCancelar"), {derecha - 88, 8, 80, 25}, [this](TButton &b) {
            b.SetCaption(QStringLiteral("&Cancelar"));
            b.SetHint(QStringLiteral("Abandonar sin grabar los datos en el registro"));
            b.SetCancel(true);
            b.SetOnClick([this](TComponent *Sender) { pbCancelarClick(Sender); });
        });
    PageControl1 = Add<TPageControl>(this, QStringLiteral("PageControl1"), TAlign::alClient);

    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
    SetOnClose([this](TComponent *Sender, TCloseAction &Action) { FormClose(Sender, Action); });
    SetOnKeyDown([this](TComponent *Sender, Word &Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); });
    SetOnKeyPress([this](TComponent *Sender, QChar &Key) { FormKeyPress(Sender, Key); });
}

TTabSheet *TFormParametros::NuevaPagina(const QString &Nombre, const QString &Caption)
{
    return Add<TTabSheet>(PageControl1, Nombre, TAlign::alClient, [&](TTabSheet &t) { t.SetCaption(Caption); });
}

// Compares the visible caption, not the component's name, and gives the first match or nullptr.
// Changing the caption General in a derived window would therefore leave FormCreate without its
// page.
TTabSheet *TFormParametros::Pagina(const QString &Caption) const
{
    for (int i = 0; i < PageControl1->PageCount(); ++i)
        if (PageControl1->Pages(i)->Caption() == Caption)
            return PageControl1->Pages(i);
    return nullptr;
}

// The place of a control, its label going to the left of it. Column 1, row 2 gives left 8 + 516 +
// 250 = 774 and top 10 + 52 = 62; both indexes start at 0.
TBounds TFormParametros::Sitio(int Columna, int Fila)
{
    return {8 + Columna * (kAnchoEtiqueta + kAnchoControl + 16) + kAnchoEtiqueta, 10 + Fila * kAltoFila, kAnchoControl,
            21};
}

// The label starts 250 pixels left of the control and stops 6 short of it.
TLabel *TFormParametros::Etiqueta(TTabSheet *Pagina, const QString &Campo, const QString &Titulo, int Columna, int Fila)
{
    const TBounds control = Sitio(Columna, Fila);
    return Add<TLabel>(Pagina, QStringLiteral("Label") + Campo,
                       {control.Left - kAnchoEtiqueta, control.Top + 3, kAnchoEtiqueta - 6, 16}, [&](TLabel &l) {
                           l.SetCaption(Titulo);
                           l.SetHint(Titulo);
                       });
}

// Campo serves both as the bound field and as the end of the component names (Label and Edit
// before it), so a field can appear only once in a window if the names are to stay distinct.
// Without SoloValores the combo box keeps its default style.
TDBComboBox *TFormParametros::Lista(TTabSheet *Pagina, const QString &Campo, const QString &Titulo, int Columna,
                                    int Fila, const QStringList &Valores, bool SoloValores)
{
    Etiqueta(Pagina, Campo, Titulo, Columna, Fila);
    return Add<TDBComboBox>(Pagina, QStringLiteral("Edit") + Campo, Sitio(Columna, Fila), [&](TDBComboBox &l) {
        l.SetDataSource(DataSource1);
        l.SetDataField(Campo);
        l.SetItems(Valores);
        if (SoloValores)
            l.SetStyle(TComboBoxStyle::csDropDownList);
    });
}

// These are the states with something pending, the ones in which saving has to post and cancelling
// has to cancel.
bool TFormParametros::Editando() const
{
    const TDataSetState estado = Table1->State();
    return estado == TDataSetState::dsEdit || estado == TDataSetState::dsInsert || estado == TDataSetState::dsSetKey;
}

void TFormParametros::FormCreate(TComponent *)
{
    // Without an open table no row is created and RegistroPreparado is not called, so overrides
    // may count on the table being open.
    if (!AbrirTablasForm(this) || !Table1->Active())
        return;
    CrearRegistroParametros(Table1, defectos_);
    // Comes after the row is ensured because overrides read its fields, as the order parameters do
    // to show their settings.
    RegistroPreparado();
    SetActiveTab(PageControl1, Pagina(QStringLiteral("General")));
    SetActiveControl(pbGrabar);
}

// A row that cannot be posted stays as typed, the window open, the failure
// reported as every unexpected one is.
void TFormParametros::pbGrabarClick(TComponent *)
{
    // Done before the state is tested, so that a value written on losing the focus is part of what
    // gets posted.
    if (QWidget *activo = focusWidget())
        activo->clearFocus(); // the focused control writes what was typed
    // With nothing pending the post is skipped and the window goes straight on to its closing
    // step.
    if (Editando() && !Application().Intentar(this, [this] { Table1->Post(); }))
        return;
    ParametrosFormClose(this);
}

void TFormParametros::pbCancelarClick(TComponent *)
{
    if (Editando())
        Table1->Cancel();
    Close();
}

void TFormParametros::FormClose(TComponent *, TCloseAction &Action)
{
    // Runs on every close, after a cancel too. A module that is not running, or whose copy is
    // closed, has nothing to refresh.
    if (TDataSet *modulo = TablaModulo(); modulo && modulo->Active())
        TModuloDatos::RefrescarTabla(modulo);
    // The form is destroyed after closing, so no pointer to it may be used from then on.
    Action = TCloseAction::caFree;
}

void TFormParametros::FormKeyDown(TComponent *, Word &Key, TShiftState Shift)
{
    ServiciosFormularios().FormKeyDownStandard(*this, Key, Shift);
}

void TFormParametros::FormKeyPress(TComponent *, QChar &Key)
{
    ServiciosFormularios().FormKeyPressStandard(*this, Key);
}

} // namespace qvn
