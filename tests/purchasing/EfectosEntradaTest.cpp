// What a receipt's lines do outside the receipt: the line's movement and its
// order line's state after a post, the header's re-post and re-pricing, the
// deletions, the import of pending order lines, each action one unit of work
// that a failure anywhere leaves undone.
#include "EntradasFixture.h"

using namespace qvn;
using namespace qvn::test;
namespace ee = qvn::efectos_entrada;

namespace {

// The tests compare this message whole, so its accents, spaces and punctuation must match what the
// program shows when a unit of work is undone or refused.
const QString TextoNoCompletada = QStringLiteral("¡ La transacción no ha sido completada ! Inténtelo de nuevo.");

// Each test starts from order 1 with two pending lines, 10 and 20 units of A-001 at price 5. The
// tests change tables directly and then call the effect functions, which makes the order of
// statement and call part of what is tested.
class EfectosEntradaTest : public EntradasFixture
{
protected:
    void SetUp() override
    {
        EntradasFixture::SetUp();
        Pedido(1);
        Linea(1, 1, "10", "50");
        Linea(1, 2, "20", "100");
        // The helper that inserts order lines leaves Precio empty, so it is set here to agree with
        // the amounts: 10 x 5 = 50 and 20 x 5 = 100. Order lines a test adds later need the same
        // treatment.
        Empresa("UPDATE LPEDIDOC SET Precio = 5 WHERE NumeroPedido = 1");
    }
    // A receipt line taken from an order line and posted.
    bool LineaDePedido(int Registro, int Linea, int Pedido, int LineaPedido, const char *Cantidad)
    {
        // The amount goes in as 0 and is then set from the row's own quantity, so a caller gives
        // just the quantity: "4" ends up with an amount of 20.
        LineaEntrada(
            Registro, Linea, QStringLiteral("A-001"), Cantidad, "5", "0",
            QStringLiteral("NumeroPedido = %1, LineaPedido = %2, Importe = Cantidad * 5").arg(Pedido).arg(LineaPedido));
        // The empty third argument stands for a line that had no stored state before, as with a
        // fresh insert. Edits pass the line as it was read before the change instead.
        return ee::GrabarLinea(Registro, Linea, {});
    }
    QString EstadoLinea(int Pedido, int Linea)
    {
        return Texto("SELECT Estado FROM LPEDIDOC WHERE NumeroPedido = ? AND Linea = ?", {Pedido, Linea});
    }
};

// Follows one line through a first post, a change of price and a change of quantity. The
// comparison between the previous line and the stored one decides whether the order line is
// touched.
TEST_F(EfectosEntradaTest, APostedLineEntersItsGoodsAndSettlesItsOrderLine)
{
    Entrada(5);
    ASSERT_TRUE(LineaDePedido(5, 1, 1, 1, "10"));
    // Joining through NumeroMovimiento also proves that the line was given the number of its
    // movement; without that link the query would return no row.
    EXPECT_EQ(Filas(QStringLiteral("SELECT M.TipoMovimiento, M.Cantidad, M.Precio, M.Importe, M.CodigoCuenta, "
                                   "date(M.Fecha) FROM MOVIMTO M JOIN LENTRADA L ON L.NumeroMovimiento = M.Numero")),
              QStringList{QStringLiteral("EC|10|5|50|1|2026-03-10")});
    EXPECT_EQ(EstadoLinea(1, 1), QStringLiteral("Terminado"));

    // A new price alone leaves the order alone; a smaller quantity asks and reopens it.
    const TLineaEntradaAlmacenada anterior = ee::LineaAlmacenada(5, 1);
    // "Marcado" serves as a marker: had the post worked out the order line's state again, the
    // marker would have been overwritten.
    Empresa("UPDATE LPEDIDOC SET Estado = 'Marcado' WHERE NumeroPedido = 1 AND Linea = 1");
    Empresa("UPDATE LENTRADA SET Precio = 6, Importe = 60");
    ASSERT_TRUE(ee::GrabarLinea(5, 1, anterior));
    EXPECT_EQ(EstadoLinea(1, 1), QStringLiteral("Marcado"));
    // The marker is replaced by the settled state, since reopening must be seen to start from a
    // finished line.
    Empresa("UPDATE LPEDIDOC SET Estado = 'Terminado' WHERE NumeroPedido = 1 AND Linea = 1");
    // The answer has to be queued before the post, because the question is asked inside that call.
    mensajes.Respuestas = {QStringLiteral("SI")};
    // The line must be read before the UPDATE. Read afterwards it would already hold 6 units, and
    // the drop from 10 to 6 that reopens the order line could not be seen.
    const TLineaEntradaAlmacenada diez = ee::LineaAlmacenada(5, 1);
    Empresa("UPDATE LENTRADA SET Cantidad = 6, Importe = 36");
    ASSERT_TRUE(ee::GrabarLinea(5, 1, diez));
    EXPECT_EQ(EstadoLinea(1, 1), QStringLiteral("Pendiente"));
    // Three posts of the same line leave one movement, so a post of an existing line must not add
    // a second one.
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM MOVIMTO"), QStringLiteral("1"));
    MovimientosCoherentes();
}

// Posts the lines of a receipt twice, at rate 2 and then at rate 3 with a new date, to show that
// movements are priced from the line and the header's current rate, not from the earlier movement.
TEST_F(EfectosEntradaTest, TheHeadersDateAndRateReachEveryTypedLine)
{
    Entrada(5, "2");
    LineaEntrada(5, 1, QStringLiteral("A-001"), "2", "12.34", "24.68");
    LineaEntrada(5, 2, QStringLiteral("B-002"), "1", "10", "9", QStringLiteral("Dto1 = 10"));
    LineaEntrada(5, 9000, QStringLiteral("ECO"), "3", "1", "3");
    ASSERT_TRUE(ee::RepostarLineas(5));
    // The header is changed straight in the table; nothing reaches the movements until the lines
    // are posted again.
    Empresa("UPDATE ENTRADA SET Fecha = '2026-03-12 00:00:00.000', Cambio = 3");
    ASSERT_TRUE(ee::RepostarLineas(5));
    EXPECT_EQ(Filas(QStringLiteral("SELECT L.Linea, M.Precio, M.Importe, date(M.Fecha) FROM LENTRADA L JOIN MOVIMTO M "
                                   "ON M.Numero = L.NumeroMovimiento ORDER BY L.Linea")),
              (QStringList{QStringLiteral("1|37.02|74.04|2026-03-12"), QStringLiteral("2|27|27|2026-03-12")}));
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM MOVIMTO"), QStringLiteral("2"));
    MovimientosCoherentes();
}

// Goes through the deletions in order: a line whose movement resists, the same line once it can
// go, an invoiced receipt, and the receipt freed of its invoice.
TEST_F(EfectosEntradaTest, DeletionsKeepStockAndInvoicesWhole)
{
    Entrada(5);
    ASSERT_TRUE(LineaDePedido(5, 1, 1, 1, "10"));
    ASSERT_TRUE(LineaDePedido(5, 2, 1, 2, "4"));
    // A movement that cannot be removed stops the deletion: the line's goods stay accounted for by the line.
    SentenciaArchivo("CREATE TRIGGER Fijo BEFORE DELETE ON MOVIMTO BEGIN SELECT RAISE(ABORT, 'fijo'); END");
    // Taken after the trigger is in place and right before the deletion, so the comparison below
    // shows just what the refused deletion left behind.
    const QStringList antes = Estado();
    EXPECT_FALSE(ee::EliminarLinea(5, 1));
    EXPECT_EQ(Estado(), antes);
    // The message names the line as receipt/line, here 5/1.
    EXPECT_TRUE(mensajes.Textos().contains(
        QStringLiteral("Los movimientos asociados al registro de entrada: 5/1 no han sido eliminados.")));
    // The trigger refuses every deletion from MOVIMTO, so it has to go before the deletions that
    // are expected to work.
    SentenciaArchivo("DROP TRIGGER Fijo");

    ASSERT_TRUE(ee::EliminarLinea(5, 1));
    // With its 10 units no longer received, the order line goes back from finished to pending.
    EXPECT_EQ(EstadoLinea(1, 1), QStringLiteral("Pendiente"));
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM MOVIMTO"), QStringLiteral("1"));

    Empresa("UPDATE LENTRADA SET NumeroFactura = 'F-9'");
    EXPECT_FALSE(ee::EliminarEntrada(5));
    EXPECT_TRUE(
        mensajes.Textos().contains(QStringLiteral("No se puede eliminar el registro: 5 por estar ya facturado.")));
    Empresa("UPDATE LENTRADA SET NumeroFactura = NULL");
    ASSERT_TRUE(ee::EliminarEntrada(5));
    // UNION ALL keeps the three counts as three rows; a plain UNION would merge the equal zeros
    // into one and hide which table was counted.
    EXPECT_EQ(Filas(QStringLiteral("SELECT COUNT(*) FROM ENTRADA UNION ALL SELECT COUNT(*) FROM LENTRADA UNION ALL "
                                   "SELECT COUNT(*) FROM MOVIMTO")),
              (QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}));
}

