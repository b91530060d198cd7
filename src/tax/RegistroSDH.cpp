// The canonical invoice record of the invoice-record service, member by
// member in the service's order, from the fiscal model of the invoice; and
// the key object of queries and cancellations.
#include "ConstructorJSON.h"
#include "MDCFactura.h"
#include "MDSDH.h"
#include "ValoresTributarios.h"

#include <genew/modulo/ModuloDatos.h>
#include <sales/SentenciasVentas.h>

namespace qvn {

using namespace ventas;

namespace {

// Returns the first entry whose left side equals Codigo exactly. An empty or unlisted code gives
// Defecto, so each caller decides what unknown means: "0" for an exemption cause, "1" for a
// corrective key or a VAT key.
QString CodigoDeTabla(const QString &Codigo, const QList<std::pair<const char16_t *, const char16_t *>> &Tabla,
                      const QString &Defecto)
{
    for (const auto &[de, a] : Tabla)
        if (Codigo == QStringView(de))
            return QString::fromUtf16(a);
    return Defecto;
}

// The invoice's number without the digits of its series.
QString NumeroSinSerie(int NumeroUsado, qint64 Serie)
{
    // The number is handled as text so that zeros after the series survive: 12000345 with series
    // 12 gives "000345", not 345.
    QString numero = QString::number(NumeroUsado);
    const QString textoSerie = QString::number(Serie);
    const qsizetype posicion = numero.indexOf(textoSerie);
    // One occurrence is removed, the first found, so 1212 with series 12 leaves "12". A number
    // that does not contain the series stays whole.
    if (posicion >= 0)
        numero.remove(posicion, textoSerie.size());
    return numero;
}

// The invoice's row with its customer's kind of identifier; empty when it cannot be read
// (the invoice query, ConsultarFacturaSDH).
QVariantMap FilaRegistro(const QString &Tabla, int Numero)
{
    // Tabla is joined into the SQL because a table name cannot be a bound parameter;
    // GetRegistroSDH passes one of two fixed names. The outer join keeps an invoice whose customer
    // row is missing.
    try {
        return bd::Fila(QStringLiteral("SELECT ") + Tabla +
                            QStringLiteral(".*, CLIENTE.ClaveIdPaisResidencia AS "
                                           "ClaveIdPaisResidencia FROM ") +
                            Tabla + QStringLiteral(" LEFT OUTER JOIN CLIENTE ON ") + Tabla +
                            QStringLiteral(".CodigoCliente = CLIENTE.Codigo WHERE ") + Tabla +
                            QStringLiteral(".NumeroFactura = ?"),
                        {Numero});
    } catch (const Exception &) {
        // A failed query ends as an empty row, which GetRegistroSDH turns into an empty record
        // instead of letting the exception reach its caller.
        return {};
    }
}

// The canonical record of the model, member by member in the service's
// order, one part after another (numbering and dates, seller, buyer,
// rectification, description, totals, taxable bases); the log gets the
// step before each part.
class TRegistroSDH
{
public:
    // Modelo and Log are kept as references, not copied, so both must outlive this object. Each
    // part method appends to the same JSON object, which makes the order of the calls the order of
    // the members.
    TRegistroSDH(const TFacturaFiscal &Modelo, bool Servicios, const TMDSDH::TPasoLog &Log)
        : m_(Modelo), servicios_(Servicios), log_(Log)
    {}

    // Must be the first part called, as the record opens with these two members. Both are written
    // as JSON text, which keeps leading zeros of the number.
    void Numeracion(qint64 Serie, const QString &Numero)
    {
        registro_.Texto(QStringLiteral("series"), QString::number(Serie));
        registro_.Texto(QStringLiteral("number"), Numero);
    }

