// The reply of the TicketBAI services (TicketBaiResponse), as the sending
// and the corrections read it.
#pragma once

#include <QString>
#include <QStringList>

namespace qvn::tributario {

struct TRespuestaTBAI
{
    QString Estado;
    QString Descripcion;
    QStringList Validaciones; // "Codigo: Descripcion"
    QStringList Codigos;
    QString Error; // not readable as a reply
};

TRespuestaTBAI LeerRespuestaTBAI(const QString &Texto);
// The reply without its namespace prefix, as it is logged.
QString SinPrefijo(const QString &Respuesta);
// A validation code (001, 005, 006, 007) that asks for the record to be sent again.
bool EsCodigoReintento(const TRespuestaTBAI &Respuesta);
// Descripcion, with "|" and the validations when there are any.
QString TextoRespuestaTBAI(const TRespuestaTBAI &Respuesta);

} // namespace qvn::tributario
