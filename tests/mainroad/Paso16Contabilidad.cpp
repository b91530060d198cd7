// Step 16, the accounting transfer: the accounting parameters (8 digits,
// the year starting in January, receipts posted automatically on journal 2
// from 500000), the chart with its groups, the receipts and sales masks and
// customer 1's account, set by statement. Receipt 1 of step 14 posts its
// entry 500001 (the receipts mask's purchases account, as A-001 has none of
// its own, debit 250.00, its suppliers account credit 250.00); invoice 1 of
// step 7 is posted as a posting program does it, on entry 2 after entry 1
// is reserved for the year's opening, with its register row of issued
// invoices number 1. Every account and group holds its balance, and
// regenerating the year's balances changes none. Then the document services
// read those rows: the invoice's due dates as its payment method computes
// them are its receivables, the year's VAT summaries of purchases and sales
// hold the receipt's and the invoice's amounts, and the invoice's customer
// line is reconciled only once its receivable is collected.
#include "CaminoPrincipal.h"

#include <accounting/MDContabilidad.h>
#include <genew/core/AperturaTablas.h>
#include <genew/core/Transacciones.h>
#include <genew/db/QVNTable.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <purchasing/EfectosEntrada.h>

using namespace qvn;
using namespace qvn::test;

PASO_CAMINO(16, Contabilidad)
{
    const QDate hoy = Clock::Today();
    const int ejercicio = hoy.year();
    const QString saldos = QStringLiteral("SELECT CodigoCuenta, printf('%.2f|%.2f', SaldoD13, SaldoH13) FROM SALDO "
                                          "WHERE Ejercicio = ") +
                           QString::number(ejercicio) + QStringLiteral(" ORDER BY CodigoCuenta COLLATE BINARY");
    ASSERT_NE(MDContabilidad, nullptr);

    TCamino::Sql(QStringLiteral("DELETE FROM PARACONT"));
    TCamino::Sql(QStringLiteral("INSERT INTO PARACONT (IdRegistro, DigitosCuentas, MesInicioEjercicio, "
                                "NumeroDiarioGeneral, NumeroMascaraVentas, NumeroMascaraRecepciones, "
                                "ContabilAutoRecepciones, NumeroDiarioRecepciones, ContadorRecepciones) VALUES (1, 8, "
                                "1, 1, 1, 2, 'SI', 2, 500000)"));
    TCamino::Sql(QStringLiteral("INSERT INTO CONCEPTO (Codigo, Descripcion, Funcion) VALUES (1, 'Clientes', "
                                "'Clientes Varios'), (2, 'Ventas', 'Ventas'), (3, 'IVA repercutido', 'IVA Ventas 1'), "
                                "(4, 'Proveedores', 'Proveedores Varios'), (5, 'Compras', 'Compras'), (6, "
                                "'Diferencias', 'Diferencias Cambio')"));
    TCamino::Sql(QStringLiteral("INSERT INTO MASCARA (NumeroMascara, Descripcion) VALUES (1, 'Ventas'), (2, "
                                "'Recepciones')"));
    TCamino::Sql(QStringLiteral("INSERT INTO LMASCARA (NumeroMascara, Linea, CodigoConcepto, CodigoCuenta) VALUES (1, "
                                "1, 1, '43000000'), (1, 2, 2, '70000000'), (1, 3, 3, '47700000'), (2, 1, 4, "
                                "'40000000'), (2, 2, 5, '60000000'), (2, 3, 6, '66800000')"));
    for (const char *cuenta :
         {"4", "40", "400", "40000000", "43", "430", "43000000", "43000001", "47", "477", "47700000",
          "6", "60", "600", "60000000", "66", "668", "66800000", "7",        "70", "700", "70000000"})
        TCamino::Sql(QStringLiteral("INSERT INTO CUENTA (Codigo, Titulo) VALUES ('%1', 'Cuenta %1')")
                         .arg(QString::fromLatin1(cuenta)));
    TCamino::Sql(QStringLiteral("UPDATE CLIENTE SET CuentaContable = '43000001' WHERE Codigo = 1"));

    // The receipt posts as its form posts it on saving.
    EXPECT_TRUE(efectos_entrada::EnUnidad([] { return efectos_entrada::ActualizarAsiento(1); }));
    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT NumeroAsiento FROM ENTRADA WHERE NumeroRegistro = 1")),
              QStringList{QStringLiteral("500001")});
    EXPECT_EQ(
        Camino.Filas(QStringLiteral("SELECT NumeroAsiento, CodigoCuenta, printf('%.2f|%.2f', ImporteDebe, "
                                    "ImporteHaber) FROM APUNTE WHERE NumeroAsiento = 500001 ORDER BY "
                                    "NumeroApunte")),
        (QStringList{QStringLiteral("500001|40000000|0.00|250.00"), QStringLiteral("500001|60000000|250.00|0.00")}));
    EXPECT_TRUE(MDContabilidad->CuadreAsientoOK(ejercicio, 500001));
    EXPECT_EQ(Camino.Mensajes(), QStringList());

    // Invoice 1 posted on the next ordinary entry, its register row numbered by accounting.
    {
        TTransaccion transaccion;
        const int asiento = MDContabilidad->SiguienteAsientoDisponible(ejercicio);
        ASSERT_EQ(asiento, 2);
        ASSERT_EQ(MDContabilidad->AgregarAsiento(ejercicio, asiento, hoy, 1, QStringLiteral("Normal")), 2);
        const auto apunte = [&](const char *Cuenta, int Concepto, const char *Debe, const char *Haber) {
            EXPECT_NE(MDContabilidad->AgregarApunte(ejercicio, asiento, 0, hoy, 1, QStringLiteral("Normal"),
                                                    QString::fromLatin1(Cuenta), Concepto, QStringLiteral("N/Fra: 1"),
                                                    QStringLiteral("1"), {},
                                                    Decimal::FromString(QString::fromLatin1(Debe)),
                                                    Decimal::FromString(QString::fromLatin1(Haber)), {}, {}, Decimal()),
                      0);
        };
        apunte("43000001", 1, "108.90", "0");
        apunte("70000000", 2, "0", "90.00");
        apunte("47700000", 3, "0", "18.90");
        EXPECT_TRUE(MDContabilidad->CuadreAsientoOK(ejercicio, asiento));
        const int documento = MDContabilidad->SiguienteDocumentoVentas(ejercicio, 1, {});
        EXPECT_EQ(documento, 1);
        TCamino::Sql(QStringLiteral("INSERT INTO EMITIDA (Ejercicio, NumeroDocumento, Fecha, FechaOperacion, "
                                    "CodigoCuenta, NumeroAsiento, NumeroApunte, Origen, BaseImponible1, "
                                    "PorcentajeIVA1, ImporteIVA1) VALUES (%1, %2, '%3', '%3', '43000001', 2, 1, "
                                    "'Nacional', 90, 21, 18.90)")
                         .arg(ejercicio)
                         .arg(documento)
                         .arg(hoy.toString(Qt::ISODate)));
        ASSERT_TRUE(transaccion.Finalizar());
    }
    EXPECT_EQ(Camino.Mensajes(),
              QStringList{QStringLiteral("I: Se reserva el asiento número 1 para la apertura del ejercicio ") +
                          QString::number(ejercicio)});
    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT NumeroDocumento, NumeroAsiento FROM EMITIDA")),
              QStringList{QStringLiteral("1|2")});
    EXPECT_EQ(MDContabilidad->CalculaTotalFacturaEmitida(QString::number(ejercicio), QStringLiteral("1"))
                  .Rescaled(2)
                  .ToString(),
              "108.90");
    EXPECT_EQ(MDContabilidad->CalculaTotalFacturaRecibida(QString::number(ejercicio), QStringLiteral("1"))
                  .Rescaled(2)
                  .ToString(),
              "302.50");

    const QStringList esperados{QStringLiteral("4|108.90|268.90"),      QStringLiteral("40|0.00|250.00"),
                                QStringLiteral("400|0.00|250.00"),      QStringLiteral("40000000|0.00|250.00"),
                                QStringLiteral("43|108.90|0.00"),       QStringLiteral("430|108.90|0.00"),
                                QStringLiteral("43000001|108.90|0.00"), QStringLiteral("47|0.00|18.90"),
                                QStringLiteral("477|0.00|18.90"),       QStringLiteral("47700000|0.00|18.90"),
                                QStringLiteral("6|250.00|0.00"),        QStringLiteral("60|250.00|0.00"),
                                QStringLiteral("600|250.00|0.00"),      QStringLiteral("60000000|250.00|0.00"),
                                QStringLiteral("7|0.00|90.00"),         QStringLiteral("70|0.00|90.00"),
                                QStringLiteral("700|0.00|90.00"),       QStringLiteral("70000000|0.00|90.00")};
    EXPECT_EQ(Camino.Filas(saldos), esperados);
    ASSERT_TRUE(MDContabilidad->RegenerarSaldosCuentas(ejercicio, QStringLiteral("Todo")));
    EXPECT_EQ(Camino.Filas(saldos), esperados);
    EXPECT_EQ(Camino.Mensajes(), QStringList());

    // The invoice's due dates (customer 1's payment method) are its receivables.
    const QStringList vencimientos = MDContabilidad
                                         ->CalcularVencimientos(QStringLiteral("Cliente"), QStringLiteral("1"), hoy,
                                                                Decimal::FromString(u"108.90"), 1, 0)
                                         .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_FALSE(vencimientos.isEmpty());
    EXPECT_EQ(vencimientos.first().section(u';', 1), u"1");
    QStringList efectos;
    for (const QString &linea : vencimientos.mid(1))
        efectos << QDate::fromString(linea.section(u';', 0, 0), QStringLiteral("dd/MM/yyyy")).toString(Qt::ISODate) +
                       u'|' +
                       Decimal::FromString(linea.section(u';', 1, 1).replace(u',', u'.')).Rescaled(2).ToString() +
                       u'|' + linea.section(u';', 2);
    const QStringList cobros = Camino.Filas(QStringLiteral(
        "SELECT date(FechaVencimiento), printf('%.2f', Importe), Situacion FROM COBRO WHERE NumeroEfecto = 1 "
        "ORDER BY NumeroOrden"));
    EXPECT_EQ(efectos, cobros);

    // The year's VAT summaries, into a temporary table keyed as the tax listings key it.
    TComponent dueno;
    auto *temporal = new TQVNTable(&dueno);
    temporal->SetDatabaseName(QStringLiteral("QVNPDX"));
    temporal->SetTableName(QStringLiteral("TMPRESUMENIVA"));
    ASSERT_TRUE(CreacionTablaOK(
        *temporal,
        QStringList{QStringLiteral("Tabla Temporal"), QStringLiteral("/C/1/Regimen/ftString/20/"),
                    QStringLiteral("/C/2/Origen/ftString/60/"), QStringLiteral("/C/3/PorcentajeIVA/ftFloat/0/"),
                    QStringLiteral("/C/4/PorcentajeRgo/ftFloat/0/"), QStringLiteral("/C/5/BaseImponible/ftFloat/0/"),
                    QStringLiteral("/C/6/ImporteIVA/ftFloat/0/"), QStringLiteral("/C/7/ImporteRgo/ftFloat/0/"),
                    QStringLiteral("/C/8/Cuota/ftFloat/0/"), QStringLiteral("/C/9/NoDeducible/ftFloat/0/"),
                    QStringLiteral("/I/1/<Primary>/Regimen;Origen;PorcentajeIVA;PorcentajeRgo")}
            .join(QStringLiteral("\r\n")),
        QStringLiteral("ADMIN")));
    temporal->Open();
    const auto resumen = [&] {
        QStringList filas;
        for (temporal->First(); !temporal->Eof(); temporal->Next()) {
            QStringList valores{temporal->FieldByName(QStringLiteral("Origen"))->AsString()};
            for (const char *campo : {"PorcentajeIVA", "PorcentajeRgo", "BaseImponible", "ImporteIVA", "Cuota"})
                valores << temporal->FieldByName(QLatin1String(campo))->AsCurrency().Rescaled(2).ToString();
            filas << valores.join(u'|');
        }
        return filas;
    };
    TSeleccionResumenIVA seleccion;
    seleccion.ElEjercicio = ejercicio;
    seleccion.DesdeFechaContable = seleccion.DesdeFechaDocumento = QDate(ejercicio, 1, 1);
    seleccion.HastaFechaContable = seleccion.HastaFechaDocumento = QDate(ejercicio, 12, 31);
    // Every invoice of the year: the purchase invoice itself is not posted yet, only its receipt.
    seleccion.ListarDocumentosNacionales = seleccion.ListarContabilizadas = seleccion.ListarSinContabilizar =
        seleccion.ListarCompras = true;
    MDContabilidad->CalculaResumenIVACompras(*temporal, seleccion);
    EXPECT_EQ(resumen(), QStringList{QStringLiteral("Nacional - Compras|21.00|0.00|250.00|52.50|52.50")});
    MDContabilidad->CalculaResumenIVAVentas(*temporal, seleccion);
    EXPECT_EQ(resumen(), QStringList{QStringLiteral("Nacional|21.00|0.00|90.00|18.90|18.90")});

    // The customer line stays open while its receivable is to be remitted, and is reconciled once collected.
    EXPECT_EQ(Camino.Filas(QStringLiteral("SELECT Situacion FROM COBRO WHERE NumeroEfecto = 1")),
              QStringList{QStringLiteral("Remesable")});
    EXPECT_FALSE(MDContabilidad->EsApunteConciliadoPorDocumento(ejercicio, 2, 1));
    TCamino::Sql(QStringLiteral("UPDATE COBRO SET Situacion = 'Fuera Riesgo' WHERE NumeroEfecto = 1"));
    EXPECT_TRUE(MDContabilidad->EsApunteConciliadoPorDocumento(ejercicio, 2, 1));
    TCamino::Sql(QStringLiteral("UPDATE COBRO SET Situacion = 'Remesable' WHERE NumeroEfecto = 1"));
    EXPECT_EQ(Camino.Mensajes(), QStringList());
}
