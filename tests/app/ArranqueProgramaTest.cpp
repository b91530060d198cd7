// The program's own start on an empty working folder, as main() runs it:
// settings and their first-run values, the general, model and first company
// databases, the start-up tables, login and company 1; then a second start
// that changes nothing. Every message box is scripted and recorded, so a
// message nobody expected fails the test instead of waiting for a person.
#include "Arranque.h"

#include <AperturaTablas.h>
#include <Application.h>
#include <Encriptacion.h>
#include <Geneinic.h>
#include <Genemens.h>
#include <ModalScript.h>
#include <ModuloDatos.h>
#include <ParametrosAplicacion.h>
#include <QVNDatabase.h>
#include <QVNTable.h>
#include <RegistroReferenciado.h>
#include <ServicioSQL.h>
#include <StdCtrls.h>
#include <TempFolder.h>

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

// The program's tests run inside its own QApplication.
#include "../platform/ui/UiTestMain.cpp"

using namespace qvn;

namespace {

class ArranquePrograma : public ::testing::Test
{
protected:
    void SetUp() override
    {
        anterior = QDir::currentPath();
        QDir::setCurrent(carpeta.Path());
        ParametrosAplicacion = TParametrosAplicacion();
        qvn::SesionAplicacion = qvn::TSesionAplicacion();
        // Up to a few boxes are read and closed; each one fails the test below.
        for (int i = 0; i < 5; ++i)
            guion.Answer([this](TForm &f) {
                auto *caja = dynamic_cast<TfGENEMENS *>(&f);
                auto *texto = dynamic_cast<TLabel *>(f.FindComponent(QStringLiteral("Message"))); // a plain box
                mostrados << f.Name() + QStringLiteral(": ") +
                                 (caja    ? caja->TextoMensaje->Caption()
                                  : texto ? texto->Caption()
                                          : f.Caption());
                escritasAlMostrar << escritas.size();
            });
    }
    void TearDown() override
    {
        app::Terminar();
        Application().ResetTerminated();
        QDir::setCurrent(anterior);
    }

    qvn::TfPEDIMENU *Arrancar(const QStringList &argumentos)
    {
        app::Terminar();
        mostrados.clear();
        escritas.clear();
        escritasAlMostrar.clear();
        return app::Arrancar(argumentos, codigo, &resumen, [this](const QString &linea) { escritas << linea; });
    }
    static QStringList Administrador()
    {
        return {QStringLiteral("U=ADMIN"), QStringLiteral("P=") + EncriptarTextoQVN(QStringLiteral("clave-prueba"))};
    }

