// The program's own start on an empty working folder, as main() runs it:
// settings and their first-run values, the general, model and first company
// databases, the start-up tables, login and company 1; then a second start
// that changes nothing. Every message box is scripted and recorded, so a
// message nobody expected fails the test instead of waiting for a person.
#include <app/Arranque.h>

#include <genew/copia/Genecopi.h>
#include <genew/core/AperturaTablas.h>
#include <genew/core/ServicioSQL.h>
#include <genew/data/ArchivosINI.h>
#include <genew/data/Encriptacion.h>
#include <genew/data/Funciones.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNComponents.h>
#include <genew/db/QVNDatabase.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/dialogs/Genemens.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/forms/Lanzador.h>
#include <genew/forms/MarcoFormularios.h>
#include <genew/forms/RegistroReferenciado.h>
#include <genew/maestros/FormMaestro.h>
#include <genew/menu/Pedimenu.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/servicios/AspectoFormularios.h>
#include <genew/shell/Geneinic.h>
#include <genew/shell/Temas.h>
#include <platform/data/DataSource.h>
#include <platform/ui/Application.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/GroupBar.h>
#include <platform/ui/Menus.h>
#include <platform/ui/ModalScript.h>
#include <platform/ui/StdCtrls.h>
#include <support/TempFolder.h>
#include <support/ventanas/FormClientes.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QProcess>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace qvn;

namespace {

// Drives whole program starts inside one process, in a temporary working folder, and inspects what
// each left behind: the summary, the log lines, the databases, the main window. Arrancar ends the
// run before it and clears the records, so a test can start twice on the same folder and compare.
// The script queued in SetUp answers message boxes and files their texts; tests then expect
// mostrados to be empty or to hold a given text. PanelLateral and BuscarOpcionConAltF11 work on a
// main window that has already started.
class ArranquePrograma : public ::testing::Test
{
protected:
    // The settings and the session are globals that outlive a test, so they are replaced by new
    // objects; otherwise one test's style or company would reach the next.
    void SetUp() override
    {
        anterior = QDir::currentPath();
        QDir::setCurrent(carpeta.Path());
        ParametrosAplicacion = TParametrosAplicacion();
        qvn::SesionAplicacion = qvn::TSesionAplicacion();
        // Up to a few boxes are read and closed; each one fails the test below.
        for (int i = 0; i < 5; ++i)
            guion.Answer([this](TForm &f) {
                // A box is either the program's own message form or a plain one with a "Message"
                // label; any other form is recorded by its caption, so an unexpected window leaves
                // a trace too.
                auto *caja = dynamic_cast<TfGENEMENS *>(&f);
                auto *texto = dynamic_cast<TLabel *>(f.FindComponent(QStringLiteral("Message"))); // a plain box
                const QString mostrado = caja ? caja->TextoMensaje->Caption() : texto ? texto->Caption() : f.Caption();
                // The notice of the new look belongs to a first start; its own test counts it.
                if (mostrado.contains(QStringLiteral(" tiene ahora un nuevo aspecto (tema "))) {
                    // The notice still uses up one of the five answers, but enters neither
                    // mostrados nor escritasAlMostrar, so those two stay in step index by index.
                    avisosTema << mostrado;
                    return;
                }
                mostrados << f.Name() + QStringLiteral(": ") + mostrado;
                // Taken while the box is still open: the count splits the log into lines written
                // before it and lines written after.
                escritasAlMostrar << escritas.size();
            });
    }
    void TearDown() override
    {
        // The run ends while its folder is still the working one, before carpeta is destroyed.
        // SalirEndsTheRunAfterTheCloseQueries leaves the application marked as terminated, so the
        // mark is taken back for the tests after it.
        app::Terminar();
        Application().ResetTerminated();
        QDir::setCurrent(anterior);
    }

    // Returns the main window, or null when the start ended early. The records cover the latest
    // start alone, but the five answers of SetUp are shared by all starts of a test and are not
    // renewed here.
    qvn::TfPEDIMENU *Arrancar(const QStringList &argumentos)
    {
        app::Terminar();
        mostrados.clear();
        avisosTema.clear();
        escritas.clear();
        escritasAlMostrar.clear();
        return app::Arrancar(argumentos, codigo, &resumen, [this](const QString &linea) { escritas << linea; });
    }
    static QStringList Administrador()
    {
        // The key is passed encrypted; a start given another key ends with a warning and no main
        // window.
        return {QStringLiteral("U=ADMIN"), QStringLiteral("P=") + EncriptarTextoQVN(QStringLiteral("clave-prueba"))};
    }

