// A data folder with the general and a company database, the connections the
// data module resolves, the installation's structure file and a scripted
// message service that answers prompts from a queue and keeps what it showed.
#pragma once

#include <genew/modulo/ModuloDatos.h>

#include <genew/core/ConexionInicial.h>
#include <genew/core/ServicioSQL.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDatabase.h>
#include <genew/db/QVNTable.h>
#include <platform/sql/SqlEngine.h>
#include <support/TempFolder.h>
#include <support/datos/MensajesGuionados.h>

#include <QDir>
#include <QFile>
#include <deque>
#include <gtest/gtest.h>

namespace qvn::test {

class ModuloFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qvn::ParametrosAplicacion = qvn::TParametrosAplicacion();
        qvn::ParametrosAplicacion.PathBaseDatosGeneral = QDir::current().filePath(QStringLiteral("share/qvnpedidos"));
        qvn::ParametrosAplicacion.DirectorioTrabajo = Carpeta() + QLatin1Char('/');
        // Company n lives in QVNMODELOn: creating EMPRESA finds company 1's database already there.
        qvn::ParametrosAplicacion.AliasBaseDatosModelo = QStringLiteral("QVNMODELO");
        SesionAplicacion = TSesionAplicacion();
        CacheTextosIdioma.Clear();
        qvn::sql::Engine &engine = qvn::sql::Engine::Instance();
        engine.SetDataFolder(Carpeta());
        for (const QString &base : {QStringLiteral("QVNGENERAL"), QStringLiteral("QVNMODELO1")})
            if (!engine.DatabaseExists(base))
                engine.CreateDatabase(base);
        servicio.SetName(QStringLiteral("fGENEINIC"));
        Conectar(QStringLiteral("Database"), QStringLiteral("QVNMODELO1"));
        general = Conectar(QStringLiteral("DatabaseGeneral"), QStringLiteral("QVNGENERAL"));
        qvn::RegistrarFormularioServicio(&servicio);
        qvn::RegistrarServicioMensajes(&mensajes);
    }
    void TearDown() override
    {
        modulo.reset();
        qvn::RegistrarServicioMensajes(nullptr);
        qvn::RegistrarFormularioServicio(nullptr);
        qvn::sql::Engine::Instance().CloseAll();
    }

    // Company 1 active, with the tables a test needs made in its database (and
    // the general ones in QVNGENERAL) from the structure file.
    bool EmpresaConTablas(const QStringList &tablas)
    {
        qvn::ParametrosAplicacion.AliasBaseDatosGeneral = QStringLiteral("QVNGENERAL");
        qvn::ParametrosAplicacion.PathBaseDatos = folder.Path();
        if (!qvn::ExistenciaTablasOK(tablas))
            return false;
        SesionAplicacion.CodigoEmpresa = 1;
        return true;
    }

    // The data folder: the test's own, or in a second process of a test the first one's.
    QString Carpeta() const
    {
        const QString heredada = qEnvironmentVariable(VariableCarpeta);
        return heredada.isEmpty() ? folder.Path() : heredada;
    }
    static constexpr const char *VariableCarpeta = "QVN_MODULO_CARPETA";

    qvn::TQVNDatabase *Conectar(const QString &nombre, const QString &base)
    {
        auto *conexion = new qvn::TQVNDatabase(&servicio);
        conexion->SetName(nombre);
        conexion->SetDatabaseName(base);
        conexion->Open();
        return conexion;
    }

    // A data module created on a user table that already holds one user, so
    // no first-run questions are asked.
    TModuloDatos &Modulo()
    {
        if (!modulo) {
            qvn::ParametrosAplicacion.ParametroUsuario = QStringLiteral("ADMIN");
            qvn::ParametrosAplicacion.ParametroClaveAcceso = QStringLiteral("clave-admin");
            modulo = std::make_unique<TModuloDatos>();
            qvn::ParametrosAplicacion.ParametroUsuario.clear();
            qvn::ParametrosAplicacion.ParametroClaveAcceso.clear();
            SesionAplicacion.CodigoUsuario.clear();
            mensajes.Mostrados.clear();
        }
        return *modulo;
    }

    // An empty INI file of the test's own, readable by its owner only; the
    // installation's secrets key is made beside it.
    void ArchivoINIPropio()
    {
        qvn::ParametrosAplicacion.ArchivoINI = Carpeta() + QStringLiteral("/QVNWIN.INI");
        QFile ini(qvn::ParametrosAplicacion.ArchivoINI);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    void General(const QString &sentencia, const QVariantList &valores = {})
    {
        general->Conexion()->Execute(sentencia, valores);
    }
    QVariant EscalarGeneral(const QString &sentencia, const QVariantList &valores = {})
    {
        auto consulta = general->Conexion()->Prepare(sentencia);
        for (int i = 0; i < valores.size(); ++i)
            consulta->Bind(i, valores[i]);
        consulta->Execute();
        return consulta->Next() ? consulta->Value(0) : QVariant();
    }
    // Statements on the active company's database.
    void Empresa(const QString &sentencia, const QVariantList &valores = {})
    {
        Conexion(QStringLiteral("Database"))->Execute(sentencia, valores);
    }
    QVariant EscalarEmpresa(const QString &sentencia, const QVariantList &valores = {})
    {
        auto consulta = Conexion(QStringLiteral("Database"))->Prepare(sentencia);
        for (int i = 0; i < valores.size(); ++i)
            consulta->Bind(i, valores[i]);
        consulta->Execute();
        return consulta->Next() ? consulta->Value(0) : QVariant();
    }
    // A table component on a company table, open on its primary key.
    qvn::TQVNTable *TablaEmpresa(const QString &nombre)
    {
        auto *tabla = new qvn::TQVNTable(&dueno);
        tabla->SetDatabaseName(QStringLiteral("QVNPDX"));
        tabla->SetTableName(nombre);
        tabla->Open();
        return tabla;
    }
    static std::shared_ptr<qvn::sql::Connection> Conexion(const QString &nombre)
    {
        return qvn::ConexionServicio(nombre)->Conexion();
    }
    void AltaUsuario(const QString &codigo, const QString &categoria = QStringLiteral("Normal"),
                     const QString &clave = {}, const QString &perfil = {})
    {
        Modulo();
        General(
            QStringLiteral("INSERT INTO USUARIO (Codigo, Nombre, Categoria, CodigoUsuarioPerfil) VALUES (?, ?, ?, ?)"),
            {codigo, codigo, categoria, perfil});
        if (!clave.isEmpty())
            modulo->GrabarClaveAcceso(codigo, clave);
    }
    void LineaComandos(const QString &usuario, const QString &clave)
    {
        qvn::ParametrosAplicacion.ParametroUsuario = usuario;
        qvn::ParametrosAplicacion.ParametroClaveAcceso = clave;
    }

    qvn::test::TempFolder folder;
    qvn::TComponent servicio;
    qvn::TQVNDatabase *general = nullptr;
    MensajesGuionados mensajes;
    std::unique_ptr<TModuloDatos> modulo;
    qvn::TComponent dueno; // owns the table components of a test, freed before the module
};

} // namespace qvn::test
