// The rules of goods receipt entry, without a window: a new header's date,
// time and rate, the supplier's defaults, the header checks, a new line's
// number and warehouse, the line checks (warehouse, location, the article or
// the supplier's own code for it, a subcontracted operation or a work-order
// unit, the destination) and the line's values (VAT, the supplier's terms,
// the amount with its discounts in cascade). The receipt form keeps its
// state here and forwards its events; tests drive the same calls on the
// header and line tables.
#pragma once

#include <genew/maestros/ReglasDocumento.h>

namespace qvn {

class Decimal;

// A number field of the receipt exactly, 0 when empty.
Decimal CifraCampoEntrada(const TField *Campo);

class TReglasEntrada : public TReglasDocumento
{
public:
    using TReglasDocumento::TReglasDocumento;

    // The supplier's defaults into the header being edited; false with "¡ No
    // existe el Proveedor !" (unless Silencioso) when there is no such supplier.
    bool DefectosCliente(int CodigoProveedor, bool Silencioso = false) override;
    // Today, the current time and rate 1.
    void NuevaCabecera();
    // The header checks: the date, the supplier of a new receipt.
    bool ValidacionCabecera(bool DesdeGrabacion);
    bool ValidacionClave() override { return ValidacionCabecera(false); }

    // The next typed line number (false with a warning when 8999 is taken) and the entry warehouse.
    bool NuevaLinea();
    // The line checks for the grid's selected field (empty: the post's, all of
    // them), then the line's values; false once told why.
    bool ValidacionLinea(const QString &CampoSeleccionado) override;
    // The line's values for the field left (empty: only the amount).
    void AsignarValoresLinea(const QString &NombreCampo);
    // The warehouse a line enters when quality inspects it: the quality
    // warehouse for an article whose control range counts pieces, else the
    // warehouse parameter AlmacenSalida.
    static QString AlmacenEntradaCalidad(const QString &CodigoArticulo);

    // A purchase-order import runs: no checks or defaults per line.
    bool EsImportacionPedidos = false;

private:
    int NumeroRegistro() const;
    int Proveedor() const;
    bool ValidacionArticulo();
    bool ValidacionDestino();
};

} // namespace qvn
