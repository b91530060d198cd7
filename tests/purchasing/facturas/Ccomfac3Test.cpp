// Purchase invoicing of a goods receipt: the order, receipt and invoice of
// one set of lines agreeing, a fourth VAT rate refused, the questions and
// refusals of the run, the invoice of the main road with its register entry,
// line marks and payable, numbering, trade statistics, and failures at each
// step (and a second run on the same lines) leaving every table as it was.
#include "../FacturasCompraFixture.h"

#include <support/ImprimirQString.h>

#include <genew/core/SentenciasBD.h>
#include <genew/core/Transacciones.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNTable.h>
#include <purchasing/facturas/Ccomfac3.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Invoices goods receipts through TfCCOMFAC3 and compares what reaches the invoice, register,
// payable and statistics tables with figures worked out beforehand. Facturar queues the answers to
// the two questions, runs a new object and keeps it in fac3, so that its Motivo and work table can
// be examined after the run. Estado condenses the affected tables into a row of counts; a case
// takes it before a run that must fail and expects the same text afterwards.
class FacturacionCompras : public FacturasCompraFixture
{
protected:
    // Invoices the receipt answering the two questions; the invoice number written or "".
    QString Facturar(int Registro, const QString &Numero = QStringLiteral("FP-1"),
                     const QString &Fecha = QStringLiteral("15/03/2025"))
    {
        // The order matters: the run asks for the supplier's invoice number first and for the date
        // second.
        mensajes.Respuestas = {Numero, Fecha};
        // The new object is built before the previous one is destroyed. From here on, Motivo and
        // Temporal are those of this run.
        fac3 = std::make_unique<TfCCOMFAC3>();
        return fac3->FacturacionAutomatica(Registro);
    }
    // What the run writes, to compare before and after a failed run.
    QString Estado()
    {
        // The counts are, in order, FACTURAC, RECIBIDA, PAGO, COBRO, INTRSTAT and the receipt
        // lines with an invoice number. A null number counts as not invoiced. Changes inside a row
        // do not show, just rows and marks gained or lost.
        QStringList partes;
        for (const char *sentencia :
             {"SELECT COUNT(*) FROM FACTURAC", "SELECT COUNT(*) FROM RECIBIDA", "SELECT COUNT(*) FROM PAGO",
              "SELECT COUNT(*) FROM COBRO", "SELECT COUNT(*) FROM INTRSTAT",
              "SELECT COUNT(*) FROM LENTRADA WHERE ISNULL(NumeroFactura, '') <> ''"})
            partes << Texto(QString::fromLatin1(sentencia));
        return partes.join(u'/');
    }
    QString Factura(const QString &Columnas, const QString &Numero = QStringLiteral("FP-1"))
    {
        // The columns are pasted in as SQL, so callers can pass whole expressions, while the
        // invoice number is bound as a parameter.
        return Texto(QStringLiteral("SELECT ") + Columnas + QStringLiteral(" FROM FACTURAC WHERE NumeroFactura = ?"),
                     {Numero});
    }
    std::unique_ptr<TfCCOMFAC3> fac3;
};

TEST_F(FacturacionCompras, PedidoEntradaYFacturaDanLasMismasCifras)
{
    Pedido(1, QStringLiteral("DtoComercial = 10, DtoPPago = 2, RgoFinanciacion = 1"));
    Linea(1, 1, "10", "120");
    Linea(1, 2, "5", "80", "10");
    // The receipt has the same discounts, surcharge and line amounts as the order, so a difference
    // in the totals could come only from how they are calculated.
    Entrada(1, QStringLiteral("DtoComercial = 10, DtoPPago = 2, RgoFinanciacion = 1"));
    LineaEntrada(1, 1, "120");
    LineaEntrada(1, 2, "80", "10");
    ASSERT_EQ(Facturar(1), u"FP-1");
    const TTotalesPedidoC pedido =
        LeerTotalesPedidoC(Texto("SELECT dbo.fnZembro_CalculaTotalesPedidoProveedor(1, '')"));
    const TTotalesRegEntrada entrada =
        LeerTotalesRegEntrada(Texto("SELECT dbo.fnZembro_CalculaTotalesRegEntrada(1, '')"));
    EXPECT_EQ(Dos(pedido.TotalPedido), Dos(entrada.TotalRegEntrada));
    // The stored amount reads back with eight decimals. Dos gives two, so six zeros are added to
    // compare the texts.
    EXPECT_EQ(Factura("TotalFactura"), Dos(entrada.TotalRegEntrada) + QStringLiteral("000000"));
    // The invoice splits its base by VAT rate over three columns, and their sum has to give the
    // order's single base.
    EXPECT_EQ(Factura("BaseImponible1 + BaseImponible2 + BaseImponible3"),
              Dos(pedido.BaseImponible) + QStringLiteral("000000"));
}

