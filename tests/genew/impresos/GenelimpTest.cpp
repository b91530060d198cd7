#include <genew/data/Mensajes.h>
#include <genew/impresos/Genelimp.h>

#include <platform/report/ArchivosPDF.h>
#include <platform/ui/ModalScript.h>

#include <support/TempFolder.h>

#include <QDir>
#include <QScrollArea>

#include <gtest/gtest.h>

namespace qvn {
namespace {

// A print form over two documents of one page each, with a recording print system.
class Genelimp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetPrintSystem(&Impresoras);
        VisualizacionPreviaImpreso = true;
        FormatoImpreso = "FAC";
        Formato.Codigo = "FAC";
        Formato.Descripcion = "Factura 1/2024: A.B";
        Formato.Modo = "Grafico";
        Formato.Formato = "A4";
        Formato.Instrucciones = "[CABECERA]\r\nRect=10;10;200;60;2;Azul;;Amarillo;Solido\r\n"
                                "Font=Arial;20;Rojo;Negrita\r\nCamp=20;20;0;Numero";
    }
    void TearDown() override
    {
        SetPrintSystem(nullptr);
        VisualizacionPreviaImpreso = false;
        FormatoImpreso.clear();
    }
    std::unique_ptr<TfGENELIMP> Crear()
    {
        auto F = std::make_unique<TfGENELIMP>(nullptr);
        TComposicionImpreso &C = F->Trabajo.Composicion;
        C.Servicios.BuscarImpreso = [this](const QString &Codigo, TDefinicionImpreso &D) {
            D = Formato;
            return Codigo == Formato.Codigo;
        };
        C.Cabecera.AgregarColumna("Numero", TFieldType::ftInteger);
        C.Cabecera.AgregarFila({{"Numero", 1}});
        C.Cabecera.AgregarFila({{"Numero", 2}});
        C.CamposClave = {"Numero"};
        return F;
    }

    TDefinicionImpreso Formato;
    TRecordingPrintSystem Impresoras;
    test::TempFolder Carpeta;
};

TEST_F(Genelimp, ThePreviewOpensAtTheConfiguredZoom)
{
    struct Caso
    {
        QString Fmt;
        std::function<int(TfGENELIMP &)> Zoom;
    };
    const Caso Casos[] = {
        {"150", [](TfGENELIMP &) { return 150; }},
        {"Normal", [](TfGENELIMP &) { return 100; }},
        {"raro", [](TfGENELIMP &) { return 100; }},
        {"Ancho Ajustado",
         [](TfGENELIMP &F) { return F.ScrollBox1->viewport()->width() * 100 / F.BitMap.front().width() - 1; }},
        {"Pagina Completa",
         [](TfGENELIMP &F) {
             return qMin(F.ScrollBox1->viewport()->width() * 100 / F.BitMap.front().width(),
                         F.ScrollBox1->viewport()->height() * 100 / F.BitMap.front().height());
         }},
    };
    for (const Caso &C : Casos) {
        auto F = Crear();
        F->FmtVisualizacionPrevia = C.Fmt;
        TModalScript Guion;
        int Zoom = 0;
        int Esperado = 0;
        int Ancho100 = 0;
        QSize Imagen;
        int Paginas = 0;
        QString Titulo;
        Guion.Answer([&](TForm &) {
            Zoom = F->SpinEditZoom->value();
            Esperado = C.Zoom(*F);
            Ancho100 = F->BitMap.front().width();
            Imagen = F->Image1->size();
            Paginas = F->ContadorPaginas();
            Titulo = F->Caption();
            if (C.Fmt == "150") {
                F->grab().save(Carpeta.File("vista.png"));
                // QVN_CAPTURAS names a folder that keeps the picture for a person to look at.
                if (qEnvironmentVariableIsSet("QVN_CAPTURAS"))
                    F->grab().save(QDir(qEnvironmentVariable("QVN_CAPTURAS")).filePath("vista-previa.png"));
            }
        });
        F->ImprimirDocumento();
        EXPECT_EQ(Zoom, Esperado) << C.Fmt.toStdString();
        EXPECT_EQ(Paginas, 2);
        EXPECT_EQ(Titulo, "Previsualización de Factura 1/2024: A.B");
        if (C.Fmt == "150") {
            EXPECT_EQ(Imagen.width(), RedondeoBancario(1.5 * Ancho100));
            EXPECT_TRUE(QFile::exists(Carpeta.File("vista.png")));
        }
    }
}

// The three zoom buttons show a picture each, told apart, and say what they do
// in their hints, instead of "[]", "100" and "<>".
TEST_F(Genelimp, TheZoomButtonsShowTheirPicturesAndHints)
{
    auto F = Crear();
    QList<QImage> dibujos;
    for (TSpeedButton *B : {F->pbAjustar_ZoomToFit, F->pb_ZoomTo100, F->pbAjustar2_ZoomToWidth}) {
        EXPECT_EQ(B->Caption(), QString()) << B->Name().toStdString();
        EXPECT_FALSE(B->toolTip().isEmpty()) << B->Name().toStdString();
        ASSERT_FALSE(B->Glyph().isNull()) << B->Name().toStdString();
        dibujos << B->Glyph().toImage();
    }
    EXPECT_NE(dibujos[0], dibujos[1]);
    EXPECT_NE(dibujos[1], dibujos[2]);
    EXPECT_NE(dibujos[0], dibujos[2]);
}

