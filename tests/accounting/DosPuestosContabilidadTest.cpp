// Two workstations posting to one fiscal year at once: the second is this
// test program started again (SegundoPuesto). Every entry gets its own
// number, none is skipped, and the balances are those of a regeneration.
#include <support/ImportePrueba.h>
#include <support/SegundoPuesto.h>
#include <support/datos/ModuloFixture.h>

#include <accounting/MDContabilidad.h>
#include <genew/core/SentenciasBD.h>
#include <genew/core/Transacciones.h>
#include <genew/modulo/SesionAplicacion.h>

#include <QFile>
#include <QThread>

using namespace qvn;
using namespace qvn::test;

namespace {

// Runs the same posting loop in two processes against one company folder and then examines the
// shared tables from the parent. The parent seeds the accounts, starts the child by test name, and
// releases both loops by creating a file that each one polls for. Only after the child has exited
// does it read entry numbers, line counts and balances. The balances are captured as text before
// the regeneration and compared with the text after it, so the order of those steps matters.
constexpr int AsientosPorPuesto = 500;

class DosPuestosContabilidad : public ModuloFixture
{
protected:
    void SetUp() override
    {
        ModuloFixture::SetUp();
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("PARACONT"), QStringLiteral("CUENTA"), QStringLiteral("SALDO"),
                                      QStringLiteral("ASIENTO"), QStringLiteral("APUNTE")}));
        // Both processes run this SetUp on the same data, so only the parent inserts the
        // parameters and accounts; the child would otherwise add them a second time.
        if (!SegundoPuesto::EnSegundoPuesto()) {
            Empresa(QStringLiteral("INSERT INTO PARACONT (IdRegistro, DigitosCuentas) VALUES (1, 8)"));
            // The shorter codes are the parent levels of the posting accounts: 43000001 adds up
            // into 43 and 4, and 47700000 into 47 and 4.
            for (const char *cuenta : {"4", "43", "43000001", "47", "47700000", "7", "70000000"})
                Empresa(QStringLiteral("INSERT INTO CUENTA (Codigo) VALUES (?)"), {QString::fromLatin1(cuenta)});
        }
        Modulo();
        SesionAplicacion.DecimalesMonedaBase = 2;
        contabilidad = std::make_unique<TMDContabilidad>();
    }
    void TearDown() override
    {
        // Released before the base TearDown; left to the destructor, it would outlive the fixture
        // it was created on.
        contabilidad.reset();
        ModuloFixture::TearDown();
    }
    // Waits for the start signal, then posts its entries as a document posting does.
    void Contabilizar()
    {
        while (!QFile::exists(Carpeta() + QStringLiteral("/empezar")))
            QThread::msleep(5);
        const QDate fecha(2025, 6, 10);
        for (int i = 0; i < AsientosPorPuesto; ++i) {
            // Declared inside the loop so that taking the number, adding the entry and adding its
            // three lines belong to one transaction per entry.
            TTransaccion transaccion;
            const int numero = contabilidad->AgregarAsiento(2025, contabilidad->SiguienteAsientoDisponible(2025), fecha,
                                                            1, QStringLiteral("Normal"));
            // Lines use the number AgregarAsiento returned, not the one that was proposed to it.
            const auto linea = [&](const char *Cuenta, const char *Debe, const char *Haber) {
                return contabilidad->AgregarApunte(2025, numero, 0, fecha, 1, QStringLiteral("Normal"),
                                                   QString::fromLatin1(Cuenta), 1, {}, {}, {}, D(Debe), D(Haber), {},
                                                   {}, D("0"));
            };
            // The entry balances: 12.10 debit against 10 + 2.10 credit. The && chain stops at the
            // first failure, so Finalizar is reached only when the entry and all three lines went
            // in.
            ASSERT_TRUE(numero && linea("43000001", "12.10", "0") && linea("70000000", "0", "10") &&
                        linea("47700000", "0", "2.10") && transaccion.Finalizar())
                << i;
        }
    }
    std::unique_ptr<TMDContabilidad> contabilidad;
};

TEST_F(DosPuestosContabilidad, Hijo)
{
    // Without this guard a plain run would poll forever in Contabilizar, because nothing creates
    // the start file.
    SOLO_SEGUNDO_PUESTO();
    Contabilizar();
}

TEST_F(DosPuestosContabilidad, LosNumerosSonUnicosYSeguidosYLosSaldosLosDeUnaRegeneracion)
{
    SegundoPuesto hijo(QStringLiteral("DosPuestosContabilidad.Hijo"), Carpeta());
    QThread::msleep(1500); // the child opens its module meanwhile
    QFile(Carpeta() + QStringLiteral("/empezar")).open(QIODevice::WriteOnly);
    Contabilizar();
    ASSERT_EQ(hijo.Esperar(), 0) << hijo.Salida().toStdString();
    // Two sides of 500 entries give the text 1000/2/1001: numbering starts at 2, and the range is
    // exactly as long as the count.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT CAST(COUNT(*) AS VARCHAR) + '/' + CAST(MIN(Numero) AS VARCHAR) + "
                                            "'/' + CAST(MAX(Numero) AS VARCHAR) FROM ASIENTO"))
                  .toString(),
              QStringLiteral("%1/2/%2").arg(2 * AsientosPorPuesto).arg(2 * AsientosPorPuesto + 1));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM APUNTE")).toInt(), 6 * AsientosPorPuesto);
    const auto saldos = [] {
        QStringList filas;
        for (const QVariantMap &fila :
             bd::Filas(QStringLiteral("SELECT CodigoCuenta, SaldoD6, SaldoH6, SaldoD13, SaldoH13 FROM SALDO ORDER BY "
                                      "CodigoCuenta")))
            filas << QStringList{fila.value(QStringLiteral("CodigoCuenta")).toString(),
                                 fila.value(QStringLiteral("SaldoD6")).toString(),
                                 fila.value(QStringLiteral("SaldoH6")).toString(),
                                 fila.value(QStringLiteral("SaldoD13")).toString(),
                                 fila.value(QStringLiteral("SaldoH13")).toString()}
                         .join(u'/');
        return filas.join(u' ');
    };
    const QString contabilizados = saldos();
    // Account 4 collects 1000 × 12.10 = 12100 debit from 43000001 and 1000 × 2.10 = 2100 credit
    // from 47700000.
    EXPECT_TRUE(contabilizados.contains(QStringLiteral("4/12100.00000000/2100.00000000/12100.00000000/2100.00000000")))
        << contabilizados.toStdString();
    ASSERT_TRUE(contabilidad->RegenerarSaldosCuentas(2025, QStringLiteral("Todo")));
    EXPECT_EQ(saldos(), contabilizados);
}

} // namespace
