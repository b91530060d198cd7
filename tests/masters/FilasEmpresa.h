// The rows of a statement on the company's database as the masters' tests
// compare them: one text per row, its columns joined by "|".
#pragma once

#include <genew/db/QVNDatabase.h>
#include <platform/sql/SqlEngine.h>

#include <QStringList>

namespace qvn::test {

inline QStringList FilasConsulta(TQVNDatabase &Database, const QString &Sentencia, const QVariantList &Valores = {})
{
    auto consulta = Database.Conexion()->Prepare(Sentencia);
    for (int i = 0; i < Valores.size(); ++i)
        consulta->Bind(i, Valores[i]);
    consulta->Execute();
    QStringList filas;
    while (consulta->Next()) {
        QStringList columnas;
        for (int i = 0; i < consulta->ColumnCount(); ++i)
            columnas << consulta->Value(i).toString();
        filas << columnas.join(u'|');
    }
    return filas;
}

} // namespace qvn::test