    void Fechas()
    {
        Paso(QStringLiteral("09"), QStringLiteral(" Cálculo de Fechas..."));
        // Issue date and time are two fields of the model and are joined here into one moment. A
        // valid date with an invalid time counts as midnight in QDateTime.
        registro_.Texto(QStringLiteral("dateAndTime"), TMDSDH::FormatoFechaHoraSDH(QDateTime(
                                                           m_.Cabecera.FechaExpedicion, m_.Cabecera.HoraExpedicion)));
        // The operation date is optional: an invoice without one sends none rather than a stand-in.
        if (m_.Datos.FechaOperacion.isValid())
            registro_.Texto(QStringLiteral("transactionDate"),
                            TMDSDH::FormatoFechaHoraSDH(QDateTime(m_.Datos.FechaOperacion, QTime(0, 0))));
        registro_.Booleano(QStringLiteral("isSimplified"), m_.Cabecera.EsFacturaSimplificada);
        // This flag is constant: the record says false whatever the invoice is.
        registro_.Booleano(QStringLiteral("isSimplifiedSubstitution"), false);
    }

    // Business names go as typed: JSON escapes its own text, an "&amp;" would reach the record.
    void Vendedor()
    {
        Paso(QStringLiteral("10"), QStringLiteral(" Seller..."));
        registro_.Miembro(QStringLiteral("seller"),
                          TConstructorJSON::Objeto()
                              .Texto(QStringLiteral("tin"), m_.Emisor.NIF.trimmed())
                              .Texto(QStringLiteral("businessName"), m_.Emisor.Nombre.trimmed()));
    }

    // The buyer with the kind of its identifier and its country, read from the invoice's customer.
    void Comprador(const QString &Tabla, int Numero)
    {
        Paso(QStringLiteral("11"), QStringLiteral(" Buyer..."));
        // The tax number has priority. The other identifier is used only when the tax number is
        // blank after trimming, and with neither of them the member is still written, with empty
        // text.
        QString tin = m_.Destinatario.NIF.trimmed();
        if (tin.isEmpty() && m_.Destinatario.IdOtro)
            tin = m_.Destinatario.IdOtro->Id.trimmed();
        // The identifier kind comes from the customer but the country comes from the invoice row,
        // so an invoice whose customer is missing still reports its country. Tabla and Numero must
        // be the pair the record was read with, or the buyer would belong to another invoice.
        const QVariantMap cliente =
            bd::Fila(QStringLiteral("SELECT C.ClaveIdPaisResidencia, F.CodigoPais FROM ") + Tabla +
                         QStringLiteral(" F LEFT OUTER JOIN CLIENTE C ON C.Codigo = "
                                        "F.CodigoCliente WHERE F.NumeroFactura = ?"),
                     {Numero});
        // No kind and kind "1" both become "0"; other values pass unchanged, so "4" is sent as
        // "4".
        QString tipoDocumento = cliente.value(QStringLiteral("ClaveIdPaisResidencia")).toString();
        if (tipoDocumento.isEmpty() || tipoDocumento == u"1")
            tipoDocumento = QStringLiteral("0");
        QString pais = cliente.value(QStringLiteral("CodigoPais")).toString();
        if (!pais.isEmpty()) {
            // The program's own country code is exchanged for the ISO code in PAIS. When PAIS has
            // none, the own code is sent, and an invoice without a country sends empty text.
            const QString iso = bd::Fila(QStringLiteral("SELECT CodigoPaisISO FROM PAIS WHERE Codigo = ?"), {pais})
                                    .value(QStringLiteral("CodigoPaisISO"))
                                    .toString();
            if (!iso.isEmpty())
                pais = iso;
        }
        registro_.Miembro(QStringLiteral("buyer"), TConstructorJSON::Objeto()
                                                       .Texto(QStringLiteral("tin"), tin)
                                                       .Texto(QStringLiteral("documentType"), tipoDocumento)
                                                       .Texto(QStringLiteral("businessName"), m_.Destinatario.Nombre)
                                                       .Texto(QStringLiteral("country"), pais));
        registro_.Booleano(QStringLiteral("isIssuedByThirdParties"), false);
        registro_.Booleano(QStringLiteral("isIssuedByRecipients"), false);
    }