// Imports lines of two orders into one new receipt, then a line of order 2 alone. Comparing the
// two headers shows which order a new receipt takes its terms from.
TEST_F(EfectosEntradaTest, AnImportMakesOneReceiptFromTheFirstOrder)
{
    // Order 2 gets header values unlike those of order 1, above all currency 2 at rate 2, so that
    // the receipt's header tells which order it came from.
    Pedido(2, QStringLiteral("CodigoFPago = 3, CodigoTransporte = 4, CodigoDireccionRecepcion = 'MU', DtoPPago = 2, "
                             "DtoComercial = 5, TipoPortes = 'Pagados', DestinoContable = 'D1', ImporteAnticipo = 7, "
                             "CodigoMoneda = 2, Cambio = 2"));
    Linea(2, 1, "8", "40");
    // The destination has two parts, of which the import keeps the OF one. The 10% discount is
    // there to be seen in the imported line's amount.
    Empresa("UPDATE LPEDIDOC SET Precio = 5, Destino = 'PP:9/1,OF:3/20', Dto1 = 10 WHERE NumeroPedido = 2");
    Empresa("UPDATE LPEDIDOC SET Destino = 'PP:9/2' WHERE NumeroPedido = 1 AND Linea = 2");
    Empresa("INSERT INTO PARACCOM (IdRegistro, AlertaAvisosHomologacion) VALUES (1, 'SI')");
    // The parameters row was inserted after the module had been created, so the module's table is
    // refreshed for the new setting to be seen.
    TModuloDatos::RefrescarTabla(compras->Parametros);
    Empresa("UPDATE ARTICULO SET Homologable = 'SI' WHERE Codigo = 'A-001'");
    // The lines are chosen out of order on purpose, 1/2, 2/1 and 1/1; the receipt is expected to
    // number them by order and line.
    const QList<TLineaPedidoImportada> elegidas{
        {1, 2, D("20"), QStringLiteral("Terminado"), QStringLiteral("L-1"), QDateTime(QDate(2027, 1, 1), QTime())},
        {2, 1, D("3"), QStringLiteral("Pendiente"), {}, {}},
        {1, 1, D("10"), QStringLiteral("Terminado"), {}, {}}};
    // Receipt number 0 asks for a new receipt, and the return value is its number. The time of day
    // travels on the date 1899-12-30, the zero day of the date type, so just its 08:15 counts.
    const int numero = ee::ImportarPedidos(
        0, elegidas,
        {QStringLiteral("ALB-1"), QDateTime(QDate(2026, 3, 11), QTime()), QDateTime(QDate(1899, 12, 30), QTime(8, 15))},
        {});
    ASSERT_EQ(numero, 1) << mensajes.Textos().join(u'|').toStdString();
    // An article the supplier is not approved for is warned about, and received all the same.
    EXPECT_EQ(mensajes.Textos().count(QStringLiteral("¡Artículo No Homologado!")), 3);
    // Currency 1 at rate 1 comes from order 1, although the list of chosen lines does not begin
    // with its first line.
    EXPECT_EQ(Filas(QStringLiteral("SELECT NumeroAlbaran, date(Fecha), time(Hora), CodigoProveedor, CodigoMoneda, "
                                   "Cambio FROM ENTRADA")),
              QStringList{QStringLiteral("ALB-1|2026-03-11|08:15:00|1|1|1")});
    EXPECT_EQ(Filas(QStringLiteral("SELECT Linea, NumeroPedido, LineaPedido, Cantidad, Precio, Importe, Destino, "
                                   "NumeroLote FROM LENTRADA ORDER BY Linea")),
              (QStringList{QStringLiteral("1|1|1|10|5|50||"), QStringLiteral("2|1|2|20|5|100||L-1"),
                           QStringLiteral("3|2|1|3|5|13.5|OF:3/20|")}));
    // Each order line takes the state given with the chosen line: 2/1 received 3 of its 8 units
    // and stays pending.
    EXPECT_EQ(Filas(QStringLiteral("SELECT NumeroPedido, Linea, Estado FROM LPEDIDOC ORDER BY NumeroPedido, Linea")),
              (QStringList{QStringLiteral("1|1|Terminado"), QStringLiteral("1|2|Terminado"),
                           QStringLiteral("2|1|Pendiente")}));
    // An order is finished once its lines are: both lines of order 1 are done, while order 2 still
    // has one pending.
    EXPECT_EQ(Filas(QStringLiteral("SELECT NumeroPedido, Estado FROM PEDIDOC ORDER BY NumeroPedido")),
              (QStringList{QStringLiteral("1|Terminado"), QStringLiteral("2|Pendiente")}));
    MovimientosCoherentes();

    // A second order's header comes along only for a new receipt.
    const int nueva = ee::ImportarPedidos(0, {{2, 1, D("1"), QStringLiteral("Pendiente"), {}, {}}}, {}, {});
    ASSERT_EQ(nueva, 2) << mensajes.Textos().join(u'|').toStdString();
    // Order 2 is now the first and sole order, so its payment, transport, address, discounts,
    // advance, currency and rate all reach the new header.
    EXPECT_EQ(Filas(QStringLiteral("SELECT CodigoFPago, CodigoTransporte, CodigoDireccionRecepcion, DtoPPago, "
                                   "DtoComercial, TipoPortes, DestinoContable, ImporteAnticipo, CodigoMoneda, Cambio "
                                   "FROM ENTRADA WHERE NumeroRegistro = ?")
                        .replace(u'?', QString::number(nueva))),
              QStringList{QStringLiteral("3|4|MU|2|5|Pagados|D1|7|2|2")});
}

