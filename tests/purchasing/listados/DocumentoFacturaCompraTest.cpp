// What a purchase invoice document prints, filled without a window: the
// headings of receipts and orders numbered with the lines, the net price of
// a line of quantity 0, VAT rates as text, the six due-date slots (the last
// summing what is left), due dates found by the invoice's fiscal year; then
// the listing form with the ranges an opener presets, its checks, and the
// invoice printed to a PDF file read back with pdftotext.
#include "../FacturasCompraFixture.h"

#include <support/ImprimirQString.h>

#include <genew/core/AperturaTablas.h>
#include <genew/core/ConexionInicial.h>
#include <genew/core/SentenciasBD.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNTable.h>
#include <platform/os/Clock.h>
#include <platform/report/PrintSystem.h>
#include <platform/ui/StdCtrls.h>
#include <purchasing/listados/Ccomlfac.h>
#include <purchasing/listados/DocumentoFacturaCompra.h>
#include <support/Programas.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Every test starts with two open, empty work tables: cabecera takes one row per invoice, lineas
// its headings and lines. Tests put source rows in the company database, call Rellenar, and
// compare what landed in the work tables as joined text.
class DocumentoFacturaCompraTest : public FacturasCompraFixture
{
protected:
    void SetUp() override
    {
        // A fatal assertion inside the base SetUp leaves that function alone; the wrapper makes
        // this one stop too, instead of altering tables that were not made.
        ASSERT_NO_FATAL_FAILURE(FacturasCompraFixture::SetUp());
        // The document reads these columns for its order headings and line texts. They must exist
        // before a test writes its receipts, since later UPDATEs name NumeroPedido and
        // NuestroPedido.
        Empresa("ALTER TABLE LENTRADA ADD COLUMN NumeroPedido INTEGER");
        Empresa("ALTER TABLE LENTRADA ADD COLUMN Cantidad2 FLOAT");
        Empresa("ALTER TABLE LENTRADA ADD COLUMN DescripcionAmpliada VARCHAR(100)");
        Empresa("ALTER TABLE ENTRADA ADD COLUMN NuestroPedido VARCHAR(30)");
        // Looping over the addresses of the members lets one body both assign the pointer and tell
        // which table it is, so that each gets its own name. The tables belong to dueno, so
        // nothing here deletes them.
        for (TQVNTable **t : {&cabecera, &lineas}) {
            *t = new TQVNTable(&dueno);
            (*t)->SetName(t == &cabecera ? QStringLiteral("Temporal") : QStringLiteral("LTemporal"));
        }
        // The columns come from the document's own structure functions, so a column added there
        // reaches these tests without a change. Both tables must be open before Rellenar gets them
        // by reference.
        ASSERT_TRUE(AperturaTablaTemporalProcesoOK(*cabecera, EstructuraCabeceraFacturaCompra(), QString()));
        ASSERT_TRUE(AperturaTablaTemporalProcesoOK(*lineas, EstructuraLineasFacturaCompra(), QString()));
    }
    // An invoice of supplier 1 as the invoicing writes it.
    void Factura(const QString &Numero, int Ejercicio, int Documento, const char *Fecha = "2025-03-15")
    {
        // Ejercicio and NumeroDocumento are the pair that ties the invoice to its PAGO rows, where
        // the document number is called NumeroEfecto. The rates 21 and 0 are there to show a
        // printed rate and an empty one.
        Empresa("INSERT INTO FACTURAC (CodigoProveedor, NumeroFactura, Ejercicio, NumeroDocumento, EmpresaContable, "
                "Fecha, CodigoFPago, CodigoMoneda, Cambio, PorcentajeIVA1, PorcentajeIVA2, BaseImponible1, "
                "TotalFactura) VALUES (1, ?, ?, ?, 1, ?, 1, 1, 1, 21, 0, 100, 700)",
                {Numero, Ejercicio, Documento, QString::fromLatin1(Fecha)});
    }
    void Vencimientos(int Ejercicio, int Documento, int Cuantos)
    {
        // Due date n falls on day n of April 2025 with amount 100, so a slot's text tells which
        // one it holds. Cuantos must stay within the month's 30 days.
        for (int n = 1; n <= Cuantos; ++n)
            Empresa("INSERT INTO PAGO (Ejercicio, NumeroEfecto, NumeroOrden, FechaVencimiento, Importe) VALUES (?, ?, "
                    "?, ?, 100)",
                    {Ejercicio, Documento, n, QDateTime(QDate(2025, 4, n), QTime(0, 0))});
    }
    // Columnas must be a single SQL expression, because it gets one alias, Fila. A NULL in a
    // concatenation makes the whole text NULL, hence the ISNULL calls of the callers. Orden is
    // needed because SQL promises no row order.
    QStringList Filas(TQVNTable *Tabla, const QString &Columnas, const QString &Orden)
    {
        QStringList filas;
        // The work tables are read through the general connection, not the company's, and by
        // TableName(), the name they have in the database.
        for (const QVariantMap &f : bd::Filas(QStringLiteral("SELECT ") + Columnas + QStringLiteral(" AS Fila FROM ") +
                                                  Tabla->TableName() + QStringLiteral(" ORDER BY ") + Orden,
                                              {}, ConexionDatabaseGeneral))
            filas << f.value(QStringLiteral("Fila")).toString();
        return filas;
    }
    // Returns what the document returns, 1 for the one invoice selected. Rows of an earlier call
    // stay in the work tables, which the test of the due-date slots counts on.
    int Rellenar(const QString &Numero = QStringLiteral("FP-1"))
    {
        TSeleccionFacturasCompra s;
        // Equal ends select one invoice of supplier 1, and the date range is wide enough to leave
        // the choice to the number and the supplier.
        s.DesdeFactura = s.HastaFactura = Numero;
        s.DesdeProveedor = s.HastaProveedor = 1;
        s.DesdeFecha = QDate(1990, 1, 1);
        s.HastaFecha = QDate(9940, 12, 31);
        TDocumentoFacturaCompra documento(*cabecera, *lineas);
        return documento.Rellenar(s);
    }

