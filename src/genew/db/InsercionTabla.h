// Rows written into a table by one INSERT prepared on a connection of its
// database, each data column bound by its position among the table's fields:
// appending through the table component read its last block again before
// every row. Values are converted to their columns as the component converts
// them, and a column left without one takes its type's empty value, as the
// component writes it. The writer of a table's rows need not know which
// columns the table has: it asks for their positions once and puts by them.
#pragma once

#include <platform/rtl/FieldTypes.h>

#include <QHash>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace qvn {

class TQVNTable;

namespace sql {
class Connection;
class Statement;
} // namespace sql

class TInsercionTabla
{
public:
    // For the data fields of the open Tabla, prepared on Conexion (a
    // connection of the table's database, within the run's transaction).
    TInsercionTabla(TQVNTable &Tabla, sql::Connection &Conexion);
    // The same on the table's own connection; raises as a closed dataset does when it has none.
    explicit TInsercionTabla(TQVNTable &Tabla);
    ~TInsercionTabla();
    TInsercionTabla(const TInsercionTabla &) = delete;
    TInsercionTabla &operator=(const TInsercionTabla &) = delete;

    // The position of a column, named as FieldByName finds it; -1 when there is none.
    int Posicion(const QString &Campo) const;
    // The value of a column for the rows still to write: it stays until put again or emptied.
    // Raises the component's conversion texts for a value the column cannot take.
    void Poner(int Posicion, const QVariant &Valor);
    // By name, raising as FieldByName does for a column the table has not.
    void Poner(const QString &Campo, const QVariant &Valor);
    // Every column without a value.
    void Vaciar();
    // One row of the values put; raises when it cannot be written.
    void Grabar();

private:
    // A column as its field converts values: the field itself goes with the table's next opening.
    struct TColumna
    {
        QString Nombre, Titulo;
        TFieldType Tipo;
        int Longitud;
        QVariant Vacio; // its type's empty value, made once
    };
    std::vector<TColumna> columnas_;
    QHash<QString, int> posiciones_;
    std::unique_ptr<sql::Statement> insercion_;
};

} // namespace qvn
