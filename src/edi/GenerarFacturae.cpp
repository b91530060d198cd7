// The Facturae writer: one issued invoice, its customer and administrative
// centres, its note lines and its receipts written as a Facturae document,
// saved where the user chooses, checked against the published schema and
// signed beside it.
#include "MDOdette.h"

#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/sql/SqlEngine.h>
#include <platform/suite/SuiteTributaria.h>
#include <sales/SentenciasVentas.h>
#include <tax/MDCFactura.h>
#include <tax/MDTicketBAI.h>
#include <tax/ValoresTributarios.h>
#include <warehouse/MDAlmacen.h>

#include <QDir>
#include <QHash>
#include <QSaveFile>
#include <QVarLengthArray>
#include <deque>

namespace qvn {

using namespace ventas;

namespace {

// Writes the document straight into one text: each element indented by
// nesting with no line breaks, as the saved document has them; a closing tag
// stands one level left of its opening tag, as in the documents issued so far.
class TEscritorFacturae
{
public:
    TEscritorFacturae(const QString &Inicio, qsizetype Reserva)
    {
        texto_.reserve(Reserva);
        texto_ += Inicio;
    }
    void Abrir(const QString &Elemento, const QString &Atributos = {})
    {
        QChar *p = Anadir(abiertos_.size() * 2, 2 + Elemento.size() + (Atributos.isEmpty() ? 0 : 1 + Atributos.size()));
        *p++ = u'<';
        p = Copiar(p, Elemento);
        if (!Atributos.isEmpty()) {
            *p++ = u' ';
            p = Copiar(p, Atributos);
        }
        *p = u'>';
        abiertos_.append(Elemento);
    }
    void Cerrar()
    {
        const QString &elemento = abiertos_.last();
        Etiqueta(Anadir((abiertos_.size() - 2) * 2, 3 + elemento.size()), u"</", elemento);
        abiertos_.removeLast();
    }
    // A value already written as the document needs it.
    void Valor(const QString &Elemento, QStringView Texto)
    {
        // The saved document is one line: breaks inside a value go with those between the elements.
        QString sinSaltos;
        if (Texto.contains(u'\n') || Texto.contains(u'\r')) {
            sinSaltos = Texto.toString();
            Texto = sinSaltos.remove(u'\n').remove(u'\r');
        }
        QChar *p = Anadir(abiertos_.size() * 2, 5 + 2 * Elemento.size() + Texto.size());
        p = Etiqueta(p, u"<", Elemento);
        p = Copiar(p, Texto);
        Etiqueta(p, u"</", Elemento);
    }
    // A text from the database, escaped and cut to what the schema admits.
    void Texto(const QString &Elemento, const QString &Texto, int Maximo = 0)
    {
        Valor(Elemento, TMDCFactura::FormatearTexto(Maximo > 0 ? Texto.left(Maximo) : Texto));
    }
    void Importe(const QString &Elemento, const Decimal &Importe, int Decimales = 2)
    {
        Valor(Elemento, TMDOdette::FormatearNumeroFacturae(Decimales, Importe));
    }
    void Total(const QString &Elemento, const Decimal &Importe)
    {
        Abrir(Elemento);
        this->Importe(QStringLiteral("TotalAmount"), Importe);
        Cerrar();
    }
    QString Documento() { return std::move(texto_); }

private:
    // Room for Sangria blanks (none when negative) and Longitud characters after them.
    QChar *Anadir(qsizetype Sangria, qsizetype Longitud)
    {
        Sangria = std::max<qsizetype>(Sangria, 0);
        const qsizetype inicio = texto_.size();
        texto_.resize(inicio + Sangria + Longitud);
        return std::fill_n(texto_.data() + inicio, Sangria, u' ');
    }
    static QChar *Copiar(QChar *Destino, QStringView Texto) { return std::copy(Texto.begin(), Texto.end(), Destino); }
    static QChar *Etiqueta(QChar *Destino, QStringView Apertura, QStringView Elemento)
    {
        Destino = Copiar(Copiar(Destino, Apertura), Elemento);
        *Destino = u'>';
        return Destino + 1;
    }
    QString texto_;
    QVarLengthArray<QString, 16> abiertos_;
};

QString Fecha(const QVariant &Valor)
{
    const QDate fecha = tributario::FechaDeValor(Valor);
    return (fecha.isValid() ? fecha : QDate(1899, 12, 30)).toString(QStringLiteral("yyyy-MM-dd"));
}

QString Txt(const QVariantMap &Fila, const char *Columna)
{
    return Fila.value(QString::fromLatin1(Columna)).toString();
}

Decimal Num(const QVariantMap &Fila, const char *Columna)
{
    return Importe(Fila.value(QString::fromLatin1(Columna)));
}

// One line of the invoice, as both line statements select it.
struct TLineaFacturae
{
    QString NumeroAlbaran, Descripcion, DescripcionAmpliada, NumeroRegistro, SuPedido;
    int Linea = 0, CodigoMoneda = 0;
    Decimal Cantidad, Precio, Importe, Dto[3], PorcentajeIVA;
    QString Fecha;
};

// The lines of Sentencia (the columns in the order both statements give them).
std::deque<TLineaFacturae> LineasFacturae(const QString &Sentencia, int NumeroFactura)
{
    std::deque<TLineaFacturae> lineas;
    QVariant fechaLeida;
    QString fecha;
    Recorrer(Sentencia, {NumeroFactura}, [&](const sql::Statement &c) {
        TLineaFacturae &l = lineas.emplace_back();
        l.NumeroAlbaran = c.Value(0).toString();
        l.Linea = c.Value(2).toInt();
        l.Descripcion = c.Value(4).toString();
        l.DescripcionAmpliada = c.Value(5).toString();
        l.Cantidad = Importe(c.Value(6));
        l.Precio = Importe(c.Value(7));
        l.Importe = Importe(c.Value(8));
        for (int i = 0; i < 3; ++i)
            l.Dto[i] = Importe(c.Value(9 + i));
        l.NumeroRegistro = c.Value(12).toString();
        l.PorcentajeIVA = Importe(c.Value(14));
        // A note's lines share its date.
        if (const QVariant valor = c.Value(17); fecha.isEmpty() || valor != fechaLeida) {
            fechaLeida = valor;
            fecha = Fecha(valor);
        }
        l.Fecha = fecha;
        l.CodigoMoneda = c.Value(18).toInt();
        l.SuPedido = c.Value(19).toString();
    });
    return lineas;
}

// An address: in Spain, or abroad (post code and town together) for a foreign country.
void Direccion(TEscritorFacturae &E, const QString &Direccion, const QString &CodigoPostal, const QString &Poblacion,
               const QString &Provincia, const QString &CodigoISO)
{
    const QString pais = TMDOdette::CodigoPaisFacturae(CodigoISO);
    if (pais == u"ESP") {
        E.Abrir(QStringLiteral("AddressInSpain"));
        E.Texto(QStringLiteral("Address"), Direccion, 80);
        E.Texto(QStringLiteral("PostCode"), CodigoPostal, 5);
        E.Texto(QStringLiteral("Town"), Poblacion, 50);
        E.Texto(QStringLiteral("Province"), Provincia, 20);
    } else {
        E.Abrir(QStringLiteral("OverseasAddress"));
        E.Texto(QStringLiteral("Address"), Direccion, 80);
        E.Texto(QStringLiteral("PostCodeAndTown"), (CodigoPostal + u' ' + Poblacion).trimmed(), 50);
        E.Texto(QStringLiteral("Province"), Provincia, 20);
    }
    E.Valor(QStringLiteral("CountryCode"), pais);
    E.Cerrar();
}

// A party's legal entity or individual, by its person type.
void Persona(TEscritorFacturae &E, const QString &TipoPersona, const QString &Nombre,
             const std::function<void()> &Resto)
{
    if (TipoPersona == u"J") {
        E.Abrir(QStringLiteral("LegalEntity"));
        E.Texto(QStringLiteral("CorporateName"), Nombre, 80);
    } else {
        E.Abrir(QStringLiteral("Individual"));
        E.Texto(QStringLiteral("Name"), Nombre, 40);
        E.Texto(QStringLiteral("FirstSurname"), Nombre, 40);
    }
    Resto();
    E.Cerrar();
}

} // namespace

QString TMDOdette::FormatearNumeroFacturae(int Decimales, const Decimal &Valor)
{
    const int d = Decimales == 4 || Decimales == 6 || Decimales == 8 ? Decimales : 2;
    return Valor.Rescaled(d).ToString();
}

QString TMDOdette::TipoPersonaFacturae(const QString &CIF)
{
    return QString::compare(CIF, QStringLiteral("A"), Qt::CaseSensitive) > 0 &&
                   QString::compare(CIF, QStringLiteral("zzzz"), Qt::CaseSensitive) < 0
               ? QStringLiteral("J")
               : QStringLiteral("F");
}

QString TMDOdette::CodigoPaisFacturae(const QString &CodigoISO)
{
    static const QHash<QString, QString> alfa3 = {
        {"ES", "ESP"}, {"PT", "PRT"}, {"FR", "FRA"}, {"DE", "DEU"}, {"IT", "ITA"}, {"GB", "GBR"}, {"IE", "IRL"},
        {"NL", "NLD"}, {"BE", "BEL"}, {"LU", "LUX"}, {"AT", "AUT"}, {"CH", "CHE"}, {"DK", "DNK"}, {"SE", "SWE"},
        {"NO", "NOR"}, {"FI", "FIN"}, {"IS", "ISL"}, {"PL", "POL"}, {"CZ", "CZE"}, {"SK", "SVK"}, {"HU", "HUN"},
        {"SI", "SVN"}, {"HR", "HRV"}, {"RO", "ROU"}, {"BG", "BGR"}, {"GR", "GRC"}, {"CY", "CYP"}, {"MT", "MLT"},
        {"EE", "EST"}, {"LV", "LVA"}, {"LT", "LTU"}, {"AD", "AND"}, {"MC", "MCO"}, {"GI", "GIB"}, {"MA", "MAR"},
        {"DZ", "DZA"}, {"TN", "TUN"}, {"TR", "TUR"}, {"RU", "RUS"}, {"UA", "UKR"}, {"US", "USA"}, {"CA", "CAN"},
        {"MX", "MEX"}, {"AR", "ARG"}, {"BR", "BRA"}, {"CL", "CHL"}, {"CO", "COL"}, {"PE", "PER"}, {"VE", "VEN"},
        {"UY", "URY"}, {"EC", "ECU"}, {"CU", "CUB"}, {"DO", "DOM"}, {"CN", "CHN"}, {"JP", "JPN"}, {"KR", "KOR"},
        {"IN", "IND"}, {"AU", "AUS"}, {"NZ", "NZL"}, {"ZA", "ZAF"}, {"EG", "EGY"}, {"IL", "ISR"}, {"AE", "ARE"},
        {"SA", "SAU"}};
    const QString codigo = CodigoISO.trimmed().toUpper();
    if (codigo.isEmpty())
        return QStringLiteral("ESP");
    return alfa3.value(codigo, codigo);
}

QString TMDOdette::DocumentoFacturae(int NumeroFactura, const QString &OficinaContable, const QString &OrganoGestor,
                                     const QString &UnidadTramitadora, const QString &OrganoProponente, bool Esquemav32,
                                     bool Esquemav321, bool Esquemav322)
{
    QVariantMap f;
    try {
        f = Fila(QStringLiteral("SELECT F.*, M.Abreviatura AS DescripcionMoneda, FP.CodigoPagoFacturae, "
                                "FP.DomiciliacionFactura, CL.Codigo AS CodigoClienteMaestro, CL.Origen AS "
                                "OrigenCliente, CL.Instrucciones, PA.CodigoPaisISO FROM FACTURA F LEFT JOIN MONEDA M "
                                "ON F.CodigoMoneda = M.Codigo LEFT JOIN FPAGO FP ON F.CodigoFPago = FP.Codigo LEFT "
                                "JOIN CLIENTE CL ON F.CodigoCliente = CL.Codigo LEFT JOIN PAIS PA ON F.Pais = "
                                "PA.Nombre WHERE F.NumeroFactura = ?"),
                 {NumeroFactura});
    } catch (const std::exception &) {
        return {};
    }
    const QString cifEmpresa = ModuloDatos->CampoParamGenerales(QStringLiteral("CIF"));
    if (cifEmpresa.isEmpty()) {
        MensajeAviso(QStringLiteral("Debe definir el CIF de su empresa en Parámetros Globales"));
        return {};
    }
    const QString cif = Txt(f, "CIF");
    if (cif.isEmpty()) {
        MensajeAviso(QStringLiteral("El cliente no tiene el CIF definido"));
        return {};
    }
    const QString medioPago = Txt(f, "CodigoPagoFacturae").left(2);
    bool esNumero = false;
    const int codigoPago = medioPago.toInt(&esNumero);
    if (medioPago.size() != 2 || !esNumero || codigoPago < 1 || codigoPago > 19) {
        MensajeAviso(QStringLiteral("El código de Forma de Pago de Factura-e no es un valor válido. Revisa la tabla de "
                                    "Formas de Pago."));
        return {};
    }
    const QString version = Esquemav32    ? QStringLiteral("3.2")
                            : Esquemav321 ? QStringLiteral("3.2.1")
                                          : QStringLiteral("3.2.2");
    const QString tipoEmisor = TipoPersonaFacturae(cifEmpresa), tipoComprador = TipoPersonaFacturae(cif);
    const QString origen = Txt(f, "OrigenCliente");
    const QString residencia = origen == u"Intracomunitario"   ? QStringLiteral("U")
                               : origen == u"Extracomunitario" ? QStringLiteral("E")
                                                               : QStringLiteral("R");
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¿Desea incorporar las descripciones ampliadas?"), QStringLiteral("NO"),
                        respuesta);
    const bool ampliadas = respuesta == u"SI";

