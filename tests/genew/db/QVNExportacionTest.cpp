#include <genew/db/QVNExportacion.h>
#include <genew/db/QVNTable.h>
#include <genew/db/SuiteCOM.h>
#include <platform/data/ClientDataSet.h>
#include <platform/data/Field.h>
#include <platform/rtl/Formatting.h>
#include <support/datos/CarpetaDatos.h>

#include <QDir>
#include <QFile>
#include <QProcess>

using namespace qvn;
using qvn::test::CarpetaDatosTest;

namespace {

class ExportacionTest : public CarpetaDatosTest
{
protected:
    void SetUp() override
    {
        Empresa("CREATE TABLE VISITA (Codigo VARCHAR(10) NOT NULL, Nota VARCHAR(40) NULL, Fecha DATETIME NULL, "
                "HoraEntrada DATETIME NULL, Importe DECIMAL(18,4) NULL, Unidades INT NULL, Texto TEXT NULL, "
                "CONSTRAINT VISITA_Clave1 PRIMARY KEY (Codigo))");
        Empresa("INSERT INTO VISITA VALUES ('', 'sin código', '1899-12-30 00:00:00', '1899-12-30 08:05:00', "
                "2.5, 3, 'una')");
        Empresa("INSERT INTO VISITA VALUES ('B', 'dice \"sí\"; luego', '2024-03-25 00:00:00', NULL, 1234.75, "
                "-7, 'dos\r\nlíneas<ULTIMALINEA>')");
        Empresa("INSERT INTO VISITA VALUES ('C', 'llano', '2024-12-01 10:00:00', '1899-12-30 17:30:15', 0, 0, "
                "NULL)");
        tabla = new TQVNTable(&forma);
        tabla->SetDatabaseName("QVNPDX");
        tabla->SetTableName("VISITA");
        tabla->Open();
        tabla->Next();
    }

    std::vector<TColumnaExportacion> Columnas() const
    {
        return {{"Codigo", "Código", 140}, {"Nota", "", 30},        {"Oculta", "x", 50},
                {"Fecha", "", 2000},       {"HoraEntrada", "", 70}, {"Importe", "", 70},
                {"Unidades", "", 70},      {"Texto", "", 70},       {"Codigo", "Oculta", 70, false}};
    }

    // What a Python script prints about the workbook's active sheet (ws), read back by openpyxl.
    static std::string LeerLibro(const QString &fichero, const char *lineas)
    {
        QProcess python;
        python.start("/usr/bin/python3",
                     {"-c", "import sys, openpyxl\nws = openpyxl.load_workbook(sys.argv[1]).active\n" + QString(lineas),
                      fichero});
        if (!python.waitForFinished(60000) || python.exitCode() != 0)
            ADD_FAILURE() << python.readAllStandardError().toStdString();
        return python.readAllStandardOutput().toStdString();
    }

    TComponent forma;
    TQVNTable *tabla = nullptr;
};

} // namespace

TEST(QVNExportacion, ColumnWidthsAndTextValues)
{
    EXPECT_EQ(AnchoColumnaExcel(140), 20);
    EXPECT_EQ(AnchoColumnaExcel(30), 8);
    EXPECT_EQ(AnchoColumnaExcel(2000), 255);
    EXPECT_EQ(ValorCSV("llano"), "llano");
    EXPECT_EQ(ValorCSV("dice \"sí\"; luego"), "\"dice \"\"sí\"\"; luego\"");
    EXPECT_EQ(ValorCSV("dos\nlíneas"), "\"dos\nlíneas\"");
    EXPECT_EQ(ValorCSV(""), "");
}

