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

bool EsCampoHoraRegistro(const TField *Campo)
{
    return Campo &&
           (Campo->DataType() == TFieldType::ftTime ||
            (EsCampoFechaHora(Campo) && Campo->FieldName().contains(QLatin1String("hora"), Qt::CaseInsensitive)));
}

QString TextoCampoRegistro(const TField *Campo)
{
    if (!Campo)
        return {};
    if (EsCampoHoraRegistro(Campo))
        return Campo->IsNull() ? QString() : TimeToStr(TDateTime::FromQDateTime(Campo->AsDateTime()));
    return Campo->AsString();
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
