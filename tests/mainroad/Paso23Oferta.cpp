// Step 23, the quotation road: "Introducción de Ofertas a Clientes" from the
// menu, F5, customer 1 and two lines typed into its grid (10 and 4 of A-001
// at tariff 1's 10.00, the second typed straight after Down opened it); the
// order form's "Ofertas" button makes a new order of the whole quotation;
// its lines start "Pendiente" (and opening one asks nothing), so the note
// form's "Pedidos" lists them at once for customer 1 and delivers them, and
// the note is invoiced: base 126.00 after the customer's 10 %, VAT 26.46,
// total 152.46. Every row is read back from the company file. The road runs
// as steps 5 to 7 did, on a company that reports to no tax authority; its
// Gipuzkoa comes back at the end.
#include "CaminoPrincipal.h"

#include <support/ImprimirQString.h>

#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <orders/entrada/Pediiofe.h>
#include <orders/entrada/Pedipedi.h>
#include <platform/base/ApplicationRegistry.h>
#include <platform/data/Field.h>
#include <platform/ui/Application.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>
#include <quotations/Ocliofer.h>
#include <sales/Factalba.h>
#include <sales/Factiped.h>
#include <sales/Factlfac.h>

#include <QTableView>
#include <QTest>

using namespace qvn;
using namespace qvn::test;

