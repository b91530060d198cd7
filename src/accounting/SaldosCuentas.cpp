// Account balances of TMDContabilidad: the running balances of SALDO, kept
// with every journal line, and their reading by months or by dates.
#include <accounting/MDContabilidad.h>

#include "ValoresContabilidad.h"

#include <genew/core/ConexionesEmpresa.h>
#include <genew/core/SentenciasBD.h>
#include <genew/data/FuncionesValores.h>
#include <genew/modulo/EmpresasConsolidadas.h>

#include <QScopeGuard>
#include <QStringList>
#include <algorithm>

namespace qvn {

namespace {

// The sum of the balance columns of relative months Desde to Hasta ("0" for none).
QString ColumnasMeses(const char *Prefijo, int Desde, int Hasta)
{
    QStringList columnas;
    // The range is cut to the columns 1 to 13: 0 to 2 gives "(SaldoD1+SaldoD2)", and 5 to 4 gives
    // "0", which keeps the SELECT valid. ActualizaSaldoCuenta adds every amount to column 13
    // besides its month, so 13 to 13 reads the whole year.
    for (int m = std::max(Desde, 1); m <= std::min(Hasta, 13); ++m)
        columnas << QString::fromLatin1(Prefijo) + QString::number(m);
    return columnas.isEmpty() ? QStringLiteral("0") : QStringLiteral("(") + columnas.join(u'+') + u')';
}

} // namespace

// Adds the amounts to the account and to each shorter code it begins with, so the balance of a
// group is read directly without adding up its accounts. An empty code is no error and changes
// nothing.
bool TMDContabilidad::ActualizaSaldoCuenta(const QString &CodigoCuenta, const QDate &Fecha, const Decimal &ImporteDebe,
                                           const Decimal &ImporteHaber)
{
    if (CodigoCuenta.isEmpty())
        return true;
    // The column number is the relative month, not the calendar one, and the year is worked out
    // from the same first month, so both must come from the same date.
    const QString m = QString::number(GetMesRelativo(Fecha.month()));
    const int ejercicio = EjercicioDeFecha(Fecha, MesInicioEjercicio);
    QStringList prefijos;
    // From the full code down to its first character: "4300" gives "4300", "430", "43" and "4".
    for (qsizetype n = CodigoCuenta.size(); n >= 1; --n)
        prefijos << CodigoCuenta.left(n);
    // The database does the adding, so no balance read earlier is written back over another
    // posting. A new SALDO row names only account and year; its amount columns must start at zero
    // by default, as NULL plus an amount stays NULL.
    const QString actualizacion =
        QStringLiteral("UPDATE SALDO SET SaldoD%1 = SaldoD%1 + ?, SaldoD13 = SaldoD13 + ?, SaldoH%1 = SaldoH%1 + ?, "
                       "SaldoH13 = SaldoH13 + ? WHERE CodigoCuenta = ? AND Ejercicio = ?")
            .arg(m);
    // All the levels are updated in one transaction, so that an account and its groups do not
    // drift apart.
    return EnTransaccionContable([&] {
        QVariantList valores;
        for (const QString &prefijo : prefijos)
            valores << prefijo;
        QStringList existentes;
        // One query finds which of the prefixes are accounts, instead of one query for each.
        for (const QVariantMap &fila :
             bd::Filas(QStringLiteral("SELECT Codigo FROM CUENTA WHERE Codigo IN (") +
                           QStringList(prefijos.size(), QStringLiteral("?")).join(u',') + u')',
                       valores))
            existentes << fila.value(QStringLiteral("Codigo")).toString();
        for (const QString &codigo : prefijos) {
            // Prefixes that are not in CUENTA get no balance. Case is ignored because the database
            // may hold the code in another case than the one posted.
            if (!existentes.contains(codigo, Qt::CaseInsensitive))
                continue;
            // Inserted once whoever posts first: the row is made inside this write transaction.
            bd::Ejecutar(QStringLiteral("INSERT INTO SALDO (CodigoCuenta, Ejercicio) SELECT ?, ? WHERE NOT EXISTS "
                                        "(SELECT 1 FROM SALDO WHERE CodigoCuenta = ? AND Ejercicio = ?)"),
                         {codigo, ejercicio, codigo, ejercicio});
            // Each amount goes twice, for its month and for column 13, in the order of the marks
            // in the statement.
            bd::Ejecutar(actualizacion, {ImporteDebe.ToVariant(), ImporteDebe.ToVariant(), ImporteHaber.ToVariant(),
                                         ImporteHaber.ToVariant(), codigo, ejercicio});
        }
        return true;
    });
}

// Reads the stored columns of SALDO in two steps: the months asked for, then, for a balance-sheet
// account read from month 1, the net balance of earlier years. The months are relative unless
// Opciones holds "DesdeHastaMesReal". A database error warns and leaves both results at zero.
void TMDContabilidad::CalculaSaldosCuenta(const QString &CodigoCuenta, int Ejercicio, int DesdeMes, int HastaMes,
                                          bool CalcularDebe, bool CalcularHaber, Decimal &SaldoD, Decimal &SaldoH,
                                          const QString &Opciones)
{
    SaldoD = SaldoH = Decimal();
    if (Opciones.contains(QStringLiteral("DesdeHastaMesReal"))) {
        DesdeMes = GetMesRelativo(DesdeMes);
        HastaMes = GetMesRelativo(HastaMes);
    }
    // Debe and Haber are SQL expressions, either "0" or a sum from ColumnasMeses, and go into the
    // statement as text; only account and year are bound values.
    const auto leer = [&](int Anio, const QString &Debe, const QString &Haber) {
        return bd::Fila(QStringLiteral("SELECT ") + Debe + QStringLiteral(" AS D, ") + Haber +
                            QStringLiteral(" AS H FROM SALDO WHERE CodigoCuenta = ? AND Ejercicio = ?"),
                        {CodigoCuenta, Anio});
    };
    try {
        const QVariantMap fila =
            leer(Ejercicio, CalcularDebe ? ColumnasMeses("SaldoD", DesdeMes, HastaMes) : QStringLiteral("0"),
                 CalcularHaber ? ColumnasMeses("SaldoH", DesdeMes, HastaMes) : QStringLiteral("0"));
        SaldoD = ImporteDe(fila.value(QStringLiteral("D")));
        SaldoH = ImporteDe(fila.value(QStringLiteral("H")));
        if (DesdeMes != 1 || !EsCuentaDeBalance(CodigoCuenta))
            return;
        // A balance-sheet account read from the first month carries the
        // balance of the years before, back to the last year with an opening entry.
        const int primero =
            bd::Valor(QStringLiteral("SELECT MIN(Ejercicio) FROM SALDO WHERE CodigoCuenta = ?"), {CodigoCuenta})
                .toInt();
        // Each turn adds the year before anio, unless anio has an opening entry, which already
        // brings that balance in. Asked for 2024 with an opening only in 2023: 2024 has none, so
        // 2023 is added; then 2023 has one and the walk ends. An account without rows makes
        // primero 0, and then 1980 is the floor.
        for (int anio = Ejercicio; anio >= 1980 && anio - 1 >= primero; --anio) {
            const std::optional<bool> apertura = TipoAsientoPresente(QStringLiteral("Apertura"), anio);
            // No answer ends the walk just as an opening does; the years added so far stay in the
            // result.
            if (!apertura || *apertura)
                break;
            // Months 1 to 12 only, since column 13 holds the same amounts again. Both sides are
            // read whatever was asked for, because the net needs both.
            const QVariantMap anterior = leer(anio - 1, ColumnasMeses("SaldoD", 1, 12), ColumnasMeses("SaldoH", 1, 12));
            const Decimal d = ImporteDe(anterior.value(QStringLiteral("D")));
            const Decimal h = ImporteDe(anterior.value(QStringLiteral("H")));
            // A past year enters as its net, on one side: debit 300 and credit 100 add 200 to
            // SaldoD and nothing to SaldoH. When only one side is asked for, a net on the other
            // side is left out.
            if (CalcularHaber && h >= d)
                SaldoH += h - d;
            if (CalcularDebe && d >= h)
                SaldoD += d - h;
        }
    } catch (const sql::SqlError &Error) {
        MensajeAviso(Error.text());
        // Both are cleared again, so a failure halfway through the years leaves no partial
        // balance.
        SaldoD = SaldoH = Decimal();
    }
}

void TMDContabilidad::CalculaSaldosCuenta(const QString &CodigoCuenta, int Ejercicio, int DesdeMes, int HastaMes,
                                          Decimal &SaldoD, Decimal &SaldoH, const QString &Opciones)
{
    CalculaSaldosCuenta(CodigoCuenta, Ejercicio, DesdeMes, HastaMes, true, true, SaldoD, SaldoH, Opciones);
}

void TMDContabilidad::CalculaSaldosCuenta(const QString &CodigoCuenta, const QDate &DesdeFecha, const QDate &HastaFecha,
                                          Decimal &SaldoD, Decimal &SaldoH)
{
    // Reads the journal lines, as SALDO has no days. AbrirBalance is off so that DesdeFecha is
    // kept as given, even on the first day of a year.
    CalculaSaldosCuentaSinVariosPorDia(CodigoCuenta, {}, {}, DesdeFecha, HastaFecha, SaldoD, SaldoH, {},
                                       /*AbrirBalance=*/false);
}

// Adds up the lines of APUNTE for an account and those beginning with its code, filtered by date,
// destination and line type. DesdeFecha and Varios are taken by value because both are changed on
// the way. An empty account or a failed read gives zero on both sides.
void TMDContabilidad::CalculaSaldosCuentaSinVariosPorDia(const QString &CodigoCuenta, const QString &DesdeDestino,
                                                         const QString &HastaDestino, QDate DesdeFecha,
                                                         const QDate &HastaFecha, Decimal &SaldoD, Decimal &SaldoH,
                                                         QString Varios, bool AbrirBalance)
{
    SaldoD = SaldoH = Decimal();
    if (CodigoCuenta.isEmpty())
        return;
    // Destination bounds: the first code, a comma, the second; an empty pair is every value.
    const auto limites = [](const QString &Desde, const QString &Hasta, int Parte) {
        // "A,B" gives A as part 0 and B as part 1. A text without a comma has an empty second
        // part, so Destino2 is then not limited.
        const QString d = Desde.section(u',', Parte, Parte), h = Hasta.section(u',', Parte, Parte);
        return std::pair{d, d.isEmpty() && h.isEmpty() ? SinLimiteDestino : h};
    };
    QString condicion;
    const auto [d1, h1] = limites(DesdeDestino, HastaDestino, 0);
    const auto [d2, h2] = limites(DesdeDestino, HastaDestino, 1);
    // With no bound at all the condition is left out completely; with one, both ranges are
    // written, the open one too.
    if (!d1.isEmpty() || h1 != SinLimiteDestino || !d2.isEmpty() || h2 != SinLimiteDestino) {
        const auto rango = [](const QString &Campo, const QString &Desde, const QString &Hasta, const QString &Tipo) {
            const bool acotado = !Desde.isEmpty() || Hasta != SinLimiteDestino;
            // An open range stays text, since its upper end is the SinLimiteDestino mark and not a
            // number.
            const bool entero = acotado && Tipo == u"ftInteger";
            return CondicionRangoSQL(Campo, entero ? QString::number(TextoAEntero(Desde)) : Desde,
                                     entero ? QString::number(TextoAEntero(Hasta)) : Hasta,
                                     entero ? QStringLiteral("CAST_AS_INTEGER") : QStringLiteral("ftString"));
        };
        condicion += QStringLiteral(" AND ") + rango(QStringLiteral("AP.Destino"), d1, h1, TipoCampoDestino) +
                     QStringLiteral(" AND ") + rango(QStringLiteral("AP.Destino2"), d2, h2, TipoCampoDestino2);
    }
    // Line types: "[A;B]" only those, "A;B" all but those.
    QVariantList valores;
    const bool incluye = Varios.contains(u'[') && Varios.contains(u']');
    if (incluye)
        Varios = Varios.section(u'[', 1).section(u']', 0, 0);
    if (!Varios.isEmpty()) {
        const QStringList tipos = Varios.split(u';');
        condicion += (incluye ? QStringLiteral(" AND AP.Tipo IN (") : QStringLiteral(" AND AP.Tipo NOT IN (")) +
                     QStringList(tipos.size(), QStringLiteral("?")).join(u',') + u')';
        for (const QString &tipo : tipos)
            valores << tipo;
    }
    try {
        // When the range starts on the first day of a year, the start of a balance-sheet account
        // moves to the latest opening entry, so that what it carried since then is counted. From
        // any other day only the movements of the range are added.
        if (AbrirBalance && EsCuentaDeBalance(CodigoCuenta) &&
            DesdeFecha == GetFechaInicioEjercicio(EjercicioDeFecha(DesdeFecha, MesInicioEjercicio)))
            DesdeFecha = GetFechaUltimaApertura(EjercicioDeFecha(DesdeFecha, MesInicioEjercicio), DesdeFecha);
        // Appended after the line types because their marks come later in the statement. The z
        // tail makes the upper end take in the codes that begin with this one: "4300001" lies
        // between "430" and "430zzzzzzzzzz". Both dates are included.
        valores << CodigoCuenta << CodigoCuenta + QStringLiteral("zzzzzzzzzz") << DesdeFecha << HastaFecha;
        const QVariantMap fila =
            bd::Fila(QStringLiteral("SELECT SUM(AP.ImporteDebe) AS D, SUM(AP.ImporteHaber) AS H FROM ") +
                         prefijoConsolidacion_ + QStringLiteral("APUNTE AP WHERE 1 = 1") + condicion +
                         QStringLiteral(
                             " AND AP.CodigoCuenta >= ? AND AP.CodigoCuenta <= ? AND AP.Fecha >= ? AND AP.Fecha <= ?"),
                     valores);
        SaldoD = ImporteDe(fila.value(QStringLiteral("D")));
        SaldoH = ImporteDe(fila.value(QStringLiteral("H")));
    } catch (const sql::SqlError &Error) {
        MensajeAviso(Error.text());
        SaldoD = SaldoH = Decimal();
    }
}

// Turns the relative months into real dates and reads the journal lines, since the columns of
// SALDO do not tell line types apart.
void TMDContabilidad::CalculaSaldosCuentaSinVarios(const QString &CodigoCuenta, int Ejercicio, int DesdeMesRelativo,
                                                   int HastaMesRelativo, Decimal &SaldoD, Decimal &SaldoH,
                                                   const QString &Varios)
{
    QDate desde, hasta;
    GetDesdeHastaFechaReal(Ejercicio, DesdeMesRelativo, HastaMesRelativo, desde, hasta);
    CalculaSaldosCuentaSinVariosPorDia(CodigoCuenta, {}, {}, desde, hasta, SaldoD, SaldoH, Varios);
}

// Runs Calcular once for each company in the list, with prefijoConsolidacion_ pointing to its
// database. Only queries that write that prefix read the other company; the rest stay on the
// current one.
void TMDContabilidad::ParaCadaEmpresaConsolidada(const std::function<void()> &Calcular)
{
    for (const QString &codigo : ListaEmpresasAConsolidar) {
        // A company whose database is not there adds nothing.
        const QString base = DatabaseNameEmpresa(TextoAEntero(codigo));
        if (!sql::Engine::Instance().DatabaseExists(base))
            continue;
        prefijoConsolidacion_ = base + QStringLiteral(".dbo.");
        // Clears the prefix at the end of each turn, also when Calcular throws. Left set, later
        // queries of the company's own tables would read the other database.
        const auto restaurar = qScopeGuard([this] { prefijoConsolidacion_.clear(); });
        Calcular();
    }
}

void TMDContabilidad::ConsolidaSaldosCuentaSinVariosPorDia(const QString &CodigoCuenta, const QString &DesdeDestino,
                                                           const QString &HastaDestino, const QDate &DesdeFecha,
                                                           const QDate &HastaFecha, Decimal &SaldoD, Decimal &SaldoH,
                                                           const QString &Varios)
{
    // Without companies to consolidate the result is the plain balance of the current one.
    if (ListaEmpresasAConsolidar.isEmpty())
        return CalculaSaldosCuentaSinVariosPorDia(CodigoCuenta, DesdeDestino, HastaDestino, DesdeFecha, HastaFecha,
                                                  SaldoD, SaldoH, Varios);
    SaldoD = SaldoH = Decimal();
    if (CodigoCuenta.isEmpty())
        return;
    // The inner method resets its outputs, so each company fills its own pair and is added
    // afterwards: debits of 100 and 50 give 150. A company whose read fails has warned and adds
    // zero, and the others still count.
    ParaCadaEmpresaConsolidada([&] {
        Decimal d, h;
        CalculaSaldosCuentaSinVariosPorDia(CodigoCuenta, DesdeDestino, HastaDestino, DesdeFecha, HastaFecha, d, h,
                                           Varios);
        SaldoD += d;
        SaldoH += h;
    });
}

void TMDContabilidad::ConsolidaSaldosCuentaSinVariosPorDia(const QString &CodigoCuenta, const QDate &DesdeFecha,
                                                           const QDate &HastaFecha, Decimal &SaldoD, Decimal &SaldoH,
                                                           const QString &Varios)
{
    ConsolidaSaldosCuentaSinVariosPorDia(CodigoCuenta, {}, SinLimiteDestino, DesdeFecha, HastaFecha, SaldoD, SaldoH,
                                         Varios);
}

// Lists the accounts in the range as text, one per line, from the current company or from all
// those consolidated, each code once. A company that cannot be read gives a warning and the list
// goes on with the next.
QString TMDContabilidad::CreaListaCuentasConsolidada(const QString &DesdeCuenta, const QString &HastaCuenta,
                                                     const QString &Opciones)
{
    // vistos keeps the bare codes, because a finished line may also hold the title and would not
    // match between companies.
    QStringList lineas, vistos;
    const auto leer = [&] {
        try {
            for (const QVariantMap &fila :
                 bd::Filas(QStringLiteral("SELECT Codigo, Titulo FROM ") + prefijoConsolidacion_ +
                               QStringLiteral("CUENTA WHERE Codigo >= ? AND Codigo <= ? ORDER BY Codigo"),
                           {DesdeCuenta, HastaCuenta})) {
                const QString codigo = fila.value(QStringLiteral("Codigo")).toString();
                // Options are found by substring, so "SoloGruposNivelDesde" also switches this
                // test on.
                if (Opciones.contains(QStringLiteral("SoloGrupos")) && !EsGrupo(codigo))
                    continue;
                // Keeps the codes as long as DesdeCuenta: from "43", only groups of two
                // characters.
                if (Opciones.contains(QStringLiteral("SoloGruposNivelDesde")) && codigo.size() != DesdeCuenta.size())
                    continue;
                if (vistos.contains(codigo, Qt::CaseInsensitive))
                    continue; // the first company's title stays
                vistos << codigo;
                // The code is padded to ten characters before the ";", so "430" is followed by
                // seven blanks. A longer code is not cut.
                lineas << (Opciones.contains(QStringLiteral("SinTitulo"))
                               ? codigo
                               : codigo.leftJustified(10, u' ') + u';' +
                                     fila.value(QStringLiteral("Titulo")).toString());
            }
        } catch (const sql::SqlError &Error) {
            MensajeAviso(Error.text());
        }
    };
    if (ListaEmpresasAConsolidar.isEmpty())
        leer();
    else
        ParaCadaEmpresaConsolidada(leer);
    // Each query is ordered only within its own company, so the joined list is sorted again.
    std::sort(lineas.begin(), lineas.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    QString texto;
    // The last line ends in a line break too; an empty list gives an empty text.
    for (const QString &linea : lineas)
        texto += linea + QStringLiteral("\r\n");
    return texto;
}

} // namespace qvn
