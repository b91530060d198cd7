/*
 * Fills the print table for a range of non-conformity reports, one row per report.
 * EstructuraNoConformidades gives the table's columns, RellenarListadoNoConformidades empties the
 * table and writes the rows, and ObservacionesAdicionalesNC composes one of the texts in them. A
 * row starts as a copy of the NOCONFM record and is completed by lookups that follow the report's
 * document reference to an inspection report, an order operation or a goods entry. The caller's
 * table must have the columns of EstructuraNoConformidades, because the filling addresses its
 * fields by those names.
 */
#include <quality/ListadoNoConformidades.h>

#include <quality/ConsultasCalidad.h>
#include <quality/FilasListadoCalidad.h>

#include <genew/core/ServicioSQL.h>
#include <genew/core/Transacciones.h>
#include <genew/data/ReferenciasDocumento.h>
#include <genew/db/QVNConexiones.h>
#include <platform/data/DataSet.h>
#include <platform/data/Field.h>

#include <QStringList>

namespace qvn {

// The text is built on the first call and kept in a local static, so the returned reference stays
// valid and later calls cost nothing. The column names are a contract with
// RellenarListadoNoConformidades, which writes them through FieldByName: rename or remove one here
// and the filling must change with it.
const QString &EstructuraNoConformidades()
{
    static const QString texto = EstructuraListadoCalidad(QStringLiteral("Tabla Temporal"),
                                                          {{"NumeroInforme", "ftInteger", 0},
                                                           {"NumeroCopias", "ftSmallint", 0},
                                                           {"Fecha", "ftDateTime", 0},
                                                           {"Cantidad", "ftFloat", 0},
                                                           {"Origen", "ftString", 20},
                                                           {"NumeroDocumento", "ftString", 20},
                                                           {"DocumentoRelacionado", "ftString", 20},
                                                           {"GrAnalisisDescripcionNC", "ftString", 10},
                                                           {"DescripcionNC", "ftMemo", 10},
                                                           {"GrAnalisisRepercusionNC", "ftString", 10},
                                                           {"RepercusionNC", "ftMemo", 10},
                                                           {"GrAnalisisMotivoNC", "ftString", 10},
                                                           {"MotivoNC", "ftMemo", 10},
                                                           {"GrAnalisisAccCorrectoraNC", "ftString", 10},
                                                           {"AccionCorrectoraNC", "ftMemo", 10},
                                                           {"TipoNC", "ftString", 15},
                                                           {"NumeroHDProveedor", "ftInteger", 0},
                                                           {"NumeroHAccCorrectora", "ftInteger", 0},
                                                           {"NumeroHReparacion", "ftInteger", 0},
                                                           {"NumeroHPetDerogacion", "ftInteger", 0},
                                                           {"Observaciones", "ftMemo", 10},
                                                           {"ObservacionesAdicionales", "ftMemo", 10},
                                                           {"Situacion", "ftString", 15},
                                                           {"OpAccCorrectora", "ftSmallint", 0},
                                                           {"NombreOpAccCorrectora", "ftString", 40},
                                                           {"OpCompAccCorrectora", "ftSmallint", 0},
                                                           {"NombreOpCompAccCorrectora", "ftString", 40},
                                                           {"DestinoPiezas", "ftString", 40},
                                                           {"CodigoProveedor", "ftInteger", 0},
                                                           {"RealizadoPor", "ftSmallint", 0},
                                                           {"FechaRealizacion", "ftDateTime", 0},
                                                           {"AprobadoPor", "ftSmallint", 0},
                                                           {"FechaAprobacion", "ftDateTime", 0},
                                                           {"NombreRealizadoPor", "ftString", 40},
                                                           {"NombreAprobadoPor", "ftString", 40},
                                                           {"CodigoArticulo", "ftString", 30},
                                                           {"DescripcionArticulo", "ftString", 40},
                                                           {"CodigoProceso", "ftString", 8},
                                                           {"Version", "ftString", 6},
                                                           {"CodigoCuenta", "ftInteger", 0},
                                                           {"NombreCuenta", "ftString", 40},
                                                           {"GrAnalisisAccInmediataNC", "ftString", 10},
                                                           {"AccionInmediataNC", "ftMemo", 10},
                                                           {"FechaResolucion", "ftDateTime", 0},
                                                           {"FechaPrevistaResolucion", "ftDateTime", 0},
                                                           {"FechaComprobacion", "ftDateTime", 0},
                                                           {"Declarante", "ftString", 40},
                                                           {"NumDocumento", "ftString", 20},
                                                           {"LinDocumento", "ftString", 10},
                                                           {"Coste", "ftFloat", 0}},
                                                          1, QStringLiteral("NumeroInforme"));
    return texto;
}

// Gives one of two texts, chosen by the exact value of TipoNC. With "Inutilidad" it is the list of
// destinations for the pieces and the operator is ignored; with any other type it is the heading
// and then the operator on a second line, so "12" and "Ana" end as "12 - Ana", and DestinoPiezas
// is ignored.
QString ObservacionesAdicionalesNC(const QString &TipoNC, const QString &DestinoPiezas, const QString &Operario,
                                   const QString &NombreOperario)
{
    if (TipoNC != u"Inutilidad")
        return QStringLiteral("RESPONSABLE DE LA ACCION CORRECTORA: \r\n") + Operario + QStringLiteral(" - ") +
               NombreOperario;
    // The chosen destination is marked by text replacement over the joined list: "Chatarra" turns
    // "- Chatarra" into "x Chatarra" and the other lines keep their dash. The match is case
    // sensitive, so the literals must stay spelled like the values stored in DestinoPiezas; a text
    // such as "Reciclar", which is found in no line, leaves the list without a mark.
    return QStringList{QStringLiteral("DESTINO DE LAS PIEZAS:"),
                       QString(),
                       QStringLiteral("- Sin Determinar"),
                       QStringLiteral("- Chatarra"),
                       QStringLiteral("- Enviar a Cliente"),
                       QStringLiteral("- Enviar a Proveedor"),
                       QStringLiteral("- Muestra")}
        .join(QStringLiteral("\r\n"))
        .replace(QStringLiteral("- ") + DestinoPiezas, QStringLiteral("x ") + DestinoPiezas);
}

int RellenarListadoNoConformidades(TDataSet &Temporal, const TRangosNoConformidad &Rangos,
                                   const std::function<bool()> &Cancelado)
{
    // The print tables (temporary tables of the general database) are written
    // as one unit of work, not a commit per row.
    TTransaccion transaccion(ConexionServicio(ConexionDatabaseGeneral));
    // Emptying comes after the transaction is opened, so the removal of the old rows belongs to
    // the same unit of work as the new ones.
    VaciarTemporalCalidad(Temporal);
    // The reports are all read into a list before the loop, so the lookups made for each row do
    // not run against an open cursor here. The values are bound by position: the pair of numbers
    // first, then the pair of dates.
    const QList<QVariantMap> informes =
        FilasCalidad(QStringLiteral("SELECT * FROM NOCONFM WHERE NumeroInforme >= ? AND NumeroInforme <= ? AND Fecha "
                                    ">= ? AND Fecha <= ? ORDER BY NumeroInforme"),
                     {Rangos.DesdeInforme, Rangos.HastaInforme, QDateTime(Rangos.DesdeFecha, QTime(0, 0)),
                      QDateTime(Rangos.HastaFecha, QTime(0, 0))});
    // Looks up a name by its code. The table name is joined into the statement because a
    // placeholder cannot stand for a table, so pass only literals from the code, as the calls
    // below do; the code itself is bound as a parameter.
    const auto nombre = [](const char *Tabla, const QVariant &Codigo) {
        return ValorCalidad(QStringLiteral("SELECT Nombre FROM ") + QLatin1String(Tabla) +
                                QStringLiteral(" WHERE Codigo = ?"),
                            {Codigo});
    };
    int escritos = 0;
    for (const QVariantMap &informe : informes) {
        // The check comes before Append, so a cancelled run leaves no half-filled row. Cancelado
        // is tested first because it may be empty, and calling an empty std::function throws.
        if (Cancelado && Cancelado())
            break;
        Temporal.Append();
        // Writes a value into the row being added, but skips invalid and null ones, so such a
        // column stays as Append left it.
        const auto poner = [&Temporal](const char *Campo, const QVariant &Valor) {
            if (Valor.isValid() && !Valor.isNull())
                Temporal.FieldByName(QLatin1String(Campo))->SetValue(Valor);
        };
        // These columns have the same name in NOCONFM and in the print table and are copied
        // unchanged. A name that the query does not return yields an invalid value and is skipped
        // without notice, so check the spelling when adding one. CodigoArticulo is left out on
        // purpose of the copy, since an order operation may replace it further down.
        for (const char *c : {"NumeroInforme",
                              "Fecha",
                              "Cantidad",
                              "Origen",
                              "NumeroDocumento",
                              "GrAnalisisDescripcionNC",
                              "DescripcionNC",
                              "GrAnalisisRepercusionNC",
                              "RepercusionNC",
                              "GrAnalisisMotivoNC",
                              "MotivoNC",
                              "GrAnalisisAccCorrectoraNC",
                              "AccionCorrectoraNC",
                              "TipoNC",
                              "NumeroHDProveedor",
                              "NumeroHAccCorrectora",
                              "NumeroHReparacion",
                              "NumeroHPetDerogacion",
                              "Observaciones",
                              "GrAnalisisAccInmediataNC",
                              "AccionInmediataNC",
                              "Situacion",
                              "OpAccCorrectora",
                              "OpCompAccCorrectora",
                              "DestinoPiezas",
                              "CodigoCuenta",
                              "FechaResolucion",
                              "FechaPrevistaResolucion",
                              "FechaComprobacion",
                              "Declarante",
                              "Coste"})
            poner(c, informe.value(QLatin1String(c)));
        Temporal.FieldByName(QStringLiteral("NumeroCopias"))->SetAsInteger(1);
        const QString documento = informe.value(QStringLiteral("NumeroDocumento")).toString();
        // Splits the reference into number and line: "Doc:123/4" is cut at the slash to "Doc:123",
        // then at the colon to "123", and the line is "4". Without a colon the text before the
        // slash is taken whole, and without a slash the line is empty.
        QString numero = documento.section(u'/', 0, 0);
        if (numero.contains(u':'))
            numero = numero.section(u':', 1, 1);
        poner("NumDocumento", numero);
        poner("LinDocumento", documento.section(u'/', 1, 1));
        // The related document is found one step away for an inspection report: "II:700" gives the
        // document named by report 700 in INSPECC. A reference to an order is its own related
        // document, and other references have none. The result also decides below whether the
        // order's data are looked up, so a report raised on an inspection of an order gets them
        // too.
        const QString relacionado =
            documento.contains(QStringLiteral("II:"))
                ? ValorCalidad(QStringLiteral("SELECT NumeroDocumento FROM INSPECC WHERE NumeroInforme = ?"),
                               {ParteReferenciaDocumento(QStringLiteral("II"), documento).toLongLong()})
                      .toString()
            : documento.contains(QStringLiteral("OF:")) ? documento
                                                        : QString();
        poner("DocumentoRelacionado", relacionado);
        const QString operario = informe.value(QStringLiteral("OpAccCorrectora")).toString();
        const QString nombreOperario = nombre("OPERARIO", informe.value(QStringLiteral("OpAccCorrectora"))).toString();
        poner("NombreOpAccCorrectora", nombreOperario);
        poner("NombreOpCompAccCorrectora", nombre("OPERARIO", informe.value(QStringLiteral("OpCompAccCorrectora"))));
        poner("ObservacionesAdicionales",
              ObservacionesAdicionalesNC(informe.value(QStringLiteral("TipoNC")).toString(),
                                         informe.value(QStringLiteral("DestinoPiezas")).toString(), operario,
                                         nombreOperario));
        // The origin decides two things: whether a supplier code is searched in ENTRADA by the
        // "Doc" part of the reference, and whether the account's name at the end of the row comes
        // from PROVEEDR or from CLIENTE, which serves every other origin.
        const bool proveedor = informe.value(QStringLiteral("Origen")).toString() == u"Proveedor";
        if (proveedor)
            poner("CodigoProveedor",
                  ValorCalidad(QStringLiteral("SELECT CodigoProveedor FROM ENTRADA WHERE NumeroRegistro = ?"),
                               {ParteReferenciaDocumento(QStringLiteral("Doc"), documento).toLongLong()}));
        // Receives the table itself, positioned on the new row, so the call has to stay between
        // Append and Post.
        ResponsabilidadListadoCalidad(Temporal, QStringLiteral("NOCONFM"),
                                      informe.value(QStringLiteral("NumeroInforme")).toString(), QString());
        // The report's own article is the starting value. When the related document is an order
        // and its operation exists in OORDEN, that operation's component takes its place; when the
        // operation is not found, the report's article stays.
        QVariant articulo = informe.value(QStringLiteral("CodigoArticulo"));
        if (relacionado.contains(QStringLiteral("OF:"))) {
            const qint64 orden = ParteReferenciaDocumento(QStringLiteral("OF"), relacionado).toLongLong();
            const QVariantMap operacion = FilaCalidad(
                QStringLiteral("SELECT CodigoComponente, CodigoProceso FROM OORDEN WHERE NumeroOrden = ? AND "
                               "NumeroSecuencia = ?"),
                {orden, ParteReferenciaDocumento(QStringLiteral("SEC"), relacionado).toLongLong()});
            if (!operacion.isEmpty()) {
                articulo = operacion.value(QStringLiteral("CodigoComponente"));
                poner("CodigoProceso", operacion.value(QStringLiteral("CodigoProceso")));
            }
            // The version depends on the order number alone, so it is looked up even when the
            // operation was not found.
            poner("Version", ValorCalidad(QStringLiteral("SELECT Version FROM ORDEN WHERE Numero = ?"), {orden}));
        }
        poner("CodigoArticulo", articulo);
        // Uses the final article, so it must come after the possible replacement by the
        // operation's component; otherwise code and description could belong to different
        // articles.
        poner("DescripcionArticulo",
              ValorCalidad(QStringLiteral("SELECT Descripcion FROM ARTICULO WHERE Codigo = ?"), {articulo}));
        poner("NombreCuenta",
              nombre(proveedor ? "PROVEEDR" : "CLIENTE", informe.value(QStringLiteral("CodigoCuenta"))));
        Temporal.Post();
        // Counted only after Post, so the answer is the number of rows stored.
        ++escritos;
    }
    // Also reached after a cancellation: the rows posted until then are closed as a finished unit
    // of work and counted in the answer. An exception in the loop leaves the function before this
    // call.
    transaccion.Finalizar();
    return escritos;
}

} // namespace qvn
