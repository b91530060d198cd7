// Rectifying invoices: a credit note negates the invoice's notes, lines and
// header and returns each line's goods to stock, a substitution copies them
// without articles or movements, a simplified invoice's notes carry "R5",
// work orders list the new note lines once, and a series without numbers
// leaves nothing written.
#include "VentasFixture.h"

#include <support/ImprimirQString.h>

#include <genew/core/Transacciones.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Issues provisional rectifying invoices through md and reads back what they touch. Factura writes
// an invoice with two notes, three lines, one stock movement and links to two work orders; the
// test then calls GenerarFacturaProvisionalRectificativa with the text built by Datos and compares
// the copies with the source. Factura has to come first, and its note numbers matter, because the
// copies are expected under the next numbers of each note's series. Texto and Lineas turn rows
// into short strings, so that one comparison covers many columns.
class RectificativasTest : public VentasFixture
{
protected:
    void SetUp() override
    {
        Preparar({QStringLiteral("ALBARAN"), QStringLiteral("LALBARAN"), QStringLiteral("FACTURA"),
                  QStringLiteral("FACTURA2")},
                 QStringLiteral("SI"));
        // NumeroDigitos is the length of the whole number with the series code in front: 120001
        // belongs to series 12 with six digits, 8001 to series 8 with four. Series 9 holds
        // simplified invoices, which is what turns the notes' key into R5.
        Empresa(QStringLiteral("INSERT INTO SERIE (Codigo, Descripcion, NumeroDigitos, Funcion) VALUES (12, "
                               "'Albaranes', 6, 'Albaranes'), (5, 'Llena', 4, 'Albaranes'), (7, 'Facturas', 4, "
                               "'Facturas'), (9, 'Tickets', 4, 'Facturas Simplificadas'), (8, 'Rectificativas', 4, "
                               "'Facturas Rectificativas')"));
        // The work orders belong to another module.
        Empresa(QStringLiteral("CREATE TABLE ORDENF (NumeroOrden INT NOT NULL PRIMARY KEY, NumeroAlbaran TEXT NULL)"));
    }
    // Invoice Numero of 121.00 (freight -5) over two notes of series Serie:
    // the first's line 1 sold 10 through the ledger, its line 2 carries a
    // percentage commission and work order 56, the second's line 1 a fixed
    // commission and work order 55.
    void Factura(int Numero, int Nota1, int Nota2)
    {
        // The sent, posted and TBAI marks and the previous invoice number are filled in so that a
        // plain copy of the header would be noticed: the rectifying invoice must start with them
        // cleared.
        Empresa(QStringLiteral("INSERT INTO FACTURA (NumeroFactura, Fecha, CodigoCliente, ImporteBruto, "
                               "BaseImponible1, ImporteIVA1, TotalFactura, ImportePortes, EnviadaEMail, Contabilizada, "
                               "SituacionTBAI, NumeroFacturaAnterior) VALUES (?, '2025-03-15', 1, 100, 100, 21, 121, "
                               "-5, 'SI', 'SI', 'Enviada', 3)"),
                {Numero});
        Empresa(QStringLiteral("INSERT INTO ALBARAN (NumeroAlbaran, Fecha, CodigoCliente, ImportePortes) VALUES (?, "
                               "'2025-03-10', 1, 7.5), (?, '2025-03-11', 1, 0)"),
                {Nota1, Nota2});
        // The sale goes through the warehouse module, not a bare INSERT, so that the ledger
        // carries a stock figure for the return to build on: 10 sold out of nothing leaves -10.
        TDatosMovimiento venta;
        venta.CodigoArticulo = QStringLiteral("A-001");
        venta.Fecha = QDateTime(QDate(2025, 3, 10), QTime(0, 0));
        venta.Hora = QDateTime(QDate(1899, 12, 30), QTime(9, 0));
        venta.TipoMovimiento = QStringLiteral("SV");
        venta.CodigoCuenta = 1;
        venta.Cantidad = Decimal(10);
        venta.NumeroDocumento = Nota1;
        venta.LineaDocumento = 1;
        int movimiento = 0;
        ASSERT_TRUE(almacen->InsertarMovimiento(venta, {}, movimiento));
        // The amounts 80, 15 and 5 add up to the header's base of 100. Only the first line has a
        // movement number; the other two hold 0 and have nothing to return. The OT: mark stands
        // alone in one description and on the second line of the other, after free text.
        Empresa(QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Cantidad, Importe, "
                               "TipoComision, Comision, NumeroMovimiento, DescripcionAmpliada, NumeroFactura) VALUES "
                               "(?, 1, 'A-001', 10, 80, '', 0, ?, '', ?), (?, 2, 'A-001', 2, 15, 'Porcentaje', 5, 0, "
                               "'OT:56/1', ?), (?, 1, 'A-001', 1, 5, 'Importe Fijo', 3, 0, ?, ?)"),
                {Nota1, movimiento, Numero, Nota1, Numero, Nota2, QStringLiteral("Reparación\r\nOT:55/2"), Numero});
        Empresa(QStringLiteral("INSERT INTO ORDENF VALUES (55, '1/1'), (56, ?)"),
                {QString::number(Nota1 + 2) + QStringLiteral("/2")});
    }
    QString Texto(const QString &Sentencia, const QVariantList &Valores = {})
    {
        return EscalarEmpresa(Sentencia, Valores).toString();
    }
    // Each line of the note as "line: article quantity amount commission movement provisional".
    QStringList Lineas(int Nota)
    {
        auto consulta = Conexion(QStringLiteral("Database"))
                            ->Prepare(QStringLiteral("SELECT Linea, CodigoArticulo, Cantidad, Importe, Comision, "
                                                     "NumeroMovimiento, NumeroFacturaProvisional, NumeroFactura FROM "
                                                     "LALBARAN WHERE NumeroAlbaran = ? ORDER BY Linea"));
        consulta->Bind(0, Nota);
        consulta->Execute();
        QStringList filas;
        while (consulta->Next()) {
            QStringList valores;
            // Column 1 is the article and stays text; the rest pass through double so that
            // 10.00000000 reads as 10. A line without article shows two spaces after the colon.
            for (int c = 1; c < 8; ++c)
                valores << (c == 1 ? consulta->Value(c).toString() : QString::number(consulta->Value(c).toDouble()));
            filas << consulta->Value(0).toString() + QStringLiteral(": ") + valores.join(u' ');
        }
        return filas;
    }
    static QString Datos(int Serie)
    {
        return QStringLiteral("Fecha=02/04/2025\r\nHora=11:45:00\r\nSerie=") + QString::number(Serie);
    }
};

