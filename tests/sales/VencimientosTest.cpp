// Due dates of invoices: the split of the amount, the raw dates by days or
// months, the fixed payment days (next and nearest), the holiday month and
// the late-payment limit, as tables of cases; then the receivables and
// payables written for an invoice, their deletion, and an invoice whose
// second receivable cannot be written leaving nothing behind.
#include <support/ImportePrueba.h>
#include <support/ImprimirQString.h>
#include <support/datos/ModuloFixture.h>

#include <accounting/MDContabilidad.h>
#include <accounting/Vencimientos.h>
#include <genew/core/Transacciones.h>
#include <sales/MDFacturacion.h>
#include <sales/MDObra.h>
#include <sales/ReglasHistoricoFacturas.h>

#include <QScopeGuard>

using namespace qvn;
using namespace qvn::test;

namespace {

// A day that the month lacks gives an invalid QDate instead of rolling over, so the dates in the
// tables below must be real ones.
QDate F(int Anio, int Mes, int Dia)
{
    return QDate(Anio, Mes, Dia);
}

TEST(Vencimientos, ElUltimoEfectoCompletaElImporte)
{
    TCondicionesPago c;
    c.NumeroEfectos = 3;
    c.DiasPrimero = 30;
    c.DiasCadencia = 30;
    QStringList importes;
    // 1000.00 in three parts is 333.33 after rounding. The last part is what remains, 1000.00 -
    // 666.66 = 333.34, so the parts add up to the total.
    for (const TEfectoFactura &e : CalcularEfectos(c, F(2025, 1, 31), D("1000.00"), 2))
        importes << e.Importe.ToString();
    EXPECT_EQ(importes, QStringList({QStringLiteral("333.33"), QStringLiteral("333.33"), QStringLiteral("333.34")}));

    // The same conditions go on with 30 days to the first date and 30 between dates, now counted
    // as calendar days. Half of 381.93 is 190.965, which rounds up to 190.97, so here the last
    // part is the smaller one, 190.96.
    c.NumeroEfectos = 2;
    c.DiasNaturales = true;
    const QList<TEfectoFactura> dos = CalcularEfectos(c, F(2025, 3, 15), D("381.93"), 2);
    // An ASSERT, since the lines after it index the list and would read past its end if it were
    // shorter.
    ASSERT_EQ(dos.size(), 2);
    EXPECT_EQ(dos[0].FechaVencimiento, F(2025, 4, 14));
    EXPECT_EQ(dos[0].Importe.ToString(), u"190.97");
    EXPECT_EQ(dos[1].FechaVencimiento, F(2025, 5, 14));
    EXPECT_EQ(dos[1].Importe.ToString(), u"190.96");

    // No instalments is a valid condition and gives an empty list, not a division by zero.
    c.NumeroEfectos = 0;
    EXPECT_TRUE(CalcularEfectos(c, F(2025, 3, 15), D("381.93"), 2).isEmpty());
}

TEST(Vencimientos, LasFechasEnBrutoPorDiasOMeses)
{
    struct Caso
    {
        bool Naturales;
        int Primero;
        int Cadencia;
        QDate Base;
        QList<QDate> Esperadas;
    };
    // In months, 31 January becomes 28 February and then 28 March: the second date starts from the
    // shortened one and does not return to the 31st. In calendar days, 30 days after 31 January is
    // 2 March, or 1 March in a leap year. Days turn into months by rounding to the nearest 30,
    // with halves going up: 45 gives two, 44 one, 15 one and 14 none, so a cadence of 14 repeats
    // the first date.
    const QList<Caso> casos{
        // Months of 30 days, each from the previous due date.
        {false, 30, 30, F(2025, 1, 31), {F(2025, 2, 28), F(2025, 3, 28)}},
        {true, 30, 30, F(2025, 1, 31), {F(2025, 3, 2), F(2025, 4, 1)}},
        {true, 30, 30, F(2024, 1, 31), {F(2024, 3, 1), F(2024, 3, 31)}},
        // 45 days are two months, 44 one, 14 none.
        {false, 45, 14, F(2025, 1, 10), {F(2025, 3, 10), F(2025, 3, 10)}},
        {false, 44, 15, F(2025, 1, 10), {F(2025, 2, 10), F(2025, 3, 10)}},
    };
    for (const Caso &caso : casos) {
        TCondicionesPago c;
        // Two instalments are the fewest that show both the days to the first date and the
        // cadence.
        c.NumeroEfectos = 2;
        c.DiasNaturales = caso.Naturales;
        c.DiasPrimero = caso.Primero;
        c.DiasCadencia = caso.Cadencia;
        QList<QDate> fechas;
        for (const TEfectoFactura &e : CalcularEfectos(c, caso.Base, D("100.00"), 2))
            fechas << e.FechaVencimiento;
        EXPECT_EQ(fechas, caso.Esperadas) << caso.Base.toString(Qt::ISODate).toStdString() << " " << caso.Primero;
    }
}

TEST(Vencimientos, DiasFijosVacacionesYLeyDeMorosidad)
{
    struct Caso
    {
        QString AFavorLibrado;
        int D1, D2, D3, MesVacaciones;
        // The date before adjustment.
        QDate Fecha;
        // The date the late-payment limit is counted from. Leaving it invalid selects the
        // payment-day path in the loop below.
        QDate Base;
        QDate Esperada;
    };
    const QDate sinBase;
    // With "SI", 26 April is past both days and moves to 10 May. With "NO", 17 April is 7 days
    // from the 10th and 8 from the 25th, so it moves back to the 10th; against the 24th it is 7
    // and 7, and the later one wins. The search crosses months: from 1 March, day 28 means 28
    // February. Sixty days from 1 March end on 30 April, and the last payment day within them is
    // the 20th.
    const QList<Caso> casos{
        // Next payment day.
        {QStringLiteral("SI"), 10, 25, 0, 0, F(2025, 4, 26), sinBase, F(2025, 5, 10)},
        {QStringLiteral("SI"), 10, 25, 0, 0, F(2025, 4, 5), sinBase, F(2025, 4, 10)},
        // Nearest payment day; a tie goes to the later one; days capped at the month's length.
        {QStringLiteral("NO"), 10, 25, 0, 0, F(2025, 4, 17), sinBase, F(2025, 4, 10)},
        {QStringLiteral("NO"), 10, 24, 0, 0, F(2025, 4, 17), sinBase, F(2025, 4, 24)},
        {QStringLiteral("NO"), 5, 15, 31, 0, F(2025, 4, 20), sinBase, F(2025, 4, 15)},
        {QStringLiteral("NO"), 5, 15, 31, 0, F(2025, 4, 26), sinBase, F(2025, 4, 30)},
        {QStringLiteral("NO"), 10, 30, 31, 0, F(2025, 2, 25), sinBase, F(2025, 2, 28)},
        {QStringLiteral("NO"), 10, 30, 31, 0, F(2024, 2, 25), sinBase, F(2024, 2, 29)},
        {QStringLiteral("NO"), 10, 0, 0, 0, F(2025, 4, 2), sinBase, F(2025, 4, 10)},
        {QStringLiteral("NO"), 28, 0, 0, 0, F(2025, 3, 1), sinBase, F(2025, 2, 28)},
        // Holiday month: fixed day 5 August, then 5 September.
        {QStringLiteral("SI"), 5, 0, 0, 8, F(2025, 8, 3), sinBase, F(2025, 9, 5)},
        // Late-payment limit of 60 days from 1 March: payment days 5 and 20.
        {QStringLiteral("60"), 5, 20, 0, 0, F(2025, 5, 20), F(2025, 3, 1), F(2025, 4, 20)},
        {QStringLiteral("60"), 5, 20, 0, 0, F(2025, 5, 15), F(2025, 3, 1), F(2025, 4, 20)},
        {QStringLiteral("60"), 0, 0, 0, 0, F(2025, 5, 15), F(2025, 3, 1), F(2025, 4, 30)},
        // No lower payment day (DiaPago1 unset): the limit date.
        {QStringLiteral("60"), 0, 20, 0, 0, F(2025, 5, 20), F(2025, 3, 1), F(2025, 4, 30)},
    };
    for (const Caso &caso : casos) {
        TCondicionesPago c;
        c.AFavorLibrado = caso.AFavorLibrado;
        c.DiaPago1 = caso.D1;
        c.DiaPago2 = caso.D2;
        c.DiaPago3 = caso.D3;
        c.MesVacaciones = caso.MesVacaciones;
        // Cases with a base date skip the fixed payment days, so the date in the table reaches the
        // late-payment rule as written.
        QDate fecha = caso.Base.isValid() ? caso.Fecha : AjustarDiasFijosPago(c, caso.Fecha);
        // Runs for every case; with no holiday month set it leaves the date alone. In the August
        // case the date has already moved from the 3rd to the 5th, and this step carries it to 5
        // September.
        fecha = AjustarMesVacaciones(c, fecha);
        // The limit comes last, since it must hold for the final date whatever the earlier steps
        // did to it.
        if (caso.Base.isValid())
            fecha = AjustarLeyMorosidad(c, fecha, caso.Base);
        EXPECT_EQ(fecha, caso.Esperada) << caso.AFavorLibrado.toStdString() << " " << caso.D1 << "/" << caso.D2 << "/"
                                        << caso.D3 << " " << caso.Fecha.toString(Qt::ISODate).toStdString();
    }
}

// The fixture sets up one customer with no payment days, holiday month or account, a two-decimal
// currency, one series and payment methods 1 and 3, for one and three instalments. Tests add an
// invoice with Factura or Provisional, call md, and read what was written back through Efectos and
// Contar. Since each invoice is dated 15 March 2025, a first due date at 30 days is 14 April.
class VencimientosFacturaTest : public ModuloFixture
{
protected:
    void SetUp() override
    {
        ModuloFixture::SetUp();
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("PARAFACT"), QStringLiteral("FACTURA"), QStringLiteral("FACTURA2"),
                                      QStringLiteral("LALBARAN"), QStringLiteral("SERIE"), QStringLiteral("FPAGO"),
                                      QStringLiteral("MONEDA"), QStringLiteral("COBRO"), QStringLiteral("PAGO")}));
        Modulo();
        // The number of decimals matters: the split into instalments is expected in cents
        // throughout.
        Empresa(QStringLiteral("INSERT INTO MONEDA (Codigo, Descripcion, Decimales) VALUES (1, 'Euro', 2)"));
        // The customer's payment customs, whatever columns the customer master has yet.
        Empresa(QStringLiteral("CREATE TABLE CLIENTE (Codigo INTEGER NOT NULL PRIMARY KEY, Nombre VARCHAR(40) NULL, "
                               "CuentaContable VARCHAR(10) NULL, CodigoBancoCobro SMALLINT NULL, DiaPago1 SMALLINT "
                               "NULL, DiaPago2 SMALLINT NULL, DiaPago3 SMALLINT NULL, MesVacaciones SMALLINT NULL)"));
        // The blank account keeps mandates out of the way until the SEPA test assigns one, and the
        // payment days and the holiday month stay null, so due dates are not shifted.
        Empresa(QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre, CuentaContable) VALUES (1, 'Cliente 1', '')"));
        // Both methods count calendar days. Codes outside 1 and 3 do not exist here, which the
        // test without a payment method relies on.
        Empresa(QStringLiteral("INSERT INTO FPAGO (Codigo, Descripcion, NumeroEfectos, DiasPrimero, DiasCadencia, "
                               "DiasNaturales, SituacionEfecto) VALUES (1, '30 días', 1, 30, 0, 'SI', 'Remesable'), "
                               "(3, '3 efectos', 3, 30, 30, 'SI', 'Remesable')"));
        Empresa(QStringLiteral("INSERT INTO PARAFACT (IdRegistro, Series) VALUES (1, 'SI')"));
        // The numbers of this series begin with 7: with no invoices yet, the first definitive one
        // is 7001.
        Empresa(QStringLiteral(
            "INSERT INTO SERIE (Codigo, Descripcion, NumeroDigitos, Funcion) VALUES (7, 'Siete', 4, 'Facturas')"));
        md = std::make_unique<TMDFacturacion>();
    }
    void TearDown() override
    {
        // Released before the base fixture takes down what the module was built on.
        md.reset();
        ModuloFixture::TearDown();
    }
    void Factura(int Numero, const char *Total, int FPago, const QString &Tabla = QStringLiteral("FACTURA"))
    {
        // Advance, withholding and accounting company are 0 and the exchange rate is 1, so the
        // whole total falls due. The total goes from text to Decimal and then to the query, which
        // avoids the rounding of a double.
        Empresa(
            QStringLiteral("INSERT INTO ") + Tabla +
                QStringLiteral(" (NumeroFactura, Fecha, CodigoCliente, CodigoFPago, CodigoMoneda, "
                               "Cambio, TotalFactura, ImporteAnticipo, ImporteRetencionIRPF, EmpresaContable) VALUES "
                               "(?, '2025-03-15', 1, ?, 1, 1, ?, 0, 0, 0)"),
            {Numero, FPago, D(Total).ToVariant()});
    }
    // A provisional invoice of series 7 with two note lines.
    void Provisional(int Numero, const char *Total, int FPago)
    {
        // Both note lines point to the provisional invoice, and that link is what converting it
        // needs. Their amounts, 50 and 40, stay the same whatever total is passed.
        Factura(Numero, Total, FPago, QStringLiteral("FACTURA2"));
        Empresa(QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Importe, "
                               "NumeroFacturaProvisional) VALUES (1, 1, 'A-001', 50, ?), (1, 2, 'A-002', 40, ?)"),
                {Numero, Numero});
    }
    int Contar(const QString &Sentencia)
    {
        // The text is placed straight after FROM, so a caller may pass a bare table name or one
        // followed by a WHERE clause.
        return EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM ") + Sentencia).toInt();
    }
    QStringList Efectos(const QString &Tabla)
    {
        // Style 103 writes the date as day/month/year, so the expected rows do not depend on how a
        // driver returns dates. Ordering by the whole key keeps the rows in the order of the
        // instalments.
        auto consulta = Conexion(QStringLiteral("Database"))
                            ->Prepare(QStringLiteral("SELECT Ejercicio, NumeroEfecto, NumeroOrden, "
                                                     "CONVERT(VARCHAR(10), FechaVencimiento, 103), Importe, Situacion, "
                                                     "CodigoCuenta FROM ") +
                                      Tabla + QStringLiteral(" ORDER BY Ejercicio, NumeroEfecto, NumeroOrden"));
        consulta->Execute();
        QStringList filas;
        while (consulta->Next()) {
            QStringList campos;
            // Seven fields, as many as the query selects. The fifth, the amount, is brought to two
            // decimals so that 108.9 and 108.90 read the same; it must not be null, since the
            // converted value is used directly.
            for (int c = 0; c < 7; ++c)
                campos << (c == 4 ? Decimal::FromVariant(consulta->Value(c))->Rescaled(2).ToString()
                                  : consulta->Value(c).toString());
            filas << campos.join(u'|');
        }
        return filas;
    }
    std::unique_ptr<TMDFacturacion> md;
};

