// The rules of customer order entry, without a window: the series' number
// of a new order, the customer's defaults, the header checks, a new line's
// defaults, the line checks and the pricing of a line (description, VAT and
// surcharge, commission, range price, amount), the lines by optimal batch,
// the credit-risk warnings, the freight terms and the net weight. The order
// form keeps its state here and forwards its events; tests drive the same
// calls on the header and line tables.
#pragma once

#include <orders/TotalesPedido.h>
#include <platform/rtl/Decimal.h>
#include <sales/ReglasDocumentoVenta.h>

#include <QMap>
#include <QPair>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace qvn {

class TDataSet;
class TField;
class TQVNTable;

class TReglasPedido : public TReglasDocumentoVenta
{
public:
    using TReglasDocumentoVenta::TReglasDocumentoVenta;

    // The form's state the rules read and keep.
    QString ForzadoRecalculoLineasPedido;
    QString MotivoGrabacion;
    QString CodigoArticuloAnterior;
    bool EsImportacionOfertas = false;

    // ---- header ----
    // The number a series code proposes; false with "¡ No existe la Serie !".
    bool NumeroDeSerie(const QString &Codigo, int &Numero) override;
    // The customer's defaults into the header being edited; false (and
    // "¡ No existe el cliente !" unless Silencioso) when there is no customer.
    bool DefectosCliente(int CodigoCliente, bool Silencioso = false) override;
    // The header checks; DesdeGrabacion for the post's own call.
    bool ValidacionCabecera(bool DesdeGrabacion);
    bool ValidacionClave() override { return ValidacionCabecera(false); }
    // Whether the post of an edited header must re-post its lines.
    bool CabeceraAfectaLineas() const;

    // ---- lines ----
    // The next user line number (below 9000) and the state of a new line.
    void NuevaLinea();
    // The line checks for the grid's selected field (empty: the post's, all of them).
    bool ValidacionLinea(const QString &CampoSeleccionado) override;
    // Prices the line being edited for the selected field (empty: the post).
    void CalculoLineaPedido(const QString &CampoSeleccionado);
    // Appends priced lines for the total: the multiples of the article's
    // optimal batch, then the rest; the lines post without checks.
    bool GenerarLineaRangosLoteOptimo(const QString &CodigoArticulo, const Decimal &Total);
    // The quantity of the line already shipped.
    Decimal CantidadEnviada() const;
    // Between true and false, every line of the order is posted again: the series' VAT modality of the
    // order and the parameters of the texts a line takes, which posting them does not change, are read by
    // the first line priced for them all.
    void RegrabacionLineas(bool Inicio);

    // ---- after a line changed ----
    // Rebuilds the generated lines (9000 up) of a "Nacional" customer's
    // order: one per eco-tax article of its lines, quantities summed, in the
    // order of the eco articles' codes, as one unit of work.
    bool GenerarLineasImpuestoEcologico();
    void CalculoPortes();
    // The order's totals it weighed the order by; none when it did not.
    std::optional<TTotalesPedido> CalculoPesoNeto();

    // The card-payment indicator: "Blanco" without a request, "Verde" once
    // paid, else "Rojo" for a request of today or one whose link has expired
    // (CaducidadEnlace days), "Morado" while it is still valid.
    static QString SemaforoTPVVirtual(const QDateTime &Solicitud, const QDateTime &Pago, int CaducidadEnlace,
                                      const QDate &Hoy);

    static constexpr int PrimeraLineaGenerada = 9000;

private:
    class TArticuloLinea;
    void CalculoLineaPedido(const QString &CampoSeleccionado, TArticuloLinea &Articulo);
    int NumeroPedido() const;
    int Cliente() const;
    // The line's price, discounts and amount for a range quantity.
    void PrecioRango(const QString &Articulo, const Decimal &CantidadRango);
    // ... from the terms of that quantity as MirarEspecificacionRangoCliente gives them.
    void PrecioRango(const QVariant &Rango);
    void Importe();
    void Descripcion(const QVariant &Especificacion);
    // Which of the terms' texts beside the description a line takes, by the parameters.
    struct TTextosLinea
    {
        bool Ampliada = false;
        bool Version = false;
    };
    TTextosLinea TextosLinea();
    void ComprobarRiesgo();
    QString ModalidadSerie();

    bool regrabacion_ = false;
    std::optional<QString> modalidadRegrabacion_;
    std::optional<TTextosLinea> textosRegrabacion_;
};

} // namespace qvn
