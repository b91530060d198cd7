#include <quality/ConsultasCalidad.h>

#include <genew/core/SentenciasBD.h>

namespace qvn {

QList<QVariantMap> FilasCalidad(const QString &Sentencia, const QVariantList &Valores)
{
    try {
        return bd::Filas(Sentencia, Valores, bd::SiHayTabla());
    } catch (const std::exception &) {
        return {};
    }
}

QVariantMap FilaCalidad(const QString &Sentencia, const QVariantList &Valores)
{
    try {
        return bd::Fila(Sentencia, Valores, bd::SiHayTabla());
    } catch (const std::exception &) {
        return {};
    }
}

QVariant ValorCalidad(const QString &Sentencia, const QVariantList &Valores)
{
    try {
        return bd::Valor(Sentencia, Valores, bd::SiHayTabla());
    } catch (const std::exception &) {
        return {};
    }
}

} // namespace qvn
