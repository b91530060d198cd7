// The numbers of new offers and requests: one running number, or the next
// of a series' block when PARAOPRO numbers them by series.
#include "MDOfProveedor.h"

#include <genew/core/SentenciasBD.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/NumeracionSeries.h>
#include <orders/AccesoEmpresa.h>
#include <platform/sql/SqlEngine.h>

namespace qvn {

int TMDOfProveedor::NuevoNumero(const QString &Interruptor, const QString &Tabla, const QString &Columna,
                                int CodigoSerie)
{
    // Another station may have changed the switch.
    TModuloDatos::RefrescarTabla(Parametros);
    try {
        if (Parametro(Interruptor) != u"SI")
            return bd::Valor(QStringLiteral("SELECT MAX(") + Columna + QStringLiteral(") FROM ") + Tabla).toInt() + 1;
        const QVariantMap Serie =
            bd::Fila(QStringLiteral("SELECT Codigo, NumeroDigitos FROM SERIE WHERE Codigo = ?"), {CodigoSerie});
        const auto Conexion = ConexionEmpresa();
        if (Serie.isEmpty() || !Conexion)
            return -1;
        return int(SiguienteNumeroSerie(
            *Conexion, Tabla, Columna,
            RangoSerieCodigoCortado(CodigoSerie, Serie.value(QStringLiteral("NumeroDigitos")).toLongLong())));
    } catch (const sql::SqlError &) {
        return -1;
    }
}

int TMDOfProveedor::NuevoNumeroOferta(int CodigoSerie)
{
    return NuevoNumero(QStringLiteral("Series"), QStringLiteral("OFERTAP"), QStringLiteral("NumeroOferta"),
                       CodigoSerie);
}

int TMDOfProveedor::NuevoNumeroSolicitud(int CodigoSerie)
{
    return NuevoNumero(QStringLiteral("SeriesSolicitudes"), QStringLiteral("SOLICTD"),
                       QStringLiteral("NumeroSolicitud"), CodigoSerie);
}

} // namespace qvn
