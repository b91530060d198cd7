// The rules of the order line detail query ("Consulta de Detalle de Pedidos
// de Cliente") that need no window: the one statement its ranges give (the
// figures sent, pending and pending amount and the extended state computed
// in it), which situations show, the totals of the visible lines, and the
// finishing of chosen lines with their orders' states in one unit of work.
#pragma once

#include <platform/data/DataSet.h>
#include <platform/rtl/Decimal.h>

#include <QList>
#include <QString>
#include <functional>
#include <vector>

namespace qvn {

// The ranges as typed, already checked by the form; an empty delivery date
// is a side left open.
struct TRangosDetallePedidos
{
    // The production orders of the lines, in the detail query only.
    bool PorOrden = true;
    int DesdeOrden = 0, HastaOrden = 999999999;
    // Order numbers ("Desde Nº Registro" of the follow-up; the whole range elsewhere).
    QString DesdeRegistro = QStringLiteral("0"), HastaRegistro = QStringLiteral("999999999");
    QString DesdeCliente = QStringLiteral("0"), HastaCliente = QStringLiteral("999999999");
    QString DesdeFEntrega, HastaFEntrega = QStringLiteral("31/12/9940");
    QString DesdeArticulo, HastaArticulo = QStringLiteral("zzzzzzzzzzzzzzzzzzzzzzzzzzzzzz");
    QString DesdeFecha = QStringLiteral("01/01/1990"), HastaFecha = QStringLiteral("31/12/9940");
    // The analysis groups' JOIN and WHERE (AsignaCondicionesSQLGA), empty without a selection.
    QString JoinGruposAnalisis, WhereGruposAnalisis;
};

// The delivery-date condition: both empty, only lines without a date; one
// side, that side or no date; both, the range and never a line without one.
QString CondicionFechaEntrega(const QString &Desde, const QString &Hasta);
// Where each line's pending quantity and amount are worked out: by the
// statement, or as its rows are loaded (CompletarCifrasPendientes), from
// columns the row holds anyway, the statement giving 0 in their place.
enum class TCifrasPendientes
{
    EnSentencia,
    AlCargar
};
// The lines the ranges select, and CondicionLineas (on alias L) when given, with
// their order's and customer's columns and the three figures; ends in its WHERE.
QString SentenciaDetallePedidos(const TRangosDetallePedidos &Rangos, const QString &CondicionLineas = {},
                                TCifrasPendientes Cifras = TCifrasPendientes::EnSentencia);
// For the rows of such a statement read with TCifrasPendientes::AlCargar, of
// those columns: what puts in each row the two figures the statement would
// have computed. Reads the base currency's side once.
std::function<void(QVariantList &Fila)> CompletarCifrasPendientes(const std::vector<TFieldDef> &Columnas);

// The situations checked under "Situación".
struct TSituaciones
{
    bool Previstos = false, Pendientes = true, Terminados = false, Anulados = false;
    bool Alguna() const { return Previstos || Pendientes || Terminados || Anulados; }
    bool Muestra(const QString &Estado) const;
};

// The ranges' check, stopping at the first failure with the shared routines'
// warning: delivery dates when given, customers, order numbers, order dates,
// then at least one situation.
bool RangosDetalleValidos(const TRangosDetallePedidos &Rangos, const TSituaciones &Situaciones);

struct TTotalesDetallePedidos
{
    Decimal Cantidad, CantidadEnviada, CantidadPendiente, ImportePendiente;
};
// The visible rows from the first; with Previstos, a line that is not a
// forecast is left out when an earlier line of its order for the same
// article still is one (the forecast counts instead).
TTotalesDetallePedidos TotalizarDetallePedidos(TDataSet &Lineas, bool Previstos);

// An order line chosen to be finished, with what was sent of it.
struct TLineaATerminar
{
    int NumeroRegistro = 0;
    int Linea = 0;
    Decimal CantidadEnviada;
};
// Each line becomes "Terminado" when something was sent, else "Anulado",
// with the remark "Anulación automática de pedido", and its order's state is
// recomputed; all of it in one unit of work: "" when done, else the reason,
// every line and order left as it was.
QString TerminarLineasPedido(const QList<TLineaATerminar> &Lineas);

} // namespace qvn
