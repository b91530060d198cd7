// The order book's parameters (fPEDIPARA, "Parámetros de ..."): the one
// PARAPEDI row the order module reads (series numbering, the new order's
// situation, which description order documents print, the price offered to
// specifications), the card-payment gateway's settings, whose keys are
// stored encrypted and shown masked, and the gateway's error texts.
#pragma once

#include "ParametrosModulo.h"

#include <platform/ui/DBCtrls.h>

namespace qvn {

// The defaults of the row created on first opening.
const TDefectosParametros &DefectosParametrosPedidos();
// The gateway editor's keys in their order, and the values it offers.
QString PlantillaConfiguracionTPV();
QString OpcionesConfiguracionTPV();

class TfPEDIPARA : public TFormParametros
{
    QVN_PUBLISHED
public:
    explicit TfPEDIPARA(TComponent *AOwner);

    TMemo *EditCfgTPVVirtual = nullptr;
    TDBMemo *EditErroresTPVVirtual = nullptr;

    void EditCfgTPVVirtualDblClick(TComponent *Sender);
    // The settings as the page shows them: the secrets masked.
    void MostrarCfgTPVVirtual();

protected:
    TDataSet *TablaModulo() const override;
    void RegistroPreparado() override { MostrarCfgTPVVirtual(); }
    bool eventFilter(QObject *Watched, QEvent *Event) override;
};

} // namespace qvn