    // The side menu of a "Lateral" start: twice the side offset wide, a group
    // per top-level menu but "&Ventana" with "Procesos" open, rows that open
    // their programs, and the favourites bar once there are favourites.
    void PanelLateral(qvn::TfPEDIMENU *principal)
    {
        // The ASSERT lines return from this helper alone, and the calling test goes on with its
        // next step.
        EXPECT_FALSE(principal->MainMenu1->isVisibleTo(principal));
        auto *panel = dynamic_cast<TPanel *>(principal->FindComponent(QStringLiteral("PanelGroupBarMenu")));
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->isVisibleTo(principal));
        EXPECT_EQ(panel->Width(), 2 * ScaleValue(100));
        EXPECT_EQ(ServiciosFormularios().DesplazamientoMenuLateral(), ScaleValue(100));
        auto *menu = dynamic_cast<TGroupBar *>(principal->FindComponent(QStringLiteral("GroupBarMenu")));
        ASSERT_NE(menu, nullptr);
        QStringList grupos;
        TGroupBarGroup *tablas = nullptr;
        for (int i = 0; i < menu->GroupCount(); ++i) {
            grupos << menu->Groups(i)->Caption();
            EXPECT_EQ(menu->Groups(i)->Opened(), menu->Groups(i)->Caption() == u"Procesos");
            if (menu->Groups(i)->Caption() == u"Tablas")
                tablas = menu->Groups(i);
        }
        // The expected groups are read from the main menu and not typed here, so a new top-level
        // menu needs no change. The window menu is filtered by its raw caption, before the
        // accelerator marks go; order counts in the comparison.
        QStringList arriba;
        for (int i = 0; i < principal->MainMenu1->Count(); ++i)
            if (principal->MainMenu1->Items(i)->Caption() != u"&Ventana")
                arriba << QString(principal->MainMenu1->Items(i)->Caption()).remove(u'&');
        EXPECT_EQ(grupos, arriba);
        ASSERT_NE(tablas, nullptr);
        auto *conmutar = dynamic_cast<TSpeedButton *>(principal->FindComponent(QStringLiteral("pbConmutarMenu")));
        ASSERT_NE(conmutar, nullptr);
        EXPECT_EQ(conmutar->Caption(), QStringLiteral("Favoritos"));
        EXPECT_TRUE(menu->isVisibleTo(principal));
        for (int i = 0; i < tablas->ItemCount(); ++i)
            if (tablas->Items(i)->Caption() == u"Maestro de &Clientes")
                tablas->Items(i)->Click();
        EXPECT_NE(principal->Instancia(QStringLiteral("fFACTCLIE")), nullptr);
        principal->Instancia(QStringLiteral("fFACTCLIE"))->Close();

        // A favourite chosen in the exchanger shows in the favourites bar, for this company only.
        TModalScript favoritos;
        // Queued before the click on pbConfigurar, since that click does not return until the
        // modal window has closed; the answer runs meanwhile.
        favoritos.Answer([](TForm &f) {
            auto *lista = dynamic_cast<TListBox *>(f.FindComponent(QStringLiteral("ListaA")));
            const int fila = static_cast<int>(lista->Items().indexOf(QStringLiteral("Maestro de Clientes")));
            // A failure here leaves the lambda only; it keeps the -1 of a missing caption from
            // reaching SetSelected.
            ASSERT_GE(fila, 0);
            lista->SetSelected(fila, true);
            dynamic_cast<TButton *>(f.FindComponent(QStringLiteral("pb_AListaB")))->Click();
            dynamic_cast<TButton *>(f.FindComponent(QStringLiteral("pbAceptar")))->Click();
        });
        dynamic_cast<TSpeedButton *>(principal->FindComponent(QStringLiteral("pbConfigurar")))->Click();
        EXPECT_EQ(favoritos.Shown().size(), 1u);
        auto *barraFavoritos = dynamic_cast<TGroupBar *>(principal->FindComponent(QStringLiteral("GroupBarFavoritos")));
        ASSERT_NE(barraFavoritos, nullptr);
        EXPECT_TRUE(barraFavoritos->isVisibleTo(principal));
        EXPECT_FALSE(menu->isVisibleTo(principal));
        ASSERT_EQ(barraFavoritos->Groups(0)->ItemCount(), 1);
        EXPECT_EQ(barraFavoritos->Groups(0)->Items(0)->Caption(), QStringLiteral("Maestro de Clientes"));
        // The button names the bar it would switch to, so "Menú" here means the favourites are
        // showing.
        EXPECT_EQ(conmutar->Caption(), QStringLiteral("Menú"));
        // Applying the menu options again must not throw the user back to the menu while the
        // company has favourites.
        principal->SetOpcionesMenu();
        EXPECT_TRUE(barraFavoritos->isVisibleTo(principal));
        // Company 2 has no favourites, so the same call goes back to the menu. Company 1 is put
        // back because the calling test goes on with this session.
        qvn::SesionAplicacion.CodigoEmpresa = 2;
        principal->SetOpcionesMenu();
        EXPECT_TRUE(menu->isVisibleTo(principal));
        EXPECT_EQ(conmutar->Caption(), QStringLiteral("Favoritos"));
        qvn::SesionAplicacion.CodigoEmpresa = 1;
        principal->SetOpcionesMenu();
    }

