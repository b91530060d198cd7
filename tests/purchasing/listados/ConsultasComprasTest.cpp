// The purchasing queries, their rules without a window and then their
// windows. Order lines: delivery-date boxes, the situations, each line's
// figures as its own functions give them (and before the receipts' table
// exists), an operation's line under its component, the consent past 1000
// lines, typed values that never change the statement, and the totals that
// count a planned line only while its whole order is planned. Receipt lines:
// lines of no order, the situation boxes, the discounts' text, amounts in two
// currencies, an operation's line. The windows as the article form opens
// them: boxes set by name, the range applied, orderings, title clicks,
// totals, colours, the "from" boxes copied into "to" and a row's document
// opened by name.
#include "../ComprasFixture.h"
#include "TablasConsultaEntradas.h"

#include <support/ImprimirQString.h>
#include <support/ventanas/EnPantalla.h>

#include <genew/core/ConexionInicial.h>
#include <genew/core/ServicioSQL.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <platform/data/ClientDataSet.h>
#include <platform/data/Field.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/StdCtrls.h>
#include <purchasing/listados/Ccomcrec.h>
#include <purchasing/listados/Ccomdped.h>
#include <purchasing/listados/ConsultasCompras.h>

#include <memory>

using namespace qvn;
using namespace qvn::test;

namespace {

// "Campo1|Campo2|..." of each row a window's copy shows, in its order.
QStringList FilasVentana(TClientDataSet &Copia, const QStringList &Campos)
{
    QStringList filas;
    if (!Copia.Active())
        return filas;
    for (Copia.First(); !Copia.Eof(); Copia.Next()) {
        QStringList f;
        for (const QString &campo : Campos)
            f << Copia.FieldByName(campo)->AsString();
        filas << f.join(u'|');
    }
    Copia.First();
    return filas;
}

TColumn *ColumnaVentana(TQVNDBGrid &Rejilla, const QString &Campo)
{
    for (int i = 0; i < Rejilla.Columns().Count(); ++i)
        if (Rejilla.Columns().Items(i)->FieldName() == Campo)
            return Rejilla.Columns().Items(i);
    return nullptr;
}

class ConsultaPedidosCompraTest : public ComprasFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ComprasFixture::SetUp());
        TablasEntrada();
        ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("OORDEN")}));
        Pedido(1);
        Linea(1, 1, "50", "250");
        Linea(1, 2, "10", "20");
        Empresa("UPDATE LPEDIDOC SET Fecha = '2025-03-01'");
        // The order form stores a line without delivery date as no date at all.
        Empresa("UPDATE LPEDIDOC SET FechaEntrega = NULL");
        Empresa("UPDATE LPEDIDOC SET FechaEntrega = '2025-05-10' WHERE Linea = 2");
        Empresa("INSERT INTO LENTRADA (NumeroRegistro, Linea, Cantidad, NumeroPedido, LineaPedido) VALUES (1, 1, 20, "
                "1, 1)");
    }
    // "order/line shown-article received pending" of each line loaded, in order.
    static QStringList Lineas(const QList<QVariantMap> &Filas)
    {
        QStringList l;
        for (const QVariantMap &f : Filas)
            l << f.value(QStringLiteral("NumeroPedido")).toString() + u'/' +
                     f.value(QStringLiteral("Linea")).toString() + u' ' +
                     f.value(QStringLiteral("CodigoArticulo2")).toString() + u' ' +
                     Dos(Decimal::FromVariant(f.value(QStringLiteral("CantidadRecibida"))).value_or(Decimal())) + u' ' +
                     Dos(Decimal::FromVariant(f.value(QStringLiteral("CantidadPendiente"))).value_or(Decimal()));
        l.sort();
        return l;
    }
};

