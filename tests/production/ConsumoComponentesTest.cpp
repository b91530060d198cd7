// The components a posted report consumes, by batch: the order's reserved
// batches first, then the oldest with stock, the rest without batch; bought
// components and components consumed by hand.
#include "ProduccionFixture.h"

#include <genew/modulo/ModuloDatos.h>

namespace qvn::test {
namespace {

// Batches are controlled; operation 500/10 consumes M2 x 2 (batches only)
// and W1 x 0.1 (waste); the report finishes 6 pieces, so 12 M2 are needed.
class ConsumoComponentes : public ProduccionFixture
{
protected:
    // M2 takes M1's place in the order as a new article, so the batches it can be drawn from are
    // those a test enters itself. The base SetUp has to run first, because these statements change
    // rows it has made.
    void SetUp() override
    {
        ProduccionFixture::SetUp();
        Almacen(QStringLiteral("ControlNumeroLote = 'SI'"));
        Empresa(QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('M2', 'Art M2')"));
        Empresa(QStringLiteral("UPDATE CORDEN SET CodigoComponente = 'M2' WHERE CodigoComponente = 'M1'"));
        Parte(R1(), 10, D("6"), D("0"), D("0.5"), D("1"), D("30"), D("0"), QStringLiteral("P1"));
    }
    void TearDown() override
    {
        // The hook is global and one test installs a lambda that captures a local list by
        // reference; left in place it would outlive that list and be called by a later test.
        TModuloDatos::Ganchos().MantenimientoLista = nullptr;
        ProduccionFixture::TearDown();
    }
    // The exits of M2 as "batch:quantity", and the waste entries.
    QStringList Salidas()
    {
        // Movements come back by number, which shows the order in which the batches were drawn as
        // well as their quantities.
        return Filas(QStringLiteral("SELECT NumeroLote, Cantidad FROM MOVIMTO WHERE TipoMovimiento = 'SOF' ORDER BY "
                                    "Numero"));
    }
    QStringList Desperdicios()
    {
        return Filas(QStringLiteral("SELECT CodigoArticulo, NumeroLote, Cantidad FROM MOVIMTO WHERE TipoMovimiento = "
                                    "'EDE'"));
    }
};

TEST_F(ConsumoComponentes, ReservedBatchesGoFirst)
{
    // A0 is entered first and its 50 would cover the whole need of 12, but it is reserved for M1,
    // so a wrong match on the article would show up as an exit from A0.
    Entrada(QStringLiteral("M2"), D("50"), D("50"), QStringLiteral("A0"), 1);
    Entrada(QStringLiteral("M2"), D("4"), D("4"), QStringLiteral("L4"), 2);
    Entrada(QStringLiteral("M2"), D("10"), D("10"), QStringLiteral("L10"), 3);
    // Reservations are kept as one "article;batch" per line, each line ended by CR LF.
    Empresa(QStringLiteral("UPDATE ORDEN SET NumerosLoteReservados = ?"),
            {QStringLiteral("M1;A0\r\nM2;L4\r\nM2;L10\r\n")});
    ASSERT_TRUE(Actualizar(R1())) << mensajes.Lineas().join(u'\n');
    // The need of 12 empties L4 with 4 and takes the other 8 from the 10 of L10.
    EXPECT_EQ(Salidas(), (QStringList{QStringLiteral("L4|4"), QStringLiteral("L10|8")}));
    // Waste takes no batch and asks for none.
    EXPECT_EQ(Desperdicios(), QStringList{QStringLiteral("W1||0.6")});
    EXPECT_TRUE(mensajes.Textos(QStringLiteral("P")).isEmpty());
    // The material lines of the report must repeat the split of the ledger, one line per batch.
    EXPECT_EQ(Filas(QStringLiteral("SELECT CodigoMaterial, NumeroLote, Cantidad FROM PARTMAT ORDER BY Linea")),
              (QStringList{QStringLiteral("M2|L4|4"), QStringLiteral("M2|L10|8"), QStringLiteral("W1||0.6")}));
}

TEST_F(ConsumoComponentes, WithoutReservationsTheOldestBatchesInBatchOrder)
{
    // L20 is entered before L05, so drawing by order of entry would give a different result from
    // drawing by batch code.
    Entrada(QStringLiteral("M2"), D("20"), D("20"), QStringLiteral("L20"), 1);
    Entrada(QStringLiteral("M2"), D("5"), D("5"), QStringLiteral("L05"), 2);
    ASSERT_TRUE(Actualizar(R1())) << mensajes.Lineas().join(u'\n');
    // L05 gives its 5 and L20 the remaining 7 of its 20.
    EXPECT_EQ(Salidas(), (QStringList{QStringLiteral("L05|5"), QStringLiteral("L20|7")}));
}

TEST_F(ConsumoComponentes, TheRestNoBatchCoversAsksForABatch)
{
    Entrada(QStringLiteral("M2"), D("5"), D("5"), QStringLiteral("L05"), 1);
    // The answer to the batch prompt; no stock was entered under LX, yet the remaining 12 - 5 = 7
    // leave under it.
    mensajes.Respuestas << QStringLiteral("LX");
    ASSERT_TRUE(Actualizar(R1())) << mensajes.Lineas().join(u'\n');
    EXPECT_EQ(Salidas(), (QStringList{QStringLiteral("L05|5"), QStringLiteral("LX|7")}));
    EXPECT_EQ(mensajes.Textos(QStringLiteral("P")),
              QStringList{QStringLiteral("¡El movimiento de salida del componente M2 no lleva número de lote!. "
                                         "Introduzca ahora el Número de Lote si lo desea: ")});
}

TEST_F(ConsumoComponentes, ASilentProcessLeavesTheRestWithoutBatch)
{
    Entrada(QStringLiteral("M2"), D("5"), D("5"), QStringLiteral("L05"), 1);
    mensajes.Grado = QStringLiteral("Silenciosa");
    ASSERT_TRUE(Actualizar(R1()));
    // The 7 that L05 cannot cover are still consumed, with an empty batch and no question asked.
    EXPECT_EQ(Salidas(), (QStringList{QStringLiteral("L05|5"), QStringLiteral("|7")}));
}

TEST_F(ConsumoComponentes, AComponentBoughtForTheOperationIsNotTakenFromStock)
{
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("LPEDIDOC")}));
    // The purchase line is tied to the operation through its Destino, "OF:order/operation".
    Empresa(QStringLiteral("INSERT INTO LPEDIDOC (NumeroPedido, Linea, CodigoArticulo, Destino) VALUES (1, 1, 'M2', "
                           "'OF:500/10')"));
    // Without batch control an exit of M2 would be a single line with no batch, as the second half
    // expects.
    Almacen(QStringLiteral("ControlNumeroLote = 'NO'"));
    ASSERT_TRUE(Actualizar(R1()));
    EXPECT_TRUE(Salidas().isEmpty());
    EXPECT_EQ(Desperdicios().size(), 1);
    ASSERT_TRUE(Desactualizar(R1()));
    // The movement numbers are cleared so that the second posting starts from a report that refers
    // to no movements.
    Empresa(QStringLiteral("UPDATE PARTE SET NumeroMovimientoSalida = '', NumeroMovimientoDefect = 0"));
    // With this parameter the same purchase line no longer holds back the exit of 12.
    Produccion(QStringLiteral("MantenerStockEntradasComp = 'SI'"));
    ASSERT_TRUE(Actualizar(R1()));
    EXPECT_EQ(Salidas(), QStringList{QStringLiteral("|12")});
}