    // Alt+F11 offers every program but the session's items and the window menu; the choice opens it.
    void BuscarOpcionConAltF11(qvn::TfPEDIMENU *principal)
    {
        TModalScript busqueda;
        QStringList ofrecidas;
        busqueda.Answer([&ofrecidas](TForm &f) {
            EXPECT_EQ(f.Caption(), QStringLiteral("Buscar y Seleccionar una Opción de Menú"));
            auto *lista = dynamic_cast<TListBox *>(f.FindComponent(QStringLiteral("ListaOpciones")));
            // The list is copied before the search text narrows it to one row, and the copy
            // outlives the form for the checks below.
            ofrecidas = lista->Items();
            dynamic_cast<TEdit *>(f.FindComponent(QStringLiteral("EditBuscar")))
                ->SetText(QStringLiteral("RELACIONES CON GAIA"));
            ASSERT_EQ(lista->Count(), 1);
            lista->SetSelected(0, true);
            QTest::keyClick(lista, Qt::Key_Return);
        });
        QTest::keyClick(principal, Qt::Key_F11, Qt::AltModifier);
        ASSERT_EQ(busqueda.Shown().size(), 1u);
        for (const char *fuera : {"Salir", "Cambio Empresa", "Configuración Personal", "Organizar Iconos"})
            EXPECT_FALSE(ofrecidas.contains(QString::fromUtf8(fuera))) << fuera;
        // Without one caption that must be present, an empty list would pass the four exclusions
        // above.
        EXPECT_TRUE(ofrecidas.contains(QStringLiteral("Parámetros Globales")));
        const auto abiertas = principal->findChildren<TForm *>(QStringLiteral("fODETCGNE"));
        ASSERT_EQ(abiertas.size(), 1);
        abiertas.first()->Close();
        Application().ProcessMessages();
    }

    test::TempFolder carpeta;
    QString anterior;
    TModalScript guion;
    QStringList mostrados;
    QStringList avisosTema;
    QStringList escritas;               // the start-up lines as the start wrote them
    QList<qsizetype> escritasAlMostrar; // how many had been written when each box showed
    // Neither 0 nor 1, the two codes the tests expect, so a start that leaves it untouched is
    // noticed.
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
    // The service name "Database" stands for the active company's connection, here QVNMODELO1,
    // while "DatabaseGeneral" reaches the shared one.
    EXPECT_EQ(ConexionServicio(QStringLiteral("Database"))->DatabaseName(), QStringLiteral("QVNMODELO1"));
    EXPECT_TRUE(resumen.Lineas().join(u'\n').contains(QStringLiteral("company 1 active")));
    // The side maps the service form read at the start are the ones the run uses.
    EXPECT_TRUE(qvn::SesionAplicacion.MapaQVNWIN.contains(QStringLiteral("Dozazaz az Edovari=10")));
    EXPECT_EQ(qvn::SesionAplicacion.MapaQVNWIN, fGENEINIC->MapaQVNWIN());
    EXPECT_TRUE(
        qvn::MapaClavesForaneasFormularios().ClavesForaneas.contains(QStringLiteral("*.CodigoEmpresa=EMPRESA")));
    EXPECT_EQ(qvn::MapaClavesForaneasFormularios().ClavesForaneas, fGENEINIC->ClavesForaneas().ClavesForaneas);

