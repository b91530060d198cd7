// Closing order 500 (its direct costs booked), reopening it, re-pricing it,
// finishing its operations by structure and changing its launched quantity.
#include "ProduccionFixture.h"

#include <genew/core/Transacciones.h>

namespace qvn::test {
namespace {

// Closes and reopens order 500 through the production object and checks the state of its three
// tables, its end date and the ledger. Tests that need a finished order call Terminada() first,
// which leaves 8 pieces of A in stock at 22.65 and the ledger at entry 6. Later numbers and
// averages are built on that. Situaciones() and CostesDirectos() give the before and after
// pictures, and options passed as text decide whether closing asks questions and books the direct
// costs. Tests that depend on today's date set Clock beforehand.
class CierreOrden : public ProduccionFixture
{
protected:
    // R1 and R2 posted, direct costs 10.004 and 5.
    void Terminada()
    {
        GrabarR1();
        GrabarR2();
        ASSERT_TRUE(Actualizar(R1()));
        ASSERT_TRUE(Actualizar(R2()));
        // The third decimal of 10.004 is there to show the rounding: the sum 15.004 is booked as
        // 15.
        Empresa(QStringLiteral("UPDATE ORDEN SET CostoDirecto1 = 10.004, CostoDirecto3 = 5"));
    }
    // While all rows of a table agree, DISTINCT leaves one line for it, so three lines mean order,
    // operations and components in turn. A table with mixed states would add a line and break the
    // comparison.
    QStringList Situaciones()
    {
        return Filas(QStringLiteral("SELECT Situacion FROM ORDEN WHERE Numero = 500 UNION ALL SELECT DISTINCT "
                                    "SituacionOrden FROM OORDEN UNION ALL SELECT DISTINCT SituacionOrden FROM "
                                    "CORDEN"));
    }
    QStringList CostesDirectos()
    {
        return Filas(QStringLiteral("SELECT Numero, CodigoArticulo, Cantidad, Importe, Fecha, Hora FROM MOVIMTO WHERE "
                                    "TipoMovimiento = 'EOF' AND LineaDocumento = 0 ORDER BY Numero"));
    }
};

TEST_F(CierreOrden, ClosingBooksTheDirectCostsAndReopeningRemovesThem)
{
    Terminada();
    // A work order's entry under the same number is not this order's.
    TDatosMovimiento otra;
    // Same type and document number as a direct cost entry of order 500, but for article B.
    // Reopening must not delete it by its number alone.
    otra.CodigoArticulo = QStringLiteral("B");
    otra.Fecha = DiaMarzo(2);
    otra.Hora = HoraDia(12);
    otra.TipoMovimiento = QStringLiteral("EOF");
    otra.Cantidad = D("1");
    otra.Importe = D("7");
    otra.NumeroDocumento = 500;
    int numeroOtra = 0;
    ASSERT_TRUE(almacen->InsertarMovimiento(otra, {}, numeroOtra));

    ASSERT_TRUE(produccion->CerrarOrden(500, 7, DiaMarzo(6), QStringLiteral("Sin Preguntar,Imputar Costes Directos")))
        << mensajes.Lineas().join(u'\n');
    EXPECT_EQ(Situaciones(),
              (QStringList{QStringLiteral("Cerrada"), QStringLiteral("Cerrada"), QStringLiteral("Cerrada")}));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT FechaFinal FROM ORDEN WHERE Numero = 500")).toDateTime(),
              DiaMarzo(6));
    // Entry 8, because the one for B took number 7. It has quantity 0 and only an amount, and is
    // dated 5 March although the order closes on the 6th.
    const QString directo = QStringLiteral("8|A|0|15|2025-03-05T00:00:00.000|1899-12-30T09:00:01.000");
    EXPECT_EQ(CostesDirectos(),
              (QStringList{QString::number(numeroOtra) +
                               QStringLiteral("|B|1|7|2025-03-02T00:00:00.000|1899-12-30T12:00:00.000"),
                           directo}));
    // The amount is spread over the stock without adding pieces: (181.2 + 15) / 8 = 24.525.
    EXPECT_EQ(PrecioMedio(QStringLiteral("A")), D("24.525"));
    // Closing again does nothing; re-pricing keeps the booked cost.
    EXPECT_TRUE(produccion->CerrarOrden(500, 7, DiaMarzo(7), QStringLiteral("Sin Preguntar,Imputar Costes Directos")));
    EXPECT_TRUE(produccion->RecalcularCosteOrden(500));
    EXPECT_EQ(CostesDirectos().value(1), directo);

