#include "QVNHelpers.h"

#include <genew/data/Funciones.h>
#include <platform/ui/DBGrids.h>

namespace qvn {

TField *ObtenerCampoColumnaGrid(const TDBGrid &Grid, const QString &NombreCampo)
{
    for (int i = 0; i < Grid.Columns().Count(); ++i)
        if (TField *campo = Grid.Columns().Items(i)->Field())
            if (campo->FieldName().compare(NombreCampo, Qt::CaseInsensitive) == 0)
                return campo;
    return nullptr;
}

void ListaCamposColumnasGrid(const TDBGrid &Grid, QString &Lista)
{
    QStringList nombres;
    for (int i = 0; i < Grid.Columns().Count(); ++i)
        if (TField *campo = Grid.Columns().Items(i)->Field())
            nombres.append(campo->FieldName());
    Lista = nombres.join(u',');
}

void EliminarLineasVacias(QStringList &Lineas)
{
    for (qsizetype i = Lineas.size() - 1; i >= 0; --i)
        if (Lineas[i].isEmpty())
            Lineas.removeAt(i);
}

void ListaNombresLista(const QStringList &Lineas, QString &Lista)
{
    QStringList nombres;
    for (const QString &linea : Lineas)
        nombres.append(linea.section(u'=', 0, 0));
    Lista = nombres.join(u',');
}

void TokenLineaLista(const QStringList &Lineas, int IndiceLinea, int IndiceToken, QString &Token,
                     const QString &Separador)
{
    Token = ObtenerToken(IndiceToken, Lineas.value(IndiceLinea), Separador);
}

} // namespace qvn
