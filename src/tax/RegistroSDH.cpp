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

QString CodigoDeTabla(const QString &Codigo, const QList<std::pair<const char16_t *, const char16_t *>> &Tabla,
                      const QString &Defecto)
{
    for (const auto &[de, a] : Tabla)
        if (Codigo == QStringView(de))
            return QString::fromUtf16(a);
    return Defecto;
}

} // namespace

QString TMDSDH::FormatoFechaHoraSDH(const QDateTime &Momento)
{
    return Momento.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

QString TMDSDH::ClaveIVASDH(const QString &Clave)
{
    static const QList<std::pair<const char16_t *, const char16_t *>> claves = {
        {u"01", u"1"},  {u"02", u"2"},  {u"06", u"6"},  {u"07", u"7"},  {u"08", u"8"},
        {u"11", u"11"}, {u"12", u"12"}, {u"13", u"13"}, {u"14", u"14"}, {u"15", u"15"},
        {u"17", u"17"}, {u"19", u"19"}, {u"51", u"18"}, {u"52", u"20"}, {u"54", u"8"}};
    return CodigoDeTabla(Clave, claves, QStringLiteral("1"));
}

QString TMDSDH::GetClaveFacturaSDH(int NumeroUsado)
{
    const qint64 serie = ModuloDatos->GetSerie(NumeroUsado, QStringLiteral("Facturas"));
    QString numero = QString::number(NumeroUsado);
    const QString textoSerie = QString::number(serie);
    const qsizetype posicion = numero.indexOf(textoSerie);
    if (posicion >= 0)
        numero.remove(posicion, textoSerie.size());
    return TConstructorJSON::Objeto()
        .Texto(QStringLiteral("series"), textoSerie)
        .Texto(QStringLiteral("number"), numero)
        .ToString();
}

QString TMDSDH::GetRegistroSDH(int NumeroFactura, int NumeroUsado, bool Provisional, bool NumeroDeSerie,
                               const TPasoLog &Log)
{
    const auto log = [&](const QString &Paso, const QString &Texto) {
        if (Log)
            Log(Paso, Texto);
    };
    const QString tabla = Provisional ? QStringLiteral("FACTURA2") : QStringLiteral("FACTURA");
    const int numeroFila = Provisional ? NumeroFactura : NumeroUsado;
    QVariantMap fila;
    try {
        fila = Fila(QStringLiteral("SELECT ") + tabla +
                        QStringLiteral(".*, CLIENTE.ClaveIdPaisResidencia AS "
                                       "ClaveIdPaisResidencia FROM ") +
                        tabla + QStringLiteral(" LEFT OUTER JOIN CLIENTE ON ") + tabla +
                        QStringLiteral(".CodigoCliente = CLIENTE.Codigo WHERE ") + tabla +
                        QStringLiteral(".NumeroFactura = ?"),
                    {numeroFila});
    } catch (const Exception &) {
    }
    if (fila.isEmpty())
        return {};
    // A services invoice: every note line an article of accounting function "Servicios".
    const QList<QVariantMap> funciones =
        Filas(QStringLiteral("SELECT DISTINCT ARTICULO.TipoFuncionContable FROM LALBARAN JOIN ARTICULO ON "
                             "LALBARAN.CodigoArticulo = ARTICULO.Codigo WHERE LALBARAN.") +
                  (Provisional ? QStringLiteral("NumeroFacturaProvisional") : QStringLiteral("NumeroFactura")) +
                  QStringLiteral(" = ?"),
              {numeroFila});
    const bool servicios = funciones.size() == 1 &&
                           funciones.first().value(QStringLiteral("TipoFuncionContable")).toString() == u"Servicios";
    log(QStringLiteral("06"), QStringLiteral(" Calculando Factura Fiscal..."));
    const std::optional<TFacturaFiscal> modelo = MDCFactura->GetFacturaFiscal(fila, servicios, false, NumeroUsado);
    if (!modelo)
        return {};
    const TFacturaFiscal &m = *modelo;
    log(QStringLiteral("07"), QStringLiteral(" N.Factura Fiscal: ") + m.Cabecera.NumFactura + QStringLiteral("..."));
    log(QStringLiteral("08"), QStringLiteral(" Inicio de Cálculo del Fichero Canónico..."));

    TConstructorJSON registro = TConstructorJSON::Objeto();
    const qint64 serie = ModuloDatos->GetSerie(NumeroUsado, QStringLiteral("Facturas"));
    registro.Texto(QStringLiteral("series"), QString::number(serie));
    QString numero = m.Cabecera.NumFactura;
    if (NumeroDeSerie) {
        numero = QString::number(NumeroUsado);
        const qsizetype posicion = numero.indexOf(QString::number(serie));
        if (posicion >= 0)
            numero.remove(posicion, QString::number(serie).size());
    }
    registro.Texto(QStringLiteral("number"), numero);

    log(QStringLiteral("09"), QStringLiteral(" Cálculo de Fechas..."));
    registro.Texto(QStringLiteral("dateAndTime"),
                   FormatoFechaHoraSDH(QDateTime(m.Cabecera.FechaExpedicion, m.Cabecera.HoraExpedicion)));
    // No operation date (none, or the earliest date the invoicing answers for an invoice without notes): day 0.
    const QDate operacion = !m.Datos.FechaOperacion.isValid() || m.Datos.FechaOperacion <= QDate(1753, 1, 1)
                                ? QDate(1899, 12, 30)
                                : m.Datos.FechaOperacion;
    registro.Texto(QStringLiteral("transactionDate"), FormatoFechaHoraSDH(QDateTime(operacion, QTime(0, 0))));
    registro.Booleano(QStringLiteral("isSimplified"), m.Cabecera.EsFacturaSimplificada);
    registro.Booleano(QStringLiteral("isSimplifiedSubstitution"), false);

    // Business names go as typed: JSON escapes its own text, an "&amp;" would reach the record.
    log(QStringLiteral("10"), QStringLiteral(" Seller..."));
    registro.Miembro(QStringLiteral("seller"), TConstructorJSON::Objeto()
                                                   .Texto(QStringLiteral("tin"), m.Emisor.NIF.trimmed())
                                                   .Texto(QStringLiteral("businessName"), m.Emisor.Nombre.trimmed()));
    log(QStringLiteral("11"), QStringLiteral(" Buyer..."));
    QString tin = m.Destinatario.NIF.trimmed();
    if (tin.isEmpty() && m.Destinatario.IdOtro)
        tin = m.Destinatario.IdOtro->Id.trimmed();
    const QVariantMap cliente = Fila(QStringLiteral("SELECT C.ClaveIdPaisResidencia, F.CodigoPais FROM ") + tabla +
                                         QStringLiteral(" F LEFT OUTER JOIN CLIENTE C ON C.Codigo = "
                                                        "F.CodigoCliente WHERE F.NumeroFactura = ?"),
                                     {numeroFila});
    QString tipoDocumento = cliente.value(QStringLiteral("ClaveIdPaisResidencia")).toString();
    if (tipoDocumento.isEmpty() || tipoDocumento == u"1")
        tipoDocumento = QStringLiteral("0");
    QString pais = cliente.value(QStringLiteral("CodigoPais")).toString();
    if (!pais.isEmpty()) {
        const QString iso = Fila(QStringLiteral("SELECT CodigoPaisISO FROM PAIS WHERE Codigo = ?"), {pais})
                                .value(QStringLiteral("CodigoPaisISO"))
                                .toString();
        if (!iso.isEmpty())
            pais = iso;
    }
    registro.Miembro(QStringLiteral("buyer"), TConstructorJSON::Objeto()
                                                  .Texto(QStringLiteral("tin"), tin)
                                                  .Texto(QStringLiteral("documentType"), tipoDocumento)
                                                  .Texto(QStringLiteral("businessName"), m.Destinatario.Nombre)
                                                  .Texto(QStringLiteral("country"), pais));
    registro.Booleano(QStringLiteral("isIssuedByThirdParties"), false);
    registro.Booleano(QStringLiteral("isIssuedByRecipients"), false);

    if (m.Rectificada) {
        log(QStringLiteral("12"), QStringLiteral(" Rectificativa..."));
        const TRectificada &r = *m.Rectificada;
        static const QList<std::pair<const char16_t *, const char16_t *>> codigos = {
            {u"R1", u"1"}, {u"R2", u"2"}, {u"R3", u"3"}, {u"R4", u"4"}, {u"R5", u"5"}};
        QString clave = CodigoDeTabla(r.Codigo, codigos, QStringLiteral("1"));
        if (m.Cabecera.EsFacturaSimplificada && r.Tipo == u"I")
            clave = QStringLiteral("5");
        registro.Booleano(QStringLiteral("isCorrective"), true);
        registro.Texto(QStringLiteral("correctiveKey"), clave);
        registro.Texto(QStringLiteral("correctiveType"), r.Tipo == u"S" ? QStringLiteral("1") : QStringLiteral("2"));
        TConstructorJSON rectificadas = TConstructorJSON::Lista();
        for (const TDetalleRectificada &d : r.Detalle) {
            Decimal base = r.BaseRectificada, cuota = r.CuotaRectificada, recargo = r.RecargoRectificada;
            // Several rectified invoices: each carries its own amounts.
            if (r.Detalle.size() > 1) {
                const QVariantMap propia =
                    Fila(QStringLiteral("SELECT (BaseImponible1+BaseImponible2+BaseImponible3) AS B, "
                                        "(ImporteIVA1+ImporteIVA2+ImporteIVA3) AS I, "
                                        "(ImporteRgo1+ImporteRgo2+ImporteRgo3) AS R FROM FACTURA WHERE "
                                        "NumeroFactura = ?"),
                         {(d.Cabecera.NumSerie + d.Cabecera.NumFactura).toLongLong()});
                base = Importe(propia.value(QStringLiteral("B")));
                cuota = Importe(propia.value(QStringLiteral("I")));
                recargo = Importe(propia.value(QStringLiteral("R")));
            }
            rectificadas.Elemento(TConstructorJSON::Objeto()
                                      .Texto(QStringLiteral("series"), d.Cabecera.NumSerie)
                                      .Texto(QStringLiteral("number"), d.Cabecera.NumFactura)
                                      .Texto(QStringLiteral("date"),
                                             FormatoFechaHoraSDH(QDateTime(d.Cabecera.FechaExpedicion, QTime(0, 0))))
                                      .Importe(QStringLiteral("base"), base)
                                      .Importe(QStringLiteral("quota"), cuota)
                                      .Importe(QStringLiteral("surcharge"), recargo));
        }
        registro.Miembro(QStringLiteral("correctives"), rectificadas);
    } else {
        log(QStringLiteral("13"), QStringLiteral(" No Rectificativa..."));
        registro.Booleano(QStringLiteral("isCorrective"), false);
    }

    log(QStringLiteral("14"), QStringLiteral(" Descripción de la Factura..."));
    registro.Texto(QStringLiteral("description"), m.Datos.Descripcion.isEmpty()
                                                      ? QStringLiteral("Factura N. ") + m.Cabecera.NumFactura
                                                      : m.Datos.Descripcion.left(250));

    // The breakdown in use and the log steps of its three parts.
    std::optional<TDesglose> desglose = m.Datos.DesgloseFactura;
    QStringList pasos = {QStringLiteral("17"), QStringLiteral("18"), QStringLiteral("19")};
    QStringList textos = {QStringLiteral("SUJETA --> EXENTA"), QStringLiteral("SUJETA --> NO EXENTA"),
                          QStringLiteral("NO SUJETA")};
    if (!desglose && m.Datos.DesgloseOperacion) {
        desglose = servicios ? m.Datos.DesgloseOperacion->Servicio : m.Datos.DesgloseOperacion->Entrega;
        pasos = servicios ? QStringList{QStringLiteral("23"), QStringLiteral("24"), QStringLiteral("25")}
                          : QStringList{QStringLiteral("20"), QStringLiteral("21"), QStringLiteral("22")};
        const QString de =
            servicios ? QStringLiteral("FACTURA DE SERVICIOS -> ") : QStringLiteral("NO FACTURA DE SERVICIOS -> ");
        textos = {de + QStringLiteral("SUJETA -> EXENTA"), de + QStringLiteral("SUJETA -> NO EXENTA"),
                  de + QStringLiteral("NO SUJETA")};
    }
    const QString prefijo = QStringLiteral(" Cálculo de Bases: ");
    log(QStringLiteral("15"), QStringLiteral(" Totales e Impuestos..."));
    Decimal totalImpuestos;
    if (desglose && desglose->Sujeta && desglose->Sujeta->NoExenta)
        for (const TDetalleNoExenta &d : desglose->Sujeta->NoExenta->Detalle)
            totalImpuestos += d.CuotaImpuesto;
    registro.Importe(QStringLiteral("totalTaxes"), totalImpuestos);
    registro.Importe(QStringLiteral("total"), m.Datos.ImporteTotal);

    log(QStringLiteral("16"), QStringLiteral(" Cálculo de Bases..."));
    const QString claveIVA = ClaveIVASDH(m.Datos.Clave);
    TConstructorJSON bases = TConstructorJSON::Lista();
    if (desglose && desglose->Sujeta && desglose->Sujeta->Exenta) {
        log(pasos[0], prefijo + textos[0]);
        const TExenta &e = *desglose->Sujeta->Exenta;
        static const QList<std::pair<const char16_t *, const char16_t *>> causas = {
            {u"E1", u"1"}, {u"E2", u"2"}, {u"E3", u"3"}, {u"E4", u"4"}, {u"E5", u"5"}, {u"E6", u"6"}};
        bases.Elemento(TConstructorJSON::Objeto()
                           .Texto(QStringLiteral("taxType"), QStringLiteral("1"))
                           .Texto(QStringLiteral("causeExemption"), CodigoDeTabla(e.Causa, causas, QStringLiteral("0")))
                           .Importe(QStringLiteral("baseOrAmount"), e.BaseImponible)
                           .Texto(QStringLiteral("vatKey"), claveIVA));
    }
    if (desglose && desglose->Sujeta && desglose->Sujeta->NoExenta) {
        log(pasos[1], prefijo + textos[1]);
        const TNoExenta &n = *desglose->Sujeta->NoExenta;
        const QString tipo = n.Tipo == u"S1"   ? QStringLiteral("1")
                             : n.Tipo == u"S2" ? QStringLiteral("2")
                                               : QStringLiteral("0");
        for (const TDetalleNoExenta &d : n.Detalle) {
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
    if (desglose && desglose->NoSujeta) {
        log(pasos[2], prefijo + textos[2]);
        const TNoSujeta &n = *desglose->NoSujeta;
        const QString causa = n.Causa == u"RL"                                            ? QStringLiteral("2")
                              : n.Causa == u"IE" || n.Causa == u"OT" || n.Causa.isEmpty() ? QStringLiteral("1")
                                                                                          : QStringLiteral("0");
        bases.Elemento(TConstructorJSON::Objeto()
                           .Texto(QStringLiteral("taxType"), QStringLiteral("1"))
                           .Texto(QStringLiteral("causeNotSubject"), causa)
                           .Importe(QStringLiteral("baseOrAmount"), n.Importe)
                           .Texto(QStringLiteral("vatKey"), claveIVA));
    }
    log(QStringLiteral("26"), QStringLiteral(" FIN del Cálculo de Bases..."));
    registro.Miembro(QStringLiteral("taxableBases"), bases);
    log(QStringLiteral("27"), QStringLiteral(" FIN del Cálculo del Fichero Canónico..."));
    return registro.ToString();
}

} // namespace qvn
