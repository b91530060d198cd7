// Snapshots of a row's values and the test of whether fields changed since.
#include "ModuloDatos.h"

#include "CamposRegistro.h"

#include <platform/data/DataSet.h>
#include <platform/data/Field.h>

namespace qvn {

namespace {

// A snapshot: each field's name and value, in the row's field order. A form
// takes one of every line it posts again and asks few of them back, so a
// value's text waits until it is asked for.
using TValoresAnteriores = QList<TValorCampoRegistro>;

} // namespace

QVariant TModuloDatos::GuardaValoresAnterioresRegistro(TDataSet *Tabla)
{
    if (!Tabla || Tabla->FieldCount() == 0)
        return {};
    const int cuantos = Tabla->FieldCount();
    TValoresAnteriores datos;
    datos.reserve(cuantos);
    for (int i = 0; i < cuantos; ++i) {
        datos.append(ValorCampoRegistro(Tabla->Fields(i)));
    }
    return QVariant::fromValue(datos);
}

bool TModuloDatos::HaCambiadoValorCampo(TDataSet *Tabla, const QString &Campos, const QVariant &DatosAnteriores)
{
    if (!DatosAnteriores.isValid() || DatosAnteriores.isNull() || !Tabla || Tabla->State() == TDataSetState::dsInsert)
        return true;
    if (DatosAnteriores.metaType() != QMetaType::fromType<TValoresAnteriores>())
        return false;
    const TValoresAnteriores anteriores = DatosAnteriores.value<TValoresAnteriores>();
    QStringList campos;
    for (const QString &campo : Campos.split(QLatin1Char(';'))) {
        if (campo.isEmpty())
            break;
        campos << campo;
    }
    for (int p = 0; p < Tabla->FieldCount(); ++p) {
        const TField *campo = Tabla->Fields(p);
        if (campos.contains(campo->FieldName(), Qt::CaseInsensitive) &&
            TextoCampoRegistro(campo) != (p < anteriores.size() ? anteriores[p].Texto() : QString()))
            return true;
    }
    return false;
}

QString TModuloDatos::ValorAnteriorCampo(const QString &NombreCampo, const QVariant &DatosAnteriores)
{
    for (const TValorCampoRegistro &anterior : DatosAnteriores.value<TValoresAnteriores>())
        if (anterior.Nombre.compare(NombreCampo, Qt::CaseInsensitive) == 0)
            return anterior.Texto();
    return {};
}

} // namespace qvn
