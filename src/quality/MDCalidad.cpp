/*
 * Answers quality questions by running SQL through helpers such as FilasCalidad and working out
 * the result in memory, without caching rows between calls. The state it keeps is the PARACALI
 * table, opened by the constructor or else by a later Parametro call, and the global MDCalidad
 * pointer. Supplier grading runs from receipts to their inspection reports, to a counter per
 * demerit point, to an index that CategoriaDeIQS compares with thresholds read through Parametro.
 * AjustaFechaProximaCalibracion issues the one UPDATE here, storing the date that
 * GetEquiposSinCalibrar filters by.
 */
#include <quality/MDCalidad.h>

#include <quality/ConsultasCalidad.h>

#include <genew/core/SentenciasBD.h>
#include <genew/core/ServicioSQL.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/data/Field.h>
#include <platform/rtl/Conversions.h>

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <array>

namespace qvn {

// Points to the module created last; null before the first one and again once that one is
// destroyed.
TMDCalidad *MDCalidad = nullptr;

namespace {

// A stored date-time (ISO text, or a date value) as the platform's value; 0 when there is none.
TDateTime FechaDeColumnaCalidad(const QVariant &Valor)
{
    if (!Valor.isValid() || Valor.isNull())
        return {};
    if (Valor.typeId() == QMetaType::QDateTime)
        return TDateTime::FromQDateTime(Valor.toDateTime());
    const QString texto = Valor.toString().trimmed();
    // QDateTime::fromString must match the whole text, so each stored precision needs its own
    // pattern: a text without milliseconds fails the first and fits the second, and a bare date
    // fits only the third. Text that fits none is left to TextoAFechaHora.
    for (const char *formato : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd"}) {
        const QDateTime fecha = QDateTime::fromString(texto, QString::fromLatin1(formato));
        if (fecha.isValid())
            return TDateTime::FromQDateTime(fecha);
    }
    return TextoAFechaHora(texto);
}

// A count that fails counts 0.
int ContarCalidad(const QString &Sentencia, const QVariantList &Valores)
{
    return ValorCalidad(Sentencia, Valores).toInt();
}

} // namespace

const TMetaClass &TMDCalidad::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TMDCalidad"), &TDataModule::StaticMetaClass());
    return meta;
}

TMDCalidad::TMDCalidad(TComponent *AOwner) : TDataModule(AOwner)
{
    SetName(QStringLiteral("MDCalidad"));
    SetTag(AOwner ? 0 : 1);
    MDCalidad = this;
    Parametros = new TQVNTable(this);
    Parametros->SetName(QStringLiteral("Parametros"));
    Parametros->SetTableName(QStringLiteral("PARACALI"));
    // ModuloDatos may not exist yet; the table then stays closed and Parametro tries to open it on
    // demand.
    if (ModuloDatos)
        ModuloDatos->AbrirEIniciarTablaOK(Parametros);
}

TMDCalidad::~TMDCalidad()
{
    // Only the instance the pointer names may clear it: if another module was created meanwhile,
    // the pointer is that one's and must outlive this object.
    if (MDCalidad == this)
        MDCalidad = nullptr;
}

QString TMDCalidad::Parametro(const QString &Campo)
{
    if (!Parametros->Active() && !(ModuloDatos && ModuloDatos->AbrirEIniciarTablaOK(Parametros)))
        return {};
    // An empty table or an unknown column gives empty text, so a caller cannot tell either case
    // from a blank parameter.
    const TField *campo = Parametros->IsEmpty() ? nullptr : Parametros->FindField(Campo);
    return campo ? campo->AsString().trimmed() : QString();
}

// Tests the thresholds from A down and stops at the first one reached, so they must descend for
// every letter to be reachable. Each bound is inclusive: with 90, 75, 50 and 25, an index of 75 is
// "B" and 74.9 is "C".
QString CategoriaDeIQS(double IQS, double NivelA, double NivelB, double NivelC, double NivelD)
{
    if (IQS >= NivelA)
        return QStringLiteral("A");
    if (IQS >= NivelB)
        return QStringLiteral("B");
    if (IQS >= NivelC)
        return QStringLiteral("C");
    if (IQS >= NivelD)
        return QStringLiteral("D");
    return QStringLiteral("?");
}

