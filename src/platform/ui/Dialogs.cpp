/*
 * Builds a modal message box on the fly from a form, a wrapping label and one button, runs it
 * until dismissed and then frees it. The label is measured first, because the box and the button
 * are sized and placed from it.
 */
#include "Dialogs.h"

#include "Application.h"

#include <platform/rtl/ScopeGuard.h>

namespace qvn {

void ShowMessage(const QString &Msg)
{
    TForm *box = TForm::Create<TForm>(nullptr, QStringLiteral("MessageBox"));
    box->SetCaption(Application().Title());
    box->SetPosition(TPosition::poScreenCenter);
    TLabel *text = box->Add<TLabel>(box, QStringLiteral("Message"), {16, 16, -1, -1}, [&Msg](TLabel &l) {
        l.SetCaption(Msg);
        l.adjustSize();
        // A long text (a path, a system's reason) wraps instead of widening the box past the screen.
        constexpr int AnchoMaximo = 480;
        if (l.width() > AnchoMaximo) {
            l.SetWordWrap(true);
            l.resize(AnchoMaximo, l.heightForWidth(AnchoMaximo));
        }
    });
    // A text 100 wide gives 132, raised to 160; one wrapped at 480 gives 512. The button is
    // centred on the resulting width, so this comes first.
    box->SetClientSize(std::max(160, text->width() + 32), text->height() + 72);
    box->Add<TButton>(box, QStringLiteral("OK"), {(box->width() - 75) / 2, text->height() + 32, 75, 25},
                      [](TButton &b) {
                          b.SetCaption(QStringLiteral("Aceptar"));
                          b.SetModalResult(mrOk);
                          b.SetDefault(true);
                          b.SetCancel(true);
                      });
    // Frees the box also when ShowModal leaves by an exception.
    const auto liberar = OnScopeExit([box] { box->Free(); });
    box->ShowModal();
}

} // namespace qvn
