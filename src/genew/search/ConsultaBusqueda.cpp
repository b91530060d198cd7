/*
 * Turns what the user typed in the general search into one SELECT, and checks the per-column
 * values before they get there. ModoDeTexto reads the mode from the start of the text; a direct
 * search becomes per-column values through AsignarValoresDirectos, and the other modes become LIKE
 * conditions over the joined text of the columns. AnalizarValorCampo is shared by
 * ValidarValoresCampos and CondicionFiltroCampos, so a value is split the same way when it is
 * checked and when it is written. SentenciaBusquedaGeneral joins the conditions and does no
 * validation itself, so the caller validates first. Nothing here keeps state between calls.
 */
#include "ConsultaBusqueda.h"

#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/ParametrosAplicacion.h>
#include <platform/rtl/Conversions.h>

namespace qvn {

namespace {

const QChar kNegacion(0x00AC); // "¬"

// The field type alone does not tell a time from a date, so the column name decides: "HoraEntrada"
// takes a time and "FechaAlta" a date. The match is case-sensitive, and both the check and the SQL
// conversion ask here so that they agree.
bool EsColumnaHora(const QString &Nombre)
{
    return Nombre.contains(QLatin1String("Hora"));
}

// A per-column column as the SQL compares it: memos through a cast.
QString ColumnaComparada(const TCampoBusqueda &Campo)
{
    return Campo.Tipo == u"ftMemo" ? QStringLiteral(" CAST( ") + Campo.Nombre + QStringLiteral(" AS VARCHAR(MAX)) ")
                                   : Campo.Nombre;
}

// Picks the validator by field type and hands it the caption for its warning. Types without a
// validator, such as strings and memos, accept whatever was typed.
bool BoundValido(const TCampoBusqueda &Campo, const QString &Valor, const QString &Titulo)
{
    if (Campo.Tipo.compare(QLatin1String("ftSmallInt"), Qt::CaseInsensitive) == 0)
        return EsEnteroCortoValido(Valor, Titulo);
    if (Campo.Tipo == u"ftInteger")
        return EsEnteroValido(Valor, Titulo);
    // The number check gets a decimal comma, while ValorSQLCampo later writes a point: "3.5" is
    // checked as "3,5" and reaches the SQL as "3.5".
    if (Campo.Tipo == u"ftFloat" || Campo.Tipo == u"ftBCD")
        return EsNumeroValido(QString(Valor).replace(QLatin1Char('.'), QLatin1Char(',')), Titulo);
    if (Campo.Tipo == u"ftDateTime")
        return EsColumnaHora(Campo.Nombre) ? EsHoraValida(Valor, Titulo) : EsFechaValida(Valor, Titulo);
    return true;
}

// The result points into the caller's list, so that list must be a named one that outlives the
// pointer, not the temporary that CamposDeLista returns.
const TCampoBusqueda *CampoDe(const QList<TCampoBusqueda> &Campos, const QString &Nombre)
{
    for (const TCampoBusqueda &campo : Campos)
        if (campo.Nombre.compare(Nombre, Qt::CaseInsensitive) == 0)
            return &campo;
    return nullptr;
}

} // namespace

QString ValorSQLCampo(const QString &Campo, const QString &TipoCampo, const QString &Valor)
{
    if (TipoCampo == u"ftFloat" || TipoCampo == u"ftBCD") {
        QString valor = Valor;
        // One comma is changed, the first: "3,5" becomes "3.5", and a text without a comma passes
        // through unchanged.
        const int coma = valor.indexOf(QLatin1Char(','));
        if (coma >= 0)
            valor[coma] = QLatin1Char('.');
        return valor;
    }
    if (TipoCampo != u"ftDateTime")
        return Valor;
    TDateTime fecha;
    if (EsColumnaHora(Campo))
        return TryStrToTime(Valor, fecha) ? FechaSQL(TDateTime(), false) + QLatin1Char(' ') + Valor : Valor;
    return TryStrToDate(Valor, fecha) ? FechaSQL(fecha, false) : Valor;
}

QList<TCampoBusqueda> CamposDeLista(const QStringList &ListaCampos)
{
    QList<TCampoBusqueda> campos;
    for (const QString &linea : ListaCampos)
        if (!linea.trimmed().isEmpty())
            campos.append({linea.section(QLatin1Char(','), 0, 0).trimmed(), linea.section(QLatin1Char(','), 1, 1)});
    return campos;
}

QString EscaparComodinesLike(const QString &Texto)
{
    QString resultado;
    resultado.reserve(Texto.size() + 8);
    for (const QChar c : Texto) {
        if (c == u'%' || c == u'_' || c == u'[')
            resultado += QLatin1Char('[') + c + QLatin1Char(']');
        else
            resultado += c;
    }
    return resultado;
}

QString PlegarVocales(const QString &Texto)
{
    // The accents are removed first so that both spellings meet in one form: "Cádiz" becomes
    // "cadiz" and then "c[aá]d[ií]z".
    QString t;
    t.reserve(Texto.size());
    for (const QChar c : Texto)
        t += (c >= u'A' && c <= u'Z') ? QChar(c.unicode() + 32) : c;
    // The two texts are paired by position; a vowel added to one needs its partner at the same
    // index in the other, and the loop bound of 5 raised.
    static const QString acentos = QStringLiteral("áéíóú");
    static const QString vocales = QStringLiteral("aeiou");
    for (int i = 0; i < 5; ++i)
        t.replace(acentos[i], vocales[i]);
    QString resultado;
    resultado.reserve(t.size() * 3);
    for (const QChar c : t) {
        const int vocal = vocales.indexOf(c);
        if (vocal >= 0)
            resultado += QLatin1Char('[') + c + acentos[vocal] + QLatin1Char(']');
        else
            resultado += c;
    }
    return resultado;
}

QString PatronPalabra(const QString &Palabra)
{
    QString palabra = Palabra;
    palabra.remove(QStringLiteral("Like:"), Qt::CaseInsensitive);
    // The order matters. Escaping first leaves the brackets that PlegarVocales adds as working
    // sets, and replacing "**" last keeps its "%" from being escaped: "Like:pan**50%" gives
    // "p[aá]n%50[%]".
    return PlegarVocales(EscaparComodinesLike(palabra)).replace(QStringLiteral("**"), QStringLiteral("%"));
}

TModoBusqueda ModoDeTexto(const QString &Texto)
{
    if (Texto.startsWith(QLatin1Char('*')))
        return TModoBusqueda::Directa;
    if (Texto.startsWith(QLatin1Char('&')))
        return TModoBusqueda::Restrictiva;
    if (Texto.startsWith(kBuscarEn))
        return TModoBusqueda::Limitada;
    return TModoBusqueda::Comprehensiva;
}

QString ColumnaLimitada(const QString &Texto)
{
    if (!Texto.startsWith(kBuscarEn))
        return {};
    return Texto.mid(kBuscarEn.size()).section(QStringLiteral(">>"), 0, 0).trimmed();
}

QStringList AsignarValoresDirectos(const QString &Texto, const QStringList &FiltroCamposInicial)
{
    QStringList filtro = FiltroCamposInicial;
    QString valores = Texto.startsWith(QLatin1Char('*')) ? Texto.mid(1) : Texto;
    valores.replace(QLatin1Char(','), QLatin1Char(';'));
    const QStringList partes = valores.split(QLatin1Char(';'));
    // Values and columns are paired by position, and surplus values are dropped. "*A1;;B" over
    // Codigo, Nombre and Tipo gives "Codigo=A1", "Nombre=" and "Tipo=B". As the comma also
    // separates values, a decimal in a direct search is typed with a point.
    for (int i = 0; i < partes.size() && i < filtro.size(); ++i)
        filtro[i] = filtro[i].section(QLatin1Char('='), 0, 0) + QLatin1Char('=') + partes[i];
    return filtro;
}

TValorCampo AnalizarValorCampo(const QString &Valor)
{
    TValorCampo v;
    QString valor = Valor;
    if (valor.startsWith(kNegacion)) {
        v.Negado = true;
        valor.remove(0, 1);
    }
    // Patterns are recognised before ranges and return with ConDesde and ConHasta false, so
    // callers must look at Patron first.
    if (valor.contains(QLatin1String("**"))) {
        v.Patron = true;
        v.Desde = valor;
        return v;
    }
    // "10..20" fills both bounds, "10.." just Desde and "..20" just Hasta. The forms ">5" and
    // ">=5" both end as an inclusive lower bound of 5.
    const int rango = valor.indexOf(QLatin1String(".."));
    if (rango >= 0) {
        v.Desde = valor.left(rango);
        v.Hasta = valor.mid(rango + 2);
    } else if (valor.startsWith(QLatin1Char('>'))) {
        v.Desde = valor.mid(valor.startsWith(QLatin1String(">=")) ? 2 : 1);
    } else if (valor.startsWith(QLatin1Char('<'))) {
        v.Hasta = valor.mid(valor.startsWith(QLatin1String("<=")) ? 2 : 1);
    } else {
        // A plain value becomes a range from itself to itself. An empty one, as a lone "¬" leaves,
        // sets neither flag, and CondicionFiltroCampos then compares with the empty text.
        v.Desde = v.Hasta = valor;
    }
    v.ConDesde = !v.Desde.isEmpty();
    v.ConHasta = !v.Hasta.isEmpty();
    return v;
}

bool ValidarValoresCampos(const QStringList &FiltroCampos, const QStringList &ListaCampos)
{
    const QList<TCampoBusqueda> campos = CamposDeLista(ListaCampos);
    for (const TCampoBusqueda &campo : campos) {
        const QString valor = ValorLista(campo.Nombre, FiltroCampos);
        if (valor.isEmpty())
            continue;
        const TValorCampo v = AnalizarValorCampo(valor);
        const QString titulo = SepararPalabras(campo.Nombre);
        if (v.Patron) {
            // A pattern is no value of the column's type, so the word "LIKE" goes to the check in
            // its place: string and memo columns accept it, and the other types leave the decision
            // to their validator.
            if (!BoundValido(campo, QStringLiteral("LIKE"), titulo))
                return false;
            continue;
        }
        if ((v.ConDesde && !BoundValido(campo, v.Desde, titulo)) ||
            (v.ConHasta && !BoundValido(campo, v.Hasta, titulo)))
            return false;
    }
    return true;
}

QString CondicionFiltroCampos(const QStringList &FiltroCampos, const QStringList &ListaCampos)
{
    const QList<TCampoBusqueda> campos = CamposDeLista(ListaCampos);
    QString condicion;
    for (const QString &linea : FiltroCampos) {
        // Lines without a name, without "=" or with nothing after it set no condition, so the
        // empty "Column=" lines of the initial filter cost nothing here.
        const int igual = linea.indexOf(QLatin1Char('='));
        if (igual <= 0 || igual + 1 >= linea.size())
            continue;
        // Only the columns the user may search: hidden ones are not probed.
        const TCampoBusqueda *campo = CampoDe(campos, linea.left(igual).trimmed());
        if (!campo)
            continue;
        const TValorCampo v = AnalizarValorCampo(linea.mid(igual + 1));
        const QString c = ColumnaComparada(*campo);
        QString parte;
        if (v.Patron) {
            // Vowels are not folded here, unlike in the word search: "Jos**" becomes LIKE 'Jos%',
            // anchored at the start of the column.
            const QString patron = EscaparComodinesLike(v.Desde).replace(QStringLiteral("**"), QStringLiteral("%"));
            parte = QStringLiteral(" (") + c + QStringLiteral(" LIKE ") + Entrecomillar(patron) + QLatin1Char(')');
        } else if (v.ConDesde && v.ConHasta) {
            parte = QStringLiteral(" (") + c + QStringLiteral(" >= ") +
                    Entrecomillar(ValorSQLCampo(campo->Nombre, campo->Tipo, v.Desde)) + QStringLiteral(") AND ") +
                    QStringLiteral(" (") + c + QStringLiteral(" <= ") +
                    Entrecomillar(ValorSQLCampo(campo->Nombre, campo->Tipo, v.Hasta)) + QLatin1Char(')');
        } else if (v.ConDesde) {
            parte = QStringLiteral(" (") + c + QStringLiteral(" >= ") +
                    Entrecomillar(ValorSQLCampo(campo->Nombre, campo->Tipo, v.Desde)) + QLatin1Char(')');
        } else if (v.ConHasta) {
            parte = QStringLiteral(" (") + c + QStringLiteral(" <= ") +
                    Entrecomillar(ValorSQLCampo(campo->Nombre, campo->Tipo, v.Hasta)) + QLatin1Char(')');
        } else {
            parte = QStringLiteral(" (") + c + QStringLiteral(" = ") + Entrecomillar(QString()) + QLatin1Char(')');
        }
        // Negation wraps the whole part, so "¬10..20" excludes the range as a unit instead of
        // negating its two comparisons one by one.
        condicion +=
            v.Negado ? QStringLiteral(" NOT (") + parte + QStringLiteral(") AND ") : parte + QStringLiteral(" AND ");
    }
    if (condicion.endsWith(QLatin1String("AND ")))
        condicion.chop(4);
    return condicion;
}

QString CondicionPalabras(const QStringList &LineasCampos, const QString &Palabras)
{
    QString fila;
    // Joins the columns into one text per row, so with "&" the words may be found in different
    // columns. ISNULL is needed because a single NULL column would otherwise make the whole sum
    // NULL and the row unfindable.
    for (const TCampoBusqueda &campo : CamposDeLista(LineasCampos)) {
        if (!fila.isEmpty())
            fila += QStringLiteral(" + ' ' + ");
        fila += QStringLiteral(" ISNULL(CAST(") + campo.Nombre + QStringLiteral(" AS VARCHAR(MAX)), '')");
    }
    if (fila.isEmpty())
        return {};
    QString palabras = Palabras;
    QString conector = QStringLiteral("OR");
    if (palabras.startsWith(QLatin1Char('&'))) {
        conector = QStringLiteral("AND");
        palabras.remove(0, 1);
    }
    QString condicion;
    for (QString palabra : palabras.split(QLatin1Char(','))) {
        const bool excluye = palabra.startsWith(kNegacion);
        if (excluye)
            palabra.remove(0, 1);
        const QString patron = PatronPalabra(palabra);
        if (patron.isEmpty())
            continue; // an empty word would match every row
        condicion += QStringLiteral(" (") + fila + (excluye ? QStringLiteral(" NOT LIKE ") : QStringLiteral(" LIKE ")) +
                     Entrecomillar(QLatin1Char('%') + patron + QLatin1Char('%')) + QStringLiteral(") ") + conector +
                     QLatin1Char(' ');
    }
    // Drops the last connector with the blanks around it: 4 characters for " OR ", 5 for " AND ".
    // When no word was left the text is empty and nothing is cut.
    condicion.chop(std::min<qsizetype>(condicion.size(), conector.size() + 2));
    return condicion.trimmed();
}

QString SentenciaBusquedaGeneral(const TConsultaBusqueda &Consulta)
{
    QString palabras;
    QStringList lineas = Consulta.ListaCampos;
    switch (ModoDeTexto(Consulta.Texto)) {
    // The values of a direct search must already be in FiltroCampos; the text itself adds no
    // words.
    case TModoBusqueda::Directa:
        break;
    case TModoBusqueda::Limitada: {
        const QString columna = ColumnaLimitada(Consulta.Texto);
        lineas.clear();
        for (const QString &linea : Consulta.ListaCampos)
            if (linea.section(QLatin1Char(','), 0, 0).trimmed().compare(columna, Qt::CaseInsensitive) == 0)
                lineas.append(linea);
        palabras = Consulta.Texto.section(QStringLiteral(">>"), 1).trimmed();
        break;
    }
    default:
        palabras = Consulta.Texto;
    }
    QString where;
    if (!Consulta.FiltroRestrictivo.isEmpty())
        where += QLatin1Char('(') + Consulta.FiltroRestrictivo + QStringLiteral(") AND ");
    const QString columnas = CondicionFiltroCampos(Consulta.FiltroCampos, Consulta.ListaCampos);
    if (!columnas.isEmpty())
        where += QLatin1Char('(') + columnas + QStringLiteral(") AND ");
    const QString condicionPalabras = palabras.isEmpty() ? QString() : CondicionPalabras(lineas, palabras);
    if (!condicionPalabras.isEmpty())
        where += QLatin1Char('(') + condicionPalabras + QStringLiteral(") AND ");
    // Each part added above ends in ") AND ", so cutting 5 characters removes the last " AND " and
    // keeps the bracket.
    if (!where.isEmpty())
        where = QStringLiteral(" WHERE ") + where.chopped(5);
    QString top;
    if (Consulta.NumeroMaximo != u"Todos") {
        bool ok = false;
        const int maximo = Consulta.NumeroMaximo.toInt(&ok);
        top = QStringLiteral(" TOP ") + QString::number(ok ? maximo : 100);
    }
    const QString orden =
        Consulta.CamposIndice.isEmpty() ? QString() : QStringLiteral("  ORDER BY ") + Consulta.CamposIndice;
    return QStringLiteral("SELECT ") + top + QLatin1Char(' ') +
           (Consulta.CamposVisibles.isEmpty() ? QStringLiteral("*") : Consulta.CamposVisibles) +
           QStringLiteral("  FROM ") + Consulta.NombreTabla + where + orden;
}

} // namespace qvn
