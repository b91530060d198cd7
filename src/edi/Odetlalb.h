// "Listado de Documento de Expedición EDI" (fODETLALB): the despatch
// document that travels with the goods of a range of delivery notes
// (ExpedicionEDI.h), in a format of the kind "Albaran EDI", with the arrival
// date and time and the vehicle typed. The packing list opens it on its
// delivery note (AlbaranEDIDesde, AlbaranEDIHasta, read and reset when it is
// created).
#pragma once

#include <warehouse/ListadoAlmacen.h>

namespace qvn {

extern int AlbaranEDIDesde, AlbaranEDIHasta;

class TfODETLALB : public TFormListadoAlmacen
{
    QVN_PUBLISHED
public:
    explicit TfODETLALB(TComponent *AOwner);

    void FormCreate(TComponent *Sender);
    void pbListarClick(TComponent *Sender) override;

    TEdit *DesdeAlbaran = nullptr, *HastaAlbaran = nullptr;
    TEdit *EditFechaLlegada = nullptr, *EditHoraLlegada = nullptr, *EditMatricula = nullptr;
};

} // namespace qvn
