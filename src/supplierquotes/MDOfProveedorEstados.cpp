// The global states of requests and offers, recomputed from their lines, and
// a line put back to its open state.
#include "MDOfProveedor.h"

#include <genew/core/SentenciasBD.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/sql/SqlEngine.h>

namespace qvn {

// Table and column names are joined into the SQL, so callers pass fixed identifiers. EstadoAbierto
// serves twice: as the line state that is counted and as the header state written while such lines
// remain, so both levels must use the same word.
bool TMDOfProveedor::AsignaEstadoGlobal(const QString &Cabecera, const QString &Lineas, const QString &Clave,
                                        int Numero, const QString &EstadoAbierto, const QString &Cerrado)
{
    if (Numero == 0)
        return true;
    try {
        // An UPDATE that matches no row raises no error, so a missing header has to be detected
        // beforehand to answer false.
        if (!bd::Valor(QStringLiteral("SELECT 1 FROM ") + Cabecera + QStringLiteral(" WHERE ") + Clave +
                           QStringLiteral(" = ?"),
                       {Numero})
                 .isValid())
            return false;
        // A count that cannot be read decides nothing: it raises before the update.
        const qint64 Abiertas = bd::Valor(QStringLiteral("SELECT COUNT(*) FROM ") + Lineas + QStringLiteral(" WHERE ") +
                                              Clave + QStringLiteral(" = ? AND Estado = ?"),
                                          {Numero, EstadoAbierto})
                                    .toLongLong();
        // With two offer lines "Aceptada" and one "Ofertada" the count is 1 and the offer stays
        // "Ofertada"; once that last line changes the count is 0 and it becomes "Resuelta".
        bd::Ejecutar(QStringLiteral("UPDATE ") + Cabecera + QStringLiteral(" SET EstadoGlobal = ? WHERE ") + Clave +
                         QStringLiteral(" = ?"),
                     {Abiertas < 1 ? Cerrado : EstadoAbierto, Numero});
    } catch (const sql::SqlError &) {
        return false;
    }
    return true;
}

bool TMDOfProveedor::AsignaEstadoSolicitud(int NumeroSolicitud)
{
    return AsignaEstadoGlobal(QStringLiteral("SOLICTD"), QStringLiteral("LSOLICTD"), QStringLiteral("NumeroSolicitud"),
                              NumeroSolicitud, EstadoOfProveedor::Pendiente, EstadoOfProveedor::Terminada);
}

bool TMDOfProveedor::AsignaEstadoOferta(int NumeroOferta)
{
    return AsignaEstadoGlobal(QStringLiteral("OFERTAP"), QStringLiteral("LOFERTAP"), QStringLiteral("NumeroOferta"),
                              NumeroOferta, EstadoOfProveedor::Ofertada, EstadoOfProveedor::Resuelta);
}

// Only the line changes; the request's global state follows when AsignaEstadoSolicitud is called
// afterwards.
bool TMDOfProveedor::AsignaEstadoPendienteLSolicitud(int NumeroSolicitud, int Linea)
{
    if (NumeroSolicitud == 0)
        return true;
    try {
        // A line that does not exist updates no row and still answers true.
        bd::Ejecutar(QStringLiteral("UPDATE LSOLICTD SET Estado = ? WHERE NumeroSolicitud = ? AND Linea = ?"),
                     {EstadoOfProveedor::Pendiente, NumeroSolicitud, Linea});
    } catch (const sql::SqlError &) {
        return false;
    }
    return true;
}

bool TMDOfProveedor::AsignaEstadoOfertadaLOferta(int NumeroOferta, int Linea)
{
    if (NumeroOferta == 0)
        return true;
    try {
        // The line is reopened whatever its state was. The offer's own state is left alone, so
        // AsignaEstadoOferta has to run after this, not before.
        bd::Ejecutar(QStringLiteral("UPDATE LOFERTAP SET Estado = ? WHERE NumeroOferta = ? AND Linea = ?"),
                     {EstadoOfProveedor::Ofertada, NumeroOferta, Linea});
    } catch (const sql::SqlError &) {
        return false;
    }
    return true;
}

} // namespace qvn
