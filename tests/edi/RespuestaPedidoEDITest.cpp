// The order response of a customer order: its message from a template, the
// values of its fields, and the errors that leave neither file nor log row.
#include "EDIFixture.h"

#include <platform/os/Clock.h>

#include <QDir>

using namespace qvn;
using namespace qvn::test;

namespace {

// Order 884 of customer 3 (supplier code 4711, a name of 40 characters and
// no business name) with two lines out of order and one without article;
// order 885 has only a line without article.
class RespuestaPedidoEDI : public EDIFixture
{
protected:
    // Runs before each test: the base fixture opens the company first, since the inserts below
    // need its tables. The rows are chosen so that each fallback of the message shows in the
    // expected text.
    void SetUp() override
    {
        EDIFixture::SetUp();
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("PEDIDO"), QStringLiteral("LPEDIDO"), QStringLiteral("MONEDA"),
                                      QStringLiteral("LOGEDI"), QStringLiteral("PARAGENE")}));
        // The message takes its date and time from this clock, so they can be compared as fixed
        // text: 5 March 2025 at 9:41 gives 250305 with yymmdd and 0941 with hhnn, where nn stands
        // for the minutes.
        Clock::Set(QDateTime(QDate(2025, 3, 5), QTime(9, 41, 7)));
        // Our own mailbox, which the message shows as sender. The receiver's mailbox comes from
        // the connection string of the customer inserted below.
        Empresa("INSERT INTO PARAODET (IdRegistro, NumeroBuzonPVA) VALUES (1, '8400009')");
        Empresa("INSERT INTO MONEDA (Codigo, Abreviatura, AbreviaturaInternacional) VALUES ('1', 'EUR', 'EUR')");
        // RazonSocial is left unset on purpose of the message: the business name then falls back
        // to the whole Nombre, while the customer name is cut to 35 characters.
        Empresa("INSERT INTO CLIENTE (Codigo, Nombre, CIF, CodigoProveedor, CadenaConexionEDI) VALUES "
                "(3, ?, 'B00000000', '4711', 'NumeroBuzonPVA=8400003')",
                {NombreLargo});
        // One article for each way a unit is turned into its EDIFACT code: kg and Kil give KGM, lt
        // gives LTR, UD gives PCE, and so does an empty unit.
        Empresa("INSERT INTO ARTICULO (Codigo, UnidadMedida) VALUES ('K1', 'kg'), ('K2', 'Kil'), ('L1', 'lt'), "
                "('U1', 'UD'), ('E1', '')");
        Empresa("INSERT INTO PEDIDO (NumeroRegistro, CodigoCliente, SuPedido, CodigoMoneda) VALUES "
                "(884, 3, 'PO-884', '1'), (885, 3, 'PO-885', '1')");
        Empresa("INSERT INTO LPEDIDO (NumeroRegistro, Linea, CodigoArticulo, Cantidad, Precio, Importe) VALUES "
                "(884, 2, 'K1', 4, 3, 10), (884, 1, 'L1', 0, 1.5, 0), (884, 3, '', 9, 9, 9), (885, 1, '', 1, 1, 1)");
    }
    void TearDown() override
    {
        // The clock is shared by the whole test program; without this the fixed time would reach
        // the tests that run afterwards.
        Clock::Reset();
        EDIFixture::TearDown();
    }
    // Stores the template as configuration RSP and generates the order's response with it. Gives
    // back the generator's own answer: empty when the file was written, otherwise a text that
    // starts with "Error: ".
    QString Generar(int Pedido, const QString &Plantilla, const QString &Nombre = QStringLiteral("r.EDI"))
    {
        // Some tests generate twice with different templates; the row of the earlier call has to
        // go so that RSP stands for the new one.
        Empresa("DELETE FROM CFGEDI WHERE Codigo = 'RSP'");
        Configuracion(QStringLiteral("RSP"), QStringLiteral("RespuestaPedidos"), QStringLiteral("EDIFACT"), Plantilla);
        return odette->GenerarRespuestaPedidoEDI(Pedido, Carpeta() + u'/' + Nombre, QStringLiteral("RSP"),
                                                 QStringLiteral("ORDRSP"), true);
    }
    // A file that cannot be opened gives a text no message contains, so a comparison never takes a
    // missing file for an empty one.
    QString Leido(const QString &Nombre = QStringLiteral("r.EDI"))
    {
        QFile archivo(Carpeta() + u'/' + Nombre);
        return archivo.open(QIODevice::ReadOnly) ? QString::fromLatin1(archivo.readAll())
                                                 : QStringLiteral("(sin fichero)");
    }
    // Each log row comes as one text with its columns joined by bars, as in "Respuesta
    // Pedido|884|Generado".
    QStringList Log() { return Filas(QStringLiteral("SELECT TipoDocumento, NumeroDocumento, Situacion FROM LOGEDI")); }

    // At 40 characters it is longer than the 35 the customer name may have, so the cut shows: the
    // last five characters are lost and the text ends in "Nor".
    const QString NombreLargo = QStringLiteral("Distribuciones Industriales del Norte SA");
    // An interchange of one order response with a header, its lines and a footer.
    const QString PlantillaCompleta = QStringLiteral(
        "[SISTEMA]\r\nno se emite\r\n[CABECERA]\r\n"
        "UNB+UNOA:3+{BuzonEmisor}+{BuzonReceptor}+{FechaMensaje;yymmdd}:{HoraMensaje;hhnn}+{NumeroRegistro}'\r\n"
        "UNH+{NumeroRegistro;%.6d}+ORDRSP:D:96A:UN'\r\nBGM+231+{SuPedido}+29'\r\nDTM+137:{FechaMensaje;yyyymmdd}:102'"
        "\r\n"
        "NAD+SU+{CodigoProveedor;%d}+{RazonSocialCliente}+{NombreCliente}'\r\n"
        "[LINEAS]\r\nLIN+{NumeroLinea}++{CodigoArticulo}:IN'\r\nQTY+21:{CantidadLinea;0.00}:{UnidadMedida}'\r\n"
        "PRI+AAA:{PrecioNetoLinea;0.00}'\r\n[PIE]\r\nUNS+S'\r\nCNT+2:{NumeroLineas}'\r\n"
        "UNT+{NumeroSegmentos}+{NumeroRegistro;%.6d}'\r\nUNZ+1+{NumeroRegistro}'");
};

