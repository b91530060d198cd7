// A data folder with a company and a general database, and a stand-in for
// the service form holding the three connections the components resolve.
#pragma once

#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNDatabase.h>
#include <platform/sql/SqlEngine.h>
#include <support/TempFolder.h>

#include <gtest/gtest.h>

namespace qvn::test {

// A grid as the table sees it: showing, a fixed number of visible rows.
class GridFalso : public IQVNGridTabla
{
public:
    bool Showing() const override { return true; }
    int VisibleRowCount() const override { return filas; }
    bool MultiSelect() const override { return multiseleccion; }
    void SetScrollPosicion() override { ++posicionados; }
    int filas = 20;
    bool multiseleccion = false;
    int posicionados = 0;
};

class QVNFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sql::Engine &engine = sql::Engine::Instance();
        engine.SetDataFolder(folder.Path());
        engine.CreateDatabase(QStringLiteral("Emp1"));
        engine.CreateDatabase(QStringLiteral("QVNGeneral"));
        engine.CreateDatabase(QStringLiteral("Emp2"));
        servicio.SetName(QStringLiteral("fGENEINIC"));
        Crear(database, QStringLiteral("Database"), QStringLiteral("Emp1"));
        Crear(general, QStringLiteral("DatabaseGeneral"), QStringLiteral("QVNGeneral"));
        Crear(alt, QStringLiteral("DatabaseAlt"), QStringLiteral("Emp2"));
        RegistrarFormularioServicio(&servicio);
        db = database->Conexion();
    }
    void TearDown() override
    {
        RegistrarFormularioServicio(nullptr);
        sql::Engine::Instance().CloseAll();
    }

    void Crear(TQVNDatabase *&conexion, const QString &nombre, const QString &base)
    {
        conexion = new TQVNDatabase(&servicio);
        conexion->SetName(nombre);
        conexion->SetServerName(QStringLiteral("SERVIDOR"));
        conexion->SetUserName(QStringLiteral("sa"));
        conexion->SetDatabaseName(base);
        conexion->Open();
    }

    QVariant Escalar(const QString &texto)
    {
        auto s = db->Prepare(texto);
        s->Execute();
        return s->Next() ? s->Value(0) : QVariant();
    }

    TempFolder folder;
    TComponent servicio;
    TQVNDatabase *database = nullptr, *general = nullptr, *alt = nullptr;
    std::shared_ptr<sql::Connection> db;
};

} // namespace qvn::test
