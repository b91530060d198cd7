// The invoice document's data: the selection by print list and ranges, the
// header row (address block, VAT texts, due dates, currency and percentage)
// and the lines (batch merge, note headings, per-note summary).
#include "DocumentoFixture.h"

#include <genew/core/ConexionInicial.h>
#include <platform/rtl/Exceptions.h>
#include <sales/DocumentoFactura.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// The tests link invoices to goods through delivery notes: Factura writes the header, Nota the
// note, and Linea the note line that carries the invoice number. Rellenar then selects, fills and
// returns the count that the tests compare with the number of invoices.
class DocumentoFactura : public DocumentoFixture
{
protected:
    void SetUp() override
    {
        PrepararDocumento({QStringLiteral("FACTURA"), QStringLiteral("FACTURA2"), QStringLiteral("ALBARAN"),
                           QStringLiteral("LALBARAN"), QStringLiteral("CLIENTE"), QStringLiteral("FPAGO"),
                           QStringLiteral("COBRO"), QStringLiteral("PAGO"), QStringLiteral("ENTIDAD"),
                           QStringLiteral("PEDIDO"), QStringLiteral("DOCUTRON")},
                          QStringLiteral("fFACTLFAC"), QStringLiteral("NumeroFactura"));
        // Customer 2 receives invoices by e-mail, so a fill with default options leaves its
        // invoices out. Tests that need them printed must first clear its Instrucciones.
        Empresa("INSERT INTO CLIENTE (Codigo, Nombre, Instrucciones) VALUES (1, 'Uno', ''), (2, 'Dos', ?)",
                {QStringLiteral("TipoEmisionFactura=E-Mail")});
        // Factura gives its invoices payment term 1, so this 'SI' is in force when the due dates
        // are tested.
        Empresa("INSERT INTO FPAGO (Codigo, Descripcion, VencimientosFactura, DomiciliacionFactura) VALUES "
                "(1, 'Recibo', 'SI', 'NO')");
        Empresa("INSERT INTO MONEDA (Codigo, Descripcion, Decimales) VALUES (1, 'Euro', 2)");
        // The printed description is the line's alone.
        ParametroFacturacion(QStringLiteral("CfgDescripcionFactura"), QStringLiteral("Descripcion"));
    }

    // Columnas is pasted straight after Cambio, so it must begin with a comma, and Valores must
    // hold one value per extra column in the same order. For example, ", TotalFactura" with {121}
    // adds one column and one placeholder, bound after the invoice number.
    void Factura(int Numero, const QString &Columnas = {}, const QVariantList &Valores = {})
    {
        Empresa(
            QStringLiteral("INSERT INTO FACTURA (NumeroFactura, Fecha, CodigoCliente, Nombre, CodigoFPago, Cambio") +
                Columnas + QStringLiteral(") VALUES (?, '2024-03-20', 1, 'Uno', 1, 1") +
                QString(QStringLiteral(", ?")).repeated(Valores.size()) + QLatin1Char(')'),
            QVariantList{Numero} + Valores);
    }
    // The date is an argument because the note headings print it and the tests tell notes apart by
    // it.
    void Nota(int Numero, const QString &Fecha)
    {
        Empresa("INSERT INTO ALBARAN (NumeroAlbaran, Fecha, CodigoCliente, CodigoMoneda) VALUES (?, ?, 1, 1)",
                {Numero, Fecha});
    }
    // Importe is given separately and not worked out from quantity and price, so a test can seed
    // an amount such as 10.005 for one unit at 10.
    void Linea(int Nota, int Linea, int Factura, const QString &Articulo, const QString &Lote, double Cantidad,
               double Precio, double Importe)
    {
        Empresa("INSERT INTO LALBARAN (NumeroAlbaran, Linea, NumeroFactura, CodigoArticulo, Descripcion, NumeroLote, "
                "Cantidad, Precio, Importe, PorcentajeIVA) VALUES (?, ?, ?, ?, 'Tornillo', ?, ?, ?, ?, 21)",
                {Nota, Linea, Factura, Articulo, Lote, Cantidad, Precio, Importe});
    }

    // Fills both tables afresh for the invoices the selection names.
    int Rellenar(const TOpcionesDocumentoFactura &Opciones, TSeleccionFacturas Seleccion = {})
    {
        // The tables are rebuilt on each call, so a second fill in the same test starts with no
        // rows from the first.
        CrearTablas(EstructuraCabeceraFactura(), EstructuraLineasFactura());
        // Only an empty start date triggers the default range, and it then replaces the end date
        // as well.
        if (Seleccion.DesdeFecha.isEmpty()) {
            Seleccion.DesdeFecha = QStringLiteral("01/01/2000");
            Seleccion.HastaFecha = QStringLiteral("31/12/2099");
        }
        TDocumentoFactura documento(*Temporal, *LTemporal, Opciones);
        return documento.RellenarCabeceraFacturas(documento.SeleccionarFacturas(Seleccion));
    }
};

