#include "ServiciosPrograma.h"

#include <ModuloDatos.h>
#include <TForm.h>

namespace genew {

using namespace qvn;

TEnlaceServicios::TEnlaceServicios(TServiciosAplicacion &Servicios) : servicios_(Servicios)
{
    servicios_.SetRegistroIncidencias(this);
}

TEnlaceServicios::~TEnlaceServicios()
{
    servicios_.SetRegistroIncidencias(nullptr);
}

void TEnlaceServicios::GeneracionIncidenciaAplicacion(const QString &Descripcion, const QString &Condiciones,
                                                      TComponent *Sender)
{
    if (!ModuloDatos)
        return;
    auto *form = dynamic_cast<TForm *>(Sender);
    ModuloDatos->GeneracionIncidenciaAplicacion(Descripcion, Condiciones, Sender, form ? form->Caption() : QString());
}

} // namespace genew
