// Analysis groups: the categories of each profile (PerfilesCategoriasGA of
// the general parameters), the groups assigned to rows of master tables
// (GRANTAB), range selections by category turned into joins and conditions or
// tested on one row, bulk copy and removal, saved range selections and the
// group accounts. Every change of several GRANTAB rows runs in one
// transaction: a failure undoes it and is reported.
#include "ModuloDatos.h"

#include <genew/core/SentenciasBD.h>
#include <genew/core/ServicioSQL.h>
#include <genew/core/TablasTemporales.h>
#include <genew/core/Transacciones.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNComponents.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNTable.h>
#include <platform/sql/SqlEngine.h>

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace qvn {

// Result of the last SeleccionGruposAnalisis, kept for the whole program. A cancelled selection
// leaves it empty.
QString TextoSeleccionGruposAnalisis;

namespace {

// Profile, its table and the key field of its categories' tables.
struct TPerfilGA
{
    const char *Perfil;
    const char *Tabla;
};
constexpr TPerfilGA PerfilesConTabla[] = {
    {"Articulo", "ARTICULO"}, {"Cliente", "CLIENTE"},   {"Proveedor", "PROVEEDR"}, {"Cuenta", "CUENTA"},
    {"Proceso", "PROCESO"},   {"Operario", "OPERARIO"}, {"Personal", "PERSONAL"},
};
// Table to profile, by part of the table's name, in this order.
constexpr TPerfilGA TablasConPerfil[] = {
    {"Articulo", "ARTICULO"}, {"Cliente", "CLIENTE"},    {"Proveedor", "PROVEEDR"},
    {"Cuenta", "CUENTA"},     {"Proceso", "PROCESO"},    {"Operario", "OPERARIO"},
    {"Personal", "PERSONAL"}, {"Candidato", "CANDIDAT"}, {"Agente", "AGENTE"},
};

// A profile that is not listed is taken to have a table of the same name in capitals: "Equipo"
// gives "EQUIPO".
QString TablaDePerfil(const QString &Perfil)
{
    for (const TPerfilGA &p : PerfilesConTabla)
        if (Perfil == QLatin1String(p.Perfil))
            return QLatin1String(p.Tabla);
    return Perfil.toUpper();
}

// Looks for part of the name, so "CLIENTE2" also gives "Cliente", and the first entry that matches
// wins. A table without an entry comes back in capitals as its own profile.
QString PerfilDeTabla(const QString &NombreTabla)
{
    const QString tabla = NombreTabla.toUpper();
    for (const TPerfilGA &p : TablasConPerfil)
        if (tabla.contains(QLatin1String(p.Tabla)))
            return QLatin1String(p.Perfil);
    return tabla;
}

// The items of a comma list, trimmed, without empty ones.
QStringList ItemsLista(const QString &Lista)
{
    // PerfilDeCategoria and TablaDeCategoria end their lists with a comma; dropping empty items
    // keeps that end from becoming a profile or a table.
    QStringList items;
    for (const QString &item : Lista.split(u','))
        if (!item.trimmed().isEmpty())
            items << item.trimmed();
    return items;
}

// A range line Category|From|To.
struct TLineaRango
{
    // section gives an empty text for a part that is not there, so a bare category name is a valid
    // line without bounds.
    QString Categoria, Desde, Hasta;
    explicit TLineaRango(const QString &Linea)
        : Categoria(Linea.section(u'|', 0, 0)), Desde(Linea.section(u'|', 1, 1)), Hasta(Linea.section(u'|', 2, 2))
    {}
    bool TieneValores() const { return !Desde.isEmpty() || !Hasta.isEmpty(); }
    // Compares text, not numbers: "10" comes before "9". An empty Desde lets in the codes up to
    // Hasta, but an empty Hasta lets in no code that has text, so an open upper end has to be
    // tested for separately.
    bool Contiene(const QString &Codigo) const { return Desde <= Codigo && Codigo <= Hasta; }
};

// "Etiqueta Recepcion" has a file of its own. The other identifications share RANGOSTD.TXT, so
// saving one replaces what another had saved.
QString ArchivoSeleccionRangos(const QString &Identificacion)
{
    return QDir(ParametrosAplicacion.PathBaseDatos)
        .filePath(Identificacion == u"Etiqueta Recepcion" ? QStringLiteral("ETIQRECE.TXT")
                                                          : QStringLiteral("RANGOSTD.TXT"));
}

// A missing or unreadable file is an empty list.
QStringList LeerSeleccionRangos(const QString &Identificacion)
{
    QFile archivo(ArchivoSeleccionRangos(Identificacion));
    if (!archivo.open(QIODevice::ReadOnly))
        return {};
    return LineasDeTexto(QString::fromUtf8(archivo.readAll()));
}

// A failed write is told: the selection would otherwise be lost silently.
void GrabarSeleccionRangos(const QString &Identificacion, const QStringList &Lineas)
{
    // The old file is replaced at commit, so a failure before that leaves the earlier selection in
    // place.
    QSaveFile archivo(ArchivoSeleccionRangos(Identificacion));
    if (archivo.open(QIODevice::WriteOnly)) {
        archivo.write(TextoDeLineas(Lineas).toUtf8());
        if (archivo.commit())
            return;
    }
    MensajeAviso(QStringLiteral("No ha sido posible grabar la selección de rangos en ") + archivo.fileName() +
                 QStringLiteral(". Motivo: ") + archivo.errorString());
}

// Picks the GRANTAB rows of one master row whose group belongs to the category, which is looked up
// in GRANALIS. The text starts with WHERE, so it can follow both a DELETE FROM and a SELECT.
QString CondicionGrupoDeCategoria(const QString &Tabla, const QString &Clave, const QString &Categoria)
{
    return QStringLiteral(" WHERE NombreTabla = ") + Entrecomillar(Tabla) + QStringLiteral("   AND ClaveTabla = ") +
           Entrecomillar(Clave) +
           QStringLiteral("   AND GrupoAnalisis IN (SELECT Codigo FROM GRANALIS WHERE CategoriaGrupo = ") +
           Entrecomillar(Categoria) + QStringLiteral(")");
}

} // namespace

QStringList TModuloDatos::CategoriasGAPerfil(const QString &Perfil)
{
    // The parameter holds Profile=Category,Category entries divided by "·".
    // "Cliente=ZONA,RUTA·Articulo=FAMILIA" becomes two lines, and the profile "Cliente" then gives
    // ZONA and RUTA.
    const QString perfiles =
        QString(CampoParamGenerales(QStringLiteral("PerfilesCategoriasGA"))).replace(u'·', QStringLiteral("\r\n"));
    return ItemsLista(ValorParametro(Perfil.trimmed(), perfiles));
}

QStringList TModuloDatos::PerfilesGA()
{
    const QString perfiles =
        QString(CampoParamGenerales(QStringLiteral("PerfilesCategoriasGA"))).replace(u'·', QStringLiteral("\r\n"));
    QStringList nombres;
    // An entry without "=" names no profile and is passed over.
    for (const QString &linea : LineasDeTexto(perfiles))
        if (linea.contains(u'='))
            nombres << linea.section(u'=', 0, 0).trimmed();
    return nombres;
}

// Perfil may name several profiles, divided by commas. Repeats are dropped by whole list, not by
// category: two profiles with just ZONA give it once, but one with ZONA and another with ZONA and
// RUTA give ZONA twice. The sort also moves whole lists, so the categories of a profile keep their
// order.
QString TModuloDatos::ListaCategoriasGAPerfil(const QString &Perfil)
{
    QStringList listas;
    for (const QString &perfil : Perfil.split(u',')) {
        const QString lista = CategoriasGAPerfil(perfil).join(QStringLiteral("\r\n"));
        if (!lista.isEmpty() && !listas.contains(lista))
            listas << lista;
    }
    listas.sort();
    return TextoDeLineas(listas);
}

// Gives an empty text for a profile without categories, so a caller has to test for that before
// putting it after WHERE or AND.
QString TModuloDatos::FiltroGrupoAnalisis(const QString &Perfil)
{
    QStringList condiciones;
    // Taken by value because remove changes the text in place.
    for (QString categoria : CategoriasGAPerfil(Perfil))
        condiciones << QStringLiteral("(CategoriaGrupo = ") + Entrecomillar(categoria.remove(u' ')) +
                           QStringLiteral(")");
    return condiciones.join(QStringLiteral(" OR "));
}

QString TModuloDatos::CategoriaGrupoPorDefecto(const QString &Perfil)
{
    return CategoriasGAPerfil(Perfil).value(0);
}

// A category may belong to several profiles, so the result is a list with a comma after each name,
// such as "Cliente,Proveedor,". Whole names are compared, ignoring case.
QString TModuloDatos::PerfilDeCategoria(const QString &CategoriaGrupo)
{
    QString perfiles;
    for (const QString &perfil : PerfilesGA())
        if (CategoriasGAPerfil(perfil).contains(CategoriaGrupo.trimmed(), Qt::CaseInsensitive))
            perfiles += perfil + u',';
    return perfiles;
}

QString TModuloDatos::TablaDeCategoria(const QString &CategoriaGrupo)
{
    QString tablas;
    for (const QString &perfil : ItemsLista(PerfilDeCategoria(CategoriaGrupo)))
        tablas += TablaDePerfil(perfil) + u',';
    return tablas;
}

// Goes by the first profile of the category alone. "Personal" and "Equipo" have key fields of
// their own; the others, and a category without a profile, get "Codigo".
QString TModuloDatos::CampoClaveDeCategoria(const QString &CategoriaGrupo)
{
    const QString perfil = ItemsLista(PerfilDeCategoria(CategoriaGrupo)).value(0);
    if (perfil == u"Personal")
        return QStringLiteral("CodigoOperario");
    if (perfil == u"Equipo")
        return QStringLiteral("CodigoEquipo");
    return QStringLiteral("Codigo");
}

// The result has three forms: "Verbose" gives a Category|Group|Description line per group, "Todas"
// the codes in a comma list, and a single category its first code in order. A failed query is
// reported and gives an empty text, which is also the result for a row without groups.
QString TModuloDatos::GrupoAnalisisDelDato(const QString &NombreTabla, const QString &CategoriaGrupo,
                                           const QString &ClaveTabla, const QString &Opciones)
{
    const bool detalle = Opciones.contains(QLatin1String("Verbose"));
    const bool todas = CategoriaGrupo == u"Todas";
    QString sentencia = (detalle ? QStringLiteral("SELECT G.CategoriaGrupo, T.GrupoAnalisis, G.Descripcion ")
                                 : QStringLiteral("SELECT T.GrupoAnalisis ")) +
                        QStringLiteral("  FROM GRANTAB T   JOIN GRANALIS G     ON T.GrupoAnalisis = G.Codigo   "
                                       "WHERE T.NombreTabla = ?    AND T.ClaveTabla = ?");
    // Bound in the order of the question marks. The category's value is added together with its
    // condition below, so the two stay in step.
    QVariantList valores{NombreTablaOriginal(NombreTabla), ClaveTabla};
    if (!todas) {
        sentencia += QStringLiteral("  AND G.CategoriaGrupo = ?");
        valores << CategoriaGrupo;
    }
    // The numbers are positions in the SELECT list, which has three columns with "Verbose" and one
    // without it.
    sentencia += detalle ? QStringLiteral("  ORDER BY 1, 2, 3") : QStringLiteral("  ORDER BY 1");
    QStringList lineas;
    try {
        bd::Recorrer(
            sentencia, valores,
            [&lineas](const sql::Statement &Fila) {
                QStringList campos;
                for (int c = 0; c < Fila.ColumnCount(); ++c)
                    campos << Fila.Value(c).toString();
                lineas << campos.join(u'|');
            },
            *Enlace(ConexionDatabase));
    } catch (const sql::SqlError &error) {
        MensajeError(error.text());
        return {};
    }
    if (detalle)
        return TextoDeLineas(lineas);
    return todas ? lineas.join(u',') : lineas.value(0);
}

QString TModuloDatos::SeleccionGruposAnalisis(const QString &PerfilCategoriasGA, const QString &ValoresIniciales,
                                              const QString & /*Opciones*/)
{
    const QStringList iniciales = LineasDeTexto(ValoresIniciales);
    QStringList lineas;
    // Each category of the profile gets a line: the initial one if it was given, otherwise its
    // bare name. Initial lines of other categories are left out.
    for (const QString &categoria : LineasDeTexto(ListaCategoriasGAPerfil(PerfilCategoriasGA))) {
        QString linea = categoria;
        for (const QString &inicial : iniciales)
            if (inicial.section(u'|', 0, 0) == categoria) {
                linea = inicial;
                break;
            }
        lineas << linea;
    }
    static const QString parametros =
        QStringLiteral("Titulo=Selección de Rangos de Grupos de Análisis\r\nNumeroCampos=3\r\n"
                       "DefinicionCampos=Categoria,ftString,30,ReadOnly;ValorDesde,ftString,12,,ValorHasta->"
                       "Copiar,,GRANALIS;ValorHasta,ftString,12,,,,GRANALIS;\r\n");
    QString respuesta;
    // The editor comes back with the user's own lines until no range is inverted, so nothing has
    // to be typed again. An empty answer, or no editor, ends the loop as a cancellation.
    for (;;) {
        respuesta =
            Ganchos().MantenimientoLista ? Ganchos().MantenimientoLista(parametros, TextoDeLineas(lineas)) : QString();
        if (respuesta.isEmpty())
            break;
        lineas = LineasDeTexto(respuesta);
        // A range counts as inverted when both ends are given and Hasta comes first as text, so
        // "A9" to "A10" is refused.
        const auto invertida = std::find_if(lineas.cbegin(), lineas.cend(), [](const QString &l) {
            const TLineaRango rango(l);
            return !rango.Desde.isEmpty() && !rango.Hasta.isEmpty() && rango.Hasta < rango.Desde;
        });
        if (invertida == lineas.cend())
            break;
        MensajeAviso(QStringLiteral("¡El valor Desde es mayor que el valor Hasta en la categoría ") +
                     TLineaRango(*invertida).Categoria);
    }
    // Lines without bounds are dropped. AsignaCondicionesSQLGA and CumpleCondicionesRangoGA take
    // an empty selection as no restriction.
    QStringList seleccion;
    for (const QString &linea : LineasDeTexto(respuesta))
        if (TLineaRango(linea).TieneValores())
            seleccion << linea;
    TextoSeleccionGruposAnalisis = seleccion.join(QStringLiteral("\r\n"));
    return TextoSeleccionGruposAnalisis;
}

// Replaces the groups of one master row with those the user picks and returns their codes in a
// comma list. An empty text can come from a cancelled dialogue, from no group being picked or from
// a failure.
QString TModuloDatos::SeleccionarYAsignarGruposAnalisis(const QString &NombreTabla, const QString &ClaveTabla,
                                                        const QString & /*Opciones*/)
{
    // The categories offered are those of the "Proceso" profile, whatever table is passed in.
    const QStringList categorias = LineasDeTexto(ListaCategoriasGAPerfil(QStringLiteral("Proceso")));
    if (categorias.isEmpty())
        return {};
    QStringList citadas;
    for (const QString &categoria : categorias)
        citadas << Entrecomillar(categoria);
    QList<QVariantMap> grupos;
    try {
        grupos = bd::Filas(QStringLiteral("SELECT CategoriaGrupo, Codigo, Descripcion   FROM GRANALIS   WHERE "
                                          "CategoriaGrupo IN (") +
                               citadas.join(u',') + QStringLiteral(")   ORDER BY 1, 2, 3"),
                           {}, *Enlace(ConexionDatabase));
    } catch (const sql::SqlError &error) {
        MensajeError(error.text());
        return {};
    }
    // Holds the same columns in the same order as the query above, so clave can be compared as a
    // whole line. A match puts "*" before the option, marking the group as already assigned.
    const QStringList asignados = LineasDeTexto(
        GrupoAnalisisDelDato(NombreTabla, QStringLiteral("Todas"), ClaveTabla, QStringLiteral("Verbose")));
    QStringList opciones;
    for (const QVariantMap &grupo : grupos) {
        const QString categoria = grupo.value(QStringLiteral("CategoriaGrupo")).toString();
        const QString codigo = grupo.value(QStringLiteral("Codigo")).toString();
        const QString descripcion = grupo.value(QStringLiteral("Descripcion")).toString();
        const QString clave = categoria + u'|' + codigo + u'|' + descripcion;
        opciones << (asignados.contains(clave) ? QStringLiteral("*") : QString()) + categoria + QStringLiteral(" - ") +
                        codigo + QStringLiteral(" - ") + descripcion;
    }
    // Without a dialogue function the answer is "Cancelar", and the method returns before deleting
    // anything.
    const QString respuesta =
        Ganchos().SeleccionOpciones
            ? Ganchos().SeleccionOpciones(QStringLiteral("Titulo=Seleccione los Grupos de Análisis\r\nFormato=0,0,300,0"
                                                         "\r\nModo=Multiple\r\nOpciones=AccionCancelarON"),
                                          opciones)
            : QStringLiteral("Cancelar");
    if (respuesta.startsWith(QLatin1String("Cancelar")))
        return {};
    QStringList elegidos;
    // Covers the delete and the inserts together; otherwise a failed insert would leave the row
    // with just part of its groups.
    TTransaccion transaccion;
    EjecutarSentenciaSQL(QStringLiteral("DELETE GRANTAB   WHERE NombreTabla = ") + Entrecomillar(NombreTabla) +
                             QStringLiteral("    AND ClaveTabla = ") + Entrecomillar(ClaveTabla),
                         ConexionDatabase);
    for (const QString &linea : LineasDeTexto(respuesta)) {
        // An option reads "ZONA - Z01 - Norte", and its second part is the code. The description
        // may itself contain " - ", but the category and the code must not.
        const QString codigo = linea.section(QStringLiteral(" - "), 1, 1);
        if (codigo.isEmpty() || TransaccionConError)
            break;
        EjecutarSentenciaSQL(QStringLiteral("INSERT INTO GRANTAB (NombreTabla, ClaveTabla, GrupoAnalisis)   VALUES (") +
                                 Entrecomillar(NombreTabla) + u',' + Entrecomillar(ClaveTabla) + u',' +
                                 Entrecomillar(codigo) + u')',
                             ConexionDatabase);
        elegidos << codigo;
    }
    // When the transaction does not end well, the codes are withheld, since their rows were not
    // kept.
    return transaccion.Finalizar() ? elegidos.join(u',') : QString();
}

// Turns range lines into pieces of SQL for a larger query. ConexionTablaCampo lists pairs such as
// "CLIENTE=F.CodigoCliente", a table and the field of that query to join it by. Both results stay
// empty when no line has bounds or no pair names a table of its category.
void TModuloDatos::AsignaCondicionesSQLGA(const QString &GruposAnalisisSeleccionados, const QString &ConexionTablaCampo,
                                          QString &SentenciaJOIN, QString &SentenciaWHERE)
{
    SentenciaJOIN.clear();
    SentenciaWHERE.clear();
    if (GruposAnalisisSeleccionados.isEmpty())
        return;
    const QStringList pares = ConexionTablaCampo.split(u',', Qt::SkipEmptyParts);
    int i = 0;
    for (const QString &linea : LineasDeTexto(GruposAnalisisSeleccionados)) {
        const TLineaRango rango(linea);
        if (!rango.TieneValores())
            continue;
        // Numbers the aliases TABn, GRTn and GRAn, so ranges of several categories can be joined
        // in one query. Lines without bounds use up no number.
        const QString n = QString::number(i++);
        const QString clave = CampoClaveDeCategoria(rango.Categoria);
        for (const QString &tabla : ItemsLista(TablaDeCategoria(rango.Categoria))) {
            for (const QString &par : pares) {
                const QString tablaPar = par.section(u'=', 0, 0).trimmed();
                if (NombreTablaOriginal(tablaPar).compare(tabla, Qt::CaseInsensitive) != 0)
                    continue;
                const QString campo = par.section(u'=', 1).trimmed();
                // Three inner joins: the master row, its groups in GRANTAB and their category in
                // GRANALIS. A row without a group of the category drops out, and one with two
                // groups in the range comes out twice.
                SentenciaJOIN += QStringLiteral(" JOIN ") + tablaPar + QStringLiteral(" TAB") + n +
                                 QStringLiteral("     ON ") + campo + QStringLiteral(" =  TAB") + n + u'.' + clave +
                                 QStringLiteral(" JOIN GRANTAB GRT") + n + QStringLiteral("     ON GRT") + n +
                                 QStringLiteral(".NombreTabla = ") + Entrecomillar(NombreTablaOriginal(tablaPar)) +
                                 QStringLiteral("     AND GRT") + n + QStringLiteral(".ClaveTabla = TAB") + n + u'.' +
                                 clave + QStringLiteral(" JOIN GRANALIS GRA") + n + QStringLiteral("     ON GRT") + n +
                                 QStringLiteral(".GrupoAnalisis = GRA") + n + QStringLiteral(".Codigo ") +
                                 QStringLiteral("     AND GRA") + n + QStringLiteral(".CategoriaGrupo = ") +
                                 Entrecomillar(rango.Categoria);
                SentenciaWHERE +=
                    QStringLiteral(" AND ") + CondicionRangoSQL(QStringLiteral("GRA") + n + QStringLiteral(".Codigo"),
                                                                rango.Desde, rango.Hasta, QStringLiteral("ftString"));
            }
        }
    }
    if (!SentenciaJOIN.isEmpty())
        SentenciaJOIN = u' ' + SentenciaJOIN + u' ';
    // Conditions start with " AND ", and mid(4) cuts the first one off: " AND A AND B" becomes " (
    // A AND B) ".
    if (!SentenciaWHERE.isEmpty())
        SentenciaWHERE = QStringLiteral(" (") + SentenciaWHERE.mid(4) + QStringLiteral(") ");
}

// Tests one row against the range lines and stops at the first one it does not meet. Origen
// "Filtro" changes how an empty key, a failed query and an open bound are treated.
bool TModuloDatos::CumpleCondicionesRangoGA(const QString &NombreTabla, const QString &ValorCampoDeReferencia,
                                            const QString &RangoGruposAnalisis, const QString &Origen)
{
    if (RangoGruposAnalisis.isEmpty())
        return true;
    const QStringList categorias = CategoriasGAPerfil(PerfilDeTabla(NombreTablaOriginal(NombreTabla)));
    const bool filtro = Origen == u"Filtro";
    QList<QVariantMap> grupos;
    try {
        grupos =
            bd::Filas(QStringLiteral("SELECT G.CategoriaGrupo, G.Codigo FROM GRANTAB T JOIN GRANALIS G   ON "
                                     "T.GrupoAnalisis = G.Codigo   WHERE T.NombreTabla = ?  AND T.ClaveTabla = ?"),
                      {NombreTablaOriginal(NombreTabla),
                       filtro && ValorCampoDeReferencia.isEmpty() ? QStringLiteral("???") : ValorCampoDeReferencia},
                      *Enlace(ConexionDatabase));
    } catch (const sql::SqlError &error) {
        // As a filter, a failed query lets the row through without a message; other callers get
        // the error and a refusal.
        if (filtro)
            return true;
        MensajeError(error.text());
        return false;
    }
    for (const QString &linea : LineasDeTexto(RangoGruposAnalisis)) {
        const TLineaRango rango(linea);
        // Whole items: "ZONA" is not a category of a profile that lists "ZONAS".
        if (!categorias.contains(rango.Categoria.trimmed(), Qt::CaseInsensitive) || !rango.TieneValores())
            continue;
        // deLaCategoria tells a row without a group of this category from one whose groups lie
        // outside the range.
        bool deLaCategoria = false, enRango = false;
        for (const QVariantMap &grupo : grupos) {
            if (grupo.value(QStringLiteral("CategoriaGrupo"))
                    .toString()
                    .compare(rango.Categoria, Qt::CaseInsensitive) != 0)
                continue;
            deLaCategoria = true;
            enRango = enRango || rango.Contiene(grupo.value(QStringLiteral("Codigo")).toString());
        }
        // Outside a filter, "ZONA||B5" passes a row with group A1, refuses one with C1 and passes
        // one without a ZONA group. In a filter, an empty Desde passes just a row with no groups
        // at all, and an empty Hasta passes the row whatever its groups.
        bool cumple;
        if (!filtro)
            cumple = enRango || (!deLaCategoria && rango.Desde.isEmpty());
        else if (rango.Desde.isEmpty())
            cumple = grupos.isEmpty();
        else
            cumple = rango.Hasta.isEmpty() || enRango;
        if (!cumple)
            return false;
    }
    return true;
}

// Copies the selected groups, given as Group|Category, to the rows the table walks through, except
// those with the key of the current row. Returns false as well when the user declines.
bool TModuloDatos::CopiarGAEnTabla(TQVNTable *Tabla, const QStringList &GruposSeleccionados)
{
    if (!Tabla || GruposSeleccionados.isEmpty())
        return false;
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¡Esta opción copia los GA seleccionados en todos los registros activos de la "
                                       "tabla!. Puede utilizar previamente la opción Filtrar Registros del Menú Ficha "
                                       "para limitar los registros a insertar. ¿Desea continuar?"),
                        QStringLiteral("NO"), respuesta);
    if (respuesta != u"SI")
        return false;
    MensajeConfirmacion(
        QStringLiteral("¿Desea sobreescribir los grupos de análisis en aquellos registros que ya existan?"),
        QStringLiteral("NO"), respuesta);
    const bool sobreescribir = respuesta == u"SI";
    const QString tabla = NombreTablaOriginal(Tabla->TableName());
    return RecorrerTablaGA(Tabla, true, [&](const QString &Clave) {
        for (const QString &seleccionado : GruposSeleccionados) {
            const QString grupo = seleccionado.section(u'|', 0, 0);
            // The condition covers the whole category, so two selected groups of one category meet
            // on the same row. With "Z01|ZONA" and "Z02|ZONA", overwriting leaves Z02; without it,
            // a row that had no ZONA group keeps Z01.
            const QString condicion = CondicionGrupoDeCategoria(tabla, Clave, seleccionado.section(u'|', 1));
            if (sobreescribir)
                EjecutarSentenciaSQL(QStringLiteral("DELETE FROM GRANTAB") + condicion, ConexionDatabase);
            else if (!EjecutarSentenciaSQL(QStringLiteral("SELECT GrupoAnalisis FROM GRANTAB") + condicion,
                                           ConexionDatabase)
                          .isEmpty())
                continue;
            InsertSQL(QStringLiteral("GRANTAB\r\nNombreTabla=") + tabla + QStringLiteral("\r\nClaveTabla=") + Clave +
                          QStringLiteral("\r\nGrupoAnalisis=") + grupo,
                      ConexionDatabase, QStringLiteral("NoSustituirComillaSimple,NoSustituirComillaDoble"));
        }
    });
}