// Each case makes the database refuse one insert late in an action, when earlier writes have
// already been done, and expects the tables to read as they did before the action began.
TEST_F(EfectosEntradaTest, AFailureAnywhereUndoesTheWholeAction)
{
    ContabilizarRecepciones();
    ASSERT_TRUE(EmpresaConTablas({QStringLiteral("PARTMAT"), QStringLiteral("PARAPROD")}));
    // Just the columns needed to resolve a destination such as OF:12/30, order 12 and sequence 30,
    // are created.
    Empresa("CREATE TABLE OORDEN (NumeroOrden INT, NumeroSecuencia INT, CodigoComponente VARCHAR(30), NumeroOperacion "
            "INT)");
    Empresa("INSERT INTO OORDEN VALUES (12, 30, 'P-9', 3)");
    for (int l = 3; l <= 6; ++l)
        Linea(1, l, "1", "5");
    Empresa("UPDATE LPEDIDOC SET Precio = 5 WHERE NumeroPedido = 1");
    Entrada(5);
    ASSERT_TRUE(LineaDePedido(5, 1, 1, 1, "4"));
    ASSERT_TRUE(LineaDePedido(5, 2, 1, 2, "4"));
    ASSERT_TRUE(LineaDePedido(5, 3, 1, 3, "1"));
    struct Caso
    {
        const char *Nombre;
        // Each case's trigger is called Falla, so a single DROP in the loop removes whichever one
        // was created.
        const char *Disparador;
        // Returns true when the action went through; the loop expects false from each case.
        std::function<bool()> Accion;
    };
    const Caso casos[] = {
        {"a line's movement", "CREATE TRIGGER Falla BEFORE INSERT ON MOVIMTO BEGIN SELECT RAISE(ABORT, 'falla'); END",
         [this] {
             // The insert of the line is put in the same unit as its post, so a refused movement
             // takes the new line away too. Outside the unit, the inserted row would survive and
             // the comparison would fail.
             return ee::EnUnidad([this] {
                 LineaEntrada(5, 4, QStringLiteral("A-001"), "1", "5", "5");
                 return ee::GrabarLinea(5, 4, {});
             });
         }},
        {"the entry's second line",
         "CREATE TRIGGER Falla BEFORE INSERT ON APUNTE WHEN NEW.NumeroApunte = 2 BEGIN SELECT RAISE(ABORT, 'falla'); "
         "END",
         [this] {
             // Read before the unit changes the quantity, so the post can compare 4 units with 3.
             const TLineaEntradaAlmacenada anterior = ee::LineaAlmacenada(5, 1);
             return ee::EnUnidad([&] {
                 // The trigger lets the entry's first line in and refuses the second, so a
                 // half-written entry has to be undone along with this change.
                 Empresa("UPDATE LENTRADA SET Cantidad = 3, Importe = 15 WHERE Linea = 1");
                 return ee::GrabarLinea(5, 1, anterior);
             });
         }},
        {"the third line of a re-post",
         "CREATE TRIGGER Falla BEFORE INSERT ON MOVIMTO WHEN NEW.LineaDocumento = 3 BEGIN SELECT RAISE(ABORT, "
         "'falla'); END",
         [this] {
             return ee::EnUnidad([this] {
                 Empresa("UPDATE ENTRADA SET Fecha = '2026-03-15 00:00:00.000'");
                 return ee::RepostarLineas(5);
             });
         }},
        {"a line's material part",
         "CREATE TRIGGER Falla BEFORE INSERT ON PARTMAT BEGIN SELECT RAISE(ABORT, 'falla'); END",
         [this] {
             return ee::EnUnidad([this] {
                 // The OF destination is what makes the post write a row in PARTMAT, the table
                 // this trigger guards.
                 LineaEntrada(5, 4, QStringLiteral("A-001"), "1", "5", "5", QStringLiteral("Destino = 'OF:12/30'"));
                 return ee::GrabarLinea(5, 4, {});
             });
         }},
        {"the fifth line of an import pass",
         "CREATE TRIGGER Falla BEFORE INSERT ON MOVIMTO WHEN NEW.LineaDocumento = 8 BEGIN SELECT RAISE(ABORT, "
         "'falla'); END",
         [] {
             QList<TLineaPedidoImportada> lineas;
             for (int l = 2; l <= 6; ++l)
                 lineas.append({1, l, D("1"), QStringLiteral("Terminado"), {}, {}});
             // No unit is opened around this call, unlike the other cases: the import has to undo
             // its own work. It returns 0 when it fails.
             return ee::ImportarPedidos(5, lineas, {}, {}) != 0;
         }},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Nombre);
        // APUNTE and PARTMAT are read along with Estado(), so that entries and material parts left
        // over from a failed action are noticed too.
        const QStringList antes =
            Estado() + Filas(QStringLiteral("SELECT * FROM APUNTE")) + Filas(QStringLiteral("SELECT * FROM PARTMAT"));
        SentenciaArchivo(c.Disparador);
        // Emptied for each case, otherwise the message of an earlier case would satisfy the check
        // below.
        mensajes.Mostrados.clear();
        EXPECT_FALSE(c.Accion());
        // Dropped right after the action, so that the next case can create its own trigger under
        // the same name.
        SentenciaArchivo("DROP TRIGGER Falla");
        EXPECT_TRUE(mensajes.Textos().contains(TextoNoCompletada)) << mensajes.Textos().join(u'|').toStdString();
        // Both flags are global. Left set, the failure of one case would make the following ones
        // be refused for the wrong reason.
        EXPECT_FALSE(TransaccionIniciada);
        EXPECT_FALSE(TransaccionConError);
        EXPECT_EQ(Estado() + Filas(QStringLiteral("SELECT * FROM APUNTE")) +
                      Filas(QStringLiteral("SELECT * FROM PARTMAT")),
                  antes);
    }
    MovimientosCoherentes();
}