TEST_F(Genelimp, TheRulerDarkensThePageByAndAndCanBeLeftOut)
{
    auto F = Crear();
    TModalScript Guion;
    QImage Mostrada;
    Guion.Answer([&](TForm &) { Mostrada = F->Image1->Picture().toImage(); });
    F->ImprimirDocumento();
    ASSERT_FALSE(Mostrada.isNull());
    // The ruler line at 100 mm crosses white paper grey and the yellow frame darker, never lighter.
    const int X = RedondeoBancario(100 * Mostrada.width() / 210.0);
    const QColor Papel = Mostrada.pixelColor(X, Mostrada.height() - 5);
    EXPECT_LT(Papel.red(), 255);
    const QColor Marco = Mostrada.pixelColor(X + 3, RedondeoBancario(35 * Mostrada.height() / 297.0));
    EXPECT_EQ(Marco, QColor(Qt::yellow));

    auto SinRegla = Crear();
    SinRegla->PrevisualizacionSinRegla = true;
    TModalScript Otro;
    Otro.Answer([&](TForm &) { Mostrada = SinRegla->Image1->Picture().toImage(); });
    SinRegla->ImprimirDocumento();
    EXPECT_EQ(Mostrada.pixelColor(X, Mostrada.height() - 5), QColor(Qt::white));
}

TEST_F(Genelimp, PrintingTheCurrentPagePrintsOnlyItsDocument)
{
    auto F = Crear();
    TModalScript Guion;
    Guion.Answer([&](TForm &) {
        F->SpinEditPagina->setValue(2);
        F->pbImprimir2_PaginaClick();
        F->pbImprimirClick();
    });
    F->ImprimirDocumento();
    ASSERT_EQ(Impresoras.Jobs.size(), 2);
    EXPECT_EQ(Impresoras.Jobs[0].Title, "Factura 1/2024: A.B");
    const QString Pdf = Carpeta.Write("uno.pdf", Impresoras.Jobs[0].Data);
    EXPECT_EQ(PaginasPDF(Pdf), 1);
    EXPECT_EQ(PaginasPDF(Carpeta.Write("dos.pdf", Impresoras.Jobs[1].Data)), 2);
}

TEST_F(Genelimp, ThePdfExportProposesTheDescriptionAndAlwaysAddsTheExtension)
{
    auto F = Crear();
    QString Propuesto;
    F->PedirArchivoPDF = [&](const QString &P) {
        Propuesto = P;
        return Carpeta.File("exportado");
    };
    TModalScript Guion;
    Guion.Answer([&](TForm &) { F->pbPDF_ExportarClick(); });
    F->ImprimirDocumento();
    EXPECT_EQ(Propuesto, "Factura 1-2024  A B");
    EXPECT_EQ(PaginasPDF(Carpeta.File("exportado.pdf")), 2);

    Formato.Descripcion.clear();
    auto SinDescripcion = Crear();
    SinDescripcion->Trabajo.Composicion.FormatoActual.Descripcion.clear();
    EXPECT_EQ(SinDescripcion->NombreArchivoPropuesto(), "Impreso");
}

TEST_F(Genelimp, WithoutPreviewTheFormatsPrinterIsUsedAndPdfGoesToItsFile)
{
    VisualizacionPreviaImpreso = false;
    Formato.ImpresoraPorDefecto = "Impresora de pruebas";
    auto F = Crear();
    bool Preguntado = false;
    F->PedirImpresora = [&](QString &) { return Preguntado = true; };
    F->ImprimirDocumento();
    EXPECT_FALSE(Preguntado);
    ASSERT_EQ(Impresoras.Jobs.size(), 1);
    EXPECT_EQ(Impresoras.Jobs[0].Printer, "Impresora de pruebas");

    // "Ninguna" always asks.
    Formato.ImpresoraPorDefecto = "Ninguna";
    auto Otra = Crear();
    Otra->PedirImpresora = [&](QString &) { return Preguntado = false; };
    Preguntado = true;
    Otra->ImprimirDocumento();
    EXPECT_FALSE(Preguntado);
    EXPECT_EQ(Impresoras.Jobs.size(), 1);

    auto Pdf = Crear();
    Pdf->ImpresoraIncondicional = "PDF:" + Carpeta.File("directo.pdf");
    Pdf->ImprimirDocumento();
    EXPECT_EQ(PaginasPDF(Carpeta.File("directo.pdf")), 2);
}

TEST_F(Genelimp, AnAsciiFormatIsNeverPreviewedButSent)
{
    Formato.Modo = "ASCII";
    auto F = Crear();
    F->Trabajo.Composicion.Cabecera.AgregarColumna("StreamASCII", TFieldType::ftMemo);
    F->Trabajo.Composicion.Cabecera.Filas[0][1] = "uno\r\n";
    F->Trabajo.Composicion.Cabecera.Filas[1][1] = "dos\f";
    TModalScript Guion;
    F->ImprimirDocumento();
    EXPECT_TRUE(Guion.Shown().empty());
    ASSERT_EQ(Impresoras.Jobs.size(), 1);
    EXPECT_EQ(Impresoras.Jobs[0].Data, QByteArray("uno\r\ndos\f"));
}

} // namespace
} // namespace qvn
