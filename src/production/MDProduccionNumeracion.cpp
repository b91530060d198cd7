// Small services around an order's life: its number (overall or within a
// series), the serial numbers of its output, the default work report that
// starts or finishes an operation, and the conversions between times and
// activity levels.
#include "FuncionesProduccion.h"
#include "MDProduccion.h"
#include "MDProduccionExt.h"

#include <genew/core/SentenciasBD.h>
#include <genew/core/ServicioSQL.h>
#include <genew/core/Transacciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/data/DatabaseError.h>
#include <platform/rtl/DateTime.h>

namespace qvn {

using namespace produccion;

namespace {

// A default report's number is taken again this many times while another report takes it first.
constexpr int MaxReintentosPartePorDefecto = 100;

} // namespace

// On an empty table MAX is null, which converts to 0, so the first order gets 1. The number is
// read, not reserved: it counts as taken only once an order is stored with it.
int TMDProduccion::SiguienteNumeroOF()
{
    return bd::Valor(QStringLiteral("SELECT MAX(Numero) FROM ORDEN")).toInt() + 1;
}

// Returns the next order number, overall or within the given series, or -1 when the series cannot
// supply one, so callers must test for -1 before using it. The parameters are refreshed first so
// that a change to the Series setting takes effect at once.
int TMDProduccion::NuevoNumeroOF(int CodigoSerie)
{
    TModuloDatos::RefrescarTabla(Parametros);
    if (Parametro(QStringLiteral("Series")) != u"SI")
        return bd::Valor(QStringLiteral("SELECT TOP 1 Numero FROM ORDEN ORDER BY Numero DESC")).toInt() + 1;
    const QVariant digitos =
        bd::Valor(QStringLiteral("SELECT NumeroDigitos FROM SERIE WHERE Codigo = ?"), {CodigoSerie});
    bool numero = false;
    int D = digitos.toInt(&numero);
    // A series that does not exist, has no digit count or holds one that is not a number ends
    // here, before a range is built from a meaningless length.
    if (!digitos.isValid() || digitos.isNull() || !numero)
        return -1;
    // Lengths outside 4 to 9 fall back to 9, the longest that still fits an int whatever the
    // digits are.
    if (D < 4 || D > 9)
        D = 9;
    const QString codigo = QString::number(CodigoSerie);
    // The series code forms the leading digits and the padding fills the rest. Series 25 with 6
    // digits gives 250000 to 259999.
    const qint64 bajo = (codigo + QStringLiteral("000000000")).left(D).toLongLong();
    const qint64 alto = (codigo + QStringLiteral("999999999")).left(D).toLongLong();
    const QVariant ultimo = bd::Valor(QStringLiteral("SELECT TOP 1 Numero FROM ORDEN WHERE Numero >= ? AND Numero <= ? "
                                                     "ORDER BY Numero DESC"),
                                      {bajo, alto});
    // An unused series starts one above its lower bound: 250001 in the example, not 250000.
    if (!ultimo.isValid() || ultimo.isNull())
        return int(bajo + 1);
    // A full series has no next number: the next series' first is not its own.
    if (ultimo.toLongLong() >= alto)
        return -1;
    // Counting goes on from the highest number in use, so gaps left by deleted orders are not
    // filled.
    return int(ultimo.toLongLong() + 1);
}

// Continues the serial numbers from the article's highest-numbered order with a usable lot. After
// 00000011-00000020, a quantity of 5 gives 00000021-00000025.
QString TMDProduccion::SiguienteRangoNumerosSeriePorOF(const QString &CodigoArticulo, const Decimal &Cantidad)
{
    QString T;
    for (const QVariantMap &orden :
         bd::Filas(QStringLiteral("SELECT NumeroLote FROM ORDEN WHERE CodigoArticulo = ? AND NumeroLote <> '' AND "
                                  "NumeroLote <> 'Auto' ORDER BY Numero DESC"),
                   {CodigoArticulo})) {
        const QString lote = orden.value(QStringLiteral("NumeroLote")).toString();
        const QString segunda = lote.section(u'-', 1, 1);
        // A range counts by its second half, a lot without a dash by its whole text. A lot that
        // leaves both parts empty, such as a lone dash, is passed over and the next older order is
        // tried.
        T = segunda.isEmpty() ? lote.section(u'-', 0, 0) : segunda;
        if (!T.isEmpty())
            break;
    }
    // Text that is not a number converts to 0, so numbering starts again from 1.
    const qint64 L = T.toLongLong();
    const qint64 ultimo = Cantidad.ToInt64() + L;
    if (ultimo == 0)
        return {};
    // The previous width is kept to preserve leading zeros, with 8 digits for a fresh start. It is
    // a minimum: after 99, a quantity of 5 gives 100-104.
    const int ancho = L == 0 ? 8 : int(T.size());
    return QStringLiteral("%1-%2").arg(L + 1, ancho, 10, QLatin1Char('0')).arg(ultimo, ancho, 10, QLatin1Char('0'));
}

// Stores one work report for the operation and posts it. True also covers the cases with nothing
// to do: an operation already started, or one that does not exist. When the extension module
// implements this method, it replaces everything below, the transaction included.
bool TMDProduccion::GenerarPartePorDefecto(int CodigoOperario, int NumeroOrden, int NumeroSecuencia,
                                           const QDateTime &FechaInicio, const QDateTime &HoraInicio,
                                           const QDateTime &FechaFinal, const QDateTime &HoraFinal, const QString &Modo)
{
    if (MetodoExtImplementado(QStringLiteral("GenerarPartePorDefecto")))
        return MDProduccionExt->GenerarPartePorDefecto(CodigoOperario, NumeroOrden, NumeroSecuencia, FechaInicio,
                                                       HoraInicio, FechaFinal, HoraFinal, Modo);
    const bool iniciar = Modo == u"Iniciar Operacion";
    const bool standard = Modo == u"Finalizar Operacion con Datos Standard";
    // Only an operation still at grade 0 can be started, so repeating the start does not add a
    // second report.
    if (iniciar && GradoAvanceOperacion(NumeroOrden, NumeroSecuencia) != u"0")
        return true;
    QVariantList situacion;
    // The values come back in the order of the requested names and are read below by position: 0
    // is the finished quantity, 1 the preparation time.
    if (standard)
        situacion =
            SituacionOperacionVar(NumeroOrden, NumeroSecuencia, QStringLiteral("CantidadTerminada;TiempoPreparacion"))
                .toList();
    const QVariantMap operacion =
        bd::Fila(QStringLiteral("SELECT TipoOperacion, CodigoProceso, CodigoComponente, NumeroOperacion, Tarifa, "
                                "Cantidad, TiempoEjecucionPrev, TiempoPreparacionPrev, UnidadTiempo FROM OORDEN WHERE "
                                "NumeroOrden = ? AND NumeroSecuencia = ?"),
                 {NumeroOrden, NumeroSecuencia});
    if (operacion.isEmpty())
        return true;
    Decimal Q, ejecucion, preparacion;
    // Only the standard finish fills in quantities and times; the other modes store zeros. With
    // 100 ordered and 40 finished, Q is 60. At 120 pieces an hour that takes 0.5 hours; in the
    // other units the planned time is per piece and is multiplied by Q. Overproduction gives 0,
    // not a negative quantity.
    if (standard) {
        Q = Cifra(operacion.value(QStringLiteral("Cantidad"))) - Cifra(situacion.value(0));
        if (Q.Sign() < 0)
            Q = {};
        const Decimal ritmo = Cifra(operacion.value(QStringLiteral("TiempoEjecucionPrev")));
        ejecucion =
            operacion.value(QStringLiteral("UnidadTiempo")).toString() != u"P/Hora" ? ritmo * Q : Cociente(Q, ritmo);
        const Decimal prevista = Cifra(operacion.value(QStringLiteral("TiempoPreparacionPrev")));
        // The planned preparation is charged only if no preparation time has been reported yet, so
        // it is not counted twice.
        if (!prevista.IsZero() && Cifra(situacion.value(1)).IsZero())
            preparacion = prevista;
    }
    // External work is booked under operator 0. From here on operario, not CodigoOperario, is used
    // for the rate lookup, the insert and the posting.
    const int operario = operacion.value(QStringLiteral("TipoOperacion")).toString() == u"Externa" ? 0 : CodigoOperario;
    QVariant tiempoOperario, tarifaOperario;
    if (Parametro(QStringLiteral("AsignarTiempoOperarioAuto")) == u"SI") {
        tarifaOperario = bd::Valor(QStringLiteral("SELECT TarifaHoraria FROM OPERARIO WHERE Codigo = ?"), {operario});
        tiempoOperario = ejecucion.Normalized().ToVariant();
    }
    // Grade 1 marks the operation as started and 3 as finished; the prefix test covers every
    // finishing mode, the standard one included. Other modes leave the grade empty.
    const QString grado = iniciar                         ? QStringLiteral("1")
                          : Modo.startsWith(u"Finalizar") ? QStringLiteral("3")
                                                          : QString();
    // The day and time are reduced once and used for both the insert and ActualizarParte, so the
    // posting gets exactly the key that was stored. The number in this key stays 0; the real one
    // is in numero, which may change on a retry.
    const TClaveParte clave{operario, Dia(FechaInicio), HoraDelDia(HoraInicio), 0};
    // One unit of work: a report that cannot be posted is not left stored.
    TTransaccion transaccion(ConexionServicio(ConexionDatabase));
    // Rolls back before showing the warning, so the transaction is not held open while the message
    // is displayed.
    const auto fallo = [&transaccion] {
        transaccion.Deshacer();
        MensajeAviso(QStringLiteral("¡Generación incorrecta del parte de trabajo!"));
        return false;
    };
    if (!transaccion.Iniciada())
        return fallo();
    int numero = bd::Valor(QStringLiteral("SELECT MAX(NumeroParte) FROM PARTE")).toInt() + 1;
    try {
        for (int intento = 1;; ++intento) {
            try {
                bd::Ejecutar(QStringLiteral(
                                 "INSERT INTO PARTE (CodigoOperario, Fecha, Hora, NumeroParte, FechaFinal, HoraFinal, "
                                 "NumeroOrden, NumeroSecuencia, CodigoProceso, CodigoComponente, NumeroOperacion, "
                                 "Tarifa, CantidadTerminada, TiempoPreparacion, TiempoEjecucion, TarifaOperario, "
                                 "TiempoOperario, PiezasContables, GradoAvance, CantidadDefectuosas, "
                                 "CantidadRecuperable, Importe, CodigoIncidencia, NumeroInformeInspeccion, "
                                 "NumeroMovimientoEntrada, NumeroMovimientoDefect, NumeroMovimientoSalida) VALUES "
                                 "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'SI', ?, 0, 0, 0, 0, 0, 0, "
                                 "0, '')"),
                             {operario, clave.Fecha, clave.Hora, numero, Dia(FechaFinal), HoraDelDia(HoraFinal),
                              NumeroOrden, NumeroSecuencia, operacion.value(QStringLiteral("CodigoProceso")),
                              operacion.value(QStringLiteral("CodigoComponente")),
                              operacion.value(QStringLiteral("NumeroOperacion")),
                              operacion.value(QStringLiteral("Tarifa")), Q.ToVariant(), preparacion.ToVariant(),
                              ejecucion.Normalized().ToVariant(), tarifaOperario, tiempoOperario, grado});
                break;
            } catch (const std::exception &error) {
                // Only a primary key clash is worth another try, with the maximum read again. Any
                // other error, or a clash on the hundredth attempt, goes to the outer handler,
                // which undoes the transaction.
                if (ClaveViolada(error) != TClaveViolada::Primaria || intento >= MaxReintentosPartePorDefecto)
                    throw;
                numero = bd::Valor(QStringLiteral("SELECT MAX(NumeroParte) FROM PARTE")).toInt() + 1;
            }
        }
    } catch (const std::exception &) {
        return fallo();
    }
    // Posting needs the stored row and its final number, so it follows the insert inside the same
    // transaction; if it fails, the insert is undone too.
    if (!ActualizarParte(operario, clave.Fecha, clave.Hora, numero))
        return fallo();
    return transaccion.Finalizar();
}

// Converts a time at standard activity to the given activity: with a standard of 100, 60 at
// activity 120 becomes 50. Zero activity returns the time unchanged, which also avoids a division
// by zero. The result has at most four decimals.
Decimal TMDProduccion::GetTiempoSegunActividad(const Decimal &Tiempo, const Decimal &Actividad)
{
    if (Actividad.IsZero())
        return Tiempo;
    const Decimal estandar = Cifra(Parametro(QStringLiteral("ActividadStandard")));
    return (estandar * Tiempo).Divided(Actividad, 4).Normalized();
}

// CfgActividad either names the source, calendar or work centre, or is itself the activity as
// text, such as 110. Whatever the source, a missing or zero activity becomes 100, so the result is
// never zero.
Decimal TMDProduccion::GetActividadCentro(const QString &CodigoProceso, const QString &CfgActividad,
                                          const QDateTime &Fecha)
{
    Decimal A;
    if (CfgActividad == u"S/Calendario") {
        // An invalid date, or one not after the base date, counts as no date: the calendar is not
        // queried and the default applies.
        if (Fecha.isValid() && Fecha.date() > BaseDate())
            A = Cifra(bd::Valor(QStringLiteral("SELECT TOP 1 Actividad FROM CALENPRO WHERE CodigoProceso = ? AND "
                                               "Fecha = ?"),
                                {CodigoProceso, Dia(Fecha)}));
    } else if (CfgActividad == u"S/Centro") {
        A = Cifra(bd::Valor(QStringLiteral("SELECT Actividad FROM PROCESO WHERE Codigo = ?"), {CodigoProceso}));
    } else {
        A = Cifra(CfgActividad);
    }
    return A.IsZero() ? Decimal(100) : A.Normalized();
}

Decimal TMDProduccion::TiempoMaximoOperacion(const QString &CodigoOperacion)
{
    if (MetodoExtImplementado(QStringLiteral("TiempoMaximoOperacion")))
        return MDProduccionExt->TiempoMaximoOperacion(CodigoOperacion);
    // Any exception while reading or calculating gives 0, the same result as an unknown operation
    // code, so callers cannot tell the two apart.
    try {
        const QVariantMap codigo =
            bd::Fila(QStringLiteral("SELECT UnidadTiempo, TiempoBase, ActividadMaxima FROM CODIGOOP WHERE Codigo = ?"),
                     {CodigoOperacion});
        if (codigo.isEmpty())
            return {};
        const Decimal base = Cifra(codigo.value(QStringLiteral("TiempoBase")));
        const Decimal maxima = Cifra(codigo.value(QStringLiteral("ActividadMaxima")));
        const Decimal estandar = Cifra(Parametro(QStringLiteral("ActividadStandard")));
        // A rate in pieces an hour grows with activity, while a time per piece shrinks. With
        // standard 100 and maximum 140, a rate of 100 becomes 140, but a time of 7 becomes 5.
        const Decimal tiempo = codigo.value(QStringLiteral("UnidadTiempo")).toString() == u"P/Hora"
                                   ? Cociente(base * maxima, estandar)
                                   : Cociente(estandar * base, maxima);
        return RedondearDecimales(2, tiempo).Normalized();
    } catch (const std::exception &) {
        return {};
    }
}

// Expresses the value at maximum activity as a whole percentage of the planned one: 140 against a
// planned 125 gives 112. It goes through TiempoMaximoOperacion, so an extension's version of that
// method counts here too. A missing or zero planned value returns 0 before the division.
Decimal TMDProduccion::ActividadMaximaCosto(const QString &CodigoOperacion)
{
    const Decimal prevista = Cifra(
        bd::Valor(QStringLiteral("SELECT TiempoEjecucionPrev FROM CODIGOOP WHERE Codigo = ?"), {CodigoOperacion}));
    if (prevista.IsZero())
        return {};
    return RedondearDecimales(0, Cociente(TiempoMaximoOperacion(CodigoOperacion) * Decimal(100), prevista))
        .Normalized();
}

} // namespace qvn
