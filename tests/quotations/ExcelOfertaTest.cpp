// A quotation exported to a workbook, read back by python3's openpyxl: the
// letterhead and the customer's block merged, the lines each followed by its
// route's operations and materials, the separator and the totals after them,
// and every text as typed.
#include "OfertasFixture.h"

#include <genew/db/SuiteCOM.h>
#include <quotations/ExcelOferta.h>
#include <support/ImportePrueba.h>
#include <support/Programas.h>

#include <QRegularExpression>

using namespace qvn;
using namespace qvn::test;

// The unit time is the set-up time multiplied by the whole lots and divided by the quantity, plus
// the run time. For 10 units in lots of 4 there are two whole lots: 2 × 2 / 10 + 0.5 = 0.9. For 3
// units in lots of 4 there is none, so the set-up drops out and 0.5 is left. A quantity of 0
// cannot divide, so the set-up is added whole: 2 + 0.5 = 2.5.
TEST(TiempoUnidadOperacion, SetUpSharedByTheWholeLots)
{
    struct Caso
    {
        const char *Preparacion, *Ejecucion, *Cantidad, *Lote, *Esperado;
    };
    const Caso casos[] = {
        {"2", "0.5", "10", "0", "0.7"}, // no lot size: one lot
        {"2", "0.5", "10", "4", "0.9"}, // two whole lots
        {"2", "0.5", "3", "4", "0.5"},  // below one lot: no whole lot
        {"2", "0.5", "0", "4", "2.5"},  // no quantity: the whole set-up
    };
    for (const Caso &c : casos)
        EXPECT_EQ(TiempoUnidadOperacion(D(c.Preparacion), D(c.Ejecucion), D(c.Cantidad), D(c.Lote)), D(c.Esperado))
            << c.Cantidad << " / " << c.Lote;
}

namespace {

// Quotation 100 goes out through the production code and comes back through a different library,
// so writer and reader cannot share a mistake. Libro does the round trip and returns printed
// lines; Fila picks one row out of them for comparison.
class ExcelOfertaTest : public OfertasFixture
{
protected:
    void SetUp() override
    {
        OfertasFixture::SetUp();
        // These tables are needed besides those of the base fixture: the route of a line with its
        // operations, materials and margins, and the warehouse's tables.
        ASSERT_TRUE(
            EmpresaConTablas({QStringLiteral("RUTAAUX"), QStringLiteral("OPERAUX"), QStringLiteral("COMPOAUX"),
                              QStringLiteral("MARGNAUX"), QStringLiteral("PARAALMA"), QStringLiteral("MOVIMTO")}));
        // The address carries double quotes and is bound as a parameter. Row 3 of the sheet must
        // show them unchanged.
        Empresa("UPDATE PARAGENE SET RazonSocial = 'Talleres Uno S.A.', CIF = 'A11111111', Direccion = ?, "
                "CodigoPostal = '28001', Poblacion = 'Madrid', Provincia = 'Madrid', Telefono = '910000000', "
                "FAX = '910000001'",
                {QStringLiteral("C/ \"Mayor\" 1")});
        // The second argument is a list of SQL assignments, so quotes inside it follow SQL's
        // rules. Each value set here turns up in the customer's block, in the data beside it or,
        // for the 10 % discount, in the totals.
        Oferta(100,
               QStringLiteral("Nombre = 'Hierros \"El Norte\"', RazonSocial = 'Hierros SL', FechaValidez = "
                              "'2024-06-05', PersonaContacto = 'Ana', SuReferencia = 'R-7', Pais = 'España', "
                              "Provincia = 'Lugo', CodigoPostal = '27001', Poblacion = 'Lugo', DtoComercial = 10"));
    }

    // The merged ranges, then each cell with a value ("H14=150", whole numbers without decimals), as
    // openpyxl reads the workbook written for quotation 100.
    QStringList Libro()
    {
        // The totals have to be worked out first, because the document builder receives them as an
        // argument.
        TTotalesOferta totales;
        ofertas->CalculaTotalesOferta(100, totales);
        const TDocumentoExcel documento = DocumentoExcelOferta(100, totales);
        const QString fichero = folder.File("Oferta100.xlsx");
        bcExcel excel;
        QString error;
        // A failed write shows the library's own error text next to the failure, which the output
        // of the Python script could not explain.
        EXPECT_TRUE(excel.CrearDocumento_2(fichero, documento.Estilos, documento.Datos, documento.Opciones, error))
            << error.toStdString();
        // The first line printed holds the merged ranges, sorted as text since openpyxl keeps them
        // in a set. One line per filled cell follows, row by row. Whole floats lose their
        // decimals, so 150.0 reads 150 while 0.7 stays. Empty cells print nothing, which is how a
        // blank row becomes an empty list. A cell text with a line break would spill over several
        // entries, so the test data has none.
        return SalidaPrograma(QStringLiteral("/usr/bin/python3"),
                              {QStringLiteral("-c"),
                               QStringLiteral("import sys, openpyxl\nws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                              "print(*sorted(map(str, ws.merged_cells.ranges)))\n"
                                              "for r in ws.iter_rows():\n"
                                              "  for c in r:\n"
                                              "    v = c.value\n"
                                              "    if isinstance(v, float) and v.is_integer(): v = int(v)\n"
                                              "    if v is not None: print(f'{c.coordinate}={v}')\n"),
                               fichero})
            .split(u'\n', Qt::SkipEmptyParts);
    }
    // The cells of one row, "A=..." in the order written.
    static QStringList Fila(const QStringList &Libro, int Numero)
    {
        QStringList celdas;
        // The list of merged ranges cannot be taken for a cell: in "A1:H1" a colon follows the row
        // number where the pattern wants an equals sign.
        static const QRegularExpression celda(QStringLiteral("^([A-H])([0-9]+)=(.*)$"));
        for (const QString &linea : Libro)
            if (const QRegularExpressionMatch m = celda.match(linea); m.hasMatch() && m.captured(2).toInt() == Numero)
                celdas << m.captured(1) + u'=' + m.captured(3);
        return celdas;
    }
};

} // namespace

