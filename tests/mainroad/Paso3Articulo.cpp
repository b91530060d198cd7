// Step 3, the article: A-001 is typed into "Maestro de &Artículos" from the
// menu, VAT type 1 by default; saving starts the next new article at once,
// which Esc leaves; its sale tariff 1 at 10.00 is added in the tariffs grid
// of page "Precios", which numbers it.
#include "CaminoPrincipal.h"

#include <support/ImprimirQString.h>

#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <platform/ui/Application.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/Menus.h>
#include <warehouse/Almaarti.h>

#include <QTableView>
#include <QTest>

using namespace qvn;
using namespace qvn::test;

PASO_CAMINO(3, Articulo)
{
    auto *articulos = Camino.Abrir<TfALMAARTI>({QStringLiteral("Maestro de &Artículos")});
    ASSERT_NE(articulos, nullptr);
    TCamino::Tecla(articulos, vk::VK_F5);
    ASSERT_EQ(articulos->Table1->State(), TDataSetState::dsInsert);
    TCamino::Escribir(articulos->EditCodigo, QStringLiteral("A-001"));
    TCamino::Escribir(articulos->ControlCampo(QStringLiteral("Descripcion"))->Widget(),
                      QStringLiteral("Tornillo A-001"));
    // A click takes the focus: the description's edit hands its text over.
    QTest::mouseClick(articulos->pbConforme, Qt::LeftButton);
    EXPECT_EQ(articulos->Table1->State(), TDataSetState::dsInsert);
    TCamino::Tecla(articulos, vk::VK_ESCAPE);
    ASSERT_EQ(articulos->Table1->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(articulos->EditCodigo->text(), QStringLiteral("A-001"));

    articulos->PageControl1->SetActivePage(articulos->Pagina(QStringLiteral("PaginaPrecios")));
    articulos->DBNavigator1->BtnClick(TNavigateBtn::nbInsert);
    ASSERT_EQ(articulos->Tarifa->State(), TDataSetState::dsInsert);
    EXPECT_EQ(articulos->Tarifa->FieldByName(QStringLiteral("NumeroTarifa"))->AsInteger(), 1);
    articulos->DBGridTarifa->SetSelectedIndex(1);
    TCamino::EscribirCelda(articulos->DBGridTarifa->View(), QStringLiteral("10,00"));
    articulos->DBNavigator1->BtnClick(TNavigateBtn::nbPost);
    EXPECT_EQ(articulos->Tarifa->State(), TDataSetState::dsBrowse);
    articulos->Item(QStringLiteral("Cerrar1"))->Click();
    // The closed window goes before the next step opens the master again.
    Application().ProcessMessages();
    EXPECT_EQ(Camino.Mensajes(), QStringList());

    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT Codigo, Descripcion, TipoIVA, TipoIVAAlternativo, "
                                          "EmitirCertificadoCalidad, ControlNumerosSerie FROM ARTICULO")),
              QStringList{QStringLiteral("A-001|Tornillo A-001|1|1|SI|NO")});
    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT CodigoArticulo, NumeroTarifa, printf('%.2f', Precio), AplicarIVA, "
                                          "RecalculoTarifaAuto FROM TARIFA")),
              QStringList{QStringLiteral("A-001|1|10.00|NO|NO")});
}