// As the title sits at index 0, the index of an entry equals the number written in it, and a
// shifted column shows up at once.
TEST_F(DocumentoFactura, TheStructureTextsHaveTheirColumnsAndKeys)
{
    const QStringList cabecera = EstructuraCabeceraFactura().split(QStringLiteral("\r\n"));
    EXPECT_EQ(cabecera.first(), QStringLiteral("Tabla Temporal"));
    // One title, 139 columns and one key, 141 entries in all.
    EXPECT_EQ(cabecera.size(), 1 + 139 + 1);
    EXPECT_EQ(cabecera[1], QStringLiteral("/C/1/NumeroFactura/ftInteger/0/*/"));
    // The due date is a text column and not a date, because the last one may hold a remark such as
    // " + 5 Vto(s)".
    EXPECT_EQ(cabecera[63], QStringLiteral("/C/63/FechaVto1/ftString/20/"));
    // Columns 63 to 94 are 32 in number, which is room for sixteen dates and sixteen amounts.
    EXPECT_EQ(cabecera[94], QStringLiteral("/C/94/ImporteVto16/ftFloat/0/"));
    EXPECT_EQ(cabecera[119], QStringLiteral("/C/119/CodigoBanco/ftSmallInt/0/"));
    EXPECT_EQ(cabecera[139], QStringLiteral("/C/139/TextoSCRAP/ftString/200/"));
    EXPECT_EQ(cabecera.last(), QStringLiteral("/I/1/<Primary>/NumeroFactura"));
    const QStringList lineas = EstructuraLineasFactura().split(QStringLiteral("\r\n"));
    EXPECT_EQ(lineas.first(), QStringLiteral("Tabla Temporal 1"));
    EXPECT_EQ(lineas.size(), 1 + 41 + 1);
    EXPECT_EQ(lineas[3], QStringLiteral("/C/3/LineaMemo/ftSmallint/0/*/"));
    EXPECT_EQ(lineas[41], QStringLiteral("/C/41/ImporteConIVA/ftFloat/0/"));
    // The key takes in LineaMemo, so one invoice line may occupy several rows.
    EXPECT_EQ(lineas.last(), QStringLiteral("/I/1/<Primary>/NumeroFactura;Linea;LineaMemo"));
}

TEST_F(DocumentoFactura, APrintListSelectsItsNumbersAndSkipsWhatIsNoNumber)
{
    for (int n : {10, 11, 12})
        Factura(n);
    struct Caso
    {
        QString Lista;
        QList<qint64> Numeros;
    };
    // Blank entries are passed over, and an entry with anything besides a number is dropped whole:
    // "10 OR 1=1" does not give invoice 10. When no entry is valid the result is empty, not the
    // full range.
    const Caso casos[] = {
        {QStringLiteral("10\r\n\r\n12\r\n"), {10, 12}},
        {QStringLiteral("10 OR 1=1\r\n11"), {11}},
        {QStringLiteral("0) OR (1=1"), {}},
    };
    for (const Caso &c : casos) {
        TSeleccionFacturas s;
        s.ListaImpresion = c.Lista;
        QList<qint64> numeros;
        // The selection is called on its own here, without Rellenar, so the check does not depend
        // on the header being filled.
        TDocumentoFactura documento(*Temporal, *LTemporal, {});
        for (const QVariantMap &f : documento.SeleccionarFacturas(s))
            numeros << f.value(QStringLiteral("NumeroFactura")).toLongLong();
        // The test makes no demand on the order of the selection, so the numbers are sorted before
        // they are compared.
        std::sort(numeros.begin(), numeros.end());
        EXPECT_EQ(numeros, c.Numeros) << c.Lista.toStdString();
    }
}