TEST_F(VencimientosFacturaTest, UnaFacturaAUnEfectoDeTreintaDias)
{
    Factura(1, "108.90", 1);
    // An empty text means success; a failure returns a text beginning with "Error: ".
    EXPECT_EQ(md->CalcularVencimientosFactura(1), u"");
    EXPECT_EQ(Efectos(QStringLiteral("COBRO")),
              QStringList({QStringLiteral("2025|1|1|14/04/2025|108.90|Remesable|1")}));
}

// Under a mandate of its own per invoice each receivable carries its SEPA
// sequence: first, recurrent and last, or a single payment; any other kind
// of mandate recurrent throughout.
TEST_F(VencimientosFacturaTest, CadaCobroLlevaLaSecuenciaDeSuMandato)
{
    // The mandate belongs to the account, not to the customer, so the customer is linked to
    // account 430001 next. Without that link there would be no mandate to find.
    Empresa(QStringLiteral("CREATE TABLE CUENTA (Codigo VARCHAR(10) NOT NULL PRIMARY KEY, ReferenciaMandato "
                           "VARCHAR(35) NULL, FechaMandato DATETIME NULL, TipoAdeudo VARCHAR(30) NULL)"));
    Empresa(QStringLiteral("UPDATE CLIENTE SET CuentaContable = '430001'"));
    struct Caso
    {
        const char *TipoAdeudo;
        int FPago;
        QStringList Secuencias;
    };
    const QStringList recurrentes(3, QStringLiteral("Recurrente"));
    // Three instalments of a per-invoice mandate run first, recurrent, last. With a single
    // instalment the same mandate gives a single payment instead, and the other kind of mandate
    // gives three recurrent ones.
    for (const Caso &c :
         {Caso{"Distintos Mandatos",
               3,
               {QStringLiteral("Primero"), QStringLiteral("Recurrente"), QStringLiteral("Ultimo")}},
          Caso{"Distintos Mandatos", 1, {QStringLiteral("Pago Unico")}}, Caso{"Mismo Mandato", 3, recurrentes}}) {
        SCOPED_TRACE(std::string(c.TipoAdeudo) + " " + std::to_string(c.FPago));
        // Account and invoice keep the same keys in each case, so all three tables are emptied
        // before they are filled again.
        for (const char *tabla : {"CUENTA", "COBRO", "FACTURA"})
            Empresa(QStringLiteral("DELETE FROM ") + QLatin1String(tabla));
        Empresa(QStringLiteral("INSERT INTO CUENTA VALUES ('430001', 'M-1', '2024-01-01', ?)"),
                {QLatin1String(c.TipoAdeudo)});
        Factura(1, "300.00", c.FPago);
        EXPECT_EQ(md->CalcularVencimientosFactura(1), u"");
        // The sequence has meaning only in the order of the instalments, hence the sort by
        // NumeroOrden.
        auto consulta = Conexion(QStringLiteral("Database"))
                            ->Prepare(QStringLiteral("SELECT TipoSecuencia, ReferenciaMandato FROM COBRO ORDER BY "
                                                     "NumeroOrden"));
        consulta->Execute();
        QStringList secuencias;
        while (consulta->Next()) {
            secuencias << consulta->Value(0).toString();
            // The mandate's reference must be on every receivable, not just on the first.
            EXPECT_EQ(consulta->Value(1).toString(), u"M-1");
        }
        EXPECT_EQ(secuencias, c.Secuencias);
    }
}

