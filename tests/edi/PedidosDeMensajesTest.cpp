// Customer orders from stored messages: schedules that replace what earlier
// ones left pending and are reduced by what was shipped after the customer's
// acknowledged note, firm orders appended to their order, the values of the
// order lines, and a generation that fails leaving everything as it was.
#include "EDIFixture.h"

#include <genew/modulo/SesionAplicacion.h>
#include <orders/MDCommonComercial.h>
#include <orders/MDPedidos.h>
#include <platform/sql/SqlEngine.h>
#include <sales/MDFacturacion.h>

#include <sqlite3.h>

using namespace qvn;
using namespace qvn::test;

namespace {

class PedidosDeMensajes : public EDIFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(EDIFixture::SetUp());
        ASSERT_TRUE(
            EmpresaConTablas({QStringLiteral("PARAGENE"), QStringLiteral("PARAFACT"), QStringLiteral("MONEDA"),
                              QStringLiteral("SERIE"), QStringLiteral("PEDIDO"), QStringLiteral("LPEDIDO"),
                              QStringLiteral("PARAPEDI"), QStringLiteral("ALBARAN"), QStringLiteral("LALBARAN"),
                              QStringLiteral("PARAALMA"), QStringLiteral("TARIFA"), QStringLiteral("CLIEARTR"),
                              QStringLiteral("GACLIART"), QStringLiteral("GRANTAB"), QStringLiteral("GRANALIS")}));
        Empresa(
            "INSERT INTO PARAGENE (IdRegistro, DtosCascadaVenta, IncluirPortesEnDtosVenta, "
            "IVARgoFinanciacionVenta, TipoCambioInvertido, CodigoMonedaBase) VALUES (1, 'SI', 'NO', 'NO', 'NO', 1)");
        Empresa("INSERT INTO MONEDA (Codigo, Descripcion, Cambio, Decimales) VALUES (1, 'EUR', 1, 2)");
        Empresa("INSERT INTO PARAPEDI (IdRegistro, Series, SituacionPedido) VALUES (1, 'NO', 'Pendiente')");
        Empresa("UPDATE CLIENTE SET CodigoMoneda = 1, CodigoFPago = 1, DtoComercial = 0, DtoPPago = 0");
        Empresa("UPDATE CLIEARTI SET PrecioVenta = 8, DtoLinea1 = 10 WHERE CodigoArticulo = 'A'");
        Empresa("UPDATE DIRCCION SET RazonSocial = 'Planta Uno S.L.', Poblacion = 'Vitoria'");
        SesionAplicacion.DecimalesMonedaBase = 2;
        comercial = new TMDCommonComercial(&dueno);
        comercial->SetConnection(QStringLiteral("ON"), {});
        pedidos = new TMDPedidos(&dueno);
        facturacion = new TMDFacturacion(&dueno);
    }

    // A stored message of customer 1 dated 5 March 2025; each line's Asignaciones (an UPDATE's SET list) over
    // article A, point P1 and order PED1.
    void Mensaje(const QString &Numero, const QString &Tipo, const QStringList &Lineas)
    {
        Empresa("INSERT INTO DELINS (NumeroMensaje, CodigoCliente, FechaMensaje, Tipo) VALUES (?, 1, "
                "'2025-03-05 00:00:00.000', ?)",
                {Numero, Tipo});
        for (int i = 0; i < Lineas.size(); ++i) {
            Empresa("INSERT INTO LDELINS (NumeroMensaje, Linea, CodigoArticulo, CodigoDireccionEnvio, SuPedido, "
                    "FechaEntrega) VALUES (?, ?, 'A', 'P1', 'PED1', '2025-03-20 00:00:00.000')",
                    {Numero, i + 1});
            Empresa(QStringLiteral("UPDATE LDELINS SET ") + Lineas[i] +
                        QStringLiteral(" WHERE NumeroMensaje = ? AND Linea = ?"),
                    {Numero, i + 1});
        }
    }
    // A delivery note of customer 1 to P1 shipping Cantidad of A (of an order line when given).
    void Albaran(int Numero, int Cantidad, int Registro = 0, int Linea = 0)
    {
        Empresa("INSERT INTO ALBARAN (NumeroAlbaran, CodigoCliente, CodigoDireccionEnvio) VALUES (?, 1, 'P1')",
                {Numero});
        Empresa("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Cantidad, NumeroRegistro, "
                "LineaRegistro) VALUES (?, 1, 'A', ?, ?, ?)",
                {Numero, Cantidad, Registro, Linea});
    }
    bool Generar(const QString &Numero) { return odette->GenerarPedidosDeCliente(Numero); }
    QStringList LineasPedido()
    {
        return Filas(QStringLiteral("SELECT NumeroRegistro, Linea, Cantidad, Estado FROM LPEDIDO ORDER BY "
                                    "NumeroRegistro, Linea"));
    }
    // The rows of the tables a generation writes, to compare before and after.
    QStringList Todo()
    {
        QStringList todo;
        for (const char *sentencia :
             {"SELECT NumeroRegistro, SuPedido, Estado FROM PEDIDO ORDER BY 1",
              "SELECT NumeroRegistro, Linea, Cantidad, Estado FROM LPEDIDO ORDER BY 1, 2",
              "SELECT NumeroMensaje, Linea, NumeroRegistro, LineaRegistro FROM LDELINS ORDER BY 1, 2",
              "SELECT NumeroAlbaran, UltimoEnvioAceptado FROM LALBARAN ORDER BY 1"})
            todo << Filas(QString::fromLatin1(sentencia)).join(u';');
        return todo;
    }

    TMDCommonComercial *comercial = nullptr;
    TMDPedidos *pedidos = nullptr;
    TMDFacturacion *facturacion = nullptr;
};

