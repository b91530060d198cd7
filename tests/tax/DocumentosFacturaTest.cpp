// The documents the tax writers make of one invoice, whole: the TicketBAI
// document (signed as well, so that its schema checks it) and the invoice
// record, for invoices that take the fiscal model's branches (recargo,
// corrective by substitution and by differences, a foreign customer's
// exempt delivery, reverse-charged services, a base not subject, the
// special regime of used goods), against the documents kept in datos/;
// and the model of an accounting row, which no document here is made of.
#include "TicketBAIFixture.h"

#include <support/ImprimirQString.h>

#include <tax/MDSDH.h>

using namespace qvn;
using namespace qvn::test;

namespace {

class DocumentosFacturaTest : public TicketBAIFixture
{
protected:
    void SetUp() override
    {
        TicketBAIFixture::SetUp();
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("PAIS"), QStringLiteral("DOCUTRON")}));
        Empresa(QStringLiteral("INSERT INTO PAIS (Codigo, Nombre, CodigoPaisISO) VALUES ('FR', 'Francia', 'FR')"));
        Empresa(QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre, RazonSocial, CIF, Origen, "
                               "ClaveIdPaisResidencia) VALUES (2, 'Client Deux', 'Client Deux SARL', "
                               "'FR12345678901', 'Intracomunitario', '2')"));
        Empresa(QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion, TipoFuncionContable) VALUES ('S-001', "
                               "'Servicio de montaje', 'Servicios')"));
        sdh = std::make_unique<TMDSDH>();
    }
    void TearDown() override
    {
        sdh.reset();
        TicketBAIFixture::TearDown();
    }
    // Invoice N as Factura() writes it, then with the columns set (an SQL SET list).
    void FacturaCon(int N, const QString &Fecha, const QString &Columnas)
    {
        Factura(N, Fecha);
        Empresa(QStringLiteral("UPDATE FACTURA SET ") + Columnas + QStringLiteral(" WHERE NumeroFactura = ?"), {N});
    }
    // Invoice N of the French customer without VAT, its note dated on the invoice's day.
    void FacturaExtranjera(int N, const QString &Columnas)
    {
        FacturaCon(N, QStringLiteral("2025-03-07T00:00:00"),
                   QStringLiteral("CodigoCliente = 2, CIF = 'FR12345678901', CodigoPais = 'FR', ImporteIVA1 = 0, "
                                  "PorcentajeIVA1 = 0, TotalFactura = 90, ") +
                       Columnas);
        Empresa(QStringLiteral("INSERT INTO ALBARAN (NumeroAlbaran, Fecha, CodigoMoneda) VALUES (?, "
                               "'2025-03-07T00:00:00', 1)"),
                {N});
    }
    std::unique_ptr<TMDSDH> sdh;
};

} // namespace

TEST_F(DocumentosFacturaTest, CadaRamaDelModeloComoSeHaEmitido)
{
    const QString recargo = QStringLiteral("PorcentajeRgo1 = 5.2, ImporteRgo1 = 4.68, TotalFactura = 113.58");
    const struct
    {
        const char *Nombre;
        int Numero;
        std::function<void()> Preparar;
    } casos[] = {
        {"recargo", 1001,
         [&] {
             FacturaCon(1001, QStringLiteral("2025-03-07T00:00:00"), recargo);
             Empresa(QStringLiteral("UPDATE LALBARAN SET Dto1 = 10, Importe = 90 WHERE NumeroFactura = 1001"));
         }},
        {"sustitucion", 1002,
         [&] {
             FacturaCon(1002, QStringLiteral("2025-03-08T00:00:00"),
                        recargo + QStringLiteral(", NumeroFacturaRectificada = '1001', TipoFacturaRectificativa = "
                                                 "'Sustitucion', ClaveTipoFactura = 'R1'"));
         }},
        {"diferencias", 1003,
         [&] {
             // The list as typed, a blank after its comma and a note: each number goes as the invoice's own.
             FacturaCon(1003, QStringLiteral("2025-03-09T00:00:00"),
                        QStringLiteral("NumeroFacturaRectificada = '1001, 1002 (devolución)', TipoFacturaRectificativa "
                                       "= 'Diferencias', ClaveTipoFactura = 'R4'"));
         }},
        {"entrega-exenta", 1004,
         [&] { FacturaExtranjera(1004, QStringLiteral("Origen = 'Intracomunitario', CausaExencion = 'E5'")); }},
        {"servicios-inversion", 1005,
         [&] {
             FacturaExtranjera(1005, QStringLiteral("Origen = 'Intracomunitario SP'"));
             Empresa(QStringLiteral("UPDATE LALBARAN SET CodigoArticulo = 'S-001', Descripcion = 'Montaje' WHERE "
                                    "NumeroFactura = 1005"));
         }},
        {"no-sujeta", 1006,
         [&] {
             FacturaCon(1006, QStringLiteral("2025-03-07T00:00:00"),
                        QStringLiteral("NBaseNoSujeta = 2, CausaBaseNoSujeta = 'RL', BaseImponible2 = 50, "
                                       "TotalFactura = 158.9"));
         }},
        {"rege", 1007,
         [&] { FacturaCon(1007, QStringLiteral("2025-03-07T00:00:00"), QStringLiteral("Origen = 'REGE'")); }},
    };
    const QRegularExpression elementos(QStringLiteral("(?<=>)(?=<)")), miembros(QStringLiteral("(?<=,)(?=\")"));
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Nombre);
        c.Preparar();
        const QString nombre = QStringLiteral("tests/tax/datos/") + QString::fromUtf8(c.Nombre);
        ComoElGuardado(tbai->GetXMLTicketBAI(c.Numero), nombre + QStringLiteral(".xml"), elementos);
        ComoElGuardado(sdh->GetRegistroSDH(c.Numero, c.Numero, false, false), nombre + QStringLiteral(".json"),
                       miembros);
        EXPECT_EQ(tbai->FirmarTicketBAI(c.Numero), QString());
    }
}