    // Same folder, so the files of the first start are found: the three names move from
    // BasesCreadas to BasesAbiertas, in the same order.
    ASSERT_NE(Arrancar(Administrador()), nullptr) << mostrados.join(u'\n').toStdString();
    EXPECT_EQ(mostrados, QStringList());
    EXPECT_FALSE(resumen.INICreado);
    EXPECT_TRUE(resumen.ValoresINIEscritos.isEmpty());
    EXPECT_EQ(resumen.BasesCreadas, QStringList());
    EXPECT_EQ(resumen.BasesAbiertas, QStringList({"QVNGENERAL", "QVNMODELO", "QVNMODELO1"}));
    // A first-run insert repeated on the second start would show here as a count of 2, for the
    // company or for the user.
    EXPECT_EQ(EjecutarSentenciaSQL(QStringLiteral("SELECT COUNT(*) FROM EMPRESA"), QStringLiteral("DatabaseGeneral")),
              QStringLiteral("1"));
    EXPECT_EQ(EjecutarSentenciaSQL(QStringLiteral("SELECT COUNT(*) FROM USUARIO"), QStringLiteral("DatabaseGeneral")),
              QStringLiteral("1"));
    EXPECT_EQ(resumen.CodigoEmpresa, 1);
}

TEST_F(ArranquePrograma, TheFirstStartWearsDonostiaAndTellsOfTheNewLookOnce)
{
    qvn::TfPEDIMENU *principal = Arrancar(Administrador());
    ASSERT_NE(principal, nullptr) << mostrados.join(u'\n').toStdString();
    EXPECT_EQ(ParametrosAplicacion.AspectoAplicacion, QStringLiteral("Donostia"));
    EXPECT_EQ(avisosTema.size(), 1);
    // value(0) yields an empty text when no notice came, so the check fails without reading past
    // the list.
    EXPECT_TRUE(avisosTema.value(0).contains(QStringLiteral("(tema Donostia)"))) << avisosTema.value(0).toStdString();
    EXPECT_FALSE(TemaAplicacion().ThemeIcons.isNull()) << "the service form loaded the theme";
    EXPECT_TRUE(principal->FindComponent(QStringLiteral("InfoTheme"))) << "the theme's information icon";
    // The same folder again, so the style written by the first start is found and the notice stays
    // away.
    ASSERT_NE(Arrancar(Administrador()), nullptr) << mostrados.join(u'\n').toStdString();
    EXPECT_TRUE(avisosTema.isEmpty());
    EXPECT_EQ(ParametrosAplicacion.AspectoAplicacion, QStringLiteral("Donostia")) << "the style the notice recorded";
}

TEST_F(ArranquePrograma, ATableComponentOnAMissingTableIsCreatedAndOpenedInOneCall)
{
    ASSERT_NE(Arrancar(Administrador()), nullptr) << mostrados.join(u'\n').toStdString();
    // A new company has every table: one goes missing as a company kept from before can lack it.
    ASSERT_EQ(EjecutarSentenciaSQL(QStringLiteral("DROP TABLE SERIE")), QString());
    // Makes sure the table is really gone; otherwise AperturaTablaOK could just open it and
    // creation would go untested.
    ASSERT_FALSE(ExisteTabla(QStringLiteral("SERIE")));
    // No database is set on the component here; the check on DatabaseName below shows that the
    // call ties it to the active company.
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
    // first() needs a non-empty list, and escritasAlMostrar grows together with mostrados, so this
    // one check covers both.
    ASSERT_FALSE(mostrados.isEmpty());
    // If four lines were written when the box appeared, this keeps the first four and nothing
    // logged later.
    const QStringList antes = escritas.mid(0, escritasAlMostrar.first());
    EXPECT_TRUE(antes.join(u'\n').contains(QStringLiteral("start-up: settings file")))
        << antes.join(u'\n').toStdString();
    EXPECT_TRUE(antes.join(u'\n').contains(QStringLiteral("start-up: database QVNGENERAL opened")));
    EXPECT_EQ(escritas.last(), QStringLiteral("start-up: ended before the main window"));
}