TEST_F(VencimientosFacturaTest, LosEfectosDeUnaFacturaNegativaVanDondeLosLeenElHistoricoYLosEfectos)
{
    // "SI": the bills module manages a negative invoice's due dates as
    // payables from order 101; otherwise they stay negative receivables.
    struct Caso
    {
        const char *Gestion;
        const char *Total;
        const char *Cobros;
        const char *Pagos;
    };
    // Moved to PAGO, the amount turns positive and the situation changes to "Iniciativa Propia".
    // An empty setting behaves like "NO", and "SI" has no effect on a positive invoice, which
    // stays in COBRO from order 1.
    const Caso casos[] = {
        {"SI", "-150.00", "", "2025|2|101|14/04/2025|150.00|Iniciativa Propia|1"},
        {"NO", "-150.00", "2025|2|1|14/04/2025|-150.00|Remesable|1", ""},
        {"", "-150.00", "2025|2|1|14/04/2025|-150.00|Remesable|1", ""},
        {"SI", "150.00", "2025|2|1|14/04/2025|150.00|Remesable|1", ""},
    };
    // The hook is global, so its earlier value is kept and put back when the test ends, also when
    // it is left early.
    const auto gestion = GanchosContabilidad().GestionEfectosNegativos;
    const auto restaurar = qScopeGuard([gestion] { GanchosContabilidad().GestionEfectosNegativos = gestion; });
    for (const Caso &c : casos) {
        const QString valor = QString::fromLatin1(c.Gestion);
        // The value is captured by copy: the hook is still installed after this round's variables
        // are gone.
        GanchosContabilidad().GestionEfectosNegativos = [valor] { return valor; };
        Factura(2, c.Total, 1);
        EXPECT_EQ(md->CalcularVencimientosFactura(2), u"");
        EXPECT_EQ(Efectos(QStringLiteral("COBRO")).join(u';'), QString::fromLatin1(c.Cobros)) << c.Gestion << c.Total;
        EXPECT_EQ(Efectos(QStringLiteral("PAGO")).join(u';'), QString::fromLatin1(c.Pagos)) << c.Gestion << c.Total;
        // The invoice history's rule names the table that holds them.
        EXPECT_EQ(Contar(TablaEfectosFactura(D(c.Total), valor) + QStringLiteral(" WHERE NumeroEfecto = 2")), 1);

        // Deleting the invoice deletes them and keeps a purchase invoice's payables of the same number.
        Empresa(QStringLiteral("INSERT INTO PAGO (Ejercicio, NumeroEfecto, NumeroOrden, Importe) VALUES (2025, 2, 1, "
                               "5), (2025, 2, 2, 5)"));
        // The two payables just inserted share year and number with the sales invoice. NumeroOrden
        // tells them apart: the sales invoice's start at 101 and must go, while 1 and 2 belong to
        // the purchase and must stay.
        EXPECT_EQ(md->EliminarFactura(2), u"");
        EXPECT_EQ(Contar(QStringLiteral("COBRO")), 0) << c.Gestion << c.Total;
        EXPECT_EQ(Contar(QStringLiteral("PAGO WHERE NumeroOrden >= 100")), 0) << c.Gestion << c.Total;
        EXPECT_EQ(Contar(QStringLiteral("PAGO WHERE NumeroOrden < 100")), 2) << c.Gestion << c.Total;
        // The purchase payables survive the deletion by design, so they are removed here to keep
        // the next case's keys free.
        Empresa(QStringLiteral("DELETE FROM PAGO"));
    }

    // Deleting only the payables of the sales invoice before they are recomputed.
    GanchosContabilidad().GestionEfectosNegativos = [] { return QStringLiteral("SI"); };
    Factura(2, "-150.00", 1);
    EXPECT_EQ(md->CalcularVencimientosFactura(2), u"");
    Empresa(QStringLiteral("INSERT INTO PAGO (Ejercicio, NumeroEfecto, NumeroOrden, Importe) VALUES (2025, 2, 1, 5), "
                           "(2025, 2, 2, 5)"));
    // This call removes the due dates without touching the invoice. Afterwards two rows are left
    // and the highest order is 2, which shows that row 101 went and both purchase rows stayed.
    EXPECT_TRUE(md->EliminarVencimientosFactura(2, QStringLiteral("PAGO"), 0));
    EXPECT_EQ(Efectos(QStringLiteral("PAGO")).size(), 2);
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT MAX(NumeroOrden) FROM PAGO")).toInt(), 2);
}

