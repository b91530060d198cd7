// The Facturae writer: what the document says of an invoice (totals,
// discounts, parties, centres, corrective data, additional information),
// one document with every optional part whole against the one kept in
// datos/, the refusals that write nothing, and the saved file valid against
// the published schema (xmllint, network off) and signed beside it so that
// xmlsec1 verifies it.
#include <tax/TicketBAIFixture.h>

#include <support/ImprimirQString.h>
#include <support/Programas.h>

#include <edi/MDOdette.h>
#include <genew/modulo/ModuloDatos.h>

#include <QRegularExpression>

using namespace qvn;
using namespace qvn::test;

namespace {

// The text of every element of that name, in order.
QStringList Elementos(const QString &Documento, const QString &Nombre)
{
    // Only elements with a plain opening tag and no child elements match, so an element with
    // attributes or nested content yields nothing. The text comes back still escaped, and an
    // element that is open and closed but empty gives an empty string. The name goes into the
    // pattern as it is, so it must hold no regular expression characters.
    QStringList valores;
    const QRegularExpression re(u'<' + Nombre + QStringLiteral(">([^<]*)</") + Nombre + u'>');
    for (auto it = re.globalMatch(Documento); it.hasNext();)
        valores << it.next().captured(1);
    return valores;
}

// Builds Facturae documents for invoices of the TicketBAI fixture. Each test writes its invoice
// with FacturaE, adjusts the rows by SQL, and reads the result of Documento with Elementos or
// hands it to Valido.
class FacturaeTest : public TicketBAIFixture
{
protected:
    void SetUp() override
    {
        TicketBAIFixture::SetUp();
        // The banks' table is left out here on purpose: the direct debit test first needs a
        // company without it and then creates it itself.
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("PAIS"), QStringLiteral("CENTRO")}));
        Empresa(QStringLiteral("UPDATE PARAGENE SET Direccion = 'Calle Mayor 1', CodigoPostal = '20001', Poblacion = "
                               "'Donostia', Provincia = 'Gipuzkoa'"));
        // The update above goes straight to the database, while the module keeps its own
        // ParamGenerales table; without the refresh the issuer's new address could be missed.
        TModuloDatos::RefrescarTabla(Modulo().ParamGenerales, QStringLiteral("Apertura/Cierre"));
        Empresa(
            QStringLiteral("INSERT INTO FPAGO (Codigo, Descripcion, CodigoPagoFacturae) VALUES (1, 'Transferencia', "
                           "'04 Transferencia')"));
        // Invoices and centres name their country in words, so this row is what leads from Francia
        // to FR and from there to the FRA of the document.
        Empresa(QStringLiteral("INSERT INTO PAIS (Codigo, Nombre, CodigoPaisISO) VALUES ('FR', 'Francia', 'FR')"));
        odette = std::make_unique<TMDOdette>();
    }
    void TearDown() override
    {
        // The dialog replacements are shared beyond the test object, and one of them captures a
        // local variable by reference, so they must be dropped before another test can call them.
        TModuloDatos::DialogosArchivo() = {};
        // The data module goes before the base fixture takes down what it was built on, the
        // reverse of the order in SetUp.
        odette.reset();
        TicketBAIFixture::TearDown();
    }
    // Invoice N as the fixture writes it, paid by transfer, addressed in Spain, with its note.
    void FacturaE(int N, const QString &Fecha = QStringLiteral("2025-03-07T00:00:00"))
    {
        // The ampersand in the street is deliberate: it has to appear escaped in the document.
        // Payment form 1 is the transfer inserted in SetUp.
        Factura(N, Fecha,
                {{QStringLiteral("CodigoFPago"), 1},
                 {QStringLiteral("Direccion"), QStringLiteral("Plaza & Sol 2")},
                 {QStringLiteral("CodigoPostal"), QStringLiteral("48001")},
                 {QStringLiteral("Poblacion"), QStringLiteral("Bilbao")},
                 {QStringLiteral("Provincia"), QStringLiteral("Bizkaia")}});
        // The note takes the number of the invoice, so a test that adds further lines to the
        // invoice uses that same number as NumeroAlbaran.
        Empresa(QStringLiteral("INSERT INTO ALBARAN (NumeroAlbaran, Fecha, CodigoMoneda, SuPedido) VALUES (?, ?, 1, "
                               "'PED-7')"),
                {N, Fecha});
    }
    // The four positions are the centre codes in the order the writer takes them; a shorter list
    // would be read past its end. The tests put a centre of role 01 in the first, 02 in the second
    // and 04 in the fourth.
    QString Documento(int N, const QStringList &Centros = {{}, {}, {}, {}})
    {
        return odette->DocumentoFacturae(N, Centros[0], Centros[1], Centros[2], Centros[3], false, false, true);
    }
    // Checks the document against the published 3.2.2 schema with xmllint.
    void Valido(const QString &Documento)
    {
        // The same file is rewritten at every call, so a test may validate several documents in
        // turn.
        const QString archivo = temporal.File(QStringLiteral("valido.xml"));
        QFile f(archivo);
        // A failure here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(Documento.toUtf8());
        // Closing flushes the text to disk before the other process reads it.
        f.close();
        const auto [codigo, salida] =
            CodigoYSalida(QStringLiteral("xmllint"),
                          {QStringLiteral("--nonet"), QStringLiteral("--noout"), QStringLiteral("--schema"),
                           EsquemasOficiales() + QStringLiteral("/facturae/Facturaev3_2_2.xsd"), archivo});
        EXPECT_EQ(codigo, 0) << salida.toStdString();
    }
    std::unique_ptr<TMDOdette> odette;
};

} // namespace

