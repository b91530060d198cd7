// The print history of documents (table CTRLIMPR): before a document is
// printed, the effective print control of its format decides whether a
// document printed before is printed again ("Advertencia" asks, "Bloqueo"
// refuses), and each print is recorded once per document, whatever its
// copies. The row number is taken inside the insert itself, so two
// workstations never clash; a failed insert is reported.
#pragma once

#include <genew/printing/ComposicionImpreso.h>

#include <memory>

namespace qvn::sql {
class Connection;
}

namespace qvn {

class TControlImpresion
{
public:
    // Control: the effective control ("Ninguno", "Advertencia", "Bloqueo",
    // "Advertencia solo para Eliminar", "Bloqueo solo para Eliminar").
    TControlImpresion(std::shared_ptr<sql::Connection> Conexion, QString CodigoUsuario);

    // True when the document of that header row may be printed; records the print then.
    bool ControlImpresionOK(const QString &Control, const TDefinicionImpreso &Formato, const TTablaImpreso &Cabecera,
                            int Fila, const QStringList &CamposClave);
    // The composer's hook for one effective control.
    std::function<bool(const TDefinicionImpreso &, const TTablaImpreso &, int)> Gancho(const QString &Control,
                                                                                       const QStringList &CamposClave);

private:
    bool Registrar(const TDefinicionImpreso &Formato, const QString &Clave);
    std::shared_ptr<sql::Connection> FConexion;
    QString FCodigoUsuario;
};

} // namespace qvn