TEST_F(RectificativasTest, LaNegativaDevuelveLaMercanciaYNiegaLosImportes)
{
    Factura(7001, 120001, 120002);
    // Success returns the new invoice number as text, and failure a message starting with
    // "Error:".
    ASSERT_EQ(md->GenerarFacturaProvisionalRectificativa(7001, Datos(8), QStringLiteral("Modalidad=Normal,Negativa")),
              u"8001");
    // Each note copied under its series' next number, its lines under the same numbers.
    const int devolucion = Texto(QStringLiteral("SELECT NumeroMovimiento FROM LALBARAN WHERE NumeroAlbaran = 120003 "
                                                "AND Linea = 1"))
                               .toInt();
    // Quantities and amounts change sign. The percentage commission stays 5, because it is a rate
    // on an amount that is already negative. The new lines carry 8001 as provisional invoice and 0
    // as final one.
    EXPECT_EQ(Lineas(120003), (QStringList{QStringLiteral("1: A-001 -10 -80 0 ") + QString::number(devolucion) +
                                               QStringLiteral(" 8001 0"),
                                           QStringLiteral("2: A-001 -2 -15 5 0 8001 0")}));
    // A fixed commission goes back; the line moved nothing, so nothing returns.
    EXPECT_EQ(Lineas(120004), QStringList{QStringLiteral("1: A-001 -1 -5 -3 0 8001 0")});
    // The return is an EDV entry with a positive 10, filed under the new note and dated with the
    // day and time given in Datos, not those of the sale.
    EXPECT_EQ(Texto(QStringLiteral("SELECT TipoMovimiento + ' ' + CAST(CAST(Cantidad AS INT) AS VARCHAR) + ' ' + "
                                   "CAST(NumeroDocumento AS VARCHAR) + ' ' + CONVERT(VARCHAR(10), Fecha, 103) + ' ' + "
                                   "CONVERT(VARCHAR(8), Hora, 108) FROM MOVIMTO WHERE Numero = ?"),
                    {devolucion}),
              u"EDV 10 120003 02/04/2025 11:45:00");
    // The sale left -10 and the return adds 10.
    EXPECT_EQ(Texto(QStringLiteral("SELECT CAST(StockArticulo AS INT) FROM MOVIMTO WHERE Numero = ?"), {devolucion}),
              u"0");
    EXPECT_EQ(Texto(QStringLiteral("SELECT NumeroFacturaRectificada + ' ' + ClaveTipoFactura + ' ' + "
                                   "TipoFacturaRectificativa + ' ' + CAST(ImportePortes AS VARCHAR) + ' ' + "
                                   "CONVERT(VARCHAR(10), Fecha, 103) FROM ALBARAN WHERE NumeroAlbaran = 120003")),
              u"7001 R1 Diferencias -7.50000000 02/04/2025");
    // The freight of -5 becomes 5, 121 becomes -121, and the marks set by Factura are back to NO,
    // empty and 0.
    EXPECT_EQ(Texto(QStringLiteral("SELECT NumeroFacturaRectificada + ' ' + ClaveTipoFactura + ' ' + "
                                   "TipoFacturaRectificativa + ' ' + CAST(TotalFactura AS VARCHAR) + ' ' + "
                                   "CAST(BaseImponible1 AS VARCHAR) + ' ' + CAST(ImportePortes AS VARCHAR) + ' ' + "
                                   "EnviadaEMail + Contabilizada + ' [' + ISNULL(SituacionTBAI, '') + '] ' + "
                                   "CAST(NumeroFacturaAnterior AS VARCHAR) + ' ' + CONVERT(VARCHAR(8), Hora, 108) FROM "
                                   "FACTURA2 WHERE NumeroFactura = 8001")),
              u"7001 R1 Diferencias -121.00000000 -100.00000000 5.00000000 NONO [] 0 11:45:00");
    // This one takes today's date, not the 02/04/2025 passed in Datos.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT FechaFinalPeriodo FROM FACTURA2")).toDate(), QDate::currentDate());
    // The rectified invoice and its lines are as they were.
    EXPECT_EQ(Contar(QStringLiteral("LALBARAN WHERE NumeroFactura = 7001")), 3);
    EXPECT_EQ(Texto(QStringLiteral("SELECT CAST(TotalFactura AS VARCHAR) FROM FACTURA WHERE NumeroFactura = 7001")),
              u"121.00000000");
    // Work order 55 lists the new line; 56 had it already.
    EXPECT_EQ(Texto(QStringLiteral("SELECT NumeroAlbaran FROM ORDENF WHERE NumeroOrden = 55")), u"1/1\r\n120004/1\r\n");
    // The entry already there is left untouched, without even a line end after it, whereas order
    // 55 has one after each entry.
    EXPECT_EQ(Texto(QStringLiteral("SELECT NumeroAlbaran FROM ORDENF WHERE NumeroOrden = 56")), u"120003/2");
    EXPECT_FALSE(TransaccionIniciada);
}

