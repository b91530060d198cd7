// Tax periods of the invoice registers, fixed assets and the Intrastat items
// of a document, of TMDContabilidad.
#include <accounting/MDContabilidad.h>

#include "ValoresContabilidad.h"

#include <genew/core/ConexionesEmpresa.h>
#include <genew/core/SentenciasBD.h>
#include <genew/data/Funciones.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/os/Clock.h>

#include <QRegularExpression>
#include <QStringList>

namespace qvn {

namespace {

// Quarters counted from year 0: the quarter before the first of a year is the last of the one before.
int TrimestreAbsoluto(const QDate &Fecha)
{
    // The first quarter of 2024 is 8097 and the last of 2023 is 8096, so "the quarter before" is a
    // plain subtraction across the turn of the year.
    return Fecha.year() * 4 + TrimestreDeFecha(Fecha);
}

// The value of a key in a text of Name=Value lines.
QString ValorOpcion(const QString &Opciones, const QString &Clave)
{
    // The first line with the key wins. The key is case-sensitive, blanks around it and the value
    // are dropped, and further "=" signs stay in the value.
    for (const QString &linea : Opciones.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts))
        if (linea.section(u'=', 0, 0).trimmed() == Clave)
            return linea.section(u'=', 1).trimmed();
    return {};
}

} // namespace

// Returns the period as year and month. One value of FuncionSerie keeps the month of the reference
// date untouched; otherwise the result also depends on today's date, so the same invoice can get
// another period on another day.
QString TMDContabilidad::CalcularPeriodoImpositivo(const QDate &FechaReferencia, const QString &Opciones)
{
    QDate fecha = FechaReferencia;
    if (ValorOpcion(Opciones, QStringLiteral("FuncionSerie")) != u"Facturas Clave R.Especial 15") {
        int corte = ParametroEntero(QStringLiteral("DiaCortePeriodoImpositivo"));
        if (corte < 1 || corte > 30)
            corte = 15;
        const QDate hoy = Clock::Today();
        if (ParametrosRegimenIva() == u"IVA Normal Mensual") {
            // Until the cut-off a late invoice still goes to the month before.
            const QDate primero(hoy.year(), hoy.month(), 1);
            // With a cut-off of 15, an invoice of 20 March gets March when handled on 10 April and
            // April when handled on the 16th. One of 5 January handled on 10 April also gets
            // March, since only the month before is still open.
            fecha = hoy.day() > corte || primero <= FechaReferencia ? hoy : primero.addDays(-1);
        } else {
            // In the second quarter this gives (2 - 1) * 3 + 1 = 4, the first of April.
            const QDate inicioTrimestre(hoy.year(), (TrimestreDeFecha(hoy) - 1) * 3 + 1, 1);
            const QDate limite(hoy.year(), inicioTrimestre.month(), std::min(corte, inicioTrimestre.daysInMonth()));
            const int actual = TrimestreAbsoluto(hoy), referencia = TrimestreAbsoluto(FechaReferencia);
            // With a cut-off of 15 and today 10 April 2024, 5 February keeps its own month, while
            // 20 November 2023 moves to March, the end of the quarter before. On 20 April that
            // quarter is closed and both get April. A date in the current or a later quarter keeps
            // its month in either case.
            if (hoy <= limite)
                fecha = referencia >= actual - 1 ? FechaReferencia : inicioTrimestre.addDays(-1);
            else
                fecha = referencia > actual - 1 ? FechaReferencia : hoy;
        }
    }
    return fecha.toString(QStringLiteral("yyyy/MM"));
}

bool TMDContabilidad::AsignarPeriodoImpositivo(QString &MsgError)
{
    MsgError.clear();
    QString motivo;
    // Both registers are updated inside one EnTransaccionContable call, which reports its reason
    // for failing through motivo. The SQL pads the month to two digits, so March gives "03", in
    // the same form CalcularPeriodoImpositivo returns.
    const bool asignado = EnTransaccionContable(
        [] {
            // Only the invoices without a period take the month of their journal line.
            for (const char *tabla : {"RECIBIDA", "EMITIDA"})
                bd::Ejecutar(QStringLiteral("UPDATE R SET R.PeriodoImpositivo = CAST(YEAR(A.Fecha) AS VARCHAR(4)) + "
                                            "'/' + RIGHT('0' + RTRIM(MONTH(A.Fecha)), 2) FROM %1 R JOIN APUNTE A ON "
                                            "R.Ejercicio = A.Ejercicio AND R.NumeroAsiento = A.NumeroAsiento AND "
                                            "R.NumeroApunte = A.NumeroApunte WHERE R.PeriodoImpositivo IS NULL OR "
                                            "R.PeriodoImpositivo = ''")
                                 .arg(QString::fromLatin1(tabla)));
            return true;
        },
        &motivo);
    if (!asignado)
        MsgError = QStringLiteral("Error: ") + motivo;
    return asignado;
}

