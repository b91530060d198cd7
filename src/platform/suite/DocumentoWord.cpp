/*
 * Reads and edits .docx files as zip packages of XML parts: it extracts the body's plain text,
 * sets document variables, fills $name$ placeholders, and runs LibreOffice to convert a document.
 * Both editing functions open the package, rewrite text parts in memory token by token, queue them
 * in TPartesNuevas, and change the file only when Cerrar runs at the end. An error raised before
 * that leaves the file as it was, since the archive is discarded unwritten. Names of variables and
 * placeholders are compared through Clave, so tables of values must be keyed with it. Elements are
 * matched by their prefixed name, such as w:p, not by namespace.
 */
#include "DocumentoWord.h"

#include <platform/os/TempFolders.h>
#include <platform/rtl/Textos.h>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <zip.h>

#include <deque>
#include <memory>
#include <vector>

namespace qvn {

namespace {

// Lets go of an archive without writing it, so an exception drops the queued changes. After a
// successful write, Cerrar takes the handle out of the TZip before this could run on it.
struct TCerrarZip
{
    void operator()(zip_t *z) const { zip_discard(z); }
};
using TZip = std::unique_ptr<zip_t, TCerrarZip>;

// Modo takes libzip's flags: ZIP_RDONLY to read, 0 to change. Without ZIP_CREATE a missing file is
// an error, not a new archive.
TZip AbrirZip(const QString &Archivo, int Modo)
{
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(Archivo).constData(), Modo, &error);
    if (!z) {
        // A failed zip_open gives a code but no archive to ask for a message, so a temporary
        // zip_error_t turns the code into text, copied before zip_error_fini releases it.
        zip_error_t e;
        zip_error_init_with_code(&e, error);
        const QString motivo = QString::fromLocal8Bit(zip_error_strerror(&e));
        zip_error_fini(&e);
        throw EDocumentoWordError(QStringLiteral("No se puede abrir el documento ") + Archivo + QStringLiteral(": ") +
                                  motivo);
    }
    return TZip(z);
}

// A part of the package; null when it is not there.
QByteArray LeerParte(zip_t *Zip, const QString &Nombre)
{
    // A part that is missing or cannot be opened gives a null array; one that opens but reads
    // short raises an error. Callers that need a part test isEmpty, which refuses a part of zero
    // bytes too.
    const zip_int64_t indice = zip_name_locate(Zip, Nombre.toUtf8().constData(), 0);
    zip_stat_t datos;
    if (indice < 0 || zip_stat_index(Zip, zip_uint64_t(indice), 0, &datos) != 0)
        return {};
    std::unique_ptr<zip_file_t, int (*)(zip_file_t *)> f(zip_fopen_index(Zip, zip_uint64_t(indice), 0), zip_fclose);
    if (!f)
        return {};
    QByteArray bytes(qsizetype(datos.size), '\0');
    if (zip_fread(f.get(), bytes.data(), datos.size) != zip_int64_t(datos.size))
        throw EDocumentoWordError(QStringLiteral("No se puede leer la parte ") + Nombre +
                                  QStringLiteral(" del documento."));
    return bytes;
}

bool Es(const QXmlStreamReader &X, const char *Nombre)
{
    return X.qualifiedName() == QLatin1String(Nombre);
}

// The plain text of the body, walked once.
class TExtractorTexto
{
public:
    // The context of the walk lives in the members, which are not reset, so an instance serves one
    // document. Text counts only inside w:t, which leaves out white space between elements. A
    // reader error also ends the loop, so it is checked afterwards and no partial text is
    // returned.
    QString Extraer(const QByteArray &Xml)
    {
        QXmlStreamReader x(Xml);
        x.setNamespaceProcessing(false);
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement())
                Inicio(x);
            else if (x.isEndElement())
                Fin(x);
            else if (x.isCharacters() && enTexto_ && Visible())
                Parrafo() += x.text();
        }
        if (x.hasError())
            throw EDocumentoWordError(QStringLiteral("El documento no es válido: ") + x.errorString());
        return salida_;
    }

