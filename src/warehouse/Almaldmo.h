// "Listado de Documento de Movimientos de Almacén" (fALMALDMO): the stock
// movements of a range of numbers and articles printed in a format of the
// kind "Movimiento Almacen" from the print engine's table
// (DocumentoMovimientos.h fills it). The movement entry form opens it on
// its current movement (both number bounds).
#pragma once

#include "ListadoAlmacen.h"

namespace qvn {

class TEdit;

class TfALMALDMO : public TFormListadoAlmacen
{
    QVN_PUBLISHED
public:
    explicit TfALMALDMO(TComponent *AOwner);

    void FormCreate(TComponent *Sender);
    void pbListarClick(TComponent *Sender) override;
    // Prints the ranges.
    void Listado();

    TEdit *DesdeArticulo = nullptr, *HastaArticulo = nullptr, *NumeroCopias = nullptr, *DesdeMovimiento = nullptr,
          *HastaMovimiento = nullptr;

private:
    bool ValidacionDatosOK();
};

} // namespace qvn