// The invoice's figures and its batch's as the format defines them, with and
// without an advance, an income-tax withholding and a surcharge: each document
// valid against the published schema, its figures adding up (the total is the
// gross less discounts plus charges and taxes less the taxes withheld, what is
// owed the total less advances, what is executed that less the amounts held
// back) and the batch's sums its one invoice's figures.
TEST_F(FacturaeTest, TotalesAnticiposYRetenciones)
{
    FacturaE(1234);
    // All cases start from 1250 gross less 20 % discount, a base of 1000 and 210 of VAT, so 1210.
    // An advance of 100 lowers only what is owed, to 1110; a withholding of 15 % takes 150 off the
    // total itself, to 1060; a surcharge of 5.2 % adds 52, to 1262.
    const struct
    {
        const char *Caso;
        int Anticipo, Retencion, Recargo;
        const char *Total, *APagar, *Retenido;
    } casos[] = {
        {"plain", 0, 0, 0, "1210.00", "1210.00", "0.00"},
        {"advance", 100, 0, 0, "1210.00", "1110.00", "0.00"},
        {"withholding", 0, 150, 0, "1060.00", "1060.00", "150.00"},
        {"advance and withholding", 100, 150, 0, "1060.00", "960.00", "150.00"},
        {"surcharge", 0, 0, 52, "1262.00", "1262.00", "0.00"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Caso);
        // Every optional figure is set in each round, zeros included, so nothing carries over from
        // the case before. TotalFactura is stored without the withholding, 1210 where the document
        // must say 1060, so the writer has to subtract it.
        Empresa(QStringLiteral("UPDATE FACTURA SET CIF = 'B12345678', ImporteBruto = 1250, DtoComercial = 20, "
                               "ImporteDtoComercial = 250, BaseImponible1 = 1000, PorcentajeIVA1 = 21, ImporteIVA1 = "
                               "210, PorcentajeRgo1 = ?, ImporteRgo1 = ?, ImporteAnticipo = ?, "
                               "PorcentajeRetencionIRPF = ?, ImporteRetencionIRPF = ?, TotalFactura = ? WHERE "
                               "NumeroFactura = 1234"),
                {c.Recargo ? 5.2 : 0.0, c.Recargo, c.Anticipo, c.Retencion ? 15 : 0, c.Retencion, 1210 + c.Recargo});
        const QString d = Documento(1234);
        Valido(d);
        // Reads a figure that may appear at most once and takes an absent element as zero, so the
        // sums below also hold for cases without an advance or a withholding. Comparing decimals
        // leaves the number of decimal places out of it.
        const auto cifra = [&](const char *Elemento) {
            const QStringList valores = Elementos(d, QString::fromLatin1(Elemento));
            EXPECT_LE(valores.size(), 1) << Elemento;
            return valores.isEmpty() ? Decimal() : Decimal::FromString(valores.first());
        };
        EXPECT_EQ(Elementos(d, QStringLiteral("InvoiceTotal")), QStringList{QString::fromLatin1(c.Total)});
        EXPECT_EQ(Elementos(d, QStringLiteral("TotalOutstandingAmount")), QStringList{QString::fromLatin1(c.APagar)});
        EXPECT_EQ(Elementos(d, QStringLiteral("TotalExecutableAmount")), QStringList{QString::fromLatin1(c.APagar)});
        // The element is expected in every case, with 0.00 when nothing is withheld.
        EXPECT_EQ(Elementos(d, QStringLiteral("TotalTaxesWithheld")), QStringList{QString::fromLatin1(c.Retenido)});
        // With advance and withholding: 1250 - 250 + 0 + 210 - 150 = 1060. The advance plays no
        // part until the outstanding amount, 1060 - 100 = 960.
        EXPECT_EQ(cifra("InvoiceTotal"), cifra("TotalGrossAmount") - cifra("TotalGeneralDiscounts") +
                                             cifra("TotalGeneralSurcharges") + cifra("TotalTaxOutputs") -
                                             cifra("TotalTaxesWithheld"));
        EXPECT_EQ(cifra("TotalGrossAmountBeforeTaxes"),
                  cifra("TotalGrossAmount") - cifra("TotalGeneralDiscounts") + cifra("TotalGeneralSurcharges"));
        EXPECT_EQ(cifra("TotalOutstandingAmount"), cifra("InvoiceTotal") - cifra("TotalPaymentsOnAccount"));
        // WithholdingAmount is not the income tax, which is already out of the total; if the 150
        // were entered here too it would be deducted twice and the executable amount would no
        // longer match the expected one.
        EXPECT_EQ(cifra("TotalExecutableAmount"), cifra("TotalOutstandingAmount") - cifra("WithholdingAmount"));
        EXPECT_EQ(cifra("TotalPaymentsOnAccount"), Decimal(c.Anticipo));
        EXPECT_EQ(cifra("PaymentOnAccountAmount"), Decimal(c.Anticipo));
        // The batch: total, owed and executed of its invoice.
        EXPECT_EQ(
            Elementos(d, QStringLiteral("TotalAmount")).mid(0, 3),
            (QStringList{QString::fromLatin1(c.Total), QString::fromLatin1(c.APagar), QString::fromLatin1(c.APagar)}));
        // The withholding is a tax withheld: income tax on the bases.
        const QString junto = QString(d).replace(QRegularExpression(QStringLiteral(">\\s+<")), QStringLiteral("><"));
        // The text runs from the opening of TaxesWithheld to the start of InvoiceTotals, so it
        // also proves that there is a single withheld tax and where it stands. In the cases
        // without withholding it must be missing.
        EXPECT_EQ(junto.contains(QStringLiteral("<TaxesWithheld><Tax><TaxTypeCode>04</TaxTypeCode><TaxRate>15.00"
                                                "</TaxRate><TaxableBase><TotalAmount>1000.00</TotalAmount>"
                                                "</TaxableBase><TaxAmount><TotalAmount>150.00</TotalAmount>"
                                                "</TaxAmount></Tax></TaxesWithheld><InvoiceTotals>")),
                  c.Retencion != 0);
    }
    const QString d = Documento(1234);
    // The batch identifier is the tax id B12345678 followed directly by the invoice number 1234.
    EXPECT_EQ(Elementos(d, QStringLiteral("BatchIdentifier")), QStringList{QStringLiteral("B123456781234")});
    EXPECT_FALSE(d.contains(u'\n'));
    EXPECT_TRUE(d.contains(QStringLiteral("<Address>Plaza &amp; Sol 2</Address>")));
}

