/*
 * Takes the user from a link in one form to the document kept by another. Rights are checked
 * first, then the form class is looked up by name, then the form is opened and either limited by
 * the caller's function or positioned on one record. Both entry points build the link and the
 * message for a form that does not exist, and share one helper for the steps.
 */
#include "EnlacesPedidos.h"

#include <genew/data/Mensajes.h>
#include <genew/forms/Lanzador.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/data/DataSet.h>
#include <platform/ui/TForm.h>

#include <QStringList>

namespace qvn {

bool AccesoProgramasAutorizado(const QStringList &Titulos)
{
    // Without the data module no right can be checked, so access is refused.
    if (!ModuloDatos)
        return false;
    for (const QString &titulo : Titulos)
        if (!ModuloDatos->AccesoProgramaAutorizado(SesionAplicacion.CodigoUsuario, titulo))
            return false;
    return true;
}

namespace {

void Acceder(const TEnlaceDocumento &Enlace, const QString &NoDisponible)
{
    if (!AccesoProgramasAutorizado(Enlace.Titulos))
        return;
    const TFormClass clase = ClaseFormRegistrada(Enlace.NombreForm);
    if (!clase) {
        MensajeAviso(NoDisponible);
        return;
    }
    TForm *form = nullptr;
    LlamarPrograma(clase, form, Enlace.NombreForm);
    if (form && Enlace.Limitar)
        Enlace.Limitar(*form);
    if (!form || Enlace.Campo.isEmpty())
        return;
    // A missing Table1, or one that is not a TDataSet, counts as a record not found.
    auto *tabla = dynamic_cast<TDataSet *>(form->FindComponent(QStringLiteral("Table1")));
    if (!tabla || !tabla->Locate(Enlace.Campo, Enlace.Valor))
        CerrarForm(form);
}

} // namespace

void AccederADocumento(const TEnlaceDocumento &Enlace)
{
    Acceder(Enlace, QStringLiteral("¡El programa ") + Enlace.Titulos.value(0) +
                        QStringLiteral(" no está disponible en esta versión!"));
}

void AccederAPedidoCliente(int NumeroRegistro)
{
    Acceder(
        {{QStringLiteral("Introducción de Pedidos de Clientes"), QStringLiteral("Introducción de Pedidos de Cliente")},
         QStringLiteral("fPEDIPEDI"),
         QStringLiteral("NumeroRegistro"),
         NumeroRegistro},
        QStringLiteral("La Introducción de Pedidos no está disponible."));
}

} // namespace qvn
