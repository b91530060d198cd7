// One print job of documents, without widgets: composes them with
// TComposicionImpreso on the surface the destination asks for and hands the
// result on. "PDF:" + path writes a PDF file (pieces joined into the target,
// which is written whole or not at all); a printer name prints through the
// print system (a page job, or one raw job in text mode); the preview keeps
// page bitmaps. Temporary pieces live in a private folder of the job, removed
// when the job ends, so two jobs of one user never mix their files.
#pragma once

#include <genew/printing/ComposicionImpreso.h>

#include <platform/report/PrintSystem.h>

#include <QImage>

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
    TPageSetup Papel() const;
    // Modes "ASCII" and "MSWord" are outputs of their own, not compositions: true when the
    // format is one of them, with the outcome in Hecho.
    bool ModoSinComposicion(bool Pdf, const QString &Impresora, bool &Hecho);
    TComposicionImpreso::TResultado FResultado = TComposicionImpreso::TResultado::Compuesto;
};

} // namespace qvn