TEST_F(ArranquePrograma, AMissingDataFolderEndsTheStartWithItsReason)
{
    // The settings exist before the start and name a data folder that the test does not make, so
    // the start has nowhere to put its databases.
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
    // A plain file stands where the path needs a folder, so QVNWIN.INI can be neither read nor
    // created there, whatever rights the account has.
    carpeta.Write(QStringLiteral("NOCARPETA"), "un archivo, no una carpeta");
    EXPECT_EQ(Arrancar({QStringLiteral("I=") + carpeta.File(QStringLiteral("NOCARPETA/QVNWIN.INI"))}), nullptr);
    EXPECT_EQ(codigo, 1);
    ASSERT_EQ(mostrados.size(), 1) << mostrados.join(u'\n').toStdString();
    EXPECT_TRUE(mostrados.first().contains(QStringLiteral("No ha sido posible leer los parámetros del archivo ")))
        << mostrados.first().toStdString();
    // The text must not speak of default values, since the start ends instead of going on with
    // them.
    EXPECT_FALSE(mostrados.first().contains(QStringLiteral("por defecto")));
    EXPECT_TRUE(resumen.BasesCreadas.isEmpty());
}

TEST_F(ArranquePrograma, EveryInterfaceModeOffersTheWholeMenuFromTheSecondStartAndFormsActivate)
{
    // Clientes1 opens the class registered under this name; the support form used here counts its
    // activations.
    qvn::RegistrarClaseForm(QStringLiteral("fFACTCLIE"), qvn::ClaseForm<test::TfFACTCLIE>());
    for (const char *modo : {"Clasica", "Tabulada", "Lateral"}) {
        SCOPED_TRACE(modo);
        // A new folder for each mode makes its first start a real one. The fixture's reset of the
        // globals is repeated below, or the mode of the previous round would carry over.
        test::TempFolder datos;
        QDir::setCurrent(datos.Path());
        ParametrosAplicacion = TParametrosAplicacion();
        qvn::SesionAplicacion = qvn::TSesionAplicacion();
        for (int inicio = 1; inicio <= 2; ++inicio) {
            SCOPED_TRACE(inicio);
            qvn::TfPEDIMENU *principal = Arrancar(Administrador());
            ASSERT_NE(principal, nullptr) << mostrados.join(u'\n').toStdString();
            EXPECT_EQ(mostrados, QStringList());
            const bool lateral = ParametrosAplicacion.ModalidadInterfazOperativa == u"Lateral";
            // The mode is written at the end of the first round, so the first start runs without
            // it and the second is the one that shows it: lateral holds in one of the six starts.
            EXPECT_EQ(lateral, inicio == 2 && std::string(modo) == "Lateral");
            if (lateral)
                PanelLateral(principal);
            else
                ASSERT_TRUE(principal->MainMenu1->isVisibleTo(principal));
            EXPECT_EQ(principal->MainMenu1->actions().size(), principal->MainMenu1->Count());
            int items = 0;
            for (int i = 0; i < principal->ComponentCount(); ++i)
                if (auto *item = dynamic_cast<TMenuItem *>(principal->Components(i))) {
                    ++items;
                    // "Ayuda de ..." names the active child and waits for one.
                    EXPECT_TRUE(item->Visible() || item->Name() == u"Ayudade") << item->Name().toStdString();
                }
            EXPECT_GT(items, 60);
            // The window's caption, where the active company shows, is on the screen.
            EXPECT_TRUE(
                QGuiApplication::primaryScreen()->availableGeometry().contains(principal->frameGeometry().topLeft()))
                << principal->frameGeometry().x() << ',' << principal->frameGeometry().y();
            // A static counter shared by all instances, so openings of earlier starts or of
            // PanelLateral are wiped before this click.
            test::TfFACTCLIE::Activaciones = 0;
            dynamic_cast<TMenuItem *>(principal->FindComponent(QStringLiteral("Clientes1")))->Click();
            ASSERT_NE(principal->Instancia(QStringLiteral("fFACTCLIE")), nullptr);
            EXPECT_GE(test::TfFACTCLIE::Activaciones, 1);
            BuscarOpcionConAltF11(principal);
            // Written while the first run is still up; the second Arrancar ends that run and then
            // reads the file.
            if (inicio == 1)
                GrabarValorArchivoINI(datos.File(QStringLiteral("QVNWIN.INI")), QStringLiteral("Configuración"),
                                      QStringLiteral("ModalidadInterfazOperativa"), QString::fromUtf8(modo));
        }
        // The run must end, and the working folder go back, before datos is destroyed at the end
        // of the round.
        app::Terminar();
        QDir::setCurrent(carpeta.Path());
    }
}

