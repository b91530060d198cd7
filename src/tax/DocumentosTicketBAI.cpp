// The TicketBAI invoice and cancellation documents, written from the fiscal
// model and chained to the previous invoice (found in the databases of the
// companies that share this one's tax identity). Every text goes out
// escaped once.
#include "MDCFactura.h"
#include "MDTicketBAI.h"
#include "ValoresTributarios.h"

#include <genew/core/ConexionesEmpresa.h>
#include <genew/core/InstalacionInicial.h>
#include <genew/data/ArchivosINI.h>
#include <genew/data/Funciones.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/sql/SqlEngine.h>
#include <sales/EmpresasCadena.h>
#include <sales/SentenciasVentas.h>

#include <QDir>

namespace qvn {

using namespace ventas;

namespace {

// An XML text built element by element; values are escaped as they go in.
class TEscritorXML
{
public:
    // Nothing tracks the open elements: each opening must be paired by hand with a closing of the
    // same name, in reverse order. A wrong name goes unnoticed here and yields broken XML. Names
    // are inserted as they are, so they must be plain element names.
    void Abrir(const QString &Nombre) { texto_ += u'<' + Nombre + u'>'; }
    void Cerrar(const QString &Nombre) { texto_ += QStringLiteral("</") + Nombre + u'>'; }
    // Callers must pass raw text, because the escaping happens here; text already escaped would be
    // escaped twice. An empty value still writes its pair of tags, so an element that should be
    // absent has to be tested for by the caller.
    void Valor(const QString &Nombre, const QString &Valor)
    {
        Abrir(Nombre);
        texto_ += TMDCFactura::FormatearTexto(Valor);
        Cerrar(Nombre);
    }
    const QString &Texto() const { return texto_; }
    // The version header every TicketBAI document opens with.
    void Cabecera()
    {
        Abrir(QStringLiteral("Cabecera"));
        // This header text is a constant. The version that picks the amount formats is a separate
        // value, read from the configuration by GetXMLTicketBAI.
        Valor(QStringLiteral("IDVersionTBAI"), QStringLiteral("1.2"));
        Cerrar(QStringLiteral("Cabecera"));
    }
    // Shared by both documents: an invoice puts it inside Sujetos, a cancellation inside
    // IDFactura.
    void Emisor(const QString &NIF, const QString &Nombre)
    {
        Abrir(QStringLiteral("Emisor"));
        Valor(QStringLiteral("NIF"), NIF);
        Valor(QStringLiteral("ApellidosNombreRazonSocial"), Nombre);
        Cerrar(QStringLiteral("Emisor"));
    }

private:
    QString texto_;
};

QString FI(const Decimal &Importe)
{
    return TMDCFactura::FormatearImporte(Importe);
}

QString FP(const Decimal &Porcentaje)
{
    return TMDCFactura::FormatearPorcentaje(Porcentaje);
}

// The digits after the point of the shortest writing of Q, rounded to 8.
int DecimalesCantidad(const Decimal &Cantidad)
{
    // Trailing zeros do not count: 1.2500 has 2 decimals, 1.2345 has 4, and 0.123456789 is first
    // rounded to 0.12345679 and has 8. The result decides whether a quantity fits in two decimals
    // as it stands.
    return Cantidad.Rescaled(8).Normalized().Scale();
}

Decimal PotenciaDiez(int Exponente)
{
    // Built by repeated Decimal products to stay exact, with no floating point involved. An
    // exponent of zero or less skips the loop and gives 1.
    Decimal p(1);
    for (int i = 0; i < Exponente; ++i)
        p *= Decimal(10);
    return p;
}

// Writes which program issued the document, for invoices and cancellations alike. In test mode the
// licence depends on the territory named in the tax authority's text, and the developer's id and
// program name change for Bizkaia alone.
void Software(TEscritorXML &X, const QString &Organismo, bool Pruebas)
{
    X.Abrir(QStringLiteral("Software"));
    QString licencia = TMDTicketBAI::ValorSoftwareTBAI(QStringLiteral("LicenciaTBAI"));
    if (Pruebas) {
        // The production licence is dropped before the search, so in test mode it cannot go out
        // even when the authority's text names none of the three territories. In that case the
        // licence stays empty and its element is left out.
        licencia.clear();
        for (const QString &territorio :
             {QStringLiteral("Araba"), QStringLiteral("Bizkaia"), QStringLiteral("Gipuzkoa")})
            if (Organismo.contains(territorio)) {
                // The key is the common prefix plus the territory, for example
                // LicenciaTBAIPruebasBizkaia. The first territory found ends the search.
                licencia = TMDTicketBAI::ValorSoftwareTBAI(QStringLiteral("LicenciaTBAIPruebas") + territorio);
                break;
            }
    }
    if (!licencia.isEmpty())
        X.Valor(QStringLiteral("LicenciaTBAI"), licencia);
    // Araba and Gipuzkoa keep the production id and program name in test mode and differ only in
    // their licence.
    const bool pruebasBizkaia = Pruebas && Organismo.contains(QLatin1String("Bizkaia"));
    X.Abrir(QStringLiteral("EntidadDesarrolladora"));
    X.Valor(QStringLiteral("NIF"),
            TMDTicketBAI::ValorSoftwareTBAI(pruebasBizkaia ? QStringLiteral("NIFDesarrolladorPruebas")
                                                           : QStringLiteral("NIFDesarrollador")));
    X.Cerrar(QStringLiteral("EntidadDesarrolladora"));
    X.Valor(QStringLiteral("Nombre"),
            TMDTicketBAI::ValorSoftwareTBAI(pruebasBizkaia ? QStringLiteral("NombreSoftwarePruebas")
                                                           : QStringLiteral("NombreSoftware")));
    X.Valor(QStringLiteral("Version"), TMDTicketBAI::VersionSoftwareTBAI());
    X.Cerrar(QStringLiteral("Software"));
}

// The same breakdown as in the LROE returns, but each rate line also carries the regime mark.
// RegimenEspecial belongs to the whole invoice, so all its lines get the same S or N.
void Desglose(TEscritorXML &X, const TDesglose &B, bool RegimenEspecial)
{
    if (B.Sujeta) {
        X.Abrir(QStringLiteral("Sujeta"));
        if (B.Sujeta->Exenta) {
            X.Abrir(QStringLiteral("Exenta"));
            X.Abrir(QStringLiteral("DetalleExenta"));
            X.Valor(QStringLiteral("CausaExencion"), B.Sujeta->Exenta->Causa);
            X.Valor(QStringLiteral("BaseImponible"), FI(B.Sujeta->Exenta->BaseImponible));
            X.Cerrar(QStringLiteral("DetalleExenta"));
            X.Cerrar(QStringLiteral("Exenta"));
        }
        if (B.Sujeta->NoExenta) {
            X.Abrir(QStringLiteral("NoExenta"));
            X.Abrir(QStringLiteral("DetalleNoExenta"));
            X.Valor(QStringLiteral("TipoNoExenta"), B.Sujeta->NoExenta->Tipo);
            X.Abrir(QStringLiteral("DesgloseIVA"));
            for (const TDetalleNoExenta &t : B.Sujeta->NoExenta->Detalle) {
                X.Abrir(QStringLiteral("DetalleIVA"));
                X.Valor(QStringLiteral("BaseImponible"), FI(t.BaseImponible));
                X.Valor(QStringLiteral("TipoImpositivo"), FP(t.TipoImpositivo));
                X.Valor(QStringLiteral("CuotaImpuesto"), FI(t.CuotaImpuesto));
                // Tested on the rate, so both surcharge elements appear or disappear together.
                if (!t.TipoRecargoEquivalencia.IsZero()) {
                    X.Valor(QStringLiteral("TipoRecargoEquivalencia"), FP(t.TipoRecargoEquivalencia));
                    X.Valor(QStringLiteral("CuotaRecargoEquivalencia"), FI(t.CuotaRecargoEquivalencia));
                }
                // Written in both cases, unlike the surcharge: an ordinary invoice says N rather
                // than leaving the element out.
                X.Valor(QStringLiteral("OperacionEnRecargoDeEquivalenciaORegimenSimplificado"),
                        RegimenEspecial ? QStringLiteral("S") : QStringLiteral("N"));
                X.Cerrar(QStringLiteral("DetalleIVA"));
            }
            X.Cerrar(QStringLiteral("DesgloseIVA"));
            X.Cerrar(QStringLiteral("DetalleNoExenta"));
            X.Cerrar(QStringLiteral("NoExenta"));
        }
        X.Cerrar(QStringLiteral("Sujeta"));
    }
    // Independent of Sujeta, so both parts can go out for one invoice, the taxable one first.
    if (B.NoSujeta) {
        X.Abrir(QStringLiteral("NoSujeta"));
        X.Abrir(QStringLiteral("DetalleNoSujeta"));
        X.Valor(QStringLiteral("Causa"), B.NoSujeta->Causa);
        X.Valor(QStringLiteral("Importe"), FI(B.NoSujeta->Importe));
        X.Cerrar(QStringLiteral("DetalleNoSujeta"));
        X.Cerrar(QStringLiteral("NoSujeta"));
    }
}

// The issuer, the recipient of an invoice that is not simplified (a
// Spanish tax id or another identifier) and who issued it.
void Sujetos(TEscritorXML &X, const TFacturaFiscal &M)
{
    X.Abrir(QStringLiteral("Sujetos"));
    X.Emisor(M.Emisor.NIF, M.Emisor.Nombre);
    if (!M.Cabecera.EsFacturaSimplificada) {
        X.Abrir(QStringLiteral("Destinatarios"));
        X.Abrir(QStringLiteral("IDDestinatario"));
        // The other identifier is a fallback for a recipient with no NIF. If that is missing too,
        // the default TIdOtro still gives the three fields a value to write.
        if (!M.Destinatario.NIF.isEmpty()) {
            X.Valor(QStringLiteral("NIF"), M.Destinatario.NIF);
        } else {
            const TIdOtro otro = M.Destinatario.IdOtro.value_or(TIdOtro{});
            X.Abrir(QStringLiteral("IDOtro"));
            X.Valor(QStringLiteral("CodigoPais"), otro.CodPais);
            X.Valor(QStringLiteral("IDType"), otro.IdType);
            X.Valor(QStringLiteral("ID"), otro.Id);
            X.Cerrar(QStringLiteral("IDOtro"));
        }
        // Name, postcode and address are written for both kinds of identifier and are not tested,
        // so a missing postcode gives an empty element.
        X.Valor(QStringLiteral("ApellidosNombreRazonSocial"), M.Destinatario.Nombre);
        X.Valor(QStringLiteral("CodigoPostal"), M.Destinatario.CodPostal);
        X.Valor(QStringLiteral("Direccion"), M.Destinatario.Direccion);
        X.Cerrar(QStringLiteral("IDDestinatario"));
        X.Cerrar(QStringLiteral("Destinatarios"));
    }
    X.Valor(QStringLiteral("EmitidaPorTercerosODestinatario"),
            M.EsEmitidaPorTerceros ? QStringLiteral("D") : QStringLiteral("N"));
    X.Cerrar(QStringLiteral("Sujetos"));
}

// A corrective invoice's code and kind, a substitution's amounts, and the invoices it rectifies.
void Rectificativa(TEscritorXML &X, const TRectificada &R)
{
    X.Abrir(QStringLiteral("FacturaRectificativa"));
    X.Valor(QStringLiteral("Codigo"), R.Codigo);
    X.Valor(QStringLiteral("Tipo"), R.Tipo);
    // A substitution states the amounts it replaces; other types go without them. No model
    // condition applies here, in contrast to the LROE returns, where model 140 omits these
    // amounts.
    if (R.Tipo == u"S") {
        X.Abrir(QStringLiteral("ImporteRectificacionSustitutiva"));
        X.Valor(QStringLiteral("BaseRectificada"), FI(R.BaseRectificada));
        X.Valor(QStringLiteral("CuotaRectificada"), FI(R.CuotaRectificada));
        if (!R.RecargoRectificada.IsZero())
            X.Valor(QStringLiteral("CuotaRecargoRectificada"), FI(R.RecargoRectificada));
        X.Cerrar(QStringLiteral("ImporteRectificacionSustitutiva"));
    }
    X.Cerrar(QStringLiteral("FacturaRectificativa"));
    // A sibling of FacturaRectificativa, opened once that one is closed. One entry follows per
    // rectified invoice, with its series only when it has one.
    X.Abrir(QStringLiteral("FacturasRectificadasSustituidas"));
    for (const TDetalleRectificada &d : R.Detalle) {
        X.Abrir(QStringLiteral("IDFacturaRectificadaSustituida"));
        if (!d.Cabecera.NumSerie.isEmpty())
            X.Valor(QStringLiteral("SerieFactura"), d.Cabecera.NumSerie);
        X.Valor(QStringLiteral("NumFactura"), d.Cabecera.NumFactura);
        X.Valor(QStringLiteral("FechaExpedicionFactura"), tributario::FechaTributaria(d.Cabecera.FechaExpedicion));
        X.Cerrar(QStringLiteral("IDFacturaRectificadaSustituida"));
    }
    X.Cerrar(QStringLiteral("FacturasRectificadasSustituidas"));
}

// The series (not of a third party's invoice), number, date and time, simplified, rectification.
void CabeceraFactura(TEscritorXML &X, const TFacturaFiscal &M)
{
    X.Abrir(QStringLiteral("CabeceraFactura"));
    // The series is kept out of a third party's invoice, whose number stands alone.
    // SerieNumeroDeXMLGuardado later reads these two elements back from the stored document, so
    // their names and their order are relied on there.
    if (!M.Cabecera.NumSerie.isEmpty() && !M.EsEmitidaPorTerceros)
        X.Valor(QStringLiteral("SerieFactura"), M.Cabecera.NumSerie);
    X.Valor(QStringLiteral("NumFactura"), M.Cabecera.NumFactura);
    X.Valor(QStringLiteral("FechaExpedicionFactura"), tributario::FechaTributaria(M.Cabecera.FechaExpedicion));
    // A 24-hour clock with padded zeros: five past nine in the morning is 09:05:00.
    X.Valor(QStringLiteral("HoraExpedicionFactura"), M.Cabecera.HoraExpedicion.toString(QStringLiteral("HH:mm:ss")));
    if (M.Cabecera.EsFacturaSimplificada)
        X.Valor(QStringLiteral("FacturaSimplificada"), QStringLiteral("S"));
    if (M.Rectificada)
        Rectificativa(X, *M.Rectificada);
    X.Cerrar(QStringLiteral("CabeceraFactura"));
}

// The detail lines that say anything; amounts of version 1.2 per line, else per unit.
void DetallesFactura(TEscritorXML &X, const QList<TDetalleFactura> &Detalle, const QString &Version)
{
    // Holds pointers into Detalle, not copies, which is sound because the caller's list outlives
    // this function and is not changed in it. Collecting first makes it known whether there is
    // anything to write before the outer element is opened.
    QList<const TDetalleFactura *> detalles;
    // A line is kept if a single one of its fields says something. A text-only line passes with
    // all its amounts at zero, while a description made of spaces counts as empty.
    for (const TDetalleFactura &d : Detalle)
        if (!d.Descripcion.trimmed().isEmpty() || !d.Cantidad.IsZero() || !d.PrecioSinIVA.IsZero() ||
            !d.ImporteDtosSinIVA.IsZero() || !d.ImporteTotalConIVA.IsZero())
            detalles << &d;
    if (detalles.isEmpty())
        return;
    X.Abrir(QStringLiteral("DetallesFactura"));
    for (const TDetalleFactura *d : detalles) {
        X.Abrir(QStringLiteral("IDDetalleFactura"));
        X.Valor(QStringLiteral("DescripcionDetalle"), d->Descripcion);
        // Quantity and unit price are adjusted as a pair: when the quantity is multiplied to fit
        // two decimals, the price is divided by the same power of ten. Changing one formatter
        // without the other would break the line's product.
        X.Valor(QStringLiteral("Cantidad"), TMDTicketBAI::FormatearCantidadTBAI(Version, d->Cantidad));
        X.Valor(QStringLiteral("ImporteUnitario"),
                TMDTicketBAI::FormatearImporteUnitarioTBAI(Version, d->PrecioSinIVA, d->Cantidad));
        // A zero discount is left out, whereas the line's total below is written even at zero.
        if (!d->ImporteDtosSinIVA.IsZero())
            X.Valor(QStringLiteral("Descuento"), Version == u"1.2" ? FI(d->ImporteDtosSinIVA)
                                                                   : TMDTicketBAI::FormatearImporteUnitarioTBAI(
                                                                         Version, d->ImporteDtosSinIVA, d->Cantidad));
        X.Valor(QStringLiteral("ImporteTotal"), Version == u"1.2" ? FI(d->ImporteTotalConIVA)
                                                                  : TMDTicketBAI::FormatearImporteUnitarioTBAI(
                                                                        Version, d->ImporteTotalConIVA, d->Cantidad));
        X.Cerrar(QStringLiteral("IDDetalleFactura"));
    }
    X.Cerrar(QStringLiteral("DetallesFactura"));
}

// The operation's date and description, the lines, the totals and the special-regime key.
void DatosFactura(TEscritorXML &X, const TDatosFactura &D, const QString &Version)
{
    X.Abrir(QStringLiteral("DatosFactura"));
    if (D.FechaOperacion.isValid())
        X.Valor(QStringLiteral("FechaOperacion"), tributario::FechaTributaria(D.FechaOperacion));
    // Cut to 250 before Valor escapes it, so an escaped character is never split, though the
    // escaped text may end up longer than 250.
    X.Valor(QStringLiteral("DescripcionFactura"), D.Descripcion.left(250));
    DetallesFactura(X, D.Detalle, Version);
    X.Valor(QStringLiteral("ImporteTotalFactura"), FI(D.ImporteTotal));
    // Goes out even at 0.00, unlike the base at cost that follows and unlike the withholding in
    // the LROE return.
    X.Valor(QStringLiteral("RetencionSoportada"), FI(D.RetencionSoportada));
    if (!D.BaseImponibleACoste.IsZero())
        X.Valor(QStringLiteral("BaseImponibleACoste"), FI(D.BaseImponibleACoste));
    X.Abrir(QStringLiteral("Claves"));
    X.Abrir(QStringLiteral("IDClave"));
    X.Valor(QStringLiteral("ClaveRegimenIvaOpTrascendencia"), D.Clave);
    X.Cerrar(QStringLiteral("IDClave"));
    X.Cerrar(QStringLiteral("Claves"));
    X.Cerrar(QStringLiteral("DatosFactura"));
}

// The invoice's breakdown, or its kind of operation's: services or delivery.
void TipoDesglose(TEscritorXML &X, const TDatosFactura &D, bool Servicios, bool RegimenEspecial)
{
    X.Abrir(QStringLiteral("TipoDesglose"));
    // The whole-invoice breakdown is taken first, and the other is looked at only when it is
    // absent. With neither, the element stays empty.
    if (D.DesgloseFactura) {
        X.Abrir(QStringLiteral("DesgloseFactura"));
        Desglose(X, *D.DesgloseFactura, RegimenEspecial);
        X.Cerrar(QStringLiteral("DesgloseFactura"));
    } else if (D.DesgloseOperacion) {
        // One kind of operation is written, chosen by the flag, so Servicios must be the same
        // value the fiscal model was built with. If the part it points to is missing, an empty
        // TDesglose stands in and the operation's element is written with no content.
        const QString operacion = Servicios ? QStringLiteral("PrestacionServicios") : QStringLiteral("Entrega");
        X.Abrir(QStringLiteral("DesgloseTipoOperacion"));
        X.Abrir(operacion);
        Desglose(X, (Servicios ? D.DesgloseOperacion->Servicio : D.DesgloseOperacion->Entrega).value_or(TDesglose{}),
                 RegimenEspecial);
        X.Cerrar(operacion);
        X.Cerrar(QStringLiteral("DesgloseTipoOperacion"));
    }
    X.Cerrar(QStringLiteral("TipoDesglose"));
}

// The link to the previous invoice of the chain (Fila: PrepararConsultaEncadenamiento's
// row), when it was signed: its series and number as its document gave them, or
// as its number or its third party's number make them.
void Encadenamiento(TEscritorXML &X, const QVariantMap &Fila, int Anterior)
{
    const QString firma = Fila.value(QStringLiteral("FirmaFacturaAnterior")).toString();
    // Covers an invoice with no predecessor as well as one whose predecessor holds no signature:
    // in both cases the whole link is omitted.
    if (firma.isEmpty())
        return;
    QString serie, numero;
    // Only the exact text SI marks a third party's invoice; a null or empty field is handled as
    // one of our own.
    if (Fila.value(QStringLiteral("EsFacturaTercerosFacturaAnterior")).toString() != u"SI") {
        numero = Fila.value(QStringLiteral("NumFacturaAnteriorXML")).toString();
        // Number and series are taken from the same source. When the stored document gave a
        // number, its series is used even if empty, and is not mixed with one worked out from the
        // invoice number.
        if (!numero.isEmpty()) {
            serie = Fila.value(QStringLiteral("SerieFacturaAnteriorXML")).toString();
        } else {
            std::tie(serie, numero) = tributario::SerieYNumero(
                ModuloDatos->GetSerie(Anterior, QStringLiteral("Facturas")), QString::number(Anterior));
        }
    } else {
        // A third party's invoice is known by its auxiliary number, and the series is worked out
        // from that number read as an integer. Text that is not a number reads as 0.
        numero = Fila.value(QStringLiteral("NumeroFacturaAuxiliarFacturaAnterior")).toString();
        serie = QString::number(ModuloDatos->GetSerie(numero.trimmed().toLongLong(), QStringLiteral("Facturas")));
    }
    X.Abrir(QStringLiteral("EncadenamientoFacturaAnterior"));
    bool esNumero = false;
    // The conversion runs first and sets the flag that the second half then reads. A series of 12
    // is written; 0, an empty text and A1 leave the element out, so the link names the previous
    // invoice by number alone.
    if (serie.toLongLong(&esNumero) > 0 && esNumero)
        X.Valor(QStringLiteral("SerieFacturaAnterior"), serie);
    X.Valor(QStringLiteral("NumFacturaAnterior"), numero);
    X.Valor(QStringLiteral("FechaExpedicionFacturaAnterior"),
            tributario::FechaTributaria(tributario::FechaDeValor(Fila.value(QStringLiteral("FechaFacturaAnterior")))));
    X.Valor(QStringLiteral("SignatureValueFirmaFacturaAnterior"), firma);
    X.Cerrar(QStringLiteral("EncadenamientoFacturaAnterior"));
}

QString Documento(const QString &Raiz, const QString &Espacio, const TEscritorXML &Cuerpo)
{
    // Only the root has the T prefix, and the namespace is declared there; the elements inside go
    // without a prefix. The body is inserted untouched because its values were escaped when they
    // were added, and escaping here would destroy its tags.
    return QStringLiteral("<T:") + Raiz + QStringLiteral(" xmlns:T=\"") + Espacio + QStringLiteral("\">") +
           Cuerpo.Texto() + QStringLiteral("</T:") + Raiz + u'>';
}

} // namespace

QString TMDTicketBAI::ValorSoftwareTBAI(const QString &Clave)
{
    // Without the installed structures folder the answer is empty text, the same as for a key
    // missing from the file. Callers therefore cannot tell the two apart, and Software reacts only
    // to an empty licence.
    const QString carpeta = CarpetaEstructurasInstalada(ParametrosAplicacion.DirectorioAplicacion);
    if (carpeta.isEmpty())
        return {};
    return LeerValorArchivoINI(QDir(carpeta).filePath(QStringLiteral("FABRICANTE.INI")), QStringLiteral("TicketBAI"),
                               Clave, QString());
}

QString TMDTicketBAI::VersionSoftwareTBAI()
{
    // Kept to the first 20 characters; a longer version is cut without notice.
    return ValorSoftwareTBAI(QStringLiteral("Version")).left(20);
}

QString TMDTicketBAI::FormatearCantidadTBAI(const QString &Version, const Decimal &Cantidad)
{
    // Versions other than 1.2 take the quantity directly with eight decimals, so 1.5 becomes
    // 1.50000000.
    const Decimal q = Cantidad.Rescaled(8);
    if (Version != u"1.2")
        return q.ToString();
    const int d = DecimalesCantidad(Cantidad);
    // Up to two decimals the quantity needs no change of unit, and the price formatter applies the
    // same limit.
    if (d <= 2)
        return q.Rescaled(2).ToString();
    // Moves the point so that the digits fit in two decimals without being lost: 1.2345 has four,
    // is multiplied by 10 to the power 2 and becomes 123.45. The price is divided by the same 100.
    return (q * PotenciaDiez(std::min(d, 8) - 2)).Rescaled(2).ToString();
}

QString TMDTicketBAI::FormatearImporteUnitarioTBAI(const QString &Version, const Decimal &Importe,
                                                   const Decimal &Cantidad)
{
    const Decimal p = Importe.Rescaled(8);
    const int d = DecimalesCantidad(Cantidad);
    // The amount is left whole here, with eight decimals, because the quantity was not scaled
    // either.
    if (Version != u"1.2" || d <= 2)
        return p.ToString();
    const int r = std::min(d, 8);
    // Undoes the scaling of the quantity. For 1.2345 units at 3, r is 4 and the price becomes 3 /
    // 100 = 0.030000, so 123.45 x 0.03 gives the same 3.7035 as 1.2345 x 3. The result has two
    // decimals more than the quantity, up to eight.
    return p.Divided(PotenciaDiez(r - 2), std::min(r + 2, 8)).ToString();
}

void TMDTicketBAI::SerieNumeroDeXMLGuardado(const QString &Archivo, QString &Serie, QString &Numero)
{
    // Cleared before the early exit, so an invoice with no stored document leaves both empty and
    // not with what an earlier call put there.
    Serie.clear();
    Numero.clear();
    if (Archivo.isEmpty())
        return;
    // The search is confined to the stretch from the header's start to the first NumFactura. A
    // corrective invoice repeats SerieFactura and NumFactura for the invoices it rectifies,
    // further on, and those must not be picked up. The closing tag is put back because the
    // number's own search needs it as its end mark.
    const QString cabecera = TextoEntre(Archivo, QStringLiteral("<CabeceraFactura>"), QStringLiteral("</NumFactura>")) +
                             QStringLiteral("</NumFactura>");
    Serie = TextoEntre(cabecera, QStringLiteral("<SerieFactura>"), QStringLiteral("</SerieFactura>"));
    Numero = TextoEntre(cabecera, QStringLiteral("<NumFactura>"), QStringLiteral("</NumFactura>"));
}

QVariantMap TMDTicketBAI::PrepararConsultaEncadenamiento(int NumeroFactura, int NumeroFacturaAnterior)
{
    // Both queries below return the same shape: the invoice's columns, the client's country, and
    // the previous invoice's data under the names Encadenamiento reads. A renamed alias has to
    // change in both queries and there.
    const QString columnas =
        QStringLiteral("SELECT FACTURA.*, CLIENTE.ClaveIdPaisResidencia AS ClaveIdPaisResidencia, ");
    // An outer join, so an invoice whose client no longer exists still returns its row.
    const QString desde =
        QStringLiteral(" FROM FACTURA LEFT OUTER JOIN CLIENTE ON FACTURA.CodigoCliente = CLIENTE.Codigo ");
    QString serie, numero;
    try {
        if (NumeroFacturaAnterior != 0) {
            // The chain can run through several companies' databases, so the previous invoice may
            // not be in this one. They are tried in the order given, and the first that holds the
            // number ends the search.
            for (const int codigo : EmpresasMismoComportamiento()) {
                const QString base = DatabaseNameEmpresa(codigo);
                const QVariantMap anterior =
                    bd::Fila(QStringLiteral("SELECT NumeroFactura, Fecha, FirmaFactura, NumeroFacturaAuxiliar, "
                                            "EsFacturaTerceros FROM ") +
                                 base + QStringLiteral(".dbo.FACTURA WHERE NumeroFactura = ?"),
                             {NumeroFacturaAnterior});
                if (anterior.isEmpty())
                    continue;
                // The stored document is read from the database where the row was found, since the
                // same number in another one could belong to a different invoice.
                SerieNumeroDeXMLGuardado(tributario::DocumentoGuardado(base + QStringLiteral(".dbo.FACTURA"),
                                                                       NumeroFacturaAnterior, QStringLiteral("TBAI")),
                                         serie, numero);
                // The previous invoice's data go in as parameters and come back as columns, while
                // the invoice itself is read from the current database. The values must follow the
                // order of the question marks: six for the columns, then the invoice number.
                return bd::Fila(
                    columnas +
                        QStringLiteral("? AS FechaFacturaAnterior, ? AS FirmaFacturaAnterior, "
                                       "? AS NumeroFacturaAuxiliarFacturaAnterior, "
                                       "? AS EsFacturaTercerosFacturaAnterior, ? AS SerieFacturaAnteriorXML, "
                                       "? AS NumFacturaAnteriorXML") +
                        desde + QStringLiteral("WHERE FACTURA.NumeroFactura = ?"),
                    {anterior.value(QStringLiteral("Fecha")), anterior.value(QStringLiteral("FirmaFactura")),
                     anterior.value(QStringLiteral("NumeroFacturaAuxiliar")),
                     anterior.value(QStringLiteral("EsFacturaTerceros")), serie, numero, NumeroFactura});
            }
        }
        // Reached when there is no previous invoice or none of the companies has it. The link then
        // comes from a join within this database's own table; with no match the F2 columns are
        // null, the signature reads as empty, and Encadenamiento writes nothing.
        SerieNumeroDeXMLGuardado(
            tributario::DocumentoGuardado(QStringLiteral("FACTURA"), NumeroFacturaAnterior, QStringLiteral("TBAI")),
            serie, numero);
        return bd::Fila(
            columnas +
                QStringLiteral("F2.Fecha AS FechaFacturaAnterior, F2.FirmaFactura AS FirmaFacturaAnterior, "
                               "F2.NumeroFacturaAuxiliar AS NumeroFacturaAuxiliarFacturaAnterior, "
                               "F2.EsFacturaTerceros AS EsFacturaTercerosFacturaAnterior, "
                               "? AS SerieFacturaAnteriorXML, ? AS NumFacturaAnteriorXML") +
                desde +
                QStringLiteral("LEFT OUTER JOIN FACTURA AS F2 ON FACTURA.NumeroFacturaAnterior = F2.NumeroFactura "
                               "WHERE FACTURA.NumeroFactura = ?"),
            {serie, numero, NumeroFactura});
    } catch (const sql::SqlError &) {
        // A database error returns the same empty row as an invoice that does not exist, and
        // GetXMLTicketBAI answers both with an empty text.
        return {};
    }
}

// Gathers the data first and writes afterwards: previous invoice, joined row, services flag,
// fiscal model, then the document in its fixed order of header, parties, invoice and fingerprint.
// An empty text means the row or the model could not be had, so callers must test for it.
QString TMDTicketBAI::GetXMLTicketBAI(int NumeroFactura)
{
    const QString version = ValorConfiguracionTBAI(QStringLiteral("Version"), true);
    // Stays 0 if the query fails or the field is null, which PrepararConsultaEncadenamiento takes
    // as no previous invoice to look for in the other databases.
    int anterior = 0;
    try {
        anterior = bd::Fila(QStringLiteral("SELECT NumeroFacturaAnterior FROM FACTURA WHERE NumeroFactura = ?"),
                            {NumeroFactura})
                       .value(QStringLiteral("NumeroFacturaAnterior"))
                       .toInt();
    } catch (const sql::SqlError &) {
    }
    const QVariantMap fila = PrepararConsultaEncadenamiento(NumeroFactura, anterior);
    if (fila.isEmpty())
        return {};
    // If the check fails the invoice is treated as a delivery. The value is used twice, to build
    // the model and to choose the operation in TipoDesglose, and both uses must agree.
    bool servicios = false;
    try {
        servicios = tributario::EsFacturaDeServicios(NumeroFactura);
    } catch (const sql::SqlError &) {
    }
    TMDCFactura *cfactura = MDCFactura;
    // Owns the module created when there is no shared one. It is declared outside the if so that
    // the object lives until the function ends; cfactura is a plain pointer that owns nothing.
    std::unique_ptr<TMDCFactura> propio;
    if (!cfactura) {
        propio = std::make_unique<TMDCFactura>();
        cfactura = propio.get();
    }
    const std::optional<TFacturaFiscal> modelo = cfactura->GetFacturaFiscal(fila, servicios, false, NumeroFactura);
    if (!modelo)
        return {};
    const TFacturaFiscal &m = *modelo;
    const QString regimen = TMDCFactura::RegimenIva();
    TEscritorXML x;
    x.Cabecera();
    Sujetos(x, m);
    x.Abrir(QStringLiteral("Factura"));
    CabeceraFactura(x, m);
    DatosFactura(x, m.Datos, version);
    // Either of these two regimes sets the mark to S on all the rate lines; any other text gives
    // N.
    TipoDesglose(x, m.Datos, servicios, regimen == u"Recargo de Equivalencia" || regimen == u"Simplificado");
    x.Cerrar(QStringLiteral("Factura"));
    x.Abrir(QStringLiteral("HuellaTBAI"));
    // The link to the previous invoice goes ahead of the program's data and may write nothing, in
    // which case the fingerprint holds the program alone.
    Encadenamiento(x, fila, anterior);
    Software(x, ModuloDatos->RegimenesTributarios().OrganismoTributario, EsModoPruebas());
    x.Cerrar(QStringLiteral("HuellaTBAI"));
    return Documento(QStringLiteral("TicketBai"), QStringLiteral("urn:ticketbai:emision"), x);
}

QString TMDTicketBAI::GetXMLAnulaTicketBAI(int NumeroFactura)
{
    QVariantMap factura;
    try {
        factura =
            bd::Fila(QStringLiteral("SELECT FACTURA.* FROM FACTURA WHERE FACTURA.NumeroFactura = ?"), {NumeroFactura});
    } catch (const sql::SqlError &) {
    }
    // A failed query leaves the map empty too, so an error and an unknown invoice both return an
    // empty text.
    if (factura.isEmpty())
        return {};
    TEscritorXML x;
    x.Cabecera();
    x.Abrir(QStringLiteral("IDFactura"));
    // The issuer's data are asked for by invoice number, since no fiscal model is built for a
    // cancellation.
    x.Emisor(tributario::DatoEmpresaContable(NumeroFactura, QStringLiteral("CIF")),
             tributario::DatoEmpresaContable(NumeroFactura, QStringLiteral("RazonSocial")));
    x.Abrir(QStringLiteral("CabeceraFactura"));
    // An own invoice is identified by the series and number that SerieYNumero makes of its
    // internal number. A third party's goes by its trimmed auxiliary number with no series, the
    // same rule the invoice document follows.
    if (factura.value(QStringLiteral("EsFacturaTerceros")).toString() != u"SI") {
        const auto [serie, numero] = tributario::SerieYNumero(
            ModuloDatos->GetSerie(NumeroFactura, QStringLiteral("Facturas")), QString::number(NumeroFactura));
        if (!serie.isEmpty())
            x.Valor(QStringLiteral("SerieFactura"), serie);
        x.Valor(QStringLiteral("NumFactura"), numero);
    } else {
        x.Valor(QStringLiteral("NumFactura"),
                factura.value(QStringLiteral("NumeroFacturaAuxiliar")).toString().trimmed());
    }
    x.Valor(QStringLiteral("FechaExpedicionFactura"),
            tributario::FechaTributaria(tributario::FechaDeValor(factura.value(QStringLiteral("Fecha")))));
    x.Cerrar(QStringLiteral("CabeceraFactura"));
    x.Cerrar(QStringLiteral("IDFactura"));
    x.Abrir(QStringLiteral("HuellaTBAI"));
    // A cancellation's fingerprint has the program's data and no link to a previous invoice.
    Software(x, ModuloDatos->RegimenesTributarios().OrganismoTributario, EsModoPruebas());
    x.Cerrar(QStringLiteral("HuellaTBAI"));
    return Documento(QStringLiteral("AnulaTicketBai"), QStringLiteral("urn:ticketbai:anulacion"), x);
}

} // namespace qvn