// An invoice no delivery note carries has no operation date: its TicketBAI
// document and its invoice record leave the date out instead of sending the
// database's earliest date or day 0 in its place; a note's date goes as the
// operation's. The signed document passes the schema either way.
TEST_F(DocumentosFacturaTest, SinAlbaranNoSeEnviaFechaDeOperacion)
{
    Factura(1001);
    Factura(1002);
    Empresa(QStringLiteral("INSERT INTO ALBARAN (NumeroAlbaran, Fecha, CodigoMoneda) VALUES (1002, "
                           "'2025-03-01T00:00:00', 1)"));
    const struct
    {
        int Numero;
        QString TicketBAI, Registro; // the operation date as each sends it; empty: none
    } casos[] = {
        {1001, {}, {}},
        {1002, QStringLiteral("<FechaOperacion>01-03-2025</FechaOperacion>"),
         QStringLiteral("\"transactionDate\":\"2025-03-01T00:00:00\"")},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Numero);
        const QString documento = tbai->GetXMLTicketBAI(c.Numero);
        const QString registro = sdh->GetRegistroSDH(c.Numero, c.Numero, false, false);
        EXPECT_EQ(documento.contains(QStringLiteral("FechaOperacion")), !c.TicketBAI.isEmpty());
        EXPECT_EQ(registro.contains(QStringLiteral("transactionDate")), !c.Registro.isEmpty());
        EXPECT_TRUE(documento.contains(c.TicketBAI)) << documento.toStdString();
        EXPECT_TRUE(registro.contains(c.Registro)) << registro.toStdString();
        EXPECT_EQ(tbai->FirmarTicketBAI(c.Numero), QString());
    }
}

