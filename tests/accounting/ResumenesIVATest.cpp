// The VAT summaries of received and issued invoices as the tax listings read
// them: rows by origin, kind and rates, the non-deductible base and the
// rounding difference counted once, the modification amounts of rectifying
// invoices, and cash accounting by the share of each paid or collected bill.
#include "ContabilidadFixture.h"

#include <genew/core/AperturaTablas.h>
#include <platform/data/Field.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Checks the VAT summaries by inserting invoices and bills, running a purchase or sales
// calculation into a temporary table, and comparing that table's rows as text. Factura and Efecto
// write the source rows, Parametros builds the listing's text parameters, and Compras and Ventas
// run the calculation and read the result through Filas. The one temporary table is shared by all
// runs of a test, so a result has to be read before the next calculation replaces it. Some tests
// pass a TSeleccionResumenIVA instead of text.
class ResumenesIVA : public ContabilidadFixture
{
protected:
    void SetUp() override
    {
        ContabilidadFixture::SetUp();
        ASSERT_TRUE(EmpresaConTablas(
            {QStringLiteral("MONEDA"), QStringLiteral("COBRO"), QStringLiteral("PAGO"), QStringLiteral("FPAGO")}));
        Empresa(QStringLiteral("INSERT INTO MONEDA (Codigo, Descripcion, Cambio, Decimales) VALUES (1, 'EUR', 1, 2)"));
        Empresa(QStringLiteral("INSERT INTO ASIENTO (Ejercicio, Numero, Fecha, NumeroDiario, Tipo) VALUES (2024, 1, "
                               "'2024-03-10 00:00:00.000', 0, 'Normal')"));
        // The table's structure is given as text: a title, one /C/ line for each numbered column
        // and an /I/ line for the index.
        QStringList columnas{QStringLiteral("Tabla Temporal"), QStringLiteral("/C/1/Regimen/ftString/20/"),
                             QStringLiteral("/C/2/Origen/ftString/60/"),
                             QStringLiteral("/C/3/PorcentajeIVA/ftFloat/0/"),
                             QStringLiteral("/C/4/PorcentajeRgo/ftFloat/0/")};
        // The title and four key columns make five items, so size() gives 5 as the number of the
        // first amount column and grows with each one added.
        for (const QString &campo : Importes + Modificaciones)
            columnas << QStringLiteral("/C/%1/%2/ftFloat/0/").arg(columnas.size()).arg(campo);
        // The primary key allows one row for each regime, origin, VAT rate and surcharge rate;
        // invoices that share the four are added into the same row.
        columnas << QStringLiteral("/I/1/<Primary>/Regimen;Origen;PorcentajeIVA;PorcentajeRgo");
        temporal = new TQVNTable(&dueno);
        temporal->SetDatabaseName(QStringLiteral("QVNPDX"));
        temporal->SetTableName(QStringLiteral("TMPRESUMENIVA"));
        ASSERT_TRUE(CreacionTablaOK(*temporal, columnas.join(QStringLiteral("\r\n")), QStringLiteral("ADMIN")));
        temporal->Open();
    }
    // A register row of 2024 booked on entry 1 (10/03/2024): its number, origin and other columns.
    void Factura(const QString &Tabla, int Numero, const QString &Origen, const QVariantMap &Campos)
    {
        // Defaults of an ordinary booked invoice. Its entry, period, currency and 'Pendiente'
        // situation fit the limits set in Parametros, so a test states just what makes its invoice
        // different.
        QVariantMap fila{{QStringLiteral("Ejercicio"), 2024},
                         {QStringLiteral("NumeroDocumento"), Numero},
                         {QStringLiteral("Fecha"), QStringLiteral("2024-03-01 00:00:00.000")},
                         {QStringLiteral("FechaOperacion"), QStringLiteral("2024-03-01 00:00:00.000")},
                         {QStringLiteral("PeriodoImpositivo"), QStringLiteral("2024/03")},
                         {QStringLiteral("CodigoCuenta"), QStringLiteral("40000001")},
                         {QStringLiteral("NumeroAsiento"), 1},
                         {QStringLiteral("CodigoMoneda"), 1},
                         {QStringLiteral("Cambio"), 1},
                         {QStringLiteral("Anticipo"), QStringLiteral("NO")},
                         {QStringLiteral("IvaCaja"), QStringLiteral("NO")},
                         {QStringLiteral("SituacionSII"), QStringLiteral("Pendiente")},
                         {QStringLiteral("Origen"), Origen}};
        if (Tabla == u"EMITIDA")
            fila.insert(QStringLiteral("Situacion"), QStringLiteral("Normal"));
        // insert replaces a value already there, so a test can override any default, such as the
        // year or the entry number.
        for (auto campo = Campos.constBegin(); campo != Campos.constEnd(); ++campo)
            fila.insert(campo.key(), campo.value());
        // keys() and values() follow the same key order, which keeps each value matched to its
        // column; there are as many question marks as columns.
        Empresa(QStringLiteral("INSERT INTO ") + Tabla + QStringLiteral(" (") + fila.keys().join(u',') +
                    QStringLiteral(") VALUES (") + QStringList(fila.size(), QStringLiteral("?")).join(u',') + u')',
                fila.values());
    }
    // A paid or collected bill of an invoice, its VAT due on 15/03/2024.
    void Efecto(const QString &Tabla, int Numero, int Orden, const char *Importe, const QString &Situacion)
    {
        // The bill is tied to its invoice by year and number, and carries the same account,
        // currency and exchange rate as Factura's defaults.
        Empresa(QStringLiteral("INSERT INTO ") + Tabla +
                    QStringLiteral(" (Ejercicio, NumeroEfecto, NumeroOrden, Importe, Situacion, CodigoCuenta, "
                                   "CodigoMoneda, Cambio, FechaLiquidacionIva) VALUES (2024, ?, ?, ?, ?, "
                                   "'40000001', 1, 1, '2024-03-15 00:00:00.000')"),
                {Numero, Orden, Importe, Situacion});
    }
    // The parameter text of a listing of every document of 2024, with the given lines added.
    static QString Parametros(const QString &Lineas)
    {
        // Wide limits let the rows of 2024 through. Lines end in CR LF, so added text must consist
        // of whole lines too. Unbooked and cancelled invoices are not asked for here; a test adds
        // those switches itself.
        return QStringLiteral("DesdeDocumento=1\r\nHastaDocumento=999999\r\nDesdeCuenta=\r\nHastaCuenta=zzzzzzzzzz\r\n"
                              "DesdePeriodoImpositivo=\r\nHastaPeriodoImpositivo=9999/99\r\n"
                              "DesdeFechaDocumento=01/01/2024\r\nHastaFechaDocumento=31/12/2024\r\n"
                              "DesdeFechaOperacion=01/01/2024\r\nHastaFechaOperacion=31/12/2024\r\n"
                              "DesdeFechaContable=01/01/2024\r\nHastaFechaContable=31/12/2024\r\n"
                              "SituacionSIIPendiente=SI\r\nListarContabilizadas=SI\r\n") +
               Lineas;
    }
    // The rows "regime|origin|VAT rate|surcharge rate|" and the named amounts, each to two decimals.
    QStringList Filas(const QStringList &Campos)
    {
        QStringList filas;
        for (temporal->First(); !temporal->Eof(); temporal->Next()) {
            QStringList valores;
            for (const char *clave : {"Regimen", "Origen"})
                valores << temporal->FieldByName(QLatin1String(clave))->AsString();
            for (const QString &campo :
                 QStringList{QStringLiteral("PorcentajeIVA"), QStringLiteral("PorcentajeRgo")} + Campos)
                valores << temporal->FieldByName(campo)->AsCurrency().Rescaled(2).ToString();
            filas << valores.join(u'|');
        }
        // Sorted as text, whatever the order in the table, so 21.00 comes before 4.00 in the
        // expected lists.
        filas.sort();
        return filas;
    }
    QStringList Compras(const QString &Lineas)
    {
        // The calculation has to clear what an earlier run left in the table: a later call in the
        // same test expects no rows at all after one that gave three.
        contabilidad->CalculaResumenIVACompras(*temporal, Parametros(Lineas));
        return Filas({QStringLiteral("BaseImponible"), QStringLiteral("ImporteIVA"), QStringLiteral("Cuota"),
                      QStringLiteral("NoDeducible")});
    }
    QStringList Ventas(const QString &Lineas, const QStringList &Campos)
    {
        contabilidad->CalculaResumenIVAVentas(*temporal, Parametros(Lineas));
        return Filas(Campos);
    }
    // The order gives the column numbers in the temporary table; the expected rows depend on the
    // list handed to Filas instead.
    const QStringList Importes{QStringLiteral("BaseImponible"), QStringLiteral("ImporteIVA"),
                               QStringLiteral("ImporteRgo"), QStringLiteral("Cuota"), QStringLiteral("NoDeducible")};
    // Four names by three endings make twelve columns: the plain ones, those ending in R2R3 and
    // those ending in DifR2R3.
    const QStringList Modificaciones = [] {
        QStringList campos;
        for (const char *final : {"", "R2R3", "DifR2R3"})
            for (const char *campo :
                 {"ModificacionBasesIVA", "ModificacionCuotasIVA", "ModificacionBasesRE", "ModificacionCuotasRE"})
                campos << QLatin1String(campo) + QLatin1String(final);
        return campos;
    }();
    TQVNTable *temporal = nullptr;
};

