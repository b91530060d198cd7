/*
 * Fills the header and line print tables of the control-range listing. RellenarListadoGamas
 * empties both, picks one of three sources in a fixed order (an article range, then a list of
 * operations, then a range of codes) and hands the range codes to TRellenoGamas, which reads each
 * range and appends its rows. Prefijo ties lines to their header and decides what prints as one
 * document. Columns are found by name, so the tables must have been made from the two structure
 * texts defined here.
 */
#include <quality/ListadoGamas.h>

#include <quality/ConsultasCalidad.h>
#include <quality/FilasListadoCalidad.h>
#include <quality/GamasControl.h>

#include <genew/core/ServicioSQL.h>
#include <genew/core/Transacciones.h>
#include <genew/db/QVNConexiones.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/data/DataSet.h>
#include <platform/data/Field.h>

namespace qvn {

namespace {

// Holds both tables and the selection by reference, so it must not outlive the filling it was made
// for. Gama and CabeceraSola are its entry points; Gama calls CabeceraGama when the range needs a
// header of its own.
class TRellenoGamas
{
public:
    TRellenoGamas(TDataSet &Temporal, TDataSet &LTemporal, const TSeleccionGamas &Seleccion)
        : temporal_(Temporal), lineas_(LTemporal), s_(Seleccion)
    {}

    // Header rows posted so far, by CabeceraSola or CabeceraGama; lines do not count.
    int Cabeceras = 0;

    // The range's header (unless grouped under its article) and its lines.
    void Gama(const QString &Codigo, const QString &Articulo, bool PorArticulo, bool Cabecera, int &Contador)
    {
        const QVariantMap gama = FilaCalidad(
            QStringLiteral("SELECT Codigo, Descripcion, NivelModificacion, PiezasContables, Observaciones FROM GCNTROL "
                           "WHERE Codigo = ?"),
            {Codigo});
        // A memo can name a code that GCNTROL does not hold: then neither header nor lines are
        // written and Contador stays as it was.
        if (gama.isEmpty())
            return;
        // Must be the same text the header row carries: the range code alone, the article alone
        // when its ranges share one document (the row CabeceraSola wrote), or article plus range
        // when each pair is its own document.
        const QString prefijo = !PorArticulo            ? Codigo
                                : s_.AgruparPorArticulo ? Articulo
                                                        : PrefijoGamaArticulo(Articulo, Codigo);
        if (Cabecera)
            CabeceraGama(gama, prefijo);
        for (const QVariantMap &l :
             FilasCalidad(QStringLiteral("SELECT * FROM LGCNTROL WHERE Codigo = ? ORDER BY Linea"), {Codigo})) {
            lineas_.Append();
            lineas_.FieldByName(QStringLiteral("Prefijo"))->SetAsString(prefijo);
            // Ranges grouped under one article share a Prefijo, where their own line numbers could
            // repeat and break the key, so by article the caller's running counter is used
            // instead. After a range of 3 lines the next one starts at 4, and the following
            // article goes on from there, since the counter is made once for the whole run.
            // LineaGama keeps the range's own number.
            lineas_.FieldByName(QStringLiteral("Linea"))
                ->SetValue(PorArticulo ? QVariant(Contador) : l.value(QStringLiteral("Linea")));
            lineas_.FieldByName(QStringLiteral("LineaMemo"))->SetAsInteger(0);
            lineas_.FieldByName(QStringLiteral("CodigoGama"))->SetValue(l.value(QStringLiteral("Codigo")));
            lineas_.FieldByName(QStringLiteral("LineaGama"))->SetValue(l.value(QStringLiteral("Linea")));
            QString descripcion = l.value(QStringLiteral("Descripcion")).toString();
            // Joins the long text below the short one, line break included even when the long text
            // is empty. The separate DescripcionAmpliada column below does not depend on this
            // option.
            if (s_.DescripcionAmpliada)
                descripcion += QStringLiteral("\r\n") + l.value(QStringLiteral("DescripcionAmpliada")).toString();
            lineas_.FieldByName(QStringLiteral("Descripcion"))->SetAsString(descripcion);
            for (const char *c :
                 {"DescripcionAmpliada", "Especificacion", "NCA", "Frecuencia", "Instrumento", "MetodoAnalisis",
                  "Condiciones", "Observaciones", "Modalidad", "TipoCaracteristica", "Muestra", "PlanReaccion"})
                if (const QVariant v = l.value(QLatin1String(c)); v.isValid() && !v.isNull())
                    lineas_.FieldByName(QLatin1String(c))->SetValue(v);
            lineas_.Post();
            ++Contador;
        }
    }

