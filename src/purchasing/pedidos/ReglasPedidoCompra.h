// The rules of purchase order entry, without a window: the series' number of
// a new order, the supplier's defaults, the header checks, a new line's
// defaults, the line checks and the line's values (VAT, description, batch
// quantity, supplier prices and discounts, the amount, the alternative unit),
// and what a line's post or deletion does outside it (the order's state, the
// start part of a subcontracted operation, inspection reports, the offer and
// request lines it came from). The order form keeps its state here and
// forwards its events; tests drive the same calls on the header and line
// tables.
#pragma once

#include <genew/maestros/ReglasDocumento.h>
#include <platform/rtl/Decimal.h>

#include <QDateTime>
#include <QStringList>
#include <optional>

namespace qvn {

class TReglasPedidoCompra : public TReglasDocumento
{
public:
    using TReglasDocumento::TReglasDocumento;

    // The form's state the rules read and keep.
    int FormaPagoSerie = 0;
    QString ModalidadIVASerie;
    QString TipoPortes;
    // "ModificacionCabecera" while the header's supplier and date are copied to the lines.
    QString MotivoGrabacion;
    bool EsImportacionOfertas = false;
    bool ImportacionEnCurso = false;
    // A multiple deletion runs: lines go without questions and the order's state waits for the end.
    bool EliminacionMultiple = false;

    // ---- header ----
    // The number a series code proposes; false with "¡ No existe la Serie !".
    bool NumeroDeSerie(const QString &Codigo, int &Numero) override;
    void SinSerie() override;
    // The supplier's defaults into the header being edited; false with "¡ No
    // existe el proveedor !" (unless Silencioso) when there is no such supplier.
    bool DefectosCliente(int CodigoProveedor, bool Silencioso = false) override;
    // A new header's defaults: the first receiving address, the order type and today.
    void NuevaCabecera();
    // The header checks; DesdeGrabacion for the post's own call.
    bool ValidacionCabecera(bool DesdeGrabacion);
    bool ValidacionClave() override { return ValidacionCabecera(false); }
    // Before a "Terminado" order is edited or deleted: true when the user goes on.
    bool ConfirmaPedidoTerminado(const QString &Pregunta) const;

    // ---- lines ----
    // The next line number and the state of a new line.
    void NuevaLinea();
    // The line checks for the grid's selected field (empty: the post's, all of
    // them), then the line's values; false once told why.
    bool ValidacionLinea(const QString &CampoSeleccionado) override;
    // The line's values for the field left (empty: only what follows from every change).
    bool AsignarValoresLinea(const QString &NombreCampo);
    // The documents a destination names exist (a "PP:" line is "Previsto"); false once told why.
    bool ComprobarDestino(const QString &Destino);
    // Before an edit of a "Terminado" line: true when the user goes on.
    bool ConfirmaLineaTerminada(const QString &Pregunta) const;

    // ---- a line's life ----
    // The stored article and destination of the line being posted (its current ones when new).
    void AntesDeGrabarLinea();
    // What follows a line's post: its operation's start part, its inspection reports and the order's state.
    void DespuesDeGrabarLinea(bool Insertada);
    // What goes with a line about to be deleted: its reports, its operation's
    // start part, the offer and request lines it came from.
    void AntesDeEliminarLinea();
    // The order's state once a line is gone (not while a multiple deletion runs).
    void DespuesDeEliminarLinea();

private:
    int NumeroPedido() const;
    int Proveedor() const;
    // The inspection reports' reference of the line: "PP:" order "/" line.
    QString ReferenciaLinea() const;
    // The order and sequence of an "OF:" reference; none (after telling why) when either is not a number.
    std::optional<std::pair<int, int>> OperacionOF(const QString &Referencia) const;
    bool ValidacionArticulo();
    bool ValidacionFechaEntrega(bool Siempre);
    // An article text that names an operation or a work-order unit; false once told why.
    bool ReferenciaArticulo(const QString &Texto);
    // A closed production order's notice and, for a new line, the question about another line of the same
    // article and destination; false when the user does not go on.
    bool ReglasDestino();
    // Whether the production order of the reference is closed, told when it is.
    void AvisoOrdenCerrada(const QString &Referencia);
    void ValoresArticulo();
    void ValoresCantidad();
    void PrecioUnidadObra(const QString &Articulo);
    void IniciarOperacionSubcontratada();
    void AnularInicioOperacionSubcontratada(const QString &Articulo);
    bool Modificado(const char *Campo) const;
    void Importe();

    // The stored article of the line being posted, read before its post.
    std::optional<QString> articuloAnterior_;
};

} // namespace qvn
