// The bills module: grouping bills and their numbering, accounted
// receivables, payables of issued invoices, the average supplier payment
// period, and the sales documents' hooks answered through it.
#include "ContabilidadFixture.h"

#include <accounting/MDEfectos.h>
#include <genew/db/QVNQuery.h>
#include <support/ImprimirQString.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Checks TMDEfectos against stored bills (COBRO and PAGO) and its PARAEFEC parameters. SetUp
// writes one parameter row, with a grouping range for receivables and none for payables, before it
// builds the module; the tests change single parameters through Parametro and expect the next call
// to see them. Some tests ask the module itself, others its static methods or the hooks from
// GanchosContabilidad, which must keep answering once the module is gone. Failed reads are
// provoked by replacing a table with a view that lacks its columns.
class MDEfectosTest : public ContabilidadFixture
{
protected:
    void SetUp() override
    {
        ContabilidadFixture::SetUp();
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("PARAEFEC"), QStringLiteral("COBRO"), QStringLiteral("PAGO")}));
        Empresa(QStringLiteral("INSERT INTO PARAEFEC (IdRegistro, RangoAgrupacionCobros, RangoAgrupacionPagos) "
                               "VALUES (1, '900-999', '')"));
        efectos = std::make_unique<TMDEfectos>();
    }
    void TearDown() override
    {
        // The module is released before the base fixture takes down the database. One test has
        // already reset the pointer by then, which makes this second reset harmless.
        efectos.reset();
        ContabilidadFixture::TearDown();
    }
    // Campo is joined into the statement because SQL cannot bind a column name, so it must be a
    // literal column of PARAEFEC. Valor is bound. There is no WHERE clause: the update relies on
    // the single row SetUp inserted.
    void Parametro(const QString &Campo, const QString &Valor)
    {
        Empresa(QStringLiteral("UPDATE PARAEFEC SET ") + Campo + QStringLiteral(" = ?"), {Valor});
    }
    std::unique_ptr<TMDEfectos> efectos;
};

TEST_F(MDEfectosTest, EfectosDeAgrupacionEnElRangoDeSuTipo)
{
    struct Caso
    {
        const char *Tipo, *Referencia;
        bool Agrupacion;
    };
    // A reference needs year, number and order, separated by slashes or semicolons, and one
    // trailing separator is accepted. The type ignores case and both ends of the range belong to
    // it: 900 and 999 pass, 123 does not. A missing order, a number such as "92x" or the year 1999
    // is refused. Pago fails because its range is empty, and Remesa because it is neither kind of
    // bill.
    for (const Caso &c :
         {Caso{"Cobro", "2024/923/1", true}, Caso{"COBRO", "2024;923;1", true}, Caso{"Cobro", "2024;923;1;", true},
          Caso{"Cobro", "2024/900/1", true}, Caso{"Cobro", "2024/999/1", true}, Caso{"Cobro", "2024/123/1", false},
          Caso{"Cobro", "1999/923/1", false}, Caso{"Cobro", "2024/92x/1", false}, Caso{"Cobro", "2024/923", false},
          Caso{"Pago", "2024/923/1", false}, Caso{"Remesa", "2024/923/1", false}})
        EXPECT_EQ(efectos->EsEfectoAgrupacion(QString::fromLatin1(c.Tipo), QString::fromLatin1(c.Referencia)),
                  c.Agrupacion)
            << c.Tipo << ' ' << c.Referencia;
    // A range needs two numbers joined by a dash. One with no dash, with letters in its start or
    // with no start matches nothing, not even 923.
    for (const char *rango : {"900", "9a0-999", "-999"}) {
        Parametro(QStringLiteral("RangoAgrupacionCobros"), QString::fromLatin1(rango));
        EXPECT_FALSE(efectos->EsEfectoAgrupacion(QStringLiteral("Cobro"), QStringLiteral("2024/923/1"))) << rango;
    }
    // The reference refused for Pago above is accepted once payables have a range, so the two
    // types are looked up independently.
    Parametro(QStringLiteral("RangoAgrupacionPagos"), QStringLiteral("900-999"));
    EXPECT_TRUE(efectos->EsEfectoAgrupacion(QStringLiteral("Pago"), QStringLiteral("2024/923/1")));
}

