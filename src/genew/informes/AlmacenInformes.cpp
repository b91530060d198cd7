/*
 * Reads and writes report rows of FILTRO by building SQL text and handing it to
 * EjecutarSentenciaSQL, whose answer comes back as one string. Two fragments, the group condition
 * and the group plus name condition, form the tail of the SELECT and DELETE statements on that
 * table. A result that starts with "Error" is the failure signal: reads turn it into an empty
 * string, writes into false. The last functions format an error or a statement as HTML.
 */
#include <genew/db/QVNConexiones.h>
#include <genew/informes/AlmacenInformes.h>

#include <genew/core/ServicioSQL.h>
#include <genew/core/Transacciones.h>
#include <genew/data/Funciones.h>
#include <genew/informes/DefinicionInforme.h>
#include <genew/informes/SentenciaInforme.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>

namespace qvn {

namespace {

const QString Silenciosa = QStringLiteral("Silenciosa");

QString DondeGrupo(const QString &Grupo = GrupoGeneradorInformes)
{
    return QStringLiteral(" FROM FILTRO   WHERE NombreTabla = ") + Entrecomillar(Grupo);
}

QString DondeInforme(const QString &Nombre, const QString &Grupo = GrupoGeneradorInformes)
{
    return DondeGrupo(Grupo) + QStringLiteral("    AND Descripcion = ") + Entrecomillar(Nombre);
}

bool EsError(const QString &Resultado)
{
    return Resultado.startsWith(QLatin1String("Error"));
}

// Callers cannot tell a failed read from a missing row, as both give an empty string;
// ExisteInforme therefore also answers false when its query fails.
QString Leer(const QString &Sentencia)
{
    const QString R = EjecutarSentenciaSQL(Sentencia, ConexionDatabase, Silenciosa);
    return EsError(R) ? QString() : R;
}

QString EscaparHTML(QString Texto)
{
    // The ampersand goes first: replaced later, it would escape the entities just written for the
    // angle brackets a second time.
    return Texto.replace(u'&', QStringLiteral("&amp;"))
        .replace(u'<', QStringLiteral("&lt;"))
        .replace(u'>', QStringLiteral("&gt;"));
}

} // namespace

bool ConsultaEjecutableDesdeMenu(const QString &Instrucciones)
{
    // The conditions are tried in order: no recorded saver, the saver is the signed-in user (case
    // ignored), the saver is a configurator. Without a data module the last one fails, so another
    // user's query is refused.
    const QString autor = ValorParametro(InstruccionGrabadaPor, Instrucciones).trimmed();
    return autor.isEmpty() || autor.compare(SesionAplicacion.CodigoUsuario, Qt::CaseInsensitive) == 0 ||
           (ModuloDatos && ModuloDatos->EsUsuarioConfigurador(autor, QStringLiteral("Silencio")));
}

QString LeerColumnaFiltro(const QString &Columna, const QString &Grupo, const QString &Nombre)
{
    return Leer(QStringLiteral("SELECT ") + Columna + DondeInforme(Nombre, Grupo));
}

// Works in two steps because the group's names are read through ConexionDatabase and the
// translations through ConexionDatabaseGeneral. The IN list limits the match to names of this
// group, so an equal translation of some other text is not taken. With no language, no names, no
// match or an error, Nombre comes back unchanged.
QString NombreOriginalInforme(const QString &Nombre, const QString &Grupo)
{
    if (SesionAplicacion.IdiomaAplicacion.isEmpty())
        return Nombre;
    QStringList Nombres;
    for (const QString &N : LineasDeTexto(Leer(QStringLiteral("SELECT Descripcion") + DondeGrupo(Grupo))))
        Nombres << Entrecomillar(N);
    if (Nombres.isEmpty())
        return Nombre;
    const QString Original = EjecutarSentenciaSQL(
        QStringLiteral("SELECT TOP 1 ClaveTexto FROM TXIDIOMA   WHERE Texto = ") + Entrecomillar(Nombre) +
            QStringLiteral("    AND ClaveTexto IN (") + Nombres.join(u',') + u')',
        ConexionDatabaseGeneral, Silenciosa);
    return Original.isEmpty() || EsError(Original) ? Nombre : Original;
}

QString LeerInforme(const QString &Columna, const QString &Nombre)
{
    return LeerColumnaFiltro(Columna, GrupoGeneradorInformes, Nombre);
}

bool ExisteInforme(const QString &Nombre)
{
    return !Leer(QStringLiteral("SELECT Descripcion") + DondeInforme(Nombre)).isEmpty();
}

namespace {

QString SentenciaInsercion(const QString &Nombre, const QString &Filtro, const QString &Instrucciones)
{
    return QStringLiteral("INSERT INTO FILTRO (NombreTabla, Descripcion, Filtro, Instrucciones) VALUES (") +
           Entrecomillar(GrupoGeneradorInformes) + u',' + Entrecomillar(Nombre) + u',' + Entrecomillar(Filtro) + u',' +
           Entrecomillar(Instrucciones) + u')';
}

// Runs a statement; false with the database's reason when it failed.
bool Ejecutar(const QString &Sentencia, QString &Error)
{
    const QString R = EjecutarSentenciaSQL(Sentencia, ConexionDatabase, Silenciosa);
    if (!EsError(R))
        return true;
    // The reason is the text after "Motivo: "; when that is empty, the whole result stands in for
    // it.
    Error = TextoDespuesDe(R, QStringLiteral("Motivo: "));
    if (Error.isEmpty())
        Error = R;
    return false;
}

} // namespace

bool InsertarRegistroInforme(const QString &Nombre, const QString &Filtro, const QString &Instrucciones, QString &Error)
{
    return Ejecutar(SentenciaInsercion(Nombre, Filtro, Instrucciones), Error);
}

bool GuardarRegistroInforme(const QString &Nombre, const QString &Filtro, const QString &Instrucciones, QString &Error)
{
    TTransaccion Transaccion;
    if (!Transaccion.Iniciada()) {
        Error = QStringLiteral("No es posible iniciar la transacción");
        return false;
    }
    // The DELETE comes first so that the same call serves a new name and a stored one. Both
    // statements share the transaction: if the INSERT fails, Deshacer brings the deleted row back.
    if (!Ejecutar(QStringLiteral("DELETE") + DondeInforme(Nombre), Error) ||
        !Ejecutar(SentenciaInsercion(Nombre, Filtro, Instrucciones), Error)) {
        Transaccion.Deshacer();
        return false;
    }
    return Transaccion.Finalizar();
}

bool EliminarRegistroInforme(const QString &Nombre)
{
    return !EsError(EjecutarSentenciaSQL(QStringLiteral("DELETE") + DondeInforme(Nombre), ConexionDatabase));
}

QString InformeAnteriorOPrimero(const QString &Nombre)
{
    // MAX over the names below Nombre gives its nearest predecessor. With reports A, C and D, C
    // yields A; once A itself is deleted nothing lies below it, so PrimerInforme answers C.
    const QString Anterior = Leer(QStringLiteral("SELECT MAX(Descripcion)") + DondeGrupo() +
                                  QStringLiteral("    AND Descripcion < ") + Entrecomillar(Nombre));
    return Anterior.isEmpty() ? PrimerInforme() : Anterior;
}

QString PrimerInforme()
{
    return Leer(QStringLiteral("SELECT MIN(Descripcion)") + DondeGrupo());
}

QStringList NombresInformes()
{
    return LineasDeTexto(
        Leer(QStringLiteral("SELECT Descripcion") + DondeGrupo() + QStringLiteral("  ORDER BY Descripcion")));
}

QString EjecutarPruebaInforme(const QString &Sentencia)
{
    return EjecutarSentenciaSQL(SentenciaPruebaInforme(Sentencia), ConexionDatabase,
                                QStringLiteral("Silenciosa SoloLectura"));
}

QString HTMLErrorValidacion(const QString &Resultado, int TamanoLetra)
{
    // The result is escaped before its CR LF pairs become line breaks, or those tags would be
    // escaped too. It is also the last argument filled in, so a "%1" inside it stays as text.
    return QStringLiteral("<font face=\"Verdana\" size= %1><b>La Sentencia SQL es incorrecta</b><br><br>"
                          "<font color=\"red\">%2</font></font>")
        .arg(TamanoLetra)
        .arg(EscaparHTML(Resultado).replace(QStringLiteral("\r\n"), QStringLiteral("<br>")));
}

QString SentenciaAHTML(const QString &Sentencia, const QString &ColorFondo, const QString &ColorTexto)
{
    QString T = EscaparHTML(Sentencia).replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    // This marks the first SELECT alone; 7 is the length of the word with its space.
    const int Select = T.indexOf(QLatin1String("SELECT "));
    if (Select >= 0)
        T.replace(Select, 7, QStringLiteral("<b>SELECT </b>"));
    // The spaces belong to the keys: " ON " does not match inside a word such as CONTROL. Each
    // replacement runs over the output of the previous ones, so a new key must not match the tags
    // already inserted.
    const std::pair<const char *, const char *> Claves[] = {
        {" AS ", "<b> AS </b>"},   {"FROM ", "<b> FROM </b>"},        {"LEFT ", "<b>LEFT </b>"},
        {"JOIN ", "<b>JOIN </b>"}, {" ON ", "<b> ON </b>"},           {"WHERE ", "<b>WHERE </b>"},
        {" AND ", "<b> AND </b>"}, {"ORDER BY ", "<b>ORDER BY </b>"}, {" DESC", "<b> DESC</b>"},
    };
    for (const auto &[Clave, Marcada] : Claves)
        T.replace(QLatin1String(Clave), QLatin1String(Marcada));
    // Titles and parameters are extracted from the original statement but searched for in escaped
    // text, so each is escaped as well; otherwise a title holding an ampersand would not be found.
    for (const QString &Titulo : LineasDeTexto(TitulosSentencia(Sentencia)))
        T.replace(EscaparHTML(Titulo),
                  QStringLiteral("<font color=\"blue\">") + EscaparHTML(Titulo) + QStringLiteral("</font>"));
    for (const QString &Token : LineasDeTexto(ParametrosSentencia(Sentencia)))
        T.replace(EscaparHTML(Token),
                  QStringLiteral("<font color=\"red\">") + EscaparHTML(Token) + QStringLiteral("</font>"));
    // A single arg call fills the three places at once, so a "%1" in the statement is not taken
    // for a placeholder.
    return QStringLiteral("<body bgcolor=\"%1\"><font face=\"Verdana\" size=\"1.5\" color=\"%2\">%3</font></body>")
        .arg(ColorFondo, ColorTexto, T);
}

} // namespace qvn
