// PERT conditions, discontinued routes down a structure, taking
// sub-assemblies from stock, work in progress and the order's warehouse.
#include "ProduccionFixture.h"

namespace qvn::test {
namespace {

// Drives the production module's order queries against a database the tests fill themselves. The
// helpers insert single rows of the structure, route and order tables; a test then calls one
// method of produccion and checks its return value, the rows it left in OORDEN or the messages
// gathered in mensajes. The tests build on the fixture's order 500 for article A, so their rows
// and expected figures follow from its quantity and its operations 10 and 20.
class RutasOrden : public ProduccionFixture
{
protected:
    // The component is stored with its own route, so the pair (Componente, RutaComponente) is what
    // the next level down is keyed by. A chain of structures links up only when that pair matches
    // the Articulo and Ruta of another call.
    void Componen(const char *Articulo, const char *Ruta, int Secuencia, const char *Componente,
                  const char *RutaComponente)
    {
        Empresa(QStringLiteral("INSERT INTO COMPONEN (CodigoArticulo, CodigoRuta, NumeroSecuencia, CodigoComponente, "
                               "CodigoRutaComponente, Tipo, Cantidad) VALUES (?, ?, ?, ?, ?, 'Conjunto', 1)"),
                {QString::fromLatin1(Articulo), QString::fromLatin1(Ruta), Secuencia, QString::fromLatin1(Componente),
                 QString::fromLatin1(RutaComponente)});
    }
    void Ruta(const char *Articulo, const char *Ruta, const char *Situacion)
    {
        Empresa(QStringLiteral("INSERT INTO RUTA (CodigoArticulo, CodigoRuta, Situacion) VALUES (?, ?, ?)"),
                {QString::fromLatin1(Articulo), QString::fromLatin1(Ruta), QString::fromLatin1(Situacion)});
    }
    // A component row of an order under a parent.
    void Corden(int Orden, const char *Padre, int Secuencia, const char *Componente, const char *Cantidad,
                const char *Tipo)
    {
        Empresa(QStringLiteral("INSERT INTO CORDEN (NumeroOrden, CodigoArticulo, NumeroSecuencia, CodigoComponente, "
                               "Cantidad, Tipo, NumeroOperacion) VALUES (?, ?, ?, ?, ?, ?, 1)"),
                {Orden, QString::fromLatin1(Padre), Secuencia, QString::fromLatin1(Componente), D(Cantidad).ToVariant(),
                 QString::fromLatin1(Tipo)});
    }
    // CantidadReservada starts at 0, so a different figure read back later was written by the call
    // under test.
    void Oorden(int Orden, int Secuencia, const char *Componente, const char *Cantidad)
    {
        Empresa(QStringLiteral("INSERT INTO OORDEN (NumeroOrden, NumeroSecuencia, CodigoComponente, NumeroOperacion, "
                               "Cantidad, CantidadReservada) VALUES (?, ?, ?, 1, ?, 0)"),
                {Orden, Secuencia, QString::fromLatin1(Componente), D(Cantidad).ToVariant()});
    }
    // Leaves out the operations that make A itself, so what remains are the rows for
    // sub-assemblies, read as order|sequence|quantity|reserved.
    QStringList Operaciones()
    {
        return Filas(QStringLiteral("SELECT NumeroOrden, NumeroSecuencia, Cantidad, CantidadReservada FROM OORDEN "
                                    "WHERE CodigoComponente <> 'A' ORDER BY NumeroOrden, NumeroSecuencia"));
    }
};

TEST_F(RutasOrden, PertConditionsOfAnOperation)
{
    // Gives sequence 20 the operation number 20, the number that conditions such as 20:1 name.
    Empresa(QStringLiteral("UPDATE OORDEN SET NumeroOperacion = 20 WHERE NumeroSecuencia = 20"));
    struct Caso
    {
        int Secuencia;
        QString Pert, Opciones, GradoR1; // R1 reports 500/10 with that progress ("" for no report)
        bool Resultado;
        QString Aviso;
    };
    // The digit is the progress the named operation must have reached. With operation 10 reported
    // at progress 2, Ant:3 on sequence 20 fails and Ant:2 passes. Ant:3 on sequence 10 passes
    // because nothing precedes it. InformarOFSecuencia changes only the wording, putting 500/10
    // before the message.
    const QList<Caso> casos{
        {10, QStringLiteral("Ant:3"), {}, {}, true, {}},
        {20,
         QStringLiteral("Ant:3"),
         {},
         QStringLiteral("2"),
         false,
         QStringLiteral("¡La operación Anterior debe estar previamente terminada!")},
        {20, QStringLiteral("Ant:2"), {}, QStringLiteral("2"), true, {}},
        {10,
         QStringLiteral("20:1,Sig:3"),
         {},
         {},
         false,
         QStringLiteral("¡La operación 20 debe estar previamente iniciada!")},
        {10,
         QStringLiteral("20:1,Sig:3"),
         QStringLiteral("InformarOFSecuencia"),
         {},
         false,
         QStringLiteral("500/10: ¡La operación 20 debe estar previamente iniciada!")},
        {10,
         QStringLiteral("30:2"),
         {},
         {},
         false,
         QStringLiteral("¡La operación PERT no está correctamente definida")},
        {10,
         QStringLiteral("20:7"),
         {},
         {},
         false,
         QStringLiteral("¡La operación PERT 20 no está correctamente definida")},
        {10, QStringLiteral("Sig:3"), {}, {}, true, {}},
        {99, QStringLiteral("Ant:1"), {}, {}, false, QStringLiteral("¡No existe la OF/Secuencia!")},
    };
    for (const Caso &c : casos) {
        // Reports left by the previous case would count as progress in this one.
        Empresa(QStringLiteral("DELETE FROM PARTE"));
        // For sequence 99 this updates no row, so the call meets a sequence that does not exist.
        Empresa(QStringLiteral("UPDATE OORDEN SET OperacionPERT = ? WHERE NumeroSecuencia = ?"), {c.Pert, c.Secuencia});
        if (!c.GradoR1.isEmpty())
            Parte(R1(), 10, D("1"), D("0"), D("0"), D("0"), D("30"), D("0"), QStringLiteral("P1"), c.GradoR1);
        mensajes.Mostrados.clear();
        EXPECT_EQ(produccion->ValidacionPERTOK(500, c.Secuencia, c.Opciones), c.Resultado) << c.Pert;
        // value(0) gives an empty string when no message was shown, so a case with an empty Aviso
        // also checks that nothing was said.
        EXPECT_EQ(mensajes.Textos(QStringLiteral("A")).value(0), c.Aviso) << c.Pert;
        // Clears the condition in every row, since the next case writes only to its own sequence.
        Empresa(QStringLiteral("UPDATE OORDEN SET OperacionPERT = ''"));
    }
}

TEST_F(RutasOrden, DiscontinuedRoutesDownTheStructure)
{
    Ruta("X", "", "En Vigor");
    Componen("X", "", 10, "Y", "R");
    Ruta("Y", "R", "En Vigor");
    Componen("Y", "R", 10, "Z", "Q");
    Ruta("Z", "Q", "Discontinuada");
    // The discontinued route lies two levels down: X leads to Y by route R, and Y to Z by route Q.
    // The next check starts at Z itself, so the route asked about counts as well as those below
    // it.
    EXPECT_TRUE(produccion->ExistenDiscontinuidadesEnRuta(QStringLiteral("X"), {}));
    EXPECT_TRUE(produccion->ExistenDiscontinuidadesEnRuta(QStringLiteral("Z"), QStringLiteral("Q")));
    // A sub-assembly without a route stops the descent there.
    Ruta("X2", "", "En Vigor");
    // Y2 has components under NADA but no RUTA row for it. Z with its discontinued route Q hangs
    // below, so a descent that went on would return true.
    Componen("X2", "", 10, "Y2", "NADA");
    Componen("Y2", "NADA", 10, "Z", "Q");
    EXPECT_FALSE(produccion->ExistenDiscontinuidadesEnRuta(QStringLiteral("X2"), {}));
    // A missing route ends the descent without a message.
    EXPECT_TRUE(mensajes.Textos(QStringLiteral("A")).isEmpty());
    // A structure that contains itself is told and ends.
    Ruta("C1", "", "En Vigor");
    Ruta("C2", "", "En Vigor");
    // C1 contains C2 and C2 contains C1. Without a check for articles already on the path, the
    // descent would not end.
    Componen("C1", "", 10, "C2", "");
    Componen("C2", "", 10, "C1", "");
    EXPECT_FALSE(produccion->ExistenDiscontinuidadesEnRuta(QStringLiteral("C1"), {}));
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              QStringList{QStringLiteral("¡La estructura del artículo C1 se contiene a sí misma!")});
    // Explosion asks whether the article and route have components: X has Y, Z has none. Implosion
    // looks upwards: C1 is a component of C2, while X is a component of nothing.
    EXPECT_TRUE(produccion->TieneExplosion(QStringLiteral("X"), {}));
    EXPECT_FALSE(produccion->TieneExplosion(QStringLiteral("Z"), QStringLiteral("Q")));
    EXPECT_TRUE(produccion->TieneImplosion(QStringLiteral("C1"), {}));
    EXPECT_FALSE(produccion->TieneImplosion(QStringLiteral("X"), {}));
}

TEST_F(RutasOrden, SubAssembliesInStockReduceWhatTheOrderMakes)
{
    // Order 500 makes 10 A, each of one S; S of 3 T; T of parts P.
    Corden(500, "A", 30, "S", "1", "Conjunto");
    Corden(500, "S", 10, "T", "3", "Conjunto");
    Corden(500, "T", 10, "P", "1", "Pieza");
    // The quantities follow the structure: 10 A need 10 S, and 10 S need 30 T.
    Oorden(500, 5, "S", "10");
    Oorden(500, 3, "T", "30");
    Empresa(QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('S', 'S'), ('T', 'T'), ('P', 'P')"));
    Entrada(QStringLiteral("S"), D("2"), D("20"));
    produccion->OptimizarComponentesOF(QStringLiteral("500"), QStringLiteral("Stock"), false);
    // The 2 S in stock are reserved, leaving 8 to make. Those 2 would have needed 6 T, so T falls
    // from 30 to 24 although none of it is reserved.
    EXPECT_EQ(Operaciones(), (QStringList{QStringLiteral("500|3|24|0"), QStringLiteral("500|5|8|2")}));
}

TEST_F(RutasOrden, TwoOrdersShareWhatIsInStock)
{
    // Has no WHERE, so it must run before order 501 is inserted or that order's 10 would also
    // become 2.
    Empresa(QStringLiteral("UPDATE ORDEN SET Cantidad = 2"));
    Empresa(QStringLiteral("INSERT INTO ORDEN (Numero, CodigoArticulo, Cantidad) VALUES (501, 'A', 10)"));
    for (int orden : {500, 501}) {
        Corden(orden, "A", 30, "S", "1", "Conjunto");
        Corden(orden, "S", 10, "P", "1", "Pieza");
    }
    Oorden(500, 5, "S", "2");
    Oorden(501, 5, "S", "10");
    Empresa(QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('S', 'S'), ('P', 'P')"));
    Entrada(QStringLiteral("S"), D("3"), D("30"));
    produccion->OptimizarComponentesOF(QStringLiteral("500,501,x,502"), QStringLiteral("Stock"), false);
    // The orders are served in the order listed: 500 takes 2 of the 3 in stock and has nothing
    // left to make, 501 takes the last one and makes 9. The entry x and the absent order 502 do
    // not stop the others.
    EXPECT_EQ(Operaciones(), (QStringList{QStringLiteral("500|5|0|2"), QStringLiteral("501|5|9|1")}));
}

TEST_F(RutasOrden, WorkInProgressLiesBetweenTwoOperations)
{
    // Operation 10 reports 50 pieces and operation 20 reports 30, so 20 lie between the two: 20 ×
    // 17.40 = 348.
    Parte(R1(), 10, D("50"), D("0"), D("0"), D("0"), D("30"), D("0"), QStringLiteral("P1"), QStringLiteral("3"));
    Parte(R2(), 20, D("30"), D("0"), D("0"), D("0"), D("4"), D("0"), QStringLiteral("77"), QStringLiteral("2"));
    Empresa(QStringLiteral("UPDATE PARTE SET CodigoComponente = 'A'"));
    // 20 pieces at the planned cost of 500/10 (17.40).
    EXPECT_EQ(produccion->GetInventarioPCArticulo(QStringLiteral("A"), DiaMarzo(6), {}), D("348"));
    // The options are name=value lines. The entry x is told to the user and skipped, and 500 is
    // still valued in full.
    EXPECT_EQ(produccion->GetInventarioPCArticulo(QStringLiteral("A"), DiaMarzo(6),
                                                  QStringLiteral("Situacion=Abierta\r\nNumerosOF=500,x")),
              D("348"));
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList{QStringLiteral("¡x no es un número de OF!")});
    EXPECT_EQ(
        produccion->GetInventarioPCArticulo(QStringLiteral("A"), DiaMarzo(6), QStringLiteral("Situacion=Cerrada")),
        D("0"));
    // The same reports give nothing on the 4th, so the date asked for limits which work counts.
    EXPECT_EQ(produccion->GetInventarioPCArticulo(QStringLiteral("A"), DiaMarzo(4), {}), D("0"));
}

TEST_F(RutasOrden, TheOrdersWarehouse)
{
    // The order's own warehouse comes first, then the production warehouse of the settings. With
    // neither, the code is empty.
    EXPECT_EQ(produccion->CodigoAlmacenOF(500), QString());
    Almacen(QStringLiteral("ControlAlmacenes = 'SI', AlmacenProduccion = 'PRD'"));
    EXPECT_EQ(produccion->CodigoAlmacenOF(500), QStringLiteral("PRD"));
    Empresa(QStringLiteral("UPDATE ORDEN SET CodigoAlmacen = 'AL2'"));
    EXPECT_EQ(produccion->CodigoAlmacenOF(500), QStringLiteral("AL2"));
}

} // namespace
} // namespace qvn::test
