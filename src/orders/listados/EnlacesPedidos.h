// The way from the order follow-up forms back to order entry: the user's
// right is checked on the title the links name and on the title the order
// form carries in the menu, so that a program set to "Ninguno" in the menu
// is never reached by a link of another name.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace qvn {

class TForm;

// Whether the signed-in user may open every one of the titles (each refusal warns by itself).
bool AccesoProgramasAutorizado(const QStringList &Titulos);
// A document another form keeps: the titles whose rights it needs, the
// form's name and the field and value its Table1 is positioned on (none: the
// form is only opened), or what limits the opened form to the documents
// wanted (a range of its own).
struct TEnlaceDocumento
{
    QStringList Titulos;
    QString NombreForm;
    QString Campo;
    QVariant Valor;
    std::function<void(TForm &Form)> Limitar;
};
// Opens the form by name on the record and closes it again when the record is
// not found; a form not built answers "¡El programa ... no está disponible en
// esta versión!" with the first title.
void AccederADocumento(const TEnlaceDocumento &Enlace);
// Opens order entry ("fPEDIPEDI") on the order; closes it again when the order is not found.
void AccederAPedidoCliente(int NumeroRegistro);

} // namespace qvn
