/*
 * Converts a report definition into SQL text, and reads parameters and titles back out of a
 * statement. EntradaGeneradorSentencia flattens the definition into "Name=value" lines, which
 * GenerarSentenciaSQL splits again and joins into a statement, so the two must agree on names and
 * separators. Parameters and titles are found by Distintos, which leans on ReemplazarParametro for
 * whole-token matching, as the trial statement does too. The last two functions keep a report's
 * ordering in line with its groups.
 */
#include <genew/informes/SentenciaInforme.h>

#include <genew/data/Funciones.h>
#include <genew/informes/DefinicionInforme.h>
#include <platform/rtl/Textos.h>

namespace qvn {

namespace {

// Conditions need a separator of their own, since one such as "A IN (1,2)" would be cut in two at
// its comma.
const QString SeparadorRestricciones = QStringLiteral("·");
const QString NoRestrictivo = QStringLiteral(" (No Restrictivo)");

QStringList Elementos(const QString &Valor, const QString &Separador)
{
    // The input ends each element with the separator, so "A,B," splits into A, B and an empty
    // piece that is dropped; an empty value gives an empty list, not one blank element.
    QStringList Lista = Valor.split(Separador);
    if (Lista.last().isEmpty())
        Lista.removeLast();
    return Lista;
}

QString UnaLinea(QString Texto)
{
    // CRLF goes first so that the pair becomes one blank, not two.
    return Texto.replace(CRLF, QStringLiteral(" "))
        .replace(QLatin1Char('\n'), QLatin1Char(' '))
        .replace(QLatin1Char('\r'), QLatin1Char(' '));
}

struct TJoin
{
    QString Tipo;
    QString Tabla;
    QStringList Condiciones;
};

// Links that share a join type and a table are merged into one join, placed where the first of
// them appeared. With Pedidos as first table, "Pedidos.Cliente=Clientes.Codigo" joins Clientes:
// the right side is used because the left one names the table already in FROM.
QString LineasJoin(const QStringList &Vinculos, const QString &PrimeraTabla)
{
    std::vector<TJoin> Joins;
    for (QString Vinculo : Vinculos) {
        const bool Exterior = Vinculo.contains(NoRestrictivo);
        Vinculo.remove(NoRestrictivo);
        const QString Tipo = Exterior ? QStringLiteral("LEFT JOIN") : QStringLiteral("JOIN");
        QString Tabla = TextoAntesDe(Vinculo.section(QLatin1Char('='), 0, 0).trimmed(), QStringLiteral("."));
        if (Tabla.compare(PrimeraTabla, Qt::CaseInsensitive) == 0)
            Tabla = TextoAntesDe(Vinculo.section(QLatin1Char('='), 1, 1).trimmed(), QStringLiteral("."));
        const auto Igual = std::find_if(Joins.begin(), Joins.end(), [&](const TJoin &J) {
            return J.Tipo == Tipo && J.Tabla.compare(Tabla, Qt::CaseInsensitive) == 0;
        });
        if (Igual != Joins.end())
            Igual->Condiciones << Vinculo;
        else
            Joins.push_back({Tipo, Tabla, {Vinculo}});
    }
    QString Lineas;
    for (const TJoin &J : Joins)
        Lineas += J.Tipo + u' ' + J.Tabla + QStringLiteral(" ON ") + u' ' +
                  J.Condiciones.join(QStringLiteral(" AND ")) + CRLF;
    return Lineas;
}

QString ElementoOrderBy(const QString &Elemento)
{
    if (Elemento.contains(QLatin1String("_Expresion")))
        return TextoDespuesDe(Elemento, AliasColumna);
    // Cutting at the first blank drops the title along with the direction, so DESC is put back:
    // "T.A AS 'X' DESC" becomes "T.A DESC".
    QString Texto = TextoAntesDe(Elemento, QStringLiteral(" "));
    if (Elemento.contains(QLatin1String(" DESC")))
        Texto += QStringLiteral(" DESC");
    return Texto;
}

// The distinct pieces that follow each occurrence of Marca in the one-line
// text, each cut by Cortar; whole occurrences of a piece already listed are
// blanked, so a name never swallows the start of a longer one.
template <class Cortar> QStringList Distintos(const QString &Texto, const QString &Marca, Cortar cortar)
{
    const QString Separador = CaracterNoUsado(Texto);
    QStringList Lista;
    if (Separador.isEmpty())
        return Lista;
    QString T = Texto;
    // The marker becomes one unused character, so the + 1 below steps over it whatever the
    // marker's length.
    T.replace(Marca, Separador);
    while (T.contains(Separador)) {
        const int Inicio = T.indexOf(Separador) + 1;
        const int Fin = T.indexOf(Separador, Inicio);
        const QString Nombre = cortar(T.mid(Inicio, Fin < 0 ? -1 : Fin - Inicio));
        Lista << Nombre;
        const QString Anterior = T;
        T = ReemplazarParametro(T, Separador + Nombre, QStringLiteral(" "));
        // Each pass must remove at least one separator, or the loop would never end.
        if (T == Anterior) // a name a longer one's text ends in: drop just this occurrence
            T.replace(Inicio - 1, 1, u' ');
    }
    return Lista;
}

} // namespace

QString TextoAntesDe(const QString &Texto, const QString &Marca)
{
    const int Posicion = Texto.indexOf(Marca);
    return Posicion < 0 ? Texto : Texto.left(Posicion);
}

// Without the mark the result is empty, whereas TextoAntesDe then returns the whole text.
QString TextoDespuesDe(const QString &Texto, const QString &Marca)
{
    const int Posicion = Texto.indexOf(Marca);
    return Posicion < 0 ? QString() : Texto.mid(Posicion + Marca.size());
}

QString EntradaGeneradorSentencia(const TDefinicionInforme &D)
{
    const auto Unir = [](const QStringList &Lista, const QString &Separador) {
        QString Texto;
        for (const QString &Elemento : Lista)
            Texto += Elemento + Separador;
        return Texto;
    };
    const QString Coma = QStringLiteral(",");
    return QStringLiteral("Tablas=") + Unir(D.Tablas, Coma) + CRLF + QStringLiteral("Campos=") +
           Unir(D.Columnas, Coma) + CRLF + QStringLiteral("Restricciones=") +
           Unir(D.Restricciones, SeparadorRestricciones) + CRLF + QStringLiteral("Ordenacion=") +
           Unir(D.Ordenacion, Coma) + CRLF + QStringLiteral("Vinculos=") + Unir(D.Vinculos, Coma);
}

QString GenerarSentenciaSQL(const QString &Entrada)
{
    const QString Coma = QStringLiteral(",");
    const QStringList Tablas = Elementos(ValorParametro(QStringLiteral("Tablas"), Entrada), Coma);
    const QStringList Campos = Elementos(ValorParametro(QStringLiteral("Campos"), Entrada), Coma);
    const QStringList Restricciones =
        Elementos(ValorParametro(QStringLiteral("Restricciones"), Entrada), SeparadorRestricciones);
    const QStringList Ordenacion = Elementos(ValorParametro(QStringLiteral("Ordenacion"), Entrada), Coma);
    const QStringList Vinculos = Elementos(ValorParametro(QStringLiteral("Vinculos"), Entrada), Coma);

    QString Sentencia = QStringLiteral("SELECT ") + Campos.join(QStringLiteral(", ")) + CRLF;
    // With links, FROM names only the first table and the others must come in through their joins;
    // without links all tables are listed, separated by commas.
    if (!Vinculos.isEmpty() && !Tablas.isEmpty())
        Sentencia += QStringLiteral("FROM ") + Tablas.first() + CRLF + LineasJoin(Vinculos, Tablas.first());
    else if (!Tablas.isEmpty())
        Sentencia += QStringLiteral("FROM ") + Tablas.join(QStringLiteral(", ")) + CRLF;
    if (!Restricciones.isEmpty())
        Sentencia += QStringLiteral("WHERE ") + Restricciones.join(QStringLiteral(" AND ")) + CRLF;
    if (!Ordenacion.isEmpty()) {
        QStringList Orden;
        for (const QString &Elemento : Ordenacion)
            Orden << ElementoOrderBy(Elemento);
        Sentencia += QStringLiteral("ORDER BY ") + Orden.join(QStringLiteral(", ")) + CRLF;
    }
    // A bare SELECT means that every part was empty, so the caller gets an empty string.
    return Sentencia == QStringLiteral("SELECT ") + CRLF ? QString() : Sentencia;
}

// Tokens come out grouped by marker, not by their place in the text. A default stays in the token,
// as in ":&Desde(DiaActual)", so a later replacement takes it away too.
QString ParametrosSentencia(const QString &Sentencia)
{
    const QString Texto = UnaLinea(Sentencia);
    QStringList Tokens;
    for (const QString &Marca :
         {QStringLiteral(":#"), QStringLiteral(":&"), QStringLiteral(":$"), QStringLiteral(":*")})
        for (const QString &Nombre : Distintos(Texto, Marca, [](const QString &Pieza) {
                 QString Nombre = TextoAntesDe(Pieza, QStringLiteral(" "));
                 if (Nombre.endsWith(u','))
                     Nombre.chop(1);
                 return Nombre;
             }))
            Tokens << Marca + Nombre;
    return Tokens.join(CRLF);
}

QString TitulosSentencia(const QString &Sentencia)
{
    QStringList Titulos;
    // The marker begins with a blank, so an AS at the start of a line is found only because line
    // breaks were turned into blanks.
    for (const QString &Titulo : Distintos(UnaLinea(Sentencia), QStringLiteral(" AS '"), [](const QString &Pieza) {
             return TextoAntesDe(Pieza, QStringLiteral("'"));
         }))
        Titulos << u'\'' + Titulo + u'\'';
    return Titulos.join(CRLF);
}

QString ReemplazarParametro(const QString &Texto, const QString &Token, const QString &Valor)
{
    if (Token.isEmpty())
        return Texto;
    QString Resultado;
    int Desde = 0;
    for (int Posicion = Texto.indexOf(Token); Posicion >= 0; Posicion = Texto.indexOf(Token, Posicion + Token.size())) {
        const int Fin = Posicion + int(Token.size());
        const QChar Siguiente = Fin < Texto.size() ? Texto.at(Fin) : QChar();
        // A longer name is no match: with token ":#Cant" and value 0, "A=:#Cant AND B=:#Cant_1"
        // becomes "A=0 AND B=:#Cant_1". Desde stays put, so the skipped text is copied later.
        if (Siguiente.isLetterOrNumber() || Siguiente == u'_' || Siguiente == u'(')
            continue;
        Resultado += Texto.mid(Desde, Posicion - Desde) + Valor;
        Desde = Fin;
    }
    return Resultado + Texto.mid(Desde);
}

// Puts neutral constants in place of the parameters, so nothing has to be asked: "SELECT A FROM T
// WHERE B = :#Cant" becomes "SELECT TOP 1 A FROM T WHERE B = 0".
QString SentenciaPruebaInforme(const QString &Sentencia)
{
    QString Prueba = UnaLinea(Sentencia);
    const int Select = Prueba.indexOf(QLatin1String("SELECT "));
    if (Select >= 0)
        Prueba.replace(Select, 7, QStringLiteral("SELECT TOP 1 "));
    const QStringList Tokens = ParametrosSentencia(Sentencia).split(CRLF, Qt::SkipEmptyParts);
    for (const QString &Token : Tokens) {
        QString Valor = QStringLiteral("''");
        if (Token.startsWith(QLatin1String(":#")))
            Valor = QStringLiteral("0");
        else if (Token.startsWith(QLatin1String(":&")))
            Valor = QStringLiteral("'1/1/1900'");
        Prueba = ReemplazarParametro(Prueba, Token, Valor);
    }
    return Prueba;
}

bool OrdenacionCoherenteConGrupos(const QStringList &Ordenacion, const QStringList &Grupos)
{
    if (Ordenacion.size() < Grupos.size())
        return false;
    // Columns are compared up to their first blank, so alias and direction do not count; further
    // ordering after the groups is allowed.
    for (int i = 0; i < Grupos.size(); ++i)
        if (TextoAntesDe(Ordenacion[i], QStringLiteral(" ")) != TextoAntesDe(Grupos[i], QStringLiteral(" ")))
            return false;
    return true;
}

QStringList OrdenacionCorregidaPorGrupos(const QStringList &Ordenacion, const QStringList &Grupos)
{
    // Groups go in front and the search runs from the end, so the group's entry is the one kept:
    // group A with ordering B, A gives A, B, A and then A, B.
    QStringList Lista = Grupos + Ordenacion;
    for (int i = 0; i < Lista.size(); ++i) {
        const QString Columna = TextoAntesDe(Lista[i], AliasColumna);
        for (int j = int(Lista.size()) - 1; j > i; --j)
            if (TextoAntesDe(Lista[j], AliasColumna) == Columna) {
                Lista.removeAt(j);
                break;
            }
    }
    return Lista;
}

} // namespace qvn