private:
    // One open table: the finished cells of the current row, and the text so far of the cell being
    // read. Tables nest, hence the stack in tablas_.
    struct TTabla
    {
        QStringList celdas;
        QString celda;
    };

    // False inside an omitted element, or while an open field is still in its instructions. The
    // whole stack is checked because a field nested in another's instructions has a result that is
    // not shown either.
    bool Visible() const
    {
        if (omitido_ > 0)
            return false;
        for (bool codigo : campos_)
            if (codigo)
                return false;
        return true;
    }
    // The innermost open paragraph, since a text box puts paragraphs inside a paragraph. With none
    // open an entry is made, so the reference is valid.
    QString &Parrafo()
    {
        if (parrafos_.empty())
            parrafos_.emplace_back();
        return parrafos_.back();
    }
    // Sends a finished line to the innermost open table's cell, or to the output when there is no
    // table. In a cell the break goes between lines, once there is text: paragraphs "", "A", "",
    // "B" give "A", an empty line and "B", the first one adding nothing.
    void Emitir(const QString &Linea)
    {
        if (tablas_.empty()) {
            salida_ += Linea + CRLF;
        } else {
            QString &celda = tablas_.back().celda;
            celda += (celda.isEmpty() ? QString() : CRLF) + Linea;
        }
    }

    void Inicio(QXmlStreamReader &x)
    {
        // These elements nest, as w:delText does in w:del, so they are counted rather than
        // flagged; Fin must test the same names or the count would not return to zero. mc:Fallback
        // repeats the content of mc:Choice in another form, and reading both would double the
        // text.
        if (Es(x, "w:del") || Es(x, "w:moveFrom") || Es(x, "mc:Fallback") || Es(x, "w:instrText") ||
            Es(x, "w:delText")) {
            ++omitido_;
        } else if (Es(x, "w:p")) {
            parrafos_.emplace_back();
        } else if (Es(x, "w:t")) {
            enTexto_ = true;
        } else if (Es(x, "w:tab") && enEjecucion_ > 0 && Visible()) {
            // w:tab also names a tab stop in paragraph properties, which are outside the
            // paragraph's runs; the count of open runs tells them apart.
            Parrafo() += u'\t';
        } else if ((Es(x, "w:br") || Es(x, "w:cr")) && enEjecucion_ > 0 && Visible()) {
            Parrafo() += CRLF;
        } else if (Es(x, "w:noBreakHyphen") && enEjecucion_ > 0 && Visible()) {
            Parrafo() += u'-';
        } else if (Es(x, "w:r")) {
            ++enEjecucion_;
        } else if (Es(x, "w:fldChar")) {
            // A field goes begin, instructions, separate, result, end. Its entry is true up to
            // separate, false during the result and gone after end. A field without separate stays
            // hidden throughout, and marks with no open field are ignored.
            const QStringView tipo = x.attributes().value(QLatin1String("w:fldCharType"));
            if (tipo == u"begin")
                campos_.push_back(true);
            else if (tipo == u"separate" && !campos_.empty())
                campos_.back() = false;
            else if (tipo == u"end" && !campos_.empty())
                campos_.pop_back();
        } else if (Es(x, "w:tbl")) {
            tablas_.emplace_back();
        } else if (Es(x, "w:tc") && !tablas_.empty()) {
            tablas_.back().celda.clear();
        }
    }
    void Fin(QXmlStreamReader &x)
    {
        if (Es(x, "w:del") || Es(x, "w:moveFrom") || Es(x, "mc:Fallback") || Es(x, "w:instrText") ||
            Es(x, "w:delText")) {
            --omitido_;
        } else if (Es(x, "w:p")) {
            // The paragraph leaves the stack before its line is emitted, while an outer one goes
            // on collecting in its own entry; so the lines of a text box come out before the
            // paragraph that holds it. Inside an omitted element the line is dropped whole,
            // leaving no empty line.
            const QString linea = parrafos_.empty() ? QString() : parrafos_.back();
            if (!parrafos_.empty())
                parrafos_.pop_back();
            if (omitido_ == 0)
                Emitir(linea);
        } else if (Es(x, "w:t")) {
            enTexto_ = false;
        } else if (Es(x, "w:r")) {
            --enEjecucion_;
        } else if (Es(x, "w:tc") && !tablas_.empty()) {
            tablas_.back().celdas.append(tablas_.back().celda);
        } else if (Es(x, "w:tr") && !tablas_.empty()) {
            const QString fila = tablas_.back().celdas.join(u'\t');
            tablas_.back().celdas.clear();
            // The row is a line of the enclosing text (or of the enclosing cell).
            std::vector<TTabla> interior;
            // The table is off the stack while its row is emitted, because Emitir writes to the
            // innermost table; left there, the row would land in the table's own cell text. It
            // goes back for the rows to come.
            interior.push_back(std::move(tablas_.back()));
            tablas_.pop_back();
            Emitir(fila);
            tablas_.push_back(std::move(interior.back()));
        } else if (Es(x, "w:tbl") && !tablas_.empty()) {
            tablas_.pop_back();
        }
    }

    QString salida_;
    std::vector<QString> parrafos_;
    std::vector<TTabla> tablas_;
    std::vector<bool> campos_; // per open field: still in its instructions
    int omitido_ = 0;
    int enEjecucion_ = 0;
    bool enTexto_ = false;
};

// One token of an XML part, kept so that it can be written again as read.
struct TNodoXML
{
    QXmlStreamReader::TokenType Tipo = QXmlStreamReader::NoToken;
    QString Nombre; // element name, or processing-instruction target
    QXmlStreamAttributes Atributos;
    QString Texto; // characters, comment or processing-instruction data
    bool CDATA = false;
    QString Version; // of the document's start
    bool Independiente = false;
};

// Copies what EscribirNodo needs out of the reader, whose views last only until its next token.
// Other token kinds keep just their type and are written as nothing, among them the Invalid one
// given on an error.
TNodoXML LeerNodo(const QXmlStreamReader &X)
{
    TNodoXML n;
    n.Tipo = X.tokenType();
    switch (n.Tipo) {
    case QXmlStreamReader::StartDocument:
        n.Version = X.documentVersion().toString();
        n.Independiente = X.isStandaloneDocument();
        break;
    case QXmlStreamReader::StartElement:
        n.Nombre = X.qualifiedName().toString();
        n.Atributos = X.attributes();
        break;
    case QXmlStreamReader::EndElement:
        n.Nombre = X.qualifiedName().toString();
        break;
    case QXmlStreamReader::Characters:
        n.Texto = X.text().toString();
        n.CDATA = X.isCDATA();
        break;
    case QXmlStreamReader::Comment:
        n.Texto = X.text().toString();
        break;
    case QXmlStreamReader::ProcessingInstruction:
        n.Nombre = X.processingInstructionTarget().toString();
        n.Texto = X.processingInstructionData().toString();
        break;
    default:
        break;
    }
    return n;
}