TEST_F(ExportacionTest, TextFormatIsWrittenByteForByte)
{
    const QString fichero = folder.File("visitas.csv");
    ASSERT_TRUE(ExportarAExcel(tabla, Columnas(), "Grid1", fichero, "SinDialogo"));
    QFile f(fichero);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray esperado =
        QByteArray("\xEF\xBB\xBF") + QString("Código;Nota;Fecha;HoraEntrada;Importe;Unidades;Texto\r\n"
                                             ";sin código;;08:05:00;2,5;3;una\r\n"
                                             "B;\"dice \"\"sí\"\"; luego\";25/03/2024;;1234,75;-7;\"dos\nlíneas\"\r\n"
                                             "C;llano;01/12/2024;17:30:15;0;0;\r\n")
                                         .toUtf8();
    EXPECT_EQ(f.readAll().toStdString(), esperado.toStdString());
    // The table is back on its row and reads in blocks again.
    EXPECT_EQ(tabla->FieldByName("Codigo")->AsString(), "B");
    EXPECT_EQ(tabla->NumRegistrosBloque(), "50");
    EXPECT_FALSE(tabla->Mostrar100Percent);
}

TEST_F(ExportacionTest, WorkbookReadsBackWithWidthsAndTypedValues)
{
    const QString fichero = folder.File("visitas.xlsx");
    ASSERT_TRUE(ExportarAExcel(tabla, Columnas(), "Grid1", fichero, "SinDialogo"));
    EXPECT_EQ(LeerLibro(fichero, "for c in 'ABCDEFG': print(c, int(ws.column_dimensions[c].width))\n"
                                 "for row in ws.iter_rows(values_only=True): print(repr(row))\n"),
              "A 20\nB 8\nC 255\nD 10\nE 10\nF 10\nG 10\n"
              "('Código', 'Nota', 'Fecha', 'HoraEntrada', 'Importe', 'Unidades', 'Texto')\n"
              "(None, 'sin código', None, datetime.time(8, 5), 2.5, 3, 'una')\n"
              "('B', 'dice \"sí\"; luego', datetime.datetime(2024, 3, 25, 0, 0), None, 1234.75, -7, "
              "'dos\\nlíneas')\n"
              "('C', 'llano', datetime.datetime(2024, 12, 1, 0, 0), datetime.time(17, 30, 15), 0, 0, None)\n");
}

// A decimal cell holds the number the field's text (15 significant digits)
// reads back as, whichever way the cell is made.
TEST_F(ExportacionTest, DecimalCellsHoldTheNumberOfTheFieldsText)
{
    const std::vector<double> valores{1.25,    0.1 + 0.2,          1e20,  1e-5,       -2.5, 123456789012345.6,
                                      1.0 / 3, 1000000000000005.0, 1e300, 2.0 / 3e-7, 0.0,  -0.0};
    TClientDataSet datos;
    datos.AddFieldDef("Importe", TFieldType::ftFloat);
    datos.CreateDataSet();
    const QString fichero = folder.File("decimales.xlsx");
    bcExcel excel;
    QString error;
    ASSERT_TRUE(excel.CrearDocumentoMasivo(fichero, error));
    for (size_t i = 0; i < valores.size(); ++i) {
        datos.Append();
        datos.Fields(0)->SetValue(valores[i]);
        datos.Post();
        const int fila = int(i) + 1;
        excel.IniciarFilaMasivo(fila);
        AsignarCeldaExcel(excel, fila, 1, datos.Fields(0));
        excel.AsignarValorCeldaDecimalMasivo(fila, 2, FloatToStr(valores[i]).replace(u',', u'.'));
        excel.CerrarFilaMasivo();
    }
    ASSERT_TRUE(excel.CerrarDocumentoMasivo(error));
    EXPECT_EQ(LeerLibro(fichero, "print(all(r[0] == r[1] for r in ws.iter_rows(values_only=True)), ws.max_row)\n"
                                 "print(ws['A2'].value, ws['A6'].value, ws['A8'].value)\n"),
              "True 12\n0.3 123456789012346 1000000000000010\n");
}