    // The rectified invoice's date, from the first number of its reference.
    const QString rectificada = Txt(f, "NumeroFacturaRectificada");
    QString fechaRectificada;
    if (!rectificada.isEmpty()) {
        const QString primera = rectificada.section(u',', 0, 0).section(u'(', 0, 0).trimmed();
        const QVariantMap fila =
            Fila(QStringLiteral("SELECT Fecha FROM FACTURA WHERE NumeroFactura = ?"), {primera.toLongLong()});
        if (fila.isEmpty()) {
            MensajeAviso(QStringLiteral("¡La factura rectificada ") + primera +
                         QStringLiteral(" no existe en el histórico de facturas!"));
            return {};
        }
        fechaRectificada = Fecha(fila.value(QStringLiteral("Fecha")));
    }

    // The lines: the note lines, else the works invoice's.
    std::deque<TLineaFacturae> lineas;
    QList<QVariantMap> cobros;
    try {
        lineas = LineasFacturae(
            QStringLiteral("SELECT L.NumeroAlbaran, L.CodigoArticulo, L.Linea, L.Version, L.Descripcion, "
                           "L.DescripcionAmpliada, L.Cantidad, L.Precio, L.Importe, L.Dto1, L.Dto2, L.Dto3, "
                           "L.NumeroRegistro, L.LineaRegistro, L.PorcentajeIVA, L.PorcentajeRgo, A.CodigoEAN, "
                           "AL.Fecha, AL.CodigoMoneda, AL.SuPedido FROM LALBARAN L LEFT JOIN ARTICULO A ON "
                           "L.CodigoArticulo = A.Codigo JOIN ALBARAN AL ON L.NumeroAlbaran = AL.NumeroAlbaran WHERE "
                           "L.NumeroFactura = ? ORDER BY L.NumeroAlbaran, L.Linea"),
            NumeroFactura);
        if (lineas.empty()) {
            try {
                lineas = LineasFacturae(
                    QStringLiteral("SELECT L.NumeroFactura AS NumeroAlbaran, L.CodigoPartida AS CodigoArticulo, "
                                   "L.Linea, '' AS Version, L.Descripcion, L.DescripcionAmpliada, L.Cantidad, "
                                   "L.Precio, L.Importe, L.Dto1, 0 AS Dto2, 0 AS Dto3, L.CodigoObra AS "
                                   "NumeroRegistro, L.CodigoCapitulo AS LineaRegistro, L.PorcentajeIVA, "
                                   "L.PorcentajeRgo, A.CodigoEAN, AL.Fecha, AL.CodigoMoneda, '' AS SuPedido FROM "
                                   "LFACTROB L LEFT JOIN ARTICULO A ON L.CodigoPartida = A.Codigo JOIN FACTROB AL "
                                   "ON L.NumeroFactura = AL.NumeroFactura WHERE L.NumeroFactura = ? ORDER BY "
                                   "L.NumeroFactura, L.Linea"),
                    NumeroFactura);
            } catch (const sql::SqlError &error) {
                // Works invoices belong to a module the company may not have.
                if (error.kind() != sql::SqlError::Kind::MissingObject)
                    throw;
            }
        }
        cobros = Filas(QStringLiteral("SELECT NumeroOrden, Importe, FechaVencimiento, CodigoIBAN, CodigoBanco FROM "
                                      "COBRO WHERE NumeroEfecto = ?"),
                       {NumeroFactura});
        // Receipts domiciled at the invoice take their bank's account.
        if (Txt(f, "DomiciliacionFactura") == u"I")
            for (QVariantMap &cobro : cobros)
                cobro.insert(QStringLiteral("CodigoIBAN"),
                             FilaSiHayTabla(QStringLiteral("SELECT CodigoIBAN FROM BANCO WHERE Codigo = ?"),
                                            {cobro.value(QStringLiteral("CodigoBanco"))})
                                 .value(QStringLiteral("CodigoIBAN")));
    } catch (const std::exception &) {
        return {};
    }

