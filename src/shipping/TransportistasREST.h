// What the REST carriers share beyond the one-call routine: members read
// from a reply (a missing one is an error naming it), OAuth tokens asked
// with a form, and the freight code "D"/"P".
#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

namespace qvn {

class TMDServiciosWeb;
struct TMDServiciosWeb_RespuestaServicioWeb;

namespace envios {

// The value at the path of members; raises naming the path when a step is missing.
QJsonValue Miembro(const QJsonValue &Json, const QStringList &Ruta);
QString TextoMiembro(const QJsonValue &Json, const QStringList &Ruta);

// A form body, every value percent-encoded.
QByteArray Formulario(const QList<QPair<QString, QString>> &Campos);

// The access_token of a token service answering 200 to the form (with a
// Basic authorization when Basic is given). A refusal is no silent end: ""
// with Resultado "Error: " + status and the service's reason. The Basic
// value and the token are kept out of the exchange log.
QString TokenOAuth(TMDServiciosWeb &Modulo, const QString &URL, const QByteArray &Cuerpo, const QByteArray &Basic,
                   QString &Resultado);

// Opens a call's exchange: the log context set and the request logged,
// then the token asked; "" (the log cleared, Resultado set) when refused.
QString AbrirLlamada(TMDServiciosWeb &Modulo, const QString &Configuracion, const QString &Transportista,
                     const QString &Operacion, const QString &Envio,
                     const std::function<QString(QString &Resultado)> &Token, QString &Resultado);
// Closes it: the reply logged (its transport error when it has one), the log cleared.
TMDServiciosWeb_RespuestaServicioWeb CerrarLlamada(TMDServiciosWeb &Modulo,
                                                   const TMDServiciosWeb_RespuestaServicioWeb &Respuesta);

// The freight code: the parameter as written, else "D" for the note's "Debidos" and "P" for any other.
QString CodigoPortes(const QString &Parametro, const QString &TipoPortesAlbaran);

// A parameter that must be a whole number when given; raises naming it otherwise. Defecto when empty.
int EnteroParametro(const QString &Nombre, const QString &Valor, int Defecto);

} // namespace envios
} // namespace qvn
