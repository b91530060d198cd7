/*
 * Edits SQL text and builds chart text without any window. The ORDER BY functions share one
 * method: CodigoExterior blanks whatever is not code of the outer statement but keeps its length,
 * ClausulaOrden searches that mask, and the positions found are applied to the original text.
 * TextosGrafico instead walks an open data set, one pass for each numeric field, and leaves it on
 * the first row. The functions keep no state between calls.
 */
#include <genew/consultas/ConsultasSQL.h>

#include <platform/data/DataSet.h>
#include <platform/data/Field.h>
#include <platform/rtl/Formatting.h>

#include <QRegularExpression>

namespace qvn {

namespace {

// The statement's text with every character that is not code of the outer
// statement (literals, quoted names, comments, what stands in parentheses)
// turned into a blank, so that positions stay those of the text.
QString CodigoExterior(const QString &Sentencia)
{
    QString Mascara = Sentencia;
    // Depth of open parentheses; above 0 the text belongs to a subquery, a list or a function
    // call.
    int Nivel = 0;
    for (qsizetype i = 0; i < Sentencia.size(); ++i) {
        const QChar c = Sentencia[i];
        const QChar Siguiente = i + 1 < Sentencia.size() ? Sentencia[i + 1] : QChar();
        // Position of the last character of a literal, quoted name or comment that starts at i, or
        // -1 when none starts there.
        qsizetype Fin = -1;
        if (c == u'\'' || c == u'"' || c == u'[') {
            const QChar Cierre = c == u'[' ? QChar(u']') : c;
            Fin = i + 1;
            while (Fin < Sentencia.size()) {
                if (Sentencia[Fin] == Cierre) {
                    if (Fin + 1 < Sentencia.size() && Sentencia[Fin + 1] == Cierre && Cierre != u']')
                        ++Fin; // a doubled quote stays inside
                    else
                        break;
                }
                ++Fin;
            }
        } else if (c == u'-' && Siguiente == u'-') {
            // Without a line end the comment runs to the end of the text.
            Fin = Sentencia.indexOf(u'\n', i);
            if (Fin < 0)
                Fin = Sentencia.size() - 1;
        } else if (c == u'/' && Siguiente == u'*') {
            Fin = Sentencia.indexOf(QStringLiteral("*/"), i + 2);
            Fin = Fin < 0 ? Sentencia.size() - 1 : Fin + 1;
        }
        if (Fin >= 0) {
            // An unclosed literal leaves Fin one past the end; the limit keeps the blanking inside
            // the text.
            Fin = qMin(Fin, Sentencia.size() - 1);
            // Line ends are kept, so the mask has the same lines as the statement.
            for (qsizetype k = i; k <= Fin; ++k)
                if (Mascara[k] != u'\n')
                    Mascara[k] = u' ';
            i = Fin;
            continue;
        }
        if (c == u'(')
            ++Nivel;
        // The level rises before this test and falls after it, so both parentheses are blanked
        // with their content: "IN (1)" keeps just "IN".
        if (Nivel > 0 && c != u'\n')
            Mascara[i] = u' ';
        if (c == u')' && Nivel > 0)
            --Nivel;
    }
    return Mascara;
}

// Start and end of the outer ORDER BY clause: it runs to the statement's end
// or to the ";" that closes it. Start -1 when there is none.
std::pair<qsizetype, qsizetype> ClausulaOrden(const QString &Sentencia)
{
    const QString Mascara = CodigoExterior(Sentencia);
    static const QRegularExpression Orden(QStringLiteral("\\bORDER\\s+BY\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    // The last match wins, since the clause that orders the whole statement comes after the
    // others.
    qsizetype Inicio = -1;
    for (auto it = Orden.globalMatch(Mascara); it.hasNext();)
        Inicio = it.next().capturedStart();
    if (Inicio < 0)
        return {-1, -1};
    // Searched in the mask, so a ";" inside a literal or a comment does not end the clause.
    const qsizetype PuntoComa = Mascara.indexOf(u';', Inicio);
    qsizetype Fin = PuntoComa < 0 ? Sentencia.size() : PuntoComa;
    // Blanks after the clause stay outside it and survive when it is replaced or removed.
    while (Fin > Inicio && Sentencia[Fin - 1].isSpace())
        --Fin;
    return {Inicio, Fin};
}

QString NombreCampoSQL(const QString &Campo)
{
    // A plain identifier goes as it is. Other names are put in brackets with "]" doubled: "Fecha
    // Alta" becomes "[Fecha Alta]" and "a]b" becomes "[a]]b]".
    static const QRegularExpression Identificador(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return Identificador.match(Campo).hasMatch() ? Campo
                                                 : u'[' + QString(Campo).replace(u']', QStringLiteral("]]")) + u']';
}

bool EsCampoNumerico(const TField &Campo)
{
    // Decides which columns become chart series; types not listed here are left out.
    switch (Campo.DataType()) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
    case TFieldType::ftFMTBcd:
        return true;
    default:
        return false;
    }
}

} // namespace

bool UsuarioAutorizadoConsulta(const QString &UsuariosAutorizados, const QString &CodigoUsuario)
{
    // Blank parts do not count, so the final comma of "U1,U2," adds no code. A list of nothing but
    // commas is empty and lets everyone in. Codes are compared without regard to case.
    QStringList Codigos;
    for (const QString &Codigo : UsuariosAutorizados.split(u','))
        if (!Codigo.trimmed().isEmpty())
            Codigos << Codigo.trimmed();
    return Codigos.isEmpty() || Codigos.contains(CodigoUsuario.trimmed(), Qt::CaseInsensitive);
}

QString QuitarComaFinal(const QString &Texto)
{
    // lastIndexOf() gives -1 for a text of one line, and the 1 added makes that the start of the
    // text.
    const qsizetype InicioLinea = Texto.lastIndexOf(u'\n') + 1;
    const qsizetype Longitud = Texto.size() - InicioLinea;
    // "T0.Codigo, " becomes "T0.Codigo ": the comma goes and the blank after it stays. A comma
    // that is the very last character is not touched.
    if (Longitud >= 2 && Texto[Texto.size() - 2] == u',')
        return QString(Texto).remove(Texto.size() - 2, 1);
    return Texto;
}

QString SentenciaOrdenadaPor(const QString &Sentencia, const QString &Campo)
{
    const QString Orden = QStringLiteral("ORDER BY ") + NombreCampoSQL(Campo);
    const auto [Inicio, Fin] = ClausulaOrden(Sentencia);
    if (Inicio >= 0)
        return Sentencia.left(Inicio) + Orden + Sentencia.mid(Fin);
    // Appended on a line of its own (after a comment that may end the text), before a closing ";".
    const QString Mascara = CodigoExterior(Sentencia);
    // Steps back over blanks, then over a closing ";", then over the blanks before it. "SELECT *
    // FROM A ;" ordered by X gives "SELECT * FROM A", a new line with "ORDER BY X", and then " ;".
    qsizetype Final = Sentencia.size();
    while (Final > 0 && Sentencia[Final - 1].isSpace())
        --Final;
    if (Final > 0 && Mascara[Final - 1] == u';')
        --Final;
    while (Final > 0 && Sentencia[Final - 1].isSpace())
        --Final;
    return Sentencia.left(Final) + u'\n' + Orden + Sentencia.mid(Final);
}

QString SentenciaSinOrdenadoPor(const QString &Sentencia)
{
    auto [Inicio, Fin] = ClausulaOrden(Sentencia);
    if (Inicio < 0)
        return Sentencia;
    // Takes the blanks before the clause too, so repeated ordering and cancelling does not pile up
    // empty lines.
    while (Inicio > 0 && Sentencia[Inicio - 1].isSpace())
        --Inicio;
    return Sentencia.left(Inicio) + Sentencia.mid(Fin);
}

TTextosGrafico TextosGrafico(TDataSet &Datos, int N, bool Tarta, const QString &Titulo,
                             const std::function<bool(const QString &Campo)> &Oculto)
{
    // Colours of the pie series in order; from the fifth series on, "Magenta" is used.
    static const QStringList Colores{QStringLiteral("Rojo"), QStringLiteral("Verde"), QStringLiteral("Azul"),
                                     QStringLiteral("Amarillo")};
    const QString Tipo = Tarta ? QStringLiteral("Tarta") : QStringLiteral("Barras");
    TTextosGrafico Textos;
    Textos.Parametros = QStringLiteral("Titulo=") + Titulo + u';' +
                        (Tarta ? QStringLiteral("Medidas=450x300;") : QStringLiteral("Medidas=400x300;")) +
                        QStringLiteral("PanelControl=SI;StatusBar=SI;Leyenda=SI;");
    if (Datos.FieldCount() == 0)
        return Textos;
    // The first field labels the points whatever its type, and if it is numeric it is a series as
    // well. When it is hidden from the user, the labels stay empty.
    TField *Etiqueta = Datos.Fields(0);
    const bool EtiquetaOculta = Oculto && Oculto(Etiqueta->FieldName());
    int k = 0;
    for (int f = 0; f < Datos.FieldCount(); ++f) {
        TField *Campo = Datos.Fields(f);
        if (!EsCampoNumerico(*Campo) || (Oculto && Oculto(Campo->FieldName())))
            continue;
        QString Valores;
        // Every series reads the result again from its first row, so the caller has to keep and
        // restore its own position.
        Datos.First();
        // Each point is written as position, value and label: the second row with value 15 and
        // label "Norte" gives "2:15:Norte:/".
        for (int j = 1; j <= N && !Datos.Eof(); ++j) {
            Valores += QString::number(j) + u':' + Campo->AsString() + u':' +
                       (EtiquetaOculta ? QString() : Etiqueta->AsString()) + QStringLiteral(":/");
            Datos.Next();
        }
        // Goes on from the row where the loop above stopped, so no row is counted twice.
        double Resto = 0;
        for (; !Datos.Eof(); Datos.Next())
            Resto += Campo->AsFloat();
        // The remainder takes position N + 1, and a sum of zero adds no point. With N = 10 and
        // twelve rows, rows 11 and 12 are added together as point 11.
        if (Resto != 0)
            Valores += QString::number(N + 1) + u':' + FloatToStr(Resto) + QStringLiteral(":Otros:/");
        Textos.Datos += QStringLiteral("Titulo=") + Campo->FieldName() + QStringLiteral(";Tipo=") + Tipo + u';' +
                        (Tarta ? QStringLiteral("Color=") + Colores.value(k, QStringLiteral("Magenta")) +
                                     QStringLiteral(";IncluirEnLeyenda=SI;")
                               : QStringLiteral("Color=;Marcas=SI;IncluirEnLeyenda=SI;")) +
                        QStringLiteral("Valores=") + Valores + QStringLiteral("\r\n");
        // Counts the series written, not the fields, so skipped fields use up no colour.
        ++k;
    }
    Datos.First();
    return Textos;
}

} // namespace qvn
