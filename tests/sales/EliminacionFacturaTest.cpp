// Deleting an invoice: the receipts that forbid it, and the clean-up before
// its row (receipts, Intrastat, notes released or deleted) that a failure
// leaves undone with the deletion's unit of work.
#include "VentasFixture.h"

#include <sales/EliminacionFactura.h>

#include <accounting/MDContabilidad.h>
#include <genew/core/Transacciones.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Deletes a prepared invoice's dependent rows and checks what is left of them. The set-up writes
// invoice 12, its single receipt and note 7 with two lines. One test only classifies receipts
// through a replaced accounting hook; the other two run the clean-up inside a TTransaccion they
// open themselves and compare Estado() before and after it is undone. The untouched state reads
// "1|2|2|1|2024/5", so a rollback that misses a table shows up in that text.
class EliminacionFactura : public VentasFixture
{
protected:
    void SetUp() override
    {
        Preparar({QStringLiteral("FACTURA"), QStringLiteral("ALBARAN"), QStringLiteral("LALBARAN"),
                  QStringLiteral("COBRO"), QStringLiteral("PAGO")},
                 QStringLiteral("NO"));
        // The hooks outlive a test, so both are kept here before a test replaces them, and
        // TearDown puts them back.
        intrastat = GanchosContabilidad().EliminarPartidasIntrastat;
        agrupacion = GanchosContabilidad().EsEfectoAgrupacion;
        Empresa("INSERT INTO FACTURA (NumeroFactura, Fecha, CodigoCliente, TotalFactura) VALUES (12, '2024-03-20', 1, "
                "108.9)");
        // The rectified invoice is filled in so that its clearing can be seen in the last part of
        // Estado().
        Empresa("INSERT INTO ALBARAN (NumeroAlbaran, Fecha, CodigoCliente, NumeroFacturaRectificada) VALUES (7, "
                "'2024-03-15', 1, '2024/5')");
        // Both lines carry 12 as definitive and as provisional number, so a case shows which of
        // the two columns was released and which was left alone.
        Empresa("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, NumeroFactura, NumeroFacturaProvisional) "
                "VALUES (7, 1, 'A-001', 12, 12), (7, 2, 'A-001', 12, 12)");
        Empresa("INSERT INTO COBRO (Ejercicio, NumeroEfecto, NumeroOrden, Importe, Situacion) VALUES (2024, 12, 1, "
                "108.9, 'Remesable')");
    }
    void TearDown() override
    {
        GanchosContabilidad().EliminarPartidasIntrastat = intrastat;
        GanchosContabilidad().EsEfectoAgrupacion = agrupacion;
        VentasFixture::TearDown();
    }
    // What the clean-up touches: receipts, invoiced lines, provisional lines, notes, rectification data.
    QString Estado()
    {
        // The order of the parts is the order of the expected texts in the tests. The last one is
        // a value and not a count: it is empty when the note has lost its rectification data and
        // also when the note itself is gone.
        return QStringList{
            EscalarEmpresa("SELECT COUNT(*) FROM COBRO").toString(),
            EscalarEmpresa("SELECT COUNT(*) FROM LALBARAN WHERE NumeroFactura = 12").toString(),
            EscalarEmpresa("SELECT COUNT(*) FROM LALBARAN WHERE NumeroFacturaProvisional = 12").toString(),
            EscalarEmpresa("SELECT COUNT(*) FROM ALBARAN").toString(),
            EscalarEmpresa("SELECT NumeroFacturaRectificada FROM ALBARAN").toString(),
        }
            .join(u'|');
    }

    std::function<bool(const QString &, const QString &, int)> intrastat;
    std::function<bool(const QString &, const QString &)> agrupacion;
};

