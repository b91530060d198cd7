// Printing a PDF file page by page through the print system: QtPdf renders
// each page at the printer's resolution and the page goes out as its own
// page job, drawn to fill the printable page; a page wider than it is high
// is turned a quarter.
#pragma once

#include <platform/rtl/Exceptions.h>

#include <QString>

namespace qvn {

class EImpresionPDFError : public Exception
{
public:
    using Exception::Exception;
};

// Printer: a name of the print system (empty: the default printer). Raises
// EImpresionPDFError when the file cannot be loaded, and with the print
// system's reason when a page job could not be sent; a page whose drawing
// fails still ends its job. Answers the pages sent.
int ImprimirPaginasPDF(const QString &Archivo, const QString &Printer);

} // namespace qvn
