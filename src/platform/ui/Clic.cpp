/*
 * Turns a left-button release on a widget into a callback, through an event filter.
 */
#include "Clic.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

namespace qvn {

namespace {

// The watched control is its QObject parent, so Qt deletes the filter together with it.
class TFiltroClic : public QObject
{
public:
    TFiltroClic(QObject *Padre, std::function<void()> Clic) : QObject(Padre), clic_(std::move(Clic)) {}

protected:
    bool eventFilter(QObject *Objeto, QEvent *Evento) override
    {
        if (Evento->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent *>(Evento)->button() == Qt::LeftButton) {
            clic_();
            // Swallows the release, so the control's own handling doesn't run.
            return true;
        }
        return QObject::eventFilter(Objeto, Evento);
    }

private:
    std::function<void()> clic_;
};

} // namespace

void AsignarClic(QWidget *Control, std::function<void()> Clic)
{
    Control->installEventFilter(new TFiltroClic(Control, std::move(Clic)));
}

} // namespace qvn