    // A corrective invoice's key and kind, and the invoices it rectifies.
    void Rectificativa()
    {
        // An ordinary invoice writes the single flag and leaves: the key, the type and the list of
        // rectified invoices are then absent, not empty.
        if (!m_.Rectificada) {
            Paso(QStringLiteral("13"), QStringLiteral(" No Rectificativa..."));
            registro_.Booleano(QStringLiteral("isCorrective"), false);
            return;
        }
        Paso(QStringLiteral("12"), QStringLiteral(" Rectificativa..."));
        const TRectificada &r = *m_.Rectificada;
        static const QList<std::pair<const char16_t *, const char16_t *>> codigos = {
            {u"R1", u"1"}, {u"R2", u"2"}, {u"R3", u"3"}, {u"R4", u"4"}, {u"R5", u"5"}};
        // R1 to R5 become "1" to "5", and a code outside the table counts as "1".
        QString clave = CodigoDeTabla(r.Codigo, codigos, QStringLiteral("1"));
        // This runs after the table because it overrides it: a simplified invoice of type "I" gets
        // key "5" whatever its code. With R1, type "I" therefore gives "5" while type "S" keeps
        // "1".
        if (m_.Cabecera.EsFacturaSimplificada && r.Tipo == u"I")
            clave = QStringLiteral("5");
        registro_.Booleano(QStringLiteral("isCorrective"), true);
        registro_.Texto(QStringLiteral("correctiveKey"), clave);
        // Only "S" gives "1"; "I", an empty type or another value gives "2".
        registro_.Texto(QStringLiteral("correctiveType"), r.Tipo == u"S" ? QStringLiteral("1") : QStringLiteral("2"));
        // The list is written even when there are no details, so a corrective invoice has this
        // member in each case, possibly as an empty array.
        TConstructorJSON rectificadas = TConstructorJSON::Lista();
        for (const TDetalleRectificada &d : r.Detalle)
            rectificadas.Elemento(Rectificada(r, d));
        registro_.Miembro(QStringLiteral("correctives"), rectificadas);
    }

    void Descripcion()
    {
        Paso(QStringLiteral("14"), QStringLiteral(" Descripción de la Factura..."));
        // A typed description is cut to 250 characters, so one of 300 loses its last 50. Without
        // one, the text is built from the invoice number, for instance "Factura N. 000345".
        registro_.Texto(QStringLiteral("description"), m_.Datos.Descripcion.isEmpty()
                                                           ? QStringLiteral("Factura N. ") + m_.Cabecera.NumFactura
                                                           : m_.Datos.Descripcion.left(250));
    }

    // The breakdown in use (the invoice's, else its kind of operation's):
    // the total of its taxes, the total, and one taxable base a part.
    void TotalesYBases()
    {
        // The breakdown is copied because it may be replaced below. The step numbers tell in the
        // log which source was used: 17 to 19 for the invoice's own breakdown, 20 to 22 for
        // deliveries and 23 to 25 for services.
        std::optional<TDesglose> desglose = m_.Datos.DesgloseFactura;
        QStringList pasos = {QStringLiteral("17"), QStringLiteral("18"), QStringLiteral("19")};
        QStringList textos = {QStringLiteral("SUJETA --> EXENTA"), QStringLiteral("SUJETA --> NO EXENTA"),
                              QStringLiteral("NO SUJETA")};
        if (!desglose && m_.Datos.DesgloseOperacion) {
            // Only the half that matches the kind of invoice is taken; amounts in the other half
            // reach neither the tax total nor the bases. If no breakdown is found, the tax total
            // is zero and the list of bases is empty.
            desglose = servicios_ ? m_.Datos.DesgloseOperacion->Servicio : m_.Datos.DesgloseOperacion->Entrega;
            pasos = servicios_ ? QStringList{QStringLiteral("23"), QStringLiteral("24"), QStringLiteral("25")}
                               : QStringList{QStringLiteral("20"), QStringLiteral("21"), QStringLiteral("22")};
            const QString de =
                servicios_ ? QStringLiteral("FACTURA DE SERVICIOS -> ") : QStringLiteral("NO FACTURA DE SERVICIOS -> ");
            textos = {de + QStringLiteral("SUJETA -> EXENTA"), de + QStringLiteral("SUJETA -> NO EXENTA"),
                      de + QStringLiteral("NO SUJETA")};
        }
        Paso(QStringLiteral("15"), QStringLiteral(" Totales e Impuestos..."));
        // Adds the tax amounts of the non-exempt details. The equivalence surcharge is not part of
        // the sum: details with taxes of 21.00 and 10.00 and a surcharge of 5.20 give 31.00, and
        // the surcharge travels with its own base.
        Decimal totalImpuestos;
        if (desglose && desglose->Sujeta && desglose->Sujeta->NoExenta)
            for (const TDetalleNoExenta &d : desglose->Sujeta->NoExenta->Detalle)
                totalImpuestos += d.CuotaImpuesto;
        registro_.Importe(QStringLiteral("totalTaxes"), totalImpuestos);
        // The total is the model's figure and is not recomputed from the bases, so this method
        // does not check that the two agree.
        registro_.Importe(QStringLiteral("total"), m_.Datos.ImporteTotal);
        Paso(QStringLiteral("16"), QStringLiteral(" Cálculo de Bases..."));
        // Bases reads pasos and textos by position, so both lists must keep three entries in the
        // order exempt, not exempt, not subject.
        registro_.Miembro(QStringLiteral("taxableBases"), Bases(desglose, pasos, textos));
        Paso(QStringLiteral("26"), QStringLiteral(" FIN del Cálculo de Bases..."));
    }