// National origin with the three kinds of purchase listed. The comma after the origin makes no
// difference: other calls leave it out.
const QString TodosLosTipos =
    QStringLiteral("OrigenDocumentos=Nacional,\r\nListarInversiones=SI\r\nListarCompras=SI\r\nListarGastos=SI\r\n");

TEST_F(ResumenesIVA, ComprasPorOrigenTipoYTipos)
{
    Factura(QStringLiteral("RECIBIDA"), 1, QStringLiteral("Nacional"),
            {{QStringLiteral("BaseImponible1"), 1000},
             {QStringLiteral("PorcentajeIVA1"), 21},
             {QStringLiteral("ImporteIVA1"), 210},
             {QStringLiteral("BaseCompras1"), 1000}});
    // The deductible part makes it an expense. Of the 150 base, 100 is deductible: 21% of it gives
    // the 21.00 of Cuota, and 21% of the other 50 gives the 10.50 of NoDeducible, together the
    // 31.50 of VAT.
    Factura(QStringLiteral("RECIBIDA"), 2, QStringLiteral("Nacional"),
            {{QStringLiteral("BaseImponible1"), 150},
             {QStringLiteral("PorcentajeIVA1"), 21},
             {QStringLiteral("ImporteIVA1"), 31.5},
             {QStringLiteral("BaseDeducible1"), 100},
             {QStringLiteral("BaseNoDeducible1"), 50}});
    // Not booked: only listed when asked.
    Factura(QStringLiteral("RECIBIDA"), 3, QStringLiteral("Nacional"),
            {{QStringLiteral("NumeroAsiento"), 0},
             {QStringLiteral("BaseImponible1"), 80},
             {QStringLiteral("PorcentajeIVA1"), 10},
             {QStringLiteral("ImporteIVA1"), 8},
             {QStringLiteral("BaseCompras1"), 80}});
    // Left out of the national listings and read at the end by its own origin.
    Factura(QStringLiteral("RECIBIDA"), 4, QStringLiteral("Intracomunitario"),
            {{QStringLiteral("BaseImponible1"), 500},
             {QStringLiteral("PorcentajeIVA1"), 21},
             {QStringLiteral("ImporteIVA1"), 105},
             {QStringLiteral("BaseCompras1"), 500}});
    EXPECT_EQ(Compras(TodosLosTipos),
              (QStringList{QStringLiteral("|Nacional - Compras|21.00|0.00|1000.00|210.00|210.00|0.00"),
                           QStringLiteral("|Nacional - Gastos|21.00|0.00|150.00|31.50|21.00|10.50")}));
    // The unbooked invoice brings in a third row, as its 10% rate is not in the table yet.
    EXPECT_EQ(Compras(TodosLosTipos + QStringLiteral("ListarSinContabilizar=SI\r\n")).size(), 3);
    // An empty list of origins selects nothing; it does not mean all of them.
    EXPECT_EQ(Compras(QStringLiteral("OrigenDocumentos=\r\nListarCompras=SI\r\n")), QStringList());
    // The Regimen given inside Opciones is copied to the first column of the rows; without it that
    // column stays empty.
    EXPECT_EQ(Compras(QStringLiteral("OrigenDocumentos=Intracomunitario\r\nListarCompras=SI\r\n"
                                     "Opciones=Regimen=General\r\n")),
              QStringList{QStringLiteral("General|Intracomunitario - Compras|21.00|0.00|500.00|105.00|105.00|0.00")});
}