TEST_F(ArranquePrograma, TheHooksOfBuiltUnitsAreRegisteredAndALookupListsEveryRow)
{
    ASSERT_NE(Arrancar(Administrador()), nullptr) << mostrados.join(u'\n').toStdString();
    EXPECT_TRUE(qvn::GanchosFormularios().contains(QStringLiteral("AsignarDrawItem")));
    ASSERT_TRUE(bool(TQVNTable::UsosExternos().EnBusquedas));
    // The copy to other companies lives for the run behind the masters' copy; the record viewer finds the
    // responsibility form by name.
    EXPECT_NE(qvn::fGENECOPI, nullptr);
    EXPECT_TRUE(bool(qvn::ServiciosMaestro().CopiarRegistrosAOtrasEmpresas));
    EXPECT_TRUE(bool(qvn::ClaseFormRegistrada(QStringLiteral("fGENERESP"))));

    // The database components speak through the message service.
    MostrarMensajeComponentes(QStringLiteral("Error en la asignación de la propiedad DatabaseName"));
    EXPECT_EQ(mostrados,
              QStringList{QStringLiteral("MessageBox: Error en la asignación de la propiedad DatabaseName")});
    mostrados.clear();

    TComponent form;
    auto *serie = new TQVNTable(&form);
    serie->SetName(QStringLiteral("Serie"));
    serie->SetTableName(QStringLiteral("dbo.SERIE"));
    // Opening ties the component to the company's database and makes the table if needed; it is
    // closed again so that the rows below are in place when the list is read.
    ASSERT_TRUE(AperturaTablaOK(*serie));
    serie->Close();
    // Codes 1000 to 1119. The final count of 120 needs SERIE to start empty and the list to hold
    // more than the rows a short drop-down shows.
    for (int i = 0; i < 120; ++i)
        EjecutarSentenciaSQL(QStringLiteral("INSERT INTO SERIE (Codigo, Descripcion) VALUES (") +
                             QString::number(1000 + i) + QStringLiteral(", 'Serie')"));
    auto *fuente = new TDataSource(&form);
    fuente->SetDataSet(serie);
    QWidget padre;
    auto *combo = new TDBLookupComboBox(&form, &padre);
    combo->SetKeyField(QStringLiteral("Codigo"));
    combo->SetListField(QStringLiteral("Codigo"));
    combo->SetListSource(fuente);
    // The combo is fully linked before the table opens, so the opening is what fills the list.
    serie->Open();
    EXPECT_EQ(combo->count(), 120);
}

TEST_F(ArranquePrograma, SalirEndsTheRunAfterTheCloseQueries)
{
    qvn::TfPEDIMENU *principal = Arrancar(Administrador());
    ASSERT_NE(principal, nullptr) << mostrados.join(u'\n').toStdString();
    // The menu item finds the form by this name when clicked, so registering after the start is
    // early enough.
    qvn::RegistrarClaseForm(QStringLiteral("fFACTCLIE"), qvn::ClaseForm<test::TfFACTCLIE>());
    dynamic_cast<TMenuItem *>(principal->FindComponent(QStringLiteral("Clientes1")))->Click();
    TForm *clientes = principal->Instancia(QStringLiteral("fFACTCLIE"));
    ASSERT_NE(clientes, nullptr);
    // A form that refuses to close keeps the program running.
    principal->SetOnCloseQuery([](TComponent *, bool &CanClose) { CanClose = false; });
    dynamic_cast<TMenuItem *>(principal->FindComponent(QStringLiteral("Salir1")))->Click();
    EXPECT_FALSE(Application().Terminated());
    EXPECT_TRUE(principal->isVisible());
    // With the handler gone the same menu item ends the run: the refusal alone was holding it.
    principal->SetOnCloseQuery(nullptr);
    dynamic_cast<TMenuItem *>(principal->FindComponent(QStringLiteral("Salir1")))->Click();
    EXPECT_TRUE(Application().Terminated());
    EXPECT_FALSE(principal->isVisible());
    EXPECT_EQ(mostrados, QStringList());
    // Drops what the exit may have posted to the application object, so that a later test
    // processing messages does not receive it.
    QCoreApplication::removePostedEvents(qApp);
}

} // namespace