    const Decimal base = Num(f, "BaseImponible1") + Num(f, "BaseImponible2") + Num(f, "BaseImponible3");
    const Decimal iva = Num(f, "ImporteIVA1") + Num(f, "ImporteIVA2") + Num(f, "ImporteIVA3");
    const Decimal recargo = Num(f, "ImporteRgo1") + Num(f, "ImporteRgo2") + Num(f, "ImporteRgo3");
    const Decimal lote = base + iva;
    const QString moneda = Txt(f, "DescripcionMoneda").toUpper();

    static const QHash<QString, QString> espacios = {
        {QStringLiteral("3.2"), QStringLiteral("http://www.facturae.es/Facturae/2009/v3.2/Facturae")},
        {QStringLiteral("3.2.1"), QStringLiteral("http://www.facturae.es/Facturae/2014/v3.2.1/Facturae")},
        {QStringLiteral("3.2.2"), QStringLiteral("http://www.facturae.gob.es/formato/Versiones/Facturaev3_2_2.xml")}};
    // About 1,300 characters a line with its references and discounts, the header's few thousand.
    TEscritorFacturae e(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"),
                        8192 + qsizetype(lineas.size()) * 1400);
    e.Abrir(QStringLiteral("namespace:Facturae"),
            QStringLiteral("xmlns:namespace2=\"http://uri.etsi.org/01903/v1.2.2#\" "
                           "xmlns:namespace3=\"http://www.w3.org/2000/09/xmldsig#\" xmlns:namespace=\"") +
                espacios.value(version) + u'"');
    e.Abrir(QStringLiteral("FileHeader"));
    e.Valor(QStringLiteral("SchemaVersion"), version);
    e.Valor(QStringLiteral("Modality"), QStringLiteral("I"));
    e.Valor(QStringLiteral("InvoiceIssuerType"), QStringLiteral("EM"));
    e.Abrir(QStringLiteral("Batch"));
    e.Texto(QStringLiteral("BatchIdentifier"), cif + QString::number(NumeroFactura), 70);
    e.Valor(QStringLiteral("InvoicesCount"), QStringLiteral("1"));
    e.Total(QStringLiteral("TotalInvoicesAmount"), lote);
    e.Total(QStringLiteral("TotalOutstandingAmount"), lote);
    e.Total(QStringLiteral("TotalExecutableAmount"), lote);
    e.Valor(QStringLiteral("InvoiceCurrencyCode"), moneda);
    e.Cerrar();
    e.Cerrar();

