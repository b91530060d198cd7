// The replies of the LROE returns: each record's state written to its
// invoice or accounting document, the exchange logged and linked, in one
// unit of work.
#include "LibrosLROE.h"

#include "ValoresTributarios.h"

#include <platform/sql/SqlEngine.h>
#include <sales/SentenciasVentas.h>

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>
#include <optional>

namespace qvn {

using namespace ventas;

namespace {

// One Registro element of the reply. Elements the service leaves out stay as empty strings.
struct TRegistroRespuesta
{
    QString Serie;
    QString Numero;
    QString Estado;
    QString Codigo;
    QString Descripcion;
};

// The reply's records; Error holds why the text is not the expected reply.
struct TRespuestaLROE
{
    QList<TRegistroRespuesta> Registros;
    QString Error;
};

// Reads the reply as a stream and collects text only inside Registro elements. If the XML breaks
// halfway, the records already read stay in the list but Error is set, and procesarRespuesta then
// applies none of them.
TRespuestaLROE LeerRespuestaLROE(const QString &Texto, const QString &Raiz)
{
    TRespuestaLROE r;
    QXmlStreamReader xml(Texto);
    int profundidad = 0;
    std::optional<TRegistroRespuesta> registro;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++profundidad;
            const QStringView nombre = xml.name();
            // Only the outermost element is compared, by its local name, so a namespace prefix
            // does not matter.
            if (profundidad == 1 && nombre != Raiz) {
                r.Error = QStringLiteral("La respuesta no es ") + Raiz;
                return r;
            }
            if (nombre == u"Registro") {
                registro = TRegistroRespuesta();
                continue;
            }
            if (!registro)
                continue;
            QString *destino = nullptr;
            // The first series and number win, since a record may name other invoices further
            // down. A series that comes after a number is ignored too, so an invoice without a
            // series does not pick up that of another one.
            if (nombre == u"SerieFactura" && registro->Serie.isEmpty() && registro->Numero.isEmpty())
                destino = &registro->Serie;
            else if (nombre == u"NumFactura" && registro->Numero.isEmpty())
                destino = &registro->Numero;
            else if (nombre == u"EstadoRegistro")
                destino = &registro->Estado;
            else if (nombre == u"CodigoErrorRegistro")
                destino = &registro->Codigo;
            else if (nombre == u"DescripcionErrorRegistroES")
                destino = &registro->Descripcion;
            if (destino) {
                *destino = xml.readElementText();
                // readElementText also consumes the closing tag, so the main loop never sees it
                // and the level has to be taken back here.
                --profundidad;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --profundidad;
            // A record counts only once its closing tag is read; one cut off by a broken reply is
            // not added.
            if (xml.name() == u"Registro" && registro) {
                r.Registros << *registro;
                registro.reset();
            }
        }
    }
    if (xml.hasError())
        r.Error = xml.errorString();
    return r;
}

QString Sufijo(const QString &Estado)
{
    if (Estado == u"Correcto")
        return QStringLiteral("-Correcto");
    // The published value is "AceptadoConErrores"; the spaced form is read too.
    if (Estado == u"AceptadoConErrores" || Estado == u"Aceptado con errores")
        return QStringLiteral("-Parcial");
    // An empty or unknown state counts as rejected.
    return QStringLiteral("-Incorrecto");
}

QString SinSaltos(QString Texto)
{
    // Only the pair of carriage return and line feed is removed; a lone line feed stays.
    return Texto.remove(QStringLiteral("\r\n"));
}

} // namespace

