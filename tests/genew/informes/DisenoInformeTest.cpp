/*
 * Checks the report design object without any window or database. The tests start from one sample
 * design whose lists name the same columns in several places, change it through one method and
 * compare the resulting lists item by item. The second half covers the column layout: pixel widths
 * in Formato are created by SincronizarFormato, turned into percentages of the page by
 * AnchosColumnas or Definicion, and turned back by Cargar. A width of -1 marks a hidden column
 * throughout.
 */
#include <genew/informes/DisenoInforme.h>

#include <platform/rtl/Conversions.h>

#include <gtest/gtest.h>

using namespace qvn;

namespace {

// The lists refer to one another by item text. Column 1 appears with the same field and title in
// the order and group lists, while the expression in column 3 is known there as "_Expresion" plus
// its title, so the title 'Doble' is the one link back to it. Changing an item here means changing
// its counterparts too.
TDisenoInforme Pedidos()
{
    TDisenoInforme Diseno;
    TDefinicionInforme &D = Diseno.Listas;
    D.Tablas = {"PEDIDO", "LPEDIDO"};
    D.Columnas = {"PEDIDO.NumeroPedido", "PEDIDO.CodigoCliente AS 'Cliente'", "LPEDIDO.Cantidad",
                  "(LPEDIDO.Cantidad * 2) AS 'Doble'"};
    D.Restricciones = {"PEDIDO.Serie = 'A'", "PEDIDO.NumeroPedido = LPEDIDO.NumeroPedido",
                       "LPEDIDO.Cantidad > :#Minimo "};
    D.Vinculos = {"PEDIDO.NumeroPedido = LPEDIDO.NumeroPedido", "LPEDIDO.Serie = PEDIDO.Serie (No Restrictivo)"};
    D.Ordenacion = {"PEDIDO.CodigoCliente AS 'Cliente' DESC", "LPEDIDO.Cantidad", "_Expresion AS 'Doble'"};
    D.Grupos = {"PEDIDO.CodigoCliente AS 'Cliente'"};
    D.Sumatorios = {"LPEDIDO.Cantidad", "_Expresion AS 'Doble'"};
    return Diseno;
}

// A fixed 7 pixels per character keeps the initial widths independent of installed fonts:
// "Cliente" measures 49.
int AnchoTitulo(const QString &Titulo)
{
    return int(Titulo.size()) * 7;
}

} // namespace

TEST(DisenoInforme, RemovingATableRemovesEveryItemNamingIt)
{
    TDisenoInforme Diseno = Pedidos();
    // A restriction or link goes if either side names the table. The parenthesised column stays
    // although its formula contains LPEDIDO.Cantidad, and so do the "_Expresion" items that depend
    // on it.
    Diseno.EliminarTabla("LPEDIDO");
    const TDefinicionInforme &D = Diseno.Listas;
    EXPECT_EQ(D.Tablas, QStringList{"PEDIDO"});
    EXPECT_EQ(D.Columnas, (QStringList{"PEDIDO.NumeroPedido", "PEDIDO.CodigoCliente AS 'Cliente'",
                                       "(LPEDIDO.Cantidad * 2) AS 'Doble'"}));
    EXPECT_EQ(D.Restricciones, QStringList{"PEDIDO.Serie = 'A'"});
    EXPECT_TRUE(D.Vinculos.isEmpty());
    EXPECT_EQ(D.Ordenacion, (QStringList{"PEDIDO.CodigoCliente AS 'Cliente' DESC", "_Expresion AS 'Doble'"}));
    EXPECT_EQ(D.Sumatorios, QStringList{"_Expresion AS 'Doble'"});
}

TEST(DisenoInforme, RemovingAColumnRemovesItsOrderGroupAndSumItems)
{
    TDisenoInforme Diseno = Pedidos();
    Diseno.EliminarColumna(1);
    EXPECT_EQ(Diseno.Listas.Ordenacion, (QStringList{"LPEDIDO.Cantidad", "_Expresion AS 'Doble'"}));
    EXPECT_TRUE(Diseno.Listas.Grupos.isEmpty());
    // Indexes shift after each removal: the expression was column 3 and is column 2 now that
    // column 1 is gone.
    Diseno.EliminarColumna(2); // the expression: its items stay
    EXPECT_EQ(Diseno.Listas.Sumatorios, (QStringList{"LPEDIDO.Cantidad", "_Expresion AS 'Doble'"}));
    EXPECT_EQ(Diseno.Listas.Columnas.size(), 2);
}

