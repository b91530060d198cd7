/*
 * Runs listings built in memory through the report engine and checks what lands on the pages, at
 * the printer and in exported files. The fixture fills a data set and lays out bands with
 * TQRBuilder; Prepare turns the rows into pages of items, which Rows flattens into lines that can
 * be compared. Print jobs go to a recording print system, and written files are read back with
 * qpdf, pdftotext, xmllint and Python with openpyxl, which must be installed. The closing test
 * skips pages and feeds rows to expressions directly.
 */
#include <platform/data/ClientDataSet.h>
#include <platform/report/QRBuilder.h>
#include <platform/rtl/Formatting.h>

#include <support/TempFolder.h>

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace qvn;

namespace {

// Customers A, B and C with 30 lines each; amounts i + 0.10; C's last line
// has a description that wraps to several lines.
struct ListadoFixture : ::testing::Test
{
    // Declared first because the data set and the report below receive its address as their owner
    // when they are created.
    TComponent Form;
    TClientDataSet *Lineas = new TClientDataSet(&Form);
    TQuickRep *Report = new TQuickRep(&Form);
    TQRBand *Detalle = nullptr;
    TQRGroup *Grupo = nullptr;
    QString Largo = QStringLiteral("Una descripción muy larga que no cabe en una sola línea del listado y sigue");

