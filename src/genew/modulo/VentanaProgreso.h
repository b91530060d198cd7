// The progress window held open for a scope: opened with its title and
// message, closed however the scope ends (a failure included).
#pragma once

#include <QString>

namespace qvn {

class TVentanaProgreso
{
public:
    TVentanaProgreso(const QString &Titulo, const QString &Mensaje);
    ~TVentanaProgreso();
    TVentanaProgreso(const TVentanaProgreso &) = delete;
    TVentanaProgreso &operator=(const TVentanaProgreso &) = delete;

private:
    QString titulo_;
};

} // namespace qvn
