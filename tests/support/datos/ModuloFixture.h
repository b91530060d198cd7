// The main data module over the one data folder (CarpetaDatos): a module
// created on a user table that already holds one user, company 1 active with
// the tables a test needs made from the installation's structure file, the
// test's own INI file, users and command-line logins, and a second company
// that a user may not enter.
#pragma once

#include <genew/modulo/ModuloDatos.h>

#include <genew/core/ConexionInicial.h>
#include <genew/core/ServicioSQL.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNTable.h>
#include <support/datos/CarpetaDatos.h>

#include <QFile>
#include <gtest/gtest.h>

namespace qvn::test {

class ModuloFixture : public CarpetaDatosTest
{
protected:
    void SetUp() override
    {
        SesionAplicacion = TSesionAplicacion();
        CacheTextosIdioma.Clear();
    }
    void TearDown() override { modulo.reset(); }

    // Company 1 active, with the tables a test needs made in its database (and
    // the general ones in QVNGENERAL) from the structure file.
    bool EmpresaConTablas(const QStringList &tablas)
    {
        qvn::ParametrosAplicacion.PathBaseDatos = folder.Path();
        if (!qvn::ExistenciaTablasOK(tablas))
            return false;
        SesionAplicacion.CodigoEmpresa = 1;
        return true;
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

    // A table component on a company table, open on its primary key.
    TQVNTable *TablaEmpresa(const QString &nombre)
    {
        auto *tabla = new TQVNTable(&dueno);
        tabla->SetDatabaseName(QStringLiteral("QVNPDX"));
        tabla->SetTableName(nombre);
        tabla->Open();
        return tabla;
    }
    static std::shared_ptr<sql::Connection> Conexion(const QString &nombre)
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
    // A second company (code 2, database QVNMODELO2) made by the statements
    // given, and a user who may enter company 1 only, signed in.
    void OtraEmpresaSinAcceso(const QString &sentencias, const QString &usuario = QStringLiteral("ANA"))
    {
        sql::Engine::Instance().CreateDatabase(QStringLiteral("QVNMODELO2"));
        sql::Engine::Instance().Open(QStringLiteral("QVNMODELO2"))->Execute(sentencias);
        if (!EscalarGeneral(QStringLiteral("SELECT COUNT(*) FROM EMPRESA WHERE Codigo = 2")).toInt())
            General(QStringLiteral("INSERT INTO EMPRESA (Codigo) VALUES (2)"));
        AltaUsuario(usuario);
        General(QStringLiteral("UPDATE USUARIO SET Empresas = '1' WHERE Codigo = ?"), {usuario});
        SesionAplicacion.CodigoUsuario = usuario;
    }
    void LineaComandos(const QString &usuario, const QString &clave)
    {
        qvn::ParametrosAplicacion.ParametroUsuario = usuario;
        qvn::ParametrosAplicacion.ParametroClaveAcceso = clave;
    }

    std::unique_ptr<TModuloDatos> modulo;
    TComponent dueno; // owns the table components of a test, freed before the module
};

} // namespace qvn::test