TEST_F(ExcelOfertaTest, AQuotationWithoutLinesHasItsSeparatorOnRowFifteenAndItsTotalsFromSeventeen)
{
    // Without the interpreter the workbook would read as empty. Stopping here names the real
    // cause.
    ASSERT_TRUE(ProgramaInstalado(QStringLiteral("/usr/bin/python3")));
    const QStringList libro = Libro();
    ASSERT_FALSE(libro.isEmpty());
    // Text order puts F10 and F11 before F7. Five ranges span the whole width for the letterhead
    // and five span F to H for the customer.
    EXPECT_EQ(libro.first(), QStringLiteral("A1:H1 A2:H2 A3:H3 A4:H4 A5:H5 F10:H10 F11:H11 F7:H7 F8:H8 F9:H9"));
    // The dates come back with a time because openpyxl returns them as date values, which shows
    // they were not written as text. Rows 14 to 16 are checked to be without values, so the
    // separator on 15 is seen here as a blank row. The 10 % discount is printed even though every
    // amount is 0.
    const QList<QPair<int, QStringList>> filas = {
        {1, {QStringLiteral("A=Talleres Uno S.A.")}},
        {2, {QStringLiteral("A=CIF. A11111111")}},
        {3, {QStringLiteral("A=C/ \"Mayor\" 1")}},
        {4, {QStringLiteral("A=28001 Madrid (Madrid)")}},
        {5, {QStringLiteral("A=Tfno. 910000000 Fax. 910000001")}},
        {7, {QStringLiteral("A=Oferta"), QStringLiteral("B=100"), QStringLiteral("F=Hierros \"El Norte\"")}},
        {8, {QStringLiteral("A=Fecha"), QStringLiteral("B=2024-05-06 00:00:00"), QStringLiteral("F=Hierros SL")}},
        {9, {QStringLiteral("A=Fecha Validez"), QStringLiteral("B=2024-06-05 00:00:00")}},
        {10, {QStringLiteral("A=A la Att."), QStringLiteral("B=Ana"), QStringLiteral("F=27001 - Lugo")}},
        {11, {QStringLiteral("A=Su Referencia"), QStringLiteral("B=R-7"), QStringLiteral("F=Lugo (España)")}},
        {13,
         {QStringLiteral("A=Código"), QStringLiteral("B=Descripción"), QStringLiteral("C=Cantidad"),
          QStringLiteral("D=U.M."), QStringLiteral("E=Precio"), QStringLiteral("F=% I.V.A."), QStringLiteral("G=Dto."),
          QStringLiteral("H=Total")}},
        {14, {}},
        {15, {}},
        {16, {}},
        {17,
         {QStringLiteral("A=Dto. Comercial"), QStringLiteral("B=Dto. Especial"), QStringLiteral("C=Dto. P.Pago"),
          QStringLiteral("D=Portes"), QStringLiteral("E=Rgo. Financiación"), QStringLiteral("G=Base Imponible"),
          QStringLiteral("H=0")}},
        {18,
         {QStringLiteral("A=10"), QStringLiteral("B=0"), QStringLiteral("C=0"), QStringLiteral("D=0"),
          QStringLiteral("E=0"), QStringLiteral("G=Impuestos"), QStringLiteral("H=0")}},
        {19, {QStringLiteral("G=TOTAL"), QStringLiteral("H=0")}},
        {20, {}},
    };
    for (const auto &[numero, celdas] : filas)
        EXPECT_EQ(Fila(libro, numero), celdas) << "row " << numero;
}