TEST(DisenoInforme, RetitlingCarriesIntoOrderGroupAndSumItems)
{
    TDisenoInforme Diseno = Pedidos();
    EXPECT_EQ(Diseno.CampoColumna(1), "CodigoCliente");
    EXPECT_EQ(Diseno.TituloActualColumna(1), "Cliente");
    // Column 0 has no AS part, so its title is not read from the item, and it differs from the
    // bare field name.
    EXPECT_EQ(Diseno.TituloActualColumna(0), "N.Pedido");
    ASSERT_TRUE(Diseno.RetitularColumna(1, "Cód. cliente"));
    EXPECT_EQ(Diseno.Listas.Columnas[1], "PEDIDO.CodigoCliente AS 'Cód. cliente'");
    EXPECT_EQ(Diseno.Listas.Ordenacion[0], "PEDIDO.CodigoCliente AS 'Cód. cliente'");
    EXPECT_EQ(Diseno.Listas.Grupos[0], "PEDIDO.CodigoCliente AS 'Cód. cliente'");

    const struct
    {
        QString Titulo;
        QString Columna;
    } Casos[] = {
        {"", "LPEDIDO.Cantidad"},
        {"Cantidad", "LPEDIDO.Cantidad"},
        {"O'Brien", "LPEDIDO.Cantidad AS 'O''Brien'"},
    };
    // The cases run one after another on the same column. An empty title, or one equal to the
    // field name, leaves the item without an AS part; an apostrophe in a title is doubled inside
    // the quotes.
    for (const auto &Caso : Casos) {
        ASSERT_TRUE(Diseno.RetitularColumna(2, Caso.Titulo));
        EXPECT_EQ(Diseno.Listas.Columnas[2], Caso.Columna);
    }
    // For an expression the dependent items carry no formula, so they have to be found by the old
    // title 'Doble' before it is replaced.
    ASSERT_TRUE(Diseno.RetitularColumna(3, "Triple"));
    EXPECT_EQ(Diseno.Listas.Columnas[3], "(LPEDIDO.Cantidad * 2) AS 'Triple'");
    EXPECT_EQ(Diseno.Listas.Ordenacion[2], "_Expresion AS 'Triple'");
    EXPECT_EQ(Diseno.Listas.Sumatorios[1], "_Expresion AS 'Triple'");
}

TEST(DisenoInforme, ATitleWithACommaIsRefused)
{
    TDisenoInforme Diseno = Pedidos();
    // The copy taken before the call lets the comparison cover the whole definition, not just the
    // column that was refused.
    const TDefinicionInforme Antes = Diseno.Listas;
    EXPECT_FALSE(Diseno.RetitularColumna(0, "Uno, dos"));
    EXPECT_EQ(Diseno.Listas, Antes);
}

TEST(DisenoInforme, ReversingAnOrderItem)
{
    TDisenoInforme Diseno = Pedidos();
    // Inverting works both ways: item 0 loses its DESC and keeps its title, item 1 gains one.
    Diseno.InvertirOrden(0);
    Diseno.InvertirOrden(1);
    EXPECT_EQ(Diseno.Listas.Ordenacion[0], "PEDIDO.CodigoCliente AS 'Cliente'");
    EXPECT_EQ(Diseno.Listas.Ordenacion[1], "LPEDIDO.Cantidad DESC");
}

TEST(DisenoInforme, DialogOptions)
{
    TDisenoInforme Diseno = Pedidos();
    // The field type decides where a column is offered: the float goes to the sums, the integers
    // to the groups. The expression is offered in both.
    const auto Tipo = [](const QString &Campo) {
        if (Campo == "LPEDIDO.Cantidad")
            return QStringLiteral("ftFloat");
        return QStringLiteral("ftInteger");
    };
    EXPECT_EQ(Diseno.OpcionesOrdenacion(), (QStringList{"PEDIDO.NumeroPedido", "PEDIDO.CodigoCliente AS 'Cliente'",
                                                        "LPEDIDO.Cantidad", "_Expresion AS 'Doble'"}));
    EXPECT_EQ(Diseno.OpcionesSumatorios(Tipo), (QStringList{"LPEDIDO.Cantidad", "_Expresion AS 'Doble'"}));
    EXPECT_EQ(Diseno.OpcionesGrupos(Tipo),
              (QStringList{"PEDIDO.NumeroPedido", "PEDIDO.CodigoCliente AS 'Cliente'", "_Expresion AS 'Doble'"}));
    QStringList Tablas{"PEDIDO"};
    // PEDIDO is already in the list, so it is not added twice and keeps its place.
    TDisenoInforme::AgregarNuevos(Tablas, {"PEDIDO", "CLIENTE"});
    EXPECT_EQ(Tablas, (QStringList{"PEDIDO", "CLIENTE"}));
}

