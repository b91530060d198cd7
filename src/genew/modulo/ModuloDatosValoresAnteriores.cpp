// Snapshots of a row's values and the test of whether fields changed since.
#include "ModuloDatos.h"

#include "CamposRegistro.h"

#include <platform/data/DataSet.h>
#include <platform/data/Field.h>

#include <algorithm>

namespace qvn {

namespace {

// A field's name and type and where its value is kept: the row's columns
// (FieldNo from 1) or, for a calculated or lookup field (FieldNo 0), the
// snapshot's own values, at Propio.
struct TCampoAnterior
{
    QString Nombre;
    TFieldType Tipo = TFieldType::ftUnknown;
    int Columna = 0;
    qsizetype Propio = -1;
};

// A snapshot: each field's name and type, and its value as it was stored. A
// form takes one of every line it posts again and asks few of them back, so
// a snapshot copies little: the layout of the fields is the one kept for the
// dataset, a browsed row's columns are the dataset's own list, shared (the
// dataset's changes make a list of their own), and a value's text waits
// until it is asked for.
struct TValoresAnteriores
{
    QList<TCampoAnterior> Campos;
    QVariantList Columnas;
    QVariantList Propios;

    QString Texto(qsizetype Posicion) const
    {
        const TCampoAnterior &campo = Campos[Posicion];
        return TValorCampoRegistro{campo.Nombre, campo.Tipo,
                                   campo.Columna > 0 ? Columnas.value(campo.Columna - 1) : Propios[campo.Propio]}
            .Texto();
    }
};

// The layout of the dataset's fields and how many of them have no column.
struct TDisposicion
{
    QList<TCampoAnterior> Campos;
    qsizetype Propios = 0;
};

// The layout of the dataset's fields: the one made last while the fields
// stand as they were then, since a form snapshots one dataset's rows one
// after another. A name that shares the text kept is that text, as the text
// cannot go while it is kept.
const TDisposicion &Disposicion(const TDataSet &Tabla)
{
    static TDisposicion ultima;
    const std::vector<TField *> &campos = Tabla.FieldList();
    if (std::equal(ultima.Campos.cbegin(), ultima.Campos.cend(), campos.cbegin(), campos.cend(),
                   [](const TCampoAnterior &Anterior, const TField *Campo) {
                       return Anterior.Nombre.constData() == Campo->FieldName().constData() &&
                              Anterior.Nombre.size() == Campo->FieldName().size() &&
                              Anterior.Tipo == Campo->DataType() && Anterior.Columna == Campo->FieldNo();
                   }))
        return ultima;
    TDisposicion nueva;
    nueva.Campos.reserve(qsizetype(campos.size()));
    for (const TField *campo : campos)
        nueva.Campos.append(
            {campo->FieldName(), campo->DataType(), campo->FieldNo(), campo->FieldNo() > 0 ? -1 : nueva.Propios++});
    ultima = std::move(nueva);
    return ultima;
}

} // namespace

QVariant TModuloDatos::GuardaValoresAnterioresRegistro(TDataSet *Tabla)
{
    if (!Tabla || Tabla->FieldCount() == 0)
        return {};
    // The row a browsing dataset stands on is the one its fields read.
    const TRecord *fila = Tabla->State() == TDataSetState::dsBrowse ? Tabla->ViewRecord(Tabla->ViewIndex()) : nullptr;
    TValoresAnteriores datos;
    const TDisposicion &disposicion = Disposicion(*Tabla);
    datos.Campos = disposicion.Campos;
    // A browsed row's calculated and looked-up values stand in the fields' order, as those of no column do when
    // every such field is one of them: the row's lists are shared, its columns' and those.
    if (fila && fila->CalcValid && fila->Calc.size() == disposicion.Propios) {
        datos.Columnas = fila->Values;
        datos.Propios = fila->Calc;
        return QVariant::fromValue(datos);
    }
    for (const TField *campo : Tabla->FieldList()) {
        const int columna = campo->FieldNo();
        if (columna == 0) {
            datos.Propios.append(campo->StoredValue());
        } else {
            if (datos.Columnas.size() < columna)
                datos.Columnas.resize(columna);
            datos.Columnas[columna - 1] = campo->StoredValue();
        }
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
            TextoCampoRegistro(campo) != (p < anteriores.Campos.size() ? anteriores.Texto(p) : QString()))
            return true;
    }
    return false;
}

QString TModuloDatos::ValorAnteriorCampo(const QString &NombreCampo, const QVariant &DatosAnteriores)
{
    const TValoresAnteriores anteriores = DatosAnteriores.value<TValoresAnteriores>();
    for (qsizetype p = 0; p < anteriores.Campos.size(); ++p) {
        // A name of another length is not the one asked for, whatever its case: its letters are not compared.
        // Callers mostly write the name as the field has it, which matches without folding case.
        const QString &nombre = anteriores.Campos[p].Nombre;
        if (nombre.size() == NombreCampo.size() &&
            (nombre == NombreCampo || nombre.compare(NombreCampo, Qt::CaseInsensitive) == 0))
            return anteriores.Texto(p);
    }
    return {};
}

} // namespace qvn
