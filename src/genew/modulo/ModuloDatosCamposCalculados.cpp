// Clearing the value behind a data control and the row test on calculated
// fields, which the database cannot filter.
#include "ModuloDatos.h"

#include <genew/data/FuncionesValores.h>
#include <platform/data/DataSet.h>
#include <platform/data/Field.h>
#include <platform/rtl/Conversions.h>

namespace qvn {

namespace {

// -1, 0 or 1 as the row's value compares with the filter's.
template <class T> int Comparar(const T &Dato, const T &Valor)
{
    return Dato < Valor ? -1 : (Valor < Dato ? 1 : 0);
}

int CompararPorTipo(TFieldType Tipo, const QVariant &Dato, const QString &Valor)
{
    switch (Tipo) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
        return Comparar(Dato.toLongLong(), static_cast<qlonglong>(StrToIntDef(Valor.trimmed(), 0)));
    case TFieldType::ftFloat:
    case TFieldType::ftBCD:
        return Comparar(Dato.isNull() ? 0.0 : Dato.toDouble(), StrToFloatDef(Valor, 0));
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime: {
        TDateTime valor;
        if (!TryStrToDateTime(Valor, valor))
            valor = TDateTime();
        const double dato =
            Dato.isNull()                           ? 0.0
            : Dato.typeId() == QMetaType::QDateTime ? TDateTime::FromQDateTime(Dato.toDateTime()).Value()
            : Dato.typeId() == QMetaType::QDate     ? TDateTime::FromQDateTime(Dato.toDate().startOfDay()).Value()
                                                    : Dato.toDouble();
        return Comparar(dato, valor.Value());
    }
    default:
        return Comparar(Dato.toString(), Valor);
    }
}

} // namespace

void TModuloDatos::InicializaValorCampo(TField *Campo)
{
    if (!Campo || !Campo->DataSet())
        return;
    TDataSet *datos = Campo->DataSet();
    if (datos->State() == TDataSetState::dsBrowse) {
        try {
            datos->Edit();
        } catch (const std::exception &) {
            return;
        }
    }
    switch (Campo->DataType()) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftFloat:
    case TFieldType::ftBCD:
        Campo->SetAsInteger(0);
        break;
    case TFieldType::ftDateTime:
        Campo->SetAsDateTime(TDateTime().ToQDateTime());
        break;
    case TFieldType::ftString:
    case TFieldType::ftMemo:
        Campo->SetAsString(QString());
        break;
    case TFieldType::ftBlob:
    case TFieldType::ftGraphic:
        Campo->Clear();
        break;
    default:
        break;
    }
}

bool TModuloDatos::FiltrarCamposCalculadosOK(const TDataSet *DataSet, const QVariantList &Datos,
                                             const QStringList &ListaFiltros)
{
    if (!DataSet || ListaFiltros.isEmpty())
        return true;
    bool cumple = true;
    int n = 0;
    for (int i = 0; i < DataSet->FieldCount(); ++i) {
        const TField *campo = DataSet->Fields(i);
        if (!campo->Calculated())
            continue;
        for (const QString &filtro : ListaFiltros) {
            const QStringList partes = filtro.split(u';');
            if (partes.value(0).compare(campo->FieldName(), Qt::CaseInsensitive) != 0)
                continue;
            const QString operador = partes.value(1);
            const int comparacion = CompararPorTipo(campo->DataType(), Datos.value(n), partes.value(2));
            if ((operador == u"=" && comparacion != 0) || (operador == u">=" && comparacion < 0) ||
                (operador == u"<=" && comparacion > 0))
                cumple = false;
        }
        ++n;
    }
    return cumple;
}

} // namespace qvn