// Acknowledged note 100; 101 and 102 shipped 30 and 20 of A after it: the
// schedule's 40 are absorbed and close its first line, its 60 become 50.
// Nothing shipped after the note, or no acknowledged note: no re-adjustment.
TEST_F(PedidosDeMensajes, AScheduleIsReducedByWhatWasShippedAfterTheAcknowledgedNote)
{
    const struct
    {
        const char *caso;
        int acusado;
        bool enviados;
        QStringList lineas;
    } casos[] = {
        {"shipped after the note", 100, true, {QStringLiteral("1|1|40|Terminado"), QStringLiteral("1|2|50|Pendiente")}},
        {"nothing shipped after it",
         100,
         false,
         {QStringLiteral("1|1|40|Pendiente"), QStringLiteral("1|2|60|Pendiente")}},
        {"no acknowledged note", 0, true, {QStringLiteral("1|1|40|Pendiente"), QStringLiteral("1|2|60|Pendiente")}},
    };
    for (const auto &c : casos) {
        for (const char *tabla : {"PEDIDO", "LPEDIDO", "ALBARAN", "LALBARAN", "LDELINS", "DELINS"})
            Empresa(QStringLiteral("DELETE FROM ") + QString::fromLatin1(tabla));
        Albaran(100, 5);
        if (c.enviados) {
            Albaran(101, 30);
            Albaran(102, 20);
        }
        const QString acusado = QStringLiteral("UltimoAlbaran = ") + QString::number(c.acusado);
        Mensaje(QStringLiteral("S1"), QStringLiteral("Pedido Abierto"),
                {QStringLiteral("Cantidad = 40, ") + acusado, QStringLiteral("Cantidad = 60, ") + acusado});
        EXPECT_TRUE(Generar(QStringLiteral("S1"))) << c.caso;
        EXPECT_EQ(LineasPedido(), c.lineas) << c.caso;
        EXPECT_EQ(Filas(QStringLiteral("SELECT NumeroAlbaran FROM LALBARAN WHERE UltimoEnvioAceptado = 'SI'")),
                  c.acusado ? QStringList{QStringLiteral("100")} : QStringList())
            << c.caso;
    }
}

