// Scripted modality for tests: while a TModalScript lives, no modal form
// waits for a person. Each ShowModal shows the form (OnShow, OnActivate run),
// hands it to the next scripted answer, which acts on it as a user would
// (press a button, type in an edit, close it), and returns its ModalResult; a
// form left without a result closes as with its close box (mrCancel). Every
// modal showing is recorded, answered or not, so a test reads what was shown.
#pragma once

#include "TForm.h"

#include <deque>

namespace qvn {

class TModalScript
{
public:
    using TAnswer = std::function<void(TForm &Form)>;
    struct TShown
    {
        QString Name;
        QString Caption;
        bool Answered = false;
    };

    TModalScript();
    ~TModalScript();
    TModalScript(const TModalScript &) = delete;
    TModalScript &operator=(const TModalScript &) = delete;

    static TModalScript *Current();

    TModalScript &Answer(TAnswer Answer);
    // Common answers: press the named button; type into the named edit, then press.
    static TAnswer Press(const QString &ButtonName);
    static TAnswer Type(const QString &EditName, const QString &Text, const QString &ButtonName);
    static TAnswer CloseBox();

    const std::vector<TShown> &Shown() const { return shown_; }
    int Pending() const { return static_cast<int>(answers_.size()); }

    // Called by ShowModal.
    void Run(TForm &Form);

private:
    std::deque<TAnswer> answers_;
    std::vector<TShown> shown_;
    TModalScript *previous_;
};

} // namespace qvn
