// Counts the paint events of the widgets it is installed on: a benchmark
// times a window only once it was really painted.
#pragma once

#include <QEvent>
#include <QObject>

namespace qvn::bench {

class ContadorPintura : public QObject
{
public:
    int Pinturas = 0;
    bool eventFilter(QObject *, QEvent *Evento) override
    {
        Pinturas += Evento->type() == QEvent::Paint;
        return false;
    }
};

} // namespace qvn::bench
