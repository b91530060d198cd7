// Invoice totals, origins, titles, rectified references and exchange rates of TMDContabilidad.
#include <accounting/MDContabilidad.h>

#include "ValoresContabilidad.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/Mensajes.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/rtl/Conversions.h>
#include <platform/sql/SqlEngine.h>

#include <QStringList>

namespace qvn {

namespace {

// The total of a register row: its bases, with the VAT of the origins in
// ConIVA, with VAT and surcharge of any origin outside both lists.
Decimal TotalRegistro(const QString &Tabla, const QString &Ejercicio, const QString &NumeroDocumento,
                      const QStringList &SoloBases, const QStringList &ConIVA)
{
    QVariantMap fila;
    // A failed read, after its warning, and an invoice that is not there both give zero, so a
    // caller cannot tell them from an invoice whose total is zero.
    try {
        fila = bd::Fila(QStringLiteral("SELECT * FROM ") + Tabla +
                            QStringLiteral(" WHERE Ejercicio = ? AND NumeroDocumento = ?"),
                        {TextoAEntero(Ejercicio), TextoAEntero(NumeroDocumento)});
    } catch (const sql::SqlError &Error) {
        MensajeAviso(Error.text());
        return {};
    }
    if (fila.isEmpty())
        return {};
    // Adds the three numbered columns of a field, as BaseImponible1 to BaseImponible3.
    const auto suma = [&](const QString &Campo) {
        Decimal total;
        for (const QChar n : {u'1', u'2', u'3'})
            total += ImporteDe(fila.value(Campo + n));
        return total;
    };
    // Trimmed because the column may come padded with blanks; the comparison with the lists does
    // respect case.
    const QString origen = fila.value(QStringLiteral("Origen")).toString().trimmed();
    Decimal total = suma(QStringLiteral("BaseImponible"));
    // With bases of 100, VAT of 21 and surcharge of 5.20, an origin in SoloBases gives 100, one in
    // ConIVA 121, and any other 126.20. SoloBases is tested first, so it wins if an origin stands
    // in both.
    if (SoloBases.contains(origen))
        return total;
    total += suma(QStringLiteral("ImporteIVA"));
    return ConIVA.contains(origen) ? total : total + suma(QStringLiteral("ImporteRgo"));
}

} // namespace

// No origin has VAT without surcharge here, so an issued invoice is either bases alone or
// everything. Inversion SP counts only its bases here, while a received one also counts its VAT.
Decimal TMDContabilidad::CalculaTotalFacturaEmitida(const QString &Ejercicio, const QString &NumeroDocumento)
{
    return TotalRegistro(QStringLiteral("EMITIDA"), Ejercicio, NumeroDocumento,
                         {QStringLiteral("Intracomunitario"), QStringLiteral("Inversion SP"),
                          QStringLiteral("Autofactura"), QStringLiteral("Plaza-Exenta"),
                          QStringLiteral("Intracomunitario SP")},
                         {});
}

Decimal TMDContabilidad::CalculaTotalFacturaRecibida(const QString &Ejercicio, const QString &NumeroDocumento)
{
    // A reverse-charge invoice counts the VAT of all its three lines, never the surcharge.
    return TotalRegistro(
        QStringLiteral("RECIBIDA"), Ejercicio, NumeroDocumento,
        {QStringLiteral("Intracomunitario"), QStringLiteral("Plaza-Exenta")},
        {QStringLiteral("Intracomunitario SP"), QStringLiteral("Inversion SP"), QStringLiteral("Autofactura")});
}

// Finds the origin of the received invoice behind a self-invoice: both share year, entry number
// and line number, so the entry of the first leads to the second. Empty when Tipo has no register,
// the row is not a self-invoice, or nothing matches.
QString TMDContabilidad::GetOrigenAutofactura(int Ejercicio, int NumeroDocumento, const QString &Tipo)
{
    const QString tabla = TablaRegistro(Tipo);
    if (tabla.isEmpty())
        return {};
    try {
        const QVariantMap fila = bd::Fila(QStringLiteral("SELECT NumeroAsiento, NumeroApunte, Origen FROM ") + tabla +
                                              QStringLiteral(" WHERE Ejercicio = ? AND NumeroDocumento = ?"),
                                          {Ejercicio, NumeroDocumento});
        // An invoice that is not there has an empty origin and leaves here as well.
        if (fila.value(QStringLiteral("Origen")).toString().trimmed() != u"Autofactura")
            return {};
        // The list of origins also keeps the self-invoice from finding itself when its own
        // register is RECIBIDA.
        return bd::Valor(QStringLiteral("SELECT Origen FROM RECIBIDA WHERE Ejercicio = ? AND NumeroAsiento = ? AND "
                                        "NumeroApunte = ? AND Origen IN ('Inversion SP', 'Intracomunitario SP', "
                                        "'Extracomunitario SP', 'Intracomunitario')"),
                         {Ejercicio, fila.value(QStringLiteral("NumeroAsiento")).toInt(),
                          fila.value(QStringLiteral("NumeroApunte")).toInt()})
            .toString();
    } catch (const sql::SqlError &Error) {
        MensajeAviso(Error.text());
        return {};
    }
}

QString TMDContabilidad::GetTituloCuenta(const QString &CodigoCuenta)
{
    if (CodigoCuenta.isEmpty())
        return {};
    try {
        return bd::Valor(QStringLiteral("SELECT Titulo FROM CUENTA WHERE Codigo = ?"), {CodigoCuenta}).toString();
    } catch (const sql::SqlError &Error) {
        MensajeAviso(Error.text());
        return {};
    }
}

// Finds the account of an entry by the function of the line's concept. Indicio must read
// "Funcion=" and the value; any other text gives an empty result. When several lines match, the
// lowest account code is returned.
QString TMDContabilidad::GetCuentaEnAsiento(int Ejercicio, int NumeroAsiento, const QString &Indicio)
{
    if (!Indicio.contains(QStringLiteral("Funcion=")))
        return {};
    try {
        return bd::Valor(QStringLiteral("SELECT MIN(A.CodigoCuenta) FROM APUNTE A JOIN CONCEPTO C ON "
                                        "A.CodigoConcepto = C.Codigo WHERE A.Ejercicio = ? AND A.NumeroAsiento = ? "
                                        "AND C.Funcion = ?"),
                         {Ejercicio, NumeroAsiento, Indicio.section(u'=', 1, 1)})
            .toString();
    } catch (const sql::SqlError &Error) {
        MensajeAviso(Error.text());
        return {};
    }
}

// The title set in the parameters comes first, then a fixed one for the name given; either is
// passed through the language messages when the data module is there.
QString TMDContabilidad::GetTituloCampoDestino(const QString &TipoDestino)
{
    // Destino2 and DestinoContable2 share one parameter, and so do the two first destinations;
    // only the fixed titles tell them apart.
    const bool segundo = TipoDestino == u"Destino2" || TipoDestino == u"DestinoContable2";
    QString titulo = Parametro(segundo ? QStringLiteral("TituloCampoDestino2") : QStringLiteral("TituloCampoDestino"));
    if (titulo.isEmpty())
        titulo = TipoDestino == u"Destino2"           ? QStringLiteral("Destino 2")
                 : TipoDestino == u"DestinoContable2" ? QStringLiteral("Destino Contable 2")
                 : TipoDestino == u"DestinoContable"  ? QStringLiteral("Destino Contable")
                                                      : QStringLiteral("Destino");
    return ModuloDatos ? ModuloDatos->GetMsgIdioma(titulo) : titulo;
}

// Splits a rectified invoice reference. "2023/0045" gives "2023" for Ejercicio, "45" for
// NumeroFacturaRectificada and "2023/45" for any other field name. Without a "/" the year comes
// from the argument: "45" with "2024" gives "2024/45".
QString TMDContabilidad::GetValorCampoFraRectificada(const QString &NombreCampo,
                                                     const QString &NumeroFacturaRectificada, const QString &Ejercicio)
{
    if (NumeroFacturaRectificada.isEmpty())
        return {};
    // Normalises a number by a round trip: leading zeros go, and a text that is no number, or does
    // not fit in 64 bits, becomes "0".
    const auto entero = [](const QString &Texto) {
        bool ok = false;
        const qlonglong n = Texto.trimmed().toLongLong(&ok);
        return QString::number(ok ? n : 0);
    };
    const bool conEjercicio = NumeroFacturaRectificada.contains(u'/');
    const QString ejercicio = entero(conEjercicio ? NumeroFacturaRectificada.section(u'/', 0, 0) : Ejercicio);
    const QString numero =
        entero(conEjercicio ? NumeroFacturaRectificada.section(u'/', 1, 1) : NumeroFacturaRectificada);
    if (NombreCampo == u"Ejercicio")
        return ejercicio;
    if (NombreCampo == u"NumeroFacturaRectificada")
        return numero;
    return ejercicio + u'/' + numero;
}

// Tries three dates in turn: the latest opening entry not after Fecha, the first entry of all, and
// the start of Ejercicio. CalculaSaldosCuentaSinVariosPorDia uses it to move back the start of a
// balance-sheet account.
QDate TMDContabilidad::GetFechaUltimaApertura(int Ejercicio, const QDate &Fecha)
{
    try {
        QVariant fecha =
            bd::Valor(QStringLiteral("SELECT MAX(Fecha) FROM ASIENTO WHERE Tipo = 'Apertura' AND Fecha <= ?"), {Fecha});
        // MAX over no rows still returns one row holding NULL, so the value is tested and not the
        // presence of a row.
        if (fecha.isNull() || !fecha.isValid())
            fecha = bd::Valor(QStringLiteral("SELECT MIN(Fecha) FROM ASIENTO"));
        if (!fecha.isNull() && fecha.isValid())
            return fecha.toDateTime().date();
    } catch (const sql::SqlError &Error) {
        MensajeAviso(Error.text());
    }
    // Also reached after a failed read, so the caller gets a start date in any case.
    return GetFechaInicioEjercicio(Ejercicio);
}

// Tells whether the amount in the document's own currency is to be recorded: the parameter is on,
// there is a currency and a rate, and the currency is not the base one.
bool TMDContabilidad::HayRegistroImporteOrigen(int CodigoMoneda, const Decimal &Cambio)
{
    // These tests come first to spare the query. They also rule out currency 0, so when no base
    // currency can be read, taken as 0, any currency counts as foreign.
    if (Parametro(QStringLiteral("RegistrarImporteOrigen")) != u"SI" || CodigoMoneda == 0 || Cambio.IsZero())
        return false;
    try {
        return CodigoMoneda !=
               bd::Valor(QStringLiteral("SELECT TOP 1 CodigoMonedaBase FROM PARAGENE"), {}, bd::SiHayTabla()).toInt();
    } catch (const sql::SqlError &Error) {
        MensajeAviso(Error.text());
        return false;
    }
}

// Looks for the rate in the latest exchange-difference line, then in the invoice's register row,
// and ends with 1. NumeroDocumento is matched whole against the journal and split as "year/number"
// for the register.
Decimal TMDContabilidad::GetUltimoCambio(const QString &NombreTabla, const QString &NumeroDocumento,
                                         const QString &CodigoCuenta)
{
    Decimal cambio;
    try {
        // The remark of the latest exchange-difference line of the document reads "Cambio: " and the rate.
        const QString nota =
            bd::Valor(QStringLiteral("SELECT TOP 1 REPLACE(Observaciones, 'Cambio: ', '') FROM "
                                     "APUNTE WHERE CodigoConcepto = ? AND NumeroDocumento = ? AND "
                                     "CodigoCuenta = ? ORDER BY Fecha DESC"),
                      {ParametroEntero(QStringLiteral("CodigoConceptoDifCambio")), NumeroDocumento, CodigoCuenta})
                .toString()
                .trimmed();
        // Two ways of reading the number are tried. A remark that is empty or holds other text
        // gives zero, which sends the search on to the register.
        if (!TryStrToDecimal(nota, cambio))
            cambio = Decimal::Parse(nota).value_or(Decimal());
        const QString tabla = TablaRegistro(NombreTabla);
        // Skipped when NombreTabla has no register, as there is then no table to name in the
        // statement.
        if (cambio.IsZero() && !tabla.isEmpty())
            cambio = ImporteDe(bd::Valor(QStringLiteral("SELECT Cambio FROM ") + tabla +
                                             QStringLiteral(" WHERE Ejercicio = ? AND NumeroDocumento = ?"),
                                         {TextoAEntero(NumeroDocumento.section(u'/', 0, 0)),
                                          TextoAEntero(NumeroDocumento.section(u'/', 1, 1))}));
    } catch (const sql::SqlError &Error) {
        MensajeAviso(Error.text());
    }
    // Zero stands for "not found" up to here and never leaves: a caller can multiply or divide by
    // the result, and a rate of 1 leaves the amount unchanged.
    return cambio.IsZero() ? Decimal(1) : cambio;
}

void TMDContabilidad::ExportarRequerimientoFacturasEmitidas(int)
{}

void TMDContabilidad::ExportarRequerimientoFacturasRecibidas(int)
{}

} // namespace qvn
