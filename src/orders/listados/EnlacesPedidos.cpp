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
    if (!ModuloDatos)
        return false;
    for (const QString &titulo : Titulos)
        if (!ModuloDatos->AccesoProgramaAutorizado(SesionAplicacion.CodigoUsuario, titulo))
            return false;
    return true;
}

void AccederAPedidoCliente(int NumeroRegistro)
{
    if (!AccesoProgramasAutorizado({QStringLiteral("Introducción de Pedidos de Clientes"),
                                    QStringLiteral("Introducción de Pedidos de Cliente")}))
        return;
    const TFormClass clase = ClaseFormRegistrada(QStringLiteral("fPEDIPEDI"));
    if (!clase) {
        MensajeAviso(QStringLiteral("La Introducción de Pedidos no está disponible."));
        return;
    }
    TForm *form = nullptr;
    LlamarPrograma(clase, form, QStringLiteral("fPEDIPEDI"));
    auto *pedidos = form ? dynamic_cast<TDataSet *>(form->FindComponent(QStringLiteral("Table1"))) : nullptr;
    if (form && (!pedidos || !pedidos->Locate(QStringLiteral("NumeroRegistro"), NumeroRegistro)))
        CerrarForm(form);
}

} // namespace qvn
