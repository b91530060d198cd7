// Another program opened by form name from a form's button, once the user's
// right to its title is checked (the check tells why not); a program given
// without a title is part of the calling form's own work and needs no right
// of its own.
#pragma once

#include <QString>

namespace qvn {

class TForm;

// The form opened, or nullptr when the right is refused or the program is not
// built in this version (said so, by its title, or by its form name when it
// has none).
TForm *AbrirProgramaAutorizado(const QString &Titulo, const QString &NombreForm, const QString &Opciones = {});
// "Consulta del Buzón FTP" opened anew on a customer's mailbox and its page
// for the caller's kind of document ("PagORDRSP", "PagAVIEXP", "PagINVOIC").
TForm *AbrirBuzonFTPCliente(int CodigoCliente, const QString &Pagina);

} // namespace qvn
