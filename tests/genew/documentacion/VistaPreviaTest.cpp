// The preview of linked documents (pictures, PDF with its page box and
// printing), and opening documents with the desktop's program.
#include "DocumentacionFixture.h"

#include <platform/ui/ModalScript.h>
#include <platform/report/PrintSystem.h>
#include <platform/ui/Spin.h>
#include <platform/ui/StdCtrls.h>
#include <support/AbridorGrabador.h>

#include <QBuffer>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QScrollArea>
#include <QUrl>

using namespace qvn;
using namespace qvn::test;

namespace {

// Adds a recording print system to the documentation fixture. It is installed once the base is set
// up and removed before the base is torn down, so the global pointer is cleared while the member
// still exists.
class VistaPrevia : public DocumentacionFixture
{
protected:
    void SetUp() override
    {
        DocumentacionFixture::SetUp();
        SetPrintSystem(&impresora);
    }
    void TearDown() override
    {
        SetPrintSystem(nullptr);
        DocumentacionFixture::TearDown();
    }
    // Counts the pages of a PDF held in memory. The document reads from the buffer, so the buffer
    // is declared first and is thus destroyed last.
    static int Paginas(const QByteArray &pdf)
    {
        QBuffer buffer;
        buffer.setData(pdf);
        buffer.open(QIODevice::ReadOnly);
        QPdfDocument documento;
        documento.load(&buffer);
        return documento.pageCount();
    }
    TRecordingPrintSystem impresora;
};

TEST_F(VistaPrevia, APictureShowsWithTheStretchToggle)
{
    Vinculado(QStringLiteral("12"), QStringLiteral("Foto"), PNG(QStringLiteral("foto.png")));
    TfGENEDOCE &f = Form();
    f.show();
    ASSERT_NE(f.DocumentoSeleccionado(), nullptr) << "a first picture is previewed";
    // isVisibleTo asks whether the control would show if the form did, so the answer does not
    // depend on the window being on screen.
    EXPECT_TRUE(f.ScrollBoxImagen->isVisibleTo(&f));
    EXPECT_TRUE(f.pbMaximizar_Stretch->isVisibleTo(&f));
    EXPECT_FALSE(f.ToolbarPDF->isVisibleTo(&f));
    EXPECT_EQ(f.Imagen->Picture().size(), QSize(40, 30));
    // The handler is called by hand and takes its mode from the button's state, so the state has
    // to be set first.
    f.pbMaximizar_Stretch->SetDown(true);
    f.pbMaximizar_StretchClick(nullptr);
    EXPECT_TRUE(f.Imagen->hasScaledContents());
    f.pbMaximizar_Stretch->SetDown(false);
    f.pbMaximizar_StretchClick(nullptr);
    EXPECT_FALSE(f.Imagen->hasScaledContents());
}

TEST_F(VistaPrevia, APdfShowsItsPagesWithinTheBoxAndPrints)
{
    Vinculado(QStringLiteral("12"), QStringLiteral("Plano"), PDF(QStringLiteral("plano.pdf"), 3));
    TfGENEDOCE &f = Form();
    f.show();
    EXPECT_EQ(f.DocumentoSeleccionado(), nullptr);
    // A first PDF is not selected on loading, so the viewer is checked after this explicit
    // selection.
    Seleccionar(f.ListView1, QStringLiteral("Plano"));
    ASSERT_NE(f.FCtrl, nullptr);
    EXPECT_TRUE(f.ToolbarPDF->isVisibleTo(&f));
    EXPECT_FALSE(f.ScrollBoxImagen->isVisibleTo(&f));
    EXPECT_EQ(f.ContadorPaginas, 3);
    EXPECT_EQ(f.LabelContadorPagina->Caption(), QStringLiteral("/3"));
    EXPECT_EQ(f.SpinEditPagina->Value(), 1);

    // Values outside the three pages are brought to the nearest end: 0 and -4 show page 1, and 9
    // shows page 3. The box itself must be corrected too. The viewer counts from zero, hence the
    // added one.
    struct Caso
    {
        int Tecleado, Mostrada;
    } casos[] = {{2, 2}, {0, 1}, {9, 3}, {-4, 1}, {3, 3}};
    for (const Caso &caso : casos) {
        f.SpinEditPagina->SetValue(caso.Tecleado);
        EXPECT_EQ(f.FCtrl->pageNavigator()->currentPage() + 1, caso.Mostrada) << caso.Tecleado;
        EXPECT_EQ(f.SpinEditPagina->Value(), caso.Mostrada);
    }
    // The last case left page 3. One step back gives 2, and of the two steps forward the second
    // has nowhere to go and stays on 3.
    f.pbAnterior_PaginaClick(nullptr);
    EXPECT_EQ(f.SpinEditPagina->Value(), 2);
    f.pbSiguiente_PaginaClick(nullptr);
    f.pbSiguiente_PaginaClick(nullptr);
    EXPECT_EQ(f.SpinEditPagina->Value(), 3);

    // The box holds a percentage, so 150 is a factor of 1.5. A value of 5 is raised to 10, the
    // lowest zoom.
    f.SpinEditZoom->SetValue(150);
    EXPECT_EQ(f.FCtrl->zoomMode(), QPdfView::ZoomMode::Custom);
    EXPECT_DOUBLE_EQ(f.FCtrl->zoomFactor(), 1.5);
    f.SpinEditZoom->SetValue(5);
    EXPECT_EQ(f.SpinEditZoom->Value(), 10);
    f.pbAjustar_ZoomToFitClick(nullptr);
    EXPECT_EQ(f.FCtrl->zoomMode(), QPdfView::ZoomMode::FitInView);

    // Each printing asks in the print dialog first.
    TModalScript guion;
    // Both dialogs are modal, so their answers are queued before the clicks: one for the whole
    // document and one for the page.
    guion.Answer(TModalScript::Press(QStringLiteral("pbAceptar")))
        .Answer(TModalScript::Press(QStringLiteral("pbAceptar")));
    f.pbImprimir_DocumentoClick(nullptr);
    ASSERT_EQ(impresora.Jobs.size(), 1);
    EXPECT_EQ(impresora.Jobs[0].Printer, QStringLiteral("Impresora de pruebas"));
    EXPECT_EQ(Paginas(impresora.Jobs[0].Data), 3);
    // Printing the page sends just the one shown, so the job has 1 page where the first had 3.
    f.pbImprimir2_PaginaClick(nullptr);
    ASSERT_EQ(impresora.Jobs.size(), 2);
    EXPECT_EQ(Paginas(impresora.Jobs[1].Data), 1);
    EXPECT_EQ(guion.Shown().size(), 2u);
}

TEST_F(VistaPrevia, ARefreshAtActivationKeepsThePageAndThePreview)
{
    Vinculado(QStringLiteral("12"), QStringLiteral("Plano"), PDF(QStringLiteral("plano.pdf"), 3));
    Adjunto(QStringLiteral("12"), QStringLiteral("Pdf0001"), QStringLiteral("Uno"), QStringLiteral("PDF"));
    TfGENEDOCE &f = Form();
    f.show();
    Seleccionar(f.ListView1, QStringLiteral("Plano"));
    // Page 3 is page 2 for the viewer, which is the number expected after the refresh.
    f.SpinEditPagina->SetValue(3);
    // This row is written while the form is already loaded; the activation has to pick it up
    // without moving the selection off Plano.
    Vinculado(QStringLiteral("12"), QStringLiteral("Nuevo"), QString());
    f.FormActivate(nullptr);
    EXPECT_EQ(f.ListView1->topLevelItemCount(), 2) << "rows written elsewhere appear";
    ASSERT_NE(f.FCtrl, nullptr);
    EXPECT_EQ(f.FCtrl->pageNavigator()->currentPage(), 2);
    EXPECT_EQ(f.DocumentoSeleccionado()->text(0), QStringLiteral("Plano"));
    f.PageControl1->SetActivePage(f.PaginaDocumentacionAdjunta);
    f.FormActivate(nullptr);
    EXPECT_FALSE(f.EnPaginaVinculados());
    EXPECT_EQ(f.AdjuntoSeleccionado()->text(0), QStringLiteral("Pdf0001"));
}

TEST_F(VistaPrevia, OpeningHandsEachLocationToTheDesktopAsOneArgument)
{
    // The recorder has to be in place before anything is opened, and selecting a row can already
    // open one.
    AbridorGrabador abridor;
    const QString carpeta = documentos.File(QStringLiteral("Planos de obra"));
    QDir().mkpath(carpeta);
    const QString docx = documentos.Write(QStringLiteral("oferta final.docx"), "PK");
    Vinculado(QStringLiteral("12"), QStringLiteral("Oferta"), docx);
    Vinculado(QStringLiteral("12"), QStringLiteral("Planos"), carpeta);
    Vinculado(QStringLiteral("12"), QStringLiteral("Web"), QStringLiteral("www.uribe.es"));
    Adjunto(QStringLiteral("12"), QStringLiteral("Word0001"), QStringLiteral("Contrato"), QStringLiteral("DOCX"),
            "PK contrato");
    TfGENEDOCE &f = Form();
    for (const char *titulo : {"Oferta", "Planos", "Web"}) {
        Seleccionar(f.ListView1, QString::fromLatin1(titulo));
        f.pbEjecutarClick(nullptr);
    }
    f.PageControl1->SetActivePage(f.PaginaDocumentacionAdjunta);
    Seleccionar(f.ListView2, QStringLiteral("Word0001"));
    f.pbEjecutarClick(nullptr);
    // The folder opens twice: selecting it opens it too.
    const QStringList recibidos = abridor.Recibidos(5);
    ASSERT_EQ(recibidos.size(), 5);
    EXPECT_TRUE(recibidos.contains(QUrl::fromLocalFile(docx).toString(QUrl::FullyEncoded)));
    EXPECT_TRUE(recibidos.contains(QUrl::fromLocalFile(carpeta).toString(QUrl::FullyEncoded)));
    EXPECT_TRUE(recibidos.contains(QStringLiteral("http://www.uribe.es")));
    // The attachment goes as a copy (the opener runs detached: any order).
    const QStringList copias = recibidos.filter(QStringLiteral("/Objeto.docx"));
    ASSERT_EQ(copias.size(), 1) << recibidos.join(u' ').toStdString();
    const QString copia = copias.first();
    // The desktop's program reads the copy later: it stays for the run.
    QFile archivo(QUrl(copia).toLocalFile());
    ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
    EXPECT_EQ(archivo.readAll(), QByteArray("PK contrato"));
    EXPECT_TRUE(mensajes.Textos(QStringLiteral("E")).isEmpty());
}

TEST_F(VistaPrevia, SelectingAFolderOpensIt)
{
    AbridorGrabador abridor;
    const QString carpeta = documentos.File(QStringLiteral("Fotos"));
    QDir().mkpath(carpeta);
    Vinculado(QStringLiteral("12"), QStringLiteral("Fotos"), carpeta);
    // Loading the form is enough: the folder is the first document, so it is selected and thereby
    // opened.
    Form();
    EXPECT_EQ(abridor.Recibidos(1), QStringList{QUrl::fromLocalFile(carpeta).toString(QUrl::FullyEncoded)});
}

} // namespace
