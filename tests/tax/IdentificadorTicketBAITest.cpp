// The TicketBAI identifier and QR address: the check code against the
// administrations' published vectors first, the URL encoding, the formats of
// amounts, quantities and texts, and the identifier and address of signed
// invoices as tables of cases.
#include "TicketBAIFixture.h"

#include <support/ImportePrueba.h>
#include <support/ImprimirQString.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Checks the pieces of the TicketBAI identifier and QR address first, then the two as built from
// stored invoices. The first two tests call static functions with plain texts and decimals and
// need no database. The last one stores invoices in a test company and asks SetTicketBAIValues for
// both texts, where the check code and the URL encoding come together. The address carries the
// identifier with its own code, and ends in a second code worked out over the address itself.
TEST(IdentificadorTicketBAI, ElCodigoDeControlDeLosVectoresPublicados)
{
    // The code has three digits, padded with zeros. The identifier is summed with its last hyphen,
    // giving 237; the address then contains that 237 and is summed up to just before "&cr=",
    // giving 007.
    const std::pair<const char *, const char *> casos[] = {
        {"TBAI-00000006Y-251019-btFpwP8dcLGAF-", "237"},
        {"https://batuz.eus/QRTBAI/?id=TBAI-00000006Y-251019-btFpwP8dcLGAF-237&s=T&nf=27174&i=4.70", "007"},
        {"123456789", "244"},
        {"abc", "095"},
    };
    for (const auto &[texto, codigo] : casos)
        EXPECT_EQ(TMDTicketBAI::CRC8TicketBAI(QString::fromLatin1(texto)), QString::fromLatin1(codigo)) << texto;
    // The signs +, / and = can occur in a Base64 signature and would be misread in a query if left
    // bare. The space is kept as it is.
    EXPECT_EQ(TMDTicketBAI::CodificarURL(QStringLiteral("AB+/=DEFGHIJK !#$%&'()*,:;?[]")),
              QStringLiteral("AB%2B%2F%3DDEFGHIJK %21%23%24%25%26%27%28%29%2A%2C%3A%3B%3F%5B%5D"));
}

TEST(IdentificadorTicketBAI, LosFormatosDeImportesCantidadesYTextos)
{
    // The half is rounded up; rounding to the even digit would give 0.00.
    EXPECT_EQ(TMDCFactura::FormatearImporte(D("0.005")), u"0.01");
    EXPECT_EQ(TMDCFactura::FormatearImporte(D("-2.5")), u"-2.50");
    EXPECT_EQ(TMDCFactura::FormatearImporte(D("1234.5")), u"1234.50");
    EXPECT_EQ(TMDCFactura::FormatearPorcentaje(D("21")), u"21.00");
    // Quotes stay as they are, so the result suits the text of an XML element but not every
    // attribute value.
    EXPECT_EQ(TMDCFactura::FormatearTexto(QStringLiteral("a&b<c>\"d'")), u"a&amp;b&lt;c&gt;\"d'");
    struct Caso
    {
        const char *Version, *Cantidad, *Precio, *CantidadEscrita, *PrecioEscrito;
    };
    // Version 1.1 writes the quantity with eight decimals and leaves the price alone. Version 1.2
    // writes two, so it moves the decimal point of both: 0.123456789 moves six places to
    // 123456.79, and the price 1 becomes 0.00000100.
    const Caso casos[] = {
        {"1.2", "3", "10", "3.00", "10.00000000"},
        // The product is kept: 0.125 units at 10.0 become 1.25 units at 1.00000.
        {"1.2", "0.125", "10.0", "1.25", "1.00000"},
        {"1.1", "0.125", "10.0", "0.12500000", "10.00000000"},
        {"1.2", "0.123456789", "1", "123456.79", "0.00000100"},
    };
    for (const Caso &c : casos) {
        EXPECT_EQ(TMDTicketBAI::FormatearCantidadTBAI(QString::fromLatin1(c.Version), D(c.Cantidad)),
                  QString::fromLatin1(c.CantidadEscrita))
            << c.Version << " " << c.Cantidad;
        // The price needs the quantity too, because the quantity decides how many places both are
        // moved.
        EXPECT_EQ(
            TMDTicketBAI::FormatearImporteUnitarioTBAI(QString::fromLatin1(c.Version), D(c.Precio), D(c.Cantidad)),
            QString::fromLatin1(c.PrecioEscrito))
            << c.Version << " " << c.Cantidad;
    }
    // A series with no function set counts as chained.
    EXPECT_TRUE(TMDTicketBAI::EsSerieFacturaEncadenada(QString()));
    EXPECT_TRUE(TMDTicketBAI::EsSerieFacturaEncadenada(QStringLiteral("Facturas Normales")));
    for (const char *f : {"Facturas de Terceros", "Facturas Proforma", "Facturas sin Encadenamiento"})
        EXPECT_FALSE(TMDTicketBAI::EsSerieFacturaEncadenada(QString::fromLatin1(f))) << f;
}

