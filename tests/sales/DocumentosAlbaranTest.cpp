// The quality certificates a delivery note asks for, without a window: the
// references behind each batch (a purchase receipt, a production order with
// the receipts of the parts it consumed), the customer's terms that refuse
// them, and the listing's selection of all lines, the current one, or the
// batches themselves when no batch has a document.
#include "VentasFixture.h"

#include <support/ImprimirQString.h>

#include <sales/DocumentosAlbaran.h>

using namespace qvn;
using namespace qvn::test;

namespace {

class DocumentosAlbaranTest : public VentasFixture
{
protected:
    void SetUp() override
    {
        Preparar({QStringLiteral("CLIENTE"), QStringLiteral("CLIEARTI"), QStringLiteral("LALBARAN")},
                 QStringLiteral("NO"));
        Empresa("INSERT INTO CLIENTE (Codigo, Nombre) VALUES (1, 'Uno'), (2, 'Dos')");
        Empresa("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('B-002', 'Tuerca'), ('P-1', 'Pieza')");
        // A-001 batch L1 came in receipt 500/3; batch L2 was made by order 120,
        // whose part P-1 batch X came in receipt 77/1.
        Empresa("INSERT INTO MOVIMTO (Numero, CodigoArticulo, Fecha, TipoMovimiento, NumeroDocumento, "
                "LineaDocumento, NumeroLote) VALUES (1, 'A-001', '2025-01-01', 'EC', 500, 3, 'L1'), (2, 'A-001', "
                "'2025-01-02', 'EOF', 120, 0, 'L2'), (3, 'P-1', '2025-01-02', 'SOF', 120, 0, 'X'), (4, 'A-001', "
                "'2025-01-03', 'SV', 9, 1, 'L1')");
        Empresa("CREATE TABLE CORDEN (NumeroOrden INT, CodigoComponente VARCHAR(30), Tipo VARCHAR(20))");
        Empresa("INSERT INTO CORDEN VALUES (120, 'P-1', 'Pieza'), (120, 'M-1', 'Mano de Obra')");
        Empresa("CREATE TABLE LENTRADA (NumeroRegistro INT, Linea INT, CodigoArticulo VARCHAR(30), NumeroLote "
                "VARCHAR(20))");
        Empresa("INSERT INTO LENTRADA VALUES (77, 1, 'P-1', 'X'), (78, 1, 'P-1', 'Y')");
        // Customer 2 takes no certificate of B-002.
        Empresa("INSERT INTO CLIEARTI (CodigoCliente, CodigoArticulo, EmitirCertificadoCalidad) VALUES (2, 'A-001', "
                "'NO')");
    }
};

TEST_F(DocumentosAlbaranTest, EachBatchHasTheDocumentsItCameFrom)
{
    const struct
    {
        int cliente;
        const char *articulo, *lote;
        QString documentos;
    } casos[] = {
        {1, "A-001", "L1", QStringLiteral("500\r\n500/3")},
        {1, "A-001", "L2", QStringLiteral("77/1\r\nOF:120/0,OF:120/9999")},
        {1, "A-001", "", QString()},
        {1, "A-001", "Z", QString()},
        {2, "A-001", "L1", QString()},
    };
    for (const auto &c : casos)
        EXPECT_EQ(DocumentosCertificadoCalidad(c.cliente, QString::fromLatin1(c.articulo), QString::fromLatin1(c.lote)),
                  c.documentos)
            << c.cliente << c.lote;

    // With the last inspection as the rule, any batch of the article serves.
    Empresa("CREATE TABLE PARACALI (ModoBusquedaCertificados VARCHAR(30))");
    Empresa("INSERT INTO PARACALI VALUES ('Ultima Inspeccion')");
    EXPECT_EQ(DocumentosCertificadoCalidad(1, QStringLiteral("A-001"), QStringLiteral("Z")),
              QStringLiteral("500\r\n500/3\r\n77/1\r\nOF:120/0,OF:120/9999"));
}

TEST_F(DocumentosAlbaranTest, TheListingGetsTheLinesTheirDocumentsOrTheirBatches)
{
    const QList<TLineaCertificado> lineas{
        {7, 1, QStringLiteral("A-001"), QStringLiteral("L1")},
        {7, 2, QStringLiteral("A-001"), QStringLiteral("L2")},
        {7, 3, QStringLiteral("B-002"), QString()},
        {7, 4, QStringLiteral("A-001"), QStringLiteral("L1")},
    };
    const struct
    {
        int cliente;
        int actual; // -1: all the lines
        QString lineas, documentos, lotes;
    } casos[] = {
        {1, -1, QStringLiteral("7/1,7/2,7/3,7/4,"), QStringLiteral("500\r\n500/3\r\n77/1\r\nOF:120/0,OF:120/9999"),
         QStringLiteral("Todos")},
        {1, 1, QStringLiteral("7/2"), QStringLiteral("77/1\r\nOF:120/0,OF:120/9999"), QStringLiteral("Todos")},
        // No document for the customer: by the note's batches instead.
        {2, -1, QStringLiteral("7/1,7/2,7/4,"), QStringLiteral("Todos"), QStringLiteral("L1\r\nL2")},
        {1, 2, QStringLiteral("7/1,7/2,7/4,"), QStringLiteral("Todos"), QStringLiteral("L1\r\nL2")},
    };
    for (const auto &c : casos) {
        SeleccionCertificadosAlbaran(c.cliente, lineas, c.actual < 0 ? nullptr : &lineas[c.actual]);
        EXPECT_EQ(LineasAlbaranCertificados, c.lineas) << c.cliente << c.actual;
        EXPECT_EQ(DocumentosCertificados, c.documentos) << c.cliente << c.actual;
        EXPECT_EQ(LotesCertificados, c.lotes) << c.cliente << c.actual;
    }
}

} // namespace