// A refused payment code must give both an empty document and the warning, and an accepted one
// neither.
TEST_F(FacturaeTest, FormasDePagoAdmitidas)
{
    FacturaE(1001);
    const struct
    {
        const char *Codigo;
        // The code is two digits, optionally followed by a description: 1 is refused for want of
        // its leading zero, and 00 and 20 fall just outside the accepted 01 and 19.
        bool Valido;
    } casos[] = {{"20", false}, {"1", false}, {"00", false}, {"01", true}, {"19", true}, {"04 Transferencia", true}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Codigo);
        // Without a WHERE this changes every payment form, which here is the single one the
        // invoice uses.
        Empresa(QStringLiteral("UPDATE FPAGO SET CodigoPagoFacturae = ?"), {QString::fromUtf8(c.Codigo)});
        mensajes.Mostrados.clear();
        EXPECT_EQ(Documento(1001).isEmpty(), !c.Valido);
        EXPECT_EQ(mensajes.Textos(QStringLiteral("A"))
                      .contains(QStringLiteral(
                          "El código de Forma de Pago de Factura-e no es un valor válido. Revisa la tabla "
                          "de Formas de Pago.")),
                  !c.Valido)
            << mensajes.Lineas().join(u'\n').toStdString();
    }
    // An invoice that does not exist ends in the check of the customer's tax id, so that is the
    // message shown and the document is empty.
    EXPECT_EQ(Documento(9999), QString());
    EXPECT_TRUE(mensajes.Textos().contains(QStringLiteral("El cliente no tiene el CIF definido")));
}

