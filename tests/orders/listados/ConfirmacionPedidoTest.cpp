// The order confirmation's data: the header row (letterhead, the customer's
// copies and format, valued columns and totals) and the lines (composed
// description, net price, customer's codes, pending quantity), then the form
// printing to a PDF file read back with pdftotext and checked with qpdf.
#include "ListadosPedidosFixture.h"

#include <genew/listados/CajaFormatoImpreso.h>
#include <support/ImprimirQString.h>

#include <genew/core/ConexionInicial.h>
#include <genew/listados/ParametrosListado.h>
#include <orders/ParametrosConfirmacion.h>
#include <orders/listados/Pedilcnf.h>
#include <platform/report/PrintSystem.h>
#include <platform/ui/StdCtrls.h>
#include <support/Programas.h>

#include <QApplication>
#include <QFile>

using namespace qvn;
using namespace qvn::test;

namespace {

// Base of the tests that look at the filled tables alone: they call Rellenar and read the rows
// back with Cabeceras and Lineas, without opening the form.
class ConfirmacionPedido : public ListadosPedidosFixture
{
protected:
    // Writes one general parameter into the module's current row. The change goes through the
    // module's own table rather than SQL, so the row it holds has the new value once Post returns.
    // SetAsString needs the row in edit state, hence Edit before it.
    void ParametroGeneral(const QString &Campo, const QString &Valor)
    {
        TQVNTable *p = Modulo().ParamGenerales;
        p->Edit();
        p->FieldByName(Campo)->SetAsString(Valor);
        p->Post();
    }
};

TEST_F(ConfirmacionPedido, ARangeWithoutOrdersLeavesBothTablesEmpty)
{
    // Order 1 exists, so the empty result comes from the range 50 to 60 and not from an empty
    // database.
    PedidoCompleto(1);
    TRangosConfirmacion rangos;
    rangos.DesdeRegistro = QStringLiteral("50");
    rangos.HastaRegistro = QStringLiteral("60");
    EXPECT_EQ(Rellenar({}, rangos), 0);
    EXPECT_TRUE(Cabeceras().isEmpty());
    EXPECT_TRUE(Lineas().isEmpty());
}

// The letterhead joins its parts with CRLF, then turns a pair of breaks into one. With N, an empty
// company name and D, the text N, break, break, D becomes N, break, D. With both parts empty there
// are three breaks: one pair shrinks to one and the odd break stays, so one blank line is left.
TEST_F(ConfirmacionPedido, TheLetterheadDropsOneBlankLinePerPairOfBreaks)
{
    struct Caso
    {
        const char *RazonSocial;
        const char *Direccion;
        const char *Membrete;
    };
    const Caso casos[] = {
        {"R", "D", "N\r\nR\r\nD\r\n48001 Bilbao\r\nBizkaia España"},
        {"", "D", "N\r\nD\r\n48001 Bilbao\r\nBizkaia España"},
        // Three breaks in a row (two empty parts) leave two.
        {"", "", "N\r\n\r\n48001 Bilbao\r\nBizkaia España"},
        {"R|S", "D", "N\r\nR\r\nS\r\nD\r\n48001 Bilbao\r\nBizkaia España"},
    };
    // With this parameter a bar inside a field stands for a line break, so "R|S" prints as two
    // lines.
    ParametroGeneral(QStringLiteral("CaracterSeparadorCRLF"), QStringLiteral("|"));
    for (const Caso &c : casos) {
        // The order and its lines go before each case, so that PedidoCompleto can create order 1
        // again and a single header is left to read.
        Empresa("DELETE FROM PEDIDO");
        Empresa("DELETE FROM LPEDIDO");
        PedidoCompleto(1);
        // The values are bound, so an empty string is stored as an empty text and not as NULL.
        Empresa("UPDATE PEDIDO SET Nombre = 'N', RazonSocial = ?, Direccion = ?",
                {QString::fromUtf8(c.RazonSocial), QString::fromUtf8(c.Direccion)});
        ASSERT_EQ(Rellenar({}), 1);
        EXPECT_EQ(Cabeceras().first().value(QStringLiteral("Membrete")).toString(), QString::fromUtf8(c.Membrete))
            << c.RazonSocial << "/" << c.Direccion;
    }
}

// The carrier and the forwarder are named from the carriers' master; two
// orders of one carrier are both named, an unknown code leaves the name empty.
TEST_F(ConfirmacionPedido, TheHeaderNamesTheCarrierAndTheForwarder)
{
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("TRANSPRT")}));
    Empresa("INSERT INTO TRANSPRT (Codigo, Nombre) VALUES (4, 'Rápidos'), (5, 'Reexpedidor Norte')");
    PedidoCompleto(1);
    PedidoCompleto(2);
    Empresa("UPDATE PEDIDO SET CodigoTransporte = 4, CodigoReexpedidor = 5");
    // Only order 2 moves to code 9, which none of the inserted carriers has. It follows an order
    // whose forwarder was found, so a name left over from order 1 would show in the last check.
    Empresa("UPDATE PEDIDO SET CodigoReexpedidor = 9 WHERE NumeroRegistro = 2");
    ASSERT_EQ(Rellenar({}), 2);
    const QList<QVariantMap> cabeceras = Cabeceras();
    // An assertion that stops the test, because the positions 0 and 1 are read below.
    ASSERT_EQ(cabeceras.size(), 2);
    for (const QVariantMap &cabecera : cabeceras)
        EXPECT_EQ(cabecera.value(QStringLiteral("NombreTransporte")).toString(), QStringLiteral("Rápidos"));
    EXPECT_EQ(cabeceras.at(0).value(QStringLiteral("NombreReexpedidor")).toString(),
              QStringLiteral("Reexpedidor Norte"));
    EXPECT_EQ(cabeceras.at(1).value(QStringLiteral("NombreReexpedidor")).toString(), QString());
}

