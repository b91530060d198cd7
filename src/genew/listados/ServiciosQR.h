// The data module's services for banded reports: printing a report (at once,
// on a printer named in part, or after the print dialog), its print dialog,
// its PDF export, and the general parameters the listings read.
#pragma once

#include <platform/report/QuickRep.h>

#include <functional>

namespace qvn {

// A general parameter of the company (PARAGENE) as text; Defecto when the
// data module or the column is not there.
QString ParametroGeneralListados(const QString &Columna, const QString &Defecto = {});

// The print dialog (the data module's PrintDialog1): fills the settings with
// the printer, copies and page range chosen and, when Orientacion is given,
// the orientation; false when cancelled. Tests replace it.
extern std::function<bool(TQRPrinterSettings &Ajustes, TPrinterOrientation *Orientacion)> DialogoImpresoraQR;
// The save dialog (the data module's SaveDialog1) with a filter of entries
// "Texto|*.EXT|..." and the entry chosen (from 1); the file without its
// extension, empty when cancelled.
extern std::function<QString(const QString &Propuesto, const QString &Filtro, int &Entrada)> PedirArchivoGuardar;

// Prints the report. ImpresoraPorDefecto: the first printer whose name holds
// it (none: nothing printed); empty: at once when SolicitarDialogoImpresora
// is "NO", else after the print dialog. True when the pages went out.
bool ImprimirQR(TQuickRep &QuickRep, const QString &ImpresoraPorDefecto = {});
// The report to a PDF file, its folder made when missing; failures are shown.
bool ExportarQR(TQuickRep &QuickRep, const QString &NombreArchivo);

} // namespace qvn