// Discounts of the whole invoice come before those of its lines under the same element names,
// hence last() and mid(1) to reach the line's own.
TEST_F(FacturaeTest, DescuentosDeLinea)
{
    FacturaE(1001);
    const QString sin = Documento(1001);
    // A line without discounts still carries one discount entry, with zero rate and amount.
    EXPECT_EQ(Elementos(sin, QStringLiteral("DiscountReason")).last(), QStringLiteral("Descuento"));
    EXPECT_EQ(Elementos(sin, QStringLiteral("DiscountRate")).last(), QStringLiteral("0.0000"));
    EXPECT_EQ(Elementos(sin, QStringLiteral("DiscountAmount")).last(), QStringLiteral("0.000000"));
    Empresa(QStringLiteral("UPDATE LALBARAN SET Cantidad = 1, Precio = 100, Importe = 85.5, Dto1 = 10, Dto2 = 5 WHERE "
                           "NumeroFactura = 1001"));
    const QString con = Documento(1001);
    Valido(con);
    // On 100 with discounts of 10 and 5, the second is worked out on the full price, 5, and the
    // first on the remaining 95, 9.50. Together they take off 14.50 and leave the line's 85.50;
    // computing both on 100 would give 15 and not add up.
    EXPECT_EQ(Elementos(con, QStringLiteral("DiscountRate")).mid(1),
              (QStringList{QStringLiteral("10.0000"), QStringLiteral("5.0000")}));
    EXPECT_EQ(Elementos(con, QStringLiteral("DiscountAmount")).mid(1),
              (QStringList{QStringLiteral("9.500000"), QStringLiteral("5.000000")}));
}

TEST_F(FacturaeTest, PartesCentrosYPaises)
{
    // Of these tax ids the two that begin with a letter count as legal persons, J, the one
    // beginning with X included; the one that begins with a digit is a natural person, F.
    const QList<std::pair<QString, QString>> personas = {{QStringLiteral("B12345678"), QStringLiteral("J")},
                                                         {QStringLiteral("X1234567L"), QStringLiteral("J")},
                                                         {QStringLiteral("12345678Z"), QStringLiteral("F")}};
    for (const auto &[cif, tipo] : personas)
        EXPECT_EQ(TMDOdette::TipoPersonaFacturae(cif), tipo) << cif.toStdString();
    // An empty country means Spain, two-letter codes are accepted in lower case, and a code that
    // already has three letters passes unchanged.
    const QList<std::pair<QString, QString>> paises = {{QString(), QStringLiteral("ESP")},
                                                       {QStringLiteral("ES"), QStringLiteral("ESP")},
                                                       {QStringLiteral("fr"), QStringLiteral("FRA")},
                                                       {QStringLiteral("PRT"), QStringLiteral("PRT")}};
    for (const auto &[iso, alfa3] : paises)
        EXPECT_EQ(TMDOdette::CodigoPaisFacturae(iso), alfa3) << iso.toStdString();

    FacturaE(1001);
    // The 90 characters of the street exceed the 80 the document takes, so the end of this test
    // expects it cut to 80.
    Empresa(
        QStringLiteral("UPDATE FACTURA SET CIF = '12345678Z', Pais = 'Francia', CodigoPostal = '75001', "
                       "Poblacion = 'Paris', Provincia = 'Ile-de-France', Direccion = ? WHERE NumeroFactura = 1001"),
        {QString(90, u'D')});
    // The stored role carries a description, and only its leading 04 may reach RoleTypeCode. The
    // centre has no country, which makes it Spanish.
    Empresa(QStringLiteral("INSERT INTO CENTRO (CodigoCliente, CodigoCentro, Nombre, TipoRol, Direccion, CodigoPostal, "
                           "Poblacion, Provincia) VALUES (1, 'L01', 'Proponente', '04-Organo proponente', 'Calle 3', "
                           "'28001', 'Madrid', 'Madrid')"));
    const QString d = Documento(1001, {QString(), QString(), QString(), QStringLiteral("L01")});
    Valido(d);
    EXPECT_EQ(Elementos(d, QStringLiteral("RoleTypeCode")), QStringList{QStringLiteral("04")});
    EXPECT_EQ(Elementos(d, QStringLiteral("CentreCode")), QStringList{QStringLiteral("L01")});
    EXPECT_EQ(Elementos(d, QStringLiteral("PersonTypeCode")), (QStringList{QStringLiteral("J"), QStringLiteral("F")}));
    EXPECT_TRUE(d.contains(QStringLiteral("<OverseasAddress>")));
    EXPECT_EQ(Elementos(d, QStringLiteral("PostCodeAndTown")), QStringList{QStringLiteral("75001 Paris")});
    // The order is issuer, centre, customer: the centre is written inside the buyer ahead of the
    // buyer's own address, which is why the customer's street is the last Address.
    EXPECT_EQ(Elementos(d, QStringLiteral("CountryCode")),
              (QStringList{QStringLiteral("ESP"), QStringLiteral("ESP"), QStringLiteral("FRA")}));
    // The customer's full name goes in one Name element, and the centre's stored name, Proponente,
    // does not appear as a second one.
    EXPECT_EQ(Elementos(d, QStringLiteral("Name")), QStringList{QStringLiteral("Cliente Uno")});
    EXPECT_EQ(Elementos(d, QStringLiteral("Address")).last(), QString(80, u'D'));
}

