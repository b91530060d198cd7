/*
 * Turns stored route values into what a print shows, by one-row bound queries or plain arithmetic.
 * The two time functions mirror each other: each returns the stored figure when the unit already
 * fits and its reciprocal otherwise. Nothing is cached, so each call that needs a table queries it
 * again.
 */
#include "RutasAuxiliares.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/Funciones.h>
#include <warehouse/MDAlmacen.h>

#include <QRegularExpression>

namespace qvn {

TReferenciaOferta PartesReferenciaOferta(const QString &NumeroDocumento)
{
    const QString separador = QStringLiteral("/");
    // The test for the slash decides the line part here, so "1520" gives an empty Linea whatever
    // ObtenerToken returns for an absent token.
    return {ObtenerToken(0, NumeroDocumento, separador),
            NumeroDocumento.contains(u'/') ? ObtenerToken(1, NumeroDocumento, separador) : QString()};
}

bool EsOperacionInterna(const QString &TipoOperacion)
{
    return TipoOperacion == u"Interna";
}

std::optional<QString> TextoCentroOperacion(const QString &TipoOperacion, const QString &CodigoProceso)
{
    const QString codigo = CodigoProceso.trimmed();
    QVariantMap fila;
    if (EsOperacionInterna(TipoOperacion))
        fila = bd::Fila(QStringLiteral("SELECT Descripcion AS Texto FROM PROCESO WHERE Codigo = ?"), {codigo});
    else if (bool entero = false; codigo.toLongLong(&entero), entero)
        fila = bd::Fila(QStringLiteral("SELECT Nombre AS Texto FROM PROVEEDR WHERE Codigo = ?"), {codigo.toLongLong()});
    if (fila.isEmpty())
        return std::nullopt;
    return fila.value(QStringLiteral("Texto")).toString();
}

std::optional<Decimal> HorasPorPieza(const QString &UnidadTiempo, const Decimal &TiempoEjecucion)
{
    if (UnidadTiempo != u"P/Hora")
        return TiempoEjecucion;
    if (TiempoEjecucion.IsZero())
        return std::nullopt;
    // 8 pieces an hour become 0.125 hours a piece; the zero test above keeps zero from being the
    // divisor.
    return Decimal(1).Divided(TiempoEjecucion, 10).Normalized();
}

std::optional<Decimal> PiezasPorHora(const QString &UnidadTiempo, const Decimal &TiempoEjecucion)
{
    if (UnidadTiempo == u"P/Hora")
        return TiempoEjecucion;
    if (TiempoEjecucion.IsZero())
        return std::nullopt;
    return Decimal(1).Divided(TiempoEjecucion, 10).Normalized();
}

QString ModalidadesGama(const QString &CodigoGama)
{
    QString modalidades;
    for (const QString &linea : CodigoGama.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts)) {
        const QVariantMap gama =
            bd::Fila(QStringLiteral("SELECT Modalidad FROM GCNTROL WHERE Codigo = ?"), {linea.trimmed()});
        if (gama.isEmpty())
            continue;
        const QString modalidad = gama.value(QStringLiteral("Modalidad")).toString();
        // "Documento" still adds its line break, while an unknown code adds none, so the lines
        // match the memo by position only when every code exists.
        modalidades += (modalidad == u"Documento" ? QString() : modalidad) + QStringLiteral("\r\n");
    }
    return modalidades;
}

QString TextoComponente(const QString &CodigoComponente, const QString &CodigoRutaComponente)
{
    QString texto = CodigoComponente;
    if (!CodigoRutaComponente.isEmpty())
        texto += QStringLiteral("  ") + CodigoRutaComponente;
    const QVariantMap articulo =
        bd::Fila(QStringLiteral("SELECT Descripcion FROM ARTICULO WHERE Codigo = ?"), {CodigoComponente});
    if (!articulo.isEmpty())
        texto += QStringLiteral("  ") + articulo.value(QStringLiteral("Descripcion")).toString();
    return texto;
}

TCosteRutaAuxiliar CosteRutaAuxiliar(const QString &NumeroDocumento)
{
    TCosteRutaAuxiliar coste;
    // Without the warehouse module these four parts stay at their initial value, and the margins
    // are still read.
    if (MDAlmacen)
        coste.Costo = MDAlmacen->PrecioCostoUnitario(NumeroDocumento, Decimal(), coste.Componentes,
                                                     coste.OperacionesInternas, coste.OperacionesExternas);
    // SUM over no rows is null, which counts here as a zero margin.
    coste.Margenes = Decimal::FromVariant(bd::Valor(QStringLiteral("SELECT SUM(Resultado) FROM MARGNAUX WHERE "
                                                                   "NumeroDocumento = ?"),
                                                    {NumeroDocumento}))
                         .value_or(Decimal());
    return coste;
}

} // namespace qvn