TEST_F(ConsumoComponentes, ComponentsConsumedByHandAreProposedUnlessTheParametersSayNo)
{
    Almacen(QStringLiteral("ControlNumeroLote = 'NO'"));
    Empresa(QStringLiteral("UPDATE CORDEN SET DescuentoManual = 'SI' WHERE CodigoComponente = 'M2'"));
    QStringList propuestas;
    // Returning Datos unchanged accepts the proposal as it stands; the first line of Parametros is
    // the title.
    TModuloDatos::Ganchos().MantenimientoLista = [&propuestas](const QString &Parametros, const QString &Datos) {
        propuestas << Parametros.section(u'\n', 0, 0).trimmed() << Datos;
        return Datos;
    };
    ASSERT_TRUE(Actualizar(R1()));
    EXPECT_EQ(propuestas, (QStringList{QStringLiteral("Titulo=Material Utilizado Propuesto"),
                                       QStringLiteral("M2|M1|Pieza|12|0||||")}));
    EXPECT_EQ(Salidas(), QStringList{QStringLiteral("|12")});

    ASSERT_TRUE(Desactualizar(R1()));
    Empresa(QStringLiteral("UPDATE PARTE SET NumeroMovimientoSalida = ''"));
    propuestas.clear();
    // With the request switched off there is neither a proposal nor an exit: M2 is not consumed
    // silently instead.
    Produccion(QStringLiteral("SolicitarDtoMateriales = 'NO'"));
    ASSERT_TRUE(Actualizar(R1()));
    EXPECT_TRUE(propuestas.isEmpty());
    EXPECT_TRUE(Salidas().isEmpty());
}

TEST_F(ConsumoComponentes, PostingAgainReplacesTheMaterialsOfThePreviousPosting)
{
    Almacen(QStringLiteral("ControlNumeroLote = 'NO'"));
    ASSERT_TRUE(Actualizar(R1()));
    // The report is posted again without Desactualizar in between, so the second posting itself
    // must clear away the first one's movements.
    Empresa(QStringLiteral("DELETE FROM BONO"));
    ASSERT_TRUE(Actualizar(R1()));
    EXPECT_EQ(Salidas(), QStringList{QStringLiteral("|12")});
    const QStringList numeros =
        Filas(QStringLiteral("SELECT Numero FROM MOVIMTO WHERE TipoMovimiento IN ('SOF', 'EDE') ORDER BY Numero"));
    // The report keeps the numbers of its exits and waste entries one per line, the last also
    // ended by CR LF.
    EXPECT_EQ(Filas(QStringLiteral("SELECT NumeroMovimientoSalida FROM PARTE")),
              QStringList{numeros.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")});
    EXPECT_EQ(Filas(QStringLiteral("SELECT COUNT(*) FROM PARTMAT")), QStringList{QStringLiteral("2")});
}

} // namespace
} // namespace qvn::test
