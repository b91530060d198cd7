// Unposting a work report: its bonus lines, its entries of finished and
// defective pieces, its material movements and lines go, and so do the
// reports its posting made down the "Sig:3" chain with what they made. Only
// what the posting itself wrote is removed: its numbered movements and the
// serial rows of the same entry, never another report's.
#include "FuncionesProduccion.h"
#include "MDProduccion.h"
#include "MDProduccionExt.h"

#include <genew/core/SentenciasBD.h>
#include <genew/core/ServicioSQL.h>
#include <genew/core/Transacciones.h>
#include <genew/db/QVNConexiones.h>
#include <genew/modulo/ModuloDatos.h>
#include <warehouse/MDAlmacen.h>

namespace qvn {

using namespace produccion;

namespace {

// A chained report starts at most this many seconds after the report that made it (its key moved on by clashes).
constexpr int MaxSegundosEncadenado = 100;

// Shown unless a multiple deletion is running; always a false answer.
bool AvisoDesactualizacion(const QString &Texto)
{
    // With no data module at hand the message is shown too.
    if (!ModuloDatos || !ModuloDatos->EsEliminacionMultiple)
        MensajeAviso(Texto);
    return false;
}

// Rebuilds the key from a stored row, which must therefore hold these four columns; the reports
// are read with SELECT * here.
TClaveParte ClaveDe(const QVariantMap &Parte)
{
    return {Parte.value(QStringLiteral("CodigoOperario")).toInt(), Parte.value(QStringLiteral("Fecha")).toDateTime(),
            Parte.value(QStringLiteral("Hora")).toDateTime(), Parte.value(QStringLiteral("NumeroParte")).toInt()};
}

} // namespace

// Wraps Desactualizar in a transaction. That method deletes step by step and may stop halfway, so
// a false answer or an exception undoes everything removed so far, along the whole chain. The
// result is true once the transaction has been closed correctly.
bool TMDProduccion::DesactualizarParte(int CodigoOperario, const QDateTime &Fecha, const QDateTime &Hora,
                                       int NumeroParte)
{
    const TClaveParte clave{CodigoOperario, Fecha, Hora, NumeroParte};
    if (MetodoExtImplementado(QStringLiteral("DesactualizarParte")))
        return MDProduccionExt->DesactualizarParte(clave);
    if (!MDAlmacen)
        return false;
    TTransaccion transaccion(ConexionServicio(ConexionDatabase));
    if (!transaccion.Iniciada())
        return false;
    bool correcto = false;
    try {
        correcto = Desactualizar(clave);
    } catch (const std::exception &) {
        correcto = false;
    }
    if (!correcto) {
        transaccion.Deshacer();
        return false;
    }
    return transaccion.Finalizar();
}

// Unposts the report and then, turn by turn, the report its posting made for the next operation.
// The first report's row stays, while the chained ones are deleted. It opens no transaction and
// can return false with part of the work done, so the caller must undo it.
bool TMDProduccion::Desactualizar(const TClaveParte &Clave)
{
    QVariantMap parte = bd::Fila(QStringLiteral("SELECT * FROM PARTE WHERE ") + CondicionClave(), ValoresClave(Clave));
    if (parte.isEmpty())
        return AvisoDesactualizacion(QStringLiteral("¡No ha sido posible desactualizar el parte!"));
    // The chained reports are looked for on the day of the first report, whichever turn the loop
    // is on.
    const QDateTime fechaInicial = parte.value(QStringLiteral("Fecha")).toDateTime();
    // The loop has no condition of its own. It ends by a return: on a failure, on a report without
    // countable pieces, or when there is no further operation or report.
    for (bool primero = true;; primero = false) {
        const TClaveParte clave = ClaveDe(parte);
        try {
            bd::Ejecutar(QStringLiteral("DELETE FROM BONO WHERE ") + CondicionClave(), ValoresClave(clave));
        } catch (const std::exception &) {
            return AvisoDesactualizacion(QStringLiteral("¡ Bono no Eliminado !"));
        }
        // Such a report loses its bonus lines and the walk ends here, without looking at entries,
        // materials or a next report.
        if (parte.value(QStringLiteral("PiezasContables")).toString() == u"NO")
            return true;
        const int orden = parte.value(QStringLiteral("NumeroOrden")).toInt();
        const int secuencia = parte.value(QStringLiteral("NumeroSecuencia")).toInt();
        // The entry of finished pieces is removed only if the operation is the last one; defective
        // pieces, below, are removed at any operation. EliminarEntradas shows its own message, so
        // a plain false is enough.
        if (const int entrada = parte.value(QStringLiteral("NumeroMovimientoEntrada")).toInt();
            entrada != 0 && EsUltimaOperacion(orden, secuencia) &&
            !EliminarEntradas(clave, parte, QStringLiteral("EOF"), entrada, QStringLiteral("CantidadTerminada")))
            return false;
        if (const int defectuosas = parte.value(QStringLiteral("NumeroMovimientoDefect")).toInt();
            defectuosas != 0 &&
            !EliminarEntradas(clave, parte, QStringLiteral("EDF"), defectuosas, QStringLiteral("CantidadDefectuosas")))
            return false;
        // The column holds one movement number a line. From "1201", "1202" and an empty last line
        // come 1201 and 1202; the empty text converts to 0 and is skipped, as is anything that
        // isn't a number.
        for (const QString &linea : parte.value(QStringLiteral("NumeroMovimientoSalida")).toString().split(u'\n')) {
            const int numero = linea.trimmed().toInt();
            if (numero <= 0)
                continue;
            try {
                // The material lines go before the movement they name, so none is left pointing to
                // a deleted one.
                bd::Ejecutar(QStringLiteral("DELETE FROM PARTMAT WHERE NumeroMovimiento = ?"), {numero});
            } catch (const std::exception &) {
                return AvisoDesactualizacion(QStringLiteral("¡Parte de materiales del movimiento ") +
                                             QString::number(numero) + QStringLiteral(" no eliminado!"));
            }
            if (!MDAlmacen->EliminarMovimiento(numero))
                return AvisoDesactualizacion(QStringLiteral("¡Movimiento ") + QString::number(numero) +
                                             QStringLiteral(" no eliminado!"));
        }
        // Kept apart because the row is cleared further down, before the candidates are compared
        // with this quantity.
        const Decimal terminada = Cifra(parte.value(QStringLiteral("CantidadTerminada")));
        // Chained reports exist just because of the posting, so their rows go; the report the user
        // asked about stays.
        if (!primero) {
            try {
                bd::Ejecutar(QStringLiteral("DELETE FROM PARTE WHERE ") + CondicionClave(), ValoresClave(clave));
            } catch (const std::exception &) {
                return AvisoDesactualizacion(QStringLiteral("¡ Parte de la Siguiente Secuencia no Eliminado !"));
            }
        }
        const QVariantMap operacion = bd::Fila(QStringLiteral("SELECT CodigoComponente, OperacionPERT FROM OORDEN "
                                                              "WHERE NumeroOrden = ? AND NumeroSecuencia = ?"),
                                               {orden, secuencia});
        // Without this mark the posting made no next report. An operation that can't be found
        // reads as empty text and ends the walk as a success too.
        if (!operacion.value(QStringLiteral("OperacionPERT")).toString().contains(QLatin1String("Sig:3")))
            return true;
        // The next operation is the one with the nearest higher sequence in the same component;
        // sequences of other components in between are passed over.
        const QVariantMap siguiente =
            bd::Fila(QStringLiteral("SELECT TOP 1 NumeroSecuencia, TipoOperacion FROM OORDEN WHERE NumeroOrden = ? AND "
                                    "NumeroSecuencia > ? AND CodigoComponente = ? ORDER BY NumeroOrden, "
                                    "NumeroSecuencia"),
                     {orden, secuencia, operacion.value(QStringLiteral("CodigoComponente"))});
        if (siguiente.isEmpty())
            return true;
        // The report the posting made for the next operation, by how it made
        // it: its operator, its start a second or so later (or the same start
        // under a number of its own) and the pieces it carried on.
        const int operario = siguiente.value(QStringLiteral("TipoOperacion")).toString() == u"Externa"
                                 ? 0
                                 : Parametro(QStringLiteral("OperarioPorDefecto")).toInt();
        const QDateTime hora = HoraDelDia(clave.Hora);
        // There are two ways to match. A report numbered 0 starts from 1 to 100 seconds later:
        // after 10:00:00, from 10:00:01 up to but not including 10:01:41. If the current report
        // has a number, one with a higher number in the same second also qualifies. That is why
        // the number is bound twice, once for each test.
        const QList<QVariantMap> candidatos = bd::Filas(
            QStringLiteral("SELECT * FROM PARTE WHERE NumeroOrden = ? AND NumeroSecuencia = ? AND Fecha = ? AND "
                           "CodigoOperario = ? AND ((NumeroParte = 0 AND Hora >= ? AND Hora < ?) OR (? <> 0 AND "
                           "NumeroParte > ? AND Hora >= ? AND Hora < ?)) ORDER BY Hora, NumeroParte"),
            {orden, siguiente.value(QStringLiteral("NumeroSecuencia")), Dia(fechaInicial), operario, hora.addSecs(1),
             hora.addSecs(MaxSegundosEncadenado + 1), clave.NumeroParte, clave.NumeroParte, hora, hora.addSecs(1)});
        parte.clear();
        // The first candidate in time order with the same finished quantity is taken, which keeps
        // a neighbouring report with other pieces out of the chain.
        for (const QVariantMap &c : candidatos)
            if (Cifra(c.value(QStringLiteral("CantidadTerminada"))) == terminada) {
                parte = c;
                break;
            }
        // Finding no match is not an error: the next report may not exist, and what has been
        // unposted so far stands.
        if (parte.isEmpty())
            return true;
    }
}

// Removes the movement the report names plus the serial rows written with it. Those must share its
// type, order, line, day and second, and have a number in the range just after it. For entry 500
// and 3 pieces these are 501 and 502; with a quantity of 0 or 1 the range is empty and 500 goes
// alone.
bool TMDProduccion::EliminarEntradas(const TClaveParte &Clave, const QVariantMap &Parte, const QString &Tipo,
                                     int Numero, const QString &ColumnaCantidad)
{
    // The entry's serial rows follow its first one, one a unit; a row another report names is that report's.
    const qint64 unidades = std::max<qint64>(Cifra(Parte.value(ColumnaCantidad)).ToInt64(), 1);
    // The hour is compared as a one-second range, so a stored fraction of a second still matches.
    const QDateTime hora = HoraDelDia(Clave.Hora);
    const QList<QVariantMap> filas = bd::Filas(
        QStringLiteral("SELECT M.Numero FROM MOVIMTO M WHERE M.Numero = ? OR (M.TipoMovimiento = ? AND "
                       "M.NumeroDocumento = ? AND M.LineaDocumento = ? AND M.Fecha = ? AND M.Hora >= ? AND M.Hora < ? "
                       "AND M.Numero > ? AND M.Numero < ? AND NOT EXISTS (SELECT P.NumeroOrden FROM PARTE P WHERE "
                       "P.NumeroMovimientoEntrada = M.Numero OR P.NumeroMovimientoDefect = M.Numero)) ORDER BY "
                       "M.Numero"),
        {Numero, Tipo, Parte.value(QStringLiteral("NumeroOrden")), Parte.value(QStringLiteral("NumeroSecuencia")),
         Dia(Clave.Fecha), hora, hora.addSecs(1), Numero, Numero + unidades});
    // The numbers are read in full before the first deletion. If one fails, the earlier ones are
    // already gone, and the caller's transaction has to bring them back.
    for (const QVariantMap &fila : filas) {
        const int numero = fila.value(QStringLiteral("Numero")).toInt();
        if (!MDAlmacen->EliminarMovimiento(numero))
            return AvisoDesactualizacion(QStringLiteral("¡Movimiento ") + QString::number(numero) +
                                         QStringLiteral(" no eliminado!"));
    }
    return true;
}

} // namespace qvn