// Sorts the inspection results of the period's receipts into the counters, turns them into an
// average and grades it. A receipt is judged either by the reports of its lines or by those of the
// receipt as a whole, never by both, so that no delivery is counted twice.
QString TMDCalidad::CategoriaProveedor(int CodigoProveedor, TDateTime DesdeFecha, TDateTime HastaFecha, double &IQS)
{
    // One counter for each number of demerit points from 0 to 100.
    std::array<qint64, 101> contadores{};
    // The clamp keeps the index inside the array: points below 0 count as 0 and those above 100 as
    // 100.
    const auto contar = [&contadores](const QVariant &Puntos) { contadores[std::clamp(Puntos.toInt(), 0, 100)]++; };
    const QList<QVariantMap> entradas = FilasCalidad(
        QStringLiteral("SELECT NumeroRegistro FROM ENTRADA WHERE CodigoProveedor = ? AND Fecha >= ? AND Fecha <= ? "
                       "ORDER BY NumeroRegistro"),
        {CodigoProveedor, DesdeFecha.ToQDateTime(), HastaFecha.ToQDateTime()});
    const QString puntos = QStringLiteral("SELECT PuntosDemerito FROM INSPECC WHERE NumeroDocumento = ?");
    for (const QVariantMap &entrada : entradas) {
        const QString registro = entrada.value(QStringLiteral("NumeroRegistro")).toString();
        // Line reports carry the key "receipt/line", so a text range finds them: for receipt 123
        // it runs from "123/" to "123/9999", which takes in "123/5" but neither "123" itself nor
        // "1234/1".
        const int informesLinea = ContarCalidad(
            QStringLiteral("SELECT COUNT(*) FROM INSPECC WHERE NumeroDocumento >= ? AND NumeroDocumento <= ?"),
            {registro + u'/', registro + QStringLiteral("/9999")});
        if (informesLinea > 0) {
            // Judged by its line reports only; a line without a report is a perfect delivery.
            const QList<QVariantMap> lineas = FilasCalidad(
                QStringLiteral("SELECT NumeroRegistro, Linea FROM LENTRADA WHERE NumeroRegistro = ? AND Cantidad > 0"),
                {registro});
            for (const QVariantMap &linea : lineas) {
                const QList<QVariantMap> informes =
                    FilasCalidad(puntos, {registro + u'/' + linea.value(QStringLiteral("Linea")).toString()});
                if (informes.isEmpty())
                    contadores[0]++;
                // Each report weighs on its own, so a line inspected twice adds two entries to the
                // average.
                for (const QVariantMap &informe : informes)
                    contar(informe.value(QStringLiteral("PuntosDemerito")));
            }
            continue;
        }
        const QList<QVariantMap> informes = FilasCalidad(puntos, {registro});
        for (const QVariantMap &informe : informes)
            contar(informe.value(QStringLiteral("PuntosDemerito")));
        // With no report at all, each line with a quantity counts as one clean delivery; a receipt
        // without such lines adds nothing.
        if (informes.isEmpty())
            contadores[0] += ContarCalidad(
                QStringLiteral("SELECT COUNT(*) FROM LENTRADA WHERE NumeroRegistro = ? AND Cantidad > 0"), {registro});
    }
    // Counter 0 weighs as one point, so that clean deliveries give 100 and those of 100 points give 1.
    qint64 total = 0, suma = contadores[0];
    // With three clean deliveries and one of 50 points, total is 4 and suma is 3 + 50 = 53, so the
    // index is 101 - 13.25 = 87.75. The loop adds nothing to suma for n = 0 because its starting
    // value already holds those.
    for (int n = 0; n <= 100; ++n) {
        total += contadores[n];
        if (n > 0)
            suma += contadores[n] * n;
    }
    // The -1 also avoids a division by zero, and it lies below every real index, as those run from
    // 1 to 100.
    IQS = total == 0 ? -1.0 : 101.0 - double(suma) / double(total);
    // Builds the column name from the letter, as in NivelCategoriaProveedorB, and reads the level
    // anew on each call.
    const auto nivel = [this](const char *Letra) {
        return TextoAFloat(Parametro(QStringLiteral("NivelCategoriaProveedor") + QLatin1String(Letra)),
                           QStringLiteral("PuntoDecimal"));
    };
    return CategoriaDeIQS(IQS, nivel("A"), nivel("B"), nivel("C"), nivel("D"));
}

