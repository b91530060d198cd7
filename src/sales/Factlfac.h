// "Listado de Facturas" (registered as "fFACTLFAC"): sales invoices printed as
// documents, to the printer, the preview or a PDF file. The invoices are
// chosen by ranges or a typed print list and by the customers' way of
// receiving them; their data go into the print engine's two tables through
// the widget-free filler (DocumentoFactura.h) and the engine prints them in
// the chosen format. Callers set the unit parameters (DocumentoFactura.h)
// before opening it; those that want a PDF set ImpresoraIncondicional to
// "PDF:" + a file once it exists and call pbListarClick, all by name.
#pragma once

#include "ListadoDocumento.h"

namespace qvn {

class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TMemo;
class TPageControl;
class TTabSheet;
struct TOpcionesDocumentoFactura;
struct TSeleccionFacturas;

class TfFACTLFAC : public TFormListadoDocumento
{
    QVN_PUBLISHED
public:
    explicit TfFACTLFAC(TComponent *AOwner);

    void FormCreate(TComponent *Sender);
    void pbListarClick(TComponent *Sender);

    TPageControl *PageControl1;
    TTabSheet *PaginaGeneral;
    TTabSheet *PaginaListaImpresion;
    TEdit *DesdeFactura, *HastaFactura, *DesdeCliente, *HastaCliente, *DesdeFecha, *HastaFecha, *DesdeAgente,
        *HastaAgente, *DesdeFPago, *HastaFPago, *DesdeResponsableCuenta, *HastaResponsableCuenta;
    TMemo *MemoListaImpresion;
    TCheckBox *EmisionNormal, *EmisionEMail, *EmisionEMailGNE, *EmisionXMLGNE;
    TCheckBox *EnMonedaOriginal, *AgruparArticulosConDistintoLote, *AgruparAlbaranEnLinea, *OrdenarAlbaranesPorFecha;
    TComboBox *NumeroCopias;
    TEdit *PorcentajeImportes;
    TComboBox *MarcaAgua;
    TCheckBox *VisualizacionPrevia;
    TButton *pbListar;

private:
    void AlCerrar() override;
    bool ValidacionParametrosOK();
    TSeleccionFacturas Seleccion() const;
    TOpcionesDocumentoFactura OpcionesDocumento() const;

    // The unit parameters as they stood at creation.
    QString Opciones, TipoListado, DatosTicket;
};

} // namespace qvn