TEST_F(RectificativasTest, LaPositivaSustituyeSinArticulosNiMovimientos)
{
    // A simplified invoice's notes are rectified under "R5".
    Factura(9001, 120001, 120002);
    const int movimientos = Contar(QStringLiteral("MOVIMTO"));
    ASSERT_EQ(md->GenerarFacturaProvisionalRectificativa(9001, Datos(8), QStringLiteral("Modalidad=Normal,Positiva")),
              u"8001");
    // Signs, amounts and both commissions are kept; the article is blank and the movement 0, so
    // goods are neither returned nor sold again.
    EXPECT_EQ(Lineas(120003),
              (QStringList{QStringLiteral("1:  10 80 0 0 8001 0"), QStringLiteral("2:  2 15 5 0 8001 0")}));
    EXPECT_EQ(Lineas(120004), QStringList{QStringLiteral("1:  1 5 3 0 8001 0")});
    EXPECT_EQ(Contar(QStringLiteral("MOVIMTO")), movimientos);
    EXPECT_EQ(Texto(QStringLiteral("SELECT ClaveTipoFactura + ' ' + TipoFacturaRectificativa + ' ' + "
                                   "CAST(ImportePortes AS VARCHAR) FROM ALBARAN WHERE NumeroAlbaran = 120004")),
              u"R5 Sustitucion 0.00000000");
    // The R5 belongs to the notes; the invoice header itself carries R1.
    EXPECT_EQ(Texto(QStringLiteral("SELECT ClaveTipoFactura + ' ' + TipoFacturaRectificativa + ' ' + "
                                   "CAST(TotalFactura AS VARCHAR) FROM FACTURA2 WHERE NumeroFactura = 8001")),
              u"R1 Sustitucion 121.00000000");
}

