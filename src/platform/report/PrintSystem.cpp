/*
 * Builds Qt page layouts from page setups, sends jobs to CUPS or records them in memory, and runs
 * the page job that draws into a temporary PDF. TPrinterDocument opens a private folder, a PDF
 * writer and a painter in BeginDoc; EndDoc closes them and hands the file to PrintFile of whatever
 * PrintSystem() answers. Both print systems report failures in the TPrintResult they return, and
 * an empty printer name is resolved to the default one before a job is made.
 */
#include <platform/report/PrintSystem.h>

#include <platform/os/TempFolders.h>

#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cups/cups.h>

namespace qvn {

TPageSetup TPageSetup::A4(TPrinterOrientation Orientation)
{
    return {TPaper::A4, {}, Orientation};
}

TPageSetup TPageSetup::A5(TPrinterOrientation Orientation)
{
    return {TPaper::A5, {}, Orientation};
}

TPageSetup TPageSetup::Custom(double WidthMM, double HeightMM, TPrinterOrientation Orientation)
{
    return {TPaper::Custom, QSizeF(WidthMM, HeightMM), Orientation};
}

namespace {

QPageSize TamanoPapel(const TPageSetup &Setup)
{
    switch (Setup.Paper) {
    case TPageSetup::TPaper::A4:
        return QPageSize(QPageSize::A4);
    case TPageSetup::TPaper::A5:
        return QPageSize(QPageSize::A5);
    case TPageSetup::TPaper::Custom:
        break;
    }
    // A page size is always given portrait; the orientation turns it.
    const QSizeF Tamano = Setup.CustomSizeMM.width() <= Setup.CustomSizeMM.height() ? Setup.CustomSizeMM
                                                                                    : Setup.CustomSizeMM.transposed();
    // ExactMatch keeps a size close to a standard one from being rounded to it.
    return QPageSize(Tamano, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

// TamanoPapel stores a custom size given wider than high with its sides swapped, so the
// orientation is inverted here to match. A 100 x 50 setup becomes a 50 x 100 sheet: poPortrait
// turns it back to lie 100 x 50 as given, and poLandscape leaves it 50 x 100.
bool Apaisada(const TPageSetup &Setup)
{
    if (Setup.Paper == TPageSetup::TPaper::Custom && Setup.CustomSizeMM.width() > Setup.CustomSizeMM.height())
        return Setup.Orientation == TPrinterOrientation::poPortrait;
    return Setup.Orientation == TPrinterOrientation::poLandscape;
}

} // namespace

QPageLayout TPageSetup::Layout() const
{
    // With no margins, the drawing origin is the corner of the sheet and PageWidth and PageHeight
    // span all of it.
    return QPageLayout(TamanoPapel(*this), Apaisada(*this) ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF());
}

QSizeF TPageSetup::SizeMM() const
{
    // Measured from the same layout the PDF writer gets, so drawing sizes and the file agree: A4
    // landscape gives 297 x 210.
    return Layout().fullRect(QPageLayout::Millimeter).size();
}

TPrintSystem::~TPrintSystem() = default;

bool TPrintSystem::HasPrinter(const QString &Name)
{
    // The list is asked for again on each call, and the name must match exactly, case included.
    for (const TPrinterInfo &Info : Printers())
        if (Info.Name == Name)
            return true;
    return false;
}

namespace {

// Not owned: an installed system must outlive its use here, or be taken out with nullptr first.
TPrintSystem *SistemaInstalado = nullptr;

} // namespace

TPrintSystem &PrintSystem()
{
    static TCupsPrintSystem Cups;
    return SistemaInstalado ? *SistemaInstalado : Cups;
}

void SetPrintSystem(TPrintSystem *System)
{
    SistemaInstalado = System;
}

// CUPS ---------------------------------------------------------------------

QList<TPrinterInfo> TCupsPrintSystem::Printers()
{
    cups_dest_t *Destinos = nullptr;
    const int Numero = cupsGetDests(&Destinos);
    QList<TPrinterInfo> Lista;
    // CUPS can list a printer several times, once for the queue and again for saved instances of
    // it; skipping the instances keeps one entry per queue.
    for (int I = 0; I < Numero; ++I)
        if (!Destinos[I].instance)
            Lista.append({QString::fromUtf8(Destinos[I].name), Destinos[I].is_default != 0});
    // The names were copied into QStrings above, so the CUPS array can go.
    cupsFreeDests(Numero, Destinos);
    return Lista;
}

QString TCupsPrintSystem::DefaultPrinter()
{
    for (const TPrinterInfo &Info : Printers())
        if (Info.IsDefault)
            return Info.Name;
    return {};
}

namespace {

QString ErrorCups()
{
    return QString::fromUtf8(cupsLastErrorString());
}

} // namespace

TPrintResult TCupsPrintSystem::PrintRaw(const QString &Printer, const QString &Title, const QByteArray &Data)
{
    const QByteArray Nombre = (Printer.isEmpty() ? DefaultPrinter() : Printer).toUtf8();
    if (Nombre.isEmpty())
        return {false, QStringLiteral("No hay ninguna impresora instalada"), 0};
    const QByteArray Titulo = Title.toUtf8();
    const int Trabajo = cupsCreateJob(CUPS_HTTP_DEFAULT, Nombre.constData(), Titulo.constData(), 0, nullptr);
    if (Trabajo == 0)
        return {false, ErrorCups(), 0};
    // Order matters: the document is opened on the new job, then the bytes are written, and a
    // failed start skips the write. The last argument, 1, marks this as the job's final document.
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, Nombre.constData(), Trabajo, Titulo.constData(), CUPS_FORMAT_RAW, 1) !=
            HTTP_STATUS_CONTINUE ||
        cupsWriteRequestData(CUPS_HTTP_DEFAULT, Data.constData(), size_t(Data.size())) != HTTP_STATUS_CONTINUE) {
        // The reason is read before cancelling, because cupsCancelJob is a CUPS call too and can
        // replace the last error.
        const QString Motivo = ErrorCups();
        cupsCancelJob(Nombre.constData(), Trabajo);
        return {false, Motivo, 0};
    }
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, Nombre.constData()) != IPP_STATUS_OK)
        return {false, ErrorCups(), 0};
    return {true, {}, Trabajo};
}

