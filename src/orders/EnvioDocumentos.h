// A sales document mailed as a PDF: its listing program, opened minimised,
// writes it into a private temporary file, the mail service sends that file
// to the document's customer, and the file goes away whatever the outcome.
// The order and the delivery note are mailed so.
#pragma once

#include <QString>
#include <functional>

namespace qvn {

class TForm;

struct TEnvioDocumento
{
    QString NombreForm;     // the listing program, registered by name
    QString TituloProgreso; // the progress window's title
    QString TipoDocumento;  // "Pedido", "Albaran"
    int NumeroDocumento = 0;
    int CodigoCliente = 0;
    QString FechaDocumento;
    bool Masivo = false;
    // Points the open listing at the file it must write.
    std::function<void(TForm *Listado, const QString &Archivo)> Salida;
};

// True once the mail service sent it; false when the listing wrote nothing
// or the send failed (the reason shown). The caller checks the rights and
// that the listing program exists, and shows the progress window.
bool EnviarDocumentoPorEMail(const TEnvioDocumento &Envio);

} // namespace qvn