TEST_F(VencimientosFacturaTest, UnCobroQueNoSePuedeGrabarNoDejaNingunoYDiceElMotivo)
{
    Factura(3, "1000.00", 3);
    // The second due date's key is taken already.
    Empresa(QStringLiteral("INSERT INTO COBRO (Ejercicio, NumeroEfecto, NumeroOrden, Importe) VALUES (2025, 3, 2, 1)"));
    // The first instalment, 2025/3/1, can be written, and the second meets the occupied key. The
    // error names that key, so the user can find the row in the way.
    const QString resultado = md->CalcularVencimientosFactura(3);
    EXPECT_TRUE(resultado.startsWith(u"Error: ")) << resultado.toStdString();
    EXPECT_TRUE(resultado.contains(u"2025/3/2")) << resultado.toStdString();
    // The one row left is the one inserted by hand; the first instalment was undone together with
    // the failed one.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM COBRO")).toInt(), 1);
    // A transaction left open would swallow the work of the calls after it.
    EXPECT_FALSE(TransaccionIniciada);

    // With the obstacle gone the same call succeeds, so the failure left nothing that blocks a new
    // attempt. The dates are 30 days apart, 14 April, 14 May and 13 June, and the last amount
    // takes the remaining cent.
    Empresa(QStringLiteral("DELETE FROM COBRO"));
    EXPECT_EQ(md->CalcularVencimientosFactura(3), u"");
    EXPECT_EQ(Efectos(QStringLiteral("COBRO")),
              QStringList({QStringLiteral("2025|3|1|14/04/2025|333.33|Remesable|1"),
                           QStringLiteral("2025|3|2|14/05/2025|333.33|Remesable|1"),
                           QStringLiteral("2025|3|3|13/06/2025|333.34|Remesable|1")}));
}

