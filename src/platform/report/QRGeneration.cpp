// Generation of a banded report into pages, and what is done with the pages:
// printing a range of them and writing them to a file.
#include <platform/report/QuickRep.h>

#include <platform/data/DataSet.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/rtl/ScopeGuard.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>

namespace qvn {

namespace {

// Runs one generation. Layout measures a band at its own origin, Place puts it on the current page
// at FY and moves FY down, and Finish closes it. PrintBand ends the page and opens the next when
// the body has no room left. A page must be open before anything is placed, and finished ones
// leave through the sink.
class TGenerator
{
public:
    TGenerator(TQuickRep &Report, TQRGeneration &Gen, const TQRPageSink &Sink, int &PageNumber)
        : R(Report), G(Gen), FSink(Sink), FPageNumber(PageNumber)
    {
        const TQRPageSettings &P = R.Page();
        const QSizeF Size = P.SizeMM();
        FLeft = MMToQRPixels(P.LeftMargin);
        FTop = MMToQRPixels(P.TopMargin);
        FBottom = MMToQRPixels(Size.height() - P.BottomMargin);
        FPageHeader = Enabled(TQRBandType::rbPageHeader);
        FTitle = Enabled(TQRBandType::rbTitle);
        FColumnHeader = Enabled(TQRBandType::rbColumnHeader);
        FPageFooter = Enabled(TQRBandType::rbPageFooter);
        // The footer's design height is kept free on every page, including a last page where the
        // footer does not print.
        FBodyBottom = FBottom - (FPageFooter ? FPageFooter->Height() : 0);
        for (TQRCustomBand *B : R.Bands()) {
            if (auto *Group = dynamic_cast<TQRGroup *>(B); Group && Group->Enabled())
                FGroups.push_back(Group);
            if (auto *S = dynamic_cast<TQRSubDetail *>(B))
                FSubDetails.push_back(S);
        }
        for (TQRPrintable *C : R.AllControls())
            if (auto *E = dynamic_cast<TQRExpr *>(C)) {
                E->Reset();
                if (E->IsAggregate())
                    FAggregates.push_back(E);
            }
    }

    // False when the run was cancelled.
    bool Run()
    {
        TDataSet *D = R.DataSet();
        StartPage();
        if (!D) {
            G.DetailNo = 1;
            Accumulate(nullptr);
            PrintBand(Detail());
            PrintSubDetails(nullptr);
        } else {
            // StartLevel is the outermost group that opens with the coming row; 0 opens them all
            // for the first one.
            size_t StartLevel = 0;
            for (D->First(); !D->Eof();) {
                if (Stopped())
                    return false;
                for (size_t i = StartLevel; i < FGroups.size(); ++i)
                    PrintBand(FGroups[i]);
                // The row is counted and added up before its band prints, so a total on the detail
                // band includes it, while the group headers above were printed without it.
                ++G.DetailNo;
                Accumulate(nullptr);
                PrintBand(Detail());
                PrintSubDetails(nullptr);
                const QStringList Keys = GroupKeys();
                D->Next();
                // With two groups, a Level of 2 means no key changed, 1 closes just the inner
                // group and 0 closes both. A change in an outer key closes the inner groups even
                // if their own keys stayed equal, and so does the end of the data.
                size_t Level = FGroups.size();
                if (D->Eof())
                    Level = 0;
                else {
                    const QStringList Next = GroupKeys();
                    for (size_t i = 0; i < FGroups.size(); ++i)
                        if (Next[int(i)] != Keys[int(i)]) {
                            Level = i;
                            break;
                        }
                }
                if (Level < FGroups.size()) {
                    // Footers print with the group's last row current.
                    const bool Back = !D->Eof();
                    // Comparing keys has already moved the cursor to the next group's first row.
                    // It steps back for the footers and forward again below, so the loop goes on
                    // from the same row.
                    if (Back)
                        D->Prior();
                    // Footers go from the innermost group outwards: three groups and Level 1 print
                    // 2, then 1. The index is unsigned, so a plain i >= Level test would not end
                    // for Level 0.
                    for (size_t i = FGroups.size(); i-- > Level;)
                        PrintBand(FGroups[i]->FooterBand());
                    if (Back)
                        D->Next();
                }
                StartLevel = Level;
                Progress();
            }
        }
        if (Stopped())
            return false;
        PrintBand(Enabled(TQRBandType::rbSummary));
        EndPage(true);
        return true;
    }

private:
    TQRCustomBand *Enabled(TQRBandType Type) const
    {
        for (TQRCustomBand *B : R.Bands())
            if (B->BandType() == Type && B->Enabled())
                return B;
        return nullptr;
    }
    TQRCustomBand *Detail() const
    {
        for (TQRCustomBand *B : R.Bands())
            if (B->BandType() == TQRBandType::rbDetail)
                return B;
        return nullptr;
    }

