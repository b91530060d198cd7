// "Consulta de Operaciones en Curso por Artículo" (fPRODOFAR): an article's
// open manufacturing orders operation by operation (OperacionesEnCurso.h),
// with its available stock and its quantities pending shipment and
// manufacture. A double click on an inventory cell corrects it by a work
// report; on a real quantity it offers it as the order's planned quantity,
// every operation keeping its proportion. A user with a read-only right to
// the query changes nothing. The article form and the order-by-article form
// open it by name, set EditCodigoArticulo and call pbAplicarClick.
#pragma once

#include "OperacionesEnCurso.h"

#include <platform/ui/TForm.h>

namespace qvn {

class TButton;
class TSpeedButton;
class TEdit;
class TStringGrid;

class TfPRODOFAR : public TForm
{
    QVN_PUBLISHED
public:
    explicit TfPRODOFAR(TComponent *AOwner);

    TEdit *EditCodigoArticulo = nullptr, *EditDescripcionArticulo = nullptr, *EditDisponible = nullptr,
          *EditCantidadPendienteEnviar = nullptr, *EditPendienteFabricacion = nullptr;
    TButton *pbAplicar = nullptr, *pbSalir = nullptr;
    // Down: the cells of operations at that progress grade ("0" to "3") are shown.
    TSpeedButton *pbVerGradoAvanceCero = nullptr, *pbVerGradoAvanceUno = nullptr, *pbVerGradoAvanceDos = nullptr,
                 *pbVerGradoAvanceTres = nullptr;
    TStringGrid *DBGrid1 = nullptr;
    TOperacionesEnCurso Operaciones;

    void pbAplicarClick(TComponent *Sender);
    void DBGrid1DblClick(TComponent *Sender);
    bool ValidarArticulo();
    void CargarOperaciones();
    void MostrarOperaciones();
};

} // namespace qvn
