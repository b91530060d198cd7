#include "Dialogs.h"

#include "Application.h"

namespace qvn {

void ShowMessage(const QString &Msg)
{
    TForm *box = TForm::Create<TForm>(nullptr, QStringLiteral("MessageBox"));
    box->SetCaption(Application().Title());
    box->SetPosition(TPosition::poScreenCenter);
    TLabel *text = box->Add<TLabel>(box, QStringLiteral("Message"), {16, 16, -1, -1}, [&Msg](TLabel &l) {
        l.SetCaption(Msg);
        l.adjustSize();
    });
    box->SetClientSize(std::max(160, text->width() + 32), text->height() + 72);
    box->Add<TButton>(box, QStringLiteral("OK"), {(box->width() - 75) / 2, text->height() + 32, 75, 25},
                      [](TButton &b) {
                          b.SetCaption(QStringLiteral("Aceptar"));
                          b.SetModalResult(mrOk);
                          b.SetDefault(true);
                          b.SetCancel(true);
                      });
    try {
        box->ShowModal();
    } catch (...) {
        box->Free();
        throw;
    }
    box->Free();
}

} // namespace qvn