// A new schedule replaces what the earlier left pending: unshipped lines go,
// a partly shipped one is closed with what was shipped, an emptied order
// goes; the same schedule generated twice leaves the same pending lines.
TEST_F(PedidosDeMensajes, ANewScheduleReplacesWhatEarlierOnesLeftPending)
{
    Empresa("INSERT INTO PEDIDO (NumeroRegistro, CodigoCliente, CodigoDireccionEnvio, SuPedido, Estado) VALUES "
            "(7, 1, 'P1', 'PED1', 'Pendiente'), (8, 1, 'P1', 'OTRO', 'Pendiente')");
    Empresa("INSERT INTO LPEDIDO (NumeroRegistro, Linea, CodigoArticulo, Cantidad, Estado) VALUES "
            "(7, 1, 'A', 50, 'Pendiente'), (7, 2, 'A', 30, 'Pendiente'), (8, 1, 'A', 10, 'Pendiente')");
    Albaran(90, 20, 7, 1);
    Mensaje(QStringLiteral("S2"), QStringLiteral("Pedido Abierto"),
            {QStringLiteral("Cantidad = 15"), QStringLiteral("Cantidad = 25")});
    for (int vez = 1; vez <= 2; ++vez) {
        EXPECT_TRUE(Generar(QStringLiteral("S2"))) << vez;
        EXPECT_EQ(LineasPedido(), (QStringList{QStringLiteral("7|1|20|Terminado"), QStringLiteral("7|2|15|Pendiente"),
                                               QStringLiteral("7|3|25|Pendiente")}))
            << vez;
        EXPECT_EQ(Filas(QStringLiteral("SELECT NumeroRegistro FROM PEDIDO")), QStringList{QStringLiteral("7")});
        EXPECT_EQ(Filas(QStringLiteral("SELECT Linea, NumeroRegistro, LineaRegistro FROM LDELINS ORDER BY 1")),
                  (QStringList{QStringLiteral("1|7|2"), QStringLiteral("2|7|3")}));
    }
    // A message line whose article is not known leaves the order's lines
    // without article (its texts) where they are.
    Empresa("INSERT INTO LPEDIDO (NumeroRegistro, Linea, CodigoArticulo, Cantidad, Estado) VALUES (7, 9, '', 0, "
            "'Pendiente')");
    Mensaje(QStringLiteral("S4"), QStringLiteral("Pedido Abierto"),
            {QStringLiteral("Cantidad = 5, CodigoArticulo = ''")});
    EXPECT_TRUE(Generar(QStringLiteral("S4")));
    EXPECT_EQ(Filas(QStringLiteral("SELECT Linea, Cantidad FROM LPEDIDO WHERE NumeroRegistro = 7 AND Linea = 9")),
              QStringList{QStringLiteral("9|0")});
}

// A firm order goes after the highest line of the order with the same
// customer order number and delivery point, whatever its articles, or into a
// new order with the delivery address; a message generated twice appends twice.
TEST_F(PedidosDeMensajes, AClosedOrderIsAppendedToItsOrder)
{
    Mensaje(QStringLiteral("C1"), QStringLiteral("Pedido Cerrado"), {QStringLiteral("Cantidad = 3")});
    EXPECT_TRUE(Generar(QStringLiteral("C1")));
    EXPECT_EQ(Filas(QStringLiteral("SELECT NumeroRegistro, CodigoCliente, Fecha, SuPedido, CodigoDireccionEnvio, "
                                   "Nombre, RazonSocial, Poblacion, Estado FROM PEDIDO")),
              QStringList{QStringLiteral("1|1|2025-03-05|PED1|P1|Planta Uno|Planta Uno S.L.|Vitoria|Pendiente")});
    Empresa("INSERT INTO LPEDIDO (NumeroRegistro, Linea, CodigoArticulo, Cantidad, Estado) VALUES "
            "(1, 5, 'B', 1, 'Pendiente')");
    EXPECT_TRUE(Generar(QStringLiteral("C1")));
    EXPECT_EQ(Filas(QStringLiteral("SELECT NumeroRegistro, Linea, CodigoArticulo, Cantidad FROM LPEDIDO ORDER BY 2")),
              (QStringList{QStringLiteral("1|1|A|3"), QStringLiteral("1|5|B|1"), QStringLiteral("1|6|A|3")}));
}