TEST_F(DocumentoFactura, TheEmissionBoxesAcceptTheCustomersWayOfReceivingInvoices)
{
    struct Caso
    {
        const char *Tipo;
        TTiposEmision Tipos;
        bool Acepta;
    };
    // Empty braces stand for the default boxes, which take paper. A customer without a type counts
    // as paper, and "Papel+E-Mail" passes because paper is one of its ways. "Ambas" also passes
    // when the second box alone is ticked, while "Normal" is refused when the fourth is the one
    // ticked.
    const Caso casos[] = {
        {"", {}, true},
        {"Papel+E-Mail", {}, true},
        {"E-Mail", {}, false},
        {"E-Mail", {false, true, false, false}, true},
        {"Ambas", {false, true, false, false}, true},
        {"E-Mail GNE", {false, false, true, false}, true},
        {"Con XML GNE", {false, false, false, true}, true},
        {"Normal", {false, false, false, true}, false},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(AceptaTipoEmision(QString::fromUtf8(c.Tipo), c.Tipos), c.Acepta) << c.Tipo;

    // Customer 2 receives its invoices by e-mail: only the paper one prints.
    Factura(10);
    // This row is inserted directly because the Factura helper writes customer 1 on its invoices.
    Empresa("INSERT INTO FACTURA (NumeroFactura, Fecha, CodigoCliente) VALUES (11, '2024-03-20', 2)");
    EXPECT_EQ(Rellenar({}), 1);
    EXPECT_EQ(Cabeceras().value(0).value(QStringLiteral("NumeroFactura")).toInt(), 10);
}

TEST_F(DocumentoFactura, TheHeaderCarriesTheAddressBlockTheVatRatesAndTheAmounts)
{
    // With this separator the address "Calle 1|Piso 2" must break into two printed lines.
    ParametroGeneral(QStringLiteral("CaracterSeparadorCRLF"), QStringLiteral("|"));
    Empresa("UPDATE MONEDA SET Abreviatura = 'EUR'");
    // Twelve extra columns match the twelve values one by one. The amounts agree with each other:
    // 90 at 21% gives 18.9 of VAT and 108.9 in total.
    Factura(10,
            QStringLiteral(", Direccion, CodigoPostal, Poblacion, Provincia, Pais, PorcentajeIVA1, PorcentajeIVA2, "
                           "PorcentajeIVA3, BaseImponible1, ImporteIVA1, TotalFactura, CodigoMoneda"),
            {QStringLiteral("Calle 1|Piso 2"), QStringLiteral("20001"), QStringLiteral("Donostia"),
             QStringLiteral("Gipuzkoa"), QStringLiteral("España"), 21, 10, 0, 90, 18.9, 108.9, 1});
    ASSERT_EQ(Rellenar({}), 1);
    const QVariantMap c = Cabeceras().value(0);
    EXPECT_EQ(c.value(QStringLiteral("DescripcionFPago")).toString(), QStringLiteral("Recibo"));
    EXPECT_EQ(c.value(QStringLiteral("DescripcionMoneda")).toString(), QStringLiteral("Euro"));
    EXPECT_EQ(c.value(QStringLiteral("AbreviaturaMoneda")).toString(), QStringLiteral("EUR"));
    // Customer 1 was inserted without an address, so this block can only come from the invoice's
    // own columns. Postcode and town share a line, as do province and country.
    EXPECT_EQ(c.value(QStringLiteral("Membrete")).toString(),
              QStringLiteral("Uno\r\nCalle 1\r\nPiso 2\r\n20001 Donostia\r\nGipuzkoa España"));
    EXPECT_EQ(c.value(QStringLiteral("PorcentajeIVA1")).toString(), QStringLiteral("21%"));
    EXPECT_EQ(c.value(QStringLiteral("PorcentajeIVA2")).toString(), QStringLiteral("10%"));
    // A rate of 0 prints as an empty text and not as "0%".
    EXPECT_EQ(c.value(QStringLiteral("PorcentajeIVA3")).toString(), QString());
    EXPECT_EQ(ventas::Importe(c.value(QStringLiteral("TotalFactura"))), Decimal::FromString(u"108.90"));
    EXPECT_EQ(ventas::Importe(c.value(QStringLiteral("ImporteIVA1"))), Decimal::FromString(u"18.90"));
}

// Each header row holds its own invoice's values only, the goods codes its
// lines bring included, and both components show every row of the last fill
// once it ends, as after their own appends.
TEST_F(DocumentoFactura, EachHeaderRowHoldsItsInvoiceAloneWithItsLinesGoodsCodes)
{
    // The goods code is set on the article, so it can reach the header only through an invoice
    // line.
    Empresa("UPDATE ARTICULO SET CodigoMercancia = 'M-1' WHERE Codigo = 'A-001'");
    Factura(10);
    Factura(11);
    Nota(7, QStringLiteral("2024-03-15"));
    Linea(7, 1, 10, QStringLiteral("A-001"), {}, 4, 10, 40);
    ASSERT_EQ(Rellenar({}), 2);
    // Invoice 10 has a line from note 7 and invoice 11 has none. The 0 and the empty code expected
    // for 11 would fail if the values of the row before were carried over.
    const struct
    {
        int Numero, NumeroAlbaran;
        const char *CodigoMercancia;
    } casos[] = {{10, 7, "M-1"}, {11, 0, ""}};
    const QList<QVariantMap> cabeceras = Cabeceras();
    ASSERT_EQ(cabeceras.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QVariantMap &c = cabeceras[i];
        EXPECT_EQ(c.value(QStringLiteral("NumeroFactura")).toInt(), casos[i].Numero);
        EXPECT_EQ(c.value(QStringLiteral("NumeroAlbaran")).toInt(), casos[i].NumeroAlbaran) << casos[i].Numero;
        EXPECT_EQ(c.value(QStringLiteral("CodigoMercancia")).toString(), QLatin1String(casos[i].CodigoMercancia))
            << casos[i].Numero;
    }

    QList<int> mostradas;
    for (Temporal->First(); !Temporal->Eof(); Temporal->Next())
        mostradas << Temporal->FieldByName(QStringLiteral("NumeroFactura"))->AsInteger();
    EXPECT_EQ(mostradas, (QList<int>{10, 11}));

    const auto lineasMostradas = [this] {
        QStringList filas;
        for (LTemporal->First(); !LTemporal->Eof(); LTemporal->Next())
            filas << LTemporal->FieldByName(QStringLiteral("NumeroFactura"))->AsString() + u'/' +
                         LTemporal->FieldByName(QStringLiteral("Linea"))->AsString() + u'/' +
                         LTemporal->FieldByName(QStringLiteral("Importe"))->AsString();
        return filas;
    };
    EXPECT_EQ(lineasMostradas(), QStringList{QStringLiteral("10/1/40")});
    Linea(7, 2, 11, QStringLiteral("A-002"), {}, 1, 5, 5);
    ASSERT_EQ(Rellenar({}), 2);
    EXPECT_EQ(lineasMostradas(), (QStringList{QStringLiteral("10/1/40"), QStringLiteral("11/1/5")}));
}

// The masters a header names are read once a run, each by its code: an
// invoice after another of other masters names its own again.
TEST_F(DocumentoFactura, EachHeaderNamesItsOwnMastersThoughARunReadsEachOnce)
{
    // These three tables are not among those SetUp asks for, and the inserts below need them.
    ASSERT_TRUE(EmpresaConTablas({QStringLiteral("AGENTE"), QStringLiteral("RESPCTA"), QStringLiteral("TRANSPRT")}));
    Empresa("UPDATE CLIENTE SET CopiasFactura = 2, CodigoProveedor = 'PV-1' WHERE Codigo = 1");
    // Instrucciones is cleared here so that the e-mail setting does not leave invoice 11 out of
    // the fill.
    Empresa("UPDATE CLIENTE SET CopiasFactura = 3, CodigoProveedor = 'PV-2', Instrucciones = '' WHERE Codigo = 2");
    Empresa("INSERT INTO FPAGO (Codigo, Descripcion, VencimientosFactura, DomiciliacionFactura) VALUES "
            "(2, 'Contado', 'NO', 'NO')");
    Empresa("INSERT INTO MONEDA (Codigo, Descripcion, Decimales) VALUES (2, 'Dólar', 2)");
    Empresa("INSERT INTO AGENTE (Codigo, Nombre) VALUES (1, 'Ana'), (2, 'Blas')");
    Empresa("INSERT INTO RESPCTA (Codigo, Nombre) VALUES (1, 'Carla'), (2, 'Darío')");
    Empresa("INSERT INTO TRANSPRT (Codigo, Nombre) VALUES (1, 'Rápido'), (2, 'Lento')");
    for (int numero : {10, 11, 12})
        Factura(numero, QStringLiteral(", CodigoMoneda, CodigoAgente, CodigoResponsableCuenta"), {1, 1, 1});
    // Only invoice 11 moves to the second set of masters, which gives the sequence 1, 2, 1.
    // Invoice 12 then shows that the first set is found again after another has been used.
    Empresa("UPDATE FACTURA SET CodigoCliente = 2, CodigoFPago = 2, CodigoMoneda = 2, CodigoAgente = 2, "
            "CodigoResponsableCuenta = 2 WHERE NumeroFactura = 11");
    for (int nota : {7, 8, 9})
        Nota(nota, QStringLiteral("2024-03-15"));
    // Note 8 gets carrier 2 and the other two carrier 1, the same 1, 2, 1 sequence as the other
    // masters.
    Empresa("UPDATE ALBARAN SET CodigoTransporte = CASE NumeroAlbaran WHEN 8 THEN 2 ELSE 1 END");
    // The offset of 3 pairs note 7 with invoice 10, 8 with 11 and 9 with 12. The header learns its
    // carrier from the note behind its lines.
    for (int nota : {7, 8, 9})
        Linea(nota, 1, nota + 3, QStringLiteral("A-001"), {}, 1, 10, 10);
    ASSERT_EQ(Rellenar({}), 3);
    const char *const columnas[] = {"NumeroCopias", "CodigoProveedor",         "DescripcionFPago", "DescripcionMoneda",
                                    "NombreAgente", "NombreResponsableCuenta", "NombreTransporte"};
    // The values follow the order of columnas, so both lists must be changed together. The third
    // row repeats the first on purpose.
    const QStringList esperados[] = {
        {"2", "PV-1", "Recibo", "Euro", "Ana", "Carla", "Rápido"},
        {"3", "PV-2", "Contado", "Dólar", "Blas", "Darío", "Lento"},
        {"2", "PV-1", "Recibo", "Euro", "Ana", "Carla", "Rápido"},
    };
    const QList<QVariantMap> cabeceras = Cabeceras();
    ASSERT_EQ(cabeceras.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QStringList valores;
        for (const char *columna : columnas)
            valores << cabeceras[i].value(QLatin1String(columna)).toString();
        EXPECT_EQ(valores, esperados[i]) << cabeceras[i].value(QStringLiteral("NumeroFactura")).toInt();
    }
}

TEST_F(DocumentoFactura, AmountsFollowTheCurrencyAndThePercentage)
{
    Factura(10, QStringLiteral(", TotalFactura"), {121});
    // A rate of 2 makes multiplying and dividing give clearly different totals.
    Empresa("UPDATE FACTURA SET Cambio = 2");
    ParametroGeneral(QStringLiteral("CodigoMonedaBase"), QStringLiteral("1"));
    struct Caso
    {
        bool Original;
        int Porcentaje;
        const char *Invertido;
        const char *Total;
    };
    // In the invoice's own currency 121 stays as it is, or becomes 60.50 at 50%. Converted, it is
    // 121 x 2 = 242, or 121 / 2 = 60.50 when the rate is inverted. The last case applies both
    // steps: 242 at 50% is 121.
    const Caso casos[] = {
        {true, 100, "NO", "121.00"}, {true, 50, "NO", "60.50"},   {false, 100, "NO", "242.00"},
        {false, 100, "SI", "60.50"}, {false, 50, "NO", "121.00"},
    };
    for (const Caso &c : casos) {
        // The parameter is written for each case, since the value of the previous one would
        // otherwise still apply.
        ParametroGeneral(QStringLiteral("TipoCambioInvertido"), QString::fromLatin1(c.Invertido));
        TOpcionesDocumentoFactura o;
        o.EnMonedaOriginal = c.Original;
        o.Porcentaje = c.Porcentaje;
        ASSERT_EQ(Rellenar(o), 1);
        EXPECT_EQ(ventas::Importe(Cabeceras().value(0).value(QStringLiteral("TotalFactura"))),
                  Decimal::FromString(QString::fromLatin1(c.Total)))
            << c.Original << " " << c.Porcentaje << " " << c.Invertido;
    }
}

// A cash sale's tendered amount and change are read exactly as typed; a text that is not a number stops the print
// with the conversion's error instead of printing 0.
TEST_F(DocumentoFactura, TheCashTicketsFiguresAreReadExactlyOrRefused)
{
    Factura(10);
    // The figures use a point for thousands and a comma for decimals, so "1.050,5" must be read as
    // 1050.5. A ticket text without these entries gives 0 for both and is no error.
    const struct
    {
        const char *Datos, *Efectivo, *Vueltas;
    } casos[] = {
        {"Efectivo=1.050,5\r\nVueltas=0,35\r\n", "1050.5", "0.35"},
        {"", "0", "0"},
    };
    for (const auto &c : casos) {
        TOpcionesDocumentoFactura o;
        o.DatosTicket = QString::fromUtf8(c.Datos);
        ASSERT_EQ(Rellenar(o), 1);
        const QVariantMap cabecera = Cabeceras().value(0);
        EXPECT_EQ(ventas::Importe(cabecera.value(QStringLiteral("Efectivo"))),
                  Decimal::FromString(QString::fromUtf8(c.Efectivo)))
            << c.Datos;
        EXPECT_EQ(ventas::Importe(cabecera.value(QStringLiteral("Vueltas"))),
                  Decimal::FromString(QString::fromUtf8(c.Vueltas)))
            << c.Datos;
    }
    TOpcionesDocumentoFactura o;
    // An entry that is present but unreadable is not treated like a missing one: the exception has
    // to leave Rellenar.
    o.DatosTicket = QStringLiteral("Efectivo=cincuenta\r\n");
    EXPECT_THROW(Rellenar(o), EConvertError);
}

TEST_F(DocumentoFactura, SixteenDueDatesAtMostTheLastSummingTheRest)
{
    // The total of 210 less the advance of 10 leaves 200, which equals the twenty receipts of 10
    // below.
    Factura(10, QStringLiteral(", TotalFactura, ImporteAnticipo"), {210, 10});
    // Receipt n falls n days after 1 April, so the first is due on 02/04/2024 and the last on
    // 21/04/2024.
    for (int n = 1; n <= 20; ++n)
        Empresa("INSERT INTO COBRO (Ejercicio, NumeroEfecto, NumeroOrden, FechaVencimiento, Importe) VALUES "
                "(2024, 10, ?, ?, 10)",
                {n, QDate(2024, 4, 1).addDays(n).toString(Qt::ISODate)});
    ASSERT_EQ(Rellenar({}), 1);
    const QVariantMap c = Cabeceras().value(0);
    EXPECT_EQ(c.value(QStringLiteral("FechaVto1")).toString(), QStringLiteral("02/04/2024"));
    EXPECT_EQ(ventas::Importe(c.value(QStringLiteral("ImporteVto15"))), Decimal(10));
    // Fifteen receipts are printed one by one. The sixteenth place stands for the other 20 - 15 =
    // 5, so its date gives way to their count.
    EXPECT_EQ(c.value(QStringLiteral("FechaVto16")).toString(), QStringLiteral(" + 5 Vto(s)"));
    // 210 - 10 - 15 x 10.
    EXPECT_EQ(ventas::Importe(c.value(QStringLiteral("ImporteVto16"))), Decimal(50));

    // A provisional document prints no due dates.
    TOpcionesDocumentoFactura provisional;
    // The receipts are still in COBRO, so the empty date below is due to this option alone.
    provisional.Opciones = QStringLiteral("Provisional");
    ASSERT_EQ(Rellenar(provisional), 1);
    EXPECT_EQ(Cabeceras().value(0).value(QStringLiteral("FechaVto1")).toString(), QString());
}

TEST_F(DocumentoFactura, LinesOfOneArticleThatDifferInBatchPrintAsOne)
{
    Factura(10);
    Nota(7, QStringLiteral("2024-03-15"));
    Linea(7, 1, 10, QStringLiteral("A-001"), QStringLiteral("A"), 5, 2, 10);
    Linea(7, 2, 10, QStringLiteral("A-001"), QStringLiteral("B"), 3, 2, 6);
    TOpcionesDocumentoFactura o;
    o.AgruparArticulosConDistintoLote = true;
    ASSERT_EQ(Rellenar(o), 1);
    // The batch text keeps the quantity of each batch, while the merged line adds them up: 5 + 3 =
    // 8 units and 10 + 6 = 16.
    EXPECT_EQ(Lineas(QStringLiteral("Linea, NumeroLote, Cantidad, Importe")),
              QStringList{QStringLiteral("1|A: 5\r\nB: 3\r\n|8|16")});

    // Under serial number control the batches are joined with commas and lose their quantities.
    Empresa("UPDATE ARTICULO SET ControlNumerosSerie = 'SI'");
    ASSERT_EQ(Rellenar(o), 1);
    EXPECT_EQ(Lineas(QStringLiteral("NumeroLote")), QStringList{QStringLiteral("A, B")});

    // In another currency the printed price is not the line's: nothing merges.
    Empresa("UPDATE FACTURA SET Cambio = 2");
    o.EnMonedaOriginal = false;
    ASSERT_EQ(Rellenar(o), 1);
    // The amounts are doubled by the rate, 10 to 20 and 6 to 12, and stay on two lines although
    // the merge option is still on.
    EXPECT_EQ(Lineas(QStringLiteral("Linea, Importe")), (QStringList{QStringLiteral("1|20"), QStringLiteral("2|12")}));
}

// The codes of an article are read once a run for each customer: the same
// article keeps each customer's own alternative code, and its order's reference.
TEST_F(DocumentoFactura, EachCustomersLinesCarryItsOwnCodesForAnArticle)
{
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("CLIEARTI")}));
    // ART is the article's general code, used for a customer without a CLIEARTI row of its own;
    // customer 2 has one with DOS.
    Empresa("UPDATE ARTICULO SET CodigoAlternativo = 'ART' WHERE Codigo = 'A-001'");
    Empresa("INSERT INTO CLIEARTI (CodigoCliente, CodigoArticulo, CodigoAlternativo) VALUES (2, 'A-001', 'DOS')");
    Empresa("INSERT INTO PEDIDO (NumeroRegistro, SuPedido) VALUES (5, 'P-5')");
    Factura(10);
    Factura(11);
    // Without this, customer 2's e-mail setting would keep invoice 11 out of the fill.
    Empresa("UPDATE CLIENTE SET Instrucciones = '' WHERE Codigo = 2");
    Empresa("UPDATE FACTURA SET CodigoCliente = 2 WHERE NumeroFactura = 11");
    Nota(7, QStringLiteral("2024-03-15"));
    Nota(8, QStringLiteral("2024-03-16"));
    Empresa("UPDATE ALBARAN SET CodigoCliente = 2, SuPedido = 'N-8' WHERE NumeroAlbaran = 8");
    // Notes 7 and 8 go to invoices 10 and 11 with two lines each, so the same article comes up
    // twice for each customer.
    for (const int factura : {10, 11})
        for (const int linea : {1, 2})
            Linea(factura - 3, linea, factura, QStringLiteral("A-001"), {}, 1, 10, 10);
    // Only the second line of note 8 belongs to an order, which sets the order's reference against
    // the note's.
    Empresa("UPDATE LALBARAN SET NumeroRegistro = 5 WHERE NumeroAlbaran = 8 AND Linea = 2");
    ASSERT_EQ(Rellenar({}), 2);
    EXPECT_EQ(Lineas(QStringLiteral("NumeroFactura, CodigoAlternativo2, SuPedido")),
              (QStringList{QStringLiteral("10|ART|"), QStringLiteral("10|ART|"), QStringLiteral("11|DOS|N-8"),
                           QStringLiteral("11|DOS|P-5")}));
}