    ListadoFixture()
    {
        // The name is part of the layout: the summary expression Sum(Lineas.Importe) finds the
        // data set by it.
        Lineas->SetName(QStringLiteral("Lineas"));
        Lineas->AddFieldDef(QStringLiteral("Cliente"), TFieldType::ftString, 10);
        Lineas->AddFieldDef(QStringLiteral("Descripcion"), TFieldType::ftString, 200);
        Lineas->AddFieldDef(QStringLiteral("Importe"), TFieldType::ftFloat);
        Lineas->CreateDataSet();
        // Rows go in customer by customer. The group breaks when Cliente changes, so mixed rows
        // would give more than three groups.
        for (const QString &Cliente : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")})
            for (int i = 1; i <= 30; ++i) {
                Lineas->Append();
                Lineas->FieldByName(QStringLiteral("Cliente"))->SetAsString(Cliente);
                Lineas->FieldByName(QStringLiteral("Descripcion"))
                    ->SetAsString(Cliente == QStringLiteral("C") && i == 30
                                      ? Largo
                                      : Cliente + QString::number(i).rightJustified(2, QLatin1Char('0')));
                Lineas->FieldByName(QStringLiteral("Importe"))->SetAsFloat(i + 0.10);
                Lineas->Post();
            }
        Lineas->First();

        Report->SetDataSet(Lineas);
        Report->SetReportTitle(QStringLiteral("Listado de prueba"));
        // Margins are in millimetres, band heights in pixels at 96 per inch. The body starts at 10
        // mm = 37.8 px plus the 60 px header, which is 97.8 px.
        Report->Page().LeftMargin = Report->Page().RightMargin = 10;
        Report->Page().TopMargin = Report->Page().BottomMargin = 10;
        TQRBuilder B(*Report);
        auto *Cabecera = B.Band(TQRBandType::rbPageHeader, QStringLiteral("PageHeader"), 60);
        B.SysData(Cabecera, QStringLiteral("QRTitulo"), {0, 12, 700, 20}, TQRSysDataType::qrsReportTitle, {},
                  Qt::AlignHCenter);
        Grupo = B.Group(QStringLiteral("BandaGrupo"), 30, QStringLiteral("Cliente"));
        B.Label(Grupo, QStringLiteral("LBCliente"), {0, 5, 60, 17}, QStringLiteral("Cliente:"));
        B.Field(Grupo, QStringLiteral("QRCliente"), {70, 5, 100, 17}, QStringLiteral("Cliente"));
        Detalle = B.Band(TQRBandType::rbDetail, QStringLiteral("Detalle"), 20);
        auto *Descripcion =
            B.Field(Detalle, QStringLiteral("QRDescripcion"), {0, 0, 250, 17}, QStringLiteral("Descripcion"));
        // Wrapping and stretching work together: the text breaks at the 250 px width, and the
        // field and its band grow to hold the extra lines.
        Descripcion->SetWordWrap(true);
        Descripcion->SetAutoStretch(true);
        B.Field(Detalle, QStringLiteral("QRImporte"), {600, 0, 100, 17}, QStringLiteral("Importe"), Qt::AlignRight,
                QStringLiteral("#,##0.00"));
        auto *Pie = B.GroupFooter(Grupo, QStringLiteral("BandaPieGrupo"), 25);
        B.Label(Pie, QStringLiteral("LBTotal"), {400, 4, 60, 17}, QStringLiteral("Total"));
        // Starts again with each group, giving 468 for one customer, while the expression in the
        // summary band runs over the whole report and gives 3 x 468 = 1404.
        B.Sum(Pie, QStringLiteral("SumaGrupo"), {600, 4, 100, 17}, QStringLiteral("Importe"),
              QStringLiteral("#,##0.00"));
        auto *Totales = B.Band(TQRBandType::rbSummary, QStringLiteral("BandaTotales"), 30);
        B.Label(Totales, QStringLiteral("LBTotalListado"), {400, 8, 100, 17}, QStringLiteral("Total Listado"));
        B.Expr(Totales, QStringLiteral("SumaListado"), {600, 8, 100, 17}, QStringLiteral("Sum(Lineas.Importe)"),
               QStringLiteral("#,##0.00"));
        auto *PiePagina = B.Band(TQRBandType::rbPageFooter, QStringLiteral("PageFooter"), 40);
        B.SysData(PiePagina, QStringLiteral("QRNumeroPagina"), {0, 8, 700, 17}, TQRSysDataType::qrsPageNumber,
                  QStringLiteral("Página "), Qt::AlignHCenter);
    }

    // The texts of each printed band of a page, cells joined by "|".
    static QStringList Rows(const TQRPage &Page)
    {
        QStringList Rows;
        int Last = -1;
        int LastCell = -1;
        // Relies on the items of a band following one another. A new row number opens a new entry;
        // within a row, pieces of the same cell (a wrapped text) are joined by a blank and
        // different cells by a bar, as in Cliente:|A.
        for (const TQRItem &Item : Page.Items) {
            if (Item.Kind != TQRItem::TKind::Text)
                continue;
            if (Item.Row != Last) {
                Rows.append(Item.Text);
                Last = Item.Row;
            } else
                Rows.last() += (Item.Cell == LastCell ? QStringLiteral(" ") : QStringLiteral("|")) + Item.Text;
            LastCell = Item.Cell;
        }
        return Rows;
    }

    // Uses the same mask as the report fields, so the expected texts follow whatever separators
    // FormatFloat applies.
    static QString Importe(double Valor) { return FormatFloat(QStringLiteral("#,##0.00"), Valor); }

    // Waits up to 60 seconds and returns standard output followed by standard error, so an empty
    // result means that the program had nothing to say on either.
    static QString Run(const QString &Program, const QStringList &Arguments, int *ExitCode = nullptr)
    {
        QProcess P;
        P.start(Program, Arguments);
        P.waitForFinished(60000);
        if (ExitCode)
            *ExitCode = P.exitCode();
        return QString::fromUtf8(P.readAllStandardOutput() + P.readAllStandardError());
    }
};

TEST_F(ListadoFixture, GroupsBreakPagesWithoutSplittingBandsAndSumsMatchHandTotals)
{
    ASSERT_TRUE(Report->Prepare());
    // Body from 97.8 to 1044.7 px: A (header, 30 lines, footer) and B's header and
    // 13 lines fill page 1; B's 17 lines, C's header and 27 lines page 2; the rest page 3.
    ASSERT_EQ(Report->PageCount(), 3);
    // Heights behind these breaks: the body has 946.9 px. A takes 30 + 600 + 25 = 655, B's header
    // 30, and the remaining 261.9 hold 13 lines of 20. On page 2, B's rest takes 365 and C's
    // header 30, which leaves 551.9 for 27 lines.
    const QStringList P1 = Rows(*Report->Pages()[0]);
    const QStringList P2 = Rows(*Report->Pages()[1]);
    const QStringList P3 = Rows(*Report->Pages()[2]);
    EXPECT_EQ(P1.first(), QStringLiteral("Listado de prueba"));
    EXPECT_EQ(P1[1], QStringLiteral("Cliente:|A"));
    EXPECT_TRUE(P1[P1.size() - 2].startsWith(QStringLiteral("B13|")));
    EXPECT_EQ(P1.last(), QStringLiteral("Página 1"));
    // Row 0 is the page header, so the page goes straight on with the next line: the group header
    // is not repeated after a page break.
    EXPECT_TRUE(P2[1].startsWith(QStringLiteral("B14|")));
    EXPECT_TRUE(P3[1].startsWith(QStringLiteral("C28|")));

    // Hand totals: 30 lines of i + 0.10 are 465 + 3 = 468 per customer.
    EXPECT_TRUE(P1.contains(QStringLiteral("Total|") + Importe(468)));
    EXPECT_TRUE(P2.contains(QStringLiteral("Total|") + Importe(468)));
    // Counted from the end, the last three rows are the footer of group C, the summary band and
    // the page footer.
    EXPECT_EQ(P3[P3.size() - 3], QStringLiteral("Total|") + Importe(468));
    EXPECT_EQ(P3[P3.size() - 2], QStringLiteral("Total Listado|") + Importe(1404));
    EXPECT_EQ(P3.last(), QStringLiteral("Página 3"));

    // The long description wrapped inside its band, the band grown to hold it.
    const TQRPage &Last = *Report->Pages()[2];
    std::vector<const TQRItem *> Wrapped;
    // Picks the pieces of the long text: the left limit keeps to the description column, since
    // amounts start at 600, and the length check drops short texts that might occur inside it by
    // chance.
    for (const TQRItem &Item : Last.Items)
        if (Item.Kind == TQRItem::TKind::Text && Item.Rect.left() < 300 && Largo.contains(Item.Text) &&
            Item.Text.size() > 3)
            Wrapped.push_back(&Item);
    ASSERT_GE(Wrapped.size(), 2u);
    // Joining the pieces with single blanks must give back the full text, so wrapping may neither
    // lose nor repeat a word.
    EXPECT_EQ(QStringList([&] {
                  QStringList L;
                  for (auto *I : Wrapped)
                      L.append(I->Text);
                  return L;
              }())
                  .join(QLatin1Char(' ')),
              Largo);
    // No band crosses into the page footer: every body item ends above it.
    const double BodyBottom = MMToQRPixels(297 - 10) - 40;
    for (const auto &Page : Report->Pages())
        for (const TQRItem &Item : Page->Items) {
            // The page number is the one text that belongs below the limit, and its prefix tells
            // it apart.
            if (!Item.Text.startsWith(QStringLiteral("Página"))) {
                EXPECT_LE(Item.Rect.bottom(), BodyBottom + 0.01) << Item.Text.toStdString();
            }
        }
}

TEST_F(ListadoFixture, EventsSkipBandsForceNewPagesAndCancelTheReport)
{
    // A skipped detail still counts in the sums; a new page per group.
    Detalle->SetBeforePrint([](TQRCustomBand *, bool &Print) { Print = false; });
    Grupo->SetForceNewPage(true);
    ASSERT_TRUE(Report->Prepare());
    // Without detail lines the three groups would fit on one page, so the count comes from the
    // forced breaks. It is three and not four because the first group does not leave an empty page
    // before it.
    ASSERT_EQ(Report->PageCount(), 3);
    EXPECT_EQ(Rows(*Report->Pages()[1])[1], QStringLiteral("Cliente:|B"));
    EXPECT_TRUE(Rows(*Report->Pages()[2]).contains(QStringLiteral("Total Listado|") + Importe(1404)));

    bool Refused = false;
    // The handler captures the flag by reference, so setting it afterwards changes the next run.
    Report->SetBeforePrint([&](TQuickRep *, bool &Print) { Print = !Refused; });
    Refused = true;
    EXPECT_FALSE(Report->Prepare());
    // The three pages of the earlier run are gone as well: a refused report does not keep old
    // output.
    EXPECT_EQ(Report->PageCount(), 0);
}

TEST_F(ListadoFixture, EmptyDataSetPrintsNothing)
{
    Lineas->EmptyDataSet();
    // No rows counts as a failure to prepare, so not even the page header or the summary is
    // produced.
    EXPECT_FALSE(Report->Prepare());
    EXPECT_EQ(Report->PageCount(), 0);
}

TEST_F(ListadoFixture, CancelCheckStopsGenerationBetweenRows)
{
    QList<int> Arrived;
    Report->SetOnPageAvailable([&](TQuickRep *, int Page) { Arrived.append(Page); });
    // Turns true once the first page has been announced, so the run is stopped with two pages
    // still to come.
    Report->CancelCheck = [&] { return !Arrived.isEmpty(); };
    EXPECT_FALSE(Report->Prepare());
    EXPECT_TRUE(Report->Cancelled());
    EXPECT_EQ(Arrived, QList<int>{1});
    // The page that was already finished is discarded too; a cancelled report does not show a
    // partial listing.
    EXPECT_EQ(Report->PageCount(), 0);
}

TEST_F(ListadoFixture, PrintsAPageRangeToThePrinter)
{
    TRecordingPrintSystem Printer;
    SetPrintSystem(&Printer);
    ASSERT_TRUE(Report->Prepare());
    Report->PrinterSettings().Duplex = true;
    // Both ends of the range are included, so 2 to 3 makes two pages.
    const TPrintResult Result = Report->PrintPages(2, 3);
    // Reset before the result is checked: a failing ASSERT returns at once, and the global would
    // then point to a recorder that has gone out of scope.
    SetPrintSystem(nullptr);
    ASSERT_TRUE(Result.Ok) << Result.Error.toStdString();
    ASSERT_EQ(Printer.Jobs.size(), 1);
    EXPECT_TRUE(Printer.Jobs[0].Setup.Duplex);
    test::TempFolder Folder;
    const QString Pdf = Folder.Write(QStringLiteral("trabajo.pdf"), Printer.Jobs[0].Data);
    EXPECT_EQ(Run(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), Pdf}).trimmed(), QStringLiteral("2"));
    const QString Text = Run(QStringLiteral("pdftotext"), {Pdf, QStringLiteral("-")});
    // Printed pages keep the numbers they have in the full listing; the range is not renumbered
    // from 1.
    EXPECT_FALSE(Text.contains(QStringLiteral("Página 1")));
    EXPECT_TRUE(Text.contains(QStringLiteral("Página 2")));
    EXPECT_TRUE(Text.contains(QStringLiteral("Página 3")));
}

