// Step 21, a supplier offer made a purchase order: request for quotation 1
// of supplier 1 (20 x A-001) is written by SQL, as no program writes
// requests. "Introducción de Ofertas de Proveedor", opened by its name (the
// menu has no item for it), takes it in a new offer through "Importar
// Solicitud de Oferta" and the picker, and the offered price 4,80 is typed
// into the line: 96.00, VAT 20.16, total 116.16, request 1 "Terminada".
// The offer line then becomes a line of a new purchase order as the purchase
// order form's offer import does it, through the data module's order line
// and the offer's state: the order line of 20 x 4.80 names the offer line,
// which is "Aceptada", and the offer is "Resuelta". The step reads only what
// steps 1 to 13 left (supplier 1, article A-001, purchase order 1).
#include "CaminoPrincipal.h"

#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/Lanzador.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/rtl/Formatting.h>
#include <platform/ui/Application.h>
#include <platform/ui/Grids.h>
#include <platform/ui/Menus.h>
#include <platform/ui/ModalScript.h>
#include <platform/ui/StdCtrls.h>
#include <supplierquotes/MDOfProveedor.h>
#include <supplierquotes/Oproisol.h>
#include <supplierquotes/Oproofer.h>

#include <QTableView>
#include <QTest>

using namespace qvn;
using namespace qvn::test;

