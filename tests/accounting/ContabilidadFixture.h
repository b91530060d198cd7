// An accounting company: company 1 with the accounting tables, a parameters
// row the test fills, and the accounting data module created on it (again
// when a test changes a parameter read at creation).
#pragma once

#include <support/ImportePrueba.h>
#include <support/datos/ModuloFixture.h>

#include <accounting/MDContabilidad.h>
#include <accounting/ValoresContabilidad.h>
#include <genew/core/SentenciasBD.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/os/Clock.h>
#include <platform/sql/SqlEngine.h>

#include <sqlite3.h>

namespace qvn::test {

class ContabilidadFixture : public ModuloFixture
{
protected:
    void SetUp() override
    {
        ModuloFixture::SetUp();
        ASSERT_TRUE(
            EmpresaConTablas({QStringLiteral("PARACONT"), QStringLiteral("CUENTA"), QStringLiteral("SALDO"),
                              QStringLiteral("ASIENTO"), QStringLiteral("APUNTE"), QStringLiteral("CONCEPTO"),
                              QStringLiteral("EMITIDA"), QStringLiteral("RECIBIDA"), QStringLiteral("CALLABOR")}));
        Modulo();
        Empresa(
            QStringLiteral("INSERT INTO PARACONT (IdRegistro, DigitosCuentas, MesInicioEjercicio) VALUES (1, 8, 1)"));
        Crear();
    }
    void TearDown() override
    {
        contabilidad.reset();
        Clock::Reset();
        ModuloFixture::TearDown();
    }
    // The module created anew, as at the next company activation.
    TMDContabilidad &Crear()
    {
        contabilidad.reset();
        contabilidad = std::make_unique<TMDContabilidad>();
        SesionAplicacion.DecimalesMonedaBase = 2; // a base currency of cents
        return *contabilidad;
    }
    // One parameter set, the module created anew.
    TMDContabilidad &ConParametro(const QString &Campo, const QVariant &Valor)
    {
        Empresa(QStringLiteral("UPDATE PARACONT SET ") + Campo + QStringLiteral(" = ?"), {Valor});
        return Crear();
    }
    void Cuentas(const QStringList &Codigos)
    {
        for (const QString &codigo : Codigos)
            Empresa(QStringLiteral("INSERT INTO CUENTA (Codigo, Titulo) VALUES (?, ?)"),
                    {codigo, QStringLiteral("Cuenta ") + codigo});
    }
    // A trigger the engine cannot tell from a real failure.
    void Fallo(const char *Disparador)
    {
        sqlite3 *archivo = nullptr;
        ASSERT_EQ(
            sqlite3_open(sql::Engine::Instance().PathOf(QStringLiteral("QVNMODELO1")).toUtf8().constData(), &archivo),
            SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(archivo, Disparador, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(archivo);
        sqlite3_close(archivo);
    }
    std::unique_ptr<TMDContabilidad> contabilidad;
};

} // namespace qvn::test
