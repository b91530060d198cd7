// The analytic posting of a journal line: an analytic entry with each row on
// its analytic and reflected accounts and the origin linked to it, or the
// line split by cost centre; a failure on the way leaves the lines and the
// balances as they were, and leaving the dialog posts nothing.
#include "ContabilidadFixture.h"

#include <support/ImprimirQString.h>

#include <genew/data/Mensajes.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Runs the analytic posting against a company database and compares the rows it leaves as plain
// text. SetUp builds accounts, cost centres and entry 1 of 2024; Reparto then sets how account
// 60000001 is shared out, and Linea posts to that entry. Reparto has to come before the posting,
// which takes the shares from its rows. Lineas and Saldos turn the journal lines and the balances
// into strings, so a test can check exact results or compare snapshots taken before and after a
// forced failure.
class AnaliticaContable : public ContabilidadFixture
{
protected:
    void SetUp() override
    {
        ContabilidadFixture::SetUp();
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("ANALITIC"), QStringLiteral("CCOSTE")}));
        // The counter starts at 500000 and the first analytic entry takes the next number, so the
        // tests expect 500001, then 500002.
        Empresa(QStringLiteral("UPDATE PARACONT SET ContabilidadAnalitica = 'SI', ContadorAnalitica = 500000, "
                               "NumeroDiarioAnalitica = 9, TipoDestinoAnalitica = 'Por Defecto'"));
        Crear();
        Cuentas({QStringLiteral("90000001"), QStringLiteral("99000001"), QStringLiteral("40000001")});
        // Inserted by hand because the origin account needs its own TipoRepartoAnalitica; with
        // 'Fijo' the rows of ANALITIC apply without the dialog.
        Empresa(QStringLiteral("INSERT INTO CUENTA (Codigo, Titulo, TipoRepartoAnalitica) VALUES ('60000001', "
                               "'Compras', 'Fijo')"));
        Empresa(QStringLiteral("INSERT INTO CCOSTE (CodigoCentro, Descripcion) VALUES ('C1', 'Taller'), ('C2', "
                               "'Oficina')"));
        // Linea always posts to this entry, so its number must be 1.
        ASSERT_EQ(contabilidad->AgregarAsiento(2024, 1, QDate(2024, 3, 10), 0, QStringLiteral("Normal")), 1);
    }
    // Replaces the whole distribution, so rows from an earlier call never add to the new ones.
    // Filas is pasted in as SQL tuples, in the column order of the INSERT.
    void Reparto(const char *Filas)
    {
        Empresa(QStringLiteral("DELETE FROM ANALITIC"));
        Empresa(QStringLiteral("INSERT INTO ANALITIC (CodigoCuenta, CuentaAnalitica, Porcentaje, ImporteFijo, Tipo, "
                               "CuentaRefleja) VALUES ") +
                QLatin1String(Filas));
    }
    // Posts to 60000001 and returns the new line's number within entry 1, or 0 when the posting
    // fails. Amounts are whole units.
    int Linea(int Debe, int Haber)
    {
        return contabilidad->AgregarApunteYAnalitica(2024, 1, 0, QDate(2024, 3, 10), 0, QStringLiteral("Normal"),
                                                     QStringLiteral("60000001"), 0, QStringLiteral("Fra. 7"),
                                                     QStringLiteral("2024/7"), QString(), Decimal(Debe), Decimal(Haber),
                                                     QString(), QString(), QStringLiteral("Auto"), Decimal());
    }
    // "entry/line account debit credit counter-account destination" of every line.
    QStringList Lineas()
    {
        QStringList lineas;
        // The order by entry and line lets tests pick lines by position. Amounts are rescaled to
        // two decimals to give one fixed text form, and an empty counter-account shows as two
        // spaces in a row.
        for (const QVariantMap &l : bd::Filas(QStringLiteral(
                 "SELECT NumeroAsiento, NumeroApunte, CodigoCuenta, ImporteDebe, ImporteHaber, CodigoContrapartida, "
                 "Destino FROM APUNTE ORDER BY NumeroAsiento, NumeroApunte")))
            lineas << QStringLiteral("%1/%2 %3 %4 %5 %6 %7")
                          .arg(l.value(QStringLiteral("NumeroAsiento")).toString(),
                               l.value(QStringLiteral("NumeroApunte")).toString(),
                               l.value(QStringLiteral("CodigoCuenta")).toString(),
                               ImporteDe(l.value(QStringLiteral("ImporteDebe"))).Rescaled(2).ToString(),
                               ImporteDe(l.value(QStringLiteral("ImporteHaber"))).Rescaled(2).ToString(),
                               l.value(QStringLiteral("CodigoContrapartida")).toString(),
                               l.value(QStringLiteral("Destino")).toString());
        return lineas;
    }
    // Gives "account|debit|credit" per account, in account order and joined by spaces, so two
    // snapshots are equal only if these balances are.
    QString Saldos()
    {
        QStringList filas;
        for (const QVariantMap &f :
             bd::Filas(QStringLiteral("SELECT CodigoCuenta, SaldoD13, SaldoH13 FROM SALDO ORDER BY CodigoCuenta")))
            filas << f.value(QStringLiteral("CodigoCuenta")).toString() + u'|' +
                         ImporteDe(f.value(QStringLiteral("SaldoD13"))).Rescaled(2).ToString() + u'|' +
                         ImporteDe(f.value(QStringLiteral("SaldoH13"))).Rescaled(2).ToString();
        return filas.join(u' ');
    }
};

