// The outputs besides composed pages: the per-document run with the files
// stored for each document, the Word model and the attached Word documents
// (filled values read back by python-docx from what the converter was given),
// with a simulated office-suite converter; every run leaves its private
// folder empty behind it.
#include "ComposicionFixture.h"

#include <genew/printing/PdfVectorialWriter.h>
#include <genew/printing/SalidasWord.h>
#include <genew/printing/TrabajoImpreso.h>

#include <platform/os/TempFolders.h>
#include <platform/report/ArchivosPDF.h>

#include <support/ImprimirQString.h>
#include <support/Programas.h>
#include <support/TempFolder.h>

#include <QDir>
#include <QFile>

namespace qvn::test {
namespace {

class SalidasWord : public ComposicionFixture
{
protected:
    void SetUp() override
    {
        ComposicionFixture::SetUp();
        Composicion.Cabecera.AgregarColumna("Serie", TFieldType::ftString);
        Composicion.Cabecera.AgregarColumna("Cliente", TFieldType::ftString);
        SetPrintSystem(&Impresoras);
        Anteriores = QDir(RunTempFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }
    void TearDown() override
    {
        EXPECT_EQ(QDir(RunTempFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), Anteriores)
            << "a run left temporary files behind";
        SetPrintSystem(nullptr);
        ComposicionFixture::TearDown();
    }
    // A one-page PDF with that text.
    QString PdfConTexto(const QString &Nombre, const QString &Texto)
    {
        TPdfVectorialWriter W;
        W.BeginPage(210, 297);
        W.SetFont("Arial", 12, Qt::black, 0);
        W.DrawText(20, 20, Texto);
        W.SaveToFile(Carpeta.File(Nombre));
        return Carpeta.File(Nombre);
    }
    QString TextoPagina(const QString &Pdf, int Pagina)
    {
        return SalidaPrograma("pdftotext", {"-f", QString::number(Pagina), "-l", QString::number(Pagina), Pdf, "-"})
            .trimmed();
    }
    // The paragraphs of a .docx as python-docx reads them, one per line.
    QString Parrafos(const QString &Docx)
    {
        return SalidaPrograma(
            "/usr/bin/python3",
            {"-c", "import sys, docx\nfor p in docx.Document(sys.argv[1]).paragraphs: print(p.text)", Docx});
    }
    // A model: the client's placeholder split over two runs, the address on its own paragraph.
    QString Modelo(const QString &Nombre)
    {
        const QString Docx = Carpeta.File(Nombre);
        SalidaPrograma("/usr/bin/python3", {"-c",
                                            "import sys, docx\nd = docx.Document()\np = d.add_paragraph('Sr. $Cli')\n"
                                            "p.add_run('ente$, factura $Serie$-$Numero$').bold = True\n"
                                            "d.add_paragraph('$Direccion$')\nd.save(sys.argv[1])",
                                            Docx});
        return Docx;
    }

    TRecordingPrintSystem Impresoras;
    TempFolder Carpeta;
    QStringList Anteriores;
};

TEST_F(SalidasWord, AutoMergesEachDocumentFollowedByItsStoredPdfs)
{
    ConversorSimulado Conversor(PdfConTexto("convertido.pdf", "Convertido"));
    Formato({"DocumentosAdjuntos=Auto", "ConexionDocumentosAdjuntos=FACTURAS>Serie;Numero", "[CABECERA]",
             "Camp=10;10;0;Cliente"});
    Documento(3, {{"Serie", "A"}, {"Cliente", "Documento tres"}});
    Documento(1, {{"Serie", "A"}, {"Cliente", "Documento uno"}});
    Documento(2, {{"Serie", "A"}, {"Cliente", "Documento dos"}});
    const QString Adjunto1 = PdfConTexto("a1.pdf", "Adjunto uno");
    const QString Adjunto3a = PdfConTexto("a3a.pdf", "Adjunto tres A");
    const QString Adjunto3b = PdfConTexto("a3b.pdf", "Adjunto tres B");
    TTrabajoImpreso Trabajo;
    Trabajo.Composicion = Composicion;
    QStringList Pedidos;
    Trabajo.ArchivosEnBLOBTAB = [&](const QString &Tabla, const QString &Clave, const QString &Destino) {
        Pedidos << Tabla + ">" + Clave;
        // Each stored file is written into the job's folder, as the data module does.
        auto Escribir = [&](const QString &Origen, const QString &Nombre) {
            QFile::copy(Origen, Destino + "/" + Nombre);
            return Destino + "/" + Nombre;
        };
        QList<TTrabajoImpreso::TArchivoAdjunto> Archivos;
        if (Clave == "A|1")
            Archivos = {{"PDF", Escribir(Adjunto1, "x1.pdf")}, {"XLS", Escribir(Adjunto1, "x2.xls")}};
        else if (Clave == "A|3")
            Archivos = {{"PDF", Escribir(Adjunto3a, "x3.pdf")},
                        {"DOC", Escribir(Adjunto3a, "x4.doc")},
                        {"PDF", Escribir(Adjunto3b, "x5.pdf")}};
        return Archivos;
    };
    const QString Pdf = Carpeta.File("auto.pdf");
    ASSERT_TRUE(Trabajo.ImprimirPDF(Pdf)) << Mensajes.Lineas().join('\n').toStdString();

    EXPECT_EQ(Pedidos, QStringList({"FACTURAS>A|1", "FACTURAS>A|2", "FACTURAS>A|3"}));
    ASSERT_EQ(PaginasPDF(Pdf), 7);
    const QStringList Esperado{"Documento uno",  "Adjunto uno", "Documento dos", "Documento tres",
                               "Adjunto tres A", "Convertido",  "Adjunto tres B"};
    for (int P = 1; P <= 7; ++P)
        EXPECT_TRUE(TextoPagina(Pdf, P).contains(Esperado[P - 1])) << P << ": " << TextoPagina(Pdf, P).toStdString();
    EXPECT_EQ(Conversor.Argumentos().size(), 1) << "only the DOC attachment is converted; XLS is left out";
    EXPECT_EQ(Trabajo.Composicion.Cabecera.Filas.size(), 3) << "the header table is whole again";
}

TEST_F(SalidasWord, AutoOnAPrinterPrintsEachDocumentThenItsStoredFiles)
{
    Formato({"DocumentosAdjuntos=Auto", "ConexionDocumentosAdjuntos=FACTURAS>Numero", "[CABECERA]",
             "Text=10;10;0;Documento"});
    Documento(2);
    Documento(1);
    TTrabajoImpreso Trabajo;
    Trabajo.Composicion = Composicion;
    QStringList Orden;
    Trabajo.ArchivosEnBLOBTAB = [&](const QString &, const QString &Clave, const QString &Destino) {
        Orden << QString("documento %1 (%2 trabajos)").arg(Clave).arg(Impresoras.Jobs.size());
        return QList<TTrabajoImpreso::TArchivoAdjunto>{{"PDF", Destino + "/f" + Clave + ".pdf"}};
    };
    Trabajo.ImprimirDocumentoExt = [&](const QString &Archivo, const QString &Impresora, const QString &Tipo) {
        Orden << QFileInfo(Archivo).fileName() + " " + Tipo + " en " + Impresora;
    };
    ASSERT_TRUE(Trabajo.ImprimirImpresora("Impresora de pruebas"));
    EXPECT_EQ(Orden, QStringList({"documento 1 (1 trabajos)", "f1.pdf PDF en Impresora de pruebas",
                                  "documento 2 (2 trabajos)", "f2.pdf PDF en Impresora de pruebas"}));
    ASSERT_EQ(Impresoras.Jobs.size(), 2);
}

TEST_F(SalidasWord, TheWordModelIsFilledForEveryDocumentAndConverted)
{
    ConversorSimulado Conversor(PdfConTexto("convertido.pdf", "Convertido"));
    Composicion.Cabecera.AgregarColumna("Direccion", TFieldType::ftMemo);
    Formato({"DocumentoModelo=" + QDir::toNativeSeparators(Modelo("modelo.docx")).replace('/', '\\')}, "A4", "MSWord");
    Documento(7, {{"Serie", "B"}, {"Cliente", "Ñandú & <Hijos>"}, {"Direccion", "Calle Mayor 1\r\nMadrid"}});
    Documento(8, {{"Serie", "B"}, {"Cliente", QString(300, 'x')}, {"Direccion", ""}});
    TTrabajoImpreso Trabajo;
    Trabajo.Composicion = Composicion;
    const QString Pdf = Carpeta.File("modelo.pdf");
    ASSERT_TRUE(Trabajo.ImprimirPDF(Pdf)) << Mensajes.Lineas().join('\n').toStdString();
    EXPECT_EQ(PaginasPDF(Pdf), 2);
    const QStringList Entradas = Conversor.Entradas();
    ASSERT_EQ(Entradas.size(), 2);
    EXPECT_EQ(Parrafos(Entradas[0]), "Sr. Ñandú & <Hijos>, factura B-7\nCalle Mayor 1\nMadrid\n");
    EXPECT_EQ(Parrafos(Entradas[1]), "Sr. " + QString(300, 'x') + ", factura B-8\n\n") << "a model takes values whole";
}

TEST_F(SalidasWord, AttachedDocumentsFollowTheComposedPagesWithValuesCutTo255)
{
    ConversorSimulado Conversor(PdfConTexto("convertido.pdf", "Convertido"));
    QDir(Carpeta.Path()).mkdir("planos");
    QFile::copy(Modelo("m.docx"), Carpeta.File("planos/A-1.docx"));
    QFile::copy(Modelo("m2.docx"), Carpeta.File("fijo.docx"));
    const QString Prefijo = QString(Carpeta.File("planos/")).replace('/', '\\');
    Formato({"DocumentosAdjuntos=" + Prefijo + "Camp=Cliente.docx," + Carpeta.File("fijo.docx"), "[CABECERA]",
             "Text=10;10;0;Compuesto"});
    Documento(1, {{"Serie", "C"}, {"Cliente", "A-1"}});
    Documento(2, {{"Serie", "C"}, {"Cliente", "../fijo"}}); // a value never leaves the folder
    TTrabajoImpreso Trabajo;
    Trabajo.Composicion = Composicion;
    const QString Pdf = Carpeta.File("adjuntos.pdf");
    ASSERT_TRUE(Trabajo.ImprimirPDF(Pdf)) << Mensajes.Lineas().join('\n').toStdString();
    const QStringList Entradas = Conversor.Entradas();
    ASSERT_EQ(Entradas.size(), 3);
    // A placeholder without a column stays as it is.
    EXPECT_EQ(Parrafos(Entradas[0]), "Sr. A-1, factura C-1\n$Direccion$\n");
    EXPECT_EQ(Parrafos(Entradas[1]), "Sr. A-1, factura C-1\n$Direccion$\n");
    EXPECT_EQ(Parrafos(Entradas[2]), "Sr. ../fijo, factura C-2\n$Direccion$\n");
    ASSERT_EQ(PaginasPDF(Pdf), 5) << "two composed pages, then the three documents";
    EXPECT_TRUE(TextoPagina(Pdf, 2).contains("Compuesto"));
    EXPECT_TRUE(TextoPagina(Pdf, 3).contains("Convertido"));

    const TTablaImpreso &Cabecera = Composicion.Cabecera;
    TTablaImpreso Larga = Cabecera;
    Larga.Filas[0][Larga.Columna("Cliente")] = QString(300, 'y');
    const auto Valores = ValoresPlaceholders(Larga, 0, 255);
    EXPECT_EQ(Valores[Larga.Columna("Cliente")].second.size(), 255);
}

TEST_F(SalidasWord, WithoutAConverterWordCannotBeReached)
{
    const QByteArray Path = qgetenv("PATH");
    qputenv("PATH", Carpeta.Path().toUtf8());
    Formato({"DocumentoModelo=" + Modelo("modelo.docx")}, "A4", "MSWord");
    Documento(1);
    TTrabajoImpreso Trabajo;
    Trabajo.Composicion = Composicion;
    EXPECT_FALSE(Trabajo.ImprimirPDF(Carpeta.File("no.pdf")));
    qputenv("PATH", Path);
    EXPECT_EQ(Mensajes.Lineas(), QStringList({"A:¡Imposible conectar con Word!. (Motivo: el conversor de documentos "
                                              "no está instalado)"}));
    EXPECT_FALSE(QFileInfo::exists(Carpeta.File("no.pdf")));
}

TEST_F(SalidasWord, TheConversionsKeepTheirErrorMessageContract)
{
    ConversorSimulado Conversor(PdfConTexto("convertido.pdf", "Convertido"));
    QString Error = "anterior";
    EXPECT_TRUE(MSWordAPDF(Modelo("m.docx"), Carpeta.File("m.pdf"), Error));
    EXPECT_TRUE(Error.isEmpty());
    EXPECT_EQ(PaginasPDF(Carpeta.File("m.pdf")), 1);
    EXPECT_FALSE(MSWordAPDF(Carpeta.File("no-existe.docx"), Carpeta.File("n.pdf"), Error));
    EXPECT_FALSE(Error.isEmpty());

    const QString Uno = PdfConTexto("1.pdf", "Uno"), Dos = PdfConTexto("2.pdf", "Dos");
    EXPECT_TRUE(MergeListaArchivosPDF(Uno + "," + Dos + "," + Uno, Carpeta.File("u.pdf"), Error));
    EXPECT_TRUE(Error.isEmpty());
    EXPECT_EQ(PaginasPDF(Carpeta.File("u.pdf")), 3);
    EXPECT_FALSE(MergeListaArchivosPDF(Uno + "," + Carpeta.File("falta.pdf"), Carpeta.File("u.pdf"), Error));
    EXPECT_FALSE(Error.isEmpty());
    EXPECT_EQ(PaginasPDF(Carpeta.File("u.pdf")), 3) << "a failed merge leaves the target as it was";
}

} // namespace
} // namespace qvn::test
