// LROE returns with the signed TicketBAI file (models 140 and 240,
// registrations and cancellations) and the statements that read their
// documents.
#include "LibrosLROE.h"

#include "ValoresTributarios.h"

#include <genew/data/FuncionesValores.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/sql/SqlEngine.h>
#include <sales/SentenciasVentas.h>

#include <QXmlStreamWriter>

namespace qvn {

using namespace ventas;

namespace {

// AbrirDeclaracion() appends the book's schema name and ".xsd" to this base to form the namespace
// of the document.
const QString EspacioLROE = QStringLiteral("https://www.batuz.eus/fitxategiak/batuz/LROE/esquemas/");

// Holds what distinguishes one book from another, so that a single writer serves them all: model,
// book type, subchapter, schema, root, list and record elements and the cancellation flag,
// followed by the values for the reply. The entries are filled by position and must follow the
// field order of TLibroLROE.
const QList<TMDCFactura::TLibroLROE> &Libros()
{
    // The list is built on the first call and lasts until the program ends, so the references
    // handed out by LibroLROE() stay valid.
    static const QList<TMDCFactura::TLibroLROE> libros{
        {"240", "FE_CSG", "1.1", "LROE_PJ_240_1_1_FacturasEmitidas_ConSG_AltaPeticion_V1_0_2",
         "LROEPJ240FacturasEmitidasConSGAltaPeticion", "FacturasEmitidas", "FacturaEmitida", false,
         "LROEPJ240FacturasEmitidasConSGAltaRespuesta", "Enviado", QString(),
         "Error al procesar la respuesta del NIF/Registro"},
        {"240", "FE_A_CSG", "1.1", "LROE_PJ_240_1_1_FacturasEmitidas_ConSG_AnulacionPeticion_V1_0_0",
         "LROEPJ240FacturasEmitidasConSGAnulacionPeticion", "FacturasEmitidas", "FacturaEmitida", true,
         "LROEPJ240FacturasEmitidasConSGAnulacionRespuesta", "Anulado", "Baja",
         "Error al procesar la respuesta del NIF/Número Factura"},
        {"140", "FE_CF_CSG", "1.1", "LROE_PF_140_1_1_Ingresos_ConfacturaConSG_AltaPeticion_V1_0_2",
         "LROEPF140IngresosConFacturaConSGAltaPeticion", "Ingresos", "Ingreso", false,
         "LROEPF140IngresosConFacturaConSGAltaRespuesta", "Enviado", QString(),
         "Error al procesar la respuesta del NIF/Registro"},
        {"140", "FE_A_CF_CSG", "1.1", "LROE_PF_140_1_1_Ingresos_ConfacturaConSG_AnulacionPeticion_V1_0_0",
         "LROEPF140IngresosConFacturaConSGAnulacionPeticion", "Ingresos", "Ingreso", true,
         "LROEPF140IngresosConFacturaConSGAnulacionRespuesta", "Anulado", "Baja",
         "Error al procesar la respuesta del NIF/Número Factura"},
        {"240", "FE_SSG", "1.2", "LROE_PJ_240_1_2_FacturasEmitidas_SinSG_AltaModifPeticion_V1_0_1",
         "LROEPJ240FacturasEmitidasSinSGAltaModifPeticion", "FacturasEmitidas", "FacturaEmitida", false,
         "LROEPJ240FacturasEmitidasSinSGAltaModifRespuesta", QString(), QString(),
         "Error al procesar la respuesta del NIF/Registro"},
        {"140", "FE_CF_SSG", "1.2", "LROE_PF_140_1_2_Ingresos_ConfacturaSinSG_AltaModifPeticion_V1_0_3",
         "LROEPF140IngresosConFacturaSinSGAltaModifPeticion", "Ingresos", "Ingreso", false,
         "LROEPF140IngresosConFacturaSinSGAltaModifRespuesta", QString(), QString(),
         "Error al procesar la respuesta del NIF/Registro"},
    };
    return libros;
}

// The signed document stored with an invoice or accounting document, Base64.
QString AdjuntoCodificado(const QString &Documento, bool EsFacturaContable, const QString &IdObjeto)
{
    // The table has to match the form of the key: EMITIDA is searched with "year|number" and
    // FACTURA with the number alone, as escribirCSG() prepares them.
    const QString tabla = EsFacturaContable ? QStringLiteral("EMITIDA") : QStringLiteral("FACTURA");
    const QString documento = tributario::DocumentoGuardado(tabla, Documento, IdObjeto);
    // An absent signed document ends the whole return with an exception, unlike an invoice whose
    // row is not found, which is passed over.
    if (documento.isEmpty())
        throw EFacturaFiscalError(QStringLiteral("No existe el documento ") + IdObjeto + QStringLiteral(" de ") +
                                  Documento);
    // Sent as it was signed, byte for byte.
    return QString::fromLatin1(documento.toUtf8().toBase64());
}

} // namespace

namespace lroe {

// Model 240 builds its own statement and ignores SentenciaSQL. Model 140 fills in the given
// template: $ClaveDato2$ is the number, while $ClaveDato1$ is the year for an accounting document
// and the number for an invoice. For accounting document 25 of 2024 the two become 2024 and 25;
// for invoice 25 both become 25.
QVariantMap FilaDocumento(const TMDCFactura::TLibroLROE &Libro, const QString &SentenciaSQL, const QString &Ejercicio,
                          const QString &Numero, bool EsFacturaContable)
{
    const bool sinSG = Libro.Subcapitulo == u"1.2";
    QString sentencia;
    if (Libro.Modelo == u"240" && EsFacturaContable)
        sentencia = sinSG ? TMDCFactura::GetSentenciaSQLContable_SSG_240(Ejercicio, Numero)
                          : TMDCFactura::GetSentenciaSQLContable_CSG_240(Ejercicio, Numero);
    else if (Libro.Modelo == u"240")
        sentencia = sinSG ? TMDCFactura::GetSentenciaSQLFactura_SSG_240(Numero)
                          : TMDCFactura::GetSentenciaSQLFactura_CSG_240(Numero);
    else
        sentencia = QString(SentenciaSQL)
                        .replace(QStringLiteral("$ClaveDato1$"), ValorSQL(EsFacturaContable ? Ejercicio : Numero))
                        .replace(QStringLiteral("$ClaveDato2$"), ValorSQL(Numero));
    // A statement that fails gives the same empty row as a document that does not exist, and
    // escribirCSG() skips the invoice in both cases.
    try {
        return bd::Fila(sentencia);
    } catch (const sql::SqlError &) {
        return {};
    }
}

// The headings come from the articles on the invoice's delivery note lines, or, for an accounting
// document, from the accounts beginning with 7 in its ledger entry. Agrupados adds a GROUP BY, so
// that lines sharing a heading code do not each yield a row.
QStringList Epigrafes(const QString &Ejercicio, const QString &Numero, bool EsFacturaContable, bool Agrupados)
{
    QString sentencia;
    if (!EsFacturaContable)
        sentencia = QStringLiteral("SELECT A.CodigoEpigrafe AS Epigrafe FROM LALBARAN L  JOIN ARTICULO A on "
                                   "L.CodigoArticulo = A.Codigo  WHERE L.NumeroFactura = ") +
                    ValorSQL(Numero) + (Agrupados ? QStringLiteral(" Group by A.CodigoEpigrafe") : QString());
    else
        sentencia = QStringLiteral("SELECT SUBSTRING(C.CodigoEpigrafeVenta,1, 7) AS Epigrafe FROM APUNTE A  JOIN "
                                   "EMITIDA E on E.NumeroAsiento = A.NumeroAsiento and E.Ejercicio = A.Ejercicio  "
                                   "JOIN CUENTA C on C.Codigo = A.CodigoCuenta  WHERE A.CodigoCuenta LIKE ") +
                    ValorSQL(QStringLiteral("7%")) + QStringLiteral(" AND E.Ejercicio = ") + ValorSQL(Ejercicio) +
                    QStringLiteral(" AND E.NumeroDocumento = ") + ValorSQL(Numero) +
                    (Agrupados ? QStringLiteral(" Group by C.CodigoEpigrafeVenta") : QString());
    QStringList epigrafes;
    // The company's own heading stands in for rows whose article or account has none, so no blank
    // heading is returned while the company has one set.
    const QString propio = ModuloDatos->CampoParamGenerales(QStringLiteral("CodigoEpigrafe"));
    try {
        for (const QVariantMap &fila : bd::Filas(sentencia)) {
            const QString epigrafe = fila.value(QStringLiteral("Epigrafe")).toString().trimmed();
            epigrafes << (epigrafe.isEmpty() ? propio : epigrafe);
        }
    } catch (const sql::SqlError &) {
        // An accounting company without its ledger has no headings to give.
    }
    return epigrafes;
}

// Writes nothing unless the row describes a rental and gives the property's location. It reads the
// column aliases TipoFuncionCuenta, SituacionInmuebleCuenta and ReferenciaCatastralCuenta, which
// the invoice and accounting statements both supply, so it does not need to know where the row
// came from.
void Inmueble(QXmlStreamWriter &Xml, const QVariantMap &Fila)
{
    if (Fila.value(QStringLiteral("TipoFuncionCuenta")).toString() != u"Arrendamiento" ||
        Fila.value(QStringLiteral("SituacionInmuebleCuenta")).toString().isEmpty())
        return;
    Xml.writeStartElement(QStringLiteral("Inmuebles"));
    Xml.writeStartElement(QStringLiteral("DetalleInmueble"));
    Xml.writeTextElement(QStringLiteral("SituacionInmueble"),
                         Fila.value(QStringLiteral("SituacionInmuebleCuenta")).toString());
    Xml.writeTextElement(QStringLiteral("ReferenciaCatastral"),
                         Fila.value(QStringLiteral("ReferenciaCatastralCuenta")).toString());
    Xml.writeEndElement();
    Xml.writeEndElement();
}

// Writes the header and leaves the root element open, so that the invoice list can follow it. Each
// call has to be paired with CerrarDeclaracion() on the same writer.
void AbrirDeclaracion(QXmlStreamWriter &Xml, const TMDCFactura::TLibroLROE &Libro, const QString &Operacion,
                      const QString &EjFactura)
{
    const QString espacio = EspacioLROE + Libro.Esquema + QStringLiteral(".xsd");
    Xml.writeStartDocument();
    // The default namespace is set before the root starts, so it is declared on the root element,
    // and the elements written afterwards by plain name fall under it without a prefix.
    Xml.writeDefaultNamespace(espacio);
    Xml.writeStartElement(espacio, Libro.Raiz);
    Xml.writeStartElement(QStringLiteral("Cabecera"));
    Xml.writeTextElement(QStringLiteral("Modelo"), Libro.Modelo);
    Xml.writeTextElement(QStringLiteral("Capitulo"), QStringLiteral("1"));
    Xml.writeTextElement(QStringLiteral("Subcapitulo"), Libro.Subcapitulo);
    Xml.writeTextElement(QStringLiteral("Operacion"), Operacion);
    Xml.writeTextElement(QStringLiteral("Version"), QStringLiteral("1.0"));
    // The year passes through a number, so " 2024 " is written as 2024, and a text that is no
    // number is written as 0.
    Xml.writeTextElement(QStringLiteral("Ejercicio"), QString::number(EjFactura.trimmed().toInt()));
    Xml.writeStartElement(QStringLiteral("ObligadoTributario"));
    Xml.writeTextElement(QStringLiteral("NIF"), ModuloDatos->CampoParamGenerales(QStringLiteral("CIF")));
    Xml.writeTextElement(QStringLiteral("ApellidosNombreRazonSocial"),
                         ModuloDatos->CampoParamGenerales(QStringLiteral("RazonSocial")));
    // These two calls close ObligadoTributario and Cabecera, in that order; the root stays open.
    Xml.writeEndElement();
    Xml.writeEndElement();
}

void CerrarDeclaracion(QXmlStreamWriter &Xml, bool ListaAbierta)
{
    // ListaAbierta must say whether the list element was really started. A wrong true would close
    // the root in its place, and a wrong false would leave the list open when the root's turn
    // comes.
    if (ListaAbierta)
        Xml.writeEndElement();
    Xml.writeEndElement();
    Xml.writeEndDocument();
}

} // namespace lroe

using namespace lroe;

// Both keys must match exactly. The reference points into the shared table, so a caller can keep
// it without copying, and an unknown pair raises an error instead of returning an empty book.
const TMDCFactura::TLibroLROE &LibroLROE(const QString &Modelo, const QString &TipoLibro)
{
    for (const TMDCFactura::TLibroLROE &libro : Libros())
        if (libro.Modelo == Modelo && libro.TipoLibro == TipoLibro)
            return libro;
    throw EFacturaFiscalError(QStringLiteral("No existe el libro LROE ") + Modelo + u'_' + TipoLibro);
}

QString TMDCFactura::GetSentenciaSQLFactura_CSG_240(const QString &NumeroDocumento)
{
    // The invoice statement is shared with model 140 and has a single placeholder, since the
    // number alone identifies an invoice.
    return SentenciaSQLFactura_140().replace(QStringLiteral("$ClaveDato1$"), ValorSQL(NumeroDocumento));
}

QString TMDCFactura::GetSentenciaSQLFactura_SSG_240(const QString &NumeroDocumento)
{
    return GetSentenciaSQLFactura_CSG_240(NumeroDocumento);
}

QString TMDCFactura::SentenciaSQLFactura_140()
{
    // The rental details are read out of the customer's Instrucciones text and named like the
    // account columns of the accounting statements, so that later steps treat both rows alike. The
    // outer join keeps an invoice whose customer is not found. $ClaveDato1$ has to be replaced
    // before the statement is run.
    return QStringLiteral(
        "SELECT FACTURA.*,   CLIENTE.ClaveIdPaisResidencia,   dbo.fnZembro_GetValorLista(CLIENTE.Instrucciones, "
        "'TipoFuncionContable', '') AS TipoFuncionCuenta,   dbo.fnZembro_GetValorLista(CLIENTE.Instrucciones, "
        "'SituacionInmueble','') AS SituacionInmuebleCuenta,   dbo.fnZembro_GetValorLista(CLIENTE.Instrucciones, "
        "'ReferenciaCatastral', '') AS ReferenciaCatastralCuenta   FROM FACTURA   LEFT OUTER JOIN CLIENTE ON "
        "FACTURA.CodigoCliente = CLIENTE.Codigo   WHERE FACTURA.NumeroFactura = $ClaveDato1$");
}

QString TMDCFactura::GetSentenciaSQLContable_CSG_240(const QString &Ejercicio, const QString &NumeroDocumento)
{
    // An accounting document needs year and number together, and both pass through ValorSQL()
    // before joining the text. The outer join keeps the document even when its account is missing,
    // with the account's columns null.
    return QStringLiteral(
               "SELECT EMITIDA.*,   CUENTA.CIF AS CifCuenta, CUENTA.ClaveIdPaisResidencia,   CUENTA.RazonSocial AS "
               "RazonSocialCuenta, CUENTA.Titulo AS TituloCuenta,   CUENTA.TipoFuncion AS TipoFuncionCuenta, "
               "CUENTA.SituacionInmueble AS SituacionInmuebleCuenta,   CUENTA.ReferenciaCatastral AS "
               "ReferenciaCatastralCuenta,   CUENTA.CodigoPais AS CodigoPaisCuenta   FROM EMITIDA   LEFT OUTER JOIN "
               "CUENTA ON EMITIDA.CodigoCuenta = CUENTA.Codigo   WHERE EMITIDA.Ejercicio = ") +
           ValorSQL(Ejercicio) + QStringLiteral("    AND EMITIDA.NumeroDocumento = ") + ValorSQL(NumeroDocumento);
}

QString TMDCFactura::GetSentenciaSQLContable_SSG_240(const QString &Ejercicio, const QString &NumeroDocumento)
{
    // Differs from the CSG statement in its columns: the account's country is called CodigoPais
    // here and CodigoPaisCuenta there, and ClaveRegimenIVA is given as a constant. Code that reads
    // these rows has to use the names of its own statement.
    return QStringLiteral(
               "SELECT EMITIDA.*,   CUENTA.ClaveIdPaisResidencia AS ClaveIdPaisResidencia,   CUENTA.CodigoPais AS "
               "CodigoPais,   CUENTA.CIF AS CIFCuenta,   CUENTA.RazonSocial AS RazonSocialCuenta, CUENTA.Titulo AS "
               "TituloCuenta,   CUENTA.TipoFuncion AS TipoFuncionCuenta, CUENTA.SituacionInmueble AS "
               "SituacionInmuebleCuenta,   CUENTA.ReferenciaCatastral AS ReferenciaCatastralCuenta,   '' AS "
               "ClaveRegimenIVA   FROM EMITIDA   LEFT OUTER JOIN CUENTA ON EMITIDA.CodigoCuenta = CUENTA.Codigo   "
               "WHERE EMITIDA.Ejercicio = ") +
           ValorSQL(Ejercicio) + QStringLiteral("    AND EMITIDA.NumeroDocumento = ") + ValorSQL(NumeroDocumento);
}

QString TMDCFactura::GetXML_CSG_140(const QString &SentenciaSQL, const QString &EjFactura,
                                    const QStringList &ListaFacturas, bool EsFacturaContable,
                                    QStringList &ListaFacturasProcesadas, QString &ListaDocumentos)
{
    // Of the four public variants this is the one that passes a statement on, because
    // FilaDocumento() takes the text from its caller for model 140.
    return escribirCSG(LibroLROE(QStringLiteral("140"), QStringLiteral("FE_CF_CSG")), SentenciaSQL, EjFactura,
                       ListaFacturas, EsFacturaContable, ListaFacturasProcesadas, ListaDocumentos);
}

QString TMDCFactura::GetXML_CSG_140_Anulada(const QStringList &ListaFacturas, const QString &EjFactura,
                                            bool EsFacturaContable, QStringList &ListaFacturasProcesadas,
                                            QString &ListaDocumentos)
{
    // No statement is needed, because a cancellation does not read the invoice's row.
    return escribirCSG(LibroLROE(QStringLiteral("140"), QStringLiteral("FE_A_CF_CSG")), QString(), EjFactura,
                       ListaFacturas, EsFacturaContable, ListaFacturasProcesadas, ListaDocumentos);
}

QString TMDCFactura::GetXML_CSG_240(const QString &EjFactura, const QStringList &ListaFacturas, bool EsFacturaContable,
                                    QStringList &ListaFacturasProcesadas, QString &ListaDocumentos)
{
    // The statement is left empty because FilaDocumento() builds the one for model 240 itself.
    return escribirCSG(LibroLROE(QStringLiteral("240"), QStringLiteral("FE_CSG")), QString(), EjFactura, ListaFacturas,
                       EsFacturaContable, ListaFacturasProcesadas, ListaDocumentos);
}

QString TMDCFactura::GetXML_CSG_240_Anulada(const QStringList &ListaFacturas, const QString &EjFactura,
                                            bool EsFacturaContable, QStringList &ListaFacturasProcesadas,
                                            QString &ListaDocumentos)
{
    return escribirCSG(LibroLROE(QStringLiteral("240"), QStringLiteral("FE_A_CSG")), QString(), EjFactura,
                       ListaFacturas, EsFacturaContable, ListaFacturasProcesadas, ListaDocumentos);
}

// Writes one declaration for the whole list of invoices, for either model and for registration or
// cancellation. The returned text is the XML; ListaFacturasProcesadas and ListaDocumentos name the
// invoices that went into it, which can be fewer than were asked for.
QString TMDCFactura::escribirCSG(const TLibroLROE &Libro, const QString &SentenciaSQL, const QString &EjFactura,
                                 const QStringList &ListaFacturas, bool EsFacturaContable,
                                 QStringList &ListaFacturasProcesadas, QString &ListaDocumentos)
{
    // Both output lists are emptied first, so results of an earlier call do not mix with this one,
    // even if an exception cuts the work short.
    ListaFacturasProcesadas.clear();
    ListaDocumentos.clear();
    QString texto;
    QXmlStreamWriter xml(&texto);
    // Operation "AN0" goes with a cancellation book and "A00" with a registration book.
    AbrirDeclaracion(xml, Libro, Libro.Anulada ? QStringLiteral("AN0") : QStringLiteral("A00"), EjFactura);
    const QString regimen = RegimenIva();
    // The list element is opened on the first invoice that is really written, so a return in which
    // every invoice was skipped has no empty list.
    bool abierta = false;
    for (const QString &linea : ListaFacturas) {
        // An accounting line is "year|number". The number is everything after the first bar, so
        // "2024|A|7" gives the year 2024 and the number "A|7"; an invoice line is the number by
        // itself, with no year.
        const QString ejercicio = EsFacturaContable ? linea.section(u'|', 0, 0) : QString();
        const QString numero = EsFacturaContable ? linea.section(u'|', 1) : linea;
        const QString clave = EsFacturaContable ? ejercicio + u'|' + numero : numero;
        QVariantMap fila;
        // A cancellation carries just its signed file, so its row is neither read nor required,
        // and fila stays empty.
        if (!Libro.Anulada) {
            fila = FilaDocumento(Libro, SentenciaSQL, ejercicio, numero, EsFacturaContable);
            // A skipped invoice is left out of both output lists, which is how the caller can tell
            // that it was not declared.
            if (fila.isEmpty())
                continue;
        }
        // The signed file is fetched before any element of this invoice is started, and under a
        // different identifier for a cancellation: "TBAIAnulada" instead of "TBAI".
        const QString adjunto = AdjuntoCodificado(
            clave, EsFacturaContable, Libro.Anulada ? QStringLiteral("TBAIAnulada") : QStringLiteral("TBAI"));
        if (!abierta) {
            xml.writeStartElement(Libro.Lista);
            abierta = true;
        }
        xml.writeStartElement(Libro.Registro);
        xml.writeTextElement(Libro.Anulada ? QStringLiteral("AnulacionTicketBai") : QStringLiteral("TicketBai"),
                             adjunto);
        // Income headings are written for registrations of model 140 alone. When no heading is
        // found, the Renta element is left out altogether.
        if (!Libro.Anulada && Libro.Modelo == u"140") {
            const QStringList epigrafes = Epigrafes(ejercicio, numero, EsFacturaContable, true);
            if (!epigrafes.isEmpty()) {
                QString ingreso;
                const bool diferente = regimen == u"Recargo de Equivalencia" || regimen == u"Simplificado";
                // The amount is worked out just for the two regimes tested above: from the
                // invoice's stored total, or through the accounting module for an accounting
                // document. Under any other regime it stays empty and is not written.
                if (diferente && !EsFacturaContable)
                    ingreso = FormatearImporte(Importe(
                        bd::Fila(QStringLiteral("SELECT TotalFactura FROM FACTURA WHERE NumeroFactura = ?"), {numero})
                            .value(QStringLiteral("TotalFactura"))));
                else if (diferente)
                    ingreso = FormatearImporte(tributario::ConContabilidad(
                        [&](TMDContabilidad &C) { return C.CalculaTotalFacturaEmitida(ejercicio, numero); }));
                xml.writeStartElement(QStringLiteral("Renta"));
                for (const QString &epigrafe : epigrafes) {
                    xml.writeStartElement(QStringLiteral("DetalleRenta"));
                    xml.writeTextElement(QStringLiteral("Epigrafe"), epigrafe);
                    if (diferente) {
                        xml.writeTextElement(QStringLiteral("IngresoAComputarIRPFDiferenteBaseImpoIVA"),
                                             QStringLiteral("S"));
                        xml.writeTextElement(QStringLiteral("ImporteIngresoIRPF"), ingreso);
                    }
                    xml.writeEndElement();
                }
                xml.writeEndElement();
            }
        }
        // Inmueble() makes the same checks on rental and location. They are repeated here so that
        // the enclosing element is not written empty, so a change to one test has to be made in
        // the other.
        if (!Libro.Anulada && Libro.Modelo == u"240" &&
            fila.value(QStringLiteral("TipoFuncionCuenta")).toString() == u"Arrendamiento" &&
            !fila.value(QStringLiteral("SituacionInmuebleCuenta")).toString().isEmpty()) {
            xml.writeStartElement(QStringLiteral("OtraInformacionTrascendenciaTributaria"));
            Inmueble(xml, fila);
            xml.writeEndElement();
        }
        xml.writeEndElement();
        // Each entry pairs the number with the key of the stored document: accounting document 25
        // of 2024 gives "25=2024|25", and invoice 25 gives "25=25".
        ListaFacturasProcesadas << (EsFacturaContable ? numero : clave) + u'=' + clave;
        // Every key is followed by a comma, the last one included: invoices 25 and 26 give
        // "25,26,".
        ListaDocumentos += clave + u',';
    }
    // When no invoice was written, the declaration still closes properly and consists of its
    // header alone, with ListaFacturasProcesadas empty.
    CerrarDeclaracion(xml, abierta);
    return texto;
}

} // namespace qvn
