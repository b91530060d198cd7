// The exports of generated pages. Text, CSV, HTML and spreadsheet see a page
// as rows (one per printed band) of cells (one per control, its lines joined
// by a blank), in the order they lie; PDF draws the pages as they are.
#include <platform/report/QuickRep.h>

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <xlsxwriter.h>

#include <cmath>
#include <map>
#include <set>

namespace qvn {

namespace {

// One control's printed text. X and Alignment come from its first item; Value stays usable only
// while the cell consists of that single item.
struct TCell
{
    double X = 0;
    QString Text;
    QVariant Value;
    Qt::Alignment Alignment;
};

using TRow = std::vector<TCell>;

// Rows of every page, in order; an empty row separates pages when asked.
std::vector<std::vector<TRow>> RowsOfPages(const TQRPageList &Pages)
{
    std::vector<std::vector<TRow>> Result;
    for (const auto &Page : Pages) {
        std::vector<TRow> Rows;
        std::map<int, size_t> RowIndex;                  // band serial → row
        std::map<std::pair<int, int>, size_t> CellIndex; // (serial, cell) → cell in its row
        for (const TQRItem &Item : Page->Items) {
            // Items of other kinds have no text to put in a row.
            if (Item.Kind != TQRItem::TKind::Text)
                continue;
            // try_emplace offers the next free index and keeps the old one if the serial is known:
            // serials 5, 5, 7 go to rows 0, 0, 1. Rows therefore follow the order in which bands
            // first appear, not their serial numbers.
            auto [R, NewRow] = RowIndex.try_emplace(Item.Row, Rows.size());
            if (NewRow)
                Rows.emplace_back();
            TRow &Row = Rows[R->second];
            auto [C, NewCell] = CellIndex.try_emplace({Item.Row, Item.Cell}, Row.size());
            if (NewCell)
                Row.push_back({Item.Rect.left(), Item.Text, Item.Value, Item.Alignment});
            else {
                // A further line of the same control. The joined text no longer stands for one
                // value, so Value is cleared and the spreadsheet will write text.
                TCell &Cell = Row[C->second];
                Cell.Text += QLatin1Char(' ') + Item.Text;
                Cell.Value = {};
            }
        }
        // Sorted after the page is complete, because CellIndex holds positions that sorting makes
        // stale. The stable sort keeps cells with equal left edges in print order.
        for (TRow &Row : Rows)
            std::stable_sort(Row.begin(), Row.end(), [](const TCell &A, const TCell &B) { return A.X < B.X; });
        Result.push_back(std::move(Rows));
    }
    return Result;
}

bool WriteText(const QString &FileName, const QString &Text, QString &Error)
{
    // QSaveFile writes to a temporary file and replaces the target at commit, so a failed write
    // leaves an existing file as it was.
    QSaveFile File(FileName);
    if (!File.open(QIODevice::WriteOnly) || File.write(Text.toUtf8()) < 0 || !File.commit()) {
        Error = File.errorString();
        return false;
    }
    return true;
}

// Cells at the character column of their position (7 report pixels a character).
QString AsPlainText(const std::vector<std::vector<TRow>> &Pages)
{
    QString Out;
    for (size_t p = 0; p < Pages.size(); ++p) {
        // A form feed goes between pages, with none after the last.
        if (p > 0)
            Out += QLatin1Char('\f');
        for (const TRow &Row : Pages[p]) {
            QString Line;
            for (const TCell &Cell : Row) {
                // X = 70 means column 10, so a line of 4 characters is padded with 6 blanks. If
                // the line already reaches column 10 or beyond, a single blank separates the texts
                // and the cell starts later than its position.
                const int Column = int(std::lround(Cell.X / 7.0));
                if (Line.size() < Column)
                    Line += QString(Column - Line.size(), QLatin1Char(' '));
                else if (!Line.isEmpty())
                    Line += QLatin1Char(' ');
                Line += Cell.Text;
            }
            Out += Line + QStringLiteral("\r\n");
        }
    }
    return Out;
}

// Quotes a field only if it holds the separator, a quote or a line feed, doubling inner quotes: 5"
// tubo becomes "5"" tubo".
QString CsvField(const QString &Text, QChar Separator)
{
    if (!Text.contains(Separator) && !Text.contains(QLatin1Char('"')) && !Text.contains(QLatin1Char('\n')))
        return Text;
    QString Quoted = Text;
    Quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + Quoted + QLatin1Char('"');
}

QString AsCsv(const std::vector<std::vector<TRow>> &Pages, QChar Separator)
{
    QString Out;
    for (const auto &Rows : Pages)
        for (const TRow &Row : Rows) {
            QStringList Fields;
            // Fields are the cells the row really has; gaps between controls yield no empty
            // fields, unlike the columns in AsXlsx.
            for (const TCell &Cell : Row)
                Fields.append(CsvField(Cell.Text, Separator));
            Out += Fields.join(Separator) + QStringLiteral("\r\n");
        }
    return Out;
}

// Writes one table per page. Title and cell texts are escaped so that < or & in the data show as
// characters, and right-aligned cells get the class n, which the style sheet aligns.
QString AsHtml(const std::vector<std::vector<TRow>> &Pages, const QString &Title)
{
    QString Out = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>") +
                  Title.toHtmlEscaped() +
                  QStringLiteral("</title>\n<style>table{border-collapse:collapse;margin-bottom:2em}"
                                 "td{padding:1px 6px;font-family:Arial,sans-serif;font-size:10pt}"
                                 "td.n{text-align:right}</style>\n</head>\n<body>\n");
    for (const auto &Rows : Pages) {
        Out += QStringLiteral("<table>\n");
        for (const TRow &Row : Rows) {
            Out += QStringLiteral("<tr>");
            for (const TCell &Cell : Row)
                Out +=
                    ((Cell.Alignment & Qt::AlignRight) ? QStringLiteral("<td class=\"n\">") : QStringLiteral("<td>")) +
                    Cell.Text.toHtmlEscaped() + QStringLiteral("</td>");
            Out += QStringLiteral("</tr>\n");
        }
        Out += QStringLiteral("</table>\n");
    }
    return Out + QStringLiteral("</body>\n</html>\n");
}

// Columns by position: every distinct left edge (to the pixel) is a column.
bool AsXlsx(const std::vector<std::vector<TRow>> &Pages, const QString &FileName, QString &Error)
{
    // Edges are gathered over all pages first, so a control keeps its column throughout. The set
    // is ordered, which numbers columns from left to right: edges 0, 120 and 600 become columns 0,
    // 1 and 2.
    std::set<long> Edges;
    for (const auto &Rows : Pages)
        for (const TRow &Row : Rows)
            for (const TCell &Cell : Row)
                Edges.insert(std::lround(Cell.X));
    std::map<long, lxw_col_t> Column;
    for (long Edge : Edges)
        Column.emplace(Edge, lxw_col_t(Column.size()));
    const QByteArray Name = QFile::encodeName(FileName);
    lxw_workbook *Book = workbook_new(Name.constData());
    if (!Book) {
        Error = QStringLiteral("No se puede crear el archivo %1").arg(FileName);
        return false;
    }
    lxw_worksheet *Sheet = workbook_add_worksheet(Book, nullptr);
    lxw_row_t RowNumber = 0;
    for (const auto &Rows : Pages)
        for (const TRow &Row : Rows) {
            lxw_col_t Previous = 0;
            bool Any = false;
            for (const TCell &Cell : Row) {
                // Always found, as the edges were collected with the same rounding.
                lxw_col_t Col = Column.at(std::lround(Cell.X));
                // With the columns above, two cells at 120 take columns 1 and 2, and a following
                // cell at 600 moves on to 3. Any is needed because Previous starts at 0, which
                // would otherwise push a first cell out of column 0.
                if (Any && Col <= Previous)
                    Col = Previous + 1; // two cells never share a column
                Previous = Col;
                Any = true;
                // A cell with a value goes in as a number, so the sheet can calculate with it; its
                // formatted text is not used.
                if (Cell.Value.isValid() && !Cell.Value.isNull())
                    worksheet_write_number(Sheet, RowNumber, Col, Cell.Value.toDouble(), nullptr);
                else
                    worksheet_write_string(Sheet, RowNumber, Col, Cell.Text.toUtf8().constData(), nullptr);
            }
            // The count runs on across pages, which lie one below another on a single sheet.
            ++RowNumber;
        }
    // Closing is what writes the file, so a bad path or a full disk shows up here. It also frees
    // the book, which must not be touched afterwards.
    const lxw_error Result = workbook_close(Book);
    if (Result != LXW_NO_ERROR) {
        Error = QString::fromUtf8(lxw_strerror(Result));
        return false;
    }
    return true;
}

// A PDF file that takes pages one by one, each drawn as it comes: nothing of
// a page stays once it is drawn. Written beside the target and renamed when
// closed whole; dropped unclosed, the target stays as it was.
class TPdfStream
{
public:
    // Passed to both the writer and DrawQRPage, which must agree or pages come out at the wrong
    // scale.
    static constexpr int Resolution = 600;

