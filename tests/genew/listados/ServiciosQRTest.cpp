// Printing a report through the print dialog and exporting it to PDF with
// the progress window.
#include <support/TempFolder.h>
#include <support/datos/ModuloFixture.h>

#include <genew/listados/DialogoImpresora.h>
#include <genew/listados/ServiciosQR.h>
#include <platform/data/ClientDataSet.h>
#include <platform/data/Field.h>
#include <platform/report/PrintSystem.h>
#include <platform/report/QRBuilder.h>
#include <platform/ui/ModalScript.h>

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace qvn {
namespace {

// A report of 150 rows (three pages) and two printers, the second the default.
class ServiciosQR : public test::ModuloFixture
{
protected:
    void SetUp() override
    {
        // The base fixture must be ready before anything here is built, and TearDown undoes the
        // steps in the opposite order.
        test::ModuloFixture::SetUp();
        Impresoras.PrinterList = {{QStringLiteral("Almacén"), false}, {QStringLiteral("Oficina"), true}};
        // Registers the address of a fixture member, so the registration must not outlive the
        // fixture; TearDown takes it back.
        SetPrintSystem(&Impresoras);
        // The dataset and the report are created with Duenno as owner, so the fixture keeps plain
        // pointers and deletes neither itself.
        Datos = new TClientDataSet(&Duenno);
        Datos->AddFieldDef(QStringLiteral("Nombre"), TFieldType::ftString, 20);
        Datos->CreateDataSet();
        for (int i = 0; i < 150; ++i) {
            Datos->Append();
            Datos->Fields(0)->SetAsString(QStringLiteral("Fila %1").arg(i));
            Datos->Post();
        }
        Report = new TQuickRep(&Duenno);
        Report->SetDataSet(Datos);
        TQRBuilder B(*Report);
        B.Field(B.Band(TQRBandType::rbDetail, QStringLiteral("Detalle"), 20), QStringLiteral("QRNombre"),
                {0, 0, 200, 17}, QStringLiteral("Nombre"));
    }
    void TearDown() override
    {
        // Unregistered first, while Impresoras still exists; otherwise the global print system
        // would point to a destroyed member in the next test.
        SetPrintSystem(nullptr);
        test::ModuloFixture::TearDown();
    }
    // Counts the pages of a recorded job by writing its bytes to a file and asking qpdf. If qpdf
    // cannot run or rejects the data, the output is empty and the result is 0, so a comparison
    // with a real page count fails instead of passing by accident.
    int Paginas(const QByteArray &Pdf)
    {
        const QString Archivo = Carpeta.Write(QStringLiteral("trabajo.pdf"), Pdf);
        QProcess P;
        P.start(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), Archivo});
        P.waitForFinished();
        return P.readAllStandardOutput().trimmed().toInt();
    }
    // The cast to a reference throws when the form shown is not the print dialog, so a wrong
    // window cannot go unnoticed.
    static TfGENEDIMP &Dialogo(TForm &Form) { return dynamic_cast<TfGENEDIMP &>(Form); }

    TRecordingPrintSystem Impresoras;
    test::TempFolder Carpeta;
    TComponent Duenno;
    TClientDataSet *Datos = nullptr;
    TQuickRep *Report = nullptr;
};