// What an order line takes: the message's price and discounts when it sends
// a price, else the customer's terms; the delivery date less the delivery
// point's transit days, the message's kept as the JIT date; the remark.
TEST_F(PedidosDeMensajes, AnOrderLineTakesItsPriceDatesAndRemarkFromTheMessage)
{
    Empresa("UPDATE DIRCCION SET DiasTransito = 2");
    Mensaje(QStringLiteral("C2"), QStringLiteral("Pedido Cerrado"),
            {QStringLiteral("Cantidad = 4"), QStringLiteral("Cantidad = 2, Precio = 12.5, Dto1 = 5, TipoEntrega = '3'"),
             QStringLiteral("Cantidad = 1, TipoEntrega = '4', SituacionPrograma = '1'")});
    Empresa("UPDATE LDELINS SET Observaciones = ? WHERE Linea = 2", {QString(40, u'r')});
    EXPECT_TRUE(Generar(QStringLiteral("C2")));
    EXPECT_EQ(
        Filas(QStringLiteral("SELECT Linea, Precio, Dto1, Dto2, Dto3, Importe, Fecha, FechaEntrega, "
                             "FechaEntregaJIT, SuLineaPedido, Observaciones, Descripcion FROM LPEDIDO ORDER BY 1")),
        (QStringList{QStringLiteral("1|8|10|0|0|28.8|2025-03-05|2025-03-18|2025-03-20|1||Articulo A"),
                     QStringLiteral("2|12.5|5|0|0|23.75|2025-03-05|2025-03-18|2025-03-20|2|3  ") + QString(37, u'r') +
                         QStringLiteral("|Articulo A"),
                     QStringLiteral("3|8|10|0|0|7.2|2025-03-05|2025-03-18|2025-03-20|3|4 1 |Articulo A")}));
}

// A failure at the third order line leaves orders, message links and
// delivery-note marks as they were, and says why.
TEST_F(PedidosDeMensajes, AFailedGenerationLeavesEverythingAsItWas)
{
    Albaran(100, 5);
    Empresa("INSERT INTO PEDIDO (NumeroRegistro, CodigoCliente, CodigoDireccionEnvio, SuPedido, Estado) VALUES "
            "(7, 1, 'P1', 'PED1', 'Pendiente')");
    Empresa("INSERT INTO LPEDIDO (NumeroRegistro, Linea, CodigoArticulo, Cantidad, Estado) VALUES "
            "(7, 1, 'A', 50, 'Pendiente')");
    Mensaje(QStringLiteral("S3"), QStringLiteral("Pedido Abierto"),
            {QStringLiteral("Cantidad = 1, UltimoAlbaran = 100"), QStringLiteral("Cantidad = 2"),
             QStringLiteral("Cantidad = 3")});
    const QStringList antes = Todo();
    sqlite3 *archivo = nullptr;
    ASSERT_EQ(sqlite3_open(sql::Engine::Instance().PathOf(QStringLiteral("QVNMODELO1")).toUtf8().constData(), &archivo),
              SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(archivo,
                           "CREATE TRIGGER TerceraLinea BEFORE INSERT ON LPEDIDO WHEN CAST(NEW.Cantidad AS REAL) = 3 "
                           "BEGIN SELECT RAISE(ABORT, 'disco lleno'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(archivo);
    QString error;
    EXPECT_FALSE(odette->GenerarPedidosDeCliente(QStringLiteral("S3"), &error));
    EXPECT_TRUE(error.startsWith(QLatin1String("Error: "))) << error;
    EXPECT_TRUE(error.contains(QLatin1String("disco lleno"))) << error;
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList{error});
    EXPECT_EQ(Todo(), antes);
}

} // namespace
