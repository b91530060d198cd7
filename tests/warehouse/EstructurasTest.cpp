// An article's bill of materials with an order line's variations, whether
// its materials are available, the article trees with their routes and
// versions, and the colours of the progress grades.
#include "AlmacenFixture.h"

#include <support/ImprimirQString.h>

#include <warehouse/EstructurasAlmacen.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Small structures written by hand, and two helpers that turn a result into one line of text, so
// that a whole tree can be compared with a literal. COMPONEN has the standard components; COMPOPED
// has the replacements an order line makes, each naming the parent and the component it replaces.
class EstructurasTest : public AlmacenFixture
{
protected:
    void SetUp() override
    {
        AlmacenFixture::SetUp();
        ASSERT_TRUE(
            EmpresaConTablas({QStringLiteral("PARAALMA"), QStringLiteral("ARTICULO"), QStringLiteral("MOVIMTO")}));
        Parametros();
        Empresa("CREATE TABLE COMPONEN (CodigoArticulo VARCHAR(30), CodigoRuta VARCHAR(10), NumeroSecuencia INTEGER, "
                "CodigoComponente VARCHAR(30), CodigoRutaComponente VARCHAR(10), Cantidad DECIMAL(28,8), Tipo "
                "VARCHAR(20), NumeroOperacion INTEGER)");
        // X is used twice: 3 per P, and 4 per S, of which P takes 2.
        Empresa("INSERT INTO COMPONEN VALUES ('P', 'R', 1, 'S', 'RS', 2, 'Conjunto', 10), ('P', 'R', 2, 'X', '', 3, "
                "'Pieza', 20), ('S', 'RS', 1, 'X', '', 4, 'Pieza', 30), ('S', 'RS', 2, 'Y', '', 1, 'Pieza', 30), "
                "('S2', 'RS2', 1, 'Z', '', 2, 'Pieza', 50), ('Q', '', 1, 'X', '', 2, 'Pieza', 0)");
        Empresa("CREATE TABLE COMPOPED (NumeroRegistro INTEGER, LineaRegistro INTEGER, CodigoArticulo VARCHAR(30), "
                "CodigoRuta VARCHAR(10), CodigoComponente VARCHAR(30), CodigoRutaComponente VARCHAR(10), "
                "NuevoComponente VARCHAR(30), CodigoRutaNuevoComponente VARCHAR(10), NuevoTipo VARCHAR(20), "
                "NuevaCantidad DECIMAL(28,8), NuevaOperacion INTEGER)");
        // Order line 5/1: P's own X becomes sub-assembly S2, S's Y becomes part
        // W, and S's X a sub-assembly of itself, which has no components.
        Empresa("INSERT INTO COMPOPED VALUES (5, 1, 'P', 'R', 'X', '', 'S2', 'RS2', 'Conjunto', 5, 40), (5, 1, 'S', "
                "'RS', 'Y', '', 'W', '', 'Pieza', 7, 60), (5, 1, 'S', 'RS', 'X', '', 'X', '', 'Conjunto', 4, 30), "
                "(6, 1, 'P', 'R', 'X', '', 'V', '', 'Pieza', 1, 0)");
    }
    // A dot for each level below the first: a child of the root reads .S, its own child ..X. Node
    // texts may contain blanks themselves, as the route nodes do.
    static QString Arbol(const TOutline &Arbol)
    {
        QStringList nodos;
        for (int i = 0; i < Arbol.Count(); ++i)
            nodos << QString(Arbol.Nodo(i).Nivel - 1, u'.') + Arbol.Nodo(i).Texto;
        return nodos.join(u' ');
    }
    // Gives the tree, then the quantity list after an equals sign. The list starts with a leftover
    // entry, anterior, which is missing from the expected texts and so shows that the build
    // empties it first.
    QString Estructura(const char *Articulo, const char *Ruta, const char *Pedido, bool Variables)
    {
        TOutline arbol;
        QStringList lista{QStringLiteral("anterior")};
        ConstruyeEstructuraComponentes(QString::fromLatin1(Articulo), QString::fromLatin1(Ruta),
                                       QString::fromLatin1(Pedido), QStringLiteral("Normal"), Variables, arbol, lista);
        return Arbol(arbol) + QStringLiteral(" = ") + lista.join(u' ');
    }
};

} // namespace