TPrintResult TCupsPrintSystem::PrintFile(const QString &Printer, const QString &Title, const QString &FileName,
                                         const TPageSetup &Setup, int Copies)
{
    const QByteArray Nombre = (Printer.isEmpty() ? DefaultPrinter() : Printer).toUtf8();
    if (Nombre.isEmpty())
        return {false, QStringLiteral("No hay ninguna impresora instalada"), 0};
    QByteArray Papel;
    switch (Setup.Paper) {
    case TPageSetup::TPaper::A4:
        Papel = "A4";
        break;
    case TPageSetup::TPaper::A5:
        Papel = "A5";
        break;
    case TPageSetup::TPaper::Custom:
        // A width of 62.5 and a height of 100 give "Custom.62.5x100mm". Orientation is not passed
        // as an option; a TPrinterDocument file already has its pages laid out that way.
        Papel = "Custom." + QByteArray::number(Setup.CustomSizeMM.width()) + "x" +
                QByteArray::number(Setup.CustomSizeMM.height()) + "mm";
        break;
    }
    cups_option_t *Opciones = nullptr;
    int NumOpciones = 0;
    // cupsAddOption copies the strings, so temporaries are fine. It may move the array and returns
    // the new count, so both must be carried from call to call.
    NumOpciones = cupsAddOption("media", Papel.constData(), NumOpciones, &Opciones);
    // Zero or negative Copies are sent as 1.
    NumOpciones = cupsAddOption("copies", QByteArray::number(qMax(1, Copies)).constData(), NumOpciones, &Opciones);
    if (Setup.Duplex)
        NumOpciones = cupsAddOption("sides", "two-sided-long-edge", NumOpciones, &Opciones);
    if (!Setup.Color)
        NumOpciones = cupsAddOption("print-color-mode", "monochrome", NumOpciones, &Opciones);
    const int Trabajo = cupsPrintFile(Nombre.constData(), QFile::encodeName(FileName).constData(),
                                      Title.toUtf8().constData(), NumOpciones, Opciones);
    cupsFreeOptions(NumOpciones, Opciones);
    if (Trabajo == 0)
        return {false, ErrorCups(), 0};
    return {true, {}, Trabajo};
}

// Recording -----------------------------------------------------------------

QString TRecordingPrintSystem::DefaultPrinter()
{
    for (const TPrinterInfo &Info : PrinterList)
        if (Info.IsDefault)
            return Info.Name;
    return {};
}

// Shared checks of both job kinds. FailWith wins over everything, before a name is resolved; then
// the printer must be in PrinterList. The JobId is the position the job will take: with two jobs
// recorded it is 3. The caller does the append.
TPrintResult TRecordingPrintSystem::Resolver(const QString &Printer, QString &Name)
{
    if (!FailWith.isEmpty())
        return {false, FailWith, 0};
    Name = Printer.isEmpty() ? DefaultPrinter() : Printer;
    if (Name.isEmpty() || !HasPrinter(Name))
        return {false, QStringLiteral("La impresora \"%1\" no existe").arg(Name), 0};
    return {true, {}, int(Jobs.size()) + 1};
}