    ASSERT_TRUE(produccion->ReabrirOrden(500));
    EXPECT_EQ(Situaciones(),
              (QStringList{QStringLiteral("Abierta"), QStringLiteral("Abierta"), QStringLiteral("Abierta")}));
    // What remains is the entry for B. With the 15 gone, the average of A returns to 22.65.
    EXPECT_EQ(CostesDirectos().size(), 1);
    EXPECT_EQ(PrecioMedio(QStringLiteral("A")), D("22.65"));
    // The end date is still the 6th: the second closing, given the 7th, did not change it, and
    // reopening does not clear it.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT FechaFinal FROM ORDEN WHERE Numero = 500")).toDateTime(),
              DiaMarzo(6));
}

TEST_F(CierreOrden, AnUnfinishedLastOperationAsksFirst)
{
    GrabarR1();
    // The last argument leaves operation 20 at progress 2, while the default reports of a finished
    // operation carry 3.
    Parte(R2(), 20, D("8"), D("0"), D("0"), D("0"), D("4"), D("32"), QStringLiteral("77"), QStringLiteral("2"));
    // No options are given, so the question is asked. Closing returns true even though the order
    // stays open: a closing that is not confirmed is not an error.
    EXPECT_TRUE(produccion->CerrarOrden(500, 7, DiaMarzo(6), {}));
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")),
              QStringList{QStringLiteral("¡La última operación no está terminada!. ¿Desea cerrar la Orden en cualquier "
                                         "caso?")});
    EXPECT_EQ(Situaciones().value(0), QStringLiteral("Abierta"));
    // Still the two saved reports, so no default ones were created before the question.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM PARTE")).toInt(), 2);
}

TEST_F(CierreOrden, WithoutADateTheLastReportsDayOrToday)
{
    // There are no reports yet, so the date can come from the clock alone. The end date is its day
    // at midnight, without the 9:30.
    Clock::Set(QDateTime(QDate(2025, 4, 2), QTime(9, 30)));
    EXPECT_TRUE(produccion->CerrarOrden(500, 7, {}, QStringLiteral("Sin Preguntar")));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT FechaFinal FROM ORDEN WHERE Numero = 500")).toDateTime(),
              QDateTime(QDate(2025, 4, 2), QTime(0, 0)));
    // Its operations were finished by default reports of that day.
    EXPECT_EQ(
        Filas(QStringLiteral("SELECT NumeroSecuencia, GradoAvance, Fecha FROM PARTE ORDER BY NumeroSecuencia")),
        (QStringList{QStringLiteral("10|3|2025-04-02T00:00:00.000"), QStringLiteral("20|3|2025-04-02T00:00:00.000")}));

    ASSERT_TRUE(produccion->ReabrirOrden(500));
    // The default reports of 2 April have to go, or they would be the latest ones in the second
    // half of the test.
    Empresa(QStringLiteral("DELETE FROM PARTE"));
    Parte({7, DiaMarzo(3), HoraDia(8), 0}, 10, D("1"), D("0"), D("0"), D("0"), D("30"), D("0"), QStringLiteral("P1"));
    Parte(R2(), 20, D("1"), D("0"), D("0"), D("0"), D("4"), D("4"), QStringLiteral("77"));
    // Puts both reports on 3 March. The clock still says 2 April, so an end date of 3 March can
    // only come from the reports.
    Empresa(QStringLiteral("UPDATE PARTE SET Fecha = ? WHERE CodigoOperario = 0"), {DiaMarzo(3)});
    EXPECT_TRUE(produccion->CerrarOrden(500, 7, {}, QStringLiteral("Sin Preguntar")));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT FechaFinal FROM ORDEN WHERE Numero = 500")).toDateTime(),
              DiaMarzo(3));
}