    TQVNTable *cabecera = nullptr;
    TQVNTable *lineas = nullptr;
};

TEST_F(DocumentoFacturaCompraTest, EncabezadosDeRegistroYPedido)
{
    Pedido(7);
    Pedido(8);
    Entrada(1);
    Entrada(2, QStringLiteral("NuestroPedido = 'NP-2'"));
    // The amount is 100 for 4 units, so the net price must come out as 100 / 4 = 25.00. The next
    // line has amount 50 and quantity 0: no division is possible and 0.00 is expected.
    LineaEntrada(1, 1, "100", "21", "0", "A-001", "4");
    LineaEntrada(1, 2, "50", "21", "0", "A-001", "0");
    LineaEntrada(2, 1, "30");
    // Without a WHERE the three lines of both receipts go to the same invoice, which is what makes
    // a second receipt heading appear.
    Empresa("UPDATE LENTRADA SET NumeroFactura = 'FP-1'");
    Empresa("UPDATE LENTRADA SET NumeroPedido = 7 WHERE NumeroRegistro = 1 AND Linea = 1");
    Empresa("UPDATE LENTRADA SET NumeroPedido = 8 WHERE NumeroRegistro = 1 AND Linea = 2");
    Factura(QStringLiteral("FP-1"), 2025, 1);
    ASSERT_EQ(Rellenar(), 1);
    // Headings and lines share one running number, 1 to 8. A new receipt gives a REGISTRO row and
    // a new order an N/PEDIDO row; receipt 2 has no order number on its line, so its heading shows
    // the receipt's NuestroPedido, NP-2.
    EXPECT_EQ(Filas(lineas,
                    "CAST(Linea AS VARCHAR) + '|' + ISNULL(CodigoArticulo, '') + '|' + CAST(Descripcion AS "
                    "VARCHAR(100)) + '|' + CAST(CAST(ISNULL(PrecioNeto, 0) AS DECIMAL(10,2)) AS VARCHAR)",
                    "Linea"),
              // The composed description keeps the empty extended text's line.
              QStringList({"1||REGISTRO: 1 DEL: 10/03/2025|0.00", "2||N/PEDIDO: 7|0.00", "3|A-001|Línea\r\n|25.00",
                           "4||N/PEDIDO: 8|0.00", "5|A-001|Línea\r\n|0.00", "6||REGISTRO: 2 DEL: 10/03/2025|0.00",
                           "7||N/PEDIDO: NP-2|0.00", "8|A-001|Línea\r\n|30.00"}));
    EXPECT_EQ(Filas(cabecera, "PorcentajeIVA1 + '|' + ISNULL(PorcentajeIVA2, '') + '|' + ISNULL(NuestroPedido, '')",
                    "NumeroFactura"),
              QStringList{QStringLiteral("21%||NP-2")});
}

