// A receipt line's stock movement and a consignment line's transfer as the
// purchasing module posts them from "Name=Value" data, and the receipt's
// accounting entry: what each case writes, and what a failure keeps.
#include "EntradasFixture.h"

using namespace qvn;
using namespace qvn::test;

namespace {

// Builds the text the module reads and compares the stock or accounting rows it leaves in the
// tables.
class MovimientosEntradaTest : public EntradasFixture
{
protected:
    QString Datos(const QString &Articulo, const char *Cantidad, const char *Precio, const char *Importe,
                  const char *Cambio, const char *Dto1 = "0")
    {
        return QStringLiteral("CodigoArticulo=") + Articulo +
               QStringLiteral("\r\nFecha=10/03/2026\r\nHora=09:30:00\r\n") + QStringLiteral("Cantidad=") +
               QString::fromLatin1(Cantidad) + QStringLiteral("\r\nPrecio=") + QString::fromLatin1(Precio) +
               QStringLiteral("\r\nImporte=") + QString::fromLatin1(Importe) + QStringLiteral("\r\nCambio=") +
               QString::fromLatin1(Cambio) + QStringLiteral("\r\nDto1=") + QString::fromLatin1(Dto1) +
               QStringLiteral("\r\nCodigoProveedor=1\r\nNumeroRegistro=5\r\nLinea=1");
    }
};

TEST_F(MovimientosEntradaTest, EachLineGivesItsMovementAtTheRate)
{
    Entrada(5);
    LineaEntrada(5, 1, QStringLiteral("A-001"), "1", "1", "1");
    struct Caso
    {
        // Cambio multiplies the price and amount, 12.34 x 2 = 24.68, and with Invertido at SI it
        // divides them, 12.34 / 2 = 6.17. Movimiento is compared as the joined columns of the
        // single row expected.
        const char *Nombre;
        QString Articulo;
        const char *Cantidad, *Precio, *Importe, *Cambio, *Dto1, *Invertido;
        QString Movimiento; // type|quantity|price|amount, empty for none
    };
    // A negative quantity becomes an SDC movement with positive figures. With a discount the price
    // comes from the amount, 39 / 4 = 9.75, not from the 10 given; a quantity of zero must then
    // give price 0 instead of a division. An article of the OF: form writes no movement.
    const Caso casos[] = {
        {"production order operation", QStringLiteral("OF:7/10"), "5", "2", "10", "1", "0", "NO", {}},
        {"return", QStringLiteral("A-001"), "-5", "2", "-10", "1", "0", "NO", QStringLiteral("SDC|5|2|10")},
        {"no discount", QStringLiteral("A-001"), "2", "12,34", "24,68", "2", "0", "NO",
         QStringLiteral("EC|2|24.68|49.36")},
        {"inverted rate", QStringLiteral("A-001"), "2", "12,34", "24,68", "2", "0", "SI",
         QStringLiteral("EC|2|6.17|12.34")},
        {"any discount", QStringLiteral("A-001"), "4", "10", "39", "1", "2,5", "NO", QStringLiteral("EC|4|9.75|39")},
        {"no quantity", QStringLiteral("A-001"), "0", "10", "0", "1", "10", "NO", QStringLiteral("EC|0|0|0")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Nombre);
        // The table is emptied for each case so that the query returns this case's movement alone
        // and MAX(Numero) is its number.
        Empresa("DELETE FROM MOVIMTO");
        Empresa("UPDATE PARAGENE SET TipoCambioInvertido = ?", {QString::fromLatin1(c.Invertido)});
        // The module reads its parameters from an open table. Without the refresh it would go on
        // using the rate setting of the previous case.
        TModuloDatos::RefrescarTabla(Modulo().ParamGenerales);
        const QString numero = compras->InsertarMovimientoRegistroEntrada(
            Datos(c.Articulo, c.Cantidad, c.Precio, c.Importe, c.Cambio, c.Dto1), {});
        const QStringList movimiento =
            Filas(QStringLiteral("SELECT TipoMovimiento, Cantidad, Precio, Importe FROM MOVIMTO"));
        EXPECT_EQ(movimiento, c.Movimiento.isEmpty() ? QStringList() : QStringList{c.Movimiento});
        // The method returns the number of the new movement, or an empty text when there is none
        // to make.
        EXPECT_EQ(numero, c.Movimiento.isEmpty() ? QString() : Texto("SELECT MAX(Numero) FROM MOVIMTO"));
        if (!c.Movimiento.isEmpty()) {
            // The receipt line must keep the same number, as that is its link to the movement.
            EXPECT_EQ(Texto("SELECT NumeroMovimiento FROM LENTRADA WHERE NumeroRegistro = 5"), numero);
        }
    }
}

TEST_F(MovimientosEntradaTest, ARefusedMovementOrDateIsTold)
{
    Entrada(5);
    // Number 77 is a marker: it must still be on the line after the refusal, which shows that a
    // failed movement does not overwrite the link.
    LineaEntrada(5, 1, QStringLiteral("A-001"), "1", "1", "1", QStringLiteral("NumeroMovimiento = 77"));
    // Warehouses controlled, no warehouse on the line and none answered: the ledger refuses.
    Empresa("UPDATE PARAALMA SET ControlAlmacenes = 'SI'");
    // The warehouse module holds its own copy of the parameters, so the control just switched on
    // has to be read again.
    TModuloDatos::RefrescarTabla(almacen->Parametros);
    // A refusal by the ledger comes back as a text starting with Error:, not as an exception.
    // Callers have to tell it from a movement number.
    EXPECT_EQ(compras->InsertarMovimientoRegistroEntrada(Datos(QStringLiteral("A-001"), "1", "1", "1", "1"), {}),
              QStringLiteral("Error: Movimiento no registrado. Motivo: "));
    EXPECT_EQ(Texto("SELECT NumeroMovimiento FROM LENTRADA"), QStringLiteral("77"));
    // A number that is not one, or a date that is not one, is refused before anything is written.
    EXPECT_ANY_THROW(
        compras->InsertarMovimientoRegistroEntrada(Datos(QStringLiteral("A-001"), "x", "1", "1", "1"), {}));
    // The date is well formed, but February has no day 31, so the check must cover the calendar
    // and not just the pattern.
    EXPECT_ANY_THROW(compras->InsertarMovimientoRegistroEntrada(
        QString(Datos(QStringLiteral("A-001"), "1", "1", "1", "1")).replace(QStringLiteral("10/03/2026"), "31/02/2026"),
        {}));
    // Covers all three attempts above: neither the refusal nor the two exceptions may leave a row.
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM MOVIMTO"), QStringLiteral("0"));
}

TEST_F(MovimientosEntradaTest, AConsignmentLineMovesBetweenItsWarehouses)
{
    // The text ends in CRLF so that the second call can append one more name on a line of its own.
    const QString datos =
        QStringLiteral("CodigoArticulo=A-001\r\nFecha=10/03/2026\r\nHora=10:00:00\r\nCantidad=-3\r\n"
                       "CodigoProveedor=1\r\nNumeroAlbaran=4\r\nLinea=2\r\nCodigoAlmacenSalida=CONS\r\n");
    // With no destination warehouse there is no transfer. The result is empty and nothing is
    // written, as the two rows read at the end show.
    EXPECT_EQ(compras->InsertarMovimientoAlbaranConsignacion(datos, {}), QString());
    const QString resultado =
        compras->InsertarMovimientoAlbaranConsignacion(datos + QStringLiteral("CodigoAlmacenEntrada=CENT"), {});
    // The result lists both numbers, each followed by a bar, the exit first. The quantity of -3 is
    // stored as 3 on both sides; the direction is in the types ST and ET.
    EXPECT_EQ(resultado,
              Texto("SELECT MIN(Numero) FROM MOVIMTO") + u'|' + Texto("SELECT MAX(Numero) FROM MOVIMTO") + u'|');
    EXPECT_EQ(Filas(QStringLiteral("SELECT TipoMovimiento, CodigoAlmacen, Cantidad, Precio, NumeroDocumento, "
                                   "LineaDocumento FROM MOVIMTO ORDER BY Numero")),
              (QStringList{QStringLiteral("ST|CONS|3|0|4|2"), QStringLiteral("ET|CENT|3|0|4|2")}));
}

// ---- the receipt's entry ----

TEST_F(MovimientosEntradaTest, TheEntryDebitsEachPurchaseAccountOnce)
{
    // A-001 and C-003 share the purchase account 60000001, so their amounts join in one debit, 100
    // + 50.5 = 150.5. B-002 has its own account with 20. The supplier is credited with the sum,
    // 170.5.
    Entrada(5);
    LineaEntrada(5, 1, QStringLiteral("A-001"), "1", "100", "100");
    LineaEntrada(5, 2, QStringLiteral("C-003"), "1", "50.5", "50.5");
    LineaEntrada(5, 3, QStringLiteral("B-002"), "1", "20", "20");
    // Receipts not posted automatically: nothing at all.
    EXPECT_TRUE(compras->ModificarAsientoRegistroEntrada(5, 0, 0));
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM APUNTE"), QStringLiteral("0"));

    // Switches the posting of receipts on. Before this the same call succeeds and writes nothing,
    // so true alone does not mean that an entry exists.
    ContabilizarRecepciones();
    ASSERT_TRUE(compras->ModificarAsientoRegistroEntrada(5, 0, 0));
    const QString asiento = Texto("SELECT NumeroAsiento FROM ENTRADA");
    EXPECT_NE(asiento, QStringLiteral("0"));
    const QStringList apuntes = QStringList{QStringLiteral("40000001|1|0|170.5|S.Alb: AL-7|5"),
                                            QStringLiteral("60000001|2|150.5|0|S.Alb: AL-7|5"),
                                            QStringLiteral("60000002|2|20|0|S.Alb: AL-7|5")};
    // Ordering by NumeroApunte makes the comparison cover the order of the notes too: the supplier
    // first, then the purchase accounts.
    const QString lectura = QStringLiteral("SELECT CodigoCuenta, CodigoConcepto, ImporteDebe, ImporteHaber, "
                                           "Descripcion, NumeroDocumento FROM APUNTE ORDER BY NumeroApunte");
    EXPECT_EQ(Filas(lectura), apuntes);
    // Rebuilt under its number, never doubled.
    ASSERT_TRUE(compras->ModificarAsientoRegistroEntrada(5, 0, 0));
    EXPECT_EQ(Texto("SELECT NumeroAsiento FROM ENTRADA"), asiento);
    EXPECT_EQ(Filas(lectura), apuntes);
}

TEST_F(MovimientosEntradaTest, AForeignReceiptBalancesWithAnExchangeDifference)
{
    ContabilizarRecepciones();
    // Each debit is rounded by itself, 10.01 x 0.5 = 5.005 to 5.01, together 10.02. The supplier's
    // credit is rounded once, 20.02 x 0.5 = 10.01. The 0.01 left over is credited to the exchange
    // difference account, or the entry would not balance.
    Entrada(5, "0.5");
    LineaEntrada(5, 1, QStringLiteral("A-001"), "1", "10.01", "10.01");
    LineaEntrada(5, 2, QStringLiteral("B-002"), "1", "10.01", "10.01");
    ASSERT_TRUE(compras->ModificarAsientoRegistroEntrada(5, 0, 0));
    EXPECT_EQ(Filas(QStringLiteral("SELECT CodigoCuenta, ImporteDebe, ImporteHaber FROM APUNTE ORDER BY NumeroApunte")),
              (QStringList{QStringLiteral("40000001|0|10.01"), QStringLiteral("60000001|5.01|0"),
                           QStringLiteral("60000002|5.01|0"), QStringLiteral("66800000|0|0.01")}));
}

TEST_F(MovimientosEntradaTest, LinesOfPostedInvoicesLeaveNoEntry)
{
    ContabilizarRecepciones();
    // Creates just the columns this test fills in. The row marks invoice F-1 as already posted.
    Empresa("CREATE TABLE FACTURAC (CodigoProveedor INTEGER, NumeroFactura VARCHAR(60), Contabilizada VARCHAR(2))");
    Empresa("INSERT INTO FACTURAC VALUES (1, 'F-1', 'SI')");
    Entrada(5);
    LineaEntrada(5, 1, QStringLiteral("A-001"), "1", "100", "100", QStringLiteral("NumeroFactura = 'F-1'"));
    Empresa("UPDATE ENTRADA SET NumeroAsiento = 0");
    // Having nothing to post counts as success: the call returns true, and the receipt keeps entry
    // number 0.
    EXPECT_TRUE(compras->ModificarAsientoRegistroEntrada(5, 0, 0));
    EXPECT_EQ(Texto("SELECT NumeroAsiento FROM ENTRADA"), QStringLiteral("0"));
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM APUNTE"), QStringLiteral("0"));
}

TEST_F(MovimientosEntradaTest, ABadMaskKeepsTheOldEntryInsideTheTransaction)
{
    ContabilizarRecepciones();
    Entrada(5);
    LineaEntrada(5, 1, QStringLiteral("A-001"), "1", "100", "100");
    ASSERT_TRUE(compras->ModificarAsientoRegistroEntrada(5, 0, 0));
    // Whole rows are kept, so the later comparison also notices an entry that was deleted and
    // written again with other values.
    const QStringList antes = Filas(QStringLiteral("SELECT * FROM APUNTE"));
    // A receipt like this one writes notes with concepts 1 and 2 alone, but the mask is refused as
    // soon as concept 3 is missing.
    Empresa("DELETE FROM LMASCARA WHERE CodigoConcepto = 3");
    // The call runs inside a transaction, as its callers may do. It has to report the failure by
    // returning false and leave the old entry as it was.
    EXPECT_FALSE(efectos_entrada::EnUnidad([&] { return compras->ModificarAsientoRegistroEntrada(5, 0, 0); }));
    EXPECT_TRUE(mensajes.Textos().contains(
        QStringLiteral("¡La máscara es incorrecta!. Debe definir líneas con los conceptos de Proveedores Varios, "
                       "Compras y Diferencias de Cambio en la máscara!")));
    EXPECT_EQ(Filas(QStringLiteral("SELECT * FROM APUNTE")), antes);
    // The failed unit must also close its transaction, or later work would run inside it.
    EXPECT_FALSE(TransaccionIniciada);
}

} // namespace