TEST_F(EliminacionFactura, ManagedOrGroupedReceiptsAreNamed)
{
    // Only the pair "AGR" and "Cobro" counts as grouped, so a grouped result also proves that the
    // hook was asked with "Cobro" for the table COBRO.
    GanchosContabilidad().EsEfectoAgrupacion = [](const QString &Referencia, const QString &Tipo) {
        return Referencia == u"AGR" && Tipo == u"Cobro";
    };
    struct Caso
    {
        const char *Tabla;
        const char *Situacion;
        const char *Referencia;
        const char *Estado;
    };
    // The same situation is judged by table: "Remesable" is free in COBRO but managed in PAGO. A
    // receipt that is both managed and grouped, "Remesado" with "AGR", is reported as managed
    // only.
    const Caso casos[] = {
        {"COBRO", "Remesable", "", ""},
        {"COBRO", "Cobrado", "", "HayEfectosGestionados,"},
        {"COBRO", "Pendiente Aceptar", "AGR", "HayEfectosAgrupados,"},
        {"COBRO", "Remesado", "AGR", "HayEfectosGestionados,"},
        {"PAGO", "Iniciativa Propia", "", ""},
        {"PAGO", "Remesable", "", "HayEfectosGestionados,"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(EstadoEfectosFactura({{{QStringLiteral("Situacion"), QString::fromUtf8(c.Situacion)},
                                         {QStringLiteral("Referencia"), QString::fromUtf8(c.Referencia)}}},
                                       QString::fromLatin1(c.Tabla)),
                  QString::fromLatin1(c.Estado))
            << c.Tabla << " " << c.Situacion;
}

TEST_F(EliminacionFactura, TheNotesAreReleasedOrDeletedWithTheInvoice)
{
    struct Caso
    {
        bool Provisional;
        bool EliminarAlbaranes;
        const char *Estado; // receipts|invoiced lines|provisional lines|notes|rectified
    };
    // A definitive invoice loses its receipt and the definitive number of its lines, but their
    // provisional number stays. A provisional one keeps the receipt and releases only the
    // provisional number. Deleting the notes removes their lines too, so every count falls to 0.
    const Caso casos[] = {
        {false, false, "0|0|2|1|"},
        {true, false, "1|2|0|1|"},
        {false, true, "0|0|0|0|"},
    };
    for (const Caso &c : casos) {
        TTransaccion transaccion;
        TEliminacionFactura e;
        e.NumeroFactura = 12;
        e.Provisional = c.Provisional;
        e.EliminarAlbaranes = c.EliminarAlbaranes;
        EXPECT_EQ(LimpiarFacturaEliminada(e), QString());
        EXPECT_EQ(Estado(), QString::fromLatin1(c.Estado)) << c.Provisional << c.EliminarAlbaranes;
        // Undoing here gives the next case the same starting rows, and the check that follows
        // proves that the clean-up made no change outside this unit of work.
        transaccion.Deshacer();
        EXPECT_EQ(Estado(), QStringLiteral("1|2|2|1|2024/5"));
    }
    EXPECT_EQ(mensajes.Textos(), QStringList());
}

TEST_F(EliminacionFactura, AFailureLeavesEveryTableAsBefore)
{
    // A hook that returns false stands for the accounting side failing to remove the Intrastat
    // entries.
    GanchosContabilidad().EliminarPartidasIntrastat = [](const QString &, const QString &, int) { return false; };
    {
        // Nothing confirms this unit of work, so leaving the block undoes it; Estado() is
        // therefore read after the block.
        TTransaccion transaccion;
        TEliminacionFactura e;
        e.NumeroFactura = 12;
        EXPECT_FALSE(LimpiarFacturaEliminada(e).isEmpty());
    }
    EXPECT_EQ(mensajes.Textos(),
              QStringList{QStringLiteral(
                  "Se ha producido un error eliminando las partidas de Intrastat asociadas a la factura: 12")});
    EXPECT_EQ(Estado(), QStringLiteral("1|2|2|1|2024/5"));

    // A stock movement that cannot be removed keeps the notes of a rectifying invoice.
    GanchosContabilidad().EliminarPartidasIntrastat = intrastat;
    // This change is made outside the unit of work and survives its undoing, but Estado() does not
    // read the movement number, so the expected text stays the same.
    Empresa("UPDATE LALBARAN SET NumeroMovimiento = 999 WHERE Linea = 2");
    // Without this the second check would also find the Intrastat message of the first failure.
    mensajes.Mostrados.clear();
    {
        TTransaccion transaccion;
        TEliminacionFactura e;
        e.NumeroFactura = 12;
        e.EliminarAlbaranes = true;
        EXPECT_FALSE(LimpiarFacturaEliminada(e).isEmpty());
    }
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("El movimiento asociado a la línea de albarán: 7/2 "
                                                            "no ha sido eliminado.")});
    EXPECT_EQ(Estado(), QStringLiteral("1|2|2|1|2024/5"));
}

} // namespace
