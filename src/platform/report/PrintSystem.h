// The print system every printing part of the program goes through: the
// machine's printers, and three kinds of job sent to a printer by name.
//
//  - A page job (TPrinterDocument) draws pages with a QPainter at the
//    printer's resolution, on a page set up as A4, A5 or a custom size in
//    millimetres, portrait or landscape. Pages are written as vector PDF
//    into a private temporary file (no page is kept as a raster, so memory
//    stays flat with the page count) and the file goes out as a file job.
//  - A raw job sends bytes to the printer as they stand (no filter): the
//    plain-text and control-code outputs of text-mode printers.
//  - A file job sends a PDF (or any file the printer's filters accept).
//
// TPrintSystem is the seam: TCupsPrintSystem talks to the machine's CUPS
// server; TRecordingPrintSystem keeps every job in memory for tests. The
// process uses PrintSystem(), which is the CUPS one unless a test or a tool
// installs another with SetPrintSystem().
#pragma once

#include <QByteArray>
#include <QList>
#include <QPageLayout>
#include <QSizeF>
#include <QString>

#include <memory>

class QPainter;
class QPdfWriter;

namespace qvn {

class TTempJobFolder;

enum class TPrinterOrientation
{
    poPortrait,
    poLandscape
};

// The paper of a job. Custom sizes are width × height in millimetres as the
// portrait sheet; the orientation turns it.
struct TPageSetup
{
    enum class TPaper
    {
        A4,
        A5,
        Custom
    };
    TPaper Paper = TPaper::A4;
    QSizeF CustomSizeMM;
    TPrinterOrientation Orientation = TPrinterOrientation::poPortrait;
    // Both sides of the sheet (turned on the long edge), and colour or grey.
    bool Duplex = false;
    bool Color = true;

    static TPageSetup A4(TPrinterOrientation Orientation = TPrinterOrientation::poPortrait);
    static TPageSetup A5(TPrinterOrientation Orientation = TPrinterOrientation::poPortrait);
    static TPageSetup Custom(double WidthMM, double HeightMM,
                             TPrinterOrientation Orientation = TPrinterOrientation::poPortrait);
    // The sheet as it lies for drawing: width and height in millimetres after the orientation.
    QSizeF SizeMM() const;
    QPageLayout Layout() const;
    bool operator==(const TPageSetup &) const = default;
};

struct TPrinterInfo
{
    QString Name;
    bool IsDefault = false;
};

// The outcome of a job: Ok, or the reason it could not be sent.
struct TPrintResult
{
    bool Ok = false;
    QString Error;
    int JobId = 0;
    explicit operator bool() const { return Ok; }
};

class TPrintSystem
{
public:
    virtual ~TPrintSystem();
    virtual QList<TPrinterInfo> Printers() = 0;
    // The default printer's name; empty when the machine has none.
    virtual QString DefaultPrinter() = 0;
    // An empty printer name means the default printer.
    virtual TPrintResult PrintRaw(const QString &Printer, const QString &Title, const QByteArray &Data) = 0;
    virtual TPrintResult PrintFile(const QString &Printer, const QString &Title, const QString &FileName,
                                   const TPageSetup &Setup, int Copies = 1) = 0;

    // Whether a printer of that name exists.
    bool HasPrinter(const QString &Name);
};

// The process's print system (the CUPS one by default).
TPrintSystem &PrintSystem();
// Installs another print system, owned by the caller; nullptr restores CUPS.
void SetPrintSystem(TPrintSystem *System);

class TCupsPrintSystem : public TPrintSystem
{
public:
    QList<TPrinterInfo> Printers() override;
    QString DefaultPrinter() override;
    TPrintResult PrintRaw(const QString &Printer, const QString &Title, const QByteArray &Data) override;
    TPrintResult PrintFile(const QString &Printer, const QString &Title, const QString &FileName,
                           const TPageSetup &Setup, int Copies = 1) override;
};

// Keeps the jobs it is given; its printers are whatever the test sets.
class TRecordingPrintSystem : public TPrintSystem
{
public:
    struct TJob
    {
        enum class TKind
        {
            Raw,
            File
        };
        TKind Kind = TKind::Raw;
        QString Printer; // the resolved name, never empty
        QString Title;
        QByteArray Data; // raw bytes, or the file's bytes as they were when sent
        TPageSetup Setup;
        int Copies = 1;
    };

    QList<TPrinterInfo> PrinterList{{QStringLiteral("Impresora de pruebas"), true}};
    QList<TJob> Jobs;
    // When not empty, every job fails with this text.
    QString FailWith;

    QList<TPrinterInfo> Printers() override { return PrinterList; }
    QString DefaultPrinter() override;
    TPrintResult PrintRaw(const QString &Printer, const QString &Title, const QByteArray &Data) override;
    TPrintResult PrintFile(const QString &Printer, const QString &Title, const QString &FileName,
                           const TPageSetup &Setup, int Copies = 1) override;

private:
    TPrintResult Resolver(const QString &Printer, QString &Name);
};

// A page job: BeginDoc, draw on Canvas(), NewPage between pages, EndDoc sends
// it. Abort (or destruction before EndDoc) sends nothing. The temporary file
// lives in the job's private folder (TTempJobFolder), removed with the document.
class TPrinterDocument
{
public:
    // Device resolution of the pages, in dots per inch.
    static constexpr int Resolution = 600;

    TPrinterDocument(const QString &Printer, const TPageSetup &Setup, const QString &Title);
    ~TPrinterDocument();
    TPrinterDocument(const TPrinterDocument &) = delete;
    TPrinterDocument &operator=(const TPrinterDocument &) = delete;

    // False with ErrorText when the temporary file cannot be written.
    bool BeginDoc();
    QPainter &Canvas();
    void NewPage();
    TPrintResult EndDoc(int Copies = 1);
    void Abort();

    // The page in device pixels (Resolution dots per inch), as it lies.
    int PageWidth() const;
    int PageHeight() const;
    int PageNumber() const { return FPageNumber; }
    bool Printing() const { return FPainter != nullptr; }
    QString ErrorText() const { return FError; }
    QString Printer() const { return FPrinter; }
    QString Title() const { return FTitle; }
    const TPageSetup &Setup() const { return FSetup; }

private:
    QString FPrinter;
    TPageSetup FSetup;
    QString FTitle;
    QString FError;
    int FPageNumber = 0;
    std::unique_ptr<TTempJobFolder> FFolder;
    std::unique_ptr<QPdfWriter> FWriter;
    std::unique_ptr<QPainter> FPainter;
};

} // namespace qvn
