// The invoicing lock held for a scope, shared by the units of the invoicing run.
#pragma once

#include <QString>

namespace qvn::facturacion {

inline const QString NombreBloqueo = QStringLiteral("Facturación");

// The lock "Facturación" for a scope: taken by the outermost of nested
// scopes (a refusal raises the engine's locked error) and released when that
// one ends, on every way out.
class TBloqueoFacturacion
{
public:
    TBloqueoFacturacion();
    ~TBloqueoFacturacion();
    TBloqueoFacturacion(const TBloqueoFacturacion &) = delete;
    TBloqueoFacturacion &operator=(const TBloqueoFacturacion &) = delete;
};

} // namespace qvn::facturacion
