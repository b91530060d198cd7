// What a goods receipt's lines do outside the receipt, without a window: a
// line's stock movement ("EC", "SDC" for a return), the work report of a
// subcontracted operation ("OF:" article) posted to its production order,
// the material part and exit ("SOF") of goods bound for a production order
// ("OF:" destination) or a work order ("OT:", "UC:"), the transfers of an
// article's components out of the supplier's consignment stock, each linked to the line (LENTRADAEF) and undone by its
// link, and its order line's state after each post, what goes with a line's deletion, the header's
// re-post when its date, time or supplier change, the movements re-priced
// when its rate changes, the receipt's deletion, and the import of pending
// purchase order lines. Each user action is one unit of work: a step that
// fails undoes the whole action (the line's row included), and an action
// started inside a transaction already failed is refused. The receipt form
// calls these; tests drive them on the tables.
#pragma once

#include <platform/rtl/Decimal.h>

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

namespace qvn {

// Lines 1 to 8999 are typed; 9000 and above are the rebuilt ecological-tax lines.
inline constexpr int UltimaLineaEntrada = 8999;

// What the database holds of a line before its change.
struct TLineaEntradaAlmacenada
{
    bool Existe = false;
    QString CodigoArticulo;
    QString Destino;
    int NumeroMovimiento = 0;
    Decimal Cantidad;
    Decimal Cantidad2;
    int NumeroPedido = 0;
    int LineaPedido = 0;
    QString NumeroFactura;
    Decimal Importe;
};

// A pending order line the import brings in, as the picker leaves it.
struct TLineaPedidoImportada
{
    int NumeroPedido = 0;
    int Linea = 0;
    Decimal Cantidad;
    QString Estado; // the order line's state after the receipt
    QString NumeroLote;
    QDateTime FechaCaducidad;
};

// The header of a receipt the import makes; now when no date or time is given.
struct TCabeceraImportada
{
    QString NumeroAlbaran;
    QDateTime Fecha;
    QDateTime Hora;
};

namespace efectos_entrada {

TLineaEntradaAlmacenada LineaAlmacenada(int NumeroRegistro, int Linea);
// The next typed line number of the receipt; 0 when 8999 is taken.
int SiguienteLinea(int NumeroRegistro);

// After a line's row is written, inside the caller's unit of work: the stored
// movement removed, the line's movement recorded at the header's date, time
// and rate, the header's supplier copied, and, when its quantity changed, the
// state of the order line it came from. False once told why.
// Importacion: an import pass, which sets the order lines' states itself.
bool LineaGrabada(int NumeroRegistro, int Linea, const TLineaEntradaAlmacenada &Anterior, bool Importacion);
// Before a line's row is deleted: an invoiced line is refused, its order
// line goes back to "Pendiente" and its movement is removed; false (told
// why) when any of it failed, so that nothing is deleted.
bool AntesDeEliminarLinea(int NumeroRegistro, int Linea);
// The receipt's accounting entry after a change, when receipts are posted
// automatically; false once told.
bool ActualizarAsiento(int NumeroRegistro, int Ejercicio = 0, int NumeroAsiento = 0);

// One unit of work for a user action: refused with the rollback text when
// the transaction already open has failed; joins an open one otherwise.
// True when Accion returned true and its work was kept.
bool EnUnidad(const std::function<bool()> &Accion);

// The ecological-tax lines (9000 on) rebuilt from the typed ones, one per
// tax article (ECOARTIC) with their summed quantity at its latest tariff,
// when the company has the tax and the supplier is "Nacional".
void GenerarLineasImpuestoEcologico(int NumeroRegistro);
// What follows any change of a receipt's lines: its ecological-tax lines, then its entry.
bool CerrarCambiosEntrada(int NumeroRegistro);
// After a line's post is kept: its inspection reports through quality's
// hooks, made for a new line; for an edited one made again when the user
// asks, unless one is completed (then the user is told to adjust them).
void InformesInspeccionLinea(int NumeroRegistro, int Linea, bool Nueva);
// A line's post as one unit: LineaGrabada then the entry.
bool GrabarLinea(int NumeroRegistro, int Linea, const TLineaEntradaAlmacenada &Anterior);
// A single line's deletion as one unit: its effects, its row and the entry.
bool EliminarLinea(int NumeroRegistro, int Linea);
// Every typed line posted again (a new date, time or supplier), stopping at
// the first failure, and the entry; one unit.
bool RepostarLineas(int NumeroRegistro);
// The receipt with its lines, their effects and its entry; one unit. An
// invoiced receipt is refused.
bool EliminarEntrada(int NumeroRegistro);

// One pass of the import: into NumeroRegistro, or into a new receipt
// (NumeroRegistro 0) whose header comes from the first line's order. The
// lines, their effects, the order lines' and orders' states and the entry are
// one unit. The receipt's number; 0 when nothing was kept.
int ImportarPedidos(int NumeroRegistro, const QList<TLineaPedidoImportada> &Lineas, const TCabeceraImportada &Cabecera,
                    const QString &CodigoAlmacen);

// The state an order line takes once Cantidad of its Pendiente is received:
// "Terminado" when it completes it, else "Pendiente".
QString EstadoTrasRecepcion(const Decimal &Pendiente, const Decimal &Cantidad);
// The article mode of the picker: Cantidad spread in order over the pending
// quantities, each taking what it lacks (none with nothing pending); what
// exceeds them all goes to the last line that took some.
QList<Decimal> RepartirCantidad(const Decimal &Cantidad, const QList<Decimal> &Pendientes);
// The destination a receipt line takes from its order line: a planned-line
// reference "PP:…,OF:…" gives what follows the comma, "PP:" alone nothing.
QString DestinoImportado(const QString &DestinoPedido);

} // namespace efectos_entrada

} // namespace qvn
