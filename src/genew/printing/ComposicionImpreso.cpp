/*
 * Turns a format written as one-line instructions into printed or on-screen pages.
 * CargarInstrucciones runs the system section to fix margins, label grid and line heights;
 * ProcesarImpreso then walks the header rows and has ComponerDocumento run the header, line and
 * footer sections for each copy of a document. Elements are drawn on the canvas held in FLienzo,
 * at places worked out by PosicionX and PosicionY from shared state: the section flags,
 * NumeroLinea and the label counter. That state must therefore be set before an instruction runs.
 * Long memos add rows to the document while its lines are being printed, so line counts can grow
 * during the run.
 */
#include <genew/printing/ComposicionImpreso.h>

#include <genew/data/Funciones.h>
#include <genew/data/FuncionesTipos.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/printing/PrintBarcode.h>

#include <platform/os/Paths.h>
#include <platform/report/Codigos2D.h>
#include <platform/rtl/Conversions.h>
#include <platform/rtl/Formatting.h>

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace qvn {

// Tables -------------------------------------------------------------------------

int TTablaImpreso::Columna(const QString &Nombre) const
{
    // Names are compared without regard to case and the first match wins, so a duplicated column
    // name hides the later one.
    for (int I = 0; I < Columnas.size(); ++I)
        if (Columnas[I].Nombre.compare(Nombre, Qt::CaseInsensitive) == 0)
            return I;
    // Callers must test for -1 before indexing, because the result is used directly as a position
    // in a row.
    return -1;
}

void TTablaImpreso::AgregarColumna(const QString &Nombre, TFieldType Tipo)
{
    // Rows already present get a null cell too, so a row stays as long as Columnas. Readers index
    // a row by column number without checking its length.
    Columnas.append({Nombre, Tipo});
    for (QVariantList &Fila : Filas)
        Fila.append(QVariant());
}

void TTablaImpreso::AgregarFila(const QVariantHash &Valores)
{
    // The row is built in column order. Keys are looked up with their exact case, unlike Columna;
    // a column without a value gets an invalid variant, and values for unknown columns are
    // dropped.
    QVariantList Fila;
    for (const TColumnaImpreso &C : std::as_const(Columnas))
        Fila.append(Valores.value(C.Nombre));
    Filas.append(Fila);
}

// Helpers ------------------------------------------------------------------------

namespace {

// Written by ImprimirMemo at the end of the last wrapped line. ImprimirTexto cuts the text there
// and, if the line was to be justified, drops the justification so a short last line is not
// stretched.
const QString kUltimaLinea = QStringLiteral("<ULTIMALINEA>");
// Bounds that keep a mistyped format from filling memory or paper.
constexpr int kMaxBlancos = 10000;
// Text-mode rows past this are skipped instead of being reached with line feeds.
constexpr int kMaxLineasTexto = 100000;
// Applied to label columns and rows separately; their product is at most 1,000,000, which fits an
// int.
constexpr int kMaxCeldas = 1000;

bool EsMemo(TFieldType Tipo)
{
    return Tipo == TFieldType::ftMemo || Tipo == TFieldType::ftWideMemo || Tipo == TFieldType::ftFmtMemo;
}

bool EsReal(TFieldType Tipo)
{
    return Tipo == TFieldType::ftFloat || Tipo == TFieldType::ftCurrency || Tipo == TFieldType::ftBCD ||
           Tipo == TFieldType::ftFMTBcd;
}

bool EsEntero(TFieldType Tipo)
{
    return Tipo == TFieldType::ftSmallint || Tipo == TFieldType::ftInteger || Tipo == TFieldType::ftWord ||
           Tipo == TFieldType::ftLargeint || Tipo == TFieldType::ftAutoInc;
}

// Pure times are left out because both text functions deal with ftTime before they ask this.
bool EsFecha(TFieldType Tipo)
{
    return Tipo == TFieldType::ftDate || Tipo == TFieldType::ftDateTime || Tipo == TFieldType::ftTimeStamp;
}

bool EsBinario(TFieldType Tipo)
{
    return Tipo == TFieldType::ftBlob || Tipo == TFieldType::ftGraphic || Tipo == TFieldType::ftBytes ||
           Tipo == TFieldType::ftVarBytes || Tipo == TFieldType::ftTypedBinary;
}

// Reads a date from whatever the data source delivered, trying the exact types first and text
// last. An unreadable value ends as a default TDateTime, not as an error.
TDateTime AFechaHora(const QVariant &Valor)
{
    if (Valor.canConvert<TDateTime>() && Valor.metaType() == QMetaType::fromType<TDateTime>())
        return Valor.value<TDateTime>();
    switch (Valor.typeId()) {
    case QMetaType::QDateTime:
        return TDateTime::FromQDateTime(Valor.toDateTime());
    case QMetaType::QDate:
        return TDateTime::FromQDate(Valor.toDate());
    case QMetaType::QTime:
        return TDateTime::FromQTime(Valor.toTime());
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
        // A plain number is taken as the numeric form of a TDateTime, not as text to be parsed.
        return TDateTime(Valor.toDouble());
    default:
        break;
    }
    const QString Texto = Valor.toString().trimmed();
    if (Texto.isEmpty())
        return {};
    // ISO forms are tried before TryStrToDateTime, so a text such as 2024-03-05 does not depend on
    // the user's date format.
    const QDateTime Iso = QDateTime::fromString(Texto, Qt::ISODateWithMs);
    if (Iso.isValid())
        return TDateTime::FromQDateTime(Iso);
    const QDate Dia = QDate::fromString(Texto, Qt::ISODate);
    if (Dia.isValid())
        return TDateTime::FromQDate(Dia);
    TDateTime Leida;
    return TryStrToDateTime(Texto, Leida) ? Leida : TDateTime();
}

// A number of a value: numbers as they are, texts with the user's decimal separator.
// A date or date-time as the system writes it; empty for an empty date.
QString TextoFecha(TFieldType Tipo, const QVariant &Valor)
{
    const TDateTime Fecha = AFechaHora(Valor);
    if (Fecha.IsEmpty())
        return {};
    // Just ftDate drops the time of day; the other date types keep it even when the column is
    // meant to hold whole days.
    return Tipo == TFieldType::ftDate ? DateToStr(Fecha) : DateTimeToStr(Fecha);
}

// The return value must be checked: a null leaves Numero as it was, while an unreadable text may
// overwrite it, since the last conversion stores 0 when it fails.
bool ANumero(const QVariant &Valor, double &Numero)
{
    if (Valor.isNull() || !Valor.isValid())
        return false;
    switch (Valor.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        Numero = Valor.toDouble();
        return true;
    default:
        break;
    }
    const QString Texto = Valor.toString().trimmed();
    // The user's format goes first, so a text that both conversions accept takes this reading.
    if (TryStrToFloat(Texto, Numero))
        return true;
    bool Ok = false;
    Numero = Texto.toDouble(&Ok); // a JSON or SQL text with "."
    return Ok;
}

QString MascaraReal(const QString &F1, const QString &F2, const QString &F3, const QString &Defecto)
{
    // The parts are the positive, negative and zero sections of a FormatFloat mask. F3 without F2
    // is ignored, because it would otherwise slide into the negative section: "0.00", "" and "-"
    // give just "0.00".
    if (F1.isEmpty())
        return Defecto;
    QString Mascara = F1;
    if (!F2.isEmpty()) {
        Mascara += QLatin1Char(';') + F2;
        if (!F3.isEmpty())
            Mascara += QLatin1Char(';') + F3;
    }
    return Mascara;
}

// The text-mode printer's bytes: accented vowels and eñes folded, anything
// else beyond ASCII a blank.
QByteArray PlegarTexto(const QString &Texto)
{
    // The two tables are parallel: a letter's position in Con picks its replacement in Sin, so
    // both must keep the same order and length. "é" is at 1 and gives 'e'.
    static const QString Con = QStringLiteral("áéíóúÁÉÍÓÚñÑ");
    static const char Sin[] = "aeiouAEIOUnN";
    QByteArray Bytes;
    Bytes.reserve(Texto.size());
    for (const QChar C : Texto) {
        const qsizetype I = Con.indexOf(C);
        // One character gives one byte whichever branch is taken, so a text cut to a number of
        // columns keeps that width on paper. Control characters below 32 pass through unchanged.
        if (I >= 0)
            Bytes.append(Sin[I]);
        else if (C.unicode() < 127)
            Bytes.append(char(C.unicode()));
        else
            Bytes.append(' ');
    }
    return Bytes;
}

const QStringList &LeyendasVerifactu()
{
    // ImprimirTexto compares the upper-cased text as a whole with these, so an entry must be in
    // capitals, and the forms with and without the colon are both needed.
    static const QStringList Lista{QStringLiteral("VERI*FACTU"),
                                   QStringLiteral("FACTURA VERIFICABLE EN LA SEDE ELECTRÓNICA DE LA AEAT"),
                                   QStringLiteral("QR TRIBUTARIO:"), QStringLiteral("QR TRIBUTARIO")};
    return Lista;
}

// The whole part of the truncated number of a field (0 when unreadable).
int Truncado(const TInstruccion &I, int N)
{
    return ParteEntera(I.Real(N));
}

} // namespace

// Set-up -------------------------------------------------------------------------

TComposicionImpreso::TComposicionImpreso() : Sumas(TFormatoImpreso::MaxSumas, 0.0)
{
    // The callbacks start with harmless answers so the composition can call them without testing
    // for an empty function. With this one left as it is, a run ends in FormatoInexistente.
    Servicios.BuscarImpreso = [](const QString &, TDefinicionImpreso &) { return false; };
    Servicios.ControlImpresionOK = [](const TDefinicionImpreso &, const TTablaImpreso &, int) { return true; };
    Servicios.Plantilla = [](const QString &) { return QStringLiteral("#,##0.00"); };
    Servicios.RegistroConexion = [](const QString &, const TTablaImpreso &, int, TTablaImpreso &) { return false; };
    Servicios.GrupoAnalisisDelDato = [](const QString &, const QString &, const QString &) { return QString(); };
    Servicios.Traducir = [](const QString &Texto, const QString &) { return Texto; };
}

void TComposicionImpreso::CargarFormatoImpreso(const TDefinicionImpreso &Definicion)
{
    // Call this before CargarInstrucciones, which reads the instructions from FormatoActual and
    // the width from Pagina.
    FormatoActual = Definicion;
    EsModoTexto = Definicion.Modo == QLatin1String("Texto");
    Pagina = TamanoDeFormato(Definicion.Formato);
}

void TComposicionImpreso::CargarInstrucciones()
{
    // The values reset below would otherwise leak from the previous format, because an instruction
    // that is absent from the new one changes nothing.
    Instrucciones.Cargar(FormatoActual.Instrucciones, MarcaAguaImpreso, int(Pagina.width()));
    CamposSuma = Instrucciones.CamposSuma;
    // The carry-forward footer is kept as loaded. Continuous documents shift it from this copy, so
    // the shift does not add up from one document to the next.
    FPieSumaYSigueCargado = Instrucciones.InstrucPieSumaYSigue;
    MargenX = MargenY = 0;
    CompresionX = CompresionY = 1;
    NumColumnasX = NumColumnasY = 1;
    MedidasX = MedidasY = 0;
    AlturaLinea = 0;
    PosicionContadorImpresosPorHoja = 1;
    ListaConexion.clear();
    ListaGruposAnalisis.clear();
    // Element 0 of a section is skipped here and in the other loops that run a section.
    for (qsizetype I = 1; I < Instrucciones.InstrucSis.size(); ++I)
        EjecutarInstruccion(Instrucciones.InstrucSis[I]);
    // 9999 stands for no limit and is passed on as such. Otherwise the division is whole: lines
    // from 100 to 200 with a height of 5 give 20. A height of 0 gives 0 lines instead of a
    // division by zero.
    NumeroLineasMax = FinLineas == 9999 ? 9999 : AlturaLinea != 0 ? (FinLineas - InicioLineas) / AlturaLinea : 0;
    NumeroLineasMaxContinuo = FinLineasContinuo == 9999 ? 9999
                              : AlturaLinea != 0        ? (FinLineasContinuo - InicioLineas) / AlturaLinea
                                                        : 0;
    NumeroImpresosPorHoja = NumColumnasX * NumColumnasY;
    // One past the last cell, so the next ComponerDocumento finds the sheet full and opens a new
    // one. This also makes a change of format start on a fresh sheet.
    ContadorImpresosPorHoja = NumeroImpresosPorHoja + 1;
}

bool TComposicionImpreso::EsGrupoAnalisis(const QString &Nombre)
{
    // Accepts one or two digits with a value other than zero: GrupoAnalisis1 and GrupoAnalisis07
    // match, GrupoAnalisis0 and GrupoAnalisis100 do not.
    static const QRegularExpression Forma(QStringLiteral("^GrupoAnalisis(\\d{1,2})$"));
    const QRegularExpressionMatch M = Forma.match(Nombre);
    return M.hasMatch() && M.captured(1).toInt() != 0;
}

QString TComposicionImpreso::ValorGrupoAnalisis(const QString &Nombre, const TTablaImpreso &Tabla, int Fila) const
{
    // Entries have the form stored by EjecutarInstruccion, "GrupoAnalisis1;a,b,Columna". The third
    // item names the column whose value is looked up, the first two are handed to the service as
    // they are. The first entry with the name decides, even if its column is missing.
    for (const QString &Entrada : ListaGruposAnalisis) {
        if (Entrada.section(QLatin1Char(';'), 0, 0) != Nombre)
            continue;
        const QStringList Partes = Entrada.section(QLatin1Char(';'), 1).split(QLatin1Char(','));
        const int Columna = Tabla.Columna(Partes.value(2).trimmed());
        if (Columna < 0 || Fila < 0 || Fila >= Tabla.Filas.size())
            return {};
        return Servicios.GrupoAnalisisDelDato(Partes.value(0).trimmed(), Partes.value(1).trimmed(),
                                              Tabla.Filas[Fila][Columna].toString());
    }
    return {};
}

QString TComposicionImpreso::ClaveDocumento(int Fila) const
{
    // Key columns missing from the header table are skipped and a row out of range gives an empty
    // key, so keys are comparable only when built with the same CamposClave and table.
    QStringList Partes;
    for (const QString &Campo : CamposClave) {
        const int C = Cabecera.Columna(Campo);
        if (C >= 0 && Fila >= 0 && Fila < Cabecera.Filas.size())
            Partes << Cabecera.Filas[Fila][C].toString();
    }
    return Partes.join(QLatin1Char('|'));
}

// The run ------------------------------------------------------------------------

TComposicionImpreso::TResultado TComposicionImpreso::Abortar(TResultado Resultado)
{
    // The canvas belongs to the caller, so the pointer is dropped on the way out. A null FLienzo
    // also tells EjecutarInstruccion that there is nowhere to draw.
    FLienzo = nullptr;
    return Resultado;
}

TComposicionImpreso::TResultado TComposicionImpreso::ProcesarImpreso(TLienzoImpreso &Lienzo)
{
    FLienzo = &Lienzo;
    ContadorPaginas = 0;
    ListaClavesTemporal.clear();
    FCancelado = false;
    FPrimeraHoja = true;
    PosYModoTexto = 0;
    // With no rows the index is -1, which makes CodigoDe fall back on FormatoImpreso instead of
    // reading a row.
    FFilaCabecera = Cabecera.Filas.isEmpty() ? -1 : 0;
    FFilaLinea = -1;

    const int ColCodigo = Cabecera.Columna(QStringLiteral("CodigoImpreso"));
    // A document may name its own format. An empty code or "Por Defecto" means the format chosen
    // for the run.
    auto CodigoDe = [&](int Fila) {
        const QString Codigo = ColCodigo >= 0 && Fila >= 0 ? Cabecera.Filas[Fila][ColCodigo].toString() : QString();
        return Codigo.isEmpty() || Codigo == QLatin1String("Por Defecto") ? FormatoImpreso : Codigo;
    };
    const QString Codigo = CodigoDe(FFilaCabecera);
    if (Codigo.isEmpty()) {
        MensajeAviso(QStringLiteral("¡El formato del Impreso no está definido!"));
        return Abortar(TResultado::SinFormato);
    }
    TDefinicionImpreso Definicion;
    if (!Servicios.BuscarImpreso(Codigo, Definicion)) {
        MensajeAviso(QStringLiteral("¡No existe el formato del Impreso!"));
        return Abortar(TResultado::FormatoInexistente);
    }
    // Set before loading, so that a format without FinLineasContinuo counts as having no
    // continuous length.
    FinLineasContinuo = 9999;
    // Loaded before the test for rows, so even a run without data leaves the page size and the
    // layout values set.
    CargarFormatoImpreso(Definicion);
    CargarInstrucciones();
    if (Cabecera.Filas.isEmpty()) {
        MensajeInformacion(QStringLiteral("¡No hay datos para procesar!"));
        return Abortar(TResultado::SinDatos);
    }

    NumeroCopias = 0;
    NumeroCopia = 1;
    QString Anterior = FormatoImpreso;
    const int ColCopias = Cabecera.Columna(QStringLiteral("NumeroCopias"));
    for (FFilaCabecera = 0; FFilaCabecera < Cabecera.Filas.size() && !FCancelado; ++FFilaCabecera) {
        // When a single document is wanted, the others are passed over by comparing keys;
        // ClaveSoloDocumento must have been built as ClaveDocumento builds them.
        if (ImprimirDocumentoDePaginaActual && ClaveDocumento(FFilaCabecera) != ClaveSoloDocumento)
            continue;
        const QString CodigoDocumento = CodigoDe(FFilaCabecera);
        // The format is reloaded just when the code changes from the previous document. Reloading
        // between labels would throw away the cells still free on the sheet.
        if (CodigoDocumento != Anterior) {
            TDefinicionImpreso Otra;
            // A code that is not found falls back on the format of the run; if that is missing
            // too, the format already loaded stays in use.
            if (Servicios.BuscarImpreso(CodigoDocumento, Otra) || Servicios.BuscarImpreso(FormatoImpreso, Otra)) {
                CargarFormatoImpreso(Otra);
                CargarInstrucciones();
            }
        }
        Anterior = CodigoDocumento;
        // One check (and one history row) per document, whatever its copies.
        if (!Servicios.ControlImpresionOK(FormatoActual, Cabecera, FFilaCabecera))
            continue;
        NumeroCopias = 1;
        // Copies count just when printing; the screen shows one. Values outside 1 to 9999, nulls
        // and unreadable texts leave one copy, and 2.7 gives 2.
        if (Impresora && ColCopias >= 0) {
            double Copias = 0;
            if (ANumero(Cabecera.Filas[FFilaCabecera][ColCopias], Copias) && Copias >= 1 && Copias <= 9999)
                NumeroCopias = int(Copias);
        }
        // One counter runs down while the other runs up: for three copies NumeroCopia takes 1, 2
        // and 3, which is what the OriginalCopia variable looks at.
        for (NumeroCopia = 1; NumeroCopias > 0 && !FCancelado; --NumeroCopias, ++NumeroCopia) {
            // Sums and page numbers restart with each copy; without this the second copy would
            // carry the totals of the first.
            Sumas = QList<double>(TFormatoImpreso::MaxSumas, 0.0);
            NumeroPagina = 0;
            ComponerDocumento();
        }
        NumeroCopia = 1;
        // The question comes between documents, so the one in progress is complete before the run
        // can stop. Once answered it is not repeated, since FAvisoContestado is not cleared here.
        if (AvisarPaginas && !FAvisoContestado && ContadorPaginas > PaginasAviso) {
            FAvisoContestado = true;
            QString Respuesta = QStringLiteral("NO");
            MensajeConfirmacion(QStringLiteral("¡El número de páginas del informe es mayor que %1!. Superar este "
                                               "número puede ocasionarle un bloqueo del sistema en caso de no "
                                               "disponer de recursos suficientes. ¿Desea continuar?")
                                    .arg(PaginasAviso),
                                QStringLiteral("NO"), Respuesta);
            if (Respuesta != QLatin1String("SI"))
                break;
        }
    }
    FFilaCabecera = -1;
    FLienzo = nullptr;
    // The page limit also sets FCancelado, so a run that was cut short but has pages still counts
    // as composed.
    return FCancelado && ContadorPaginas == 0 ? TResultado::Cancelado : TResultado::Compuesto;
}

void TComposicionImpreso::NuevaHoja()
{
    // The limit stops the run through FCancelado, which the composing loops test. The message
    // appears just the first time, before the flag is set.
    if (ContadorPaginas >= MaxPaginas) {
        if (!FCancelado)
            MensajeAviso(
                QStringLiteral("¡El informe supera las %1 páginas! Se muestran solo las primeras %1.").arg(MaxPaginas));
        FCancelado = true;
        return;
    }
    ++ContadorPaginas;
    // The form feed separates sheets, so the first one has none in front of it.
    if (EsModoTexto && Impresora && ContadorPaginas > 1)
        FLienzo->Crudo(QByteArray(1, '\f'));
    // The new sheet starts at row 0, from which ImprimirTexto measures its line feeds.
    PosYModoTexto = 0;
    FLienzo->NuevaPagina(Pagina);
    // One key is stored per sheet, in page order. On a sheet of labels it is the key of the
    // document that opened it.
    ListaClavesTemporal << ClaveDocumento(FFilaCabecera);
    FPrimeraHoja = false;
}

void TComposicionImpreso::SiguienteCelda()
{
    // Moves to the next label, or to label 1 of a new sheet once the last is used. A format with a
    // single cell gets a new sheet on every call.
    ++ContadorImpresosPorHoja;
    if (ContadorImpresosPorHoja > NumeroImpresosPorHoja) {
        ContadorImpresosPorHoja = 1;
        NuevaHoja();
    }
}

void TComposicionImpreso::ComponerDocumento()
{
    ++ContadorImpresosPorHoja;
    if (ContadorImpresosPorHoja > NumeroImpresosPorHoja) {
        // Only a printed run starts on the label the user chose.
        ContadorImpresosPorHoja = Impresora && FPrimeraHoja ? PosicionContadorImpresosPorHoja : 1;
        NuevaHoja();
    }
    if (FCancelado)
        return;
    // Both ends are excluded on purpose: 9999 means no continuous length and 0 comes from a
    // missing line height.
    const bool Continuo = NumeroLineasMaxContinuo >= 1 && NumeroLineasMaxContinuo <= 9998;
    const bool TicketBAI = Servicios.TieneTicketBAI && Instrucciones.Directiva().contains(QLatin1String("TicketBAI"));
    ImprimirCabecera();
    NumeroLinea = 0;

    FLineasDocumento.clear();
    // Without a line section, or without line columns, the document goes straight from its header
    // to its footer.
    if (!Instrucciones.InstrucLin.isEmpty() && !Lineas.Columnas.isEmpty()) {
        // The document's own rows; continuation rows of an earlier run are left out.
        const int ColMemo = Lineas.Columna(QStringLiteral("LineaMemo"));
        for (int F = 0; F < Lineas.Filas.size(); ++F) {
            bool Suya = true;
            // A row belongs to the document when each master field equals its detail field as
            // text. A detail name that is not given is taken to be the master's name. A missing
            // column excludes the row, while an empty CamposMaestros accepts every row.
            for (qsizetype I = 0; I < CamposMaestros.size(); ++I) {
                const QString &Campo = CamposMaestros[I];
                const int CL = Lineas.Columna(CamposDetalle.value(I, Campo));
                const int CC = Cabecera.Columna(Campo);
                if (CL < 0 || CC < 0 || Lineas.Filas[F][CL].toString() != Cabecera.Filas[FFilaCabecera][CC].toString())
                    Suya = false;
            }
            double Memo = 0;
            // Rows with LineaMemo of 1 or more were generated for a memo and will be generated
            // again, so keeping them would print that text twice. A null counts as an ordinary
            // row.
            if (Suya && (ColMemo < 0 || !ANumero(Lineas.Filas[F][ColMemo], Memo) || Memo < 1))
                FLineasDocumento << F;
        }
        NumeroLinea = 1;
        int Limite = NumeroLineasMax;
        if (Continuo) {
            // Memos are expanded first so that their extra lines are already in FLineasDocumento
            // when the pages are cut.
            ExpandirMemosLineas();
            // The carry-forward footer goes down by the extra length of the continuous body. With
            // FinLineas at 200 and FinLineasContinuo at 260, a text at 205 moves to 266, since
            // DesplazarLineas adds one unit of its own.
            Instrucciones.InstrucPieSumaYSigue =
                DesplazarLineas(FPieSumaYSigueCargado, FinLineasContinuo - FinLineas, false);
            Limite = NumeroLineasMaxContinuo;
        }
        const int ColInstrucciones = Lineas.Columna(QStringLiteral("Instrucciones"));
        // The size is read again on each turn because ImprimirMemo can insert continuation rows
        // just after the current one.
        for (FIndiceLinea = 0; FIndiceLinea < FLineasDocumento.size() && !FCancelado; ++FIndiceLinea) {
            FFilaLinea = FLineasDocumento[FIndiceLinea];
            // Tested before printing, so a page is broken only when another line is really
            // waiting. A document that exactly fills the page does not open an empty one.
            if (NumeroLinea > Limite) {
                // The pending line has not been added to Sumas yet, so the amount carried forward
                // covers just the lines already printed.
                ImprimirPieSumaYSigue();
                if (Continuo)
                    ExtenderMarcoCuerpo(FinLineasContinuo - FinLineas);
                ImprimirPiePagina();
                SiguienteCelda();
                // SiguienteCelda may have reached the page limit; going on would print over the
                // last page.
                if (FCancelado)
                    break;
                NumeroLinea = 1;
                ImprimirCabecera();
            }
            // The row's own instruction runs first, so a Font in it already applies to this line.
            // "Inst=NoSumaYSigue" matches no key here; ImprimirLinea reads it.
            if (ColInstrucciones >= 0)
                EjecutarInstruccion(Lineas.Filas[FFilaLinea][ColInstrucciones].toString());
            ImprimirLinea();
            ++NumeroLinea;
        }
        // From here on there is no current line.
        FFilaLinea = -1;
        // After the loop NumeroLinea is one more than the lines printed. With room for 30, 31
        // lines leave it at 32, which is above 31: the body has grown over the footer's place, so
        // the footer goes to another page. TicketBAI documents are left to BloqueTicketBAI, which
        // makes its own page decision.
        if (Continuo && NumeroLinea > NumeroLineasMax + 1 && !TicketBAI && !FCancelado) {
            ImprimirPieSumaYSigue();
            ExtenderMarcoCuerpo(FinLineasContinuo - FinLineas);
            SiguienteCelda();
            ImprimirCabecera();
        }
    }
    if (FCancelado)
        return;
    // BloqueTicketBAI moves the footer section itself, so the original is kept and put back at the
    // end; otherwise the next document would start with a footer already moved.
    const QStringList Pie = Instrucciones.InstrucPie;
    if (TicketBAI)
        BloqueTicketBAI();
    ImprimirPie();
    ImprimirPiePagina();
    Instrucciones.InstrucPie = Pie;
}

void TComposicionImpreso::EjecutarSeccion(const QStringList &Seccion)
{
    // Element 0 is not an instruction to run. The test for FCancelado stops a section halfway once
    // the run is over.
    for (qsizetype I = 1; I < Seccion.size() && !FCancelado; ++I)
        EjecutarInstruccion(Seccion[I]);
}

void TComposicionImpreso::ImprimirCabecera()
{
    // The header is what counts pages of a document, so the number also advances when the document
    // continues in the next label of the same sheet.
    ++NumeroPagina;
    // With both flags off, header elements use their written Y, without the line or footer offset.
    EstaProcesandoLineas = EstaProcesandoPie = false;
    // Text mode ignores Font instructions, so a fixed-width font is set here for the whole page.
    if (EsModoTexto) {
        TFuenteImpreso Fuente;
        Fuente.Nombre = QStringLiteral("Courier New");
        Fuente.Tamano = 12;
        FLienzo->SetFuente(Fuente);
    }
    EjecutarSeccion(Instrucciones.InstrucCab);
}

void TComposicionImpreso::ImprimirLinea()
{
    // Sums grow once per printed row and before its elements are drawn. Continuation rows leave
    // the amount columns null, so they add nothing.
    if (!CamposSuma.isEmpty() && !CamposSuma.first().isEmpty()) {
        const int ColInstrucciones = Lineas.Columna(QStringLiteral("Instrucciones"));
        const QVariantList &Fila = Lineas.Filas[FFilaLinea];
        if (ColInstrucciones < 0 || Fila[ColInstrucciones].toString() != QLatin1String("Inst=NoSumaYSigue"))
            for (int C = 0; C < Lineas.Columnas.size(); ++C) {
                // The slot is the field's position in CamposSuma, which is also its index in
                // Sumas. This lookup is sensitive to case.
                const qsizetype Slot = CamposSuma.indexOf(Lineas.Columnas[C].Nombre);
                double Numero = 0;
                if (Slot >= 0 && ANumero(Fila[C], Numero))
                    Sumas[Slot] += Numero;
            }
    }
    // Tells PosicionY to count from the current line and Actual to read from Lineas.
    EstaProcesandoLineas = true;
    EstaProcesandoPie = false;
    EjecutarSeccion(Instrucciones.InstrucLin);
}

void TComposicionImpreso::ImprimirPieSeccion(const QStringList &Seccion)
{
    // On a text printer without a line limit, footer rows are relative. The counter restarts here
    // and PosicionY adds it to each Y, so with no margin a Y of 2 means two lines below whatever
    // was printed last.
    if (EsModoTexto && FinLineas == 9999)
        PosYModoTexto = 0;
    // Both flags change together: fields are now read from the header row and Y no longer follows
    // the line grid.
    EstaProcesandoLineas = false;
    EstaProcesandoPie = true;
    EjecutarSeccion(Seccion);
}

void TComposicionImpreso::ImprimirPieSumaYSigue()
{
    ImprimirPieSeccion(Instrucciones.InstrucPieSumaYSigue);
}

void TComposicionImpreso::ImprimirPie()
{
    ImprimirPieSeccion(Instrucciones.InstrucPie);
}

void TComposicionImpreso::ImprimirPiePagina()
{
    ImprimirPieSeccion(Instrucciones.InstrucPiePag);
}

// Continuous forms ---------------------------------------------------------------

void TComposicionImpreso::ExtenderMarcoCuerpo(int Distancia)
{
    // Changes the length of the body frame already drawn by the header: the pieces ending at the
    // bottom of the body are painted over in white and drawn again Distancia units lower. A
    // negative distance shortens the frame.
    QList<TInstruccion> Marcos;
    int Maximo = 0;
    // Collects the header's rectangles and lines and finds the lowest second Y among them, which
    // closes the range of pieces to be moved.
    for (qsizetype N = 1; N < Instrucciones.InstrucCab.size(); ++N) {
        const QString &Linea = Instrucciones.InstrucCab[N];
        if (!Linea.startsWith(QLatin1String("Rect=")) && !Linea.startsWith(QLatin1String("Line=")))
            continue;
        Marcos << DividirInstruccion(Linea, Instrucciones.Delimitador);
        Maximo = qMax(Maximo, Truncado(Marcos.last(), 3));
    }
    const bool Estaba = EstaProcesandoPie;
    // The frames have absolute positions. With the footer flag on, a format without a line limit
    // would add the height of the printed lines to them.
    EstaProcesandoPie = false;
    for (const TInstruccion &Marco : std::as_const(Marcos)) {
        const int Y2 = Truncado(Marco, 3);
        if (Y2 < FinLineas || Y2 > Maximo)
            continue;
        TInstruccion Blanco = Marco;
        // Fields 5 and 7 are assigned below, so the list needs at least eight entries even if the
        // format wrote fewer.
        while (Blanco.Campos.size() < 8)
            Blanco.Campos << QString();
        // Field 5 is the pen colour and field 7 the fill colour.
        Blanco.Campos[5] = Blanco.Campos[7] = QStringLiteral("Blanco");
        EjecutarInstruccion(UnirInstruccion(Blanco));
    }
    // A second pass, so that no white stroke falls on a frame that has already been redrawn.
    for (const TInstruccion &Marco : std::as_const(Marcos)) {
        const int Y1 = Truncado(Marco, 1);
        const int Y2 = Truncado(Marco, 3);
        const int G = qMax(Y1, Y2);
        if (G < FinLineas || G > Maximo)
            continue;
        TInstruccion Movido = Marco;
        while (Movido.Campos.size() < 4)
            Movido.Campos << QString();
        // The lower end goes down by the distance: 200 with a distance of 60 becomes 260, while
        // the first Y stays and the piece stretches.
        Movido.Campos[3] = QString::number(G + Distancia);
        // A horizontal line has both ends at the same height, so both move; otherwise it would
        // become a slanted one.
        if (Marco.Clave == QLatin1String("Line") && Y1 == Y2)
            Movido.Campos[1] = Movido.Campos[3];
        EjecutarInstruccion(UnirInstruccion(Movido));
    }
    // The caller may be in the middle of a footer, so its flag is given back.
    EstaProcesandoPie = Estaba;
}

QStringList TComposicionImpreso::DesplazarLineas(const QStringList &Seccion, int Distancia, bool Subir,
                                                 int *Maximo) const
{
    // The first five characters decide which fields are heights: elements with two corners have
    // them in fields 1 and 3, text elements just in field 1. Other instructions, such as Font, are
    // copied unchanged.
    static const QStringList DosCampos{QStringLiteral("Rect="), QStringLiteral("Line="), QStringLiteral("Graf="),
                                       QStringLiteral("CBar="), QStringLiteral("DMtx="), QStringLiteral("QRCd=")};
    static const QStringList UnCampo{QStringLiteral("Text="), QStringLiteral("Vari="), QStringLiteral("Camp="),
                                     QStringLiteral("Conc="), QStringLiteral("Expr="), QStringLiteral("Suma=")};
    QStringList Resultado;
    for (const QString &Linea : Seccion) {
        const QString Inicio = Linea.left(5);
        const bool Dos = DosCampos.contains(Inicio);
        if (!Dos && !UnCampo.contains(Inicio)) {
            Resultado << Linea;
            continue;
        }
        TInstruccion I = DividirInstruccion(Linea, Instrucciones.Delimitador);
        while (I.Campos.size() < (Dos ? 4 : 2))
            I.Campos << QString();
        for (const int N : Dos ? QList<int>{1, 3} : QList<int>{1}) {
            // One unit is added before cutting to a whole number. A Y of 205 becomes 206, then 266
            // when moved 60 down or 166 when moved 40 up.
            const int Entero = ParteEntera(I.Real(N) + 1);
            // Records the height before the move and keeps the value passed in if it is larger, so
            // the caller can start from a maximum found elsewhere.
            if (Maximo)
                *Maximo = qMax(*Maximo, Entero);
            I.Campos[N] = QString::number(Subir ? Entero - Distancia : Distancia + Entero);
        }
        Resultado << UnirInstruccion(I);
    }
    return Resultado;
}

// Positions ------------------------------------------------------------------------

double TComposicionImpreso::PosicionX(double X) const
{
    // The margin is divided by the compression because MMX multiplies the whole position by it
    // later in graphic mode; this way the margin keeps its written size.
    double Posicion = X + MargenX / CompresionX;
    if (NumColumnasX != 1 && NumColumnasX > 0) {
        // The column comes from the label counter, filled from left to right. With three columns,
        // label 5 gives 5 % 3 = 2, and label 6 gives 0, which stands for the last column.
        int Columna =
            ContadorImpresosPorHoja < NumColumnasX ? ContadorImpresosPorHoja : ContadorImpresosPorHoja % NumColumnasX;
        if (Columna == 0)
            Columna = NumColumnasX;
        Posicion += (Columna - 1) * MedidasX / CompresionX;
    }
    return Posicion;
}

double TComposicionImpreso::PosicionY(double Y) const
{
    double Posicion = Y + MargenY / CompresionY;
    if (EstaProcesandoLineas)
        Posicion += InicioLineas + (NumeroLinea - 1) * AlturaLinea;
    else if (EstaProcesandoPie && FinLineas == 9999)
        Posicion += EsModoTexto ? PosYModoTexto : InicioLineas + (NumeroLinea - 1) * AlturaLinea;
    if (NumColumnasY != 1 && NumColumnasX > 0) {
        // The row counts from 0. With three columns, label 4 gives 1, and label 6 gives 2, which
        // is corrected to 1 because an exact multiple closes its row.
        int Fila = ContadorImpresosPorHoja / NumColumnasX;
        if (ContadorImpresosPorHoja % NumColumnasX == 0)
            --Fila;
        Posicion += MedidasY * Fila / CompresionY;
    }
    return Posicion;
}

double TComposicionImpreso::MMX(double U) const
{
    // In text mode a unit is a character cell, ten to the inch across and, in MMY, six to the inch
    // down. In graphic mode a unit is a millimetre before compression.
    return EsModoTexto ? U * 2.54 : U * CompresionX;
}

double TComposicionImpreso::MMY(double U) const
{
    return EsModoTexto ? U * 4.2333333333 : U * CompresionY;
}

double TComposicionImpreso::AnchoDispositivo(double U) const
{
    // A width has no margin or label offset, so it skips PosicionX. The result is in pixels, to be
    // compared with what AnchoTexto measures.
    return FLienzo->PixelesX(MMX(U));
}

// Instructions ---------------------------------------------------------------------

TInstruccion TComposicionImpreso::InstruccionDividida(const QString &Linea)
{
    // The cache is keyed by the text of the line, so it must be emptied when the delimiter
    // changes, since the same text would then split differently. The size limit matters because
    // rows can carry their own instructions and moved frames produce new texts.
    if (FDelimitadorDivididas != Instrucciones.Delimitador || FInstruccionesDivididas.size() > 4096) {
        FInstruccionesDivididas.clear();
        FDelimitadorDivididas = Instrucciones.Delimitador;
    }
    auto Dividida = FInstruccionesDivididas.constFind(Linea);
    if (Dividida == FInstruccionesDivididas.constEnd())
        Dividida = FInstruccionesDivididas.insert(Linea, DividirInstruccion(Linea, Instrucciones.Delimitador));
    // Returned as a copy, so it stays valid if the cache is cleared or grows later.
    return *Dividida;
}

void TComposicionImpreso::EjecutarInstruccion(const QString &Linea)
{
    const TInstruccion I = InstruccionDividida(Linea);
    // ImprimirTexto reads this to decide what may print on a continuation row.
    FInstruccion = I.Clave;
    const QString &K = I.Clave;
    if (K == QLatin1String("Margenes")) {
        MargenX = I.Real(0);
        MargenY = I.Real(1);
    } else if (K == QLatin1String("FormatoEtiqueta")) {
        // At least one, because PosicionX and PosicionY take remainders and quotients by the
        // column count; the upper limit bounds the grid.
        NumColumnasX = std::clamp(I.Entero(0), 1, kMaxCeldas);
        NumColumnasY = std::clamp(I.Entero(1), 1, kMaxCeldas);
        MedidasX = I.Real(2);
        MedidasY = I.Real(3);
        // The screen starts on the first label, so nothing is asked.
        if (!Impresora)
            return;
        const int Celdas = NumColumnasX * NumColumnasY;
        // Field 4 may fix the first label. If it is empty the user is asked, unless the printing
        // is direct, where label 1 is taken without a question.
        QString Posicion = I.Campo(4);
        bool Preguntar = Posicion.isEmpty() && !ImpresionDirecta;
        if (Posicion.isEmpty())
            Posicion = QStringLiteral("1");
        // Bounded: a user (or a script) who keeps answering too high ends on the first label.
        for (int Intento = 0; Intento < 10; ++Intento) {
            if (Preguntar)
                MensajePedirTexto(QStringLiteral("Introduzca la posición de la primera etiqueta: "), Posicion);
            const int Valor = StrToIntDef(Posicion.trimmed(), 1);
            // A text that is not a number counts as 1, and zero or negative values are raised to
            // 1.
            if (Valor <= Celdas) {
                PosicionContadorImpresosPorHoja = qMax(1, Valor);
                return;
            }
            MensajeAviso(QStringLiteral("La posición no puede ser mayor que %1").arg(Celdas));
            // Direct printing does not stop to ask, so a position that is too high ends on label
            // 1. Otherwise the user is asked even if the format had fixed the position.
            if (ImpresionDirecta)
                break;
            Preguntar = true;
            Posicion = QStringLiteral("1");
        }
        PosicionContadorImpresosPorHoja = 1;
    } else if (K == QLatin1String("Compresion")) {
        // A compression of 0 would divide every position by zero: it stays 1.
        CompresionX = I.Real(0) != 0 ? I.Real(0) : 1;
        // The two directions are scaled separately; AsignarFuente gives preference to this one.
        CompresionY = I.Real(1) != 0 ? I.Real(1) : 1;
    } else if (K == QLatin1String("AlturaLinea")) {
        AlturaLinea = StrToIntDef(I.Valor.trimmed(), 0);
    } else if (K == QLatin1String("InicioLineas")) {
        InicioLineas = StrToIntDef(I.Valor.trimmed(), 0);
    } else if (K == QLatin1String("FinLineas")) {
        FinLineas = StrToIntDef(I.Valor.trimmed(), 0);
    } else if (K == QLatin1String("FinLineasContinuo")) {
        FinLineasContinuo = StrToIntDef(I.Valor.trimmed(), 0);
    } else if (K == QLatin1String("Conexion") || EsGrupoAnalisis(K)) {
        // The value as written: its key specifications keep their ";" and a "|" of joined columns.
        const QString Valor = I.Campos.join(QLatin1Char(';')).replace(Instrucciones.Delimitador, QLatin1Char('|'));
        // Group entries get their own name in front, because ValorGrupoAnalisis searches by it.
        // Empty and repeated values are dropped, so a format that repeats a line does not repeat
        // the connection.
        QStringList &Lista = K == QLatin1String("Conexion") ? ListaConexion : ListaGruposAnalisis;
        const QString Entrada = K == QLatin1String("Conexion") ? Valor : K + QLatin1Char(';') + Valor;
        if (!Valor.isEmpty() && !Lista.contains(Entrada))
            Lista.append(Entrada);
    } else if (K == QLatin1String("DriverAlternativo")) {
        // Copying any file over any other at each load is not offered.
        MensajeAviso(QStringLiteral("¡Imposible copiar el Driver Alternativo!"));
    } else if (!FLienzo) {
        return; // the layout keys are read at load; elements need a surface
    } else if (K == QLatin1String("Text")) {
        ImprimirTexto(I.Real(0), I.Real(1), I.Real(2), I.Campo(3), I.Campo(4));
    } else if (K == QLatin1String("Vari")) {
        ImprimirVariable(I);
    } else if (K == QLatin1String("Rect")) {
        DibujarRectangulo(I);
    } else if (K == QLatin1String("Line")) {
        DibujarLinea(I);
    } else if (K == QLatin1String("Font")) {
        // In text mode the font set by ImprimirCabecera stays, as rows and columns are counted in
        // characters of one size.
        if (!EsModoTexto)
            AsignarFuente(I);
    } else if (K == QLatin1String("Graf")) {
        DibujarGrafico(I);
    } else if (K == QLatin1String("CBar")) {
        DibujarCodigoBarras(I);
    } else if (K == QLatin1String("DMtx")) {
        DibujarDataMatrix(I);
    } else if (K == QLatin1String("QRCd")) {
        DibujarCodigoQR(I);
    } else if (K == QLatin1String("Asci")) {
        EnviarCodigosASCII(I.Valor);
    } else if (K == QLatin1String("Camp")) {
        ImprimirCampo(I);
    } else if (K == QLatin1String("Expr")) {
        ImprimirExpresion(I);
    } else if (K == QLatin1String("Conc")) {
        ImprimirConcatenacion(I);
    } else if (K == QLatin1String("Suma") && !EstaProcesandoLineas) {
        // Sums are printed outside the line section, in headers and footers, where the total of
        // the lines so far is complete.
        ImprimirSuma(I);
    } else if (K == QLatin1String("ISum") && !EstaProcesandoLineas && !Simulacion) {
        // Placed after a Suma in a page footer, this makes the next page start from zero, so the
        // format prints page totals instead of running ones.
        IniciarSuma(I.Campo(0));
    }
}

// The "," separated character codes go to the printer as they are; the screen shows nothing.
void TComposicionImpreso::EnviarCodigosASCII(const QString &Valor)
{
    if (!Impresora)
        return;
    QString Codigos;
    for (const QString &Parte : Valor.split(QLatin1Char(','))) {
        // An empty item ends the list: "27,64,,65" sends 27 and 64.
        if (Parte.isEmpty())
            break;
        bool Ok = false;
        const int Codigo = Parte.trimmed().toInt(&Ok);
        // Items that are not whole numbers are skipped and the rest are still sent.
        if (Ok)
            Codigos += QChar(Codigo);
    }
    // Latin-1 turns each code up to 255 into one byte of the same value.
    FLienzo->Crudo(Codigos.toLatin1());
}

// A concatenation missing one of its values prints nothing.
void TComposicionImpreso::ImprimirConcatenacion(const TInstruccion &I)
{
    QString Texto;
    // A simulation shows the shortened expression in place of data.
    if (Simulacion) {
        Texto = AbreviarTexto(I.Campo(3), 1);
    } else {
        // Set when a part names a column the record does not have. A null value or a connected
        // reference that finds nothing just adds no text, and the rest is printed.
        bool Falta = false;
        Texto = EvaluarConcatenacion(I.Campo(3), Actual(), &Falta);
        if (Falta)
            return;
    }
    ImprimirTexto(I.Real(0), I.Real(1), I.Real(2), Texto, I.Campo(4));
}

void TComposicionImpreso::IniciarSuma(const QString &Campo)
{
    // An unknown field is ignored; a known one has the same index in CamposSuma and Sumas.
    const qsizetype Slot = CamposSuma.indexOf(Campo);
    if (Slot >= 0)
        Sumas[Slot] = 0;
}

// Records ----------------------------------------------------------------------------

TComposicionImpreso::TRegistro TComposicionImpreso::Actual() const
{
    // The current record is a table and a row number rather than a reference to the row, so it
    // stays good when ImprimirMemo appends rows to Lineas.
    if (EstaProcesandoLineas && FFilaLinea >= 0)
        return {&Lineas, FFilaLinea};
    return {&Cabecera, FFilaCabecera};
}

bool TComposicionImpreso::TieneColumna(const TRegistro &R, const QString &Columna) const
{
    return R.Tabla && R.Tabla->Columna(Columna) >= 0;
}

QVariant TComposicionImpreso::Valor(const TRegistro &R, const QString &Columna) const
{
    // A missing table, row or column gives an invalid variant, so callers can pass the result on
    // to ANumero or toString without checking first.
    if (!R.Tabla || R.Fila < 0 || R.Fila >= R.Tabla->Filas.size())
        return {};
    const int C = R.Tabla->Columna(Columna);
    return C < 0 ? QVariant() : R.Tabla->Filas[R.Fila][C];
}

int TComposicionImpreso::LineaMemoActual() const
{
    // 0 means an ordinary row, or a table without the column; a positive number is the position of
    // a continuation row under its memo.
    double Memo = 0;
    return ANumero(Valor(Actual(), QStringLiteral("LineaMemo")), Memo) ? ParteEntera(Memo) : 0;
}

QString TComposicionImpreso::TextoColumna(const TRegistro &R, const QString &Columna, const QString &Mascara,
                                          bool ConMascara) const
{
    // The column must exist, because its position is used without a check. ImprimirCampo makes
    // sure with TieneColumna, and connected fields pass a column taken from their own table.
    const TFieldType Tipo = R.Tabla->Columnas[R.Tabla->Columna(Columna)].Tipo;
    const QVariant V = Valor(R, Columna);
    // A date-time column whose name contains "HORA" is shown as a time, so its date part is not
    // printed.
    if (Tipo == TFieldType::ftTime ||
        (Tipo == TFieldType::ftDateTime && Columna.toUpper().contains(QLatin1String("HORA")))) {
        const TDateTime Hora = AFechaHora(V);
        return V.isNull() ? QString() : FormatDateTime(QStringLiteral("hh:nn:ss"), Hora);
    }
    if (EsFecha(Tipo))
        return TextoFecha(Tipo, V);
    double Numero = 0;
    // Integers use the mask just when the instruction gave one; real numbers use it whenever they
    // can be read.
    if ((EsReal(Tipo) || (EsEntero(Tipo) && ConMascara)) && ANumero(V, Numero))
        return FormatFloat(Mascara, Numero);
    // A null or unreadable amount prints blank instead of 0.
    if (EsReal(Tipo))
        return {};
    return V.toString();
}

QString TComposicionImpreso::EvaluarConcatenacion(const QString &Texto, const TRegistro &R, bool *Falta) const
{
    // Each "\+" is swapped for a private-use character before the text is cut at the plus signs,
    // then turned back into "+", so a literal plus does not split its part.
    const QChar Mas(0xE000); // a literal plus while the text is cut
    QString Entrada = Texto;
    Entrada.replace(QStringLiteral("\\+"), Mas);
    QString Resultado;
    for (QString Parte : Entrada.split(QLatin1Char('+'))) {
        // Blanks around a part are dropped, so spaces wanted in the result must be inside quotes:
        // "Tel. "+Telefono keeps the one after the dot.
        Parte = Parte.trimmed().replace(Mas, QLatin1Char('+'));
        // Quotes are tested before the dot, so a literal containing a dot is not taken for a
        // connected reference.
        if (Parte.startsWith(QLatin1Char('"'))) {
            Parte.remove(QLatin1Char('"'));
            // This quoted text is the way to write a line break in a format.
            Resultado += Parte == QLatin1String("CHR(13)CHR(10)") ? QStringLiteral("\r\n") : Parte;
        } else if (Parte.contains(QLatin1Char('.'))) {
            Resultado += ValorCampoConexion(Parte, R).toString();
        } else if (TieneColumna(R, Parte)) {
            Resultado += Valor(R, Parte).toString();
        } else if (Falta) {
            *Falta = true;
        }
    }
    return Resultado;
}

// Text elements -------------------------------------------------------------------------

QString TComposicionImpreso::AplicarEtiquetasTexto(const QString &Texto, TFuenteImpreso &Fuente) const
{
    // Reads the tags at the start of the text, such as "<R><14>Total", gathers what they ask for
    // and returns the text without them. The font is changed through the parameter, so the caller
    // must set it on the canvas.
    qsizetype I = 0;
    QString Blancos;
    QColor Color;
    QList<TFontStyles> Estilos;
    double Tamano = 0;
    while (true) {
        // Blanks before a tag belong to the text and are collected apart, so the indentation
        // survives when the tags go.
        qsizetype J = I;
        while (J < Texto.size() && Texto[J] == QLatin1Char(' '))
            ++J;
        if (J >= Texto.size() || Texto[J] != QLatin1Char('<'))
            break;
        const qsizetype Cierre = Texto.indexOf(QLatin1Char('>'), J);
        if (Cierre < 0)
            break;
        const QString Etiqueta = Texto.mid(J + 1, Cierre - J - 1);
        // "</>" cancels the tags read before it: the function leaves while Fuente is still
        // untouched. "<R></>Hola" gives "Hola" in the current colour.
        if (Etiqueta == QLatin1String("/"))
            return Texto.left(J).remove(QRegularExpression(QStringLiteral("[^ ]"))) + Texto.mid(Cierre + 1);
        bool EsNumero = false;
        // "<14>" sets the size to 14. "<0>" and unknown tags stop the reading and remain in the
        // text.
        const int Numero = Etiqueta.toInt(&EsNumero);
        if (Etiqueta == QLatin1String("R"))
            Color = QColor(Qt::red);
        else if (Etiqueta == QLatin1String("V"))
            Color = QColor(0, 128, 0);
        else if (Etiqueta == QLatin1String("A"))
            Color = QColor(Qt::blue);
        else if (Etiqueta == QLatin1String("N") || Etiqueta == QLatin1String("C") || Etiqueta == QLatin1String("S")) {
            const TFontStyles Estilo = Etiqueta == QLatin1String("N")   ? TFontStyles(fsBold)
                                       : Etiqueta == QLatin1String("C") ? TFontStyles(fsItalic)
                                                                        : TFontStyles(fsUnderline);
            // Up to three styles are combined; a further one takes the place of the third.
            if (Estilos.size() == 3)
                Estilos[2] = Estilo;
            else
                Estilos << Estilo;
        } else if (EsNumero && Numero != 0)
            Tamano = Numero;
        else
            break;
        Blancos += QString(J - I, QLatin1Char(' '));
        I = Cierre + 1;
    }
    // Applied after the loop, so that "</>" can still discard everything. Of several colours or
    // sizes the last one counts.
    if (Color.isValid())
        Fuente.Color = Color;
    for (const TFontStyles E : std::as_const(Estilos))
        Fuente.Estilo |= E;
    if (Tamano != 0)
        Fuente.Tamano = Tamano;
    return Blancos + Texto.mid(I);
}

void TComposicionImpreso::ImprimirTexto(double X, double Y, double Ancho, QString Texto, QString Alineacion)
{
    // These legends are printed on the first page of a document and left out on its later pages.
    if (NumeroPagina > 1 && LeyendasVerifactu().contains(Texto.toUpper()))
        return;
    if (!EstaProcesandoLineas && (Servicios.TieneTicketBAI || Servicios.TieneSDH) &&
        MarcaAguaImpreso.toUpper() == QLatin1String("PROVISIONAL")) {
        static const QStringList Palabras{QStringLiteral("Factura"),       QStringLiteral("factura"),
                                          QStringLiteral("FACTURA"),       QStringLiteral("Fra."),
                                          QStringLiteral("F a c t u r a"), QStringLiteral("f a c t u r a"),
                                          QStringLiteral("F A C T U R A"), QStringLiteral("F r a.")};
        // The word is removed just when it is the whole text, so a provisional document keeps
        // longer phrases that contain it. Blanks around the word stay.
        if (Palabras.contains(Texto.trimmed()))
            Texto.replace(Texto.trimmed(), QString());
    }
    // On a continuation row fixed texts, variables and the like are skipped, so they are not
    // repeated beside each wrapped line of a memo.
    if (LineaMemoActual() != 0 && FInstruccion != QLatin1String("Camp"))
        return;
    // Tags affect just this text: the font is restored on the ways out that follow.
    const TFuenteImpreso Guardada = FLienzo->Fuente();
    TFuenteImpreso Fuente = Guardada;
    Texto = AplicarEtiquetasTexto(Texto, Fuente);
    FLienzo->SetFuente(Fuente);
    const qsizetype Marca = Texto.indexOf(kUltimaLinea);
    if (Marca >= 0) {
        // The marker is cut before the width is measured, or it would count as part of the text.
        Texto.truncate(Marca);
        if (Alineacion == QLatin1String("J"))
            Alineacion.clear();
    }
    // "D" and "C" are made by putting blanks in front. With a width of 1000 pixels, a text of 400
    // and a blank of 20 there is room for 30 blanks: centring uses 15 and right alignment 29, one
    // fewer than would fit. A text wider than its field gets none.
    if (Ancho != 0 && (Alineacion == QLatin1String("D") || Alineacion == QLatin1String("C"))) {
        const double Blanco = FLienzo->AnchoTexto(QStringLiteral(" "));
        int H = Blanco > 0 ? RedondeoBancario((AnchoDispositivo(Ancho) - FLienzo->AnchoTexto(Texto)) / Blanco) : 0;
        if (Alineacion == QLatin1String("C"))
            H /= 2;
        else if (H > 0)
            --H;
        if (H > 0)
            Texto.prepend(QString(qMin(H, kMaxBlancos), QLatin1Char(' ')));
    }
    if (Impresora && EsModoTexto) {
        // The printer moves by whole rows and columns, so positions are rounded. The starting row
        // is the one left by the previous text in PosYModoTexto.
        const int Fila = RedondeoBancario(PosicionY(Y));
        const int Columna = RedondeoBancario(PosicionX(X));
        // A line or column beyond any paper would only feed paper.
        if (Fila < 0 || Fila > kMaxLineasTexto || Columna > kMaxBlancos) {
            FLienzo->SetFuente(Guardada);
            return;
        }
        QByteArray Bytes;
        // A row above the last one is reached with one reverse sequence per row. For the same row
        // nothing is sent, and the text shares the line with what is there.
        if (Fila - PosYModoTexto < 1) {
            for (int N = PosYModoTexto - Fila; N > 0; --N)
                Bytes += "\x1bj$";
        } else {
            Bytes += QByteArray(Fila - PosYModoTexto, '\n');
        }
        // Each text ends in a carriage return, so the next one can count its blanks from the left
        // edge.
        Bytes += QByteArray(qMax(0, Columna), ' ');
        // In text mode the width is a number of characters and the text is cut to it.
        Bytes += PlegarTexto(Ancho != 0 ? Texto.left(RedondeoBancario(Ancho)) : Texto);
        Bytes += '\r';
        FLienzo->Crudo(Bytes);
        // Without this the next text would count its line feeds from the wrong row.
        PosYModoTexto = Fila;
    } else if (!Texto.isEmpty()) {
        const double XMM = MMX(PosicionX(X));
        const double YMM = MMY(PosicionY(Y));
        // A width of 0 passes no limit to the canvas. For "J" the pixels left free by the text are
        // passed as well, 10 fewer on a printer.
        if (Ancho == 0)
            FLienzo->Texto(XMM, YMM, Texto);
        else if (Alineacion != QLatin1String("J"))
            FLienzo->Texto(XMM, YMM, Texto, MMX(Ancho));
        else
            FLienzo->Texto(XMM, YMM, Texto, MMX(Ancho),
                           AnchoDispositivo(Ancho) - FLienzo->AnchoTexto(Texto) - (Impresora ? 10 : 0));
    }
    FLienzo->SetFuente(Guardada);
}

void TComposicionImpreso::ImprimirVariable(const TInstruccion &I)
{
    // NumeroPagina counts within the document and copy, ContadorPaginas counts sheets over the
    // whole run. An unknown name leaves the text empty.
    const QString Variable = I.Campo(3);
    QString Texto;
    if (Variable == QLatin1String("NumeroPagina"))
        Texto = QString::number(NumeroPagina);
    else if (Variable == QLatin1String("ContadorPaginas"))
        Texto = QString::number(ContadorPaginas);
    else if (Variable == QLatin1String("NumeroCopia"))
        Texto = QString::number(NumeroCopia);
    else if (Variable == QLatin1String("FechaImpresion"))
        Texto = DateToStr(Date());
    else if (Variable == QLatin1String("FechaYHoraImpresion"))
        Texto = DateTimeToStr(Now());
    else if (Variable == QLatin1String("NombreEmpresa"))
        Texto = Servicios.NombreEmpresa;
    else if (Variable.contains(QLatin1String("OriginalCopia"))) {
        // "OriginalCopia,Cliente,Archivo" prints Cliente on the first copy and Archivo on the
        // rest. Without either text the words ORIGINAL and COPIA are used; if just one is given,
        // the other copies print blank.
        const QStringList Partes = Variable.split(QLatin1Char(','));
        const QString Primera = Partes.value(1);
        const QString Otras = Partes.value(2);
        if (Primera.isEmpty() && Otras.isEmpty())
            Texto = NumeroCopia == 1 ? QStringLiteral("ORIGINAL") : QStringLiteral("COPIA");
        else
            Texto = NumeroCopia == 1 ? Primera : Otras;
    }
    ImprimirTexto(I.Real(0), I.Real(1), I.Real(2), Texto, I.Campo(4));
}

void TComposicionImpreso::ImprimirCampo(const TInstruccion &I)
{
    QString Campo = I.Campo(3);
    const TRegistro R = Actual();
    // A dot means a column of a connected table, which has its own path with a lookup first.
    if (Campo.contains(QLatin1Char('.'))) {
        ImprimirCampoConexion(I, R);
        return;
    }
    int Parte = 0;
    const qsizetype Coma = Campo.indexOf(QLatin1Char(','));
    if (Coma >= 0) {
        // "Notas,2" asks for the second part of the value. A part that is not a number counts as
        // 0, which prints the value whole.
        Parte = StrToIntDef(Campo.mid(Coma + 1).trimmed(), 0);
        // In this form "ñ" becomes "n" and hyphens are removed from the name before the column is
        // searched.
        Campo = Campo.left(Coma).replace(QStringLiteral("ñ"), QStringLiteral("n")).remove(QLatin1Char('-'));
    }
    const int Memo = LineaMemoActual();
    if (Simulacion) {
        ImprimirTexto(I.Real(0), I.Real(1), I.Real(2), AbreviarTexto(Campo, 1), I.Campo(4));
        return;
    }
    // Tested before the column search, since the group name is not expected to be a column: the
    // value is looked up from another one.
    if (EsGrupoAnalisis(Campo)) {
        ImprimirTexto(I.Real(0), I.Real(1), I.Real(2), ValorGrupoAnalisis(Campo, *R.Tabla, R.Fila), I.Campo(4));
        return;
    }
    if (!TieneColumna(R, Campo))
        return;
    const TFieldType Tipo = R.Tabla->Columnas[R.Tabla->Columna(Campo)].Tipo;
    // Just an ordinary row wraps its memo. A continuation row holds one line already cut, which
    // goes on as plain text.
    if (EsMemo(Tipo) && Memo == 0) {
        QString Texto = Valor(R, Campo).toString();
        // Parts are separated by line breaks or semicolons; asking for one beyond the last gives
        // an empty text.
        if (Parte > 0)
            Texto = Texto.replace(QStringLiteral("\r\n"), QStringLiteral(";")).split(QLatin1Char(';')).value(Parte - 1);
        ImprimirMemo(I.Real(0), I.Real(1), I.Real(2), Texto, I.Entero(4), I.Campo(5), Campo, R.Tabla == &Lineas);
        return;
    }
    QString Texto = TextoCampo(I, R, Campo);
    if (Parte > 0)
        Texto = Texto.split(QLatin1Char(';')).value(Parte - 1);
    // Field 8, when present, is handed to the translation service together with the finished text.
    if (!I.Campo(8).isEmpty())
        Texto = Servicios.Traducir(Texto, I.Campo(8));
    // In a memo instruction field 4 is the number of lines, so its alignment is in field 5.
    ImprimirTexto(I.Real(0), I.Real(1), I.Real(2), Texto, EsMemo(Tipo) ? I.Campo(5) : I.Campo(4));
}

QString TComposicionImpreso::TextoCampo(const TInstruccion &I, const TRegistro &R, const QString &Columna) const
{
    const TFieldType Tipo = R.Tabla->Columnas[R.Tabla->Columna(Columna)].Tipo;
    // Fields 5 to 7 are the mask sections for positive, negative and zero. Without the first, the
    // mask comes from the service for that column.
    if (EsReal(Tipo))
        return TextoColumna(R, Columna, MascaraReal(I.Campo(5), I.Campo(6), I.Campo(7), Servicios.Plantilla(Columna)),
                            true);
    if (EsEntero(Tipo) && !I.Campo(5).isEmpty())
        return TextoColumna(R, Columna, I.Campo(5) + QLatin1Char(';') + I.Campo(6) + QLatin1Char(';') + I.Campo(7),
                            true);
    return TextoColumna(R, Columna, QString(), false);
}

QVariant TComposicionImpreso::ValorCampoConexion(const QString &Referencia, const TRegistro &R,
                                                 TTablaImpreso *Conectado) const
{
    // What comes before the comma is the reference given to the service, and the number after it
    // selects a part of the result.
    const qsizetype Coma = Referencia.indexOf(QLatin1Char(','));
    const int Parte = Coma >= 0 ? StrToIntDef(Referencia.mid(Coma + 1).trimmed(), 0) : 0;
    TTablaImpreso Fila;
    // A failed or empty lookup returns before Conectado is filled; ImprimirCampoConexion
    // recognises the failure by its empty column list.
    if (!Servicios.RegistroConexion(Referencia.left(Coma).trimmed(), *R.Tabla, R.Fila, Fila) ||
        Fila.Columnas.isEmpty() || Fila.Filas.isEmpty())
        return {};
    // Just the first column of the first row is used.
    QVariant Valor = Fila.Filas[0].value(0);
    if (Parte > 0)
        Valor = Valor.toString()
                    .replace(QStringLiteral("\r\n"), QStringLiteral(";"))
                    .split(QLatin1Char(';'))
                    .value(Parte - 1);
    if (Conectado)
        *Conectado = Fila;
    return Valor;
}

// A column of a connected table: formatted as a column of the document, a memo wrapped; nothing on
// continuation rows.
void TComposicionImpreso::ImprimirCampoConexion(const TInstruccion &I, const TRegistro &R)
{
    const QString Campo = I.Campo(3);
    if (LineaMemoActual() != 0)
        return;
    if (Simulacion) {
        ImprimirTexto(I.Real(0), I.Real(1), I.Real(2), AbreviarTexto(Campo, 1), I.Campo(4));
        return;
    }
    TTablaImpreso Conectado;
    const QVariant Valor = ValorCampoConexion(Campo, R, &Conectado);
    if (Conectado.Columnas.isEmpty())
        return;
    const TColumnaImpreso Columna = Conectado.Columnas.front();
    // The text is not a column of Lineas, so no continuation rows can be made for it. Inside the
    // line section just its first wrapped line is printed.
    if (EsMemo(Columna.Tipo)) {
        ImprimirMemo(I.Real(0), I.Real(1), I.Real(2), Valor.toString(), I.Entero(4), I.Campo(5), Columna.Nombre, false);
        return;
    }
    // A part cut out of a value is already text, so number and date formatting is skipped for it.
    const bool EnParte = Campo.contains(QLatin1Char(','));
    const QString Texto = EnParte ? Valor.toString() : TextoCampo(I, TRegistro{&Conectado, 0}, Columna.Nombre);
    ImprimirTexto(I.Real(0), I.Real(1), I.Real(2), Texto, I.Campo(4));
}

void TComposicionImpreso::ImprimirMemo(double X, double Y, double Ancho, const QString &Texto, int Maximo,
                                       const QString &Alineacion, const QString &Columna, bool DeLineas)
{
    // Outside the line section Maximo is the number of lines allowed, so 0 prints nothing.
    if (!EstaProcesandoLineas && Maximo == 0)
        return;
    if (Texto.isEmpty())
        return;
    const QStringList Parrafos = QString(Texto).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split('\n');
    const double MaximoAncho = AnchoDispositivo(Ancho);
    int Paso = 1;
    if (!EsModoTexto) {
        // Works out the line step in format units, measuring over 100 units to lose less in
        // rounding. If 100 units are 400 pixels and the text is 17 high, 1700 / 400 gives a step
        // of 4.
        const int Cien = FLienzo->PixelesY(MMY(100));
        Paso = Cien > 0 ? int(FLienzo->AltoTexto(QStringLiteral("Ay")) * 100) / Cien : 1;
    }
    QStringList Renglones;
    QString Prefijo;
    const TFuenteImpreso Guardada = FLienzo->Fuente();
    for (QString Parrafo : Parrafos) {
        // A leading run of tags is the prefix of the paragraph's lines; a paragraph without one inherits it.
        TFuenteImpreso Fuente = Guardada;
        // The tags are taken off so that they do not count in the width, and the font they ask for
        // is used to measure.
        QString Resto = AplicarEtiquetasTexto(Parrafo, Fuente);
        if (Resto.size() != Parrafo.size() || Parrafo.trimmed().startsWith(QLatin1String("</>"))) {
            Prefijo = Parrafo.left(Parrafo.size() - Resto.size());
        } else if (!Prefijo.isEmpty()) {
            Fuente = Guardada;
            // A paragraph without tags will be printed with the inherited prefix, so it must be
            // measured in that font too; a line cut for the plain font could overflow in bold.
            AplicarEtiquetasTexto(Prefijo + Parrafo, Fuente);
        }
        FLienzo->SetFuente(Fuente);
        QString Renglon;
        for (const QString &Palabra : Resto.split(QLatin1Char(' '))) {
            const QString ConBlanco = Palabra + QLatin1Char(' ');
            // The line is closed before the word that would not fit. A single word wider than the
            // field stays whole on a line of its own.
            if (!Renglon.isEmpty() && FLienzo->AnchoTexto(Renglon + ConBlanco) > MaximoAncho) {
                // The tags go in front of each wrapped line because ImprimirTexto handles lines
                // one by one and restores the font after each.
                Renglones << Prefijo + Renglon;
                Renglon.clear();
            }
            Renglon += ConBlanco;
        }
        // An empty paragraph yields a line with one blank, so blank lines in the memo keep their
        // height.
        Renglones << Prefijo + Renglon;
        FLienzo->SetFuente(Guardada);
    }
    for (QString &R : Renglones) {
        R.remove(QLatin1Char('\t'));
        // The last character is kept even if it is a blank, so the line does not become empty.
        while (R.endsWith(QLatin1Char(' ')) && R.size() > 1)
            R.chop(1);
    }

    if (EstaProcesandoLineas) {
        // A memo of one line is its own last line, so it carries the marker at once.
        if (Renglones.size() == 1)
            Renglones[0] += kUltimaLinea;
        ImprimirTexto(X, Y, Ancho, Renglones[0], Alineacion);
        if (!DeLineas || FFilaLinea < 0)
            return;
        // The other lines become continuation rows right after the row, replacing earlier ones.
        const int ColMemo = Lineas.Columna(QStringLiteral("LineaMemo"));
        // Without a LineaMemo column there is no way to mark continuation rows, so just the first
        // line is printed.
        if (ColMemo < 0)
            return;
        const int ColTexto = Lineas.Columna(Columna);
        const int Base = FFilaLinea;
        int Siguiente = FIndiceLinea + 1;
        // Composing the same memo again, as happens after ExpandirMemosLineas, first takes out its
        // earlier rows, so the lines are not doubled. The rows remain in Lineas.Filas but are no
        // longer visited.
        while (Siguiente < FLineasDocumento.size() && Lineas.Filas[FLineasDocumento[Siguiente]][ColMemo].toInt() >= 1)
            FLineasDocumento.removeAt(Siguiente);
        for (int N = 1; N < Renglones.size(); ++N) {
            // Other cells stay null, so amounts are neither printed nor summed again. Just the
            // linking fields and Linea are copied from the row that owns the memo.
            QVariantList Fila(Lineas.Columnas.size());
            for (const QString &Campo :
                 (CamposDetalle.isEmpty() ? CamposMaestros : CamposDetalle) + QStringList{QStringLiteral("Linea")}) {
                const int C = Lineas.Columna(Campo);
                if (C >= 0)
                    Fila[C] = Lineas.Filas[Base][C];
            }
            // Numbered from 1, as 0 stands for an ordinary row.
            Fila[ColMemo] = N;
            Fila[ColTexto] = Renglones[N] + (N == Renglones.size() - 1 ? kUltimaLinea : QString());
            // The row goes at the end of the table so that existing row numbers stay valid. Its
            // place in the document is given by FLineasDocumento, where line N is put N places
            // after the current one.
            Lineas.Filas.append(Fila);
            FLineasDocumento.insert(FIndiceLinea + N, int(Lineas.Filas.size() - 1));
        }
        return;
    }
    const int Lineas_ = qMin(Maximo, int(Renglones.size()));
    // Outside the line section the wrapped lines are drawn here, one step apart. The final line of
    // a justified memo is changed to "I" so that it is not stretched.
    for (int N = 0; N < Lineas_; ++N)
        ImprimirTexto(X, Y + N * Paso, Ancho, Renglones[N],
                      Alineacion == QLatin1String("J") && N == Renglones.size() - 1 ? QStringLiteral("I") : Alineacion);
}

void TComposicionImpreso::ExpandirMemosLineas()
{
    // A simulation prints names instead of memo texts, so there is nothing to wrap.
    if (Simulacion)
        return;
    // Composing the memo columns once, off the page, writes the continuation
    // rows, so the number of lines is known before the page breaks.
    TLienzoImpreso *Lienzo = FLienzo;
    // A recording canvas with the same resolution, page and font stands in for the real one, so
    // the lines break where they will break on paper.
    TLienzoGrabacion Medidor(Lienzo->Resolucion());
    Medidor.NuevaPagina(Pagina);
    Medidor.SetFuente(Lienzo->Fuente());
    FLienzo = &Medidor;
    const bool Lin = EstaProcesandoLineas;
    const int Numero = NumeroLinea;
    EstaProcesandoLineas = true;
    // The member FIndiceLinea is used as the counter because ImprimirMemo inserts its rows
    // relative to it. The list grows meanwhile, and the inserted rows are skipped by the test
    // below.
    for (FIndiceLinea = 0; FIndiceLinea < FLineasDocumento.size(); ++FIndiceLinea) {
        FFilaLinea = FLineasDocumento[FIndiceLinea];
        if (LineaMemoActual() != 0)
            continue;
        for (qsizetype N = 1; N < Instrucciones.InstrucLin.size(); ++N) {
            const TInstruccion I = DividirInstruccion(Instrucciones.InstrucLin[N], Instrucciones.Delimitador);
            // Font changes between elements alter the text widths, so they are followed here as
            // well. Connected columns are left out because they create no rows.
            if (I.Clave == QLatin1String("Font"))
                AsignarFuente(I);
            else if (I.Clave == QLatin1String("Camp") && !I.Campo(3).contains(QLatin1Char('.'))) {
                const int C = Lineas.Columna(I.Campo(3));
                if (C >= 0 && EsMemo(Lineas.Columnas[C].Tipo)) {
                    // ImprimirCampo is called directly here, so the key that EjecutarInstruccion
                    // would have stored is set by hand.
                    FInstruccion = I.Clave;
                    ImprimirCampo(I);
                }
            }
        }
    }
    // The state used for measuring is undone, or the first page would start in the middle of a
    // line.
    EstaProcesandoLineas = Lin;
    NumeroLinea = Numero;
    FFilaLinea = -1;
    // The pointer goes back to the real canvas before Medidor is destroyed at the end of the
    // function.
    FLienzo = Lienzo;
}

void TComposicionImpreso::ImprimirExpresion(const TInstruccion &I)
{
    const QString Expresion = I.Campo(3);
    if (Simulacion) {
        ImprimirTexto(I.Real(0), I.Real(1), I.Real(2), AbreviarTexto(Expresion, 1), I.Campo(4));
        return;
    }
    // An operator needs a blank on both sides, so a hyphen or an "x" inside a name does not split
    // it. The letter x multiplies, like "*".
    static const QRegularExpression Operador(QStringLiteral(" ([-+*x/]) "));
    QStringList Operandos;
    QStringList Operadores;
    qsizetype Desde = 0;
    // "Cantidad * Precio - Descuento" gives three operands and two operators; what follows the
    // last operator is added after the loop, so there is one operand more than operators.
    for (auto M = Operador.globalMatch(Expresion); M.hasNext();) {
        const auto Hallado = M.next();
        Operandos << Expresion.mid(Desde, Hallado.capturedStart() - Desde);
        Operadores << Hallado.captured(1);
        Desde = Hallado.capturedEnd();
    }
    Operandos << Expresion.mid(Desde);
    const TRegistro R = Actual();
    auto ValorOperando = [&](QString Operando) {
        Operando.remove(QRegularExpression(QStringLiteral("[-+*/]")));
        Operando = Operando.trimmed();
        double Numero = 0;
        // An operand is tried as a number first, then as a connected reference if it has a dot,
        // then as a column. What cannot be read counts as 0.
        if (TryStrToFloat(Operando, Numero))
            return Numero;
        if (Operando.contains(QLatin1Char('.')))
            return ANumero(ValorCampoConexion(Operando, R), Numero) ? Numero : 0.0;
        return ANumero(Valor(R, Operando), Numero) ? Numero : 0.0;
    };
    double Resultado = ValorOperando(Operandos.first());
    // Evaluated strictly from left to right, without precedence: 2 + 3 * 4 gives 20. A division by
    // zero gives 0 and the calculation goes on.
    for (qsizetype N = 0; N < Operadores.size(); ++N) {
        const double V = ValorOperando(Operandos[N + 1]);
        const QString &Op = Operadores[N];
        if (Op == QLatin1String("+"))
            Resultado += V;
        else if (Op == QLatin1String("-"))
            Resultado -= V;
        else if (Op == QLatin1String("/"))
            Resultado = V == 0 ? 0 : Resultado / V;
        else
            Resultado *= V;
    }
    // Without a mask in the instruction, the one for the last operand is used.
    const QString Ultimo = Operandos.last().remove(QRegularExpression(QStringLiteral("[-+*/]"))).trimmed();
    ImprimirTexto(I.Real(0), I.Real(1), I.Real(2),
                  FormatFloat(MascaraReal(I.Campo(5), I.Campo(6), I.Campo(7), Servicios.Plantilla(Ultimo)), Resultado),
                  I.Campo(4));
}

void TComposicionImpreso::ImprimirSuma(const TInstruccion &I)
{
    const QString Campo = I.Campo(3);
    if (Simulacion) {
        ImprimirTexto(I.Real(0), I.Real(1), I.Real(2), AbreviarTexto(Campo, 1), I.Campo(4));
        return;
    }
    // A field that is not being summed prints nothing, which differs from a sum of 0.
    const qsizetype Slot = CamposSuma.indexOf(Campo);
    if (Slot < 0)
        return;
    ImprimirTexto(I.Real(0), I.Real(1), I.Real(2),
                  FormatFloat(MascaraReal(I.Campo(5), I.Campo(6), I.Campo(7), Servicios.Plantilla(Campo)), Sumas[Slot]),
                  I.Campo(4));
}

// Graphic elements ------------------------------------------------------------------------

void TComposicionImpreso::AsignarFuente(const TInstruccion &I)
{
    // An empty name or a size of 0 keeps the current one, whereas colour and style are replaced
    // each time: with no colour given the text turns black, and the styles start from none.
    TFuenteImpreso Fuente = FLienzo->Fuente();
    if (!I.Campo(0).isEmpty())
        Fuente.Nombre = I.Campo(0);
    const double Tamano = I.Real(1);
    // The size follows the vertical compression, or the horizontal one when the vertical is 1, and
    // is cut to a whole number: 10 at 0.85 gives 8.
    if (Tamano != 0)
        Fuente.Tamano = std::trunc(Tamano * (CompresionY != 1 ? CompresionY : CompresionX));
    const TColor Color = ColorDeTexto(I.Campo(2).isEmpty() ? QStringLiteral("Negro") : I.Campo(2));
    // A TColor keeps red in its lowest byte and blue in the third, the reverse of the usual RGB
    // order.
    Fuente.Color = QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
    Fuente.Estilo = 0;
    for (const QString &Nombre : I.Campo(3).split(QLatin1Char(',')))
        Fuente.Estilo |= EstiloFuenteDeNombre(Nombre);
    FLienzo->SetFuente(Fuente);
}

namespace {

QColor ColorQt(const QString &Texto)
{
    const TColor Color = ColorDeTexto(Texto);
    return QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
}

TLapizImpreso Lapiz(const TInstruccion &I, int Ancho, int ColorCampo, int EstiloCampo)
{
    TLapizImpreso L;
    // A missing or zero width becomes 1. The integer parameters are field positions, not values.
    L.Ancho = I.Entero(Ancho) != 0 ? I.Entero(Ancho) : 1;
    L.Color = ColorQt(I.Campo(ColorCampo));
    const QString Estilo = I.Campo(EstiloCampo);
    // An empty or unknown style name draws a solid line.
    L.Estilo = Estilo == QLatin1String("Puntos")    ? Qt::DotLine
               : Estilo == QLatin1String("Ninguno") ? Qt::NoPen
                                                    : Qt::SolidLine;
    return L;
}

} // namespace

void TComposicionImpreso::DibujarRectangulo(const TInstruccion &I)
{
    TBrochaImpreso Brocha;
    Brocha.Color = ColorQt(I.Campo(7));
    // Without "Solido" the rectangle is hollow, so what lies beneath stays visible.
    Brocha.Estilo = I.Campo(8) == QLatin1String("Solido") ? Qt::SolidPattern : Qt::NoBrush;
    const QPointF Desde(MMX(PosicionX(I.Real(0))), MMY(PosicionY(I.Real(1))));
    const QPointF Hasta(MMX(PosicionX(I.Real(2))), MMY(PosicionY(I.Real(3))));
    QSizeF Esquinas;
    if (I.Real(9) != 0 || I.Real(10) != 0)
        Esquinas = QSizeF(MMX(PosicionX(I.Real(9))), MMY(PosicionY(I.Real(10))));
    FLienzo->Rectangulo(QRectF(Desde, Hasta), Lapiz(I, 4, 5, 6), Brocha, Esquinas);
}

void TComposicionImpreso::DibujarLinea(const TInstruccion &I)
{
    FLienzo->Linea(QPointF(MMX(PosicionX(I.Real(0))), MMY(PosicionY(I.Real(1)))),
                   QPointF(MMX(PosicionX(I.Real(2))), MMY(PosicionY(I.Real(3)))), Lapiz(I, 4, 5, 6));
}

void TComposicionImpreso::DibujarGrafico(double X1, double Y1, double X2, double Y2, const QImage &Imagen)
{
    // A file that failed to load, or a code that produced no image, ends here without drawing.
    if (Imagen.isNull())
        return;
    const QPointF Desde(MMX(PosicionX(X1)), MMY(PosicionY(Y1)));
    // Tested on the written values, before margins are added. With no second corner an empty size
    // is passed and the canvas decides how large the picture is.
    if (X2 == 0 && Y2 == 0)
        FLienzo->Imagen(QRectF(Desde, QSizeF()), Imagen);
    else
        FLienzo->Imagen(QRectF(Desde, QPointF(MMX(PosicionX(X2)), MMY(PosicionY(Y2)))), Imagen);
}

void TComposicionImpreso::DibujarGrafico(const TInstruccion &I)
{
    if (Simulacion)
        return;
    QString Fuente = I.Campo(4);
    QImage Imagen;
    QString Ruta;
    bool DeDatos = false;
    // "Camp:" takes the picture from the data: either its bytes or the path of a file. Without it,
    // the field itself is the path.
    if (Fuente.contains(QLatin1String("Camp:"))) {
        Fuente.remove(QStringLiteral("Camp:"));
        const TRegistro R = Actual();
        if (Fuente.contains(QLatin1Char('.'))) {
            Ruta = ValorCampoConexion(Fuente, R).toString();
            if (Fuente.contains(QLatin1String("BLOBTAB"), Qt::CaseInsensitive)) {
                // The lookup returns text, so the picture's bytes are recovered from it as
                // Latin-1. The text is then cleared so that it is not tried as a path as well.
                Imagen.loadFromData(Ruta.toLatin1());
                Ruta.clear();
            }
        } else if (TieneColumna(R, Fuente)) {
            const QVariant V = Valor(R, Fuente);
            // The column type decides: binary columns hold the picture, others the path to it.
            if (EsBinario(R.Tabla->Columnas[R.Tabla->Columna(Fuente)].Tipo))
                Imagen.loadFromData(V.toByteArray());
            else
                Ruta = V.toString();
        }
        DeDatos = true;
    } else {
        Ruta = Fuente;
    }
    if (!Ruta.isEmpty()) {
        // "\" is a separator; a relative path is taken in the working folder, and
        // a path that comes from document data may not climb out of its folder.
        QString Portable = PortablePath(Ruta);
        // Compared by whole folder names, so a file called "a..b.png" is accepted.
        if (DeDatos && Portable.split(QLatin1Char('/')).contains(QStringLiteral("..")))
            return;
        if (QFileInfo(Portable).isRelative() && !Servicios.DirectorioTrabajo.isEmpty())
            Portable = JoinPath(Servicios.DirectorioTrabajo, Portable);
        Imagen.load(ResolveFileName(Portable));
    }
    DibujarGrafico(I.Real(0), I.Real(1), I.Real(2), I.Real(3), Imagen);
}

void TComposicionImpreso::DibujarCodigoBarras(const TInstruccion &I)
{
    QString Valor_ = I.Campo(4);
    const TRegistro R = Actual();
    if (Valor_.startsWith(QLatin1String("Camp:"))) {
        const QString Columna = Valor_.mid(5);
        // A name that is not a column is encoded as it stands, without the "Camp:" prefix.
        Valor_ = TieneColumna(R, Columna) ? Valor(R, Columna).toString() : Columna;
    } else if (Valor_.startsWith(QLatin1String("Conc:"))) {
        Valor_ = EvaluarConcatenacion(Valor_.mid(5), R);
    }
    TPrintBarcode Codigo;
    // Automatic position and size are turned off because both are set below from the instruction's
    // rectangle.
    Codigo.SetAutoPosition(false);
    Codigo.SetAutoSizing(false);
    const QString Tipo = I.Campo(5);
    // Used when the type is missing or unknown.
    TBarCodeType T = TBarCodeType::EAN13;
    if (Tipo == QLatin1String("EAN8"))
        T = TBarCodeType::EAN8;
    else if (Tipo == QLatin1String("EAN128"))
        T = TBarCodeType::EAN128;
    else if (Tipo == QLatin1String("Code39"))
        T = TBarCodeType::Code39;
    else if (Tipo == QLatin1String("Code128"))
        T = TBarCodeType::Code128;
    else if (Tipo == QLatin1String("Interleaved2OF5"))
        T = TBarCodeType::Interleaved2Of5;
    else if (Tipo == QLatin1String("UPCA")) {
        // A UPC-A number is an EAN-13 one with a leading zero, so its 12 digits become 13 and the
        // EAN-13 type is kept.
        Valor_.prepend(QLatin1Char('0'));
        Codigo.SetAutoSizing(true);
    }
    Codigo.SetBarCodeType(T);
    Codigo.SetText(Valor_);
    const double Aumento = I.Campo(6).isEmpty() ? 1 : I.Real(6, 1);
    if (Aumento != 1) {
        Codigo.SetMagnification(Aumento);
        Codigo.SetHeightInInches(Aumento);
    }
    const int X1 = FLienzo->PixelesX(MMX(PosicionX(I.Real(0))));
    const int Y1 = FLienzo->PixelesY(MMY(PosicionY(I.Real(1))));
    const int X2 = FLienzo->PixelesX(MMX(PosicionX(I.Real(2))));
    const int Y2 = FLienzo->PixelesY(MMY(PosicionY(I.Real(3))));
    const QString Giro = I.Campo(7);
    // For a quarter turn the code is drawn with width and height exchanged, so that once turned it
    // has the proportions of the rectangle.
    const bool Cruzado = Giro == QLatin1String("Girar+90") || Giro == QLatin1String("Girar-90");
    const int Ancho = qAbs(X2 - X1);
    const int Alto = qAbs(Y2 - Y1);
    // Limits the picture to twice the longer side of the page, since it is held in memory pixel by
    // pixel. An empty rectangle is refused too, because no image can be made from it.
    const int Lado = 2 * qMax(FLienzo->AnchoPagina(), FLienzo->AltoPagina());
    if (Ancho == 0 || Alto == 0 || Ancho > Lado || Alto > Lado)
        return;
    Codigo.SetLeft(0);
    Codigo.SetTop(0);
    Codigo.SetWidth(Cruzado ? Alto : Ancho);
    Codigo.SetHeight(Cruzado ? Ancho : Alto);
    Codigo.DensidadX = FLienzo->PixelesX(MMX(PosicionX(10))) / 10.0 * (Impresora ? 1.3 : 1);
    Codigo.DensidadY = FLienzo->PixelesY(MMY(PosicionY(10))) / 10.0;
    // Drawn at the surface's resolution on a picture of its own, then turned and placed.
    QImage Imagen(Codigo.Width(), Codigo.Height(), QImage::Format_RGB32);
    // A new QImage has undefined contents, so the background must be painted first.
    Imagen.fill(Qt::white);
    {
        // The inner block ends the painter before the image is turned.
        QPainter Pintor(&Imagen);
        Codigo.DrawBarCode(Pintor, FLienzo->Resolucion());
    }
    // Qt turns clockwise for positive angles, so "Girar+90" is a turn to the left.
    if (Giro == QLatin1String("Girar+90"))
        Imagen = Imagen.transformed(QTransform().rotate(-90));
    else if (Giro == QLatin1String("Girar-90"))
        Imagen = Imagen.transformed(QTransform().rotate(90));
    else if (Giro == QLatin1String("Girar180"))
        Imagen = Imagen.transformed(QTransform().rotate(180));
    DibujarGrafico(I.Real(0), I.Real(1), I.Real(2), I.Real(3), Imagen);
}

void TComposicionImpreso::DibujarCodigoQR(const TInstruccion &I)
{
    DibujarCodigo2D(I, true);
}

void TComposicionImpreso::DibujarDataMatrix(const TInstruccion &I)
{
    DibujarCodigo2D(I, false);
}

void TComposicionImpreso::DibujarCodigo2D(const TInstruccion &I, bool QR)
{
    if (Simulacion)
        return;
    const QString Concatenacion = I.Campo(4);
    // This particular code goes on the first page of the document only.
    if (QR && Concatenacion == QLatin1String("QRSDH") && NumeroPagina > 1)
        return;
    // No flag for missing parts is passed, so an unknown column adds nothing and the remaining
    // parts are still encoded.
    const QString Texto = EvaluarConcatenacion(Concatenacion, Actual());
    // A value that reached the data as the word "null" is treated as having no code.
    if (QR && Texto.toLower() == QLatin1String("null"))
        return;
    const QImage Imagen = QR ? CodigoQR(Texto) : CodigoDataMatrix(Texto.toUtf8());
    DibujarGrafico(I.Real(0), I.Real(1), I.Real(2), I.Real(3), Imagen);
}

// TicketBAI ---------------------------------------------------------------------------------

void TComposicionImpreso::BloqueTicketBAI()
{
    // Both columns are needed: one for the identifier and the other for the contents of the QR
    // code.
    if (Cabecera.Columna(QStringLiteral("IdTicketBAI")) < 0 || Cabecera.Columna(QStringLiteral("QRTicketBAI")) < 0)
        return;
    EstaProcesandoLineas = false;
    // Without a line height the block is taken to need a page of its own.
    const bool Cabe = AlturaLinea != 0 && NumeroLineasMax - 40 / AlturaLinea >= NumeroLinea - 1;
    // The block needs 40 units above the end of the body. With room for 30 lines of height 5 it
    // takes 8 of them, so it fits when at most 22 have been printed. Otherwise the page is closed
    // as in a normal break and the block goes on a new one.
    if (!Cabe) {
        ImprimirPieSumaYSigue();
        ImprimirPiePagina();
        SiguienteCelda();
        NumeroLinea = 1;
        ImprimirCabecera();
    }
    // A becomes the lowest edge of the header's frames and Limite the rightmost edge over header
    // and footer; the block is placed by these two.
    int A = 0;
    int Limite = 0;
    for (const QStringList *Seccion : {&Instrucciones.InstrucCab, &Instrucciones.InstrucPie})
        for (const QString &Linea : *Seccion)
            if (Linea.startsWith(QLatin1String("Rect=")) || Linea.startsWith(QLatin1String("Line="))) {
                const TInstruccion I = DividirInstruccion(Linea, Instrucciones.Delimitador);
                if (Seccion == &Instrucciones.InstrucCab)
                    A = qMax(A, Truncado(I, 3));
                Limite = qMax(Limite, I.Entero(2));
            }
    // The body frame is shortened by the same 40 units that the footer rises.
    ExtenderMarcoCuerpo(-40);
    if (!Cabe)
        for (const QString &Linea : std::as_const(Instrucciones.InstrucLin))
            if (Linea.startsWith(QLatin1String("Camp=")) && Linea.contains(QLatin1String("Descripcion"))) {
                const TInstruccion I = DividirInstruccion(Linea, Instrucciones.Delimitador);
                // The line flag is off, so InicioLineas is given as an absolute height. The first
                // Camp whose text contains "Descripcion" lends its position and width to the
                // notice.
                ImprimirTexto(I.Real(0), InicioLineas, I.Real(2),
                              QStringLiteral("Página forzada por normativa TicketBAI"), QString());
                break;
            }
    // The footer rises 40 units and leaves a free strip at the bottom. A grows to the lowest
    // footer edge before the move, so the block fills that strip. ComponerDocumento restores the
    // section afterwards.
    Instrucciones.InstrucPie = DesplazarLineas(Instrucciones.InstrucPie, 40, true, &A);
    // Returns to black without styles and keeps the current name and size.
    EjecutarInstruccion(QStringLiteral("Font=;;Negro;"));
    const QString &Formato = FormatoActual.Formato;
    // B is the page width in millimetres. Upright pages centre the block and wide ones align it to
    // the right. A custom "100x150" gives a width of 100 and is centred, because its height is not
    // smaller.
    int B = 210;
    bool Centrado = true;
    if (Formato == QLatin1String("A4-Apaisado")) {
        B = 297;
        Centrado = false;
    } else if (Formato == QLatin1String("A5")) {
        B = 148;
    } else if (Formato == QLatin1String("A5-Apaisado")) {
        Centrado = false;
    } else if (Formato != QLatin1String("A4") && Formato.contains(QLatin1Char('x'))) {
        const QStringList Partes = Formato.split(QLatin1Char('x'));
        B = StrToIntDef(Partes.value(0).trimmed(), 210);
        Centrado = StrToIntDef(Partes.value(1).trimmed(), 297) >= B;
    }
    // Without frames to align with, the page edge is used.
    if (Limite == 0)
        Limite = B;
    // The positions below are absolute, so the footer offset must be off.
    EstaProcesandoPie = false;
    EjecutarInstruccion(QStringLiteral("Camp=0;%1;%2;IdTicketBAI;%3")
                            .arg(A - 35)
                            .arg(Centrado ? B : Limite)
                            .arg(Centrado ? QStringLiteral("C") : QStringLiteral("D")));
    // The code is 30 units wide: centred on 210 it runs from 90 to 120, otherwise it ends 5 units
    // before Limite. With A at 280 it takes the heights 250 to 280, and the identifier sits above
    // it at 245.
    const int X = Centrado ? B / 2 - 15 : Limite - 35;
    EjecutarInstruccion(QStringLiteral("QRCd=%1;%2;%3;%4;QRTicketBAI").arg(X).arg(A - 30).arg(X + 30).arg(A));
}

QString TextoValorImpreso(const TTablaImpreso &Tabla, int Fila, int Columna)
{
    // Row and column must exist, as neither is checked.
    const QVariant V = Tabla.Filas[Fila][Columna];
    const TFieldType Tipo = Tabla.Columnas[Columna].Tipo;
    // Binary contents have no readable form, so they give an empty text like a null.
    if (V.isNull() || EsBinario(Tipo))
        return {};
    if (Tipo == TFieldType::ftTime)
        return FormatDateTime(QStringLiteral("hh:nn:ss"), AFechaHora(V));
    if (EsFecha(Tipo))
        return TextoFecha(Tipo, V);
    double Numero = 0;
    // No mask is applied, so the decimals are those of the value, unlike the printed fields. A
    // real number that cannot be read falls through to its raw text.
    if (EsReal(Tipo) && ANumero(V, Numero))
        return FloatToStr(Numero);
    return V.toString();
}

} // namespace qvn
