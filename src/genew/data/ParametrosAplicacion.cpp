#include "ParametrosAplicacion.h"

#include <genew/data/FuncionesSistema.h>

namespace qvn {

namespace {

TParametrosAplicacion ParametrosIniciales()
{
    TParametrosAplicacion parametros;
    parametros.DirectorioTemporal = CarpetaTemporalWindows();
    return parametros;
}

} // namespace

TParametrosAplicacion ParametrosAplicacion = ParametrosIniciales();

QString CalcularFechaVaciaSQL(const QString &formatoFechaSQL)
{
    return formatoFechaSQL == QLatin1String("dd/mm/yyyy") ? QStringLiteral("30/12/1899 00:00:00")
                                                          : QStringLiteral("12/30/1899 00:00:00");
}

void AsignarFormatoFechaSQL(const QString &formatoFechaSQL)
{
    ParametrosAplicacion.FormatoFechaSQL =
        formatoFechaSQL.isEmpty() ? TParametrosAplicacion().FormatoFechaSQL : formatoFechaSQL;
    ParametrosAplicacion.FechaVaciaSQL = CalcularFechaVaciaSQL(ParametrosAplicacion.FormatoFechaSQL);
}

} // namespace qvn
