// "Envío de Pedidos por Correo Electrónico" (registered as "fPEDILPEE"): the
// orders of the ranges whose customer is set up for the checked kind of
// emission ("TipoEmisionPedido"), each e-mailed as a PDF of its confirmation
// document through the order module. An order that fails is reported and
// the run goes on with the next.
#pragma once

#include <genew/listados/FormListado.h>

namespace qvn {

class TButton;
class TCajaFormatoImpreso;
class TCheckBox;
class TEdit;

class TfPEDILPEE : public TFormListado
{
    QVN_PUBLISHED
public:
    explicit TfPEDILPEE(TComponent *AOwner);

    void FormCreate(TComponent *Sender);
    void pbEnviarClick(TComponent *Sender);

    bool EstaEnviando() const { return Listando(); }
    QString FormatoElegido() const;

    TCajaFormatoImpreso *EditFormatoImpreso;
    TEdit *DesdePedido, *HastaPedido, *DesdeCliente, *HastaCliente, *DesdeFecha, *HastaFecha, *DesdeAgente,
        *HastaAgente, *DesdeResponsableCuenta, *HastaResponsableCuenta;
    TCheckBox *EmisionNormal, *EmisionEMail;
    TButton *pbEnviar;

private:
    void AlCerrar() override;
    bool ValidarRangosEnvio();
    void EnviarPedidosSeleccionados();
    // The status text shown at once, between one mail and the next.
    void MostrarEstadoEnvio(const QString &Texto);
};

} // namespace qvn
