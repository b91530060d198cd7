// "Generación de Etiquetas de Expedición" (fFACTEXPT, modal): registers the
// shipment of one delivery note with its carrier, reprints the labels the
// carrier returned and cancels the shipment. It works on the note's ALBARAN
// row: the per-shipment settings (CfgEtiquetaServicioWeb) start from the
// carrier's template, the carrier calls go through ServiciosExpedicion()
// (ExpedicionTransporte.h), and a carrier without settings falls back on
// the program's own shipping labels ("fFACTLEEN", by name). The opener sets
// NumeroAlbaran, calls InizializaDatos and shows it modally.
#pragma once

#include <platform/ui/TForm.h>

namespace qvn {

class TButton;
class TDBEdit;
class TDBMemo;
class TEdit;
class TMemo;
class TPageControl;
class TQVNDataSource;
class TQVNTable;
class TSpeedButton;
class TTabSheet;

class TfFACTEXPT : public TForm
{
    QVN_PUBLISHED
public:
    explicit TfFACTEXPT(TComponent *AOwner);
    ~TfFACTEXPT() override;

    int NumeroAlbaran = 0;
    QString ProveedorServicio;
    QString ValidarTipoServicio;

    void InizializaDatos();

    void FormCreate(TComponent *Sender);
    void pbEnviarClick(TComponent *Sender);
    void pbEliminarClick(TComponent *Sender);
    void pbImprimirClick(TComponent *Sender);
    void pbSalirClick(TComponent *Sender);
    void pbBuscar_TiposServicioClick(TComponent *Sender);
    void pbIrA_GuardarTipoServicioEnClienteClick(TComponent *Sender);
    void EditCfgEtiquetaServicioWebExit(TComponent *Sender);
    void EditTipoExit(TComponent *Sender);

    TQVNTable *Table1 = nullptr;
    TQVNDataSource *DataSource1 = nullptr;
    TPageControl *PageControl1 = nullptr;
    TTabSheet *pGeneral = nullptr, *pDatosAux = nullptr, *pMensajes = nullptr;
    TDBMemo *EditCfgEtiquetaServicioWeb = nullptr;
    TMemo *EditMensajes = nullptr;
    TEdit *EditNombreTransporte = nullptr, *EditTipoServicio = nullptr, *EditTipoEnvio = nullptr,
          *EditTipoEtiqueta = nullptr;
    TDBEdit *EditFechaTransporte = nullptr, *EditHoraTransporte = nullptr;
    TSpeedButton *pbBuscar_TiposServicio = nullptr, *pbIrA_GuardarTipoServicioEnCliente = nullptr;
    TButton *pbEnviar = nullptr, *pbEliminar = nullptr, *pbImprimir = nullptr, *pbSalir = nullptr;

private:
    QString Campo(const char *Nombre) const;
    int CodigoTransporte() const;
    QString CfgServicioWeb() const;
    void Grabar();
    void MostrarMensajes(const QString &Texto);
    // The program's own shipping labels of this note, printed at once.
    void EtiquetasPropias();
    void Releer();
    // The three settings edits and their keys.
    QString ClaveDe(const TEdit *Edit) const;
    // The note's carrier is one of the carriers' master (read as the form is prepared).
    bool conTransportista_ = false;
};

} // namespace qvn