// One code in every master names each column from its own master and
// column, in every order of the run.
TEST_F(ConfirmacionPedido, EachNameComesFromItsOwnMasterAndColumn)
{
    // The same code 4 is given to an agent, a payment method, a currency and a carrier, so a
    // lookup in the wrong master would find a row and put a visibly wrong name in the column.
    Empresa("INSERT INTO AGENTE (Codigo, Nombre) VALUES (4, 'Agente Cuatro')");
    Empresa("INSERT INTO FPAGO (Codigo, Descripcion) VALUES (4, 'Giro a 30 días')");
    Empresa("INSERT INTO MONEDA (Codigo, Descripcion, Abreviatura, Cambio, Decimales) VALUES (4, 'Libra', 'GBP', 1, "
            "2)");
    Empresa("INSERT INTO TRANSPRT (Codigo, Nombre) VALUES (4, 'Rápidos'), (5, 'Lentos')");
    PedidoCompleto(1);
    PedidoCompleto(2);
    // The forwarder's code depends on the order: order 1 gets 1 + 3 = 4 and order 2 gets 2 + 3 =
    // 5. The other codes are shared, so the forwarder's name must change between the two headers
    // while the rest stay the same.
    Empresa("UPDATE PEDIDO SET CodigoAgente = 4, CodigoFPago = 4, CodigoMoneda = 4, CodigoTransporte = 4, "
            "CodigoReexpedidor = NumeroRegistro + 3");
    ASSERT_EQ(Rellenar({}), 2);
    const QList<QVariantMap> cabeceras = Cabeceras();
    ASSERT_EQ(cabeceras.size(), 2);
    const struct
    {
        // The second member holds the expected name for order 1 and for order 2, and is indexed by
        // the header's position.
        const char *Columna, *Nombre[2];
    } casos[] = {
        {"NombreAgente", {"Agente Cuatro", "Agente Cuatro"}},
        {"DescripcionFPago", {"Giro a 30 días", "Giro a 30 días"}},
        {"DescripcionMoneda", {"Libra", "Libra"}},
        {"AbreviaturaMoneda", {"GBP", "GBP"}},
        {"NombreTransporte", {"Rápidos", "Rápidos"}},
        {"NombreReexpedidor", {"Rápidos", "Lentos"}},
    };
    for (int i = 0; i < 2; ++i)
        for (const auto &c : casos)
            EXPECT_EQ(cabeceras.at(i).value(QLatin1String(c.Columna)).toString(), QString::fromUtf8(c.Nombre[i]))
                << c.Columna << " " << i;
}

// The customer's format is read from lines of the form Name=Value in the Instrucciones text.
// Printing on paper takes ImpresoPedidoCliente and a PDF takes ImpresoPedidoClienteEMail, with no
// fallback from the second to the first. The number of copies does not depend on the output.
TEST_F(ConfirmacionPedido, TheCustomersFormatAndCopiesFollowTheOutput)
{
    struct Caso
    {
        const char *Instrucciones;
        // A null pointer here stands for a customer whose copies column is NULL, which must give
        // one copy.
        const char *Copias;
        bool PDF;
        const char *CodigoImpreso;
        int NumeroCopias;
    };
    const Caso casos[] = {
        {"ImpresoPedidoCliente=PAPEL", "2", false, "PAPEL", 2},
        // A PDF takes the e-mail format, also when the customer has none.
        {"ImpresoPedidoCliente=PAPEL", nullptr, true, "", 1},
        {"ImpresoPedidoCliente=PAPEL\r\nImpresoPedidoClienteEMail=CORREO", "3", true, "CORREO", 3},
    };
    PedidoCompleto(1);
    for (const Caso &c : casos) {
        // The null pointer becomes an invalid QVariant, which is bound as NULL. Binding an empty
        // text instead would test another case.
        Empresa(
            "UPDATE CLIENTE SET Instrucciones = ?, CopiasPedido = ?",
            {QString::fromLatin1(c.Instrucciones), c.Copias ? QVariant(QString::fromLatin1(c.Copias)) : QVariant()});
        TOpcionesConfirmacion opciones;
        opciones.SalidaPDF = c.PDF;
        ASSERT_EQ(Rellenar(opciones), 1);
        const QVariantMap cabecera = Cabeceras().first();
        EXPECT_EQ(cabecera.value(QStringLiteral("CodigoImpreso")).toString(), QString::fromLatin1(c.CodigoImpreso))
            << c.Instrucciones;
        EXPECT_EQ(cabecera.value(QStringLiteral("NumeroCopias")).toInt(), c.NumeroCopias);
    }
    // An order of a customer that does not exist: no format, one copy.
    Empresa("UPDATE PEDIDO SET CodigoCliente = 99");
    // The customer's row still holds both formats and 3 copies from the last case, so an empty
    // format and one copy show that nothing was taken from it.
    ASSERT_EQ(Rellenar({}), 1);
    EXPECT_EQ(Cabeceras().first().value(QStringLiteral("CodigoImpreso")).toString(), QString());
    EXPECT_EQ(Cabeceras().first().value(QStringLiteral("NumeroCopias")).toInt(), 1);
}

