// The outputs of a print job that are Word documents rather than composed
// pages: the model of a format in mode "MSWord" and the Word documents
// attached to a format ("DocumentosAdjuntos"), each filled in place for
// every document with its header values ("$" + column + "$") and then
// printed or converted to a PDF piece; and the two conversions the suite's PDF
// component offers, which keep its contract: an empty msgError means success.
//
// Filling needs no word processor (the .docx is rewritten through libzip);
// printing and PDF pieces go through the office suite's converter run
// headless. Working copies and pieces live in the job's private folder.
#pragma once

#include <genew/printing/ComposicionImpreso.h>

#include <QStringList>

#include <functional>

namespace qvn {

// The start of every message of a PDF that could not be written.
inline const QString kErrorPDF = QStringLiteral("Se ha producido un error al generar el archivo PDF. Motivo: ");

// Converts a Word file (.docx or .doc) to a PDF file.
bool MSWordAPDF(const QString &PathArchivoOrigenWord, const QString &PathArchivoDestinoPDF, QString &msgError);
// One PDF file with the pages of the files listed (paths separated by ","), in list order.
bool MergeListaArchivosPDF(const QString &PathsArchivosPDF, const QString &pathArchivoDestino, QString &msgError);

// The placeholder values of a header row: every column with its value as text,
// CR LF turned into CR, cut to Limite characters when Limite > 0.
QList<QPair<QString, QString>> ValoresPlaceholders(const TTablaImpreso &Cabecera, int Fila, int Limite = 0);

// The file of one item of the "DocumentosAdjuntos" list for a header row: the
// item itself, or for "<prefix>Camp=<column>.<extension>" the prefix + the
// column's value + "." + extension. Empty when the column does not exist or its
// value would lead out of the prefix's folder. "\" is a separator.
QString ArchivoDocumentoAdjunto(const QString &Item, const TTablaImpreso &Cabecera, int Fila);

class TSalidaWord
{
public:
    // Pdf: the filled documents are converted into pieces of the job's folder
    // Carpeta, listed in Piezas; otherwise they are printed on Impresora
    // (empty, "Ninguna" or "Predeterminada": the default printer).
    TSalidaWord(const QString &Carpeta, bool Pdf, const QString &Impresora);

    // Mode "MSWord": the model filled whole for every header row. Stops at a
    // copy that cannot be filled. False when nothing could be done (warned).
    bool ImprimirDocumentoModelo(const QString &Modelo, const TTablaImpreso &Cabecera);
    // The attached documents of the list for every header row, values cut to
    // 255 characters; a document that cannot be filled is skipped.
    bool ImprimirDocumentosWord(const QString &Lista, const TTablaImpreso &Cabecera);
    // A ready file (type "DOC" or "PDF") printed, or added as a piece.
    void Salida(const QString &Archivo, const QString &Tipo);

    QStringList Piezas;

private:
    // The word processor can be reached; otherwise warned.
    bool Conectar() const;
    // The working copy of a document in the job's folder, as .docx.
    QString CopiaDeTrabajo(const QString &Documento);
    // Fills the copy with a header row's values; false when it cannot be opened.
    bool Rellenar(const QString &Copia, const TTablaImpreso &Cabecera, int Fila, int Limite);
    QString NuevoNombre(const QString &Prefijo, const QString &Extension);

    QString FCarpeta;
    bool FPdf;
    QString FImpresora;
    int FNumero = 0;
};

// Prints a PDF or Word ("DOC") file on the printer through the print system;
// other types print nothing. The default of TTrabajoImpreso::ImprimirDocumentoExt.
void ImprimirArchivoEnImpresora(const QString &Archivo, const QString &Impresora, const QString &Tipo);

} // namespace qvn