    // Writes a header with nothing but the article's Prefijo, because a grouped document can hold
    // several ranges. It is written before the ranges are looked at, so an article with none in
    // the selection still gets a header and is counted.
    void CabeceraSola(const QString &Prefijo)
    {
        temporal_.Append();
        temporal_.FieldByName(QStringLiteral("Prefijo"))->SetAsString(Prefijo);
        temporal_.Post();
        ++Cabeceras;
    }

private:
    void CabeceraGama(const QVariantMap &Gama, const QString &Prefijo)
    {
        const QString codigo = Gama.value(QStringLiteral("Codigo")).toString();
        temporal_.Append();
        temporal_.FieldByName(QStringLiteral("Prefijo"))->SetAsString(Prefijo);
        temporal_.FieldByName(QStringLiteral("CodigoGama"))->SetAsString(codigo);
        for (const char *c : {"Descripcion", "Observaciones", "NivelModificacion", "PiezasContables"})
            if (const QVariant v = Gama.value(QLatin1String(c)); v.isValid() && !v.isNull())
                temporal_.FieldByName(QLatin1String(c))->SetValue(v);
        // Writes into the row in progress, so this call has to stay between Append and Post.
        ResponsabilidadListadoCalidad(temporal_, QStringLiteral("GCNTROL"), codigo, QString());
        // One line per change, with the responsibility of each change that has one.
        QString datos, fechaRealizacion, fechaAprobacion, realizado, aprobado;
        for (const QVariantMap &h : FilasCalidad(
                 QStringLiteral(
                     "SELECT Codigo, Linea, Nivel, Modificacion FROM HGCNTROL WHERE Codigo = ? ORDER BY Linea"),
                 {codigo})) {
            datos += h.value(QStringLiteral("Nivel")).toString() + QStringLiteral(": ") +
                     h.value(QStringLiteral("Modificacion")).toString() + QStringLiteral("\r\n");
            // Without the data module the change texts are still gathered, just without dates and
            // names.
            if (!ModuloDatos)
                continue;
            // The key is the range code and the change's line, each followed by a bar: change 2 of
            // range "G1" is asked for as "G1|2|". The indexes 0 to 3 below count on the answer
            // keeping the order of the names.
            const QVariantList r =
                ModuloDatos
                    ->MirarRegistroResponsabilidad(QStringLiteral("HGCNTROL"),
                                                   codigo + u'|' + h.value(QStringLiteral("Linea")).toString() + u'|',
                                                   QStringLiteral("FechaRealizacion;FechaAprobacion;NombreRealizadoPor;"
                                                                  "NombreAprobadoPor"))
                    .toList();
            // An answer that is not a list becomes an empty one and is skipped here too. The four
            // texts grow together or not at all, so their lines stay paired with one another.
            if (r.size() < 4)
                continue;
            fechaRealizacion += r[0].toString() + QStringLiteral("\r\n");
            fechaAprobacion += r[1].toString() + QStringLiteral("\r\n");
            realizado += r[2].toString() + QStringLiteral("\r\n");
            aprobado += r[3].toString() + QStringLiteral("\r\n");
        }
        temporal_.FieldByName(QStringLiteral("DatosHistorico"))->SetAsString(datos);
        temporal_.FieldByName(QStringLiteral("FechaRealizacionHistorico"))->SetAsString(fechaRealizacion);
        temporal_.FieldByName(QStringLiteral("FechaAprobacionHistorico"))->SetAsString(fechaAprobacion);
        temporal_.FieldByName(QStringLiteral("NombreRealizadoHistorico"))->SetAsString(realizado);
        temporal_.FieldByName(QStringLiteral("NombreAprobadoHistorico"))->SetAsString(aprobado);
        temporal_.Post();
        ++Cabeceras;
    }

