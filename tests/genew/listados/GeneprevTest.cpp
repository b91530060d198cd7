/*
 * Drives a print preview window over a generated report by calling its handlers directly and
 * watching what reaches the preview, the disk, the message service and the print system. SetUp
 * builds the dataset and report, Abrir connects them to a window, and Generar makes the pages that
 * navigation, export and printing then work on. File and printer dialogs are replaced by callbacks
 * on the form, and questions are answered from servicio.Respuestas, which has to be filled before
 * the click that asks. The print system and ListadoCancelado are global, so TearDown restores
 * them.
 */
#include <genew/db/QVNTable.h>
#include <genew/dialogs/Geneprog.h>
#include <genew/listados/Geneprev.h>
#include <support/datos/ConServicioMensajes.h>

#include <platform/data/ClientDataSet.h>
#include <platform/data/Field.h>
#include <platform/report/QRBuilder.h>

#include <support/TempFolder.h>

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace qvn {
namespace {

// A report of 150 rows (three pages) and a preview window over it.
class Geneprev : public test::ConServicioMensajes
{
protected:
    void SetUp() override
    {
        test::ConServicioMensajes::SetUp();
        // Jobs sent to print are collected in Impresoras, where a test can count their pages.
        SetPrintSystem(&Impresoras);
        Datos = new TClientDataSet(&Duenno);
        Datos->AddFieldDef(QStringLiteral("Nombre"), TFieldType::ftString, 20);
        Datos->CreateDataSet();
        for (int i = 0; i < 150; ++i) {
            Datos->Append();
            Datos->Fields(0)->SetAsString(QStringLiteral("Fila %1").arg(i));
            Datos->Post();
        }
        Datos->First();
        Report = new TQuickRep(&Duenno);
        Report->SetDataSet(Datos);
        // The slash and the dot are there for the export tests, which expect them replaced in the
        // proposed file name.
        Report->SetReportTitle(QStringLiteral("Ventas 01/02.2024"));
        TQRBuilder B(*Report);
        Detalle = B.Band(TQRBandType::rbDetail, QStringLiteral("Detalle"), 20);
        B.Field(Detalle, QStringLiteral("QRNombre"), {0, 0, 200, 17}, QStringLiteral("Nombre"));
        auto *Pie = B.Band(TQRBandType::rbPageFooter, QStringLiteral("PageFooter"), 30);
        B.SysData(Pie, QStringLiteral("QRPagina"), {0, 5, 200, 17}, TQRSysDataType::qrsPageNumber,
                  QStringLiteral("Página "));
    }
    void TearDown() override
    {
        // The window holds plain pointers to Report, so it goes before Duenno frees the report.
        // The print system is reset while Impresoras still exists, and the cancel flag is cleared
        // so that a cancelled listing does not affect the next test.
        delete Form;
        SetPrintSystem(nullptr);
        ListadoCancelado = false;
        test::ConServicioMensajes::TearDown();
    }
    // Leaves the report ungenerated, so that a test can still set the zoom, the band callbacks or
    // the dialog options before calling Generar.
    TfGENEPREV &Abrir()
    {
        Form = TForm::Create<TfGENEPREV>(nullptr);
        Form->QuickReport = Report;
        Form->QRPreview1->SetQRPrinter(Report);
        Form->Show();
        return *Form;
    }
    int PaginasPdf(const QByteArray &Pdf)
    {
        // The PDF goes through a file because qpdf reads one; a later call replaces it. If qpdf
        // cannot run, its output is empty and the result is 0, which fails the comparison.
        const QString Archivo = Carpeta.Write(QStringLiteral("trabajo.pdf"), Pdf);
        QProcess P;
        P.start(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), Archivo});
        P.waitForFinished();
        return P.readAllStandardOutput().trimmed().toInt();
    }

    TRecordingPrintSystem Impresoras;
    test::TempFolder Carpeta;
    // Owns the dataset and the report, which are therefore not deleted in TearDown.
    TComponent Duenno;
    TClientDataSet *Datos = nullptr;
    TQuickRep *Report = nullptr;
    TQRBand *Detalle = nullptr;
    TfGENEPREV *Form = nullptr;
};