// With namespace processing off, the xmlns declarations arrive as ordinary attributes, so writing
// them back with the qualified names restores the namespaces. The writer escapes text and values
// itself and must be given them unescaped.
void EscribirNodo(QXmlStreamWriter &W, const TNodoXML &N)
{
    switch (N.Tipo) {
    case QXmlStreamReader::StartDocument:
        if (N.Independiente)
            W.writeStartDocument(N.Version, true);
        else
            W.writeStartDocument(N.Version);
        break;
    case QXmlStreamReader::StartElement:
        W.writeStartElement(N.Nombre);
        for (const QXmlStreamAttribute &a : N.Atributos)
            W.writeAttribute(a.qualifiedName().toString(), a.value().toString());
        break;
    case QXmlStreamReader::EndElement:
        W.writeEndElement();
        break;
    case QXmlStreamReader::Characters:
        if (N.CDATA)
            W.writeCDATA(N.Texto);
        else
            W.writeCharacters(N.Texto);
        break;
    case QXmlStreamReader::Comment:
        W.writeComment(N.Texto);
        break;
    case QXmlStreamReader::ProcessingInstruction:
        W.writeProcessingInstruction(N.Nombre, N.Texto);
        break;
    case QXmlStreamReader::EndDocument:
        W.writeEndDocument();
        break;
    default:
        break;
    }
}

// A streaming copy of an XML part, names and attributes written as read.
class TCopiaXML
{
public:
    // The caller advances lector, then either calls Copiar or writes something else through
    // escritor. Whoever replaces a start token must also consume its end, or the written elements
    // would not balance.
    explicit TCopiaXML(const QByteArray &Xml) : lector(Xml), escritor(&salida) { lector.setNamespaceProcessing(false); }
    void Copiar() { EscribirNodo(escritor, LeerNodo(lector)); }
    // An error in the XML ends the caller's loop just as the end of the document does; the check
    // here keeps a part cut short from being returned.
    QByteArray Terminar()
    {
        if (lector.hasError())
            throw EDocumentoWordError(QStringLiteral("El documento no es válido: ") + lector.errorString());
        return salida;
    }

    QXmlStreamReader lector;
    // escritor keeps a pointer to salida, so salida is declared before it and the object must stay
    // where it was built.
    QByteArray salida;
    QXmlStreamWriter escritor;
};

// The key under which names are stored and looked up. A table filled without it would miss names
// with capitals.
QString Clave(const QString &Nombre)
{
    return Nombre.toLower();
}

// The variable a field's instructions name, when it is a DOCVARIABLE field.
QString VariableDeCampo(const QString &Instrucciones)
{
    // Blanks are first reduced to single ones: DOCVARIABLE "Total" \* MERGEFORMAT splits into the
    // field type, the quoted name and the switches, and the second part without its quotes gives
    // Total. Other kinds of field give a null string.
    const QStringList partes = Instrucciones.simplified().split(u' ', Qt::SkipEmptyParts);
    if (partes.size() < 2 || partes[0].compare(QLatin1String("DOCVARIABLE"), Qt::CaseInsensitive) != 0)
        return {};
    QString nombre = partes[1];
    if (nombre.startsWith(u'"') && nombre.endsWith(u'"') && nombre.size() >= 2)
        nombre = nombre.mid(1, nombre.size() - 2);
    return nombre;
}

// The shown results of the DOCVARIABLE fields of a part: the value in the
// result's first text, the other texts emptied.
QByteArray ReemplazarResultados(const QByteArray &Xml, const QHash<QString, QString> &Valores, bool &Cambiado)
{
    // One open field. valor points into Valores, which must not change meanwhile, and stays null
    // when the lookup finds nothing; such a field is copied as it is. escrito records that the
    // value is already in the result.
    struct TCampo
    {
        QString instrucciones;
        bool resultado = false;
        const QString *valor = nullptr;
        bool escrito = false;
    };
    std::vector<TCampo> campos;
    TCopiaXML c(Xml);
    bool enInstrucciones = false;
    // The innermost field when it is in its result and has a value, else null. Outer fields are
    // not consulted, so text in a nested field is judged by that field alone.
    auto activo = [&]() -> TCampo * {
        return !campos.empty() && campos.back().resultado && campos.back().valor ? &campos.back() : nullptr;
    };
    while (!c.lector.atEnd()) {
        c.lector.readNext();
        QXmlStreamReader &x = c.lector;
        if (x.isStartElement() && Es(x, "w:fldChar")) {
            const QStringView tipo = x.attributes().value(QLatin1String("w:fldCharType"));
            if (tipo == u"begin") {
                campos.push_back({});
            } else if (tipo == u"separate" && !campos.empty()) {
                TCampo &campo = campos.back();
                // Only here are the instructions complete: they may be split over several
                // w:instrText, such as DOCVARIABLE in one and Total in the next, and were joined
                // as they came.
                campo.resultado = true;
                if (auto v = Valores.find(Clave(VariableDeCampo(campo.instrucciones))); v != Valores.end())
                    campo.valor = &v.value();
            } else if (tipo == u"end" && !campos.empty()) {
                campos.pop_back();
            }
        } else if (x.isStartElement() && Es(x, "w:fldSimple")) {
            const auto v =
                Valores.find(Clave(VariableDeCampo(x.attributes().value(QLatin1String("w:instr")).toString())));
            // w:fldSimple has its instructions in an attribute and its result as content, so it
            // starts out in its result. It shares the stack with the other kind so that the two
            // can nest.
            campos.push_back({{}, true, v != Valores.end() ? &v.value() : nullptr, false});
        } else if (x.isEndElement() && Es(x, "w:fldSimple") && !campos.empty()) {
            campos.pop_back();
        } else if (x.isStartElement() && Es(x, "w:instrText")) {
            enInstrucciones = true;
        } else if (x.isEndElement() && Es(x, "w:instrText")) {
            enInstrucciones = false;
        } else if (x.isCharacters() && enInstrucciones && !campos.empty()) {
            campos.back().instrucciones += x.text();
        } else if (x.isStartElement() && Es(x, "w:t") && activo()) {
            TCampo *campo = activo();
            // The w:t is written anew, with xml:space so that blanks at the ends of the value
            // survive. The first gets the value and later ones stay empty, or remains of the old
            // result would follow it.
            c.escritor.writeStartElement(QStringLiteral("w:t"));
            c.escritor.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
            if (!campo->escrito)
                c.escritor.writeCharacters(*campo->valor);
            campo->escrito = true;
            c.escritor.writeEndElement();
            // Moves the reader to the end of this w:t, already written above; the continue keeps
            // Copiar from writing that end a second time.
            x.skipCurrentElement();
            Cambiado = true;
            continue;
        }
        c.Copiar();
    }
    return c.Terminar();
}

