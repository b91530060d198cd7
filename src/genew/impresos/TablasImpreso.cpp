#include <genew/impresos/TablasImpreso.h>

#include <platform/data/DataSet.h>
#include <platform/data/Field.h>

namespace qvn {

TTablaImpreso TablaImpresoDeDataSet(TDataSet &DataSet)
{
    TTablaImpreso Tabla;
    if (!DataSet.Active())
        return Tabla;
    for (int C = 0; C < DataSet.FieldCount(); ++C)
        Tabla.AgregarColumna(DataSet.Fields(C)->FieldName(), DataSet.Fields(C)->DataType());
    const TBookmark Posicion = DataSet.GetBookmark();
    for (DataSet.First(); !DataSet.Eof(); DataSet.Next()) {
        QVariantList Fila;
        for (int C = 0; C < DataSet.FieldCount(); ++C) {
            const TField *Campo = DataSet.Fields(C);
            Fila.append(Campo->IsNull() ? QVariant() : Campo->Value());
        }
        Tabla.Filas.append(Fila);
    }
    if (DataSet.BookmarkValid(Posicion))
        DataSet.GotoBookmark(Posicion);
    return Tabla;
}

} // namespace qvn
