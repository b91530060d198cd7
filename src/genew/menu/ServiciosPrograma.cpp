#include "ServiciosPrograma.h"

#include "GanchosServicios.h"
#include "MenuLateral.h"
#include <genew/forms/ConfiguracionFormularios.h>
#include <genew/forms/Internacionalizacion.h>
#include <genew/forms/MarcoFormularios.h>
#include <genew/servicios/AspectoFormularios.h>

#include <genew/modulo/ModuloDatos.h>
#include <genew/shell/Geneinic.h>
#include <platform/ui/TForm.h>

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

int TServiciosFormulariosPrograma::ScaleValue(int Valor)
{
    return qvn::ScaleValue(Valor);
}

int TServiciosFormulariosPrograma::DesplazamientoMenuLateral()
{
    return qvn::DesplazamientoMenuLateral();
}

void TServiciosFormulariosPrograma::ConfigurarAspecto(TForm &Form)
{
    qvn::ConfigurarAspecto(&Form);
}

void TServiciosFormulariosPrograma::SetInternacionalizacion(TForm &Form)
{
    qvn::SetInternacionalizacion(&Form);
}

QString TServiciosFormulariosPrograma::GetMsgIdioma(const QString &Texto)
{
    return ModuloDatos ? ModuloDatos->GetMsgIdioma(Texto) : Texto;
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

} // namespace qvn