TEST_F(MDEfectosTest, SiguienteNumeroDeAgrupacion)
{
    // With no bill stored, numbering starts at the lower end of the range.
    EXPECT_EQ(efectos->SiguienteEfectoAgrupacion(2024, QStringLiteral("Cobro")), 900);
    EXPECT_EQ(efectos->SiguienteEfectoAgrupacion(2024, QStringLiteral("Pago")), 0) << "no range";
    // Of these, just 905 lies in 900-999; 1200 and 12 are ordinary bills and must not move the
    // counter.
    Empresa(QStringLiteral("INSERT INTO COBRO (Ejercicio, NumeroEfecto, NumeroOrden) VALUES (2023, 905, 1), "
                           "(2024, 1200, 1), (2024, 12, 1)"));
    // The highest number in the range counts across years here: 905 belongs to 2023, yet 2024 goes
    // on with 906.
    EXPECT_EQ(efectos->SiguienteEfectoAgrupacion(2024, QStringLiteral("Cobro")), 906);
    // With the yearly restart on, just the bills of the year asked for count. 2024 has none in the
    // range, so numbering goes back to 900.
    Parametro(QStringLiteral("ReinicioContadorEjercicio"), QStringLiteral("SI"));
    EXPECT_EQ(efectos->SiguienteEfectoAgrupacion(2024, QStringLiteral("Cobro")), 900);
    Empresa(QStringLiteral("INSERT INTO COBRO (Ejercicio, NumeroEfecto, NumeroOrden) VALUES (2024, 999, 1)"));
    // The result is the highest number plus one even at the end of the range: 999 gives 1000, not
    // the 0 that stands for no number.
    EXPECT_EQ(efectos->SiguienteEfectoAgrupacion(2024, QStringLiteral("Cobro")), 1000);
    // The view keeps the name COBRO but has no NumeroEfecto, so the query fails instead of finding
    // no rows. Finding no rows would give 900.
    Fallo("DROP TABLE COBRO; CREATE VIEW COBRO AS SELECT 1 AS Ejercicio");
    EXPECT_EQ(efectos->SiguienteEfectoAgrupacion(2024, QStringLiteral("Cobro")), 0) << "a failed read is no number";
    EXPECT_FALSE(mensajes.Textos(QStringLiteral("A")).isEmpty()) << mensajes.Textos().join(u'|').toStdString();
}

TEST_F(MDEfectosTest, SituacionDeLosEfectosAgrupados)
{
    Empresa(QStringLiteral("INSERT INTO COBRO (Ejercicio, NumeroEfecto, NumeroOrden, Situacion, Referencia) VALUES "
                           "(2024, 950, 1, 'Contabilizado', ''), (2024, 7, 1, 'Remesable', '2024/950/1'), "
                           "(2024, 8, 1, 'Remesable', '2024/950/1'), (2024, 9, 1, 'Remesable', '')"));
    TQVNTable *cobros = TablaEmpresa(QStringLiteral("COBRO"));
    cobros->Open();
    // The dataset must stand on the grouping bill before the call, since its current row says
    // which group to update and which situation to copy.
    ASSERT_TRUE(cobros->Locate(QStringLiteral("NumeroEfecto"), 950));
    EXPECT_TRUE(efectos->CambiarSituacionEfectosAgrupados(cobros));
    // Bills 7 and 8 name 2024/950/1 in Referencia and take its situation. With bill 950 itself
    // that makes 3, while bill 9, which has no reference, stays Remesable. Counting in the
    // database shows that the change was stored.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM COBRO WHERE Situacion = 'Contabilizado'")).toInt(),
              3);
}

