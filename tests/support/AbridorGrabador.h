// A recording desktop opener for tests: an "xdg-open" script put first on
// PATH that writes down each argument it gets, so that no browser or mail
// client starts. PATH is restored when it goes.
#pragma once

#include "TempFolder.h"

#include <QByteArray>
#include <QStringList>

namespace qvn::test {

class AbridorGrabador
{
public:
    AbridorGrabador();
    ~AbridorGrabador();
    AbridorGrabador(const AbridorGrabador &) = delete;
    AbridorGrabador &operator=(const AbridorGrabador &) = delete;

    // The arguments received so far, one per start, waiting (a few seconds
    // at most) until there are at least Esperados: the opener runs detached.
    QStringList Recibidos(int Esperados = 0) const;

private:
    TempFolder carpeta_;
    QByteArray pathAnterior_;
};

} // namespace qvn::test
