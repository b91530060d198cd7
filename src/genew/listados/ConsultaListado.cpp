/*
 * Composes the listing's SQL and temporary table text from plain structures, keeping no state
 * between calls. Filter lines and range conditions are made first; the caller puts them in
 * TConsultaListado, and SentenciaListado joins them over the subquery of OrigenListado. Dates of
 * both kinds of condition pass through FechaDeModo, so they are written alike in each mode. An
 * empty text means "no condition" throughout, and each step that joins pieces tests for it before
 * writing AND or WHERE.
 */
#include <genew/listados/ConsultaListado.h>

#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/ParametrosAplicacion.h>
#include <platform/rtl/Conversions.h>
#include <platform/rtl/Formatting.h>

namespace qvn {

namespace {

bool EsTipoFecha(const QString &Tipo)
{
    return Tipo == QStringLiteral("ftDate") || Tipo == QStringLiteral("ftDateTime");
}

// A date typed in the user's format, written in the mode's format; empty when it is no date.
QString FechaDeModo(const QString &Texto, bool ModoTabla)
{
    TDateTime Fecha;
    if (!TryStrToDate(Texto.trimmed(), Fecha))
        return {};
    return FormatDateTime(ModoTabla ? QStringLiteral("dd/mm/yyyy") : ParametrosAplicacion.FormatoFechaSQL, Fecha);
}

// " AND (A >= 'x') AND (A <= 'y')" of one field, or " AND A >= 'x' ..." without brackets.
// A date that is no date ends the field there (a bad from value drops its to value too).
QString PiezasRango(const TCampoListado &C, bool ModoTabla, bool Parentesis)
{
    QString Texto;
    for (const auto &[Operador, Escrito] :
         {std::pair{QStringLiteral(">="), C.Desde}, std::pair{QStringLiteral("<="), C.Hasta}}) {
        if (Escrito.isEmpty())
            continue;
        const QString Valor = EsTipoFecha(C.Tipo) ? FechaDeModo(Escrito, ModoTabla) : Escrito;
        if (Valor.isEmpty())
            break;
        const QString Condicion = C.Nombre + QLatin1Char(' ') + Operador + QLatin1Char(' ') + Entrecomillar(Valor);
        Texto += QStringLiteral(" AND ") + (Parentesis ? QLatin1Char('(') + Condicion + QLatin1Char(')') : Condicion);
    }
    return Texto;
}

// One pass serves one kind of field: data fields get brackets round each comparison, calculated
// ones none. With no values the text is empty, and mid(5) of it is empty as well, which
// CondicionRangos relies on to leave out its own brackets.
QString Rangos(const std::vector<TCampoListado> &Campos, bool ModoTabla, bool Calculados)
{
    QString Texto;
    for (const TCampoListado &C : Campos)
        if (C.Calculado == Calculados)
            Texto += PiezasRango(C, ModoTabla, !Calculados);
    return Texto.mid(5); // without the leading " AND "
}

} // namespace

// "Tipo Obra" gives "GA_TipoObra". SentenciaListado recognises these columns by the prefix, so
// both must change together.
QString NombreCampoGA(const QString &Categoria)
{
    QString Nombre = Categoria;
    Nombre.remove(QLatin1Char(' '));
    return QStringLiteral("GA_") + Nombre;
}

QString CondicionFiltroListado(const QString &Campo, const QString &Tipo, const QString &Operador, QString &Valor,
                               bool ModoTabla)
{
    if (Valor.isEmpty())
        return {};
    QString Literal;
    if (EsTipoFecha(Tipo)) {
        const QString Fecha = FechaDeModo(Valor, ModoTabla);
        if (Fecha.isEmpty())
            return {};
        Literal = Entrecomillar(Fecha);
    } else if (Tipo == QStringLiteral("ftFloat")) {
        // "1234.5" becomes "1234,5" in the caller's own variable; a text that already has a comma,
        // such as "1.234,5", is left as typed.
        if (Valor.contains(QLatin1Char('.')) && !Valor.contains(QLatin1Char(',')))
            Valor.replace(Valor.indexOf(QLatin1Char('.')), 1, QLatin1Char(','));
        Literal = ValorSQL(TextoAFloat(Valor));
    } else
        Literal = Entrecomillar(Valor);
    return QLatin1Char('(') + Campo + QLatin1Char(' ') + Operador + QLatin1Char(' ') + Literal + QLatin1Char(')');
}

void AgregarCondicionFiltro(QStringList &Lineas, const QString &Linea)
{
    if (Linea.isEmpty())
        return;
    // The joint hangs on the previous line, so the last line has no AND left dangling: "(A = '1')"
    // followed by "(B = '2')" gives "(A = '1') AND" and "(B = '2')".
    if (!Lineas.isEmpty())
        Lineas.last() += QStringLiteral(" AND");
    Lineas.append(Linea);
}

QString CondicionRangos(const std::vector<TCampoListado> &Campos, bool ModoTabla)
{
    const QString Texto = Rangos(Campos, ModoTabla, false);
    return Texto.isEmpty() ? QString() : QLatin1Char('(') + Texto + QLatin1Char(')');
}

QString CondicionRangosCalculados(const std::vector<TCampoListado> &Campos, bool ModoTabla)
{
    return Rangos(Campos, ModoTabla, true);
}

QString OrigenListado(const TConsultaListado &C)
{
    QStringList Interna{QStringLiteral("SELECT *")};
    // Each category adds a subquery tied to the outer row by its Codigo. TOP 1 holds it to a
    // single value, as SQL requires of a subquery used as a column; a row without a group of that
    // category gets NULL.
    for (const QString &Categoria : C.CategoriasGA)
        Interna.append(QStringLiteral(", (SELECT TOP 1 GT.GrupoAnalisis FROM GRANTAB GT    INNER JOIN GRANALIS GR ON "
                                      "GR.Codigo = GT.GrupoAnalisis AND GR.CategoriaGrupo = ") +
                       Entrecomillar(Categoria) + QStringLiteral("   WHERE GT.NombreTabla = ") +
                       Entrecomillar(C.NombreTablaGA) + QStringLiteral(" AND GT.ClaveTabla = ") + C.Tabla +
                       QStringLiteral(".Codigo) AS ") + NombreCampoGA(Categoria));
    Interna.append(QStringLiteral("FROM ") + C.Tabla);
    // Wrapping the select as a derived table turns the GA_ aliases into real columns, so the outer
    // WHERE can name them; SQL does not let a WHERE use aliases of its own select.
    return QStringLiteral("(") + Interna.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n) Tabla");
}