// The workbook takes the file's name only once whole: an export that stops
// (or is killed) before closing leaves the previous file as it was, and no
// file of its own beside it.
TEST_F(ExportacionTest, AnExportThatStopsLeavesThePreviousFileWhole)
{
    const QString fichero = folder.File("previo.xlsx");
    QFile previo(fichero);
    ASSERT_TRUE(previo.open(QIODevice::WriteOnly));
    previo.write("libro anterior");
    previo.close();
    const auto archivos = [this] { return QDir(folder.Path()).entryList({"previo.xlsx*"}, QDir::Files); };
    {
        bcExcel excel;
        QString error;
        ASSERT_TRUE(excel.CrearDocumentoMasivo(fichero, error));
        excel.IniciarFilaMasivo(1);
        excel.AsignarValorCeldaStringMasivo(1, 1, "nuevo");
        ASSERT_TRUE(previo.open(QIODevice::ReadOnly));
        EXPECT_EQ(previo.readAll(), "libro anterior") << "while the export runs";
        previo.close();
    }
    ASSERT_TRUE(previo.open(QIODevice::ReadOnly));
    EXPECT_EQ(previo.readAll(), "libro anterior") << "after it stopped";
    previo.close();
    EXPECT_EQ(archivos(), QStringList{"previo.xlsx"});

    bcExcel excel;
    QString error;
    ASSERT_TRUE(excel.CrearDocumentoMasivo(fichero, error));
    excel.IniciarFilaMasivo(1);
    excel.AsignarValorCeldaStringMasivo(1, 1, "nuevo");
    ASSERT_TRUE(excel.CerrarDocumentoMasivo(error)) << error.toStdString();
    EXPECT_EQ(LeerLibro(fichero, "print(ws['A1'].value)\n"), "nuevo\n");
    EXPECT_EQ(archivos(), QStringList{"previo.xlsx"});
}

// An integer a cell's double holds exactly is a number; a larger one keeps
// every digit as text (9007199254740993 became ...992).
TEST_F(ExportacionTest, IntegersPastTwoToTheFiftyThirdKeepEveryDigit)
{
    const QString fichero = folder.File("enteros.xlsx");
    bcExcel excel;
    QString error;
    ASSERT_TRUE(excel.CrearDocumentoMasivo(fichero, error));
    const char *valores[] = {"9007199254740992", "9007199254740993", "-9007199254740993", "12"};
    for (int i = 0; i < 4; ++i) {
        excel.IniciarFilaMasivo(i + 1);
        excel.AsignarValorCeldaIntegerMasivo(i + 1, 1, valores[i]);
    }
    ASSERT_TRUE(excel.CerrarDocumentoMasivo(error));
    EXPECT_EQ(LeerLibro(fichero, "for r in ws.iter_rows(values_only=True): print(repr(r[0]))\n"),
              "9007199254740992\n'9007199254740993'\n'-9007199254740993'\n12\n");
}

TEST_F(ExportacionTest, LongTextsAreCutToOneCellWithOneWarningAndEscapesReadBackAsTyped)
{
    const QString largo = QString(40000, u'a');
    Empresa("UPDATE VISITA SET Texto = ?, Nota = '_x0041_ y _x005F_x0042_' WHERE Codigo IN ('B', 'C')", {largo});
    QStringList avisos;
    TDialogosExportacion dialogos;
    dialogos.Avisar = [&](const QString &aviso) { avisos.append(aviso); };
    const QString fichero = folder.File("largos.xlsx");
    dialogos.GuardarComo = [&](const QString &, const QString &, QString &nombre, int &filtro) {
        nombre = fichero;
        filtro = 1;
        return true;
    };
    dialogos.Preguntar = [](const QString &) { return false; };
    ASSERT_TRUE(ExportarAExcel(tabla, Columnas(), "Grid1", QString(), QString(), dialogos));
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos[0].contains("32.767"));
    // The stored texts: the longest is one cell's worth, the escape-shaped one is escaped.
    EXPECT_EQ(LeerLibro(fichero, "import zipfile, re\n"
                                 "z = zipfile.ZipFile(sys.argv[1])\n"
                                 "x = ''.join(z.read(n).decode() for n in z.namelist() if n.endswith(('sheet1.xml', "
                                 "'sharedStrings.xml')))\n"
                                 "t = re.findall(r'<t[^>]*>([^<]*)</t>', x)\n"
                                 "print(max(len(s) for s in t), '_x005F_x0041_ y _x005F_x005F_x005F_x0042_' in t)\n"),
              "32767 True\n");
    EXPECT_EQ(EscaparTextoCeldaExcel("_x0041_"), "_x005F_x0041_");
    EXPECT_EQ(EscaparTextoCeldaExcel("a_x00G1_b"), "a_x00G1_b");
}