TEST_F(FacturaeTest, RectificativaYPeriodoTrimestral)
{
    FacturaE(1200, QStringLiteral("2025-02-10T00:00:00"));
    FacturaE(1201, QStringLiteral("2025-05-15T00:00:00"));
    Empresa(QStringLiteral("UPDATE FACTURA SET NumeroFacturaRectificada = '1200,1201', TipoFacturaRectificativa = "
                           "'Diferencias' WHERE NumeroFactura = 1201"));
    const QString d = Documento(1201);
    Valido(d);
    EXPECT_EQ(Elementos(d, QStringLiteral("InvoiceClass")), QStringList{QStringLiteral("OR")});
    // The tax period is the whole quarter around 15 May, 1 April to 30 June, and not the first
    // quarter, in which the corrected invoice 1200 was issued.
    EXPECT_EQ(Elementos(d, QStringLiteral("StartDate")), QStringList{QStringLiteral("2025-04-01")});
    EXPECT_EQ(Elementos(d, QStringLiteral("EndDate")), QStringList{QStringLiteral("2025-06-30")});
    // This is the date of the corrected invoice 1200, not that of the corrective one, although the
    // field lists both numbers.
    EXPECT_EQ(Elementos(d, QStringLiteral("InvoiceIssueDate")), QStringList{QStringLiteral("2025-02-10")});
    EXPECT_EQ(Elementos(d, QStringLiteral("CorrectionMethod")), QStringList{QStringLiteral("02")});

    // A corrected invoice that cannot be found stops the document, and the message names the
    // number that is missing.
    Empresa(QStringLiteral("UPDATE FACTURA SET NumeroFacturaRectificada = '1199' WHERE NumeroFactura = 1201"));
    mensajes.Mostrados.clear();
    EXPECT_EQ(Documento(1201), QString());
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              QStringList{QStringLiteral("¡La factura rectificada 1199 no existe en el histórico de facturas!")});
}

// With every base at zero there is no tax to list, yet the document still has to declare one to be
// valid: type 07 at rate 0.00. The invoice's taxes precede those of its lines, hence first().
TEST_F(FacturaeTest, SinBasesUnImpuestoExentoACero)
{
    FacturaE(1001);
    Empresa(QStringLiteral("UPDATE FACTURA SET BaseImponible1 = 0, ImporteIVA1 = 0 WHERE NumeroFactura = 1001"));
    const QString d = Documento(1001);
    Valido(d);
    EXPECT_EQ(Elementos(d, QStringLiteral("TaxTypeCode")).first(), QStringLiteral("07"));
    EXPECT_EQ(Elementos(d, QStringLiteral("TaxRate")).first(), QStringLiteral("0.00"));
    EXPECT_EQ(Elementos(d, QStringLiteral("TotalTaxOutputs")), QStringList{QStringLiteral("0.00")});
}

