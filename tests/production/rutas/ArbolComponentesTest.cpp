// The component trees without a window: quantities per unit of the root,
// operations before components, the question past 100 items asked once per
// build, undecorated texts past 1,000, links pasted after the highest
// sequence (refused when they would make a cycle) and deleted whole, and the
// uses of an article by any or one component route.
#include "RutasFixture.h"

#include <support/ImprimirQString.h>

#include <genew/dialogs/ServiciosFormularios.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>
#include <production/rutas/ArbolComponentes.h>
#include <production/rutas/Prodoexp.h>

#include <QApplication>

using namespace qvn;
using namespace qvn::test;

namespace {

// The tests write links between articles and check the trees built from them: downwards from an
// article to its components, and upwards from a component to the articles that use it. Enlace adds
// one link and Estructura a regular structure; Textos turns a tree into indented lines that can be
// compared at once. Trees are snapshots, so a test builds a new one after it changes the links,
// while pasting and deleting are checked in the table itself. The last two tests work through the
// form.
class ArbolComponentesTest : public RutasFixture
{
protected:
    // A link names the route of the parent and that of the component. The branch goes on only
    // through rows whose parent and route match both, which is why S is linked with "R1" and its
    // own links are stored under "R1".
    void Enlace(const char *Padre, const char *Ruta, int Secuencia, const char *Componente, const char *RutaComponente,
                const char *Cantidad, const char *Tipo = "Conjunto")
    {
        Empresa("INSERT INTO COMPONEN (CodigoArticulo, CodigoRuta, NumeroSecuencia, CodigoComponente, "
                "CodigoRutaComponente, Cantidad, Tipo) VALUES (?, ?, ?, ?, ?, ?, ?)",
                {QString::fromLatin1(Padre), QString::fromLatin1(Ruta), Secuencia, QString::fromLatin1(Componente),
                 QString::fromLatin1(RutaComponente), QString::fromLatin1(Cantidad), QString::fromLatin1(Tipo)});
    }
    // The root has level 1 and no indent, and each further level adds two spaces, so an item of
    // level 3 starts with four.
    static QStringList Textos(const TArbolComponentes &Arbol)
    {
        QStringList textos;
        for (const TElementoArbol &e : Arbol.Elementos)
            textos << QString(2 * (e.Nivel - 1), u' ') + e.Texto;
        return textos;
    }
    // A structure of Hijos components under each of the Niveles levels below A.
    void Estructura(int Niveles, int Hijos)
    {
        // Each child's name is its parent's plus its number: A, A1, A12. With ten children the
        // names still do not clash, because a 0 occurs only in "10": A110 can only be the tenth
        // child of A1. A repeated name would join two branches and spoil the item counts.
        QStringList padres{QStringLiteral("A")};
        for (int nivel = 1; nivel <= Niveles; ++nivel) {
            QStringList hijos;
            for (const QString &padre : padres)
                for (int h = 1; h <= Hijos; ++h) {
                    const QString hijo = padre + QString::number(h);
                    Empresa("INSERT INTO COMPONEN (CodigoArticulo, CodigoRuta, NumeroSecuencia, CodigoComponente, "
                            "CodigoRutaComponente, Cantidad, Tipo) VALUES (?, '', ?, ?, '', 1, 'Conjunto')",
                            {padre, h, hijo});
                    hijos << hijo;
                }
            // The children just written are the parents of the next level, so Estructura(3, 5)
            // writes 5 + 25 + 125 links.
            padres = hijos;
        }
    }
};

TEST_F(ArbolComponentesTest, QuantitiesPerUnitAndOperationsFirst)
{
    Empresa("UPDATE ARTICULO SET UnidadMedida = 'UD'");
    Enlace("A", "", 10, "S", "R1", "4");
    Enlace("S", "R1", 10, "C1", "", "2", "Pieza");
    Enlace("S", "R1", 20, "C2", "", "3", "Pieza");
    Empresa("INSERT INTO OPERCION (CodigoArticulo, CodigoRuta, NumeroOperacion, TipoOperacion, CodigoProceso, "
            "Descripcion) VALUES ('S', 'R1', 10, 'Interna', 'P1', 'Montar')");
    TOpcionesExplosion opciones;
    opciones.VerOperaciones = true;
    opciones.VerDescripcion = true;
    const TArbolComponentes arbol = ExplosionComponentes(QStringLiteral("A"), QString(), opciones, {});
    // Quantities multiply down the branch: 4 S in one A, so 4 x 2 = 8 C1 and 4 x 3 = 12 C2. The
    // operation of S comes before its components though it is stored in another table.
    EXPECT_EQ(Textos(arbol), (QStringList{QStringLiteral("A        1UD   (Conjunto A)"),
                                          QStringLiteral("  S R1       4UD   (Subconjunto)"),
                                          QStringLiteral("    op:  10  (Montar)  (Torno)"),
                                          QStringLiteral("    C1        8UD   (Pieza uno)"),
                                          QStringLiteral("    C2       12UD   (Pieza dos)")}));
    // Padre is an index into Elementos. C1, at 3, belongs to S, at 1, and not to the operation
    // listed between them.
    EXPECT_EQ(arbol.Elementos[3].Padre, 1);
    // Only sub-assemblies: the same, C1 and C2 being pieces with no components anyway.
    opciones.SoloConjuntos = true;
    EXPECT_EQ(ExplosionComponentes(QStringLiteral("A"), QString(), opciones, {}).Elementos.size(), 5);
    // An article without components: its item alone, without operations.
    EXPECT_EQ(Textos(ExplosionComponentes(QStringLiteral("C1"), QString(), opciones, {})),
              QStringList{QStringLiteral("C1        1UD   (Pieza uno)")});
}

TEST_F(ArbolComponentesTest, LargeTrees)
{
    // 1 + 5 + 25 + 125 items: the question comes once, before the fourth level.
    Estructura(3, 5);
    int preguntas = 0;
    // The answer true stops the build and false lets it go on, the reverse of what the lambda's
    // name suggests.
    const auto seguir = [&preguntas] {
        ++preguntas;
        return false;
    };
    TArbolComponentes arbol = ExplosionComponentes(QStringLiteral("A"), QString(), {}, seguir);
    EXPECT_EQ(preguntas, 1);
    EXPECT_EQ(arbol.Elementos.size(), 156);
    EXPECT_TRUE(arbol.Decorado);
    // Stopped: what was built, decorated.
    arbol = ExplosionComponentes(QStringLiteral("A"), QString(), {}, [] { return true; });
    EXPECT_EQ(arbol.Fin, TFinArbol::Abortado);
    // The size equals that of the full tree: there are 31 items down to the second level below A,
    // and the third takes them to 156, so the limit of 100 is passed only with the last level.
    EXPECT_EQ(arbol.Elementos.size(), 156);
    // 1 + 10 + 100 + 1000 items: built, without decorations.
    Empresa("DELETE FROM COMPONEN");
    Estructura(3, 10);
    // No callback is given, so the build passes 100 items without a question. Its 1,111 items are
    // over 1,000, and the texts stay as plain fields separated by semicolons, as the next check of
    // A1 shows.
    arbol = ExplosionComponentes(QStringLiteral("A"), QString(), {}, {});
    EXPECT_EQ(arbol.Elementos.size(), 1111);
    EXPECT_FALSE(arbol.Decorado);
    EXPECT_EQ(arbol.Elementos[1].Texto, QStringLiteral("A1;;1"));
    // An article that holds itself, twice a level: stopped past 10,000 items, its figures kept in bounds.
    Empresa("DELETE FROM COMPONEN");
    // The explosion does not look for cycles; its size limit is what ends this one. Each level
    // adds a single item and doubles the quantity, 2, 4, 8 and so on, which thousands of levels
    // would carry past any numeric range if it were not bounded.
    Enlace("S", "R1", 10, "S", "R1", "2");
    mensajes.Mostrados.clear();
    arbol = ExplosionComponentes(QStringLiteral("S"), QStringLiteral("R1"), {}, {});
    EXPECT_EQ(arbol.Fin, TFinArbol::Excesivo);
    // The build ends with the first item over the limit, hence 10,000 + 1.
    EXPECT_EQ(arbol.Elementos.size(), 10001);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              QStringList{QStringLiteral("¡ El árbol de ésta referencia tiene un desarrollo excesivo !")});
}

