// "Listado de Documento de Oferta" (registered as "fOPROLDOF") and its twin
// "Listado de Documento de Solicitud" ("fOPROLDSO"): supplier offers or
// requests for quotation printed as documents, to the printer, the preview
// or a PDF file, in a print format of the type "Oferta Proveedor" or
// "Solicitud Oferta" (or the one the supplier's instructions name). The data
// go into the print engine's two tables through the widget-free filler
// (DocumentoOfertaProveedor.h). Callers preset the ranges in
// ParametrosListadoOfProveedor; a PDF maker sets ImpresoraIncondicional on
// the open form by name and calls pbListarClick.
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
    explicit TfOPROLDOF(TComponent *AOwner) : TfOPROLDOF(AOwner, false) {}

    void FormCreate(TComponent *Sender);
    void pbListarClick(TComponent *Sender);

    TEdit *DesdeOferta = nullptr, *HastaOferta = nullptr, *DesdeProveedor = nullptr, *HastaProveedor = nullptr,
          *DesdeFecha = nullptr, *HastaFecha = nullptr;
    TCheckBox *VisualizacionPrevia = nullptr;
    TButton *pbListar = nullptr;

protected:
    // Solicitud: the requests' listing.
    TfOPROLDOF(TComponent *AOwner, bool Solicitud);

private:
    bool solicitud_;
    void AlCerrar() override;
    bool RangoCorrecto();
    TSeleccionOfertasProveedor Seleccion() const;
};

class TfOPROLDSO : public TfOPROLDOF
{
    QVN_PUBLISHED
public:
    explicit TfOPROLDSO(TComponent *AOwner) : TfOPROLDOF(AOwner, true) {}
};

} // namespace qvn
