// A row written by column name: one INSERT over the map's columns with every
// value bound, for the modules that compose a row before writing it.
#pragma once

#include "SentenciasBD.h"

namespace qvn::bd {

// INSERT of the row into the table (which may carry a database prefix); SqlError on failure.
void InsertarFila(const QString &Tabla, const QVariantMap &Fila, const TConexionSentencia &En = {});

} // namespace qvn::bd