    e.Abrir(QStringLiteral("Parties"));
    e.Abrir(QStringLiteral("SellerParty"));
    e.Abrir(QStringLiteral("TaxIdentification"));
    e.Valor(QStringLiteral("PersonTypeCode"), tipoEmisor);
    e.Valor(QStringLiteral("ResidenceTypeCode"), QStringLiteral("R"));
    e.Texto(QStringLiteral("TaxIdentificationNumber"), cifEmpresa, 30);
    e.Cerrar();
    const QString correo = ModuloDatos->CampoParamGenerales(QStringLiteral("DirecCorreoElectronico"));
    Persona(e, tipoEmisor, ModuloDatos->CampoParamGenerales(QStringLiteral("RazonSocial")), [&] {
        Direccion(e, ModuloDatos->CampoParamGenerales(QStringLiteral("Direccion")),
                  ModuloDatos->CampoParamGenerales(QStringLiteral("CodigoPostal")),
                  ModuloDatos->CampoParamGenerales(QStringLiteral("Poblacion")),
                  ModuloDatos->CampoParamGenerales(QStringLiteral("Provincia")), QString());
        if (!correo.isEmpty()) {
            e.Abrir(QStringLiteral("ContactDetails"));
            e.Texto(QStringLiteral("ElectronicMail"), correo, 60);
            e.Cerrar();
        }
    });
    e.Cerrar();
    e.Abrir(QStringLiteral("BuyerParty"));
    e.Abrir(QStringLiteral("TaxIdentification"));
    e.Valor(QStringLiteral("PersonTypeCode"), tipoComprador);
    e.Valor(QStringLiteral("ResidenceTypeCode"), residencia);
    e.Texto(QStringLiteral("TaxIdentificationNumber"), cif, 30);
    e.Cerrar();
    const QList<std::pair<QString, QString>> centros = {{OficinaContable, QStringLiteral("01")},
                                                        {OrganoGestor, QStringLiteral("02")},
                                                        {UnidadTramitadora, QStringLiteral("03")},
                                                        {OrganoProponente, QStringLiteral("04")}};
    if (std::any_of(centros.begin(), centros.end(), [](const auto &c) { return !c.first.isEmpty(); })) {
        e.Abrir(QStringLiteral("AdministrativeCentres"));
        for (const auto &[codigo, rol] : centros) {
            if (codigo.isEmpty())
                continue;
            const QVariantMap centro =
                Fila(QStringLiteral("SELECT C.TipoRol, C.Direccion, C.CodigoPostal, C.Poblacion, C.Provincia, "
                                    "PA.CodigoPaisISO FROM CENTRO C LEFT JOIN PAIS PA ON C.Pais = PA.Nombre WHERE "
                                    "C.CodigoCliente = ? AND C.CodigoCentro = ?"),
                     {f.value(QStringLiteral("CodigoClienteMaestro")), codigo});
            e.Abrir(QStringLiteral("AdministrativeCentre"));
            e.Texto(QStringLiteral("CentreCode"), codigo, 10);
            e.Valor(QStringLiteral("RoleTypeCode"), rol);
            Direccion(e, Txt(centro, "Direccion"), Txt(centro, "CodigoPostal"), Txt(centro, "Poblacion"),
                      Txt(centro, "Provincia"), Txt(centro, "CodigoPaisISO"));
            e.Cerrar();
        }
        e.Cerrar();
    }
    Persona(e, tipoComprador, Txt(f, "Nombre"), [&] {
        Direccion(e, Txt(f, "Direccion"), Txt(f, "CodigoPostal"), Txt(f, "Poblacion"), Txt(f, "Provincia"),
                  Txt(f, "CodigoPaisISO"));
    });
    e.Cerrar();
    e.Cerrar();

