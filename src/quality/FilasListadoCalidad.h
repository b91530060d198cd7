// What the quality listings' fillers share to make their print tables: the
// structure text of a temporary table, the six responsibility columns of a
// record and the emptying of a table.
#pragma once

#include <QString>
#include <initializer_list>

namespace qvn {

class TDataSet;

struct TColumnaListadoCalidad
{
    const char *Nombre, *Tipo;
    int Longitud;
};

// A temporary table's structure text: its heading, a column line each (the
// first Claves ones of the key) and the primary index.
QString EstructuraListadoCalidad(const QString &Encabezado, std::initializer_list<TColumnaListadoCalidad> Columnas,
                                 int Claves, const QString &Indice);
// The responsibility of a record of Tabla into the columns RealizadoPor,
// FechaRealizacion, AprobadoPor, FechaAprobacion, NombreRealizadoPor and
// NombreAprobadoPor, named with Prefijo; a missing value leaves its column.
void ResponsabilidadListadoCalidad(TDataSet &Temporal, const QString &Tabla, const QString &Clave,
                                   const QString &Prefijo);
void VaciarTemporalCalidad(TDataSet &Tabla);

} // namespace qvn
