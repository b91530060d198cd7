// "Listado de Documento de Aviso a Transportista" (fODETLAVI): the notice
// that asks the carrier to collect the goods of a range of delivery notes
// (ExpedicionEDI.h), in a format of the kind "Aviso Transporte", with
// the pickup date and time window and the arrival date typed. The packing
// list opens it on its delivery note (AlbaranAvisoDesde, AlbaranAvisoHasta,
// read and reset when it is created).
#pragma once

#include <warehouse/ListadoAlmacen.h>

namespace qvn {

extern int AlbaranAvisoDesde, AlbaranAvisoHasta;

class TfODETLAVI : public TFormListadoAlmacen
{
    QVN_PUBLISHED
public:
    explicit TfODETLAVI(TComponent *AOwner);

    void FormCreate(TComponent *Sender);
    void pbListarClick(TComponent *Sender) override;

    TEdit *DesdeAlbaran = nullptr, *HastaAlbaran = nullptr;
    TEdit *EditFechaRecogida = nullptr, *EditDesdeHoraRecogida = nullptr, *EditHastaHoraRecogida = nullptr,
          *EditFechaLlegada = nullptr;
};

} // namespace qvn