TEST_F(ConsultaPedidosCompraTest, FechasDeEntregaYSituaciones)
{
    struct Caso
    {
        const char *Desde, *Hasta;
        QStringList Esperado;
    };
    const QList<Caso> casos{
        {"", "", {QStringLiteral("1/1 A-001 20.00 30.00")}},
        {"", "31/12/2025", {QStringLiteral("1/1 A-001 20.00 30.00"), QStringLiteral("1/2 A-001 0.00 10.00")}},
        {"01/05/2025", "31/05/2025", {QStringLiteral("1/2 A-001 0.00 10.00")}},
    };
    for (const Caso &c : casos) {
        TRangosPedidosCompra r;
        r.DesdeFEntrega = QString::fromLatin1(c.Desde);
        r.HastaFEntrega = QString::fromLatin1(c.Hasta);
        ASSERT_TRUE(RangosPedidosCompraValidos(r));
        EXPECT_EQ(Lineas(CargarPedidosCompra(r)), c.Esperado) << c.Desde << "-" << c.Hasta;
    }
    TRangosPedidosCompra ninguna;
    ninguna.Previstos = ninguna.Pendientes = false;
    mensajes.Mostrados.clear();
    EXPECT_FALSE(RangosPedidosCompraValidos(ninguna));
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¡Debe seleccionar al menos una Situación!")});

    // A typed article range is a value, never part of the statement.
    TRangosPedidosCompra comillas;
    comillas.DesdeArticulo = QStringLiteral("x' OR '1'='1");
    comillas.HastaFEntrega = QStringLiteral("31/12/2025");
    EXPECT_TRUE(CargarPedidosCompra(comillas).isEmpty());
}

// Each loaded line carries the figures its own functions give, whatever its state, currency or receipts; before
// the receipts' table exists nothing was received, and every open line waits for its whole quantity.
TEST_F(ConsultaPedidosCompraTest, CifrasComoLasDeCadaLinea)
{
    Pedido(3, QStringLiteral("CodigoMoneda = 2, Cambio = 2"));
    Linea(3, 1, "8", "0", "21", QStringLiteral("Anulado"));
    Linea(3, 2, "4", "0", "21", QStringLiteral("Terminado"));
    Empresa("UPDATE LPEDIDOC SET Fecha = '2025-03-01', Precio = 2.5, Dto1 = 10 WHERE NumeroPedido = 3");
    Empresa("UPDATE LPEDIDOC SET Precio = 5 WHERE NumeroPedido = 1");
    Empresa("INSERT INTO LENTRADA (NumeroRegistro, Linea, Cantidad, NumeroPedido, LineaPedido) VALUES (2, 1, 0.5, 3, "
            "1), (2, 2, 4, 3, 2)");
    TRangosPedidosCompra r;
    r.Terminados = r.Anulados = true;
    const auto cifras = [&] {
        QStringList l;
        for (const QVariantMap &f : CargarPedidosCompra(r)) {
            const int pedido = f.value(QStringLiteral("NumeroPedido")).toInt();
            const int linea = f.value(QStringLiteral("Linea")).toInt();
            const Decimal importe = Decimal::FromVariant(f.value(QStringLiteral("ImportePendiente"))).value();
            l << Lineas({f}).constFirst() + u' ' + Dos(importe);
            if (ExisteTabla(QStringLiteral("LENTRADA"))) {
                EXPECT_EQ(l.constLast(), QStringLiteral("%1/%2 A-001 %3 %4 %5")
                                             .arg(pedido)
                                             .arg(linea)
                                             .arg(Dos(almacen->CantidadRecibidaPedido(pedido, linea)),
                                                  Dos(almacen->CantidadPteRecibirPedido(pedido, linea)),
                                                  Dos(almacen->ImportePteRecibirPedido(pedido, linea))));
            }
        }
        l.sort();
        return l;
    };
    // The cancelled 7.5 left at 2.5 less 10 % is 16.88 dollars, 33.76 at 2.
    EXPECT_EQ(cifras(), QStringList({"1/1 A-001 20.00 30.00 150.00", "1/2 A-001 0.00 10.00 50.00",
                                     "3/1 A-001 0.50 7.50 33.76", "3/2 A-001 4.00 0.00 0.00"}));
    Empresa("DROP TABLE LENTRADA");
    EXPECT_EQ(cifras(), QStringList({"1/1 A-001 0.00 50.00 250.00", "1/2 A-001 0.00 10.00 50.00",
                                     "3/1 A-001 0.00 8.00 36.00", "3/2 A-001 0.00 0.00 0.00"}));
    EXPECT_TRUE(mensajes.Textos().isEmpty()) << mensajes.Textos().join(u'|').toStdString();
}

