// Snapshots of a row's values and the test of whether fields changed since.
#include "ModuloDatos.h"

#include "CamposRegistro.h"

#include <platform/data/DataSet.h>
#include <platform/data/Field.h>

#include <QStringBuilder>

namespace qvn {

namespace {

// The value of a snapshot element: everything after the first "=", so a
// value holding "=" still compares whole.
QString ValorElemento(const QString &Elemento)
{
    const qsizetype igual = Elemento.indexOf(QLatin1Char('='));
    return igual < 0 ? QString() : Elemento.mid(igual + 1);
}

} // namespace

QVariant TModuloDatos::GuardaValoresAnterioresRegistro(TDataSet *Tabla)
{
    if (!Tabla || Tabla->FieldCount() == 0)
        return {};
    // Sized up front: a form takes this snapshot of every line it posts again.
    const int cuantos = Tabla->FieldCount();
    QStringList datos;
    datos.reserve(cuantos);
    for (int i = 0; i < cuantos; ++i) {
        const TField *campo = Tabla->Fields(i);
        datos.append(campo->FieldName() % QLatin1Char('=') % TextoCampoRegistro(campo));
    }
    return datos;
}

bool TModuloDatos::HaCambiadoValorCampo(TDataSet *Tabla, const QString &Campos, const QVariant &DatosAnteriores)
{
    if (!DatosAnteriores.isValid() || DatosAnteriores.isNull() || !Tabla || Tabla->State() == TDataSetState::dsInsert)
        return true;
    if (DatosAnteriores.typeId() != QMetaType::QStringList && DatosAnteriores.typeId() != QMetaType::QVariantList)
        return false;
    const QStringList anteriores = DatosAnteriores.toStringList();
    QStringList campos;
    for (const QString &campo : Campos.split(QLatin1Char(';'))) {
        if (campo.isEmpty())
            break;
        campos << campo;
    }
    for (int p = 0; p < Tabla->FieldCount(); ++p) {
        const TField *campo = Tabla->Fields(p);
        if (campos.contains(campo->FieldName(), Qt::CaseInsensitive) &&
            TextoCampoRegistro(campo) != ValorElemento(anteriores.value(p)))
            return true;
    }
    return false;
}

QString TModuloDatos::ValorAnteriorCampo(const QString &NombreCampo, const QVariant &DatosAnteriores)
{
    if (DatosAnteriores.isNull())
        return {};
    // Each element's name is compared where it stands, not cut out of it first.
    for (const QString &elemento : DatosAnteriores.toStringList()) {
        const qsizetype igual = elemento.indexOf(QLatin1Char('='));
        const QStringView nombre = QStringView(elemento).left(igual < 0 ? elemento.size() : igual);
        if (nombre.compare(NombreCampo, Qt::CaseInsensitive) == 0)
            return igual < 0 ? QString() : elemento.mid(igual + 1);
    }
    return {};
}

} // namespace qvn