// Covers a post and a deletion called while somebody else's transaction has already failed: they
// must refuse at once, since whatever they wrote would be lost with it.
TEST_F(EfectosEntradaTest, APostInsideAFailedTransactionIsRefused)
{
    Entrada(5);
    LineaEntrada(5, 1, QStringLiteral("A-001"), "1", "5", "5");
    {
        // The inner block limits the life of this transaction; it is closed before the movements
        // are counted below.
        TTransaccion ajena;
        MarcarErrorTransaccion();
        EXPECT_FALSE(ee::GrabarLinea(5, 1, {}));
        EXPECT_FALSE(ee::EliminarLinea(5, 1));
    }
    // Each refused action shows its own message, hence the same text twice.
    EXPECT_EQ(mensajes.Textos(), (QStringList{TextoNoCompletada, TextoNoCompletada}));
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM MOVIMTO"), QStringLiteral("0"));
}

// A line whose article is written as OF:order/sequence receives work, not goods. Its post writes a
// production report in PARTE and calls the hooks that apply it to the order or take it back.
TEST_F(EfectosEntradaTest, ASubcontractedOperationGetsOneReportPerLine)
{
    ASSERT_TRUE(EmpresaConTablas({QStringLiteral("PARTE")}));
    Empresa("CREATE TABLE OORDEN (NumeroOrden INT, NumeroSecuencia INT, CodigoComponente VARCHAR(30), NumeroOperacion "
            "INT, CantidadLote FLOAT)");
    Empresa("INSERT INTO OORDEN VALUES (12, 30, 'A-001', 3, 0)");
    Pedido(2);
    Linea(2, 1, "10", "40");
    // The helper writes A-001 as the article, so it is replaced by the operation's reference here.
    Empresa("UPDATE LPEDIDOC SET CodigoArticulo = 'OF:12/30' WHERE NumeroPedido = 2");
    QStringList llamadas;
    // The hooks just record their calls, "+" for applied and "-" for taken back, with the report's
    // time. They return true so that the post carries on. They hold a reference to the local list
    // and must not outlive this test.
    TMDCompras::Ganchos().ActualizarParte = [&llamadas](int, const QDateTime &, const QDateTime &Hora, int) {
        llamadas << QStringLiteral("+") + Hora.time().toString(QStringLiteral("HH:mm:ss"));
        return true;
    };
    TMDCompras::Ganchos().DesactualizarParte = [&llamadas](int, const QDateTime &, const QDateTime &Hora, int) {
        llamadas << QStringLiteral("-") + Hora.time().toString(QStringLiteral("HH:mm:ss"));
        return true;
    };
    const QString partes = QStringLiteral("SELECT time(Hora), NumeroOrden, NumeroSecuencia, CantidadTerminada, "
                                          "GradoAvance, Importe FROM PARTE ORDER BY Hora");
    Entrada(5);
    // All that is pending received finishes the operation; one unit less leaves it in progress.
    LineaEntrada(5, 1, QStringLiteral("OF:12/30"), "10", "4", "40",
                 QStringLiteral("NumeroPedido = 2, LineaPedido = 1"));
    // The 10 units received are the 10 pending, so the report's GradoAvance is 3.
    ASSERT_TRUE(ee::GrabarLinea(5, 1, {})) << mensajes.Textos().join(u'|').toStdString();
    LineaEntrada(5, 2, QStringLiteral("OF:12/30"), "9", "4", "36");
    // Raised to 20, the order line has 20 - 10 = 10 units pending. Receiving 9 leaves one, and
    // GradoAvance comes out as 2.
    Empresa("UPDATE LPEDIDOC SET Cantidad = 20, Estado = 'Pendiente' WHERE NumeroPedido = 2");
    ASSERT_TRUE(ee::GrabarLinea(5, 2, {}));
    // Both reports would have the time 09:30:00; as that one is taken, the second moves on one
    // second to 09:30:01.
    EXPECT_EQ(Filas(partes),
              (QStringList{QStringLiteral("09:30:00|12|30|10|3|40"), QStringLiteral("09:30:01|12|30|9|2|36")}));
    // Subcontracted work enters no stock, so there are no movements.
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM MOVIMTO"), QStringLiteral("0"));

    // A new rate and a line edited after it: its report is found by its link, never doubled.
    Empresa("UPDATE ENTRADA SET Cambio = 2");
    const TLineaEntradaAlmacenada anterior = ee::LineaAlmacenada(5, 2);
    Empresa("UPDATE LENTRADA SET Cantidad = 8, Importe = 32 WHERE Linea = 2");
    ASSERT_TRUE(ee::GrabarLinea(5, 2, anterior));
    // The edited line is worked out at the new rate, 32 x 2 = 64. The first line was not posted
    // again, so its report keeps 40.
    EXPECT_EQ(Filas(partes),
              (QStringList{QStringLiteral("09:30:00|12|30|10|3|40"), QStringLiteral("09:30:01|12|30|8|2|64")}));
    ASSERT_TRUE(ee::EliminarLinea(5, 1));
    EXPECT_EQ(Filas(partes), QStringList{QStringLiteral("09:30:01|12|30|8|2|64")});
    EXPECT_EQ(llamadas,
              (QStringList{QStringLiteral("+09:30:00"), QStringLiteral("+09:30:01"), QStringLiteral("-09:30:01"),
                           QStringLiteral("+09:30:01"), QStringLiteral("-09:30:00")}));
    EXPECT_EQ(Filas(QStringLiteral("SELECT Linea, Tipo, Clave FROM LENTRADAEF")),
              QStringList{QStringLiteral("2|PARTE|2026-03-10|09:30:01")});

    // A hundred seconds taken: the line fails with its reason instead of trying on.
    for (int segundo = 0; segundo < 100; ++segundo)
        Empresa("INSERT INTO PARTE (CodigoOperario, Fecha, Hora, NumeroParte) VALUES (0, ?, ?, 0)",
                {QDateTime(QDate(2026, 3, 11), QTime(0, 0)),
                 QDateTime(QDate(1899, 12, 30), QTime(9, 30).addSecs(segundo))});
    // The receipt is moved to the day where each second from 09:30:00 to 09:31:39 already has a
    // report.
    Empresa("UPDATE ENTRADA SET Fecha = '2026-03-11 00:00:00.000'");
    LineaEntrada(5, 3, QStringLiteral("OF:12/30"), "1", "4", "4");
    EXPECT_FALSE(ee::GrabarLinea(5, 3, {}));
    EXPECT_TRUE(mensajes.Textos().join(u'|').contains(QStringLiteral("¡No ha sido posible agregar el Parte!")));
    // Clears the hooks, which are shared by the whole program and refer to a list that ends with
    // this test.
    TMDCompras::Ganchos() = {};
}