TEST_F(ConsultaPedidosCompraTest, OperacionBajoSuComponente)
{
    Empresa("INSERT INTO OORDEN (NumeroOrden, NumeroSecuencia, CodigoComponente) VALUES (1234, 20, 'C-100')");
    Pedido(2);
    Linea(2, 1, "5", "0");
    Linea(2, 2, "5", "0");
    Empresa("UPDATE LPEDIDOC SET CodigoArticulo = 'OF:1234/20', Fecha = '2025-03-01' WHERE NumeroPedido = 2 AND "
            "Linea = 1");
    Empresa("UPDATE LPEDIDOC SET CodigoArticulo = 'OF:99/1', Fecha = '2025-03-01' WHERE NumeroPedido = 2 AND "
            "Linea = 2");
    struct Caso
    {
        const char *Desde, *Hasta;
        QStringList Esperado;
    };
    const QList<Caso> casos{
        {"C-100", "C-100", {QStringLiteral("2/1 C-100 0.00 5.00")}},
        {"X", "Y", {}},
        // An operation that does not exist shows only while "Desde Artículo" is empty.
        {"",
         "B",
         {QStringLiteral("1/1 A-001 20.00 30.00"), QStringLiteral("1/2 A-001 0.00 10.00"),
          QStringLiteral("2/2  0.00 5.00")}},
    };
    for (const Caso &c : casos) {
        TRangosPedidosCompra r;
        r.DesdeArticulo = QString::fromLatin1(c.Desde);
        r.HastaArticulo = QString::fromLatin1(c.Hasta);
        EXPECT_EQ(Lineas(CargarPedidosCompra(r)), c.Esperado) << c.Desde << "-" << c.Hasta;
    }
}

TEST_F(ConsultaPedidosCompraTest, TotalesConLineasPrevistas)
{
    Pedido(5);
    Linea(5, 1, "7", "0", "21", QStringLiteral("Previsto"));
    Pedido(6);
    Linea(6, 1, "3", "0", "21", QStringLiteral("Previsto"));
    Linea(6, 2, "4", "0");
    Empresa("UPDATE LPEDIDOC SET Fecha = '2025-03-01'");
    const TRangosPedidosCompra r;
    const QList<QVariantMap> filas = CargarPedidosCompra(r);
    ASSERT_EQ(filas.size(), 5);
    const TTotalesPedidosCompra t = TotalizarPedidosCompra(
        filas, [this](int Pedido, int Linea) { return compras->EsPedidoPrevistoComputable(Pedido, Linea); });
    // 50 and 10 of order 1, the planned 7 of order 5, the pending 4 of order 6; not its planned 3.
    EXPECT_EQ(Dos(t.Cantidad), u"71.00");
    EXPECT_EQ(Dos(t.CantidadRecibida), u"20.00");
    EXPECT_EQ(Dos(t.CantidadPendiente), u"51.00");
}

TEST_F(ConsultaPedidosCompraTest, MasDeMilLineasPreguntan)
{
    Empresa("BEGIN TRANSACTION");
    for (int linea = 3; linea <= 1001; ++linea)
        Empresa("INSERT INTO LPEDIDOC (NumeroPedido, Linea, CodigoProveedor, CodigoArticulo, Cantidad, Importe, "
                "Estado, Fecha) VALUES (1, ?, 1, 'A-001', 1, 1, 'Pendiente', '2025-03-01')",
                {linea});
    Empresa("COMMIT TRANSACTION");
    TRangosPedidosCompra r;
    r.HastaFEntrega = QStringLiteral("31/12/2025");
    mensajes.Respuestas = {QStringLiteral("NO")};
    mensajes.Mostrados.clear();
    EXPECT_TRUE(CargarPedidosCompra(r).isEmpty());
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")),
              QStringList{QStringLiteral("¡El número de registros es demasiado grande!. Debería ajustar la selección "
                                         "a un rango menor. ¿Desea continuar en cualquier caso?")});
    mensajes.Respuestas = {QStringLiteral("SI")};
    EXPECT_EQ(CargarPedidosCompra(r).size(), 1001);
}