TEST_F(ListadoFixture, ExportsTextCsvHtmlSpreadsheetAndPdf)
{
    test::TempFolder Folder;
    QString Error;
    ASSERT_TRUE(Report->ExportToFile(TQRExportFormat::CSV, Folder.File(QStringLiteral("l.csv")), Error));
    const QString Csv = QString::fromUtf8(Folder.Read(QStringLiteral("l.csv")));
    // Cells are separated by semicolons, which leaves the comma free for use inside amounts, and
    // rows end in CR LF.
    EXPECT_TRUE(Csv.contains(QStringLiteral("Total;") + Importe(468) + QStringLiteral("\r\n")));
    EXPECT_TRUE(Csv.contains(QStringLiteral("Cliente:;A\r\n")));

    ASSERT_TRUE(Report->ExportToFile(TQRExportFormat::Text, Folder.File(QStringLiteral("l.txt")), Error));
    EXPECT_TRUE(QString::fromUtf8(Folder.Read(QStringLiteral("l.txt"))).contains(QStringLiteral("Total Listado")));

    ASSERT_TRUE(Report->ExportToFile(TQRExportFormat::HTML, Folder.File(QStringLiteral("l.htm")), Error));
    int Exit = -1;
    // With --noout xmllint prints just its complaints, so the output has to be empty as well as
    // the exit code zero.
    EXPECT_EQ(Run(QStringLiteral("xmllint"),
                  {QStringLiteral("--html"), QStringLiteral("--noout"), Folder.File(QStringLiteral("l.htm"))}, &Exit),
              QString());
    EXPECT_EQ(Exit, 0);

    ASSERT_TRUE(Report->ExportToFile(TQRExportFormat::XLSX, Folder.File(QStringLiteral("l.xlsx")), Error));
    // The script looks for the row whose first filled cell is Total Listado and prints whether the
    // next one is numeric, then its value. Text that merely looks like 1404 would print False.
    const QString Cells =
        Run(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, openpyxl\nws = openpyxl.load_workbook(sys.argv[1]).active\n"
                            "for r in ws.iter_rows(values_only=True):\n"
                            "  v = [c for c in r if c is not None]\n"
                            "  if v and v[0] == 'Total Listado': print(isinstance(v[1], (int, float)), float(v[1]))\n"),
             Folder.File(QStringLiteral("l.xlsx"))});
    EXPECT_EQ(Cells.trimmed().toStdString(), "True 1404.0"); // a number, not a text

    ASSERT_TRUE(Report->ExportToFile(TQRExportFormat::PDF, Folder.File(QStringLiteral("l.pdf")), Error));
    // qpdf exits with a code other than zero for warnings as well as errors, so this asks for a
    // file without either.
    Run(QStringLiteral("qpdf"), {QStringLiteral("--check"), Folder.File(QStringLiteral("l.pdf"))}, &Exit);
    EXPECT_EQ(Exit, 0);
    const QString Text = Run(QStringLiteral("pdftotext"), {Folder.File(QStringLiteral("l.pdf")), QStringLiteral("-")});
    EXPECT_TRUE(Text.contains(QStringLiteral("Listado de prueba")));
    EXPECT_TRUE(Text.contains(QStringLiteral("Cliente:")));
    EXPECT_TRUE(Text.contains(Importe(468)));
    EXPECT_TRUE(Text.contains(Importe(1404)));
}