TEST_F(Geneprev, PagesArriveWhileGeneratingAndTheZoomFollowsTheParameter)
{
    TfGENEPREV &F = Abrir();
    F.FmtVisualizacionPrevia = QStringLiteral("xyz");
    std::vector<std::pair<int, bool>> Vistos;
    // The callback runs inside Generar as rows are printed, and notes a new entry when
    // UltimaPagina has changed since the last one. With three pages the entries are for 0, 1 and 2
    // pages arrived, and the flag tells whether the preview was already showing something.
    Detalle->SetBeforePrint([&](TQRCustomBand *, bool &) {
        if (Vistos.empty() || Vistos.back().first != F.UltimaPagina)
            Vistos.emplace_back(F.UltimaPagina, !F.QRPreview1->Shown().isNull());
    });
    F.Generar();
    ASSERT_EQ(Report->PageCount(), 3);
    EXPECT_EQ(F.UltimaPagina, 3);
    // Rows were still being generated after pages 1 and 2 arrived, page 1 shown.
    ASSERT_GE(Vistos.size(), 3u);
    EXPECT_EQ(Vistos[1], std::make_pair(1, true));
    EXPECT_EQ(Vistos[2].first, 2);
    // A format that is not a number, such as xyz, opens at 100.
    EXPECT_EQ(F.SpinEditZoom->Value(), 100);
    EXPECT_EQ(F.QRPreview1->Zoom(), 100);

    // Page numbers beyond the last fall back to it; the wheel turns pages and zooms with Ctrl.
    F.SpinEditPagina->SetValue(7);
    EXPECT_EQ(F.QRPreview1->PageNumber(), 3);
    // The first argument is the direction: false goes back a page, from 3 to 2, and true with Ctrl
    // zooms in by 10.
    F.QRPreview1MouseWheel(false, Qt::NoModifier);
    EXPECT_EQ(F.QRPreview1->PageNumber(), 2);
    F.QRPreview1MouseWheel(true, Qt::ControlModifier);
    EXPECT_EQ(F.QRPreview1->Zoom(), 110);
}

TEST_F(Geneprev, ConfiguredZoomOpensAtIt)
{
    TfGENEPREV &F = Abrir();
    F.FmtVisualizacionPrevia = QStringLiteral("150");
    F.Generar();
    EXPECT_EQ(F.SpinEditZoom->Value(), 150);
}

TEST_F(Geneprev, EscCancelsOnlyTemporaryTablesAndListingsNotTableBacked)
{
    TQVNTable Ordinaria;
    Ordinaria.SetTableName(QStringLiteral("CLIENTE"));
    TQVNTable Temporal;
    Temporal.SetTableName(QStringLiteral("TEMP_LISTADO_1"));
    TfGENEPREV &F = Abrir();

    // For an ordinary table Esc neither asks nor cancels.
    Report->SetDataSet(&Ordinaria);
    F.CancelarelListado1Click(nullptr);
    EXPECT_TRUE(servicio.Lineas().isEmpty());
    EXPECT_FALSE(ListadoCancelado);

    Report->SetDataSet(&Temporal);
    // The question is whether to go on with the listing, so it is NO that cancels it.
    servicio.Respuestas = {QStringLiteral("NO")};
    F.CancelarelListado1Click(nullptr);
    EXPECT_EQ(servicio.Lineas(), QStringList{QStringLiteral(
                                     "C:El listado será cancelado a continuación. ¿Desea continuar con el listado?")});
    EXPECT_TRUE(ListadoCancelado);

    // The flag is checked even for a temporary table, and gives a notice instead of the question.
    F.ListadoNoCancelable = true;
    F.CancelarelListado1Click(nullptr);
    EXPECT_EQ(servicio.Lineas().last(), QStringLiteral("A:¡No es posible cancelar el listado en este momento!"));
}

