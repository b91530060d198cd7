#include "DocumentoWord.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <zip.h>

#include <memory>
#include <vector>

namespace qvn {

namespace {

const QString CRLF = QStringLiteral("\r\n");

struct TCerrarZip
{
    void operator()(zip_t *z) const { zip_discard(z); }
};
using TZip = std::unique_ptr<zip_t, TCerrarZip>;

TZip AbrirZip(const QString &Archivo, int Modo)
{
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(Archivo).constData(), Modo, &error);
    if (!z) {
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
    struct TTabla
    {
        QStringList celdas;
        QString celda;
    };

    bool Visible() const
    {
        if (omitido_ > 0)
            return false;
        for (bool codigo : campos_)
            if (codigo)
                return false;
        return true;
    }
    QString &Parrafo()
    {
        if (parrafos_.empty())
            parrafos_.emplace_back();
        return parrafos_.back();
    }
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
        if (Es(x, "w:del") || Es(x, "w:moveFrom") || Es(x, "mc:Fallback") || Es(x, "w:instrText") ||
            Es(x, "w:delText")) {
            ++omitido_;
        } else if (Es(x, "w:p")) {
            parrafos_.emplace_back();
        } else if (Es(x, "w:t")) {
            enTexto_ = true;
        } else if (Es(x, "w:tab") && enEjecucion_ > 0 && Visible()) {
            Parrafo() += u'\t';
        } else if ((Es(x, "w:br") || Es(x, "w:cr")) && enEjecucion_ > 0 && Visible()) {
            Parrafo() += CRLF;
        } else if (Es(x, "w:noBreakHyphen") && enEjecucion_ > 0 && Visible()) {
            Parrafo() += u'-';
        } else if (Es(x, "w:r")) {
            ++enEjecucion_;
        } else if (Es(x, "w:fldChar")) {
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

// A streaming copy of an XML part, names and attributes written as read.
class TCopiaXML
{
public:
    explicit TCopiaXML(const QByteArray &Xml) : lector(Xml), escritor(&salida) { lector.setNamespaceProcessing(false); }
    void Copiar()
    {
        switch (lector.tokenType()) {
        case QXmlStreamReader::StartDocument:
            if (lector.isStandaloneDocument())
                escritor.writeStartDocument(lector.documentVersion().toString(), true);
            else
                escritor.writeStartDocument(lector.documentVersion().toString());
            break;
        case QXmlStreamReader::StartElement:
            escritor.writeStartElement(lector.qualifiedName().toString());
            for (const QXmlStreamAttribute &a : lector.attributes())
                escritor.writeAttribute(a.qualifiedName().toString(), a.value().toString());
            break;
        case QXmlStreamReader::EndElement:
            escritor.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            if (lector.isCDATA())
                escritor.writeCDATA(lector.text().toString());
            else
                escritor.writeCharacters(lector.text().toString());
            break;
        case QXmlStreamReader::Comment:
            escritor.writeComment(lector.text().toString());
            break;
        case QXmlStreamReader::ProcessingInstruction:
            escritor.writeProcessingInstruction(lector.processingInstructionTarget().toString(),
                                                lector.processingInstructionData().toString());
            break;
        case QXmlStreamReader::EndDocument:
            escritor.writeEndDocument();
            break;
        default:
            break;
        }
    }
    QByteArray Terminar()
    {
        if (lector.hasError())
            throw EDocumentoWordError(QStringLiteral("El documento no es válido: ") + lector.errorString());
        return salida;
    }

    QXmlStreamReader lector;
    QByteArray salida;
    QXmlStreamWriter escritor;
};

QString Clave(const QString &Nombre)
{
    return Nombre.toLower();
}

// The variable a field's instructions name, when it is a DOCVARIABLE field.
QString VariableDeCampo(const QString &Instrucciones)
{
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
                campo.resultado = true;
                if (auto v = Valores.find(Clave(VariableDeCampo(campo.instrucciones))); v != Valores.end())
                    campo.valor = &v.value();
            } else if (tipo == u"end" && !campos.empty()) {
                campos.pop_back();
            }
        } else if (x.isStartElement() && Es(x, "w:fldSimple")) {
            const auto v =
                Valores.find(Clave(VariableDeCampo(x.attributes().value(QLatin1String("w:instr")).toString())));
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
            c.escritor.writeStartElement(QStringLiteral("w:t"));
            c.escritor.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
            if (!campo->escrito)
                c.escritor.writeCharacters(*campo->valor);
            campo->escrito = true;
            c.escritor.writeEndElement();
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
    for (const auto &[nombre, valor] : Valores) {
        if (!pendientes.contains(Clave(nombre)))
            orden.append({nombre, valor});
        pendientes.insert(Clave(nombre), valor);
    }
    auto escribirNuevas = [&] {
        for (const auto &[nombre, valor] : orden)
            if (pendientes.contains(Clave(nombre))) {
                c.escritor.writeEmptyElement(QStringLiteral("w:docVar"));
                c.escritor.writeAttribute(QStringLiteral("w:name"), nombre);
                c.escritor.writeAttribute(QStringLiteral("w:val"), pendientes.take(Clave(nombre)));
            }
    };
    int profundidad = 0;
    bool hechas = false;
    while (!c.lector.atEnd()) {
        c.lector.readNext();
        QXmlStreamReader &x = c.lector;
        if (x.isStartElement()) {
            ++profundidad;
            if (profundidad == 2 && !hechas && DespuesDeVariables(x)) {
                c.escritor.writeStartElement(QStringLiteral("w:docVars"));
                escribirNuevas();
                c.escritor.writeEndElement();
                hechas = true;
            }
            if (Es(x, "w:docVar")) {
                const QString nombre = x.attributes().value(QLatin1String("w:name")).toString();
                if (pendientes.contains(Clave(nombre))) {
                    c.escritor.writeEmptyElement(QStringLiteral("w:docVar"));
                    c.escritor.writeAttribute(QStringLiteral("w:name"), nombre);
                    c.escritor.writeAttribute(QStringLiteral("w:val"), pendientes.take(Clave(nombre)));
                    x.skipCurrentElement();
                    --profundidad;
                    continue;
                }
            }
        } else if (x.isEndElement()) {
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

} // namespace

QString TextoDocumentoWord(const QString &Archivo)
{
    TZip zip = AbrirZip(Archivo, ZIP_RDONLY);
    const QByteArray documento = LeerParte(zip.get(), QStringLiteral("word/document.xml"));
    if (documento.isEmpty())
        throw EDocumentoWordError(QStringLiteral("El archivo ") + Archivo +
                                  QStringLiteral(" no es un documento de Word (.docx)."));
    return TExtractorTexto().Extraer(documento);
}

void AsignarVariablesDocumentoWord(const QString &Archivo, const QList<QPair<QString, QString>> &Valores)
{
    TZip zip = AbrirZip(Archivo, 0);
    QHash<QString, QString> valores;
    for (const auto &[nombre, valor] : Valores)
        valores.insert(Clave(nombre), valor);
    // The buffers handed to libzip must live until the archive is closed.
    std::vector<QByteArray> partes;
    auto reemplazar = [&](const QString &Nombre, QByteArray Contenido) {
        partes.push_back(std::move(Contenido));
        const QByteArray &datos = partes.back();
        zip_source_t *fuente = zip_source_buffer(zip.get(), datos.constData(), zip_uint64_t(datos.size()), 0);
        const zip_int64_t indice = zip_name_locate(zip.get(), Nombre.toUtf8().constData(), 0);
        const bool hecho = fuente && (indice >= 0 ? zip_file_replace(zip.get(), zip_uint64_t(indice), fuente, 0) == 0
                                                  : zip_file_add(zip.get(), Nombre.toUtf8().constData(), fuente,
                                                                 ZIP_FL_ENC_UTF_8) >= 0);
        if (!hecho) {
            zip_source_free(fuente);
            throw EDocumentoWordError(QStringLiteral("No se puede escribir el documento: ") +
                                      QString::fromLocal8Bit(zip_strerror(zip.get())));
        }
    };
    const QByteArray ajustes = LeerParte(zip.get(), QStringLiteral("word/settings.xml"));
    if (ajustes.isEmpty())
        throw EDocumentoWordError(QStringLiteral("El documento no tiene la parte de configuración (settings.xml)."));
    partes.reserve(size_t(zip_get_num_entries(zip.get(), 0)) + 1);
    reemplazar(QStringLiteral("word/settings.xml"), AsignarVariables(ajustes, Valores));
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip.get(), 0); ++i) {
        const QString nombre = QString::fromUtf8(zip_get_name(zip.get(), zip_uint64_t(i), 0));
        if (nombre != u"word/document.xml" &&
            !(nombre.startsWith(QLatin1String("word/header")) || nombre.startsWith(QLatin1String("word/footer"))))
            continue;
        bool cambiado = false;
        QByteArray nuevo = ReemplazarResultados(LeerParte(zip.get(), nombre), valores, cambiado);
        if (cambiado)
            reemplazar(nombre, std::move(nuevo));
    }
    if (zip_close(zip.get()) != 0)
        throw EDocumentoWordError(QStringLiteral("No se puede escribir el documento: ") +
                                  QString::fromLocal8Bit(zip_strerror(zip.get())));
    zip.release();
}

QString ConvertirDocumento(const QString &Documento, const QString &Formato, const QString &Carpeta)
{
    QString conversor;
    for (const char *nombre : {"soffice", "libreoffice"})
        if (conversor = QStandardPaths::findExecutable(QLatin1String(nombre)); !conversor.isEmpty())
            break;
    if (conversor.isEmpty())
        throw EDocumentoWordError(QStringLiteral("No se puede convertir el documento ") + Documento +
                                  QStringLiteral(": el conversor de documentos no está instalado."));
    QProcess proceso;
    proceso.start(conversor, {QStringLiteral("--headless"), QStringLiteral("--convert-to"), Formato,
                              QStringLiteral("--outdir"), Carpeta, Documento});
    proceso.waitForFinished(-1);
    const QString convertido = Carpeta + u'/' + QFileInfo(Documento).completeBaseName() + u'.' + Formato;
    if (!QFileInfo::exists(convertido))
        throw EDocumentoWordError(QStringLiteral("No se ha podido convertir el documento ") + Documento);
    return convertido;
}

} // namespace qvn