TEST_F(ConsultaPedidosCompraTest, VentanaComoLaAbreElArticulo)
{
    Pedido(6);
    Linea(6, 1, "3", "0", "21", QStringLiteral("Previsto"));
    Linea(6, 2, "4", "0");
    Empresa("UPDATE LPEDIDOC SET Fecha = '2025-03-01'");
    std::unique_ptr<TfCCOMDPED> f(TForm::Create<TfCCOMDPED>(nullptr));
    for (const auto &[nombre, texto] : {std::pair{"EditDesdeArticulo", "A-001"},
                                        {"EditHastaArticulo", "A-001"},
                                        {"EditDesdeFecha", "01/01/2025"},
                                        {"EditHastaFecha", "31/12/2025"}})
        dynamic_cast<TEdit *>(f->FindComponent(QLatin1String(nombre)))->SetText(QLatin1String(texto));
    f->pbTotales->setChecked(true);
    f->pbAplicarClick(nullptr);
    ASSERT_TRUE(f->ClientDataSet1->Active()) << mensajes.Textos().join(u'|').toStdString();
    const QStringList clave{QStringLiteral("NumeroPedido"), QStringLiteral("Linea")};
    // By supplier at first; then by delivery date, the lines without one first.
    EXPECT_EQ(FilasVentana(*f->ClientDataSet1, clave), QStringList({"1|1", "1|2", "6|1", "6|2"}));
    f->Opcion(QStringLiteral("PorFechaEntrega"))->click();
    EXPECT_EQ(FilasVentana(*f->ClientDataSet1, clave), QStringList({"1|1", "6|1", "6|2", "1|2"}));
    // The planned 3 of order 6 does not count beside its pending line.
    EXPECT_EQ(f->PanelTotal(QStringLiteral("Cantidad"))->Caption(), QStringLiteral("64 "));
    EXPECT_EQ(f->PanelTotal(QStringLiteral("CantidadRecibida"))->Caption(), QStringLiteral("20 "));
    EXPECT_EQ(f->PanelTotal(QStringLiteral("CantidadPendiente"))->Caption(), QStringLiteral("44 "));

    // A title twice: descending, then ascending.
    TColumn *pedido = ColumnaVentana(*f->DBGrid1, QStringLiteral("NumeroPedido"));
    ASSERT_NE(pedido, nullptr);
    f->DBGrid1TitleClick(pedido);
    EXPECT_EQ(FilasVentana(*f->ClientDataSet1, clave).first(), QStringLiteral("6|2"));
    f->DBGrid1TitleClick(pedido);
    EXPECT_EQ(FilasVentana(*f->ClientDataSet1, clave).first(), QStringLiteral("1|1"));

    // Each state its colour: planned green, pending the grid's.
    f->ClientDataSet1->Locate(QStringLiteral("NumeroPedido;Linea"), QVariantList{6, 1});
    EXPECT_EQ(f->ColorFila(*f->ClientDataSet1), QColor(0, 128, 0));
    f->ClientDataSet1->Locate(QStringLiteral("NumeroPedido;Linea"), QVariantList{6, 2});
    EXPECT_FALSE(f->ColorFila(*f->ClientDataSet1).isValid());

    // The order of a row opens by name; while its form is not in the program, the user is told.
    mensajes.Mostrados.clear();
    f->pbAccederAClick(nullptr);
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¡El programa Introducción de Pedidos a Proveedor no está "
                                                            "disponible en esta versión!")});

    // "From" boxes copied into "to": a supplier other than 0, any article.
    f->EditDesdeCliente->SetText(QStringLiteral("0"));
    f->EditDesdeClienteExit(nullptr);
    EXPECT_EQ(f->EditHastaCliente->Text(), QStringLiteral("999999999"));
    f->EditDesdeCliente->SetText(QStringLiteral("1"));
    f->EditDesdeClienteExit(nullptr);
    EXPECT_EQ(f->EditHastaCliente->Text(), QStringLiteral("1"));
    f->EditDesdeArticulo->SetText(QStringLiteral("B"));
    f->EditDesdeArticuloExit(nullptr);
    EXPECT_EQ(f->EditHastaArticulo->Text(), QStringLiteral("B"));

    // A state box reads again; none checked warns and reads nothing.
    f->EditDesdeArticulo->SetText(QStringLiteral("A-001"));
    f->EditHastaArticulo->SetText(QStringLiteral("A-001"));
    f->Situacion(QStringLiteral("Previstos"))->SetChecked(false);
    EXPECT_EQ(FilasVentana(*f->ClientDataSet1, clave).size(), 3);
    mensajes.Mostrados.clear();
    f->Situacion(QStringLiteral("Pendientes"))->SetChecked(false);
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¡Debe seleccionar al menos una Situación!")});
}

} // namespace