TEST_F(ExportacionTest, DialogChoicesDecideNameAndFormat)
{
    struct Case
    {
        QString elegido;
        int filtro;
        bool acepta;
        QString escrito;
        bool csv;
    } cases[] = {
        {"informe.CSV", 1, true, "informe.CSV", true},
        {"informe", 1, true, "informe.xlsx", false},
        {"informe", 2, true, "informe.csv", true},
        {"informe.xlsx", 2, false, "", false},
    };
    for (const Case &c : cases) {
        QString propuesto;
        TDialogosExportacion dialogos;
        dialogos.GuardarComo = [&](const QString &titulo, const QString &, QString &nombre, int &filtro) {
            EXPECT_EQ(titulo, "Introducir el Nombre del Fichero de exportación");
            propuesto = nombre;
            nombre = folder.File(c.elegido);
            filtro = c.filtro;
            return c.acepta;
        };
        QStringList preguntas;
        dialogos.Preguntar = [&](const QString &p) {
            preguntas.append(p);
            return false;
        };
        EXPECT_EQ(ExportarAExcel(tabla, Columnas(), "Grid1", QString(), QString(), dialogos), c.acepta);
        EXPECT_EQ(propuesto, "Grid1.xlsx");
        if (!c.acepta) {
            EXPECT_EQ(tabla->FieldByName("Codigo")->AsString(), "B");
            continue;
        }
        QFile f(folder.File(c.escrito));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.escrito.toStdString();
        EXPECT_EQ(f.read(3) == "\xEF\xBB\xBF", c.csv);
        ASSERT_EQ(preguntas.size(), 1);
        EXPECT_EQ(preguntas[0], "El resultado ha sido guardado en " + folder.File(c.escrito) +
                                    ". Desea abrir el archivo y visualizar su contenido?");
        f.close();
        QFile::remove(folder.File(c.escrito));
    }
}

TEST_F(ExportacionTest, NothingToExportIsWarnedUnlessSilent)
{
    QStringList avisos;
    TDialogosExportacion dialogos;
    dialogos.Avisar = [&](const QString &a) { avisos.append(a); };
    EXPECT_FALSE(ExportarAExcel(tabla, {{"Oculta", "", 10}}, "Grid1", folder.File("x.csv"), "", dialogos));
    EXPECT_FALSE(ExportarAExcel(tabla, {{"Oculta", "", 10}}, "Grid1", folder.File("x.csv"), "SinDialogo", dialogos));
    tabla->Close();
    EXPECT_FALSE(ExportarAExcel(tabla, Columnas(), "Grid1", folder.File("x.csv"), "", dialogos));
    EXPECT_EQ(avisos, QStringList({"No hay columnas visibles para exportar.",
                                   "La tabla o consulta debe estar activada previamente."}));
    EXPECT_FALSE(QFile::exists(folder.File("x.csv")));
}

TEST(SuiteCOM, SigningReportsItIsNotAvailable)
{
    QString error;
    EXPECT_FALSE(bcQVNPDFCreator::Instancia().FirmarPDF("a.pdf", "b.pdf", "ABCD", true, 0, 0, 10, 10, error));
    EXPECT_FALSE(error.isEmpty());
}

