#include <quality/EstadoInspeccion.h>

#include <quality/ConsultasCalidad.h>
#include <quality/GanchosInspeccion.h>

#include <genew/core/SentenciasBD.h>
#include <genew/data/Mensajes.h>

namespace qvn {

namespace {

QStringList EstadosLineas(int NumeroInforme)
{
    QStringList estados;
    for (const QVariantMap &linea : FilasCalidad(
             QStringLiteral("SELECT Estado FROM LINSPECC WHERE NumeroInforme = ? ORDER BY Linea"), {NumeroInforme}))
        estados << linea.value(QStringLiteral("Estado")).toString();
    return estados;
}

} // namespace

TGanchosInspeccion &GanchosInspeccion()
{
    static TGanchosInspeccion ganchos{
        .GenerarInformeInspeccion = [](const QString &, const QString &) { return 0; },
        .ActualizaInspeccion = [](int) {},
        .DesactualizaInspeccion = [](int, const QString &) {},
        .AsignaEstadoInspeccion = &AsignaEstadoInspeccionLineas,
        .CumplimentaInspeccion = &CumplimentaInspeccionLineas,
        .GenerarInformeNoConformidad = [](const QString &) {},
        .EliminaTraspasosMaterialInspeccionado = [](int, const QString &) {},
    };
    return ganchos;
}

TCompletitudInspeccion CompletitudInspeccion(int NumeroInforme)
{
    for (const QString &estado : EstadosLineas(NumeroInforme)) {
        if (estado == u"Pendiente")
            return TCompletitudInspeccion::Incompleto;
        if (estado == u"No Aceptado")
            return TCompletitudInspeccion::CompletoConRechazo;
    }
    return TCompletitudInspeccion::Completo;
}

bool AsignaEstadoInspeccionLineas(int NumeroInforme)
{
    const QVariantMap informe =
        FilaCalidad(QStringLiteral("SELECT NumeroDocumento FROM INSPECC WHERE NumeroInforme = ?"), {NumeroInforme});
    const QStringList lineas = EstadosLineas(NumeroInforme);
    const QString estado = lineas.contains(QStringLiteral("Pendiente")) ||
                                   informe.value(QStringLiteral("NumeroDocumento")).toString().startsWith(u"PP:")
                               ? QStringLiteral("Pendiente")
                           : lineas.contains(QStringLiteral("Retenido")) ? QStringLiteral("Retenido")
                                                                         : QStringLiteral("Terminado");
    try {
        if (!informe.isEmpty() && bd::Ejecutar(QStringLiteral("UPDATE INSPECC SET Estado = ? WHERE NumeroInforme = ?"),
                                               {estado, NumeroInforme}) == 1)
            return true;
    } catch (const std::exception &) {
    }
    MensajeAviso(QStringLiteral("¡ El estado de la inspección no ha sido asignado !"));
    return false;
}

void CumplimentaInspeccionLineas(int NumeroInforme, const QString &Estado)
{
    int cambiadas = 0;
    try {
        cambiadas = bd::Ejecutar(QStringLiteral("UPDATE LINSPECC SET Estado = ? WHERE NumeroInforme = ? AND Estado IN "
                                                "(?, ?)"),
                                 {Estado, NumeroInforme, QStringLiteral("Pendiente"), QStringLiteral("Retenido")});
    } catch (const std::exception &) {
        MensajeAviso(QStringLiteral("¡El registro está siendo utilizado por otro usuario!"));
    }
    if (cambiadas == 0)
        return;
    if (Estado == u"Aceptado")
        GanchosInspeccion().ActualizaInspeccion(NumeroInforme);
    GanchosInspeccion().AsignaEstadoInspeccion(NumeroInforme);
}

} // namespace qvn