// Elements of w:settings that come after w:docVars, in the schema's order.
bool DespuesDeVariables(const QXmlStreamReader &x)
{
    static const QStringList siguientes{QStringLiteral("w:rsids"),
                                        QStringLiteral("m:mathPr"),
                                        QStringLiteral("w:attachedSchema"),
                                        QStringLiteral("w:themeFontLang"),
                                        QStringLiteral("w:clrSchemeMapping"),
                                        QStringLiteral("w:doNotIncludeSubdocsInStats"),
                                        QStringLiteral("w:doNotAutoCompressPictures"),
                                        QStringLiteral("w:forceUpgrade"),
                                        QStringLiteral("w:captions"),
                                        QStringLiteral("w:readModeInkLockDown"),
                                        QStringLiteral("w:smartTagType"),
                                        QStringLiteral("sl:schemaLibrary"),
                                        QStringLiteral("w:shapeDefaults"),
                                        QStringLiteral("w:doNotEmbedSmartTags"),
                                        QStringLiteral("w:decimalSymbol"),
                                        QStringLiteral("w:listSeparator")};
    return siguientes.contains(x.qualifiedName().toString());
}

// w:settings with the variables set: existing ones take their new value in
// place, new ones are added to w:docVars (made where the schema puts it).
QByteArray AsignarVariables(const QByteArray &Xml, const QList<QPair<QString, QString>> &Valores)
{
    TCopiaXML c(Xml);
    QHash<QString, QString> pendientes;
    QList<QPair<QString, QString>> orden;
    // For a repeated name the last value wins and the first spelling stays: Total=1 and then
    // total=2 leave Total with 2. orden keeps the caller's order, which a QHash would lose.
    for (const auto &[nombre, valor] : Valores) {
        if (!pendientes.contains(Clave(nombre)))
            orden.append({nombre, valor});
        pendientes.insert(Clave(nombre), valor);
    }
    // Writes the variables not yet placed. take removes them from pendientes, so one already
    // updated in place is not repeated.
    auto escribirNuevas = [&] {
        for (const auto &[nombre, valor] : orden)
            if (pendientes.contains(Clave(nombre))) {
                c.escritor.writeEmptyElement(QStringLiteral("w:docVar"));
                c.escritor.writeAttribute(QStringLiteral("w:name"), nombre);
                c.escritor.writeAttribute(QStringLiteral("w:val"), pendientes.take(Clave(nombre)));
            }
    };
    // Depth of the current element: w:settings is 1, its children 2. hechas tells that w:docVars
    // has been dealt with, so a second one is not made.
    int profundidad = 0;
    bool hechas = false;
    while (!c.lector.atEnd()) {
        c.lector.readNext();
        QXmlStreamReader &x = c.lector;
        if (x.isStartElement()) {
            ++profundidad;
            // An element that must follow w:docVars begins and none has been seen, so it is made
            // here, before that element is copied.
            if (profundidad == 2 && !hechas && DespuesDeVariables(x)) {
                c.escritor.writeStartElement(QStringLiteral("w:docVars"));
                escribirNuevas();
                c.escritor.writeEndElement();
                hechas = true;
            }
            if (Es(x, "w:docVar")) {
                const QString nombre = x.attributes().value(QLatin1String("w:name")).toString();
                if (pendientes.contains(Clave(nombre))) {
                    // An existing variable keeps the spelling it has in the file; only its value
                    // changes.
                    c.escritor.writeEmptyElement(QStringLiteral("w:docVar"));
                    c.escritor.writeAttribute(QStringLiteral("w:name"), nombre);
                    c.escritor.writeAttribute(QStringLiteral("w:val"), pendientes.take(Clave(nombre)));
                    x.skipCurrentElement();
                    // skipCurrentElement has consumed the end of this w:docVar, so the end branch
                    // below will not see it and the depth is taken back here.
                    --profundidad;
                    continue;
                }
            }
        } else if (x.isEndElement()) {
            // An existing w:docVars receives the new variables just before it closes. A w:settings
            // that reaches its end without one, even an empty w:settings, gets it made there.
            if (Es(x, "w:docVars") && profundidad == 2) {
                escribirNuevas();
                hechas = true;
            } else if (profundidad == 1 && !hechas) {
                c.escritor.writeStartElement(QStringLiteral("w:docVars"));
                escribirNuevas();
                c.escritor.writeEndElement();
                hechas = true;
            }
            --profundidad;
        }
        c.Copiar();
    }
    return c.Terminar();
}