    QString Texto() const { return registro_.ToString(); }

private:
    void Paso(const QString &Paso, const QString &Texto) const
    {
        // The log is optional; without one the step is dropped and the record comes out the same.
        if (log_)
            log_(Paso, Texto);
    }

    // One rectified invoice; of several, each with its own amounts.
    static TConstructorJSON Rectificada(const TRectificada &R, const TDetalleRectificada &D)
    {
        // With a single rectified invoice the amounts of the rectification itself apply. With
        // several, those are figures for the whole, and repeating them in each entry would count
        // them more than once.
        Decimal base = R.BaseRectificada, cuota = R.CuotaRectificada, recargo = R.RecargoRectificada;
        if (R.Detalle.size() > 1) {
            // The invoice is found by joining series and number as text and reading the result as
            // a number: "12" and "000345" give 12000345. Each amount adds the three rate slots of
            // the row, for example bases of 100, 50 and 0 give 150. Rectified invoices are looked
            // up in FACTURA even when the record being built is provisional.
            const QVariantMap propia =
                bd::Fila(QStringLiteral("SELECT (BaseImponible1+BaseImponible2+BaseImponible3) AS B, "
                                        "(ImporteIVA1+ImporteIVA2+ImporteIVA3) AS I, "
                                        "(ImporteRgo1+ImporteRgo2+ImporteRgo3) AS R FROM FACTURA WHERE "
                                        "NumeroFactura = ?"),
                         {(D.Cabecera.NumSerie + D.Cabecera.NumFactura).toLongLong()});
            base = Importe(propia.value(QStringLiteral("B")));
            cuota = Importe(propia.value(QStringLiteral("I")));
            recargo = Importe(propia.value(QStringLiteral("R")));
        }
        // Only a date is taken from the rectified invoice, so its time is set to midnight: 5 March
        // 2024 becomes "2024-03-05T00:00:00".
        return TConstructorJSON::Objeto()
            .Texto(QStringLiteral("series"), D.Cabecera.NumSerie)
            .Texto(QStringLiteral("number"), D.Cabecera.NumFactura)
            .Texto(QStringLiteral("date"),
                   TMDSDH::FormatoFechaHoraSDH(QDateTime(D.Cabecera.FechaExpedicion, QTime(0, 0))))
            .Importe(QStringLiteral("base"), base)
            .Importe(QStringLiteral("quota"), cuota)
            .Importe(QStringLiteral("surcharge"), recargo);
    }

