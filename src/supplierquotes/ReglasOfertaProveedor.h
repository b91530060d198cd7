// The rules of supplier offer entry, without a window: the number a series
// proposes (and the series' payment method and VAT modality), the key's
// range, the supplier's defaults, a new line's number and defaults, the line
// checks (an article's own or supplier code, a route operation, a
// production-order operation or a work-order unit) and the line's
// completion (description, unit, version, VAT, the supplier's price and
// quantity-range price and discounts, the amount in four rounded steps, the
// quantity in the other unit); the lines priced again after the header's
// date, supplier or rate changed and a line inserted at a position, each one
// unit of work. The offer form keeps its state here and forwards its events;
// tests drive the same calls on the header and line tables.
#pragma once

#include <genew/maestros/ReglasDocumento.h>

#include <QString>
#include <functional>

namespace qvn {

class TQVNTable;

class TReglasOfertaProveedor : public TReglasDocumento
{
public:
    TReglasOfertaProveedor(TQVNTable *Cabecera, TQVNTable *Lineas);

    // The form's state the rules read and keep.
    bool ForzadoRecalculoLineas = false;   // every completion step runs (the re-pricing)
    bool EsImportacionSolicitudes = false; // request lines come as they are: no completion
    bool EsImportacionOperaciones = false; // production needs: the article is the column completed
    int FormaPagoSerie = 0;                // of the series the offer's number came from
    QString ModalidadIVASerie;
    bool EsInsercionLinea = false;
    int ContadorLineas = 0;
    // The field of the grid's current column, which the completion follows
    // also on a post; without it, the field the checks were asked for.
    std::function<QString()> ColumnaActual;

    // ---- header ----
    // The number a series code proposes, the series' payment method and VAT
    // modality kept; false with "¡ No existe la Serie !".
    bool NumeroDeSerie(const QString &Codigo, int &Numero) override;
    void SinSerie() override;
    // The offer number within 1 to 999999999.
    bool ValidacionClave() override;
    // The supplier's defaults into the header being edited; false with "¡ No
    // existe el Proveedor !" (unless Silencioso) for an unknown supplier.
    bool DefectosProveedor(int CodigoProveedor, bool Silencioso = false);
    // The document window's third party is the offer's supplier.
    bool DefectosCliente(int CodigoProveedor, bool Silencioso = false) override
    {
        return DefectosProveedor(CodigoProveedor, Silencioso);
    }
    // Whether the header's edit changed what prices its lines: its date,
    // supplier or exchange rate (against DatosAnteriores).
    bool CambioPreciaLineas() const;
    // The header's supplier and reference written into every line; false
    // when they could not be.
    bool CopiarCabeceraALineas();
    // Every line of the offer put in edit and posted again with the whole
    // completion, then the header copied into the lines, as one unit of
    // work: false (every line as it was, told) when a line cannot be posted.
    bool RegrabarLineas();

    // ---- lines ----
    // A new line's defaults from the header, its state, and its number: the
    // one a line inserted before frees, else the one after the last.
    void NuevaLinea();
    // The line checks for the grid's selected field (empty: the post's, all
    // of them), then the completion.
    bool ValidacionLinea(const QString &CampoSeleccionado) override;
    void CompletarLinea(const QString &CampoSeleccionado);
    // The pick list of the Version column: the article's version, then its
    // other versions, each once.
    QStringList VersionesArticulo(const QString &CodigoArticulo) const;
    // Frees the number of the current line: it and the following lines move
    // one up, in one unit of work; refused (with its warning) when a purchase
    // order line refers to it or a later one.
    bool InsertarLinea();

private:
    int NumeroOferta() const;
    int Proveedor() const;
    // The code typed in the article column resolved to an article or an
    // accepted document reference; false once told why.
    bool ResolverCodigoArticulo();
    // A route operation's description (and extended description when the
    // general parameters carry it) from an "RU:" reference.
    void DescripcionOperacionRuta(const QString &Referencia);
};

} // namespace qvn