TEST_F(MDEfectosTest, CobrosContabilizadosYPagosDeFacturasEmitidas)
{
    for (const char *situacion : {"Pendiente Aceptar", "Remesable", "No Remesable"})
        EXPECT_FALSE(TMDEfectos::EsEfectoCobroContabilizado(QString::fromUtf8(situacion))) << situacion;
    // An empty situation counts as accounted, like the two named ones, so a caller cannot take a
    // true result as proof that a situation was filled in.
    for (const char *situacion : {"Contabilizado", "Fuera Riesgo", ""})
        EXPECT_TRUE(TMDEfectos::EsEfectoCobroContabilizado(QString::fromUtf8(situacion))) << situacion;

    // The rows differ from order 100 in one respect or two: 99 has the same amount but a lower
    // order, and 101 has a negative amount.
    Empresa(QStringLiteral("INSERT INTO PAGO (Ejercicio, NumeroEfecto, NumeroOrden, Importe) VALUES "
                           "(2024, 7, 100, 50), (2024, 7, 99, 50), (2024, 7, 101, -50)"));
    EXPECT_FALSE(efectos->EsPagoDeFacturaEmitida(2024, 7, 100)) << "negative bills not managed";
    Parametro(QStringLiteral("GestionEfectosNegativos"), QStringLiteral("SI"));
    // The same bill was refused before the parameter was set. Order 99 then fails by its order
    // number alone, and 102 because no such bill exists.
    EXPECT_TRUE(efectos->EsPagoDeFacturaEmitida(2024, 7, 100));
    EXPECT_FALSE(efectos->EsPagoDeFacturaEmitida(2024, 7, 99));
    EXPECT_FALSE(efectos->EsPagoDeFacturaEmitida(2024, 7, 101));
    EXPECT_FALSE(efectos->EsPagoDeFacturaEmitida(2024, 7, 102));
}

TEST_F(MDEfectosTest, LosDocumentosDeVentasPreguntanAlModulo)
{
    // The reference is taken once and used both before and after the module is released, so the
    // hooks have to look for the module at each call.
    const TGanchosContabilidad &ganchos = GanchosContabilidad();
    // The hook takes the reference first and the type second, the opposite of the method of the
    // same name in TMDEfectos. Both are strings, so the compiler would not notice a swap.
    EXPECT_TRUE(ganchos.EsEfectoAgrupacion(QStringLiteral("2024/923/1"), QStringLiteral("Cobro")));
    EXPECT_FALSE(ganchos.EsEfectoAgrupacion(QStringLiteral("2024/923/1"), QStringLiteral("Pago")));
    EXPECT_EQ(ganchos.GestionEfectosNegativos(), u"");
    Parametro(QStringLiteral("GestionEfectosNegativos"), QStringLiteral("SI"));
    EXPECT_EQ(ganchos.GestionEfectosNegativos(), u"SI");
    EXPECT_FALSE(ganchos.EsEfectoCobroContabilizado(QStringLiteral("Remesable")));
    // After this the hooks must fall back to empty and false instead of reaching a destroyed
    // object. The reference below was a grouping bill while the module lived.
    efectos.reset();
    EXPECT_EQ(ganchos.GestionEfectosNegativos(), u"") << "no bills module, none managed";
    EXPECT_FALSE(ganchos.EsEfectoAgrupacion(QStringLiteral("2024/923/1"), QStringLiteral("Cobro")));
}

