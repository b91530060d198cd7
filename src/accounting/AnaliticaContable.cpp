// The analytic posting of journal lines of TMDContabilidad: an analytic
// entry of its own ("SI") or the line split by cost centre ("CC").
#include <accounting/MDContabilidad.h>

#include "RepartoAnalitica.h"
#include "ValoresContabilidad.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Redondeo.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/rtl/Formatting.h>

namespace qvn {

namespace {

// The line to distribute with its account's distribution type; empty when
// there is none (or the account distributes nothing). Raises when it cannot be read.
QVariantMap LineaADistribuir(int Ejercicio, int NumeroAsiento, int NumeroApunte)
{
    // The inner join and the two conditions on the type also drop a line whose account is missing
    // from CUENTA or has a NULL type. The caller sees the same empty map in all these cases. The
    // columns read here are the ones later copied to the new lines, so a field to be carried over
    // has to be added to this SELECT first.
    return bd::Fila(QStringLiteral("SELECT a.Fecha, a.NumeroDiario, a.Tipo, a.CodigoCuenta, a.CodigoConcepto, "
                                   "a.Descripcion, a.NumeroDocumento, a.CodigoContrapartida, a.ImporteDebe, "
                                   "a.ImporteHaber, a.Destino, a.Destino2, a.Observaciones, c.TipoRepartoAnalitica "
                                   "FROM APUNTE a JOIN CUENTA c ON c.Codigo = a.CodigoCuenta WHERE a.Ejercicio = ? "
                                   "AND a.NumeroAsiento = ? AND a.NumeroApunte = ? AND c.TipoRepartoAnalitica <> "
                                   "'Ninguno' AND c.TipoRepartoAnalitica <> ''"),
                    {Ejercicio, NumeroAsiento, NumeroApunte});
}

// A column missing from the map gives an empty text, not an error, so a misspelt field name goes
// unnoticed.
QString Texto(const QVariantMap &Linea, const char *Campo)
{
    return Linea.value(QLatin1String(Campo)).toString().trimmed();
}

} // namespace

// Returned by reference so that the interface can assign its dialog through it. It stays empty
// until then, and RepartoDeLinea tests it before calling.
std::function<std::optional<QList<TFilaRepartoAnalitica>>(const TOrigenRepartoAnalitica &, const QString &, bool)> &
TMDContabilidad::DialogoRepartoAnalitica()
{
    static std::function<std::optional<QList<TFilaRepartoAnalitica>>(const TOrigenRepartoAnalitica &, const QString &,
                                                                     bool)>
        dialogo;
    return dialogo;
}

// Gives three different results. No value means the line could not be read, with the message
// already shown, or that the dialog returned none. An empty list means there is nothing to
// distribute, which callers take as success. Otherwise it holds the rows to post. Linea comes back
// filled with the origin line, which the callers need for the side, the date and the texts.
std::optional<QList<TFilaRepartoAnalitica>> TMDContabilidad::RepartoDeLinea(int Ejercicio, int NumeroAsiento,
                                                                            int NumeroApunte,
                                                                            const QString &TipoRepartoAnalitica,
                                                                            bool CentrosCoste, QVariantMap &Linea)
{
    try {
        Linea = LineaADistribuir(Ejercicio, NumeroAsiento, NumeroApunte);
        if (Linea.isEmpty())
            return QList<TFilaRepartoAnalitica>{};
        const QString tipoCuenta = Texto(Linea, "TipoRepartoAnalitica");
        // Only the existence of a definition for the account matters here, so one row is enough.
        const bool definidas =
            bd::Valor(QStringLiteral("SELECT TOP 1 CodigoCuenta FROM ANALITIC WHERE CodigoCuenta = ?"),
                      {Texto(Linea, "CodigoCuenta")})
                .isValid();
        const bool automatico = TipoRepartoAnalitica == u"Auto";
        // Without definitions in ANALITIC only a "Manual" account goes on, and only when the call
        // is not "Auto". A "Documento" account without definitions, for example, distributes
        // nothing and the line stays as it is.
        if (!definidas && (automatico || tipoCuenta != u"Manual"))
            return QList<TFilaRepartoAnalitica>{};
        const Decimal debe = ImporteDe(Linea.value(QStringLiteral("ImporteDebe")));
        const Decimal haber = ImporteDe(Linea.value(QStringLiteral("ImporteHaber")));
        // The amount is the debit when there is one, otherwise the credit, and the flag beside it
        // keeps the side. A line with debit 0 and credit 250 gives 250 and false. Both callers
        // work out the side again with the same test on ImporteDebe, so the tests have to change
        // together.
        const TOrigenRepartoAnalitica origen{debe.IsZero() ? haber : debe,
                                             !debe.IsZero(),
                                             tipoCuenta,
                                             Texto(Linea, "CodigoCuenta"),
                                             Texto(Linea, "NumeroDocumento"),
                                             {}};
        // "Auto" never asks. When no dialog is installed, "Manual" and "Documento" accounts fall
        // through to the calculated proposal below, as do the other types.
        if (!automatico && (tipoCuenta == u"Manual" || tipoCuenta == u"Documento") && DialogoRepartoAnalitica()) {
            // The sum debe + haber shows the amount whichever side holds it, because the other one
            // is zero. The last call replaces %4 and %5 together, so a percent sign in the account
            // code is not taken for a marker.
            const QString etiqueta =
                QStringLiteral("Reparto procedente del Ejercicio %1 asiento %2 apunte %3 realizado a "
                               "la cuenta contable %4 por un importe de %5")
                    .arg(Ejercicio)
                    .arg(NumeroAsiento)
                    .arg(NumeroApunte)
                    .arg(origen.CodigoCuenta, FloatToStr(debe + haber));
            return DialogoRepartoAnalitica()(origen, etiqueta, CentrosCoste);
        }
        return CentrosCoste ? PropuestaRepartoCentrosCoste(origen) : PropuestaRepartoAnalitica(origen);
    } catch (const sql::SqlError &Error) {
        // Reported here, so callers only have to return false and must not show the error again.
        MensajeAviso(Error.text());
        return std::nullopt;
    }
}

// The ContabilidadAnalitica parameter picks the model: "CC" splits the line itself, "SI" posts a
// separate entry here, and any other value does nothing and succeeds. True therefore means that
// nothing is pending, not that something was written.
bool TMDContabilidad::ActualizarContabilidadAnalitica(int Ejercicio, int NumeroAsientoOrigen, int NumeroApunteOrigen,
                                                      const QString &TipoRepartoAnalitica)
{
    const QString modelo = Parametro(QStringLiteral("ContabilidadAnalitica"));
    if (modelo == u"CC")
        return ActualizarContabilidadAnaliticaCC(Ejercicio, NumeroAsientoOrigen, NumeroApunteOrigen,
                                                 TipoRepartoAnalitica);
    // Only year and entry both at zero count as no origin. The "CC" branch has already left and
    // makes this same test itself.
    if ((Ejercicio == 0 && NumeroAsientoOrigen == 0) || modelo != u"SI")
        return true;
    QVariantMap linea;
    const std::optional<QList<TFilaRepartoAnalitica>> filas =
        RepartoDeLinea(Ejercicio, NumeroAsientoOrigen, NumeroApunteOrigen, TipoRepartoAnalitica, false, linea);
    if (!filas)
        return false;
    // Nothing to distribute is a success: returning false would make AgregarApunteYAnalitica undo
    // the line it has just stored.
    if (filas->isEmpty())
        return true;
    const bool delDebe = !ImporteDe(linea.value(QStringLiteral("ImporteDebe"))).IsZero();
    const QDate fecha = linea.value(QStringLiteral("Fecha")).toDateTime().date();
    const int diario = ParametroEntero(QStringLiteral("NumeroDiarioAnalitica"));
    const QString reflejaDefecto = Parametro(QStringLiteral("CodigoCuentaRefleja"));
    const QString tipoDestino = Parametro(QStringLiteral("TipoDestinoAnalitica"));
    // "Procedencia" keeps the origin's own Destino, and any other setting uses its account code.
    // Destino2 travels after a comma because AgregarApunte splits the text there: "430" and
    // "OBRA1" go as "430,OBRA1" and end in the two columns again.
    QString destino = tipoDestino == u"Procedencia" ? Texto(linea, "Destino") : Texto(linea, "CodigoCuenta");
    if (!Texto(linea, "Destino2").isEmpty())
        destino += u',' + Texto(linea, "Destino2");
    const int concepto = linea.value(QStringLiteral("CodigoConcepto")).toInt();
    // The analytic entry and the link of its origin are one unit of work: a
    // line that cannot be stored leaves none of it.
    return EnTransaccionContable([&] {
        // AgregarAsiento may store a higher number than the one proposed if that one is taken, so
        // the lines and the link below must use the number it returns.
        const int asiento = AgregarAsiento(Ejercicio, SiguienteAsientoDisponibleAnalitica(Ejercicio), fecha, diario,
                                           QStringLiteral("Normal"));
        if (asiento == 0)
            return false;
        Decimal totalDebe, totalHaber;
        // Posts one line of the new entry and adds it to the totals. Line number 0 lets
        // AgregarApunte choose the next one. It gives 0 back for a line with no amount on either
        // side, so every row has to bring an amount or the whole entry is undone.
        const auto apunte = [&](const QString &Cuenta, const QString &Contrapartida, const Decimal &Debe,
                                const Decimal &Haber) {
            totalDebe += Debe;
            totalHaber += Haber;
            return AgregarApunte(Ejercicio, asiento, 0, fecha, diario, QStringLiteral("Normal"), Cuenta, concepto,
                                 Texto(linea, "Descripcion"), Texto(linea, "NumeroDocumento"), Contrapartida, Debe,
                                 Haber, destino, Texto(linea, "Observaciones"), Decimal()) != 0;
        };
        for (const TFilaRepartoAnalitica &fila : *filas) {
            const bool alMismoLado = fila.Tipo == u"Directo";
            // A "Directo" row goes to the side of the origin and any other to the opposite one.
            // With an origin on the credit side and a row of 100 that is not "Directo", both flags
            // are false, hence equal, and the 100 goes to the debit.
            const Decimal debe = alMismoLado == delDebe ? fila.Importe : Decimal();
            const Decimal haber = alMismoLado == delDebe ? Decimal() : fila.Importe;
            // The row's own mirror account wins over the default one. With neither, the row is
            // posted alone, without a line to balance it.
            const QString refleja = fila.CuentaRefleja.isEmpty() ? reflejaDefecto : fila.CuentaRefleja;
            if (!apunte(fila.CuentaAnalitica, refleja, debe, haber))
                return false;
            // The mirror line swaps both the accounts and the sides, so each row that has one
            // balances by itself: 100 to the debit of the analytic account is 100 to the credit of
            // the mirror.
            if (!refleja.isEmpty() && !apunte(refleja, fila.CuentaAnalitica, haber, debe))
                return false;
        }
        if (!reflejaDefecto.isEmpty() && totalDebe != totalHaber &&
            !apunte(reflejaDefecto, QString(), totalDebe < totalHaber ? totalHaber - totalDebe : Decimal(),
                    totalDebe < totalHaber ? Decimal() : totalDebe - totalHaber))
            return false;
        // Leaves in the origin line the text that EliminarAsientoAnaliticaAsociado looks for, such
        // as "Asiento:57". That method depends on this exact prefix, and with the other settings
        // no link is written.
        if (tipoDestino == u"Por Defecto")
            bd::Ejecutar(QStringLiteral("UPDATE APUNTE SET Destino = ? WHERE Ejercicio = ? AND NumeroAsiento = ? AND "
                                        "NumeroApunte = ?"),
                         {QStringLiteral("Asiento:") + QString::number(asiento), Ejercicio, NumeroAsientoOrigen,
                          NumeroApunteOrigen});
        return true;
    });
}

// Creates no entry: the origin line becomes the first share and the others are added to the same
// entry. A debit of 100 split 60 and 40 leaves 60 in the original line and 40 in a new one, with
// the same account and side, so the shares have to add up to the original amount.
bool TMDContabilidad::ActualizarContabilidadAnaliticaCC(int Ejercicio, int NumeroAsientoOrigen, int NumeroApunteOrigen,
                                                        const QString &TipoRepartoAnalitica)
{
    if (Ejercicio == 0 && NumeroAsientoOrigen == 0)
        return true;
    QVariantMap linea;
    const std::optional<QList<TFilaRepartoAnalitica>> filas =
        RepartoDeLinea(Ejercicio, NumeroAsientoOrigen, NumeroApunteOrigen, TipoRepartoAnalitica, true, linea);
    if (!filas)
        return false;
    if (filas->isEmpty())
        return true;
    const bool delDebe = !ImporteDe(linea.value(QStringLiteral("ImporteDebe"))).IsZero();
    const int decimales = SesionAplicacion.DecimalesMonedaBase;
    // Goes at the end of the parameters of both statements below, so its order must follow their
    // WHERE clauses.
    const QVariantList clave{Ejercicio, NumeroAsientoOrigen, NumeroApunteOrigen};
    // The split lines carry together the amount already posted to the
    // balances: every row is written, all of them or none, each statement checked.
    return EnTransaccionContable([&] {
        const TFilaRepartoAnalitica &primera = filas->first();
        const Decimal importe = RedondearDecimales(decimales, primera.Importe);
        // A first share that rounds to zero removes the origin line instead of leaving it without
        // an amount.
        const int cambiadas =
            EsCero(importe)
                ? bd::Ejecutar(QStringLiteral("DELETE FROM APUNTE WHERE Ejercicio = ? AND NumeroAsiento = ? AND "
                                              "NumeroApunte = ?"),
                               clave)
                : bd::Ejecutar(QStringLiteral("UPDATE APUNTE SET Destino = ?, ImporteDebe = ?, ImporteHaber = ? "
                                              "WHERE Ejercicio = ? AND NumeroAsiento = ? AND NumeroApunte = ?"),
                               QVariantList{primera.CuentaAnalitica, (delDebe ? importe : Decimal()).ToVariant(),
                                            (delDebe ? Decimal() : importe).ToVariant()} +
                                   clave);
        // The key must match exactly one line. If the origin has gone meanwhile, adding the other
        // shares would leave amounts that replace nothing.
        if (cambiadas != 1)
            return false;
        int siguiente = bd::Valor(QStringLiteral("SELECT ISNULL(MAX(NumeroApunte), 0) FROM APUNTE WHERE Ejercicio = ? "
                                                 "AND NumeroAsiento = ?"),
                                  {Ejercicio, NumeroAsientoOrigen})
                            .toInt();
        // Starts at 1 because the first row already took the origin line.
        for (qsizetype i = 1; i < filas->size(); ++i) {
            const Decimal parte = RedondearDecimales(decimales, filas->at(i).Importe);
            // A share skipped here uses up no number, as the counter only advances in the INSERT.
            if (EsCero(parte))
                continue;
            // Written directly and not through AgregarApunte, which would add the amounts to the
            // account balance a second time. Everything is copied from the origin except the
            // number, the amounts and Destino, which takes the cost centre.
            bd::Ejecutar(
                QStringLiteral("INSERT INTO APUNTE (Ejercicio, NumeroAsiento, NumeroApunte, Fecha, "
                               "NumeroDiario, Tipo, NumeroDocumento, CodigoContrapartida, Descripcion, "
                               "CodigoCuenta, CodigoConcepto, Destino2, Observaciones, ImporteDebe, "
                               "ImporteHaber, Destino) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {Ejercicio, NumeroAsientoOrigen, ++siguiente, linea.value(QStringLiteral("Fecha")),
                 linea.value(QStringLiteral("NumeroDiario")), linea.value(QStringLiteral("Tipo")),
                 linea.value(QStringLiteral("NumeroDocumento")), linea.value(QStringLiteral("CodigoContrapartida")),
                 linea.value(QStringLiteral("Descripcion")), linea.value(QStringLiteral("CodigoCuenta")),
                 linea.value(QStringLiteral("CodigoConcepto")), linea.value(QStringLiteral("Destino2")),
                 linea.value(QStringLiteral("Observaciones")), (delDebe ? parte : Decimal()).ToVariant(),
                 (delDebe ? Decimal() : parte).ToVariant(), filas->at(i).CuentaAnalitica});
        }
        return true;
    });
}

// A hook like DialogoRepartoAnalitica: empty until the interface assigns a viewer. It receives the
// title, the query and the list of columns.
std::function<void(const QString &, const QString &, const QString &)> &TMDContabilidad::VisorDetalle()
{
    static std::function<void(const QString &, const QString &, const QString &)> visor;
    return visor;
}

void TMDContabilidad::VerAsientodeAnalitica(int Ejercicio, int NumeroAsiento)
{
    if (!VisorDetalle())
        return;
    // The values put into the query text are integers, so they need no quoting. The second item of
    // each column line names a column of the SELECT, so both change together. Lines whose account
    // is not in CUENTA are left out by the join.
    VisorDetalle()(QStringLiteral("Detalle del asiento de Analítica : %1/%2").arg(Ejercicio).arg(NumeroAsiento),
                   QStringLiteral("SELECT T1.NumeroApunte, T1.Descripcion, T1.CodigoCuenta, T2.Titulo, T1.ImporteDebe, "
                                  "T1.ImporteHaber FROM APUNTE T1 JOIN CUENTA T2 ON T1.CodigoCuenta = T2.Codigo WHERE "
                                  "T1.Ejercicio = %1 AND T1.NumeroAsiento = %2 ORDER BY T1.NumeroApunte")
                       .arg(Ejercicio)
                       .arg(NumeroAsiento),
                   QStringLiteral("Apunte,NumeroApunte,43\r\nDescripción,Descripcion,110\r\nCuenta,CodigoCuenta,67\r\n"
                                  "Título,Titulo,180\r\nDebe,ImporteDebe,68\r\nHaber,ImporteHaber,68"));
}

// Returns the number of the stored line, or 0 when the line or its distribution failed and neither
// remains.
int TMDContabilidad::AgregarApunteYAnalitica(int Ejercicio, int NumeroAsiento, int NumeroApunte, const QDate &Fecha,
                                             int NumeroDiario, const QString &Tipo, const QString &CodigoCuenta,
                                             int CodigoConcepto, const QString &Descripcion,
                                             const QString &NumeroDocumento, const QString &CodigoContrapartida,
                                             const Decimal &ImporteDebe, const Decimal &ImporteHaber,
                                             const QString &Destino, const QString &Observaciones,
                                             const QString &TipoRepartoAnalitica, const Decimal &ImporteOrigen)
{
    int linea = 0;
    // The line and its distribution stand or fall together.
    const bool grabado = EnTransaccionContable([&] {
        linea = AgregarApunte(Ejercicio, NumeroAsiento, NumeroApunte, Fecha, NumeroDiario, Tipo, CodigoCuenta,
                              CodigoConcepto, Descripcion, NumeroDocumento, CodigoContrapartida, ImporteDebe,
                              ImporteHaber, Destino, Observaciones, ImporteOrigen);
        // The distribution reads the line back from APUNTE, so it has to be stored first. It gets
        // the number returned by AgregarApunte because NumeroApunte may be 0, meaning the next
        // free one.
        return linea != 0 && ActualizarContabilidadAnalitica(Ejercicio, NumeroAsiento, linea, TipoRepartoAnalitica);
    });
    // The variable keeps the number even when the distribution failed and the line was undone, so
    // the result of the transaction decides.
    return grabado ? linea : 0;
}

} // namespace qvn