bool TModuloDatos::EliminarGADeTabla(TQVNTable *Tabla, const QStringList &GruposSeleccionados)
{
    if (!Tabla || GruposSeleccionados.isEmpty())
        return false;
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¡Esta opción elimina los GA seleccionados en todos los registros activos de "
                                       "la tabla!. Puede utilizar previamente la opción Filtrar Registros del Menú "
                                       "Ficha para limitar los registros a eliminar. ¿Desea continuar?"),
                        QStringLiteral("NO"), respuesta);
    if (respuesta != u"SI")
        return false;
    MensajeConfirmacion(QStringLiteral("¿Desea eliminar todos los valores de los grupos seleccionados (Pulse \"No\" "
                                       "si sólo desea eliminar los valores seleccionados)?"),
                        QStringLiteral("NO"), respuesta);
    const bool todaLaCategoria = respuesta == u"SI";
    const QString tabla = NombreTablaOriginal(Tabla->TableName());
    // The current row is included here, unlike in CopiarGAEnTabla.
    return RecorrerTablaGA(Tabla, false, [&](const QString &Clave) {
        // For "Z01|ZONA", SI removes the row's ZONA groups altogether, and another answer removes
        // just Z01.
        for (const QString &seleccionado : GruposSeleccionados)
            EjecutarSentenciaSQL(QStringLiteral("DELETE FROM GRANTAB") +
                                     (todaLaCategoria
                                          ? CondicionGrupoDeCategoria(tabla, Clave, seleccionado.section(u'|', 1))
                                          : QStringLiteral(" WHERE NombreTabla = ") + Entrecomillar(tabla) +
                                                QStringLiteral("   AND ClaveTabla = ") + Entrecomillar(Clave) +
                                                QStringLiteral("   AND GrupoAnalisis = ") +
                                                Entrecomillar(seleccionado.section(u'|', 0, 0))),
                                 ConexionDatabase);
    });
}

