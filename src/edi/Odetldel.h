// "Listado de Documento de Mensaje EDI de Pedido de Cliente" (fODETLDEL): the
// stored customer messages of a range of numbers printed as documents in a
// format of the kind "Mensaje DELINS" (ListadoMensajesEDI.h), all their
// lines or only the late and urgent ones. The message master and the import
// dialog open it on their messages (ParametrosListadosMensajes.h).
#pragma once

#include <warehouse/ListadoAlmacen.h>

namespace qvn {

class TfODETLDEL : public TFormListadoAlmacen
{
    QVN_PUBLISHED
public:
    explicit TfODETLDEL(TComponent *AOwner);

    void FormCreate(TComponent *Sender);
    void pbListarClick(TComponent *Sender) override;

    TEdit *DesdeNumeroMensaje = nullptr, *HastaNumeroMensaje = nullptr;
    TCheckBox *cbSoloAtrasos = nullptr;
};

} // namespace qvn
