// One print job of documents, without widgets: composes them with
// TComposicionImpreso on the surface the destination asks for and hands the
// result on. "PDF:" + path writes a PDF file (pieces joined into the target,
// which is written whole or not at all); a printer name prints through the
// print system (a page job, or one raw job in text mode); the preview keeps
// page bitmaps. A format's Word model (mode "MSWord") and attached Word
// documents ("DocumentosAdjuntos") are filled and printed or added as PDF
// pieces; "DocumentosAdjuntos" = "Auto" runs document by document, each
// followed by the files stored for it in BLOBTAB. Temporary pieces live in a private folder of the job, removed
// when the job ends, so two jobs of one user never mix their files.
#pragma once

#include <genew/printing/ComposicionImpreso.h>

#include <platform/report/PrintSystem.h>

#include <QImage>

#include <functional>
#include <memory>
#include <vector>

namespace qvn {

class TTrabajoImpreso
{
public:
    TComposicionImpreso Composicion;
    // Pixels per inch the PDF output measures text at (general parameter ResolucionImpresosPDF, 150 when 0).
    int ResolucionPDF = 150;
    // PDF pieces to add after the composed document (attached documents), in order.
    QStringList PiezasAdicionales;

    // A file stored for a document (BLOBTAB), written into the job's folder.
    struct TArchivoAdjunto
    {
        QString Tipo; // "PDF", "DOC", "XLS" ...
        QString Archivo;
    };
    // The files stored under a table name and record key (the "Auto" run's
    // attachments), written into Carpeta, in order. None when unset.
    std::function<QList<TArchivoAdjunto>(const QString &NombreTabla, const QString &ClaveTabla, const QString &Carpeta)>
        ArchivosEnBLOBTAB;
    // Prints a stored file of type "DOC" or "PDF" on a printer (the "Auto" run on a printer).
    std::function<void(const QString &Archivo, const QString &Impresora, const QString &Tipo)> ImprimirDocumentoExt;

    // The destination as the caller gives it: "PDF:" + path.
    static bool EsDestinoPDF(const QString &ImpresoraIncondicional);

    // Writes the documents as one PDF file. False (the warning already shown) when it could not be written.
    bool ImprimirPDF(const QString &Destino);
    // Prints on that printer (empty: the default one). A format in mode "ASCII"
    // sends the header rows' StreamASCII instead.
    bool ImprimirImpresora(const QString &Impresora);
    // Mode "ASCII": every header row's StreamASCII, in Windows-1252 byte for
    // byte, as one raw job; a character without a Windows-1252 byte refuses the job.
    bool EnviarStreamASCII(const QString &Impresora);
    // Composes the preview's page bitmaps at that resolution.
    std::vector<QImage> Previsualizar(int Resolucion);

    TComposicionImpreso::TResultado Resultado() const { return FResultado; }

    // Joins the pieces into the target; a failure shows
    // "Se ha producido un error al generar el archivo PDF. Motivo: " + the reason.
    static bool UnirArchivosPDF(const QStringList &Piezas, const QString &Destino);

private:
    // The printer's job for the format loaded: its paper, orientation and title.
    std::unique_ptr<TPrinterDocument> ConfigurarImpresora(const QString &Impresora) const;
    // Modes "ASCII" and "MSWord" and the per-document run with attachments are
    // outputs of their own: true when the format asks for one, with the outcome
    // in Hecho. Destino is the PDF file or the printer; Adjuntos gets the
    // format's "DocumentosAdjuntos".
    bool SalidaPropia(bool Pdf, const QString &Destino, bool &Hecho, QString &Adjuntos);
    // The documents one by one ("DocumentosAdjuntos" = "Auto"), each followed by its stored files.
    bool ImprimirConAdjuntos(const TDefinicionImpreso &Formato, bool Pdf, const QString &Destino);
    // The documents composed into a PDF piece; false (warned) when not written.
    bool ComponerPDF(const QString &Pieza);
    // The documents composed on the printer as one job.
    bool ComponerEnImpresora(const QString &Impresora);
    TComposicionImpreso::TResultado FResultado = TComposicionImpreso::TResultado::Compuesto;
};

} // namespace qvn