// New contents of parts of an open package; the buffers handed to libzip
// live until the archive is closed.
class TPartesNuevas
{
public:
    explicit TPartesNuevas(zip_t *Zip) : zip_(Zip) {}
    void Reemplazar(const QString &Nombre, QByteArray Contenido)
    {
        // zip_source_buffer does not copy the bytes and zip_close reads them later, so the array
        // is stored first; a deque leaves its elements in place as it grows. This object must
        // therefore outlive the call to Cerrar.
        partes_.push_back(std::move(Contenido));
        const QByteArray &datos = partes_.back();
        zip_source_t *fuente = zip_source_buffer(zip_, datos.constData(), zip_uint64_t(datos.size()), 0);
        const zip_int64_t indice = zip_name_locate(zip_, Nombre.toUtf8().constData(), 0);
        const bool hecho =
            fuente && (indice >= 0 ? zip_file_replace(zip_, zip_uint64_t(indice), fuente, 0) == 0
                                   : zip_file_add(zip_, Nombre.toUtf8().constData(), fuente, ZIP_FL_ENC_UTF_8) >= 0);
        // Once replaced or added, the source belongs to the archive; after a failure it is still
        // ours to free.
        if (!hecho) {
            zip_source_free(fuente);
            throw EDocumentoWordError(QStringLiteral("No se puede escribir el documento: ") +
                                      QString::fromLocal8Bit(zip_strerror(zip_)));
        }
    }
    // Writes the package: only now is the file replaced.
    static void Cerrar(TZip &Zip)
    {
        // A successful zip_close frees the handle, so the TZip gives it up undiscarded. After a
        // failure the handle is still valid, for the message and then for TCerrarZip.
        if (zip_close(Zip.get()) != 0)
            throw EDocumentoWordError(QStringLiteral("No se puede escribir el documento: ") +
                                      QString::fromLocal8Bit(zip_strerror(Zip.get())));
        Zip.release();
    }

private:
    zip_t *zip_;
    std::deque<QByteArray> partes_;
};

// The parts whose text a replace-all reaches: the body, headers and footers.
bool EsParteDeTexto(const QString &Nombre)
{
    // Numbered parts such as word/header1.xml match by prefix; word/_rels/header1.xml.rels does
    // not, as its path begins otherwise.
    return Nombre == u"word/document.xml" || Nombre.startsWith(QLatin1String("word/header")) ||
           Nombre.startsWith(QLatin1String("word/footer"));
}

// A value as the text of runs: CR LF, CR or LF one paragraph break (CR), and
// the characters XML cannot hold left out.
QString TextoDeValor(const QString &Valor)
{
    QString texto;
    texto.reserve(Valor.size());
    // Goes by UTF-16 units. "A", CR, LF, "B", LF, "C" gives A, CR, B, CR, C: the LF after a CR is
    // skipped, so the pair counts once.
    for (qsizetype i = 0; i < Valor.size(); ++i) {
        const char16_t c = Valor[i].unicode();
        if (c == u'\r' || c == u'\n') {
            texto += u'\r';
            if (c == u'\r' && i + 1 < Valor.size() && Valor[i + 1] == u'\n')
                ++i;
        } else if ((c >= 0x20 || c == u'\t') && c != 0xFFFE && c != 0xFFFF && !QChar::isSurrogate(c)) {
            // Surrogates do not pass here: the next branch copies a character beyond 16 bits as a
            // whole pair, and half of one is dropped.
            texto += Valor[i];
        } else if (QChar::isHighSurrogate(c) && i + 1 < Valor.size() && Valor[i + 1].isLowSurrogate()) {
            texto += Valor.mid(i, 2);
            ++i;
        }
    }
    return texto;
}

// Without xml:space, blanks at the ends of a w:t are lost in Word. An earlier one is removed first
// because XML allows an attribute once per element.
void PreservarEspacios(QXmlStreamAttributes &Atributos)
{
    Atributos.removeIf([](const QXmlStreamAttribute &a) { return a.qualifiedName() == u"xml:space"; });
    Atributos.append(QStringLiteral("xml:space"), QStringLiteral("preserve"));
}