    test::TempFolder carpeta;
    QString anterior;
    TModalScript guion;
    QStringList mostrados;
    QStringList escritas;               // the start-up lines as the start wrote them
    QList<qsizetype> escritasAlMostrar; // how many had been written when each box showed
    int codigo = -1;
    app::ResumenArranque resumen;
};

TEST_F(ArranquePrograma, FirstStartOnAnEmptyFolderCreatesEverythingAndTheSecondChangesNothing)
{
    ASSERT_NE(Arrancar(Administrador()), nullptr) << mostrados.join(u'\n').toStdString();
    EXPECT_EQ(mostrados, QStringList());
    EXPECT_EQ(codigo, 0);
    EXPECT_TRUE(resumen.INICreado);
    EXPECT_TRUE(QFileInfo::exists(carpeta.File(QStringLiteral("QVNWIN.INI"))));
    EXPECT_FALSE(resumen.ValoresINIEscritos.isEmpty());
    EXPECT_EQ(QDir::cleanPath(resumen.CarpetaDatos), QDir::cleanPath(carpeta.Path()));
    EXPECT_EQ(resumen.BasesCreadas, QStringList({"QVNGENERAL", "QVNMODELO", "QVNMODELO1"}));
    EXPECT_EQ(resumen.BasesAbiertas, QStringList());
    EXPECT_EQ(resumen.CodigoEmpresa, 1);
    EXPECT_TRUE(resumen.Completado);
    EXPECT_EQ(EjecutarSentenciaSQL(QStringLiteral("SELECT Codigo FROM EMPRESA"), QStringLiteral("DatabaseGeneral")),
              QStringLiteral("1"));
    EXPECT_TRUE(ExisteTabla(QStringLiteral("CAMPOUSR"), QStringLiteral("DatabaseGeneral")));
    EXPECT_EQ(ConexionServicio(QStringLiteral("Database"))->DatabaseName(), QStringLiteral("QVNMODELO1"));
    EXPECT_TRUE(resumen.Lineas().join(u'\n').contains(QStringLiteral("company 1 active")));
    // The side maps the service form read at the start are the ones the run uses.
    EXPECT_TRUE(qvn::SesionAplicacion.MapaQVNWIN.contains(QStringLiteral("Dozazaz az Edovari=10")));
    EXPECT_EQ(qvn::SesionAplicacion.MapaQVNWIN, fGENEINIC->MapaQVNWIN());
    EXPECT_TRUE(
        qvn::MapaClavesForaneasFormularios().ClavesForaneas.contains(QStringLiteral("*.CodigoEmpresa=EMPRESA")));
    EXPECT_EQ(qvn::MapaClavesForaneasFormularios().ClavesForaneas, fGENEINIC->ClavesForaneas().ClavesForaneas);

    ASSERT_NE(Arrancar(Administrador()), nullptr) << mostrados.join(u'\n').toStdString();
    EXPECT_EQ(mostrados, QStringList());
    EXPECT_FALSE(resumen.INICreado);
    EXPECT_TRUE(resumen.ValoresINIEscritos.isEmpty());
    EXPECT_EQ(resumen.BasesCreadas, QStringList());
    EXPECT_EQ(resumen.BasesAbiertas, QStringList({"QVNGENERAL", "QVNMODELO", "QVNMODELO1"}));
    EXPECT_EQ(EjecutarSentenciaSQL(QStringLiteral("SELECT COUNT(*) FROM EMPRESA"), QStringLiteral("DatabaseGeneral")),
              QStringLiteral("1"));
    EXPECT_EQ(EjecutarSentenciaSQL(QStringLiteral("SELECT COUNT(*) FROM USUARIO"), QStringLiteral("DatabaseGeneral")),
              QStringLiteral("1"));
    EXPECT_EQ(resumen.CodigoEmpresa, 1);
}

TEST_F(ArranquePrograma, ATableComponentOnAMissingTableIsCreatedAndOpenedInOneCall)
{
    ASSERT_NE(Arrancar(Administrador()), nullptr) << mostrados.join(u'\n').toStdString();
    ASSERT_FALSE(ExisteTabla(QStringLiteral("SERIE")));
    TQVNTable serie;
    serie.SetName(QStringLiteral("Serie"));
    serie.SetTableName(QStringLiteral("dbo.SERIE"));
    EXPECT_TRUE(AperturaTablaOK(serie));
    EXPECT_TRUE(serie.Active());
    EXPECT_TRUE(ExisteTabla(QStringLiteral("SERIE")));
    EXPECT_EQ(serie.Database()->DatabaseName(), QStringLiteral("QVNMODELO1"));
    EXPECT_EQ(mostrados, QStringList());
}

TEST_F(ArranquePrograma, StartUpLinesAreWrittenWhenTheyHappenNotAtTheEnd)
{
    ASSERT_NE(Arrancar(Administrador()), nullptr) << mostrados.join(u'\n').toStdString();
    EXPECT_EQ(escritas, resumen.Lineas()) << "the same lines, in the order they happened";

    // A wrong key stops the start at a warning: what came before it is already written.
    EXPECT_EQ(Arrancar({QStringLiteral("U=ADMIN"), QStringLiteral("P=") + EncriptarTextoQVN(QStringLiteral("mala"))}),
              nullptr);
    ASSERT_FALSE(mostrados.isEmpty());
    const QStringList antes = escritas.mid(0, escritasAlMostrar.first());
    EXPECT_TRUE(antes.join(u'\n').contains(QStringLiteral("start-up: settings file")))
        << antes.join(u'\n').toStdString();
    EXPECT_TRUE(antes.join(u'\n').contains(QStringLiteral("start-up: database QVNGENERAL opened")));
    EXPECT_EQ(escritas.last(), QStringLiteral("start-up: ended before the main window"));
}

TEST_F(ArranquePrograma, AMissingDataFolderEndsTheStartWithItsReason)
{
    carpeta.Write(QStringLiteral("QVNWIN.INI"), "[Microsoft SQL Server]\r\nNombreServidorSQL=" +
                                                    carpeta.File(QStringLiteral("no-existe")).toUtf8() + "\r\n");
    EXPECT_EQ(Arrancar(Administrador()), nullptr);
    EXPECT_EQ(codigo, 1);
    ASSERT_EQ(mostrados.size(), 1);
    EXPECT_TRUE(mostrados.first().contains(QStringLiteral("¡Imposible iniciar la aplicación!. Motivo: ")))
        << mostrados.first().toStdString();
    EXPECT_FALSE(resumen.Completado);
    EXPECT_TRUE(resumen.BasesCreadas.isEmpty());
}

TEST_F(ArranquePrograma, AnUnreadableSettingsFileEndsTheStartSayingWhy)
{
    carpeta.Write(QStringLiteral("NOCARPETA"), "un archivo, no una carpeta");
    EXPECT_EQ(Arrancar({QStringLiteral("I=") + carpeta.File(QStringLiteral("NOCARPETA/QVNWIN.INI"))}), nullptr);
    EXPECT_EQ(codigo, 1);
    ASSERT_EQ(mostrados.size(), 1) << mostrados.join(u'\n').toStdString();
    EXPECT_TRUE(mostrados.first().contains(QStringLiteral("No ha sido posible leer los parámetros del archivo ")))
        << mostrados.first().toStdString();
    EXPECT_FALSE(mostrados.first().contains(QStringLiteral("por defecto")));
    EXPECT_TRUE(resumen.BasesCreadas.isEmpty());
}

} // namespace