// Shows how typed lines and tax lines share a receipt: typed ones number up to 8999, tax lines
// start at 9000, and the latter are worked out from the whole receipt whichever line is posted.
TEST_F(EfectosEntradaTest, TaxLinesFollowTheTypedOnes)
{
    ASSERT_TRUE(EmpresaConTablas({QStringLiteral("ECOARTIC"), QStringLiteral("TARIFA")}));
    Empresa("INSERT INTO PARACCOM (IdRegistro, TieneImpuestoEcologico) VALUES (1, 'SI')");
    TModuloDatos::RefrescarTabla(compras->Parametros);
    Empresa("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('ECO', 'Tasa')");
    Empresa("INSERT INTO ECOARTIC (CodigoArticulo, CodigoArticuloEco) VALUES ('A-001', 'ECO'), ('B-002', 'ECO')");
    // Two prices are stored so that the result tells which is used: the 0.25 expected below is
    // that of tariff number 2.
    Empresa("INSERT INTO TARIFA (CodigoArticulo, NumeroTarifa, Precio) VALUES ('ECO', 1, 0.5), ('ECO', 2, 0.25)");
    Entrada(5);
    EXPECT_EQ(ee::SiguienteLinea(5), 1);
    LineaEntrada(5, 8998, QStringLiteral("A-001"), "3", "1", "3");
    // The next number follows the highest typed line, so gaps lower down are not filled.
    EXPECT_EQ(ee::SiguienteLinea(5), 8999);
    LineaEntrada(5, 8999, QStringLiteral("B-002"), "5", "1", "5");
    // With 8999 in use there is no typed number left, and 0 says so; the caller must not take it
    // as a line number.
    EXPECT_EQ(ee::SiguienteLinea(5), 0);
    ASSERT_TRUE(ee::GrabarLinea(5, 8999, {}));
    const QString tasas = QStringLiteral("SELECT Linea, CodigoArticulo, Cantidad, Precio, Importe, NumeroMovimiento "
                                         "FROM LENTRADA WHERE Linea >= 9000");
    EXPECT_EQ(Filas(tasas), QStringList{QStringLiteral("9000|ECO|8|0.25|2|0")});
    EXPECT_EQ(ee::SiguienteLinea(5), 0);
    // A supplier from abroad pays none: the lines there stay as they are.
    Empresa("UPDATE PROVEEDR SET Origen = 'Extranjero'");
    Empresa("UPDATE LENTRADA SET Cantidad = 1 WHERE Linea = 8998");
    ASSERT_TRUE(ee::GrabarLinea(5, 8998, ee::LineaAlmacenada(5, 8998)));
    // Had the tax been worked out again, the line would read 1 + 5 = 6 units and an amount of 1.5.
    EXPECT_EQ(Filas(tasas), QStringList{QStringLiteral("9000|ECO|8|0.25|2|0")});
}