    // Builds one key per group from the current row, in the order of FGroups, so it has to be
    // called before the cursor moves. The expression is cut at plus signs into quoted literals and
    // field names; a field that is not found adds an empty part.
    QStringList GroupKeys() const
    {
        QStringList Keys;
        TDataSet *D = R.DataSet();
        for (TQRGroup *Group : FGroups) {
            QString Key;
            for (const QString &Part : Group->Expression().split(QLatin1Char('+'))) {
                QString Name = Part.trimmed();
                if (Name.size() >= 2 && Name.startsWith(QLatin1Char('\'')) && Name.endsWith(QLatin1Char('\''))) {
                    // The separator after each part keeps different rows apart: without it, 'ab'
                    // with 'c' and 'a' with 'bc' would give the same key.
                    Key += Name.mid(1, Name.size() - 2) + QChar(0x1f);
                    continue;
                }
                Name = Name.mid(Name.lastIndexOf(QLatin1Char('.')) + 1);
                TField *F = D ? D->FindField(Name) : nullptr;
                Key += (F ? F->AsString() : QString()) + QChar(0x1f);
            }
            Keys.append(Key);
        }
        return Keys;
    }

    // The aggregates whose master is the report (Master null) or that sub-detail.
    void Accumulate(TQRSubDetail *Master)
    {
        TDataSet *D = Master ? Master->DataSet() : R.DataSet();
        for (TQRExpr *E : FAggregates)
            if (MasterOf(E) == D)
                E->Accumulate(G);
    }
    // Finds the dataset whose rows feed an aggregate: a sub-detail's for its band, header and
    // footer, otherwise the report's. A child band counts as its parent. MasterDataSet in
    // QuickRep.cpp applies the same rule when the argument is evaluated; if they differed, rows of
    // one set would be added up with fields of another.
    TDataSet *MasterOf(TQRExpr *E) const
    {
        TQRCustomBand *B = E->Band();
        if (auto *C = dynamic_cast<TQRChildBand *>(B))
            B = C->ParentBand();
        for (TQRSubDetail *S : FSubDetails)
            if (S == B || S->HeaderBand() == B || S->FooterBand() == B)
                return S->DataSet();
        return R.DataSet();
    }

    // Prints the sub-details hanging from Master, null standing for the report's detail, and calls
    // itself on each row for those nested below.
    void PrintSubDetails(TQRSubDetail *Master)
    {
        for (TQRSubDetail *S : FSubDetails) {
            if (S->Master() != Master || !S->Enabled() || !S->DataSet() || !S->DataSet()->Active())
                continue;
            TDataSet *D = S->DataSet();
            // The set is rewound for each master row, since the previous pass left it at its end.
            // Which rows belong to the master is not tested here; the dataset has to present just
            // those.
            D->First();
            if (D->Eof() && !S->PrintIfEmpty())
                continue;
            PrintBand(S->HeaderBand());
            for (; !D->Eof(); D->Next()) {
                Accumulate(S);
                PrintBand(S);
                PrintSubDetails(S);
            }
            PrintBand(S->FooterBand());
        }
    }

    // Stops endless page breaks: at the top of the body a band is placed even if it is taller than
    // the page. The 0.01 absorbs rounding in the summed heights.
    bool AtTop() const { return FY <= FBodyTop + 0.01; }

    void StartPage()
    {
        FPage = std::make_shared<TQRPage>();
        FPage->SizeMM = R.Page().SizeMM();
        ++FPageNumber;
        FY = FTop;
        // The opening bands print with MayBreak false, as a break here would call StartPage again.
        if (FPageHeader && (FPageNumber > 1 || R.FirstPageHeader()))
            PrintBand(FPageHeader, false);
        if (FPageNumber == 1)
            PrintBand(FTitle, false);
        PrintBand(FColumnHeader, false);
        FBodyTop = FY;
    }

    void EndPage(bool Last)
    {
        if (FPageFooter && (!Last || R.LastPageFooter())) {
            TQRBandOutput Out;
            double Height = 0;
            if (Layout(FPageFooter, Out, Height)) {
                FY = FBottom - Height;
                Place(FPageFooter, Out, Height);
                Finish(FPageFooter);
            }
        }
        FSink(std::exchange(FPage, nullptr));
        if (R.OnPageAvailable())
            R.OnPageAvailable()(&R, FPageNumber);
        Yield(true);
    }

