// The territory's TicketBAI query (Kontsulta): the invoices the service
// holds of one invoice or of the dates of a year, read page after page.
#include "MDTicketBAI.h"
#include "RespuestaTBAI.h"
#include "ValoresTributarios.h"

#include <genew/modulo/ModuloDatos.h>
#include <platform/net/ClienteHTTP.h>

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace qvn {

using namespace tributario;

namespace {

// Fetches the invoices a TicketBAI service holds by asking for page after page until the reply
// says there are no more. For each page ConsultarTicketBAI writes the query, has it checked
// against its schema, posts it and passes the reply to LeerPagina, which returns the entries, the
// paging mark and an error text in this structure. Entries pile up across pages, and a failure
// returns those gathered so far along with MsgError. A caller must therefore look at MsgError
// before taking the list as complete.
struct TPaginaKontsulta
{
    TMDTicketBAI::ResultadoKontsulta Entradas;
    QString ExistenMasRegistros;
    QString Error; // the reply's error text, or why it could not be read
};

// Reads the reply in one forward pass. ruta holds the names of the open elements and entrada the
// invoice being read, empty outside one. The raw tag search below needs names without a prefix, so
// the caller passes the text through SinPrefijo first.
TPaginaKontsulta LeerPagina(const QString &Texto)
{
    TPaginaKontsulta pagina;
    QXmlStreamReader xml(Texto);
    QStringList ruta;
    std::optional<TMDTicketBAI::TDetalleKontsulta> entrada;
    qsizetype inicio = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QString nombre = xml.name().toString();
            // ruta is empty only at the root, so a reply of another kind is refused at its first
            // element.
            if (ruta.isEmpty() && nombre != u"KontsultaTicketBAIResponse") {
                pagina.Error = QStringLiteral("La respuesta no es KontsultaTicketBAIResponse");
                return pagina;
            }
            if (nombre == u"DetalleFacturasEmitidas") {
                entrada = TMDTicketBAI::TDetalleKontsulta();
                // The reader stands past the start tag here; the search at the end tag walks back
                // from this point to its "<".
                inicio = xml.characterOffset();
            }
            ruta << nombre;
            QString *destino = nullptr;
            // For series, number and date the first non-empty value wins, so an element of the
            // same name further inside the entry does not replace it. EstadoRegistro has no such
            // test and keeps the last value.
            if (entrada && nombre == u"SerieFactura" && entrada->SerieFactura.isEmpty())
                destino = &entrada->SerieFactura;
            else if (entrada && nombre == u"NumFactura" && entrada->NumFactura.isEmpty())
                destino = &entrada->NumFactura;
            else if (entrada && nombre == u"FechaExpedicionFactura" && entrada->FechaExpedicionFactura.isEmpty())
                destino = &entrada->FechaExpedicionFactura;
            else if (entrada && nombre == u"EstadoRegistro")
                destino = &entrada->EstadoRegistro;
            else if (nombre == u"ExistenMasRegistros")
                destino = &pagina.ExistenMasRegistros;
            else if (ruta.contains(QStringLiteral("ResultadoConsulta")) && nombre == u"Error")
                destino = &pagina.Error;
            if (destino) {
                *destino = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                // readElementText also consumes the end tag, so the branch below never sees it.
                // Without removing the name here, ruta would stay one level too deep for the rest
                // of the reply.
                ruta.removeLast();
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (xml.name() == u"DetalleFacturasEmitidas" && entrada) {
                const qsizetype desde = Texto.lastIndexOf(QLatin1String("<DetalleFacturasEmitidas"), inicio);
                // Keeps the entry's own XML, both tags included: with "<" at 40 and the reader at
                // 90 after the end tag, 50 characters are copied.
                entrada->Xml = Texto.mid(desde, xml.characterOffset() - desde);
                pagina.Entradas << *entrada;
                entrada.reset();
            }
            if (!ruta.isEmpty())
                ruta.removeLast();
        }
    }
    // A reply cut short or badly formed replaces any error text already read, but the entries
    // closed before the break are kept.
    if (xml.hasError())
        pagina.Error = xml.errorString();
    return pagina;
}

} // namespace