// The quality side is reduced here to two small tables and two recording hooks, so what is checked
// is when each hook is called and with which arguments.
TEST_F(EfectosEntradaTest, InspectionReportsThroughQualitysHooks)
{
    Empresa("CREATE TABLE PARACALI (GenerarInfInspRecepcion VARCHAR(2))");
    Empresa("INSERT INTO PARACALI VALUES ('OP')");
    Empresa("CREATE TABLE INSPECC (NumeroInforme INT, NumeroDocumento VARCHAR(30), Estado VARCHAR(10))");
    QStringList llamadas;
    TMDCompras::Ganchos().GenerarInformeInspeccion = [&llamadas](const QString &Documento, const QString &Modo) {
        llamadas << Documento + u' ' + Modo;
        return 1;
    };
    TMDCompras::Ganchos().EliminarInformeInspeccion = [&llamadas](const QString &Documento) {
        llamadas << QStringLiteral("-") + Documento;
        return true;
    };
    Entrada(5);
    ASSERT_TRUE(LineaDePedido(5, 1, 1, 1, "4"));
    ee::InformesInspeccionLinea(5, 1, true);
    // A second request for the line's report asks first; the queued answer accepts that the
    // existing one is replaced.
    mensajes.Respuestas = {QStringLiteral("SI")};
    ee::InformesInspeccionLinea(5, 1, false);
    // The first call just generates; the second removes the report and then generates it again, in
    // that order.
    EXPECT_EQ(llamadas,
              (QStringList{QStringLiteral("5/1 Generar,Cumplimentar por Frecuencia,Opcional"), QStringLiteral("-5/1"),
                           QStringLiteral("5/1 Generar,Cumplimentar por Frecuencia,Opcional")}));
    // A completed report is kept: the line is neither reported again nor deleted.
    Empresa("INSERT INTO INSPECC VALUES (1, '5/1', 'Terminado')");
    llamadas.clear();
    mensajes.Respuestas = {QStringLiteral("SI")};
    // Even with "SI" queued, a finished report for 5/1 stops the replacement before either hook is
    // called.
    ee::InformesInspeccionLinea(5, 1, false);
    EXPECT_FALSE(ee::EliminarLinea(5, 1));
    EXPECT_EQ(llamadas, QStringList());
    EXPECT_TRUE(mensajes.Textos().contains(QStringLiteral(
        "La línea tiene Inspecciones asociadas que están Cumplimentadas. Deberá ajustarlas manualmenete.")));
    EXPECT_TRUE(mensajes.Textos().contains(QStringLiteral(
        "La línea de registro: 5/1 no puede eliminarse por tener Inspecciones asociadas que están Cumplimentadas.")));
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM LENTRADA"), QStringLiteral("1"));
    TMDCompras::Ganchos() = {};
}