// Calls Accion with the key of each row walked, inside one transaction, and tells whether the
// changes were kept. Accion must not move Tabla, because the loop depends on its position.
bool TModuloDatos::RecorrerTablaGA(TQVNTable *Tabla, bool SaltarActual,
                                   const std::function<void(const QString &Clave)> &Accion)
{
    const auto marca = Tabla->GetBookmark();
    const QString actual = ClaveDocumento(Tabla);
    bool correcto = false;
    {
        TTransaccion transaccion;
        Tabla->DisableControls();
        try {
            // A failed statement sets TransaccionConError and ends the walk, since further changes
            // would be undone with the rest.
            for (Tabla->First(); !Tabla->Eof() && !TransaccionConError; Tabla->Next()) {
                const QString clave = ClaveDocumento(Tabla);
                if (!SaltarActual || clave != actual)
                    Accion(clave);
            }
        } catch (const std::exception &error) {
            MensajeError(TextoExcepcion(error));
            // The exception goes no further, so the error has to be marked for Finalizar to undo
            // the changes.
            MarcarErrorTransaccion();
        }
        correcto = transaccion.Finalizar();
        // Failing to return to the starting row must not alter the result or keep EnableControls
        // from running.
        try {
            Tabla->GotoBookmark(marca);
        } catch (const std::exception &) {
        }
        Tabla->EnableControls();
    }
    // Placed after the block, so the transaction object is gone before the table is refreshed.
    RefrescarTabla(Tabla);
    return correcto;
}