// The order's own line comes to 90 at 21 % tax, so its total is 90 × 1.21 = 108.9. Printing the
// cancelled line as well adds its 5 to the base: 95 × 1.21 = 114.95. The line of quantity 0 is
// printed in every case and adds nothing.
TEST_F(ConfirmacionPedido, ValuedColumnsAndTotalsFollowTheBoxes)
{
    PedidoCompleto(1);
    // A cancelled line and a line of quantity 0.
    Empresa("INSERT INTO LPEDIDO (NumeroRegistro, Linea, CodigoArticulo, Descripcion, Cantidad, Precio, Importe, "
            "PorcentajeIVA, Estado) VALUES (1, 2, 'A-001', 'Tornillo', 1, 5, 5, 21, 'Anulado'), "
            "(1, 3, 'A-001', 'Tornillo', 0, 7, 0, 21, 'Pendiente')");
    struct Caso
    {
        // True leaves cancelled lines out of both the printed rows and the totals.
        bool Excluir;
        bool Valoradas;
        int Lineas;
        // An empty text is expected when the document is not valued, since Cifra gives an empty
        // text for a NULL column.
        const char *Total;
        const char *Base;
    };
    const Caso casos[] = {
        {true, true, 2, "108.9", "90"},
        // Cancelled lines printed and counted.
        {false, true, 3, "114.95", "95"},
        {true, false, 2, "", ""},
    };
    // The header columns that carry money or percentages. Without values they must be NULL rather
    // than 0, because a 0 would be a figure that the form could print.
    const QStringList valoradasCabecera{
        "DtoPPago",        "ImporteDtoPPago",     "RgoFinanciacion", "ImporteRgoFinanciacion",
        "DtoComercial",    "ImporteDtoComercial", "DtoEspecial",     "ImporteDtoEspecial",
        "ImporteEmbalaje", "ImportePortes",       "ImporteAnticipo", "Subtotal",
        "BaseImponible",   "Impuestos",           "TotalPedido",     "BaseImponible1",
        "PorcentajeIVA1",  "ImporteIVA1",         "Seguros",         "Fletes"};
    // The same rule for the lines. The net price is in the list because it would reveal the amount
    // even with the price hidden.
    const QStringList valoradasLinea{"Precio",  "Dto1",          "Dto2",          "Dto3",
                                     "Importe", "PorcentajeIVA", "PorcentajeRgo", "PrecioNeto"};
    for (const Caso &c : casos) {
        TOpcionesConfirmacion opciones;
        opciones.ExcluirLineasAnuladas = c.Excluir;
        opciones.Valoradas = c.Valoradas;
        ASSERT_EQ(Rellenar(opciones), 1);
        const QVariantMap cabecera = Cabeceras().first();
        // The total is compared as text through Cifra, which also tells a missing figure from a
        // zero.
        EXPECT_EQ(Cifra(cabecera.value(QStringLiteral("TotalPedido"))), QString::fromLatin1(c.Total));
        EXPECT_EQ(Cifra(cabecera.value(QStringLiteral("BaseImponible1"))), QString::fromLatin1(c.Base));
        const QList<QVariantMap> lineas = Lineas();
        // The row count is the same with and without values: in the unvalued case the cancelled
        // line is left out because of Excluir, not because of Valoradas.
        ASSERT_EQ(lineas.size(), c.Lineas);
        if (!c.Valoradas) {
            for (const QString &columna : valoradasCabecera)
                EXPECT_TRUE(cabecera.value(columna).isNull()) << columna.toStdString();
            for (const QVariantMap &linea : lineas)
                for (const QString &columna : valoradasLinea)
                    EXPECT_TRUE(linea.value(columna).isNull()) << columna.toStdString();
            // The checks below expect figures such as the net price 9, which an unvalued run does
            // not have.
            continue;
        }
        // Lines numbered in the document, their own number kept; no net price for quantity 0.
        EXPECT_EQ(lineas.first().value(QStringLiteral("Linea")).toInt(), 1);
        // Net price is the line's amount divided by its quantity: 90 / 10 = 9.
        EXPECT_EQ(Cifra(lineas.first().value(QStringLiteral("PrecioNeto"))), QStringLiteral("9"));
        EXPECT_EQ(lineas.last().value(QStringLiteral("Linea")).toInt(), c.Lineas);
        EXPECT_EQ(lineas.last().value(QStringLiteral("LineaRegistro")).toInt(), 3);
        EXPECT_TRUE(lineas.last().value(QStringLiteral("PrecioNeto")).isNull());
        // So the lines table shows them when the run ends, as the engine reads it.
        LTemporal->Last();
        // The same row is checked in the live table too, not only in the copy that Lineas returns:
        // a NULL must still be NULL there, and no extra row may be left behind.
        EXPECT_TRUE(LTemporal->FieldByName(QStringLiteral("PrecioNeto"))->IsNull());
        EXPECT_EQ(LTemporal->RecordCount(), c.Lineas);
    }
}