    TDataSet &temporal_;
    TDataSet &lineas_;
    const TSeleccionGamas &s_;
};

} // namespace

QString PrefijoGamaArticulo(const QString &Articulo, const QString &Gama)
{
    // Cutting or padding to exactly 30 characters makes the range start at a fixed place: "A1" and
    // "G5" give 28 spaces, then "A1G5". With a range code of up to 20 characters the key fits the
    // 50 of the Prefijo column.
    return Articulo.left(30).rightJustified(30, u' ') + Gama;
}

const QString &EstructuraCabeceraGamas()
{
    // Built on the first call and kept, so the reference handed out stays valid. Prefijo alone is
    // the key: one header per document.
    static const QString texto = EstructuraListadoCalidad(QStringLiteral("Tabla Temporal"),
                                                          {{"Prefijo", "ftString", 50},
                                                           {"CodigoArticulo", "ftString", 30},
                                                           {"CodigoGama", "ftString", 20},
                                                           {"Descripcion", "ftString", 40},
                                                           {"RealizadoPor", "ftInteger", 0},
                                                           {"NombreRealizadoPor", "ftString", 40},
                                                           {"FechaRealizacion", "ftDateTime", 0},
                                                           {"AprobadoPor", "ftInteger", 0},
                                                           {"NombreAprobadoPor", "ftString", 40},
                                                           {"FechaAprobacion", "ftDateTime", 0},
                                                           {"Observaciones", "ftMemo", 10},
                                                           {"NivelModificacion", "ftString", 6},
                                                           {"PiezasContables", "ftString", 2},
                                                           {"DatosHistorico", "ftMemo", 10},
                                                           {"NombreAprobadoHistorico", "ftMemo", 10},
                                                           {"NombreRealizadoHistorico", "ftMemo", 10},
                                                           {"FechaAprobacionHistorico", "ftMemo", 10},
                                                           {"FechaRealizacionHistorico", "ftMemo", 10}},
                                                          1, QStringLiteral("Prefijo"));
    return texto;
}

const QString &EstructuraLineasGamas()
{
    // The key needs Linea beside Prefijo because a document has many lines; LineaMemo is the third
    // part, and the filler writes 0 in it.
    static const QString texto = EstructuraListadoCalidad(QStringLiteral("Tabla Temporal 1"),
                                                          {{"Prefijo", "ftString", 50},
                                                           {"Linea", "ftSmallint", 0},
                                                           {"LineaMemo", "ftSmallint", 0},
                                                           {"CodigoGama", "ftString", 20},
                                                           {"LineaGama", "ftSmallint", 0},
                                                           {"Descripcion", "ftMemo", 10},
                                                           {"DescripcionAmpliada", "ftMemo", 10},
                                                           {"Especificacion", "ftString", 25},
                                                           {"NCA", "ftString", 25},
                                                           {"Frecuencia", "ftString", 25},
                                                           {"Instrumento", "ftString", 25},
                                                           {"MetodoAnalisis", "ftString", 25},
                                                           {"Condiciones", "ftString", 25},
                                                           {"Observaciones", "ftString", 40},
                                                           {"Modalidad", "ftString", 10},
                                                           {"TipoCaracteristica", "ftString", 15},
                                                           {"Muestra", "ftString", 12},
                                                           {"PlanReaccion", "ftString", 100}},
                                                          3, QStringLiteral("Prefijo;Linea;LineaMemo"));
    return texto;
}

int RellenarListadoGamas(TDataSet &Temporal, TDataSet &LTemporal, const TSeleccionGamas &Seleccion)
{
    // The print tables (temporary tables of the general database) are written
    // as one unit of work, not a commit per row.
    TTransaccion transaccion(ConexionServicio(ConexionDatabaseGeneral));
    VaciarTemporalCalidad(LTemporal);
    VaciarTemporalCalidad(Temporal);
    TRellenoGamas relleno(Temporal, LTemporal, Seleccion);
    // One article bound is enough to choose this branch, which wins over Operaciones when both are
    // given.
    if (!Seleccion.DesdeArticulo.isEmpty() || !Seleccion.HastaArticulo.isEmpty()) {
        int contador = 1;
        for (const QVariantMap &articulo : FilasCalidad(
                 QStringLiteral("SELECT Codigo, CodigoGama FROM ARTICULO WHERE Codigo >= ? AND Codigo <= ? ORDER BY "
                                "Codigo"),
                 {Seleccion.DesdeArticulo, Seleccion.HastaArticulo})) {
            const QString codigo = articulo.value(QStringLiteral("Codigo")).toString();
            if (Seleccion.AgruparPorArticulo)
                relleno.CabeceraSola(codigo);
            // The article's ranges are also held to the code bounds, both inclusive and compared
            // case-sensitively. Gama is told to write a header only when CabeceraSola has not
            // already written the article's.
            for (const QString &gama : CodigosDeGama(articulo.value(QStringLiteral("CodigoGama"))))
                if (QString::compare(gama, Seleccion.DesdeGama) >= 0 &&
                    QString::compare(gama, Seleccion.HastaGama) <= 0)
                    relleno.Gama(gama, codigo, true, !Seleccion.AgruparPorArticulo, contador);
        }
        transaccion.Finalizar();
        return relleno.Cabeceras;
    }
    if (!Seleccion.Operaciones.isEmpty()) {
        for (const QString &operacion : Seleccion.Operaciones) {
            // "1500/20" gives order 1500 and sequence 20; a part that is absent or not a number
            // becomes 0. The code bounds play no part in this branch.
            const QVariant gamas = ValorCalidad(
                QStringLiteral("SELECT CodigoGama FROM OORDEN WHERE NumeroOrden = ? AND NumeroSecuencia = ?"),
                {operacion.section(u'/', 0, 0).toLongLong(), operacion.section(u'/', 1, 1).toLongLong()});
            for (const QString &gama : CodigosDeGama(gamas)) {
                int contador = 1;
                relleno.Gama(gama, {}, false, true, contador);
            }
        }
        transaccion.Finalizar();
        return relleno.Cabeceras;
    }
    for (const QVariantMap &gama :
         FilasCalidad(QStringLiteral("SELECT Codigo FROM GCNTROL WHERE Codigo >= ? AND Codigo <= ? ORDER BY Codigo"),
                      {Seleccion.DesdeGama, Seleccion.HastaGama})) {
        // Needed just as an argument: outside the article branch Gama uses the range's own line
        // numbers.
        int contador = 1;
        relleno.Gama(gama.value(QStringLiteral("Codigo")).toString(), {}, false, true, contador);
    }
    transaccion.Finalizar();
    return relleno.Cabeceras;
}

} // namespace qvn
