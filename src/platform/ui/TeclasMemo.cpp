/*
 * Puts an event filter on a memo so that Ctrl+Enter is handled before the text edit receives the
 * key.
 */
#include "TeclasMemo.h"

#include <QKeyEvent>
#include <QPlainTextEdit>

namespace qvn {

namespace {

class TNuevaLineaConControl : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *Objeto, QEvent *Evento) override
    {
        if (Evento->type() != QEvent::KeyPress)
            return false;
        const auto *tecla = static_cast<QKeyEvent *>(Evento);
        auto *memo = static_cast<QPlainTextEdit *>(Objeto);
        // The keypad's Enter carries the keypad flag, so that flag is masked out first;
        // Ctrl+Shift+Enter still fails the exact match and passes on to the memo.
        if ((tecla->key() != Qt::Key_Return && tecla->key() != Qt::Key_Enter) ||
            (tecla->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier || memo->isReadOnly())
            return false;
        memo->insertPlainText(QStringLiteral("\n"));
        return true;
    }
};

} // namespace

void TeclasMemo(QPlainTextEdit *Memo)
{
    // The memo is the filter's parent and deletes it.
    Memo->installEventFilter(new TNuevaLineaConControl(Memo));
}

} // namespace qvn