TEST_F(ArbolComponentesTest, PastingAndDeletingLinks)
{
    Enlace("A", "", 10, "S", "R1", "4");
    Enlace("A", "", 20, "C1", "", "2", "Pieza");
    Enlace("S", "R1", 10, "C2", "", "3", "Pieza");
    TArbolComponentes arbol = ExplosionComponentes(QStringLiteral("A"), QString(), {}, {});
    ASSERT_EQ(arbol.Elementos.size(), 4);
    // Items come branch by branch: A, S, C2, C1, so index 3 is C1 directly under A. The text holds
    // parent, parent's route, component and component's route; the root has no parent, so its
    // first two fields are empty.
    const QString copia = TextoCopiaEnlace(arbol, 3);
    EXPECT_EQ(copia, QStringLiteral("DatosRuta=A||C1|"));
    EXPECT_EQ(TextoCopiaEnlace(arbol, 0), QStringLiteral("DatosRuta=||A|"));
    // Under A (highest 20, step 10): 30, with the source link's values.
    EXPECT_TRUE(PegarEnlace(copia, QStringLiteral("A"), QString(), 10));
    // Under S/R1 with no step: highest 10 + 5.
    EXPECT_TRUE(PegarEnlace(copia, QStringLiteral("S"), QStringLiteral("R1"), 0));
    EXPECT_EQ(
        Filas(QStringLiteral("SELECT CodigoArticulo, NumeroSecuencia, Cantidad, Tipo FROM COMPONEN WHERE "
                             "CodigoComponente = 'C1' ORDER BY CodigoArticulo, NumeroSecuencia")),
        (QStringList{QStringLiteral("A|20|2|Pieza"), QStringLiteral("A|30|2|Pieza"), QStringLiteral("S|15|2|Pieza")}));
    // A under S, or S under its own component C2: a cycle, nothing written.
    mensajes.Mostrados.clear();
    // A already holds S, so A under S would close a loop at once. In the second case C2 has no
    // components of its own, and the loop shows only when the structure of the pasted S is
    // followed down to C2.
    EXPECT_FALSE(PegarEnlace(TextoCopiaEnlace(arbol, 0), QStringLiteral("S"), QStringLiteral("R1"), 10));
    EXPECT_FALSE(PegarEnlace(TextoCopiaEnlace(arbol, 1), QStringLiteral("C2"), QString(), 10));
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")).size(), 2);
    // Three links from the start and two pasted ones make 5, so neither refused paste left a row.
    EXPECT_EQ(Filas(QStringLiteral("SELECT COUNT(*) FROM COMPONEN")), QStringList{QStringLiteral("5")});
    // Linked twice under A: both links go.
    EXPECT_TRUE(EliminarEnlace(QStringLiteral("A"), QString(), QStringLiteral("C1"), QString()));
    EXPECT_EQ(Filas(QStringLiteral("SELECT CodigoArticulo FROM COMPONEN WHERE CodigoComponente = 'C1'")),
              QStringList{QStringLiteral("S")});
}

