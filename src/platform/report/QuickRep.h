// The banded report: a report over a dataset, made of bands (page header,
// title, column header, groups with their footers, detail, sub-details with
// their own header and footer, child bands, summary, page footer) that hold
// printable controls (labels, data labels, expressions with sums, system
// data, memos, shapes, pictures). Paper and margins are in millimetres;
// bands and controls in report pixels (96 per inch), as the layouts give them.
//
// Generation walks the dataset and lays the bands out on pages, one display
// list per page (QRPages.h): a band grows with its stretching controls and
// is never split across pages. Pages are announced one by one (OnPageAvailable,
// OnProgress), the event loop runs between rows, and a cancel check handed in
// stops the run. The preview keeps the pages and the exports replay them;
// printing and PDF files take each page as it is made and keep none, so a
// long listing's memory does not grow with its pages.
//
// A fixed listing is declared once in C++ with the builder (TQRBuilder) over
// these classes; events are plain std::function members.
#pragma once

#include <platform/base/TComponent.h>
#include <platform/report/PrintSystem.h>
#include <platform/report/QRPages.h>

#include <QDateTime>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace qvn {

class TDataSet;
class TField;
class TQuickRep;
class TQRCustomBand;
class TQRExpr;
class TQRSubDetail;
struct TQRGeneration;

enum class TQRBandType
{
    rbTitle,
    rbPageHeader,
    rbColumnHeader,
    rbGroupHeader,
    rbDetail,
    rbSubDetail,
    rbGroupFooter,
    rbChild,
    rbSummary,
    rbPageFooter
};

// What a control puts into a printed band: items relative to the band's top.
struct TQRBandOutput
{
    std::vector<TQRItem> Items;
    double Bottom = 0; // lowest edge of what was placed, report pixels
    int Cell = 0;      // the next control's cell number in the band's row
};

// A control on a band. Its owner is the band's owner unless given (the form
// that declares the layout owns everything, so names find components).
class TQRPrintable : public TComponent
{
    QVN_PUBLISHED
public:
    explicit TQRPrintable(TQRCustomBand *Band, TComponent *AOwner = nullptr);
    ~TQRPrintable() override;

    TQRCustomBand *Band() const { return FBand; }
    TQuickRep *ParentReport() const;

    double Left() const { return FRect.left(); }
    void SetLeft(double Value) { FRect.moveLeft(Value); }
    double Top() const { return FRect.top(); }
    void SetTop(double Value) { FRect.moveTop(Value); }
    double Width() const { return FRect.width(); }
    void SetWidth(double Value) { FRect.setWidth(std::max(0.0, Value)); }
    double Height() const { return FRect.height(); }
    void SetHeight(double Value) { FRect.setHeight(std::max(0.0, Value)); }
    void SetBounds(double L, double T, double W, double H) { FRect = QRectF(L, T, std::max(0.0, W), std::max(0.0, H)); }

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value) { FEnabled = Value; }
    const TQRFont &Font() const { return FFont; }
    TQRFont &Font() { return FFont; }
    void SetFont(const TQRFont &Value) { FFont = Value; }
    // Background; invalid (the default) is transparent.
    QColor Color() const { return FColor; }
    void SetColor(const QColor &Value) { FColor = Value; }

    // Adds the control's items for the band being printed.
    virtual void Render(TQRGeneration &Gen, TQRBandOutput &Out) = 0;

protected:
    QRectF FRect{0, 0, 65, 17};

private:
    friend class TQRCustomBand;
    TQRCustomBand *FBand = nullptr;
    bool FEnabled = true;
    TQRFont FFont;
    QColor FColor;
};

class TQRCustomLabel;
using TQRLabelOnPrintEvent = std::function<void(TQRCustomLabel *Sender, QString &Value)>;

// A control that prints a text: alignment, auto size (the width follows the
// text), auto stretch (the height follows the wrapped lines), word wrap.
class TQRCustomLabel : public TQRPrintable
{
    QVN_PUBLISHED
public:
    using TQRPrintable::TQRPrintable;

