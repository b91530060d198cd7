// What the import dialog of customer order messages computes without its
// window: the translator configurations it offers for a file's syntax, the
// first of them, and the stored lines of the messages just imported.
#pragma once

#include <QList>
#include <QStringList>
#include <QVariantMap>

namespace qvn {

// A configuration of this format and message kind reads files of the syntax.
bool ConfiguracionPedidosAdmitida(const QString &Norma, const QString &FormatoMensaje, const QString &TipoMensaje);
// The first configuration offered for the syntax in the order of CFGEDI's
// index Clave2 (kind, code); "" when none is.
QString PrimeraConfiguracionPedidos(const QString &Norma);
// The LDELINS rows of the messages, by message and line, each with the
// article's DescripcionArticulo.
QList<QVariantMap> LineasMensajesImportados(const QStringList &NumerosMensaje);

} // namespace qvn