TEST_F(FacturacionCompras, UnCuartoTipoSeRechazaSinGrabarNada)
{
    Entrada(1);
    LineaEntrada(1, 1, "100", "21");
    LineaEntrada(1, 2, "100", "10");
    LineaEntrada(1, 3, "100", "4");
    // The rate of 0 needs a base of its own too. After 21, 10 and 4 have taken the three there
    // are, this line is the one that does not fit.
    LineaEntrada(1, 4, "100", "0");
    const QString antes = Estado();
    EXPECT_EQ(Facturar(1), u"");
    EXPECT_EQ(fac3->Motivo, u"¡ No hay suficientes bases para registrar el documento !");
    EXPECT_EQ(Estado(), antes);
}

TEST_F(FacturacionCompras, PreguntasYRechazos)
{
    // An unknown receipt asks nothing.
    EXPECT_EQ(Facturar(9), u"");
    // The receipt is looked for before the questions, so no question is recorded even though
    // answers were queued.
    EXPECT_TRUE(mensajes.Textos(QStringLiteral("P")).isEmpty());

    Entrada(1);
    LineaEntrada(1, 1, "250");
    mensajes.Mostrados.clear();
    EXPECT_EQ(Facturar(1, QString()), u"");
    // An empty number ends the run at once: the date question does not appear.
    EXPECT_EQ(mensajes.Textos(QStringLiteral("P")),
              QStringList{QStringLiteral("Introduzca el Número de Factura del Proveedor:")});
    EXPECT_TRUE(mensajes.Textos().contains(QStringLiteral("Número de Factura Incorrecto")));

    mensajes.Mostrados.clear();
    // 31 February has the form of a date but does not exist. The run warns about the date first
    // and then gives its own refusal as the last message.
    EXPECT_EQ(Facturar(1, QStringLiteral("FP-1"), QStringLiteral("31/02/2025")), u"");
    const QStringList avisos = mensajes.Textos();
    EXPECT_TRUE(avisos.contains(QStringLiteral("¡La fecha de Fecha Factura es incorrecta! Repita por favor.")))
        << avisos.join(u'|');
    EXPECT_EQ(avisos.last(), u"Fecha de Factura Incorrecta");
    // The three refused runs have written nothing in the six counts.
    EXPECT_EQ(Estado(), u"0/0/0/0/0/0");

    // The date question offers today.
    EXPECT_EQ(mensajes.Mostrados[1].Entrada, u"15/03/2025");
}

