// The bills of a document as the accounting module proposes them: amounts
// split with the remainder last, calendar days or whole months, the nearest
// or the next payment day, forced dates of the customer, the holiday month,
// and a payment method that does not exist or cannot be read.
#include "ContabilidadFixture.h"

using namespace qvn;
using namespace qvn::test;

namespace {

// Checks the text CalcularVencimientos returns for a customer's document against fixed dates and
// amounts. SetUp builds a company with one currency, one customer and two payment methods; the
// tests rewrite those rows and ask again, so each result depends on the rows as the last statement
// left them. Efectos cuts the answer down to its bill lines; where the first line or a wholly
// empty answer matters, the tests compare the raw text.
class VencimientosDocumento : public ContabilidadFixture
{
protected:
    void SetUp() override
    {
        ContabilidadFixture::SetUp();
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("CLIENTE"), QStringLiteral("FPAGO"), QStringLiteral("VENCIMTO"),
                                      QStringLiteral("MONEDA")}));
        Empresa(QStringLiteral("INSERT INTO MONEDA (Codigo, Descripcion, Cambio, Decimales) VALUES (1, 'EUR', 1, 2)"));
        // Bank 3 and payment method 1 are the two figures of the answer's first line, "3;1".
        Empresa(QStringLiteral("INSERT INTO CLIENTE (Codigo, CuentaContable, CodigoFPago, CodigoBancoCobro) VALUES "
                               "(1, '43000001', 1, 3)"));
        // The two methods differ in their situation, so the third field of a bill line tells which
        // one was applied.
        Empresa(QStringLiteral("INSERT INTO FPAGO (Codigo, NumeroEfectos, DiasNaturales, SituacionEfecto, "
                               "SituacionEfectoPago) VALUES (1, 1, 'SI', 'Remesable', 'Iniciativa Propia'), "
                               "(2, 1, 'SI', 'No Remesable', '')"));
    }
    // The bill lines after the first, "date;amount;situation".
    QStringList Efectos(const QString &Codigo, const QDate &Fecha, const Decimal &Importe, int FPagoDef = 0)
    {
        // The answer ends in a line break, so split leaves an empty last piece; mid drops that and
        // the first line. An answer with one bill gives three pieces and one is kept. An empty
        // answer also ends as an empty list.
        QStringList lineas =
            contabilidad->CalcularVencimientos(QStringLiteral("Cliente"), Codigo, Fecha, Importe, 1, FPagoDef)
                .split(QStringLiteral("\r\n"));
        return lineas.mid(1, lineas.size() - 2);
    }
};

TEST_F(VencimientosDocumento, ImportesYFechasDeLosEfectos)
{
    EXPECT_EQ(contabilidad->CalcularVencimientos(QStringLiteral("Cliente"), QStringLiteral("1"), QDate(2025, 1, 1),
                                                 Decimal(100), 1, 0),
              u"3;1\r\n01/01/2025;100;Remesable\r\n");
    struct Caso
    {
        const char *Efectos, *Primero, *Cadencia, *Naturales;
        QDate Fecha;
        QStringList Lineas;
    };
    // 100 in three gives 33,33 twice and 33,34 last. With 'NO' the days become whole months: 30 is
    // one, 14 none, 45 two. 31 January plus a month is held to 28 February, and the next bill
    // counts from there: 28 March, not 31 March.
    const QList<Caso> casos{
        {"3",
         "30",
         "30",
         "SI",
         QDate(2025, 1, 1),
         {"31/01/2025;33,33;Remesable", "02/03/2025;33,33;Remesable", "01/04/2025;33,34;Remesable"}},
        {"0", "30", "30", "SI", QDate(2025, 1, 1), {}},
        {"2", "30", "30", "NO", QDate(2025, 1, 31), {"28/02/2025;50;Remesable", "28/03/2025;50;Remesable"}},
        {"1", "14", "0", "NO", QDate(2025, 1, 31), {"31/01/2025;100;Remesable"}},
        {"1", "45", "0", "NO", QDate(2025, 1, 31), {"31/03/2025;100;Remesable"}},
    };
    for (const Caso &c : casos) {
        Empresa(QStringLiteral("UPDATE FPAGO SET NumeroEfectos = ?, DiasPrimero = ?, DiasCadencia = ?, "
                               "DiasNaturales = ? WHERE Codigo = 1"),
                {c.Efectos, c.Primero, c.Cadencia, c.Naturales});
        EXPECT_EQ(Efectos(QStringLiteral("1"), c.Fecha, Decimal(100)), c.Lineas)
            << c.Efectos << ' ' << c.Primero << ' ' << c.Naturales;
    }
}