// A NumeroFactura of 1 or more asks for that invoice and ignores the dates; with 0 or less the two
// dates are the filter.
TMDTicketBAI::ResultadoKontsulta TMDTicketBAI::ConsultarTicketBAI(int Ejercicio, int NumeroFactura,
                                                                  const QString &DesdeFecha, const QString &HastaFecha,
                                                                  QString &MsgError)
{
    MsgError.clear();
    ResultadoKontsulta resultado;
    // In demo mode nothing is sent: the list and the message are both empty.
    if (EsModoDemo())
        return resultado;
    const QString direccion = ValorConfiguracionTBAI(QStringLiteral("URLKontsulta"), false);
    // Only the separator changes, 01/02/2024 becoming 01-02-2024; the order of the parts must
    // already be the right one.
    const QString desde = QString(DesdeFecha).replace(u'/', u'-');
    const QString hasta = QString(HastaFecha).replace(u'/', u'-');
    // One invoice is asked for under the tax number of its own accounting company, a range of
    // dates under the one in the general parameters.
    const QString nif = NumeroFactura >= 1 ? DatoEmpresaContable(NumeroFactura, QStringLiteral("CIF"))
                                           : ModuloDatos->CampoParamGenerales(QStringLiteral("CIF"));
    for (int pagina = 1;; ++pagina) {
        // Bounds the loop against a service that keeps answering "S". The pages already read are
        // returned with the error.
        if (pagina > PaginasKontsulta) {
            MsgError = QStringLiteral("Error: La consulta no ha terminado tras ") + QString::number(PaginasKontsulta) +
                       QStringLiteral(" páginas.");
            return resultado;
        }
        // The document is written anew for each page, and only NumPaginaConsulta differs between
        // them.
        QString documento;
        QXmlStreamWriter xml(&documento);
        xml.writeStartElement(QStringLiteral("T:KontsultaTicketBAI"));
        xml.writeAttribute(QStringLiteral("xmlns:T"), QStringLiteral("urn:ticketbai:kontsulta"));
        xml.writeStartElement(QStringLiteral("Cabecera"));
        xml.writeTextElement(QStringLiteral("IDVersion"), QStringLiteral("1.0"));
        xml.writeTextElement(QStringLiteral("Ejercicio"), QString::number(Ejercicio));
        xml.writeTextElement(QStringLiteral("Periodo"), QStringLiteral("0A"));
        xml.writeTextElement(QStringLiteral("NifEmisor"), nif);
        xml.writeEndElement();
        xml.writeStartElement(QStringLiteral("FiltroConsulta"));
        xml.writeStartElement(QStringLiteral("CabeceraFactura"));
        if (NumeroFactura >= 1) {
            const auto [serie, numero] =
                SerieYNumero(ModuloDatos->GetSerie(NumeroFactura, QString()), QString::number(NumeroFactura));
            xml.writeTextElement(QStringLiteral("SerieFactura"), serie);
            xml.writeTextElement(QStringLiteral("NumFactura"), numero);
        } else {
            xml.writeStartElement(QStringLiteral("FechaHoraExpedicionFactura"));
            xml.writeTextElement(QStringLiteral("DesdeFechaHora"), desde);
            xml.writeTextElement(QStringLiteral("HastaFechaHora"), hasta);
            xml.writeEndElement();
        }
        xml.writeEndElement();
        xml.writeTextElement(QStringLiteral("MostrarErrores"), QStringLiteral("S"));
        xml.writeTextElement(QStringLiteral("NumPaginaConsulta"), QString::number(pagina));
        xml.writeEndElement();
        xml.writeEndElement();
        const QString comprobado =
            comprobarDocumento(NumeroFactura, documento, QStringLiteral("Kontsulta_ticketBaiV1-0.xsd"), false);
        // A document that fails the check is not sent, and the query ends with the pages read
        // until then.
        if (comprobado.startsWith(QLatin1String("Error: "))) {
            MsgError = comprobado;
            return resultado;
        }

        QString ultimoError;
        QByteArray cuerpo;
        try {
            cuerpo = publicarTBAI(direccion, documento, ultimoError);
        } catch (const Exception &error) {
            // The exception goes no further: the caller learns of a failed connection through
            // MsgError, like the other failures.
            MsgError = QStringLiteral("Error: ") + error.Message();
            return resultado;
        }
        const TPaginaKontsulta leida = LeerPagina(SinPrefijo(QString::fromUtf8(cuerpo)));
        // Added before the paging mark is examined, so entries in a page that lacks the mark are
        // not lost.
        resultado << leida.Entradas;
        if (leida.ExistenMasRegistros == u"N")
            return resultado;
        // A page without paging (an error reply among them) has no next page to ask for.
        if (leida.ExistenMasRegistros != u"S") {
            // The reply's own error text goes first; the fixed sentence serves when it gave none.
            MsgError = QStringLiteral("Error: ") +
                       (leida.Error.isEmpty() ? QStringLiteral("La respuesta no indica si existen más registros.")
                                              : leida.Error);
            return resultado;
        }
    }
}

} // namespace qvn
