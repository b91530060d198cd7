// The customs documents listed on a received invoice become register rows
// of origin "DUA" with VAT lines of their own in the invoice's entry; the
// balances move by what the lines add up to, and an invoice is converted
// whole or left as it was.
#include "ContabilidadFixture.h"

#include <support/ImprimirQString.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Starts from one received invoice whose single VAT line of 60 stands for three customs documents,
// and has ConvertirDocumentosDUA split it. The first document takes over the existing VAT line and
// the others get new lines, each with a register row numbered from the series in PARACONT. Estado
// gives a full picture of lines, balances and register for the tests in which nothing may change,
// and Saldos the yearly balances for the comparison with a regeneration. The info and error texts
// are members because several tests run the conversion more than once.
class DocumentosDUA : public ContabilidadFixture
{
protected:
    void SetUp() override
    {
        ContabilidadFixture::SetUp();
        Empresa(QStringLiteral("UPDATE PARACONT SET SerieDUARDesde = 900000, SerieDUARHasta = 999999"));
        // The series is set after the base class created the module, so the module is created
        // again to take it.
        Crear();
        Cuentas({QStringLiteral("472"), QStringLiteral("47200001"), QStringLiteral("40000001"),
                 QStringLiteral("60000001")});
        Empresa(QStringLiteral("INSERT INTO CONCEPTO (Codigo, Funcion) VALUES (1, 'Compras'), (5, 'IVA Compras 1')"));
        const QDate fecha(2024, 3, 10);
        ASSERT_EQ(contabilidad->AgregarAsiento(2024, 1, fecha, 0, QStringLiteral("Normal")), 1);
        const struct
        {
            const char *Cuenta;
            int Concepto;
            int Debe, Haber;
        } lineas[] = {{"60000001", 1, 100, 0}, {"60000001", 1, 50, 0}, {"47200001", 5, 60, 0}, {"40000001", 0, 0, 210}};
        for (const auto &l : lineas)
            ASSERT_NE(contabilidad->AgregarApunte(2024, 1, 0, fecha, 0, QStringLiteral("Normal"),
                                                  QLatin1String(l.Cuenta), l.Concepto, QStringLiteral("Fra. 77"),
                                                  QStringLiteral("2024/1"), QString(), Decimal(l.Debe),
                                                  Decimal(l.Haber), QString(), QString(), Decimal()),
                      0);
        // The text holds one document per line, with fields parted by bars and amounts with a
        // decimal comma. The VAT of the three, 10 + 20 + 30, equals the 60 in ImporteIVA1, which
        // the conversion checks. Each base carries its own 21%: 47.62 gives 10.00. NumeroApunte 4
        // is the supplier's line.
        Empresa(QStringLiteral("INSERT INTO RECIBIDA (Ejercicio, NumeroDocumento, NumeroFactura, CodigoCuenta, Nombre, "
                               "NumeroAsiento, NumeroApunte, CodigoMoneda, Cambio, Origen, BaseImponible1, "
                               "PorcentajeIVA1, ImporteIVA1, BaseImponible2, ImporteIVA2, BaseImponible3, ImporteIVA3, "
                               "DatosAgenciaAduanas) VALUES (2024, 1, 'AG-77', '40000001', 'Agencia', 1, 4, 1, 1, "
                               "'Nacional', 0, 0, 60, 150, 0, 0, 0, ?)"),
                {QStringLiteral("D-1|01/03/2024|47,62|21|10|R1|Compra\r\nD-2|02/03/2024|95,24|21|20|R2|Compra\r\n"
                                "D-3|03/03/2024|142,86|21|30|R3|Inversion")});
    }
    // The rows of the journal lines, balances and register, as text.
    QString Estado()
    {
        QStringList filas;
        for (const char *sentencia :
             {"SELECT NumeroApunte, CodigoCuenta, ImporteDebe, ImporteHaber, NumeroDocumento, Descripcion FROM APUNTE "
              "ORDER BY NumeroApunte",
              "SELECT CodigoCuenta, SaldoD3, SaldoH3, SaldoD13, SaldoH13 FROM SALDO ORDER BY CodigoCuenta",
              "SELECT NumeroDocumento, NumeroApunte, Origen, NumeroFactura, BaseImponible1, ImporteIVA1, BaseCompras1, "
              "BaseInversiones1, DatosAgenciaAduanas FROM RECIBIDA ORDER BY NumeroDocumento"})
            for (const QVariantMap &fila : bd::Filas(QString::fromLatin1(sentencia))) {
                QStringList valores;
                // A QVariantMap runs in the order of its keys, so the values come by column name
                // and not as selected. That is enough to compare two states.
                for (const QVariant &valor : fila)
                    valores << valor.toString();
                filas << valores.join(u'|');
            }
        return filas.join(u'\n');
    }
    // Rescaled(2) gives both sides of a comparison the same number of decimals, however the
    // balance was stored.
    QString Saldos()
    {
        QStringList filas;
        for (const QVariantMap &fila : bd::Filas(QStringLiteral("SELECT CodigoCuenta, SaldoD13, SaldoH13 FROM SALDO "
                                                                "ORDER BY CodigoCuenta")))
            filas << fila.value(QStringLiteral("CodigoCuenta")).toString() + u'|' +
                         ImporteDe(fila.value(QStringLiteral("SaldoD13"))).Rescaled(2).ToString() + u'|' +
                         ImporteDe(fila.value(QStringLiteral("SaldoH13"))).Rescaled(2).ToString();
        return filas.join(u'\n');
    }
    QString info, error;
};