TPrintResult TRecordingPrintSystem::PrintRaw(const QString &Printer, const QString &Title, const QByteArray &Data)
{
    TJob Job;
    const TPrintResult Resultado = Resolver(Printer, Job.Printer);
    if (!Resultado)
        return Resultado;
    Job.Kind = TJob::TKind::Raw;
    Job.Title = Title;
    Job.Data = Data;
    Jobs.append(Job);
    return Resultado;
}

TPrintResult TRecordingPrintSystem::PrintFile(const QString &Printer, const QString &Title, const QString &FileName,
                                              const TPageSetup &Setup, int Copies)
{
    TJob Job;
    TPrintResult Resultado = Resolver(Printer, Job.Printer);
    if (!Resultado)
        return Resultado;
    QFile Fichero(FileName);
    if (!Fichero.open(QIODevice::ReadOnly))
        return {false, Fichero.errorString(), 0};
    Job.Kind = TJob::TKind::File;
    Job.Title = Title;
    // The bytes must be taken now, since EndDoc deletes its temporary file as soon as PrintFile
    // returns.
    Job.Data = Fichero.readAll();
    Job.Setup = Setup;
    // Kept as given, without the minimum of 1 that the CUPS system applies, so a test sees what
    // the caller asked for.
    Job.Copies = Copies;
    Jobs.append(Job);
    return Resultado;
}

// Page jobs -----------------------------------------------------------------

TPrinterDocument::TPrinterDocument(const QString &Printer, const TPageSetup &Setup, const QString &Title)
    : FPrinter(Printer), FSetup(Setup), FTitle(Title)
{}

// Defined here because the unique_ptr members need complete types, which the header only
// forward-declares.
TPrinterDocument::~TPrinterDocument()
{
    Abort();
}

bool TPrinterDocument::BeginDoc()
{
    // A job still open is dropped, so calling BeginDoc twice starts over.
    Abort();
    FFolder = std::make_unique<TTempJobFolder>(QStringLiteral("Impresion"));
    if (!FFolder->IsValid()) {
        // The message has to be copied before the folder object is destroyed.
        FError = FFolder->ErrorString();
        FFolder.reset();
        return false;
    }
    FWriter = std::make_unique<QPdfWriter>(FFolder->File(QStringLiteral("trabajo.pdf")));
    // Resolution and layout must be in place before the painter begins, because begin opens the
    // first page with them.
    FWriter->setResolution(Resolution);
    FWriter->setTitle(FTitle);
    FWriter->setPageLayout(FSetup.Layout());
    FPainter = std::make_unique<QPainter>();
    if (!FPainter->begin(FWriter.get())) {
        FError = QStringLiteral("No se puede escribir el trabajo de impresión");
        Abort();
        return false;
    }
    // begin has already opened page one, so NewPage belongs between pages and not before the
    // first.
    FPageNumber = 1;
    return true;
}

// Valid only after a successful BeginDoc and until EndDoc or Abort; outside that span there is no
// painter to refer to. Printing() tells which it is.
QPainter &TPrinterDocument::Canvas()
{
    return *FPainter;
}

void TPrinterDocument::NewPage()
{
    // Does nothing when no job is open, and the number stays put if the writer cannot start a
    // page.
    if (FWriter && FWriter->newPage())
        ++FPageNumber;
}

// Sends the finished file and leaves the document ready for another BeginDoc, whether or not
// sending worked. The reason for a failure is in the result; ErrorText() is not updated here.
TPrintResult TPrinterDocument::EndDoc(int Copies)
{
    if (!FPainter)
        return {false, QStringLiteral("No se ha iniciado el trabajo de impresión"), 0};
    // The painter ends before the writer goes, and both before PrintFile, which needs the PDF
    // complete on disk.
    FPainter->end();
    FPainter.reset();
    FWriter.reset(); // closes the file
    const TPrintResult Resultado =
        PrintSystem().PrintFile(FPrinter, FTitle, FFolder->File(QStringLiteral("trabajo.pdf")), FSetup, Copies);
    // The folder has to last until PrintFile has read the file.
    FFolder.reset();
    FPageNumber = 0;
    return Resultado;
}

// Works with no job open, since each step accepts an empty pointer. The painter goes before the
// writer it draws on, and the writer before the folder holding its file.
void TPrinterDocument::Abort()
{
    if (FPainter && FPainter->isActive())
        FPainter->end();
    FPainter.reset();
    FWriter.reset();
    FFolder.reset();
    FPageNumber = 0;
}

int TPrinterDocument::PageWidth() const
{
    // Millimetres to inches to dots: A5 portrait is 148 / 25.4 * 600 = 3496 wide and 4961 high.
    return qRound(FSetup.SizeMM().width() / 25.4 * Resolution);
}

int TPrinterDocument::PageHeight() const
{
    return qRound(FSetup.SizeMM().height() / 25.4 * Resolution);
}

} // namespace qvn
