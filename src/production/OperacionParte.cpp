/*
 * Builds one complete record of a work report from two sources: the report's own row and, looked
 * up by order and sequence, the order operation joined to its order. The reading goes in two
 * stages, so the report's figures are kept even when no operation matches, and Encontrada tells
 * the two results apart. Where both sources give the component and operation number, the
 * operation's values replace the report's.
 */
#include "OperacionParte.h"

#include <genew/core/SentenciasBD.h>

#include <QRegularExpression>

namespace qvn {

using namespace produccion;

TMDProduccion::TOperacionParte TMDProduccion::TOperacionParte::Leer(const QVariantMap &Parte)
{
    TOperacionParte o;
    o.NumeroOrden = Parte.value(QStringLiteral("NumeroOrden")).toInt();
    o.NumeroSecuencia = Parte.value(QStringLiteral("NumeroSecuencia")).toInt();
    o.CodigoComponente = Parte.value(QStringLiteral("CodigoComponente")).toString();
    o.NumeroOperacion = Parte.value(QStringLiteral("NumeroOperacion")).toInt();
    o.CodigoProceso = Parte.value(QStringLiteral("CodigoProceso")).toString();
    o.Terminada = Cifra(Parte.value(QStringLiteral("CantidadTerminada")));
    o.Defectuosas = Cifra(Parte.value(QStringLiteral("CantidadDefectuosas")));
    o.Recuperable = Cifra(Parte.value(QStringLiteral("CantidadRecuperable")));
    o.TiempoPreparacion = Cifra(Parte.value(QStringLiteral("TiempoPreparacion")));
    o.TiempoEjecucion = Cifra(Parte.value(QStringLiteral("TiempoEjecucion")));
    o.GradoAvance = Parte.value(QStringLiteral("GradoAvance")).toString();
    // The inner join needs both rows, so an operation whose order is missing also counts as not
    // found. A report without these numbers searches for 0 and 0.
    const QVariantMap operacion = bd::Fila(
        QStringLiteral("SELECT O.CodigoComponente, O.NumeroOperacion, O.CodigoProceso, O.TiempoPreparacionPrev, "
                       "O.TiempoEjecucionPrev, O.UnidadTiempo, O.OperacionCronometrada, O.OperacionPERT, "
                       "R.CodigoCliente, R.NumerosLoteReservados FROM OORDEN O JOIN ORDEN R ON R.Numero = "
                       "O.NumeroOrden WHERE O.NumeroOrden = ? AND O.NumeroSecuencia = ?"),
        {o.NumeroOrden, o.NumeroSecuencia});
    if (operacion.isEmpty())
        return o;
    o.Encontrada = true;
    o.CodigoComponente = operacion.value(QStringLiteral("CodigoComponente")).toString();
    o.NumeroOperacion = operacion.value(QStringLiteral("NumeroOperacion")).toInt();
    o.ProcesoOperacion = operacion.value(QStringLiteral("CodigoProceso")).toString();
    // The report's process takes precedence and the operation's only fills a gap: an empty report
    // value with "TORNO" on the operation leaves "TORNO" in both fields.
    if (o.CodigoProceso.isEmpty())
        o.CodigoProceso = o.ProcesoOperacion;
    o.TiempoPreparacionPrev = Cifra(operacion.value(QStringLiteral("TiempoPreparacionPrev")));
    o.TiempoEjecucionPrev = Cifra(operacion.value(QStringLiteral("TiempoEjecucionPrev")));
    o.UnidadTiempo = operacion.value(QStringLiteral("UnidadTiempo")).toString();
    o.Cronometrada = operacion.value(QStringLiteral("OperacionCronometrada")).toString() == u"SI";
    o.Encadenada = operacion.value(QStringLiteral("OperacionPERT")).toString().contains(QLatin1String("Sig:3"));
    o.CodigoCliente = operacion.value(QStringLiteral("CodigoCliente")).toInt();
    const QString reservados = operacion.value(QStringLiteral("NumerosLoteReservados")).toString();
    // "\r\n" stands first in the pattern so that such a line end is one break, not two.
    for (const QString &linea : reservados.split(QRegularExpression(QStringLiteral("\r\n|\n|\r"))))
        if (!linea.trimmed().isEmpty())
            o.LotesReservados << linea.trimmed();
    return o;
}

} // namespace qvn
