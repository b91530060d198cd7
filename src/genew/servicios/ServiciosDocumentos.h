// The service form's document services: a record's electronic documentation,
// the plain text of Word and RTF documents, a rich edit's printable page and
// the standard margins, loading a list or a picture from a file, the four jobs
// of the external document program, and PDF signing, the PDF printer settings
// and PDF printing.
//
// The external document program (qvnlextdx beside the program, built with
// it) takes each job as the verb and the path of a job file G.INI (G a new
// GUID): "PathDocumento=" and then "PathArchivoValores=" (the G.VAL of the
// Word value jobs), "NombreImpresora=" (printing) or "PathResultado=" (the
// signature check, whose result it writes there). The job files live in a
// private folder of the job and go with it; the program is started with an
// argument list (no batch file, no shell) and awaited while the window keeps
// answering.
#pragma once

#include <QImage>
#include <QMargins>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QTextEdit;

namespace qvn {

void TratamientoDocumentacionElectronica(const QString &NombreTabla, const QString &ClaveTabla);

// The text as Word saves it in text format (lines ending in CR LF), also left
// as a ".txt" of the document's name in a private folder kept until the end of
// the run. A .doc is converted to .docx first. Errors raise.
QString GetTextFromWordDocument(const QString &FullPathDocumento);
// The text of an RTF file as a plain-text rich edit reads it (lines ending in CR LF).
QString GetTextFromRTFDocument(const QString &FullPathDocumento);

// The current printer's metrics, in its dots.
struct TMetricasImpresora
{
    int PuntosPorPulgadaX = 0;
    int PuntosPorPulgadaY = 0;
    int AnchoPagina = 0;
    int AltoPagina = 0;
    int MargenFisicoX = 0;
    int MargenFisicoY = 0;
};
TMetricasImpresora MetricasImpresoraActual();
// The page rectangle of a rich edit, in printer dots relative to the printable
// area (right() and bottom() are the page's right and bottom edges): margins in inches, or centimetres when
// MeasurementType is exactly "Centimeters"; nothing for an empty MeasurementType.
std::optional<QRect> RectanguloPaginaRichEdit(const TMetricasImpresora &Metricas, double RTLeftMargin,
                                              double RTRightMargin, double RTTopMargin, double RTBottomMargin,
                                              const QString &MeasurementType);
// Sets that rectangle (on the current printer) as the control's "PageRect",
// which its printing reads. Always true.
bool SetRichEditPageRect(QTextEdit *TheRichEdit, double RTLeftMargin, double RTRightMargin, double RTTopMargin,
                         double RTBottomMargin, const QString &MeasurementType);
// Each margin 3 pixels, scaled as the interface is.
void SetStandardMargins(QMargins &Margins);
// False for an empty name or a missing file (the object unchanged); a list
// that cannot be read is emptied, a picture that cannot be read left as it was.
bool LoadFromFile(QStringList *Objeto, const QString &Archivo);
bool LoadFromFile(QImage *Objeto, const QString &Archivo);

void ReemplazarValoresDocumentoWord(const QString &PathDocumento, const QString &Valores);
void AbrirDocumentoWord(const QString &PathDocumento, const QString &Valores);
// TipoDocumento "DOC" or "PDF".
void ImprimirDocumentoExt(const QString &PathDocumento, const QString &NombreImpresora, const QString &TipoDocumento);
// True when the program reported the signature's data: DatosFirma then holds
// the whole result file (its first line, then Name=Value lines). A result of
// fewer than two lines raises.
bool VerificarFirmaElectronica(const QString &PathDocumento, QString &DatosFirma);
// Starts the external document program and waits for it; false when it could
// not start. Tests replace it.
std::function<bool(const QString &Programa, const QStringList &Argumentos)> &EjecutorDocumentosExternos();
inline const QString ProgramaDocumentosExternos = QStringLiteral("qvnlextdx");

// Signs with the company's electronic-signature certificate at the position
// of the general parameter PosicionCertificadoFirma; a failure warns and answers false.
bool FirmarPDF(const QString &PathPDFOrigen, const QString &PathPDFDestino);
// X1,Y1,X2,Y2 of a position text: missing parts take 20, 0, 100, 100; a part that is not a number counts 0.
QRect PosicionFirma(const QString &Posicion);
// Name=value lines written under the key (ClaveRegistro, or the INI key
// ClaveRegistroPDFCreator); a comma list of names read back as lines
// name=value, each ended by CR LF. Nothing in this program reads these
// values: PDF output is Qt's own writer and printers are the CUPS queues.
bool SetConfigPDFCreator(const QString &Opciones, const QString &ClaveRegistro);
QString GetConfigPDFCreator(const QString &Opciones, const QString &ClaveRegistro);
// Every page as its own print job on the printer (an unknown name: the
// default one); without a name the print dialog asks, and cancelling prints
// nothing. A file that cannot be loaded raises.
void ImprimirPDF(const QString &NombreArchivo, const QString &NombreImpresora);
// The print dialog ImprimirPDF shows: true with the chosen printer. Tests replace it.
std::function<bool(QString &Impresora)> &DialogoImpresoraPDF();

} // namespace qvn
