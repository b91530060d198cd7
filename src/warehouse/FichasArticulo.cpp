/*
 * Fills the two print tables of the article sheet from the company database.
 * RellenarFichasArticulo drives the work: one query walks the articles, and for each of them a
 * header row is posted first and RellenarEspecificaciones then runs a second query that appends
 * its lines. Consulta opens both queries, with the values bound rather than written into the text.
 * The two structure functions return the text that describes the tables' columns and keys; the
 * line fields are looked up by name, so those names and the filling code have to change together.
 */
#include "FichasArticulo.h"

#include <genew/core/EstructuraTablas.h>
#include <genew/core/ServicioSQL.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNQuery.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/data/Field.h>
#include <platform/rtl/Textos.h>

#include <QCoreApplication>
#include <memory>

namespace qvn {

// RellenarFichasArticulo takes its range as arguments and does not read these, so a preset reaches
// a listing only through its caller.
QString ArticuloFichaDesde, ArticuloFichaHasta;

namespace {

// The rows of a bound statement on the company database, open; null when it failed (the engine said why).
std::unique_ptr<TQVNQuery> Consulta(const QString &Sentencia, const QList<std::pair<QString, QVariant>> &Valores)
{
    auto consulta = std::make_unique<TQVNQuery>();
    consulta->SetDatabaseName(AliasDatabase);
    consulta->SetSQL(Sentencia);
    // Each name in Valores has to stand in the statement as a :parameter, since what FindParam
    // returns is used directly.
    for (const auto &[nombre, valor] : Valores)
        consulta->Parameters().FindParam(nombre)->SetValue(valor);
    if (!EjecutarQuery(*consulta, QStringLiteral("Open")))
        return nullptr;
    return consulta;
}

void Vaciar(TQVNTable &Tabla)
{
    // The cursor is placed once and there is no Next: deleting the current row brings up another,
    // until the table is empty.
    for (Tabla.First(); !Tabla.IsEmpty();)
        Tabla.Delete();
}

void RellenarEspecificaciones(TQVNTable &LTemporal, const QString &CodigoArticulo)
{
    const auto especificaciones =
        Consulta(QStringLiteral("SELECT * FROM SPECTECD WHERE NombreTabla = 'ARTICULO' AND ClaveTabla = :Articulo "
                                "ORDER BY Linea"),
                 {{QStringLiteral("Articulo"), CodigoArticulo}});
    // When the query fails the article keeps its header row and simply has no lines.
    if (!especificaciones)
        return;
    // Numbering starts again for each article: two technical lines become rows 1 and 3 with their
    // data, and rows 2 and 4 blank.
    int linea = 0;
    for (especificaciones->First(); !especificaciones->Eof(); especificaciones->Next()) {
        const QString clave = especificaciones->FieldByName(QStringLiteral("ClaveTabla"))->AsString();
        // Each technical line prints on an odd line with a blank line under it.
        for (const bool blanca : {false, true}) {
            LTemporal.Append();
            if (!blanca)
                TModuloDatos::CopiaCamposCoincidentes(especificaciones.get(), &LTemporal, {});
            // The key fields are set after the copy, so the new line number replaces the Linea
            // that SPECTECD brings. The blank rows need them too, as they form the primary key.
            LTemporal.FieldByName(QStringLiteral("CodigoArticulo"))->SetAsString(clave);
            LTemporal.FieldByName(QStringLiteral("Linea"))->SetAsInteger(++linea);
            LTemporal.FieldByName(QStringLiteral("LineaMemo"))->SetAsInteger(0);
            LTemporal.Post();
        }
    }
}

} // namespace

QString EstructuraCabeceraFichaArticulo(const QString &ArchivoCfg)
{
    // The column lines are trimmed so that exactly one line break separates them from the title
    // above and the index line below.
    return QStringLiteral("Tabla Temporal") + CRLF +
           GetScriptCfgTabla(QStringLiteral("ARTICULO"), ArchivoCfg, QStringLiteral(",Campos,")).trimmed() + CRLF +
           QStringLiteral("/I/1/<Primary>/Codigo");
}

const QString &EstructuraLineasFichaArticulo()
{
    static const QString texto = QStringList{QStringLiteral("Tabla Temporal 1"),
                                             QStringLiteral("/C/1/CodigoArticulo/ftString/30/*"),
                                             QStringLiteral("/C/2/Linea/ftSmallint/0/*"),
                                             QStringLiteral("/C/3/LineaMemo/ftSmallint/0/*"),
                                             QStringLiteral("/C/4/CodigoEspecificacion/ftString/30"),
                                             QStringLiteral("/C/5/Descripcion/ftString/100"),
                                             QStringLiteral("/C/6/DescripcionAmpliada/ftMemo/0"),
                                             QStringLiteral("/C/7/Valor/ftMemo/0"),
                                             QStringLiteral("/C/8/ClavePictograma/ftString/136"),
                                             QStringLiteral("/C/9/ValorAmpliado/ftMemo/0"),
                                             QStringLiteral("/I/1/<Primary>/CodigoArticulo;Linea;LineaMemo")}
                                     .join(CRLF);
    return texto;
}

int RellenarFichasArticulo(TQVNTable &Temporal, TQVNTable &LTemporal, const QString &Desde, const QString &Hasta,
                           const std::function<bool()> &Cancelado)
{
    // Both ends of the range are included, and a Desde beyond Hasta simply finds nothing.
    const auto articulos =
        Consulta(QStringLiteral("SELECT * FROM ARTICULO WHERE Codigo >= :Desde AND Codigo <= :Hasta ORDER BY Codigo"),
                 {{QStringLiteral("Desde"), Desde}, {QStringLiteral("Hasta"), Hasta}});
    // Both tables are emptied even if the query failed, so an earlier listing's rows do not remain
    // under a result of 0.
    Vaciar(LTemporal);
    Vaciar(Temporal);
    if (!articulos)
        return 0;
    const QStringList responsabilidad = {QStringLiteral("RealizadoPor"),       QStringLiteral("FechaRealizacion"),
                                         QStringLiteral("AprobadoPor"),        QStringLiteral("FechaAprobacion"),
                                         QStringLiteral("NombreRealizadoPor"), QStringLiteral("NombreAprobadoPor")};
    int escritos = 0;
    for (articulos->First(); !articulos->Eof(); articulos->Next()) {
        // Lets pending interface events run, such as the click that cancels. The answer is asked
        // before the article's header is appended, so a cancelled listing ends on a complete
        // article; an empty Cancelado means it cannot be cancelled.
        QCoreApplication::processEvents();
        if (Cancelado && Cancelado())
            break;
        const QString codigo = articulos->FieldByName(QStringLiteral("Codigo"))->AsString();
        Temporal.Append();
        TModuloDatos::CopiaCamposCoincidentes(articulos.get(), &Temporal, {});
        // The fields are asked for in one text joined by semicolons, and the answers are matched
        // to them by position below. Without a data module the list is empty and the header keeps
        // just the article's own columns.
        const QVariantList valores = ModuloDatos
                                         ? ModuloDatos
                                               ->MirarRegistroResponsabilidad(QStringLiteral("ARTICULO"), codigo + u'|',
                                                                              responsabilidad.join(u';'))
                                               .toList()
                                         : QVariantList();
        // A value or a column the sheet lacks is left out.
        for (int i = 0; i < responsabilidad.size(); ++i)
            if (TField *campo = Temporal.FindField(responsabilidad[i]); campo && i < valores.size())
                try {
                    // A text the column refuses, for instance one that is no date, is dropped, and
                    // the rest of the row is still written.
                    campo->SetAsString(valores[i].toString());
                } catch (const std::exception &) {
                }
        Temporal.Post();
        RellenarEspecificaciones(LTemporal, codigo);
        ++escritos;
    }
    return escritos;
}

} // namespace qvn