QString TMDCFactura::procesarRespuesta(const TLibroLROE &Libro, const QString &PathXML,
                                       const QStringList &ListaFacturas, const QString &Accion, const QString &XMLEnvio,
                                       const QString &ListaDocumentos, bool EsFacturaContable)
{
    QFile archivo(PathXML);
    // Without a readable reply file the result is empty, and nothing is logged or updated.
    if (!archivo.exists() || !archivo.open(QIODevice::ReadOnly))
        return {};
    const QString texto = QString::fromUtf8(archivo.readAll());
    archivo.close();
    const TRespuestaLROE respuesta = LeerRespuestaLROE(texto, Libro.RaizRespuesta);

    // Each line pairs the series and number sent with the document: "A123=45" files 45 under
    // "A123". Everything after the first equals sign is kept, and a repeated key keeps its last
    // document.
    QHash<QString, QString> documentos;
    for (const QString &linea : ListaFacturas)
        documentos.insert(linea.section(u'=', 0, 0), linea.section(u'=', 1));
    const QString tipo = Libro.TipoLog.isEmpty() ? Accion : Libro.TipoLog;
    // The state is this base plus the suffix of the record: an accepted "Alta" gives
    // "Enviado-Correcto" unless the book sets its own base.
    const QString base = !Libro.BaseSituacion.isEmpty() ? Libro.BaseSituacion
                         : Accion == u"Alta"            ? QStringLiteral("Enviado")
                                                        : QStringLiteral("Modificado");
    // Only in this subchapter may an accounting document come without its year.
    const bool sinSG = Libro.Subcapitulo == u"1.2";

    QString resultado;
    const QString error = EnUnidadDeTrabajo([&] {
        // The log row goes first because its id is needed to link each document. It is written for
        // an invalid reply as well, so the exchange can still be looked up.
        const int id = tributario::InsertarLogSII({tipo, SinSaltos(XMLEnvio), SinSaltos(texto), QStringLiteral("BATUZ"),
                                                   ListaDocumentos, Libro.Modelo + u'_' + Libro.TipoLibro});
        // An unusable reply is logged and reported, but leaves the state of the invoices as it
        // was.
        if (!respuesta.Error.isEmpty()) {
            resultado = QStringLiteral("Error: La respuesta del servicio no es válida. ") + respuesta.Error;
        } else {
            for (const TRegistroRespuesta &registro : respuesta.Registros) {
                // Must be composed like the keys of ListaFacturas: series "A" and number "123"
                // look up "A123".
                const QString clave = registro.Serie + registro.Numero;
                const QString documento = documentos.value(clave);
                const QString sufijo = Sufijo(registro.Estado);
                const bool aceptado = sufijo == u"-Correcto";
                if (!EsFacturaContable) {
                    // A record that was not in the list sent is reported and skipped, as there is
                    // no document to update.
                    if (!documentos.contains(clave)) {
                        resultado += QStringLiteral("\r\n") + registro.Numero + u'|' + Libro.NoEncontrado;
                        continue;
                    }
                    const QString situacion = base + sufijo;
                    if (aceptado)
                        resultado = situacion;
                    else
                        resultado +=
                            QStringLiteral("\r\n") + documento + u'|' + registro.Codigo + u'|' + registro.Descripcion;
                    bd::Ejecutar(QStringLiteral("UPDATE FACTURA SET SituacionTBAI = ? WHERE NumeroFactura = ?"),
                                 {situacion, documento});
                    tributario::RelacionarConLogSII(QStringLiteral("FACTURA"), documento, id);
                    continue;
                }
                // Accounting documents come as year and number: "2024|17" gives 2024 and 17.
                // Without the bar the whole text is the number and the year is empty.
                const QString ejercicio = documento.contains(u'|') ? documento.section(u'|', 0, 0) : QString();
                const QString numero = documento.contains(u'|') ? documento.section(u'|', 1) : documento;
                // A key missing from the list gives an empty number, so unknown records end here
                // as well.
                if (numero.isEmpty() || (!sinSG && ejercicio.isEmpty())) {
                    resultado += QStringLiteral("\r\n") + registro.Numero + u'|' + Libro.NoEncontrado;
                    continue;
                }
                if (!aceptado)
                    resultado += QStringLiteral("\r\n") + ejercicio + u'/' + numero + u'|' + registro.Codigo + u'|' +
                                 registro.Descripcion;
                // The two tables get different texts. With action "Alta" and no type or base set
                // by the book, an accepted record leaves "Alta-Correcto" in EMITIDA and
                // "Enviado-Correcto" in FACTURA.
                bd::Ejecutar(QStringLiteral("UPDATE EMITIDA SET SituacionBATUZ = ? WHERE Ejercicio = ? AND "
                                            "NumeroDocumento = ?"),
                             {tipo + sufijo, ejercicio, numero});
                // The link uses the year and number joined by a bar, since it takes both to
                // identify the row.
                tributario::RelacionarConLogSII(QStringLiteral("EMITIDA"), ejercicio + u'|' + numero, id);
                bd::Ejecutar(QStringLiteral("UPDATE FACTURA SET SituacionTBAI = ? WHERE NumeroFactura = ?"),
                             {base + sufijo, numero});
            }
        }
        return QString();
    });
    // An error of the unit of work replaces the text gathered from the records.
    return error.isEmpty() ? resultado : error;
}

// Defines a method that only fixes the model and the type of book, then hands over to
// ProcesarRespuestaLROE. The strings must name a book that LibroLROE knows, as it supplies the
// expected root and the texts.
#define QVN_PROCESADOR_LROE(Metodo, Modelo, TipoLibro)                                                                 \
    QString TMDCFactura::Metodo(const QString &PathXML, const QStringList &ListaFacturas, const QString &Accion,       \
                                const QString &XMLEnvio, const QString &ListaDocumentos, bool EsFacturaContable)       \
    {                                                                                                                  \
        return ProcesarRespuestaLROE(QStringLiteral(Modelo), QStringLiteral(TipoLibro), PathXML, ListaFacturas,        \
                                     Accion, XMLEnvio, ListaDocumentos, EsFacturaContable);                            \
    }

QVN_PROCESADOR_LROE(ProcesarRespuesta_CSG_140, "140", "FE_CF_CSG")
QVN_PROCESADOR_LROE(ProcesarRespuesta_CSG_140_Anulada, "140", "FE_A_CF_CSG")
QVN_PROCESADOR_LROE(ProcesarRespuesta_CSG_240, "240", "FE_CSG")
QVN_PROCESADOR_LROE(ProcesarRespuesta_CSG_240_Anulada, "240", "FE_A_CSG")
QVN_PROCESADOR_LROE(ProcesarRespuesta_SSG_140, "140", "FE_CF_SSG")
QVN_PROCESADOR_LROE(ProcesarRespuesta_SSG_240, "240", "FE_SSG")

#undef QVN_PROCESADOR_LROE

QString TMDCFactura::ProcesarRespuestaLROE(const QString &Modelo, const QString &TipoLibro, const QString &PathXML,
                                           const QStringList &ListaFacturas, const QString &Accion,
                                           const QString &XMLEnvio, const QString &ListaDocumentos,
                                           bool EsFacturaContable)
{
    return procesarRespuesta(LibroLROE(Modelo, TipoLibro), PathXML, ListaFacturas, Accion, XMLEnvio, ListaDocumentos,
                             EsFacturaContable);
}

} // namespace qvn
