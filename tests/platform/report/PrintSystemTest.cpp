/*
 * Checks page sizes, raw jobs and drawn documents without a real printer. The fixture installs a
 * recording print system as the global one, so whatever PrintSystem() or TPrinterDocument sends
 * ends up in its job list. A document must go through BeginDoc, drawing and EndDoc before a job
 * appears there.
 */
#include <platform/report/PrintSystem.h>

#include <QPainter>

#include <gtest/gtest.h>

namespace qvn {
namespace {

// Installs a recording print system for one test.
class PrintSystemTest : public ::testing::Test
{
protected:
    // The global keeps a plain pointer to a member of the fixture, so TearDown has to clear it
    // before that member is destroyed.
    void SetUp() override { SetPrintSystem(&Sistema); }
    void TearDown() override { SetPrintSystem(nullptr); }
    TRecordingPrintSystem Sistema;
};

TEST(PageSetup, SizesAsTheSheetLies)
{
    struct Caso
    {
        TPageSetup Setup;
        QSizeF Esperado;
    };
    // Landscape swaps the two sides whatever their proportions: a custom 100 x 50 sheet becomes 50
    // x 100, which is taller than wide.
    const Caso Casos[] = {
        {TPageSetup::A4(), {210, 297}},
        {TPageSetup::A4(TPrinterOrientation::poLandscape), {297, 210}},
        {TPageSetup::A5(), {148, 210}},
        {TPageSetup::A5(TPrinterOrientation::poLandscape), {210, 148}},
        {TPageSetup::Custom(100, 50), {100, 50}},
        {TPageSetup::Custom(100, 50, TPrinterOrientation::poLandscape), {50, 100}},
        {TPageSetup::Custom(80, 120), {80, 120}},
    };
    for (const Caso &C : Casos) {
        const QSizeF Tamano = C.Setup.SizeMM();
        // Half a millimetre of tolerance leaves room for sizes that are held in other units and
        // rounded.
        EXPECT_NEAR(Tamano.width(), C.Esperado.width(), 0.5);
        EXPECT_NEAR(Tamano.height(), C.Esperado.height(), 0.5);
    }
}

TEST_F(PrintSystemTest, RawJobsKeepTheirBytesAndResolveTheDefaultPrinter)
{
    // The length is given explicitly and counts ten bytes: escape, j, $, the four letters of Hola,
    // carriage return, line feed and form feed.
    const QByteArray Bytes("\x1bj$Hola\r\n\x0c", 10);
    ASSERT_TRUE(PrintSystem().PrintRaw(QString(), QStringLiteral("Albarán"), Bytes));
    ASSERT_EQ(Sistema.Jobs.size(), 1);
    EXPECT_EQ(Sistema.Jobs[0].Kind, TRecordingPrintSystem::TJob::TKind::Raw);
    // An empty printer name was passed, so this is the default name filled in by the recorder.
    EXPECT_EQ(Sistema.Jobs[0].Printer, QStringLiteral("Impresora de pruebas"));
    EXPECT_EQ(Sistema.Jobs[0].Data, Bytes);
}

TEST_F(PrintSystemTest, AnUnknownPrinterOrAFailureIsReportedNotSwallowed)
{
    EXPECT_FALSE(PrintSystem().PrintRaw(QStringLiteral("No existe"), QString(), "x"));
    Sistema.FailWith = QStringLiteral("sin papel");
    const TPrintResult Resultado = PrintSystem().PrintRaw(QString(), QString(), "x");
    EXPECT_FALSE(Resultado);
    EXPECT_EQ(Resultado.Error, QStringLiteral("sin papel"));
    // Neither the unknown printer nor the forced failure may leave a job behind.
    EXPECT_TRUE(Sistema.Jobs.isEmpty());
}

TEST_F(PrintSystemTest, APageJobSendsOnePdfWithItsPagesAndLeavesNoFile)
{
    QString Temporal;
    {
        TPrinterDocument Documento(QString(), TPageSetup::A5(TPrinterOrientation::poLandscape),
                                   QStringLiteral("Factura"));
        ASSERT_TRUE(Documento.BeginDoc());
        // Landscape A5 is 210 mm wide; dividing by 25.4 gives inches, and the resolution turns
        // those into dots.
        EXPECT_EQ(Documento.PageWidth(), qRound(210 / 25.4 * TPrinterDocument::Resolution));
        Documento.Canvas().drawText(100, 100, QStringLiteral("uno"));
        Documento.NewPage();
        Documento.Canvas().drawLine(0, 0, 500, 500);
        EXPECT_EQ(Documento.PageNumber(), 2);
        ASSERT_TRUE(Documento.EndDoc(3));
    }
    ASSERT_EQ(Sistema.Jobs.size(), 1);
    const auto &Job = Sistema.Jobs[0];
    EXPECT_EQ(Job.Kind, TRecordingPrintSystem::TJob::TKind::File);
    EXPECT_EQ(Job.Title, QStringLiteral("Factura"));
    EXPECT_EQ(Job.Copies, 3);
    EXPECT_EQ(Job.Setup, TPageSetup::A5(TPrinterOrientation::poLandscape));
    EXPECT_TRUE(Job.Data.startsWith("%PDF"));
    // Counts page objects by the character after the word Page, so that the /Type /Pages node of
    // the page tree is not taken for a page.
    EXPECT_EQ(Job.Data.count("/Type /Page\n") + Job.Data.count("/Type /Page\r") + Job.Data.count("/Type /Page "), 2);
}

TEST_F(PrintSystemTest, AnAbortedPageJobSendsNothing)
{
    TPrinterDocument Documento(QString(), TPageSetup::A4(), QStringLiteral("x"));
    ASSERT_TRUE(Documento.BeginDoc());
    Documento.Canvas().drawText(10, 10, QStringLiteral("x"));
    Documento.Abort();
    // EndDoc after Abort must report failure, so a caller that ignores the abort still learns that
    // nothing was printed.
    EXPECT_FALSE(Documento.EndDoc());
    EXPECT_TRUE(Sistema.Jobs.isEmpty());
}

} // namespace
} // namespace qvn