namespace {

class ConsultaEntradasCompraTest : public ComprasFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ComprasFixture::SetUp());
        ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("OORDEN")}));
        for (const QString &tabla : TablasConsultaEntradas())
            Empresa(tabla);
        // Receipt 1 in euros, receipt 2 in dollars at 2 (MONEDA 2 of the fixture).
        Empresa("INSERT INTO ENTRADA VALUES (1, '2025-03-10', 1, 1, 1, 'ALB-1'), (2, '2025-03-11', 1, 2, 2, 'ALB-2')");
        Empresa("INSERT INTO LENTRADA (NumeroRegistro, Linea, CodigoProveedor, CodigoArticulo, Cantidad, Precio, Dto1, "
                "Dto2, Dto3, Importe, NumeroPedido, LineaPedido, NumeroFactura) VALUES (1, 1, 1, 'A-001', 10, 10, 0, "
                "12.5, 0, 87.5, 7, 1, ''), (1, 2, 1, 'A-001', 5, 2, 0, 0, 0, 10, NULL, NULL, 'FP-1'), (2, 1, 1, "
                "'A-001', 4, 25, 0, 0, 0, 100, 8, 2, '')");
    }
    static QStringList Claves(const QList<QVariantMap> &Filas)
    {
        QStringList c;
        for (const QVariantMap &f : Filas)
            c << f.value(QStringLiteral("NumeroRegistro")).toString() + u'/' +
                     f.value(QStringLiteral("Linea")).toString();
        c.sort();
        return c;
    }
};

TEST_F(ConsultaEntradasCompraTest, PedidosSituacionDescuentosYMonedas)
{
    TRangosEntradasCompra r;
    r.DesdeFecha = QStringLiteral("01/03/2025");
    r.HastaFecha = QStringLiteral("31/03/2025");
    ASSERT_TRUE(RangosEntradasCompraValidos(r));
    const QList<QVariantMap> todas = CargarEntradasCompra(r);
    // "Desde N.Pedido" 0 lists the line of no order; 1 does not.
    EXPECT_EQ(Claves(todas), QStringList({"1/1", "1/2", "2/1"}));
    r.DesdePedido = QStringLiteral("1");
    EXPECT_EQ(Claves(CargarEntradasCompra(r)), QStringList({"1/1", "2/1"}));

    QString descuento, pedido;
    for (const QVariantMap &f : todas)
        if (f.value(QStringLiteral("NumeroRegistro")).toInt() == 1 && f.value(QStringLiteral("Linea")).toInt() == 1) {
            descuento = f.value(QStringLiteral("Descuento")).toString();
            pedido = f.value(QStringLiteral("PedidoLinea")).toString();
        }
    EXPECT_EQ(descuento, u"12.5 ");
    EXPECT_EQ(pedido, u"7/1");

    EXPECT_EQ(Claves(EntradasEnSituacion(todas, true, false)), QStringList({"1/1", "2/1"}));
    EXPECT_EQ(Claves(EntradasEnSituacion(todas, false, true)), QStringList{QStringLiteral("1/2")});
    mensajes.Mostrados.clear();
    EXPECT_TRUE(EntradasEnSituacion(todas, false, false).isEmpty());
    EXPECT_TRUE(mensajes.Textos().isEmpty());

    // Each amount at its own receipt's rate: 87.5 + 10 in euros, 100 dollars at 2 are 200.
    const TTotalesEntradasCompra t = TotalizarEntradasCompra(todas);
    EXPECT_EQ(Dos(t.Cantidad), u"19.00");
    EXPECT_EQ(Dos(t.Importe), u"297.50");

    // An operation's line passes whatever the article range and goes by its component.
    Empresa("INSERT INTO OORDEN (NumeroOrden, NumeroSecuencia, CodigoComponente) VALUES (1234, 20, 'C-100')");
    Empresa("UPDATE LENTRADA SET CodigoArticulo = 'OF:1234/20' WHERE NumeroRegistro = 2");
    TRangosEntradasCompra componente;
    componente.DesdeArticulo = componente.HastaArticulo = QStringLiteral("C-100");
    EXPECT_EQ(Claves(CargarEntradasCompra(componente)), QStringList{QStringLiteral("2/1")});
    componente.DesdeArticulo = componente.HastaArticulo = QStringLiteral("A-001");
    EXPECT_EQ(Claves(CargarEntradasCompra(componente)), QStringList({"1/1", "1/2"}));
}