TEST_F(FacturacionCompras, FacturaDelCaminoPrincipal)
{
    Entrada(1);
    // A base of 250 at 21 % gives 52.50 of VAT and a total of 302.50, the figures expected below
    // in the invoice, and the total again in the payable.
    LineaEntrada(1, 1, "250.00", "21", "0", "A-001", "50");
    EXPECT_EQ(compras->SituacionRegistroEntrada(1), u"Pendiente");
    ASSERT_EQ(Facturar(1), u"FP-1") << fac3->Motivo.toStdString();
    EXPECT_EQ(Factura("CAST(CodigoProveedor AS VARCHAR) + '|' + CAST(NumeroDocumento AS VARCHAR) + '|' + "
                      "CAST(Ejercicio AS VARCHAR) + '|' + Origen + '|' + Contabilizada + '|' + Anticipo + '|' + "
                      "OrigenImputacion + '|' + RazonSocial"),
              u"1|1|2025|Nacional|NO|NO|Compra|Proveedor Uno, S.L.");
    EXPECT_EQ(Factura("CAST(BaseImponible1 AS VARCHAR) + '|' + CAST(PorcentajeIVA1 AS VARCHAR) + '|' + "
                      "CAST(ImporteIVA1 AS VARCHAR) + '|' + CAST(TotalFactura AS VARCHAR)"),
              u"250.00000000|21.00000000|52.50000000|302.50000000");
    // The register repeats the base and VAT of the invoice under the same document number. Its
    // operation date, 10/03/2025, is not the invoice date that was answered, 15/03/2025.
    EXPECT_EQ(Texto("SELECT CAST(NumeroDocumento AS VARCHAR) + '|' + CAST(BaseImponible1 AS VARCHAR) + '|' + "
                    "CAST(ImporteIVA1 AS VARCHAR) + '|' + CAST(BaseCompras1 AS VARCHAR) + '|' + NumeroFactura + '|' + "
                    "CodigoCuenta + '|' + IvaCaja + '|' + CONVERT(VARCHAR(10), FechaOperacion, 103) FROM RECIBIDA "
                    "WHERE Ejercicio = 2025"),
              u"1|250.00000000|52.50000000|250.00000000|FP-1|40000001|NO|10/03/2025");
    // The mark on the line is what turns the receipt from pending to invoiced and keeps it out of
    // a later run.
    EXPECT_EQ(Texto("SELECT CAST(CodigoProveedor AS VARCHAR) + '|' + NumeroFactura FROM LENTRADA WHERE "
                    "NumeroRegistro = 1 AND Linea = 1"),
              u"1|FP-1");
    // The payable is a single instalment for the whole total.
    EXPECT_EQ(Texto("SELECT CAST(Ejercicio AS VARCHAR) + '|' + CAST(NumeroEfecto AS VARCHAR) + '|' + "
                    "CAST(NumeroOrden AS VARCHAR) + '|' + CONVERT(VARCHAR(10), FechaVencimiento, 103) + '|' + "
                    "CAST(Importe AS VARCHAR) FROM PAGO"),
              u"2025|1|1|15/04/2025|302.50000000");
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM INTRSTAT"), u"0");
    EXPECT_EQ(compras->SituacionRegistroEntrada(1), u"Facturado");
    EXPECT_TRUE(mensajes.Textos().contains(
        QStringLiteral("¡El número de documento de factura recibida asignado en contabilidad es: 1!")));

    // A second receipt of the year takes the next register number; the same supplier number is refused.
    Entrada(2);
    LineaEntrada(2, 1, "10");
    const QString antes = Estado();
    EXPECT_EQ(Facturar(2, QStringLiteral("FP-1")), u"");
    EXPECT_EQ(fac3->Motivo, u"¡ La factura FP-1 no ha podido ser grabada !");
    // The duplicate is refused with nothing left behind.
    EXPECT_EQ(Estado(), antes);
    ASSERT_EQ(Facturar(2, QStringLiteral("FP-2")), u"FP-2");
    // The next register number is 2 and not 3, so the refused attempt used none up.
    EXPECT_EQ(Factura("NumeroDocumento", QStringLiteral("FP-2")), u"2");

    // Nothing left to invoice: no invoice of 0 reaches the register.
    const QString despues = Estado();
    // The line of receipt 2 already has its mark from FP-2, so a new number finds nothing to
    // invoice.
    EXPECT_EQ(Facturar(2, QStringLiteral("FP-3")), u"");
    EXPECT_EQ(Estado(), despues);
}