TEST_F(FacturaeTest, ArchivoGuardadoValidadoYFirmado)
{
    FacturaE(1234);
    QString propuesto;
    // Stands in for the save dialog: it accepts the proposed path and keeps it, so the test can
    // compare it with the path returned.
    TModuloDatos::DialogosArchivo().Guardar = [&](const QString &, const QString &, const QString &Propuesto) {
        propuesto = Propuesto;
        return Propuesto;
    };
    const QString archivo = odette->GenerarFacturae(1234, {}, {}, {}, {}, false, false, true);
    // The number is padded to eight digits, 1234 becoming 00001234, and the signed copy adds
    // _signed before the extension.
    EXPECT_EQ(archivo, temporal.Path() + QStringLiteral("/FacE00001234.xml"));
    EXPECT_EQ(propuesto, archivo);
    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray texto = f.readAll();
    // The file starts with the UTF-8 byte order mark and ends in CR LF, neither of which is part
    // of the comparison made on the document text elsewhere.
    EXPECT_TRUE(texto.startsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"));
    EXPECT_TRUE(texto.endsWith("</namespace:Facturae>\r\n"));
    const QString firmado = temporal.Path() + QStringLiteral("/FacE00001234_signed.xml");
    // Fatal, because both programs below need the signed file; the messages shown tell why it is
    // missing.
    ASSERT_TRUE(QFile::exists(firmado)) << mensajes.Lineas().join(u'\n').toStdString();
    // xmlsec1 does not know by itself that Id on SignedProperties is an identifier; without that
    // option it could not resolve the signature's reference to them. Trust comes only from the
    // shared test CA.
    const auto [verificado, salida] =
        CodigoYSalida(QStringLiteral("xmlsec1"),
                      {QStringLiteral("--verify"), QStringLiteral("--trusted-pem"), CertificadosCompartidos().CA,
                       QStringLiteral("--id-attr:Id"), QStringLiteral("SignedProperties"), firmado});
    EXPECT_EQ(verificado, 0) << salida.toStdString();
    // The signed file is checked as a whole, against the schema under data/XSD, so the added
    // signature must leave the document valid.
    const auto [valido, salidaXmllint] = CodigoYSalida(
        QStringLiteral("xmllint"), {QStringLiteral("--nonet"), QStringLiteral("--noout"), QStringLiteral("--schema"),
                                    SourceDir() + QStringLiteral("/data/XSD/facturae/Facturaev3_2_2.xsd"), firmado});
    EXPECT_EQ(valido, 0) << salidaXmllint.toStdString();
    // The list has to match exactly, so any further warning during validation or signing fails the
    // test.
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              QStringList{QStringLiteral("¡Ud. está generando el formato Factura-e v3.2.2.!")});
}

TEST_F(FacturaeTest, SinFirmaOSinEsquemaElArchivoQuedaSinFirmar)
{
    FacturaE(1001);
    TModuloDatos::DialogosArchivo().Guardar = [](const QString &, const QString &, const QString &Propuesto) {
        return Propuesto;
    };
    const QString firmado = temporal.Path() + QStringLiteral("/FacE00001001_signed.xml");
    // An empty certificate setting in the user's own section is what makes the writer skip the
    // signature and warn about it.
    GrabarValorArchivoINI(QString(), SeccionConfiguracion + u' ' + LoginUserName(),
                          QStringLiteral("CertificadoFirmaElectronica"), QString());
    odette->GenerarFacturae(1001, {}, {}, {}, {}, false, false, true);
    EXPECT_FALSE(QFile::exists(firmado));
    EXPECT_TRUE(mensajes.Textos().contains(QStringLiteral("¡Ud. está enviando un Factura-e sin firma!")));

    // A document the schema refuses (a post code of letters) is left unsigned with the validator's words.
    GrabarValorArchivoINI(QString(), SeccionConfiguracion + u' ' + LoginUserName(),
                          QStringLiteral("CertificadoFirmaElectronica"), Huella(CertificadosCompartidos().PEMCliente));
    // A certificate is configured again just above, so this time the missing signature can only
    // come from the schema refusing the post code.
    Empresa(QStringLiteral("UPDATE FACTURA SET CodigoPostal = 'ABCDE' WHERE NumeroFactura = 1001"));
    mensajes.Mostrados.clear();
    odette->GenerarFacturae(1001, {}, {}, {}, {}, false, false, true);
    EXPECT_FALSE(QFile::exists(firmado));
    ASSERT_EQ(mensajes.Textos(QStringLiteral("A")).size(), 2) << mensajes.Lineas().join(u'\n').toStdString();
    EXPECT_TRUE(mensajes.Textos(QStringLiteral("A")).first().startsWith(QStringLiteral("Error: ")));

    // Cancelled: nothing written, the proposed path returned.
    QFile::remove(temporal.Path() + QStringLiteral("/FacE00001001.xml"));
    // An empty path is how the dialog says cancelled. The proposed path is returned all the same,
    // so a caller cannot take the return value as proof that the file exists.
    TModuloDatos::DialogosArchivo().Guardar = [](const QString &, const QString &, const QString &) {
        return QString();
    };
    EXPECT_EQ(odette->GenerarFacturae(1001, {}, {}, {}, {}, false, false, true),
              temporal.Path() + QStringLiteral("/FacE00001001.xml"));
    EXPECT_FALSE(QFile::exists(temporal.Path() + QStringLiteral("/FacE00001001.xml")));
}

