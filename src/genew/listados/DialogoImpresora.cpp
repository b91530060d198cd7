/*
 * Asks for printer, copies, pages and orientation in a modal form built wholly in code.
 * MostrarDialogoImpresora loads the caller's settings into the controls, shows the form and copies
 * the values back only when it ends with mrOk. That result comes from pbAceptarClick, which first
 * checks the page range, while the cancel button carries its own result. A page value of 0 in the
 * settings means no limit, and the number boxes start at 1, so the two cannot be confused.
 */
#include <genew/listados/DialogoImpresora.h>

#include <genew/data/Mensajes.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <platform/report/PrintSystem.h>

#include <memory>

namespace qvn {

namespace {

constexpr int kMaxPagina = 99999;

} // namespace

const TMetaClass &TfGENEDIMP::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfGENEDIMP"), &TForm::StaticMetaClass())
                                       .Method(QStringLiteral("pbAceptarClick"), &TfGENEDIMP::pbAceptarClick);
    return meta;
}

TfGENEDIMP::TfGENEDIMP(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fGENEDIMP"))
{
    SetCaption(QStringLiteral("Imprimir"));
    SetClientSize(420, 262);
    SetKeyPreview(true);
    SetPosition(TPosition::poScreenCenter);
    const auto etiqueta = [this](QWidget *Padre, const QString &Nombre, const QString &Texto, TBounds Limites) {
        Add<TLabel>(Padre, Nombre, Limites, [&](TLabel &l) { l.SetCaption(Texto); });
    };
    // Shared by the page and copy boxes. The minimum of 1 keeps out 0, which the settings reserve
    // for all pages.
    const auto numero = [this](QWidget *Padre, const QString &Nombre, TBounds Limites, int Maximo) {
        return Add<TSpinEdit>(Padre, Nombre, Limites, [&](TSpinEdit &s) {
            s.SetMinValue(1);
            s.SetMaxValue(Maximo);
        });
    };

    auto *grupoImpresora = Add<TGroupBox>(this, QStringLiteral("GroupBoxImpresora"), {8, 4, 404, 52},
                                          [](TGroupBox &g) { g.SetCaption(QStringLiteral("Impresora")); });
    etiqueta(grupoImpresora, QStringLiteral("LabelImpresora"), QStringLiteral("Nombre:"), {10, 22, 60, 17});
    EditImpresora = Add<TComboBox>(grupoImpresora, QStringLiteral("EditImpresora"), {74, 19, 320, 23},
                                   [](TComboBox &c) { c.SetStyle(TComboBoxStyle::csDropDownList); });

    auto *grupoPaginas = Add<TGroupBox>(this, QStringLiteral("GroupBoxPaginas"), {8, 62, 230, 84},
                                        [](TGroupBox &g) { g.SetCaption(QStringLiteral("Intervalo de páginas")); });
    rbTodas = Add<TRadioButton>(grupoPaginas, QStringLiteral("rbTodas"), {10, 22, 200, 19}, [](TRadioButton &r) {
        r.SetCaption(QStringLiteral("&Todas"));
        r.SetChecked(true);
    });
    rbPaginas = Add<TRadioButton>(grupoPaginas, QStringLiteral("rbPaginas"), {10, 50, 76, 19},
                                  [](TRadioButton &r) { r.SetCaption(QStringLiteral("&Páginas")); });
    EditDesde = numero(grupoPaginas, QStringLiteral("EditDesde"), {88, 48, 60, 23}, kMaxPagina);
    etiqueta(grupoPaginas, QStringLiteral("LabelHasta"), QStringLiteral("a"), {152, 51, 12, 17});
    EditHasta = numero(grupoPaginas, QStringLiteral("EditHasta"), {164, 48, 60, 23}, kMaxPagina);
    // Typing a page chooses the range.
    for (TSpinEdit *pagina : {EditDesde, EditHasta})
        pagina->SetOnChange([this](TComponent *) { rbPaginas->SetChecked(true); });

    auto *grupoCopias = Add<TGroupBox>(this, QStringLiteral("GroupBoxCopias"), {246, 62, 166, 84},
                                       [](TGroupBox &g) { g.SetCaption(QStringLiteral("Copias")); });
    etiqueta(grupoCopias, QStringLiteral("LabelCopias"), QStringLiteral("Número de copias:"), {10, 22, 146, 17});
    EditCopias = numero(grupoCopias, QStringLiteral("EditCopias"), {10, 46, 70, 23}, 999);

    rgOrientacion = Add<TRadioGroup>(this, QStringLiteral("rgOrientacion"), {8, 150, 404, 72}, [](TRadioGroup &g) {
        g.SetCaption(QStringLiteral("Orientación"));
        g.SetItems({QStringLiteral("Vertical"), QStringLiteral("Horizontal")});
        g.SetItemIndex(0);
    });

    // It carries no modal result, unlike the cancel button: giving it one would let the form close
    // without the range check in pbAceptarClick.
    pbAceptar = Add<TButton>(this, QStringLiteral("pbAceptar"), {256, 230, 75, 25}, [this](TButton &b) {
        b.SetCaption(QStringLiteral("&Aceptar"));
        b.SetDefault(true);
        b.SetOnClick([this](TComponent *Sender) { pbAceptarClick(Sender); });
    });
    pbCancelar = Add<TButton>(this, QStringLiteral("pbCancelar"), {337, 230, 75, 25}, [](TButton &b) {
        b.SetCaption(QStringLiteral("&Cancelar"));
        b.SetModalResult(mrCancel);
        b.SetCancel(true);
    });
    // Appearance and translation are applied from the create event, so the form handed to the
    // services already has its controls.
    SetOnCreate([this](TComponent *) {
        IServiciosFormularios &servicios = ServiciosFormularios();
        servicios.ConfigurarAspecto(*this);
        servicios.SetInternacionalizacion(*this);
    });
}

void TfGENEDIMP::pbAceptarClick(TComponent *)
{
    // The boxes count only when a range is chosen, so values left in them do not hinder printing
    // all pages. From 5 to 3 is refused, from 4 to 4 is a single page. Returning without a modal
    // result keeps the dialog open for correction.
    if (rbPaginas->Checked() && EditDesde->Value() > EditHasta->Value()) {
        MensajeAviso(QStringLiteral("¡La página inicial no puede ser mayor que la final!"));
        EditDesde->SetFocus();
        return;
    }
    SetModalResult(mrOk);
}

bool MostrarDialogoImpresora(TQRPrinterSettings &Ajustes, TPrinterOrientation *Orientacion)
{
    QStringList impresoras;
    // A printer already in the settings goes before the machine's default, so a caller that keeps
    // its settings gets its last choice proposed again.
    QString propuesta = Ajustes.PrinterName.isEmpty() ? PrintSystem().DefaultPrinter() : Ajustes.PrinterName;
    for (const TPrinterInfo &impresora : PrintSystem().Printers())
        impresoras << impresora.Name;
    // Tested before the form is made: the settings stay as they were, and the caller gets the same
    // false as for a cancelled dialog.
    if (impresoras.isEmpty()) {
        MensajeAviso(QStringLiteral("No hay ninguna impresora instalada"));
        return false;
    }
    // Created without an owner, so the pointer is what frees the form, on every return. The
    // controls must be read before it goes out of scope.
    std::unique_ptr<TfGENEDIMP> form(TForm::Create<TfGENEDIMP>(nullptr));
    form->EditImpresora->SetItems(impresoras);
    // indexOf gives -1 for a printer no longer installed, which max turns into 0, the first of the
    // list. The list is not empty here.
    form->EditImpresora->SetItemIndex(std::max<int>(0, impresoras.indexOf(propuesta)));
    // Unset copies (0) show as 1.
    form->EditCopias->SetValue(std::max(1, Ajustes.Copies));
    // One limit is enough to count as a range, the other being filled in: 0 and 5 show as 1 to 5,
    // 3 and 0 as 3 to 99999.
    if (Ajustes.FirstPage > 0 || Ajustes.LastPage > 0) {
        form->EditDesde->SetValue(std::max(1, Ajustes.FirstPage));
        form->EditHasta->SetValue(Ajustes.LastPage > 0 ? Ajustes.LastPage : kMaxPagina);
    } else
        form->rbTodas->SetChecked(true);
    // A null pointer means the caller fixes the orientation: the group is disabled and stays at
    // "Vertical", and nothing is written back at the end.
    form->rgOrientacion->SetEnabled(Orientacion != nullptr);
    if (Orientacion)
        form->rgOrientacion->SetItemIndex(*Orientacion == TPrinterOrientation::poLandscape ? 1 : 0);
    // Up to here the caller's settings have only been read, so cancelling leaves them untouched.
    if (form->ShowModal() != mrOk)
        return false;
    Ajustes.PrinterName = form->EditImpresora->Text();
    Ajustes.Copies = form->EditCopias->Value();
    const bool intervalo = form->rbPaginas->Checked();
    // Writing 0 for both discards whatever the boxes hold, and the next call with these settings
    // takes the all pages branch again.
    Ajustes.FirstPage = intervalo ? form->EditDesde->Value() : 0;
    Ajustes.LastPage = intervalo ? form->EditHasta->Value() : 0;
    if (Orientacion)
        *Orientacion =
            form->rgOrientacion->ItemIndex() == 1 ? TPrinterOrientation::poLandscape : TPrinterOrientation::poPortrait;
    return true;
}

} // namespace qvn
