// The invoice message of an invoice: its lines by delivery note, its totals
// and due date, as INVOIC and X12 810 read by outside readers, as the invoice
// export form writes it, its field values, and the error that leaves
// neither file nor log row.
#include "EDIFixture.h"

#include <genew/core/SentenciasBD.h>
#include <platform/os/Clock.h>
#include <tax/MDTicketBAI.h>

#include <QDir>

using namespace qvn;
using namespace qvn::test;

namespace {

// Invoice 1001 of customer 55 (5 March 2025, bases 100, 50 and 0): note 700
// with article A (10 at 5, discount 10, amount 45, VAT 21) and a line
// without article, note 701 with article B.
class FacturaEDI : public EDIFixture
{
protected:
    void SetUp() override
    {
        EDIFixture::SetUp();
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("FACTURA"), QStringLiteral("ALBARAN"), QStringLiteral("LALBARAN"),
                                      QStringLiteral("PEDIDO"), QStringLiteral("LOGEDI"), QStringLiteral("PARAGENE"),
                                      QStringLiteral("MONEDA"), QStringLiteral("COBRO")}));
        Emisora(55, QStringLiteral("PRV-55"));
        Empresa("INSERT INTO FACTURA (NumeroFactura, Fecha, CodigoCliente, Nombre, BaseImponible1, BaseImponible2, "
                "BaseImponible3, ImporteIVA1, ImporteIVA2, TotalFactura) VALUES "
                "(1001, '2025-03-05', 55, 'Cliente 55', 100, 50, 0, 21, 5, 176)");
        Empresa("INSERT INTO ALBARAN (NumeroAlbaran, Fecha, CodigoCliente, SuPedido) VALUES "
                "(700, '2025-03-01', 55, 'SU-700'), (701, '2025-03-02', 55, 'SU-701')");
        Empresa("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Descripcion, Cantidad, Precio, Dto1, "
                "Importe, PorcentajeIVA, NumeroFactura) VALUES (700, 1, 'A', 'Articulo A', 10, 5, 10, 45, 21, 1001), "
                "(700, 2, '', 'Portes', 1, 1, 0, 1, 21, 1001), (701, 1, 'B', 'Articulo B', 2, 25, 0, 50, 10, 1001)");
    }
    QString Generar(int Factura, const QString &Plantilla, TMotorEDI Motor = TMotorEDI::Factura,
                    const std::function<void(const QString &)> &Estado = {})
    {
        Empresa("DELETE FROM CFGEDI WHERE Codigo = 'INV'");
        Configuracion(QStringLiteral("INV"), QStringLiteral("INVOIC"), QStringLiteral("EDIFACT"), Plantilla);
        QFile::remove(Ruta());
        return odette->GenerarFacturaEDI(Factura, Ruta(), QStringLiteral("INV"), QStringLiteral("INVOIC"), true, Motor,
                                         Estado);
    }
    QString Ruta() { return Carpeta() + QStringLiteral("/f.EDI"); }
    QStringList Leido() { return LineasFichero(Ruta()); }

    const QString PlantillaINVOIC = QStringLiteral(
        "[SISTEMA]\r\nUNH+{NoSeEscribe}'\r\nBGM+{NoSeEscribe}'\r\n[CABECERA]\r\nUNA:+.? '\r\n"
        "UNB+UNOA:3+{BuzonEmisor}+{BuzonReceptor}+{FechaMensaje;yymmdd}:{HoraMensaje;hhnn}+{NumeroFactura}'\r\n"
        "UNH+{NumeroFactura}+INVOIC:D:96A:UN'\r\nBGM+380+{NumeroFactura}+9'\r\nDTM+137:{FechaFactura;yyyymmdd}:102'"
        "\r\nRFF+DQ:{NumeroAlbaran}'\r\nRFF+ON:{CodigoArticulo}+{BuzonPedido}'\r\n"
        "NAD+BY+{CodigoProveedor}+{RazonSocialCliente}'\r\n[LINEA]\r\nLIN+{NumeroLinea}++{CodigoArticulo}:IN'\r\n"
        "QTY+47:{CantidadLinea;0.00}:{UnidadMedida}'\r\nRFF+DQ:{NumeroAlbaran}'\r\n[PIE]\r\nUNS+S'\r\n"
        "MOA+79:{BaseImponible;0.00}'\r\nDTM+13:{FechaVencimiento;yyyymmdd}:102'\r\nCNT+2:{NumeroLineas}'\r\n"
        "UNT+{NumeroSegmentos}+{NumeroFactura}'\r\nUNZ+1+{NumeroFactura}'");
    // The message of invoice 1001 by the data module; the export form's
    // differs in the line of the first note's order and in its UNT.
    QStringList Esperado(const QString &Pedido, const QString &Segmentos)
    {
        return {"UNA:+.? '",
                "UNB+UNOA:3+8400009+8400055+250305:0941+1001'",
                "UNH+1001+INVOIC:D:96A:UN'",
                "BGM+380+1001+9'",
                "DTM+137:20250305:102'",
                "RFF+DQ:700'",
                "RFF+ON:" + Pedido + "'",
                "NAD+BY+PRV-55+Cliente 55'",
                "LIN+1++A:IN'",
                "QTY+47:10.00:PCE'",
                "RFF+DQ:700'",
                "LIN+2++B:IN'",
                "QTY+47:2.00:PCE'",
                "RFF+DQ:701'",
                "UNS+S'",
                "MOA+79:150.00'",
                "DTM+13:20250305:102'",
                "CNT+2:2'",
                "UNT+" + Segmentos + "+1001'",
                "UNZ+1+1001'"};
    }
};

