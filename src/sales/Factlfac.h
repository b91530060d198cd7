// "Listado de Facturas" (registered as "fFACTLFAC"): sales invoices printed as
// documents, to the printer, the preview or a PDF file. The invoices are
// chosen by ranges or a typed print list and by the customers' way of
// receiving them; their data go into the print engine's two tables through
// the widget-free filler (DocumentoFactura.h) and the engine prints them in
// the chosen format. Callers set the unit parameters (DocumentoFactura.h)
// before opening it; those that want a PDF set ImpresoraIncondicional to
// "PDF:" + a file once it exists and call pbListarClick, all by name.
#pragma once

#include <platform/ui/TForm.h>

namespace qvn {

class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TMemo;
class TPageControl;
class TStatusBar;
class TTabSheet;
struct TOpcionesDocumentoFactura;
struct TSeleccionFacturas;

class TfFACTLFAC : public TForm
{
    QVN_PUBLISHED
public:
    explicit TfFACTLFAC(TComponent *AOwner);

    void FormCreate(TComponent *Sender);
    void pbListarClick(TComponent *Sender);
    void pbSalirClick(TComponent *Sender);
    void FormClose(TComponent *Sender, TCloseAction &Action);
    void FormKeyDown(TComponent *Sender, Word &Key, TShiftState Shift);
    void FormKeyPress(TComponent *Sender, QChar &Key);
    void FormActivate(TComponent *Sender);

    const QString &ImpresoraIncondicional() const { return FImpresoraIncondicional; }
    void SetImpresoraIncondicional(const QString &Value) { FImpresoraIncondicional = Value; }
    bool Listando() const { return FListando; }
    // The format code chosen; empty when none is offered.
    QString FormatoElegido() const;

    TPageControl *PageControl1;
    TTabSheet *PaginaGeneral;
    TTabSheet *PaginaListaImpresion;
    TComboBox *EditFormatoImpreso;
    TEdit *DesdeFactura, *HastaFactura, *DesdeCliente, *HastaCliente, *DesdeFecha, *HastaFecha, *DesdeAgente,
        *HastaAgente, *DesdeFPago, *HastaFPago, *DesdeResponsableCuenta, *HastaResponsableCuenta;
    TMemo *MemoListaImpresion;
    TCheckBox *EmisionNormal, *EmisionEMail, *EmisionEMailGNE, *EmisionXMLGNE;
    TCheckBox *EnMonedaOriginal, *AgruparArticulosConDistintoLote, *AgruparAlbaranEnLinea, *OrdenarAlbaranesPorFecha;
    TComboBox *NumeroCopias;
    TEdit *PorcentajeImportes;
    TComboBox *MarcaAgua;
    TCheckBox *VisualizacionPrevia;
    TButton *pbListar, *pbSalir;
    TStatusBar *StatusBar1;

private:
    bool ValidacionParametrosOK();
    TSeleccionFacturas Seleccion() const;
    TOpcionesDocumentoFactura OpcionesDocumento() const;
    void MostrarEstado(const QString &Texto);

    QString FImpresoraIncondicional;
    bool FListando = false;
    // The unit parameters as they stood at creation.
    QString Opciones, TipoListado, DatosTicket;
    QStringList CodigosFormato;
};

} // namespace qvn