// Goods received for a production order enter stock and leave it again in the same post, with a
// material part that charges them to the order.
TEST_F(EfectosEntradaTest, GoodsForAProductionOrderLeaveForIt)
{
    ASSERT_TRUE(EmpresaConTablas({QStringLiteral("PARTMAT"), QStringLiteral("PARAPROD")}));
    Empresa("CREATE TABLE OORDEN (NumeroOrden INT, NumeroSecuencia INT, CodigoComponente VARCHAR(30), NumeroOperacion "
            "INT)");
    Empresa("INSERT INTO OORDEN VALUES (12, 30, 'P-9', 3)");
    // "NO" means that received components do not stay in stock, which is what causes the exit and
    // the part.
    Empresa("INSERT INTO PARAPROD (IdRegistro, MantenerStockEntradasComp) VALUES (1, 'NO')");
    TMDCompras::Ganchos().CodigoAlmacenOF = [](int) { return QStringLiteral("FAB"); };
    const QString movimientos = QStringLiteral("SELECT TipoMovimiento, Cantidad, CodigoAlmacen, NumeroDocumento, "
                                               "NumeroLote, Version FROM MOVIMTO ORDER BY Numero");
    Entrada(5);
    LineaEntrada(5, 1, QStringLiteral("A-001"), "4", "2.5", "10",
                 QStringLiteral("Destino = 'OF:12/30', NumeroLote = 'L1', Version = 'V2'"));
    ASSERT_TRUE(ee::GrabarLinea(5, 1, {})) << mensajes.Textos().join(u'|').toStdString();
    // The entry carries the receipt's number 5 and no warehouse; the exit carries the order's
    // number 12 and the hook's warehouse FAB. Lot and version pass from the line to both.
    EXPECT_EQ(Filas(movimientos), (QStringList{QStringLiteral("EC|4||5|L1|V2"), QStringLiteral("SOF|4|FAB|12|L1|V2")}));
    // The part is linked to the exit, not to the entry. Its component P-9 and operation 3 come
    // from the OORDEN row for 12/30, its amount from 4 x 2.5 = 10.
    EXPECT_EQ(Filas(QStringLiteral("SELECT P.NumeroOrden, P.CodigoComponente, P.NumeroOperacion, P.CodigoMaterial, "
                                   "P.Cantidad, P.Precio, P.Importe, M.TipoMovimiento FROM PARTMAT P JOIN MOVIMTO M ON "
                                   "M.Numero = P.NumeroMovimiento")),
              QStringList{QStringLiteral("12|P-9|3|A-001|4|2.5|10|SOF")});
    // Posted again, the part is replaced, never doubled; deleted, the line takes it and its exit along.
    ASSERT_TRUE(ee::GrabarLinea(5, 1, ee::LineaAlmacenada(5, 1)));
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM PARTMAT"), QStringLiteral("1"));
    ASSERT_TRUE(ee::EliminarLinea(5, 1));
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM PARTMAT"), QStringLiteral("0"));
    EXPECT_EQ(Filas(movimientos), QStringList());

    // Receipts for components keeping their stock: the entry stays, no part and no exit.
    Empresa("UPDATE PARAPROD SET MantenerStockEntradasComp = 'SI'");
    LineaEntrada(5, 1, QStringLiteral("A-001"), "4", "2.5", "10", QStringLiteral("Destino = 'OF:12/30'"));
    // The changed setting takes effect without any refresh of a parameters table in between.
    ASSERT_TRUE(ee::GrabarLinea(5, 1, {}));
    EXPECT_EQ(Filas(QStringLiteral("SELECT TipoMovimiento FROM MOVIMTO")), QStringList{QStringLiteral("EC")});
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM PARTMAT"), QStringLiteral("0"));
    TMDCompras::Ganchos() = {};
}

// The same idea for a work order, given as UC:order/unit: the parts go to PARTMATF and the exits
// leave from the warehouse set in the parameters.
TEST_F(EfectosEntradaTest, GoodsForAWorkOrderLeaveForIt)
{
    Empresa("CREATE TABLE ORDENF (Numero INT)");
    Empresa("INSERT INTO ORDENF VALUES (3)");
    Empresa("CREATE TABLE UDADCOM (NumeroOrden INT, Unidad VARCHAR(10))");
    Empresa("INSERT INTO UDADCOM VALUES (3, 'U1')");
    Empresa(
        "CREATE TABLE PARTMATF (NumeroParte INT, NumeroOrden INT, Unidad VARCHAR(10), CodigoArticulo VARCHAR(30), "
        "CodigoProveedor INT, Descripcion VARCHAR(40), Fecha DATETIME, Hora DATETIME, Cantidad FLOAT, Precio FLOAT, "
        "Importe FLOAT, NumeroMovimiento INT)");
    Empresa("UPDATE PARAALMA SET AlmacenFabricacion = 'OTS'");
    // The warehouse module was created during set-up, so its parameters are read again to pick up
    // the new warehouse.
    TModuloDatos::RefrescarTabla(almacen->Parametros);
    Entrada(5);
    LineaEntrada(5, 1, QStringLiteral("A-001"), "2", "3", "6",
                 QStringLiteral("Destino = 'UC:3/U1', NumeroLote = 'L1'"));
    // U9 is not among the units of order 3. The line is accepted all the same, and its part is
    // written with the unit blank.
    LineaEntrada(5, 2, QStringLiteral("B-002"), "1", "3", "3", QStringLiteral("Destino = 'UC:3/U9'"));
    ASSERT_TRUE(ee::GrabarLinea(5, 1, {})) << mensajes.Textos().join(u'|').toStdString();
    ASSERT_TRUE(ee::GrabarLinea(5, 2, {}));
    EXPECT_EQ(Filas(QStringLiteral("SELECT P.NumeroOrden, P.Unidad, P.CodigoArticulo, P.Cantidad, P.Importe, "
                                   "M.TipoMovimiento, M.CodigoAlmacen, M.NumeroDocumento, M.NumeroLote FROM PARTMATF P "
                                   "JOIN MOVIMTO M ON M.Numero = P.NumeroMovimiento ORDER BY P.NumeroParte")),
              (QStringList{QStringLiteral("3|U1|A-001|2|6|SOF|OTS|3|"), QStringLiteral("3||B-002|1|3|SOF|OTS|3|")}));
    ASSERT_TRUE(ee::EliminarLinea(5, 1));
    EXPECT_EQ(Filas(QStringLiteral("SELECT Unidad FROM PARTMATF")), QStringList{QString()});
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM MOVIMTO WHERE TipoMovimiento = 'SOF'"), QStringLiteral("1"));
}

