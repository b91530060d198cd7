// Posting and unposting work reports on order 500: the bonus line, the
// materials consumed, the production entries at their unit cost, the
// re-pricing, the "Sig:3" chain, and what unposting removes and keeps.
#include "ProduccionFixture.h"

#include <genew/core/Transacciones.h>

#include <functional>

namespace qvn::test {
namespace {

// Saves reports as PARTE rows, posts them by key and compares the resulting tables, read back as
// text lines with their fields joined by |. The helpers here read bonus lines, materials and
// single report columns, while the inherited fixture saves reports, runs the posting and lists the
// ledger. A report must be saved before it is posted, and settings or operations must be changed
// before the posting they are to affect. Ledger numbers are expected literally: entries 1 and 2
// are the opening stock, so postings start at 3. Two parameterised suites take the same path with
// variants of R1 and with chained external work.
class ActualizacionParte : public ProduccionFixture
{
protected:
    // The column order here is the order of the fields in the expected strings, so a column added
    // or moved changes every expected bonus line.
    QStringList Bonos()
    {
        return Filas(QStringLiteral("SELECT NumeroBono, CodigoOperario, TipoTrabajo, TiempoPrevisto, UnidadTiempo, "
                                    "Tiempo, Cantidad, Actividad FROM BONO ORDER BY NumeroBono"));
    }
    // An empty lot number still takes its place between two bars, as in "1|M1||20|3". The last
    // field is the ledger entry that moved the material, which ties the line to the numbers in
    // Movimientos().
    QStringList Materiales()
    {
        return Filas(QStringLiteral("SELECT Linea, CodigoMaterial, NumeroLote, Cantidad, NumeroMovimiento FROM PARTMAT "
                                    "ORDER BY NumeroOrden, CodigoComponente, Linea"));
    }
    // Columna is pasted into the SQL text because a column name can't be bound, so pass a literal
    // name. The date of the key is not compared: reports that a test reads through here must
    // differ in operator, time or number.
    QVariant CampoParte(const TClaveParte &Clave, const QString &Columna)
    {
        return EscalarEmpresa(QStringLiteral("SELECT ") + Columna +
                                  QStringLiteral(" FROM PARTE WHERE CodigoOperario = ? AND Hora = ? AND NumeroParte = "
                                                 "?"),
                              {Clave.CodigoOperario, Clave.Hora, Clave.NumeroParte});
    }
};

TEST_F(ActualizacionParte, R1MakesItsBonusMaterialsAndDefectiveEntryAtItsUnitCost)
{
    GrabarR1();
    // The posting has to succeed before anything is compared, and the collected messages are
    // printed to tell why it was refused.
    ASSERT_TRUE(Actualizar(R1())) << mensajes.Lineas().join(u'\n').toStdString();

    // The bonus time is the 0.5 hours of set-up, not the 2 hours of run time, and its quantity is
    // 8 good plus 2 defective pieces.
    EXPECT_EQ(Bonos(), QStringList{QStringLiteral("1|7|A No Control|0.5|Horas|0.5|10|80")});
    // The 10 pieces take 20 of M1, worth 100, and bring in 1 of W1, worth 1, so materials cost 99.
    // With 87.5 for the work that makes 186.5, and 186.5 / 10 = 18.65 a piece; the 2 defective
    // ones are entered at 37.3.
    EXPECT_EQ(Movimientos(), (QStringList{QStringLiteral("1|EC|M1|100|5|500"), QStringLiteral("2|EC|W1|10|1|10"),
                                          QStringLiteral("3|SOF|M1|20|5|100"), QStringLiteral("4|EDE|W1|1|1|1"),
                                          QStringLiteral("5|EDF|A|2|18.65|37.3")}));
    // This column holds a list in text, one ledger number to a line and each ended by CR LF. It
    // names both material movements, the issue of M1 and the entry of W1.
    EXPECT_EQ(CampoParte(R1(), QStringLiteral("NumeroMovimientoSalida")).toString(), QStringLiteral("3\r\n4\r\n"));
    EXPECT_EQ(CampoParte(R1(), QStringLiteral("NumeroMovimientoDefect")).toInt(), 5);
    // R1 reports operation 10, which enters no good pieces in stock; they come in with the report
    // of operation 20.
    EXPECT_EQ(CampoParte(R1(), QStringLiteral("NumeroMovimientoEntrada")).toInt(), 0);
    EXPECT_EQ(Materiales(), (QStringList{QStringLiteral("1|M1||20|3"), QStringLiteral("2|W1||1|4")}));
    EXPECT_EQ(CampoParte(R1(), QStringLiteral("CodigoComponente")).toString(), QStringLiteral("A"));
}

TEST_F(ActualizacionParte, R2EntersTheGoodPiecesAtTheCostOfBothOperations)
{
    GrabarR1();
    GrabarR2();
    ASSERT_TRUE(Actualizar(R1()));
    ASSERT_TRUE(Actualizar(R2()));
    // External work has no bonus line.
    EXPECT_EQ(Bonos().size(), 1);
    // value(5) is the sixth ledger line, and gives an empty string instead of failing if there are
    // fewer. The price adds up the operations: 18.65 from R1 plus 32 / 8 = 4 of external work is
    // 22.65, and 8 pieces make 181.2.
    EXPECT_EQ(Movimientos().value(5), QStringLiteral("6|EOF|A|8|22.65|181.2"));
    EXPECT_EQ(CampoParte(R2(), QStringLiteral("NumeroMovimientoEntrada")).toInt(), 6);
    EXPECT_EQ(PrecioMedio(QStringLiteral("A")), D("22.65"));
    // The 2 defective pieces were entered in the ledger as EDF but do not count as stock of A.
    EXPECT_EQ(Stock(QStringLiteral("A")), D("8"));
}

TEST_F(ActualizacionParte, GlobalCostDividesTheWholeCostByTheLastOperationsPieces)
{
    // Without this setting each operation's cost is divided by its own pieces, 10 for the first
    // and 8 for the second, which gives 22.65. With it one total is divided once, by the 8 pieces
    // of operation 20.
    Produccion(QStringLiteral("CalculoCosteUnGlobal = 'SI'"));
    GrabarR1();
    GrabarR2();
    ASSERT_TRUE(Actualizar(R1()));
    ASSERT_TRUE(Actualizar(R2()));
    // (87.5 + 32 + 99) / 8, the defective entry re-priced too.
    EXPECT_EQ(Movimientos().value(5), QStringLiteral("6|EOF|A|8|27.3125|218.5"));
    EXPECT_EQ(produccion->CalculaPrecioCosteUnitario(500, 20), D("27.3125"));
}

// One variation on R1 with the bonus line and ledger lines it should lead to. An empty Ledger
// means that the posting moves no stock.
struct VarianteParte
{
    const char *Nombre;
    // Runs after R1 is saved and before it is posted. At that point R1 is the one row in PARTE,
    // which is why the cases can update that table without a WHERE.
    std::function<void(ProduccionFixture &)> Preparar;
    QString Bono;       // its first line, "" for none
    QStringList Ledger; // movements after the two entries in stock
};

class VariantesParte : public ActualizacionParte, public ::testing::WithParamInterface<VarianteParte>
{
};

TEST_P(VariantesParte, BonusAndEntriesFollowTheReportAndItsCentre)
{
    GrabarR1();
    GetParam().Preparar(*this);
    ASSERT_TRUE(Actualizar(R1())) << mensajes.Lineas().join(u'\n').toStdString();
    // R2 is saved under operator 0, so this count is above zero just in the cases whose Preparar
    // saved it. It is posted after R1, as its entry is expected after R1's movements.
    if (EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM PARTE WHERE CodigoOperario = 0")).toInt()) {
        ASSERT_TRUE(Actualizar(R2()));
    }
    EXPECT_EQ(Bonos().value(0), GetParam().Bono);
    // mid(2) drops the two opening stock entries, so the lists in the cases start with movement 3.
    EXPECT_EQ(Movimientos().mid(2), GetParam().Ledger);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, VariantesParte,
    ::testing::Values(
        VarianteParte{"standard pricing",
                      [](ProduccionFixture &T) {
                          // Both entries of A take the article's standard price, 2 x 50 = 100 and
                          // 8 x 50 = 400, whatever the work cost. The materials keep their own
                          // prices, and so does the bonus line its figures.
                          T.Produccion(QStringLiteral("TipoCalculoCostes = 'A Precio Standard'"));
                          T.Empresa(QStringLiteral("UPDATE ARTICULO SET PrecioStandard = 50 WHERE Codigo = 'A'"));
                          T.GrabarR2();
                      },
                      QStringLiteral("1|7|A No Control|0.5|Horas|0.5|10|80"),
                      {QStringLiteral("3|SOF|M1|20|5|100"), QStringLiteral("4|EDE|W1|1|1|1"),
                       QStringLiteral("5|EDF|A|2|50|100"), QStringLiteral("6|EOF|A|8|50|400")}},
        VarianteParte{"run work without set-up earns bonus",
                      [](ProduccionFixture &T) { T.Empresa(QStringLiteral("UPDATE PARTE SET TiempoPreparacion = 0")); },
                      QStringLiteral("1|7|A Prima|0.2|Horas|2|10|0"),
                      {QStringLiteral("3|SOF|M1|20|5|100"), QStringLiteral("4|EDE|W1|1|1|1"),
                       QStringLiteral("5|EDF|A|2|17.15|34.3")}},
        VarianteParte{"run time derived from the pieces",
                      [](ProduccionFixture &T) {
                          // In this mode the run time is worked out from the pieces: 10 at 0.2
                          // hours is 2 hours.
                          T.Empresa(QStringLiteral("UPDATE PROCESO SET ModoTrabajo = 'VO-VOF-Prv'"));
                          // The 7 hours are there to be ignored. Were they used, the bonus time
                          // and the price would differ from the case above, where the report's own
                          // 2 hours give the same 17.15.
                          T.Empresa(QStringLiteral("UPDATE PARTE SET TiempoEjecucion = 7, TiempoPreparacion = 0"));
                      },
                      QStringLiteral("1|7|A Prima|0.2|Horas|2|10|0"),
                      {QStringLiteral("3|SOF|M1|20|5|100"), QStringLiteral("4|EDE|W1|1|1|1"),
                       QStringLiteral("5|EDF|A|2|17.15|34.3")}},
        VarianteParte{"run time derived from pieces an hour",
                      [](ProduccionFixture &T) {
                          T.Empresa(QStringLiteral("UPDATE PROCESO SET ModoTrabajo = 'VO-VOF-Prv'"));
                          // In this unit the planned time is a rate, so it divides: 10 pieces at
                          // 20 an hour take 0.5 hours. That is 1.5 hours less than in the case
                          // above; at 30 an hour it saves 45, or 4.5 a piece, and 17.15 becomes
                          // 12.65.
                          T.Empresa(
                              QStringLiteral("UPDATE OORDEN SET UnidadTiempo = 'P/Hora', TiempoEjecucionPrev = 20 "
                                             "WHERE NumeroSecuencia = 10"));
                          // With set-up time left in, the bonus line would be the "A No Control"
                          // one of the first case, and the derived run time would not show in it.
                          T.Empresa(QStringLiteral("UPDATE PARTE SET TiempoPreparacion = 0"));
                      },
                      QStringLiteral("1|7|A Prima|20|P/Hora|0.5|10|0"),
                      {QStringLiteral("3|SOF|M1|20|5|100"), QStringLiteral("4|EDE|W1|1|1|1"),
                       QStringLiteral("5|EDF|A|2|12.65|25.3")}},
        VarianteParte{
            "pieces that do not count",
            [](ProduccionFixture &T) { T.Empresa(QStringLiteral("UPDATE PARTE SET PiezasContables = 'NO'")); },
            QStringLiteral("1|7|A No Control|0.5|Horas|0.5|10|80"),
            {}},
        VarianteParte{"a stoppage",
                      [](ProduccionFixture &T) {
                          // The work type of the bonus line comes from this row: a stoppage with
                          // Imputable 'NO' is expected as "Parada No Imputable".
                          T.Empresa(QStringLiteral("INSERT INTO INCIDENC (Codigo, Descripcion, Imputable) VALUES (3, "
                                                   "'Avería', 'NO')"));
                          // The bonus time is now the 2 hours of run time, although the report
                          // still has its 0.5 hours of set-up. As its pieces do not count, no
                          // material or entry is expected.
                          T.Empresa(QStringLiteral("UPDATE PARTE SET CodigoIncidencia = 3, PiezasContables = 'NO'"));
                      },
                      QStringLiteral("1|7|Parada No Imputable|0.5|Horas|2|10|60"),
                      {}}));

// One way of pricing the external operation 20, with the amount that the report created by the
// chain should carry.
struct EslabonExterno
{
    const char *Nombre;
    // SQL text that goes straight after SET in an UPDATE, so it has to be a complete assignment.
    QString Asignaciones; // of operation 500/20
    QString Importe;      // of the chained report
};

class EslabonesExternos : public ActualizacionParte, public ::testing::WithParamInterface<EslabonExterno>
{
};

TEST_P(EslabonesExternos, SigThreeReportsTheNextOperationAtTheSuppliersPrice)
{
    // The mark goes on operation 10, the one R1 reports. Posting R1 then creates and posts the
    // report of operation 20 as well, without the test saving one.
    Empresa(QStringLiteral("UPDATE OORDEN SET OperacionPERT = 'Sig:3' WHERE NumeroSecuencia = 10"));
    Empresa(QStringLiteral("UPDATE OORDEN SET ") + GetParam().Asignaciones +
            QStringLiteral(" WHERE NumeroSecuencia = 20"));
    GrabarR1();
    ASSERT_TRUE(Actualizar(R1())) << mensajes.Lineas().join(u'\n').toStdString();
    // The chained report belongs to operator 0, starts one second after R1 and takes over its 8
    // good pieces, not the 2 defective ones. Its entry is number 6, straight after R1's own
    // movements 3 to 5.
    EXPECT_EQ(
        Filas(QStringLiteral("SELECT CodigoOperario, Hora, NumeroParte, NumeroSecuencia, CantidadTerminada, "
                             "Importe, NumeroMovimientoEntrada FROM PARTE WHERE NumeroSecuencia = 20")),
        QStringList{QStringLiteral("0|1899-12-30T08:00:01.000|0|20|8|") + GetParam().Importe + QStringLiteral("|6")});
}

INSTANTIATE_TEST_SUITE_P(
    Casos, EslabonesExternos,
    ::testing::Values(EslabonExterno{"a piece", QStringLiteral("CantidadLote = 0"), QStringLiteral("32")},
                      EslabonExterno{"by batches of 5", QStringLiteral("CantidadLote = 5"), QStringLiteral("8")},
                      EslabonExterno{"by a purchase factor", QStringLiteral("FactorConversionCompra = 2.5"),
                                     QStringLiteral("80")}));

TEST_F(ActualizacionParte, TwoLinksStartASecondApartAndUnpostTogether)
{
    Operacion(30, 3, QStringLiteral("Interna"), QStringLiteral("P1"), D("0"), D("0.1"), D("30"));
    // Operation 30 is left unmarked, so the chain stops there.
    Empresa(QStringLiteral("UPDATE OORDEN SET OperacionPERT = 'Sig:3' WHERE NumeroSecuencia IN (10, 20)"));
    GrabarR1();
    ASSERT_TRUE(Actualizar(R1())) << mensajes.Lineas().join(u'\n').toStdString();
    // The extra second per link keeps the order of the chain visible in the start times. Operation
    // 30 gets its run time from the pieces passed on, 8 x 0.1 = 0.8.
    EXPECT_EQ(
        Filas(QStringLiteral("SELECT CodigoOperario, Hora, NumeroSecuencia, TiempoEjecucion FROM PARTE ORDER BY "
                             "Hora")),
        (QStringList{QStringLiteral("7|1899-12-30T08:00:00.000|10|2"), QStringLiteral("0|1899-12-30T08:00:01.000|20|0"),
                     QStringLiteral("9|1899-12-30T08:00:02.000|30|0.8")}));
    // Unposting the first report takes the whole chain with it: the two created reports are
    // deleted, while R1 stays as a row. The ledger is back to its opening entries.
    ASSERT_TRUE(Desactualizar(R1()));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM PARTE")).toInt(), 1);
    EXPECT_EQ(Movimientos().size(), 2);
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM BONO")).toInt(), 0);
}

TEST_F(ActualizacionParte, ProgressOneWithoutFiguresGetsNoBonusAndChainsNothing)
{
    Empresa(QStringLiteral("UPDATE OORDEN SET OperacionPERT = 'Sig:3' WHERE NumeroSecuencia = 10"));
    // The last argument is the degree of progress. All quantities and times are zero, so there is
    // nothing to pay, move or pass on, yet the posting itself succeeds.
    Parte(R1(), 10, D("0"), D("0"), D("0"), D("0"), D("30"), D("0"), QStringLiteral("P1"), QStringLiteral("1"));
    ASSERT_TRUE(Actualizar(R1()));
    EXPECT_TRUE(Bonos().isEmpty());
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM PARTE")).toInt(), 1);
    EXPECT_EQ(Movimientos().size(), 2);
}

TEST_F(ActualizacionParte, UnpostingRemovesOnlyWhatTheReportMade)
{
    GrabarR1();
    ASSERT_TRUE(Actualizar(R1()));
    // A neighbour: another operator's report of the same operation and start, posted after R1.
    const TClaveParte vecino{8, DiaMarzo(5), HoraDia(8), 0};
    Parte(vecino, 10, D("0"), D("1"), D("0"), D("0.5"), D("30"), D("0"), QStringLiteral("P1"));
    ASSERT_TRUE(Actualizar(vecino));
    // The number is read from the report and not written as a constant; it must lie above R1's 3
    // to 5 for the checks below to tell the two postings apart.
    const int edfVecino = CampoParte(vecino, QStringLiteral("NumeroMovimientoDefect")).toInt();
    ASSERT_GT(edfVecino, 5);

    ASSERT_TRUE(Desactualizar(R1()));
    EXPECT_EQ(Filas(QStringLiteral("SELECT CodigoOperario FROM BONO")), QStringList{QStringLiteral("8")});
    QStringList restantes = Filas(QStringLiteral("SELECT Numero FROM MOVIMTO ORDER BY Numero"));
    EXPECT_FALSE(restantes.contains(QStringLiteral("3")));
    EXPECT_FALSE(restantes.contains(QStringLiteral("4")));
    EXPECT_FALSE(restantes.contains(QStringLiteral("5")));
    EXPECT_TRUE(restantes.contains(QString::number(edfVecino)));
    EXPECT_EQ(Filas(QStringLiteral("SELECT COUNT(*) FROM PARTMAT WHERE NumeroMovimiento IN (3, 4)")),
              QStringList{QStringLiteral("0")});
    // The neighbour's own materials still hold: M1 100 - 2, W1 10 + 0.1.
    EXPECT_EQ(Stock(QStringLiteral("M1")), D("98"));
    EXPECT_EQ(Stock(QStringLiteral("W1")), D("10.1"));
    // The report itself stays for its caller to clear or delete.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM PARTE")).toInt(), 2);
}

TEST_F(ActualizacionParte, UnpostingR1BringsTheBalancesBack)
{
    GrabarR1();
    ASSERT_TRUE(Actualizar(R1()));
    ASSERT_TRUE(Desactualizar(R1()));
    EXPECT_TRUE(Bonos().isEmpty());
    EXPECT_TRUE(Materiales().isEmpty());
    EXPECT_EQ(Movimientos().size(), 2);
    // The 20 of M1 are returned and the 1 of W1 is taken out again, which leaves the opening
    // quantities.
    EXPECT_EQ(Stock(QStringLiteral("M1")), D("100"));
    EXPECT_EQ(Stock(QStringLiteral("W1")), D("10"));
}

TEST_F(ActualizacionParte, AMissingReportIsRefused)
{
    EXPECT_FALSE(Actualizar(R1()));
    // Textos lists the messages of one kind in the order they came, so value(0) belongs to the
    // posting and value(1) to the unposting.
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")).value(0),
              QStringLiteral("Registro no encontrado en la tabla PARTE"));
    EXPECT_FALSE(Desactualizar(R1()));
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")).value(1),
              QStringLiteral("¡No ha sido posible desactualizar el parte!"));
}

