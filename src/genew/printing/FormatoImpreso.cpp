/*
 * Turns the text of a print format into lists of instruction lines by section, and single lines
 * into a key with fields. Cargar must run first: it keeps the text, picks the substitute for "|",
 * fills the section lists and adds the watermark. Lines from those lists can then go through
 * DividirInstruccion with that substitute, and their fields are read with Real or Entero.
 * ValorTexto works on raw text and needs no loaded format, and TamanoDeFormato stands apart,
 * turning a size name into millimetres.
 */
#include <genew/printing/FormatoImpreso.h>

#include <platform/rtl/Conversions.h>

namespace qvn {

// Parses a field once and keeps the result in the block that copies of the same line share. The
// text that was read is kept beside the number, so a copy that changed its own field is parsed
// again instead of getting the old value.
double TInstruccion::Real(int N, double Defecto) const
{
    if (N < 0 || N >= Campos.size())
        return Defecto;
    TReales &R = *FReales;
    const QChar Separador = FormatSettings().DecimalSeparator;
    // A number read with another decimal separator, or for another field count, no longer holds,
    // so the whole cache is rebuilt.
    if (R.Separador != Separador || R.Textos.size() != Campos.size()) {
        R.Separador = Separador;
        R.Textos = QStringList(Campos.size(), QString());
        R.Valores = QList<std::optional<double>>(Campos.size());
    }
    if (R.Textos[N].isNull() || R.Textos[N] != Campos[N]) {
        double Valor = 0;
        // An unreadable field is stored as no value rather than as Defecto, since each call may
        // pass a different default.
        R.Valores[N] = TryStrToFloat(Campos[N].trimmed(), Valor) ? std::optional<double>(Valor) : std::nullopt;
        // A null text means "not read yet", so a null field is stored as an empty, non-null one.
        R.Textos[N] = Campos[N].isNull() ? QStringLiteral("") : Campos[N];
    }
    return R.Valores[N].value_or(Defecto);
}

int TInstruccion::Entero(int N, int Defecto) const
{
    return StrToIntDef(Campo(N).trimmed(), Defecto);
}

QChar DelimitadorStdAlt(const QString &Texto)
{
    // A text without character 255 gets 255; one that uses 255 but not 254 gets 254.
    for (int Codigo = 255; Codigo > 0; --Codigo)
        if (!Texto.contains(QChar(Codigo)))
            return QChar(Codigo);
    return QChar(0);
}

TInstruccion DividirInstruccion(const QString &Linea, QChar Delimitador)
{
    QString L = Linea;
    // The order matters: "|" must be replaced before ";" turns into "|", or real separators and
    // written bars would mix. With "ÿ" as substitute, "Text=a|b;5" gives the fields "aÿb" and "5".
    L.replace(QLatin1Char('|'), Delimitador);
    L.replace(QLatin1Char(';'), QLatin1Char('|'));
    TInstruccion I;
    const qsizetype Igual = L.indexOf(QLatin1Char('='));
    // A line without "=", such as a section header, is all key and has no fields.
    if (Igual < 0) {
        I.Clave = L;
        return I;
    }
    I.Clave = L.left(Igual);
    const qsizetype Segundo = L.indexOf(QLatin1Char('='), Igual + 1);
    // "Text=a=b;c" gives the value "a"; the rest from the second "=" is dropped.
    I.Valor = Segundo < 0 ? L.mid(Igual + 1) : L.mid(Igual + 1, Segundo - Igual - 1);
    I.Campos = I.Valor.split(QLatin1Char('|'));
    return I;
}

// Only Clave and Campos are written back, so a change made to Valor alone has no effect.
QString UnirInstruccion(const TInstruccion &Instruccion)
{
    // A "|" of a field stays as the substitute character, which the same format splits back unchanged.
    return Instruccion.Clave + QLatin1Char('=') + Instruccion.Campos.mid(0, 16).join(QLatin1Char(';'));
}

namespace {

QString ClaveDeLinea(const QString &Linea)
{
    const qsizetype Igual = Linea.indexOf(QLatin1Char('='));
    return Igual < 0 ? Linea : Linea.left(Igual);
}

} // namespace

void TFormatoImpreso::Cargar(const QString &TextoFormato, const QString &MarcaAgua, int PaginaWidth)
{
    Texto = TextoFormato;
    Delimitador = DelimitadorStdAlt(Texto);
    InstrucSis.clear();
    InstrucCab.clear();
    InstrucLin.clear();
    InstrucPieSumaYSigue.clear();
    InstrucPie.clear();
    InstrucPiePag.clear();
    CamposSuma.clear();

    QStringList *Seccion = nullptr;
    const QStringList Lineas = QString(Texto).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split('\n');
    for (const QString &Linea : Lineas) {
        const QString Clave = ClaveDeLinea(Linea);
        if (Clave == QLatin1String("[SISTEMA]"))
            Seccion = &InstrucSis;
        else if (Clave == QLatin1String("[CABECERA]"))
            Seccion = &InstrucCab;
        else if (Clave == QLatin1String("[LINEAS]"))
            Seccion = &InstrucLin;
        else if (Clave == QLatin1String("[PIESUMAYSIGUE]"))
            Seccion = &InstrucPieSumaYSigue;
        else if (Clave == QLatin1String("[PIE]"))
            Seccion = &InstrucPie;
        else if (Clave == QLatin1String("[PIEPAGINA]"))
            Seccion = &InstrucPiePag;
        // The section is switched before the append, which puts the header line in its own list. A
        // header that appears twice continues the same list.
        if (Seccion)
            Seccion->append(Linea);
        // The raw line is split here, so "Suma=a;b;c;Importe" adds "Importe". A shorter line adds
        // an empty name, which keeps the positions in step with the footer lines.
        if ((Seccion == &InstrucPieSumaYSigue || Seccion == &InstrucPie || Seccion == &InstrucPiePag) &&
            Linea.startsWith(QLatin1String("Suma")) && CamposSuma.size() < MaxSumas)
            CamposSuma.append(Linea.split(QLatin1Char(';')).value(3));
    }

    if (MarcaAgua.isEmpty() || MarcaAgua == QLatin1String("Ninguna"))
        return;
    const int Inicio = StrToIntDef(ValorNombre(InstrucSis, QStringLiteral("InicioLineas")), 0);
    const int Fin = StrToIntDef(ValorNombre(InstrucSis, QStringLiteral("FinLineas")), 0);
    // With lines from 100 to 240 the watermark goes at 170, or at 150 under a TicketBAI directive,
    // which leaves 40 out of the height.
    const int Y = Directiva().contains(QLatin1String("TicketBAI")) ? Inicio + (Fin - Inicio - 40) / 2
                                                                   : Inicio + (Fin - Inicio) / 2;
    // What follows the watermark prints in the header's font, or in the page's
    // own when the header sets none.
    QString FuenteAnterior = QStringLiteral("Font=Arial;10;Negro;");
    // There is no early exit, so the last "Font=" line of the header wins.
    for (const QString &Linea : std::as_const(InstrucCab))
        if (Linea.startsWith(QLatin1String("Font=")))
            FuenteAnterior = Linea;
    const QStringList Nuevas{QStringLiteral("Font=Arial;40;Plateado;Negrita"),
                             QStringLiteral("Text=0;%1;%2;%3;C").arg(Y).arg(PaginaWidth).arg(MarcaAgua),
                             FuenteAnterior};
    const qsizetype Cuerpo = InstrucCab.indexOf(QStringLiteral("//Formato del Cuerpo"));
    if (Cuerpo < 0) {
        // Keeps the rule that a list starts with its header line.
        if (InstrucCab.isEmpty())
            InstrucCab << QStringLiteral("[CABECERA]");
        InstrucCab << Nuevas;
    } else {
        for (qsizetype I = 0; I < Nuevas.size(); ++I)
            InstrucCab.insert(Cuerpo + I, Nuevas[I]);
    }
}

bool TFormatoImpreso::TieneInstrucciones() const
{
    return !InstrucCab.isEmpty() || !InstrucLin.isEmpty() || !InstrucPieSumaYSigue.isEmpty() || !InstrucPie.isEmpty() ||
           !InstrucPiePag.isEmpty();
}

QString TFormatoImpreso::ValorNombre(const QStringList &Lineas, const QString &Nombre)
{
    // The "=" belongs to the match, so "Fin" does not find "FinLineas=". The value runs to the end
    // of the line, including later "=" signs.
    for (const QString &Linea : Lineas)
        if (Linea.startsWith(Nombre + QLatin1Char('=')))
            return Linea.mid(Nombre.size() + 1);
    return {};
}

QString TFormatoImpreso::ValorTexto(const QString &Texto, const QString &Nombre)
{
    return ValorNombre(QString(Texto).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split('\n'), Nombre);
}

QString TFormatoImpreso::DocumentosAdjuntos() const
{
    return ValorTexto(Texto, QStringLiteral("DocumentosAdjuntos"));
}

QSizeF TamanoDeFormato(const QString &Formato)
{
    if (Formato == QLatin1String("A4"))
        return {210, 297};
    if (Formato == QLatin1String("A4-Apaisado"))
        return {297, 210};
    if (Formato == QLatin1String("A5"))
        return {149, 210};
    if (Formato == QLatin1String("A5-Apaisado"))
        return {210, 149};
    // A name that is neither listed nor of the form "AxB" falls back to upright A4.
    if (!Formato.contains(QLatin1Char('x')))
        return {210, 297};
    const bool Apaisado = Formato.contains(QLatin1String("Apaisado"));
    const QStringList Partes = Formato.split(QLatin1Char('x'));
    // "100x50-Apaisado": the second number ends where the text ends or at the first non-digit.
    QString Segundo = Partes.value(1);
    qsizetype Fin = 0;
    // "100x50-Apaisado" splits into "100" and "50-Apaisado", and the scan stops at the hyphen,
    // leaving "50".
    while (Fin < Segundo.size() && (Segundo[Fin].isDigit() || Segundo[Fin] == FormatSettings().DecimalSeparator))
        ++Fin;
    Segundo.truncate(Fin);
    double Ancho = 0;
    double Alto = 0;
    // Unreadable or non-positive sizes fall back to A4 in the requested orientation.
    if (!TryStrToFloat(Partes.value(0).trimmed(), Ancho) || !TryStrToFloat(Segundo, Alto) || Ancho <= 0 || Alto <= 0)
        return Apaisado ? QSizeF(297, 210) : QSizeF(210, 297);
    // Landscape swaps the two numbers: "100x50-Apaisado" is 50 wide and 100 high.
    return Apaisado ? QSizeF(Alto, Ancho) : QSizeF(Ancho, Alto);
}

} // namespace qvn
