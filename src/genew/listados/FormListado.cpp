/*
 * Gives listing forms their common frame: an MDI child with a button panel, a status bar and a
 * guard for the run in progress. CrearPanelControl must be called before any status text is shown,
 * as it creates StatusBar1. A run is bracketed by a TListadoEnCurso object, which raises
 * FListando; FormClose reads that flag and refuses to close until the object is destroyed.
 */
#include "FormListado.h"

#include <genew/dialogs/ServiciosFormularios.h>
#include <platform/ui/StdCtrls.h>

#include <QApplication>

namespace qvn {

const TMetaClass &TFormListado::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TFormListado"), &TForm::StaticMetaClass())
            .Method(QStringLiteral("pbSalirClick"), &TFormListado::pbSalirClick)
            .Method(QStringLiteral("pbCancelarClick"), &TFormListado::pbCancelarClick)
            .Method(QStringLiteral("FormActivate"), &TFormListado::FormActivate)
            .Property(QStringLiteral("ImpresoraIncondicional"), &TFormListado::ImpresoraIncondicional,
                      &TFormListado::SetImpresoraIncondicional)
            .Property(QStringLiteral("Listando"), &TFormListado::Listando);
    return meta;
}

TFormListado::TFormListado(TComponent *AOwner, const QString &Nombre) : TForm(AOwner, Nombre)
{
    // The form sees keys before the focused control does, which the two standard key handlers
    // below depend on.
    SetKeyPreview(true);
    SetFormStyle(TFormStyle::fsMDIChild);
    SetOnClose([this](TComponent *Sender, TCloseAction &Action) { FormClose(Sender, Action); });
    SetOnActivate([this](TComponent *Sender) { FormActivate(Sender); });
    SetOnKeyDown([this](TComponent *Sender, Word &Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); });
    SetOnKeyPress([this](TComponent *Sender, QChar &Key) { FormKeyPress(Sender, Key); });
}

TButton *TFormListado::CrearPanelControl(const QString &NombreBoton, const QString &Texto, int Izquierda,
                                         const TNotifyEvent &Click)
{
    StatusBar1 = Add<TStatusBar>(this, QStringLiteral("StatusBar1"), TAlign::alBottom);
    auto *panelControl =
        Add<TPanel>(this, QStringLiteral("PanelControl"), TAlign::alBottom, [](TPanel &p) { p.SetHeight(37); });
    auto *accion = Add<TButton>(panelControl, NombreBoton, {Izquierda, 6, 80, 25}, [&](TButton &b) {
        b.SetCaption(Texto);
        b.SetOnClick(Click);
    });
    // Placed 88 to the right, the 80 of the first button plus a gap of 8: with Izquierda at 100 it
    // starts at 188.
    pbSalir = Add<TButton>(panelControl, QStringLiteral("pbSalir"), {Izquierda + 88, 6, 80, 25}, [this](TButton &b) {
        b.SetCaption(QStringLiteral("&Salir"));
        b.SetOnClick([this](TComponent *Sender) { pbSalirClick(Sender); });
    });
    return accion;
}

void TFormListado::MostrarEstadoListado(const QString &Texto)
{
    StatusBar1->SetSimpleText(Texto);
    // Painted at once, because a listing that keeps the thread busy would hold back an ordinary
    // update until it ended.
    StatusBar1->repaint();
}

TFormListado::TListadoEnCurso::TListadoEnCurso(TFormListado &Form, const QString &Estado) : Form(Form)
{
    Form.FListando = true;
    Form.MostrarEstadoListado(Estado);
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

// Runs on any way out of the scope, exceptions included, so the form cannot stay locked. Qt stacks
// override cursors, hence exactly one restore for the one set in the constructor.
TFormListado::TListadoEnCurso::~TListadoEnCurso()
{
    QApplication::restoreOverrideCursor();
    Form.MostrarEstadoListado({});
    Form.FListando = false;
}

void TFormListado::pbSalirClick(TComponent *)
{
    // Goes through FormClose, so it has no effect while a listing runs.
    Close();
}

void TFormListado::pbCancelarClick(TComponent *)
{
    // Esc closes a listing as it closes the other windows; during a run it
    // only cancels the run, which the form cannot be closed in the middle of.
    Close();
}

void TFormListado::FormClose(TComponent *, TCloseAction &Action)
{
    if (FListando) {
        Action = TCloseAction::caNone;
        return;
    }
    Action = TCloseAction::caFree;
    // Reached only when the close goes ahead; a refused close returns earlier and does not trigger
    // it.
    AlCerrar();
}

void TFormListado::FormKeyDown(TComponent *, Word &Key, TShiftState Shift)
{
    ServiciosFormularios().FormKeyDownStandard(*this, Key, Shift);
}

void TFormListado::FormKeyPress(TComponent *, QChar &Key)
{
    ServiciosFormularios().FormKeyPressStandard(*this, Key);
}

void TFormListado::FormActivate(TComponent *)
{
    update();
}

} // namespace qvn
