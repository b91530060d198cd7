// The stored report rows on a company database: the save replaces a row in
// one unit of work, deletion falls back to the report before, the validation
// runs its test statement read-only.
#include "InformesFixture.h"

#include <genew/informes/AlmacenInformes.h>
#include <genew/informes/DefinicionInforme.h>

namespace qvn::test {

using namespace qvn;

namespace {

class AlmacenInformes : public InformesFixture
{
protected:
    void SetUp() override
    {
        InformesFixture::SetUp();
        Empresa("CREATE TABLE PEDIDO (NumeroPedido INTEGER NOT NULL, Serie VARCHAR(5) NULL, "
                "CONSTRAINT PEDIDO_Clave1 PRIMARY KEY (NumeroPedido))");
        Empresa("INSERT INTO PEDIDO (NumeroPedido, Serie) VALUES (1, 'A')");
    }
    void Fila(const QString &Nombre, const QString &Filtro)
    {
        Empresa("INSERT INTO FILTRO (NombreTabla, Descripcion, Filtro, Instrucciones) VALUES (?, ?, ?, ?)",
                {GrupoGeneradorInformes, Nombre, Filtro, QString()});
    }
};

} // namespace

TEST_F(AlmacenInformes, SaveReplacesTheRowAndKeepsQuotesAndLineBreaks)
{
    Fila("Ventas de O'Brien", "SELECT 1");
    QString Error;
    ASSERT_TRUE(GuardarRegistroInforme("Ventas de O'Brien",
                                       "SELECT PEDIDO.Serie\r\nFROM PEDIDO\r\nWHERE PEDIDO.Serie = 'A'",
                                       "ListaTablas=PEDIDO,", Error))
        << Error.toStdString();
    EXPECT_EQ(LeerInforme("Filtro", "Ventas de O'Brien"),
              "SELECT PEDIDO.Serie\r\nFROM PEDIDO\r\nWHERE PEDIDO.Serie = 'A'");
    EXPECT_EQ(LeerInforme("Instrucciones", "Ventas de O'Brien"), "ListaTablas=PEDIDO,");
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM FILTRO").toInt(), 1);
}

TEST_F(AlmacenInformes, AFailingInsertKeepsThePreviousReport)
{
    Empresa("DROP TABLE FILTRO");
    Empresa("CREATE TABLE FILTRO (NombreTabla VARCHAR(100) NOT NULL, Descripcion VARCHAR(100) NOT NULL, "
            "Filtro TEXT NULL, Instrucciones TEXT NULL, Obligatorio INTEGER NOT NULL, "
            "CONSTRAINT FILTRO_Clave1 PRIMARY KEY (NombreTabla, Descripcion))");
    Empresa("INSERT INTO FILTRO VALUES ('GeneradorInformes', 'Pedidos', 'SELECT 1', '', 1)");
    QString Error;
    EXPECT_FALSE(GuardarRegistroInforme("Pedidos", "SELECT 2", "", Error));
    EXPECT_FALSE(Error.isEmpty());
    EXPECT_EQ(LeerInforme("Filtro", "Pedidos"), "SELECT 1");
}

TEST_F(AlmacenInformes, DeletingFallsBackToThePreviousOrFirstReport)
{
    for (const char *Nombre : {"Alfa", "Beta", "Gamma"})
        Fila(Nombre, "SELECT 1");
    EXPECT_TRUE(ExisteInforme("Gamma"));
    ASSERT_TRUE(EliminarRegistroInforme("Gamma"));
    EXPECT_FALSE(ExisteInforme("Gamma"));
    EXPECT_EQ(InformeAnteriorOPrimero("Gamma"), "Beta");
    EXPECT_EQ(InformeAnteriorOPrimero("Alfa"), "Alfa");
    EXPECT_EQ(NombresInformes(), (QStringList{"Alfa", "Beta"}));
    EliminarRegistroInforme("Alfa");
    EliminarRegistroInforme("Beta");
    EXPECT_EQ(InformeAnteriorOPrimero("Alfa"), "");
}

TEST_F(AlmacenInformes, ValidationRunsTheTestStatementReadOnly)
{
    EXPECT_FALSE(EjecutarPruebaInforme("SELECT PEDIDO.Serie\r\nFROM PEDIDO\r\nWHERE PEDIDO.NumeroPedido > :#Desde "
                                       "AND PEDIDO.Serie IN ( :*Series ) AND PEDIDO.Serie <> :$Otra\r\n")
                     .startsWith("Error"));
    EXPECT_TRUE(EjecutarPruebaInforme("SELECT NoExiste FROM PEDIDO").startsWith("Error"));
    EXPECT_TRUE(EjecutarPruebaInforme("DELETE FROM PEDIDO").startsWith("Error"));
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM PEDIDO").toInt(), 1);
    EXPECT_TRUE(mensajes.Mostrados.isEmpty());
}

TEST(SentenciaHTML, MarkupIsEscapedAndTokensColoured)
{
    const QString H =
        SentenciaAHTML("SELECT T.A AS 'Uno'\r\nFROM T\r\nWHERE T.B < :#Max AND T.C = 'x&y'\r\n", "#C0C0C0", "#000000");
    EXPECT_TRUE(H.contains("T.B &lt; <font color=\"red\">:#Max</font>"));
    EXPECT_TRUE(H.contains("'x&amp;y'"));
    EXPECT_TRUE(H.contains("<font color=\"blue\">'Uno'</font>"));
    EXPECT_TRUE(H.startsWith("<body bgcolor=\"#C0C0C0\">"));
    EXPECT_TRUE(HTMLErrorValidacion("Error.\r\nMotivo: a < b", 2).contains("Error.<br>Motivo: a &lt; b"));
}

} // namespace qvn::test
