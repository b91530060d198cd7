// The invoicing lock held for a scope, shared by the units of the invoicing run.
#pragma once

#include <QString>

namespace qvn::facturacion {

inline const QString NombreBloqueo = QStringLiteral("Facturación");

// The lock "Facturación" for a scope: taken by the outermost of nested
// scopes (another workstation's lock raises an Exception with the system's
// text for a locked record) and released when that one ends, on every way
// out. The calls to the tax services are made outside it.
class TBloqueoFacturacion
{
public:
    TBloqueoFacturacion();
    ~TBloqueoFacturacion();
    TBloqueoFacturacion(const TBloqueoFacturacion &) = delete;
    TBloqueoFacturacion &operator=(const TBloqueoFacturacion &) = delete;
    // Whether a scope of this process holds the lock now.
    static bool Tomado();
};

} // namespace qvn::facturacion