    // The exempt base, the bases not exempt and the base not subject, each
    // after its step (Pasos and Textos in that order).
    TConstructorJSON Bases(const std::optional<TDesglose> &Desglose, const QStringList &Pasos,
                           const QStringList &Textos) const
    {
        const QString prefijo = QStringLiteral(" Cálculo de Bases: ");
        // The VAT key belongs to the invoice, not to a rate, so it is worked out once and repeated
        // in each base.
        const QString claveIVA = TMDSDH::ClaveIVASDH(m_.Datos.Clave);
        TConstructorJSON bases = TConstructorJSON::Lista();
        // Each level of the breakdown is optional and must be tested before the next is read. The
        // three blocks are independent, so one invoice can add bases of all three kinds.
        if (Desglose && Desglose->Sujeta && Desglose->Sujeta->Exenta) {
            Paso(Pasos[0], prefijo + Textos[0]);
            const TExenta &e = *Desglose->Sujeta->Exenta;
            // An exemption cause outside E1 to E6 is sent as "0".
            static const QList<std::pair<const char16_t *, const char16_t *>> causas = {
                {u"E1", u"1"}, {u"E2", u"2"}, {u"E3", u"3"}, {u"E4", u"4"}, {u"E5", u"5"}, {u"E6", u"6"}};
            bases.Elemento(
                TConstructorJSON::Objeto()
                    .Texto(QStringLiteral("taxType"), QStringLiteral("1"))
                    .Texto(QStringLiteral("causeExemption"), CodigoDeTabla(e.Causa, causas, QStringLiteral("0")))
                    .Importe(QStringLiteral("baseOrAmount"), e.BaseImponible)
                    .Texto(QStringLiteral("vatKey"), claveIVA));
        }
        if (Desglose && Desglose->Sujeta && Desglose->Sujeta->NoExenta) {
            Paso(Pasos[1], prefijo + Textos[1]);
            const TNoExenta &n = *Desglose->Sujeta->NoExenta;
            // The type is shared by all the details of this part: S1 gives "1", S2 gives "2",
            // anything else "0".
            const QString tipo = n.Tipo == u"S1"   ? QStringLiteral("1")
                                 : n.Tipo == u"S2" ? QStringLiteral("2")
                                                   : QStringLiteral("0");
            // Each detail makes its own base, so an invoice with rates of 21 and 10 sends two
            // entries.
            for (const TDetalleNoExenta &d : n.Detalle) {
                // The surcharge rate alone decides. When it is zero, the surcharge amount is sent
                // as zero too, even if the detail holds one, so that flag, rate and amount agree.
                const bool recargo = !d.TipoRecargoEquivalencia.IsZero();
                bases.Elemento(TConstructorJSON::Objeto()
                                   .Texto(QStringLiteral("taxType"), QStringLiteral("1"))
                                   .Texto(QStringLiteral("nonExemptType"), tipo)
                                   .Importe(QStringLiteral("baseOrAmount"), d.BaseImponible)
                                   .Importe(QStringLiteral("TaxRate"), d.TipoImpositivo)
                                   .Importe(QStringLiteral("TaxFee"), d.CuotaImpuesto)
                                   .Importe(QStringLiteral("surchargeTypeEquivalence"),
                                            recargo ? d.TipoRecargoEquivalencia : Decimal())
                                   .Importe(QStringLiteral("feeSurchargeEquivalence"),
                                            recargo ? d.CuotaRecargoEquivalencia : Decimal())
                                   .Booleano(QStringLiteral("equivalenceRegime"), recargo)
                                   .Texto(QStringLiteral("vatKey"), claveIVA));
            }
        }
        if (Desglose && Desglose->NoSujeta) {
            Paso(Pasos[2], prefijo + Textos[2]);
            const TNoSujeta &n = *Desglose->NoSujeta;
            // "RL" gives "2". "IE", "OT" and a missing cause give "1", and a cause that is none of
            // these gives "0".
            const QString causa = n.Causa == u"RL"                                            ? QStringLiteral("2")
                                  : n.Causa == u"IE" || n.Causa == u"OT" || n.Causa.isEmpty() ? QStringLiteral("1")
                                                                                              : QStringLiteral("0");
            bases.Elemento(TConstructorJSON::Objeto()
                               .Texto(QStringLiteral("taxType"), QStringLiteral("1"))
                               .Texto(QStringLiteral("causeNotSubject"), causa)
                               .Importe(QStringLiteral("baseOrAmount"), n.Importe)
                               .Texto(QStringLiteral("vatKey"), claveIVA));
        }
        return bases;
    }

