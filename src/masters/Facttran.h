// The carriers (fFACTTRAN, TRANSPRT) on the master pattern: address and
// contacts on "General", the Instrucciones settings (the label's print
// format), the web-service settings edited section by section with their
// access keys kept encrypted, the data of the electronic transport document
// ("DeCA", its notification channel stored as 0, 1, 2 and shown by name),
// and each user's own label printer for the carrier.
#pragma once

#include <genew/maestros/FormMaestro.h>

namespace qvn {

class TComboBox;

// The notification channel's name for its stored value; empty for any other.
QString TextoCanalNotificacion(const QVariant &Valor);

class TfFACTTRAN : public TFormMaestro
{
public:
    TfFACTTRAN(TComponent *AOwner, TDeclaracionMaestro Declaracion);

    TComboBox *EditCanalNotificacion = nullptr;
    TMenuItem *AsignarImpresoraLocal1 = nullptr;

    void EditCfgServicioWebDblClick(TComponent *Sender);
    void EditInstruccionesDblClick(TComponent *Sender);
    void AsignarImpresoraLocal1Click(TComponent *Sender);
    void EditCanalNotificacionSelect(TComponent *Sender);
    void MostrarCanalNotificacion();

protected:
    void BuscarDatosEdit(TComponent *Sender) override;

private:
    // The record put into edit for an editor; false when it cannot be.
    bool EditarRegistro();
};

} // namespace qvn