TEST_F(AnaliticaContable, AsientoAnaliticoConSuCuentaRefleja)
{
    Reparto("('60000001', '90000001', 100, 0, 'Directo', '99000001')");
    ASSERT_EQ(Linea(100, 0), 1);
    // 'Directo' keeps the side of the origin: the 100 debit goes to 90000001 and the matching
    // credit to 99000001, each naming the other as counter-account.
    EXPECT_EQ(Lineas(), (QStringList{QStringLiteral("1/1 60000001 100.00 0.00  Asiento:500001"),
                                     QStringLiteral("500001/1 90000001 100.00 0.00 99000001 60000001"),
                                     QStringLiteral("500001/2 99000001 0.00 100.00 90000001 60000001")}));
    Reparto("('60000001', '90000001', 100, 0, 'Inverso', '99000001')");
    ASSERT_EQ(Linea(100, 0), 2);
    // Two origin lines and the two lines of entry 500001 come first, so position 4 is where entry
    // 500002 starts. 'Inverso' swaps the sides: 90000001 now takes the credit.
    EXPECT_EQ(Lineas().mid(4), (QStringList{QStringLiteral("500002/1 90000001 0.00 100.00 99000001 60000001"),
                                            QStringLiteral("500002/2 99000001 100.00 0.00 90000001 60000001")}));
}

TEST_F(AnaliticaContable, ElVisorMuestraLasLineasDelAsientoAnalitico)
{
    Reparto("('60000001', '90000001', 100, 0, 'Directo', '99000001')");
    ASSERT_EQ(Linea(100, 0), 1);
    const auto anterior = TMDContabilidad::VisorDetalle();
    QString titulo, columnas;
    QStringList filas;
    // Stands in for the dialog and runs the statement it receives, so the test checks the rows a
    // user would see.
    TMDContabilidad::VisorDetalle() = [&](const QString &Titulo, const QString &Sentencia, const QString &Columnas) {
        titulo = Titulo;
        columnas = Columnas;
        for (const QVariantMap &f : bd::Filas(Sentencia))
            filas << f.value(QStringLiteral("CodigoCuenta")).toString() + u' ' +
                         f.value(QStringLiteral("Titulo")).toString();
    };
    contabilidad->VerAsientodeAnalitica(2024, 500001);
    // The viewer is shared by the class and the lambda refers to local variables, so it must be
    // put back before they go out of scope.
    TMDContabilidad::VisorDetalle() = anterior;
    EXPECT_EQ(titulo, u"Detalle del asiento de Analítica : 2024/500001");
    EXPECT_TRUE(columnas.startsWith(QStringLiteral("Apunte,NumeroApunte,43\r\n"))) << columnas;
    EXPECT_EQ(filas,
              (QStringList{QStringLiteral("90000001 Cuenta 90000001"), QStringLiteral("99000001 Cuenta 99000001")}));
}

