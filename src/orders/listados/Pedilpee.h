// "Envío de Pedidos por Correo Electrónico" (registered as "fPEDILPEE"): the
// orders of the ranges whose customer is set up for the checked kind of
// emission ("TipoEmisionPedido"), each e-mailed as a PDF of its confirmation
// document through the order module. An order that fails is reported and
// the run goes on with the next.
#pragma once

#include <platform/ui/TForm.h>

namespace qvn {

class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TStatusBar;

class TfPEDILPEE : public TForm
{
    QVN_PUBLISHED
public:
    explicit TfPEDILPEE(TComponent *AOwner);

    void FormCreate(TComponent *Sender);
    void pbEnviarClick(TComponent *Sender);
    void pbSalirClick(TComponent *Sender);
    void FormClose(TComponent *Sender, TCloseAction &Action);
    void FormKeyDown(TComponent *Sender, Word &Key, TShiftState Shift);
    void FormKeyPress(TComponent *Sender, QChar &Key);
    void FormActivate(TComponent *Sender);

    bool EstaEnviando() const { return FEstaEnviando; }
    QString FormatoElegido() const;

    TComboBox *EditFormatoImpreso;
    TEdit *DesdePedido, *HastaPedido, *DesdeCliente, *HastaCliente, *DesdeFecha, *HastaFecha, *DesdeAgente,
        *HastaAgente, *DesdeResponsableCuenta, *HastaResponsableCuenta;
    TCheckBox *EmisionNormal, *EmisionEMail;
    TButton *pbEnviar, *pbSalir;
    TStatusBar *StatusBar1;

private:
    bool ValidarRangosEnvio();
    void EnviarPedidosSeleccionados();
    void MostrarEstadoListado(const QString &Texto);

    bool FEstaEnviando = false;
    QStringList CodigosFormato;
};

} // namespace qvn