TEST_F(ConsultaEntradasCompraTest, VentanaComoLaAbreElArticulo)
{
    std::unique_ptr<TfCCOMCREC> f(TForm::Create<TfCCOMCREC>(nullptr));
    for (const auto &[nombre, texto] : {std::pair{"DesdeArticulo", "A-001"},
                                        {"HastaArticulo", "A-001"},
                                        {"DesdeFecha", "01/03/2025"},
                                        {"HastaFecha", "31/03/2025"}}) {
        auto *caja = dynamic_cast<TEdit *>(f->FindComponent(QLatin1String(nombre)));
        ASSERT_NE(caja, nullptr) << nombre;
        caja->SetText(QLatin1String(texto));
    }
    f->pbTotales->setChecked(true);
    // Ordering by receipt date loads the range first.
    f->Opcion(QStringLiteral("PorFechaEntrada"))->click();
    ASSERT_TRUE(f->ClientDataSet1->Active()) << mensajes.Textos().join(u'|').toStdString();
    const QStringList campos{QStringLiteral("NumeroRegistro"), QStringLiteral("Linea"), QStringLiteral("Descuento"),
                             QStringLiteral("PedidoLinea")};
    EXPECT_EQ(FilasVentana(*f->ClientDataSet1, campos), QStringList({"1|1|12.5 |7/1", "2|1||8/2"}));

    // The invoiced line joins without reading again: a line gone meanwhile still shows.
    Empresa("DELETE FROM LENTRADA WHERE NumeroRegistro = 2");
    f->Situacion(QStringLiteral("Facturados"))->SetChecked(true);
    EXPECT_EQ(FilasVentana(*f->ClientDataSet1, campos), QStringList({"1|1|12.5 |7/1", "1|2||", "2|1||8/2"}));
    // 87.5 + 10 in euros, 100 dollars at 2.
    EXPECT_EQ(f->PanelTotal(QStringLiteral("Cantidad"))->Caption(), QStringLiteral("19 "));
    EXPECT_EQ(f->PanelTotal(QStringLiteral("Importe"))->Caption(), QStringLiteral("297,5 "));
    f->ClientDataSet1->Locate(QStringLiteral("NumeroRegistro;Linea"), QVariantList{1, 2});
    EXPECT_EQ(f->ColorFila(*f->ClientDataSet1), QColor(255, 0, 0));

    // Neither box: no line and no warning.
    mensajes.Mostrados.clear();
    f->Situacion(QStringLiteral("Pendientes"))->SetChecked(false);
    f->Situacion(QStringLiteral("Facturados"))->SetChecked(false);
    EXPECT_TRUE(FilasVentana(*f->ClientDataSet1, campos).isEmpty());
    EXPECT_TRUE(mensajes.Textos().isEmpty());
}

// Keys as a desktop delivers them: the supplier typed into the first box goes
// into the second on leaving it, and F9 applies the range.
class EnPantallaConsultaEntradasCompra : public ConsultaEntradasCompraTest
{
};

TEST_F(EnPantallaConsultaEntradasCompra, ElProveedorPasaAlHastaYF9Aplica)
{
    QVN_SOLO_EN_PANTALLA();
    std::unique_ptr<TfCCOMCREC> f(TForm::Create<TfCCOMCREC>(nullptr));
    f->EditDesdeFecha->SetText(QStringLiteral("01/03/2025"));
    f->EditHastaFecha->SetText(QStringLiteral("31/03/2025"));
    // No main window here: the window stands alone.
    f->SetFormStyle(TFormStyle::fsNormal);
    f->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
    TEdit *desde = f->EditDesdeCliente;
    desde->SetText({});
    desde->SetFocus();
    ASSERT_TRUE(Esperar([desde] { return desde->hasFocus(); }));
    Teclear(QStringLiteral("1\t"));
    EXPECT_EQ(f->EditHastaCliente->Text(), QStringLiteral("1"));
    Pulsar(Qt::Key_F9);
    ASSERT_TRUE(Esperar([&f] { return f->ClientDataSet1->Active(); })) << mensajes.Textos().join(u'|').toStdString();
    EXPECT_EQ(FilasVentana(*f->ClientDataSet1, {QStringLiteral("NumeroRegistro"), QStringLiteral("Linea")}),
              QStringList({"1|1", "2|1"}));
}

} // namespace