TEST_F(VencimientosFacturaTest, SinFacturaFormaDePagoOClienteNoSeEscribeNada)
{
    EXPECT_TRUE(md->CalcularVencimientosFactura(9).startsWith(u"Error: "));
    // The invoice exists this time, but payment method 7 does not, so the calculation stops one
    // step later with its own message.
    Factura(4, "10.00", 7);
    EXPECT_TRUE(md->CalcularVencimientosFactura(4).startsWith(u"Error: "));
    // Besides the returned error, the user is shown one message for each failed call, in the order
    // of the calls.
    EXPECT_EQ(mensajes.Textos(),
              QStringList({QStringLiteral("¡No es posible calcular los vencimientos porque no existe la factura!"),
                           QStringLiteral("¡No es posible calcular los vencimientos porque no existe la forma de "
                                          "pago!")}));
    EXPECT_TRUE(Efectos(QStringLiteral("COBRO")).isEmpty());
}

// The retention of the works invoice behind an invoice (5 % of 100.00) is
// kept back from its due dates in the works program only.
TEST_F(VencimientosFacturaTest, LaRetencionDeObraNoVenceEnElProgramaDeObras)
{
    // These tables are needed by this test alone, so they are added to the fixture's company here.
    ASSERT_TRUE(EmpresaConTablas({QStringLiteral("FACTROB"), QStringLiteral("LFACTROB"), QStringLiteral("OBRA"),
                                  QStringLiteral("PARAOBRA"), QStringLiteral("COEFICOB"), QStringLiteral("PARAGENE")}));
    // With coefficients and general costs off, the works invoice is worth just its line: 100.00
    // plus 21 %, which is the 121.00 of the sales invoice.
    Empresa(QStringLiteral("INSERT INTO OBRA (Codigo, LlevaCoeficiente, LlevaCoeficienteRevision, LlevaGG) VALUES "
                           "('OB1', 'NO', 'NO', 'NO')"));
    // NumeroFacturaReal is the link: works invoice 5 stands behind sales invoice 12, and its 5 %
    // is what may be retained.
    Empresa(QStringLiteral("INSERT INTO FACTROB (NumeroFactura, NumeroFacturaReal, CodigoMoneda, CodigoObra, "
                           "Retencion) VALUES (5, 12, 1, 'OB1', 5)"));
    Empresa(QStringLiteral("INSERT INTO LFACTROB (NumeroFactura, Linea, Importe, PorcentajeIVA, PorcentajeRgo) VALUES "
                           "(5, 1, 100, 21, 0)"));
    const TMDObra obra;
    // The forced program kind is global; clearing it when the test ends stops later tests from
    // running as the works program.
    const auto restaurar = qScopeGuard([] { ProgramaObrasForzado.reset(); });
    Factura(12, "121.00", 3);
    struct Caso
    {
        bool ProgramaObras;
        QStringList Importes;
    };
    // Outside the works program the full 121.00 is split, and the last part takes the extra cent.
    // Inside it, 5.00 is kept back and 116.00 is split: 38.67 twice and 38.66 to complete the sum.
    const Caso casos[] = {
        {false, {QStringLiteral("40.33"), QStringLiteral("40.33"), QStringLiteral("40.34")}},
        {true, {QStringLiteral("38.67"), QStringLiteral("38.67"), QStringLiteral("38.66")}},
    };
    for (const Caso &caso : casos) {
        ProgramaObrasForzado = caso.ProgramaObras;
        // The invoice is the same in both rounds, so the first round's receivables must go or
        // their keys would collide with the new ones.
        Empresa(QStringLiteral("DELETE FROM COBRO"));
        EXPECT_EQ(md->CalcularVencimientosFactura(12), u"");
        QStringList importes;
        // Counting from 0, field 4 of a row from Efectos is the amount.
        for (const QString &efecto : Efectos(QStringLiteral("COBRO")))
            importes << efecto.section(u'|', 4, 4);
        EXPECT_EQ(importes, caso.Importes) << caso.ProgramaObras;
    }
}