    Qt::Alignment Alignment() const { return FAlignment; }
    void SetAlignment(Qt::Alignment Value) { FAlignment = Value; }
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value) { FAutoSize = Value; }
    bool AutoStretch() const { return FAutoStretch; }
    void SetAutoStretch(bool Value) { FAutoStretch = Value; }
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value) { FWordWrap = Value; }
    // A line in the font's colour along the four edges.
    bool Frame() const { return FFrame; }
    void SetFrame(bool Value) { FFrame = Value; }
    // May change the text about to be printed.
    QVN_EVENT(TQRLabelOnPrintEvent, OnPrint)

    // The text the control prints now, before OnPrint.
    virtual QString PrintText(TQRGeneration &Gen) = 0;
    // The number behind the text (null when it is not a number).
    virtual QVariant PrintValue(TQRGeneration &Gen);
    void Render(TQRGeneration &Gen, TQRBandOutput &Out) override;

private:
    Qt::Alignment FAlignment = Qt::AlignLeft;
    bool FAutoSize = false;
    bool FAutoStretch = false;
    bool FWordWrap = false;
    bool FFrame = false;
};

class TQRLabel : public TQRCustomLabel
{
    QVN_PUBLISHED
public:
    using TQRCustomLabel::TQRCustomLabel;
    const QString &Caption() const { return FCaption; }
    void SetCaption(const QString &Value) { FCaption = Value; }
    QString PrintText(TQRGeneration &) override { return FCaption; }

private:
    QString FCaption;
};

// A field of a dataset; Mask formats numbers and dates.
class TQRDBText : public TQRCustomLabel
{
    QVN_PUBLISHED
public:
    using TQRCustomLabel::TQRCustomLabel;
    TDataSet *DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet *Value) { FDataSet = Value; }
    const QString &DataField() const { return FDataField; }
    void SetDataField(const QString &Value) { FDataField = Value; }
    const QString &Mask() const { return FMask; }
    void SetMask(const QString &Value) { FMask = Value; }
    TField *Field() const;
    QString PrintText(TQRGeneration &Gen) override;
    QVariant PrintValue(TQRGeneration &Gen) override;

private:
    TDataSet *FDataSet = nullptr;
    QString FDataField;
    QString FMask;
};

// An expression: fields (optionally "DataSet.Field"), quoted texts, numbers,
// "+" and "-", and the aggregates Sum, Count, Max, Min and Average of a field,
// accumulated over the rows of the band's master (the report, or the
// sub-detail the band belongs to) and reset after printing when asked.
// Sums are exact (Decimal).
class TQRExpr : public TQRCustomLabel
{
    QVN_PUBLISHED
public:
    explicit TQRExpr(TQRCustomBand *Band, TComponent *AOwner = nullptr);
    ~TQRExpr() override;
    const QString &Expression() const { return FExpression; }
    void SetExpression(const QString &Value);
    const QString &Mask() const { return FMask; }
    void SetMask(const QString &Value) { FMask = Value; }
    bool ResetAfterPrint() const { return FResetAfterPrint; }
    void SetResetAfterPrint(bool Value) { FResetAfterPrint = Value; }

    bool IsAggregate() const;
    // The value now (aggregates: what has been accumulated).
    QVariant Value(TQRGeneration &Gen);
    void Reset();
    // One more row of the master.
    void Accumulate(TQRGeneration &Gen);

    QString PrintText(TQRGeneration &Gen) override;
    QVariant PrintValue(TQRGeneration &Gen) override;

    struct TNode;

private:
    QString FExpression;
    QString FMask;
    bool FResetAfterPrint = false;
    std::shared_ptr<TNode> FTree;
};

enum class TQRSysDataType
{
    qrsPageNumber,
    qrsDate,
    qrsTime,
    qrsDateTime,
    qrsReportTitle,
    qrsDetailNo,
    qrsDetailCount
};

// Data of the run: Text (a prefix such as "Página ") followed by the item.
class TQRSysData : public TQRCustomLabel
{
    QVN_PUBLISHED
public:
    using TQRCustomLabel::TQRCustomLabel;
    TQRSysDataType Data() const { return FData; }
    void SetData(TQRSysDataType Value) { FData = Value; }
    const QString &Text() const { return FText; }
    void SetText(const QString &Value) { FText = Value; }
    QString PrintText(TQRGeneration &Gen) override;

private:
    TQRSysDataType FData = TQRSysDataType::qrsPageNumber;
    QString FText;
};

// Several lines of text; word wrap on by default.
class TQRMemo : public TQRCustomLabel
{
    QVN_PUBLISHED
public:
    explicit TQRMemo(TQRCustomBand *Band, TComponent *AOwner = nullptr);
    QStringList &Lines() { return FLines; }
    const QStringList &Lines() const { return FLines; }
    void SetLines(const QStringList &Value) { FLines = Value; }
    QString PrintText(TQRGeneration &) override { return FLines.join(QLatin1Char('\n')); }

private:
    QStringList FLines;
};

