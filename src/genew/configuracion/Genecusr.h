// The personal configuration form "Configuración Personal" (registered as
// "fGENECUSR"): look, magnification, main-window size, interface mode,
// dashboard, start-up diagnostics and certificates of the person at this
// workstation, kept in the INI file's personal section and written only on
// "Aplicar"; its own button changes the signed-in user's access key at once.
#pragma once

#include <platform/ui/TForm.h>

namespace qvn {

class TfGENECUSR : public qvn::TForm
{
    QVN_PUBLISHED
public:
    explicit TfGENECUSR(qvn::TComponent *AOwner);

    void FormCreate(qvn::TComponent *Sender);
    void FormClose(qvn::TComponent *Sender, qvn::TCloseAction &Action);
    void FormKeyDown(qvn::TComponent *Sender, qvn::Word &Key, qvn::TShiftState Shift);
    void FormKeyPress(qvn::TComponent *Sender, QChar &Key);
    void pbAplicarClick(qvn::TComponent *Sender);
    void pbCancelarClick(qvn::TComponent *Sender);
    void EditAnularModalidadCoatClick(qvn::TComponent *Sender);
    void pbSubir_ItemClick(qvn::TComponent *Sender);
    void pbBajar_ItemClick(qvn::TComponent *Sender);
    void pbEliminar_ItemClick(qvn::TComponent *Sender);
    void pbAgregar_ItemClick(qvn::TComponent *Sender);
    void pbRestablecer_CfgMiDashboardDefaultClick(qvn::TComponent *Sender);
    void pbCambiarEstado2_ClaveAccesoClick(qvn::TComponent *Sender);

    // Every control from the INI file's personal section.
    void CargarConfiguracion();

    qvn::TPageControl *PageControl;
    qvn::TTabSheet *TabGeneral;
    qvn::TTabSheet *TabDashboard;
    qvn::TTabSheet *TabDiagnostico;
    qvn::TTabSheet *TabCertificados;
    qvn::TCheckBox *EditAnularModalidadCoat;
    qvn::TComboBox *EditAspectoAplicacion;
    qvn::TComboBox *EditMagnificacionAplicacion;
    qvn::TComboBox *EditDimensionesVentanaPrincipal;
    qvn::TComboBox *EditModalidadInterfazOperativa;
    qvn::TCheckBox *ReinicializarValores;
    qvn::TButton *pbCambiarEstado2_ClaveAcceso;
    qvn::TComboBox *EditSituacionInicialMiDashboard;
    qvn::TListBox *EditCfgMiDashboardDefault;
    qvn::TCheckBox *ForzarReinicioCfgMiDashboard;
    qvn::TButton *pbSubir_Item;
    qvn::TButton *pbBajar_Item;
    qvn::TButton *pbEliminar_Item;
    qvn::TButton *pbAgregar_Item;
    qvn::TButton *pbRestablecer_CfgMiDashboardDefault;
    qvn::TCheckBox *EditDiagnosticoConfiguracionRegistro;
    qvn::TCheckBox *EditDiagnosticoComprobacionDLLs;
    qvn::TCheckBox *EditDiagnosticoRealizacionBackupBD;
    qvn::TCheckBox *EditDiagnosticoAgenteMSSQL;
    qvn::TCheckBox *EditDiagnosticoPswMSSQL;
    qvn::TEdit *EditCertificadoFirmaElectronica;
    qvn::TEdit *EditCertificadoOrganismoTributario;
    qvn::TComboBox *EditTipoUbicacionCertificado;
    qvn::TPanel *PanelControl;
    qvn::TButton *pbAplicar;
    qvn::TButton *pbCancelar;

private:
    // The diagnostic boxes with their keys, in the tab's order.
    std::vector<std::pair<qvn::TCheckBox *, QString>> Diagnosticos() const;
};

} // namespace qvn