    e.Abrir(QStringLiteral("Invoices"));
    e.Abrir(QStringLiteral("Invoice"));
    e.Abrir(QStringLiteral("InvoiceHeader"));
    e.Valor(QStringLiteral("InvoiceNumber"), QString::number(NumeroFactura));
    e.Valor(QStringLiteral("InvoiceDocumentType"), QStringLiteral("FC"));
    e.Valor(QStringLiteral("InvoiceClass"), rectificada.isEmpty() ? QStringLiteral("OO") : QStringLiteral("OR"));
    if (!rectificada.isEmpty()) {
        e.Abrir(QStringLiteral("Corrective"));
        e.Texto(QStringLiteral("InvoiceNumber"), rectificada, 20);
        e.Valor(QStringLiteral("ReasonCode"), QStringLiteral("80"));
        e.Valor(QStringLiteral("ReasonDescription"), QStringLiteral("Cálculo de cuotas repercutidas"));
        const QDate fecha = tributario::FechaDeValor(f.value(QStringLiteral("Fecha")));
        const QString regimen = TMDCFactura::RegimenIva();
        QDate inicio(1899, 12, 30), final(1899, 12, 30);
        if (regimen == u"IVA Normal Mensual") {
            inicio = QDate(fecha.year(), fecha.month(), 1);
            final = inicio.addMonths(1).addDays(-1);
        } else if (regimen == u"IVA Normal Trimestral" || regimen.isEmpty()) {
            inicio = QDate(fecha.year(), (fecha.month() - 1) / 3 * 3 + 1, 1);
            final = inicio.addMonths(3).addDays(-1);
        }
        e.Abrir(QStringLiteral("TaxPeriod"));
        e.Valor(QStringLiteral("StartDate"), inicio.toString(QStringLiteral("yyyy-MM-dd")));
        e.Valor(QStringLiteral("EndDate"), final.toString(QStringLiteral("yyyy-MM-dd")));
        e.Cerrar();
        const QString tipo = Txt(f, "TipoFacturaRectificativa");
        if (tipo == u"Sustitucion") {
            e.Valor(QStringLiteral("CorrectionMethod"), QStringLiteral("01"));
            e.Valor(QStringLiteral("CorrectionMethodDescription"), QStringLiteral("Rectificación íntegra"));
        } else if (tipo == u"Diferencias") {
            e.Valor(QStringLiteral("CorrectionMethod"), QStringLiteral("02"));
            e.Valor(QStringLiteral("CorrectionMethodDescription"), QStringLiteral("Rectificación por diferencias"));
        }
        if (Esquemav322)
            e.Valor(QStringLiteral("InvoiceIssueDate"), fechaRectificada);
        e.Cerrar();
    }
    e.Cerrar();
    e.Abrir(QStringLiteral("InvoiceIssueData"));
    e.Valor(QStringLiteral("IssueDate"), Fecha(f.value(QStringLiteral("Fecha"))));
    e.Valor(QStringLiteral("InvoiceCurrencyCode"), moneda);
    e.Valor(QStringLiteral("TaxCurrencyCode"), QStringLiteral("EUR"));
    e.Valor(QStringLiteral("LanguageName"), QStringLiteral("es"));
    e.Cerrar();

    const auto impuesto = [&](const QString &Tipo, const Decimal &Tasa, const Decimal &Base, const Decimal &Cuota) {
        e.Valor(QStringLiteral("TaxTypeCode"), Tipo);
        e.Importe(QStringLiteral("TaxRate"), Tasa);
        e.Total(QStringLiteral("TaxableBase"), Base);
        e.Total(QStringLiteral("TaxAmount"), Cuota);
    };
    e.Abrir(QStringLiteral("TaxesOutputs"));
    bool conBase = false;
    for (const char *n : {"1", "2", "3"}) {
        const QByteArray s(n);
        const Decimal b = Num(f, "BaseImponible" + s), cuota = Num(f, "ImporteIVA" + s), rgo = Num(f, "ImporteRgo" + s);
        if (b.IsZero())
            continue;
        conBase = true;
        e.Abrir(QStringLiteral("Tax"));
        impuesto(cuota.IsZero() ? QStringLiteral("07") : QStringLiteral("01"), Num(f, "PorcentajeIVA" + s), b, cuota);
        if (!rgo.IsZero()) {
            e.Importe(QStringLiteral("EquivalenceSurcharge"), Num(f, "PorcentajeRgo" + s));
            e.Total(QStringLiteral("EquivalenceSurchargeAmount"), rgo);
        }
        e.Cerrar();
    }
    // The schema asks for one tax at least: an invoice without bases declares an exempt zero.
    if (!conBase) {
        e.Abrir(QStringLiteral("Tax"));
        impuesto(QStringLiteral("07"), Decimal(), Decimal(), Decimal());
        e.Cerrar();
    }
    e.Cerrar();

