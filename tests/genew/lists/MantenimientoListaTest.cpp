#include "ListaFixture.h"

#include <support/ventanas/PixelesRejilla.h>

#include <platform/rtl/FormatSettings.h>
#include <platform/ui/DBGrids.h>

#include <QTableView>
#include <QTest>

using namespace qvn;
using qvn::test::ListaFixture;
using namespace qvn::test;

namespace {

const QString ReglaMargen =
    "PrecioNuevo:PorcentajeMargen->(((PrecioNuevo/(1+(IVA/100)))*100/(PrecioCompra*(1-(Descuento/100))))-100)#0.01";

TEST_F(ListaFixture, TheMarginRuleComputesOnLeavingThePriceAndLeavesTheTargetWhenItCannot)
{
    Crear(
        {"PrecioNuevo,ftFloat", "IVA,ftFloat", "PrecioCompra,ftFloat", "Descuento,ftFloat", "PorcentajeMargen,ftFloat"},
        {"90|21|50|10|0"});
    form->ReglasDeCalculo = {ReglaMargen};
    Mostrar([&] {
        EXPECT_TRUE(Teclear("PrecioNuevo", "100"));
        EXPECT_DOUBLE_EQ(Campo("PorcentajeMargen")->AsFloat(), 83.65);
        Campo("PrecioCompra")->SetAsString("0");
        EXPECT_TRUE(Teclear("PrecioNuevo", "120"));
        EXPECT_DOUBLE_EQ(Campo("PorcentajeMargen")->AsFloat(), 83.65); // not -100
        form->Temporal->Post();
    });
}

TEST_F(ListaFixture, ARuleReplacesWholeOperandsSoANameInsideAnotherStaysIntact)
{
    Crear({"Precio,ftFloat", "PrecioNuevo,ftFloat", "Diferencia,ftFloat", "Copia,ftFloat"}, {"3|10|0|0"});
    form->ReglasDeCalculo = {"Precio:Diferencia->PrecioNuevo-Precio", "Precio:Copia->Copiar"};
    Mostrar([&] {
        EXPECT_TRUE(Teclear("Precio", "4"));
        EXPECT_DOUBLE_EQ(Campo("Diferencia")->AsFloat(), 6);
        EXPECT_DOUBLE_EQ(Campo("Copia")->AsFloat(), 4);
        form->Temporal->Post();
    });
}

class DesdeHasta : public ListaFixture
{
protected:
    void SetUp() override
    {
        ListaFixture::SetUp();
        Crear({"Campo,ftString,100", "ValorDesde,ftString,100", "ValorHasta,ftString,100"},
              {"N.Orden||", "F.Entrega||", "H.Inicio||"});
        form->ModoLista = ModoSeleccionDesdeHasta;
        form->DefinicionesDeCampos = {"NumeroOrden,ftInteger", "FechaEntrega,ftDateTime", "HoraInicio,ftDateTime"};
        form->ValoresDeLimite = {"1|999", "01/01/2020|31/12/2020", "00:00|23:59"};
        form->InsercionPermitida = false;
    }
};

TEST_F(DesdeHasta, TheFromValueIsCopiedToTheToValueAndCheckedByTheCriterionType)
{
    Mostrar([&] {
        EXPECT_TRUE(Teclear("ValorDesde", "12"));
        EXPECT_EQ(Campo("ValorHasta")->AsString(), "12");
        EXPECT_FALSE(Teclear("ValorDesde", "A"));
        EXPECT_EQ(mensajes.Textos("A").value(0), "¡El valor de V.Desde NumeroOrden es incorrecto! Repita por favor.");
        EXPECT_TRUE(Teclear("ValorHasta", ""));
        EXPECT_EQ(Campo("ValorDesde")->AsString(), "");
        form->Temporal->Cancel();
        form->Temporal->Next();
        EXPECT_TRUE(Teclear("ValorDesde", "3/2/20"));
        EXPECT_EQ(Campo("ValorDesde")->AsString(), "03/02/2020");
        form->Temporal->Cancel();
        form->Temporal->Next();
        EXPECT_TRUE(Teclear("ValorDesde", "10:30"));
        EXPECT_FALSE(Teclear("ValorDesde", "25:99"));
        form->Temporal->Cancel();
    });
}

TEST_F(DesdeHasta, TheGridKeepsTheCellOfAValueThatFailsItsCheck)
{
    Mostrar([&] {
        QTableView *vista = form->DBGrid1->View();
        auto columna = [&](const QString &nombre) {
            for (int i = 0; i < form->DBGrid1->Columns().Count(); ++i)
                if (form->DBGrid1->Columns().Items(i)->FieldName() == nombre)
                    return form->DBGrid1->Columns().Items(i);
            return static_cast<TColumn *>(nullptr);
        };
        form->DBGrid1->SetSelectedIndex(columna("ValorDesde")->Index());
        const int desde = vista->currentIndex().column();
        ASSERT_TRUE(form->DBGrid1->SetCellText(columna("ValorDesde"), "A"));
        QTest::keyClick(vista, Qt::Key_Tab);
        EXPECT_EQ(vista->currentIndex().column(), desde);
        EXPECT_EQ(mensajes.Textos("A").value(0), "¡El valor de V.Desde NumeroOrden es incorrecto! Repita por favor.");
        ASSERT_TRUE(form->DBGrid1->SetCellText(columna("ValorDesde"), "12"));
        QTest::keyClick(vista, Qt::Key_Tab);
        EXPECT_EQ(vista->currentIndex().column(), desde + 1);
        EXPECT_EQ(Campo("ValorHasta")->AsString(), "12");
        form->Temporal->Cancel();
    });
}

TEST_F(DesdeHasta, RestoringAsksAndPutsEveryRowBackToItsLimits)
{
    mensajes.Respuestas = {QStringLiteral("SI")};
    Mostrar([&] {
        form->pbRestablecerClick(form->pbRestablecer);
        form->Temporal->First();
        EXPECT_EQ(Campo("ValorDesde")->AsString(), "1");
        EXPECT_EQ(Campo("ValorHasta")->AsString(), "999");
        form->Temporal->Last();
        EXPECT_EQ(Campo("ValorHasta")->AsString(), "23:59");
    });
    EXPECT_EQ(mensajes.Textos("C"), QStringList{"¿Desea restablecer los datos a sus valores límite?"});
}

struct CasoTotales
{
    const char *Campos;
    int Alto;
    int Lineas;
};

class Totales : public ListaFixture, public ::testing::WithParamInterface<CasoTotales>
{
};

TEST_P(Totales, ThePanelTakesFifteenPixelsASemicolonPlusFifteenAndOneLineAName)
{
    Crear({"Cantidad,ftFloat", "Importe,ftFloat"}, {"1000|1", "234,5|2", "|3"});
    form->CamposATotalizar = QString::fromUtf8(GetParam().Campos);
    Mostrar([&] {
        EXPECT_EQ(form->PanelTotales->Height(), GetParam().Alto);
        EXPECT_EQ(form->LBTextoTotales->Caption().count(QLatin1Char('\n')), GetParam().Lineas);
        EXPECT_TRUE(form->LBTextoTotales->Caption().startsWith("Total Cantidad: \n"));
        EXPECT_TRUE(form->LBTotales->Caption().startsWith("1.234,50       \n"));
    });
}

INSTANTIATE_TEST_SUITE_P(Casos, Totales,
                         ::testing::Values(CasoTotales{"Cantidad;Importe", 30, 2}, CasoTotales{"Cantidad;", 30, 1},
                                           CasoTotales{"Cantidad", 15, 1}));

TEST_F(ListaFixture, WithoutInsertionNoRowIsAddedButDeletingUpdatesTheTotals)
{
    Crear({"Cantidad,ftFloat"}, {"1", "2"});
    form->InsercionPermitida = false;
    form->CamposATotalizar = "Cantidad";
    Mostrar([&] {
        EXPECT_THROW(form->Temporal->Append(), std::exception);
        if (form->Temporal->State() != TDataSetState::dsBrowse)
            form->Temporal->Cancel();
        EXPECT_EQ(form->Temporal->RecordCount(), 2);
        form->Temporal->Last();
        form->Temporal->Delete();
        EXPECT_TRUE(form->LBTotales->Caption().startsWith("1,00"));
    });
}

TEST_F(ListaFixture, NewRowsAreNumberedByTheLineCounter)
{
    Crear({"Texto,ftString,20"}, {"a", "b"});
    Mostrar([&] {
        form->Temporal->Append();
        Campo("Texto")->SetAsString("c");
        form->Temporal->Post();
        EXPECT_EQ(Campo("GENEMLISLinea")->AsString(), "3");
    });
}

TEST_F(ListaFixture, AMemoWithALineBreakSurvivesRestoringAndComesBackOnOneLine)
{
    Crear({"Codigo,ftInteger", "Nota,ftMemo"}, {"1|uno·dos"});
    Mostrar([&] {
        EXPECT_EQ(form->LineasIniciales, QStringList{"1|1|uno·dos|"});
        form->Temporal->Edit();
        Campo("Nota")->SetAsString("cambiada");
        form->Temporal->Post();
        form->pbRestablecerClick(form->pbRestablecer);
        EXPECT_EQ(form->Temporal->RecordCount(), 1);
        EXPECT_EQ(Campo("Nota")->AsString(), "uno\r\ndos");
        EXPECT_EQ(LineaDeFila(*form->Temporal, 1, 2, false), "1|uno·dos");
    });
}

TEST_F(ListaFixture, EstiloLineaIsHiddenYetStylesItsRow)
{
    Crear({"Nombre,ftString,20", "EstiloLinea,ftString,40"},
          {"Ana|clRed,fsBold,clYellow", "Luis|", "Eva|,,clAqua", "Pablo|clBlue"});
    Mostrar([&] {
        QStringList visibles;
        for (int i = 0; i < form->DBGrid1->Columns().Count(); ++i)
            if (form->DBGrid1->Columns().Items(i)->Visible())
                visibles << form->DBGrid1->Columns().Items(i)->FieldName();
        EXPECT_EQ(visibles, QStringList{"Nombre"});
        // The current row is the last one, so every styled row shows its own background.
        form->Temporal->Last();
        const auto rojo = [](const QColor &c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; };
        const auto azul = [](const QColor &c) { return c.blue() > 200 && c.red() < 60 && c.green() < 60; };
        const QImage ana = CeldaRejilla(*form->DBGrid1, 0, 0);
        EXPECT_EQ(FondoCelda(ana), QColor(Qt::yellow));
        EXPECT_GT(PixelesQue(ana, rojo), 0) << "red text on yellow";
        const QImage luis = CeldaRejilla(*form->DBGrid1, 1, 0);
        EXPECT_NE(FondoCelda(luis), QColor(Qt::yellow));
        EXPECT_EQ(PixelesQue(luis, rojo), 0) << "a row without a style is drawn as the grid draws it";
        const QImage eva = CeldaRejilla(*form->DBGrid1, 2, 0);
        EXPECT_EQ(FondoCelda(eva), QColor(Qt::cyan)) << "background alone";
        const QImage pablo = CeldaRejilla(*form->DBGrid1, 3, 0);
        EXPECT_GT(PixelesQue(pablo, azul), 0) << "the selected row keeps the style's font";
        EXPECT_NE(FondoCelda(pablo), QColor(Qt::cyan));
    });
}

TEST(EstiloLinea, ColourStyleAndBackgroundComeFromTheRowsText)
{
    const TfGENEMLIS::TEstiloFila estilo = TfGENEMLIS::EstiloDeLinea("clRed,fsBold,clYellow");
    EXPECT_EQ(estilo.ColorFuente, QColor(255, 0, 0));
    EXPECT_TRUE(estilo.Negrita);
    EXPECT_EQ(estilo.ColorFondo, QColor(255, 255, 0));
    const TfGENEMLIS::TEstiloFila soloFondo = TfGENEMLIS::EstiloDeLinea(",,255");
    EXPECT_FALSE(soloFondo.ColorFuente.isValid());
    EXPECT_EQ(soloFondo.ColorFondo, QColor(255, 0, 0));
}

} // namespace