// Covers the whole template at once: the text under SISTEMA is not emitted, LINEAS is repeated for
// each line with an article, and the last segment gets its line break although the template ends
// without one.
TEST_F(RespuestaPedidoEDI, TheMessageWalksTheLinesWithArticleInTheirOrder)
{
    ASSERT_EQ(Generar(884, PlantillaCompleta), QString());
    // CNT counts the two lines with an article, not the three stored. UNT counts from UNH to
    // itself: four header segments, two lines of three, then UNS, CNT and UNT make 13, with UNB
    // and UNZ left out.
    EXPECT_EQ(Leido(), QStringLiteral("UNB+UNOA:3+8400009+8400003+250305:0941+884'\r\n"
                                      "UNH+000884+ORDRSP:D:96A:UN'\r\nBGM+231+PO-884+29'\r\nDTM+137:20250305:102'\r\n"
                                      "NAD+SU+4711+%1+%2'\r\n"
                                      "LIN+1++L1:IN'\r\nQTY+21:0.00:LTR'\r\nPRI+AAA:1.50'\r\n"
                                      "LIN+2++K1:IN'\r\nQTY+21:4.00:KGM'\r\nPRI+AAA:2.50'\r\n"
                                      "UNS+S'\r\nCNT+2:2'\r\nUNT+13+000884'\r\nUNZ+1+884'\r\n")
                           .arg(NombreLargo, NombreLargo.left(35)));
    EXPECT_EQ(Log(), QStringList{"Respuesta Pedido|884|Generado"});
}

// An outside EDIFACT reader takes the file for one ORDRSP, and its UNT
// counts the segments from UNH to UNT.
TEST_F(RespuestaPedidoEDI, AnOutsideReaderReadsTheOrderResponse)
{
    ASSERT_EQ(Generar(884, PlantillaCompleta), QString());
    const QString archivo = Carpeta() + QStringLiteral("/r.EDI");
    EXPECT_EQ(MensajesEDIFACT(archivo), std::make_pair(0, QStringLiteral("ORDRSP")));
    QFile leido(archivo);
    ASSERT_TRUE(leido.open(QIODevice::ReadOnly));
    // A segment ends at its apostrophe and the line breaks are only for show, so they go first;
    // otherwise the names would not stand at the start of each piece.
    const QStringList segmentos = QString::fromLatin1(leido.readAll()).remove(QLatin1String("\r\n")).split(u'\'');
    qsizetype unh = -1, unt = -1;
    for (qsizetype i = 0; i < segmentos.size(); ++i) {
        if (segmentos[i].startsWith(QLatin1String("UNH+")))
            unh = i;
        if (segmentos[i].startsWith(QLatin1String("UNT+")))
            unt = i;
    }
    // Both positions start at -1, so this must hold before they are used as indexes below.
    ASSERT_TRUE(unh >= 0 && unt > unh);
    // Field 1 of "UNT+13+000884" is the count. With UNB at position 0, UNH is at 1 and UNT at 13,
    // and 13 - 1 + 1 = 13.
    EXPECT_EQ(segmentos[unt].section(u'+', 1, 1).toLongLong(), unt - unh + 1);
}