TEST_F(DocumentosDUA, CadaDocumentoConSuApunteYSuFactura)
{
    contabilidad->ConvertirDocumentosDUA(info, error);
    EXPECT_EQ(error, QString());
    EXPECT_EQ(info, QStringLiteral("Modificación del apunte 2024/1/3\r\nAlta de la factura recibida 2024/900000\r\n"
                                   "Alta del apunte 2024/1/5\r\nAlta de la factura recibida 2024/900001\r\n"
                                   "Alta del apunte 2024/1/6\r\nAlta de la factura recibida 2024/900002\r\n"));
    const QList<QVariantMap> lineas = bd::Filas(
        QStringLiteral("SELECT NumeroApunte, CodigoCuenta, ImporteDebe, NumeroDocumento, Descripcion FROM APUNTE "
                       "WHERE NumeroApunte IN (3, 5, 6) ORDER BY NumeroApunte"));
    ASSERT_EQ(lineas.size(), 3);
    const char *const esperadas[][3] = {
        {"10", "900000", "Fra.D-1"}, {"20", "900001", "Fra.D-2"}, {"30", "900002", "Fra.D-3"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lineas[i].value(QStringLiteral("CodigoCuenta")).toString(), u"47200001");
        EXPECT_EQ(ImporteDe(lineas[i].value(QStringLiteral("ImporteDebe"))),
                  Decimal::FromString(QString::fromLatin1(esperadas[i][0])));
        EXPECT_EQ(lineas[i].value(QStringLiteral("NumeroDocumento")).toString(), QLatin1String(esperadas[i][1]));
        EXPECT_EQ(lineas[i].value(QStringLiteral("Descripcion")).toString(), QLatin1String(esperadas[i][2]));
    }
    // The last field of a document chooses the column of its base: "Compra" goes to BaseCompras1
    // and "Inversion" to BaseInversiones1, with the other left at 0. The first number ties the
    // register row to its own VAT line.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT GROUP_CONCAT(NumeroApunte || ':' || NumeroFactura || ':' || "
                                            "BaseCompras1 || ':' || BaseInversiones1, ' ') FROM (SELECT * FROM "
                                            "RECIBIDA WHERE Origen = 'DUA' ORDER BY NumeroDocumento)"))
                  .toString(),
              u"3:D-1:47.62:0 5:D-2:95.24:0 6:D-3:0:142.86");
    // The list is emptied once converted, which leaves nothing for a later run to convert again.
    EXPECT_EQ(
        EscalarEmpresa(QStringLiteral("SELECT DatosAgenciaAduanas FROM RECIBIDA WHERE NumeroDocumento = 1")).toString(),
        QString());
    // The VAT account's balance is what its lines add up to, as a regeneration gives it.
    const QString saldos = Saldos();
    EXPECT_TRUE(saldos.contains(QStringLiteral("47200001|60.00|0.00"))) << saldos;
    ASSERT_TRUE(contabilidad->RegenerarSaldosCuentas(2024, QStringLiteral("Todo")));
    EXPECT_EQ(Saldos(), saldos);
    // Converted once: a second run finds nothing to do.
    contabilidad->ConvertirDocumentosDUA(info, error);
    // Both texts still held the first run's result, so being empty also shows that a call clears
    // them.
    EXPECT_EQ(info + error, QString());
}

