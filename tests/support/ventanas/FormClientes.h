// A program form for the main window's tests: the customers' master as an
// MDI child that configures itself like every business form (ConfigurarForm
// on creation, its table Table1), frees itself on closing and counts its own
// activation handler running.
#pragma once

#include <genew/db/QVNTable.h>
#include <genew/forms/MarcoFormularios.h>
#include <platform/ui/TForm.h>

namespace qvn::test {

class TfFACTCLIE : public qvn::TForm
{
    QVN_PUBLISHED
public:
    explicit TfFACTCLIE(qvn::TComponent *AOwner) : TForm(AOwner, QStringLiteral("fFACTCLIE"))
    {
        SetFormStyle(qvn::TFormStyle::fsMDIChild);
        SetCaption(QStringLiteral("Maestro de &Clientes"));
        Table1 = Add<qvn::TQVNTable>(QStringLiteral("Table1"));
        SetOnCreate([this](qvn::TComponent *) { qvn::ConfigurarForm(this); });
        SetOnActivate([this](qvn::TComponent *Sender) { FormActivate(Sender); });
        SetOnClose([](qvn::TComponent *, qvn::TCloseAction &Action) { Action = qvn::TCloseAction::caFree; });
    }
    void FormActivate(qvn::TComponent *) { ++Activaciones; }

    qvn::TQVNTable *Table1;
    static inline int Activaciones = 0;
};

inline const qvn::TMetaClass &TfFACTCLIE::StaticMetaClass()
{
    static const qvn::TMetaClass meta = qvn::TMetaClass(QStringLiteral("TfFACTCLIE"), &TForm::StaticMetaClass())
                                            .Method(QStringLiteral("FormActivate"), &TfFACTCLIE::FormActivate);
    return meta;
}

} // namespace qvn::test
