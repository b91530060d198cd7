// The print form on a company: the caller's temporary tables, the format's
// connected tables and analysis groups, the data module's dialogs and the
// preview's spreadsheet export.
#include <support/datos/ModuloFixture.h>

#include <genew/core/AperturaTablas.h>
#include <genew/core/ConexionInicial.h>
#include <genew/core/ServicioSQL.h>
#include <genew/db/QVNTable.h>
#include <genew/impresos/Genelimp.h>
#include <platform/data/Field.h>
#include <platform/report/ArchivosPDF.h>
#include <platform/report/PrintSystem.h>
#include <platform/rtl/ScopeGuard.h>
#include <support/Programas.h>

using namespace qvn;
using namespace qvn::test;

namespace {

const QString Cabeceras = QStringLiteral("Tabla Temporal\r\n/C/1/Numero/ftInteger/0/*/\r\n"
                                         "/C/2/CodigoCliente/ftInteger/0/\r\n/C/3/Total/ftFloat/0/\r\n");
const QString Lineas = QStringLiteral("Tabla Temporal 1\r\n/C/1/Numero/ftInteger/0/*/\r\n/C/2/Linea/ftSmallint/0/*/\r\n"
                                      "/C/3/LineaMemo/ftSmallint/0/*/\r\n/C/4/Texto/ftString/30/\r\n"
                                      "/I/1/<Primary>/Numero;Linea;LineaMemo\r\n");

class ImpresoEmpresa : public ModuloFixture
{
protected:
    void SetUp() override
    {
        ModuloFixture::SetUp();
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("EMPRESA"), QStringLiteral("PARAGENE"), QStringLiteral("GRANTAB"),
                                      QStringLiteral("GRANALIS"), QStringLiteral("CLIENTE")}));
        Empresa("INSERT INTO PARAGENE (IdRegistro, PerfilesCategoriasGA) VALUES (1, 'Cliente=ZONAS')");
        Empresa("INSERT INTO GRANALIS (Codigo, CategoriaGrupo, Descripcion) VALUES ('N1', 'ZONAS', 'Norte')");
        Empresa("INSERT INTO CLIENTE (Codigo, Nombre) VALUES (1, 'Uno'), (2, 'D''os')");
        Empresa("INSERT INTO GRANTAB (NombreTabla, ClaveTabla, GrupoAnalisis) VALUES ('CLIENTE', '1', 'N1')");
        Modulo();
        SetPrintSystem(&Impresoras);
        VisualizacionPreviaImpreso = false;
        FormatoImpreso = QStringLiteral("FAC");
        Formato.Codigo = QStringLiteral("FAC");
        Formato.Descripcion = QStringLiteral("Factura");
        Formato.Modo = QStringLiteral("Grafico");
        Formato.Formato = QStringLiteral("A4");
    }
    void TearDown() override
    {
        SetPrintSystem(nullptr);
        FormatoImpreso.clear();
        VisualizacionPreviaImpreso = false;
        TModuloDatos::DialogosArchivo() = {};
        TPrintDialog::Mostrar = nullptr;
        ModuloFixture::TearDown();
    }
    std::unique_ptr<TfGENELIMP> Crear()
    {
        auto F = std::make_unique<TfGENELIMP>(nullptr);
        F->Trabajo.Composicion.Servicios.BuscarImpreso = [this](const QString &Codigo, TDefinicionImpreso &D) {
            D = Formato;
            return Codigo == Formato.Codigo;
        };
        return F;
    }
    // Documents 1..N of customer N % 3 (0: none), the first with two lines.
    void Llenar(TfGENELIMP &F, int N)
    {
        ASSERT_TRUE(CreacionTablaOK(*F.Temporal, Cabeceras, SesionAplicacion.CodigoUsuario));
        for (int D = 1; D <= N; ++D) {
            F.Temporal->Append();
            F.Temporal->FieldByName("Numero")->SetAsInteger(D);
            F.Temporal->FieldByName("CodigoCliente")->SetAsInteger(D % 3);
            F.Temporal->FieldByName("Total")->SetAsFloat(1234.5 * D);
            F.Temporal->Post();
        }
        F.LTemporal->SetIndexFieldNames("Numero;Linea;LineaMemo");
        F.LTemporal->SetMasterFields("Numero");
        ASSERT_TRUE(CreacionTablaOK(*F.LTemporal, Lineas, SesionAplicacion.CodigoUsuario));
        for (int L = 1; L <= 2; ++L) {
            F.LTemporal->Append();
            F.LTemporal->FieldByName("Numero")->SetAsInteger(1);
            F.LTemporal->FieldByName("Linea")->SetAsInteger(L);
            F.LTemporal->FieldByName("LineaMemo")->SetAsInteger(0);
            F.LTemporal->FieldByName("Texto")->SetAsString(QStringLiteral("Tornillo %1").arg(L));
            F.LTemporal->Post();
        }
    }
    TDefinicionImpreso Formato;
    TRecordingPrintSystem Impresoras;
};