// Goes from the batch's "EOF" movements to their order numbers, and from those to the inspection
// reports whose document key starts with "OF:" and that number.
bool TMDCalidad::TieneInspeccionesPendientes(const QString &CodigoArticulo, const QString &NumeroLote)
{
    if (CodigoArticulo.isEmpty() || NumeroLote.isEmpty())
        return false;
    if (ModuloDatos)
        ModuloDatos->MensajeProgreso(QStringLiteral("ON"), QStringLiteral("Comprobando Inspecciones Pendientes"),
                                     QStringLiteral("Procesando..."));
    // The slash before the wildcard closes the order number: order 12 looks for "OF:12/%", which
    // leaves out "OF:123/1".
    const QList<QVariantMap> filas = FilasCalidad(
        QStringLiteral("SELECT INSPECC.NumeroDocumento FROM MOVIMTO M INNER JOIN INSPECC ON INSPECC.NumeroDocumento "
                       "LIKE 'OF:' + CAST(M.NumeroDocumento AS VARCHAR(20)) + '/%' WHERE M.CodigoArticulo = ? AND "
                       "M.NumeroLote = ? AND M.TipoMovimiento = ? AND INSPECC.Estado = ?"),
        {CodigoArticulo, NumeroLote, QStringLiteral("EOF"), QStringLiteral("Pendiente")});
    // Must run before the return whatever was found, to pair the "ON" message sent above.
    if (ModuloDatos)
        ModuloDatos->MensajeProgreso(QStringLiteral("OFF"), QString(), QString());
    return !filas.isEmpty();
}