TEST_F(MDEfectosTest, PeriodoMedioDePagoAProveedores)
{
    const QString ceros = QStringLiteral(
        "RatioOperacionesPagadas=0,00\r\nImporteTotalPagosRealizados=0,00\r\nRatioOperacionesPendientesPago=0,00\r\n"
        "ImporteTotalPagosPendientes=0,00\r\nPeriodoMedioPagoProveedores=0,00\r\n");
    // With no bills the amounts to divide by are zero, and the ratios must come out as 0,00
    // instead of failing on a division.
    EXPECT_EQ(efectos->InfoPeriodoMedioPagoProveedores(2025, 30, QDate(2025, 1, 1)), ceros);

    Empresa(QStringLiteral("INSERT INTO CONCEPTO (Codigo, Funcion) VALUES (5, 'Pagos Facturas'), (6, 'Cobros')"));
    Empresa(QStringLiteral("INSERT INTO RECIBIDA (Ejercicio, NumeroDocumento, Fecha) VALUES (2025, 1, ?), "
                           "(2025, 2, ?), (2025, 3, ?), (2025, 4, ?)"),
            {QDate(2025, 3, 1), QDate(2025, 3, 1), QDate(2025, 11, 1), QDate(2025, 11, 1)});
    // Bill 1 paid 10 days after its term, bill 2 through grouping bill 950 paid 20 days before it, bill 3
    // and bill 4, whose only line is of another concept, pending 30 days at the year's end.
    Empresa(QStringLiteral("INSERT INTO PAGO (Ejercicio, NumeroEfecto, NumeroOrden, Importe, Cambio, CodigoCuenta, "
                           "Referencia) VALUES (2025, 1, 1, 1000, 0, '40000001', ''), "
                           "(2025, 2, 1, 1500, 2, '40000001', '2025/950/1'), (2025, 3, 1, 500, 1, '40000001', ''), "
                           "(2025, 4, 1, 250, 1, '40000001', '')"));
    // The posting for bill 2 lists two documents separated by a comma, and the grouping bill is
    // the second of them. The module has to search the whole list to find the payment.
    Empresa(QStringLiteral("INSERT INTO APUNTE (Ejercicio, NumeroAsiento, NumeroApunte, Fecha, CodigoCuenta, "
                           "CodigoConcepto, NumeroDocumento) VALUES (2025, 1, 1, ?, '40000001', 5, '2025/1/1'), "
                           "(2025, 2, 1, ?, '40000001', 5, '2025/7/1,2025/950/1'), "
                           "(2025, 3, 1, ?, '40000001', 6, '2025/4/1')"),
            {QDate(2025, 4, 10), QDate(2025, 3, 11), QDate(2025, 3, 11)});
    const QStringList lineas =
        efectos->InfoPeriodoMedioPagoProveedores(2025, 30, QDate(2025, 1, 1)).split(QStringLiteral("\r\n"));
    // The term adds 30 days to the invoice date: 1 March becomes 31 March. Bill 1 counts 1000, as
    // an exchange rate of 0 leaves the amount unchanged, and bill 2 counts 1500 x 2 = 3000. Paid
    // ratio: (1000 x 10 - 3000 x 20) / 4000 = -12.50. Pending: 1 December to 31 December is 30
    // days on 750. Period: (-12.50 x 4000 + 30 x 750) / 4750 = -5.79. The last line also ends in a
    // line break, hence the empty final element.
    EXPECT_EQ(lineas, (QStringList{QStringLiteral("RatioOperacionesPagadas=-12,50"),
                                   QStringLiteral("ImporteTotalPagosRealizados=4.000,00"),
                                   QStringLiteral("RatioOperacionesPendientesPago=30,00"),
                                   QStringLiteral("ImporteTotalPagosPendientes=750,00"),
                                   QStringLiteral("PeriodoMedioPagoProveedores=-5,79"), QString()}));
    // Both paid bills belong to invoices of March, before the 1 June start, so nothing paid
    // remains and the ratio is zero.
    EXPECT_EQ(efectos->InfoPeriodoMedioPagoProveedores(2025, 30, QDate(2025, 6, 1)).section(u'\r', 0, 0),
              u"RatioOperacionesPagadas=0,00")
        << "invoices before the start date left out";

    Fallo("DROP TABLE APUNTE; CREATE VIEW APUNTE AS SELECT 1 AS Ejercicio");
    // The empty text differs from the block of zeros returned for no bills, so a caller can tell a
    // failure from a year without payments.
    EXPECT_EQ(efectos->InfoPeriodoMedioPagoProveedores(2025, 30, QDate(2025, 1, 1)), u"")
        << "a failed read is no period";
    EXPECT_FALSE(mensajes.Textos(QStringLiteral("A")).isEmpty()) << mensajes.Textos().join(u'|').toStdString();
}

} // namespace