    e.Abrir(QStringLiteral("InvoiceTotals"));
    e.Importe(QStringLiteral("TotalGrossAmount"), Num(f, "ImporteBruto"));
    const struct
    {
        const char *Razon, *Tasa, *Importe;
    } descuentos[] = {{"Descuento Comercial", "DtoComercial", "ImporteDtoComercial"},
                      {"Descuento Especial", "DtoEspecial", "ImporteDtoEspecial"},
                      {"Descuento Pronto Pago", "DtoPPago", "ImporteDtoPPago"}};
    Decimal totalDescuentos;
    for (const auto &d : descuentos)
        totalDescuentos += Num(f, d.Importe);
    const bool hayDescuentos = std::any_of(std::begin(descuentos), std::end(descuentos),
                                           [&](const auto &d) { return !Num(f, d.Importe).IsZero(); });
    if (hayDescuentos) {
        e.Abrir(QStringLiteral("GeneralDiscounts"));
        for (const auto &d : descuentos) {
            if (Num(f, d.Importe).IsZero())
                continue;
            e.Abrir(QStringLiteral("Discount"));
            e.Valor(QStringLiteral("DiscountReason"), QString::fromUtf8(d.Razon));
            e.Importe(QStringLiteral("DiscountRate"), Num(f, d.Tasa), 4);
            e.Importe(QStringLiteral("DiscountAmount"), Num(f, d.Importe), 6);
            e.Cerrar();
        }
        e.Cerrar();
    }
    const struct
    {
        const char *Razon, *Importe;
    } cargos[] = {{"Recargo Financiero", "ImporteRgoFinanciacion"},
                  {"Portes", "ImportePortes"},
                  {"Embalajes", "ImporteEmbalaje"},
                  {"Seguros", "Seguros"},
                  {"Fletes", "Fletes"}};
    Decimal totalCargos;
    for (const auto &c : cargos)
        totalCargos += Num(f, c.Importe);
    const bool hayCargos =
        std::any_of(std::begin(cargos), std::end(cargos), [&](const auto &c) { return !Num(f, c.Importe).IsZero(); });
    if (hayCargos) {
        e.Abrir(QStringLiteral("GeneralSurcharges"));
        for (const auto &c : cargos) {
            if (Num(f, c.Importe).IsZero())
                continue;
            e.Abrir(QStringLiteral("Charge"));
            e.Valor(QStringLiteral("ChargeReason"), QString::fromUtf8(c.Razon));
            if (QByteArray(c.Importe) == "ImporteRgoFinanciacion")
                e.Importe(QStringLiteral("ChargeRate"), Num(f, "RgoFinanciacion"));
            e.Importe(QStringLiteral("ChargeAmount"), Num(f, c.Importe));
            e.Cerrar();
        }
        e.Cerrar();
    }
    if (hayDescuentos)
        e.Importe(QStringLiteral("TotalGeneralDiscounts"), totalDescuentos);
    if (hayCargos)
        e.Importe(QStringLiteral("TotalGeneralSurcharges"), totalCargos);
    e.Importe(QStringLiteral("TotalGrossAmountBeforeTaxes"), base);
    e.Importe(QStringLiteral("TotalTaxOutputs"), iva + recargo);
    e.Valor(QStringLiteral("TotalTaxesWithheld"), QStringLiteral("0.00"));
    const Decimal total = Num(f, "TotalFactura"), anticipo = Num(f, "ImporteAnticipo");
    e.Importe(QStringLiteral("InvoiceTotal"), total);
    if (!anticipo.IsZero()) {
        e.Abrir(QStringLiteral("PaymentsOnAccount"));
        e.Abrir(QStringLiteral("PaymentOnAccount"));
        e.Valor(QStringLiteral("PaymentOnAccountDate"), Fecha(f.value(QStringLiteral("Fecha"))));
        e.Importe(QStringLiteral("PaymentOnAccountAmount"), anticipo);
        e.Cerrar();
        e.Cerrar();
    }
    e.Importe(QStringLiteral("TotalOutstandingAmount"), total - anticipo);
    if (!anticipo.IsZero())
        e.Importe(QStringLiteral("TotalPaymentsOnAccount"), anticipo);
    e.Importe(QStringLiteral("TotalExecutableAmount"), total - anticipo - Num(f, "ImporteRetencionIRPF"));
    e.Cerrar();

