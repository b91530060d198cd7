// The commercial irregularity searches without a window: document lines
// without header, headers without lines, movements without their
// delivery-note line, delivery-note lines without movement and lines whose
// sales or transfer movement is stored twice; and their corrections. Each
// corrected item is one unit of work (a rebuilt header with its state, a
// line's movement, a line's duplicates), undone whole when any of its writes
// fails. The members of the offers, orders, invoicing and stock modules the
// corrections call are hooks those modules install.
#pragma once

#include <genew/irregularidades/Irregularidades.h>

#include <QDateTime>
#include <QVariantMap>

namespace qvn {

// An article whose stock balances are to be recomputed from a date.
struct TArticuloFecha
{
    QString CodigoArticulo;
    QDateTime Fecha;
    bool operator==(const TArticuloFecha &) const = default;
};

// Members of other modules the corrections call. Each returns the empty text
// when it succeeded, or the reason it failed (which undoes the item), except
// where said.
struct TGanchosComercial
{
    // TMDOfertas.AsignaEstadoOferta: the offer's overall state from its lines.
    std::function<QString(const QVariant &NumeroOferta)> AsignaEstadoOferta;
    // TMDPedidos.AsignaEstadoPedido: the order's overall state from its lines.
    std::function<QString(const QVariant &NumeroRegistro)> AsignaEstadoPedido;
    // TMDFacturacion.InsertarMovimientoAlbaran: writes the line's sales
    // movement (or transfer pair) and stores its number on the line. The new
    // movement's number, or a text beginning "Error:".
    std::function<QString(const QVariantMap &DatosLinea, const QString &Opciones)> InsertarMovimientoAlbaran;
    // TMDAlmacen.RegeneraMovimientos: recomputes the running balances of the
    // articles from the dates; its result is not used.
    std::function<QString(const QList<TArticuloFecha> &Articulos, const QString &Opciones)> RegeneraMovimientos;
};
// The hooks in use; a module not yet installed leaves its member empty (the
// states are then left as they are; a missing movement cannot be inserted).
TGanchosComercial &GanchosComercial();

// The ten checks, in the order they run.
enum class TComprobacionComercial
{
    OfertasSinCabecera,
    OfertasSinLineas,
    PedidosSinCabecera,
    PedidosSinLineas,
    AlbaranesSinCabecera,
    AlbaranesSinLineas,
    MovimientosInconexos,
    FacturasSinAlbaranesAsociados,
    LineasAlbaranSinMovimiento,
    MovimientosDuplicadosLineasAlbaran,
};
constexpr int NumeroComprobacionesComercial = 10;

struct TDescripcionComprobacion
{
    QString Casilla; // the check box's name
    QString Caption;
    QString Estado; // status text while it runs
    TTextosComprobacion Textos;
};
const TDescripcionComprobacion &DescripcionComprobacion(TComprobacionComercial Comprobacion);

class TIrregularidadesComercial : public TSentenciasIrregularidades
{
public:
    TIrregularidadesComercial(std::shared_ptr<sql::Connection> Conexion, const QDateTime &Desde, bool Corregir);

    std::function<void(const QString &)> MostrarEstado;
    // The columns both company tables have, less the excluded ones ("," lists;
    // the data module's GetCommonFields by default).
    std::function<QString(const QString &Tabla1, const QString &Tabla2, const QString &Excluidos)> CamposComunes;
    TGanchosComercial Ganchos = GanchosComercial();

    // The check's section text, corrected when asked and possible.
    QString Comprobar(TComprobacionComercial Comprobacion);

private:
    struct TCabecera; // the tables and columns of a document kind
    QString CabecerasAusentes(const TCabecera &Documento, TResultadoBusqueda &Resultado, QStringList &Elementos);
    QString CabecerasVacias(const TCabecera &Documento, TResultadoBusqueda &Resultado, QStringList &Elementos);
    QString LineasSinMovimiento(TResultadoBusqueda &Resultado, QStringList &Elementos);
    QString MovimientosDuplicados(TResultadoBusqueda &Resultado, QStringList &Elementos);
    void Estado(const QString &Texto);

    QDateTime desde_;
    bool corregir_;
};

} // namespace qvn