TEST_F(ArbolComponentesTest, TheUsesOfAnArticle)
{
    Empresa("UPDATE ARTICULO SET UnidadMedida = 'UD'");
    // An article used nowhere still gives its own item with quantity 1. These texts have one more
    // space before the description than those of the explosion.
    EXPECT_EQ(Textos(ImplosionComponente(QStringLiteral("C1"), QString())),
              QStringList{QStringLiteral("C1        1UD    (Pieza uno)")});
    Enlace("A", "", 10, "C1", "", "2", "Pieza");
    Enlace("A", "", 20, "C1", "V2", "3", "Pieza");
    // An empty component route matches the uses by any route. A appears once per link with that
    // link's quantity, 2 and 3, and they are not added together.
    EXPECT_EQ(
        Textos(ImplosionComponente(QStringLiteral("C1"), QString())),
        (QStringList{QStringLiteral("C1        1UD    (Pieza uno)"), QStringLiteral("  A        2UD    (Conjunto A)"),
                     QStringLiteral("  A        3UD    (Conjunto A)")}));
    // With route V2 only the second link counts: the article itself and one use, 2 items.
    EXPECT_EQ(ImplosionComponente(QStringLiteral("C1"), QStringLiteral("V2")).Elementos.size(), 2);
}

TEST_F(ArbolComponentesTest, AnOperationClickedPositionsTheRoutesMaster)
{
    Empresa("INSERT INTO RUTA (CodigoArticulo, CodigoRuta, Situacion) VALUES ('A', '', 'En Vigor')");
    Enlace("A", "", 10, "S", "R1", "4");
    Enlace("S", "R1", 10, "C1", "", "2", "Pieza");
    Empresa("INSERT INTO OPERCION (CodigoArticulo, CodigoRuta, NumeroOperacion, TipoOperacion, CodigoProceso, "
            "Descripcion) VALUES ('S', 'R1', 10, 'Interna', 'P1', 'Montar')");
    // The routes form is opened first because the click is expected to move its table to another
    // record.
    TfPRODRUTA *rutas = Rutas();
    ASSERT_NE(rutas, nullptr);
    TForm *abierto = nullptr;
    LlamarPrograma(ClaseFormRegistrada(QStringLiteral("fPRODOEXP")), abierto, QStringLiteral("fPRODOEXP"));
    // The form is opened by its registered name and returned as a plain TForm. The cast gives null
    // if nothing or another class was opened, and the assertion ends the test before it is used.
    auto *arbol = dynamic_cast<TfPRODOEXP *>(abierto);
    ASSERT_NE(arbol, nullptr);
    EXPECT_EQ(arbol->Caption(), QStringLiteral("Arbol de Componentes por Explosión"));
    // The option is set before the article is entered, so that the tree built by the click already
    // includes the operations.
    arbol->VerOperaciones->SetChecked(true);
    // The number typed is not the article's code, yet the tree obtained is A's: A, S, the
    // operation of S and C1, four items with the operation at index 2.
    arbol->EditCodigoArticulo->SetText(QStringLiteral("8400000000017"));
    arbol->EditCodigoArticuloClick(nullptr);
    ASSERT_EQ(arbol->Arbol.Elementos.size(), 4);
    EXPECT_TRUE(arbol->Arbol.Elementos[2].Operacion);
    arbol->Seleccionar(2);
    arbol->Outline1MouseUp(nullptr);
    // The record reached is the route that owns the operation, S with R1, and not that of the root
    // A.
    EXPECT_EQ(Texto(rutas->Table1, "CodigoArticulo") + u'/' + Texto(rutas->Table1, "CodigoRuta"),
              QStringLiteral("S/R1"));
}