// A new installation, as a user meets it: the currencies typed with the
// standard keys are there when the window opens again, after a second start
// and for the database's own tool.
TEST_F(ArranquePrograma, CurrenciesTypedOnAFreshInstallationStayAfterASecondStart)
{
    auto abrir = [](qvn::TfPEDIMENU *principal) {
        dynamic_cast<TMenuItem *>(principal->FindComponent(QStringLiteral("Monedas1")))->Click();
        return dynamic_cast<TFormMaestro *>(principal->Instancia(QStringLiteral("fFACTMONE")));
    };
    // Walks the table's own cursor, which is left at the end afterwards. Each row reads as code,
    // space, abbreviation: "1 EUR".
    auto filas = [](TFormMaestro *monedas) {
        QStringList leidas;
        for (monedas->Table1->First(); !monedas->Table1->Eof(); monedas->Table1->Next())
            leidas << monedas->Table1->FieldByName(QStringLiteral("Codigo"))->AsString() + QLatin1Char(' ') +
                          monedas->Table1->FieldByName(QStringLiteral("Abreviatura"))->AsString();
        return leidas;
    };
    // The codes are not typed by the test; they come from the master's own numbering.
    const QStringList esperadas{QStringLiteral("1 EUR"), QStringLiteral("2 USD")};
    for (int inicio = 1; inicio <= 2; ++inicio) {
        SCOPED_TRACE(inicio);
        qvn::TfPEDIMENU *principal = Arrancar(Administrador());
        ASSERT_NE(principal, nullptr) << mostrados.join(u'\n').toStdString();
        TFormMaestro *monedas = abrir(principal);
        ASSERT_NE(monedas, nullptr);
        EXPECT_EQ(monedas->Caption(), QStringLiteral("Maestro de Monedas"));
        if (inicio == 1) {
            QTableView *vista = monedas->DBGrid1->View();
            Word tecla = vk::VK_F5;
            monedas->OnKeyDown()(monedas, tecla, {});
            for (const char *abreviatura : {"EUR", "USD"}) {
                // From the code, two Tabs pass over the description to the abbreviation.
                QTest::keyClick(vista, Qt::Key_Tab);
                QTest::keyClick(vista, Qt::Key_Tab);
                const QString texto = QString::fromUtf8(abreviatura);
                // The first key goes to the grid and opens the cell's editor, which takes the
                // rest: "E", then "UR".
                QTest::keyClick(vista, texto.at(0).toLatin1());
                QWidget *editor = vista->indexWidget(vista->currentIndex());
                ASSERT_NE(editor, nullptr);
                QTest::keyClicks(editor, texto.mid(1));
                // Tab leaves the cell so its text reaches the row before pbConforme confirms it.
                // No second F5 follows, so the confirm has to leave a new row ready.
                QTest::keyClick(editor, Qt::Key_Tab);
                monedas->pbConforme->Click();
            }
            // Escape gives up the empty row left after the second confirm, which must not show up
            // as a third currency.
            tecla = vk::VK_ESCAPE;
            monedas->OnKeyDown()(monedas, tecla, {});
            monedas->Item(QStringLiteral("Cerrar1"))->Click();
            // The close has to finish first, or abrir could return the old window instead of a
            // newly read one.
            Application().ProcessMessages();
            monedas = abrir(principal);
            ASSERT_NE(monedas, nullptr);
        }
        EXPECT_EQ(filas(monedas), esperadas);
        EXPECT_EQ(mostrados, QStringList());
    }
    // A separate process reads the file while the program is still running, so rows not yet
    // committed would be missing. The sqlite3 tool must be on the path.
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {carpeta.File(QStringLiteral("qvnmodelo1.db")),
                                             QStringLiteral("SELECT Codigo || ' ' || Abreviatura FROM MONEDA "
                                                            "ORDER BY Codigo")});
    ASSERT_TRUE(sqlite.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(sqlite.readAllStandardOutput()).trimmed().split(QLatin1Char('\n')), esperadas);
}

// Every window shows the program's own icon, not the toolkit's logo.
TEST_F(ArranquePrograma, TheWindowsShowTheProgramsOwnIcon)
{
    qvn::TfPEDIMENU *principal = Arrancar(Administrador());
    ASSERT_NE(principal, nullptr) << mostrados.join(u'\n').toStdString();
    const QIcon icono = QApplication::windowIcon();
    ASSERT_FALSE(icono.isNull());
    // An icon object can be non-null and still draw nothing; asking for 16 by 16 pixels proves
    // there is an image behind it.
    EXPECT_FALSE(icono.pixmap(16, 16).isNull());
    // Equal cache keys mean the same icon, not a similar one: the window takes the application's.
    EXPECT_EQ(principal->windowIcon().cacheKey(), icono.cacheKey());
}

