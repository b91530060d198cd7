// "Listado de Documento de Oferta" (registered as "fOPROLDOF"): supplier
// offers printed as documents, to the printer, the preview or a PDF file, in
// a print format of the type "Oferta Proveedor" (or the one the supplier's
// instructions name). The data go into the print engine's two tables through
// the widget-free filler (DocumentoOfertaProveedor.h). Callers preset the
// ranges in ParametrosListadoOfProveedor; a PDF maker sets
// ImpresoraIncondicional on the open form by name and calls pbListarClick.
#pragma once

#include <sales/ListadoDocumento.h>

namespace qvn {

class TCheckBox;
class TEdit;
struct TSeleccionOfertasProveedor;

class TfOPROLDOF : public TFormListadoDocumento
{
    QVN_PUBLISHED
public:
    explicit TfOPROLDOF(TComponent *AOwner);

    void FormCreate(TComponent *Sender);
    void pbListarClick(TComponent *Sender);

    TEdit *DesdeOferta = nullptr, *HastaOferta = nullptr, *DesdeProveedor = nullptr, *HastaProveedor = nullptr,
          *DesdeFecha = nullptr, *HastaFecha = nullptr;
    TCheckBox *VisualizacionPrevia = nullptr;
    TButton *pbListar = nullptr;

private:
    void AlCerrar() override;
    bool RangoCorrecto();
    TSeleccionOfertasProveedor Seleccion() const;
};

} // namespace qvn