enum class TQRShapeType
{
    qrsRectangle,
    qrsCircle,
    qrsHorLine,
    qrsVertLine,
    qrsTopAndBottom,
    qrsRightAndLeft
};

class TQRShape : public TQRPrintable
{
    QVN_PUBLISHED
public:
    using TQRPrintable::TQRPrintable;
    TQRShapeType Shape() const { return FShape; }
    void SetShape(TQRShapeType Value) { FShape = Value; }
    TQRPen &Pen() { return FPen; }
    TQRBrush &Brush() { return FBrush; }
    void Render(TQRGeneration &Gen, TQRBandOutput &Out) override;

private:
    TQRShapeType FShape = TQRShapeType::qrsRectangle;
    TQRPen FPen;
    TQRBrush FBrush;
};

// A picture: drawn at its size (in report pixels), stretched to the control,
// or centred in it. A data field may supply it (its bytes as an image file).
class TQRImage : public TQRPrintable
{
    QVN_PUBLISHED
public:
    using TQRPrintable::TQRPrintable;
    const QImage &Picture() const { return FPicture; }
    void SetPicture(const QImage &Value) { FPicture = Value; }
    bool Stretch() const { return FStretch; }
    void SetStretch(bool Value) { FStretch = Value; }
    bool Center() const { return FCenter; }
    void SetCenter(bool Value) { FCenter = Value; }
    TDataSet *DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet *Value) { FDataSet = Value; }
    const QString &DataField() const { return FDataField; }
    void SetDataField(const QString &Value) { FDataField = Value; }
    void Render(TQRGeneration &Gen, TQRBandOutput &Out) override;

private:
    QImage FPicture;
    bool FStretch = false;
    bool FCenter = false;
    TDataSet *FDataSet = nullptr;
    QString FDataField;
};

using TQRBandBeforePrintEvent = std::function<void(TQRCustomBand *Sender, bool &PrintBand)>;
using TQRBandAfterPrintEvent = std::function<void(TQRCustomBand *Sender, bool BandPrinted)>;

class TQRChildBand;

// A band of a report; its width is the page's printable width.
class TQRCustomBand : public TComponent
{
    QVN_PUBLISHED
public:
    TQRCustomBand(TQuickRep *Report, TQRBandType BandType, TComponent *AOwner = nullptr);
    ~TQRCustomBand() override;

    TQuickRep *ParentReport() const { return FReport; }
    TQRBandType BandType() const { return FBandType; }
    void SetBandType(TQRBandType Value) { FBandType = Value; }
    double Height() const { return FHeight; }
    void SetHeight(double Value) { FHeight = std::max(0.0, Value); }
    double Width() const;
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value) { FEnabled = Value; }
    bool ForceNewPage() const { return FForceNewPage; }
    void SetForceNewPage(bool Value) { FForceNewPage = Value; }
    QColor Color() const { return FColor; }
    void SetColor(const QColor &Value) { FColor = Value; }
    // The font new controls on this band start with.
    TQRFont &Font() { return FFont; }
    const std::vector<TQRPrintable *> &Controls() const { return FControls; }
    // The child band printed right after this one, if any.
    TQRChildBand *ChildBand() const;

    QVN_EVENT(TQRBandBeforePrintEvent, BeforePrint)
    QVN_EVENT(TQRBandAfterPrintEvent, AfterPrint)

private:
    friend class TQRPrintable;
    friend class TQuickRep;
    TQuickRep *FReport;
    TQRBandType FBandType;
    double FHeight = 40;
    bool FEnabled = true;
    bool FForceNewPage = false;
    QColor FColor;
    TQRFont FFont;
    std::vector<TQRPrintable *> FControls;
};

class TQRBand : public TQRCustomBand
{
    QVN_PUBLISHED
public:
    using TQRCustomBand::TQRCustomBand;
};

class TQRChildBand : public TQRCustomBand
{
    QVN_PUBLISHED
public:
    TQRChildBand(TQuickRep *Report, TQRCustomBand *Parent, TComponent *AOwner = nullptr);
    TQRCustomBand *ParentBand() const { return FParentBand; }

private:
    TQRCustomBand *FParentBand;
};