    // Held by reference: building the record from a temporary model would leave this dangling.
    const TFacturaFiscal &m_;
    const bool servicios_;
    const TMDSDH::TPasoLog &log_;
    TConstructorJSON registro_ = TConstructorJSON::Objeto();
};

} // namespace

// Seconds are the smallest unit and no time zone is added. An invalid moment gives empty text, so
// optional dates are tested before they get here.
QString TMDSDH::FormatoFechaHoraSDH(const QDateTime &Momento)
{
    return Momento.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

QString TMDSDH::ClaveIVASDH(const QString &Clave)
{
    // Most keys just lose their leading zero. The exceptions are "51" to "18", "52" to "20" and
    // "54" to "8", the last sharing its result with "08". Keys not listed, such as "03", are sent
    // as "1".
    static const QList<std::pair<const char16_t *, const char16_t *>> claves = {
        {u"01", u"1"},  {u"02", u"2"},  {u"06", u"6"},  {u"07", u"7"},  {u"08", u"8"},
        {u"11", u"11"}, {u"12", u"12"}, {u"13", u"13"}, {u"14", u"14"}, {u"15", u"15"},
        {u"17", u"17"}, {u"19", u"19"}, {u"51", u"18"}, {u"52", u"20"}, {u"54", u"8"}};
    return CodigoDeTabla(Clave, claves, QStringLiteral("1"));
}

// Splits the number in the same way GetRegistroSDH does with NumeroDeSerie set, so that a query or
// cancellation names the series and number that such a record carried.
QString TMDSDH::GetClaveFacturaSDH(int NumeroUsado)
{
    const qint64 serie = ModuloDatos->GetSerie(NumeroUsado, QStringLiteral("Facturas"));
    return TConstructorJSON::Objeto()
        .Texto(QStringLiteral("series"), QString::number(serie))
        .Texto(QStringLiteral("number"), NumeroSinSerie(NumeroUsado, serie))
        .ToString();
}

// Reads the row, has the fiscal model built from it and runs the parts of TRegistroSDH over that
// model. The result is empty when the row cannot be read or no model comes back, so a caller must
// test for that before sending.
QString TMDSDH::GetRegistroSDH(int NumeroFactura, int NumeroUsado, bool Provisional, bool NumeroDeSerie,
                               const TPasoLog &Log)
{
    // Two numbers are in play. A provisional invoice is read from FACTURA2 by NumeroFactura, yet
    // its record is numbered from NumeroUsado: with 7 and 12000345, row 7 supplies the data and
    // series and number come from 12000345. Otherwise NumeroUsado serves for both.
    const QString tabla = Provisional ? QStringLiteral("FACTURA2") : QStringLiteral("FACTURA");
    const int numeroFila = Provisional ? NumeroFactura : NumeroUsado;
    const QVariantMap fila = FilaRegistro(tabla, numeroFila);
    if (fila.isEmpty())
        return {};
    // The column name must change together with the number, or the provisional number would be
    // searched among the final ones.
    const bool servicios = tributario::EsFacturaDeServicios(
        numeroFila, Provisional ? QStringLiteral("NumeroFacturaProvisional") : QStringLiteral("NumeroFactura"));
    const auto log = [&](const QString &Paso, const QString &Texto) {
        if (Log)
            Log(Paso, Texto);
    };
    log(QStringLiteral("06"), QStringLiteral(" Calculando Factura Fiscal..."));
    const std::optional<TFacturaFiscal> modelo = MDCFactura->GetFacturaFiscal(fila, servicios, false, NumeroUsado);
    if (!modelo)
        return {};
    log(QStringLiteral("07"),
        QStringLiteral(" N.Factura Fiscal: ") + modelo->Cabecera.NumFactura + QStringLiteral("..."));
    log(QStringLiteral("08"), QStringLiteral(" Inicio de Cálculo del Fichero Canónico..."));
    // The object refers to modelo and Log, which both live until this function returns.
    TRegistroSDH registro(*modelo, servicios, Log);
    const qint64 serie = ModuloDatos->GetSerie(NumeroUsado, QStringLiteral("Facturas"));
    // NumeroDeSerie chooses between the number cut from NumeroUsado and the one the fiscal model
    // worked out.
    registro.Numeracion(serie, NumeroDeSerie ? NumeroSinSerie(NumeroUsado, serie) : modelo->Cabecera.NumFactura);
    // Keep this sequence: each call appends its members to the record and writes its steps to the
    // log, so moving one changes both.
    registro.Fechas();
    registro.Vendedor();
    registro.Comprador(tabla, numeroFila);
    registro.Rectificativa();
    registro.Descripcion();
    registro.TotalesYBases();
    log(QStringLiteral("27"), QStringLiteral(" FIN del Cálculo del Fichero Canónico..."));
    return registro.Texto();
}

} // namespace qvn
