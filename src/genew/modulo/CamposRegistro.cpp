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

TValorCampoRegistro ValorCampoRegistro(const TField *Campo)
{
    if (!Campo)
        return {};
    TValorCampoRegistro valor;
    // The same routine a field's own text goes through, but a time field's as a time.
    valor.Formato = EsCampoHoraRegistro(Campo)                    ? TimeToStr
                    : Campo->DataType() == TFieldType::ftDate     ? DateToStr
                    : Campo->DataType() == TFieldType::ftDateTime ? DateTimeToStr
                                                                  : nullptr;
    if (!valor.Formato) {
        valor.TextoFijo = Campo->AsString();
        return valor;
    }
    const QVariant fecha = Campo->Value();
    if (!fecha.isValid() || fecha.isNull())
        valor.Formato = nullptr;
    else
        valor.Fecha = TDateTime::FromQDateTime(fecha.toDateTime());
    return valor;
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