// When the article is marked for it and the supplier has a consignment warehouse, receiving it
// also uses up its components held there.
TEST_F(EfectosEntradaTest, ConsignmentComponentsFollowTheReceipt)
{
    ASSERT_TRUE(EmpresaConTablas({QStringLiteral("COMPONEN")}));
    Empresa("UPDATE ARTICULO SET TraspasoConsignacion = 'SI' WHERE Codigo IN ('A-001', 'C-003')");
    Empresa("UPDATE PROVEEDR SET CodigoAlmacenConsignacion = 'CON'");
    Empresa("UPDATE PARAALMA SET AlmacenProduccion = 'PRO'");
    TModuloDatos::RefrescarTabla(almacen->Parametros);
    // Each A-001 uses two B-002. The route is empty, and C-003 is left without components on
    // purpose.
    Empresa("INSERT INTO COMPONEN (CodigoArticulo, CodigoRuta, NumeroSecuencia, CodigoComponente, Cantidad, Tipo) "
            "VALUES ('A-001', '', 10, 'B-002', 2, 'Pieza')");
    const QString consignacion =
        QStringLiteral("SELECT TipoMovimiento, CodigoArticulo, CodigoAlmacen, Cantidad, "
                       "date(Fecha) FROM MOVIMTO WHERE TipoMovimiento <> 'EC' ORDER BY Numero");
    Entrada(5);
    LineaEntrada(5, 1, QStringLiteral("A-001"), "3", "1", "3");
    LineaEntrada(5, 2, QStringLiteral("C-003"), "1", "1", "1");
    ASSERT_TRUE(ee::RepostarLineas(5)) << mensajes.Textos().join(u'|').toStdString();
    // Without route components the second line moves nothing.
    EXPECT_EQ(Filas(consignacion),
              (QStringList{QStringLiteral("ST|B-002|CON|6|2026-03-10"), QStringLiteral("ET|B-002|PRO|6|2026-03-10"),
                           QStringLiteral("SOF|B-002|PRO|6|2026-03-10")}));
    Empresa("UPDATE ENTRADA SET Fecha = '2026-03-11 00:00:00.000'");
    ASSERT_TRUE(ee::RepostarLineas(5));
    // Still three movements after the second pass, now with the new date: the earlier ones were
    // replaced, not added to.
    EXPECT_EQ(Filas(consignacion),
              (QStringList{QStringLiteral("ST|B-002|CON|6|2026-03-11"), QStringLiteral("ET|B-002|PRO|6|2026-03-11"),
                           QStringLiteral("SOF|B-002|PRO|6|2026-03-11")}));
    ASSERT_TRUE(ee::EliminarEntrada(5));
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM MOVIMTO"), QStringLiteral("0"));
    // The links to the side effects must go with the lines, or a later receipt with the same
    // number could find them.
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM LENTRADAEF"), QStringLiteral("0"));
}

// Needs no company or fixture, as these functions work on their arguments alone.
TEST(RecepcionPedidos, QuantitiesSpreadOverPendingLines)
{
    struct Caso
    {
        const char *Cantidad;
        QList<const char *> Pendientes;
        QStringList Reparto;
    };
    // Quantities fill the lines in order: 30 gives 10, 15 and the remaining 5. An excess goes to
    // the last line, so 50 over 20 and 25 gives 20 and 25 + 5 = 30. A line with nothing pending
    // receives nothing, even when it is the only one.
    const Caso casos[] = {
        {"30", {"10", "15", "20"}, {"10", "15", "5"}},
        {"50", {"20", "25"}, {"20", "30"}},
        {"5", {"0", "10", "10"}, {"0", "5", "0"}},
        {"5", {"0"}, {"0"}},
    };
    for (const Caso &c : casos) {
        QList<Decimal> pendientes;
        for (const char *p : c.Pendientes)
            pendientes << D(p);
        QStringList reparto;
        for (const Decimal &r : ee::RepartirCantidad(D(c.Cantidad), pendientes))
            reparto << r.Normalized().ToString();
        EXPECT_EQ(reparto, c.Reparto) << c.Cantidad;
    }
    // The pending quantity comes first and the received one second. Receiving as much or more
    // finishes the line, so 15 against 5 is also finished.
    EXPECT_EQ(ee::EstadoTrasRecepcion(D("10"), D("10")), QStringLiteral("Terminado"));
    EXPECT_EQ(ee::EstadoTrasRecepcion(D("10"), D("6")), QStringLiteral("Pendiente"));
    EXPECT_EQ(ee::EstadoTrasRecepcion(D("5"), D("15")), QStringLiteral("Terminado"));
    // The PP part of a destination is dropped and the rest is kept as written; with nothing else
    // in it the result is empty.
    EXPECT_EQ(ee::DestinoImportado(QStringLiteral("PP:9/1,OF:3/20")), QStringLiteral("OF:3/20"));
    EXPECT_EQ(ee::DestinoImportado(QStringLiteral("PP:9/1")), QString());
    EXPECT_EQ(ee::DestinoImportado(QStringLiteral("OT:4")), QStringLiteral("OT:4"));
}

} // namespace
