// The documents the tax writers make of one invoice, whole: the TicketBAI
// document (signed as well, so that its schema checks it) and the invoice
// record, for invoices that take the fiscal model's branches (recargo,
// corrective by substitution and by differences, a foreign customer's
// exempt delivery, reverse-charged services, a base not subject, the
// special regime of used goods), against the documents kept in datos/.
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
             FacturaCon(1003, QStringLiteral("2025-03-09T00:00:00"),
                        QStringLiteral("NumeroFacturaRectificada = '1001,1002 (devolución)', TipoFacturaRectificativa "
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
