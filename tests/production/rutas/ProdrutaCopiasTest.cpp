// Routes built from others in the routes master: a duplicate under a new
// code with its header, lines and multi-line alternatives, refused onto an
// existing route; operations (with alternatives) and components pasted after
// the current route's highest numbers, the components of a combined paste
// staying at the pasted operations; and the supplier-operation terms
// generated from an external operation, which give the
// operation back its own price.
#include "RutasFixture.h"

#include <platform/ui/Menus.h>

using namespace qvn;
using namespace qvn::test;

namespace {

class ProdrutaCopiasTest : public RutasFixture
{
};

TEST_F(ProdrutaCopiasTest, ADuplicateUnderANewCode)
{
    Ruta(QStringLiteral("R1"), {10, 20}, {10}, {{10, 10}});
    Ruta(QStringLiteral("R2"), {});
    TfPRODRUTA *rutas = Rutas();
    ASSERT_NE(rutas, nullptr);
    ASSERT_TRUE(rutas->Table1->FindKey({QStringLiteral("A"), QStringLiteral("R1")}));
    // Not onto a route that exists.
    mensajes.Respuestas = {QStringLiteral("NO")};
    rutas->DuplicarRuta(QStringLiteral("R2"));
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList{QStringLiteral("Ya existe la ruta")});
    mensajes.Mostrados.clear();
    ASSERT_TRUE(rutas->Table1->FindKey({QStringLiteral("A"), QStringLiteral("R1")}));
    // The code asked is offered as the highest one, for the user to change.
    mensajes.Respuestas = {QStringLiteral("NO"), QStringLiteral("R5")};
    rutas->DuplicarRuta(QStringLiteral("0"));
    EXPECT_EQ(mensajes.Mostrados.value(1).Entrada, QStringLiteral("R2"));
    EXPECT_FALSE(rutas->EstaDuplicando);
    EXPECT_EQ(Filas(QStringLiteral("SELECT Descripcion, Situacion, Observaciones FROM RUTA WHERE CodigoRuta = 'R5'")),
              QStringList{QStringLiteral("Ruta de A|En Vigor|Linea uno\r\nLinea dos")});
    EXPECT_EQ(Filas(QStringLiteral("SELECT COUNT(*) FROM OPERCION WHERE CodigoRuta = 'R5'")),
              QStringList{QStringLiteral("2")});
    EXPECT_EQ(Filas(QStringLiteral("SELECT NumeroOperacion, CodigoGama, TextoAviso FROM OPERALT WHERE CodigoRuta = "
                                   "'R5'")),
              QStringList{QStringLiteral("10|G1\r\nG2|Aviso\r\nsegunda linea")});
}

TEST_F(ProdrutaCopiasTest, PastedLinesFollowTheCurrentRoutesHighestNumbers)
{
    Ruta(QStringLiteral("R1"), {10, 20}, {10, 20}, {{10, 10}, {20, 20}, {30, 0}});
    Ruta(QStringLiteral("R2"), {30}, {}, {{50, 30}});
    Ruta(QStringLiteral("R3"), {});
    TfPRODRUTA *rutas = Rutas();
    ASSERT_NE(rutas, nullptr);
    ASSERT_TRUE(rutas->Table1->FindKey({QStringLiteral("A"), QStringLiteral("R1")}));
    rutas->CopiarOperacionesyComponentes1Click(nullptr);
    ASSERT_TRUE(rutas->Table1->FindKey({QStringLiteral("A"), QStringLiteral("R2")}));
    rutas->PegarOperacionesyComponentes1Click(nullptr);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList());
    EXPECT_EQ(Filas(QStringLiteral("SELECT NumeroOperacion FROM OPERCION WHERE CodigoRuta = 'R2' ORDER BY 1")),
              (QStringList{QStringLiteral("30"), QStringLiteral("40"), QStringLiteral("50")}));
    EXPECT_EQ(Filas(QStringLiteral("SELECT NumeroOperacion, Linea FROM OPERALT WHERE CodigoRuta = 'R2' ORDER BY 1")),
              (QStringList{QStringLiteral("40|1"), QStringLiteral("50|1")}));
    // Consumed at the pasted operations; one at none stays at none.
    EXPECT_EQ(Filas(QStringLiteral("SELECT NumeroSecuencia, NumeroOperacion FROM COMPONEN WHERE CodigoRuta = 'R2' "
                                   "ORDER BY 1")),
              (QStringList{QStringLiteral("50|30"), QStringLiteral("60|40"), QStringLiteral("70|50"),
                           QStringLiteral("80|0")}));
    // Into an empty route the numbers stay.
    ASSERT_TRUE(rutas->Table1->FindKey({QStringLiteral("A"), QStringLiteral("R3")}));
    rutas->PegarOperaciones1Click(nullptr);
    EXPECT_EQ(Filas(QStringLiteral("SELECT NumeroOperacion FROM OPERCION WHERE CodigoRuta = 'R3' ORDER BY 1")),
              (QStringList{QStringLiteral("10"), QStringLiteral("20")}));
}

TEST_F(ProdrutaCopiasTest, TheTermsOfAnExternalOperation)
{
    Ruta(QStringLiteral("R1"), {});
    Empresa("INSERT INTO OPERCION (CodigoArticulo, CodigoRuta, NumeroOperacion, TipoOperacion, CodigoProceso, "
            "Descripcion, Precio, FactorConversionCompra) VALUES ('A', 'R1', 10, 'Externa', '12', 'Zincado', 12, 4)");
    TfPRODRUTA *rutas = Rutas();
    ASSERT_NE(rutas, nullptr);
    ASSERT_TRUE(rutas->Table1->FindKey({QStringLiteral("A"), QStringLiteral("R1")}));
    rutas->DBGridEnter(rutas->DBGridOperaciones);
    rutas->PopupMenu1Popup(rutas->PopupMenu1);
    EXPECT_TRUE(rutas->Item(QStringLiteral("GenerarEspecificacionProveedorOperacion"))->Enabled());
    // New, then replaced: each time the agreed price is 3 and the operation keeps 12.
    for (const QStringList &respuestas :
         {QStringList{QStringLiteral("SI")}, QStringList{QStringLiteral("SI"), QStringLiteral("SI")}}) {
        mensajes.Respuestas = respuestas;
        rutas->GenerarEspecificacionProveedorOperacionClick(nullptr);
        EXPECT_EQ(Filas(QStringLiteral("SELECT CodigoProveedor, Descripcion, Precio FROM PROVOPE")),
                  QStringList{QStringLiteral("12|Zincado|3")});
        EXPECT_EQ(Filas(QStringLiteral("SELECT Precio FROM OPERCION")), QStringList{QStringLiteral("12")});
    }
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList());
}

} // namespace
