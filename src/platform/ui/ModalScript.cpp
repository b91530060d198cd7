/*
 * Keeps the live scripts as a chain through previous_, the newest in current, and feeds queued
 * answers to forms first in, first out. Answer queues a callable; Run logs the form and then runs
 * the front one on it. Press, Type and CloseBox just build callables, so control names are looked
 * up when the form is shown, and a missing one throws then.
 */
#include "ModalScript.h"

#include <platform/base/Exception.h>

namespace qvn {

namespace {
TModalScript *current = nullptr;
}

TModalScript::TModalScript() : previous_(current)
{
    current = this;
}

TModalScript::~TModalScript()
{
    // Scripts must end in the reverse order of their creation, or current would name the wrong
    // one.
    current = previous_;
}

TModalScript *TModalScript::Current()
{
    return current;
}

TModalScript &TModalScript::Answer(TAnswer Answer)
{
    answers_.push_back(std::move(Answer));
    return *this;
}

TModalScript::TAnswer TModalScript::Press(const QString &ButtonName)
{
    return [ButtonName](TForm &form) {
        auto *button = dynamic_cast<TButton *>(form.FindComponent(ButtonName));
        if (!button)
            throw EComponentError(QStringLiteral("Scripted answer: no button %1 on %2").arg(ButtonName, form.Name()));
        // A person can press only what is on screen and enabled.
        if (!button->isVisible() || !button->isEnabled())
            throw EComponentError(
                QStringLiteral("Scripted answer: button %1 of %2 cannot be pressed").arg(ButtonName, form.Name()));
        button->click();
    };
}

TModalScript::TAnswer TModalScript::Type(const QString &EditName, const QString &Text, const QString &ButtonName)
{
    return [=](TForm &form) {
        auto *edit = dynamic_cast<TEdit *>(form.FindComponent(EditName));
        if (!edit)
            throw EComponentError(QStringLiteral("Scripted answer: no edit %1 on %2").arg(EditName, form.Name()));
        edit->SetText(Text);
        Press(ButtonName)(form);
    };
}

TModalScript::TAnswer TModalScript::CloseBox()
{
    return [](TForm &form) { form.Close(); };
}

void TModalScript::Run(TForm &Form)
{
    shown_.push_back({Form.Name(), Form.Caption(), !answers_.empty()});
    if (answers_.empty())
        return;
    // Taken off the queue first: an answer that opens another modal form re-enters Run, which must
    // find the next answer in front.
    TAnswer answer = std::move(answers_.front());
    answers_.pop_front();
    answer(Form);
}

} // namespace qvn