TEST_F(VencimientosFacturaTest, UnaProvisionalPasaADefinitivaConSusLineasYCobros)
{
    // An existing 7041 shows that the new number follows the highest one already used in the
    // series, giving 7042.
    Empresa(QStringLiteral("INSERT INTO FACTURA (NumeroFactura) VALUES (7041)"));
    Provisional(7500, "108.90", 1);
    QString msg;
    // The returned value is the definitive number, and the message stays empty unless something
    // fails.
    EXPECT_EQ(md->ActualizarFactura(7500, msg), 7042) << msg.toStdString();
    EXPECT_EQ(msg, u"");
    EXPECT_EQ(Contar(QStringLiteral("FACTURA WHERE NumeroFactura = 7042 AND TotalFactura = 108.9")), 1);
    // Both note lines change hands: they gain the definitive number, and their provisional link
    // goes back to 0.
    EXPECT_EQ(Contar(QStringLiteral("LALBARAN WHERE NumeroFactura = 7042 AND NumeroFacturaProvisional = 0")), 2);
    // The receivables are created in the same operation and under the definitive number, not under
    // 7500.
    EXPECT_EQ(Efectos(QStringLiteral("COBRO")),
              QStringList({QStringLiteral("2025|7042|1|14/04/2025|108.90|Remesable|1")}));
    EXPECT_EQ(md->SituacionAlbaran(1), u"Facturado");
    EXPECT_FALSE(TransaccionIniciada);
}

