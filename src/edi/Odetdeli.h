// "Maestro de Mensajes EDI de Pedidos de Cliente" (fODETDELI): a stored
// customer message (DELINS) above the grid of its lines (LDELINS), to
// review, correct, enter and delete them; a message goes with its lines or
// not at all. A line's customer code of the article or the article's own
// code is checked and the own code put in place. The current message is
// turned into customer orders, printed or compared with the orders.
#pragma once

#include <genew/maestros/FormMaestro.h>

namespace qvn {

class TfODETDELI : public TFormMaestro
{
public:
    TfODETDELI(TComponent *AOwner, TDeclaracionMaestro Declaracion);

    TQVNTable *Table2 = nullptr; // the lines (the master's detail)
    TSpeedButton *pbGenerar_Pedidos = nullptr, *pbImprimir = nullptr, *pbImprimir2_Comparativo = nullptr;

    void EliminarMensajeClick(TComponent *Sender);
    void pbGenerar_PedidosClick(TComponent *Sender);
    void pbImprimirClick(TComponent *Sender);
    void pbImprimir2_ComparativoClick(TComponent *Sender);
    // The line's article from the column left (empty: the whole line);
    // false once told why.
    bool ValidarLinea(const QString &Campo);

protected:
    void ComprobarRegistro() override;

private:
    // The header or a line is being edited.
    bool Editando() const;
};

TDeclaracionMaestro DeclaracionMensajesEDI();

// The own code of a message line's article: the customer's code for it
// (Alternativo, with a customer), else any code of the article typed
// (Articulo); false, with "¡No existe el Artículo!" said, when a typed
// article code names none. Articulo is left as it was without a code.
bool ArticuloLineaMensajeEDI(int CodigoCliente, const QString &Alternativo, QString &Articulo, bool ComprobarArticulo);

} // namespace qvn