    // The customer's Facturae references of the lines.
    const QString instrucciones = Txt(f, "Instrucciones");
    const QStringList claves = {
        QStringLiteral("FacturaEIssuerContractReference"), QStringLiteral("FacturaEIssuerTransactionReference"),
        QStringLiteral("FacturaEReceiverContractReference"), QStringLiteral("FacturaEReceiverTransactionReference"),
        QStringLiteral("FacturaEFileReference")};
    const QStringList elementos = {QStringLiteral("IssuerContractReference"),
                                   QStringLiteral("IssuerTransactionReference"),
                                   QStringLiteral("ReceiverContractReference"),
                                   QStringLiteral("ReceiverTransactionReference"), QStringLiteral("FileReference")};
    QStringList valores;
    for (const QString &clave : claves)
        valores << ValorParametro(clave, instrucciones);
    const bool todasLasReferencias = !valores.contains(QString());
    QHash<int, int> decimalesMoneda;
    e.Abrir(QStringLiteral("Items"));
    for (const TLineaFacturae &l : lineas) {
        e.Abrir(QStringLiteral("InvoiceLine"));
        for (qsizetype i = 0; i < claves.size(); ++i) {
            const QString &valor = valores[i];
            QString referencia = valor == u"S/Pedido" ? l.SuPedido : valor == u"N/Pedido" ? l.NumeroRegistro : valor;
            if (i == 4 && valor != u"S/Pedido" && valor != u"N/Pedido" && !todasLasReferencias)
                referencia = l.SuPedido;
            if (!referencia.isEmpty())
                e.Texto(elementos[i], referencia, 20);
        }
        e.Abrir(QStringLiteral("DeliveryNotesReferences"));
        e.Abrir(QStringLiteral("DeliveryNote"));
        e.Valor(QStringLiteral("DeliveryNoteNumber"), l.NumeroAlbaran);
        e.Cerrar();
        e.Cerrar();
        QString descripcion = l.Descripcion;
        if (ampliadas)
            descripcion = (descripcion + u' ' + l.DescripcionAmpliada).left(2500);
        e.Texto(QStringLiteral("ItemDescription"), descripcion.isEmpty() ? QStringLiteral(" ") : descripcion);
        const Decimal &cantidad = l.Cantidad, &precio = l.Precio, &importe = l.Importe;
        const int codigoMoneda = l.CodigoMoneda;
        const bool generada = l.Linea >= 9000;
        e.Importe(QStringLiteral("Quantity"), cantidad);
        e.Valor(QStringLiteral("UnitOfMeasure"), QStringLiteral("01"));
        e.Importe(QStringLiteral("UnitPriceWithoutTax"), precio, 6);
        if (!decimalesMoneda.contains(codigoMoneda))
            decimalesMoneda.insert(codigoMoneda, ModuloDatos->DecimalesMoneda(codigoMoneda));
        const int decimales = decimalesMoneda.value(codigoMoneda);
        const auto r = [&](const Decimal &x) { return RedondearDecimales(decimales, x); };
        if (generada)
            e.Valor(QStringLiteral("TotalCost"), QStringLiteral("0"));
        else
            e.Importe(QStringLiteral("TotalCost"),
                      MDAlmacen ? MDAlmacen->CalculaImporteLinea(cantidad, precio, 0, 0, 0, codigoMoneda)
                                : r(cantidad * precio),
                      6);
        e.Abrir(QStringLiteral("DiscountsAndRebates"));
        const Decimal *dto = l.Dto;
        if (dto[0].IsZero() && dto[1].IsZero() && dto[2].IsZero()) {
            e.Abrir(QStringLiteral("Discount"));
            e.Valor(QStringLiteral("DiscountReason"), QStringLiteral("Descuento"));
            e.Valor(QStringLiteral("DiscountRate"), QStringLiteral("0.0000"));
            e.Valor(QStringLiteral("DiscountAmount"), QStringLiteral("0.000000"));
            e.Cerrar();
        } else {
            // The first discount takes whatever the line's total discount leaves.
            const Decimal bruto = cantidad * precio;
            const Decimal d2 = r((bruto * dto[1]).Divided(100, 10)), d3 = r((bruto * dto[2]).Divided(100, 10));
            const Decimal importes[] = {r(bruto - importe) - d2 - d3, d2, d3};
            for (int i = 0; i < 3; ++i) {
                if (dto[i].IsZero())
                    continue;
                e.Abrir(QStringLiteral("Discount"));
                e.Valor(QStringLiteral("DiscountReason"), QStringLiteral("Descuento Artículo"));
                e.Importe(QStringLiteral("DiscountRate"), dto[i], 4);
                e.Importe(QStringLiteral("DiscountAmount"), importes[i], 6);
                e.Cerrar();
            }
        }
        e.Cerrar();
        if (generada)
            e.Valor(QStringLiteral("GrossAmount"), QStringLiteral("0"));
        else
            e.Importe(QStringLiteral("GrossAmount"), importe, 6);
        const Decimal &porcentaje = l.PorcentajeIVA;
        e.Abrir(QStringLiteral("TaxesOutputs"));
        e.Abrir(QStringLiteral("Tax"));
        impuesto(porcentaje.IsZero() ? QStringLiteral("07") : QStringLiteral("01"), porcentaje, importe,
                 (importe * porcentaje).Divided(100, 2));
        e.Cerrar();
        e.Cerrar();
        e.Valor(QStringLiteral("TransactionDate"), l.Fecha);
        e.Cerrar();
    }
    e.Cerrar();