// The non-deductible base goes with a single kind: investments when they are listed, otherwise
// purchases. That is why the last listing, of purchases alone, shows 300 + 100 = 400 of base and
// 84 of VAT, with 21 not deductible.
TEST_F(ResumenesIVA, NoDeducibleYDiferenciaDeRedondeoUnaVez)
{
    // Investments and purchases in one group with a non-deductible base: the
    // group's base and VAT add up to the invoice's, the non-deductible once.
    Factura(QStringLiteral("RECIBIDA"), 1, QStringLiteral("Nacional"),
            {{QStringLiteral("BaseImponible1"), 600},
             {QStringLiteral("PorcentajeIVA1"), 21},
             {QStringLiteral("ImporteIVA1"), 126},
             {QStringLiteral("BaseInversiones1"), 200},
             {QStringLiteral("BaseCompras1"), 300},
             {QStringLiteral("BaseNoDeducible1"), 100}});
    // Investments take 200 + 100 = 300 of base and 63 of VAT, split into 42 deductible and 21 not.
    // Purchases take the other 300 and 63, and both rows add up to the invoice's 600 and 126.
    EXPECT_EQ(Compras(TodosLosTipos),
              (QStringList{QStringLiteral("|Nacional - Compras|21.00|0.00|300.00|63.00|63.00|0.00"),
                           QStringLiteral("|Nacional - Inversiones|21.00|0.00|300.00|63.00|42.00|21.00")}));
    // A cent of rounding in the stored VAT goes to one row only.
    Empresa(QStringLiteral("UPDATE RECIBIDA SET ImporteIVA1 = 126.01"));
    // The extra cent lands on the investments row, in its VAT and in its deductible part, 63.01
    // and 42.01; the non-deductible 21.00 does not move.
    EXPECT_EQ(Compras(TodosLosTipos),
              (QStringList{QStringLiteral("|Nacional - Compras|21.00|0.00|300.00|63.00|63.00|0.00"),
                           QStringLiteral("|Nacional - Inversiones|21.00|0.00|300.00|63.01|42.01|21.00")}));
    // A kind left out of the listing leaves the difference alone.
    EXPECT_EQ(Compras(QStringLiteral("OrigenDocumentos=Nacional\r\nListarCompras=SI\r\n")),
              QStringList{QStringLiteral("|Nacional - Compras|21.00|0.00|400.00|84.00|63.00|21.00")});
}