TEST_F(DocumentoFacturaCompraTest, SeisHuecosDeVencimientos)
{
    struct Caso
    {
        int Vencimientos;
        QString Esperado; // slots 5 and 6: date text and amount
    };
    // Six due dates fill the six slots one to one. With seven, slot 6 stops being a date and
    // stands for the sixth and seventh together: 2 of them, 100 + 100 = 200.
    const QList<Caso> casos{
        {6, QStringLiteral("Vto.5º : 05/04/2025|100.00|Vto.6º : 06/04/2025|100.00")},
        {7, QStringLiteral("Vto.5º : 05/04/2025|100.00| + 2 Vto(s)|200.00")},
    };
    int documento = 0;
    for (const Caso &c : casos) {
        // A case needs its own invoice number because earlier rows remain in cabecera. Sorted by
        // number, FP-1 is row 0 and FP-2 row 1, so the row wanted is documento - 1.
        ++documento;
        const QString numero = QStringLiteral("FP-") + QString::number(documento);
        Factura(numero, 2025, documento);
        Vencimientos(2025, documento, c.Vencimientos);
        ASSERT_EQ(Rellenar(numero), 1);
        EXPECT_EQ(Filas(cabecera,
                        "FechaVto1 + '|' + FechaVto2 + '|' + FechaVto5 + '|' + CAST(CAST(ImporteVto5 AS DECIMAL(10,2)) "
                        "AS VARCHAR) + '|' + FechaVto6 + '|' + CAST(CAST(ImporteVto6 AS DECIMAL(10,2)) AS VARCHAR)",
                        "NumeroFactura")
                      .value(documento - 1),
                  QStringLiteral("01/04/2025|Vto.2º : 02/04/2025|") + c.Esperado)
            << c.Vencimientos;
    }
}

TEST_F(DocumentoFacturaCompraTest, VencimientosDelEjercicioFiscal)
{
    // A fiscal year begun in July: an invoice of March 2025 belongs to 2024.
    Factura(QStringLiteral("FP-1"), 2024, 3);
    Vencimientos(2024, 3, 1);
    Vencimientos(2025, 3, 2); // another invoice's, of the calendar year
    ASSERT_EQ(Rellenar(), 1);
    // Both document years have a first due date of 01/04/2025, so slot 1 proves nothing by itself.
    // The empty slot 2 does: searching by calendar year would have put 02/04/2025 there.
    EXPECT_EQ(Filas(cabecera, "FechaVto1 + '|' + ISNULL(FechaVto2, '')", "NumeroFactura"),
              QStringList{QStringLiteral("01/04/2025|")});
}