TEST_F(FacturaeTest, DomiciliadaEnLaFacturaElIBANDelBancoDelRecibo)
{
    // The receipt is tied to the invoice by its year and by NumeroEfecto, which holds the invoice
    // number, and its bank code 3 matches the bank inserted later.
    FacturaE(1001);
    Empresa(QStringLiteral("INSERT INTO COBRO (Ejercicio, NumeroEfecto, NumeroOrden, FechaVencimiento, Importe, "
                           "CodigoBanco, CodigoIBAN) VALUES (2025, 1001, 1, '2025-04-07T00:00:00', 108.9, 3, "
                           "'ES0000000000000000000001')"));
    // Domiciled at the receipt: its own IBAN.
    EXPECT_EQ(Elementos(Documento(1001), QStringLiteral("IBAN")),
              QStringList{QStringLiteral("ES0000000000000000000001")});

    // Domiciled at the invoice, the company without a banks' table: no IBAN, the warning, no SQL error.
    Empresa(QStringLiteral("UPDATE FPAGO SET DomiciliacionFactura = 'I'"));
    mensajes.Mostrados.clear();
    const QString sinBancos = Documento(1001);
    EXPECT_TRUE(Elementos(sinBancos, QStringLiteral("IBAN")).isEmpty());
    EXPECT_TRUE(mensajes.Textos(QStringLiteral("A"))
                    .contains(QStringLiteral("No se ha indicado el Código IBAN para el vencimiento del 07/04/2025")))
        << mensajes.Lineas().join(u'\n').toStdString();

    // With the banks' table: the account of the receipt's bank.
    Empresa(QStringLiteral("CREATE TABLE BANCO (Codigo SMALLINT PRIMARY KEY, Nombre VARCHAR(40), CodigoIBAN "
                           "VARCHAR(40))"));
    Empresa(QStringLiteral("INSERT INTO BANCO (Codigo, Nombre, CodigoIBAN) VALUES (3, 'Banco Tres', "
                           "'ES7620770024003102575766')"));
    const QString domiciliada = Documento(1001);
    Valido(domiciliada);
    // The bank's account replaces the receipt's own IBAN, which is still filled in; the two differ
    // so that the source can be told apart.
    EXPECT_EQ(Elementos(domiciliada, QStringLiteral("IBAN")), QStringList{QStringLiteral("ES7620770024003102575766")});
    EXPECT_TRUE(domiciliada.contains(QStringLiteral("<AccountToBeCredited>")));
}

