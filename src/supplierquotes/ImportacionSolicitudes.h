// Request lines taken into a supplier offer, without a window: the pending
// lines of a supplier's or a reference's requests offered for picking, each
// with the quantity still to offer and the state its request line will take
// (marked whole by request or line by line); the picked lines written as
// offer lines priced by the supplier's terms, each with its request line's
// new state as one unit of work, and every request involved recomputed
// once. Also the work-order units no purchase order line has taken yet.
#pragma once

#include <platform/rtl/DateTime.h>
#include <platform/rtl/Decimal.h>

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace qvn {

// A request line offered for picking.
struct TLineaSolicitudElegible
{
    int NumeroSolicitud = 0;
    int Linea = 0;
    bool Seleccionada = false;
    QString CodigoArticulo, Descripcion;
    Decimal Cantidad; // to offer: the pending quantity until the user types another
    TDateTime FechaEntrega;
    QString Estado; // the request line's state once imported: "Pendiente" or "Terminada"
    Decimal CantidadRecibida;
};

class TSeleccionSolicitudes
{
public:
    // The "Pendiente" lines of the "Pendiente" requests of our reference
    // (when given, also of the supplier when given) or else of the supplier,
    // in request and line order, none picked.
    void Cargar(int CodigoProveedor, const QString &NuestraReferencia);
    // Marks every line of the request, or unmarks them all when it was
    // marked; a marked line is "Terminada" when its quantity covers what is
    // pending, else "Pendiente"; an unmarked one "Pendiente".
    void MarcarSolicitud(int NumeroSolicitud);
    void MarcarLinea(int Indice);
    // A quantity typed: the state follows it again.
    void CambiarCantidad(int Indice, const Decimal &Cantidad);
    // The picked lines, in request and line order.
    QList<TLineaSolicitudElegible> Elegidas() const;

    QList<TLineaSolicitudElegible> Lineas;

private:
    void Marcar(TLineaSolicitudElegible &Linea, bool Marcada);
    QSet<int> solicitudesMarcadas_;
};

// What the import of picked lines is told.
struct TImportacionSolicitudes
{
    int NumeroOferta = 0;      // the offer the lines go to; a new one when NuevaOferta
    bool NuevaOferta = false;  // the header made from the first picked line's request
    TDateTime FechaRecepcion;  // the new offer's date
    TDateTime FechaValidez;    // the new offer's validity
    int FormaPagoSerie = 0;    // the payment method of the series that numbered it
    QString ModalidadIVASerie; // the VAT modality of that series
};

// The picked lines written into the offer. Refused, with its warning and
// nothing written, when the lines are not all of the offer's supplier. Each
// line and its request line's state are one unit of work: one that fails
// is told ("¡ El registro ya existe !") and the others go on. The lines
// written.
int ImportarSolicitudes(const TImportacionSolicitudes &Importacion, const QList<TLineaSolicitudElegible> &Elegidas);

// Whether the first picked line's request ended before the reception date.
bool RecibidaFueraDePlazo(const QList<TLineaSolicitudElegible> &Elegidas, const TDateTime &FechaRecepcion);

// The units of open work orders ("UC" commercial, "UE" external) whose
// reference no purchase order line has as destination, as rows of
// "NumeroOrden|Unidad|article or operation|Descripcion|Cantidad|CodigoProveedor".
QStringList UnidadesOrdenSinPedido(const QString &Modo);

} // namespace qvn