TEST_F(AnaliticaContable, UnFalloEnUnApunteAnaliticoNoDejaNada)
{
    Reparto("('60000001', '90000001', 100, 0, 'Directo', '99000001')");
    const QStringList lineas = Lineas();
    const QString saldos = Saldos();
    // The trigger rejects the reflected account, the second line of the analytic entry. In SQLite,
    // ABORT undoes only the failing statement, so removing the rows stored earlier is up to the
    // posting code.
    Fallo("CREATE TRIGGER FalloAnalitica BEFORE INSERT ON APUNTE WHEN NEW.CodigoCuenta = '99000001' BEGIN SELECT "
          "RAISE(ABORT, 'disco lleno'); END");
    EXPECT_EQ(Linea(100, 0), 0);
    EXPECT_EQ(Lineas(), lineas);
    EXPECT_EQ(Saldos(), saldos);
    // Only the entry from SetUp remains: the header of the analytic entry must go too, not just
    // its lines.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM ASIENTO")).toInt(), 1);
    EXPECT_TRUE(mensajes.Textos().join(u'\n').contains(QStringLiteral("disco lleno")));
}

TEST_F(AnaliticaContable, PorCentrosDeCosteLaLineaSeParte)
{
    ConParametro(QStringLiteral("ContabilidadAnalitica"), QStringLiteral("CC"));
    // In this mode CuentaAnalitica holds a cost centre code. A credit of 100 splits by percentage
    // into 60 for C1 and 40 for C2, both on the origin account.
    Reparto("('60000001', 'C1', 60, 0, '', ''), ('60000001', 'C2', 40, 0, '', '')");
    ASSERT_EQ(Linea(0, 100), 1);
    EXPECT_EQ(Lineas(), (QStringList{QStringLiteral("1/1 60000001 0.00 60.00  C1"),
                                     QStringLiteral("1/2 60000001 0.00 40.00  C2")}));
    // The split lines together carry what the balances already hold.
    EXPECT_TRUE(Saldos().contains(QStringLiteral("60000001|0.00|100.00"))) << Saldos();

    // A split row that cannot be stored leaves the line and the balances as they were.
    const QStringList lineas = Lineas();
    const QString saldos = Saldos();
    // Only the C2 part fails, so the C1 part must not stay behind. The snapshots already hold two
    // posted lines, which must survive as well.
    Fallo("CREATE TRIGGER FalloCentro BEFORE INSERT ON APUNTE WHEN NEW.Destino = 'C2' BEGIN SELECT RAISE(ABORT, "
          "'disco lleno'); END");
    EXPECT_EQ(Linea(0, 100), 0);
    EXPECT_EQ(Lineas(), lineas);
    EXPECT_EQ(Saldos(), saldos);
}

TEST_F(AnaliticaContable, SalirDelDialogoNoGrabaNada)
{
    // 'Manual' makes the posting ask for the distribution through the dialog instead of applying
    // the stored rows directly.
    Empresa(QStringLiteral("UPDATE CUENTA SET TipoRepartoAnalitica = 'Manual' WHERE Codigo = '60000001'"));
    Reparto("('60000001', '90000001', 100, 0, 'Directo', '99000001')");
    const auto anterior = TMDContabilidad::DialogoRepartoAnalitica();
    QString etiqueta;
    TMDContabilidad::DialogoRepartoAnalitica() = [&](const TOrigenRepartoAnalitica &, const QString &Etiqueta, bool) {
        etiqueta = Etiqueta;
        // An empty list is what the posting receives when the user leaves the dialog.
        return QList<TFilaRepartoAnalitica>{};
    };
    ASSERT_NE(contabilidad->AgregarApunte(2024, 1, 0, QDate(2024, 3, 10), 0, QStringLiteral("Normal"),
                                          QStringLiteral("60000001"), 0, QString(), QString(), QString(), Decimal(100),
                                          Decimal(), QString(), QString(), Decimal()),
              0);
    // Leaving the dialog counts as success, not as a failed posting.
    EXPECT_TRUE(contabilidad->ActualizarContabilidadAnalitica(2024, 1, 1, QString()));
    TMDContabilidad::DialogoRepartoAnalitica() = anterior;
    EXPECT_EQ(etiqueta, u"Reparto procedente del Ejercicio 2024 asiento 1 apunte 1 realizado a la cuenta contable "
                        u"60000001 por un importe de 100");
    // The two trailing spaces are the empty counter-account and destination: the line has no link
    // and no analytic entry exists, although ANALITIC has a row for the account.
    EXPECT_EQ(Lineas(), QStringList{QStringLiteral("1/1 60000001 100.00 0.00  ")});
}

} // namespace
