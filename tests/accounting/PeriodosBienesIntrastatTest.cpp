// The tax period an invoice goes to on a day of the settable clock, the
// bulk fill of the registers' periods, fixed assets and Intrastat items.
#include "ContabilidadFixture.h"

#include <accounting/RegistroContabilidad.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Checks, against a test company, how the accounting unit picks a tax period from the clock, a
// reference date and the PARACONT settings, how it fills in the periods invoices lack, how it adds
// up an asset's history and which Intrastat items it deletes. The tests write rows straight into
// the company tables with SQL, call the unit, then compare its result or read the tables back. The
// Intrastat test goes through the registered hooks, so the modules have to be registered before
// the first call.
class PeriodosBienesIntrastat : public ContabilidadFixture
{
};

TEST_F(PeriodosBienesIntrastat, ElPeriodoSegunElDiaDeCorte)
{
    struct Caso
    {
        const char *Regimen;
        int Corte;
        QDate Hoy, Referencia;
        const char *Periodo;
    };
    const char *mensual = "IVA Normal Mensual", *trimestral = "IVA Normal Trimestral";
    // Up to the cutoff day the period before is still open: with cutoff 15, a March date seen on
    // 10/04 stays in 2024/03, but on 20/04 it goes to 2024/04. In the quarterly regime a February
    // date seen on 10/04 keeps its own month, while December 2023, older than the quarter before,
    // goes to that quarter's last month, 2024/03. On 10/01 the quarter before belongs to the
    // previous year, hence 2023/11.
    for (const Caso &c : {
             Caso{mensual, 15, QDate(2024, 4, 10), QDate(2024, 3, 28), "2024/03"},
             Caso{mensual, 15, QDate(2024, 4, 20), QDate(2024, 3, 28), "2024/04"},
             Caso{mensual, 15, QDate(2024, 4, 10), QDate(2024, 4, 5), "2024/04"},
             Caso{mensual, 0, QDate(2024, 4, 16), QDate(2024, 3, 28), "2024/04"},
             Caso{mensual, 31, QDate(2024, 4, 15), QDate(2024, 3, 28), "2024/03"},
             Caso{trimestral, 15, QDate(2024, 4, 10), QDate(2024, 2, 20), "2024/02"},
             Caso{trimestral, 15, QDate(2024, 4, 10), QDate(2023, 12, 5), "2024/03"},
             Caso{trimestral, 15, QDate(2024, 4, 20), QDate(2024, 2, 20), "2024/04"},
             Caso{trimestral, 15, QDate(2024, 4, 20), QDate(2023, 12, 5), "2024/04"},
             Caso{trimestral, 15, QDate(2024, 1, 10), QDate(2023, 11, 5), "2023/11"},
         }) {
        // The same contabilidad object serves every case and no Crear() follows the update, so the
        // new regime and cutoff must take effect from the table alone.
        Empresa(QStringLiteral("UPDATE PARACONT SET RegimenIva = ?, DiaCortePeriodoImpositivo = ?"),
                {QString::fromLatin1(c.Regimen), c.Corte});
        Clock::Set(QDateTime(c.Hoy, QTime(9, 0)));
        EXPECT_EQ(contabilidad->CalcularPeriodoImpositivo(c.Referencia, {}), QString::fromLatin1(c.Periodo))
            << c.Regimen << " " << c.Corte << " " << c.Hoy.toString(Qt::ISODate).toStdString() << " "
            << c.Referencia.toString(Qt::ISODate).toStdString();
    }
    // Still runs with the clock (10/01/2024) and the quarterly settings left by the last case; the
    // second argument now carries text lines about the series.
    EXPECT_EQ(contabilidad->CalcularPeriodoImpositivo(
                  QDate(2023, 12, 5), QStringLiteral("Serie=7\r\nFuncionSerie=Facturas Clave R.Especial 15")),
              u"2023/12");
}

TEST_F(PeriodosBienesIntrastat, ElPeriodoDeLasFacturasSinElEsElDeSuApunte)
{
    Empresa(QStringLiteral("INSERT INTO APUNTE (Ejercicio, NumeroAsiento, NumeroApunte, Fecha) VALUES (2025, 4, 1, ?), "
                           "(2025, 5, 1, ?)"),
            {QDate(2025, 3, 7), QDate(2025, 11, 2)});
    Empresa(QStringLiteral("INSERT INTO EMITIDA (Ejercicio, NumeroDocumento, NumeroAsiento, NumeroApunte, "
                           "PeriodoImpositivo) VALUES (2025, 1, 4, 1, ''), (2025, 2, 5, 1, '2025/12')"));
    Empresa(
        QStringLiteral("INSERT INTO RECIBIDA (Ejercicio, NumeroDocumento, NumeroAsiento, NumeroApunte) VALUES (2025, "
                       "1, 5, 1)"));
    // Starts with text in it, so the later check proves that a successful call empties the error.
    QString error = QStringLiteral("x");
    ASSERT_TRUE(contabilidad->AsignarPeriodoImpositivo(error));
    EXPECT_EQ(error, QString());
    EXPECT_EQ(
        EscalarEmpresa(QStringLiteral("SELECT PeriodoImpositivo FROM EMITIDA WHERE NumeroDocumento = 1")).toString(),
        u"2025/03");
    EXPECT_EQ(
        EscalarEmpresa(QStringLiteral("SELECT PeriodoImpositivo FROM EMITIDA WHERE NumeroDocumento = 2")).toString(),
        u"2025/12");
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT PeriodoImpositivo FROM RECIBIDA")).toString(), u"2025/11");
}