TEST_F(VencimientosDocumento, DiasDePagoVacacionesYFechasForzadas)
{
    struct Caso
    {
        int Dia1, Dia2, Vacaciones;
        const char *AFavorLibrado;
        QDate Vencimiento, Ajustado;
    };
    // Days 10 and 20: 14 March goes back to the 10th (4 days against 6), and the 15th, a tie,
    // takes the 20th. Day 25 draws 3 March back to 25 February. With 'SI' the date moves forward,
    // and day 31 becomes 30 in April. In holiday month 8, 10 August goes to the 15th and then to
    // 15 September.
    for (const Caso &c : {Caso{10, 20, 0, "NO", QDate(2025, 3, 14), QDate(2025, 3, 10)},
                          Caso{10, 20, 0, "NO", QDate(2025, 3, 15), QDate(2025, 3, 20)},
                          Caso{10, 20, 0, "", QDate(2025, 3, 16), QDate(2025, 3, 20)},
                          Caso{10, 20, 0, "NO", QDate(2025, 3, 26), QDate(2025, 3, 20)},
                          Caso{10, 20, 0, "NO", QDate(2025, 3, 20), QDate(2025, 3, 20)},
                          Caso{25, 0, 0, "NO", QDate(2025, 3, 3), QDate(2025, 2, 25)},
                          Caso{31, 0, 0, "SI", QDate(2025, 4, 10), QDate(2025, 4, 30)},
                          Caso{25, 10, 0, "SI", QDate(2025, 4, 5), QDate(2025, 4, 25)},
                          Caso{5, 15, 8, "SI", QDate(2025, 8, 10), QDate(2025, 9, 15)},
                          Caso{0, 0, 8, "NO", QDate(2025, 8, 31), QDate(2025, 9, 30)}}) {
        Empresa(QStringLiteral("UPDATE CLIENTE SET DiaPago1 = ?, DiaPago2 = ?, MesVacaciones = ?"),
                {c.Dia1, c.Dia2, c.Vacaciones});
        // No WHERE, so both methods change. DiasNaturales is 'SI' from SetUp, so counting the days
        // from 1 January makes the unadjusted due date exactly c.Vencimiento.
        Empresa(QStringLiteral("UPDATE FPAGO SET AFavorLibrado = ?, DiasPrimero = ?"),
                {QString::fromLatin1(c.AFavorLibrado), QDate(2025, 1, 1).daysTo(c.Vencimiento)});
        EXPECT_EQ(Efectos(QStringLiteral("1"), QDate(2025, 1, 1), Decimal(100)),
                  QStringList{c.Ajustado.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(";100;Remesable")})
            << c.Dia1 << '/' << c.Dia2 << ' ' << c.AFavorLibrado << ' ' << c.Vencimiento.toString().toStdString();
    }

    // Nine days from 1 January fall on the 10th, already a payment day, so another date can come
    // from the VENCIMTO range alone. The forced 5 February is expected as it is, not moved on to
    // the 10th.
    Empresa(QStringLiteral("UPDATE CLIENTE SET DiaPago1 = 10, DiaPago2 = 0, MesVacaciones = 0"));
    Empresa(QStringLiteral("UPDATE FPAGO SET AFavorLibrado = 'SI', DiasPrimero = 9"));
    Empresa(QStringLiteral("INSERT INTO VENCIMTO (CodigoCliente, DesdeVencimiento, HastaVencimiento, "
                           "NuevoVencimiento) VALUES (1, ?, ?, ?)"),
            {QDate(2025, 1, 1), QDate(2025, 1, 31), QDate(2025, 2, 5)});
    EXPECT_EQ(Efectos(QStringLiteral("1"), QDate(2025, 1, 1), Decimal(100)),
              QStringList{QStringLiteral("05/02/2025;100;Remesable")});
    EXPECT_EQ(Efectos(QStringLiteral("43000001"), QDate(2025, 1, 1), Decimal(100)),
              QStringList{QStringLiteral("10/01/2025;100;Remesable")})
        << "the holder by its account: no customer ranges";
    EXPECT_EQ(Efectos(QStringLiteral("1"), QDate(2025, 2, 1), Decimal(100), 2),
              QStringList{QStringLiteral("10/02/2025;100;No Remesable")})
        << "another payment method, the customer's payment days";
    EXPECT_TRUE(contabilidad
                    ->CalcularVencimientos(QStringLiteral("Cliente"), QStringLiteral("1"), QDate(2025, 2, 1),
                                           Decimal(100), 1, 2)
                    .startsWith(QStringLiteral("3;2\r\n")));
}

TEST_F(VencimientosDocumento, SinFormaDePagoNingunEfecto)
{
    // Method 9 does not exist, and the answer lacks even its first line; Efectos would hide that,
    // so the raw text is compared.
    EXPECT_EQ(contabilidad->CalcularVencimientos(QStringLiteral("Cliente"), QStringLiteral("1"), QDate(2025, 1, 1),
                                                 Decimal(100), 1, 9),
              u"");
    EXPECT_EQ(contabilidad->CalcularVencimientos(QStringLiteral("Cliente"), QStringLiteral("7"), QDate(2025, 1, 1),
                                                 Decimal(100), 1, 0),
              u"")
        << "an unknown holder has payment method 0";
    // The view keeps the name but has one column, so reading the date columns fails instead of
    // finding no rows.
    Fallo("DROP TABLE VENCIMTO; CREATE VIEW VENCIMTO AS SELECT 1 AS CodigoCliente");
    EXPECT_EQ(contabilidad->CalcularVencimientos(QStringLiteral("Cliente"), QStringLiteral("1"), QDate(2025, 1, 1),
                                                 Decimal(100), 1, 0),
              u"")
        << "a failed read gives no bills, not a partial list";
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")).size() >= 3, true);
}

} // namespace