// Fills the placeholders of one paragraph, whose texts are the nodes Textos:
// the paragraph's text is searched whole, and each character of a value
// goes to the text node that held the placeholder's first "$".
bool RellenarParrafo(std::vector<TNodoXML> &Nodos, const std::vector<size_t> &Textos,
                     const QHash<QString, QString> &Valores)
{
    // A placeholder may be split over runs, so the joined text is searched. "Total: $Imp" and
    // "orte$ EUR" give a = 7 and b = 15; with 120 as the value of importe, the first node becomes
    // "Total: 120" and the second " EUR".
    QString texto;
    QList<int> duenio; // per character, the position in Textos of its node
    for (int k = 0; k < int(Textos.size()); ++k) {
        texto += Nodos[Textos[k]].Texto;
        duenio.insert(duenio.size(), Nodos[Textos[k]].Texto.size(), k);
    }
    bool cambiado = false;
    qsizetype desde = 0;
    for (;;) {
        const qsizetype a = texto.indexOf(u'$', desde);
        const qsizetype b = a < 0 ? -1 : texto.indexOf(u'$', a + 1);
        if (b < 0)
            break;
        const auto valor = Valores.find(Clave(texto.mid(a + 1, b - a - 1)));
        // An empty name, as in "$$", is no placeholder. In "5$ y $Total$" the first pair encloses
        // " y ", which has no value; going on from its second "$" lets that one open $Total$.
        if (b == a + 1 || valor == Valores.end()) {
            desde = b; // the second "$" may open a placeholder
            continue;
        }
        const int k = duenio[a];
        // texto and duenio must stay equally long, position by position, so both get the same
        // removal and insertion.
        texto.replace(a, b + 1 - a, *valor);
        duenio.remove(a, b + 1 - a);
        duenio.insert(a, valor->size(), k);
        desde = a + valor->size(); // a value is never searched again
        cambiado = true;
    }
    if (!cambiado)
        return false;
    // The characters are dealt back to their nodes. The number of nodes does not change, so the
    // positions held for enclosing paragraphs stay good.
    std::vector<QString> nuevos(Textos.size());
    for (qsizetype i = 0; i < texto.size(); ++i)
        nuevos[size_t(duenio[i])] += texto[i];
    for (size_t k = 0; k < Textos.size(); ++k) {
        Nodos[Textos[k]].Texto = nuevos[k];
        // The node before a text node is the start of its w:t, as RellenarParte lays them out. The
        // paragraph's other texts are marked as well, since a replacement can leave one with a
        // blank at its end, like " EUR" above.
        PreservarEspacios(Nodos[Textos[k] - 1].Atributos);
    }
    return true;
}

// Opens a copy of a paragraph or run: its attributes (but the ids that must
// be unique) and its properties element (but a section break), not its contents.
void ReabrirConPropiedades(QXmlStreamWriter &W, const std::vector<TNodoXML> &Nodos, size_t Inicio,
                           const QString &Propiedades)
{
    // The element is left open, for the caller to fill and close.
    W.writeStartElement(Nodos[Inicio].Nombre);
    for (const QXmlStreamAttribute &a : Nodos[Inicio].Atributos)
        if (a.qualifiedName() != u"w14:paraId" && a.qualifiedName() != u"w14:textId")
            W.writeAttribute(a.qualifiedName().toString(), a.value().toString());
    size_t i = Inicio + 1;
    // Properties, when there are any, are the first child; white space before them is passed over,
    // and anything else means there is nothing to copy.
    while (i < Nodos.size() && Nodos[i].Tipo == QXmlStreamReader::Characters)
        ++i;
    if (i >= Nodos.size() || Nodos[i].Tipo != QXmlStreamReader::StartElement || Nodos[i].Nombre != Propiedades)
        return;
    // profundidad finds the end of the properties element, where the copy stops. omitido counts
    // the open elements from w:sectPr inwards, so its whole subtree is left out; copied, it would
    // end a section once more.
    int profundidad = 0, omitido = 0;
    for (; i < Nodos.size(); ++i) {
        const TNodoXML &n = Nodos[i];
        if (n.Tipo == QXmlStreamReader::StartElement) {
            ++profundidad;
            if (omitido > 0 || n.Nombre == u"w:sectPr") {
                ++omitido;
                continue;
            }
        } else if (n.Tipo == QXmlStreamReader::EndElement) {
            --profundidad;
            if (omitido > 0) {
                --omitido;
                continue;
            }
        } else if (omitido > 0) {
            continue;
        }
        EscribirNodo(W, n);
        if (profundidad == 0)
            break;
    }
}

// The text of a w:t with tabs and paragraph breaks: a tab becomes w:tab; a
// break ends the run and its paragraph and goes on in copies of them, or is a
// line break where the run is not right inside its paragraph.
void EscribirTextoConCortes(QXmlStreamWriter &W, const std::vector<TNodoXML> &Nodos, const std::vector<size_t> &Pila,
                            const QString &Texto)
{
    // Pila ends with the w:t, preceded by its parents. Closing two elements is right only if these
    // are a run directly in a paragraph: with a w:hyperlink between them, the link would be closed
    // instead of the paragraph.
    const size_t n = Pila.size();
    const bool parrafoPropio = n >= 3 && Nodos[Pila[n - 2]].Nombre == u"w:r" && Nodos[Pila[n - 3]].Nombre == u"w:p";
    QString trozo;
    // The opening w:t is already written. "A", tab, "B", CR, "C" puts A in it, then a w:tab and B
    // in a second w:t; the run and paragraph end there, and C goes into copies of both.
    for (const QChar c : Texto) {
        if (c != u'\t' && c != u'\r') {
            trozo += c;
            continue;
        }
        W.writeCharacters(trozo);
        trozo.clear();
        W.writeEndElement(); // w:t
        if (c == u'\t') {
            W.writeEmptyElement(QStringLiteral("w:tab"));
        } else if (!parrafoPropio) {
            W.writeEmptyElement(QStringLiteral("w:br"));
        } else {
            W.writeEndElement(); // w:r
            W.writeEndElement(); // w:p
            ReabrirConPropiedades(W, Nodos, Pila[n - 3], QStringLiteral("w:pPr"));
            ReabrirConPropiedades(W, Nodos, Pila[n - 2], QStringLiteral("w:rPr"));
        }
        // After any cut a w:t is open again in a run and paragraph that match Pila, so the end
        // tokens that follow in the part close the copies.
        W.writeStartElement(QStringLiteral("w:t"));
        W.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
    }
    W.writeCharacters(trozo);
}

