// The rules of order entry by article, without a window: the lines of one
// article for one customer (LPEDIDO, filtered by state), a new line's
// defaults, the line checks and pricing as each column is left and before
// each post, and the header a new line belongs to, found by the customer's
// order reference or created for it. The header and the line are stored as
// one unit of work: the post of a new line opens it (AsignarCabecera) and the
// form ends it once the line is stored or refused (FinalizarGrabacion).
#pragma once

#include <sales/ReglasDocumentoVenta.h>

#include <array>
#include <memory>

namespace qvn {

class TTransaccion;

class TReglasPedidoArticulo : public TReglasDocumentoVenta
{
public:
    // Pedido: the header table the rules find, append and edit; Lineas: the lines shown.
    TReglasPedidoArticulo(TQVNTable *Pedido, TQVNTable *Lineas);
    ~TReglasPedidoArticulo();

    // The states of a line, in the order of the state boxes.
    static const QStringList &Estados();
    // The boxes "Ver Previsto" ... "Ver Anulado".
    std::array<bool, 4> Ver = {false, true, false, false};
    // Down: every new line gets an order of its own.
    bool CreacionIncondicional = true;
    // The customer's reference of the new line and the order of the line
    // that was current when it was started.
    QString SuPedidoNumero;
    int NumeroRegistroDup = 0;

    // The lines' WHERE filter: the article, the customer when one is typed
    // and the states whose boxes are unchecked left out. False, with
    // "¡El cliente no existe!", when the customer typed is not a number.
    bool FiltroLineas(const QString &Articulo, const QString &Cliente, QString &Filtro) const;

    // A new line's defaults for the article and the customer typed; asks for
    // the customer's order reference.
    void NuevaLinea(const QString &Articulo, const QString &Cliente);
    // The line checks for the grid's selected field (empty: all, before a post).
    bool ValidacionLinea(const QString &CampoSeleccionado) override;

    // The header of a new line before its post: the newest order of the
    // customer with the line's reference, or (none, or CreacionIncondicional)
    // a new one; the line takes its number and its next line. False, with
    // the warning, when no header could be found or stored: nothing is kept.
    bool AsignarCabecera();
    // Ends the unit of work the post of a new line opened: kept when the
    // line was stored, else undone with its header.
    void FinalizarGrabacion(bool Confirmar);
    // After a line is stored: its order takes the line's date and the state
    // of its lines. False when the date could not be written.
    bool ActualizarCabecera();

private:
    int ClienteLinea() const;
    bool CrearCabeceraPedido();
    // The order the line is worked under: its own, or for a new line the
    // current one when it was started; empty when there is none.
    QVariantMap PedidoDeLinea() const;
    void PrecioRango();
    bool ComprobarFecha(const char *Campo, const QString &Menor, const QString &FinSemana);

    std::unique_ptr<TTransaccion> transaccion_;
};

} // namespace qvn