PASO_CAMINO(23, Oferta)
{
    TCamino::OrganismoTributario(QString());
    Camino.Cerrar();
    ASSERT_NE(Camino.Arrancar(), nullptr);
    EXPECT_EQ(Camino.Mensajes(), QStringList());

    auto *ofertas = Camino.Abrir<TfOCLIOFER>({QStringLiteral("Introducción de Ofertas a Clientes")});
    ASSERT_NE(ofertas, nullptr);
    TCamino::Tecla(ofertas, vk::VK_F5);
    ASSERT_EQ(ofertas->Table1->State(), TDataSetState::dsInsert);
    const int oferta = ofertas->EditCodigo->text().toInt();
    TCamino::Escribir(ofertas->EditCodigoCliente, QStringLiteral("1"));
    TCamino::Escribir(ofertas->EditSuPedido, QString());
    EXPECT_EQ(ofertas->Table1->FieldByName(QStringLiteral("Nombre"))->AsString(), QStringLiteral("Cliente Uno Ñ"));

    TQVNDBGrid *lineas = ofertas->DBGridLineas;
    lineas->SetFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(ofertas->Table1->State(), TDataSetState::dsBrowse) << Camino.Mensajes().join(u'|').toStdString();
    ASSERT_EQ(ofertas->Table2->State(), TDataSetState::dsInsert);
    TCamino::IrAColumna(*lineas, QStringLiteral("CodigoArticulo"));
    TCamino::EscribirCelda(lineas->View(), QStringLiteral("A-001"));
    TCamino::IrAColumna(*lineas, QStringLiteral("Cantidad"));
    TCamino::EscribirCelda(lineas->View(), QStringLiteral("10"));
    // Down posts the line and opens the next one on its article.
    QTest::keyClick(lineas->View(), Qt::Key_Down);
    ASSERT_EQ(ofertas->Table2->State(), TDataSetState::dsInsert) << Camino.Mensajes().join(u'|').toStdString();
    ASSERT_EQ(lineas->SelectedField()->FieldName(), QStringLiteral("CodigoArticulo"));
    TCamino::EscribirCelda(lineas->View(), QStringLiteral("A-001"));
    TCamino::IrAColumna(*lineas, QStringLiteral("Cantidad"));
    TCamino::EscribirCelda(lineas->View(), QStringLiteral("4"));
    QTest::mouseClick(ofertas->pbConforme, Qt::LeftButton);
    EXPECT_EQ(ofertas->Table2->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(ofertas->EditTotalOferta->Caption(), QStringLiteral("152,46"));
    ofertas->Item(QStringLiteral("Cerrar1"))->Click();
    Application().ProcessMessages();
    EXPECT_EQ(Camino.Mensajes(), QStringList());
    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT NumeroOferta, Linea, CodigoArticulo, printf('%.2f', Cantidad), "
                                          "printf('%.2f', Precio), printf('%.2f', Importe), "
                                          "ifnull(DescripcionAmpliada, ''), Estado FROM LOFERTA ORDER BY Linea")),
              (QStringList{QString::number(oferta) + QStringLiteral("|1|A-001|10.00|10.00|100.00||Ofertada"),
                           QString::number(oferta) + QStringLiteral("|2|A-001|4.00|10.00|40.00||Ofertada")}));

    // The order: a new one ("SI"), the whole quotation marked.
    auto *pedidos = Camino.Abrir<TfPEDIPEDI>({QStringLiteral("&Introducción de Pedidos de Cliente")});
    ASSERT_NE(pedidos, nullptr);
    Camino.Responder({QStringLiteral("SI")});
    Camino.ContestarForm([oferta](TForm &Form) {
        auto *seleccion = dynamic_cast<TfPEDIIOFE *>(&Form);
        ASSERT_NE(seleccion, nullptr);
        ASSERT_TRUE(seleccion->Oferta->FindKey({oferta}));
        seleccion->DBGrid1DblClick(nullptr);
        QTest::mouseClick(seleccion->pbConforme, Qt::LeftButton);
    });
    QTest::mouseClick(pedidos->pbImportar2_Oferta, Qt::LeftButton);
    Application().ProcessMessages();
    EXPECT_EQ(Camino.Mensajes(), (QStringList{QStringLiteral("C: ¿ Desea crear un nuevo pedido ?"),
                                              QStringLiteral("fPEDIIOFE: Seleccionar las Ofertas a Incorporar")}));
    const int pedido = pedidos->Table1->FieldByName(QStringLiteral("NumeroRegistro"))->AsInteger();
    EXPECT_EQ(pedido, 3); // after step 20's order 2
    // Opening a line's state asks nothing: none of it was delivered.
    pedidos->DBGridLineas->SetFocus();
    TCamino::IrAColumna(*pedidos->DBGridLineas, QStringLiteral("Estado"));
    EXPECT_TRUE(pedidos->DBGridLineas->ShowEditor());
    EXPECT_EQ(Camino.Mensajes(), QStringList());
    QTest::keyClick(pedidos->DBGridLineas->View(), Qt::Key_Escape);
    pedidos->Table2->Cancel();
    pedidos->Item(QStringLiteral("Cerrar1"))->Click();
    Application().ProcessMessages();
    EXPECT_EQ(Camino.Mensajes(), QStringList());
    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT L.Linea, L.CodigoArticulo, printf('%.2f', L.Cantidad), "
                                          "printf('%.2f', L.Importe), L.Estado, L.NumeroOferta, L.LineaOferta, "
                                          "O.Estado FROM LPEDIDO L JOIN LOFERTA O ON O.NumeroOferta = "
                                          "L.NumeroOferta AND O.Linea = L.LineaOferta WHERE L.NumeroRegistro = ") +
                           QString::number(pedido) + QStringLiteral(" ORDER BY L.Linea")),
              (QStringList{QStringLiteral("1|A-001|10.00|100.00|Pendiente|") + QString::number(oferta) +
                               QStringLiteral("|1|Aceptada"),
                           QStringLiteral("2|A-001|4.00|40.00|Pendiente|") + QString::number(oferta) +
                               QStringLiteral("|2|Aceptada")}));

    // The note: a new one; customer 1's pending order is listed as the selection opens.
    auto *albaranes = Camino.Abrir<TfFACTALBA>({QStringLiteral("Introducción de &Albaranes")});
    ASSERT_NE(albaranes, nullptr);
    Camino.Responder({QStringLiteral("SI")});
    Camino.ContestarForm([pedido](TForm &Form) {
        auto *seleccion = dynamic_cast<TfFACTIPED *>(&Form);
        ASSERT_NE(seleccion, nullptr);
        ASSERT_TRUE(seleccion->Pedido->FindKey({pedido}));
        seleccion->DBGrid1DblClick(nullptr);
        QTest::mouseClick(seleccion->pbConforme, Qt::LeftButton);
    });
    QTest::mouseClick(albaranes->pbImportar2_Pedido, Qt::LeftButton);
    Application().ProcessMessages();
    EXPECT_EQ(Camino.Mensajes(), (QStringList{QStringLiteral("C: ¿Desea crear un nuevo albarán?"),
                                              QStringLiteral("fFACTIPED: Seleccionar los Pedidos a Incorporar")}));
    const int albaran = albaranes->Table1->FieldByName(QStringLiteral("NumeroAlbaran"))->AsInteger();
    EXPECT_EQ(albaran, 2);
    EXPECT_EQ(albaranes->EditTotalAlbaran->Caption(), QStringLiteral("152,46"));

    // The invoice.
    Camino.Responder({QStringLiteral("SI")});
    QTest::mouseClick(albaranes->pbImprimir3_Facturar, Qt::LeftButton);
    Application().ProcessMessages();
    EXPECT_EQ(Camino.Mensajes(),
              QStringList{QStringLiteral("C: ¿Está seguro de actualizar el Albarán como una Factura ahora?")});
    if (auto *listado =
            dynamic_cast<TfFACTLFAC *>(TApplicationRegistry::Instance().FindComponent(QStringLiteral("fFACTLFAC"))))
        listado->Close();
    albaranes->Item(QStringLiteral("Cerrar1"))->Click();
    Application().ProcessMessages();
    EXPECT_EQ(Camino.Mensajes(), QStringList());

    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT Linea, Estado FROM LPEDIDO WHERE NumeroRegistro = ") +
                           QString::number(pedido) + QStringLiteral(" ORDER BY Linea")),
              (QStringList{QStringLiteral("1|Terminado"), QStringLiteral("2|Terminado")}));
    EXPECT_EQ(
        Camino.Filas(QStringLiteral("SELECT Estado FROM PEDIDO WHERE NumeroRegistro = ") + QString::number(pedido)),
        QStringList{QStringLiteral("Terminado")});
    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT Linea, CodigoArticulo, printf('%.2f', Cantidad), "
                                          "ifnull(DescripcionAmpliada, ''), NumeroRegistro, LineaRegistro, "
                                          "NumeroFactura FROM LALBARAN WHERE NumeroAlbaran = ") +
                           QString::number(albaran) + QStringLiteral(" ORDER BY Linea")),
              (QStringList{QStringLiteral("1|A-001|10.00||3|1|2"), QStringLiteral("2|A-001|4.00||3|2|2")}));
    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT NumeroFactura, CodigoCliente, printf('%.2f', ImporteBruto), "
                                          "printf('%.2f', ImporteDtoComercial), printf('%.2f', BaseImponible1), "
                                          "printf('%.2f', ImporteIVA1), printf('%.2f', TotalFactura) FROM FACTURA "
                                          "WHERE NumeroFactura = 2")),
              QStringList{QStringLiteral("2|1|140.00|14.00|126.00|26.46|152.46")});
    // The 140 left by the goods receipt of step 14, less the 14 delivered.
    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT StockArticulo FROM MOVIMTO ORDER BY Numero DESC LIMIT 1")),
              QStringList{QStringLiteral("126")});

    TCamino::OrganismoTributario(QStringLiteral("Gipuzkoa"));
    Camino.Cerrar();
    ASSERT_NE(Camino.Arrancar(), nullptr);
}