TEST_F(FacturacionCompras, SinCuentaSoloPortesYSegundaMarca)
{
    // No ledger account: warned, the invoice is written.
    Empresa("UPDATE PROVEEDR SET CuentaContable = ''");
    Entrada(1, QStringLiteral("TipoPortes = 'En Factura', ImportePortes = 30"));
    LineaEntrada(1, 1, "100");
    ASSERT_EQ(Facturar(1), u"FP-1");
    EXPECT_TRUE(mensajes.Textos().contains(QStringLiteral("¡El proveedor 1 no tiene cuenta contable asignada!. "
                                                          "Recuerde hacerlo antes de realizar el enlace contable.")));
    // The freight is taxed with the goods: (100 + 30) × 1.21 = 157.30.
    EXPECT_EQ(Factura("CAST(TotalFactura AS VARCHAR)"), u"157.30000000");

    // A receipt with freight only still invoices it.
    Entrada(2, QStringLiteral("TipoPortes = 'En Factura', ImportePortes = 30"));
    ASSERT_EQ(Facturar(2, QStringLiteral("FP-2")), u"FP-2");
    // The receipt has no lines, so its freight makes up the base: 30 × 1.21 = 36.30.
    EXPECT_EQ(Factura("CAST(TotalFactura AS VARCHAR)", QStringLiteral("FP-2")), u"36.30000000");

    // A run over lines another run invoiced meanwhile (its work table read
    // before that run's marks) writes nothing and says why.
    Entrada(3);
    LineaEntrada(3, 1, "40");
    ASSERT_EQ(Facturar(3, QStringLiteral("FP-3")), u"FP-3");
    const QString antes = Estado();
    // The work table still holds the lines of the FP-3 run. Putting another number on them makes
    // it look like that of a second run prepared before the first one marked the receipt.
    bd::Ejecutar(QStringLiteral("UPDATE ") + fac3->Temporal->TableName() +
                     QStringLiteral(" SET NumeroFactura = 'FP-4'"),
                 {}, ConexionDatabaseGeneral);
    // The writing step is called by itself, because a full run would read the receipt again and
    // find its line already invoiced.
    EXPECT_FALSE(fac3->ActualizarFacturas());
    EXPECT_EQ(fac3->Motivo, u"¡La entrada 3 no ha podido ser marcada con la factura FP-4!. ");
    EXPECT_EQ(Estado(), antes);
}

TEST_F(FacturacionCompras, EstadisticasIntracomunitarias)
{
    Empresa("UPDATE PARAGENE SET IntrastatActivado = 'SI', CodigoProvincia = '20'");
    Empresa("INSERT INTO MERCNCIA (CodigoMercancia, Descripcion) VALUES ('73181535', 'Tornillos')");
    Empresa("UPDATE PROVEEDR SET Origen = 'Intracomunitario'");
    Entrada(1, QStringLiteral("ImporteEmbalaje = 10"));
    LineaEntrada(1, 1, "100", "21", "0", "A-001", "4");
    LineaEntrada(1, 2, "0", "21", "0", "A-001", "1");  // amount 0: none
    LineaEntrada(1, 3, "50", "21", "0", "A-002", "1"); // no goods code: none
    ASSERT_EQ(Facturar(1), u"FP-1") << fac3->Motivo.toStdString();
    // Of the three lines one gives a row. Its statistical value adds its part of the packaging: 10
    // spread over 160 (150 of lines plus 10) is 6.25 for 100, hence 106.25. The source document
    // reads receipt/line.
    EXPECT_EQ(Texto("SELECT TipoTransaccion + '|' + CAST(Ejercicio AS VARCHAR) + '|' + CAST(Mes AS VARCHAR) + '|' + "
                    "CAST(NumeroPartida AS VARCHAR) + '|' + DocumentoOrigen + '|' + Descripcion + '|' + "
                    "CodigoProvincia + '|' + PaisOrigen + '|' + CAST(CAST(MasaNeta AS DECIMAL(10,2)) AS VARCHAR) + "
                    "'|' + CAST(CAST(ImporteFacturado AS DECIMAL(10,2)) AS VARCHAR) + '|' + "
                    "CAST(CAST(ValorEstadistico AS DECIMAL(10,2)) AS VARCHAR) FROM INTRSTAT"),
              u"Importacion|2025|3|1|1/1|Tornillos|20|ES|2.00|100.00|106.25");

    // An invoice totalling 0 values a line at its own amount.
    Entrada(2);
    LineaEntrada(2, 1, "100", "21", "0", "A-001", "1");
    // The two lines cancel out, so there is no total to spread charges over. This one has no goods
    // code either, and so just the first gives a row, numbered 2 after the one of receipt 1.
    LineaEntrada(2, 2, "-100", "21", "0", "A-002", "1");
    ASSERT_EQ(Facturar(2, QStringLiteral("FP-2")), u"FP-2");
    EXPECT_EQ(Texto("SELECT CAST(NumeroPartida AS VARCHAR) + '|' + CAST(CAST(ValorEstadistico AS DECIMAL(10,2)) AS "
                    "VARCHAR) FROM INTRSTAT WHERE DocumentoOrigen = '2/1'"),
              u"2|100.00");

    // A national supplier never has statistics rows; a number of 60 characters reaches the register whole.
    Empresa("UPDATE PROVEEDR SET Origen = 'Nacional'");
    Entrada(3);
    LineaEntrada(3, 1, "100");
    // Five characters and 55 nines make the 60, enough to show a shorter column or variable
    // cutting the number.
    const QString largo = QStringLiteral("FP-3/") + QString(55, u'9');
    ASSERT_EQ(Facturar(3, largo), largo) << fac3->Motivo.toStdString();
    EXPECT_EQ(Texto("SELECT NumeroFactura FROM RECIBIDA WHERE NumeroDocumento = 3"), largo);
    // The two rows are those of receipts 1 and 2; the national invoice added none.
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM INTRSTAT"), u"2");
}

