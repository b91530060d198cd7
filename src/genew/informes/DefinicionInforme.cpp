/*
 * Turns a custom report's definition into its stored text and back. Writers and readers come in
 * pairs that must change together: the list functions, the Instrucciones functions built on them,
 * and the layout option functions. Reading is lenient: a malformed option number falls back to a
 * default, and a wrong count of widths gives no widths at all. The export side writes text in
 * Windows-1252 and decodes an exported report into its three fields.
 */
#include <genew/informes/DefinicionInforme.h>

#include <genew/data/Funciones.h>
#include <platform/os/TextEncoding.h>
#include <platform/rtl/Textos.h>

#include <QFile>

namespace qvn {

namespace {

const QString Coma = QStringLiteral(",");
const QString ComaEscapada = QStringLiteral("[coma]");
const QString PuntoMedio = QStringLiteral("·");

int NumeroOpcion(const QString &Texto, int PorDefecto)
{
    bool ok = false;
    const int Valor = Texto.trimmed().toInt(&ok);
    return ok ? Valor : PorDefecto;
}

} // namespace

// The comma ends each item instead of separating two: {"a,b", "c"} with escaping becomes
// "a[coma]b,c,", and an empty list becomes an empty text.
QString TextoListaInforme(const QStringList &Elementos, bool EscaparComas)
{
    QString Texto;
    for (QString Elemento : Elementos) {
        if (EscaparComas)
            Elemento.replace(Coma, ComaEscapada);
        Texto += Elemento + Coma;
    }
    return Texto;
}

QStringList ListaInformeDeTexto(const QString &Valor, bool EscaparComas)
{
    if (Valor.isEmpty())
        return {};
    // Splitting "a[coma]b,c," leaves an empty last part behind the closing comma, and only that
    // one is dropped; empty items elsewhere stay. A value without the closing comma keeps its last
    // item.
    QStringList Elementos = Valor.split(Coma);
    if (Elementos.last().isEmpty())
        Elementos.removeLast();
    if (EscaparComas)
        for (QString &Elemento : Elementos)
            Elemento.replace(ComaEscapada, Coma);
    return Elementos;
}

// The escaping flag of each list must equal the one DefinicionDeInstrucciones passes for the same
// key; otherwise commas inside items would split them, or "[coma]" would stay in the text.
QString TextoInstrucciones(const TDefinicionInforme &D)
{
    const QStringList Lineas{
        QStringLiteral("ListaTablas=") + TextoListaInforme(D.Tablas, false),
        QStringLiteral("ListaColumnas=") + TextoListaInforme(D.Columnas, true),
        QStringLiteral("ListaRestricciones=") + TextoListaInforme(D.Restricciones, true),
        QStringLiteral("ListaOrdenacion=") + TextoListaInforme(D.Ordenacion, false),
        QStringLiteral("ListaVinculos=") + TextoListaInforme(D.Vinculos, false),
        QStringLiteral("ListaGrupos=") + TextoListaInforme(D.Grupos, false),
        QStringLiteral("ListaSumatorios=") + TextoListaInforme(D.Sumatorios, false),
        QStringLiteral("FormatoColumnas=") + D.FormatoColumnas,
        QStringLiteral("Opciones=") + D.Opciones,
        QStringLiteral("UsuariosAutorizados=") + D.UsuariosAutorizados,
        QStringLiteral("AplicacionesContenedoras=") + D.AplicacionesContenedoras,
    };
    return Lineas.join(CRLF);
}

TDefinicionInforme DefinicionDeInstrucciones(const QString &Instrucciones)
{
    const auto Lista = [&](const char *Clave, bool EscaparComas) {
        return ListaInformeDeTexto(ValorParametro(QLatin1String(Clave), Instrucciones), EscaparComas);
    };
    TDefinicionInforme D;
    D.Tablas = Lista("ListaTablas", false);
    D.Columnas = Lista("ListaColumnas", true);
    D.Restricciones = Lista("ListaRestricciones", true);
    D.Ordenacion = Lista("ListaOrdenacion", false);
    D.Vinculos = Lista("ListaVinculos", false);
    D.Grupos = Lista("ListaGrupos", false);
    D.Sumatorios = Lista("ListaSumatorios", false);
    D.FormatoColumnas = ValorParametro(QStringLiteral("FormatoColumnas"), Instrucciones);
    D.Opciones = ValorParametro(QStringLiteral("Opciones"), Instrucciones);
    D.UsuariosAutorizados = ValorParametro(QStringLiteral("UsuariosAutorizados"), Instrucciones);
    D.AplicacionesContenedoras = ValorParametro(QStringLiteral("AplicacionesContenedoras"), Instrucciones);
    return D;
}

QStringList EntradasFormatoColumnas(const QString &FormatoColumnas, int NumeroColumnas)
{
    // "30|-1|70|" fits three columns: the closing bar leaves an empty part that is dropped before
    // counting. For two or four columns the whole list is refused, since entries belong to columns
    // by position alone.
    QStringList Entradas = FormatoColumnas.split(QLatin1Char('|'));
    if (!Entradas.isEmpty() && Entradas.last().isEmpty())
        Entradas.removeLast();
    if (FormatoColumnas.isEmpty() || Entradas.size() != NumeroColumnas)
        return {};
    return Entradas;
}

TOpcionesInforme OpcionesInformeDeTexto(const QString &Opciones)
{
    TOpcionesInforme O;
    // Each flag is found by its name anywhere in the text. "FormatoFicha(2,5),SepararPorPaginas,"
    // gives 2 columns, 5 memo lines and page separation; numbers that cannot be read become 1 and
    // 3.
    O.FormatoFicha = Opciones.contains(QLatin1String("FormatoFicha"));
    O.OrientacionApaisada = Opciones.contains(QLatin1String("OrientacionApaisada"));
    O.SepararPorPaginas = Opciones.contains(QLatin1String("SepararPorPaginas"));
    if (O.FormatoFicha) {
        const QString Numeros = TextoEntreParentesis(Opciones);
        O.NumeroColumnasFicha = NumeroOpcion(Numeros.section(Coma, 0, 0), 1);
        O.NumeroLineasMemoFicha = NumeroOpcion(Numeros.section(Coma, 1, 1), 3);
    }
    return O;
}

QString TextoOpcionesInforme(const TOpcionesInforme &O)
{
    // "FormatoColumnar" is written but not looked for on reading, where the columnar layout is
    // simply the absence of "FormatoFicha".
    QString Texto = O.FormatoFicha
                        ? QStringLiteral("FormatoFicha(%1,%2),").arg(O.NumeroColumnasFicha).arg(O.NumeroLineasMemoFicha)
                        : QStringLiteral("FormatoColumnar,");
    if (O.OrientacionApaisada)
        Texto += QStringLiteral("OrientacionApaisada,");
    if (O.SepararPorPaginas)
        Texto += QStringLiteral("SepararPorPaginas,");
    return Texto;
}

bool EscribirArchivoWindows1252(const QString &Archivo, const QString &Texto, QString &Error)
{
    QByteArray Bytes;
    QString Ausente;
    // Encoding comes before opening because Truncate empties an existing file: a text that cannot
    // be encoded leaves that file untouched.
    if (!TryEncodeWindows1252(Texto, Bytes, Ausente)) {
        Error = QStringLiteral("el carácter \"%1\" no existe en la página de códigos Windows-1252").arg(Ausente);
        return false;
    }
    QFile F(Archivo);
    if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate) || F.write(Bytes) != Bytes.size()) {
        Error = F.errorString();
        return false;
    }
    return true;
}

TRegistroInforme RegistroInformeDeExportacion(const QByteArray &Contenido)
{
    const QString Texto = DecodeWindows1252(Contenido);
    const auto Valor = [&](const char *Clave) {
        // The line breaks are restored after the value is cut out. Done on the whole text, they
        // would break the value of Instrucciones into separate Key=Value lines.
        return ValorParametro(QLatin1String(Clave), Texto).replace(PuntoMedio, CRLF);
    };
    return {Valor("Descripcion"), Valor("Filtro"), Valor("Instrucciones")};
}

} // namespace qvn