TEST_F(ImpresoEmpresa, TheTemporaryTablesAreReadWholeAndDroppedWithTheForm)
{
    Formato.Instrucciones = QStringLiteral("[SISTEMA]\r\nInicioLineas=100\r\nFinLineas=250\r\nAlturaLinea=5\r\n"
                                           "[CABECERA]\r\nCamp=10;10;0;Numero\r\n[LINEAS]\r\nCamp=10;0;0;Texto");
    QString Cabecera, Detalle, Base;
    {
        auto F = Crear();
        Llenar(*F, 60);
        Cabecera = F->Temporal->TableName();
        Detalle = F->LTemporal->TableName();
        Base = F->Temporal->DatabaseName();
        ASSERT_TRUE(ExisteTabla(Cabecera, Base));
        ASSERT_TRUE(ExisteTabla(Detalle, Base));
        F->ImpresoraIncondicional = "PDF:" + folder.File("documentos.pdf");
        F->ImprimirDocumento();
        const TComposicionImpreso &C = F->Trabajo.Composicion;
        // Past the table component's first block of 50 rows: every document is printed.
        EXPECT_EQ(C.Cabecera.Filas.size(), 60);
        ASSERT_EQ(C.Cabecera.Columnas.size(), 3);
        EXPECT_EQ(C.Cabecera.Columnas[2].Tipo, TFieldType::ftFloat);
        EXPECT_EQ(C.Cabecera.Filas[1][2].toDouble(), 2469);
        EXPECT_EQ(C.CamposClave, QStringList("Numero"));
        EXPECT_EQ(C.CamposMaestros, QStringList("Numero"));
        EXPECT_EQ(C.Lineas.Filas.size(), 2);
        EXPECT_EQ(PaginasPDF(folder.File("documentos.pdf")), 60);
        TLienzoGrabacion Lienzo;
        F->Trabajo.Composicion.ProcesarImpreso(Lienzo);
        EXPECT_EQ(Lienzo.Textos().mid(0, 4), QStringList({"1", "Tornillo 1", "Tornillo 2", "2"}));
    }
    EXPECT_FALSE(ExisteTabla(Cabecera, Base));
    EXPECT_FALSE(ExisteTabla(Detalle, Base));
}

TEST_F(ImpresoEmpresa, ConnectedTablesAndAnalysisGroupsAreReadFromTheCompany)
{
    Formato.Instrucciones =
        QStringLiteral("[SISTEMA]\r\nConexion=CLIENTE>CodigoCliente\r\nConexion=CLIENTE.FIJO>\"2\"\r\n"
                       "Conexion=ART2>\"L'ALBA\";CodigoCliente\r\n"
                       "GrupoAnalisis1=CLIENTE,ZONAS,CodigoCliente\r\n[CABECERA]\r\nCamp=10;10;0;CLIENTE.Nombre\r\n"
                       "Camp=10;20;0;GrupoAnalisis1\r\nCamp=10;30;0;CLIENTE.FIJO.Nombre\r\n"
                       "Expr=10;40;0;CLIENTE.Codigo + 10;0\r\nCamp=10;50;0;ART2.Descripcion");
    // A key of two columns, text and number, one part a literal.
    Empresa("CREATE TABLE ART2 (Codigo VARCHAR(20) NOT NULL, Talla INT NOT NULL, Descripcion VARCHAR(40), "
            "CONSTRAINT ART2_Clave1 PRIMARY KEY (Codigo, Talla))");
    Empresa("INSERT INTO ART2 VALUES ('L''ALBA', 2, 'Alba dos'), ('L''ALBA', 3, 'Alba tres'), ('Z', 1, 'Zeta')");
    auto F = Crear();
    Llenar(*F, 3);
    F->ImpresoraIncondicional = "PDF:" + folder.File("clientes.pdf");
    F->ImprimirDocumento();
    EXPECT_EQ(F->Conexiones.TablasAbiertas(), 0); // closed with the run
    TLienzoGrabacion Lienzo;
    F->Trabajo.Composicion.ProcesarImpreso(Lienzo);
    // Customer 1 (group N1), customer 2 (no group), customer 0 (none: nothing found, the expression's operand 0).
    EXPECT_EQ(Lienzo.Textos(),
              QStringList({"Uno", "N1", "D'os", "11,00", "D'os", "D'os", "12,00", "Alba dos", "D'os", "10,00"}));
    EXPECT_EQ(F->Conexiones.TablasAbiertas(), 2); // one table per name, whatever the relations
}

