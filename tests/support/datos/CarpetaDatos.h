// The one fresh data folder every test of the data layers starts from: the
// run-time settings at their defaults, naming the general database
// QVNGENERAL and the companies' QVNMODELOn; the engine pointed at the folder,
// with QVNGENERAL and company 1's QVNMODELO1 created (none on request); a
// stand-in service form "fGENEINIC" holding the connections Database
// (QVNMODELO1), DatabaseGeneral (QVNGENERAL) and DatabaseAlt (QVNMODELO1,
// left closed); and the scripted message service. A second workstation of a
// test (SegundoPuesto) works on the first one's folder.
#pragma once

#include <genew/data/Mensajes.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDatabase.h>
#include <platform/base/TComponent.h>
#include <platform/sql/SqlEngine.h>
#include <support/SegundoPuesto.h>
#include <support/TempFolder.h>
#include <support/datos/MensajesGuionados.h>

#include <QDir>
#include <QStringList>
#include <QVariant>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace qvn::test {

// A statement straight on company 1's file, past the SQL layer (triggers that inject failures).
inline void ArchivoEmpresa(const QString &Sentencia)
{
    sqlite3 *archivo = nullptr;
    ASSERT_EQ(sqlite3_open(sql::Engine::Instance().PathOf(QStringLiteral("QVNMODELO1")).toUtf8().constData(), &archivo),
              SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(archivo, Sentencia.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(archivo);
}

class CarpetaDatos
{
public:
    explicit CarpetaDatos(bool CrearBases = true)
    {
        ParametrosAplicacion = TParametrosAplicacion();
        ParametrosAplicacion.AliasBaseDatosGeneral = QStringLiteral("QVNGENERAL");
        ParametrosAplicacion.NombreBaseDatosGeneral = QStringLiteral("QVNGENERAL");
        // Company n lives in QVNMODELOn: creating EMPRESA finds company 1's database already there.
        ParametrosAplicacion.AliasBaseDatosModelo = QStringLiteral("QVNMODELO");
        ParametrosAplicacion.PathBaseDatosGeneral = QDir::current().filePath(QStringLiteral("share/qvnpedidos"));
        ParametrosAplicacion.DirectorioTrabajo = Carpeta() + QLatin1Char('/');
        sql::Engine &motor = sql::Engine::Instance();
        motor.SetDataFolder(Carpeta());
        if (CrearBases)
            for (const QString &base : {QStringLiteral("QVNGENERAL"), QStringLiteral("QVNMODELO1")})
                if (!motor.DatabaseExists(base))
                    motor.CreateDatabase(base);
        servicio.SetName(QStringLiteral("fGENEINIC"));
        database = Conectar(ConexionDatabase, QStringLiteral("QVNMODELO1"), CrearBases);
        general = Conectar(ConexionDatabaseGeneral, QStringLiteral("QVNGENERAL"), CrearBases);
        alt = Conectar(ConexionDatabaseAlt, QStringLiteral("QVNMODELO1"), false);
        RegistrarFormularioServicio(&servicio);
        RegistrarServicioMensajes(&mensajes);
    }
    virtual ~CarpetaDatos()
    {
        RegistrarServicioMensajes(nullptr);
        RegistrarFormularioServicio(nullptr);
        sql::Engine::Instance().CloseAll();
        ParametrosAplicacion = TParametrosAplicacion();
    }
    CarpetaDatos(const CarpetaDatos &) = delete;
    CarpetaDatos &operator=(const CarpetaDatos &) = delete;

    // The data folder: the test's own, or on a second workstation of a test the first one's.
    QString Carpeta() const
    {
        const QString heredada = SegundoPuesto::Carpeta();
        return heredada.isEmpty() ? folder.Path() : heredada;
    }

    // Statements on the company's and on the general database.
    void Empresa(const QString &Sentencia, const QVariantList &Valores = {})
    {
        database->Conexion()->Execute(Sentencia, Valores);
    }
    QVariant EscalarEmpresa(const QString &Sentencia, const QVariantList &Valores = {})
    {
        return Escalar(*database, Sentencia, Valores);
    }
    void General(const QString &Sentencia, const QVariantList &Valores = {})
    {
        general->Conexion()->Execute(Sentencia, Valores);
    }
    QVariant EscalarGeneral(const QString &Sentencia, const QVariantList &Valores = {})
    {
        return Escalar(*general, Sentencia, Valores);
    }
    // The first column of every row of a statement on an engine connection of the database Base.
    QStringList Filas(const QString &Base, const QString &Sentencia) const
    {
        auto consulta = sql::Engine::Instance().Open(Base)->Prepare(Sentencia);
        consulta->Execute();
        QStringList filas;
        while (consulta->Next())
            filas << consulta->Value(0).toString();
        return filas;
    }

    // Another connection component of the service form.
    TQVNDatabase *Conectar(const QString &Nombre, const QString &Base, bool Abrir = true)
    {
        auto *conexion = new TQVNDatabase(&servicio);
        conexion->SetName(Nombre);
        conexion->SetDatabaseName(Base);
        if (Abrir)
            conexion->Open();
        return conexion;
    }

    TempFolder folder;
    TComponent servicio;
    TQVNDatabase *database = nullptr;
    TQVNDatabase *general = nullptr;
    TQVNDatabase *alt = nullptr;
    MensajesGuionados mensajes;

private:
    static QVariant Escalar(TQVNDatabase &Conexion, const QString &Sentencia, const QVariantList &Valores)
    {
        auto consulta = Conexion.Conexion()->Prepare(Sentencia);
        for (int i = 0; i < Valores.size(); ++i)
            consulta->Bind(i, Valores[i]);
        consulta->Execute();
        return consulta->Next() ? consulta->Value(0) : QVariant();
    }
};

// The data folder as a GoogleTest fixture.
class CarpetaDatosTest : public ::testing::Test, public CarpetaDatos
{
};

} // namespace qvn::test
