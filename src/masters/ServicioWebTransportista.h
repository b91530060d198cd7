// A carrier's web-service settings (TRANSPRT.CfgServicioWeb) as the carrier
// master edits them and the shipping side reads them: a "[Configuracion]"
// section of Key=Value lines, whose access keys are stored encrypted, then a
// "[Plantilla]" section of free template lines. A section begins only at a
// line that is exactly its header, so a value or template line holding "["
// is kept. The label printer is the user's own assignment for the carrier
// (INI section "Configuración " + login name), else the settings' Impresora.
#pragma once

#include <QString>
#include <QStringList>

namespace qvn {

struct TSeccionesServicioWeb
{
    QString Configuracion; // its lines, CR LF joined
    QString Plantilla;     // its non-empty lines, CR LF joined
};
TSeccionesServicioWeb SeccionesServicioWeb(const QString &CfgServicioWeb);
// The stored layout: both headers, each followed by its lines.
QString ComponerServicioWeb(const QString &Configuracion, const QString &Plantilla);

// The editor's keys: the nine of every carrier, empty, then each further key
// of the configuration, empty.
QString ClavesServicioWeb(const QString &Configuracion);
// The values offered for the keys that have a list.
QString OpcionesServicioWeb(const QStringList &Impresoras);

// The INI key of a carrier's local label printer.
QString ClaveImpresoraTransportista(int CodigoTransportista);

// What the shipping side works with: the settings with the access keys in
// the clear, the template and the printer for the labels.
struct TConfiguracionTransportista
{
    QString Configuracion;
    QString Plantilla;
    QString Impresora;
};
TConfiguracionTransportista LeerConfiguracionTransportista(int CodigoTransportista);

} // namespace qvn