    if (!cobros.isEmpty()) {
        e.Abrir(QStringLiteral("PaymentDetails"));
        static const QStringList cargoEnCuenta = {QStringLiteral("02"), QStringLiteral("03"), QStringLiteral("05"),
                                                  QStringLiteral("08"), QStringLiteral("09"), QStringLiteral("10")};
        for (const QVariantMap &cobro : cobros) {
            e.Abrir(QStringLiteral("Installment"));
            const QString vencimiento = Fecha(cobro.value(QStringLiteral("FechaVencimiento")));
            e.Valor(QStringLiteral("InstallmentDueDate"), vencimiento);
            e.Importe(QStringLiteral("InstallmentAmount"), Num(cobro, "Importe"));
            e.Valor(QStringLiteral("PaymentMeans"), medioPago);
            const QString iban = Txt(cobro, "CodigoIBAN");
            if (iban.isEmpty()) {
                MensajeAviso(QStringLiteral("No se ha indicado el Código IBAN para el vencimiento del ") +
                             tributario::FechaDeValor(cobro.value(QStringLiteral("FechaVencimiento")))
                                 .toString(QStringLiteral("dd/MM/yyyy")));
            } else {
                e.Abrir(cargoEnCuenta.contains(medioPago) ? QStringLiteral("AccountToBeDebited")
                                                          : QStringLiteral("AccountToBeCredited"));
                e.Texto(QStringLiteral("IBAN"), iban, 34);
                e.Cerrar();
            }
            e.Cerrar();
        }
        e.Cerrar();
    }
    if (origen == u"Inversion SP") {
        e.Abrir(QStringLiteral("LegalLiterals"));
        e.Valor(QStringLiteral("LegalReference"),
                QStringLiteral("Se invierte el sujeto pasivo según el artículo 19.12 de la Ley 20/1991"));
        e.Cerrar();
    }
    QString adicional;
    if (ModuloDatos->RegimenesTributarios().TieneTicketBAI == u"SI" && MDTicketBAI) {
        QString qr;
        MDTicketBAI->SetTicketBAIValues(NumeroFactura, adicional, qr);
    }
    if (adicional.isEmpty()) {
        MensajeConfirmacion(QStringLiteral("¿Desea incorporar el concepto de la factura?"), QStringLiteral("NO"),
                            respuesta);
        if (respuesta == u"SI")
            adicional = QStringLiteral("Factura ") + QString::number(NumeroFactura);
    }
    if (!adicional.isEmpty()) {
        e.Abrir(QStringLiteral("AdditionalData"));
        e.Texto(QStringLiteral("InvoiceAdditionalInformation"), adicional);
        e.Cerrar();
    }
    e.Cerrar();
    e.Cerrar();
    e.Cerrar();
    return e.Documento();
}

QString TMDOdette::GenerarFacturae(int NumeroFactura, const QString &OficinaContable, const QString &OrganoGestor,
                                   const QString &UnidadTramitadora, const QString &OrganoProponente, bool Esquemav32,
                                   bool Esquemav321, bool Esquemav322)
{
    if (MetodoExtImplementado(QStringLiteral("GenerarFacturae")))
        return TMDOdetteExt::GenerarFacturae(NumeroFactura, OficinaContable, OrganoGestor, UnidadTramitadora,
                                             OrganoProponente, Esquemav32, Esquemav321, Esquemav322);
    const QString documento = DocumentoFacturae(NumeroFactura, OficinaContable, OrganoGestor, UnidadTramitadora,
                                                OrganoProponente, Esquemav32, Esquemav321, Esquemav322);
    if (documento.isEmpty())
        return {};
    const QString version = Esquemav32    ? QStringLiteral("3.2")
                            : Esquemav321 ? QStringLiteral("3.2.1")
                                          : QStringLiteral("3.2.2");

    TFileDialog &dialogo = ModuloDatos->SaveDialog1;
    const QString filtro = dialogo.Filter;
    dialogo.FileName = ParametrosAplicacion.DirectorioTemporal +
                       QStringLiteral("FacE%1.xml").arg(NumeroFactura, 8, 10, QLatin1Char('0'));
    dialogo.Filter = QStringLiteral("*.XML|Todos los Archivos (*.*)|*.*");
    const bool elegido = dialogo.Execute();
    dialogo.Filter = filtro;
    const QString archivo = dialogo.FileName;
    if (elegido) {
        QSaveFile salida(archivo);
        const QByteArray texto = "\xEF\xBB\xBF" + documento.toUtf8() + "\r\n";
        if (!salida.open(QIODevice::WriteOnly) || salida.write(texto) != texto.size() || !salida.commit()) {
            MensajeAviso(QStringLiteral(
                "¡El directorio indicado no existe, o no tiene permisos para guardar en esta ubicación!"));
        } else {
            // 3.2.1 and 3.2.2 are checked against the published schema before they are signed.
            QString errores;
            if (version != u"3.2") {
                const QString carpeta = TMDTicketBAI::CarpetaXSD(QStringLiteral("facturae"));
                errores = TbcUtilidades::ValidarXMLConEsquema(
                    archivo,
                    QDir(carpeta).filePath(QStringLiteral("Facturaev") + QString(version).replace(u'.', u'_') +
                                           QStringLiteral(".xsd")),
                    carpeta);
            }
            const QString huella = ModuloDatos->GetHuellaDigitalCertificadoFirmaElectronica();
            const QString modo = ModuloDatos->CampoParamGenerales(QStringLiteral("ModoAplicHuellaDigital"));
            if (!errores.isEmpty()) {
                MensajeAviso(QStringLiteral("Error: ") + errores);
            } else if (huella.isEmpty() ||
                       !(modo.isEmpty() || (u',' + modo + u',').contains(QLatin1String(",Factura-E,")))) {
                MensajeAviso(QStringLiteral("¡Ud. está enviando un Factura-e sin firma!"));
            } else {
                QString msg;
                try {
                    if (!FirmadorFacturae(archivo, huella, msg))
                        MensajeAviso(QStringLiteral("Error: ") + msg);
                } catch (const std::exception &) {
                    MensajeAviso(QStringLiteral("¡ Usted no tiene registrada la libreria ZembroERPnet26 DeCA.DLL !"));
                }
            }
        }
    }
    MensajeAviso(QStringLiteral("¡Ud. está generando el formato Factura-e v") + version + QStringLiteral(".!"));
    return archivo;
}

} // namespace qvn