    TPdfStream(const QString &FileName, const QString &Title) : FFile(FileName), FTitle(Title) {}

    bool Open(QString &Error)
    {
        if (FFile.open(QIODevice::WriteOnly))
            return true;
        Error = FFile.errorString();
        return false;
    }

    void Add(const TQRPage &Page)
    {
        // SizeMM goes in with its own width and height, so Portrait means no turn: a page of 297 x
        // 210 stays wide.
        const QPageLayout Layout(QPageSize(Page.SizeMM, QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF());
        if (!FWriter) {
            // The painter starts on the first page's size.
            FWriter = std::make_unique<QPdfWriter>(&FFile);
            FWriter->setResolution(Resolution);
            FWriter->setTitle(FTitle);
            FWriter->setCreator(QStringLiteral("QVN"));
            FWriter->setPageLayout(Layout);
            FPainter.begin(FWriter.get());
        } else {
            // The layout is set before newPage because it takes effect on the page started next;
            // pages of different sizes can share one file.
            FWriter->setPageLayout(Layout);
            FWriter->newPage();
        }
        DrawQRPage(FPainter, Page, Resolution);
    }

    // Must follow the last Add. With no page added, nothing is committed and the target is left
    // alone.
    bool Close(QString &Error)
    {
        if (!FWriter) {
            Error = QStringLiteral("El informe no tiene páginas");
            return false;
        }
        // The painter and then the writer finish first, since they still have output to put in the
        // file that commit renames.
        FPainter.end();
        FWriter.reset();
        if (!FFile.commit()) {
            Error = FFile.errorString();
            return false;
        }
        return true;
    }

private:
    // Declaration order matters for a stream dropped unclosed: members die in reverse, so the
    // painter ends before its writer, and the writer before the file.
    QSaveFile FFile;
    QString FTitle;
    std::unique_ptr<QPdfWriter> FWriter;
    QPainter FPainter;
};

bool AsPdf(const TQRPageList &Pages, const QString &FileName, const QString &Title, QString &Error)
{
    TPdfStream Pdf(FileName, Title);
    if (!Pdf.Open(Error))
        return false;
    for (const auto &Page : Pages)
        Pdf.Add(*Page);
    return Pdf.Close(Error);
}

} // namespace

bool ExportQRPages(const TQRPageList &Pages, TQRExportFormat Format, const QString &FileName, QString &Error,
                   const QString &Title, QChar Separator)
{
    Error.clear();
    // Checked before any file is opened, so an empty report leaves an existing target untouched.
    if (Pages.empty()) {
        Error = QStringLiteral("El informe no tiene páginas");
        return false;
    }
    // The first four formats go through RowsOfPages; PDF draws the pages directly. Title is used
    // by HTML and PDF, Separator by CSV alone.
    switch (Format) {
    case TQRExportFormat::Text:
        return WriteText(FileName, AsPlainText(RowsOfPages(Pages)), Error);
    case TQRExportFormat::CSV:
        return WriteText(FileName, AsCsv(RowsOfPages(Pages), Separator), Error);
    case TQRExportFormat::HTML:
        return WriteText(FileName, AsHtml(RowsOfPages(Pages), Title), Error);
    case TQRExportFormat::XLSX:
        return AsXlsx(RowsOfPages(Pages), FileName, Error);
    case TQRExportFormat::PDF:
        return AsPdf(Pages, FileName, Title, Error);
    }
    return false;
}

bool TQuickRep::GenerateToPDF(const QString &FileName, QString &Error)
{
    Error.clear();
    TPdfStream Pdf(FileName, FReportTitle);
    if (!Pdf.Open(Error))
        return false;
    // Pages are drawn as Generate delivers them, without building a page list as ExportQRPages
    // needs. When it answers false, returning without Close discards what was written, even after
    // some pages were drawn.
    if (!Generate([&Pdf](const std::shared_ptr<const TQRPage> &Page) { Pdf.Add(*Page); })) {
        Error = Cancelled() ? QStringLiteral("Listado cancelado") : QStringLiteral("El informe no tiene páginas");
        return false;
    }
    return Pdf.Close(Error);
}

} // namespace qvn