TEST_F(DocumentosDUA, UnFalloDejaLaFacturaComoEstaba)
{
    const QString antes = Estado();
    Fallo("CREATE TRIGGER FalloDUA BEFORE INSERT ON APUNTE WHEN NEW.NumeroApunte = 6 BEGIN SELECT RAISE(ABORT, "
          "'disco lleno'); END");
    contabilidad->ConvertirDocumentosDUA(info, error);
    EXPECT_TRUE(error.contains(QStringLiteral("El apunte 2024/1/6 no ha sido grabado"))) << error;
    // The notes of the work undone are dropped too, so the caller is not told of rows that do not
    // exist.
    EXPECT_EQ(info, QString());
    EXPECT_EQ(Estado(), antes);
    EXPECT_TRUE(mensajes.Textos().join(u'\n').contains(QStringLiteral("disco lleno")));
    Fallo("DROP TRIGGER FalloDUA");
    contabilidad->ConvertirDocumentosDUA(info, error);
    EXPECT_EQ(error, QString());
    // Once the cause is gone the same invoice converts in full, with three rows and no remains of
    // the failed run.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM RECIBIDA WHERE Origen = 'DUA'")).toInt(), 3);
}

TEST_F(DocumentosDUA, FacturasQueNoSeConvierten)
{
    struct Caso
    {
        const char *Cambio, *Error, *Deshacer;
    };
    // Three reasons to refuse: invoice bases that do not fit the customs data, no line with the
    // VAT purchase concept, and an amount that cannot be read. The third undo deletes the invoice,
    // so that case has to stay last.
    const Caso casos[] = {
        {"UPDATE RECIBIDA SET BaseImponible1 = 10, BaseImponible3 = 5",
         "El documento 2024/1 tiene datos de documentos DUA incoherentes con los importes de IVA\r\n",
         "UPDATE RECIBIDA SET BaseImponible1 = 0, BaseImponible3 = 0"},
        {"UPDATE CONCEPTO SET Funcion = 'Otra' WHERE Codigo = 5",
         "El documento 2024/1 no tiene un apunte correctamente formado para los datos de documentos DUA\r\n",
         "UPDATE CONCEPTO SET Funcion = 'IVA Compras 1' WHERE Codigo = 5"},
        {"UPDATE RECIBIDA SET NumeroDocumento = 2, DatosAgenciaAduanas = 'D-1|01/03/2024|diez|21|10|R1|Compra'",
         "El documento 2024/2 tiene un documento DUA con una fecha o un importe que no se puede leer: "
         "D-1|01/03/2024|diez|21|10|R1|Compra\r\n",
         "DELETE FROM RECIBIDA"},
    };
    for (const Caso &c : casos) {
        Empresa(QString::fromLatin1(c.Cambio));
        // Taken after the change of the case, so the comparison below sees what the conversion
        // does and not the change itself.
        const QString cambiado = Estado();
        contabilidad->ConvertirDocumentosDUA(info, error);
        EXPECT_EQ(error, QString::fromLatin1(c.Error)) << c.Cambio;
        EXPECT_EQ(info, QString()) << c.Cambio;
        EXPECT_EQ(Estado(), cambiado) << c.Cambio;
        // Puts the data back so that the next case fails for its own reason.
        Empresa(QString::fromLatin1(c.Deshacer));
    }
}

TEST_F(DocumentosDUA, LasFacturasAnterioresAlCierreNoSeTocan)
{
    // The closing entry of 31 March is later than the invoice's entry of 10 March.
    Empresa(QStringLiteral("INSERT INTO ASIENTO (Ejercicio, Numero, Fecha, NumeroDiario, Tipo) VALUES (2024, 2, "
                           "'2024-03-31 00:00:00.000', 0, 'Cierre')"));
    const QString antes = Estado();
    contabilidad->ConvertirDocumentosDUA(info, error);
    // An invoice before the closing is passed over silently: it is neither converted nor reported
    // as an error.
    EXPECT_EQ(info + error, QString());
    EXPECT_EQ(Estado(), antes);
}

} // namespace