// The values differ wherever a mix-up between neighbouring columns is likely, such as the three
// discounts or the two percentages, so that one column copied into another is noticed.
TEST_F(ConfirmacionPedido, EachCopiedColumnTakesTheOrderLinesOwnValue)
{
    PedidoCompleto(1);
    // The amount is set apart from price and discounts on purpose. The net price must be 113.75 /
    // 9.5 = 11.973684, rounded to six decimals; applying discounts of 1, 2 and 3 % to 12.5 would
    // give about 11.76 instead.
    Empresa("UPDATE LPEDIDO SET SuLineaPedido = 'SL-7', FechaEntrega = '2026-05-04', NumeroOrden = 31, Version = "
            "'V2', Precio = 12.5, Dto1 = 1, Dto2 = 2, Dto3 = 3, Importe = 113.75, PorcentajeIVA = 10, "
            "PorcentajeRgo = 1.4, Cantidad = 9.5 WHERE NumeroRegistro = 1");
    ASSERT_EQ(Rellenar({}), 1);
    const QList<QVariantMap> lineas = Lineas();
    ASSERT_EQ(lineas.size(), 1);
    const QVariantMap &linea = lineas.first();
    const struct
    {
        const char *Columna, *Valor;
    } casos[] = {
        {"CodigoArticulo", "D'OR"},
        {"SuLineaPedido", "SL-7"},
        {"Estado", "Pendiente"},
        {"NumeroOrden", "31"},
        {"Version", "V2"},
        {"Cantidad", "9.5"},
        {"Precio", "12.5"},
        {"Dto1", "1"},
        {"Dto2", "2"},
        {"Dto3", "3"},
        {"Importe", "113.75"},
        {"PorcentajeIVA", "10"},
        {"PorcentajeRgo", "1.4"},
        {"LineaRegistro", "1"},
        {"PrecioNeto", "11.973684"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(Cifra(linea.value(QLatin1String(c.Columna))), QString::fromUtf8(c.Valor)) << c.Columna;
    // The delivery date comes back as a date and time, so only its date part is compared, apart
    // from the table of texts.
    EXPECT_EQ(linea.value(QStringLiteral("FechaEntrega")).toDateTime().date(), QDate(2026, 5, 4));
}

// A line's row is the same after a line with every column filled as on its
// own: nothing of the line before is left in it, valued or not.
TEST_F(ConfirmacionPedido, ALineKeepsNothingOfTheLineBefore)
{
    PedidoCompleto(1);
    Empresa("UPDATE ARTICULO SET Version = 'V9', CodigoEnvaseInterno = 'CAJA' WHERE Codigo = 'D''OR'");
    // The row of a bare line 2 of order 1, after line 1 of every column filled or alone.
    const auto ultima = [&](bool ConPrimera, const TOpcionesConfirmacion &Opciones) {
        // The order's header stays and only its lines are rebuilt, so both runs print the same
        // order.
        Empresa("DELETE FROM LPEDIDO");
        if (ConPrimera)
            Empresa("INSERT INTO LPEDIDO (NumeroRegistro, Linea, CodigoArticulo, Descripcion, DescripcionAmpliada, "
                    "Cantidad, Precio, Dto1, Dto2, Dto3, Importe, PorcentajeIVA, PorcentajeRgo, SuLineaPedido, "
                    "FechaEntrega, NumeroOrden, Version, Estado) VALUES (1, 1, 'D''OR', 'Tornillo dorado', 'Rosca "
                    "fina', 10, 10, 1, 2, 3, 94.11, 21, 1.4, 'SL-7', '2026-05-04', 31, 'V2', 'Pendiente')");
        // The bare line has number 2 in both runs, which keeps LineaRegistro equal. It has no
        // article, no description and quantity 0, so most of its columns have no source and would
        // keep an old value if the row were not cleared.
        Empresa("INSERT INTO LPEDIDO (NumeroRegistro, Linea, Cantidad, Estado) VALUES (1, 2, 0, 'Pendiente')");
        // EXPECT is used here because a Google Test ASSERT cannot be used in a function that
        // returns a value.
        EXPECT_EQ(Rellenar(Opciones), 1);
        const QList<QVariantMap> lineas = Lineas();
        EXPECT_EQ(lineas.size(), ConPrimera ? 2 : 1);
        if (ConPrimera) {
            // Makes sure that the first line really left something that could be carried over;
            // otherwise the comparison would prove nothing.
            EXPECT_EQ(lineas.first().value(QStringLiteral("CodigoEnvaseInterno")).toString(), QStringLiteral("CAJA"));
        }
        // QList's value returns an empty map when the index is out of range, so a failed run ends
        // in a failed comparison and not in a crash.
        QVariantMap fila = lineas.value(lineas.size() - 1);
        // The number within the document does differ: the bare line is 2 after another line and 1
        // on its own.
        fila.remove(QStringLiteral("Linea"));
        return fila;
    };
    for (const bool valoradas : {true, false}) {
        TOpcionesConfirmacion opciones;
        opciones.Valoradas = valoradas;
        // Whole rows are compared, so a column added later to the lines table is covered without
        // touching this test.
        EXPECT_EQ(ultima(true, opciones), ultima(false, opciones)) << valoradas;
    }
}

// An order's header row is the same after an order of every column filled
// as on its own: nothing of the order before is left in it, valued or not.
TEST_F(ConfirmacionPedido, AHeaderKeepsNothingOfTheOrderBefore)
{
    Empresa("INSERT INTO AGENTE (Codigo, Nombre) VALUES (4, 'Agente Cuatro')");
    Empresa("INSERT INTO TRANSPRT (Codigo, Nombre) VALUES (4, 'Rápidos')");
    // The people responsible are found by table name and key. The key is the text '1', so the row
    // belongs to order 1 and order 2 has none.
    Empresa("INSERT INTO RESPDOC (NombreTabla, ClaveTabla, RealizadoPor, FechaRealizacion, AprobadoPor, "
            "FechaAprobacion) VALUES ('PEDIDO', '1', 7, '2026-01-02', 8, '2026-01-03')");
    Empresa("UPDATE CLIENTE SET Instrucciones = 'ImpresoPedidoCliente=PAPEL', CopiasPedido = '3', CIF = 'B1'");
    PedidoCompleto(1);
    // This has no WHERE clause and must run before order 2 is created, so that only order 1 gets
    // these values.
    Empresa("UPDATE PEDIDO SET CodigoAgente = 4, CodigoTransporte = 4, CodigoReexpedidor = 4, Reexpedidor = 'R', "
            "Observaciones = 'Observaciones de Pedido=Tarde', Incoterms = 'FCA', DtoPPago = 2, Seguros = 3");
    PedidoCompleto(2);
    // Order 2 loses its customer and its address, so its header has as few sources as possible and
    // anything inherited from order 1 stands out.
    Empresa("UPDATE PEDIDO SET CodigoCliente = 99, Nombre = NULL, RazonSocial = NULL, Direccion = NULL, "
            "CodigoPostal = NULL, Poblacion = NULL, Provincia = NULL, Pais = NULL WHERE NumeroRegistro = 2");
    for (const bool valoradas : {true, false}) {
        TOpcionesConfirmacion opciones;
        opciones.Valoradas = valoradas;
        ASSERT_EQ(Rellenar(opciones), 2);
        const QList<QVariantMap> ambas = Cabeceras();
        ASSERT_EQ(ambas.size(), 2);
        // This and the next check confirm that order 1 filled the customer's and the responsible
        // people's columns, which are the ones that order 2 must not inherit.
        EXPECT_EQ(ambas.first().value(QStringLiteral("CodigoImpreso")).toString(), QStringLiteral("PAPEL"));
        EXPECT_EQ(ambas.first().value(QStringLiteral("RealizadoPor")).toInt(), 7);
        TRangosConfirmacion segunda;
        // Only the lower limit is set. Starting at 2 leaves order 1 out, so order 2 is filled with
        // no order before it.
        segunda.DesdeRegistro = QStringLiteral("2");
        ASSERT_EQ(Rellenar(opciones, segunda), 1);
        // Both runs use the same options, so any difference between the two rows can only come
        // from order 1 having been filled first.
        EXPECT_EQ(ambas.last(), Cabeceras().first()) << valoradas;
    }
}

// Every header column the order fills takes that order's own value, under
// its own name or the header's; each value distinct, so that one taken for
// another shows.
TEST_F(ConfirmacionPedido, EachHeaderColumnTakesTheOrdersOwnValue)
{
    PedidoCompleto(1);
    const struct
    {
        // Cabecera is the column's name in the header when it differs from the order's. Null means
        // that both share the name; only Estado changes, to EstadoGlobal.
        const char *Columna, *Valor, *Cabecera;
    } casos[] = {
        {"CodigoAgente", "3", nullptr},
        {"CodigoFPago", "4", nullptr},
        {"Cambio", "1.75", nullptr},
        {"CodigoTransporte", "6", nullptr},
        {"CodigoReexpedidor", "7", nullptr},
        {"Reexpedidor", "Reexpedidor Sur", nullptr},
        {"PlazoEntrega", "Dos semanas", nullptr},
        {"SuPedido", "SP-11", nullptr},
        {"TipoPortes", "Debidos", nullptr},
        {"TipoEmbalaje", "Caja", nullptr},
        {"MarcasEmbalaje", "Frágil", nullptr},
        {"NumeroBultos", "8", nullptr},
        {"PesoNeto", "9.5", nullptr},
        {"PesoBruto", "10.5", nullptr},
        {"Volumen", "11.5", nullptr},
        {"Observaciones", "Observaciones de Pedido=Por la tarde", nullptr},
        {"Incoterms", "FCA", nullptr},
        {"CodigoResponsableCuenta", "12", nullptr},
        {"DtoPPago", "1.5", nullptr},
        {"RgoFinanciacion", "2.5", nullptr},
        {"DtoComercial", "3.5", nullptr},
        {"DtoEspecial", "4.5", nullptr},
        {"ImporteEmbalaje", "5.25", nullptr},
        {"ImportePortes", "6.25", nullptr},
        {"ImporteAnticipo", "7.25", nullptr},
        {"Seguros", "8.25", nullptr},
        {"Fletes", "9.25", nullptr},
        {"CIF", "B48000001", nullptr},
        {"Estado", "Previsto", "EstadoGlobal"},
        {"Nombre", "N", nullptr},
        {"RazonSocial", "R", nullptr},
        {"Direccion", "D", nullptr},
        {"CodigoPostal", "48002", nullptr},
        {"Poblacion", "P", nullptr},
        {"Provincia", "V", nullptr},
        {"Pais", "E", nullptr},
    };
    // A column name cannot be bound as a parameter, so it is placed in the statement from the
    // table above, while the value is bound.
    for (const auto &c : casos)
        Empresa(QStringLiteral("UPDATE PEDIDO SET %1 = ?").arg(QLatin1String(c.Columna)), {QString::fromUtf8(c.Valor)});
    ASSERT_EQ(Rellenar({}), 1);
    const QVariantMap cabecera = Cabeceras().first();
    // Cifra passes ordinary texts through unchanged, so one comparison serves for both names and
    // figures.
    for (const auto &c : casos)
        EXPECT_EQ(Cifra(cabecera.value(QLatin1String(c.Cabecera ? c.Cabecera : c.Columna))), QString::fromUtf8(c.Valor))
            << c.Columna;
    EXPECT_EQ(cabecera.value(QStringLiteral("CodigoCliente")).toInt(), 1);
    EXPECT_EQ(cabecera.value(QStringLiteral("FechaPedido")).toDateTime().date(), QDate::currentDate());
    // The letterhead is built from the same fields: postal code and town share a line, and so do
    // province and country.
    EXPECT_EQ(cabecera.value(QStringLiteral("Membrete")).toString(), QStringLiteral("N\r\nR\r\nD\r\n48002 P\r\nV E"));
    // The remarks column keeps the whole text, as the table above checks, while this one takes
    // only what follows "Observaciones de Pedido=".
    EXPECT_EQ(cabecera.value(QStringLiteral("ObservacionesPedido")).toString(), QStringLiteral("Por la tarde"));
}

// An empty layout acts like Descripcion+DescripcionAmpliada. When both parts are in the layout the
// break between them is written even if the extended text is empty, which explains the trailing
// CRLF. A name that is not known, such as Otro, adds neither text nor break.
TEST_F(ConfirmacionPedido, TheDescriptionFollowsTheConfiguredLayout)
{
    struct Caso
    {
        const char *Configuracion;
        const char *Ampliada;
        const char *Descripcion;
    };
    const Caso casos[] = {
        {"", "", "Tornillo dorado\r\n"},
        {"", "Rosca fina", "Tornillo dorado\r\nRosca fina"},
        {"Descripcion+DescripcionAmpliada", "", "Tornillo dorado\r\n"},
        // Without the short description in the layout, an empty extended text falls back on it.
        {"DescripcionAmpliada", "", "Tornillo dorado"},
        {"DescripcionAmpliada", "Rosca fina", "Rosca fina"},
        {"Descripcion+Otro", "Rosca fina", "Tornillo dorado"},
    };
    PedidoCompleto(1);
    for (const Caso &c : casos) {
        // The layout is changed in the table between runs, so each run has to take the current
        // value and not one kept from the run before.
        Empresa("UPDATE PARAPEDI SET CfgDescripcionPedido = ?", {QString::fromLatin1(c.Configuracion)});
        Empresa("UPDATE LPEDIDO SET DescripcionAmpliada = ?", {QString::fromLatin1(c.Ampliada)});
        ASSERT_EQ(Rellenar({}), 1);
        EXPECT_EQ(Lineas().first().value(QStringLiteral("Descripcion")).toString(), QString::fromLatin1(c.Descripcion))
            << c.Configuracion << "/" << c.Ampliada;
    }
}

// Four lines cover the combinations: an article with a customer's code, one without, one missing
// from the master and a finished line. CodigoAlternativo holds only the customer's code, while
// CodigoAlternativo2 falls back on the article's own code.
TEST_F(ConfirmacionPedido, LinesCarryTheCustomersCodesAndWhatIsStillToShip)
{
    PedidoCompleto(1);
    Empresa("INSERT INTO LPEDIDO (NumeroRegistro, Linea, CodigoArticulo, Descripcion, Cantidad, Importe, Estado) "
            "VALUES (1, 2, 'A-001', 'Tornillo', 3, 3, 'Pendiente'), (1, 3, 'NO-EXISTE', 'Suelto', 1, 1, "
            "'Pendiente'), (1, 4, 'A-001', 'Tornillo', 2, 2, 'Terminado')");
    Empresa("INSERT INTO LALBARAN (NumeroAlbaran, Linea, Cantidad, NumeroRegistro, LineaRegistro) VALUES "
            "(5, 1, 4, 1, 1)");
    ASSERT_EQ(Rellenar({}), 1);
    const QList<QVariantMap> lineas = Lineas();
    ASSERT_EQ(lineas.size(), 4);
    // Joins the four columns with bars, so an empty code shows as two bars together and a failure
    // prints the whole row.
    const auto columnas = [](const QVariantMap &L) {
        return QStringList{L.value(QStringLiteral("CodigoArticulo")).toString(),
                           L.value(QStringLiteral("CodigoAlternativo")).toString(),
                           L.value(QStringLiteral("CodigoAlternativo2")).toString(),
                           Cifra(L.value(QStringLiteral("CantidadPendienteEnviar")))}
            .join(u'|');
    };
    EXPECT_EQ(columnas(lineas[0]), QStringLiteral("D'OR|ALT-7|ALT-7|6"));
    // No delivery exists for this line, so its full quantity of 3 is pending.
    EXPECT_EQ(columnas(lineas[1]), QStringLiteral("A-001||A-001|3"));
    EXPECT_EQ(columnas(lineas[2]), QStringLiteral("NO-EXISTE|||1")) << "no article, no codes";
    EXPECT_EQ(columnas(lineas[3]), QStringLiteral("A-001||A-001|0")) << "a finished line has nothing to ship";
}

// The value may be a text, a number or NULL. Whatever does not give a usable count becomes one
// copy.
TEST(CopiasConfirmacion, ANumberOrOne)
{
    EXPECT_EQ(CopiasConfirmacion(QStringLiteral("2")), 2);
    EXPECT_EQ(CopiasConfirmacion(QStringLiteral("x")), 1);
    EXPECT_EQ(CopiasConfirmacion(QVariant()), 1);
    EXPECT_EQ(CopiasConfirmacion(0), 1) << "no copies would print nothing";
}

// Base of the tests that run the form itself. The caller's choices reach the form through global
// variables, so a test sets them first and calls Abrir afterwards.
class ListadoConfirmacion : public ListadosPedidosFixture
{
protected:
    // The globals outlive a test, so they are cleared here; otherwise a format or an order number
    // from one test would be picked up by the form of the next.
    void SetUp() override
    {
        ListadosPedidosFixture::SetUp();
        SetPrintSystem(&impresoras);
        FormatoImpresoConfirmacion.clear();
        TipoDocumentoImpresoConfirmacion.clear();
        NumeroPedidoConfirmacionDesde = NumeroPedidoConfirmacionHasta = 0;
    }
    // The form goes first, while the print system and the base fixture's data are still in place.
    // The print system is then unset because it points to a member that is destroyed with the
    // fixture.
    void TearDown() override
    {
        form.reset();
        SetPrintSystem(nullptr);
        ListadosPedidosFixture::TearDown();
    }
    // Opens a new form that prints to the test's PDF file with no preview. The form held before is
    // destroyed, so a reference returned by an earlier call must not be used again.
    TfPEDILCNF &Abrir()
    {
        form.reset(TForm::Create<TfPEDILCNF>(nullptr));
        // The prefix "PDF:" followed by a path sends the output to that file instead of a printer.
        // Here it is set by property name; another test uses the setter.
        form->WriteProperty(QStringLiteral("ImpresoraIncondicional"), QStringLiteral("PDF:") + Pdf());
        form->VisualizacionPrevia->SetChecked(false);
        return *form;
    }
    // The name is the same throughout a test, so a test that checks for the file after several
    // runs has to delete it in between.
    QString Pdf() const { return folder.File(QStringLiteral("confirmacion.pdf")); }

    TRecordingPrintSystem impresoras;
    std::unique_ptr<TfPEDILCNF> form;
};

TEST_F(ListadoConfirmacion, ACallersOrderReachesThePdf)
{
    // The test fails at once if a tool is not installed, instead of failing later on an empty
    // output.
    ASSERT_TRUE(ProgramaInstalado(QStringLiteral("/usr/bin/pdftotext")));
    ASSERT_TRUE(ProgramaInstalado(QStringLiteral("/usr/bin/qpdf")));
    PedidoCompleto(1);
    PedidoCompleto(2);
    // Plays the part of a caller that wants order 2 only. Order 1 exists as well, so the limits
    // matter.
    NumeroPedidoConfirmacionDesde = NumeroPedidoConfirmacionHasta = 2;
    ClientePedidoConfirmacionDesde = ClientePedidoConfirmacionHasta = 1;
    FechaPedidoConfirmacionDesde = QDate(1980, 1, 1);
    FechaPedidoConfirmacionHasta = QDate(3000, 1, 1);
    FormatoImpresoConfirmacion = QStringLiteral("PE");
    TfPEDILCNF &f = Abrir();
    EXPECT_EQ(f.DesdeRegistro->Text(), QStringLiteral("2"));
    EXPECT_EQ(f.FormatoElegido(), QStringLiteral("PE"));
    // Opening the form resets the number, so a form opened later does not start with this caller's
    // order.
    EXPECT_EQ(NumeroPedidoConfirmacionHasta, 0) << "read once";
    // Calls the handler by its name, as an event would be resolved, while the other tests call it
    // directly. The result says whether the call went through.
    ASSERT_TRUE(f.InvokeMethod(QStringLiteral("pbListarClick")));
    EXPECT_EQ(mensajes.Textos(), QStringList());
    // Starts at -1 so that a program that did not run is not taken for the success code 0.
    int salida = -1;
    SalidaPrograma(QStringLiteral("qpdf"), {QStringLiteral("--check"), Pdf()}, &salida);
    EXPECT_EQ(salida, 0);
    // One page: the header, the line and the total together.
    const QStringList hojas =
        SalidaPrograma(QStringLiteral("pdftotext"), {Pdf(), QStringLiteral("-")}).split(u'\f', Qt::SkipEmptyParts);
    // pdftotext ends each page with a form feed, so the text is split there and the empty piece
    // after the last one is dropped. The number of pieces is the number of pages.
    ASSERT_EQ(hojas.size(), 1) << hojas.join(u'|').toStdString();
    // The figures are looked for as printed, with a decimal comma and two decimals: the total
    // 108.9 appears as 108,90.
    for (const char *esperado : {"O'NEIL", "D'OR", "10,00", "108,90"})
        EXPECT_TRUE(hojas.first().contains(QString::fromUtf8(esperado))) << esperado << "\n"
                                                                         << hojas.first().toStdString();
    EXPECT_FALSE(f.Listando());
}

TEST_F(ListadoConfirmacion, FormatsFallBackToBothOrderTypesByDescription)
{
    // The new format has the first code but the last description, so its place at the end of the
    // list shows that the order is by description. The invoice format must not appear.
    Empresa("INSERT INTO IMPRESO (Codigo, Descripcion, TipoDocumento) VALUES ('AA', 'Zeta pedido', 'Pedido "
            "Cliente'), ('ZZ', 'Otro', 'Factura')");
    // No format inserted here has this document type, which is what makes the form fall back on
    // the order types.
    TipoDocumentoImpresoConfirmacion = QStringLiteral("Cesta");
    TfPEDILCNF &f = Abrir();
    EXPECT_EQ(
        f.EditFormatoImpreso->Items(),
        QStringList({QStringLiteral("Pedido correo"), QStringLiteral("Pedido papel"), QStringLiteral("Zeta pedido")}));
    // SetUp left the requested format empty, so this one is the form's own choice.
    EXPECT_EQ(f.FormatoElegido(), QStringLiteral("PE"));
}

// Each wrong value must stop the run with a single message before any file is written.
TEST_F(ListadoConfirmacion, WrongParametersPrintNothing)
{
    PedidoCompleto(1);
    struct Caso
    {
        // Spoils one field of a form that is otherwise valid, so the message can only come from
        // that field.
        std::function<void(TfPEDILCNF &)> Preparar;
        QString Aviso;
    };
    // The cases are no format chosen, a text that merely starts with a number, a name where a code
    // is expected, and a day that February does not have.
    const Caso casos[] = {
        {[](TfPEDILCNF &f) { f.EditFormatoImpreso->SetItemIndex(-1); },
         QStringLiteral("¡Debe definir el Formato del Impreso")},
        {[](TfPEDILCNF &f) { f.DesdeRegistro->SetText(QStringLiteral("1 OR 1=1")); },
         QStringLiteral("¡El valor de Desde Pedido es incorrecto! Repita por favor.")},
        {[](TfPEDILCNF &f) { f.HastaCliente->SetText(QStringLiteral("O'NEIL")); },
         QStringLiteral("¡El valor de Hasta Cliente es incorrecto! Repita por favor.")},
        {[](TfPEDILCNF &f) { f.HastaFecha->SetText(QStringLiteral("31/02/2024")); },
         QStringLiteral("¡La fecha de Hasta Fecha es incorrecta! Repita por favor.")},
    };
    for (const Caso &c : casos) {
        mensajes.Mostrados.clear();
        // Clears the file that an earlier case could have left, so its absence below speaks for
        // this case alone.
        QFile::remove(Pdf());
        // A new form for each case, so the wrong value of the case before is gone.
        TfPEDILCNF &f = Abrir();
        c.Preparar(f);
        f.pbListarClick(nullptr);
        EXPECT_EQ(mensajes.Textos(), QStringList{c.Aviso});
        EXPECT_FALSE(QFile::exists(Pdf())) << c.Aviso.toStdString();
    }
}

TEST_F(ListadoConfirmacion, ARunWithoutOrdersStillCallsTheEngine)
{
    // No order is created, so the default limits find nothing.
    TfPEDILCNF &f = Abrir();
    f.pbListarClick(nullptr);
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¡No hay datos para procesar!")}) << "the engine's answer";
    EXPECT_FALSE(f.Listando());
}

TEST_F(ListadoConfirmacion, AFailedRunLeavesTheFormClosableAndRerunnable)
{
    PedidoCompleto(1);
    TfPEDILCNF &f = Abrir();
    // A PDF into a folder that does not exist fails inside the engine.
    f.SetImpresoraIncondicional(QStringLiteral("PDF:") + folder.File(QStringLiteral("no/existe/x.pdf")));
    // Both outcomes are accepted, an exception or a plain return: what matters is the state in
    // which the form is left.
    try {
        f.pbListarClick(nullptr);
    } catch (const std::exception &) {
        // The global handler's part.
    }
    // Listando must be false again and the wait cursor removed even when the run fails halfway;
    // otherwise the form would still count as busy.
    EXPECT_FALSE(f.Listando());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The same form is used again, without Abrir, because the point is that a failed run leaves
    // nothing in it that blocks the next one.
    f.SetImpresoraIncondicional(QStringLiteral("PDF:") + Pdf());
    // Drops the messages of the failed run, so that the text shown if the last check fails belongs
    // to the second run.
    mensajes.Mostrados.clear();
    f.pbListarClick(nullptr);
    EXPECT_TRUE(QFile::exists(Pdf())) << mensajes.Textos().join(u'|').toStdString();
}

} // namespace