TEST_F(EstructurasTest, QuantitiesPerUnitAndTheOrdersVariations)
{
    // List entries read quantity per unit of the root, type and operation, with a bare 1 for the
    // root. Quantities multiply down the levels: 2 S at 4 X make 8, while P's own X stays a
    // separate 3. With 5/1 applied, W is 2 x 7 = 14 and Z, under 5 S2, is 5 x 2 = 10. In the tree
    // a replacement shows just its code, plus the route when it is a Conjunto.
    const struct
    {
        const char *articulo, *ruta, *pedido;
        bool variables;
        const char *estructura;
    } casos[] = {
        {"P", "R", "", false,
         "P;R .S;RS;1;2;Conjunto ..X;;1;4;Pieza ..Y;;2;1;Pieza .X;;2;3;Pieza = 1 2|Conjunto|10 8|Pieza|30 2|Pieza|30 "
         "3|Pieza|20"},
        {"P", "R", "5/1", false,
         "P;R .S;RS;1;2;Conjunto ..X;;1;4;Pieza ..Y;;2;1;Pieza .X;;2;3;Pieza = 1 2|Conjunto|10 8|Pieza|30 2|Pieza|30 "
         "3|Pieza|20"},
        // Each variation once: S's X stays itself, childless, at its new quantity.
        {"P", "R", "5/1", true,
         "P;R .S;RS;1;2;Conjunto ..X; ..W .S2;RS2 ..Z;;1;2;Pieza = 1 2|Conjunto|10 8|Conjunto|30 14|Pieza|60 "
         "5|Conjunto|40 10|Pieza|50"},
        {"P", "R", "6/1", true,
         "P;R .S;RS;1;2;Conjunto ..X;;1;4;Pieza ..Y;;2;1;Pieza .V = 1 2|Conjunto|10 8|Pieza|30 2|Pieza|30 1|Pieza|0"},
        {"N", "", "", false, "N; = 1"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(Estructura(c.articulo, c.ruta, c.pedido, c.variables), c.estructura)
            << c.articulo << " " << c.pedido << " " << c.variables;
}

TEST_F(EstructurasTest, MaterialsAvailableForAQuantity)
{
    Articulo(QStringLiteral("X"));
    Articulo(QStringLiteral("N"));
    // 15 X in stock against 2 per Q: 10 Q need 20 and fail, 7 Q need 14 and pass.
    Post(Mov(QStringLiteral("EC"), D("15"), D("1"), D("15"), Dia(2), Hora(9), QStringLiteral("X")));
    const auto hay = [&](const char *Articulo, const char *Cantidad, QString &Lista) {
        return almacen->HayMaterialesDisponibles(QString::fromLatin1(Articulo), {}, {}, D(Cantidad), Lista);
    };
    QString lista;
    EXPECT_FALSE(hay("Q", "10", lista));
    // The shortage is listed by its quantity per unit, 2, not as the 20 that ten units need.
    EXPECT_EQ(lista, "2|Pieza|0");
    // Emptied by hand, so that text found after the next call must have been put there by it.
    lista.clear();
    EXPECT_TRUE(hay("Q", "7", lista));
    EXPECT_EQ(lista, "");
    // Without components the article itself, at 1 per unit.
    EXPECT_FALSE(hay("N", "1", lista));
    EXPECT_EQ(lista, "1");
}

TEST_F(EstructurasTest, ArticleTreesWithRoutesAndVersions)
{
    // The other versions hold a doubled blank and repeat A and B; the tree still gives A, B and C
    // once, in order and without an empty entry.
    Empresa("INSERT INTO ARTICULO (Codigo, Descripcion, Version, OtrasVersiones) VALUES ('A', 'A', 'B', 'C  A B'), "
            "('B', 'B', '', '')");
    Empresa("CREATE TABLE RUTA (CodigoArticulo VARCHAR(30), CodigoRuta VARCHAR(10), Version VARCHAR(20))");
    // R1 exists in two versions but makes one route node. The blank route has a node too, sorted
    // first.
    Empresa("INSERT INTO RUTA VALUES ('A', 'R2', 'V1'), ('A', '', 'V1'), ('A', 'R1', 'V1'), ('A', 'R1', 'V2')");
    TOutline arbol;
    // The articles come separated by line breaks. B has neither routes nor versions, so it stays a
    // node without children.
    GetTreeViewArticulo(QStringLiteral("A\r\nB"), arbol, QStringLiteral("ConRutas;ConVersiones"));
    EXPECT_EQ(Arbol(arbol), "A .Ruta:  .Ruta: R1 .Ruta: R2 .Versión: A .Versión: B .Versión: C B");
    // Filled again, the nodes are replaced, not repeated.
    EXPECT_TRUE(FillTreeViewUd(QStringLiteral("A"), arbol, QStringLiteral("ConRutas")));
    // The version nodes of the first filling are gone as well, because the new options ask for
    // routes alone.
    EXPECT_EQ(Arbol(arbol), "A .Ruta:  .Ruta: R1 .Ruta: R2 B");
    // False tells that the article got no children. B keeps its node at index 4, which the table
    // below relies on.
    EXPECT_FALSE(FillTreeViewUd(QStringLiteral("B"), arbol, QStringLiteral("ConRutas;ConVersiones")));

    // Asked of the five nodes left: A, its three routes and B. Indexes -1 and 9 lie outside them
    // and answer false to all five questions instead of failing.
    const struct
    {
        int nodo;
        bool articulo, ruta, version, hijo, conHijos;
    } nodos[] = {
        {0, true, false, false, false, true},   {1, false, true, false, true, false},
        {4, true, false, false, false, false},  {-1, false, false, false, false, false},
        {9, false, false, false, false, false},
    };
    for (const auto &n : nodos) {
        EXPECT_EQ(EsNodoArticulo(arbol, n.nodo), n.articulo) << n.nodo;
        EXPECT_EQ(EsNodoRuta(arbol, n.nodo), n.ruta) << n.nodo;
        EXPECT_EQ(EsNodoVersion(arbol, n.nodo), n.version) << n.nodo;
        EXPECT_EQ(EsNodoDeHijosDeArticulo(arbol, n.nodo), n.hijo) << n.nodo;
        EXPECT_EQ(EsNodoArticuloConHijos(arbol, n.nodo), n.conHijos) << n.nodo;
    }
    // Without routes the first child is a version, so index 1 changes its kind.
    GetTreeViewArticulo(QStringLiteral("A"), arbol, QStringLiteral("ConVersiones"));
    EXPECT_TRUE(EsNodoVersion(arbol, 1));

    // A list of 3001 codes is refused as a whole: the tree, still filled from the call above, ends
    // empty, and a message asks the user to filter.
    QStringList muchos;
    for (int i = 0; i < 3001; ++i)
        muchos << QString::number(i);
    GetTreeViewArticulo(muchos.join(QStringLiteral("\r\n")), arbol, {});
    EXPECT_EQ(arbol.Count(), 0);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              QStringList{QStringLiteral(
                  "El número de registros es excesivo. Filtre los datos con la preselección por favor.")});
}

// Needs no company, hence a plain TEST. A grade outside 0 to 3, such as 7, takes the colour of
// grade 0.
TEST(ColorGradoAvance, EachGradeItsColour)
{
    EXPECT_EQ(ColorGradoAvance(QStringLiteral("0")), RGBToColor(0, 128, 0));
    EXPECT_EQ(ColorGradoAvance(QStringLiteral("1")), RGBToColor(0, 0, 255));
    EXPECT_EQ(ColorGradoAvance(QStringLiteral("2")), RGBToColor(255, 0, 255));
    EXPECT_EQ(ColorGradoAvance(QStringLiteral("3")), RGBToColor(255, 0, 0));
    EXPECT_EQ(ColorGradoAvance(QStringLiteral("7")), RGBToColor(0, 128, 0));
}