// A part with its placeholders filled; Cambiado tells whether any was.
QByteArray RellenarParte(const QByteArray &Xml, const QHash<QString, QString> &Valores, bool &Cambiado)
{
    // Read whole, each w:t as its start, one text node and its end.
    std::vector<TNodoXML> nodos;
    QXmlStreamReader x(Xml);
    x.setNamespaceProcessing(false);
    while (!x.atEnd() && !x.hasError()) {
        x.readNext();
        nodos.push_back(LeerNodo(x));
        if (x.isStartElement() && Es(x, "w:t")) {
            TNodoXML texto;
            texto.Tipo = QXmlStreamReader::Characters;
            // readElementText joins the pieces and stops at the end of the w:t, so a text node
            // follows the start even when it is empty; the steps below rely on that. An element
            // inside w:t makes it fail, which is reported after the loop.
            texto.Texto = x.readElementText();
            nodos.push_back(std::move(texto));
            nodos.push_back(LeerNodo(x));
        }
    }
    if (x.hasError())
        throw EDocumentoWordError(QStringLiteral("El documento no es válido: ") + x.errorString());
    // A stack, because a text box holds paragraphs inside a paragraph; their texts are filled
    // separately and do not run into the outer one.
    std::vector<std::vector<size_t>> parrafos; // the text nodes of each open paragraph
    for (size_t i = 0; i < nodos.size(); ++i) {
        const TNodoXML &n = nodos[i];
        if (n.Tipo == QXmlStreamReader::StartElement && n.Nombre == u"w:p") {
            parrafos.emplace_back();
        } else if (n.Tipo == QXmlStreamReader::EndElement && n.Nombre == u"w:p" && !parrafos.empty()) {
            // The call stands first in the ||, or paragraphs after the first changed one would be
            // left unfilled.
            Cambiado = RellenarParrafo(nodos, parrafos.back(), Valores) || Cambiado;
            parrafos.pop_back();
        } else if (n.Tipo == QXmlStreamReader::StartElement && n.Nombre == u"w:t" && !parrafos.empty()) {
            parrafos.back().push_back(i + 1);
        }
    }
    if (!Cambiado)
        return Xml;
    QByteArray salida;
    QXmlStreamWriter w(&salida);
    std::vector<size_t> pila; // the open elements
    for (size_t i = 0; i < nodos.size(); ++i) {
        const TNodoXML &n = nodos[i];
        // The paragraph breaks that TextoDeValor marks with CR, and tabs, become elements here
        // instead of characters.
        if (n.Tipo == QXmlStreamReader::Characters && !pila.empty() && nodos[pila.back()].Nombre == u"w:t" &&
            (n.Texto.contains(u'\r') || n.Texto.contains(u'\t'))) {
            EscribirTextoConCortes(w, nodos, pila, n.Texto);
            continue;
        }
        EscribirNodo(w, n);
        // Pushed after its start is written and popped after its end, so pila holds just the open
        // ancestors of the next token.
        if (n.Tipo == QXmlStreamReader::StartElement)
            pila.push_back(i);
        else if (n.Tipo == QXmlStreamReader::EndElement && !pila.empty())
            pila.pop_back();
    }
    return salida;
}

} // namespace

// Only the main part is read, so text in headers, footers or notes is not returned.
QString TextoDocumentoWord(const QString &Archivo)
{
    TZip zip = AbrirZip(Archivo, ZIP_RDONLY);
    const QByteArray documento = LeerParte(zip.get(), QStringLiteral("word/document.xml"));
    if (documento.isEmpty())
        throw EDocumentoWordError(QStringLiteral("El archivo ") + Archivo +
                                  QStringLiteral(" no es un documento de Word (.docx)."));
    return TExtractorTexto().Extraer(documento);
}

