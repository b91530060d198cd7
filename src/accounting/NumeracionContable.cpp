// Entry and document numbering of TMDContabilidad: the next free number of
// a journal or a register, the stored maximum plus one within the ranges
// the accounting parameters configure. A number past the end of a full
// range that falls inside another range is refused (0, with a warning).
#include <accounting/MDContabilidad.h>

#include "ValoresContabilidad.h"

#include <genew/core/ConexionesEmpresa.h>
#include <genew/core/SentenciasBD.h>
#include <genew/modulo/SesionAplicacion.h>

#include <limits>

namespace qvn {

namespace {

// A numbering range with both ends included. Both ends at 0 mean that it is not configured, which
// is also the default state.
struct TRango
{
    qint64 Desde = 0;
    qint64 Hasta = 0;
    bool Configurado() const { return Desde != 0 || Hasta != 0; }
    // Without the Configurado test, a range that is not configured would still contain the number
    // 0.
    bool Contiene(qint64 Numero) const { return Configurado() && Numero >= Desde && Numero <= Hasta; }
};

// A counter's range: the counter to the counter with its trailing zeros turned into nines.
TRango RangoContador(qint64 Contador)
{
    // A counter of 900000 gives the range 900000 to 999999, so the trailing zeros of the counter
    // set how many numbers the range holds.
    return {Contador, CerosFinalesANueves(Contador)};
}

// The highest number of the column between two bounds of the year; 0 when there is none.
qint64 MaximoEntre(const QString &Tabla, const QString &Columna, int Ejercicio, qint64 Desde, qint64 Hasta)
{
    // Table and column names cannot be bound as parameters, so they are joined into the text and
    // must come from the code. MAX over no rows is null, which converts to 0; callers therefore
    // read 0 as "nothing numbered yet".
    return bd::Valor(QStringLiteral("SELECT MAX(") + Columna + QStringLiteral(") FROM ") + Tabla +
                         QStringLiteral(" WHERE Ejercicio = ? AND ") + Columna + QStringLiteral(" >= ? AND ") +
                         Columna + QStringLiteral(" <= ?"),
                     {Ejercicio, Desde, Hasta})
        .toLongLong();
}

// The number, or 0 with a warning when it falls inside another configured range.
int FueraDeOtrosRangos(qint64 Numero, const QList<TRango> &Otros)
{
    // The caller passes only the ranges its number must stay out of, never the one it is numbering
    // in, or each number would be refused.
    for (const TRango &rango : Otros)
        if (rango.Contiene(Numero)) {
            MensajeAviso(QStringLiteral("¡No quedan números libres en el rango! El número ") + QString::number(Numero) +
                         QStringLiteral(" pertenece a otro rango de numeración."));
            return 0;
        }
    // A number beyond the int range also gives 0, in this case without a warning.
    return Numero > std::numeric_limits<int>::max() ? 0 : int(Numero);
}

// The register of the company that keeps the document: its own database when it is not the active one.
QString TablaEmpresa(const QString &Tabla, int EmpresaContable)
{
    return EmpresaContable == SesionAplicacion.CodigoEmpresa
               ? Tabla
               : DatabaseNameEmpresa(EmpresaContable) + QStringLiteral(".dbo.") + Tabla;
}

} // namespace

// Chooses among three sequences: the analytic journal has its own method, the receptions journal
// numbers inside its counter's range, and every other journal shares the numbers below both
// ranges. A result of 0 means that no number could be given.
int TMDContabilidad::SiguienteAsientoDisponible(int Ejercicio, int NumeroDiario)
{
    const bool analitica = Parametro(QStringLiteral("ContabilidadAnalitica")) == u"SI";
    const bool recepciones = Parametro(QStringLiteral("ContabilAutoRecepciones")) == u"SI";
    if (analitica && NumeroDiario != 0 && NumeroDiario == ParametroEntero(QStringLiteral("NumeroDiarioAnalitica")))
        return SiguienteAsientoDisponibleAnalitica(Ejercicio);
    // A feature that is switched off leaves its range unconfigured, so its numbers neither limit
    // the ordinary entries nor cause a refusal.
    const TRango rangoAnalitica =
        analitica ? RangoContador(ParametroEntero(QStringLiteral("ContadorAnalitica"))) : TRango{};
    const TRango rangoRecepciones =
        recepciones ? RangoContador(ParametroEntero(QStringLiteral("ContadorRecepciones"))) : TRango{};
    try {
        if (recepciones && NumeroDiario != 0 &&
            NumeroDiario == ParametroEntero(QStringLiteral("NumeroDiarioRecepciones"))) {
            // The counter itself is never handed out.
            const qint64 maximo = MaximoEntre(QStringLiteral("ASIENTO"), QStringLiteral("Numero"), Ejercicio,
                                              rangoRecepciones.Desde, rangoRecepciones.Hasta);
            // With a counter of 800000 the first entry is 800001. Once 899999 is used the next
            // would be 900000, which is refused if the analytic range starts there.
            return FueraDeOtrosRangos(maximo ? maximo + 1 : rangoRecepciones.Desde + 1, {rangoAnalitica});
        }
        if (Ejercicio == 0)
            return 0;
        // Ordinary entries must end before the lowest special range. With counters 900000 and
        // 800000 the limit is 800000 and the maximum is sought from 1 to 799999; without this
        // bound, one analytic entry would push the ordinary numbering into its range.
        qint64 limite = std::numeric_limits<int>::max();
        for (const TRango &rango : {rangoAnalitica, rangoRecepciones})
            if (rango.Configurado() && rango.Desde < limite)
                limite = rango.Desde;
        const qint64 maximo =
            MaximoEntre(QStringLiteral("ASIENTO"), QStringLiteral("Numero"), Ejercicio, 1, limite - 1);
        // When 799999 is already taken, the next number is the start of a special range and is
        // refused here.
        if (maximo != 0)
            return FueraDeOtrosRangos(maximo + 1, {rangoAnalitica, rangoRecepciones});
    } catch (const sql::SqlError &Error) {
        MensajeAviso(Error.text());
        return 0;
    }
    // Reached only when the year has no ordinary entry yet. Number 1 is kept for the opening entry
    // by handing out 2; nothing is stored, so the message repeats until an entry is saved.
    MensajeInformacion(QStringLiteral("Se reserva el asiento número 1 para la apertura del ejercicio ") +
                       QString::number(Ejercicio));
    return 2;
}

int TMDContabilidad::SiguienteAsientoDisponible(int Ejercicio)
{
    // Journal 0 stands for no particular journal and skips both special sequences.
    return SiguienteAsientoDisponible(Ejercicio, 0);
}

int TMDContabilidad::SiguienteAsientoDisponibleAnalitica(int Ejercicio)
{
    if (Ejercicio == 0)
        return 0;
    const TRango analitica = RangoContador(ParametroEntero(QStringLiteral("ContadorAnalitica")));
    const TRango recepciones = Parametro(QStringLiteral("ContabilAutoRecepciones")) == u"SI"
                                   ? RangoContador(ParametroEntero(QStringLiteral("ContadorRecepciones")))
                                   : TRango{};
    qint64 numero = 0;
    try {
        numero = MaximoEntre(QStringLiteral("ASIENTO"), QStringLiteral("Numero"), Ejercicio, analitica.Desde,
                             analitica.Hasta);
    } catch (const sql::SqlError &Error) {
        MensajeAviso(Error.text());
        return 0;
    }
    // An empty range starts at the counter, which the next step then reserves. With a counter of
    // 900000 the first call returns 900001; with 900005 as the maximum it returns 900006.
    numero = numero ? numero + 1 : analitica.Desde;
    if (numero == analitica.Desde) {
        MensajeInformacion(QStringLiteral("Se reserva el asiento de analítica número ") +
                           QString::number(analitica.Desde) + QStringLiteral(" para la apertura del ejercicio ") +
                           QString::number(Ejercicio));
        ++numero;
    }
    return FueraDeOtrosRangos(numero, {recepciones});
}

// Numbers three sequences in the purchase register: self-invoices, DUA documents and, for any
// other option, ordinary invoices. The option must match the whole text. Returns 0 when the number
// is refused or the query fails.
int TMDContabilidad::SiguienteDocumentoCompras(int Ejercicio, int EmpresaContable, const QString &Opciones)
{
    const QString tabla = TablaEmpresa(QStringLiteral("RECIBIDA"), EmpresaContable);
    const TRango autofactura{ParametroEntero(QStringLiteral("SerieAutofacturaRDesde")),
                             ParametroEntero(QStringLiteral("SerieAutofacturaRHasta"))};
    const TRango dua{ParametroEntero(QStringLiteral("SerieDUARDesde")),
                     ParametroEntero(QStringLiteral("SerieDUARHasta"))};
    try {
        // Each option is paired with its own range and the range it must not enter. Unlike the
        // entry counters, the first number handed out is the start of the range itself.
        for (const auto &[opcion, propio, otro] :
             {std::tuple{u"Autofactura", autofactura, dua}, std::tuple{u"DUA", dua, autofactura}})
            if (Opciones == opcion) {
                const qint64 maximo =
                    MaximoEntre(tabla, QStringLiteral("NumeroDocumento"), Ejercicio, propio.Desde, propio.Hasta);
                return FueraDeOtrosRangos(maximo ? maximo + 1 : propio.Desde, {otro});
            }
        // Ordinary documents may lie on either side of the special ranges, so these are cut out of
        // the search instead of setting an upper limit. With ranges 9000 to 9499 and 9500 to 9999,
        // a maximum of 8999 leads to 9000 and a refusal, but an existing 10000 leads to 10001. An
        // empty register gives 1.
        const qint64 maximo =
            bd::Valor(QStringLiteral("SELECT MAX(NumeroDocumento) FROM ") + tabla +
                          QStringLiteral(" WHERE Ejercicio = ? AND NOT (NumeroDocumento >= ? AND NumeroDocumento <= ?) "
                                         "AND NOT (NumeroDocumento >= ? AND NumeroDocumento <= ?)"),
                      {Ejercicio, autofactura.Desde, autofactura.Hasta, dua.Desde, dua.Hasta})
                .toLongLong();
        return FueraDeOtrosRangos(maximo + 1, {autofactura, dua});
    } catch (const sql::SqlError &Error) {
        MensajeAviso(Error.text());
        return 0;
    }
}

// Works like the purchase numbering for self-invoices and credit notes, and adds numbering by
// series, requested as "Serie:" and the series code.
int TMDContabilidad::SiguienteDocumentoVentas(int Ejercicio, int EmpresaContable, const QString &Opciones)
{
    const QString tabla = TablaEmpresa(QStringLiteral("EMITIDA"), EmpresaContable);
    const TRango autofactura{ParametroEntero(QStringLiteral("SerieAutofacturaEDesde")),
                             ParametroEntero(QStringLiteral("SerieAutofacturaEHasta"))};
    const TRango abonos{ParametroEntero(QStringLiteral("SerieAbonosEDesde")),
                        ParametroEntero(QStringLiteral("SerieAbonosEHasta"))};
    try {
        for (const auto &[opcion, propio, otro] :
             {std::tuple{u"Autofactura", autofactura, abonos}, std::tuple{u"Abono", abonos, autofactura}})
            if (Opciones == opcion) {
                const qint64 maximo =
                    MaximoEntre(tabla, QStringLiteral("NumeroDocumento"), Ejercicio, propio.Desde, propio.Hasta);
                return FueraDeOtrosRangos(maximo ? maximo + 1 : propio.Desde, {otro});
            }
        if (Opciones.startsWith(QStringLiteral("Serie"))) {
            if (Parametro(QStringLiteral("SeriesFacturasEmitidas")) != u"SI")
                return 0;
            const int serie = TextoAEntero(Opciones.section(u':', 1));
            const QVariant digitos =
                bd::Valor(QStringLiteral("SELECT NumeroDigitos FROM SERIE WHERE Codigo = ?"), {serie});
            // A series that is not found, or has no number of digits, gives 0 without a warning.
            if (!digitos.isValid() || digitos.isNull())
                return 0;
            int d = digitos.toInt();
            // Nine digits is the most that always fits in an int. Any setting outside 4 to 9 is
            // taken as 9.
            if (d < 4 || d > 9)
                d = 9;
            // The digits count the whole number, series included: series 12 with 6 digits runs
            // from 120000 to 129999. The start is not handed out, so its first invoice is 120001.
            const TRango rango{(QString::number(serie) + QStringLiteral("000000000")).left(d).toLongLong(),
                               (QString::number(serie) + QStringLiteral("999999999")).left(d).toLongLong()};
            const qint64 maximo =
                MaximoEntre(tabla, QStringLiteral("NumeroDocumento"), Ejercicio, rango.Desde, rango.Hasta);
            return FueraDeOtrosRangos(maximo ? maximo + 1 : rango.Desde + 1, {autofactura, abonos});
        }
        // Ordinary invoices stay below both special ranges.
        qint64 limite = std::numeric_limits<int>::max();
        // A start of 0 means no such range; taking it as a limit would leave no room for ordinary
        // invoices.
        for (const TRango &rango : {abonos, autofactura})
            if (rango.Desde != 0 && rango.Desde < limite)
                limite = rango.Desde;
        const qint64 maximo = MaximoEntre(tabla, QStringLiteral("NumeroDocumento"), Ejercicio,
                                          std::numeric_limits<int>::min(), limite - 1);
        // If the last number below the limit is taken, the next one is the start of a special
        // range and is refused.
        return FueraDeOtrosRangos(maximo + 1, {autofactura, abonos});
    } catch (const sql::SqlError &Error) {
        MensajeAviso(Error.text());
        return 0;
    }
}

} // namespace qvn