TEST_F(ResumenesIVA, ComprasConCriterioDeCajaPorLosPagos)
{
    Factura(QStringLiteral("RECIBIDA"), 1, QStringLiteral("Nacional"),
            {{QStringLiteral("IvaCaja"), QStringLiteral("SI")},
             {QStringLiteral("BaseImponible1"), 1000},
             {QStringLiteral("PorcentajeIVA1"), 21},
             {QStringLiteral("ImporteIVA1"), 210},
             {QStringLiteral("BaseCompras1"), 1000}});
    // The invoice totals 1210, so the booked payment of 605 is half of it and brings in half of
    // the base and VAT, 500 and 105. The pending payment brings in nothing.
    Efecto(QStringLiteral("PAGO"), 1, 1, "605", QStringLiteral("Contabilizado"));
    Efecto(QStringLiteral("PAGO"), 1, 2, "605", QStringLiteral("Pendiente"));
    // An invoice without a total: its payment has no share and adds nothing.
    Factura(QStringLiteral("RECIBIDA"), 2, QStringLiteral("Nacional"),
            {{QStringLiteral("IvaCaja"), QStringLiteral("SI")}});
    // Here the share would be 50 divided by 0, so this payment must be passed over and not stop
    // the listing.
    Efecto(QStringLiteral("PAGO"), 2, 1, "50", QStringLiteral("Contabilizado"));
    // Opciones holds a list of its own on one line, separated by semicolons: the cash accounting
    // origin of the data and the range of settlement dates.
    const QString caja = TodosLosTipos + QStringLiteral("ListarDocumentosNacionales=SI\r\nOpciones=Procedencia=IVACaja;"
                                                        "DesdeFechaLiquidacionIVA=01/03/2024;"
                                                        "HastaFechaLiquidacionIVA=31/03/2024\r\n");
    EXPECT_EQ(Compras(caja),
              QStringList{QStringLiteral("RECC|Nacional - Compras|21.00|0.00|500.00|105.00|105.00|0.00")});
    // Moves the payments one day past the end of the range. What decides is the date the VAT is
    // settled, as the invoice itself still has its March dates.
    Empresa(QStringLiteral("UPDATE PAGO SET FechaLiquidacionIva = '2024-04-01 00:00:00.000'"));
    EXPECT_EQ(Compras(caja), QStringList());
}