QString TModuloDatos::MantenimientoSeleccionRangos(const QString &Identificacion, const QString &Parametros,
                                                   const QString &ValoresIniciales)
{
    // Values passed in take the place of the stored ones.
    const QString lineas =
        ValoresIniciales.isEmpty() ? TextoDeLineas(LeerSeleccionRangos(Identificacion)) : ValoresIniciales;
    const QString editadas = Ganchos().MantenimientoLista ? Ganchos().MantenimientoLista(Parametros, lineas) : lineas;
    // Saves what comes back, so an empty answer empties the stored list too. Without an editor the
    // starting lines are saved unchanged.
    GrabarSeleccionRangos(Identificacion, LineasDeTexto(editadas));
    return editadas;
}

QString TModuloDatos::GestionSeleccionRangos(const QString &Identificacion, const QString &Accion, const QString &Datos)
{
    QStringList lineas = LeerSeleccionRangos(Identificacion);
    // "Inicializar" empties the stored list and ignores Datos, "Agregar" adds Datos at the end,
    // and another action just reads. The list returned is the one after the change.
    if (Accion == u"Inicializar" || Accion == u"Agregar") {
        if (Accion == u"Inicializar")
            lineas.clear();
        else
            lineas << Datos;
        GrabarSeleccionRangos(Identificacion, lineas);
    }
    return TextoDeLineas(lineas);
}

// A code shorter than the configured number of digits is a group account: with 8 digits, "4300" is
// one and "43000001" is not.
bool TModuloDatos::EsGrupo(const QString &CodigoCuenta)
{
    const QVariant fila =
        MirarRegistroSinTabla(QStringLiteral("PARACONT"), QStringLiteral("1"), QStringLiteral("DigitosCuentas"));
    bool ok = false;
    const int digitos = fila.toList().value(0).toInt(&ok);
    // Without the PARACONT row, or when its value is not a number, the answer is false.
    return fila.isValid() && ok && CodigoCuenta.size() < digitos;
}

} // namespace qvn
