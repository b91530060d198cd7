// Two workstations posting work reports of one order at once: every bonus
// line and material-report line is kept under a number of its own, and the
// stock balances are those a full regeneration gives. The second
// workstation is this test program started again (SegundoPuesto).
#include "ProduccionFixture.h"

namespace qvn::test {
namespace {

constexpr int PartesPorPuesto = 200;

class DosPuestosProduccion : public ProduccionFixture
{
protected:
    // The operator's reports of 500/10, one a second from 08:00, each posted in a transaction of its own.
    void Postear(int Operario)
    {
        for (int i = 0; i < PartesPorPuesto; ++i) {
            const TClaveParte clave{Operario, DiaMarzo(5), HoraDia(8).addSecs(i), 0};
            Parte(clave, 10, D("1"), D("0"), D("0"), D("0.1"), D("30"), D("0"), QStringLiteral("P1"),
                  QStringLiteral("2"));
            ASSERT_TRUE(Actualizar(clave)) << mensajes.Lineas().join(u'\n');
        }
    }
    QStringList Balances()
    {
        return Filas(QStringLiteral("SELECT Numero, StockArticulo, PrecioMedio, Importe FROM MOVIMTO ORDER BY "
                                    "CodigoArticulo, Fecha, Hora, Numero"));
    }
};

TEST_F(DosPuestosProduccion, Hijo)
{
    SOLO_SEGUNDO_PUESTO();
    Postear(8);
}

TEST_F(DosPuestosProduccion, ReportsPostedFromTwoWorkstationsKeepTheirLinesAndBalances)
{
    SegundoPuesto hijo(QStringLiteral("DosPuestosProduccion.Hijo"), Carpeta());
    Postear(7);
    ASSERT_EQ(hijo.Esperar(600), 0) << hijo.Salida().toStdString();
    EXPECT_EQ(Filas(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT NumeroBono), MAX(NumeroBono) FROM BONO")),
              QStringList{QStringLiteral("400|400|400")});
    EXPECT_EQ(Filas(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT Linea), MAX(Linea), COUNT(DISTINCT "
                                   "NumeroMovimiento) FROM PARTMAT")),
              QStringList{QStringLiteral("800|800|800|800")});
    EXPECT_EQ(Stock(QStringLiteral("M1")), D("-700"));
    EXPECT_EQ(Stock(QStringLiteral("W1")), D("50"));
    const QStringList posteado = Balances();
    EXPECT_EQ(almacen->RegeneraMovimientos(QStringLiteral("M1|01/03/2025\r\nW1|01/03/2025"), {}), QString());
    EXPECT_EQ(Balances(), posteado);
}

} // namespace
} // namespace qvn::test