// One line section per invoiced line with an article, the note of each;
// the header takes the first note, the due date is the invoice's without
// receivables. An outside EDIFACT reader takes it for an INVOIC whose UNT
// counts from UNH to UNT; iconv reads it back from Windows-1252.
TEST_F(FacturaEDI, TheMessageWalksTheInvoicedLinesByNote)
{
    Empresa("UPDATE CLIENTE SET RazonSocial = 'Ñandú SA' WHERE Codigo = 55");
    ASSERT_EQ(Generar(1001, PlantillaINVOIC), QString());
    const QStringList lineas = Leido();
    QStringList esperado = Esperado(QStringLiteral("CodigoArticulo+"), QStringLiteral("17"));
    esperado.replace(esperado.indexOf(QStringLiteral("NAD+BY+PRV-55+Cliente 55'")),
                     QStringLiteral("NAD+BY+PRV-55+Ñandú SA'"));
    EXPECT_EQ(lineas, esperado);
    // Read back as the code page it is written in.
    EXPECT_EQ(CodigoYSalida(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("WINDOWS-1252"),
                                                      QStringLiteral("-t"), QStringLiteral("UTF-8"), Ruta()}),
              std::make_pair(0, esperado.join(QLatin1String("\r\n")) + QLatin1String("\r\n")));
    EXPECT_EQ(lineas.indexOf(QStringLiteral("UNT+17+1001'")) -
                  lineas.indexOf(QStringLiteral("UNH+1001+INVOIC:D:96A:UN'")) + 1,
              17);
    EXPECT_EQ(MensajesEDIFACT(Ruta()), std::make_pair(0, QStringLiteral("INVOIC")));
    EXPECT_EQ(LogEDI(), QStringList{"Factura|1001|Generado"});
}