// A listing printed or written to PDF draws each page as it is made and keeps
// none: while it runs the report holds no more pages than before (a
// preview's, which stay as they were), and a cancelled run leaves no file.
TEST_F(ListadoFixture, PrintingAndPdfDrawEachPageAsItIsMadeAndKeepNone)
{
    test::TempFolder Folder;
    const QString Pdf = Folder.File(QStringLiteral("l.pdf"));
    QList<int> Kept;
    // Notes how many pages the report holds at the moment each page is announced, which shows
    // whether pages pile up during a run.
    Report->SetOnPageAvailable([&](TQuickRep *R, int) { Kept.append(R->PageCount()); });
    QString Error;
    ASSERT_TRUE(Report->ExportToFile(TQRExportFormat::PDF, Pdf, Error)) << Error.toStdString();
    // One entry for each of the three pages, and none of them had been stored when it was
    // announced.
    EXPECT_EQ(Kept, (QList<int>{0, 0, 0}));
    EXPECT_EQ(Report->PageCount(), 0);
    EXPECT_EQ(Run(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), Pdf}).trimmed(), QStringLiteral("3"));
    const QString Text = Run(QStringLiteral("pdftotext"), {Pdf, QStringLiteral("-")});
    EXPECT_TRUE(Text.contains(QStringLiteral("Total Listado"))) << Text.toStdString();
    EXPECT_TRUE(Text.contains(QStringLiteral("Página 3")));

    // A preview's pages stay through a print of two of them and a second file.
    ASSERT_TRUE(Report->Prepare());
    // Keeps the preview's page list to compare after the runs below, which must neither replace
    // nor empty it.
    const TQRPageList Shown = Report->Pages();
    Kept.clear();
    TRecordingPrintSystem Printer;
    SetPrintSystem(&Printer);
    // Here the range comes from the printer settings, which Print reads, and not from arguments as
    // with PrintPages.
    Report->PrinterSettings().FirstPage = 2;
    Report->PrinterSettings().LastPage = 3;
    const TPrintResult Result = Report->Print();
    SetPrintSystem(nullptr);
    ASSERT_TRUE(Result.Ok) << Result.Error.toStdString();
    ASSERT_EQ(Printer.Jobs.size(), 1);
    const QString Job = Folder.Write(QStringLiteral("trabajo.pdf"), Printer.Jobs[0].Data);
    EXPECT_EQ(Run(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), Job}).trimmed(), QStringLiteral("2"));
    EXPECT_TRUE(Run(QStringLiteral("pdftotext"), {Job, QStringLiteral("-")}).contains(QStringLiteral("Página 3")));
    ASSERT_TRUE(Report->GenerateToPDF(Folder.File(QStringLiteral("otra.pdf")), Error)) << Error.toStdString();
    // Three entries from printing and three from the PDF. Printing pages 2 and 3 still generates
    // page 1, as later pages depend on it, and the 3 in each entry is the preview's page count.
    EXPECT_EQ(Kept, (QList<int>{3, 3, 3, 3, 3, 3}));
    EXPECT_EQ(Report->Pages(), Shown);

    // Cancelled after the first page: no file, the reason said.
    Report->CancelCheck = [&] { return !Kept.isEmpty(); };
    // Must be emptied before the run: the six entries left from above would make the check true
    // from the start and cancel before the first page.
    Kept.clear();
    const QString Cancelado = Folder.File(QStringLiteral("cancelado.pdf"));
    EXPECT_FALSE(Report->GenerateToPDF(Cancelado, Error));
    EXPECT_EQ(Error, QStringLiteral("Listado cancelado"));
    EXPECT_FALSE(QFile::exists(Cancelado));
    EXPECT_EQ(Report->Pages(), Shown);
}

