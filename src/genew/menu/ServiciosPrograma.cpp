#include "ServiciosPrograma.h"

#include "ConfiguracionFormularios.h"
#include "MarcoFormularios.h"

#include <Geneinic.h>
#include <ModuloDatos.h>
#include <TForm.h>

namespace qvn {

TServiciosFormulariosPrograma::TServiciosFormulariosPrograma()
{
    IServiciosFormularios::Registrar(this);
}

TServiciosFormulariosPrograma::~TServiciosFormulariosPrograma()
{
    if (&IServiciosFormularios::Registrado() == this)
        IServiciosFormularios::Registrar(fGENEINIC);
}

IServiciosFormularios &TServiciosFormulariosPrograma::Base()
{
    static IServiciosFormularios porDefecto;
    return fGENEINIC ? static_cast<IServiciosFormularios &>(*fGENEINIC) : porDefecto;
}

void TServiciosFormulariosPrograma::ConfigurarForm(TForm &Form, const QString &Opciones)
{
    qvn::ConfigurarForm(&Form, Opciones);
}

void TServiciosFormulariosPrograma::FormKeyDownStandard(TForm &Form, Word &Key, TShiftState Shift)
{
    qvn::FormKeyDownStandard(&Form, Key, Shift);
}

void TServiciosFormulariosPrograma::FormKeyPressStandard(TForm &Form, QChar &Key)
{
    qvn::FormKeyPressStandard(&Form, Key);
}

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

} // namespace qvn
