// The rules of the carrier shipment form ("Generación de Etiquetas de
// Expedición"), free of widgets: the per-shipment settings a carrier's
// template makes, the buttons a shipment state allows, why a send is
// refused, the state written to the delivery note by statement, and the
// reprint of the labels stored with the note. The carriers' dispatch is
// reached through ServiciosExpedicion(), which calls the registered
// carriers' data module (MDServiciosWeb); tests put a double there.
#pragma once

#include <platform/rtl/Decimal.h>

#include <QDateTime>
#include <QString>
#include <functional>

namespace qvn {

struct TServiciosExpedicion
{
    std::function<void(int NumeroAlbaran, int CodigoTransporte, QString &Resultado, const QString &CfgEtiqueta,
                       const Decimal &TotalAlbaran)>
        GenerarExpedicion, ConsultarTiposServicio;
    std::function<void(int NumeroAlbaran, int CodigoTransporte, QString &Resultado, const QString &IdEnvio)>
        EliminarExpedicion;
    std::function<void(const QString &Cfg, int NumeroAlbaran, QString &Impresora)> ObtenerImpresoraEtiquetas;
    // A stored label's file printed by its kind ("PDF", "TXT", "PNG", "GIF").
    std::function<void(const QString &Archivo, const QString &Tipo, const QString &Impresora)> ImprimirEtiqueta;
};
TServiciosExpedicion &ServiciosExpedicion();

// The Name=Value settings of a new shipment made from the [Plantilla]
// section of the carrier configuration: each value's first choice (before
// ",", then before "("); a name "A+B" sets two settings from a value "a+b".
QString ConfiguracionDePlantilla(const QString &CfgServicioWeb);

// What the form allows in a shipment state.
struct TEstadoExpedicion
{
    bool Enviar = false, Eliminar = false, Imprimir = false;
    bool Editable = false; // transport date and time and the settings
};
TEstadoExpedicion EstadoExpedicion(const QString &SituacionEnvio, const QString &IdEnvio);

// The warning that refuses a send; empty when it may go. A note without a
// carrier of the carriers' master is refused first, as nothing can be sent
// for it; a date or time missing, cleared or 0 (00:00:00) is refused alike.
QString MotivoRechazoEnvio(bool ConTransportista, const QVariant &FechaTransporte, const QVariant &HoraTransporte,
                           const QString &CfgEtiqueta, const QString &TipoServicio, const QString &ValidarTipoServicio,
                           const QString &IdEnvio);

// The note's SituacionEnvio with the request's date and time now; an empty
// state clears them to the empty date.
void MarcarSituacionEnvio(int NumeroAlbaran, const QString &Situacion);

// Prints once each label stored with the note ("Etiqueta-" attachments);
// answers how many were printed.
int ReimprimirEtiquetas(int NumeroAlbaran, const QString &Impresora);

} // namespace qvn
