// The side maps of the working folder that the service form loads at start:
// the drill-down map (FORGKEYS.TXT, then FORGKEYS.ESP) and the help-topic
// map (QVNWIN.MAP).
#pragma once

#include <QString>
#include <QStringList>

namespace qvn {

// The drill-down map as name=value lines: ClavesForaneas gives a field's
// target tables (TABLE.FIELD or *.FIELD = table), OpcionesClavesForaneas the
// extra text of a field or of a target table (the target form, "NIL", ...).
struct MapaClavesForaneas
{
    QStringList ClavesForaneas;
    QStringList OpcionesClavesForaneas;
};

// Builds the map from the lines of the map files, in order; each line is
// name|tables|extras, tables and extras comma lists matched by position.
MapaClavesForaneas CargarClavesForaneas(const QStringList &Lineas);

// The lines of a text file, or nothing when it cannot be read (a missing
// side file leaves its map empty).
QStringList LeerLineasArchivo(const QString &Ruta);

// The drill-down map of a folder: FORGKEYS.TXT followed by FORGKEYS.ESP.
MapaClavesForaneas CargarClavesForaneasDeCarpeta(const QString &Carpeta);

// Help-topic map entries (title=topic): of every line the second and third
// blank-separated words as second + "=" + third, each "_" turned into a blank.
QStringList EntradasMapaAyuda(const QStringList &Lineas);

} // namespace qvn