namespace {

TEST_F(MDEfectosTest, ImporteMonedaYDireccionDePagoDeUnCobro)
{
    ASSERT_TRUE(EmpresaConTablas({QStringLiteral("MONEDA"), QStringLiteral("FACTURA"), QStringLiteral("DIRCCION")}));
    // Bill 8 uses currency 9, which MONEDA does not hold, and bill 9 an account missing from
    // CUENTA. Invoice 7 goes with bill 7, whose account also has an address of its own.
    for (const char *sentencia :
         {"INSERT INTO MONEDA (Codigo, Descripcion, Abreviatura, Cambio, Decimales) VALUES (2, 'Dolar', 'USD', 2, 2)",
          "INSERT INTO CUENTA (Codigo, Titulo, Direccion, Poblacion, Tipo) VALUES ('43000001', 'Cuenta Uno', "
          "'Calle Cuenta', 'Bilbao', ''), ('43000002', 'Cuenta Dos', 'Calle Dos', 'Vitoria', '')",
          "INSERT INTO COBRO (Ejercicio, NumeroEfecto, NumeroOrden, Importe, CodigoMoneda, Cambio, CodigoCuenta) "
          "VALUES (2024, 7, 1, 10.555, 2, 2, '43000001'), (2024, 8, 1, 5, 9, 1, '43000002'), (2024, 9, 1, 5, 1, 1, "
          "'43000009')",
          "INSERT INTO FACTURA (NumeroFactura, CodigoCliente, Nombre, Direccion, Poblacion) VALUES (7, 3, 'Talleres', "
          "'Calle Factura', 'Getxo')"})
        Empresa(QString::fromLatin1(sentencia));
    TQVNTable *cobros = TablaEmpresa(QStringLiteral("COBRO"));
    ASSERT_TRUE(cobros->FindKey({2024, 7, 1}));
    // The product is taken before rounding: 10.555 x 2 = 21.11. Rounding the amount to two
    // decimals first would give 21.10 or 21.12.
    EXPECT_EQ(TMDEfectos::ImporteEfectoAlCambio(cobros), Decimal::FromString(u"21.11"));
    EXPECT_EQ(TMDEfectos::AbreviaturaMonedaEfecto(cobros), u"USD");
    ASSERT_TRUE(cobros->FindKey({2024, 8, 1}));
    // A currency code without a row in MONEDA gives an empty abbreviation, not an error.
    EXPECT_EQ(TMDEfectos::AbreviaturaMonedaEfecto(cobros), QString());

    // Joining with a bar makes empty fields visible, so a value in the wrong position fails the
    // comparison.
    const auto direccion = [](const char *Documento) {
        return TMDEfectos::DireccionPagoDocumento(QLatin1String(Documento)).join(u'|');
    };
    // The invoice address goes before that of the account, which for this bill would be Cuenta Uno
    // in Bilbao.
    EXPECT_EQ(direccion("2024/7/1"), u"Talleres||Calle Factura||Getxo|");
    Empresa(QStringLiteral("INSERT INTO DIRCCION (CodigoCliente, Tipo, CodigoDireccion, Nombre, Direccion, Poblacion) "
                           "VALUES (3, 'Pago', '1', 'Talleres Pagos', 'Calle Pago', 'Leioa')"));
    // A payment address of the invoice's client takes precedence over the address on the invoice.
    EXPECT_EQ(direccion("2024/7/1"), u"Talleres Pagos||Calle Pago||Leioa|");
    // No invoice 8 exists, so the title and address of the bill's account are used.
    EXPECT_EQ(direccion("2024/8/1"), u"Cuenta Dos||Calle Dos||Vitoria|");
    // An unknown account, a missing bill and text that is no reference all give six empty fields.
    // 2024/7/2 shows that the bill itself must exist: invoice 7 alone is not enough.
    for (const char *sinDireccion : {"2024/9/1", "2024/7/2", "basura"})
        EXPECT_EQ(direccion(sinDireccion), u"|||||") << sinDireccion;
}

TEST_F(MDEfectosTest, SituacionDeLosAgrupadosDesdeUnaConsulta)
{
    Empresa(QStringLiteral("INSERT INTO COBRO (Ejercicio, NumeroEfecto, NumeroOrden, Situacion, Referencia) VALUES "
                           "(2024, 950, 1, 'Contabilizado', ''), (2024, 10, 1, 'Remesable', '2024/950/1'), "
                           "(2024, 11, 1, 'Remesable', '2024/950/1'), (2024, 12, 1, 'Remesable', '')"));
    auto *consulta = new TQVNQuery(&dueno);
    consulta->SetDatabaseName(QStringLiteral("QVNPDX"));
    // The query returns just the grouping bill. The grouped ones must therefore be found through
    // the database, not by walking the rows of the dataset received.
    consulta->SetSQL(QStringLiteral("SELECT * FROM COBRO WHERE NumeroEfecto = 950"));
    consulta->Open();
    EXPECT_TRUE(efectos->CambiarSituacionEfectosAgrupados(consulta));
    // The count is 950, 10 and 11; bill 12 has no reference and keeps its situation.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM COBRO WHERE Situacion = 'Contabilizado'")).toInt(),
              3);
}

} // namespace
