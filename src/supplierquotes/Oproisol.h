// "Seleccionar las Solicitudes a Incorporar" (fOPROISOL): the modal dialog
// in which the buyer picks the pending request lines that go into a supplier
// offer. The requests of the supplier or of the reference typed are listed
// above and their pending lines below, each with the quantity still to be
// quoted; a double click marks a whole request or one line, the quantity of
// a line can be lowered, and the state each request line will take follows
// (TSeleccionSolicitudes, ImportacionSolicitudes.h).
#pragma once

#include "ImportacionSolicitudes.h"

#include <platform/ui/TForm.h>

namespace qvn {

class TButton;
class TEdit;
class TStringGrid;

class TfOPROISOL : public TForm
{
    QVN_PUBLISHED
public:
    explicit TfOPROISOL(TComponent *AOwner);

    TEdit *EditCodigoProveedor = nullptr, *EditNuestraReferencia = nullptr;
    TStringGrid *DBGrid1 = nullptr, *DBGrid2 = nullptr;
    TButton *pbConforme = nullptr, *pbCancelar = nullptr;
    int ProveedorPropuesto = 0;
    TSeleccionSolicitudes Seleccion;

    // Runs the dialog; the picked lines, none when it was cancelled.
    QList<TLineaSolicitudElegible> ImportacionSolicitudes();

    void CargarSolicitudes();
    void DBGrid1DblClick(TComponent *Sender);
    void DBGrid2DblClick(TComponent *Sender);
    void pbConformeClick(TComponent *Sender);

private:
    // The quantities typed in the lines' grid taken into the selection.
    void LeerCantidades();
    void MostrarLineas();
    QList<int> solicitudes_;
};

} // namespace qvn