TEST_F(DocumentoFactura, EveryValueOfTheNoteAndItsLinesThatThePrintShowsReachesItsRow)
{
    Factura(10);
    // The note has 2 packages and its line below has 1, so a mix-up between the header value and
    // the line value would show.
    Empresa("INSERT INTO ALBARAN (NumeroAlbaran, Fecha, CodigoCliente, CodigoMoneda, SuPedido, Observaciones, "
            "CodigoTransporte, TipoPortes, TipoEmbalaje, Incoterms, CodigoDireccionEnvio, NumeroBultos, PesoNeto, "
            "PesoBruto) VALUES (7, '2024-03-15', 1, 1, 'P-7', 'Llamar antes', 3, 'Pagados', 'Caja', 'FOB', 'D1', 2, "
            "10.5, 11)");
    // The amount 27.6 is not what the price and discounts give: 3 x 10 less 5%, 2% and 1% is
    // 27.6507. Finding 27.6 in the row therefore shows that the stored amount is printed and not
    // worked out again.
    Empresa("INSERT INTO LALBARAN (NumeroAlbaran, Linea, NumeroFactura, CodigoArticulo, Version, NumeroLote, "
            "Descripcion, DescripcionAmpliada, Cantidad, Cantidad2, Precio, Dto1, Dto2, Dto3, Importe, PorcentajeIVA, "
            "NumeroBultos, LineaRegistro, NumeroMovimiento) VALUES (7, 1, 10, 'A-001', 'V2', 'L1', 'Tornillo', "
            "'Largo', 3, 1.5, 10, 5, 2, 1, 27.6, 21, 1, 4, 99)");
    ASSERT_EQ(Rellenar({}), 1);
    const QVariantMap c = Cabeceras().value(0);
    // Amounts are kept apart from texts so that they can be compared as decimals and not by the
    // way the column writes them.
    const struct
    {
        const char *Columna, *Valor;
    } textos[] = {{"SuPedido", "P-7"},       {"Observaciones", "Llamar antes"}, {"CodigoTransporte", "3"},
                  {"TipoPortes", "Pagados"}, {"TipoEmbalaje", "Caja"},          {"Incoterms", "FOB"},
                  {"NumeroAlbaran", "7"},    {"CodigoDireccionEnvio", "D1"}},
      importes[] = {{"NumeroBultos", "2"},
                    {"PesoNeto", "10.5"},
                    {"PesoBruto", "11"},
                    {"TotalCantidad", "3"},
                    {"TotalCantidad2", "1.5"}};
    for (const auto &caso : textos)
        EXPECT_EQ(c.value(QLatin1String(caso.Columna)).toString(), QLatin1String(caso.Valor)) << caso.Columna;
    for (const auto &caso : importes)
        EXPECT_EQ(ventas::Importe(c.value(QLatin1String(caso.Columna))),
                  Decimal::FromString(QString::fromLatin1(caso.Valor)))
            << caso.Columna;
    EXPECT_EQ(c.value(QStringLiteral("FechaAlbaran")).toDateTime().date(), QDate(2024, 3, 15));
    // ImporteConIVA is the one value here that has to be calculated: 27.6 x 1.21 = 33.396, kept
    // with its three decimals.
    EXPECT_EQ(Lineas(QStringLiteral("Version, NumeroLote, DescripcionOriginal, DescripcionAmpliada, Cantidad, "
                                    "Cantidad2, Precio, Dto1, Dto2, Dto3, Importe, NumeroBultos, LineaRegistro, "
                                    "NumeroMovimiento, NumeroAlbaran, LineaAlbaran, SuPedido, ImporteConIVA")),
              QStringList{QStringLiteral("V2|L1|Tornillo|Largo|3|1.5|10|5|2|1|27.6|1|4|99|7|1|P-7|33.396")});
}