// As the export form writes it: the "[SISTEMA]" lines counted but not
// written, the line fields answered in the header from the first line, the
// fields it never answered written as their names, and a line whose note is
// gone left out. The status names each line with an article as it is
// reached, that one too.
TEST_F(FacturaEDI, TheExportFormsVariantCountsItsSystemLines)
{
    Empresa("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Cantidad, NumeroFactura) VALUES "
            "(702, 1, 'A', 1, 1001)");
    QStringList estados;
    ASSERT_EQ(
        Generar(1001, PlantillaINVOIC, TMotorEDI::FormularioFacturas, [&](const QString &Texto) { estados << Texto; }),
        QString());
    EXPECT_EQ(Leido(), Esperado(QStringLiteral("A+BuzonPedido"), QStringLiteral("19")));
    EXPECT_EQ(LogEDI(), QStringList{"Factura|1001|Generado"});
    EXPECT_EQ(estados, (QStringList{"Procesando Factura 1001 de 05/03/2025 Artículo: A",
                                    "Procesando Factura 1001 de 05/03/2025 Artículo: B",
                                    "Procesando Factura 1001 de 05/03/2025 Artículo: A"}));
}

// X12 810: ISA, GS, GE and IEA are not counted, ST and SE are; an outside X12
// reader takes its loops.
TEST_F(FacturaEDI, AnX12InvoiceCountsFromSTToSE)
{
    ASSERT_EQ(Generar(1001, QStringLiteral(
                                "[CABECERA]\r\nISA*00*          *00*          *ZZ*SELLER         *ZZ*BUYER          "
                                "*250305*1200*U*00401*000000001*0*P*>~\r\nGS*IN*SELLER*BUYER*20250305*1200*1*X*004010~"
                                "\r\nST*810*0001~\r\nBIG*{FechaFactura;yyyymmdd}*{NumeroFactura}~\r\n"
                                "N1*BY*{NombreCliente}~\r\n[LINEAS]\r\nIT1*{NumeroLinea}*{CantidadLinea;0}*EA*"
                                "{PrecioLinea;0.00}**BP*{CodigoArticulo}~\r\n[PIE]\r\nTDS*{TotalFactura;0}~\r\n"
                                "CTT*{NumeroLineas}~\r\nSE*{NumeroSegmentos}*0001~\r\nGE*1*1~\r\nIEA*1*000000001~")),
              QString());
    EXPECT_EQ(Leido().mid(2), (QStringList{"ST*810*0001~", "BIG*20250305*1001~", "N1*BY*Cliente 55~",
                                           "IT1*1*10*EA*5.00**BP*A~", "IT1*2*2*EA*25.00**BP*B~", "TDS*176~", "CTT*2~",
                                           "SE*8*0001~", "GE*1*1~", "IEA*1*000000001~"}));
    EXPECT_EQ(LazosX12(Ruta(), QStringLiteral("810.cf")),
              std::make_pair(0, QStringLiteral("ISA GS ST IT1 IT1 TDS CTT SE GE IEA ")));
}