TEST_F(Geneprev, CancellingStopsTheGenerationAndClosingWaitsForIt)
{
    TfGENEPREV &F = Abrir();
    servicio.Respuestas = {QStringLiteral("NO")};
    bool Refused = false;
    // Both calls are made from within generation, since that is when closing is refused and
    // cancelling has something to stop. Refused keeps them to the first row, so the messages are
    // not repeated.
    Detalle->SetBeforePrint([&](TQRCustomBand *, bool &) {
        if (!Refused) { // the first row: nothing generated yet, so it can be cancelled
            Refused = true;
            F.Close(); // refused while generating
            F.CancelarelListado1Click(nullptr);
        }
    });
    F.Generar();
    EXPECT_TRUE(Refused);
    EXPECT_TRUE(servicio.Lineas().contains(
        QStringLiteral("A:¡Debe esperar a que finalice el informe para cerrar la previsualización!")));
    // From here the checks read Report and servicio, not F, because the window has gone by the
    // time generation ends.
    EXPECT_TRUE(Report->Cancelled());
    EXPECT_EQ(Report->PageCount(), 0);
    // Without this TearDown would delete the window a second time.
    Form = nullptr; // closed and freed
}

TEST_F(Geneprev, TextExportAlwaysAppendsTheExtension)
{
    TfGENEPREV &F = Abrir();
    F.Generar();
    // Entrada is the file type chosen in the dialog, handed back by reference: 1 gives TXT, 2 CSV
    // and 4 a workbook. The extension is added even to a name that already ends in it, hence
    // INFORME.TXT.TXT.
    F.PedirArchivo = [&](const QString &Propuesto, const QString &, int &Entrada) {
        EXPECT_EQ(Propuesto, QStringLiteral("INFORME"));
        Entrada = 1;
        return Carpeta.File(QStringLiteral("INFORME.TXT"));
    };
    F.pbExportarClick(nullptr);
    EXPECT_TRUE(QFile::exists(Carpeta.File(QStringLiteral("INFORME.TXT.TXT"))));

    F.PedirArchivo = [&](const QString &, const QString &, int &Entrada) {
        Entrada = 2;
        return Carpeta.File(QStringLiteral("datos"));
    };
    F.pbExportarClick(nullptr);
    // The file starts straight with the first row, with no line of field names above it.
    EXPECT_TRUE(Carpeta.Read(QStringLiteral("datos.CSV")).startsWith("Fila 0\r\n"));

    // The spreadsheet entry writes a workbook of today's format, under the name that says so.
    F.PedirArchivo = [&](const QString &, const QString &, int &Entrada) {
        Entrada = 4;
        return Carpeta.File(QStringLiteral("libro"));
    };
    F.pbExportarClick(nullptr);
    EXPECT_FALSE(QFile::exists(Carpeta.File(QStringLiteral("libro.XLS"))));
    // An xlsx file is a ZIP archive, and those begin with PK.
    EXPECT_TRUE(Carpeta.Read(QStringLiteral("libro.xlsx")).startsWith("PK"));
}

TEST_F(Geneprev, ExportsProposeTheTitleCleanedForAFileName)
{
    TfGENEPREV &F = Abrir();
    F.Generar();
    // The slash becomes a hyphen and the dot a space, so the title cannot be taken for a folder or
    // an extension.
    EXPECT_EQ(F.NombreArchivoExportacion(), QStringLiteral("Ventas 01-02 2024"));
    QString Propuesto;
    F.PedirArchivo = [&](const QString &P, const QString &, int &) {
        Propuesto = P;
        return Carpeta.File(QStringLiteral("ventas"));
    };
    F.pbPDF_ExportarClick(nullptr);
    EXPECT_EQ(Propuesto, QStringLiteral("Ventas 01-02 2024"));
    EXPECT_TRUE(QFile::exists(Carpeta.File(QStringLiteral("ventas.pdf"))));
    // A name typed with its extension keeps it, once.
    F.PedirArchivo = [&](const QString &, const QString &, int &) {
        // The check for an existing extension ignores case, unlike the text export, which appends
        // regardless.
        return Carpeta.File(QStringLiteral("monedas.PDF"));
    };
    F.pbPDF_ExportarClick(nullptr);
    EXPECT_TRUE(QFile::exists(Carpeta.File(QStringLiteral("monedas.PDF"))));
    EXPECT_FALSE(QFile::exists(Carpeta.File(QStringLiteral("monedas.PDF.pdf"))));

    QString Excel;
    F.ExportarRegistrosAExcel = [&](const QString &Nombre, TDataSet *Cabecera, TDataSet *) {
        Excel = Nombre;
        // With no export tables given, the records exported are those of the report's own dataset.
        EXPECT_EQ(Cabecera, Datos);
    };
    servicio.Respuestas = {QStringLiteral("SI")};
    F.pbExcel_ExportarClick(nullptr);
    EXPECT_EQ(Excel, QStringLiteral("Ventas 01-02 2024"));
}

