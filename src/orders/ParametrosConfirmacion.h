// What callers hand the order confirmation document ("fPEDILCNF") before they
// open it by name, and the small rules of e-mailing orders that need no
// window: the options of one sending and which customers a bulk run takes.
#pragma once

#include <QDate>
#include <QString>

namespace qvn {

// The confirmation document reads these when it is created. When either
// order number is nonzero the six range values are used and both numbers are
// set back to 0; the dates, customers, format and type keep their values.
extern int NumeroPedidoConfirmacionDesde, NumeroPedidoConfirmacionHasta;
extern QDate FechaPedidoConfirmacionDesde, FechaPedidoConfirmacionHasta;
extern int ClientePedidoConfirmacionDesde, ClientePedidoConfirmacionHasta;
extern QString FormatoImpresoConfirmacion;       // IMPRESO.Codigo to preselect; empty: the first
extern QString TipoDocumentoImpresoConfirmacion; // IMPRESO.TipoDocumento offered; empty: both order types

// Writes the confirmation document of the preset ranges ("fPEDILCNF", opened
// by name) into a new file of the temporary folder, NombreArchivo made safe,
// that only its owner may read: its path, or empty (and no file) when nothing
// was written. Raises when the document is missing or the file cannot be made.
QString ConfirmacionPedidoEnPDF(const QString &NombreArchivo);

// The options of EnviarPedidoPorEMail ("CodigoImpreso=7,TipoDocumento=Pedido
// E-Mail,SinDialogo,Masivo"), searched as plain text, case kept; each value
// runs to the next comma.
struct TOpcionesEnvioPedido
{
    QString CodigoImpreso;
    QString TipoDocumento;
    bool Masivo = false;
};
TOpcionesEnvioPedido LeerOpcionesEnvioPedido(const QString &Opciones);

// Whether a customer's "TipoEmisionPedido" is taken under the checked boxes:
// paper takes empty, "Normal", "Ambas" and anything holding "Papel"; e-mail
// takes exactly "E-Mail", "Ambas" and "Papel+E-Mail".
bool AceptaTipoEmisionPedido(const QString &TipoEmisionPedido, bool EmisionNormal, bool EmisionEMail);

} // namespace qvn
