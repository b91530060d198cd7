// The orders-by-article listing's data ("Listado de Pedidos de Cliente por
// Artículo"): the choices the range form hands the report, the title, the
// one statement of the ranges and the printed lines with what the layout
// shows of each: quantities sent, pending and in arrears, the customer, the
// customer's own order and line, the last delivery note of the article for
// the customer and the customer's code for it, and the totals' copies that a
// forecast line fills only while its whole order is still a forecast.
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace qvn {

// Written by the range form before each run; they keep their last values.
extern QString ListadoPorArticuloArticuloDesde, ListadoPorArticuloArticuloHasta;
extern int ListadoPorArticuloClienteDesde, ListadoPorArticuloClienteHasta;
extern QDate ListadoPorArticuloEntregaDesde, ListadoPorArticuloEntregaHasta; // null: none
extern bool ListadoPorArticuloPrevistos, ListadoPorArticuloTerminados, ListadoPorArticuloAnulados;
extern QString ListadoPorArticuloGruposAnalisis;

QString TituloListadoPorArticulo();
// Pending lines always, the other states as checked; never a line without article.
QString SentenciaListadoPorArticulo(const QString &JoinGruposAnalisis, const QString &WhereGruposAnalisis);

// The columns of a printed line, by name: the statement's, then
// CantidadEnviada, CantidadPendiente, CantidadAtraso, the captions Cliente,
// SuPedidoLinea, UltimoAlbaran, CodigoAlternativo and Grupo (article,
// description and, with versions, the version), and the totals' copies
// CantidadSum, CantidadEnviadaSum, CantidadPendienteSum.
QList<QVariantMap> LineasListadoPorArticulo(const QString &Sentencia, bool ControlVersion);

// "n de date Can: quantity", the delivery note that last served the line, else
// the customer's latest one of the article; empty when there is none.
QString UltimoAlbaranLinea(int CodigoCliente, const QString &CodigoArticulo, int NumeroRegistro, int Linea);

} // namespace qvn