TEST_F(Geneprev, TheSpreadsheetExportTakesTheListingsExportTablesWhileOpen)
{
    TfGENEPREV &F = Abrir();
    F.Generar();
    auto Tabla = [&] {
        auto *T = new TClientDataSet(&Duenno);
        T->AddFieldDef(QStringLiteral("Numero"), TFieldType::ftInteger);
        return T;
    };
    TClientDataSet *Cabecera = Tabla();
    TClientDataSet *Lineas = Tabla();
    // The callback returns both tables whether open or not; the form has to choose by their state.
    F.TablasExportacion = [&] { return std::pair<TDataSet *, TDataSet *>{Cabecera, Lineas}; };
    std::pair<TDataSet *, TDataSet *> Exportado;
    F.ExportarRegistrosAExcel = [&](const QString &, TDataSet *C, TDataSet *L) { Exportado = {C, L}; };
    // Closed export tables: the report's data; the header alone when only it is open; both with the lines.
    const struct
    {
        bool CabeceraAbierta, LineasAbiertas;
        std::pair<TDataSet *, TDataSet *> Esperado;
    } Casos[] = {
        {false, false, {Datos, nullptr}}, {true, false, {Cabecera, nullptr}}, {true, true, {Cabecera, Lineas}}};
    // Tables opened for one case stay open for the next, so the cases must go from fewer open to
    // more. The Active checks avoid creating a table twice, and the answer is set again because
    // each export asks.
    for (const auto &Caso : Casos) {
        if (Caso.CabeceraAbierta && !Cabecera->Active())
            Cabecera->CreateDataSet();
        if (Caso.LineasAbiertas && !Lineas->Active())
            Lineas->CreateDataSet();
        servicio.Respuestas = {QStringLiteral("SI")};
        F.pbExcel_ExportarClick(nullptr);
        EXPECT_EQ(Exportado, Caso.Esperado) << Caso.CabeceraAbierta << Caso.LineasAbiertas;
    }
}

TEST_F(Geneprev, TheCurrentPageButtonPrintsOnePageWithoutTheDialog)
{
    TfGENEPREV &F = Abrir();
    F.SolicitarDialogoImpresora = QStringLiteral("NO");
    F.Generar();
    F.SpinEditPagina->SetValue(2);
    // Both buttons share this handler, which tells them apart by the sender: this one prints the
    // page shown, 2, and pbImprimir the whole report.
    F.pbImprimirClick(F.pbImprimir2_Pagina);
    ASSERT_EQ(Impresoras.Jobs.size(), 1);
    EXPECT_EQ(PaginasPdf(Impresoras.Jobs[0].Data), 1);
    EXPECT_EQ(F.SituacionImpresion, QStringLiteral("Finalizada"));

    F.pbImprimirClick(F.pbImprimir);
    ASSERT_EQ(Impresoras.Jobs.size(), 2);
    EXPECT_EQ(PaginasPdf(Impresoras.Jobs[1].Data), 3);

    // With the dialog the chosen range is generated again and printed.
    F.SolicitarDialogoImpresora = QStringLiteral("SI");
    // Stands for the printer dialog; returning true accepts it. Pages 2 to 3 make a job of two
    // pages, the third in the list because Jobs keeps the earlier ones.
    F.PedirImpresora = [](TQRPrinterSettings &Ajustes) {
        Ajustes.FirstPage = 2;
        Ajustes.LastPage = 3;
        return true;
    };
    F.pbImprimirClick(F.pbImprimir);
    ASSERT_EQ(Impresoras.Jobs.size(), 3);
    EXPECT_EQ(PaginasPdf(Impresoras.Jobs[2].Data), 2);
}

} // namespace
} // namespace qvn
