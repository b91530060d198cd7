// Order states: the procedure's rule from the lines, a line's move to
// "Terminado" when its deliveries reach it and back only on confirmation, the
// state text with " (Previsto)", a caller's rollback undoing the state too;
// and the module's other services: delay, defaults from the customer, transit
// days with quotes in the address, orders from texts written whole or not at all.
#include "PedidosFixture.h"

#include <genew/core/Transacciones.h>
#include <genew/db/QVNTable.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>

using namespace qvn;
using namespace qvn::test;

namespace {

class EstadosPedido : public PedidosFixture
{
protected:
    QString EstadoPedido(int Numero) { return Texto("SELECT Estado FROM PEDIDO WHERE NumeroRegistro = ?", {Numero}); }
    QString EstadoLinea(int Numero, int L)
    {
        return Texto("SELECT Estado FROM LPEDIDO WHERE NumeroRegistro = ? AND Linea = ?", {Numero, L});
    }
    void Entrega(int Albaran, int Numero, int L, const char *Cantidad)
    {
        Empresa("INSERT INTO LALBARAN (NumeroAlbaran, Linea, NumeroRegistro, LineaRegistro, Cantidad) VALUES (?, 1, "
                "?, ?, ?)",
                {Albaran, Numero, L, QString::fromLatin1(Cantidad)});
    }
};

TEST_F(EstadosPedido, TheOrderStateFollowsItsLines)
{
    struct Caso
    {
        QStringList Lineas;
        const char *Esperado;
        const char *Cabecera = "Pendiente"; // the header's state before
    } Casos[] = {
        {{}, "Pendiente"}, // no line: unchanged
        {{"Anulado", "Anulado"}, "Anulado"},
        {{"Terminado", "Anulado"}, "Terminado"},
        {{"Previsto", "Previsto", "Anulado"}, "Previsto"},
        {{"Terminado", "Pendiente"}, "Pendiente"},
        {{"Previsto", "Terminado"}, "Pendiente"},
        {{"Terminado", "", "Pendiente@9000"}, "Terminado"}, // empty states and eco lines do not count
        {{"  ", "Anulado ", "Terminado"}, "Terminado"},     // blank: not counted; blanks around a state ignored
        {{"Anulado ", "Anulado@9001"}, "Anulado"},
        {{"Terminado"}, "Terminado", "Terminado"},
        {{}, "pendiente", "pendiente"},
        // A header differing only in case or blanks is written as the rule says.
        {{"Pendiente"}, "Pendiente", "pendiente"},
        {{"Terminado"}, "Terminado", "Terminado "},
        {{"Anulado"}, "Anulado", "ANULADO"},
    };
    // Each case twice: by the procedure, which reads the lines, and from the states the totals read with them.
    int Numero = 100;
    for (const Caso &C : Casos)
        for (const bool DeTotales : {false, true}) {
            ++Numero;
            Pedido(Numero, QStringLiteral("Estado = '") + QString::fromLatin1(C.Cabecera) + u'\'');
            int L = 0;
            for (const QString &E : C.Lineas) {
                const int N = E.contains(u'@') ? E.section(u'@', 1).toInt() : ++L;
                Linea(Numero, N, "1", "1", "21", "0", E.section(u'@', 0, 0));
            }
            if (DeTotales) {
                TTotalesPedido Totales;
                pedidos->CalculaTotalesPedido(Numero, QStringLiteral("ExcluirAnulados"), Totales);
                ASSERT_TRUE(Totales.EstadoLineas);
                EXPECT_TRUE(pedidos->AsignaEstadoPedido(Numero, *Totales.EstadoLineas));
            } else
                EXPECT_TRUE(pedidos->AsignaEstadoPedido(Numero));
            EXPECT_EQ(EstadoPedido(Numero), QString::fromLatin1(C.Esperado))
                << C.Lineas.join(u',').toStdString() << " from " << C.Cabecera << (DeTotales ? " by the totals" : "");
        }
}

TEST_F(EstadosPedido, DeliveriesMoveTheLine)
{
    Pedido(1);
    Linea(1, 1, "10", "100");
    Entrega(1, 1, 1, "9");
    pedidos->ActualizarSituacionPedido(1, 1);
    EXPECT_EQ(EstadoLinea(1, 1), "Pendiente");
    Entrega(2, 1, 1, "1");
    EXPECT_EQ(comercial->CantidadEnviadaPedido(1, 1), 10.0);
    pedidos->ActualizarSituacionPedido(1, 1);
    EXPECT_EQ(EstadoLinea(1, 1), "Terminado");
    EXPECT_EQ(EstadoPedido(1), "Terminado");

    // Back below the quantity: the service asks first; the module asks the user.
    Empresa("DELETE FROM LALBARAN WHERE NumeroAlbaran = 2");
    Entrega(3, 1, 1, "-1");
    EXPECT_FALSE(comercial->ActualizarSituacionPedido(1, 1, {}));
    EXPECT_EQ(comercial->MsgCallBack(), MsgReintentar);
    EXPECT_EQ(EstadoLinea(1, 1), "Terminado");
    mensajes.Respuestas.append(QStringLiteral("NO"));
    pedidos->ActualizarSituacionPedido(1, 1);
    EXPECT_EQ(EstadoLinea(1, 1), "Terminado");
    mensajes.Respuestas.append(QStringLiteral("SI"));
    pedidos->ActualizarSituacionPedido(1, 1);
    EXPECT_EQ(EstadoLinea(1, 1), "Pendiente");
    EXPECT_EQ(EstadoPedido(1), "Pendiente");

    EXPECT_TRUE(comercial->ActualizarSituacionPedido(1, 7, {})); // no such line
    EXPECT_FALSE(comercial->ActualizarSituacionPedido(0, 1, {}));
}

TEST_F(EstadosPedido, ACallersRollbackUndoesTheStateToo)
{
    Pedido(1);
    Linea(1, 1, "10", "100");
    Entrega(1, 1, 1, "10");
    {
        TTransaccion Transaccion(ConexionServicio(ConexionDatabase));
        pedidos->ActualizarSituacionPedido(1, 1);
        EXPECT_EQ(EstadoPedido(1), "Terminado");
        Transaccion.Deshacer();
    }
    EXPECT_EQ(EstadoLinea(1, 1), "Pendiente");
    EXPECT_EQ(EstadoPedido(1), "Pendiente");
}

TEST_F(EstadosPedido, StateTextWithForecastLines)
{
    Pedido(1);
    Linea(1, 1, "1", "1", "21", "0", QStringLiteral("Previsto"));
    Linea(1, 2, "1", "1");
    Pedido(2, QStringLiteral("Estado = 'Previsto'"));
    Linea(2, 1, "1", "1", "21", "0", QStringLiteral("Previsto"));
    EXPECT_EQ(pedidos->EstadoGlobalPedido(1), "Pendiente"); // the invoicing switch is off
    EXPECT_EQ(comercial->EstadoGlobalPedido(1, true), "Pendiente (Previsto)");
    EXPECT_EQ(comercial->EstadoGlobalPedido(2, true), "Previsto");
    EXPECT_EQ(comercial->EstadoGlobalPedido(3, true), "");
    EXPECT_FALSE(pedidos->EsPedidoPrevistoComputable(1, 0));
    EXPECT_TRUE(pedidos->EsPedidoPrevistoComputable(2, 0));
}

TEST_F(EstadosPedido, DelayOfALine)
{
    Clock::Set(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    Pedido(1);
    Linea(1, 1, "10", "100");
    Linea(1, 2, "10", "100");
    Empresa("UPDATE LPEDIDO SET FechaEntrega = '2026-03-10' WHERE Linea = 1");
    Empresa("UPDATE LPEDIDO SET FechaEntrega = '2026-03-11' WHERE Linea = 2");
    Entrega(1, 1, 1, "4");
    Entrega(2, 1, 2, "3");
    EXPECT_EQ(pedidos->CantidadAtrasoPedidos(1, 1), 6.0); // due today: still to ship
    EXPECT_EQ(pedidos->CantidadAtrasoPedidos(1, 2), -3.0);
    EXPECT_EQ(pedidos->CantidadAtrasoPedidos(1, 3), 0.0); // a missing line
    Clock::Reset();
}

TEST_F(EstadosPedido, DefaultsFromTheCustomer)
{
    Clock::Set(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    TQVNTable *Tabla = TablaEmpresa(QStringLiteral("PEDIDO"));
    Tabla->Append();
    Tabla->FieldByName(QStringLiteral("NumeroRegistro"))->SetAsString(QStringLiteral("1"));
    pedidos->AsignaDatosPedidoPorDefecto(Tabla, 2); // unknown: nothing written
    EXPECT_TRUE(Tabla->FieldByName(QStringLiteral("Nombre"))->AsString().isEmpty());
    pedidos->AsignaDatosPedidoPorDefecto(Tabla, 1);
    EXPECT_EQ(Tabla->FieldByName(QStringLiteral("Nombre"))->AsString(), "Cliente Uno");
    EXPECT_EQ(Tabla->FieldByName(QStringLiteral("CIF"))->AsString(), "B12345678");
    EXPECT_EQ(Tabla->FieldByName(QStringLiteral("Fecha"))->Value().toDateTime().date(), QDate(2026, 3, 10));
    Tabla->Post();
    EXPECT_EQ(Decimal::FromVariant(EscalarEmpresa("SELECT DtoComercial FROM PEDIDO")), Decimal(10));
    EXPECT_EQ(Decimal::FromVariant(EscalarEmpresa("SELECT Cambio FROM PEDIDO")), Decimal(1)); // the currency's rate
    Clock::Reset();
}

TEST_F(EstadosPedido, TransitDaysTakeTheAddressAsAValue)
{
    Empresa("CREATE TABLE DIRCCION (CodigoCliente INTEGER NOT NULL, CodigoDireccion VARCHAR(10) NOT NULL, "
            "DiasTransito SMALLINT NULL, CONSTRAINT DIRCCION_Clave1 PRIMARY KEY (CodigoCliente, CodigoDireccion))");
    Empresa("INSERT INTO DIRCCION VALUES (1, 'D''1', 5), (1, 'D2', 0)");
    EXPECT_EQ(pedidos->CalculaDiasTransito(1, QStringLiteral("D'1")), 5);
    EXPECT_EQ(pedidos->CalculaDiasTransito(1, QStringLiteral("D2")), 3); // zero: the customer's
    EXPECT_EQ(pedidos->CalculaDiasTransito(1, QStringLiteral("x' OR '1'='1")), 3);
    EXPECT_EQ(pedidos->CalculaDiasTransito(9, {}), 0);
}

TEST_F(EstadosPedido, OrdersFromTexts)
{
    EXPECT_TRUE(pedidos->GenerarPedido(
        QStringLiteral("NumeroRegistro=5|CodigoCliente=1|Campo=x|Observaciones=Uno·Dos|Estado=Pendiente"),
        QStringLiteral("NumeroRegistro=5|Linea=1|Cantidad=10|Importe=100\r\nNumeroRegistro=5|Linea=2|Cantidad=1"), {}));
    EXPECT_EQ(Texto("SELECT Observaciones FROM PEDIDO WHERE NumeroRegistro = 5"), "Uno\r\nDos");
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM LPEDIDO WHERE NumeroRegistro = 5"), "2");

    // Lines that bring no state start in the parameters' one, "Pendiente" while the company has none;
    // a state brought is kept.
    const struct
    {
        const char *Parametros, *Estado, *Esperado;
    } estados[] = {
        {"DELETE FROM PARAPEDI", "", "Pendiente"},
        {"INSERT INTO PARAPEDI (IdRegistro, SituacionPedido) VALUES (1, '')", "", "Pendiente"},
        {"UPDATE PARAPEDI SET SituacionPedido = 'Previsto'", "", "Previsto"},
        {"UPDATE PARAPEDI SET SituacionPedido = 'Previsto'", "|Estado=Terminado", "Terminado"},
    };
    int numero = 10;
    for (const auto &e : estados) {
        Empresa(QString::fromLatin1(e.Parametros));
        ++numero;
        const QString n = QString::number(numero);
        ASSERT_TRUE(pedidos->GenerarPedido(QStringLiteral("NumeroRegistro=") + n + QStringLiteral("|CodigoCliente=1"),
                                           QStringLiteral("NumeroRegistro=") + n +
                                               QStringLiteral("|Linea=1|Cantidad=1") + QString::fromLatin1(e.Estado),
                                           {}));
        EXPECT_EQ(Texto(QStringLiteral("SELECT Estado FROM LPEDIDO WHERE NumeroRegistro = ?"), {numero}),
                  QString::fromLatin1(e.Esperado))
            << e.Parametros << e.Estado;
    }

    // A value a field cannot take: nothing of the order is written, and the field is named.
    EXPECT_FALSE(pedidos->GenerarPedido(QStringLiteral("NumeroRegistro=6|CodigoCliente=1"),
                                        QStringLiteral("NumeroRegistro=6|Linea=1\r\nNumeroRegistro=6|Linea=2|"
                                                       "Cantidad=diez"),
                                        {}));
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM PEDIDO WHERE NumeroRegistro = 6"), "0");
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM LPEDIDO WHERE NumeroRegistro = 6"), "0");
    ASSERT_FALSE(mensajes.Textos().isEmpty());
    EXPECT_TRUE(mensajes.Textos().last().contains(QStringLiteral("Cantidad"))) << qPrintable(mensajes.Textos().last());
}

} // namespace
