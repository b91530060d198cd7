/*
 * Builds the SQL that lists invoices for TicketBAI, and decides what to do with each one and how
 * far back the time limit reaches. The filter from CondicionFacturasTBAI uses the alias D, which
 * SentenciaFacturasTBAI gives to FACTURA, so the two belong together. The functions keep no state
 * here; only FechaLimiteTBAI touches the database.
 */
#include "EnvioFacturasTBAI.h"

#include <accounting/MDContabilidad.h>
#include <genew/core/SentenciasBD.h>
#include <genew/data/Mensajes.h>
#include <platform/sql/SqlEngine.h>

namespace qvn {

QString CondicionFacturasTBAI(const QString &Condicion, const QString &Situaciones)
{
    // A non-blank Condicion must already contain its WHERE, and needs its own parentheses if it
    // has a top-level OR, because AND binds tighter. Rows whose Origen is NULL drop out too.
    QString texto = (Condicion.trimmed().isEmpty() ? QStringLiteral(" WHERE ") : Condicion + QStringLiteral(" AND ")) +
                    QStringLiteral("Origen <> 'Autofactura'");
    if (Situaciones.isEmpty())
        return texto;
    const QStringList palabras = Situaciones.split(u',', Qt::SkipEmptyParts);
    QStringList lista;
    for (const QString &palabra : palabras)
        if (palabra != u"Anulada-Pendiente")
            lista << palabra;
    // The situations are the list's own words, never typed by the user: each is still quoted.
    QStringList citadas;
    for (QString palabra : lista)
        citadas << u'\'' + palabra.replace(u'\'', QStringLiteral("''")) + u'\'';
    texto += QStringLiteral(" AND (D.SituacionTBAI IN (") + citadas.join(u',') + QStringLiteral(") ");
    // This word is a combination of two columns, not a stored value, so it was kept out of the IN
    // list.
    if (palabras.contains(QStringLiteral("Anulada-Pendiente")))
        texto += QStringLiteral(" OR (D.SituacionTBAI LIKE '%Enviado-%' AND D.Situacion = 'Anulada') ");
    // Both branches close the parenthesis opened before the IN. The list is matched by whole
    // words, so "Anulada-Pendiente" does not count as "Pendiente". Invoices with no state are
    // taken as pending.
    texto += palabras.contains(QStringLiteral("Pendiente"))
                 ? QStringLiteral(" OR D.SituacionTBAI IS NULL OR D.SituacionTBAI = '') ")
                 : QStringLiteral(") ");
    return texto;
}

// Both arguments are pasted in as they come, and Orden must not be empty. FechaOperacion is the
// latest delivery note date, NULL when the invoice has none.
QString SentenciaFacturasTBAI(const QString &Condicion, const QString &Orden)
{
    return QStringLiteral("SELECT D.*, '' AS DescripcionOperacion,   (SELECT MAX(ALBARAN.Fecha)      FROM ALBARAN JOIN "
                          "LALBARAN ON ALBARAN.NumeroAlbaran = LALBARAN.NumeroAlbaran      WHERE "
                          "LALBARAN.NumeroFactura = D.NumeroFactura) AS FechaOperacion   FROM FACTURA D ") +
           Condicion + QStringLiteral("  ORDER BY ") + Orden;
}

QString ClaveFacturaTBAI(const QString &NumeroFactura, const QString &Situacion, const QString &SituacionTBAI)
{
    return NumeroFactura + u'|' + Situacion + u'|' + SituacionTBAI;
}

// The cancelled case is tested first, whatever was sent before. An empty result means there is
// nothing left to send.
QString AccionEnvioTBAI(const QString &Situacion, const QString &SituacionTBAI)
{
    if (Situacion == u"Anulada")
        return SituacionTBAI.startsWith(QLatin1String("Anulado-")) ? QString() : QStringLiteral("Anular");
    // An invoice never sent (no state yet) is sent, not modified.
    if (SituacionTBAI == u"Pendiente" || SituacionTBAI.isEmpty())
        return QStringLiteral("Enviar");
    if (SituacionTBAI.contains(QLatin1String("-Incorrecto")))
        return QStringLiteral("Modificar/Alta");
    return QStringLiteral("Modificar");
}

// Takes the Plazo calendar dates before Hoy and returns the earliest. With Plazo 3 and working
// days 9, 10 and 11 before the 12th, that is the 9th. A database error is shown and gives a null
// date, which callers must check.
QDate FechaLimiteTBAI(const QDate &Hoy, int Plazo)
{
    // The company's working calendar, filled for the year before as well, which Plazo may reach into.
    try {
        CompletarCalendarioLaboral(Hoy.year() - 1);
        CompletarCalendarioLaboral(Hoy.year());
        return bd::Valor(QStringLiteral("SELECT MIN(Fecha) FROM vwZembro_CalendarioLaboral WHERE Fecha IN (SELECT "
                                        "TOP ") +
                             QString::number(Plazo) +
                             QStringLiteral(" Fecha FROM vwZembro_CalendarioLaboral WHERE Fecha < ? ORDER BY Fecha "
                                            "DESC)"),
                         {Hoy})
            .toDateTime()
            .date();
    } catch (const sql::SqlError &Error) {
        MensajeAviso(Error.text());
        return {};
    }
}

} // namespace qvn