TEST_F(ActualizacionParte, TheKeyTimeMatchesWithinItsSecond)
{
    // The report is stored 400 ms after 08:00:00 while R1() asks for 08:00:00 exactly. An exact
    // comparison of times would not find it.
    Parte({7, DiaMarzo(5), QDateTime(QDate(1899, 12, 30), QTime(8, 0, 0, 400)), 0}, 10, D("8"), D("2"), D("0.5"),
          D("2.0"), D("30"), D("0"), QStringLiteral("P1"));
    EXPECT_TRUE(Actualizar(R1())) << mensajes.Lineas().join(u'\n').toStdString();
    EXPECT_EQ(Bonos().size(), 1);
}

TEST_F(ActualizacionParte, ALedgerRefusalLeavesEveryTableAsItWas)
{
    GrabarR1();
    // The third ledger call of R1's posting (its defective entry) is refused by the database.
    SentenciaArchivo("CREATE TRIGGER FalloEDF BEFORE INSERT ON MOVIMTO WHEN NEW.TipoMovimiento = 'EDF' BEGIN SELECT "
                     "RAISE(ABORT, 'fallo inyectado'); END");
    {
        // The outer transaction stands for the caller's. After the refused posting Finalizar()
        // must also report failure, and the inner braces end the transaction before the tables are
        // read.
        TTransaccion transaccion(database);
        EXPECT_FALSE(Actualizar(R1()));
        EXPECT_FALSE(transaccion.Finalizar());
    }
    // The filter picks the message about the EDF movement, whatever other alerts the failure
    // raised.
    const QString aviso = mensajes.Textos(QStringLiteral("A")).filter(QStringLiteral("EDF")).value(0);
    EXPECT_TRUE(aviso.startsWith(QStringLiteral("¡Movimiento EDF no actualizado!. Motivo: "))) << aviso.toStdString();
    EXPECT_TRUE(aviso.contains(QStringLiteral("fallo inyectado"))) << aviso.toStdString();
    EXPECT_EQ(Movimientos().size(), 2);
    EXPECT_TRUE(Bonos().isEmpty());
    EXPECT_TRUE(Materiales().isEmpty());
    // QString() compares equal to an empty string, so a NULL column and an empty one both pass.
    EXPECT_EQ(CampoParte(R1(), QStringLiteral("NumeroMovimientoSalida")).toString(), QString());
    EXPECT_EQ(Stock(QStringLiteral("M1")), D("100"));
}

} // namespace
} // namespace qvn::test
