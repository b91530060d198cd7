// The export of an order to the shop-floor system: references, the order and
// its phases sent row by row through the web-service module, each exchange
// logged in LOGMES whether the service took the row or not.
#include "FuncionesProduccion.h"
#include "MDProduccion.h"

#include <genew/core/SentenciasBD.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/os/Clock.h>

namespace qvn {

using namespace produccion;

namespace {

// Looks up one value in configuration text that holds a key=value pair on each line. The first
// line whose key matches exactly wins, and the value is all that follows the first equals sign, so
// it may itself contain more of them. Trimming the line also drops a carriage return left by the
// split. A missing key gives an empty string, which the caller treats like a key with no value.
QString ValorCfgMES(const QString &Cfg, const QString &Clave)
{
    for (const QString &linea : Cfg.split(u'\n'))
        if (linea.trimmed().section(u'=', 0, 0) == Clave)
            return linea.trimmed().section(u'=', 1);
    return {};
}

// Name=value lines of a row, in order.
QStringList ColumnasMES(const QList<QPair<QString, QString>> &Valores)
{
    QStringList columnas;
    for (const auto &[nombre, valor] : Valores)
        columnas << nombre + u'=' + valor;
    return columnas;
}

} // namespace

// The hooks live in a function-local static: one set for the whole process, built on first use.
// The reference lets other code install its handlers, and the export reads the set again for each
// row, so a hook installed later is picked up.
TMDProduccion::TGanchosProduccion &TMDProduccion::Ganchos()
{
    static TGanchosProduccion ganchos;
    return ganchos;
}

// Sends the order's article and components first, then the order, then its phases, so a reference
// goes out before the order row that names it. A rejected row does not stop the rest. Each send
// overwrites respuesta, so the caller gets the answer to the last row sent, while the outcome of
// the earlier ones is in LOGMES.
QString TMDProduccion::ExportarOrdenMES(int NumeroOrden)
{
    const QString cfg = Parametro(QStringLiteral("CfgMES"));
    QString respuesta;
    // One row to the service and its log row, written before the next row is sent.
    const auto enviar = [&](const QString &Tabla, const QList<QPair<QString, QString>> &Valores, const QString &Tipo,
                            const QString &IdRegistro) {
        // An empty answer means the row was accepted. With no hook installed, the error text takes
        // the place of an answer, so the row is logged as rejected like any other refusal.
        const auto &guardar = Ganchos().GuardarFilaTablaMES;
        respuesta = guardar ? guardar(cfg, Tabla, ColumnasMES(Valores))
                            : QStringLiteral("Error: no hay servicio de comunicación con el sistema de planta");
        // One clock reading serves both columns, so Fecha (the day at midnight) and Hora (the full
        // moment) cannot fall on different days around midnight.
        const QDateTime ahora = Clock::Now();
        QVariantMap log{{QStringLiteral("TipoRegistro"), Tipo},
                        {QStringLiteral("IdRegistro"), IdRegistro},
                        {QStringLiteral("Situacion"),
                         respuesta.isEmpty() ? QStringLiteral("Correcta") : QStringLiteral("Incorrecta")},
                        {QStringLiteral("Fecha"), QDateTime(ahora.date(), QTime(0, 0))},
                        {QStringLiteral("Hora"), ahora}};
        if (!respuesta.isEmpty())
            log.insert(QStringLiteral("Respuesta"), respuesta);
        // A result of 0 means no log row was stored. That only raises a warning: the row has
        // already gone to the service, and the export carries on.
        if (InsertarNumerado(QStringLiteral("LOGMES"), QStringLiteral("Id"), log) == 0)
            MensajeAviso(QStringLiteral("¡No ha sido posible registrar el envío de ") + Tipo + u' ' + IdRegistro +
                         QStringLiteral(" al sistema de planta!"));
    };
    const QString numero = QString::number(NumeroOrden);
    const QVariantMap orden = bd::Fila(
        QStringLiteral("SELECT O.Descripcion AS DescripcionOrden, O.CodigoArticulo, A.Descripcion AS "
                       "DescripcionArticulo, O.Cantidad FROM ORDEN O JOIN ARTICULO A ON O.CodigoArticulo = A.Codigo "
                       "WHERE O.Numero = ?"),
        {NumeroOrden});
    const QString articulo = orden.value(QStringLiteral("CodigoArticulo")).toString();
    // The quantity is converted to text once, so the order and each of its phases carry the same
    // planned quantity.
    const QString cantidad = Cifra(orden.value(QStringLiteral("Cantidad"))).ToString();
    const auto referencia = [&](const QString &Codigo, const QString &Nombre) {
        enviar(QStringLiteral("ManufacturingReference"),
               {{QStringLiteral("manufacturingReference"), Codigo},
                {QStringLiteral("manufacturingReferenceName"), Nombre},
                {QStringLiteral("recordState"), QStringLiteral("OP")}},
               QStringLiteral("Articulo"), Codigo);
    };
    // The finished article goes first, then the components in article and sequence order. A
    // component that appears in several CORDEN rows is sent once for each of them.
    referencia(articulo, orden.value(QStringLiteral("DescripcionArticulo")).toString());
    for (const QVariantMap &componente :
         bd::Filas(QStringLiteral("SELECT CodigoComponente, Descripcion FROM CORDEN WHERE NumeroOrden = ? ORDER BY "
                                  "CodigoArticulo, NumeroSecuencia"),
                   {NumeroOrden}))
        referencia(componente.value(QStringLiteral("CodigoComponente")).toString(),
                   componente.value(QStringLiteral("Descripcion")).toString());
    // The order's name is the description of its article, and the order's own text goes in the
    // description column. Its standard duration is a fixed 0, since times travel with the phases.
    enviar(
        QStringLiteral("ManufacturingOrder"),
        {{QStringLiteral("manufacturingOrder"), numero},
         {QStringLiteral("manufacturingOrderName"), orden.value(QStringLiteral("DescripcionArticulo")).toString()},
         {QStringLiteral("manufacturingOrderDescription"), orden.value(QStringLiteral("DescripcionOrden")).toString()},
         {QStringLiteral("manufacturingReference"), articulo},
         {QStringLiteral("standardProdDuration"), QStringLiteral("0")},
         {QStringLiteral("plannedQuantity"), cantidad},
         {QStringLiteral("manufacturingState"), QStringLiteral("Abierta")},
         {QStringLiteral("recordState"), QStringLiteral("OP")}},
        QStringLiteral("Orden"), numero);
    // The statement is left without its ORDER BY so that the optional sequence condition can still
    // be appended; the loop adds the ordering at the end.
    QString sentencia = QStringLiteral("SELECT Descripcion, TiempoEjecucionPrev, CodigoProceso, NumeroSecuencia FROM "
                                       "OORDEN WHERE NumeroOrden = ?");
    QVariantList valores{NumeroOrden};
    // With a line such as SecuenciaAExportar=20 only phase 20 is exported; without it, or with a
    // blank value, all phases are. Text that is not a number converts to 0 and selects sequence 0.
    const QString secuencia = ValorCfgMES(cfg, QStringLiteral("SecuenciaAExportar")).trimmed();
    if (!secuencia.isEmpty()) {
        sentencia += QStringLiteral(" AND NumeroSecuencia = ?");
        valores << secuencia.toInt();
    }
    const QString categoria =
        ModuloDatos ? ModuloDatos->CategoriaGrupoPorDefecto(QStringLiteral("Proceso")) : QString();
    for (const QVariantMap &operacion : bd::Filas(sentencia + QStringLiteral(" ORDER BY NumeroSecuencia"), valores)) {
        const QString proceso = operacion.value(QStringLiteral("CodigoProceso")).toString();
        // The inner query picks one analysis group of the process, and the outer one accepts it
        // only if it belongs to the default category. Otherwise the phase goes out with an empty
        // workplace group.
        const QString grupo =
            bd::Valor(QStringLiteral("SELECT Codigo FROM GRANALIS WHERE CategoriaGrupo = ? AND Codigo = (SELECT TOP 1 "
                                     "GrupoAnalisis FROM GRANTAB WHERE NombreTabla = 'PROCESO' AND ClaveTabla = ?)"),
                      {categoria, proceso}, bd::SiHayTabla())
                .toString();
        // A rate of 120 gives 3600 / 120 = 30 seconds, and a rate of 7 gives 514, as the fraction
        // is cut off. A rate above 3600 therefore also yields 0. The rate itself is sent beside
        // the duration with its decimals.
        const Decimal ritmo = Cifra(operacion.value(QStringLiteral("TiempoEjecucionPrev")));
        // Seconds a piece of a rate in pieces an hour; a rate of 0 sends 0.
        const QString duracion = ritmo.IsZero()
                                     ? QStringLiteral("0")
                                     : QString::number(Decimal(3600).Divided(ritmo, 0, Rounding::TowardZero).ToInt64());
        // Phases are logged under the order number, so all phase rows of an order share one
        // IdRegistro in LOGMES; the sequence number goes only to the service.
        enviar(QStringLiteral("ManufacturingPhase"),
               {{QStringLiteral("manufacturingOrder"), numero},
                {QStringLiteral("manufacturingPhase"), operacion.value(QStringLiteral("NumeroSecuencia")).toString()},
                {QStringLiteral("manufacturingPhaseName"), proceso},
                {QStringLiteral("manufacturingPhaseDescription"),
                 operacion.value(QStringLiteral("Descripcion")).toString()},
                {QStringLiteral("workplaceGroup"), grupo},
                {QStringLiteral("standardProdDuration"), duracion},
                {QStringLiteral("standardProdRate"), ritmo.ToString()},
                {QStringLiteral("plannedQuantity"), cantidad},
                {QStringLiteral("manufacturingState"), QStringLiteral("Abierta")},
                {QStringLiteral("recordState"), QStringLiteral("OP")}},
               QStringLiteral("Operaciones"), numero);
    }
    return respuesta;
}

} // namespace qvn
