#include "ServiciosPrograma.h"

#include "AspectoFormularios.h"
#include "ConfiguracionFormularios.h"
#include "GanchosServicios.h"
#include "Internacionalizacion.h"
#include "MarcoFormularios.h"

#include <Geneinic.h>
#include <ModuloDatos.h>
#include <TForm.h>

namespace genew {

using namespace qvn;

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
    genew::ConfigurarForm(&Form, Opciones);
}

int TServiciosFormulariosPrograma::ScaleValue(int Valor)
{
    return genew::ScaleValue(Valor);
}

void TServiciosFormulariosPrograma::ConfigurarAspecto(TForm &Form)
{
    genew::ConfigurarAspecto(&Form);
}

void TServiciosFormulariosPrograma::SetInternacionalizacion(TForm &Form)
{
    genew::SetInternacionalizacion(&Form);
}

QString TServiciosFormulariosPrograma::GetMsgIdioma(const QString &Texto)
{
    return ModuloDatos ? ModuloDatos->GetMsgIdioma(Texto) : Texto;
}

void TServiciosFormulariosPrograma::FormKeyDownStandard(TForm &Form, Word &Key, TShiftState Shift)
{
    genew::FormKeyDownStandard(&Form, Key, Shift);
}

void TServiciosFormulariosPrograma::FormKeyPressStandard(TForm &Form, QChar &Key)
{
    genew::FormKeyPressStandard(&Form, Key);
}

TEnlaceServicios::TEnlaceServicios(TServiciosAplicacion &Servicios) : servicios_(Servicios)
{
    servicios_.SetRegistroIncidencias(this);
    InstalarServiciosFormularios();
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