    // Asks the band whether it prints and lays its controls out; false when it does not print.
    bool Layout(TQRCustomBand *Band, TQRBandOutput &Out, double &Height)
    {
        if (!Band || !Band->Enabled())
            return false;
        bool Print = true;
        // The handler runs before the controls are rendered, so what it changes in them still
        // shows. A refused band gets AfterPrint with false and takes no room.
        if (Band->BeforePrint())
            Band->BeforePrint()(Band, Print);
        if (!Print) {
            if (Band->AfterPrint())
                Band->AfterPrint()(Band, false);
            return false;
        }
        Out.Bottom = Band->Height();
        for (TQRPrintable *C : std::vector<TQRPrintable *>(Band->Controls()))
            if (C->Enabled())
                C->Render(G, Out);
        // A control that reaches below the band stretches it: a band 20 high with a label ending
        // at 34 takes 34.
        Height = std::max(Band->Height(), Out.Bottom);
        return true;
    }

    // Lays the band out first, because its final height decides whether it still fits. Positions
    // are relative to the band, so the result can go on this page or the next. The child band
    // follows only if its parent printed, and may move to a new page by itself.
    void PrintBand(TQRCustomBand *Band, bool MayBreak = true)
    {
        TQRBandOutput Out;
        double Height = 0;
        if (!Layout(Band, Out, Height))
            return;
        if (MayBreak) {
            // A pending request is used up even at the top of a page, where obeying it would leave
            // a blank one. Layout has already run BeforePrint, so a NewPage called there moves
            // this very band.
            const bool Forced = (Band->ForceNewPage() || G.NewPagePending) && !AtTop();
            G.NewPagePending = false;
            if (Forced || (FY + Height > FBodyBottom + 0.01 && !AtTop())) {
                EndPage(false);
                StartPage();
            }
        }
        Place(Band, Out, Height);
        Finish(Band);
        if (TQRChildBand *Child = Band->ChildBand())
            PrintBand(Child, MayBreak);
    }

    void Place(TQRCustomBand *Band, TQRBandOutput &Out, double Height)
    {
        const int Serial = ++FSerial;
        if (Band->Color().isValid()) {
            TQRItem Fill;
            Fill.Kind = TQRItem::TKind::Rectangle;
            Fill.Rect = QRectF(FLeft, FY, Band->Width(), Height);
            Fill.Pen.Style = Qt::NoPen;
            Fill.Brush = {Band->Color(), Qt::SolidPattern};
            FPage->Items.push_back(Fill);
        }
        for (TQRItem &Item : Out.Items) {
            Item.Rect.translate(FLeft, FY);
            Item.Row = Serial;
            FPage->Items.push_back(std::move(Item));
        }
        FY += Height;
    }

    // Totals are reset after AfterPrint, so the handler can still read the ones just printed.
    void Finish(TQRCustomBand *Band)
    {
        if (Band->AfterPrint())
            Band->AfterPrint()(Band, true);
        for (TQRPrintable *C : Band->Controls())
            if (auto *E = dynamic_cast<TQRExpr *>(C); E && E->ResetAfterPrint())
                E->Reset();
    }

    void Progress()
    {
        if (G.DetailCount > 0 && R.OnProgress()) {
            // The product is taken in 64 bits, as 32 would overflow from row 21474837. Row 3 of
            // 200 gives 1, the same as row 2, so the handler is not called again.
            const int Percent = int(qint64(G.DetailNo) * 100 / G.DetailCount);
            if (Percent != FPercent) {
                FPercent = Percent;
                R.OnProgress()(&R, Percent);
            }
        }
        Yield(false);
    }

    // Lets the window repaint and the user press a key between rows.
    void Yield(bool Now)
    {
        if (!QCoreApplication::instance())
            return;
        // Rows let events through at most every 40 ms, a finished page at once. Those events can
        // run user code while the report is half made; the FGen test in Generate refuses a second
        // run then.
        if (Now || !FClock.isValid() || FClock.elapsed() >= 40) {
            QCoreApplication::processEvents();
            FClock.start();
        }
    }

    bool Stopped() const { return R.Cancelled() || (R.CancelCheck && R.CancelCheck()); }

