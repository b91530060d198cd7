// The rules of delivery-note entry, without a window: the number a series
// gives a new note, the customer's data copied into it, the header checks,
// and for each line its defaults, its checks, its pricing (description,
// VAT and surcharge, commission, range price, amount) and what posting or
// deleting it does outside the line: the stock movement it carries, the
// state of the order line it serves, the note's freight and weights and the
// generated eco-tax lines (9000 up). The note form keeps its state here and
// forwards its events; tests drive the same calls on the header and line
// tables. A failure of a posting effect is answered as its reason, never
// shown as done: the form's unit of work then undoes the whole change.
#pragma once

#include "MDFacturacion.h"
#include "ReglasDocumentoVenta.h"

#include <platform/rtl/Decimal.h>

#include <QSet>
#include <optional>

namespace qvn {

class TReglasAlbaran : public TReglasDocumentoVenta
{
public:
    using TReglasDocumentoVenta::TReglasDocumentoVenta;

    // The form's state the rules read and keep.
    QString ForzadoRecalculoLineasAlbaran; // "SI", "NO" or empty when not asked
    bool HayQueModificarLinea = false;     // the lines are re-posted after a header change
    bool EsImportacionPedidos = false;
    bool EsImportacionOT = false;
    // The work order of an import whose own line has no amount: its priced lines are listed in it.
    int NumeroOrdenSinValorar = 0;
    bool EsDuplicacionAlbaran = false;
    bool EsNuevoAlbaran = false;

    static constexpr int PrimeraLineaGenerada = 9000;

    // ---- header ----
    // The number a series code gives a new note; false with "¡ No existe la Serie !".
    bool NumeroDeSerie(const QString &Codigo, int &Numero) override;
    // The customer's data into the header being edited; false (and
    // "¡ No existe el cliente !" unless Silencioso) when there is no customer.
    bool DefectosCliente(int CodigoCliente, bool Silencioso = false) override;
    // The header checks for the control left ("EditFecha", ...; empty: all
    // of them, as before a post). Every failing item is told.
    bool ValidacionCabecera(const QString &Control);
    // Whether a field the lines' movements and prices depend on changed.
    bool CabeceraAfectaLineas() const;
    // A list of rectified invoices without doubled or final commas.
    static QString LimpiarFacturasRectificadas(const QString &Lista);
    // Every line carries an invoice (Linea 0: the note) or this line does.
    bool Facturado(int Linea = 0) const;

    // The re-post of every line after a header change (HayQueModificarLinea)
    // begins and ends: meanwhile the customer's origin and which lines carry
    // an invoice are read once, at the first line that asks, the note's unit
    // of work keeping them as they are.
    void IniciarRegrabacion();
    void TerminarRegrabacion();

    // ---- lines ----
    // The next user line number (below 9000) and the exit warehouse.
    void NuevaLinea(const QString &CodigoAlmacenSalida);
    // The line checks for the grid's selected field (empty: the post's, all of them).
    bool ValidacionLinea(const QString &CampoSeleccionado) override;
    // Prices the line being edited for the selected field (empty: the post).
    void CalculoLineaAlbaran(const QString &CampoSeleccionado);

    // ---- posting a line, inside the form's unit of work ----
    // Before the post: the customer on the line and, for a new line or an
    // edited one whose movement changes, its old movements removed and its
    // new ones posted, their numbers on the line for its write. The reason
    // of a failure to remove, or "".
    QString AntesDeGrabarLinea();
    // After the post: the order line's state, the eco-tax lines, the freight
    // and weights, then a failure of the new movement. The reason of a
    // failure, or "".
    QString DespuesDeGrabarLinea(bool Insertada);
    // Before a deletion: refused for an invoiced line; the order line back to
    // pending, the movements removed. The reason of a refusal or a failure, or "".
    QString AntesDeEliminarLinea();
    // After a deletion: the eco-tax lines and the freight; the reason of a failure, or "".
    QString DespuesDeEliminarLinea();
    // The note's freight type, weight and packages from its lines as they
    // stand (after a re-post of every line, once); a reason not to is told.
    // Totales, where given, as TMDFacturacion::AsignarEmbalajeYTransporte's.
    void AsignarEmbalajeYTransporte(std::optional<TTotalesAlbaran> *Totales = nullptr);
    // Rebuilds lines 9000 up of a "Nacional" customer's note: one per eco
    // article of its lines, quantities summed, in the eco articles' order.
    QString GenerarLineasImpuestoEcologico();
    // Whether the edited line changed a field its movement carries.
    bool MovimientoCambiado() const;

    // ---- batches and versions of the line's article ----
    // The batches the line's quantity could take from its exit warehouse, as
    // the chooser shows them: "batch|quantity|expiry|warehouse" lines.
    QString PropuestaLotes() const;
    struct TLoteElegido
    {
        QString NumeroLote;
        Decimal Cantidad;
    };
    // The rows the chooser answered ("|" between fields), each batch with its quantity.
    static QList<TLoteElegido> LotesElegidos(const QString &Filas);
    // The article's own version, then each of its other versions once; none without an article.
    static QStringList VersionesArticulo(const QString &CodigoArticulo);
    // The customer's origin ("Nacional", "Intracomunitario", ...), as the note's lines take it.
    QString Origen() const;

private:
    mutable std::optional<QString> origenRegrabacion_;
    mutable std::optional<QSet<int>> facturadasRegrabacion_;
    // Why the movement posted before the line's write failed, told after it.
    QString motivoMovimiento_;

    int NumeroAlbaran() const;
    int Cliente() const;
    void ComprobarRiesgo();
    QString ModalidadSerie() const;
};

} // namespace qvn
