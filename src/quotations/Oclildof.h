// "Listado de Documento de Oferta" (registered as "fOCLILDOF"): customer
// quotations printed as documents, to the printer, the preview or a PDF
// file, in a print format the user chooses, with or without prices and with
// the operations and components of each line's auxiliary route on request.
// The data go into the print engine's two tables through the widget-free
// filler (DocumentoOferta.h). Callers preset the ranges through the unit
// parameters there; a PDF maker sets ImpresoraIncondicional on the open form
// by name and calls pbListarClick.
#pragma once

#include <sales/ListadoDocumento.h>

namespace qvn {

class TCheckBox;
class TEdit;
struct TOpcionesDocumentoOferta;
struct TSeleccionOfertas;

class TfOCLILDOF : public TFormListadoDocumento
{
    QVN_PUBLISHED
public:
    explicit TfOCLILDOF(TComponent *AOwner);

    void FormCreate(TComponent *Sender);
    void pbListarClick(TComponent *Sender);

    TEdit *DesdeOferta, *HastaOferta, *DesdeCliente, *HastaCliente, *DesdeFechaOferta, *HastaFechaOferta, *DesdeAgente,
        *HastaAgente, *DesdeResponsableCuenta, *HastaResponsableCuenta;
    TCheckBox *ListarOfertasValoradas, *ListarOfertasValoradasDependiendoCliente, *OpcionDetallarComponentesEnOferta,
        *OpcionDetallarOperacionesEnOferta, *VisualizacionPrevia;
    TButton *pbListar;

private:
    void AlCerrar() override;
    bool ValidarRangosListado();
    TSeleccionOfertas Seleccion() const;
    TOpcionesDocumentoOferta OpcionesDocumento() const;
};

} // namespace qvn