TEST_F(FacturaeTest, DocumentoCompletoComoSeHaEmitido)
{
    // Every optional part: the company's e-mail, two centres (one abroad), a
    // corrective invoice, surcharge, early-payment discount and charges,
    // payment on account, the customer's references, a note line with two
    // discounts, one with its extended description, a line the invoicing
    // added, a receipt to debit and one without its account, reverse charge
    // and the concept as additional information.
    Empresa(QStringLiteral("UPDATE PARAGENE SET DirecCorreoElectronico = 'facturas@empresa.example'"));
    TModuloDatos::RefrescarTabla(Modulo().ParamGenerales, QStringLiteral("Apertura/Cierre"));
    Empresa(QStringLiteral("UPDATE FPAGO SET CodigoPagoFacturae = '02 Recibo domiciliado'"));
    Empresa(QStringLiteral("UPDATE CLIENTE SET Origen = 'Inversion SP', Instrucciones = ?"),
            {QStringLiteral("FacturaEIssuerContractReference=CT-1\r\nFacturaEIssuerTransactionReference=S/Pedido\r\n"
                            "FacturaEReceiverContractReference=N/Pedido\r\nFacturaEReceiverTransactionReference=RT-9"
                            "\r\nFacturaEFileReference=EXP-2025")});
    Empresa(QStringLiteral("INSERT INTO CENTRO (CodigoCliente, CodigoCentro, Nombre, TipoRol, Direccion, CodigoPostal, "
                           "Poblacion, Provincia, Pais) VALUES (1, 'GE1', 'Gestor', '02', 'Rue Neuve 4', '75002', "
                           "'Paris', 'Paris', 'Francia'), (1, 'OC1', 'Oficina', '01', 'Calle 3', '28001', 'Madrid', "
                           "'Madrid', '')"));
    // The invoice being corrected must exist, or the writer would refuse the whole document.
    FacturaE(1200, QStringLiteral("2025-01-20T00:00:00"));
    FacturaE(1234);
    // The figures rest on a base of 90, with 18.90 of VAT: 90 - 1.80 + 5 + 12 + 18.90 + 4.68 =
    // 128.78. The advance and the withholding are left out of that stored total.
    Empresa(QStringLiteral(
        "UPDATE FACTURA SET NumeroFacturaRectificada = '1200', TipoFacturaRectificativa = 'Sustitucion', "
        "PorcentajeRgo1 = 5.2, ImporteRgo1 = 4.68, DtoPPago = 2, ImporteDtoPPago = 1.8, RgoFinanciacion = 2.5, "
        "ImporteRgoFinanciacion = 5, ImportePortes = 12, ImporteAnticipo = 50, PorcentajeRetencionIRPF = 15, "
        "ImporteRetencionIRPF = 13.5, "
        "TotalFactura = 128.78 WHERE NumeroFactura = 1234"));
    // This must run before the other lines are inserted, since it changes every line of the
    // invoice. Its 85.50, two at 50 less 5 % and 10 %, plus the 4.50 of the next line make the
    // base of 90.
    Empresa(QStringLiteral("UPDATE LALBARAN SET Cantidad = 2, Precio = 50, Importe = 85.5, Dto1 = 10, Dto2 = 5, "
                           "NumeroRegistro = '77' WHERE NumeroFactura = 1234"));
    Empresa(QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Descripcion, "
                           "DescripcionAmpliada, Cantidad, Precio, Importe, PorcentajeIVA, PorcentajeRgo, "
                           "NumeroFactura) VALUES (1234, 2, 'A-001', 'Articulo Dos', 'en caja de 12', 1, 4.5, 4.5, "
                           "21, 0, 1234), (1234, 9000, '', 'Portes', '', 1, 12, 12, 21, 0, 1234)"));
    // The two receipts split 128.78 into equal halves of 64.39; the second has no account and so
    // causes the one warning expected at the end.
    Empresa(QStringLiteral("INSERT INTO COBRO (Ejercicio, NumeroEfecto, NumeroOrden, FechaVencimiento, Importe, "
                           "CodigoIBAN) VALUES (2025, 1234, 1, '2025-04-07T00:00:00', 64.39, "
                           "'ES7620770024003102575766'), (2025, 1234, 2, '2025-05-07T00:00:00', 64.39, '')"));
    // The answers are queued before the call, for the questions the writer asks while it builds
    // the document.
    mensajes.Respuestas = {QStringLiteral("SI"), QStringLiteral("SI")};
    const QString d = Documento(1234, {QStringLiteral("OC1"), QStringLiteral("GE1"), QString(), QString()});
    Valido(d);
    // The document has no line feeds, so the expression marks the empty place between one tag's
    // end and the next tag, where it can be broken up for the comparison.
    ComoElGuardado(d, QStringLiteral("tests/edi/datos/facturae-completa.xml"),
                   QRegularExpression(QStringLiteral("(?<=>)(?= *<)")));
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              QStringList{QStringLiteral("No se ha indicado el Código IBAN para el vencimiento del 07/05/2025")});
}
