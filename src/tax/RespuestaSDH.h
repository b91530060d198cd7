// Readers of the invoice-record service's replies: the reply as a JSON
// object, its members by path (a member the path needs and the reply lacks
// raises Exception), the header and detail states and the error messages;
// and the state an invoice moves to by a detail state.
#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <exception>

namespace qvn::sdh {

QJsonObject ObjetoRespuesta(const QByteArray &Cuerpo, bool &EsObjeto);
QJsonValue Miembro(const QJsonObject &Objeto, const QString &Nombre);
QJsonArray Lista(const QJsonObject &Objeto, const QString &Nombre);
QString Texto(const QJsonObject &Objeto, const QString &Nombre);
// results[0].authorityHeaderResponse.status; empty for no entry or an empty header.
QString EstadoCabeceraSDH(const QJsonObject &Respuesta);
// results[0].veriFactuConsultaResults[0].authorityHeaderResponse.status.
QString EstadoCabeceraConsultaSDH(const QJsonObject &Respuesta);
// A member (status, errorCode, description) of the first detail under veriFactuConsultaResults[0].
QString DetalleSDH(const QJsonObject &Respuesta, const QString &Miembro);
// (text, code) of each errorMessages entry; none without the array.
QList<QPair<QString, QString>> MensajesError(const QJsonObject &Respuesta);
// The text of any failure: Exception's message, a database error's text.
QString MensajeError(const std::exception &Error);
// The state after a detail state "Correcto", "Incorrecto" or "AceptadoConErrores".
QString NuevaSituacion(const QString &Situacion, const QString &Detalle);

} // namespace qvn::sdh