// Orders with their lines as a sub-detail (header, footer with the order's
// sum, the lines of each order through a filter set as the order prints), a
// child band under each order, and a second sub-detail, empty but asked to print.
TEST_F(ListadoFixture, SubDetailsPrintEachMastersRowsWithHeaderFooterAndChild)
{
    TComponent Duenno;
    auto *Pedidos = new TClientDataSet(&Duenno);
    Pedidos->SetName(QStringLiteral("Pedidos"));
    Pedidos->AddFieldDef(QStringLiteral("Numero"), TFieldType::ftInteger);
    Pedidos->CreateDataSet();
    // Hides the fixture's member of the same name; from here on, Lineas means the order lines of
    // this test.
    auto *Lineas = new TClientDataSet(&Duenno);
    Lineas->SetName(QStringLiteral("LineasPedido"));
    Lineas->AddFieldDef(QStringLiteral("Pedido"), TFieldType::ftInteger);
    Lineas->AddFieldDef(QStringLiteral("Importe"), TFieldType::ftFloat);
    Lineas->CreateDataSet();
    auto *Notas = new TClientDataSet(&Duenno);
    Notas->SetName(QStringLiteral("Notas"));
    Notas->AddFieldDef(QStringLiteral("Texto"), TFieldType::ftString, 20);
    Notas->CreateDataSet();
    for (int Numero : {1, 2}) {
        Pedidos->Append();
        Pedidos->Fields(0)->SetAsInteger(Numero);
        Pedidos->Post();
    }
    // Order 1 has 10.5 and 2, which add up to 12.5; order 2 has a single line of 7, so its sum
    // equals its line.
    for (const auto &[Pedido, Valor] : {std::pair{1, 10.5}, std::pair{1, 2.0}, std::pair{2, 7.0}}) {
        Lineas->Append();
        Lineas->Fields(0)->SetAsInteger(Pedido);
        Lineas->Fields(1)->SetAsFloat(Valor);
        Lineas->Post();
    }
    Pedidos->First();

    auto *Informe = new TQuickRep(&Duenno);
    Informe->SetDataSet(Pedidos);
    TQRBuilder B(*Informe, &Duenno);
    auto *Cabecera = B.Band(TQRBandType::rbDetail, QStringLiteral("DetallePedido"), 20);
    B.Field(Cabecera, QStringLiteral("QRNumero"), {0, 0, 100, 17}, QStringLiteral("Numero"));
    // Runs while the order is the current row and before its sub-details are read, so for order 1
    // the filter becomes Pedido = 1. Set any later, the lines would still be those of the previous
    // order. The locals are captured by reference and have to outlive Prepare.
    Cabecera->SetBeforePrint([&](TQRCustomBand *, bool &) {
        Lineas->SetFilter(QStringLiteral("Pedido = ") + Pedidos->Fields(0)->AsString());
        Lineas->SetFiltered(true);
    });
    B.Label(B.Child(Cabecera, QStringLiteral("Hijo"), 18), QStringLiteral("LBHijo"), {0, 0, 100, 17},
            QStringLiteral("Lineas:"));
    auto *Sub = B.SubDetail(QStringLiteral("SubLineas"), 18, Lineas);
    B.Field(Sub, QStringLiteral("QRImporte"), {200, 0, 100, 17}, QStringLiteral("Importe"), Qt::AlignRight,
            QStringLiteral("#,##0.00"));
    B.Label(B.SubDetailHeader(Sub, QStringLiteral("CabLineas"), 18), QStringLiteral("LBCab"), {0, 0, 100, 17},
            QStringLiteral("Importe"));
    // The sum has to start again with each order: 12.5 and then 7, not 19.5.
    B.Sum(B.SubDetailFooter(Sub, QStringLiteral("PieLineas"), 18), QStringLiteral("SumaLineas"), {200, 0, 100, 17},
          QStringLiteral("Importe"), QStringLiteral("#,##0.00"));
    auto *SubNotas = B.SubDetail(QStringLiteral("SubNotas"), 18, Notas);
    // Without rows the sub-detail would be left out together with its header; this makes the
    // header print and serve as the message.
    SubNotas->SetPrintIfEmpty(true);
    B.Label(B.SubDetailHeader(SubNotas, QStringLiteral("CabNotas"), 18), QStringLiteral("LBNotas"), {0, 0, 100, 17},
            QStringLiteral("Sin notas"));

    ASSERT_TRUE(Informe->Prepare());
    ASSERT_EQ(Informe->PageCount(), 1);
    // The order of the bands for each order: detail, child, header of the lines, the lines, their
    // footer, then the header of the empty notes. The filter gives two lines to order 1 and one to
    // order 2.
    EXPECT_EQ(Rows(*Informe->Pages()[0]),
              (QStringList{QStringLiteral("1"), QStringLiteral("Lineas:"), QStringLiteral("Importe"), Importe(10.5),
                           Importe(2), Importe(12.5), QStringLiteral("Sin notas"), QStringLiteral("2"),
                           QStringLiteral("Lineas:"), QStringLiteral("Importe"), Importe(7), Importe(7),
                           QStringLiteral("Sin notas")}));
}