TEST_F(RectificativasTest, SinNumeroEnLaSerieNoSeEscribeNada)
{
    // What Factura alone leaves behind: two notes, three lines and one movement. Invoice 8999 is
    // kept out of the count because the second half plants it to fill series 8.
    const auto nada = [this] {
        EXPECT_EQ(Contar(QStringLiteral("ALBARAN")), 2);
        EXPECT_EQ(Contar(QStringLiteral("LALBARAN")), 3);
        EXPECT_EQ(Contar(QStringLiteral("MOVIMTO")), 1);
        EXPECT_EQ(Contar(QStringLiteral("FACTURA2 WHERE NumeroFactura <> 8999")), 0);
        EXPECT_EQ(Texto(QStringLiteral("SELECT NumeroAlbaran FROM ORDENF WHERE NumeroOrden = 55")), u"1/1");
        EXPECT_FALSE(TransaccionIniciada);
    };
    // The second note's series is full.
    Factura(7001, 120001, 5999);
    // 5999 is the last four-digit number of series 5. Series 12 still has room for a copy of the
    // first note, and no such copy may survive the failure of the second.
    EXPECT_EQ(md->GenerarFacturaProvisionalRectificativa(7001, Datos(8), QStringLiteral("Modalidad=Normal,Negativa")),
              u"Error: La serie del albarán ha agotado su numeración\r\n");
    nada();
    // The provisional invoices' series is full: the notes, lines and returns written go too.
    Empresa(QStringLiteral("UPDATE LALBARAN SET NumeroAlbaran = 120002 WHERE NumeroAlbaran = 5999"));
    // Back in series 12 the second note can be copied, which lets the generation reach the
    // numbering of the invoice, where 8999 leaves series 8 without a next number.
    Empresa(QStringLiteral("UPDATE ALBARAN SET NumeroAlbaran = 120002 WHERE NumeroAlbaran = 5999"));
    Empresa(QStringLiteral("INSERT INTO FACTURA2 (NumeroFactura) VALUES (8999)"));
    EXPECT_EQ(md->GenerarFacturaProvisionalRectificativa(7001, Datos(8), QStringLiteral("Modalidad=Normal,Negativa")),
              u"Error: No se ha podido determinar un número de factura para la serie 8.\r\n");
    nada();
}

} // namespace
