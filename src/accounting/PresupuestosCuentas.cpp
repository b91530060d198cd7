// Account budgets of TMDContabilidad: the budget of a code over relative
// months, by account or by cost centre, and a group's budget rebuilt from
// its detail accounts.
#include <accounting/MDContabilidad.h>

#include "ValoresContabilidad.h"

#include <genew/core/SentenciasBD.h>
#include <genew/modulo/EmpresasConsolidadas.h>

#include <QStringList>

namespace qvn {

namespace {

// The budget columns of relative months Desde to Hasta joined by "+"; "0" for none.
QString ColumnasPresupuesto(int Desde, int Hasta)
{
    QStringList columnas;
    // Months outside 1 to 13 are cut off, not refused: 0 to 3 gives
    // Presupuesto1+Presupuesto2+Presupuesto3.
    for (int m = std::max(Desde, 1); m <= std::min(Hasta, 13); ++m)
        columnas << QStringLiteral("Presupuesto") + QString::number(m);
    // A range left empty by the cut, such as 14 to 15 or 5 to 4, must still give a valid SELECT;
    // the constant makes the budget come out as zero.
    return columnas.isEmpty() ? QStringLiteral("0") : columnas.join(u'+');
}

} // namespace

// An empty start with SinLimiteDestino as the end means no cost centre range, and the figure is
// the account's own PRESPUES row, matched by exact code. Any other range adds up PRESCOST by
// prefix. So 43 reads only the row of 43 in the first case, but takes in 430 and 43000001 in the
// second. A failed query is warned and counts as zero.
Decimal TMDContabilidad::PresupuestoCuenta(const QString &CodigoCuenta, const QString &DesdeDestino,
                                           const QString &HastaDestino, int Ejercicio, int DesdeMesRelativo,
                                           int HastaMesRelativo)
{
    const QString columnas = ColumnasPresupuesto(DesdeMesRelativo, HastaMesRelativo);
    try {
        if (DesdeDestino.isEmpty() && HastaDestino == SinLimiteDestino)
            return ImporteDe(bd::Valor(QStringLiteral("SELECT ") + columnas + QStringLiteral(" FROM ") +
                                           prefijoConsolidacion_ +
                                           QStringLiteral("PRESPUES WHERE CodigoCuenta = ? AND Ejercicio = ?"),
                                       {CodigoCuenta, Ejercicio}));
        // By cost centre: the code itself and every code that begins with it.
        return ImporteDe(bd::Valor(QStringLiteral("SELECT SUM(") + columnas + QStringLiteral(") FROM ") +
                                       prefijoConsolidacion_ +
                                       QStringLiteral("PRESCOST WHERE CodigoCentro >= ? AND CodigoCentro <= ? "
                                                      "AND Ejercicio = ? AND CodigoCuenta LIKE ?"),
                                   {DesdeDestino, HastaDestino, Ejercicio, CodigoCuenta + u'%'}));
    } catch (const sql::SqlError &Error) {
        MensajeAviso(Error.text());
        return {};
    }
}

Decimal TMDContabilidad::PresupuestoCuenta(const QString &CodigoCuenta, int Ejercicio, int DesdeMesRelativo,
                                           int HastaMesRelativo)
{
    return PresupuestoCuenta(CodigoCuenta, {}, SinLimiteDestino, Ejercicio, DesdeMesRelativo, HastaMesRelativo);
}

// With no companies to consolidate this is a plain PresupuestoCuenta. Otherwise it adds one
// PresupuestoCuenta per company visited, and an empty account code gives zero without a query.
Decimal TMDContabilidad::ConsolidaPresupuestoCuenta(const QString &CodigoCuenta, const QString &DesdeDestino,
                                                    const QString &HastaDestino, int Ejercicio, int DesdeMesRelativo,
                                                    int HastaMesRelativo)
{
    if (ListaEmpresasAConsolidar.isEmpty())
        return PresupuestoCuenta(CodigoCuenta, DesdeDestino, HastaDestino, Ejercicio, DesdeMesRelativo,
                                 HastaMesRelativo);
    Decimal total;
    if (!CodigoCuenta.isEmpty())
        ParaCadaEmpresaConsolidada([&] {
            // The arguments are the same on each pass; what can differ between companies is
            // prefijoConsolidacion_, which PresupuestoCuenta puts before the table name when it
            // runs.
            total += PresupuestoCuenta(CodigoCuenta, DesdeDestino, HastaDestino, Ejercicio, DesdeMesRelativo,
                                       HastaMesRelativo);
        });
    return total;
}

Decimal TMDContabilidad::ConsolidaPresupuestoCuenta(const QString &CodigoCuenta, int Ejercicio, int DesdeMesRelativo,
                                                    int HastaMesRelativo)
{
    return ConsolidaPresupuestoCuenta(CodigoCuenta, {}, SinLimiteDestino, Ejercicio, DesdeMesRelativo,
                                      HastaMesRelativo);
}

// Adds up the thirteen monthly budgets of the detail accounts under the group and writes them to
// the group's row. Modo only chooses the table that is read: with "CCoste" the sums come from
// PRESCOST, but the result still goes to PRESPUES. An empty group has nothing to rebuild and
// counts as done.
bool TMDContabilidad::RegenerarPresupuestosGrupo(const QString &CodigoGrupo, int Ejercicio, const QString &Modo)
{
    if (CodigoGrupo.isEmpty())
        return true;
    const QString tabla = Modo == u"CCoste" ? QStringLiteral("PRESCOST") : QStringLiteral("PRESPUES");
    QStringList sumas, asignaciones;
    for (int m = 1; m <= 13; ++m) {
        // Named so that the row's columns come in month order.
        sumas << QStringLiteral("ISNULL(SUM(P.Presupuesto%1), 0) AS T%2").arg(m).arg(m, 2, 10, QChar(u'0'));
        asignaciones << QStringLiteral("Presupuesto%1 = ?").arg(m);
    }
    const int digitos = ParametroEntero(QStringLiteral("DigitosCuentas"));
    // Only the detail accounts count: the result does not depend on the inner groups being rebuilt first.
    return EnTransaccionContable([&] {
        // The ten z's turn the prefix into a range: group 43 takes the codes from 43 to
        // 43zzzzzzzzzz, and the length test then keeps 43000001 and drops 430 when DigitosCuentas
        // is 8. An aggregate without GROUP BY returns one row even when nothing matches, and
        // ISNULL makes its sums 0, so a group without budgets is set to zeros.
        const QVariantMap totales = bd::Fila(
            QStringLiteral("SELECT ") + sumas.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + tabla +
                QStringLiteral(" P JOIN CUENTA C ON C.Codigo = P.CodigoCuenta WHERE P.Ejercicio = ? AND C.Codigo >= ? "
                               "AND C.Codigo <= ? AND LEN(C.Codigo) = ?"),
            {Ejercicio, CodigoGrupo, CodigoGrupo + QStringLiteral("zzzzzzzzzz"), digitos});
        // The UPDATE below changes only an existing row, so a group without one for the year gets
        // it first.
        bd::Ejecutar(QStringLiteral("INSERT INTO PRESPUES (CodigoCuenta, Ejercicio) SELECT ?, ? WHERE NOT EXISTS "
                                    "(SELECT 1 FROM PRESPUES WHERE CodigoCuenta = ? AND Ejercicio = ?)"),
                     {CodigoGrupo, Ejercicio, CodigoGrupo, Ejercicio});
        QVariantList valores;
        // A QVariantMap is walked in key order, T01 to T13, which must match the placeholders in
        // asignaciones; with unpadded names T10 would come before T2.
        for (const QVariant &total : totales)
            valores << total;
        valores << CodigoGrupo << Ejercicio;
        bd::Ejecutar(QStringLiteral("UPDATE PRESPUES SET ") + asignaciones.join(QStringLiteral(", ")) +
                         QStringLiteral(" WHERE CodigoCuenta = ? AND Ejercicio = ?"),
                     valores);
        return true;
    });
}

} // namespace qvn
