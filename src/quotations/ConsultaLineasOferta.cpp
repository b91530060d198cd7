/*
 * Turns the texts of the query into one SELECT with named values, and can move the lines it lists
 * to another state. The ranges have to pass RangosLineasOfertaValidos before
 * SentenciaConsultaLineasOferta converts them, and MotivosConsulta gives the reasons meant for the
 * filter. The resulting TSentenciaConsulta carries text and values together, so
 * PasarLineasOfertaAEstado can run it again unchanged. That function reads the quotation and line
 * numbers by column position, which ties it to the column order of the SELECT.
 */
#include "ConsultaLineasOferta.h"

#include "Oclimodu.h"

#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <orders/AccesoEmpresa.h>
#include <platform/sql/SqlEngine.h>
#include <sales/SentenciasVentas.h>

#include <map>

namespace qvn {

namespace {

const QStringList &EstadosLinea()
{
    static const QStringList estados = {EstadoOferta::Solicitada, EstadoOferta::Ofertada, EstadoOferta::Aceptada,
                                        EstadoOferta::Denegada, EstadoOferta::Sustituida};
    return estados;
}

// Chooses among fixed texts, because a column name cannot be bound as a value. An unknown ordering
// falls back to the one by customer. Where NumeroOferta and Linea close the list, the lines of a
// quotation stay together and in order.
QString OrdenConsulta(const QString &Ordenacion)
{
    if (Ordenacion == u"PorArticulo")
        return QStringLiteral("L.CodigoArticulo");
    if (Ordenacion == u"PorFechaOferta")
        return QStringLiteral("O.FechaOferta, O.NumeroOferta, L.Linea");
    if (Ordenacion == u"PorFechaSolicitud")
        return QStringLiteral("O.FechaSolicitud, O.NumeroOferta, L.Linea");
    return QStringLiteral("O.CodigoCliente, O.FechaOferta, O.NumeroOferta, L.Linea");
}

// ":Prefijo0, :Prefijo1, ..." with each value bound under its name.
QString ListaValores(const QString &Prefijo, const QVariantList &Valores, TSentenciaConsulta &S)
{
    QStringList nombres;
    for (int i = 0; i < Valores.size(); ++i) {
        const QString nombre = Prefijo + QString::number(i);
        nombres << u':' + nombre;
        // The value is stored under the name without the colon that the text carries. "Estado"
        // with two values gives ":Estado0, :Estado1" in the text and binds Estado0 and Estado1.
        S.Valores.append({nombre, Valores[i]});
    }
    return nombres.join(QStringLiteral(", "));
}

} // namespace

bool RangosLineasOfertaValidos(const TRangosConsultaVentas &Rangos, const TFiltroLineasOferta &Filtro)
{
    // The chain of && stops at the first failure, so one warning appears at a time. A blank
    // DesdeFSolicitud passes because the statement then leaves that condition out; the other dates
    // have to be filled.
    const bool valido = EsFechaValida(Filtro.HastaFSolicitud, QStringLiteral("Hasta Fecha Solicitud")) &&
                        EsEnteroValido(Rangos.DesdeCliente, QStringLiteral("Desde Cliente")) &&
                        EsEnteroValido(Rangos.HastaCliente, QStringLiteral("Hasta Cliente")) &&
                        EsFechaValida(Rangos.DesdeFecha, QStringLiteral("Desde Fecha Oferta")) &&
                        EsFechaValida(Rangos.HastaFecha, QStringLiteral("Hasta Fecha Oferta")) &&
                        (Filtro.DesdeFSolicitud.trimmed().isEmpty() ||
                         EsFechaValida(Filtro.DesdeFSolicitud, QStringLiteral("Desde Fecha Solicitud")));
    if (!valido)
        return false;
    if (Filtro.Estados.isEmpty()) {
        MensajeAviso(QStringLiteral("¡Debe seleccionar al menos un Estado!"));
        return false;
    }
    return true;
}

QList<int> MotivosConsulta(const QStringList &Estados, const QList<int> &Seleccionados)
{
    // With no reason selected the reasons restrict nothing (a statement with an empty list would not run).
    if (!Estados.contains(EstadoOferta::Denegada) || Seleccionados.isEmpty())
        return {};
    // With "Denegada" and another state checked, reasons 3 and 5 become 3, 5 and 0; with
    // "Denegada" alone they stay 3 and 5.
    QList<int> motivos = Seleccionados;
    // The lines of the other states have no reason.
    if (Estados.size() > 1 && !motivos.contains(0))
        motivos.append(0);
    return motivos;
}

TSentenciaConsulta SentenciaConsultaLineasOferta(const TRangosConsultaVentas &Rangos, const TFiltroLineasOferta &Filtro)
{
    TSentenciaConsulta s;
    // A subquery instead of a join, so that a line served by several orders is still listed once.
    // SUM over no rows is NULL, so a line without orders shows NULL, not 0, in both the quantity
    // and the amount.
    const QString aceptada = QStringLiteral("(SELECT SUM(P.Cantidad) FROM LPEDIDO P WHERE P.NumeroOferta = "
                                            "L.NumeroOferta AND P.LineaOferta = L.Linea)");
    // L.NumeroOferta and L.Linea must stay the first two columns, since PasarLineasOfertaAEstado
    // reads them as 0 and 1. The outer join keeps the lines whose reason has no row in MOTDENOF.
    // JoinGruposAnalisis has to bring its own leading space.
    s.Texto = QStringLiteral("SELECT L.NumeroOferta, L.Linea, O.FechaOferta, O.CodigoCliente, O.FechaSolicitud, "
                             "L.CodigoArticulo, L.Descripcion, L.DescripcionAmpliada, L.Cantidad, L.PrecioCosto, "
                             "L.CodigoProveedor, L.PorcentajeBeneficio, L.Precio, L.Dto1, L.Dto2, L.Dto3, L.Importe, "
                             "L.PorcentajeIVA, L.PorcentajeRgo, L.FechaEntrega, L.Estado, L.Version, "
                             "L.CodigoMotivoDenegacion AS MotivoDenegacion, M.Descripcion AS DescripcionDen, "
                             "O.NumeroOfertaOrigen, ") +
              aceptada + QStringLiteral(" AS CantidadAceptada, ") + aceptada +
              QStringLiteral(" * L.Precio AS ImporteAceptado, O.Nombre FROM OFERTA O JOIN LOFERTA L ON "
                             "O.NumeroOferta = L.NumeroOferta LEFT OUTER JOIN MOTDENOF M ON "
                             "L.CodigoMotivoDenegacion = M.Codigo") +
              Rangos.JoinGruposAnalisis +
              QStringLiteral(" WHERE O.CodigoCliente >= :DesdeCliente AND O.CodigoCliente <= :HastaCliente AND "
                             "L.CodigoArticulo >= :DesdeArticulo AND L.CodigoArticulo <= :HastaArticulo AND "
                             "O.FechaOferta >= :DesdeFecha AND O.FechaOferta <= :HastaFecha AND "
                             "O.FechaSolicitud <= :HastaFSolicitud");
    // Dates are bound as date values, so the statement does not depend on how the user writes
    // them.
    const auto fecha = [](const QString &Texto) { return TextoAFechaHora(Texto).ToQDateTime(); };
    s.Valores = {{QStringLiteral("DesdeCliente"), Rangos.DesdeCliente.trimmed().toLongLong()},
                 {QStringLiteral("HastaCliente"), Rangos.HastaCliente.trimmed().toLongLong()},
                 {QStringLiteral("DesdeArticulo"), Filtro.DesdeArticulo},
                 {QStringLiteral("HastaArticulo"), Filtro.HastaArticulo},
                 {QStringLiteral("DesdeFecha"), fecha(Rangos.DesdeFecha)},
                 {QStringLiteral("HastaFecha"), fecha(Rangos.HastaFecha)},
                 {QStringLiteral("HastaFSolicitud"), fecha(Filtro.HastaFSolicitud)}};
    if (!Filtro.DesdeFSolicitud.trimmed().isEmpty()) {
        s.Texto += QStringLiteral(" AND O.FechaSolicitud >= :DesdeFSolicitud");
        s.Valores.append({QStringLiteral("DesdeFSolicitud"), fecha(Filtro.DesdeFSolicitud)});
    }
    if (!Rangos.WhereGruposAnalisis.isEmpty())
        s.Texto += QStringLiteral(" AND ") + Rangos.WhereGruposAnalisis;
    QVariantList estados;
    // Going through the fixed list rather than the filter's keeps the order stable and leaves out
    // repeated or unknown states. At least one must remain, or the IN list would be empty.
    for (const QString &estado : EstadosLinea())
        if (Filtro.Estados.contains(estado))
            estados << estado;
    s.Texto += QStringLiteral(" AND L.Estado IN (") + ListaValores(QStringLiteral("Estado"), estados, s) + u')';
    if (!Filtro.Motivos.isEmpty()) {
        QVariantList motivos;
        for (int m : Filtro.Motivos)
            motivos << m;
        // Numbering starts at 0 in each list; the different prefixes keep the bound names from
        // colliding.
        s.Texto += QStringLiteral(" AND L.CodigoMotivoDenegacion IN (") +
                   ListaValores(QStringLiteral("Motivo"), motivos, s) + u')';
    }
    s.Texto += QStringLiteral(" ORDER BY ") + OrdenConsulta(Filtro.Ordenacion);
    return s;
}

int PasarLineasOfertaAEstado(const TSentenciaConsulta &Sentencia, const QString &Estado, QList<int> &NoCambiadas)
{
    // Emptied before anything can fail, so an early return does not leave numbers from a previous
    // call.
    NoCambiadas.clear();
    // Every line the statement lists, whatever the grid's own filters, by quotation.
    std::map<int, QList<int>> lineas;
    // The whole list is read before the first update: the state is one of the statement's own
    // filters, and changing it halfway could alter the rows still to come.
    try {
        const auto conexion = ConexionEmpresa();
        if (!conexion)
            return 0;
        auto consulta = conexion->Prepare(Sentencia.Texto);
        for (const auto &[nombre, valor] : Sentencia.Valores)
            consulta->Bind(nombre, valor);
        consulta->Execute();
        while (consulta->Next())
            lineas[consulta->Value(0).toInt()].append(consulta->Value(1).toInt());
    } catch (const std::exception &E) {
        MensajeAviso(QStringLiteral("¡Imposible ejecutar la sentencia SQL!. Motivo: ") + QString::fromUtf8(E.what()));
        return 0;
    }
    int movidas = 0;
    for (const auto &[oferta, numeros] : lineas) {
        // Each quotation commits or fails alone, so an error in one does not undo those already
        // moved. The captures with an initializer are needed because, before C++20, a lambda
        // cannot capture structured bindings directly.
        const QString error = ventas::EnUnidadDeTrabajo([&, oferta = oferta, numeros = numeros] {
            for (int linea : numeros)
                bd::Ejecutar(QStringLiteral("UPDATE LOFERTA SET Estado = ? WHERE NumeroOferta = ? AND Linea = ?"),
                             {Estado, oferta, linea});
            // Comes after the updates because the quotation's state is worked out from its lines.
            // Without the MDOfertas module the answer is an error too, so the line changes are not
            // kept.
            return MDOfertas && MDOfertas->AsignaEstadoOferta(oferta) ? QString() : QStringLiteral("Error");
        });
        // If quotation 10 has 3 lines and quotation 11 has 2, and 11 fails, the result is 3 and
        // NoCambiadas holds 11.
        if (error.isEmpty())
            movidas += int(numeros.size());
        else
            NoCambiadas.append(oferta);
    }
    return movidas;
}

} // namespace qvn