TEST_F(PeriodosBienesIntrastat, BienesYSusGrupos)
{
    ASSERT_TRUE(EmpresaConTablas({QStringLiteral("BIEN"), QStringLiteral("HISTBIEN")}));
    // The group of an asset is the longest group code that begins its own code and is shorter than
    // it: ABC123 gives ABC, neither AB nor itself, though both are marked as groups. The code with
    // an apostrophe checks that the quote survives the query.
    Empresa(
        QStringLiteral("INSERT INTO BIEN (Codigo, EsBienGrupo) VALUES ('ABC', 'SI'), ('AB', 'SI'), ('ABC123', 'SI'), "
                       "('O''B', 'SI')"));
    EXPECT_EQ(TMDContabilidad::GetCodigoBienGrupo(QStringLiteral("ABC123")), u"ABC");
    EXPECT_EQ(TMDContabilidad::GetCodigoBienGrupo(QStringLiteral("O'B1")), u"O'B");
    EXPECT_EQ(TMDContabilidad::GetCodigoBienGrupo(QStringLiteral("XYZ")), QString());
    // Acquisition value adds ValorInversion and depreciation adds Importe, both up to and
    // including the given day. At 31/12/2021 that is 1000 + 500 = 1500 and 100 + 150 = 250; at
    // 31/12/2020 the 500 of June 2021 is not there yet.
    Empresa(
        QStringLiteral("INSERT INTO HISTBIEN (CodigoBien, Linea, Fecha, Porcentaje, Importe, ValorInversion) VALUES "
                       "('ABC123', 1, ?, 10, 0, 1000), ('ABC123', 2, ?, 10, 100, 0), ('ABC123', 3, ?, 0, 0, 500), "
                       "('ABC123', 4, ?, 10, 150, 0)"),
        {QDate(2020, 1, 1), QDate(2020, 12, 31), QDate(2021, 6, 1), QDate(2021, 12, 31)});
    EXPECT_EQ(contabilidad->ValorAdquisicionBien(QStringLiteral("ABC123"), QDate(2021, 12, 31)), D("1500"));
    EXPECT_EQ(contabilidad->ValorAdquisicionBien(QStringLiteral("ABC123"), QDate(2020, 12, 31)), D("1000"));
    EXPECT_EQ(contabilidad->AmortizacionAcumuladaBien(QStringLiteral("ABC123"), QDate(2021, 12, 31)), D("250"));
    EXPECT_TRUE(contabilidad->AmortizacionAcumuladaBien(QStringLiteral("ABC123"), QDate(2019, 1, 1)).IsZero());
}

TEST_F(PeriodosBienesIntrastat, PartidasDeIntrastatDeUnDocumento)
{
    ASSERT_TRUE(EmpresaConTablas({QStringLiteral("INTRSTAT")}));
    Empresa(QStringLiteral("INSERT INTO INTRSTAT (TipoTransaccion, Ejercicio, Mes, NumeroPeriodo, Caracter, "
                           "NumeroPartida, DocumentoOrigen) VALUES ('Expedicion', 2025, 1, '01', 'N', 1, '1001'), "
                           "('Expedicion', 2025, 1, '01', 'N', 2, '1002'), ('Introduccion', 2025, 1, '01', 'N', 3, "
                           "'1001')"));
    RegistrarModulosContabilidad();
    // An empty document number succeeds and deletes nothing, so it cannot act as a wildcard over
    // the whole kind of transaction.
    EXPECT_TRUE(GanchosContabilidad().EliminarPartidasIntrastat(QStringLiteral("Expedicion"), QString(), 0));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM INTRSTAT")).toInt(), 3);
    EXPECT_TRUE(
        GanchosContabilidad().EliminarPartidasIntrastat(QStringLiteral("Expedicion"), QStringLiteral("1001"), 0));
    // Document 1001 has one item of each kind; the 'Introduccion' one must stay.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM INTRSTAT")).toInt(), 2);
    // An accounting company whose database does not exist is a failure, never a success.
    EXPECT_FALSE(
        GanchosContabilidad().EliminarPartidasIntrastat(QStringLiteral("Expedicion"), QStringLiteral("1002"), 7));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM INTRSTAT")).toInt(), 2);
}

} // namespace