TEST_F(DocumentosFacturaTest, ElModeloDeUnApunteDeFacturasEmitidas)
{
    // An accounting row of issued invoices: the recipient named by its
    // account, its own operation date and description, its total from its
    // groups (an intra-community delivery without its quota) and the base
    // not subject, and the key of cash VAT and of a rental.
    const QVariantMap fila{{QStringLiteral("Cambio"), 1},
                           {QStringLiteral("NBaseNoSujeta"), 2},
                           {QStringLiteral("CausaBaseNoSujeta"), QString()},
                           {QStringLiteral("Origen"), QStringLiteral("Intracomunitario")},
                           {QStringLiteral("CausaExencion"), QStringLiteral("E5")},
                           {QStringLiteral("ClaveTipoFactura"), QStringLiteral("F1")},
                           {QStringLiteral("BaseImponible1"), 100},
                           {QStringLiteral("ImporteIVA1"), 0},
                           {QStringLiteral("PorcentajeIVA1"), 0},
                           {QStringLiteral("PorcentajeRgo1"), 0},
                           {QStringLiteral("ImporteRgo1"), 0},
                           {QStringLiteral("BaseImponible2"), 50},
                           {QStringLiteral("ImporteIVA2"), 0},
                           {QStringLiteral("BaseImponible3"), 0},
                           {QStringLiteral("ImporteIVA3"), 0},
                           {QStringLiteral("ClaveIdPaisResidencia"), QStringLiteral("1")},
                           {QStringLiteral("CodigoPais"), QString()},
                           {QStringLiteral("CIF"), QString()},
                           {QStringLiteral("CIFCuenta"), QStringLiteral("B11111111")},
                           {QStringLiteral("NumeroFacturaRectificada"), QString()},
                           {QStringLiteral("Nombre"), QString()},
                           {QStringLiteral("RazonSocialCuenta"), QStringLiteral("Cuenta Uno, S.A.")},
                           {QStringLiteral("EsFacturaTerceros"), QString()},
                           {QStringLiteral("Fecha"), QStringLiteral("2025-03-07T00:00:00")},
                           {QStringLiteral("FechaOperacion"), QStringLiteral("2025-02-28T00:00:00")},
                           {QStringLiteral("DescripcionOperacion"), QStringLiteral("Venta de febrero")},
                           {QStringLiteral("VentanillaUnicaIVA"), QString()},
                           {QStringLiteral("ClaveRegimenIVA"), QString()},
                           {QStringLiteral("IvaCaja"), QString()},
                           {QStringLiteral("TipoFuncionCuenta"), QString()},
                           {QStringLiteral("SituacionInmuebleCuenta"), QString()},
                           {QStringLiteral("NumeroAsiento"), 7},
                           {QStringLiteral("Ejercicio"), 2025}};
    const std::optional<TFacturaFiscal> m = cfactura->GetFacturaFiscal(fila, false, true, 5001);
    ASSERT_TRUE(m);
    // An exempt intra-community delivery names its Spanish customer by a VAT number.
    ASSERT_TRUE(m->Destinatario.NIF.isEmpty() && m->Destinatario.IdOtro);
    EXPECT_EQ(m->Destinatario.IdOtro->CodPais + u'/' + m->Destinatario.IdOtro->IdType + u'/' +
                  m->Destinatario.IdOtro->Id,
              QStringLiteral("ES/02/B11111111"));
    EXPECT_EQ(m->Destinatario.Nombre, QStringLiteral("Cuenta Uno, S.A."));
    EXPECT_EQ(m->Cabecera.NumFactura, QStringLiteral("5001"));
    EXPECT_EQ(m->Datos.FechaOperacion, QDate(2025, 2, 28));
    EXPECT_EQ(m->Datos.Descripcion, QStringLiteral("Venta de febrero"));
    EXPECT_EQ(m->Datos.ImporteTotal.ToString(), QStringLiteral("150.00"));
    EXPECT_EQ(m->Datos.Clave, QStringLiteral("01"));
    ASSERT_TRUE(m->Datos.DesgloseOperacion && m->Datos.DesgloseOperacion->Entrega);
    const TDesglose &d = *m->Datos.DesgloseOperacion->Entrega;
    ASSERT_TRUE(d.Sujeta && d.Sujeta->Exenta && d.NoSujeta);
    EXPECT_EQ(d.Sujeta->Exenta->BaseImponible.ToString(), QStringLiteral("100.00"));
    EXPECT_EQ(d.NoSujeta->Causa, QStringLiteral("RL"));

    const struct
    {
        const char *Columna, *Valor, *Clave;
    } claves[] = {{"IvaCaja", "SI", "07"}, {"TipoFuncionCuenta", "Arrendamiento", "12"}};
    for (const auto &c : claves) {
        SCOPED_TRACE(c.Columna);
        QVariantMap otra = fila;
        otra.insert(QString::fromUtf8(c.Columna), QString::fromUtf8(c.Valor));
        otra.insert(QStringLiteral("SituacionInmuebleCuenta"), QStringLiteral("1"));
        EXPECT_EQ(cfactura->GetFacturaFiscal(otra, false, true, 5001)->Datos.Clave, QString::fromUtf8(c.Clave));
    }
    // A column the rules read and the row lacks is named.
    QVariantMap sinFecha = fila;
    sinFecha.remove(QStringLiteral("FechaOperacion"));
    try {
        cfactura->GetFacturaFiscal(sinFecha, false, true, 5001);
        ADD_FAILURE() << "no error";
    } catch (const EFacturaFiscalError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Field 'FechaOperacion' not found"));
    }
}
