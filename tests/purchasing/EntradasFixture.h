// A purchasing company that receives goods: the receipt tables, the stock
// ledger with article A-001 and B-002, an order of supplier 1, the accounting
// module with a receipts mask, and readers of what a receipt left behind.
#pragma once

#include "ComprasFixture.h"

#include <support/ImportePrueba.h>
#include <support/datos/SentenciaArchivo.h>

#include <accounting/MDContabilidad.h>
#include <genew/core/SentenciasBD.h>
#include <genew/core/Transacciones.h>
#include <platform/os/Clock.h>
#include <platform/sql/SqlEngine.h>
#include <purchasing/EfectosEntrada.h>

namespace qvn::test {

// Builds a company database in which tests can record goods receipts and then inspect what
// happened. SetUp adds tables and seed rows to the base company and then creates the accounting
// module; when SegundoPuesto::EnSegundoPuesto() answers true it stops after the table check, so
// contabilidad stays null. A test writes a header with Entrada and its lines with LineaEntrada,
// runs the action it is about, and reads the outcome through Filas, Estado or
// MovimientosCoherentes. ContabilizarRecepciones belongs before that action, because it replaces
// the accounting module.
class EntradasFixture : public ComprasFixture
{
protected:
    void SetUp() override
    {
        ComprasFixture::SetUp();
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("ENTRADA"), QStringLiteral("LENTRADA"), QStringLiteral("PARAALMA"),
                                      QStringLiteral("MOVIMTO"), QStringLiteral("PARACONT"), QStringLiteral("CUENTA"),
                                      QStringLiteral("SALDO"), QStringLiteral("ASIENTO"), QStringLiteral("APUNTE"),
                                      QStringLiteral("CONCEPTO"), QStringLiteral("LMASCARA")}));
        if (SegundoPuesto::EnSegundoPuesto())
            return;
        Empresa("INSERT INTO PARAALMA (IdRegistro, ControlAlmacenes, ControlVersion, ControlNumeroLote, "
                "ControlUbicaciones, MontajeAutomatico) VALUES (1, 'NO', 'NO', 'NO', 'NO', 'NO')");
        // A-001 and C-003 share purchase account 60000001 while B-002 has 60000002, so one receipt
        // can exercise both a shared account and a separate one.
        Empresa("INSERT INTO ARTICULO (Codigo, Descripcion, CuentaCompras) VALUES ('A-001', 'Uno', '60000001'), "
                "('B-002', 'Dos', '60000002'), ('C-003', 'Tres', '60000001')");
        // NumeroMascaraRecepciones is 7 and has to match the NumeroMascara of the LMASCARA rows
        // below. Automatic posting starts as 'NO'.
        Empresa("INSERT INTO PARACONT (IdRegistro, DigitosCuentas, MesInicioEjercicio, ContabilAutoRecepciones, "
                "NumeroMascaraRecepciones, NumeroDiarioRecepciones, NumeroDiarioGeneral) VALUES (1, 8, 1, 'NO', 7, 0, "
                "1)");
        Empresa("INSERT INTO CONCEPTO (Codigo, Descripcion, Funcion) VALUES (1, 'Prov', 'Proveedores Varios'), "
                "(2, 'Compras', 'Compras'), (3, 'Dif', 'Diferencias Cambio')");
        // Each mask line pairs a CONCEPTO code inserted above with an account. 60000000 differs
        // from the articles' own accounts, so an entry reveals which of the two sources supplied
        // its account.
        Empresa("INSERT INTO LMASCARA (NumeroMascara, Linea, CodigoConcepto, CodigoCuenta) VALUES (7, 1, 1, "
                "'40000001'), (7, 2, 2, '60000000'), (7, 3, 3, '66800000')");
        // These are the mask's accounts plus the articles' purchase accounts; an account added in
        // either place needs adding here too, or it has no CUENTA row.
        for (const char *cuenta : {"40000001", "60000000", "60000001", "60000002", "66800000"})
            Empresa("INSERT INTO CUENTA (Codigo, Titulo) VALUES (?, ?)",
                    {QString::fromLatin1(cuenta), QString::fromLatin1(cuenta)});
        // almacen exists before the PARAALMA row is inserted, so its Parametros table is refreshed
        // to pick that row up.
        TModuloDatos::RefrescarTabla(almacen->Parametros);
        contabilidad = std::make_unique<TMDContabilidad>();
    }
    void TearDown() override
    {
        // Left to the destructor, the module would outlive TearDown and be released after the base
        // had been torn down. On a null pointer reset() does nothing, which covers a SetUp that
        // ended early.
        contabilidad.reset();
        // SetUp does not touch the clock; this undoes a time set by a test, so that it cannot
        // carry over to the next one.
        Clock::Reset();
        ComprasFixture::TearDown();
    }

    void ContabilizarRecepciones()
    {
        // The setting is stored first, so the replacement module is constructed with 'SI' already
        // in PARACONT. Pointers taken from the old contabilidad dangle afterwards.
        Empresa("UPDATE PARACONT SET ContabilAutoRecepciones = 'SI'");
        contabilidad = std::make_unique<TMDContabilidad>();
    }
    // A receipt of supplier 1 on 10/03/2026 at 9:30.
    void Entrada(int Numero, const char *Cambio = "1")
    {
        // Day and time are held apart: Fecha has a midnight time, and Hora puts 09:30 on
        // 1899-12-30, the zero day of Delphi-style dates. Cambio is bound as text, so no
        // conversion to double happens here.
        Empresa("INSERT INTO ENTRADA (NumeroRegistro, Fecha, Hora, CodigoProveedor, CodigoMoneda, Cambio, "
                "NumeroAlbaran, NumeroAsiento) VALUES (?, '2026-03-10 00:00:00.000', '1899-12-30 09:30:00.000', 1, 1, "
                "?, 'AL-7', 0)",
                {Numero, QString::fromLatin1(Cambio)});
    }
    // A line written as the form writes it, before its effects.
    void LineaEntrada(int Numero, int Linea, const QString &Articulo, const char *Cantidad, const char *Precio,
                      const char *Importe, const QString &Extra = {})
    {
        // Nothing is calculated here: the caller gives an Importe that agrees with quantity and
        // price, such as 4, 2.5 and 10. NumeroMovimiento starts at 0; MovimientosCoherentes later
        // joins on it.
        Empresa(
            "INSERT INTO LENTRADA (NumeroRegistro, Linea, CodigoArticulo, Cantidad, Precio, Importe, "
            "PorcentajeIVA, Dto1, Dto2, Dto3, NumeroMovimiento, CodigoProveedor) VALUES (?, ?, ?, ?, ?, ?, 21, 0, 0, "
            "0, 0, 1)",
            {Numero, Linea, Articulo, QString::fromLatin1(Cantidad), QString::fromLatin1(Precio),
             QString::fromLatin1(Importe)});
        // Extra is pasted in as a SET list, so text values need their own quotes: "Dto1 = 10"
        // gives "UPDATE LENTRADA SET Dto1 = 10 WHERE ...". A "?" inside it would shift the two
        // bound keys.
        if (!Extra.isEmpty())
            Empresa(QStringLiteral("UPDATE LENTRADA SET ") + Extra +
                        QStringLiteral(" WHERE NumeroRegistro = ? AND Linea = ?"),
                    {Numero, Linea});
    }
    // Each row's columns in order, "|" between them (numbers normalised).
    QStringList Filas(const QString &Sentencia)
    {
        QStringList filas;
        bd::Recorrer(Sentencia, {}, [&filas](const sql::Statement &Fila) {
            QStringList valores;
            for (int i = 0; i < Fila.ColumnCount(); ++i) {
                const QVariant v = Fila.Value(i);
                const auto numero = Decimal::FromVariant(v);
                // Numbers lose their stored scale, so 2.50 and 2.5 compare equal. Text is excluded
                // by its type, so a code made of digits keeps its leading zeros.
                valores << (v.typeId() != QMetaType::QString && numero ? numero->Normalized().ToString()
                                                                       : v.toString());
            }
            filas << valores.join(u'|');
        });
        return filas;
    }
    // Everything a failed action must leave as it was.
    QStringList Estado()
    {
        // Take one snapshot before the action and one after, and compare them. The leading letter
        // tells which table a row came from, and the ORDER BY clauses keep the lists comparable.
        // Columns that are not selected here do not take part.
        return Filas(QStringLiteral("SELECT 'E', NumeroRegistro, Fecha, CodigoProveedor, Cambio, NumeroAsiento FROM "
                                    "ENTRADA ORDER BY NumeroRegistro")) +
               Filas(
                   QStringLiteral("SELECT 'L', NumeroRegistro, Linea, CodigoArticulo, Cantidad, NumeroMovimiento FROM "
                                  "LENTRADA ORDER BY NumeroRegistro, Linea")) +
               Filas(QStringLiteral("SELECT 'M', Numero, CodigoArticulo, Cantidad, Precio, StockArticulo FROM MOVIMTO "
                                    "ORDER BY Numero")) +
               Filas(QStringLiteral("SELECT 'P', NumeroPedido, Linea, Estado FROM LPEDIDOC ORDER BY NumeroPedido, "
                                    "Linea")) +
               Filas(QStringLiteral("SELECT 'C', NumeroPedido, Estado FROM PEDIDOC ORDER BY NumeroPedido"));
    }
    // Every typed line's movement exists with the line's quantity, the header's date and the line's number.
    void MovimientosCoherentes()
    {
        // The query selects offenders, so an empty list is success. Lines from 9000 up and
        // articles containing ":" are left out. The LEFT JOIN keeps a line without a movement, ABS
        // lets a line of -3 match a movement of 3, and date() ignores the time of day.
        EXPECT_EQ(Filas(QStringLiteral(
                      "SELECT L.NumeroRegistro, L.Linea FROM LENTRADA L JOIN ENTRADA E ON E.NumeroRegistro = "
                      "L.NumeroRegistro LEFT JOIN MOVIMTO M ON M.Numero = L.NumeroMovimiento WHERE L.Linea < 9000 "
                      "AND L.CodigoArticulo NOT LIKE '%:%' AND (M.Numero IS NULL OR M.Cantidad <> ABS(L.Cantidad) OR "
                      "date(M.Fecha) <> date(E.Fecha) OR M.NumeroDocumento <> L.NumeroRegistro OR M.LineaDocumento "
                      "<> L.Linea)")),
                  QStringList());
        // The opposite direction: a movement of type 'EC' or 'SDC' that no receipt line points to
        // is an orphan, for instance one left behind after its line was deleted.
        EXPECT_EQ(Filas(QStringLiteral("SELECT M.Numero FROM MOVIMTO M LEFT JOIN LENTRADA L ON L.NumeroMovimiento = "
                                       "M.Numero WHERE M.TipoMovimiento IN ('EC', 'SDC') AND L.Linea IS NULL")),
                  QStringList());
    }
    std::unique_ptr<TMDContabilidad> contabilidad;
};

} // namespace qvn::test
