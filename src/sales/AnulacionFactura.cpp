/*
 * Decides whether an issued invoice may be cancelled, carries the cancellation through the sales
 * and accounting tables, and passes it to the tax service. MotivoNoAnulable writes nothing and
 * comes first; AnularFacturaEnUnidad then runs several statements that count on the caller's
 * transaction; EnviarAnulacion follows once that is committed, so no service hears of a
 * cancellation that was undone. Empty text from the first two means go on. Accounting tables take
 * the company's prefix before their names, and the accounting year with the invoice number finds
 * both the register entry and the receipts.
 */
#include "AnulacionFactura.h"

#include "GanchosTributarios.h"
#include "MDFacturacion.h"
#include "ReglasHistoricoFacturas.h"
#include "SentenciasVentas.h"

#include <accounting/MDContabilidad.h>
#include <genew/data/Mensajes.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/sql/SqlEngine.h>

namespace qvn {

namespace {

// The receipts a cancellation may delete; any other situation means the receipt was managed.
const QString SituacionesPendientes = QStringLiteral("('Pendiente Aceptar','Remesable','No Remesable')");

// Only an exact "NO" counts. With any other value, even an empty one, no counter-entry is made and
// MotivoNoAnulable does not ask for the invoice to be posted.
bool BatuzFueraDeFacturacion(const TRegimenesTributarios &Regimenes)
{
    return Regimenes.TieneBATUZEnFacturacion == u"NO";
}

// Hands back the text it showed, so a caller can warn and return the reason in one statement.
QString Avisar(const QString &Texto)
{
    MensajeAviso(Texto);
    return Texto;
}

} // namespace

bool EmpresaContableSeparada(int EmpresaContable)
{
    return !TMDFacturacion::PrefijoEmpresaContable(EmpresaContable).isEmpty();
}

bool AnulacionConContraasiento(const TFacturaAnulada &Factura, const TRegimenesTributarios &Regimenes)
{
    return Factura.Contabilizada == u"SI" && BatuzFueraDeFacturacion(Regimenes);
}

QString MotivoNoAnulable(const TFacturaAnulada &F, TServicioAnulacion Servicio, const TRegimenesTributarios &Regimenes)
{
    if (F.Situacion == u"Anulada")
        return QStringLiteral("Esta factura ya está anulada");
    const QString prefijo = TMDFacturacion::PrefijoEmpresaContable(F.EmpresaContable);
    if (Servicio != TServicioAnulacion::Ninguno) {
        // Each service keeps its own state on the invoice, and the one belonging to the button
        // pressed decides; the plain button skips this whole check.
        QString estado = Servicio == TServicioAnulacion::SDH ? F.SituacionSDH : F.SituacionTBAI;
        // Bizkaia with the returns kept in accounting: the register says what the service accepted.
        if (Servicio == TServicioAnulacion::TicketBAI && Regimenes.OrganismoTributario.contains(u"Bizkaia") &&
            BatuzFueraDeFacturacion(Regimenes)) {
            // The register's wording is turned into the invoice's, so the single test below serves
            // both sources. An invoice with no register row gives an empty state and is refused.
            estado = bd::Fila(QStringLiteral("SELECT SituacionBATUZ   FROM ") + prefijo +
                                  QStringLiteral("EMITIDA   WHERE NumeroDocumento = ?"),
                              {F.NumeroFactura})
                         .value(QStringLiteral("SituacionBATUZ"))
                         .toString()
                         .trimmed();
            if (estado == u"Alta-Correcto")
                estado = QStringLiteral("Enviado-Correcto");
        }
        if (estado.trimmed() != u"Enviado-Correcto")
            return QStringLiteral("¡Esta factura tiene que ser enviada correctamente antes de ser anulada!");
    }
    const int ejercicio = GanchosContabilidad().GetEjercicio(F.Fecha);
    // One receipt outside the pending situations is enough to refuse. The deletion in
    // AnularFacturaEnUnidad uses the same list, so keep both on this constant: a situation added
    // to only one of them would let managed receipts be deleted or leave pending ones behind.
    if (!bd::Fila(QStringLiteral("SELECT TOP 1 NumeroEfecto   FROM ") + prefijo +
                      QStringLiteral("COBRO   WHERE Ejercicio = ?    AND NumeroEfecto = ?    AND Situacion NOT IN ") +
                      SituacionesPendientes,
                  {ejercicio, F.NumeroFactura})
             .isEmpty())
        return QStringLiteral(
            "Esta factura tiene efectos de cobro ya gestionados. Debe corregir esta situación antes de "
            "anularla.");
    // Checked because the register entry is marked as cancelled only for a posted invoice.
    if (F.Contabilizada != u"SI" && BatuzFueraDeFacturacion(Regimenes))
        return QStringLiteral("¡La factura debe estar previamente contabilizada!");
    return {};
}

QString AnularFacturaEnUnidad(const TFacturaAnulada &F, TServicioAnulacion Servicio,
                              const TRegimenesTributarios &Regimenes, const QDate &FechaAnulacion)
{
    const QString prefijo = TMDFacturacion::PrefijoEmpresaContable(F.EmpresaContable);
    const int ejercicio = GanchosContabilidad().GetEjercicio(F.Fecha);
    const QString numero = QString::number(F.NumeroFactura);
    // Only database errors become a returned warning; any other exception passes through to the
    // caller, who has to undo the unit in that case too.
    try {
        // Signing goes first because the copy to the register entry further down reads the signed
        // document from the invoice's own BLOBTAB rows. Without the hook installed the step is
        // skipped.
        if (Servicio == TServicioAnulacion::TicketBAI && GanchosTributarios().FirmarTicketBAIAnulada)
            GanchosTributarios().FirmarTicketBAIAnulada(F.NumeroFactura);
        if (AnulacionConContraasiento(F, Regimenes)) {
            const QVariantMap registro =
                bd::Fila(QStringLiteral("SELECT Ejercicio, NumeroAsiento   FROM ") + prefijo +
                             QStringLiteral("EMITIDA   WHERE Ejercicio = ?    AND NumeroDocumento = ?"),
                         {ejercicio, F.NumeroFactura});
            // With no register entry there is nothing to reverse or mark, and the cancellation
            // goes on with the notes and receipts.
            if (!registro.isEmpty()) {
                // Another company's accounting makes its counter-entry by hand (the user was told).
                const QString texto = prefijo.isEmpty()
                                          ? GanchosContabilidad().ContabilizarContraasiento(
                                                registro.value(QStringLiteral("Ejercicio")).toInt(),
                                                registro.value(QStringLiteral("NumeroAsiento")).toInt(), FechaAnulacion)
                                          : QString();
                if (texto.startsWith(u"Error:")) {
                    MensajeAviso(texto);
                } else {
                    // Also reached with an empty texto for a company with separate files, whose
                    // entry is marked although no counter-entry was made here.
                    bd::Ejecutar(QStringLiteral("UPDATE ") + prefijo +
                                     QStringLiteral("EMITIDA    SET Situacion = 'Anulada'  WHERE Ejercicio = ?    AND "
                                                    "NumeroDocumento = ?"),
                                 {ejercicio, F.NumeroFactura});
                    if (Servicio == TServicioAnulacion::TicketBAI) {
                        // The two tables key their objects differently: invoice 153 of 2024 is
                        // "2024|153" under EMITIDA but just "153" under FACTURA.
                        const QString clave = QString::number(ejercicio) + u'|' + numero;
                        // Removing an earlier copy first keeps a single document for the entry if
                        // one was already there.
                        bd::Ejecutar(
                            QStringLiteral("DELETE FROM ") + prefijo +
                                QStringLiteral("BLOBTAB   WHERE NombreTabla = 'EMITIDA'    AND ClaveTabla = ?    "
                                               "AND IdObjeto = 'TBAIAnulada'"),
                            {clave});
                        // The target table takes the company's prefix but the source does not, so
                        // the document passes from the invoicing files to those of the accounting
                        // company.
                        bd::Ejecutar(
                            QStringLiteral("INSERT INTO ") + prefijo +
                                QStringLiteral("BLOBTAB (NombreTabla, ClaveTabla, IdObjeto, Objeto, TipoObjeto, "
                                               "Nombre, Descripcion, FechaCreacion, HoraCreacion)   SELECT "
                                               "'EMITIDA', ?, IdObjeto, Objeto, TipoObjeto, Nombre, Descripcion, "
                                               "FechaCreacion, HoraCreacion     FROM BLOBTAB     WHERE "
                                               "NombreTabla = 'FACTURA'       AND ClaveTabla = ?       AND "
                                               "IdObjeto = 'TBAIAnulada'"),
                            {clave, numero});
                    }
                }
            }
        }
        // From here on the work is the same whether or not the invoice was posted. Clearing the
        // number lets the delivered lines be invoiced again.
        bd::Ejecutar(QStringLiteral("UPDATE LALBARAN SET NumeroFactura = NULL   WHERE NumeroFactura = ?"),
                     {F.NumeroFactura});
        if (EsProgramaObras())
            bd::Ejecutar(QStringLiteral("UPDATE FACTROB SET Estado = NULL, NumeroFacturaReal = NULL    WHERE "
                                        "NumeroFacturaReal = ?"),
                         {F.NumeroFactura});
        // Limited to the pending situations, so a receipt managed since the check was made is not
        // deleted.
        bd::Ejecutar(QStringLiteral("DELETE FROM ") + prefijo +
                         QStringLiteral("COBRO   WHERE Ejercicio = ?    AND NumeroEfecto = ?    AND Situacion IN ") +
                         SituacionesPendientes,
                     {ejercicio, F.NumeroFactura});
        // Entries left behind are told and the cancellation stands, as it always has.
        if (!GanchosContabilidad().EliminarPartidasIntrastat(QStringLiteral("Expedicion"), numero, F.EmpresaContable))
            MensajeAviso(QStringLiteral(
                             "Se ha producido un error eliminando las partidas de Intrastat asociadas a la factura: ") +
                         numero);
    } catch (const sql::SqlError &Error) {
        // Statements before the failing one have already run, so this non-empty result must lead
        // the caller to roll back.
        return Avisar(QStringLiteral("¡No ha sido posible anular la factura ") + numero + QStringLiteral("! Motivo: ") +
                      Error.text());
    }
    return {};
}

QString EnviarAnulacion(int NumeroFactura, TServicioAnulacion Servicio, const TRegimenesTributarios &Regimenes)
{
    // The hook is tested before the call, so an installation without it sends nothing and falls
    // through to the empty reply, as the plain button does.
    if (Servicio == TServicioAnulacion::TicketBAI && Regimenes.TieneBATUZ != u"SI" &&
        GanchosTributarios().EnviarTicketBAI)
        return EnviarFacturaTicketBAI(NumeroFactura, QStringLiteral("Anular"));
    if (Servicio == TServicioAnulacion::SDH && GanchosTributarios().EnviarSDH)
        return GanchosTributarios().EnviarSDH(NumeroFactura, QStringLiteral("Anular"), {});
    return {};
}

} // namespace qvn
