#include "ProgramaAutorizado.h"

#include <genew/data/Mensajes.h>
#include <genew/forms/Lanzador.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>

namespace qvn {

TForm *AbrirProgramaAutorizado(const QString &Titulo, const QString &NombreForm, const QString &Opciones)
{
    if (!Titulo.isEmpty() &&
        (!ModuloDatos || !ModuloDatos->AccesoProgramaAutorizado(SesionAplicacion.CodigoUsuario, Titulo)))
        return nullptr;
    const TFormClass clase = ClaseFormRegistrada(NombreForm);
    if (!clase) {
        MensajeInformacion(QStringLiteral("¡El programa ") + (Titulo.isEmpty() ? NombreForm : Titulo) +
                           QStringLiteral(" no está disponible en esta versión!"));
        return nullptr;
    }
    TForm *form = nullptr;
    LlamarPrograma(clase, form, NombreForm, Opciones);
    return form;
}

} // namespace qvn
