// The analytic distribution of one journal line's amount, without widgets:
// the proposal over analytic accounts (the account's defined distribution,
// or for a "Documento" account the analytic entry of the line's document
// copied at the line's share) or over cost centres, and the check of each
// row. The dialog "Reparto de Contabilidad Analítica" (Contiana.h) shows
// and edits the rows; the analytic posting reads them.
#pragma once

#include <platform/rtl/Decimal.h>

#include <QList>
#include <QString>

namespace qvn {

struct TFilaRepartoAnalitica
{
    QString CuentaAnalitica; // analytic account or cost centre
    Decimal Importe;
    QString Tipo = QStringLiteral("Directo"); // "Directo" or "Inverso"
    QString CuentaRefleja;
};

struct TOrigenRepartoAnalitica
{
    Decimal ImporteOrigen;
    bool EsDelDebe = true;
    QString TipoRepartoAnalitica; // "Manual", "Documento" or another value
    QString CodigoCuenta;
    QString NumeroDocumento; // "year/number" of an invoice
    // A database's tables ("Nombre.dbo."), or empty for the company's own.
    QString DBNameTablaSQL;
};

// The rows proposed: each refused row (an account that does not exist, a
// repeated one) warned and left out.
QList<TFilaRepartoAnalitica> PropuestaRepartoAnalitica(const TOrigenRepartoAnalitica &Origen);
QList<TFilaRepartoAnalitica> PropuestaRepartoCentrosCoste(const TOrigenRepartoAnalitica &Origen);
// The warning that refuses a row, empty when it passes. Columna: the column
// left ("CuentaAnalitica", "CuentaRefleja", "Tipo"), empty for the whole row.
QString AvisoFilaReparto(const TFilaRepartoAnalitica &Fila, bool CentrosCoste, const QString &Columna,
                         const QString &DBNameTablaSQL);
// The title of an analytic account, or the description of a cost centre.
QString DescripcionCuentaReparto(const QString &Codigo, bool CentrosCoste, const QString &DBNameTablaSQL);

} // namespace qvn
