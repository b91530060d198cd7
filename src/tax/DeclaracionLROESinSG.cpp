// LROE returns without guarantee software (models 140 and 240): the
// invoice's facts written from its fiscal model, for registrations and
// modifications of invoices the service holds no signed file of.
#include "LibrosLROE.h"

#include "ValoresTributarios.h"

#include <genew/data/FuncionesValores.h>
#include <platform/sql/SqlEngine.h>
#include <sales/SentenciasVentas.h>

namespace qvn {

using namespace ventas;
using namespace lroe;

namespace {

// Gives day first with padded zeros, so 5 March 2024 comes out as 05-03-2024. An invalid QDate
// comes out as empty text, which is why the operation date is tested before it gets here.
QString Fecha(const QDate &F)
{
    return F.toString(QStringLiteral("dd-MM-yyyy"));
}

// Writes the breakdown inside whatever element the caller has open, and leaves that element open
// on return. QXmlStreamWriter closes the innermost open element without being told its name, so
// the starts and ends on each branch must balance or later data lands at the wrong depth.
void Desglose(QXmlStreamWriter &Xml, const TDesglose &D)
{
    if (D.Sujeta) {
        Xml.writeStartElement(QStringLiteral("Sujeta"));
        // Exempt and non-exempt are separate tests rather than alternatives: an invoice with both
        // kinds of line gets both elements under the same Sujeta, the exempt one first.
        if (D.Sujeta->Exenta) {
            Xml.writeStartElement(QStringLiteral("Exenta"));
            Xml.writeStartElement(QStringLiteral("DetalleExenta"));
            Xml.writeTextElement(QStringLiteral("CausaExencion"), D.Sujeta->Exenta->Causa);
            Xml.writeTextElement(QStringLiteral("BaseImponible"),
                                 TMDCFactura::FormatearImporte(D.Sujeta->Exenta->BaseImponible));
            Xml.writeEndElement();
            Xml.writeEndElement();
        }
        if (D.Sujeta->NoExenta) {
            Xml.writeStartElement(QStringLiteral("NoExenta"));
            Xml.writeStartElement(QStringLiteral("DetalleNoExenta"));
            Xml.writeTextElement(QStringLiteral("TipoNoExenta"), D.Sujeta->NoExenta->Tipo);
            Xml.writeStartElement(QStringLiteral("DesgloseIVA"));
            for (const TDetalleNoExenta &t : D.Sujeta->NoExenta->Detalle) {
                Xml.writeStartElement(QStringLiteral("DetalleIVA"));
                Xml.writeTextElement(QStringLiteral("BaseImponible"), TMDCFactura::FormatearImporte(t.BaseImponible));
                Xml.writeTextElement(QStringLiteral("TipoImpositivo"),
                                     TMDCFactura::FormatearPorcentaje(t.TipoImpositivo));
                Xml.writeTextElement(QStringLiteral("CuotaImpuesto"), TMDCFactura::FormatearImporte(t.CuotaImpuesto));
                // The surcharge pair hangs on the rate, not on the amount. A zero rate drops both
                // elements, while a rate above zero with an amount of 0.00 still writes both.
                if (!t.TipoRecargoEquivalencia.IsZero()) {
                    Xml.writeTextElement(QStringLiteral("TipoRecargoEquivalencia"),
                                         TMDCFactura::FormatearPorcentaje(t.TipoRecargoEquivalencia));
                    Xml.writeTextElement(QStringLiteral("CuotaRecargoEquivalencia"),
                                         TMDCFactura::FormatearImporte(t.CuotaRecargoEquivalencia));
                }
                Xml.writeEndElement();
            }
            // These three ends close DesgloseIVA, DetalleNoExenta and NoExenta in that order;
            // Sujeta stays open until the end that follows the block.
            Xml.writeEndElement();
            Xml.writeEndElement();
            Xml.writeEndElement();
        }
        Xml.writeEndElement();
    }
    // Not an alternative to Sujeta either: a breakdown can carry a taxable part and a part outside
    // the tax. The cause is named CausaNoSujecion here, whereas the TicketBAI document names it
    // Causa.
    if (D.NoSujeta) {
        Xml.writeStartElement(QStringLiteral("NoSujeta"));
        Xml.writeStartElement(QStringLiteral("DetalleNoSujeta"));
        Xml.writeTextElement(QStringLiteral("CausaNoSujecion"), D.NoSujeta->Causa);
        Xml.writeTextElement(QStringLiteral("Importe"), TMDCFactura::FormatearImporte(D.NoSujeta->Importe));
        Xml.writeEndElement();
        Xml.writeEndElement();
    }
}

// Whether the document is a provision of services.
bool EsFacturaServicios(const QVariantMap &Documento, const QString &Ejercicio, bool EsFacturaContable)
{
    // An invoice is classified by its number. An accounting document is classified by the accounts
    // its journal entry touches, which is what the rest of the function looks up.
    if (!EsFacturaContable)
        return tributario::EsFacturaDeServicios(Documento.value(QStringLiteral("NumeroFactura")));
    const QString grupo =
        tributario::ConContabilidad([](TMDContabilidad &C) { return C.ParametrosGrupoPrestacionServicios(); });
    // Without this exit the pattern below would be a bare %, which matches any account, and any
    // entry with a line would count as services.
    if (grupo.isEmpty())
        return false;
    // The group is used as a prefix: a group 705 gives the pattern 705% and finds account 7050001.
    // One matching line is enough to make the whole document a provision of services, whatever its
    // other lines are.
    return !bd::Filas(QStringLiteral("SELECT NumeroApunte FROM APUNTE  WHERE Ejercicio = ? AND NumeroAsiento = ? AND "
                                     "CodigoCuenta LIKE ?"),
                      {Ejercicio, Documento.value(QStringLiteral("NumeroAsiento")), grupo + u'%'}, bd::SiHayTabla())
                .isEmpty();
}

} // namespace

QString TMDCFactura::GetXML_SSG_140(const QString &SentenciaSQL, const QString &EjFactura,
                                    const QStringList &ListaFacturas, const QString &Accion, bool EsFacturaContable,
                                    QStringList &ListaFacturasProcesadas, QString &ListaDocumentos)
{
    // The book built here carries the model, list and record names that the shared writer works
    // from. Unlike model 240, this one also hands over the caller's own SQL statement for finding
    // the document's row.
    return EscribirSSG(LibroLROE(QStringLiteral("140"), QStringLiteral("FE_CF_SSG")), SentenciaSQL, EjFactura,
                       ListaFacturas, Accion, EsFacturaContable, ListaFacturasProcesadas, ListaDocumentos);
}

QString TMDCFactura::GetXML_SSG_240(const QString &EjFactura, const QStringList &ListaFacturas, const QString &Accion,
                                    bool EsFacturaContable, QStringList &ListaFacturasProcesadas,
                                    QString &ListaDocumentos)
{
    // An empty statement is passed because this model takes none from its caller. The text 240
    // matters beyond naming the book: EscribirSSG compares it to choose the record's layout.
    return EscribirSSG(LibroLROE(QStringLiteral("240"), QStringLiteral("FE_SSG")), QString(), EjFactura, ListaFacturas,
                       Accion, EsFacturaContable, ListaFacturasProcesadas, ListaDocumentos);
}

// Writes one record per listed document that has both a row and a fiscal model, and reports
// through the two output lists which ones went in. Documents that fail either test are passed over
// without an error, so a caller must compare the lists with what it asked for.
QString TMDCFactura::EscribirSSG(const TLibroLROE &Libro, const QString &SentenciaSQL, const QString &EjFactura,
                                 const QStringList &ListaFacturas, const QString &Accion, bool EsFacturaContable,
                                 QStringList &ListaFacturasProcesadas, QString &ListaDocumentos)
{
    // Both outputs are emptied first, so they describe this call alone even if the caller reuses
    // its variables.
    ListaFacturasProcesadas.clear();
    ListaDocumentos.clear();
    // Chooses between two layouts. Model 140 wraps the invoice in Factura and adds Renta after it;
    // model 240 has no wrapper and adds the withholding, the base at cost, the rectified amounts
    // and the property data.
    const bool es240 = Libro.Modelo == u"240";
    QString texto;
    QXmlStreamWriter xml(&texto);
    // Anything other than the exact text Modificacion, an empty action included, is declared as a
    // registration, A00.
    AbrirDeclaracion(xml, Libro, Accion == u"Modificacion" ? QStringLiteral("M00") : QStringLiteral("A00"), EjFactura);
    // The list element is opened by the first document that passes the checks, not in advance, so
    // a run where none passes writes no empty list. The flag later tells CerrarDeclaracion which
    // case it is in.
    bool abierta = false;
    for (const QString &linea : ListaFacturas) {
        // An accounting line such as 2024|153 splits into year 2024 and number 153, and its key is
        // put together again as 2024|153. An invoice line is the bare number: the year stays empty
        // and the key equals the number.
        const QString ejercicio = EsFacturaContable ? linea.section(u'|', 0, 0) : QString();
        const QString numero = EsFacturaContable ? linea.section(u'|', 1) : linea;
        const QString clave = EsFacturaContable ? ejercicio + u'|' + numero : numero;
        const QVariantMap fila = FilaDocumento(Libro, SentenciaSQL, ejercicio, numero, EsFacturaContable);
        if (fila.isEmpty())
            continue;
        const std::optional<TFacturaFiscal> modelo = GetFacturaFiscal(
            fila, EsFacturaServicios(fila, ejercicio, EsFacturaContable), EsFacturaContable, numero.toInt());
        // Both skips come before the first element of the record is written. Moving either one
        // further down would leave a half-written record in the declaration.
        if (!modelo)
            continue;
        const TFacturaFiscal &m = *modelo;
        if (!abierta) {
            xml.writeStartElement(Libro.Lista);
            abierta = true;
        }
        xml.writeStartElement(Libro.Registro);
        // The matching end is in the else branch of the es240 test near the end of the loop. The
        // two conditions must stay opposite, or the elements no longer balance.
        if (!es240)
            xml.writeStartElement(QStringLiteral("Factura"));
        if (!m.Cabecera.EsFacturaSimplificada) {
            xml.writeStartElement(QStringLiteral("Destinatarios"));
            xml.writeStartElement(QStringLiteral("IDDestinatario"));
            // The tax id wins when there is one; the other identifier is used only without it. If
            // the model has neither, a default TIdOtro fills the IDOtro element, so the optional
            // is never read while empty.
            if (!m.Destinatario.NIF.isEmpty()) {
                xml.writeTextElement(QStringLiteral("NIF"), m.Destinatario.NIF);
            } else {
                const TIdOtro otro = m.Destinatario.IdOtro.value_or(TIdOtro{});
                xml.writeStartElement(QStringLiteral("IDOtro"));
                xml.writeTextElement(QStringLiteral("CodigoPais"), otro.CodPais);
                xml.writeTextElement(QStringLiteral("IDType"), otro.IdType);
                xml.writeTextElement(QStringLiteral("ID"), otro.Id);
                xml.writeEndElement();
            }
            xml.writeTextElement(QStringLiteral("ApellidosNombreRazonSocial"), m.Destinatario.Nombre);
            xml.writeEndElement();
            xml.writeEndElement();
        }
        // The mark for a third party's invoice is T in this return, while the TicketBAI document
        // writes the same flag as D.
        xml.writeTextElement(QStringLiteral("EmitidaPorTercerosODestinatario"),
                             m.EsEmitidaPorTerceros ? QStringLiteral("T") : QStringLiteral("N"));

        xml.writeStartElement(QStringLiteral("CabeceraFactura"));
        // A third party's invoice goes out with its number alone, even if the model holds a series
        // for it.
        if (!m.Cabecera.NumSerie.isEmpty() && !m.EsEmitidaPorTerceros)
            xml.writeTextElement(QStringLiteral("SerieFactura"), m.Cabecera.NumSerie);
        xml.writeTextElement(QStringLiteral("NumFactura"), m.Cabecera.NumFactura);
        xml.writeTextElement(QStringLiteral("FechaExpedicionFactura"), Fecha(m.Cabecera.FechaExpedicion));
        if (m.Cabecera.EsFacturaSimplificada)
            xml.writeTextElement(QStringLiteral("FacturaSimplificada"), QStringLiteral("S"));
        if (m.Rectificada) {
            const TRectificada &r = *m.Rectificada;
            xml.writeStartElement(QStringLiteral("FacturaRectificativa"));
            xml.writeTextElement(QStringLiteral("Codigo"), r.Codigo);
            xml.writeTextElement(QStringLiteral("Tipo"), r.Tipo);
            // The replaced amounts go out for a substitution, type S, and in model 240 alone.
            // Model 140 gives just the code and the type.
            if (es240 && r.Tipo == u"S") {
                xml.writeStartElement(QStringLiteral("ImporteRectificacionSustitutiva"));
                xml.writeTextElement(QStringLiteral("BaseRectificada"), FormatearImporte(r.BaseRectificada));
                xml.writeTextElement(QStringLiteral("CuotaRectificada"), FormatearImporte(r.CuotaRectificada));
                if (!r.RecargoRectificada.IsZero())
                    xml.writeTextElement(QStringLiteral("CuotaRecargoRectificada"),
                                         FormatearImporte(r.RecargoRectificada));
                xml.writeEndElement();
            }
            // Closed before the list starts, so the rectified invoices are a sibling of
            // FacturaRectificativa within the header and not its children.
            xml.writeEndElement();
            xml.writeStartElement(QStringLiteral("FacturasRectificadasSustituidas"));
            for (const TDetalleRectificada &d : r.Detalle) {
                xml.writeStartElement(QStringLiteral("IDFacturaRectificadaSustituida"));
                if (!d.Cabecera.NumSerie.isEmpty())
                    xml.writeTextElement(QStringLiteral("SerieFactura"), d.Cabecera.NumSerie);
                xml.writeTextElement(QStringLiteral("NumFactura"), d.Cabecera.NumFactura);
                xml.writeTextElement(QStringLiteral("FechaExpedicionFactura"), Fecha(d.Cabecera.FechaExpedicion));
                xml.writeEndElement();
            }
            xml.writeEndElement();
        }
        xml.writeEndElement();
        // Each entry pairs the number as declared with the key it was requested by. Own invoice
        // 1042 gives 1042=1042, a third party's invoice numbered A-77 gives A-77=1042, and
        // accounting document 2024|153 gives 153=2024|153. The right-hand side leads back to the
        // caller's own list.
        ListaFacturasProcesadas << (m.EsEmitidaPorTerceros ? m.Cabecera.NumFactura
                                                           : (EsFacturaContable ? numero : clave)) +
                                       u'=' + clave;
        // Each key is followed by a comma, the last one too: two invoices give 1042,1043, and a
        // reader must allow for the empty piece after the final comma.
        ListaDocumentos += clave + u',';

        xml.writeStartElement(QStringLiteral("DatosFactura"));
        // 30 December 1899 is day zero of OLE dates, which is what an empty date field turns into.
        // It is a valid QDate, so the validity test alone would let it through as an operation
        // date.
        if (m.Datos.FechaOperacion.isValid() && m.Datos.FechaOperacion > QDate(1899, 12, 30))
            xml.writeTextElement(QStringLiteral("FechaOperacion"), Fecha(m.Datos.FechaOperacion));
        // The cut is made on the raw text, before the writer escapes it, so it cannot fall in the
        // middle of an escaped character.
        xml.writeTextElement(QStringLiteral("DescripcionFactura"), m.Datos.Descripcion.left(250));
        xml.writeTextElement(QStringLiteral("ImporteTotalFactura"), FormatearImporte(m.Datos.ImporteTotal));
        if (es240) {
            // An invoice has no journal entry of its own: its withholding is the model's.
            Decimal retencion = m.Datos.RetencionSoportada;
            if (EsFacturaContable) {
                const QString cuenta = tributario::ConContabilidad(
                    [](TMDContabilidad &C) { return C.ParametrosCodigoCuentaHPDeudorIRPF(); });
                // Replaces the model's figure with the one posted in the journal entry. The
                // account is matched by its first three characters, so 1234567 searches for 123%.
                // Debit and credit are added because the amount may be on either side: 150.00 and
                // 0 give 150.00 in both cases. One row is read.
                retencion =
                    Importe(bd::Fila(QStringLiteral("SELECT ImporteDebe + ImporteHaber AS Importe FROM APUNTE "
                                                    "WHERE Ejercicio = ? AND NumeroAsiento = ? AND CodigoCuenta "
                                                    "LIKE ?"),
                                     {ejercicio, fila.value(QStringLiteral("NumeroAsiento")), cuenta.left(3) + u'%'},
                                     bd::SiHayTabla())
                                .value(QStringLiteral("Importe")));
            }
            if (!retencion.IsZero())
                xml.writeTextElement(QStringLiteral("RetencionSoportada"), FormatearImporte(retencion));
            if (!m.Datos.BaseImponibleACoste.IsZero())
                xml.writeTextElement(QStringLiteral("BaseImponibleACoste"),
                                     FormatearImporte(m.Datos.BaseImponibleACoste));
        }
        xml.writeStartElement(QStringLiteral("Claves"));
        xml.writeStartElement(QStringLiteral("IDClave"));
        xml.writeTextElement(QStringLiteral("ClaveRegimenIvaOpTrascendencia"), m.Datos.Clave);
        // These ends close IDClave, Claves and DatosFactura. The model supplies a single regime
        // key, hence no loop.
        xml.writeEndElement();
        xml.writeEndElement();
        xml.writeEndElement();

        xml.writeStartElement(QStringLiteral("TipoDesglose"));
        // The breakdown of the whole invoice has priority over the one by kind of operation. With
        // neither in the model, TipoDesglose is written empty.
        if (m.Datos.DesgloseFactura) {
            xml.writeStartElement(QStringLiteral("DesgloseFactura"));
            Desglose(xml, *m.Datos.DesgloseFactura);
            xml.writeEndElement();
        } else if (m.Datos.DesgloseOperacion) {
            xml.writeStartElement(QStringLiteral("DesgloseTipoOperacion"));
            // Services and deliveries are tested separately, so both can appear, services first.
            // The choice rests on what the model filled in, not on the services flag it was built
            // with.
            if (m.Datos.DesgloseOperacion->Servicio) {
                xml.writeStartElement(QStringLiteral("PrestacionServicios"));
                Desglose(xml, *m.Datos.DesgloseOperacion->Servicio);
                xml.writeEndElement();
            }
            if (m.Datos.DesgloseOperacion->Entrega) {
                xml.writeStartElement(QStringLiteral("Entrega"));
                Desglose(xml, *m.Datos.DesgloseOperacion->Entrega);
                xml.writeEndElement();
            }
            xml.writeEndElement();
        }
        xml.writeEndElement();

        if (es240) {
            xml.writeStartElement(QStringLiteral("OtraInformacionTrascendenciaTributaria"));
            // Works from the database row rather than the fiscal model, which is why the row is
            // kept this far. The enclosing element is opened before the call, whatever the call
            // writes.
            Inmueble(xml, fila);
            xml.writeEndElement();
        } else {
            // Factura has to be closed here so that Renta comes after it inside the same record.
            xml.writeEndElement(); // Factura
            const QStringList epigrafes = Epigrafes(ejercicio, numero, EsFacturaContable, false);
            // Without activity codes the whole Renta block is left out rather than written empty.
            if (!epigrafes.isEmpty()) {
                xml.writeStartElement(QStringLiteral("Renta"));
                for (const QString &epigrafe : epigrafes) {
                    xml.writeStartElement(QStringLiteral("DetalleRenta"));
                    xml.writeTextElement(QStringLiteral("Epigrafe"), epigrafe);
                    xml.writeEndElement();
                }
                xml.writeEndElement();
            }
        }
        xml.writeEndElement();
    }
    // The text is returned even when no document was written; an empty ListaFacturasProcesadas is
    // what tells that case apart.
    CerrarDeclaracion(xml, abierta);
    return texto;
}

} // namespace qvn