Decimal TMDContabilidad::ValorAdquisicionBien(const QString &CodigoBien, const QDate &Fecha)
{
    // The first row of the history (the earliest) whatever it holds, then
    // every row that is neither a depreciation percentage nor an amount.
    Decimal valor;
    try {
        bool primera = true;
        for (const QVariantMap &fila :
             bd::Filas(QStringLiteral("SELECT Porcentaje, Importe, ValorInversion FROM HISTBIEN WHERE CodigoBien = ? "
                                      "AND Fecha <= ? ORDER BY Fecha, Linea"),
                       {CodigoBien, Fecha})) {
            // Rows with an investment of 10000, then a depreciation amount of 1000, then an
            // investment of 2000 without percentage or amount add up to 12000. The order by date
            // and line is what makes the first row the earliest.
            if (primera || (ImporteDe(fila.value(QStringLiteral("Porcentaje"))).IsZero() &&
                            ImporteDe(fila.value(QStringLiteral("Importe"))).IsZero()))
                valor += ImporteDe(fila.value(QStringLiteral("ValorInversion")));
            primera = false;
        }
    } catch (const sql::SqlError &Error) {
        // The value is still returned after the warning, so a caller cannot tell a failed read
        // from an asset without value.
        MensajeAviso(Error.text());
    }
    return valor;
}

// Adds up the depreciation amounts up to and including the date. After a database error the result
// is a default Decimal.
Decimal TMDContabilidad::AmortizacionAcumuladaBien(const QString &CodigoBien, const QDate &Fecha)
{
    try {
        return ImporteDe(
            bd::Valor(QStringLiteral("SELECT SUM(Importe) FROM HISTBIEN WHERE CodigoBien = ? AND Fecha <= ?"),
                      {CodigoBien, Fecha}));
    } catch (const sql::SqlError &Error) {
        MensajeAviso(Error.text());
        return {};
    }
}

QString TMDContabilidad::GetCodigoBienGrupo(const QString &CodigoBien)
{
    try {
        // Shortens the code from the end, so the longest prefix that is a group asset wins:
        // "ABC12" tries "ABC1", "ABC", "AB" and "A". The code itself is never tried, and a code of
        // one character or none skips the loop and gives an empty result.
        for (qsizetype n = CodigoBien.size() - 1; n >= 1; --n)
            if (bd::Valor(QStringLiteral("SELECT Codigo FROM BIEN WHERE Codigo = ? AND EsBienGrupo = 'SI'"),
                          {CodigoBien.left(n)})
                    .isValid())
                return CodigoBien.left(n);
    } catch (const sql::SqlError &Error) {
        MensajeAviso(Error.text());
    }
    return {};
}

bool TMDContabilidad::EliminarPartidasIntrastat(const QString &TipoTransaccion, const QString &DocumentoOrigen,
                                                int EmpresaContable)
{
    // Without a source document there is nothing to delete, which counts as success.
    if (DocumentoOrigen.isEmpty())
        return true;
    // Company 0 stands for the active one, whose table needs no database prefix.
    const QString prefijo = EmpresaContable != 0 && EmpresaContable != SesionAplicacion.CodigoEmpresa
                                ? DatabaseNameEmpresa(EmpresaContable) + QStringLiteral(".dbo.")
                                : QString();
    return EnTransaccionContable([&] {
        bd::Ejecutar(QStringLiteral("DELETE FROM ") + prefijo +
                         QStringLiteral("INTRSTAT WHERE TipoTransaccion = ? AND DocumentoOrigen = ?"),
                     {TipoTransaccion, DocumentoOrigen});
        // Deleting no rows is also a success; only an error makes the call fail.
        return true;
    });
}

} // namespace qvn