TEST_F(RespuestaPedidoEDI, AnOrderWithoutArticleLinesGivesHeaderAndFooterOnly)
{
    ASSERT_EQ(Generar(885, QStringLiteral("[CABECERA]\r\nBGM+{SuPedido}+{CantidadLinea}\r\n[LINEA]\r\nLIN\r\n"
                                          "[PIE]\r\nCNT+2:{NumeroLineas}+{SuPedido}")),
              QString());
    // No line is current in the header, so CantidadLinea has no value and its own name is written
    // in its place; the fields of the order still resolve in the footer.
    EXPECT_EQ(Leido(), QStringLiteral("BGM+PO-885+CantidadLinea\r\nCNT+2:0+PO-885\r\n"));
}

TEST_F(RespuestaPedidoEDI, AFailedGenerationLeavesNeitherFileNorRow)
{
    // An order that does not exist is refused with this exact text.
    EXPECT_EQ(Generar(999, QStringLiteral("[CABECERA]\r\nUNH")),
              QStringLiteral("Error: No se ha encontrado el pedido"));
    // The option %5s does not suit a number, and it comes after UNH has already been read from the
    // template, so the error strikes with the message half built.
    const QString error = Generar(884, QStringLiteral("[CABECERA]\r\nUNH\r\nBGM+{NumeroRegistro;%5s}"));
    EXPECT_TRUE(error.startsWith(QLatin1String("Error: "))) << error;
    EXPECT_EQ(Log(), QStringList());
    // The pattern goes on after .EDI and hidden files are listed too, so a partial file left under
    // a longer or dotted name would also be found.
    EXPECT_EQ(QDir(Carpeta()).entryList({QStringLiteral("*.EDI*")}, QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(RespuestaPedidoEDI, FieldValuesOfTheCustomerAndTheLine)
{
    // The field reader takes no order number: it answers from the order loaded last, so this run
    // has to come first for PO-884, 884 and EUR to be found below.
    ASSERT_EQ(Generar(884, QStringLiteral("[CABECERA]\r\nUNH")), QString());
    const QVariantMap cliente3{{"Codigo", 3}, {"Nombre", NombreLargo}, {"CodigoProveedor", "4711"}};
    const QVariantMap cliente1{
        {"Codigo", 1}, {"Nombre", "Uno"}, {"RazonSocial", "Uno SL"}, {"CodigoProveedor", "PROV1"}};
    // Precio is 3 in each line, so an expected 3.00 means the fallback and 2.50 means Importe
    // divided by Cantidad.
    const auto linea = [](const char *Articulo, double Cantidad, double Importe) {
        return QVariantMap{{"CodigoArticulo", Articulo}, {"Cantidad", Cantidad}, {"Importe", Importe}, {"Precio", 3}};
    };
    // The options work like number formats: %.6d fills 4711 up to 004711 and %-6d fills 884 with
    // blanks on the right. A supplier code that is no number, such as PROV1, comes through %d
    // unchanged, and an unknown field gives its own name.
    const struct
    {
        const char *campo, *opcion;
        QVariantMap cliente, linea;
        const char *esperado;
    } casos[] = {
        {"UnidadMedida", "", cliente3, linea("K1", 1, 1), "KGM"},
        {"UnidadMedida", "", cliente3, linea("K2", 1, 1), "KGM"},
        {"UnidadMedida", "", cliente3, linea("L1", 1, 1), "LTR"},
        {"UnidadMedida", "", cliente3, linea("U1", 1, 1), "PCE"},
        {"UnidadMedida", "", cliente3, linea("E1", 1, 1), "PCE"},
        {"PrecioNetoLinea", "0.00", cliente3, linea("K1", 4, 10), "2.50"},
        {"PrecioNetoLinea", "0.00", cliente3, linea("K1", 0, 10), "3.00"},
        {"PrecioNetoLinea", "0.00", cliente3, linea("K1", 4, 0), "3.00"},
        {"CantidadLinea", "#,##0.000", cliente3, linea("K1", 1234.5, 0), "1.234.500"},
        {"CodigoProveedor", "%d", cliente3, {}, "4711"},
        {"CodigoProveedor", "%.6d", cliente3, {}, "004711"},
        {"CodigoProveedor", "", cliente3, {}, ""},
        {"CodigoProveedor", "%d", cliente1, {}, "PROV1"},
        {"RazonSocialCliente", "", cliente1, {}, "Uno SL"},
        {"SuPedido", "", cliente3, {}, "PO-884"},
        {"NumeroRegistro", "%-6d", cliente3, {}, "884   "},
        {"CodigoMonedaISO", "", cliente3, {}, "EUR"},
        {"NoExiste", "", cliente3, linea("K1", 1, 1), "NoExiste"},
    };
    for (const auto &c : casos) {
        // A case without line values passes a null pointer, as for a field of the header or
        // footer.
        const QVariantMap *l = c.linea.isEmpty() ? nullptr : &c.linea;
        EXPECT_EQ(odette->ValorCampoRespuestaPedidoEDI(QString::fromUtf8(c.campo), QString::fromUtf8(c.opcion), 0, 0, l,
                                                       c.cliente),
                  QString::fromUtf8(c.esperado))
            << c.campo << " " << c.opcion;
    }
}

} // namespace
