// The customer-article terms a sales line can leave behind (quotation, order
// and delivery-note lines, when their module's AgregarPrecioAEspec is "SI"):
// asked for, written from the line into CLIEARTI (a new row, or the pair's
// row updated when the user agrees) and shown in the customer-article master,
// which the line entries open by its registered name ("fFACTECLA") on the
// pair, since the masters sit above them.
#pragma once

#include <platform/rtl/Decimal.h>

#include <QString>

namespace qvn {

class TDataSet;

struct TLineaEspecificacion
{
    int CodigoCliente = 0;
    QString CodigoArticulo, Descripcion, DescripcionAmpliada, Version;
    Decimal Precio, Dto1, Dto2, Dto3;
};

// The terms of the current line of an order, note or quotation: its
// customer (the header's, ClienteCabecera, when the line has none), article,
// descriptions, version, price and three discounts.
TLineaEspecificacion EspecificacionDeLinea(TDataSet &Lineas, int ClienteCabecera);

enum class TEspecificacionLinea
{
    NoPedida,         // the user did not ask for it
    Fallida,          // "Ha sido imposible generar/actualizar la especificación." shown
    Abierta,          // the master shows the pair
    Escrita,          // written (or left as it was), the master not positioned on it
    MaestroEnEdicion, // written (or left), the master editing a record: the line's post handling ends
};

// "¿Desea generar una especificación para esta línea?" (default "NO"); on
// "SI" the pair's row is written from the line: inserted, or, when it
// exists and the user answers "SI" to "La especificación ya existe ¿Desea
// actualizarla con los nuevos valores?", updated; then the master is opened
// on the pair (AbrirEspecificacionCliente), also when the update was declined.
// MaestroEnEdicion when that master is editing a record.
TEspecificacionLinea GenerarEspecificacionLinea(const TLineaEspecificacion &Linea);

// Opens the customer-article master on the pair: only with the right to
// "Maestro de Especificaciones Cliente-Artículo", never while its record is
// being edited ("¡Está editando registros en el Maestro de Especificaciones
// Cliente-Artículo!"); "¡Ha sido imposible encontrar la especificación!"
// when the pair has no row. True once positioned.
bool AbrirEspecificacionCliente(int CodigoCliente, const QString &CodigoArticulo);

} // namespace qvn