// A value lives in two places: the variable in settings.xml, and the result stored in the text for
// a DOCVARIABLE field, which stays as it is until fields are updated. Both are changed here, so
// the document shows the new values when opened.
void AsignarVariablesDocumentoWord(const QString &Archivo, const QList<QPair<QString, QString>> &Valores)
{
    TZip zip = AbrirZip(Archivo, 0);
    QHash<QString, QString> valores;
    // insert overwrites, so the last of repeated names wins, as in AsignarVariables; otherwise a
    // field could show a value other than its variable's.
    for (const auto &[nombre, valor] : Valores)
        valores.insert(Clave(nombre), valor);
    TPartesNuevas nuevas(zip.get());
    const QByteArray ajustes = LeerParte(zip.get(), QStringLiteral("word/settings.xml"));
    if (ajustes.isEmpty())
        throw EDocumentoWordError(QStringLiteral("El documento no tiene la parte de configuración (settings.xml)."));
    nuevas.Reemplazar(QStringLiteral("word/settings.xml"), AsignarVariables(ajustes, Valores));
    // Replacing a part keeps its index and the number of entries, so the package can be changed
    // while it is being walked.
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip.get(), 0); ++i) {
        const QString nombre = QString::fromUtf8(zip_get_name(zip.get(), zip_uint64_t(i), 0));
        if (!EsParteDeTexto(nombre))
            continue;
        bool cambiado = false;
        QByteArray nuevo = ReemplazarResultados(LeerParte(zip.get(), nombre), valores, cambiado);
        if (cambiado)
            nuevas.Reemplazar(nombre, std::move(nuevo));
    }
    TPartesNuevas::Cerrar(zip);
}

// Fills placeholders in the body, headers and footers. One whose name has no value stays in the
// text as it is, and a part where nothing was filled is not replaced.
void RellenarDocumentoWord(const QString &Archivo, const QList<QPair<QString, QString>> &Valores)
{
    QHash<QString, QString> valores;
    for (const auto &[nombre, valor] : Valores)
        if (!valores.contains(Clave(nombre))) // the first of two names differing only in case
            valores.insert(Clave(nombre), TextoDeValor(valor));
    TZip zip = AbrirZip(Archivo, 0);
    if (zip_name_locate(zip.get(), "word/document.xml", 0) < 0)
        throw EDocumentoWordError(QStringLiteral("El archivo ") + Archivo +
                                  QStringLiteral(" no es un documento de Word (.docx)."));
    TPartesNuevas nuevas(zip.get());
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip.get(), 0); ++i) {
        const QString nombre = QString::fromUtf8(zip_get_name(zip.get(), zip_uint64_t(i), 0));
        if (!EsParteDeTexto(nombre))
            continue;
        bool cambiado = false;
        QByteArray nuevo = RellenarParte(LeerParte(zip.get(), nombre), valores, cambiado);
        if (cambiado)
            nuevas.Reemplazar(nombre, std::move(nuevo));
    }
    TPartesNuevas::Cerrar(zip);
}

// The first of the two programs found on the PATH, or a null string, which ConvertirDocumento
// reports as an error.
QString ConversorDocumentos()
{
    for (const char *nombre : {"soffice", "libreoffice"})
        if (QString conversor = QStandardPaths::findExecutable(QLatin1String(nombre)); !conversor.isEmpty())
            return conversor;
    return {};
}

// Blocks the calling thread until the converter ends or SegundosMaximos pass, plus up to 5 seconds
// to stop it. Returns the path of the new file in Carpeta.
QString ConvertirDocumento(const QString &Documento, const QString &Formato, const QString &Carpeta,
                           int SegundosMaximos)
{
    const QString conversor = ConversorDocumentos();
    if (conversor.isEmpty())
        throw EDocumentoWordError(QStringLiteral("No se puede convertir el documento ") + Documento +
                                  QStringLiteral(": el conversor de documentos no está instalado."));
    // A profile of its own: with the user's, a running copy would take the job
    // over (or refuse it), and two conversions at once would lock each other out.
    TTempJobFolder perfil(QStringLiteral("Conversor"));
    if (!perfil.IsValid())
        throw EDocumentoWordError(QStringLiteral("No se puede convertir el documento ") + Documento +
                                  QStringLiteral(": ") + perfil.ErrorString());
    // The converter names its output itself, so the same name is built here: carta.v2.docx to pdf
    // gives carta.v2.pdf, as completeBaseName cuts only the last extension. Formato must therefore
    // be a bare extension, with no filter name after it.
    const QString convertido = Carpeta + u'/' + QFileInfo(Documento).completeBaseName() + u'.' + Formato;
    QFile::remove(convertido);
    QProcess proceso;
    proceso.setProcessChannelMode(QProcess::MergedChannels);
    proceso.start(conversor, {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(perfil.Path()).toString(),
                              QStringLiteral("--headless"), QStringLiteral("--norestore"),
                              QStringLiteral("--convert-to"), Formato, QStringLiteral("--outdir"), Carpeta, Documento});
    // False both when time runs out and when the program could not start; the state, read before
    // kill changes it, picks the message. A limit of 30 means 30000 ms.
    if (!proceso.waitForFinished(SegundosMaximos * 1000)) {
        const bool enMarcha = proceso.state() != QProcess::NotRunning;
        proceso.kill();
        // Gives the killed process time to end before a half-written result is removed.
        proceso.waitForFinished(5000);
        QFile::remove(convertido);
        throw EDocumentoWordError(
            QStringLiteral("No se ha podido convertir el documento ") + Documento + QStringLiteral(": ") +
            (enMarcha ? QStringLiteral("el conversor no ha terminado en %1 segundos.").arg(SegundosMaximos)
                      : proceso.errorString()));
    }
    // A good exit code alone is not enough: the file must exist too, which says something because
    // an earlier one of that name was removed before the start.
    if (proceso.exitStatus() != QProcess::NormalExit || proceso.exitCode() != 0 || !QFileInfo::exists(convertido)) {
        QFile::remove(convertido);
        throw EDocumentoWordError(QStringLiteral("No se ha podido convertir el documento ") + Documento);
    }
    return convertido;
}

} // namespace qvn