TEST_F(DocumentoFactura, WorksLinesFollowTheNoteLinesOnceTheWorksTablesAreThere)
{
    Factura(10);
    Factura(11);
    Nota(7, QStringLiteral("2024-03-15"));
    Linea(7, 1, 11, QStringLiteral("A-001"), {}, 1, 10, 10);
    // Invoice 10 has no lines at all but still counts and gets its header.
    ASSERT_EQ(Rellenar({}), 2);
    EXPECT_EQ(Lineas(QStringLiteral("NumeroFactura, Linea, Importe")), QStringList{QStringLiteral("11|1|10")});

    // The works module installed after a fill: the next one prints their lines.
    ASSERT_TRUE(EmpresaConTablas({QStringLiteral("FACTROB"), QStringLiteral("LFACTROB")}));
    // The works invoice has its own number, 5, which links it to its lines, while
    // NumeroFacturaReal ties it to the printed invoice 11.
    Empresa("INSERT INTO FACTROB (NumeroFactura, NumeroFacturaReal, CodigoMoneda, CodigoObra) VALUES (5, 11, 1, '3')");
    Empresa("INSERT INTO LFACTROB (NumeroFactura, Linea, CodigoObra, Descripcion, Cantidad, Precio, Importe) VALUES "
            "(5, 1, '3', 'Zapata', 2, 50, 100)");
    ASSERT_EQ(Rellenar({}), 2);
    // The works line continues the numbering after the note line and carries its works code, which
    // is 0 on the note line.
    EXPECT_EQ(Lineas(QStringLiteral("NumeroFactura, Linea, CodigoObra, Importe")),
              (QStringList{QStringLiteral("11|1|0|10"), QStringLiteral("11|2|3|100")}));
}