QString SentenciaListado(const TConsultaListado &C)
{
    QStringList Orden;
    // The limit counts selected columns, not sortable ones: with twelve selected and a memo in
    // third place, at most nine are ordered by, and the eleventh does not move up.
    for (const QString &Nombre : C.Seleccionados.mid(0, 10)) {
        // Group columns come from the subquery and not from the table's fields, so they are taken
        // without looking in CamposTabla.
        if (Nombre.startsWith(QStringLiteral("GA_"))) {
            Orden.append(Nombre);
            continue;
        }
        for (const TCampoListado &Campo : C.CamposTabla)
            if (Campo.Nombre.compare(Nombre, Qt::CaseInsensitive) == 0 && Campo.Ordenable && !Campo.Calculado)
                Orden.append(Nombre);
    }
    QStringList Lineas{QStringLiteral("SELECT ") + C.Seleccionados.join(QLatin1Char(',')) + QStringLiteral(" FROM ") +
                       OrigenListado(C)};
    // The brackets keep a filter containing OR in one piece; without them "A = 1 OR B = 2" joined
    // to the ranges would apply the ranges to B = 2 only.
    QString Condicion = C.Filtro.isEmpty() ? QString() : QLatin1Char('(') + C.Filtro + QLatin1Char(')');
    if (!C.Rangos.isEmpty())
        Condicion += (Condicion.isEmpty() ? QString() : QStringLiteral(" AND ")) + C.Rangos;
    if (!Condicion.isEmpty())
        Lineas.append(QStringLiteral("WHERE ") + Condicion);
    if (C.Clasificado && !Orden.isEmpty())
        Lineas.append(QStringLiteral("ORDER BY ") + Orden.join(QLatin1Char(',')));
    return Lineas.join(QStringLiteral("\r\n"));
}

QString EstructuraTablaTemporalListado(const std::vector<TCampoListado> &Campos)
{
    QStringList Lineas{QStringLiteral("Tabla Temporal")};
    QStringList Clave;
    // Columns are numbered in the order they are written, the counter included. With A and B
    // sortable and M not, the lines are 1 A, 2 B, 3 ContadorAutoLP, 4 M, and the key is
    // A;B;ContadorAutoLP.
    int N = 0;
    auto Columna = [&](const TCampoListado &C, bool EnClave) {
        Lineas.append(QStringLiteral("/C/%1/%2/%3/%4/").arg(++N).arg(C.Nombre, C.Tipo).arg(C.Tamano) +
                      (EnClave ? QStringLiteral("*/") : QString()));
    };
    auto Contador = [&] { Lineas.append(QStringLiteral("/C/%1/ContadorAutoLP/ftInteger/0/*/").arg(++N)); };
    for (const TCampoListado &C : Campos) {
        if (!C.Ordenable)
            continue;
        // Read before the name is appended: the tenth sortable field sees 9 and enters the key,
        // the eleventh sees 10 and stays out.
        const bool EnClave = Clave.size() < 10;
        Columna(C, EnClave);
        if (EnClave) {
            Clave.append(C.Nombre);
            if (Clave.size() == 10)
                Contador();
        }
    }
    // Covers one to nine key fields; with ten the counter was written inside the loop, so it
    // appears once either way. Without sortable fields there is neither counter nor key.
    if (!Clave.isEmpty() && Clave.size() < 10)
        Contador();
    for (const TCampoListado &C : Campos)
        if (!C.Ordenable)
            Columna(C, false);
    // The key is the columns marked in it: the first ten sortable fields, then the counter.
    if (!Clave.isEmpty())
        Lineas.append(QStringLiteral("/I/1/<Primary>/") + Clave.join(QLatin1Char(';')) +
                      QStringLiteral(";ContadorAutoLP"));
    return Lineas.join(QStringLiteral("\r\n"));
}

} // namespace qvn
