/*
 * Copies a dataset or a table component into a TTablaImpreso in one pass: first the columns' names
 * and types, then one list of values per row in the same field order. Both overloads share one
 * template and differ in how they return to the row the cursor stood on. A closed source gives an
 * empty result without columns.
 */
#include <genew/impresos/TablasImpreso.h>

#include <genew/db/QVNTable.h>
#include <platform/data/DataSet.h>
#include <platform/data/Field.h>

namespace qvn {

namespace {

TTablaImpreso Columnas(const TDataSet &DataSet)
{
    TTablaImpreso Tabla;
    for (int C = 0; C < DataSet.FieldCount(); ++C)
        Tabla.AgregarColumna(DataSet.Fields(C)->FieldName(), DataSet.Fields(C)->DataType());
    return Tabla;
}

QVariantList Fila(const TDataSet &DataSet)
{
    QVariantList Valores;
    for (int C = 0; C < DataSet.FieldCount(); ++C) {
        const TField *Campo = DataSet.Fields(C);
        // A null field becomes an invalid QVariant, so it stays distinct from an empty text or a
        // zero.
        Valores.append(Campo->IsNull() ? QVariant() : Campo->Value());
    }
    return Valores;
}

// Every row; a table component's own navigation (it hides the dataset's) reads past its loaded block.
template <class T> TTablaImpreso Filas(T &DataSet)
{
    TTablaImpreso Tabla = Columnas(DataSet);
    for (DataSet.First(); !DataSet.Eof(); DataSet.Next())
        Tabla.Filas.append(Fila(DataSet));
    return Tabla;
}

} // namespace

TTablaImpreso TablaImpresoDeDataSet(TDataSet &DataSet)
{
    if (!DataSet.Active())
        return {};
    const TBookmark Posicion = DataSet.GetBookmark();
    TTablaImpreso Tabla = Filas(DataSet);
    // The walk ended at Eof; without a valid bookmark the cursor stays there.
    if (DataSet.BookmarkValid(Posicion))
        DataSet.GotoBookmark(Posicion);
    return Tabla;
}

TTablaImpreso TablaImpresoDeDataSet(TQVNTable &Tabla)
{
    if (!Tabla.Active())
        return {};
    const QByteArray Posicion = Tabla.GetBookmark();
    TTablaImpreso Copia = Filas(Tabla);
    try {
        if (!Posicion.isEmpty())
            Tabla.GotoBookmark(Posicion);
    } catch (const std::exception &) {
        Tabla.First(); // the row it stood on went meanwhile
    }
    return Copia;
}

} // namespace qvn