// A workbook from its description: "#,##0.00" texts in the program's
// separators become numbers and "dd/mm/yyyy" ones dates, each in its style's
// font, border and alignment; escaped quotes and backslashes read back as
// typed; merged ranges stay out of the columns' widths.
TEST_F(ExportacionTest, ADescribedWorkbookHasItsStylesMergesAndTypedCells)
{
    const QString estilos = R"({ Fuentes:[  { Nombre: "Calibri",    Tamanio: 11  },  { Nombre: "Arial",    Tamanio: 9,)"
                            R"(    Color: "FF008000",    Negrita: true  } ], Rellenos:[  { Patron: "Ninguno" } ],)"
                            R"( Bordes: [  { Izquierda: 0,    Arriba: 0,    Derecha: 0,    Abajo: 0  },)"
                            R"(  { Izquierda: 1,    Arriba: 0,    Derecha: 1,    Abajo: 1  } ], FormatosCelda:[)"
                            R"(  { IdFormatoNumerico: 0,    IdFuente: 0,    IdRelleno: 0,    IdBorde: 0  },)"
                            R"(  { IdFormatoNumerico: 0,    IdFuente: 1,    IdRelleno: 0,    IdBorde: 1,)"
                            R"(    Alineado: "Derecha"  } ]})";
    const QString datos =
        R"({Celdas:[{ Id: "A1",  Valor: "Una cabecera muy larga que ocupa tres columnas",  Estilo: 0 },)"
        R"({ Id: "A2",  Valor: "Hierros \"El Norte\" C:\\dto",  Estilo: 0 },)"
        R"({ Id: "B2",  Valor: "1.595,00",  Estilo: 1 },{ Id: "C2",  Valor: "-0,50",  Estilo: 0 },)"
        R"({ Id: "B3",  Valor: "06/05/2024",  Estilo: 0 },{ Id: "C3",  Valor: "1595.00",  Estilo: 0 },)"
        R"({ Id: "A4",  Valor: "",  Estilo: 1 },{ Id: "C4",  Valor: "120",  Estilo: 0 }]})";
    const QString opciones = R"({CeldasAgrupadas: [  { Desde: "A1",    Hasta: "C1"  } ], ColumnasAutoFit: true})";
    const QString fichero = folder.File("descrito.xlsx");
    bcExcel excel;
    QString error;
    ASSERT_TRUE(excel.CrearDocumento_2(fichero, estilos, datos, opciones, error)) << error.toStdString();
    EXPECT_EQ(LeerLibro(fichero, "print(*ws.merged_cells.ranges)\n"
                                 "for r in ws.iter_rows():\n"
                                 "  for c in r:\n"
                                 "    if c.value is not None: print(c.coordinate, type(c.value).__name__, c.value,"
                                 " c.number_format)\n"
                                 "b = ws['B2']\n"
                                 "print(b.font.name, b.font.sz, b.font.b, b.font.color.rgb, b.alignment.horizontal,"
                                 " b.border.left.style, b.border.top.style, ws['A4'].border.bottom.style)\n"
                                 "print(ws.column_dimensions['A'].width > ws.column_dimensions['C'].width > 8)\n"),
              "A1:C1\n"
              "A1 str Una cabecera muy larga que ocupa tres columnas General\n"
              "A2 str Hierros \"El Norte\" C:\\dto General\n"
              "B2 int 1595 #,##0.00\n"
              "C2 float -0.5 #,##0.00\n"
              "B3 datetime 2024-05-06 00:00:00 dd/mm/yyyy\n"
              "C3 str 1595.00 General\n"
              "C4 str 120 General\n"
              "Arial 9.0 True FF008000 right thin None thin\n"
              "True\n");

    // A description that cannot be read writes nothing and says why.
    const QString roto = folder.File("roto.xlsx");
    for (const QString &malo : {QStringLiteral(R"({Celdas:[{ Id: "A1",  Valor: "sin cerrar,  Estilo: 0 }]})"),
                                QStringLiteral(R"({Celdas:[{ Id: "1A",  Valor: "",  Estilo: 0 }]})"),
                                QStringLiteral(R"({Celdas:[{ Id: "A1",  Valor: "",  Estilo: 7 }]})")}) {
        EXPECT_FALSE(excel.CrearDocumento_2(roto, estilos, malo, opciones, error));
        EXPECT_FALSE(error.isEmpty()) << malo.toStdString();
        EXPECT_EQ(QDir(folder.Path()).entryList({"roto.xlsx*"}, QDir::Files), QStringList()) << malo.toStdString();
    }
}
