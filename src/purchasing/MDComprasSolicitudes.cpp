/*
 * Keeps the states of material requests: one method derives a request's overall state from its
 * lines and stores it in the header, the other marks a single line as "Cursada". Both edit the
 * data module's shared tables and neither calls the other, so a change of line reaches the header
 * once the first method is run after it.
 */
#include "MDCompras.h"

#include "MDComprasExt.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/data/Field.h>
#include <platform/sql/SqlEngine.h>

namespace qvn {

// Answers true when there is nothing to do (number 0, or tables that do not open) and false when
// the header is missing or cannot be stored.
bool TMDCompras::AsignaEstadoSolicitudMaterial(int NumeroSolicitud)
{
    if (MetodoExtImplementado(QStringLiteral("AsignaEstadoSolicitudMaterial")))
        return MDComprasExt->AsignaEstadoSolicitudMaterial(NumeroSolicitud);
    if (NumeroSolicitud == 0 || !ModuloDatos || !ModuloDatos->AbrirEIniciarTablaOK(Solimat) ||
        !ModuloDatos->AbrirEIniciarTablaOK(LSolimat))
        return true;
    if (!Solimat->FindKey({NumeroSolicitud}))
        return false;
    QStringList estados;
    bd::Recorrer(QStringLiteral("SELECT Estado FROM LSOLIMAT WHERE NumeroSolicitud = ?"), {NumeroSolicitud},
                 [&](const sql::Statement &Fila) { estados << Fila.Value(0).toString().trimmed(); });
    // One "Cursada" line decides for the whole request, then one "Denegada" line: "Aceptada" with
    // "Denegada" gives "Denegada", and a request without lines gives "Aceptada".
    const QString global = estados.contains(QStringLiteral("Cursada"))    ? QStringLiteral("Cursada")
                           : estados.contains(QStringLiteral("Denegada")) ? QStringLiteral("Denegada")
                                                                          : QStringLiteral("Aceptada");
    try {
        Solimat->Edit();
        Solimat->FieldByName(QStringLiteral("EstadoGlobal"))->SetAsString(global);
        Solimat->Post();
        return true;
    } catch (const std::exception &) {
        Solimat->Cancel();
        return false;
    }
}

// The order reference goes back to 0/0 along with the new state. A line that is not found answers
// true, without a warning.
bool TMDCompras::AsignaEstadoCursadaLSolicitud(int NumeroSolicitud, int Linea)
{
    if (NumeroSolicitud == 0 || !ModuloDatos || !ModuloDatos->AbrirEIniciarTablaOK(LSolimat) ||
        !LSolimat->FindKey({NumeroSolicitud, Linea}))
        return true;
    try {
        LSolimat->Edit();
        LSolimat->FieldByName(QStringLiteral("Estado"))->SetAsString(QStringLiteral("Cursada"));
        LSolimat->FieldByName(QStringLiteral("NumeroPedido"))->SetAsInteger(0);
        LSolimat->FieldByName(QStringLiteral("LineaPedido"))->SetAsInteger(0);
        LSolimat->Post();
        return true;
    } catch (const std::exception &) {
        LSolimat->Cancel();
        MensajeAviso(QStringLiteral("¡ El estado de la linea de solicitud no ha sido asignado !"));
        return false;
    }
}

} // namespace qvn