// Google Test does not allow TEST and TEST_F in one suite, so the cases with a database need a
// suite name of their own.
class IdentificadorTicketBAITest : public TicketBAIFixture
{
};

TEST_F(IdentificadorTicketBAITest, ElIdentificadorYLaDireccionDeFacturasFirmadas)
{
    // Invoice 701 splits into series 7 and number 01, seen in the address as s=7 and nf=01.
    Empresa(QStringLiteral("INSERT INTO SERIE (Codigo, Descripcion, NumeroDigitos, Funcion) VALUES (7, 'S', 3, "
                           "'Facturas Normales')"));
    const QString fecha = QStringLiteral("2025-03-07T00:00:00");
    // The identifier takes the first 13 characters of the signature, here AB+/=DEFGHIJK; the
    // address encodes them.
    Factura(701, fecha, {{QStringLiteral("FirmaFactura"), QStringLiteral("AB+/=DEFGHIJKLMN")}});
    Factura(702, fecha, {{QStringLiteral("FirmaFactura"), QStringLiteral("ABCDEFGHIJKLMNOPQ")}});
    // For a third party's invoice the address shows the auxiliary number T-55 and an empty series.
    Factura(703, fecha,
            {{QStringLiteral("FirmaFactura"), QStringLiteral("ABCDEFGHIJKLMNOPQ")},
             {QStringLiteral("EsFacturaTerceros"), QStringLiteral("SI")},
             {QStringLiteral("NumeroFacturaAuxiliar"), QStringLiteral("T-55")}});
    // An invoice without a signature gets neither identifier nor address.
    Factura(704);
    // The amount in the address is read from this stored XML; 702 and 703 have none, so their "i="
    // stays empty.
    Empresa(QStringLiteral("INSERT INTO BLOBTAB (NombreTabla, ClaveTabla, IdObjeto, TipoObjeto, Objeto) VALUES "
                           "('FACTURA', '701', 'TBAI', 'XML', ?)"),
            {QByteArray("<T:TicketBai><ImporteTotalFactura>121.00</ImporteTotalFactura></T:TicketBai>")});
    struct Caso
    {
        int Factura;
        const char *CIF;
        const char *Id; // the whole identifier
        const char *QR; // the whole address, or a part of it
    };
    // The tax number always fills nine places: 1234567Z gets a space in front and B123456789X is
    // cut to B12345678. Invoice 0 does not exist and gives two empty texts.
    const Caso casos[] = {
        {702, "B12345678", "TBAI-B12345678-070325-ABCDEFGHIJKLM-007", "&s=7&nf=02&i=&cr="},
        {702, "1234567Z", "TBAI- 1234567Z-070325-ABCDEFGHIJKLM-229", "?id=TBAI- 1234567Z-070325"},
        {702, "B123456789X", "TBAI-B12345678-070325-ABCDEFGHIJKLM-007", "&s=7&nf=02&i=&cr="},
        {701, "B12345678", "TBAI-B12345678-070325-AB+/=DEFGHIJK-174",
         "https://qr.example/qr/?id=TBAI-B12345678-070325-AB%2B%2F%3DDEFGHIJK-174&s=7&nf=01&i=121.00&cr=001"},
        {703, "B12345678", "TBAI-B12345678-070325-ABCDEFGHIJKLM-007", "&s=&nf=T-55&i=&cr="},
        {704, "B12345678", "", ""},
        {0, "B12345678", "", ""},
    };
    for (const Caso &c : casos) {
        Empresa(QStringLiteral("UPDATE PARAGENE SET CIF = ?"), {QString::fromLatin1(c.CIF)});
        // The update goes straight to the database, so the module's open table is refreshed to
        // hold this case's CIF.
        TModuloDatos::RefrescarTabla(Modulo().ParamGenerales, QStringLiteral("Apertura/Cierre"));
        // The starting "x" shows that the call empties both texts when there is nothing to write.
        QString id = QStringLiteral("x"), qr = QStringLiteral("x");
        tbai->SetTicketBAIValues(c.Factura, id, qr);
        EXPECT_EQ(id, QString::fromLatin1(c.Id)) << c.Factura << " " << c.CIF;
        // An empty expectation must be compared whole, since every text contains the empty one.
        if (QByteArray(c.QR).startsWith("https") || !*c.QR)
            EXPECT_EQ(qr, QString::fromLatin1(c.QR)) << c.Factura;
        else
            EXPECT_TRUE(qr.contains(QString::fromLatin1(c.QR))) << qr.toStdString();
        if (!qr.isEmpty()) {
            // The code is worked out again over everything before "&cr=", which also covers the
            // cases that name only a part of the address.
            const QString cuerpo = qr.section(QStringLiteral("&cr="), 0, 0);
            EXPECT_EQ(qr, cuerpo + QStringLiteral("&cr=") + TMDTicketBAI::CRC8TicketBAI(cuerpo));
        }
    }
}

} // namespace
