// Invoice source, non-computable invoices and account codes of TMDContabilidad.
#include <accounting/MDContabilidad.h>

#include "ValoresContabilidad.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>

#include <QStringList>

namespace qvn {

namespace {

// The values of the view's column for the invoices dated in the range, each
// quoted, joined by ","; "''" (no document) when there is none.
QString ClausulaIN(const QString &Columna, const QString &Vista, const QDate &Desde, const QDate &Hasta)
{
    QStringList valores;
    try {
        // Both ends of the range count. Rows are not made distinct, so a value found on two rows
        // is listed twice, which IN accepts.
        for (const QVariantMap &fila :
             bd::Filas(QStringLiteral("SELECT ") + Columna + QStringLiteral(" AS Valor FROM ") + Vista +
                           QStringLiteral(" WHERE Fecha >= ? AND Fecha <= ? ORDER BY 1"),
                       {Desde, Hasta})) {
            const QString valor = fila.value(QStringLiteral("Valor")).toString().trimmed();
            if (!valor.isEmpty())
                valores << Entrecomillar(valor);
        }
    } catch (const sql::SqlError &Error) {
        MensajeAviso(Error.text());
    }
    // An IN list with nothing between its parentheses is a syntax error in SQL, so a quoted empty
    // text stands for no values.
    return valores.isEmpty() ? QStringLiteral("''") : valores.join(u',');
}

// Both numbers are cast to text because + between a number and a text would make SQL Server try an
// addition; year 2024 and number 15 give 2024/15.
const QString AnioYNumero = QStringLiteral("CAST(Ejercicio AS VARCHAR) + '/' + CAST(NumeroDocumento AS VARCHAR)");

} // namespace

QString TMDContabilidad::GetProcedenciaFactura(const QString &DesdeFecha, const QString &HastaFecha)
{
    try {
        // One row is enough to decide, so only the presence of a value is tested. A failed read is
        // warned and falls through to "Contabilidad".
        if (bd::Valor(
                QStringLiteral("SELECT TOP 1 NumeroFactura FROM FACTURA WHERE ") +
                    CondicionRangoSQL(QStringLiteral("Fecha"), DesdeFecha, HastaFecha, QStringLiteral("ftDateTime")),
                {}, bd::SiHayTabla())
                .isValid())
            return QStringLiteral("Facturación");
    } catch (const sql::SqlError &Error) {
        MensajeAviso(Error.text());
    }
    return QStringLiteral("Contabilidad");
}

QString TMDContabilidad::GetClausulaINFacturasNoComputables(const QDate &DesdeFecha, const QDate &HastaFecha)
{
    return ClausulaIN(QStringLiteral("NumeroDocumento"), QStringLiteral("dbo.vwZembro_EmitidasNoComputables"),
                      DesdeFecha, HastaFecha);
}

QString TMDContabilidad::GetClausulaINEmitidasNoComputables(const QDate &DesdeFecha, const QDate &HastaFecha)
{
    return ClausulaIN(AnioYNumero, QStringLiteral("dbo.vwZembro_EmitidasNoComputables"), DesdeFecha, HastaFecha);
}

QString TMDContabilidad::GetClausulaINRecibidasNoComputables(const QDate &DesdeFecha, const QDate &HastaFecha)
{
    return ClausulaIN(AnioYNumero, QStringLiteral("dbo.vwZembro_RecibidasNoComputables"), DesdeFecha, HastaFecha);
}

QString TMDContabilidad::NormalizarCuentaContable(const QString &CodigoCuenta)
{
    const int digitos = ParametroEntero(QStringLiteral("DigitosCuentas"));
    const qsizetype asterisco = CodigoCuenta.indexOf(u'*');
    // Without "*" the zeros go at the end: with 8 digits, "43" becomes "43000000". The max keeps
    // the count from going negative when the code is already longer.
    if (asterisco < 0)
        return CodigoCuenta + QString(std::max<qsizetype>(0, digitos - CodigoCuenta.size()), u'0');
    // The "*" gives way to the zeros, so it does not count in the length: with 8 digits, "430*12"
    // has 5 characters left and gets 3 zeros, "43000012".
    const qsizetype ceros = digitos - (CodigoCuenta.size() - 1);
    if (ceros <= 0)
        return CodigoCuenta;
    return CodigoCuenta.left(asterisco) + QString(ceros, u'0') + CodigoCuenta.mid(asterisco + 1);
}

bool TMDContabilidad::EsDocumentoAuxCobroPago(const QString &NumeroDocumento)
{
    // At least three slashes are needed: "2024/15/1" gives false and "2024/15/1/2" true.
    return NumeroDocumento.count(u'/') > 2;
}

} // namespace qvn