// Turns the inspection history into a count of correct inspections, finds the step of the level
// that this count has passed, and lets the step's frequency decide. Without a level, or without a
// passed step, the answer is false and the delivery is inspected.
bool TMDCalidad::EsInspeccionExenta(int CodigoProveedor, const QString &CodigoArticulo, const QString &CodigoGama)
{
    const QVariantList clave{CodigoProveedor, CodigoArticulo, CodigoGama};
    const QList<QVariantMap> nivel = FilasCalidad(
        QStringLiteral("SELECT InspeccionesIniciales FROM NIVINSP WHERE CodigoProveedor = ? AND CodigoArticulo = ? "
                       "AND CodigoGama = ?"),
        clave);
    if (nivel.isEmpty())
        return false;
    const int iniciales = nivel.first().value(QStringLiteral("InspeccionesIniciales")).toInt();
    // The initial inspections are a credit that lasts until the first defective delivery. With 2
    // initial ones and 5 clean reports the count is 7; if the third newest finished report is
    // defective, it is 2 + 2 - 2 = 2.
    int correctas = iniciales;
    // From the newest report back: after a defective delivery only the clean inspections since count.
    const QList<QVariantMap> informes = FilasCalidad(
        QStringLiteral("SELECT NumeroInforme, Estado, CantidadDefectuosas FROM INSPECC WHERE CodigoCuenta = ? AND "
                       "CodigoArticulo = ? AND CodigoGama = ? ORDER BY CodigoCuenta, CodigoArticulo, CodigoGama, "
                       "Fecha, NumeroInforme"),
        clave);
    for (auto informe = informes.crbegin(); informe != informes.crend(); ++informe) {
        // Reports that are not finished neither add to the count nor break the run of clean ones.
        if (informe->value(QStringLiteral("Estado")).toString() != u"Terminado")
            continue;
        if (informe->value(QStringLiteral("CantidadDefectuosas")).toDouble() == 0) {
            ++correctas;
            continue;
        }
        correctas -= iniciales;
        break;
    }
    const QList<QVariantMap> pasos = FilasCalidad(
        QStringLiteral("SELECT NumInspeccionesMin, FrecuenciaInspeccion FROM LNIVINSP WHERE CodigoProveedor = ? AND "
                       "CodigoArticulo = ? AND CodigoGama = ? ORDER BY CodigoProveedor, CodigoArticulo, CodigoGama, "
                       "Linea"),
        clave);
    // Read from the last line back, so the steps must be stored with rising minimums for the
    // highest one passed to win. The minimum itself is not enough: a step of 5 applies from a
    // count of 6.
    for (auto paso = pasos.crbegin(); paso != pasos.crend(); ++paso) {
        if (paso->value(QStringLiteral("NumInspeccionesMin")).toInt() >= correctas)
            continue;
        // A step without a frequency of at least 1 cannot decide an exemption: the delivery is inspected.
        const int frecuencia = paso->value(QStringLiteral("FrecuenciaInspeccion")).toInt();
        // Testing the frequency first keeps the remainder from dividing by zero. With a frequency
        // of 4, a count of 7 gives 8 % 4 = 0 and the delivery is inspected, while 8 gives 9 % 4 =
        // 1 and it is exempt; a frequency of 1 never exempts.
        return frecuencia >= 1 && (correctas + 1) % frecuencia != 0;
    }
    return false;
}

// Looks first at the reports already made for the operation, and only if they do not settle it at
// the control ranges assigned to it.
bool TMDCalidad::HayInspeccionConPiezasContables(int NumeroOrden, int NumeroSecuencia)
{
    if (NumeroOrden == 0 || NumeroSecuencia == 0)
        return false;
    const QList<QVariantMap> maximo =
        FilasCalidad(QStringLiteral("SELECT MAX(PiezasContables) AS Piezas FROM INSPECC WHERE NumeroDocumento = ?"),
                     {QStringLiteral("OF:%1/%2").arg(NumeroOrden).arg(NumeroSecuencia)});
    // The maximum is taken over text, so one report with "SI" is enough as long as no other value
    // sorts after it.
    if (!maximo.isEmpty() && maximo.first().value(QStringLiteral("Piezas")).toString() == u"SI")
        return true;
    const QList<QVariantMap> operacion =
        FilasCalidad(QStringLiteral("SELECT CodigoGama FROM OORDEN WHERE NumeroOrden = ? AND NumeroSecuencia = ?"),
                     {NumeroOrden, NumeroSecuencia});
    QVariantList codigos;
    // CodigoGama may hold several codes, one per line; blank lines are dropped so that they do not
    // become empty codes in the IN list.
    for (const QVariantMap &fila : operacion)
        for (const QString &linea : fila.value(QStringLiteral("CodigoGama"))
                                        .toString()
                                        .split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts))
            if (!linea.trimmed().isEmpty())
                codigos << linea.trimmed();
    if (codigos.isEmpty())
        return false;
    // The marks are counted before "SI" joins the values: two codes give "?,?" inside IN, and
    // "SI", added last, fills the final mark.
    QStringList marcas(codigos.size(), QStringLiteral("?"));
    codigos << QStringLiteral("SI");
    return ContarCalidad(QStringLiteral("SELECT COUNT(*) FROM GCNTROL WHERE Codigo IN (") + marcas.join(u',') +
                             QStringLiteral(") AND PiezasContables = ?"),
                         codigos) != 0;
}

