// The typed parameters of the statements users store (":$Nombre" text,
// ":#Cant" number, ":&Fecha" date, ":*Libre" filled in by the caller), the
// stored queries and reports a user may run, and questions about statements
// and tables: the main table, shared columns, filters.
#include "ModuloDatos.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/Funciones.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNTable.h>
#include <platform/data/ADOQuery.h>
#include <platform/rtl/Conversions.h>
#include <platform/rtl/FormatSettings.h>
#include <platform/sql/SqlEngine.h>

#include <cmath>

namespace qvn {

namespace {

// These marks come right after the colon. They tell a parameter from any other colon in a
// statement, and AsignaParametrosQuery picks the data type by them.
bool EsCaracterTipoParametro(QChar c)
{
    return c == u'$' || c == u'#' || c == u'&' || c == u'*';
}

bool EsCaracterNombre(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// Whole item of a comma list, letter case ignored.
bool EstaEnListaComas(const QString &Lista, const QString &Elemento)
{
    const QStringList elementos = Lista.split(u',');
    for (const QString &e : elementos)
        if (e.trimmed().compare(Elemento.trimmed(), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Where each word FROM of the text starts that belongs to the statement
// itself, not to a sub-query "(SELECT ...)" or a quoted text.
QList<qsizetype> PosicionesFROMPrincipales(const QString &Texto)
{
    // One pass over the text keeps a stack of open parentheses and the number of them that open a
    // sub-query. A FROM counts only while that number is 0, so parentheses nested inside a
    // sub-query do not bring the scan back to the main level.
    QList<qsizetype> posiciones;
    QList<bool> grupos; // per open parenthesis: whether it opens a sub-query
    int subconsultas = 0;
    const qsizetype n = Texto.size();
    // Accepts the word only when no name character touches it, so the FROM in "FROM_DATE" or
    // "VALID_FROM" is not taken for the clause.
    const auto palabraEn = [&](qsizetype i, QLatin1StringView palabra) {
        const qsizetype fin = i + palabra.size();
        return fin <= n && QStringView(Texto).mid(i, palabra.size()).compare(palabra, Qt::CaseInsensitive) == 0 &&
               (i == 0 || !EsCaracterNombre(Texto[i - 1])) && (fin == n || !EsCaracterNombre(Texto[fin]));
    };
    // The statement as a whole between parentheses is no sub-query.
    qsizetype primero = 0;
    while (primero < n && Texto[primero].isSpace())
        ++primero;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = Texto[i];
        // Quoted texts and bracketed names are jumped over, so words and parentheses inside them
        // do not count. A doubled quote closes one text and opens the next at once, which has the
        // same effect. A text that is never closed runs to the end.
        if (c == u'\'' || c == u'"' || c == u'[') {
            const QChar cierre = c == u'[' ? QChar(u']') : c;
            for (++i; i < n && Texto[i] != cierre; ++i) {
            }
        } else if (c == u'(') {
            qsizetype j = i + 1;
            while (j < n && Texto[j].isSpace())
                ++j;
            const bool subconsulta = i != primero && palabraEn(j, QLatin1StringView("SELECT"));
            grupos.append(subconsulta);
            subconsultas += subconsulta ? 1 : 0;
        } else if (c == u')') {
            // A closing parenthesis with no open one is ignored. Otherwise its entry leaves the
            // stack and lowers the count only if it had opened a sub-query.
            if (!grupos.isEmpty())
                subconsultas -= grupos.takeLast() ? 1 : 0;
        } else if (subconsultas == 0 && palabraEn(i, QLatin1StringView("FROM"))) {
            posiciones.append(i);
            // Together with the step of the loop this passes the four letters of FROM.
            i += 3;
        }
    }
    return posiciones;
}

} // namespace

// Lists the parameters of a statement, one per line with the type mark first, in order of
// appearance. "A = :$Nom AND B > :#Cant" gives "$Nom" and "#Cant". With "ConValoresPorDefecto" the
// default written in parentheses stays attached.
QString TModuloDatos::GetParametrosSentenciaSQL(const QString &SentenciaSQL, const QString &Opciones)
{
    const bool conValoresPorDefecto = Opciones.contains(QLatin1String("ConValoresPorDefecto"));
    QStringList lista;
    QStringList nombres; // the names of the list, without defaults or suffixes
    for (QString trozo : SentenciaSQL.split(u':')) {
        if (trozo.isEmpty())
            break;
        // Text after other colons is no parameter: '10:30' leaves a piece starting with 3, which
        // is skipped.
        if (!EsCaracterTipoParametro(trozo[0]))
            continue;
        // The result has one parameter per line, so a line break inside a default would split it
        // in two.
        trozo.replace(u'\r', u' ').replace(u'\n', u' ');
        // A name ends at the first character that cannot be part of it: "IN (:#A, :#B)" names "#A" and "#B".
        qsizetype fin = 1;
        while (fin < trozo.size() && EsCaracterNombre(trozo[fin]))
            ++fin;
        const QString nombre = trozo.left(fin);
        QString defecto;
        // The default must follow the name at once: ":#Cant(10)" gives "#Cant(10)". If the
        // parenthesis is never closed, it is taken up to the next blank.
        if (conValoresPorDefecto && fin < trozo.size() && trozo[fin] == u'(') {
            const qsizetype cierre = trozo.indexOf(u')', fin);
            defecto = cierre >= 0 ? trozo.mid(fin, cierre - fin + 1) : trozo.mid(fin).section(u' ', 0, 0);
        }
        // A repeated name gets the list size minus one as a suffix: $A, $B, $A gives "$A", "$B"
        // and "$A_1". The bare name is kept in nombres, so a third use is recognised as well.
        if (nombres.contains(nombre, Qt::CaseInsensitive))
            lista.append(nombre + u'_' + QString::number(lista.size() - 1) + defecto);
        else
            lista.append(nombre + defecto);
        nombres.append(nombre);
    }
    return TextoDeLineas(lista);
}

void TModuloDatos::AsignaParametrosQuery(TADOQuery *Query, const QString &Valores)
{
    AsignaParametrosQuery(Query, Valores.split(u'|'));
}

// Strips the defaults from the statement, then replaces the parameters of Query by one for each
// mark, matched to valores by position. A missing value counts as an empty text. The order of
// nombres must stay that of the statement, since the values have no names of their own.
void TModuloDatos::AsignaParametrosQuery(TADOQuery *Query, const QStringList &valores)
{
    if (!Query)
        return;
    QString sentencia = Query->SQL();
    const QStringList nombres = LineasDeTexto(GetParametrosSentenciaSQL(sentencia, {}));
    for (const QString &conDefecto :
         LineasDeTexto(GetParametrosSentenciaSQL(sentencia, QStringLiteral("ConValoresPorDefecto")))) {
        // Turns ":#Cant(10)" into ":#Cant", as the default is a hint for whoever asks for the
        // value and no part of the SQL.
        const qsizetype parentesis = conDefecto.indexOf(u'(');
        if (parentesis > 0)
            sentencia.replace(u':' + conDefecto, u':' + conDefecto.left(parentesis));
    }
    Query->SetSQL(sentencia);
    TParameters &parametros = Query->Parameters();
    parametros.Clear();
    for (int i = 0; i < nombres.size(); ++i) {
        const QString &nombre = nombres[i];
        const QString valor = valores.value(i);
        switch (nombre[0].unicode()) {
        case u'$':
            parametros.CreateParameter(nombre, TFieldType::ftString, TParameterDirection::pdInput, 255)
                ->SetValue(valor);
            break;
        case u'#': {
            TParameter *parametro =
                parametros.CreateParameter(nombre, TFieldType::ftInteger, TParameterDirection::pdInput, 4);
            QString numero = valor;
            // Thousand separators are taken out because StrToFloat does not accept them; with "."
            // as separator, "1.234" is read as 1234.
            numero.remove(FormatSettings().ThousandSeparator);
            const double cantidad = StrToFloat(numero);
            // Whole numbers up to 2147483647 in size stay integers. 12.5 and 3000000000 do not
            // fit, so the parameter is changed to an eight-byte float before its value is set.
            if (std::trunc(cantidad) == cantidad && std::abs(cantidad) <= std::numeric_limits<int>::max()) {
                parametro->SetValue(static_cast<int>(cantidad));
            } else {
                parametro->SetDataType(TFieldType::ftFloat);
                parametro->SetSize(8);
                parametro->SetValue(cantidad);
            }
            break;
        }
        case u'&':
            parametros.CreateParameter(nombre, TFieldType::ftDateTime, TParameterDirection::pdInput, 8)
                ->SetValue(StrToDate(valor).ToQDateTime());
            break;
        // A ":*" mark gets no parameter here, yet it still uses up its position in valores, so the
        // caller must pass an entry for it.
        default:
            break;
        }
    }
}

// Lists the stored items of one kind that a user may run within some applications. With neither
// user nor application it returns all of them. With a user but no application the list is empty,
// since an item must name one of the given applications. A failed query also gives an empty text.
QString TModuloDatos::GetFormatosPersonalizados(const QString &CodUsuario, const QString &Aplicacion,
                                                const QString &Tipo)
{
    // Stored queries are kept under "SQL", the same value EsConsultaSQLAutorizada looks for; other
    // kinds are used as given.
    const QString grupo = Tipo == u"ConsultasSQL" ? QStringLiteral("SQL") : Tipo;
    const QStringList aplicaciones = Aplicacion.isEmpty() ? QStringList() : Aplicacion.split(u',');
    QList<QVariantMap> filas;
    try {
        filas = bd::Filas(
            QStringLiteral("SELECT Descripcion, Instrucciones FROM FILTRO WHERE NombreTabla = ? ORDER BY Descripcion"),
            {grupo}, *Enlace(ConexionDatabase));
    } catch (const sql::SqlError &) {
        return {};
    }
    const bool todos = CodUsuario.isEmpty() && Aplicacion.isEmpty();
    const QString perfil = todos || aplicaciones.isEmpty() ? QString() : GetCodigoUsuarioPerfil(CodUsuario);
    QStringList nombres;
    for (const QVariantMap &fila : filas) {
        const QString descripcion = fila.value(QStringLiteral("Descripcion")).toString();
        if (todos) {
            nombres.append(descripcion);
            continue;
        }
        const QString instrucciones = fila.value(QStringLiteral("Instrucciones")).toString();
        const QString contenedoras = ValorParametro(QStringLiteral("AplicacionesContenedoras"), instrucciones);
        const QString autorizados = ValorParametro(QStringLiteral("UsuariosAutorizados"), instrucciones);
        for (const QString &aplicacion : aplicaciones)
            if (EstaEnListaComas(contenedoras, aplicacion)) {
                // A list of only commas and blanks counts as empty and admits any user; otherwise
                // the profile code must be in it.
                if (QString(autorizados).remove(u',').trimmed().isEmpty() || EstaEnListaComas(autorizados, perfil))
                    nombres.append(descripcion);
                // The first application that matches decides, so an item belonging to several of
                // them is listed once.
                break;
            }
    }
    return TextoDeLineas(nombres);
}

// A filter made only of line breaks does not count as one. Either of the two filters, the table's
// or the user's, is enough.
bool TModuloDatos::TieneFiltros(const TQVNTable *Tabla)
{
    if (!Tabla)
        return false;
    const auto sinSaltos = [](QString texto) { return texto.remove(u'\r').remove(u'\n'); };
    return !sinSaltos(Tabla->Filter()).isEmpty() || !sinSaltos(Tabla->FiltroUsuario()).isEmpty();
}

// Returns in capitals the name after the first FROM of the main level, so tables of sub-queries in
// the column list are passed over: "SELECT (SELECT MAX(x) FROM b) FROM dbo.Ventas v" gives
// "DBO.VENTAS". Without such a FROM, or with a parenthesis right after it, the text is empty.
QString TModuloDatos::GetMainSQLTable(const QString &SentenciaSQL)
{
    const QString texto = u' ' + SentenciaSQL + u' ';
    for (const qsizetype desde : PosicionesFROMPrincipales(texto)) {
        qsizetype i = desde + 4;
        while (i < texto.size() && texto[i].isSpace())
            ++i;
        qsizetype fin = i;
        while (fin < texto.size() && (EsCaracterNombre(texto[fin]) || texto[fin] == u'.' || texto[fin] == u'#' ||
                                      texto[fin] == u'[' || texto[fin] == u']'))
            ++fin;
        return texto.mid(i, fin - i).toUpper();
    }
    return {};
}

// Returns the column names that both tables have, joined by commas, without those in
// CamposAExcluir. An SQL error gives the same empty text as two tables with nothing in common.
QString TModuloDatos::GetCommonFields(const QString &NombreTabla1, const QString &NombreTabla2,
                                      const QString &CamposAExcluir)
{
    QStringList campos;
    try {
        bd::Recorrer(
            QStringLiteral("SELECT COLUMN_NAME FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = ? AND "
                           "COLUMN_NAME IN (SELECT COLUMN_NAME FROM INFORMATION_SCHEMA.COLUMNS "
                           "WHERE TABLE_NAME = ?)"),
            {NombreTabla1, NombreTabla2},
            [&](const sql::Statement &Columna) {
                const QString campo = Columna.Value(0).toString();
                // Exclusion works on whole names: "Codigo" leaves "CodigoPostal" in the result.
                if (!EstaEnListaComas(CamposAExcluir, campo))
                    campos.append(campo);
            },
            *Enlace(ConexionDatabase));
    } catch (const sql::SqlError &) {
        return {};
    }
    return campos.join(u',');
}

} // namespace qvn
