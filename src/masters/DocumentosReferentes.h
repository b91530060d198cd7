// The records that sales documents refer to (customers, articles, payment
// methods, currencies) are not deleted while a quotation, order, delivery
// note or invoice names them: the deletion is refused saying which ones.
#pragma once

#include <QString>
#include <QVariant>

namespace qvn {

// The documents that name the record of Tabla whose key is Clave, as the
// refusal lists them ("Pedido 1, Albarán 1, Factura 1"); empty when none or
// the table is not one documents refer to.
QString DocumentosQueLoUsan(const QString &Tabla, const QVariant &Clave);

// Hooks the check into every master's deletion, before anything is removed.
void RegistrarDocumentosReferentes();

} // namespace qvn
