/*
 * Opens a registered form by its name, once the user's right to its title is confirmed, and gives
 * back nullptr when that fails. The FTP mailbox takes the same path: its customer travels in the
 * shared ClienteFTP, set just before the opening and cleared just after it, and only then is the
 * requested page selected.
 */
#include "ProgramaAutorizado.h"

#include <genew/data/Mensajes.h>
#include <genew/forms/Lanzador.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <genew/servicios/ParametrosEDI.h>
#include <genew/servicios/ProgramasYPestanas.h>
#include <platform/ui/StdCtrls.h>

namespace qvn {

TForm *AbrirProgramaAutorizado(const QString &Titulo, const QString &NombreForm, const QString &Opciones)
{
    // An empty title skips the check; with a title, a missing ModuloDatos counts as a refusal.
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

TForm *AbrirBuzonFTPCliente(int CodigoCliente, const QString &Pagina)
{
    ClienteFTP = CodigoCliente;
    TForm *buzon = AbrirProgramaAutorizado(QStringLiteral("Consulta del Buzón FTP"), QStringLiteral("fODETCFTP"),
                                           QStringLiteral("Create"));
    // The mailbox reads the customer when it opens: a refused one must not leave it for the next.
    ClienteFTP = 0;
    // A refused or unavailable mailbox has no pages to select.
    if (buzon)
        SetActiveTab(dynamic_cast<TPageControl *>(buzon->FindComponent(QStringLiteral("PageControl1"))),
                     dynamic_cast<TTabSheet *>(buzon->FindComponent(Pagina)));
    return buzon;
}

} // namespace qvn
