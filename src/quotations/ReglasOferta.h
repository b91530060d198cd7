// The rules of quotation entry, without a window: the number a series
// proposes, the header checks (the web-quotation block, the customer), the
// customer's defaults, the dates and validity, a new line's number and
// defaults, the line checks and pricing (CalculoLineaOferta.h), and what a
// posted or deleted line changes (the quotation's state, freight terms, net
// weight); the header's values copied to the lines, the denial of the open
// lines and a line inserted at a position, each one unit of work. The
// quotation form keeps its state here and forwards its events; tests drive
// the same calls on the header and line tables.
#pragma once

#include "CalculoLineaOferta.h"
#include "RutasAuxiliares.h"

#include <sales/ReglasDocumentoVenta.h>

#include <QList>
#include <QVariant>

namespace qvn {

class TField;
class TQVNTable;

class TReglasOferta : public TReglasDocumentoVenta
{
public:
    TReglasOferta(TQVNTable *Cabecera, TQVNTable *Lineas);

    // The form's state the rules read and keep.
    QString MotivoGrabacion; // "ModificacionCabecera" while the header's values reach the lines
    bool EsInsercionLinea = false;
    int ContadorLineas = 0;
    // The supplier the user picks for the "Proveedor" price type (a search dialog in the form).
    std::function<std::optional<TProveedorOferta>(const QString &Articulo)> ElegirProveedor;

    // ---- header ----
    // The number a series code proposes; false with "¡ No existe la Serie !".
    bool NumeroDeSerie(const QString &Codigo, int &Numero) override;
    // The header checks; AntesDeGrabar for the post's own call. Each failed
    // check warns; all of them run.
    bool ValidacionCabecera(bool AntesDeGrabar);
    bool ValidacionClave() override { return ValidacionCabecera(false); }
    // The customer's defaults into the header being edited.
    bool DefectosCliente(int CodigoCliente, bool Silencioso = false) override;
    // Empty dates become today; the validity ends a month (of the quotation
    // date's days) after the quotation date.
    void FechasOferta();
    // The header's customer and dates into every line, in one unit of work;
    // false with "¡Los datos de cabecera no han sido reasignados!".
    bool CopiarCabeceraALineas();

    // ---- lines ----
    // The next user line number (1 to 8999, or the freed one of an insertion)
    // and a new line's price type and state.
    void NuevaLinea();
    // The line checks for the grid's selected field (empty: the post's, all
    // of them), then its pricing.
    bool ValidacionLinea(const QString &CampoSeleccionado) override;
    void CalculoLineaOferta(const QString &CampoSeleccionado);

    // ---- before an edited line is posted ----
    // What the post of an edited line takes along: the margin rows of its
    // route when its margin changed, its routes' rows when its article changed.
    struct TCambiosRutaLinea
    {
        QString DocumentoMargenes;                      // whose MARGNAUX rows go
        QString DocumentoRuta, Articulo, ArticuloNuevo; // whose routes of Articulo take ArticuloNuevo
        bool Vacios() const { return DocumentoMargenes.isEmpty() && DocumentoRuta.isEmpty(); }
    };
    // RutaMostrada: the route the form shows for the line (empty when none).
    // A changed margin whose route has margin rows asks "Al modificar el
    // margen se eliminarán ...?" (default "NO"): nothing (the post refused)
    // unless the answer is "SI".
    std::optional<TCambiosRutaLinea> CambiosRutaLinea(const TClaveRuta &RutaMostrada);
    // Inside the caller's unit of work; false when a statement failed.
    static bool EscribirCambiosRutaLinea(const TCambiosRutaLinea &Cambios);

    // ---- after a line changed ----
    // The state, the eco-tax lines, freight terms and net weight; after a
    // deletion the eco-tax lines only when a user line (below 9000) went.
    void LineaGrabada();
    void LineaEliminada(int Linea);
    // When the company charges the eco tax (PARAFACT.TieneImpuestoEcologico
    // "SI"), the lines from 9000 of a "Nacional" customer's quotation are
    // written again, one per eco article of its lines with their summed
    // quantity, as one unit of work; false (lines as before) when they cannot be.
    bool CalculaLineasImpuestoEcologico();
    // The freight terms from the customer's (or the company's) type and
    // threshold against the quotation's base; the net weight from its lines.
    void CalculoPortes();
    void CalculoPesoNeto();
    // Every "Solicitada" or "Ofertada" line becomes "Denegada", in one unit of work.
    bool DenegarLineas();
    // Frees the number of the current line: it and the following lines move
    // one up, highest first, with their auxiliary-route documents, in one
    // unit of work; refused (with its warning) when a customer-order line
    // refers to it or a later one.
    bool InsertarLinea();

    // ---- the price carried to orders and delivery notes ----
    // A customer-order line made from the quotation line.
    struct TLineaPedidoPrecio
    {
        int NumeroRegistro = 0, Linea = 0;
        Decimal Cantidad, Dto1, Dto2, Dto3;
        int CodigoMoneda = 0;
    };
    // Filled before the post of an edited line whose price changed; it
    // belongs to that one post.
    QList<TLineaPedidoPrecio> ListaPedidosPropagarPrecio;
    void PedidosPropagarPrecio();
    // After the post, when the list has rows: "¿Desea propagar el precio
    // ...?" (the list forgotten whatever the answer); on "SI" the line's price
    // and a new amount into each order line and into its delivery-note lines
    // not invoiced, in one unit of work; an invoiced note is told and left.
    // False when they could not be written: nothing changed.
    bool PropagarPrecio();

    static constexpr int PrimeraLineaGenerada = 9000;

private:
    int NumeroOferta() const;
    int Cliente() const;
    TCalculoLineaOferta Calculo();
};

} // namespace qvn