TEST(DisenoInforme, WidthsSetInPortraitAreSmallerPercentagesInLandscape)
{
    TDisenoInforme Diseno = Pedidos();
    Diseno.Listas.Grupos.clear();
    Diseno.SincronizarFormato(AnchoTitulo);
    Diseno.Formato[0].Ancho = 210; // a third of the portrait page at 3 pixels a millimetre
    const double Vertical = StrToFloat(Diseno.AnchosColumnas().section('|', 0, 0));
    EXPECT_NEAR(Vertical, 100.0 / 3, 1e-9);
    Diseno.Opciones.OrientacionApaisada = true;
    const TDefinicionInforme Guardada = Diseno.Definicion();
    // The 210 pixels are 70 mm. In portrait that is 70 / 210, or 33.3 %; in landscape it is 70 /
    // 297, about 23.57 %.
    const double Horizontal = StrToFloat(Guardada.FormatoColumnas.section('|', 0, 0));
    EXPECT_LT(Horizontal, Vertical);
    EXPECT_EQ(Guardada.Opciones, "FormatoColumnar,OrientacionApaisada,");
    // And back: the pixel widths reload unchanged.
    TDisenoInforme Cargado;
    // The orientation travels in the options text, so loading applies the percentage to 297 mm:
    // 23.57 % of 891 pixels is 210 again.
    Cargado.Cargar(Guardada);
    EXPECT_EQ(Cargado.Formato[0].Ancho, 210);
    EXPECT_TRUE(Cargado.FormatoFijado);
}

TEST(DisenoInforme, GroupingColumnsStoreMinusOne)
{
    TDisenoInforme Diseno = Pedidos();
    Diseno.SincronizarFormato(AnchoTitulo); // first synchronisation: every column new
    Diseno.SincronizarFormato(AnchoTitulo); // now known: the grouping column is hidden
    // The widths text may end in a bar, as "10|20|" does; skipping empty parts leaves one entry
    // per column.
    const QStringList Entradas = Diseno.AnchosColumnas().split('|', Qt::SkipEmptyParts);
    ASSERT_EQ(Entradas.size(), 4);
    EXPECT_EQ(Entradas[1], "-1");
    EXPECT_NE(Entradas[0], "-1");
}

TEST(DisenoInforme, StoredWidthsWithAnotherCountAreIgnored)
{
    TDefinicionInforme D = Pedidos().Listas;
    // Two widths cannot be matched to four columns, so loading drops them all and the layout
    // counts as not fixed.
    D.FormatoColumnas = "10|20|";
    TDisenoInforme Diseno;
    Diseno.Cargar(D);
    EXPECT_FALSE(Diseno.FormatoFijado);
    EXPECT_EQ(Diseno.AnchosColumnas(), "");
}

TEST(DisenoInforme, AutoFitFillsTheWidthExactly)
{
    TDisenoInforme Diseno = Pedidos();
    Diseno.Listas.Grupos.clear();
    Diseno.SincronizarFormato(AnchoTitulo);
    Diseno.Formato[1].Ancho = -1;
    Diseno.AjustarAnchosColumnas(190);
    int Total = 0;
    // Each visible column takes its width plus one pixel, except that the last needs no extra one.
    // Three visible columns must therefore add up to 568 pixels, plus 2 between them, to give 570.
    for (const auto &C : Diseno.Formato)
        if (C.Ancho != -1)
            Total += C.Ancho + 1;
    EXPECT_EQ(Total - 1, 190 * 3);
    EXPECT_EQ(Diseno.Formato[1].Ancho, -1);
}

TEST(DisenoInforme, AutoFitWithoutVisibleColumnsChangesNothing)
{
    TDisenoInforme Diseno = Pedidos();
    Diseno.SincronizarFormato(AnchoTitulo);
    for (auto &C : Diseno.Formato)
        C.Ancho = -1;
    // With every column hidden there is no visible width to share out, and the -1 marks must
    // survive.
    Diseno.AjustarAnchosColumnas(190);
    for (const auto &C : Diseno.Formato)
        EXPECT_EQ(C.Ancho, -1);
}

TEST(DisenoInforme, MovingAGridColumnReordersTheColumns)
{
    TDisenoInforme Diseno = Pedidos();
    Diseno.SincronizarFormato(AnchoTitulo);
    // The move changes the column list itself, not just the grid: the item at 3 goes to the front
    // and the count stays at four.
    Diseno.MoverColumnaFormato(3, 0);
    EXPECT_EQ(Diseno.Listas.Columnas.first(), "(LPEDIDO.Cantidad * 2) AS 'Doble'");
    EXPECT_EQ(Diseno.Listas.Columnas.size(), 4);
}