TEST_F(ResumenesIVA, VentasPorOrigenYTipos)
{
    // One invoice with two VAT groups gives two rows. In the first, Cuota is VAT plus surcharge,
    // 210 + 52 = 262; the second has no surcharge, so it is just the VAT.
    Factura(QStringLiteral("EMITIDA"), 1, QStringLiteral("Nacional"),
            {{QStringLiteral("BaseImponible1"), 1000},
             {QStringLiteral("PorcentajeIVA1"), 21},
             {QStringLiteral("ImporteIVA1"), 210},
             {QStringLiteral("PorcentajeRgo1"), 5.2},
             {QStringLiteral("ImporteRgo1"), 52},
             {QStringLiteral("BaseImponible2"), 100},
             {QStringLiteral("PorcentajeIVA2"), 10},
             {QStringLiteral("ImporteIVA2"), 10}});
    Factura(QStringLiteral("EMITIDA"), 2, QStringLiteral("Nacional"),
            {{QStringLiteral("Situacion"), QStringLiteral("Anulada")},
             {QStringLiteral("BaseImponible1"), 70},
             {QStringLiteral("PorcentajeIVA1"), 21},
             {QStringLiteral("ImporteIVA1"), 14.7}});
    const QStringList campos{QStringLiteral("BaseImponible"), QStringLiteral("ImporteIVA"),
                             QStringLiteral("ImporteRgo"), QStringLiteral("Cuota")};
    EXPECT_EQ(Ventas(QStringLiteral("OrigenDocumentos=Nacional,\r\n"), campos),
              (QStringList{QStringLiteral("|Nacional|10.00|0.00|100.00|10.00|0.00|10.00"),
                           QStringLiteral("|Nacional|21.00|5.20|1000.00|210.00|52.00|262.00")}));
    // The cancelled invoice appears when asked for. Its 21% carries no surcharge, so it does not
    // merge with the 21% and 5.2% row and makes a third.
    EXPECT_EQ(Ventas(QStringLiteral("OrigenDocumentos=Nacional,\r\nListarAnuladas=SI\r\n"), campos).size(), 3);

    struct Caso
    {
        QVariantMap Campos;
        const char *Opciones, *Etiqueta;
    };
    // Each case adds columns or an option that changes the text after the origin. When an invoice
    // has both a base not subject to VAT and an exemption cause, the cause wins, as the E4 case
    // shows.
    const QList<Caso> casos{
        {{{QStringLiteral("NBaseNoSujeta"), 1}}, "", "Nacional - No Sujeta"},
        {{{QStringLiteral("NBaseNoSujeta"), 1}, {QStringLiteral("CausaExencion"), QStringLiteral("E4")}},
         "",
         "Nacional - E4"},
        {{{QStringLiteral("CausaExencion"), QStringLiteral("E1")}}, "", "Nacional - E1"},
        {{{QStringLiteral("NumeroFacturaRectificada"), QStringLiteral("2023/1")},
          {QStringLiteral("TipoFacturaRectificativa"), QStringLiteral("Diferencias")}},
         "DesglosarRectificativas=SI",
         "Nacional - Rectificativas"},
    };
    for (const Caso &c : casos) {
        // Each case inserts invoice 1 again, so the one before has to go first.
        Empresa(QStringLiteral("DELETE FROM EMITIDA"));
        QVariantMap campos{{QStringLiteral("BaseImponible1"), 100},
                           {QStringLiteral("PorcentajeIVA1"), 21},
                           {QStringLiteral("ImporteIVA1"), 21}};
        // Merges the case's columns into the common amounts; a column present in both takes the
        // case's value.
        campos.insert(c.Campos);
        Factura(QStringLiteral("EMITIDA"), 1, QStringLiteral("Nacional"), campos);
        EXPECT_EQ(Ventas(QStringLiteral("OrigenDocumentos=Nacional\r\nOpciones=") + QLatin1String(c.Opciones) +
                             QStringLiteral("\r\n"),
                         {QStringLiteral("BaseImponible")}),
                  QStringList{QStringLiteral("|") + QLatin1String(c.Etiqueta) + QStringLiteral("|21.00|0.00|100.00")})
            << c.Etiqueta;
    }
}