// A group header: a new group starts whenever the expression (fields joined
// by "+") changes; groups nest in their order of creation; the footer band
// prints when the group ends.
class TQRGroup : public TQRCustomBand
{
    QVN_PUBLISHED
public:
    TQRGroup(TQuickRep *Report, TComponent *AOwner = nullptr);
    const QString &Expression() const { return FExpression; }
    void SetExpression(const QString &Value) { FExpression = Value; }
    TQRCustomBand *FooterBand() const { return FFooterBand; }
    void SetFooterBand(TQRCustomBand *Value) { FFooterBand = Value; }

private:
    QString FExpression;
    TQRCustomBand *FFooterBand = nullptr;
};

// A detail over its own dataset, printed for each record of its master (the
// report or another sub-detail), with a header and a footer band around its
// rows; an empty dataset prints header and footer only when PrintIfEmpty.
class TQRSubDetail : public TQRCustomBand
{
    QVN_PUBLISHED
public:
    TQRSubDetail(TQuickRep *Report, TComponent *AOwner = nullptr);
    TDataSet *DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet *Value) { FDataSet = Value; }
    TQRSubDetail *Master() const { return FMaster; }
    void SetMaster(TQRSubDetail *Value) { FMaster = Value; }
    TQRCustomBand *HeaderBand() const { return FHeaderBand; }
    void SetHeaderBand(TQRCustomBand *Value) { FHeaderBand = Value; }
    TQRCustomBand *FooterBand() const { return FFooterBand; }
    void SetFooterBand(TQRCustomBand *Value) { FFooterBand = Value; }
    bool PrintIfEmpty() const { return FPrintIfEmpty; }
    void SetPrintIfEmpty(bool Value) { FPrintIfEmpty = Value; }

private:
    TDataSet *FDataSet = nullptr;
    TQRSubDetail *FMaster = nullptr; // null: the report
    TQRCustomBand *FHeaderBand = nullptr;
    TQRCustomBand *FFooterBand = nullptr;
    bool FPrintIfEmpty = false;
};

enum class TQRPaperSize
{
    A4,
    A3,
    A5,
    Letter,
    Custom
};

struct TQRPageSettings
{
    TQRPaperSize PaperSize = TQRPaperSize::A4;
    QSizeF CustomSizeMM{210, 297}; // portrait width × height
    TPrinterOrientation Orientation = TPrinterOrientation::poPortrait;
    double LeftMargin = 10, RightMargin = 10, TopMargin = 10, BottomMargin = 10; // millimetres
    // The sheet as it lies, in millimetres.
    QSizeF SizeMM() const;
    TPageSetup Setup() const;
};

// How generated pages go to a printer.
struct TQRPrinterSettings
{
    QString PrinterName; // empty: the default printer
    int Copies = 1;
    int FirstPage = 0; // 0: from the first
    int LastPage = 0;  // 0: to the last
    bool Duplex = false;
    bool Color = true;
};

enum class TQRExportFormat
{
    Text,
    CSV,
    HTML,
    XLSX,
    PDF
};

// What a run does with each page as it is finished.
using TQRPageSink = std::function<void(const std::shared_ptr<const TQRPage> &Page)>;
using TQRReportBeforePrintEvent = std::function<void(TQuickRep *Sender, bool &PrintReport)>;
using TQRReportNotifyEvent = std::function<void(TQuickRep *Sender)>;
using TQRPageEvent = std::function<void(TQuickRep *Sender, int PageNumber)>;
using TQRProgressEvent = std::function<void(TQuickRep *Sender, int Percent)>;

class TQuickRep : public TComponent
{
    QVN_PUBLISHED
public:
    explicit TQuickRep(TComponent *AOwner = nullptr);
    ~TQuickRep() override;

