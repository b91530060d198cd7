// Delivery notes from periodic receipts, without a window: which customers
// and receipts are billed, the header and lines written with their stock
// movements, a taken number offered the next one or the customer skipped,
// refused movements named, and a failed line undoing that customer's note.
#include "VentasFixture.h"

#include <support/ImprimirQString.h>

#include <sales/RecibosAlbaran.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Bills periodic receipts for a small company built afresh for each test, and judges the result by
// the note numbers and incidents returned and by the rows left in ALBARAN, LALBARAN and MOVIMTO.
// SetUp leaves a ready request in generacion, which the tests pass on as it stands. Failures are
// provoked with triggers planted in the database. A test that bills more than once empties the
// three tables in between, so that numbering begins again at 1.
class RecibosAlbaranTest : public VentasFixture
{
protected:
    void SetUp() override
    {
        Preparar({QStringLiteral("CLIENTE"), QStringLiteral("RECIBO"), QStringLiteral("ALBARAN"),
                  QStringLiteral("LALBARAN"), QStringLiteral("AGRPCION")},
                 QStringLiteral("NO"));
        Empresa("INSERT INTO MONEDA (Codigo, Descripcion, Cambio, Decimales) VALUES (1, 'EUR', 1, 2)");
        // The series carries payment form 4 and the customers form 2, so the note header shows
        // which of them is used.
        Empresa("INSERT INTO SERIE (Codigo, FormaPago, ModalidadIVA) VALUES (1, 4, 'Normal')");
        // Customer 3 is of another grouping; customer 4 has only a quarterly receipt.
        Empresa("INSERT INTO CLIENTE (Codigo, Nombre, CodigoMoneda, CodigoFPago, CodigoAgrupacion, TextoAviso) VALUES "
                "(1, 'Uno', 1, 2, 'A', ''), (2, 'Dos', 1, 2, 'A', ''), (3, 'Tres', 1, 2, 'B', ''), (4, 'Cuatro', 1, "
                "2, 'A', '')");
        // Customer 1 has an article sold, a text without article and a negative quantity in one
        // note. Its fourth receipt is annual and must stay out.
        Empresa("INSERT INTO RECIBO (CodigoCliente, Linea, CodigoArticulo, Descripcion, Cantidad, Precio, Importe, "
                "Periodicidad) VALUES (1, 1, 'A-001', 'Cuota', 1, 30, 30, 'Mensual'), (1, 2, '', 'Mantenimiento', 1, "
                "10, 10, 'Mensual'), (1, 3, 'A-001', 'Devolución', -2, 5, -10, 'Mensual'), (1, 4, 'A-001', 'Anual', "
                "1, 100, 100, 'Anual'), (2, 1, 'A-001', 'Cuota', 3, 20, 60, 'Mensual'), (3, 1, 'A-001', 'Cuota', 1, "
                "1, 1, 'Mensual'), (4, 1, 'A-001', 'Cuota', 1, 1, 1, 'Trimestral')");
        generacion.Fecha = QDate(2025, 4, 1);
        generacion.Serie = 1;
        generacion.Agrupacion = QStringLiteral("A");
        generacion.Periodicidades = {QStringLiteral("Mensual")};
    }

    TGeneracionRecibos generacion;
};

TEST_F(RecibosAlbaranTest, OnlyCheckedPeriodicitiesAreBilled)
{
    // Quincenal is offered although only Mensual is checked, while Anual and an empty periodicity
    // are not.
    const struct
    {
        const char *periodicidad;
        bool ofrecido;
    } casos[] = {{"Mensual", true}, {"Anual", false}, {"Quincenal", true}, {"", false}};
    for (const auto &c : casos)
        EXPECT_EQ(ReciboOfrecido(QString::fromUtf8(c.periodicidad), {QStringLiteral("Mensual")}), c.ofrecido)
            << c.periodicidad;
}

TEST_F(RecibosAlbaranTest, EachCustomerOfTheGroupingGetsANoteOfItsReceipts)
{
    const TResultadoRecibos r = GenerarAlbaranesRecibos(generacion);
    EXPECT_EQ(r.Albaranes, (QList<int>{1, 2}));
    EXPECT_TRUE(r.Incidencias.isEmpty()) << r.Incidencias.join(u'|').toStdString();
    // The form of payment is the series' 4, and the date is the one in the request.
    EXPECT_EQ(Tabla("SELECT NumeroAlbaran, CodigoCliente, date(Fecha), CodigoFPago, Nombre FROM ALBARAN ORDER BY 1"),
              (QStringList{QStringLiteral("1|1|2025-04-01|4|Uno"), QStringLiteral("2|2|2025-04-01|4|Dos")}));
    // A text line moves nothing; a negative quantity comes back in ("EDV").
    EXPECT_EQ(Tabla("SELECT L.NumeroAlbaran, L.Linea, L.Descripcion, L.Cantidad, L.Importe, M.TipoMovimiento, "
                    "M.Cantidad, M.NumeroDocumento FROM LALBARAN L LEFT JOIN MOVIMTO M ON M.Numero = "
                    "L.NumeroMovimiento ORDER BY 1, 2"),
              (QStringList{QStringLiteral("1|1|Cuota|1|30|SV|1|1"), QStringLiteral("1|2|Mantenimiento|1|10||0|0"),
                           QStringLiteral("1|3|Devolución|-2|-10|EDV|2|1"), QStringLiteral("2|1|Cuota|3|60|SV|3|2")}));
}