TEST_F(VencimientosFacturaTest, UnaProvisionalQueNoSePuedeTerminarNoDejaNada)
{
    // Lines unlinked meanwhile: no invoice.
    Factura(7501, "10.00", 1, QStringLiteral("FACTURA2"));
    QString msg;
    // A return of 0 means that no invoice was made, and the reason is in the message.
    EXPECT_EQ(md->ActualizarFactura(7501, msg), 0);
    EXPECT_EQ(msg, u"Error: Factura sin líneas de albarán asociadas");
    EXPECT_EQ(Contar(QStringLiteral("FACTURA")), 0);

    // The second receivable cannot be written: neither invoice, lines nor receivables change.
    Provisional(7502, "1000.00", 3);
    // With FACTURA empty, the next definitive number is 7001, so this row occupies the key of its
    // second instalment. The failure therefore comes late, when the new invoice already has its
    // number.
    Empresa(QStringLiteral("INSERT INTO COBRO (Ejercicio, NumeroEfecto, NumeroOrden, Importe) VALUES (2025, 7001, 2, "
                           "1)"));
    // Cleared so that the text checked below can only come from the second attempt.
    msg.clear();
    EXPECT_EQ(md->ActualizarFactura(7502, msg), 0);
    EXPECT_TRUE(msg.startsWith(u"Error: No se ha podido grabar el vencimiento 2025/7001/2")) << msg.toStdString();
    EXPECT_EQ(Contar(QStringLiteral("FACTURA")), 0);
    // Both lines still belong to the provisional invoice, so the conversion can be tried again.
    EXPECT_EQ(Contar(QStringLiteral("LALBARAN WHERE NumeroFacturaProvisional = 7502")), 2);
    // The row inserted above is the one counted; the new invoice's first receivable was rolled
    // back with the rest.
    EXPECT_EQ(Contar(QStringLiteral("COBRO")), 1);
    EXPECT_FALSE(TransaccionIniciada);
}

} // namespace