TEST_F(FacturacionCompras, UnFalloEnCualquierPasoNoDejaNada)
{
    Empresa("UPDATE PARAGENE SET IntrastatActivado = 'SI'");
    Empresa("UPDATE PROVEEDR SET Origen = 'Intracomunitario'");
    // Two instalments are needed so that the trigger on the second payable can fail after the
    // first has been written.
    Empresa("INSERT INTO FPAGO (Codigo, Descripcion, NumeroEfectos, DiasPrimero, DiasCadencia, DiasNaturales, "
            "AFavorLibrado, SituacionEfectoPago) VALUES (2, '2 efectos', 2, 30, 30, 'SI', 'SI', 'Iniciativa Propia')");
    Entrada(1, QStringLiteral("CodigoFPago = 2"));
    LineaEntrada(1, 1, "100");
    LineaEntrada(1, 2, "50");
    const QString antes = Estado();
    const char *fallos[] = {
        "CREATE TRIGGER Falla BEFORE UPDATE ON LENTRADA WHEN NEW.Linea = 2 BEGIN SELECT RAISE(ABORT, 'linea "
        "bloqueada'); END",
        "CREATE TRIGGER Falla BEFORE INSERT ON FACTURAC BEGIN SELECT RAISE(ABORT, 'totales'); END",
        "CREATE TRIGGER Falla BEFORE INSERT ON PAGO WHEN NEW.NumeroOrden = 2 BEGIN SELECT RAISE(ABORT, 'segundo "
        "vencimiento'); END",
        "CREATE TRIGGER Falla BEFORE INSERT ON INTRSTAT BEGIN SELECT RAISE(ABORT, 'estadistica'); END",
    };
    for (const char *fallo : fallos) {
        ArchivoEmpresa(QString::fromLatin1(fallo));
        EXPECT_EQ(Facturar(1), u"") << fallo;
        EXPECT_FALSE(fac3->Motivo.isEmpty()) << fallo;
        EXPECT_EQ(Estado(), antes) << fallo;
        // A failed run also has to close its transaction; one left open would take in the work of
        // the next round.
        EXPECT_FALSE(TransaccionIniciada) << fallo;
        // Dropped before the next round, which creates a trigger of the same name.
        ArchivoEmpresa(QStringLiteral("DROP TRIGGER Falla"));
    }
    // The same receipt goes through once the triggers are gone, so the failures came from them and
    // left nothing that hinders a new attempt.
    ASSERT_EQ(Facturar(1), u"FP-1") << fac3->Motivo.toStdString();
    // One invoice, one register entry, two payables, no COBRO row, two statistics rows and two
    // marked lines.
    EXPECT_EQ(Estado(), u"1/1/2/0/2/2");
}

} // namespace