// "Letra Pequeña": the application font's size less 2, and back, at the screen's scale (doubled here).
TEST_F(ArbolComponentesTest, SmallLettersFromTheApplicationsFontAtTheScreensScale)
{
    TForm *abierto = nullptr;
    LlamarPrograma(ClaseFormRegistrada(QStringLiteral("fPRODOEXP")), abierto, QStringLiteral("fPRODOEXP"));
    auto *arbol = dynamic_cast<TfPRODOEXP *>(abierto);
    ASSERT_NE(arbol, nullptr);
    // Doubling makes the order of the steps visible: with a font of 10, less 2 and then scaled is
    // 16, while scaled first and then less 2 would be 18.
    struct : IServiciosFormularios
    {
        int ScaleValue(int Valor) override { return Valor * 2; }
    } escala;
    auto *pequena = dynamic_cast<TMenuItem *>(arbol->FindComponent(QStringLiteral("LetraPequena")));
    ASSERT_NE(pequena, nullptr);
    // The double is a local object, so the previous services must be registered again before it
    // goes out of scope. The checks in between are EXPECT and not ASSERT, so a failure does not
    // skip that last line.
    IServiciosFormularios &anteriores = IServiciosFormularios::Registrado();
    IServiciosFormularios::Registrar(&escala);
    const int base = QApplication::font().pointSize();
    arbol->LetraPequenaClick(pequena);
    EXPECT_EQ(arbol->Outline1->font().pointSize(), (base - 2) * 2);
    arbol->LetraPequenaClick(pequena);
    // The second click starts again from the application's font and not from the tree's current
    // one: 10 gives 16 and then 20, without the reductions or the scale piling up.
    EXPECT_EQ(arbol->Outline1->font().pointSize(), base * 2);
    IServiciosFormularios::Registrar(&anteriores);
}

} // namespace
