#include "CamposRegistro.h"

#include <platform/data/Field.h>
#include <platform/rtl/Conversions.h>
#include <platform/rtl/Formatting.h>

namespace qvn {

bool EsCampoFechaHora(const TField *Campo)
{
    return Campo && (Campo->DataType() == TFieldType::ftDateTime || Campo->DataType() == TFieldType::ftDate ||
                     Campo->DataType() == TFieldType::ftTime);
}

namespace {

bool EsHoraRegistro(TFieldType Tipo, const QString &Nombre)
{
    return Tipo == TFieldType::ftTime || ((Tipo == TFieldType::ftDateTime || Tipo == TFieldType::ftDate) &&
                                          Nombre.contains(QLatin1String("hora"), Qt::CaseInsensitive));
}

} // namespace

bool EsCampoHoraRegistro(const TField *Campo)
{
    return Campo && EsHoraRegistro(Campo->DataType(), Campo->FieldName());
}

TValorCampoRegistro ValorCampoRegistro(const TField *Campo)
{
    if (!Campo)
        return {};
    return {Campo->FieldName(), Campo->DataType(), Campo->StoredValue()};
}

QString TValorCampoRegistro::Texto() const
{
    // The same routine a field's own text goes through, but a time field's as a time.
    if (EsHoraRegistro(Tipo, Nombre) && Valor.isValid() && !Valor.isNull())
        return TimeToStr(TDateTime::FromQDateTime(Valor.toDateTime()));
    return TField::StoredValueText(Tipo, Valor);
}

QString TextoCampoRegistro(const TField *Campo)
{
    return ValorCampoRegistro(Campo).Texto();
}

void AsignarTextoCampoRegistro(TField *Campo, const QString &Texto)
{
    TDateTime hora;
    if (EsCampoHoraRegistro(Campo) && TryStrToTime(Texto, hora))
        Campo->SetAsString(TimeToStr(hora));
    else
        Campo->SetAsString(Texto);
}

} // namespace qvn