    TQuickRep &R;
    TQRGeneration &G;
    const TQRPageSink &FSink;
    int &FPageNumber;
    std::shared_ptr<TQRPage> FPage;
    double FLeft = 0, FTop = 0, FBottom = 0, FBodyTop = 0, FBodyBottom = 0, FY = 0;
    int FSerial = 0;
    int FPercent = -1;
    QElapsedTimer FClock;
    TQRCustomBand *FPageHeader = nullptr, *FTitle = nullptr, *FColumnHeader = nullptr, *FPageFooter = nullptr;
    std::vector<TQRGroup *> FGroups;
    std::vector<TQRSubDetail *> FSubDetails;
    std::vector<TQRExpr *> FAggregates;
};

// The report's sheet as the printer settings print it.
TPageSetup PrinterSetup(TQuickRep &Report)
{
    TPageSetup Setup = Report.Page().Setup();
    Setup.Duplex = Report.PrinterSettings().Duplex;
    Setup.Color = Report.PrinterSettings().Color;
    return Setup;
}

} // namespace

// Runs one generation into Sink. A false result covers a refused or empty report as well as a
// cancelled run; FCancelled is set just for the latter. AfterPrint is called only after a full
// run.
bool TQuickRep::Generate(const TQRPageSink &Sink)
{
    if (FGen)
        return false;
    FPageNumber = 0;
    FCancelled = false;
    bool Print = true;
    if (BeforePrint())
        BeforePrint()(this, Print);
    if (!Print)
        return false;
    TQRGeneration Gen(*this);
    Gen.Started = Clock::Now();
    FGen = &Gen;
    // Gen is local, so the pointer to it is cleared on every way out, early returns included.
    auto Done = OnScopeExit([this] { FGen = nullptr; });
    if (FDataSet) {
        if (!FDataSet->Active())
            return false;
        FDataSet->First();
        if (FDataSet->Eof() && !FPrintIfEmpty)
            return false;
        Gen.DetailCount = FDataSet->RecordCount();
    }
    TGenerator Generator(*this, Gen, Sink, FPageNumber);
    if (!Generator.Run()) {
        FCancelled = true;
        return false;
    }
    if (AfterPrint())
        AfterPrint()(this);
    return true;
}

bool TQuickRep::Prepare()
{
    // Returning before the clear keeps the pages of a generation that is still under way.
    if (FGen)
        return false;
    FPages.clear();
    // Pages are visible as they arrive (the preview shows the first while the rest are made).
    if (!Generate([this](const std::shared_ptr<const TQRPage> &Page) { FPages.push_back(Page); })) {
        FPages.clear();
        return false;
    }
    return true;
}

TPrintResult TQuickRep::Print()
{
    const int First = std::max(1, FPrinterSettings.FirstPage);
    const int Last = FPrinterSettings.LastPage;
    TPrinterDocument Document(FPrinterSettings.PrinterName, PrinterSetup(*this), FReportTitle);
    int Number = 0;
    QString Error;
    const bool Generated = Generate([&](const std::shared_ptr<const TQRPage> &Page) {
        ++Number;
        // Pages before First are still generated, as later ones depend on the rows they use up. A
        // Last of 0 sets no upper limit. After a printer error the run goes on, but nothing more
        // is drawn.
        if (Number < First || (Last > 0 && Number > Last) || !Error.isEmpty())
            return;
        // The job starts with the first page in range, so a range that matches none opens no
        // document and ends in the message below.
        if (!Document.Printing()) {
            if (!Document.BeginDoc())
                Error = Document.ErrorText();
        } else
            Document.NewPage();
        if (Document.Printing())
            DrawQRPage(Document.Canvas(), *Page, TPrinterDocument::Resolution);
    });
    if (!Generated || !Error.isEmpty()) {
        Document.Abort();
        return {false, !Error.isEmpty() ? Error : Cancelled() ? QStringLiteral("Listado cancelado") : QString(), 0};
    }
    if (!Document.Printing())
        return {false, QStringLiteral("No hay páginas que imprimir"), 0};
    return Document.EndDoc(std::max(1, FPrinterSettings.Copies));
}

TPrintResult TQuickRep::PrintPages(int FromPage, int ToPage)
{
    const int First = std::max(1, FromPage);
    // Of 10 pages, 3 to 50 prints 3 to 10, and 0 to 0 prints them all.
    const int Last = ToPage <= 0 ? PageCount() : std::min(ToPage, PageCount());
    if (First > Last)
        return {false, QStringLiteral("No hay páginas que imprimir"), 0};
    TPrinterDocument Document(FPrinterSettings.PrinterName, PrinterSetup(*this), FReportTitle);
    if (!Document.BeginDoc())
        return {false, Document.ErrorText(), 0};
    for (int Page = First; Page <= Last; ++Page) {
        if (Page > First)
            Document.NewPage();
        DrawQRPage(Document.Canvas(), *FPages[size_t(Page - 1)], TPrinterDocument::Resolution);
    }
    return Document.EndDoc(std::max(1, FPrinterSettings.Copies));
}

bool TQuickRep::ExportToFile(TQRExportFormat Format, const QString &FileName, QString &Error)
{
    // Pages already made are exported as they stand. With none, PDF is left to GenerateToPDF,
    // while the other formats need Prepare to fill FPages first.
    if (FPages.empty() && Format == TQRExportFormat::PDF)
        return GenerateToPDF(FileName, Error);
    if (FPages.empty() && !Prepare() && FPages.empty()) {
        Error = QStringLiteral("El informe no tiene páginas");
        return false;
    }
    return ExportQRPages(FPages, Format, FileName, Error, FReportTitle);
}

void TQuickRep::Preview()
{
    if (OnPreview())
        OnPreview()(this);
    else
        Prepare();
}

} // namespace qvn