TEST_F(ResumenesIVA, ModificacionesDeLasRectificativas)
{
    // The rectified invoice, of the year before.
    Factura(QStringLiteral("EMITIDA"), 15, QStringLiteral("Nacional"),
            {{QStringLiteral("Ejercicio"), 2023},
             {QStringLiteral("Fecha"), QStringLiteral("2023-05-01 00:00:00.000")},
             {QStringLiteral("BaseImponible1"), 1000},
             {QStringLiteral("PorcentajeIVA1"), 21},
             {QStringLiteral("ImporteIVA1"), 210},
             {QStringLiteral("BaseImponible2"), 100},
             {QStringLiteral("PorcentajeIVA2"), 10},
             {QStringLiteral("ImporteIVA2"), 10}});
    // A substitution with two VAT groups of its own takes the rectified totals out once.
    Factura(QStringLiteral("EMITIDA"), 16, QStringLiteral("Nacional"),
            {{QStringLiteral("BaseImponible1"), 900},
             {QStringLiteral("PorcentajeIVA1"), 21},
             {QStringLiteral("ImporteIVA1"), 189},
             {QStringLiteral("BaseImponible2"), 50},
             {QStringLiteral("PorcentajeIVA2"), 4},
             {QStringLiteral("ImporteIVA2"), 2},
             {QStringLiteral("NumeroFacturaRectificada"), QStringLiteral("2023/15")},
             {QStringLiteral("TipoFacturaRectificativa"), QStringLiteral("Sustitucion")}});
    // The amounts to compare: the invoice's own, the plain modification columns and those of R2
    // and R3 differences.
    const QStringList campos{QStringLiteral("BaseImponible"),
                             QStringLiteral("ImporteIVA"),
                             QStringLiteral("ModificacionBasesIVA"),
                             QStringLiteral("ModificacionCuotasIVA"),
                             QStringLiteral("ModificacionBasesIVADifR2R3"),
                             QStringLiteral("ModificacionCuotasIVADifR2R3")};
    const QString nacional = QStringLiteral("OrigenDocumentos=Nacional\r\n");
    // The substitution takes out the whole rectified invoice, base 1000 + 100 = 1100 and VAT 210 +
    // 10 = 220, on its first VAT group. The 4% row gets zeros; repeating the totals there would
    // subtract them twice. Invoice 15 has no row of its own, as its date is in 2023.
    EXPECT_EQ(Ventas(nacional, campos),
              (QStringList{QStringLiteral("|Nacional|21.00|0.00|900.00|189.00|-1100.00|-220.00|0.00|0.00"),
                           QStringLiteral("|Nacional|4.00|0.00|50.00|2.00|0.00|0.00|0.00|0.00")}));
    // A difference rectifying two invoices adds its own amounts once; grouped, only there.
    Empresa(QStringLiteral("UPDATE EMITIDA SET TipoFacturaRectificativa = 'Diferencias', ClaveTipoFactura = 'R2', "
                           "NumeroFacturaRectificada = '2023/15,15' WHERE NumeroDocumento = 16"));
    // The R2 difference puts its own 900 and 189, and 50 and 2, in the DifR2R3 columns, whatever
    // the number of invoices it rectifies. Nothing of the rectified invoice is subtracted this
    // time.
    EXPECT_EQ(Ventas(nacional, campos),
              (QStringList{QStringLiteral("|Nacional|21.00|0.00|900.00|189.00|0.00|0.00|900.00|189.00"),
                           QStringLiteral("|Nacional|4.00|0.00|50.00|2.00|0.00|0.00|50.00|2.00")}));
    // With AgruparR2R3 the amounts leave the ordinary base and VAT columns, which stay at zero,
    // and remain in the DifR2R3 ones.
    EXPECT_EQ(Ventas(nacional + QStringLiteral("Opciones=AgruparR2R3=SI\r\n"), campos),
              (QStringList{QStringLiteral("|Nacional|21.00|0.00|0.00|0.00|0.00|0.00|900.00|189.00"),
                           QStringLiteral("|Nacional|4.00|0.00|0.00|0.00|0.00|0.00|50.00|2.00")}));
    // Outside the national origin a rectification modifies nothing.
    Empresa(QStringLiteral("UPDATE EMITIDA SET Origen = 'Intracomunitario' WHERE NumeroDocumento = 16"));
    // value(0) is the 21% row, first in text order. With an empty list it gives an empty string,
    // so the check fails without reading out of bounds.
    EXPECT_EQ(Ventas(QStringLiteral("OrigenDocumentos=Intracomunitario\r\n"), campos).value(0),
              QStringLiteral("|Intracomunitario|21.00|0.00|900.00|189.00|0.00|0.00|0.00|0.00"));
}