PASO_CAMINO(21, OfertaProveedor)
{
    TCamino::Sql(QStringLiteral("INSERT INTO SOLICTD (NumeroSolicitud, Fecha, CodigoProveedor, EstadoGlobal) "
                                "VALUES (1, GETDATE(), 1, 'Pendiente')"));
    TCamino::Sql(QStringLiteral("INSERT INTO LSOLICTD (NumeroSolicitud, Linea, CodigoArticulo, Descripcion, Cantidad, "
                                "Estado, CodigoProveedor) VALUES (1, 1, 'A-001', 'Artículo Uno', 20, 'Pendiente', 1)"));

    TForm *abierto = nullptr;
    LlamarPrograma(ClaseFormRegistrada(QStringLiteral("fOPROOFER")), abierto, QStringLiteral("fOPROOFER"));
    auto *ofertas = dynamic_cast<TfOPROOFER *>(abierto);
    ASSERT_NE(ofertas, nullptr);
    EXPECT_EQ(ofertas->Caption(), QStringLiteral("Introducción de Ofertas de Proveedor"));

    // A new offer of the request: the picker lists supplier 1's requests and
    // a double click marks request 1's line whole; the offer is received
    // today and valid for a month.
    const QString recepcion = DateToStr(TDateTime::FromQDate(Clock::Today()));
    const QString validez = DateToStr(TDateTime::FromQDate(Clock::Today().addMonths(1)));
    {
        TModalScript guion;
        guion.Answer(TModalScript::Press(QStringLiteral("pbSI")))
            .Answer([](TForm &Dialogo) {
                auto &d = dynamic_cast<TfOPROISOL &>(Dialogo);
                d.EditCodigoProveedor->SetText(QStringLiteral("1"));
                d.CargarSolicitudes();
                ASSERT_TRUE(d.DBGrid1->SelectCell(1, 1));
                d.DBGrid1DblClick(nullptr);
                EXPECT_EQ(d.DBGrid2->Cells(4, 1), QStringLiteral("Terminada"));
                d.pbConformeClick(nullptr);
            })
            .Answer(TModalScript::Type(QStringLiteral("EditRespuesta"), recepcion, QStringLiteral("pbAceptar")))
            .Answer(TModalScript::Type(QStringLiteral("EditRespuesta"), validez, QStringLiteral("pbAceptar")));
        ofertas->pbImportar_SolicitudClick(nullptr);
        QStringList mostrados;
        for (const auto &m : guion.Shown())
            mostrados << m.Name;
        EXPECT_EQ(mostrados, (QStringList{QStringLiteral("fGENEMENS"), QStringLiteral("fOPROISOL"),
                                          QStringLiteral("fGENEMENS"), QStringLiteral("fGENEMENS")}));
        EXPECT_EQ(guion.Pending(), 0);
    }
    ASSERT_EQ(ofertas->CampoClave()->AsInteger(), 1);
    EXPECT_EQ(ofertas->Table1->FieldByName(QStringLiteral("CodigoProveedor"))->AsInteger(), 1);
    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT EstadoGlobal FROM SOLICTD WHERE NumeroSolicitud = 1")),
              QStringList{QStringLiteral("Terminada")});

    // The supplier's price typed into the imported line.
    TQVNDBGrid *lineas = ofertas->DBGridLineas;
    lineas->SetFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(ofertas->Table2->RecordCount(), 1);
    TCamino::IrAColumna(*lineas, QStringLiteral("Precio"));
    TCamino::EscribirCelda(lineas->View(), QStringLiteral("4,80"));
    QTest::mouseClick(ofertas->pbConforme, Qt::LeftButton);
    EXPECT_EQ(ofertas->Table2->State(), TDataSetState::dsBrowse) << Camino.Mensajes().join(u'|').toStdString();
    EXPECT_EQ(ofertas->EditBaseImponible->Caption(), QStringLiteral("96,00"));
    EXPECT_EQ(ofertas->EditImpuestos->Caption(), QStringLiteral("20,16"));
    EXPECT_EQ(ofertas->EditTotalRegistro->Caption(), QStringLiteral("116,16"));
    EXPECT_EQ(ofertas->EditEstadoGlobal->Caption(), QStringLiteral("Ofertada"));
    ofertas->Item(QStringLiteral("Cerrar1"))->Click();
    Application().ProcessMessages();
    EXPECT_EQ(Camino.Mensajes(), QStringList());

    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT NumeroOferta, CodigoProveedor, EstadoGlobal FROM OFERTAP")),
              QStringList{QStringLiteral("1|1|Ofertada")});
    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT NumeroOferta, Linea, CodigoArticulo, Cantidad, Precio, "
                                          "printf('%.2f', Importe), PorcentajeIVA, Estado, NumeroSolicitud, "
                                          "LineaSolicitud FROM LOFERTAP")),
              QStringList{QStringLiteral("1|1|A-001|20|4.8|96.00|21|Ofertada|1|1")});

    // The purchase order form takes offers in a later version of purchasing;
    // until then its import is done as it will do it: the order line from
    // the offer line, then the offer's state.
    const int siguiente = Camino.Filas(QStringLiteral("SELECT MAX(NumeroPedido) + 1 FROM PEDIDOC")).value(0).toInt();
    int pedido = 0, linea = 0;
    MDOfProveedor->GeneraPedidoComprasOfertaProveedor(
        QStringLiteral("NumeroPedido=0\r\nNumeroOferta=1\r\nLineaOferta=1\r\nCantidad=20"), pedido, linea);
    EXPECT_TRUE(MDOfProveedor->AsignaEstadoOferta(1));
    EXPECT_EQ(Camino.Mensajes(), QStringList());
    EXPECT_EQ(pedido, siguiente);
    EXPECT_EQ(linea, 1);
    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT NumeroPedido, CodigoProveedor, Estado FROM PEDIDOC WHERE "
                                          "NumeroPedido = %1")
                               .arg(pedido)),
              QStringList{QStringLiteral("%1|1|Pendiente").arg(pedido)});
    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT NumeroPedido, Linea, CodigoArticulo, Cantidad, Precio, "
                                          "printf('%.2f', Importe), NumeroOferta, LineaOferta FROM LPEDIDOC WHERE "
                                          "NumeroPedido = %1")
                               .arg(pedido)),
              QStringList{QStringLiteral("%1|1|A-001|20|4.8|96.00|1|1").arg(pedido)});
    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT L.Estado, O.EstadoGlobal FROM LOFERTAP L JOIN OFERTAP O ON "
                                          "O.NumeroOferta = L.NumeroOferta")),
              QStringList{QStringLiteral("Aceptada|Resuelta")});
}
