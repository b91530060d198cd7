/*
 * Supports the making of a rectifying invoice with two database checks and a few functions on
 * texts and dates. ModoRectificativa builds the mode text that FechaHoraRectificativa puts in its
 * warning and ResumenRectificativa rewrites for the user. The date that results from the typed
 * text is the one to test with FechaRectificativaValida, once it is known to be valid.
 */
#include "RectificacionFactura.h"

#include "SentenciasVentas.h"

#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <platform/rtl/Conversions.h>
#include <platform/rtl/DateTime.h>

namespace qvn {

int FacturaRectificadora(int NumeroFactura)
{
    // The commas added around the list let its first and last numbers match like the middle ones.
    // The list must hold no spaces: in "5, 12" the 12 would not be found.
    return bd::Fila(QStringLiteral("SELECT NumeroFactura   FROM FACTURA   WHERE ',' + NumeroFacturaRectificada + ',' "
                                   "LIKE ?"),
                    {QStringLiteral("%,") + QString::number(NumeroFactura) + QStringLiteral(",%")})
        .value(QStringLiteral("NumeroFactura"))
        .toInt();
}

bool TieneLineasNegativas(int NumeroFactura)
{
    return bd::Fila(QStringLiteral("SELECT COUNT(*) AS Negativas   FROM LALBARAN   WHERE NumeroFactura = ?    AND "
                                   "Importe < 0 "),
                    {NumeroFactura})
               .value(QStringLiteral("Negativas"))
               .toInt() > 0;
}

QString ModoRectificativa(const QString &ModalidadFacturacion, bool Positiva)
{
    return (ModalidadFacturacion.contains(u"Provisional") ? QStringLiteral("Provisional") : QStringLiteral("Normal")) +
           (Positiva ? QStringLiteral(",Positiva") : QStringLiteral(",Negativa"));
}

QDateTime FechaHoraRectificativa(const QString &Texto, const QString &Modo)
{
    const QStringList partes = Texto.simplified().split(u' ');
    const QString fecha = partes.value(0), hora = partes.value(1);
    TDateTime dia, momento;
    // More than two parts, or a date up to 1 January 1890, is rejected like an unreadable one. A
    // date without a time means midnight.
    if (partes.size() <= 2 && TryStrToDate(fecha, dia) && dia > EncodeDate(1890, 1, 1) &&
        (hora.isEmpty() || TryStrToTime(hora, momento)))
        return QDateTime(dia.ToQDateTime().date(), hora.isEmpty() ? QTime(0, 0) : momento.ToQDateTime().time());
    MensajeAviso(QStringLiteral("¡La fecha/hora de nueva Factura Rectificativa ") + Modo +
                 QStringLiteral(" es incorrecta! Repita por favor."));
    return {};
}

bool FechaRectificativaValida(const QDateTime &Nueva, const QDateTime &Fecha, const QDateTime &Hora)
{
    // The day comes from Fecha and the time from Hora, midnight if that is invalid; an equal
    // moment is accepted.
    return Nueva >= QDateTime(Fecha.date(), Hora.isValid() ? Hora.time() : QTime(0, 0));
}

QString ResumenRectificativa(const QString &Modo, int NumeroFactura, const QString &FechaHora, const QString &Serie)
{
    QString modo = Modo;
    // "Normal," goes together with its comma, so only "Provisional,Negativa" still has one to turn
    // into " - ".
    modo.remove(QStringLiteral("Normal,")).replace(u',', QStringLiteral(" - "));
    return QStringLiteral("Se va a generar una Factura Rectificativa ") + modo +
           QStringLiteral(" de la factura actual N.") + QString::number(NumeroFactura) +
           QStringLiteral(" con fecha/hora ") + FechaHora + QStringLiteral(" en la serie de facturas rectificativas ") +
           Serie + QStringLiteral(". ¿Está seguro de querer continuar con el proceso?");
}

} // namespace qvn