TEST_F(RecibosAlbaranTest, ATakenNumberIsOfferedTheNextOneOrTheCustomerSkipped)
{
    // Another workstation takes note 1 as customer 1's is written.
    EjecutarEnArchivo(
        "CREATE TRIGGER Ocupado BEFORE INSERT ON ALBARAN WHEN NEW.NumeroAlbaran = 1 AND NEW.CodigoCliente = 1 "
        "BEGIN INSERT INTO ALBARAN (NumeroAlbaran, CodigoCliente) VALUES (1, 99); END");
    // The answer is queued beforehand because the question comes up in the middle of the
    // generation.
    mensajes.Respuestas = {QStringLiteral("SI")};
    TResultadoRecibos r = GenerarAlbaranesRecibos(generacion);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")),
              QStringList{QStringLiteral("¡El albarán 1 ya existe!. ¿Desea que se reasigne uno nuevo?")});
    // Customer 1 moves from 1 to 2, so customer 2 gets 3.
    EXPECT_EQ(r.Albaranes, (QList<int>{2, 3}));

    // The trigger stays in place, so with the tables empty customer 1 runs into number 1 again.
    Empresa("DELETE FROM LALBARAN");
    Empresa("DELETE FROM ALBARAN");
    Empresa("DELETE FROM MOVIMTO");
    mensajes.Respuestas = {QStringLiteral("NO")};
    r = GenerarAlbaranesRecibos(generacion);
    // With customer 1 skipped, number 1 goes to customer 2, whom the trigger does not touch.
    EXPECT_EQ(r.Albaranes, QList<int>{1});
    EXPECT_EQ(Tabla("SELECT DISTINCT CodigoCliente FROM LALBARAN"), QStringList{QStringLiteral("2")});
}

TEST_F(RecibosAlbaranTest, AFailedLineOrARefusedMovementUndoesThatCustomersNoteAndIsTold)
{
    const struct
    {
        const char *trigger;
        QString otroCliente, incidencia;
    } casos[] = {
        {"CREATE TRIGGER Fallo BEFORE INSERT ON LALBARAN WHEN NEW.Linea = 2 AND NEW.CodigoCliente = 1 BEGIN SELECT "
         "RAISE(ABORT, 'disco lleno'); END",
         QStringLiteral("2"), QStringLiteral("Cliente 1: ¡ La transacción no ha sido completada ! Motivo: ")},
        {"CREATE TRIGGER Fallo BEFORE INSERT ON MOVIMTO WHEN NEW.CodigoCuenta = 2 BEGIN SELECT RAISE(ABORT, "
         "'bloqueado'); END",
         QStringLiteral("1"),
         QStringLiteral("Cliente 2: ¡ La transacción no ha sido completada ! Motivo: Recibo 1 (A-001): ¡ Movimiento "
                        "no registrado !")},
    };
    for (const auto &c : casos) {
        EjecutarEnArchivo(c.trigger);
        const TResultadoRecibos r = GenerarAlbaranesRecibos(generacion);
        // Both cases end with the single note 1: either customer 1 keeps it, or undoing customer
        // 1's note leaves the number for customer 2.
        EXPECT_EQ(r.Albaranes, QList<int>{1});
        EXPECT_EQ(Tabla("SELECT DISTINCT A.CodigoCliente FROM ALBARAN A JOIN LALBARAN L ON L.NumeroAlbaran = "
                        "A.NumeroAlbaran JOIN MOVIMTO M ON M.NumeroDocumento = A.NumeroAlbaran"),
                  QStringList{c.otroCliente});
        // Counted without the join, so that a header left behind without lines would show.
        EXPECT_EQ(Tabla("SELECT COUNT(*) FROM ALBARAN"), QStringList{QStringLiteral("1")});
        // Fatal, because the next check reads element 0.
        ASSERT_EQ(r.Incidencias.size(), 1);
        EXPECT_TRUE(r.Incidencias[0].startsWith(c.incidencia)) << r.Incidencias[0].toStdString();
        // The next case creates a trigger of the same name and expects numbering from 1.
        EjecutarEnArchivo("DROP TRIGGER Fallo");
        for (const char *tabla : {"LALBARAN", "ALBARAN", "MOVIMTO"})
            Empresa(QStringLiteral("DELETE FROM ") + QString::fromLatin1(tabla));
    }
}

} // namespace