TDateTime TMDCalidad::FechaUltimaCalibracion(const QString &CodigoEquipo)
{
    const QList<QVariantMap> filas =
        FilasCalidad(QStringLiteral("SELECT MAX(Fecha) AS Fecha FROM CALIBRAC WHERE CodigoEquipo = ?"), {CodigoEquipo});
    // MAX over no rows still returns one row with a null, which becomes the 0 date.
    return filas.isEmpty() ? TDateTime() : FechaDeColumnaCalidad(filas.first().value(QStringLiteral("Fecha")));
}

// Does nothing for unknown equipment or a locked date; this is checked before the question, so the
// user is not asked in vain.
void TMDCalidad::AjustaFechaProximaCalibracion(const QString &CodigoEquipo)
{
    const TDateTime ultima = FechaUltimaCalibracion(CodigoEquipo);
    const QList<QVariantMap> equipo = FilasCalidad(
        QStringLiteral("SELECT FechaProxCalBloqueada, IntervaloCalibracion FROM EQUIPO WHERE CodigoEquipo = ?"),
        {CodigoEquipo});
    if (equipo.isEmpty() || equipo.first().value(QStringLiteral("FechaProxCalBloqueada")).toString() == u"SI")
        return;
    TDateTime proxima;
    if (!ultima.IsEmpty()) {
        // The interval is in months, and the time of day is cut off so that a plain date is
        // stored.
        proxima = DateOf(SumarMeses(equipo.first().value(QStringLiteral("IntervaloCalibracion")).toInt(), ultima));
    } else {
        const QString titulo = QStringLiteral("Fecha de Próxima Calibración");
        // Asks until the answer is a valid date; a blank answer gives up and leaves the stored
        // date untouched.
        for (;;) {
            QString respuesta;
            MensajePedirTexto(
                QStringLiteral("Introduzca la Fecha de Próxima Calibración para el Equipo ") + CodigoEquipo, respuesta);
            if (respuesta.trimmed().isEmpty())
                return;
            if (EsFechaValida(respuesta, titulo)) {
                proxima = TextoAFechaHora(respuesta);
                break;
            }
        }
    }
    // A failed update raises nothing and the earlier date stays in place.
    try {
        bd::Ejecutar(QStringLiteral("UPDATE EQUIPO SET FechaProximaCalibracion = ? WHERE CodigoEquipo = ?"),
                     {proxima.ToQDateTime(), CodigoEquipo});
    } catch (const std::exception &) {
    }
}

QString TMDCalidad::GetEquiposSinCalibrar(TDateTime DesdeFecha)
{
    const QList<QVariantMap> equipos = FilasCalidad(
        QStringLiteral("SELECT FechaProximaCalibracion, CodigoEquipo, Descripcion, DiasAntelacion, FechaBaja FROM "
                       "EQUIPO WHERE FechaProximaCalibracion IS NOT NULL ORDER BY FechaProximaCalibracion"),
        {});
    QStringList filas;
    for (const QVariantMap &equipo : equipos) {
        const TDateTime proxima = FechaDeColumnaCalidad(equipo.value(QStringLiteral("FechaProximaCalibracion")));
        const TDateTime baja = FechaDeColumnaCalidad(equipo.value(QStringLiteral("FechaBaja")));
        // Any withdrawal date takes the equipment off the list, even one still to come.
        if (proxima.Value() <= 0 || baja.Value() >= 1)
            continue;
        // Equipment due on day 100 with 10 notice days is listed from day 90 on, that day
        // included.
        if (proxima.Value() - equipo.value(QStringLiteral("DiasAntelacion")).toInt() > DesdeFecha.Value())
            continue;
        filas << VariantATexto(equipo.value(QStringLiteral("FechaProximaCalibracion"))) + u'|' +
                     equipo.value(QStringLiteral("CodigoEquipo")).toString() + u'|' +
                     equipo.value(QStringLiteral("Descripcion")).toString();
    }
    return filas.join(QStringLiteral("\r\n"));
}

} // namespace qvn
