// The viewers bound to data: the memo field editor and the detail-list viewer.
#include "ListaFixture.h"

#include <genew/db/QVNDataSource.h>
#include <genew/forms/PlantillasControles.h>
#include <genew/lists/Genevdet.h>
#include <genew/lists/Genevmem.h>
#include <platform/rtl/Formatting.h>
#include <platform/ui/DBCtrls.h>

#include <QGuiApplication>
#include <QScreen>

using namespace qvn;
using qvn::test::ListaFixture;

namespace {

TEST_F(ListaFixture, AMemoEditedToEndInEmptyLinesIsReturnedWithoutThem)
{
    TfGENEMLIS &lista = Crear({"Nota,ftMemo"}, {"uno"});
    TModalScript guion;
    guion.Answer([](TForm &f) {
        auto &visor = static_cast<TfGENEVMEM &>(f);
        EXPECT_FALSE(visor.DBMemo->ReadOnly());
        visor.DBMemo->setPlainText("uno\ndos\n\n  \n");
        visor.Close();
    });
    EXPECT_EQ(VisualizarAsignarCampoTexto(lista.Temporal, "Notas", "Nota"), "uno\ndos");
    ASSERT_NE(fGENEVMEM, nullptr);
    EXPECT_EQ(fGENEVMEM->DataSource1->DataSet(), nullptr); // unbound after the call
    guion.Answer([](TForm &f) { EXPECT_TRUE(static_cast<TfGENEVMEM &>(f).DBMemo->ReadOnly()); });
    VisorCampoTexto(lista.Temporal, "Notas", "Nota");
}

TEST_F(ListaFixture, TheDetailListTotalsItsFieldsInTheirTemplateAndNeverOutgrowsTheScreen)
{
    TfGENEMLIS &lista =
        Crear({"Articulo,ftString,20", "Cantidad,ftFloat", "Importe,ftFloat"}, {"A|1000|1", "B|234,5|2", "C||3"});
    TfGENEVDET *detalle = TForm::Create<TfGENEVDET>(nullptr);
    detalle->SetCaption("Detalle");
    detalle->DataSource1->SetDataSet(lista.Temporal);
    for (int i = 0; i < 30; ++i) {
        TColumn *columna = detalle->DBGrid1->Columns().Add();
        columna->SetFieldName(i % 2 ? "Cantidad" : "Articulo");
        columna->SetWidth(200);
    }
    detalle->CamposATotalizar = "Cantidad;Importe";
    TModalScript guion;
    guion.Answer([&](TForm &f) {
        EXPECT_TRUE(detalle->PanelTotales->isVisibleTo(&f));
        EXPECT_EQ(detalle->PanelTotales->Caption(),
                  "Total Cantidad: " + FormatFloat(ReasignaPlantilla("Cantidad"), 1234.5) +
                      "  , Total Importe: " + FormatFloat(ReasignaPlantilla("Importe"), 6) + "  ");
        const QRect pantalla = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_LE(f.width(), pantalla.width() - 41);
        detalle->pbSalir->Click();
    });
    detalle->ShowModal();
    delete detalle;
}

} // namespace