TEST_F(ResumenesIVA, VentasPorRegimenDevengadoYCaja)
{
    Factura(QStringLiteral("EMITIDA"), 1, QStringLiteral("Nacional"),
            {{QStringLiteral("IvaCaja"), QStringLiteral("SI")},
             {QStringLiteral("BaseImponible1"), 100},
             {QStringLiteral("PorcentajeIVA1"), 21},
             {QStringLiteral("ImporteIVA1"), 21}});
    // Half of the invoice's 121 is collected and booked; the other bill, still 'Remesable', does
    // not count.
    Efecto(QStringLiteral("COBRO"), 1, 1, "60.5", QStringLiteral("Contabilizado"));
    Efecto(QStringLiteral("COBRO"), 1, 2, "60.5", QStringLiteral("Remesable"));
    // A cash accounting invoice without amounts: its collected bill has no total to be a share of,
    // so no row is expected from it.
    Factura(QStringLiteral("EMITIDA"), 2, QStringLiteral("Nacional"),
            {{QStringLiteral("IvaCaja"), QStringLiteral("SI")}});
    Efecto(QStringLiteral("COBRO"), 2, 1, "10", QStringLiteral("Contabilizado"));
    Factura(QStringLiteral("EMITIDA"), 3, QStringLiteral("Nacional"),
            {{QStringLiteral("BaseImponible1"), 200},
             {QStringLiteral("PorcentajeIVA1"), 10},
             {QStringLiteral("ImporteIVA1"), 20}});
    // Its journal entry is not there: not accounted.
    Factura(QStringLiteral("EMITIDA"), 4, QStringLiteral("Nacional"),
            {{QStringLiteral("NumeroAsiento"), 7},
             {QStringLiteral("BaseImponible1"), 300},
             {QStringLiteral("PorcentajeIVA1"), 10},
             {QStringLiteral("ImporteIVA1"), 30}});
    // The selection is given as a structure here, not as text. The settlement range covers 15/03,
    // the date Efecto gives to the bills.
    TSeleccionResumenIVA seleccion;
    seleccion.ListarDocumentosNacionales = seleccion.ListarContabilizadas = true;
    seleccion.DesdeFechaLiquidacionIVA = QDate(2024, 3, 1);
    seleccion.HastaFechaLiquidacionIVA = QDate(2024, 3, 31);
    const QStringList campos{QStringLiteral("BaseImponible"), QStringLiteral("ImporteIVA"), QStringLiteral("Cuota")};
    // With false, cash accounting invoices enter by what was collected, under RECC: 60.5 of 121
    // gives a base of 50 and VAT of 10.50. The ordinary invoice enters whole, under Devengado.
    contabilidad->CalculaResumenIVAVentas2(*temporal, false, seleccion);
    EXPECT_EQ(Filas(campos), (QStringList{QStringLiteral("Devengado|Nacional|10.00|0.00|200.00|20.00|20.00"),
                                          QStringLiteral("RECC|Nacional|21.00|0.00|50.00|10.50|10.50")}));
    seleccion.ListarSinContabilizar = true;
    // With true, the cash accounting invoice enters whole under Devengado, 100 and 21, regardless
    // of its bills. The invoice without a journal entry is now listed too, which takes the 10% row
    // from 200 to 200 + 300 = 500.
    contabilidad->CalculaResumenIVAVentas2(*temporal, true, seleccion);
    EXPECT_EQ(Filas(campos), (QStringList{QStringLiteral("Devengado|Nacional|10.00|0.00|500.00|50.00|50.00"),
                                          QStringLiteral("Devengado|Nacional|21.00|0.00|100.00|21.00|21.00")}));
}

