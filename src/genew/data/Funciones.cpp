/*
 * General text helpers, most of them free of side effects, on which the handling of memos and
 * settings rests. A memo is split into lines, searched or changed as a list of Name=Value entries,
 * and joined again with CR LF, so a written memo has uniform line ends whatever it had before.
 * Sections under a [Name] heading are cut out with TextoEntre, and the word splitter feeds the
 * abbreviations. Unusable input mostly comes back as an empty or unchanged text, not as an error.
 */
#include "Funciones.h"

#include <platform/rtl/Textos.h>

#include <QRegularExpression>
#include <QUuid>

namespace qvn {

namespace {

// Finds the first line whose text before "=" equals the name, ignoring case. Spaces are not
// trimmed, so "Clave =1" does not answer to "Clave", and lines without "=" are passed over.
int IndiceDeNombre(const QString &nombre, const QStringList &lista)
{
    for (int i = 0; i < lista.size(); ++i) {
        const int igual = lista[i].indexOf(QLatin1Char('='));
        if (igual >= 0 && QString::compare(lista[i].left(igual), nombre, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Bounds the passes of the repeated replacement, so a replacement that keeps
// forming new occurrences cannot loop forever.
constexpr int kMaximoPasadas = 100000;

} // namespace

QStringList LineasDeTexto(const QString &texto)
{
    QString t = texto;
    t.replace(CRLF, QStringLiteral("\n"));
    QStringList lineas = t.split(QLatin1Char('\n'));
    // A closing line break would otherwise add an empty line that TextoDeLineas writes back as one
    // more break. Only one is dropped: "a", CR LF, CR LF gives "a" and an empty line. A lone CR
    // does not divide lines.
    if (!lineas.isEmpty() && lineas.last().isEmpty())
        lineas.removeLast();
    return lineas;
}

QString TextoDeLineas(const QStringList &lineas)
{
    QString texto;
    for (const QString &linea : lineas)
        texto += linea + CRLF;
    return texto;
}

QString CaracterNoUsado(const QString &texto)
{
    bool usado[256] = {};
    for (const QChar c : texto)
        if (c.unicode() < 256)
            usado[c.unicode()] = true;
    // Searches downwards from U+00FF, where ordinary text is less likely to have used the code.
    // The result is empty only when all 256 codes occur in the text.
    for (int codigo = 255; codigo >= 0; --codigo)
        if (!usado[codigo])
            return QString(QChar(codigo));
    return {};
}

int ContarSubcadena(const QString &subcadena, const QString &texto)
{
    if (subcadena.isEmpty())
        return 0;
    QString resto = texto;
    int cuenta = 0;
    // Each occurrence is removed and the search starts again from the beginning, so one formed by
    // a removal counts too: "ab" in "aabb" gives 2.
    for (int posicion = resto.indexOf(subcadena); posicion >= 0; posicion = resto.indexOf(subcadena)) {
        resto.remove(posicion, subcadena.size());
        ++cuenta;
    }
    return cuenta;
}

int ContarCaracter(QChar caracter, const QString &texto)
{
    return static_cast<int>(texto.count(caracter));
}

QString ObtenerToken(int indice, const QString &texto, const QString &separador)
{
    const QString sep = separador.isEmpty() ? QStringLiteral("|") : separador;
    // Tokens are numbered from 0, and an index past the end gives an empty text.
    return indice < 0 ? QString() : texto.split(sep).value(indice);
}

QString ObtenerTokenDesdeFinal(int indice, const QString &texto, const QString &separador)
{
    // The number of separators is the index of the last token: in "a|b|c", 0 gives "c" and 1 gives
    // "b". An index too large is held at the first token, "a".
    const int n = ContarSubcadena(separador.isEmpty() ? QStringLiteral("|") : separador, texto);
    return ObtenerToken(n - std::min(n, indice), texto, separador);
}

QString TextoEntre(const QString &texto, const QString &inicio, const QString &fin)
{
    const int desde = texto.indexOf(inicio);
    if (desde < 0)
        return {};
    QString resto = texto.mid(desde + inicio.size());
    const int finPos = fin.isEmpty() ? -1 : resto.indexOf(fin);
    if (finPos >= 0)
        resto.truncate(finPos);
    // Keeps a piece whose end mark is missing from running into the next one: between "<a>" and
    // "</a>", "<a>1<a>2</a>" gives "1". With neither mark found, the rest of the text is returned.
    const int otroInicio = inicio.isEmpty() ? -1 : resto.indexOf(inicio);
    if (otroInicio >= 0)
        resto.truncate(otroInicio);
    return resto;
}

// Changes texto in place and also returns it. It makes a single pass, so occurrences formed by the
// replacement stay, unlike in ReemplazarRepetido.
QString ReemplazarTodo(const QString &buscado, const QString &reemplazo, QString &texto)
{
    if (!buscado.isEmpty())
        texto.replace(buscado, reemplazo);
    return texto;
}

QString ReemplazarRepetido(const QString &buscado, const QString &reemplazo, const QString &texto)
{
    if (buscado.isEmpty())
        return texto;
    QString resultado = texto;
    // A replacement that contains the searched text would bring it back on each pass. The
    // occurrences are therefore first turned into an unused character and that character replaced
    // once: "a" by "aa" in "ba" gives "baa". If no character is free, a single plain pass is made.
    if (reemplazo.contains(buscado)) {
        const QString marca = CaracterNoUsado(buscado + reemplazo + texto);
        if (marca.isEmpty())
            return resultado.replace(buscado, reemplazo);
        resultado = ReemplazarRepetido(buscado, marca, resultado);
        return resultado.replace(marca, reemplazo);
    }
    // Repeats until nothing is left to find: with two spaces replaced by one, four spaces become
    // two and then one.
    for (int pasada = 0; pasada < kMaximoPasadas && resultado.contains(buscado); ++pasada)
        resultado.replace(buscado, reemplazo);
    return resultado;
}

bool EsMinuscula(QChar c)
{
    static const QString acentuadas = QStringLiteral("áéíóúàèìòùâêîôûñçäëïöü");
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || acentuadas.contains(c);
}

bool EsMayuscula(QChar c)
{
    static const QString acentuadas = QStringLiteral("ÁÉÍÓÚÀÈÌÒÙÂÊÎÔÛÑÇÄËÏÖÜ");
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || acentuadas.contains(c);
}

bool EsDigito(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Puts a space where a capital or digit opens a new word; inicio marks where the piece not yet
// copied begins. "FechaAlta" gives "Fecha Alta" and "CodigoIVA" gives "Codigo IVA", since
// neighbours of the same class get no space between them. Without a capital or digit before the
// last character, the text comes back unchanged.
QString SepararPalabras(const QString &identificador)
{
    const QString &s = identificador;
    // Lower-case letters before the first capital or digit are kept as a word of their own.
    int inicio = 0;
    bool hayPalabra = false;
    QString resultado;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        // The last character closes the pending piece. It joins it when it is lower case or of the
        // same class as the piece's first character; otherwise it stands apart, so "Linea2" gives
        // "Linea 2".
        if (i == s.size() - 1) {
            if (!hayPalabra)
                break;
            if (EsMinuscula(c) || (EsMayuscula(s[inicio]) && EsMayuscula(c)) || (EsDigito(s[inicio]) && EsDigito(c)))
                resultado += s.mid(inicio);
            else
                resultado += s.mid(inicio, i - inicio) + QLatin1Char(' ') + c;
        } else if (EsMayuscula(c) || EsDigito(c)) {
            const bool mismaClase = i > 0 && (EsMayuscula(c) ? EsMayuscula(s[i - 1]) : EsDigito(s[i - 1]));
            if (i > inicio) {
                resultado += s.mid(inicio, i - inicio);
                if (!mismaClase)
                    resultado += QLatin1Char(' ');
            }
            inicio = i;
            hayPalabra = true;
        }
    }
    if (!hayPalabra)
        return identificador;
    // A text that already had spaces gets a second one before each word, which is merged here.
    return resultado.replace(QStringLiteral("  "), QStringLiteral(" "));
}

QString GetAcronimoParametroCfg(const QString &Parametro)
{
    QString texto = Parametro;
    texto.remove(QLatin1Char(' '));
    // "Codigo Cliente" becomes "CodigoCliente", then "C.Cliente", and ends as "CCliente".
    return AbreviarTexto(texto, 1).remove(QLatin1Char('.'));
}

QString AbreviarTexto(const QString &texto, int letras)
{
    const int n = std::max(1, letras);
    const QStringList palabras = SepararPalabras(texto).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // A single word, or a text that starts with a digit, is not shortened.
    if (palabras.size() <= 1 || (!texto.isEmpty() && EsDigito(texto[0])))
        return texto;
    QString resultado;
    // The last word stays whole and the earlier ones keep their first n letters:
    // "FechaAltaCliente" with 2 gives "Fe.Al.Cliente". Earlier words that do not start with a
    // capital are left out.
    for (int i = 0; i + 1 < palabras.size(); ++i)
        if (EsMayuscula(palabras[i][0]))
            resultado += palabras[i].left(n) + QLatin1Char('.');
    return resultado + palabras.last();
}

QVariant MemoAVariant(const QString &memo)
{
    QString texto = memo;
    if (texto.contains(QLatin1String("(Memo)")))
        texto.remove(0, 6);
    if (texto.isEmpty())
        return {};
    // The end mark must stand as an element of its own, so a separator is added unless the closing
    // line break will become one. "a", CR LF, "b" turns into "a|b|finmemo|" and yields a and b. A
    // "|" inside a line divides it as well.
    if (!texto.endsWith(CRLF))
        texto += QLatin1Char('|');
    texto += QStringLiteral("finmemo|");
    texto.remove(QLatin1Char('\r'));
    texto.replace(QLatin1Char('\n'), QLatin1Char('|'));
    QVariantList elementos;
    for (const QString &parte : texto.split(QLatin1Char('|'))) {
        if (parte == QLatin1String("finmemo"))
            break;
        elementos.append(parte);
    }
    return elementos;
}

QString Espacios(int cantidad)
{
    return QString(std::max(0, cantidad), QLatin1Char(' '));
}

QString QuitarSaltoFinal(const QString &texto)
{
    return texto.endsWith(CRLF) ? texto.chopped(2) : texto;
}

QString QuitarSufijo(const QString &texto, const QString &sufijo)
{
    // An empty suffix means one character of any kind: "abc" gives "ab".
    if (sufijo.isEmpty())
        return texto.isEmpty() ? texto : texto.chopped(1);
    return texto.endsWith(sufijo) ? texto.chopped(sufijo.size()) : texto;
}

QString Entrecomillar(const QString &texto)
{
    QString doblado = texto;
    // Doubling the inner quotes is how SQL writes them inside a literal: d'or becomes 'd''or'.
    doblado.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + doblado + QLatin1Char('\'');
}

QString ListaEntrecomillada(const QString &texto)
{
    QStringList valores;
    if (texto.trimmed() != QLatin1String("\"\""))
        for (const QString &valor : texto.split(QLatin1Char(',')))
            if (!valor.trimmed().isEmpty())
                valores << Entrecomillar(valor.trimmed());
    // The result always holds at least one literal, so a list placed between SQL parentheses is
    // not left empty. "a, b,,c" gives 'a','b','c', while blank input or a pair of double quotes
    // gives ''.
    return valores.isEmpty() ? QStringLiteral("''") : valores.join(QLatin1Char(','));
}

QString TextoEntreParentesis(const QString &texto)
{
    QStringList partes;
    for (int abre = texto.indexOf(QLatin1Char('(')); abre >= 0; abre = texto.indexOf(QLatin1Char('('), abre + 1)) {
        // Takes the first ")" after the "(", without following nesting: "f(a) g(b)" gives "a,b"
        // and "(a(b)c)" gives "a(b". An unclosed "(" ends the search.
        const int cierra = texto.indexOf(QLatin1Char(')'), abre + 1);
        if (cierra < 0)
            break;
        partes << texto.mid(abre + 1, cierra - abre - 1);
        abre = cierra;
    }
    return partes.join(QLatin1Char(','));
}

bool EsTextoVacio(const QString &texto)
{
    QString t = texto;
    t.remove(CRLF).remove(QLatin1Char('\t')).remove(QLatin1Char(' '));
    return t.isEmpty();
}

QString NuevoGUID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString QuitarDuplicados(const QString &texto, const QString &separador)
{
    if (separador.isEmpty())
        return texto;
    QStringList elementos = texto.split(separador);
    // The empty element after a closing separator is set aside so that it is not taken for a
    // value, and the separator is put back: "A,b,a," gives "A,b,". The first spelling of each
    // element is the one kept.
    const bool separadorFinal = texto.endsWith(separador);
    if (separadorFinal)
        elementos.removeLast();
    QStringList vistos;
    for (const QString &elemento : elementos)
        if (!vistos.contains(elemento, Qt::CaseInsensitive))
            vistos.append(elemento);
    return vistos.join(separador) + (separadorFinal ? separador : QString());
}

QString OrdenarLineas(const QString &texto)
{
    QStringList lineas = LineasDeTexto(texto);
    // Lines that differ only in case keep their relative order. The comparison goes by character
    // code, not by language, so "Á" comes after "Z".
    std::stable_sort(lineas.begin(), lineas.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return TextoDeLineas(lineas);
}

QString ValorLista(const QString &nombre, const QStringList &lista)
{
    const int i = IndiceDeNombre(nombre, lista);
    // Cuts at the first "=", so a value may contain others: "a=b=c" gives "b=c". A missing name
    // and an empty value both read as "".
    return i < 0 ? QString() : lista[i].mid(lista[i].indexOf(QLatin1Char('=')) + 1);
}

void AsignarValorLista(const QString &nombre, const QString &valor, QStringList &lista)
{
    const int i = IndiceDeNombre(nombre, lista);
    // An empty value means removal. Only the first line with the name is affected, so a later
    // duplicate becomes the one that is read. A replaced line takes the caller's spelling of the
    // name.
    if (valor.isEmpty()) {
        if (i >= 0)
            lista.removeAt(i);
    } else if (i >= 0) {
        lista[i] = nombre + QLatin1Char('=') + valor;
    } else {
        lista.append(nombre + QLatin1Char('=') + valor);
    }
}

QString ValorParametro(const QString &nombre, const QString &texto)
{
    return ValorLista(nombre, LineasDeTexto(texto));
}

QString ValorParametroDef(const QString &nombre, const QString &texto, const QString &defecto)
{
    const QString valor = ValorParametro(nombre, texto);
    // A name present with an empty value gets the default too.
    return valor.isEmpty() ? defecto : valor;
}

void AsignarValorParametro(const QString &nombre, const QString &valor, QString &texto)
{
    // The whole text is rebuilt, with each line ended by CR LF. A line break inside valor would
    // make a further line, and reading the name back would return only the first part.
    QStringList lineas = LineasDeTexto(texto);
    AsignarValorLista(nombre, valor, lineas);
    texto = TextoDeLineas(lineas);
}

QString SeccionTexto(const QString &seccion, const QString &texto)
{
    QString nombre = seccion;
    nombre.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    if (nombre.isEmpty())
        return texto;
    // The body runs to the next "[" wherever it stands, so a section's content must not contain
    // one. The name is matched case-sensitively, and with or without brackets in seccion.
    QString cuerpo = TextoEntre(texto, QLatin1Char('[') + nombre + QLatin1Char(']'), QStringLiteral("["));
    if (cuerpo.startsWith(CRLF))
        cuerpo.remove(0, 2);
    else if (cuerpo.startsWith(QLatin1Char('\n')))
        cuerpo.remove(0, 1);
    return cuerpo;
}

QString ReemplazarSeccionTexto(const QString &seccion, const QString &texto, const QString &contenido)
{
    QString resultado = texto;
    if (!seccion.isEmpty()) {
        QString nombre = seccion;
        if (nombre.startsWith(QLatin1Char('[')))
            nombre.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
        // The heading counts only when a line break follows it directly. The old section is taken
        // out and the new one added at the end, so replacing A in a text with A and B leaves B
        // first.
        const QString cabecera = QLatin1Char('[') + nombre + QLatin1Char(']') + CRLF;
        const QString cuerpoAnterior = TextoEntre(resultado, cabecera, QStringLiteral("["));
        if (resultado.contains(cabecera))
            resultado.remove(cabecera + cuerpoAnterior);
        resultado += CRLF + cabecera + contenido;
    }
    // Removing and appending can pile up line breaks; runs of them shrink to one blank line, and
    // those at the start are cut. An empty seccion does just this tidying.
    resultado = ReemplazarRepetido(CRLF + CRLF + CRLF, CRLF + CRLF, resultado);
    int inicio = 0;
    while (inicio < resultado.size() &&
           (resultado[inicio] == QLatin1Char('\r') || resultado[inicio] == QLatin1Char('\n')))
        ++inicio;
    return resultado.mid(inicio);
}

QString GetSeccionesTexto(const QString &texto)
{
    // The match runs to the last "]" of a line, so a line gives at most one entry.
    static const QRegularExpression seccion(QStringLiteral("\\[[^\\r\\n]*\\]"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString resultado;
    for (auto it = seccion.globalMatch(texto); it.hasNext();)
        resultado += it.next().captured() + CRLF;
    return resultado.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
}

// Tells whether texto already was a valid identifier, leaving the corrected form in resultado. The
// two must be different variables, or the final comparison would be of a text with itself.
// "2Línea" gives "_L_nea" and false: a leading digit is replaced, not prefixed.
bool NormalizarIdentificador(const QString &texto, QString &resultado)
{
    resultado = texto;
    if (texto.isEmpty())
        return false;
    if (EsDigito(resultado[0]))
        resultado[0] = QLatin1Char('_');
    resultado.truncate(25);
    for (QChar &c : resultado) {
        const bool valido = c == QLatin1Char('_') || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                            (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || EsDigito(c);
        if (!valido)
            c = QLatin1Char('_');
    }
    return resultado == texto;
}

bool EsErrorTablaInexistente(const QString &textoError)
{
    // Upper case makes the test independent of how the message is written. The Spanish phrase is
    // checked in two halves because the object's name stands between them.
    const QString t = textoError.toUpper();
    return t.contains(QLatin1String("TABLE DOES NOT EXIST")) ||
           (t.contains(QStringLiteral("EL NOMBRE DE OBJETO")) && t.contains(QStringLiteral("NO ES VÁLIDO"))) ||
           t.contains(QLatin1String("TABLE UNKNOWN"));
}

} // namespace qvn
