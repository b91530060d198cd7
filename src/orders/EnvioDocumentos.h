// A business document mailed as a PDF: its listing program, opened
// minimised, writes it into a private temporary file, the mail service sends
// that file to the document's customer (or supplier), and the file goes away
// whatever the outcome. The order, the delivery note and the supplier offer
// and request are mailed so; the invoice uses the two halves, since it may be
// signed, kept or sent another way in between; the web basket's reply
// attaches the order written by the same first steps.
#pragma once

#include <QString>
#include <functional>

namespace qvn {

class TForm;

// Points an open listing at the file it must write.
using TSalidaListado = std::function<void(TForm *Listado, const QString &Archivo)>;

// An empty file of the temporary folder that only its owner may read, named
// Nombre made safe; a file of that name an earlier run left goes first.
// Raises when it cannot be made.
QString ArchivoTemporalPrivado(const QString &Nombre);

// Runs the listing program NombreForm (registered by name, the caller having
// preset its ranges) minimised, without preview, into Archivo: true when it
// wrote something there, the file then readable by its owner only.
bool ListadoEnArchivo(const QString &NombreForm, const QString &Archivo, const TSalidaListado &Salida);

struct TEnvioDocumento
{
    QString NombreForm;     // the listing program, registered by name
    QString TituloProgreso; // the progress window's title
    QString TipoDocumento;  // "Pedido", "Albaran", "Factura"
    int NumeroDocumento = 0;
    int CodigoCliente = 0; // the recipient's code, a supplier's for "Proveedor"
    QString Destinatario = QStringLiteral("Cliente");
    QString Documento = {}; // the mail formats' document word, when it is not TipoDocumento
    QString FechaDocumento;
    bool Masivo = false;
    TSalidaListado Salida;
};

// True once the mail service sent it; false when the listing wrote nothing
// or the send failed (the reason shown). The caller checks the rights and
// that the listing program exists, and shows the progress window.
bool EnviarDocumentoPorEMail(const TEnvioDocumento &Envio);

// The first half: the document written by its listing into a new private
// temporary file. The file, or "" when the listing wrote nothing (the empty
// file then removed); the caller removes it once done.
QString EscribirDocumentoPDF(const TEnvioDocumento &Envio);
// The second half: the files of Adjuntos ("|"-separated, the document first)
// mailed to the document's customer. True once sent; false with the reason shown.
bool EnviarCorreoDocumento(const TEnvioDocumento &Envio, const QString &Adjuntos);

} // namespace qvn