TEST_F(DocumentoFacturaCompraTest, ListadoDesdeLaFacturacionEnPDF)
{
    ASSERT_TRUE(ProgramaInstalado(QStringLiteral("/usr/bin/pdftotext")));
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("IMPRESO")}));
    // The print system is kept as a plain pointer to this local object, so the last statement of
    // the test takes it out again before the object goes.
    TRecordingPrintSystem impresoras;
    SetPrintSystem(&impresoras);
    // A format with just two fields: the invoice number, which is long here to show that it is not
    // cut, and the second due date, which carries its label in the text.
    Empresa("INSERT INTO IMPRESO (Codigo, Descripcion, TipoDocumento, Modo, Formato, Instrucciones) VALUES ('FPR', "
            "'Factura Proveedor', 'Factura Proveedor', 'Grafico', 'A4', ?)",
            {QStringLiteral("[CABECERA]\r\nCamp=10;10;0;NumeroFactura\r\nCamp=10;20;0;FechaVto2")});
    Factura(QStringLiteral("FP-1/2025-LARGA-REFERENCIA-DEL-PROVEEDOR"), 2025, 1);
    Vencimientos(2025, 1, 2);

    // As the invoicing of a receipt opens it: the one invoice, any date; taken once.
    NumeroFacturaCompraDesde = NumeroFacturaCompraHasta = QStringLiteral("FP-1/2025-LARGA-REFERENCIA-DEL-PROVEEDOR");
    ProveedorFacturaCompraDesde = ProveedorFacturaCompraHasta = 1;
    FechaFacturaCompraDesde = QDate(1990, 1, 1);
    FechaFacturaCompraHasta = QDate(9940, 12, 31);
    std::unique_ptr<TfCCOMLFAC> f(TForm::Create<TfCCOMLFAC>(nullptr));
    EXPECT_EQ(QStringList({f->DesdeProveedor->Text(), f->HastaProveedor->Text(), f->DesdeFactura->Text(),
                           f->DesdeFecha->Text(), f->HastaFecha->Text()})
                  .join(u'|'),
              u"1|1|FP-1/2025-LARGA-REFERENCIA-DEL-PROVEEDOR|01/01/1990|31/12/9940");
    // Creating the form consumed the preset ranges; if they stayed, the second form below would
    // open on this invoice instead of the year's dates.
    EXPECT_TRUE(NumeroFacturaCompraDesde.isEmpty());
    EXPECT_EQ(f->FormatoElegido(), u"FPR");
    const QString pdf = folder.File(QStringLiteral("facturas.pdf"));
    // With the PDF: prefix the output goes to the named file. The preview is switched off as well,
    // so that the click prints straight away.
    f->WriteProperty(QStringLiteral("ImpresoraIncondicional"), QStringLiteral("PDF:") + pdf);
    f->VisualizacionPrevia->SetChecked(false);
    mensajes.Mostrados.clear();
    ASSERT_TRUE(f->InvokeMethod(QStringLiteral("pbListarClick")));
    EXPECT_EQ(mensajes.Textos(), QStringList());
    // The "-" makes pdftotext write to its standard output, which becomes the returned text.
    const QString texto = SalidaPrograma(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    EXPECT_TRUE(texto.contains(QStringLiteral("FP-1/2025-LARGA-REFERENCIA-DEL-PROVEEDOR"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Vto.2º : 02/04/2025"))) << texto.toStdString();

    // A new form: the year's dates; a supplier code that is no number stops the run.
    std::unique_ptr<TfCCOMLFAC> g(TForm::Create<TfCCOMLFAC>(nullptr));
    // The form shows two-digit years, so the year is cut to its last two digits and padded: 2005
    // would give "05", not "5".
    const QString anio = QString::number(Clock::Today().year() % 100).rightJustified(2, u'0');
    EXPECT_EQ(g->DesdeFecha->Text() + u'|' + g->HastaFecha->Text(),
              QStringLiteral("1/1/") + anio + QStringLiteral("|31/12/") + anio);
    g->DesdeProveedor->SetText(QStringLiteral("uno"));
    g->pbListarClick(nullptr);
    // The messages were last cleared before the first form's run, so this exact list also shows
    // that opening the second form said nothing.
    EXPECT_EQ(mensajes.Textos(),
              QStringList{QStringLiteral("¡El valor de Desde Proveedor es incorrecto! Repita por favor.")});
    SetPrintSystem(nullptr);
}

} // namespace