TEST_F(DocumentoFactura, NoteHeadingsAndTheSummaryOfEachNote)
{
    ParametroFacturacion(QStringLiteral("LineasAlternativasFactura"), QStringLiteral("NumeroAlbaran+FechaAlbaran"));
    Factura(10);
    Nota(7, QStringLiteral("2024-03-15"));
    Nota(8, QStringLiteral("2024-03-16"));
    // The third decimal is deliberate: it has no effect on the headings but decides the rounding
    // in the summary at the end.
    Linea(7, 1, 10, QStringLiteral("A-001"), {}, 1, 10, 10.005);
    Linea(7, 2, 10, QStringLiteral("A-001"), {}, 1, 20, 20);
    Linea(8, 1, 10, QStringLiteral("A-001"), {}, 1, 30, 30);
    ASSERT_EQ(Rellenar({}), 1);
    // A change of note writes a heading, preceded by a blank line except at the start. Headings
    // and blank lines carry note number 0, and the article lines carry the number of their own
    // note.
    EXPECT_EQ(Lineas(QStringLiteral("Linea, Descripcion, NumeroAlbaran")),
              (QStringList{QStringLiteral("1|Albarán 7 del 15/03/2024|0"), QStringLiteral("2|Tornillo|7"),
                           QStringLiteral("3|Tornillo|7"), QStringLiteral("4||0"),
                           QStringLiteral("5|Albarán 8 del 16/03/2024|0"), QStringLiteral("6|Tornillo|8")}));

    ParametroFacturacion(QStringLiteral("LineasAlternativasFactura"),
                         QStringLiteral("NumeroAlbaran+FechaAlbaran+SinLineaSeparadora"));
    ASSERT_EQ(Rellenar({}), 1);
    // Two headings and three article lines remain once the blank line is gone.
    EXPECT_EQ(Lineas(QStringLiteral("Descripcion")).size(), 5);

    TOpcionesDocumentoFactura resumen;
    resumen.AgruparAlbaranEnLinea = true;
    resumen.Porcentaje = 50;
    ASSERT_EQ(Rellenar(resumen), 1);
    // Each note becomes a single line with the heading's text. For note 7, 10.005 + 20 comes to
    // 30.01 in cents before the 50% is applied, which gives 15.005; halving the unrounded 30.005
    // would give 15.0025. Note 8 is 30 at 50%, or 15.
    EXPECT_EQ(Lineas(QStringLiteral("Linea, Descripcion, Importe")),
              (QStringList{QStringLiteral("1|Albarán 7 del 15/03/2024|15.005"),
                           QStringLiteral("2|Albarán 8 del 16/03/2024|15")}));
}

} // namespace
