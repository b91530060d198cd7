/*
 * Decides which EDI configurations suit the syntax of a file and reads back the order lines stored
 * for given messages. A configuration passes when its format equals the syntax and its message
 * kind is on the list for that syntax. The search for a first configuration runs this test over
 * the sorted CFGEDI rows and stops at the first that passes, so the sort order decides the result.
 */
#include "ImportacionPedidosEDI.h"

#include <genew/core/SentenciasBD.h>

namespace qvn {

bool ConfiguracionPedidosAdmitida(const QString &Norma, const QString &FormatoMensaje, const QString &TipoMensaje)
{
    if (FormatoMensaje.compare(Norma, Qt::CaseInsensitive) != 0)
        return false;
    const auto es = [&](std::initializer_list<const char *> Tipos) {
        for (const char *tipo : Tipos)
            if (TipoMensaje.compare(QLatin1String(tipo), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    if (Norma == u"EDIFACT")
        return es({"DELINS", "DELFOR", "ORDERS", "DELJIT"});
    if (Norma == u"VDA")
        return es({"VDA 4905"});
    if (Norma == u"XML")
        return es({"DELINS", "DELFOR"});
    if (Norma == u"X12")
        return es({"X12 850 PEDIDOS"});
    // NexMart has no list of kinds: whatever TipoMensaje the configuration has is accepted.
    return Norma.compare(QLatin1String("NexMart"), Qt::CaseInsensitive) == 0;
}

QString PrimeraConfiguracionPedidos(const QString &Norma)
{
    for (const QVariantMap &fila :
         bd::Filas(QStringLiteral("SELECT Codigo, FormatoMensaje, TipoMensaje FROM CFGEDI WHERE FormatoMensaje = ? "
                                  "ORDER BY TipoMensaje, Codigo"),
                   {Norma}, bd::SiHayTabla()))
        if (ConfiguracionPedidosAdmitida(Norma, fila.value(QStringLiteral("FormatoMensaje")).toString(),
                                         fila.value(QStringLiteral("TipoMensaje")).toString()))
            return fila.value(QStringLiteral("Codigo")).toString();
    return {};
}

QList<QVariantMap> LineasMensajesImportados(const QStringList &NumerosMensaje)
{
    // Without numbers the statement would contain IN (), which is not valid SQL.
    if (NumerosMensaje.isEmpty())
        return {};
    QVariantList valores;
    QStringList marcas;
    // One marker per number keeps the values bound: three numbers give IN (?,?,?).
    for (const QString &numero : NumerosMensaje) {
        valores << numero;
        marcas << QStringLiteral("?");
    }
    // The LEFT JOIN keeps lines whose article is not in ARTICULO; their description comes back
    // null.
    return bd::Filas(QStringLiteral("SELECT L.*, A.Descripcion AS DescripcionArticulo FROM LDELINS L LEFT JOIN "
                                    "ARTICULO A ON A.Codigo = L.CodigoArticulo WHERE L.NumeroMensaje IN (") +
                         marcas.join(u',') + QStringLiteral(") ORDER BY L.NumeroMensaje, L.Linea"),
                     valores, bd::SiHayTabla());
}

} // namespace qvn