// What the main road asks of the tax record once its purchase and sales
// invoices are booked, through the positional entries the listings call.
TEST_F(ResumenesIVA, ResumenesDelPeriodoPorLasEntradasPosicionales)
{
    Factura(QStringLiteral("RECIBIDA"), 1, QStringLiteral("Nacional"),
            {{QStringLiteral("BaseImponible1"), 250},
             {QStringLiteral("PorcentajeIVA1"), 21},
             {QStringLiteral("ImporteIVA1"), 52.5},
             {QStringLiteral("BaseCompras1"), 250}});
    Factura(QStringLiteral("EMITIDA"), 1001, QStringLiteral("Nacional"),
            {{QStringLiteral("BaseImponible1"), 90},
             {QStringLiteral("PorcentajeIVA1"), 21},
             {QStringLiteral("ImporteIVA1"), 18.9}});
    // The range covers March: the invoices are dated 01/03 and their entry 10/03, so both the
    // document limits and the accounting limits let them in.
    TSeleccionResumenIVA seleccion;
    seleccion.ElEjercicio = 2024;
    seleccion.DesdeFechaContable = seleccion.DesdeFechaDocumento = QDate(2024, 3, 1);
    seleccion.HastaFechaContable = seleccion.HastaFechaDocumento = QDate(2024, 3, 31);
    seleccion.ListarDocumentosNacionales = seleccion.ListarContabilizadas = seleccion.ListarCompras = true;
    contabilidad->CalculaResumenIVACompras(*temporal, seleccion);
    // Kept in a variable because the next calculation writes over the same temporary table.
    const QStringList compras = Filas({QStringLiteral("BaseImponible"), QStringLiteral("ImporteIVA"),
                                       QStringLiteral("Cuota"), QStringLiteral("NoDeducible")});
    EXPECT_EQ(compras, QStringList{QStringLiteral("|Nacional - Compras|21.00|0.00|250.00|52.50|52.50|0.00")});
    // The text parameters must give the same rows as the structure did.
    EXPECT_EQ(compras, Compras(QStringLiteral("OrigenDocumentos=Nacional,\r\nListarCompras=SI\r\n")));
    // A row whose tax-agency situation was never written is pending, not left out.
    Empresa(QStringLiteral("UPDATE RECIBIDA SET SituacionSII = NULL"));
    EXPECT_EQ(compras, Compras(QStringLiteral("OrigenDocumentos=Nacional,\r\nListarCompras=SI\r\n")));
    // The same selection serves for sales; the purchase switch in it adds no purchase rows to the
    // sales summary.
    contabilidad->CalculaResumenIVAVentas(*temporal, seleccion);
    EXPECT_EQ(Filas({QStringLiteral("BaseImponible"), QStringLiteral("ImporteIVA")}),
              QStringList{QStringLiteral("|Nacional|21.00|0.00|90.00|18.90")});
    // The dates of the positional purchase summary cover every document, not the caller's.
    Empresa(QStringLiteral("UPDATE RECIBIDA SET Fecha = '1990-01-01 00:00:00.000'"));
    // The invoice's date is now far outside the March 2024 asked for in the selection, and its row
    // is still expected.
    contabilidad->CalculaResumenIVACompras(*temporal, seleccion);
    EXPECT_EQ(Filas({QStringLiteral("BaseImponible")}).size(), 1);
}

} // namespace