TEST_F(FacturaEDI, FieldValuesOfTheInvoiceAndItsLines)
{
    Empresa("INSERT INTO COBRO (Ejercicio, NumeroEfecto, NumeroOrden, FechaVencimiento) VALUES "
            "(2025, 1001, 2, '2025-05-05'), (2025, 1001, 1, '2025-04-05'), (2024, 1001, 1, '2025-01-01')");
    Empresa("INSERT INTO CLIENTE (Codigo, Nombre, CodigoProveedor) VALUES (56, 'Cliente 56', '4711')");
    ASSERT_EQ(Generar(1001, QStringLiteral("[CABECERA]\r\nUNH")), QString());
    const QVariantMap cliente55 = bd::Fila(QStringLiteral("SELECT * FROM CLIENTE WHERE Codigo = 55"));
    const QVariantMap cliente56 = bd::Fila(QStringLiteral("SELECT * FROM CLIENTE WHERE Codigo = 56"));
    const QVariantMap albaran700{{"NumeroAlbaran", 700}, {"SuPedido", "SU-700"}};
    const QVariantMap linea{{"NumeroAlbaran", 701}, {"CodigoArticulo", "A"}, {"Cantidad", 10},     {"Precio", 5},
                            {"Dto1", 10},           {"Importe", 45},         {"PorcentajeIVA", 21}};
    QVariantMap sinDto = linea;
    sinDto.insert(QStringLiteral("Dto1"), 0);
    const struct
    {
        const char *campo, *opcion;
        const QVariantMap *linea;
        const QVariantMap &cliente;
        TMotorEDI motor;
        const char *esperado;
    } casos[] = {
        {"ImporteDtoLinea", "0.00", &linea, cliente55, TMotorEDI::Factura, "5.00"},
        {"PrecioNetoLinea", "0.00", &linea, cliente55, TMotorEDI::Factura, "4.50"},
        {"ImporteIVALinea", "0.00", &linea, cliente55, TMotorEDI::Factura, "9.45"},
        {"ImporteDtoLinea", "0.00", &sinDto, cliente55, TMotorEDI::Factura, "0.00"},
        {"NumeroAlbaran", "", nullptr, cliente55, TMotorEDI::Factura, "700"},
        {"NumeroAlbaran", "%.8d", &linea, cliente55, TMotorEDI::Factura, "00000701"},
        {"CodigoProveedor", "", nullptr, cliente55, TMotorEDI::Factura, "PRV-55"},
        {"CodigoProveedor", "%d", nullptr, cliente55, TMotorEDI::Factura, "PRV-55"},
        {"CodigoProveedor", "%.6d", nullptr, cliente56, TMotorEDI::Factura, "004711"},
        {"FechaVencimiento", "yyyymmdd", nullptr, cliente55, TMotorEDI::Factura, "20250405"},
        {"ImporteIVA", "0.00", nullptr, cliente55, TMotorEDI::Factura, "26.00"},
        {"TotalFactura", "0.00", nullptr, cliente55, TMotorEDI::Factura, "176.00"},
        {"SuPedidoCabecera", "", nullptr, cliente55, TMotorEDI::Factura, "SU-700"},
        {"SuPedidoCabecera", "", nullptr, cliente55, TMotorEDI::FormularioFacturas, "SuPedidoCabecera"},
        {"NumeroLinea", "", nullptr, cliente55, TMotorEDI::Factura, "NumeroLinea"},
        {"NoExiste", "", &linea, cliente55, TMotorEDI::Factura, "NoExiste"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(odette->ValorCampoFacturaEDI(QString::fromUtf8(c.campo), QString::fromUtf8(c.opcion), 3, 9, c.linea,
                                               albaran700, c.cliente, c.motor),
                  QString::fromUtf8(c.esperado))
            << c.campo << " " << c.opcion;
}

TEST_F(FacturaEDI, AnUnknownInvoiceLeavesNeitherFileNorRow)
{
    EXPECT_EQ(Generar(999, PlantillaINVOIC), QStringLiteral("Error: No se ha encontrado la factura"));
    EXPECT_EQ(LogEDI(), QStringList());
    EXPECT_EQ(QDir(Carpeta()).entryList({QStringLiteral("*.EDI*")}, QDir::Files | QDir::Hidden), QStringList());
}

// The invoice's TicketBAI identifier as the TicketBAI module makes it from its signature.
TEST_F(FacturaEDI, TheTicketBAIIdentifierIsTheInvoices)
{
    Empresa("UPDATE FACTURA SET FirmaFactura = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ' WHERE NumeroFactura = 1001");
    TMDTicketBAI ticketBAI;
    ASSERT_EQ(Generar(1001, QStringLiteral("[CABECERA]\r\nREF+{IdTicketBAI}")), QString());
    const QString id = Leido().value(0).mid(4);
    EXPECT_TRUE(id.startsWith(QLatin1String("TBAI-")) && id.contains(QLatin1String("-050325-ABCDEFGHIJKLM-"))) << id;
    QString esperado, qr;
    ticketBAI.SetTicketBAIValues(1001, esperado, qr);
    EXPECT_EQ(id, esperado);
}

} // namespace