    TDataSet *DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet *Value) { FDataSet = Value; }
    const QString &ReportTitle() const { return FReportTitle; }
    void SetReportTitle(const QString &Value) { FReportTitle = Value; }
    TQRPageSettings &Page() { return FPage; }
    const TQRPageSettings &Page() const { return FPage; }
    TQRPrinterSettings &PrinterSettings() { return FPrinterSettings; }
    // Options: the page header on the first page, the page footer on the last.
    bool FirstPageHeader() const { return FFirstPageHeader; }
    void SetFirstPageHeader(bool Value) { FFirstPageHeader = Value; }
    bool LastPageFooter() const { return FLastPageFooter; }
    void SetLastPageFooter(bool Value) { FLastPageFooter = Value; }
    // An empty dataset prints nothing unless set.
    bool PrintIfEmpty() const { return FPrintIfEmpty; }
    void SetPrintIfEmpty(bool Value) { FPrintIfEmpty = Value; }
    TQRFont &Font() { return FFont; }

    const std::vector<TQRCustomBand *> &Bands() const { return FBands; }
    // The first band of that type (null when none).
    TQRCustomBand *BandOfType(TQRBandType Type) const;
    // Every control of every band, in band order.
    std::vector<TQRPrintable *> AllControls() const;
    // The printable width of the page, report pixels.
    double PrintableWidth() const;

    // Stops generation when it answers true; asked between rows.
    std::function<bool()> CancelCheck;

    // Generates the pages. False when BeforePrint refused, the run was
    // cancelled, or (unless PrintIfEmpty) the dataset is empty: no pages then.
    bool Prepare();
    bool Generating() const { return FGen != nullptr; }
    bool Cancelled() const { return FCancelled; }
    // Stops the run between rows.
    void Cancel() { FCancelled = true; }
    const TQRPageList &Pages() const { return FPages; }
    int PageCount() const { return int(FPages.size()); }
    // The page being generated (or the last one after a run).
    int PageNumber() const { return FPageNumber; }
    // Called from band events: the next band starts on a new page.
    void NewPage();

    // Generates again and prints the pages of the printer settings' range,
    // each drawn as it is made and none kept (the pages a preview shows stay).
    TPrintResult Print();
    // Prints pages already generated (FromPage..ToPage, 0 = ends).
    TPrintResult PrintPages(int FromPage = 0, int ToPage = 0);
    // Writes the pages to the file; when there are none yet they are
    // generated, and a PDF gets each page as it is made (GenerateToPDF).
    bool ExportToFile(TQRExportFormat Format, const QString &FileName, QString &Error);
    // Generates the pages straight into a PDF file, each written as it is made
    // and none kept, so memory does not grow with the page count; the pages
    // already generated (a preview's) stay as they are. False with the reason
    // (refused, cancelled, nothing to print, a file that cannot be written),
    // the file then left as it was.
    bool GenerateToPDF(const QString &FileName, QString &Error);
    // Asks the preview handler to show the report; without one it only generates.
    void Preview();

    QVN_EVENT(TQRReportBeforePrintEvent, BeforePrint)
    QVN_EVENT(TQRReportNotifyEvent, AfterPrint)
    QVN_EVENT(TQRReportNotifyEvent, OnPreview)
    QVN_EVENT(TQRPageEvent, OnPageAvailable)
    QVN_EVENT(TQRProgressEvent, OnProgress)

private:
    friend class TQRCustomBand;
    friend struct TQRGeneration;
    // One run of the generation, each page handed to Sink as it is finished
    // (before OnPageAvailable announces it). False as for Prepare.
    bool Generate(const TQRPageSink &Sink);
    TDataSet *FDataSet = nullptr;
    QString FReportTitle;
    TQRPageSettings FPage;
    TQRPrinterSettings FPrinterSettings;
    bool FFirstPageHeader = true;
    bool FLastPageFooter = true;
    bool FPrintIfEmpty = false;
    TQRFont FFont;
    std::vector<TQRCustomBand *> FBands;
    TQRPageList FPages;
    int FPageNumber = 0;
    bool FCancelled = false;
    TQRGeneration *FGen = nullptr;
};

// The state of one generation, handed to the controls while they print.
struct TQRGeneration
{
    TQuickRep &Report;
    QDateTime Started;
    int DetailNo = 0;
    int DetailCount = 0;
    bool NewPagePending = false;
    explicit TQRGeneration(TQuickRep &R) : Report(R) {}
};

// Whether a field holds a date, a time or both (masks and empty dates treat them alike).
bool QRDateField(const TField *Field);

// The width of a text in report pixels, measured as generation measures it.
double QRTextWidth(const TQRFont &Font, const QString &Text);

// Writes generated pages to a file: text (cells placed by their position),
// CSV (cells separated by Separator), HTML (a table per page), XLSX (one
// sheet, numbers as numbers, columns by position) or PDF.
bool ExportQRPages(const TQRPageList &Pages, TQRExportFormat Format, const QString &FileName, QString &Error,
                   const QString &Title = {}, QChar Separator = QLatin1Char(';'));

} // namespace qvn