// A line whose only key column holds a document reference finds the row the
// reference stands for: "OF:120/30" production order 120 (and its operation
// 30 where the key has two columns), "PP:55/2" line 2 of order 55 (and the
// order alone where the key has one column).
TEST_F(ImpresoEmpresa, ADocumentReferenceIsSplitIntoTheKeyOfItsTable)
{
    Formato.Instrucciones = QStringLiteral("[SISTEMA]\r\nInicioLineas=100\r\nFinLineas=250\r\nAlturaLinea=5\r\n"
                                           "Conexion=ORDENF>Texto\r\nConexion=OPERF>Texto\r\nConexion=LPEDF>Texto\r\n"
                                           "[LINEAS]\r\nCamp=10;0;0;ORDENF.Descripcion\r\n"
                                           "Camp=60;0;0;OPERF.Descripcion\r\nCamp=110;0;0;LPEDF.Descripcion");
    Empresa("CREATE TABLE ORDENF (Numero INT NOT NULL, Descripcion VARCHAR(40), CONSTRAINT ORDENF_Clave1 PRIMARY "
            "KEY (Numero))");
    Empresa("CREATE TABLE OPERF (Orden INT NOT NULL, Operacion INT NOT NULL, Descripcion VARCHAR(40), "
            "CONSTRAINT OPERF_Clave1 PRIMARY KEY (Orden, Operacion))");
    Empresa("CREATE TABLE LPEDF (Numero INT NOT NULL, Linea INT NOT NULL, Descripcion VARCHAR(40), "
            "CONSTRAINT LPEDF_Clave1 PRIMARY KEY (Numero, Linea))");
    Empresa("INSERT INTO ORDENF VALUES (120, 'Orden 120'), (55, 'Orden 55')");
    Empresa("INSERT INTO OPERF VALUES (120, 20, 'Corte'), (120, 30, 'Pintura')");
    Empresa("INSERT INTO LPEDF VALUES (55, 1, 'Tornillo'), (55, 2, 'Tuerca')");
    auto F = Crear();
    Llenar(*F, 1);
    F->LTemporal->First();
    for (const char *Referencia : {"OF:120/30", "PP:55/2"}) {
        F->LTemporal->Edit();
        F->LTemporal->FieldByName("Texto")->SetAsString(QString::fromLatin1(Referencia));
        F->LTemporal->Post();
        F->LTemporal->Next();
    }
    F->ImpresoraIncondicional = "PDF:" + folder.File("referencias.pdf");
    F->ImprimirDocumento();
    TLienzoGrabacion Lienzo;
    F->Trabajo.Composicion.ProcesarImpreso(Lienzo);
    EXPECT_EQ(Lienzo.Textos().join(u'|').toStdString(), "Orden 120|Pintura|Orden 55|Tuerca");
}

TEST_F(ImpresoEmpresa, ThePrinterAndPdfDialogsAreTheDataModules)
{
    Formato.Instrucciones = QStringLiteral("[CABECERA]\r\nCamp=10;10;0;Numero");
    Impresoras.PrinterList.append({QStringLiteral("Oficina"), false});
    QStringList Vistos;
    TPrintDialog::Mostrar = [&](TPrintDialog &D) {
        Vistos << "Imprimir " + D.PrinterName;
        D.PrinterName = "Oficina";
        return true;
    };
    auto F = Crear();
    Llenar(*F, 1);
    F->ImprimirDocumento();
    ASSERT_EQ(Impresoras.Jobs.size(), 1);
    EXPECT_EQ(Impresoras.Jobs[0].Printer, "Oficina");

    TModuloDatos::DialogosArchivo().Guardar = [&](const QString &Titulo, const QString &Filtro,
                                                  const QString &Propuesto) {
        Vistos << Titulo + "|" + Filtro + "|" + Propuesto;
        return folder.File("elegido.PDF");
    };
    F->Trabajo.Composicion.FormatoActual.Descripcion = "Factura 1/2024: A.B";
    F->pbPDF_ExportarClick();
    EXPECT_EQ(PaginasPDF(folder.File("elegido.pdf")), 1);
    EXPECT_EQ(Vistos,
              QStringList({"Imprimir Impresora de pruebas",
                           "Introducir el Nombre del Fichero PDF|Archivos PDF (*.PDF)|*.PDF|Factura 1-2024  A B"}));
    // The shared dialog gets its own filter and title back.
    EXPECT_EQ(ModuloDatos->SaveDialog1.Filter, TFileDialog::FiltroTexto);
    EXPECT_TRUE(ModuloDatos->SaveDialog1.Title.isEmpty());

    // A cancelled printer dialog prints nothing.
    TPrintDialog::Mostrar = [](TPrintDialog &) { return false; };
    F->ImprimirDocumento();
    EXPECT_EQ(Impresoras.Jobs.size(), 1);
}

TEST_F(ImpresoEmpresa, ThePreviewExportsTheHeaderAndLinesToASpreadsheet)
{
    Formato.Instrucciones = QStringLiteral("[CABECERA]\r\nCamp=10;10;0;Numero");
    auto F = Crear();
    Llenar(*F, 2);
    const QString Libro = folder.File("impreso.xlsx");
    TModuloDatos::DialogosArchivo().Guardar = [&](const QString &, const QString &, const QString &) { return Libro; };
    TModuloDatos::DialogosArchivo().AbrirConAplicacion = [](const QString &) { return true; };
    mensajes.Respuestas = {QStringLiteral("SI")};
    F->pbExcel_Exportar->click();
    ASSERT_TRUE(QFile::exists(Libro));
    const QString Celdas = CeldasLibro(Libro);
    EXPECT_TRUE(Celdas.contains("Tornillo 2")) << Celdas.toStdString();
    EXPECT_TRUE(Celdas.contains("CodigoCliente") || Celdas.contains("Codigo Cliente")) << Celdas.toStdString();
}

} // namespace