TEST_F(ServiciosQR, ThePrintDialogChoosesPrinterCopiesPagesAndOrientation)
{
    TModalScript guion;
    // The answer is queued before ImprimirQR is called, because that call blocks in the modal
    // dialog and the script has to run inside it.
    guion.Answer([](TForm &Form) {
        TfGENEDIMP &d = Dialogo(Form);
        EXPECT_EQ(d.Caption(), QStringLiteral("Imprimir"));
        EXPECT_EQ(d.EditImpresora->Text(), QStringLiteral("Oficina")) << "the default printer proposed";
        EXPECT_TRUE(d.rbTodas->Checked());
        EXPECT_TRUE(d.rgOrientacion->isEnabled());
        d.EditImpresora->SetItemIndex(0);
        d.EditCopias->SetValue(2);
        // The test fills in the limits without touching the radio buttons, although rbTodas was
        // checked a moment ago. The two-page job below shows that the limits alone restrict the
        // range.
        d.EditDesde->SetValue(2);
        d.EditHasta->SetValue(3);
        d.rgOrientacion->SetItemIndex(1);
        d.pbAceptar->Click();
    });
    EXPECT_TRUE(ImprimirQR(*Report));
    // An assertion and not an expectation, since the next lines read Jobs[0].
    ASSERT_EQ(Impresoras.Jobs.size(), 1);
    const auto &trabajo = Impresoras.Jobs[0];
    EXPECT_EQ(trabajo.Printer, QStringLiteral("Almacén"));
    EXPECT_EQ(trabajo.Copies, 2);
    EXPECT_EQ(trabajo.Setup.Orientation, TPrinterOrientation::poLandscape);
    // The report has three pages and the range 2 to 3 includes both ends, so 3 - 2 + 1 = 2 pages
    // arrive.
    EXPECT_EQ(Paginas(trabajo.Data), 2) << "pages 2 to 3 only";

    // A reversed range is refused in the dialog; cancelling prints nothing.
    guion.Answer([this](TForm &Form) {
        TfGENEDIMP &d = Dialogo(Form);
        d.EditDesde->SetValue(3);
        d.EditHasta->SetValue(2);
        d.pbAceptar->Click();
        EXPECT_EQ(mensajes.Lineas().value(0), QStringLiteral("A:¡La página inicial no puede ser mayor que la final!"));
        // mrNone means that accepting did not end the dialog, so it has to be cancelled
        // explicitly.
        EXPECT_EQ(d.ModalResult(), mrNone);
        d.pbCancelar->Click();
    });
    EXPECT_FALSE(ImprimirQR(*Report));
    // The one job is still that of the first part; the cancelled call added none.
    EXPECT_EQ(Impresoras.Jobs.size(), 1);
}

TEST_F(ServiciosQR, WithoutPrintersTheDialogSaysSoAndNothingPrints)
{
    Impresoras.PrinterList.clear();
    TModalScript guion;
    TQRPrinterSettings ajustes;
    // No answer is queued in the script: the call has to return false by itself, with the warning
    // as its only sign.
    EXPECT_FALSE(MostrarDialogoImpresora(ajustes, nullptr));
    EXPECT_TRUE(guion.Shown().empty());
    EXPECT_EQ(mensajes.Lineas(), QStringList{QStringLiteral("A:No hay ninguna impresora instalada")});
}

TEST_F(ServiciosQR, ThePdfExportShowsItsProgressWindowUntilTheFileIsWritten)
{
    Modulo();
    QStringList progreso;
    // Each call is recorded together with whether the PDF exists at that moment, which is what
    // ties the progress window to the writing of the file.
    TModuloDatos::Ganchos().MensajeProgreso = [&](const QString &Funcion, const QString &Titulo, const QString &Mensaje,
                                                  const QString &) {
        progreso << Funcion + u'|' + Titulo + u'|' + Mensaje + u'|' +
                        (QFile::exists(Carpeta.File(QStringLiteral("sub/informe.pdf"))) ? QStringLiteral("escrito")
                                                                                        : QStringLiteral("no"));
    };
    EXPECT_TRUE(ExportarQR(*Report, Carpeta.File(QStringLiteral("sub/informe.pdf"))));
    // The hook is global and its lambda holds references to locals of this test, so it is cleared
    // before they go out of scope.
    TModuloDatos::Ganchos().MensajeProgreso = nullptr;
    // ON comes while the file is missing and OFF once it exists, so the window covers the whole
    // export. The closing call repeats the title but carries an empty message.
    EXPECT_EQ(progreso, (QStringList{QStringLiteral("ON|Exportación de Informe|Generando PDF...|no"),
                                     QStringLiteral("OFF|Exportación de Informe||escrito")}));
}

} // namespace
} // namespace qvn