// What the screenshot run's "--abrir" opens: a menu item by its name or its
// caption as the menu shows it, and nothing for any other text.
TEST_F(ArranquePrograma, AMenuItemIsFoundByItsNameOrItsCaption)
{
    qvn::TfPEDIMENU *principal = Arrancar(Administrador());
    ASSERT_NE(principal, nullptr) << mostrados.join(u'\n').toStdString();
    TComponent *monedas = principal->FindComponent(QStringLiteral("Monedas1"));
    ASSERT_NE(monedas, nullptr);
    // Name, caption, and caption in other case with an "&" in it: the mark and the case are left
    // out of the comparison.
    for (const char *texto : {"Monedas1", "Maestro de Monedas", "maestro de &monedas"})
        EXPECT_EQ(app::ItemMenuPrincipal(*principal, QString::fromUtf8(texto)), monedas) << texto;
    for (const char *texto : {"Maestro de Nada", "Alt+F11", ""})
        EXPECT_EQ(app::ItemMenuPrincipal(*principal, QString::fromUtf8(texto)), nullptr) << texto;
}

// Enter steps through a master's row as Tab does: typed with Enter, a
// currency's description and abbreviation land in their own columns.
TEST_F(ArranquePrograma, ACurrencyTypedWithEnterLandsInItsColumns)
{
    qvn::TfPEDIMENU *principal = Arrancar(Administrador());
    ASSERT_NE(principal, nullptr) << mostrados.join(u'\n').toStdString();
    dynamic_cast<TMenuItem *>(principal->FindComponent(QStringLiteral("Monedas1")))->Click();
    auto *monedas = dynamic_cast<TFormMaestro *>(principal->Instancia(QStringLiteral("fFACTMONE")));
    ASSERT_NE(monedas, nullptr);
    QTableView *vista = monedas->DBGrid1->View();
    monedas->SetActiveControl(monedas->DBGrid1);
    Word tecla = vk::VK_F5;
    monedas->OnKeyDown()(monedas, tecla, {});
    QTest::keyClick(vista, Qt::Key_Return); // past the code the master numbers
    // The keys go where the keyboard is: the cell's editor once one is open, else the grid.
    const auto teclear = [vista](const QString &texto) {
        // The editor is looked up again for each character, because the first one creates it: "E"
        // of "Euro" goes to the grid, "uro" to the editor.
        for (const QChar c : texto) {
            QWidget *editor = vista->indexWidget(vista->currentIndex());
            QTest::keyClicks(editor ? editor : vista, QString(c));
        }
        return vista->indexWidget(vista->currentIndex());
    };
    for (const char *texto : {"Euro", "EUR"}) {
        QWidget *editor = teclear(QString::fromUtf8(texto));
        ASSERT_NE(editor, nullptr) << texto;
        QTest::keyClick(editor, Qt::Key_Return);
    }
    // Read before the row is confirmed: each text already sits in its own column.
    EXPECT_EQ(monedas->Table1->FieldByName(QStringLiteral("Descripcion"))->AsString(), QStringLiteral("Euro"));
    EXPECT_EQ(monedas->Table1->FieldByName(QStringLiteral("Abreviatura"))->AsString(), QStringLiteral("EUR"));
    monedas->pbConforme->Click();
    EXPECT_EQ(mostrados, QStringList());
    // The confirm may leave the cursor on another row, so the first is fetched before the saved
    // text is read.
    monedas->Table1->First();
    EXPECT_EQ(monedas->Table1->FieldByName(QStringLiteral("Descripcion"))->AsString(), QStringLiteral("Euro"));
}

// Qt's own texts (the standard buttons, an edit box's context menu) speak
// Spanish once the program's start installs Qt's translations.
TEST(TraduccionesQt, QtsOwnTextsAreSpanish)
{
    // No program start is needed, just the installation itself. Without the translations translate
    // returns its source text, "Cancel", so the checks below cannot pass by chance.
    ASSERT_TRUE(qvn::app::InstalarTraduccionesQt());
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
    EXPECT_EQ(QCoreApplication::translate("QLineEdit", "&Undo"), QStringLiteral("&Deshacer"));
}