TEST(QRExprTest, EvaluatesFieldsLiteralsAndAggregates)
{
    TComponent Form;
    auto *Datos = new TClientDataSet(&Form);
    Datos->SetName(QStringLiteral("Datos"));
    Datos->AddFieldDef(QStringLiteral("Nombre"), TFieldType::ftString, 20);
    Datos->AddFieldDef(QStringLiteral("Cantidad"), TFieldType::ftFloat);
    Datos->CreateDataSet();
    for (double V : {0.1, 0.2, 0.3}) {
        Datos->Append();
        Datos->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("N"));
        Datos->FieldByName(QStringLiteral("Cantidad"))->SetAsFloat(V);
        Datos->Post();
    }
    TQuickRep Report(&Form);
    Report.SetDataSet(Datos);
    TQRBand Detalle(&Report, TQRBandType::rbDetail);
    TQRGeneration Gen(Report);
    struct TCase
    {
        const char *Expression;
        const char *Expected;
    };
    // Literals are written with a point and results print with a decimal comma. The last case
    // guards against rounding: 0.1 + 0.2 + 0.3 added as doubles is slightly more than 0.6, yet the
    // difference has to print as a plain 0.
    const TCase Cases[] = {
        {"Sum(Cantidad)", "0,6"},           {"Sum(Datos.Cantidad)", "0,6"}, {"COUNT", "3"},
        {"Max(Cantidad)", "0,3"},           {"Min(Cantidad)", "0,1"},       {"Average(Cantidad)", "0,2"},
        {"'Total: ' + Nombre", "Total: N"}, {"Cantidad + 1", "1,3"},        {"Sum(Cantidad) - 0.6", "0"},
    };
    for (const TCase &C : Cases) {
        // A new expression for each case, so that no totals carry over from the one before.
        TQRExpr E(&Detalle);
        E.SetExpression(QString::fromLatin1(C.Expression));
        // Accumulate is called once per row, as the aggregates take their values from the current
        // row; a second pass would double the sums.
        for (Datos->First(); !Datos->Eof(); Datos->Next())
            E.Accumulate(Gen);
        // The loop ends past the last row. Going back to it gives plain fields a current value:
        // Cantidad is 0.3 there, so Cantidad + 1 prints 1,3.
        Datos->Last();
        EXPECT_EQ(E.PrintText(Gen), QString::fromLatin1(C.Expected)) << C.Expression;
    }
}

} // namespace