TEST_F(CierreOrden, OperationsCloseDeepestComponentFirstSkippingFinishedOnes)
{
    // Sub-assembly S of A: operations 500/5 and 500/6 make it, used by 500/10.
    Empresa(QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('S', 'Sub')"));
    Operacion(5, 1, QStringLiteral("Interna"), QStringLiteral("P1"), D("0"), D("0.1"), D("30"), QStringLiteral("S"));
    Operacion(6, 2, QStringLiteral("Interna"), QStringLiteral("P1"), D("0"), D("0.1"), D("30"), QStringLiteral("S"));
    // This makes S a component of A, consumed by operation 10, so the operations of S have to be
    // closed before it.
    Componente(30, QStringLiteral("S"), D("1"), QStringLiteral("Conjunto"));
    // 500/6 is finished already.
    Parte({7, DiaMarzo(4), HoraDia(8), 0}, 6, D("10"), D("0"), D("0"), D("1"), D("30"), D("0"), QStringLiteral("P1"));
    Clock::Set(QDateTime(QDate(2025, 3, 6), QTime(10, 0)));
    ASSERT_TRUE(produccion->CerrarOperaciones(500, 7, DiaMarzo(6), QStringLiteral("Finalizar Operacion")))
        << mensajes.Lineas().join(u'\n');
    // The report saved above has number 0 and is filtered out, and the numbers of the created ones
    // show the order of closing. Operation 5 of S comes before 10 and 20 of A, and 6 gets no
    // second report.
    EXPECT_EQ(Filas(QStringLiteral("SELECT NumeroSecuencia FROM PARTE WHERE NumeroParte <> 0 ORDER BY NumeroParte")),
              (QStringList{QStringLiteral("5"), QStringLiteral("10"), QStringLiteral("20")}));
}

TEST_F(CierreOrden, TheLaunchedQuantityKeepsEachOperationsProportion)
{
    Empresa(QStringLiteral("UPDATE ORDEN SET Cantidad = 100"));
    Empresa(QStringLiteral("UPDATE OORDEN SET Cantidad = 100 WHERE NumeroSecuencia = 10"));
    // Twice the order's quantity, so that scaling can be told from copying: going from 100 to 150
    // must give 300 here, not 150.
    Empresa(QStringLiteral("UPDATE OORDEN SET Cantidad = 200 WHERE NumeroSecuencia = 20"));
    // A quantity of zero is refused, and the figures checked below show that it left nothing
    // changed.
    EXPECT_FALSE(produccion->ModificarCantidadLanzada(500, D("0")));
    ASSERT_TRUE(produccion->ModificarCantidadLanzada(500, D("150")));
    EXPECT_EQ(Filas(QStringLiteral("SELECT Cantidad FROM ORDEN UNION ALL SELECT Cantidad FROM OORDEN")),
              (QStringList{QStringLiteral("150"), QStringLiteral("150"), QStringLiteral("300")}));
    // Component quantities are per piece, 2 of M1 and 0.1 of W1, so they do not grow with the
    // order.
    EXPECT_EQ(Filas(QStringLiteral("SELECT Cantidad FROM CORDEN ORDER BY NumeroSecuencia")),
              (QStringList{QStringLiteral("2"), QStringLiteral("0.1")}));
    EXPECT_FALSE(produccion->ModificarCantidadLanzada(999, D("150")));
}

TEST_F(CierreOrden, AFailedComponentUpdateLeavesTheOrderAsItWas)
{
    Terminada();
    // The trigger is created after Terminada() so that it affects the closing alone. It makes
    // SQLite reject any update of CORDEN.
    SentenciaArchivo("CREATE TRIGGER FalloCorden BEFORE UPDATE ON CORDEN BEGIN SELECT RAISE(ABORT, 'bloqueado'); END");
    const QStringList antes = Movimientos();
    {
        TTransaccion transaccion(database);
        EXPECT_FALSE(
            produccion->CerrarOrden(500, 7, DiaMarzo(6), QStringLiteral("Sin Preguntar,Imputar Costes Directos")));
        EXPECT_FALSE(transaccion.Finalizar());
    }
    const QString aviso = mensajes.Textos(QStringLiteral("A")).value(0);
    EXPECT_TRUE(aviso.startsWith(QStringLiteral("¡El componente de la OF no ha sido cerrado! Motivo: "))) << aviso;
    EXPECT_TRUE(aviso.contains(QStringLiteral("bloqueado"))) << aviso;
    EXPECT_EQ(Situaciones(),
              (QStringList{QStringLiteral("Abierta"), QStringLiteral("Abierta"), QStringLiteral("Abierta")}));
    // The ledger equals the copy taken before the attempt, so no direct cost entry outlives the
    // failed closing.
    EXPECT_EQ(Movimientos(), antes);
}

} // namespace
} // namespace qvn::test
