/*
 * Writes Excel workbooks, signs PDF files and computes a keyed digest of a text. A workbook is
 * made cell by cell, in the order open, column widths, rows, close, or in one call from three
 * texts describing styles, data and options. Both ways share the open document held in libro_,
 * write into a temporary file beside the destination and end in CerrarDocumentoMasivo, which gives
 * that file its final name. Failures come back as false, with a message where the method has a
 * parameter for it. PDF signing goes through a replaceable signer and a certificate search
 * installed from outside, while the digest keeps no state.
 */
#include "SuiteCOM.h"

#include <platform/os/Clock.h>
#include <platform/rtl/FormatSettings.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/suite/FirmaPDF.h>

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTime>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <optional>
#include <xlsxwriter.h>

namespace qvn {

struct bcExcel::Libro
{
    // Null once the workbook has been closed; closing frees the workbook, so a second close on the
    // same pointer must not happen.
    lxw_workbook *workbook = nullptr;
    // The sheet and the two formats belong to the workbook and die with it, so nothing here frees
    // them.
    lxw_worksheet *worksheet = nullptr;
    lxw_format *fecha = nullptr;
    lxw_format *hora = nullptr;
    QString destino;
    QByteArray nombre; // the file beside destino the workbook is written in
};

namespace {

// The longest start of the text whose stored form fits a cell, never splitting a surrogate pair.
QString RecortadoParaCelda(const QString &texto, bool &recortado)
{
    // The limit applies to the escaped text, which can be longer than the source, so the first cut
    // by source length may not be enough.
    recortado = texto.size() > bcExcel::MaxCaracteresCelda;
    qsizetype longitud = std::min<qsizetype>(texto.size(), bcExcel::MaxCaracteresCelda);
    if (recortado && texto[longitud - 1].isHighSurrogate())
        --longitud;
    QString escapado = EscaparTextoCeldaExcel(texto.left(longitud));
    while (escapado.size() > bcExcel::MaxCaracteresCelda) {
        recortado = true;
        // The cut is made on the source and escaped again, so an escape sequence is never left
        // half written. Each escape adds six characters: a text at the limit holding one _x0041_
        // comes out six over, and six source characters are dropped.
        longitud -= escapado.size() - bcExcel::MaxCaracteresCelda;
        if (longitud > 0 && texto[longitud - 1].isHighSurrogate())
            --longitud;
        escapado = EscaparTextoCeldaExcel(texto.left(longitud));
    }
    return escapado;
}

// Rows and columns reach the cell methods counted from 1; the writer counts from 0, so a 0 here
// would wrap to a huge index after the subtraction.
bool Celda(lxw_worksheet *hoja, int fila, int columna)
{
    return hoja && fila >= 1 && columna >= 1;
}

// An invalid date leaves year, month and day at zero, which the writer takes as a time without a
// date: 06:00:00 is then stored as 0.25 of a day.
lxw_datetime FechaHora(const QDate &fecha, const QTime &hora)
{
    lxw_datetime valor{};
    if (fecha.isValid()) {
        valor.year = fecha.year();
        valor.month = fecha.month();
        valor.day = fecha.day();
    }
    valor.hour = hora.hour();
    valor.min = hora.minute();
    valor.sec = hora.second();
    return valor;
}

} // namespace

// Spreadsheets read _xHHHH_ inside a cell as the character with that code, so a literal _x0041_
// would show as A. Escaping its first underscore gives _x005F_x0041_, which shows as typed. The
// lookahead consumes nothing after the underscore, so sequences sharing one are both found.
QString EscaparTextoCeldaExcel(const QString &Texto)
{
    // Every "_" that starts such a sequence, also one that ends the previous sequence.
    static const QRegularExpression escape(QStringLiteral("_(?=x[0-9A-Fa-f]{4}_)"));
    return QString(Texto).replace(escape, QStringLiteral("_x005F_"));
}

bcExcel::bcExcel() = default;

namespace {

// An empty file of its own beside Destino, made with the usual mode of new
// files (Destino's own when it is there): the workbook is written in it and
// takes Destino's name only when whole, so a stopped export leaves the
// previous file as it was.
QString ArchivoJunto(const QString &Destino, QString &msgError)
{
    const QFileInfo destino(Destino);
    // Renaming over a file depends on the folder's permissions, not on the file's, so a read-only
    // destination has to be refused here or it would be replaced.
    if (destino.exists() && !destino.isWritable()) {
        msgError = QStringLiteral("No se puede escribir en el archivo ") + Destino;
        return {};
    }
    for (int intento = 0; intento < 16; ++intento) {
        QFile archivo(Destino +
                      QStringLiteral(".%1.tmp").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        // NewOnly fails when the name is taken, so two exports to the same destination cannot
        // share a temporary file. The empty file stays behind to reserve the name until the writer
        // opens it.
        if (archivo.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (destino.exists())
                archivo.setPermissions(destino.permissions());
            return archivo.fileName();
        }
        // A name already taken is worth another random try; any other failure, such as a missing
        // folder, would repeat and ends the search with the system's message.
        if (QFileInfo::exists(archivo.fileName()))
            continue;
        msgError =
            QStringLiteral("No se puede crear el archivo ") + Destino + QStringLiteral(": ") + archivo.errorString();
        return {};
    }
    msgError = QStringLiteral("No se puede crear el archivo ") + Destino;
    return {};
}

} // namespace

bcExcel::~bcExcel()
{
    // A workbook never closed is an export that stopped: its file goes.
    if (libro_ && libro_->workbook) {
        // Closing is also what frees the workbook, and it writes the file out, so the removal has
        // to come after it.
        workbook_close(libro_->workbook);
        QFile::remove(QFile::decodeName(libro_->nombre));
    }
}

bool bcExcel::CrearDocumentoMasivo(const QString &NombreArchivo, QString &msgError)
{
    return Abrir(NombreArchivo, true, msgError);
}

// With MemoriaConstante the writer keeps just the current row in memory, so rows must be written
// in ascending order. CrearDocumento_2 turns it off because its cells may come in any order and
// its merged ranges are written before the cells.
bool bcExcel::Abrir(const QString &NombreArchivo, bool MemoriaConstante, QString &msgError)
{
    msgError.clear();
    const QString junto = ArchivoJunto(NombreArchivo, msgError);
    if (junto.isEmpty())
        return false;
    libro_ = std::make_unique<Libro>();
    libro_->destino = NombreArchivo;
    // Kept in the file system's encoding because both the writer and the final rename take a plain
    // C path.
    libro_->nombre = QFile::encodeName(junto);
    lxw_workbook_options opciones{};
    opciones.constant_memory = MemoriaConstante ? LXW_TRUE : LXW_FALSE;
    libro_->workbook = workbook_new_opt(libro_->nombre.constData(), &opciones);
    if (!libro_->workbook) {
        msgError = QStringLiteral("No se pudo crear el libro");
        QFile::remove(junto);
        // Without the reset the later calls, which test libro_, would take the document as open.
        libro_.reset();
        return false;
    }
    libro_->worksheet = workbook_add_worksheet(libro_->workbook, nullptr);
    // Dates and times are stored as plain numbers; without these formats the cells would show the
    // number instead of a date or an hour.
    libro_->fecha = workbook_add_format(libro_->workbook);
    format_set_num_format(libro_->fecha, "dd/mm/yyyy");
    libro_->hora = workbook_add_format(libro_->workbook);
    format_set_num_format(libro_->hora, "hh:mm:ss");
    return true;
}

// The start and close calls for columns, sheet and rows write nothing: they tell the caller
// whether a document is open, and IniciarFilaMasivo also refuses a row below 1.
bool bcExcel::IniciarDatosColumnas()
{
    return libro_ != nullptr;
}

bool bcExcel::AsignarAnchoColumnaMasivo(int IndiceColumna, int Ancho)
{
    if (!libro_ || IndiceColumna < 1)
        return false;
    // The same column goes as first and last, so the width applies to it alone; the width is in
    // characters, not pixels.
    const auto columna = lxw_col_t(IndiceColumna - 1);
    return worksheet_set_column(libro_->worksheet, columna, columna, Ancho, nullptr) == LXW_NO_ERROR;
}

bool bcExcel::CerrarDatosColumnas()
{
    return libro_ != nullptr;
}

bool bcExcel::IniciarDatosHoja()
{
    return libro_ != nullptr;
}

bool bcExcel::IniciarFilaMasivo(int IndiceFila)
{
    return libro_ != nullptr && IndiceFila >= 1;
}

bool bcExcel::AsignarValorCeldaStringMasivo(int IndiceFila, int IndiceColumna, const QString &Valor)
{
    if (!libro_ || !Celda(libro_->worksheet, IndiceFila, IndiceColumna))
        return false;
    // An empty value counts as written but creates no cell.
    if (Valor.isEmpty())
        return true;
    bool recortado = false;
    const QString texto = RecortadoParaCelda(Valor, recortado);
    // A shortened text is still a success for the caller; the counter is the trace that something
    // was lost.
    if (recortado)
        ++recortados_;
    return worksheet_write_string(libro_->worksheet, lxw_row_t(IndiceFila - 1), lxw_col_t(IndiceColumna - 1),
                                  texto.toUtf8().constData(), nullptr) == LXW_NO_ERROR;
}

// A text that is not an integer is written unchanged as text, so no value is rejected for its
// shape. The number itself goes through AsignarValorCeldaNumeroMasivo, which checks the document
// and the position.
bool bcExcel::AsignarValorCeldaIntegerMasivo(int IndiceFila, int IndiceColumna, const QString &Valor)
{
    bool ok = false;
    const qlonglong numero = Valor.trimmed().toLongLong(&ok);
    // A cell's number is a double: an integer past 2^53 would change its last digits, so it goes as its text.
    constexpr qlonglong MayorEnteroExacto = qlonglong(1) << 53;
    // 9007199254740993, one past the limit, would be stored as 9007199254740992. Such a number
    // goes trimmed as text, while a value that did not parse keeps its spaces.
    if (!ok || numero > MayorEnteroExacto || numero < -MayorEnteroExacto)
        return AsignarValorCeldaStringMasivo(IndiceFila, IndiceColumna, ok ? Valor.trimmed() : Valor);
    return AsignarValorCeldaNumeroMasivo(IndiceFila, IndiceColumna, double(numero));
}

bool bcExcel::AsignarValorCeldaDecimalMasivo(int IndiceFila, int IndiceColumna, const QString &Valor)
{
    bool ok = false;
    // The conversion takes a point as the decimal separator whatever the program's settings: 12.5
    // becomes a number, while 12,5 fails and stays text.
    const double numero = Valor.trimmed().toDouble(&ok);
    if (!ok)
        return AsignarValorCeldaStringMasivo(IndiceFila, IndiceColumna, Valor);
    return AsignarValorCeldaNumeroMasivo(IndiceFila, IndiceColumna, numero);
}

bool bcExcel::AsignarValorCeldaNumeroMasivo(int IndiceFila, int IndiceColumna, double Valor)
{
    if (!libro_ || !Celda(libro_->worksheet, IndiceFila, IndiceColumna))
        return false;
    return worksheet_write_number(libro_->worksheet, lxw_row_t(IndiceFila - 1), lxw_col_t(IndiceColumna - 1), Valor,
                                  nullptr) == LXW_NO_ERROR;
}

bool bcExcel::AsignarValorCeldaFechaMasivo(int IndiceFila, int IndiceColumna, const QString &Valor)
{
    // The day must exist in the calendar: 31/02/2024 has the right shape but gives an invalid date
    // and is written as text.
    const QDate fecha = QDate::fromString(Valor.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!fecha.isValid())
        return AsignarValorCeldaStringMasivo(IndiceFila, IndiceColumna, Valor);
    return AsignarValorCeldaFechaMasivo(IndiceFila, IndiceColumna, fecha);
}

bool bcExcel::AsignarValorCeldaFechaMasivo(int IndiceFila, int IndiceColumna, QDate Valor)
{
    // Unlike the overload taking text, an invalid date has no text to fall back on, so nothing is
    // written and the result is false.
    if (!libro_ || !Valor.isValid() || !Celda(libro_->worksheet, IndiceFila, IndiceColumna))
        return false;
    lxw_datetime valor = FechaHora(Valor, QTime(0, 0));
    return worksheet_write_datetime(libro_->worksheet, lxw_row_t(IndiceFila - 1), lxw_col_t(IndiceColumna - 1), &valor,
                                    libro_->fecha) == LXW_NO_ERROR;
}

bool bcExcel::AsignarValorCeldaHoraMasivo(int IndiceFila, int IndiceColumna, const QString &Valor)
{
    const QTime hora = QTime::fromString(Valor.trimmed(), QStringLiteral("HH:mm:ss"));
    if (!hora.isValid())
        return AsignarValorCeldaStringMasivo(IndiceFila, IndiceColumna, Valor);
    if (!libro_ || !Celda(libro_->worksheet, IndiceFila, IndiceColumna))
        return false;
    // The invalid QDate is deliberate: it makes FechaHora leave the date at zero, so the cell
    // holds a time of day alone.
    lxw_datetime valor = FechaHora(QDate(), hora);
    return worksheet_write_datetime(libro_->worksheet, lxw_row_t(IndiceFila - 1), lxw_col_t(IndiceColumna - 1), &valor,
                                    libro_->hora) == LXW_NO_ERROR;
}

bool bcExcel::CerrarFilaMasivo()
{
    return libro_ != nullptr;
}

bool bcExcel::CerrarDatosHoja()
{
    return libro_ != nullptr;
}

bool bcExcel::CerrarDocumentoMasivo(QString &msgError)
{
    msgError.clear();
    if (!libro_ || !libro_->workbook) {
        msgError = QStringLiteral("No hay ningún documento abierto");
        return false;
    }
    // The writer assembles the whole file here, so errors such as a full disk can appear at this
    // point even when each cell was accepted.
    const lxw_error error = workbook_close(libro_->workbook);
    // workbook_close frees the workbook even when it fails, so the pointer is dropped before
    // anything else can use it.
    libro_->workbook = nullptr;
    // Moving the document out leaves the object with none open on success and on failure alike;
    // the local copy still gives the names needed below.
    const std::unique_ptr<Libro> libro = std::move(libro_);
    // The rename runs only after a good close. Both names are in the same folder, so it replaces
    // the old file in one step, and on failure the previous destination stays untouched.
    if (error != LXW_NO_ERROR ||
        ::rename(libro->nombre.constData(), QFile::encodeName(libro->destino).constData()) != 0) {
        msgError = error != LXW_NO_ERROR ? QString::fromUtf8(lxw_strerror(error))
                                         : QStringLiteral("No se puede escribir en el archivo ") + libro->destino;
        QFile::remove(QFile::decodeName(libro->nombre));
        return false;
    }
    return true;
}

namespace {

// The brace notation as JSON: names outside the texts quoted, control
// characters inside them escaped; the texts' own escapes are JSON's.
QByteArray NotacionComoJson(const QString &Texto)
{
    QString json;
    json.reserve(Texto.size() + Texto.size() / 4);
    bool enTexto = false;
    for (qsizetype i = 0; i < Texto.size(); ++i) {
        const QChar c = Texto[i];
        if (enTexto) {
            // The character after a backslash is copied with it, so an escaped quote does not end
            // the text.
            if (c == u'\\' && i + 1 < Texto.size()) {
                json += c;
                json += Texto[++i];
            } else if (c.unicode() < 0x20) {
                json += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            } else {
                enTexto = c != u'"';
                json += c;
            }
        } else if (c.isLetter() || c == u'_') {
            qsizetype fin = i;
            while (fin < Texto.size() && (Texto[fin].isLetterOrNumber() || Texto[fin] == u'_'))
                ++fin;
            const QStringView nombre = QStringView(Texto).mid(i, fin - i);
            // These three words are JSON values; quoted, they would turn into texts and toBool
            // would read them as false.
            const bool literal = nombre == u"true" || nombre == u"false" || nombre == u"null";
            if (!literal)
                json += u'"';
            json += nombre;
            if (!literal)
                json += u'"';
            // Stops on the name's last character because the loop's own increment moves past it.
            i = fin - 1;
        } else {
            enTexto = c == u'"';
            json += c;
        }
    }
    return json.toUtf8();
}

// The root must be an object; an array is refused even if well formed. Objeto is left alone on
// failure. The reported position counts bytes in the converted JSON, which has added quotes, so it
// can lie beyond the matching place in Texto.
bool LeerNotacion(const QString &Texto, const char *Nombre, QJsonObject &Objeto, QString &msgError)
{
    QJsonParseError error{};
    const QJsonDocument documento = QJsonDocument::fromJson(NotacionComoJson(Texto), &error);
    if (error.error != QJsonParseError::NoError || !documento.isObject()) {
        msgError = QStringLiteral("El texto de %1 no es válido (posición %2): %3")
                       .arg(QLatin1String(Nombre))
                       .arg(error.offset)
                       .arg(error.errorString());
        return false;
    }
    Objeto = documento.object();
    return true;
}

// "H14" as its row and column from 0; false when it is not a cell reference.
bool ReferenciaCelda(const QString &Id, lxw_row_t &Fila, lxw_col_t &Columna)
{
    static const QRegularExpression forma(QStringLiteral("^([A-Z]{1,3})([1-9][0-9]{0,6})$"));
    const QRegularExpressionMatch partes = forma.match(Id.trimmed().toUpper());
    if (!partes.hasMatch())
        return false;
    // Letters are digits from 1 to 26 in base 26: H gives 8, stored as column 7, and AA gives
    // 1*26+1 = 27, stored as 26.
    int columna = 0;
    for (const QChar letra : partes.capturedView(1))
        columna = columna * 26 + (letra.unicode() - u'A' + 1);
    Fila = lxw_row_t(partes.capturedView(2).toInt() - 1);
    Columna = lxw_col_t(columna - 1);
    // columna still counts from 1 and Fila already from 0, hence the different comparisons. Both
    // outputs are filled even when the result is false, so callers must test it first.
    return columna <= LXW_COL_MAX && Fila < LXW_ROW_MAX;
}

// A cell format of the style sheet with its font and border, and the same
// with the number and the date format its numbers and dates take.
struct TEstiloCelda
{
    // A cell takes one whole format, so each style needs a variant per kind of value. The workbook
    // owns them.
    lxw_format *Texto = nullptr, *Numero = nullptr, *Fecha = nullptr;
};

lxw_format *FormatoCelda(lxw_workbook *Libro, const QJsonObject &Formato, const QJsonArray &Fuentes,
                         const QJsonArray &Bordes, const char *Numerico)
{
    lxw_format *f = workbook_add_format(Libro);
    // An index outside the array gives an empty object, and each missing property then keeps the
    // writer's default; a missing index reads as 0, the first entry. Borders work the same way.
    const QJsonObject fuente = Fuentes.at(Formato.value(u"IdFuente").toInt()).toObject();
    if (const QString nombre = fuente.value(u"Nombre").toString(); !nombre.isEmpty())
        format_set_font_name(f, nombre.toUtf8().constData());
    if (const double tamanio = fuente.value(u"Tamanio").toDouble(); tamanio > 0)
        format_set_font_size(f, tamanio);
    if (const QString color = fuente.value(u"Color").toString(); !color.isEmpty())
        format_set_font_color(f, lxw_color_t(color.toUInt(nullptr, 16) & 0xFFFFFF)); // ARGB: the alpha goes
    if (fuente.value(u"Negrita").toBool())
        format_set_bold(f);
    const QJsonObject borde = Bordes.at(Formato.value(u"IdBorde").toInt()).toObject();
    const auto lado = [&borde](const char16_t *Lado) {
        return uint8_t(borde.value(QStringView(Lado)).toInt() ? LXW_BORDER_THIN : LXW_BORDER_NONE);
    };
    format_set_left(f, lado(u"Izquierda"));
    format_set_top(f, lado(u"Arriba"));
    format_set_right(f, lado(u"Derecha"));
    format_set_bottom(f, lado(u"Abajo"));
    const QString alineado = Formato.value(u"Alineado").toString();
    if (alineado == u"Izquierda")
        format_set_align(f, LXW_ALIGN_LEFT);
    else if (alineado == u"Centro")
        format_set_align(f, LXW_ALIGN_CENTER);
    else if (alineado == u"Derecha")
        format_set_align(f, LXW_ALIGN_RIGHT);
    // A given Numerico wins over the style's own number format. Otherwise the style's built-in
    // index is used, within what a byte holds; 0 leaves the default.
    if (Numerico)
        format_set_num_format(f, Numerico);
    else if (const int indice = Formato.value(u"IdFormatoNumerico").toInt(); indice > 0 && indice < 256)
        format_set_num_format_index(f, uint8_t(indice));
    return f;
}

// The value of a text in the program's "#,##0.00" shape (its own separators).
std::optional<double> NumeroConFormato(const QString &Valor)
{
    const TFormatSettings &formato = FormatSettings();
    // The pattern is rebuilt when the separators change, not for each cell; one copy per thread
    // keeps threads from altering a pattern another is using.
    static thread_local QRegularExpression forma;
    static thread_local QString separadores;
    const QString actuales = QString(formato.ThousandSeparator) + formato.DecimalSeparator;
    if (separadores != actuales) {
        separadores = actuales;
        forma.setPattern(QStringLiteral("^-?[0-9]{1,3}(%1[0-9]{3})*%2[0-9]{2}$")
                             .arg(QRegularExpression::escape(QString(formato.ThousandSeparator)),
                                  QRegularExpression::escape(QString(formato.DecimalSeparator))));
    }
    if (!forma.match(Valor).hasMatch())
        return std::nullopt;
    QString numero = Valor;
    // Thousands go first: if the comma of 1.234,56 became a point before that, removing the points
    // would leave 123456.
    numero.remove(formato.ThousandSeparator).replace(formato.DecimalSeparator, QLatin1Char('.'));
    return numero.toDouble();
}

} // namespace

bool bcExcel::CrearDocumento_2(const QString &NombreArchivo, const QString &Estilos, const QString &Datos,
                               const QString &Opciones, QString &msgError)
{
    msgError.clear();
    QJsonObject estilos, datos, opciones;
    // The three texts are read before a file is created, so a malformed one leaves nothing on
    // disk.
    if (!LeerNotacion(Estilos, "Estilos", estilos, msgError) || !LeerNotacion(Datos, "Datos", datos, msgError) ||
        !LeerNotacion(Opciones, "Opciones", opciones, msgError))
        return false;
    if (!Abrir(NombreArchivo, false, msgError))
        return false;
    // A description refused half-way leaves no file.
    auto descartar = OnScopeExit([this] {
        if (libro_ && libro_->workbook) {
            workbook_close(libro_->workbook);
            QFile::remove(QFile::decodeName(libro_->nombre));
        }
        libro_.reset();
    });
    lxw_workbook *libro = libro_->workbook;
    lxw_worksheet *hoja = libro_->worksheet;

    const QJsonArray fuentes = estilos.value(u"Fuentes").toArray(), bordes = estilos.value(u"Bordes").toArray(),
                     formatos = estilos.value(u"FormatosCelda").toArray();
    // A cell's Estilo is a position in this list, so it must keep the order of FormatosCelda,
    // without skipping entries.
    std::vector<TEstiloCelda> estiloCelda;
    for (const QJsonValue &formato : formatos) {
        const QJsonObject f = formato.toObject();
        estiloCelda.push_back({FormatoCelda(libro, f, fuentes, bordes, nullptr),
                               FormatoCelda(libro, f, fuentes, bordes, "#,##0.00"),
                               FormatoCelda(libro, f, fuentes, bordes, "dd/mm/yyyy")});
    }

    // Merged first: the cells written after them give the ranges their first value.
    struct TRango
    {
        lxw_row_t Fila1, Fila2;
        lxw_col_t Columna1, Columna2;
    };
    std::vector<TRango> rangos;
    for (const QJsonValue &rango : opciones.value(u"CeldasAgrupadas").toArray()) {
        TRango r{};
        const QString desde = rango[u"Desde"].toString(), hasta = rango[u"Hasta"].toString();
        // The merge also fails for a range of a single cell, which the writer refuses.
        if (!ReferenciaCelda(desde, r.Fila1, r.Columna1) || !ReferenciaCelda(hasta, r.Fila2, r.Columna2) ||
            worksheet_merge_range(hoja, r.Fila1, r.Columna1, r.Fila2, r.Columna2, "", nullptr) != LXW_NO_ERROR) {
            msgError = QStringLiteral("Rango de celdas agrupadas no válido: ") + desde + QStringLiteral(":") + hasta;
            return false;
        }
        rangos.push_back(r);
    }
    // Both corners belong to the range.
    const auto agrupada = [&rangos](lxw_row_t Fila, lxw_col_t Columna) {
        return std::any_of(rangos.begin(), rangos.end(), [&](const TRango &r) {
            return Fila >= r.Fila1 && Fila <= r.Fila2 && Columna >= r.Columna1 && Columna <= r.Columna2;
        });
    };

    QHash<lxw_col_t, qsizetype> anchos;
    for (const QJsonValue &celda : datos.value(u"Celdas").toArray()) {
        const QString id = celda[u"Id"].toString(), valor = celda[u"Valor"].toString();
        const int estilo = celda[u"Estilo"].toInt();
        lxw_row_t fila = 0;
        lxw_col_t columna = 0;
        if (!ReferenciaCelda(id, fila, columna) || estilo < 0 || std::size_t(estilo) >= estiloCelda.size()) {
            msgError = QStringLiteral("Celda no válida: ") + id;
            return false;
        }
        const TEstiloCelda &formato = estiloCelda[std::size_t(estilo)];
        lxw_error escrito = LXW_NO_ERROR;
        // The length test spares the date parsing for values that cannot have the ten characters
        // of dd/MM/yyyy.
        const QDate fecha = valor.size() == 10 ? QDate::fromString(valor, QStringLiteral("dd/MM/yyyy")) : QDate();
        if (valor.isEmpty()) {
            // A blank with a format still draws its borders; skipping it would leave gaps in a
            // ruled table.
            escrito = worksheet_write_blank(hoja, fila, columna, formato.Texto);
        } else if (const std::optional<double> numero = NumeroConFormato(valor)) {
            escrito = worksheet_write_number(hoja, fila, columna, *numero, formato.Numero);
        } else if (fecha.isValid()) {
            lxw_datetime dia = FechaHora(fecha, QTime(0, 0));
            escrito = worksheet_write_datetime(hoja, fila, columna, &dia, formato.Fecha);
        } else {
            bool recortado = false;
            const QString texto = RecortadoParaCelda(valor, recortado);
            recortados_ += recortado ? 1 : 0;
            escrito = worksheet_write_string(hoja, fila, columna, texto.toUtf8().constData(), formato.Texto);
        }
        if (escrito != LXW_NO_ERROR) {
            msgError = QString::fromUtf8(lxw_strerror(escrito)) + QStringLiteral(" (") + id + QLatin1Char(')');
            return false;
        }
        // A merged cell spreads its text over several columns, so counting it would make its first
        // column far too wide.
        if (!agrupada(fila, columna))
            anchos[columna] = std::max(anchos.value(columna), valor.size());
    }
    // A longest text of 10 characters gives a width of 12, capped at 255, the most a spreadsheet
    // column accepts. Columns whose cells all lie in merged ranges keep the default width.
    if (opciones.value(u"ColumnasAutoFit").toBool()) {
        // The writer cannot measure the text: a column is as wide as its longest text, plus a margin.
        for (auto ancho = anchos.cbegin(); ancho != anchos.cend(); ++ancho)
            worksheet_set_column(hoja, ancho.key(), ancho.key(), std::min<double>(255, double(ancho.value()) + 2),
                                 nullptr);
    }
    // From here CerrarDocumentoMasivo does its own cleanup, so the guard must be off before the
    // call.
    descartar.Dismiss();
    return CerrarDocumentoMasivo(msgError);
}

namespace {
bcQVNPDFCreator firmantePorDefecto;
// Points to the signer in use and does not own it.
bcQVNPDFCreator *firmante = &firmantePorDefecto;
} // namespace

// Errors thrown by the search or the signing become msgError and false, so callers check the
// result instead of catching.
bool bcQVNPDFCreator::FirmarPDF(const QString &PathArchivoPDFOrigen, const QString &PathArchivoPDFDestino,
                                const QString &HuellaDigitalCertificado, bool EsFirmaVisible, int X1, int Y1, int X2,
                                int Y2, QString &msgError)
{
    msgError.clear();
    try {
        const TBuscadorCertificados &buscar = BuscadorCertificados();
        // With no search installed the result is the same as for an unknown certificate: the
        // not-found message.
        const std::optional<TCertificadoDigital> certificado = buscar ? buscar(HuellaDigitalCertificado) : std::nullopt;
        if (!certificado) {
            msgError = QStringLiteral("No se encuentra el certificado con la huella digital ") +
                       HuellaDigitalCertificado + QLatin1Char('.');
            return false;
        }
        FirmarArchivoPDF(PathArchivoPDFOrigen, PathArchivoPDFDestino, *certificado,
                         TRectanguloFirma{EsFirmaVisible, X1, Y1, X2, Y2}, Clock::Now());
        return true;
    } catch (const std::exception &error) {
        msgError = QString::fromUtf8(error.what());
        return false;
    }
}

// Returns a reference so that the program can assign its own search; it starts empty.
bcQVNPDFCreator::TBuscadorCertificados &bcQVNPDFCreator::BuscadorCertificados()
{
    static TBuscadorCertificados buscador;
    return buscador;
}

bcQVNPDFCreator &bcQVNPDFCreator::Instancia()
{
    return *firmante;
}

// The caller keeps ownership and must keep the signer alive until another replaces it; null brings
// back the default one.
void bcQVNPDFCreator::SetInstancia(bcQVNPDFCreator *nuevo)
{
    firmante = nuevo ? nuevo : &firmantePorDefecto;
}

// Encrypts textoOperacion with the given key using triple DES and uses the outcome as the
// HMAC-SHA256 key for texto, so each operation signs with a key of its own. The 32-byte digest
// returns as 44 Base64 characters; an empty result means failure.
QString bcUtilidades::CalcularSHA256(const QString &texto, const QString &textoOperacion, const QString &Clave)
{
    const auto leida =
        QByteArray::fromBase64Encoding(Clave.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Triple DES takes 24 bytes, three keys of 8. Decoding stops at a bad character; skipping it
    // could yield a different key and a wrong digest without any notice.
    if (!leida || leida.decoded.size() != 24)
        return {};
    const QByteArray &clave = leida.decoded;
    QByteArray operacion = textoOperacion.toUtf8();
    // The cipher's own padding is turned off below, so the input must fill whole 8-byte blocks: 12
    // bytes get 4 zeros, and 16 get none.
    if (const qsizetype resto = operacion.size() % 8)
        operacion.append(8 - resto, '\0');
    // Owned by a smart pointer so that each early return frees the context.
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> cifrado(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    const unsigned char iv[8] = {};
    QByteArray claveOperacion(operacion.size() + 8, '\0');
    int escritos = 0, finales = 0;
    if (!cifrado ||
        EVP_EncryptInit_ex(cifrado.get(), EVP_des_ede3_cbc(), nullptr,
                           reinterpret_cast<const unsigned char *>(clave.constData()), iv) != 1 ||
        EVP_CIPHER_CTX_set_padding(cifrado.get(), 0) != 1 ||
        EVP_EncryptUpdate(cifrado.get(), reinterpret_cast<unsigned char *>(claveOperacion.data()), &escritos,
                          reinterpret_cast<const unsigned char *>(operacion.constData()), int(operacion.size())) != 1 ||
        EVP_EncryptFinal_ex(cifrado.get(), reinterpret_cast<unsigned char *>(claveOperacion.data()) + escritos,
                            &finales) != 1)
        return {};
    // The buffer had a spare block; leaving those extra bytes in would change the HMAC key and so
    // the result.
    claveOperacion.truncate(escritos + finales);
    const QByteArray datos = texto.toUtf8();
    unsigned char firma[EVP_MAX_MD_SIZE];
    unsigned int largo = 0;
    if (!HMAC(EVP_sha256(), claveOperacion.constData(), int(claveOperacion.size()),
              reinterpret_cast<const unsigned char *>(datos.constData()), size_t(datos.size()), firma, &largo))
        return {};
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(firma), int(largo)).toBase64());
}

} // namespace qvn