TEST_F(ExcelOfertaTest, EachLineIsFollowedByItsRoutesOperationsAndMaterials)
{
    ASSERT_TRUE(ProgramaInstalado(QStringLiteral("/usr/bin/python3")));
    // A-002 has an alternative sales unit, and its line must show CJ instead of UD. A-001 leaves
    // it empty and falls back on UD. PLET's unit appears in the materials row.
    Empresa("INSERT INTO ARTICULO (Codigo, Descripcion, UnidadMedida, UnidadAlternativaVenta) VALUES ('A-001', "
            "'Tubo', 'UD', ''), ('A-002', 'Caja', 'UD', 'CJ'), ('PLET', 'Pletina', 'KG', '')");
    Linea(100, 1, QStringLiteral("Ofertada"), "10", "150", "21", QStringLiteral("A-001"));
    Linea(100, 2, QStringLiteral("Ofertada"), "2", "20", "21", QStringLiteral("A-002"));
    Empresa("UPDATE LOFERTA SET Descripcion = ?, Precio = 15 WHERE Linea = 1",
            {QStringLiteral("Tubo 1/2\" 'inox' C:\\")});
    Empresa("INSERT INTO RUTAAUX (NumeroDocumento, CodigoArticulo, CodigoRuta, CantidadLote) VALUES ('100/1', "
            "'A-001', 'R1', 0)");
    // Operation 20 is inserted before 10 on purpose: the sheet must follow the operation number,
    // with Cortar ahead of Soldar.
    Empresa("INSERT INTO OPERAUX (NumeroDocumento, CodigoArticulo, CodigoRuta, NumeroOperacion, Descripcion, "
            "TipoOperacion, UnidadTiempo, TiempoPreparacionPrev, TiempoEjecucionPrev, Precio, PorcentajeMargen) VALUES "
            "('100/1', 'A-001', 'R1', 20, 'Soldar', 'Interna', 'Horas', 0, 1, 10, 0), ('100/1', 'A-001', 'R1', 10, "
            "'Cortar', 'Interna', 'Horas', 2, 0.5, 20, 0)");
    Empresa("INSERT INTO COMPOAUX (NumeroDocumento, CodigoArticulo, CodigoRuta, NumeroSecuencia, CodigoComponente, "
            "Descripcion, Cantidad, Precio, Importe) VALUES ('100/1', 'A-001', 'R1', 1, 'PLET', 'Pletina \"L\"', 2, "
            "3, 6)");
    const QStringList libro = Libro();
    // The first line takes rows 14 to 21 with its route, the second takes row 22, and after two
    // rows without values the totals start on 25. An operation's H is not C × E: for Cortar C is 2
    // / 10 + 0.5 = 0.7, but H is 2 × 20 + 0.5 × 20 = 50.
    const QList<QPair<int, QStringList>> filas = {
        {14,
         {QStringLiteral("A=A-001"), QStringLiteral("B=Tubo 1/2\" 'inox' C:\\"), QStringLiteral("C=10"),
          QStringLiteral("D=UD"), QStringLiteral("E=15"), QStringLiteral("F=21"), QStringLiteral("G=0"),
          QStringLiteral("H=150")}},
        {15, {QStringLiteral("B=OPERACIONES")}},
        // Cortar: set-up 2 over 10 units plus run 0.5; set-up × price + run hours × price.
        {16, {QStringLiteral("B=Cortar"), QStringLiteral("C=0.7"), QStringLiteral("E=20"), QStringLiteral("H=50")}},
        {17, {QStringLiteral("B=Soldar"), QStringLiteral("C=1"), QStringLiteral("E=10"), QStringLiteral("H=10")}},
        {18, {QStringLiteral("B=Operaciones:"), QStringLiteral("H=")}},
        {19, {QStringLiteral("B=MATERIALES")}},
        {20,
         {QStringLiteral("A=PLET"), QStringLiteral("B=Pletina \"L\""), QStringLiteral("C=2"), QStringLiteral("D=KG"),
          QStringLiteral("E=3"), QStringLiteral("H=6")}},
        {21, {QStringLiteral("B=Materiales:"), QStringLiteral("H=")}},
        {22,
         {QStringLiteral("A=A-002"), QStringLiteral("C=2"), QStringLiteral("D=CJ"), QStringLiteral("E=0"),
          QStringLiteral("F=21"), QStringLiteral("G=0"), QStringLiteral("H=20")}},
        {23, {}},
        {24, {}},
        {25, {QStringLiteral("A=Dto. Comercial")}},
    };
    for (const auto &[numero, celdas] : filas) {
        QStringList leidas = Fila(libro, numero);
        // The route's summaries: their amount is the costing's, only its presence is checked here.
        for (QString &c : leidas)
            if (c.startsWith(u"H=") && (numero == 18 || numero == 21))
                c = QStringLiteral("H=");
        // One title is enough to place the totals block. Its full contents are compared in the
        // test without lines.
        if (numero == 25)
            leidas = leidas.mid(0, 1);
        EXPECT_EQ(leidas, celdas) << "row " << numero;
    }
}
