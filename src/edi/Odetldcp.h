// "Listado Comparativo de Mensajes EDI con Pedidos de Cliente" (fODETLDCP):
// the stored customer messages of a range of numbers set against the
// customer's pending orders within a window of delivery dates
// (ComparativoMensajesEDI.h), in a format of the kind "Mensaje DELINS C". The
// message master and the import dialog open it on their messages and date
// (ParametrosListadosMensajes.h).
#pragma once

#include <warehouse/ListadoAlmacen.h>

namespace qvn {

class TfODETLDCP : public TFormListadoAlmacen
{
    QVN_PUBLISHED
public:
    explicit TfODETLDCP(TComponent *AOwner);

    void FormCreate(TComponent *Sender);
    void pbListarClick(TComponent *Sender) override;

    TEdit *DesdeNumeroMensaje = nullptr, *HastaNumeroMensaje = nullptr;
    TEdit *DesdeFechaEntrega = nullptr, *HastaFechaEntrega = nullptr;
    TCheckBox *pbArticulosQueNoVienen = nullptr;

private:
    void Ventana(const QDate &Fecha);
};

} // namespace qvn
