// The start-up of the main window, company activation and change, and the
// menu's program items on a real data folder.
#include <support/ventanas/FormClientes.h>
#include <support/ventanas/MenuFixture.h>

#include <genew/core/InicializacionParametros.h>
#include <genew/core/ServicioSQL.h>
#include <genew/data/Encriptacion.h>
#include <genew/db/QVNTable.h>
#include <genew/forms/Lanzador.h>
#include <genew/forms/MarcoFormularios.h>
#include <genew/forms/PlantillasControles.h>
#include <genew/menu/ArranqueMenu.h>
#include <platform/sql/SqlEngine.h>
#include <platform/ui/VirtualKeys.h>

#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <functional>

using namespace qvn;
using namespace qvn::test;
using namespace qvn;

namespace {

// Company 1 of a first run carries the installation's name as its abbreviation.
const QString kCaptionEmpresa1 = QStringLiteral("Zembro ERP - Dozazaz az Edovari: Dozazaz az Edovari");

// Starts the whole main window on a real data folder that already holds ADMIN and company 1. Tests
// usually change rows with General, call Arrancar to log in, and then drive the window through its
// menu items or handlers, reading the outcome from principal, SesionAplicacion, ModuloDatos and
// the messages caught in mensajes. Globals and hooks that a test replaces are restored by that
// test.
class Pedimenu : public MenuFixture
{
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        Modulo(); // the tables and the administrator ADMIN with company 1
        modulo.reset();
    }
    // Adds a company but gives nobody access to it; the user's Empresas field must list its code
    // as well. Inside this class the name hides the Empresa that takes an SQL statement.
    void Empresa(int codigo, const QString &abreviatura)
    {
        General(QStringLiteral("INSERT INTO EMPRESA (Codigo, Nombre, Abreviatura) VALUES (?, ?, ?)"),
                {codigo, QStringLiteral("Empresa ") + abreviatura, abreviatura});
    }
    // Gives null when the name is unknown or belongs to something other than a menu item.
    TMenuItem *Item(const char *nombre)
    {
        return dynamic_cast<TMenuItem *>(principal->FindComponent(QString::fromUtf8(nombre)));
    }
};

} // namespace

TEST_F(Pedimenu, StartUpLogsInAndActivatesTheFirstCompany)
{
    Arrancar(QStringLiteral("ADMIN"), QStringLiteral("clave-admin"));
    // The messages are printed on failure because they tell why the start-up ended.
    EXPECT_FALSE(Application().Terminated()) << mensajes.Textos().join('|').toStdString();
    EXPECT_EQ(principal->CodigoSalida(), 0);
    EXPECT_EQ(SesionAplicacion.CodigoEmpresa, 1);
    // The caption joins the company's abbreviation and the program's title with a colon, and for
    // company 1 both are the same text.
    EXPECT_EQ(principal->Caption(), kCaptionEmpresa1);
    EXPECT_EQ(principal->TituloForm(), QStringLiteral("Dozazaz az Edovari"));
    EXPECT_TRUE(Item("CambioEmpresa1")->Enabled());
    EXPECT_TRUE(ModuloDatos != nullptr);
    EXPECT_TRUE(mensajes.Mostrados.empty()) << mensajes.Textos().join('|').toStdString();
}

TEST_F(Pedimenu, WrongKeyAndLockoutEndTheRunWithTheirMessages)
{
    const QString inicio2 =
        QStringLiteral("No ha sido posible iniciar la aplicación (2). Póngase en contacto con su distribuidor.");
    // Puts the application back to where another Arrancar can run. The main form is unset before
    // the components are destroyed, so Application never points at a freed window, and the
    // terminated flag has to be cleared because it would otherwise carry over to the next run.
    auto reiniciar = [] {
        Application().SetMainForm(nullptr);
        TApplicationRegistry::Instance().DestroyComponents();
        Application().ResetTerminated();
    };
    // Three failed log-ins use up the attempts. Each run ends with two messages, the wrong key and
    // then the failed start.
    for (int intento = 0; intento < 3; ++intento) {
        Arrancar(QStringLiteral("ADMIN"), QStringLiteral("mala"));
        EXPECT_TRUE(Application().Terminated());
        EXPECT_NE(principal->CodigoSalida(), 0);
        EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
                  (QStringList{QStringLiteral("¡La Clave de Acceso es incorrecta!"), inicio2}));
        reiniciar();
    }
    // The right key is now refused as well, so the failures are remembered across restarts and the
    // lockout wins over a correct key.
    Arrancar(QStringLiteral("ADMIN"), QStringLiteral("clave-admin"));
    EXPECT_TRUE(Application().Terminated());
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              (QStringList{
                  QStringLiteral("¡Su derecho de acceso ha sido revocado!. Contacte con el administrador del sistema."),
                  inicio2}));
}

TEST_F(Pedimenu, UserWithoutCompaniesCannotStart)
{
    // The key is right here, so what stops the start is the empty company list. It has its own
    // message and the general start-up one does not follow.
    General(QStringLiteral("UPDATE USUARIO SET Empresas = '' WHERE Codigo = 'ADMIN'"));
    Arrancar(QStringLiteral("ADMIN"), QStringLiteral("clave-admin"));
    EXPECT_TRUE(Application().Terminated());
    EXPECT_NE(principal->CodigoSalida(), 0);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              QStringList{QStringLiteral("¡Ud. no tiene acceso a ninguna empresa!")});
}

TEST_F(Pedimenu, CompanyChangeAcceptedRefusedAndCancelledByAnOpenForm)
{
    Arrancar(QStringLiteral("ADMIN"), QStringLiteral("clave-admin"));
    Empresa(2, QStringLiteral("E2"));
    // Empresas holds one code per line. The change is made after the log-in and still counts, so
    // the list is read again when the company is changed.
    General(QStringLiteral("UPDATE USUARIO SET Empresas = ? WHERE Codigo = 'ADMIN'"), {QStringLiteral("1\r\n2")});
    Empresa(5, QStringLiteral("E5"));
    TModalScript guion;
    TBusquedaVista vista;
    // The search is modal, so its answer must be queued before the click that opens it. This
    // answer looks for Codigo 5, and vista keeps what the search showed.
    guion.Answer(ElegirEnBusqueda(QString(), QStringLiteral("Codigo"), 5, &vista));

    mensajes.Mostrados.clear();
    principal->CambioEmpresa1Click(nullptr); // 5 is not among the user's companies: the search never offers it
    EXPECT_EQ(vista.NombreTabla, QStringLiteral("EMPRESA"));
    // The two lines "1" and "2" of Empresas become the filter "Codigo IN (1, 2)", which leaves out
    // company 5 although it exists.
    EXPECT_EQ(vista.FiltroRestrictivo, QStringLiteral("Codigo IN (1, 2)"));
    EXPECT_EQ(vista.Filas, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_TRUE(mensajes.Textos(QStringLiteral("A")).isEmpty());
    EXPECT_EQ(SesionAplicacion.CodigoEmpresa, 1);
    EXPECT_EQ(principal->Caption(), kCaptionEmpresa1);

    // A form that refuses to close keeps the company.
    RegistrarClaseForm(QStringLiteral("fFACTCLIE"), ClaseForm<TfFACTCLIE>());
    // Opens the customer form from its menu item, so that the company change has a window to
    // close.
    principal->AbrirPrograma(Item("Clientes1"), QStringLiteral("fFACTCLIE"));
    TForm *clientes = principal->Instancia(QStringLiteral("fFACTCLIE"));
    ASSERT_TRUE(clientes);
    // The form vetoes its own closing, which must stop the change before anything of company 1 is
    // touched.
    clientes->SetOnCloseQuery([](TComponent *, bool &CanClose) { CanClose = false; });
    // Each answer serves one search, so every further company change queues its own.
    guion.Answer(ElegirEnBusqueda(QString(), QStringLiteral("Codigo"), 2));
    principal->CambioEmpresa1Click(nullptr);
    EXPECT_EQ(SesionAplicacion.CodigoEmpresa, 1);
    EXPECT_EQ(principal->MDIChildCount(), 1);

    // With the veto gone, the same choice goes through.
    clientes->SetOnCloseQuery(nullptr);
    guion.Answer(ElegirEnBusqueda(QString(), QStringLiteral("Codigo"), 2));
    principal->CambioEmpresa1Click(nullptr);
    EXPECT_EQ(SesionAplicacion.CodigoEmpresa, 2);
    EXPECT_EQ(principal->Caption(), QStringLiteral("Zembro ERP - E2: Dozazaz az Edovari"));
    // Closed forms are freed while messages are processed; counting before that could still find
    // the customer form.
    Application().ProcessMessages();
    EXPECT_EQ(principal->MDIChildCount(), 0);
    // The connection follows the company: its code ends the database name, so company 2 uses
    // QVNMODELO2.
    EXPECT_EQ(ModuloDatos->Conexion(QStringLiteral("Database"))->DatabaseName(), QStringLiteral("QVNMODELO2"));

    guion.Answer(ElegirEnBusqueda(QString(), QStringLiteral("Codigo"), 2));
    principal->CambioEmpresa1Click(nullptr); // the same company again does nothing
    EXPECT_EQ(SesionAplicacion.CodigoEmpresa, 2);
}

TEST_F(Pedimenu, ACompanyThatCannotBeOpenedLeavesTheActiveOneWholeAndSaysWhy)
{
    Arrancar(QStringLiteral("ADMIN"), QStringLiteral("clave-admin"));
    Empresa(2, QStringLiteral("E2"));
    General(QStringLiteral("UPDATE USUARIO SET Empresas = ? WHERE Codigo = 'ADMIN'"), {QStringLiteral("1\r\n2")});
    // Company 2's database file is there but holds no database.
    QFile archivo(sql::Engine::Instance().DataFolder() + QStringLiteral("/qvnmodelo2.db"));
    ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
    archivo.write(QByteArray(4096, 'x'));
    // Closing flushes the bytes to disk before the engine tries to read them.
    archivo.close();
    TModalScript guion;
    guion.Answer(ElegirEnBusqueda(QString(), QStringLiteral("Codigo"), 2));
    // An open form shows whether the failed change closed windows before it knew that the new
    // company could be opened.
    RegistrarClaseForm(QStringLiteral("fFACTCLIE"), ClaseForm<TfFACTCLIE>());
    principal->AbrirPrograma(Item("Clientes1"), QStringLiteral("fFACTCLIE"));
    // Kept so that the pointer can be compared afterwards: an equal value means the module was not
    // replaced.
    TModuloDatos *modulo = ModuloDatos;
    mensajes.Mostrados.clear();
    principal->CambioEmpresa1Click(nullptr);
    const QStringList avisos = mensajes.Textos(QStringLiteral("A"));
    ASSERT_EQ(avisos.size(), 1);
    // Only the start is compared, because the reason that follows comes from the failed opening.
    EXPECT_TRUE(avisos[0].startsWith(QStringLiteral("¡No ha sido posible activar la empresa 2!. Motivo: ")))
        << avisos[0].toStdString();
    EXPECT_EQ(SesionAplicacion.CodigoEmpresa, 1);
    EXPECT_EQ(principal->Caption(), kCaptionEmpresa1);
    EXPECT_EQ(ModuloDatos, modulo); // the data modules were not freed
    EXPECT_EQ(principal->MDIChildCount(), 1);
    EXPECT_EQ(ModuloDatos->Conexion(QStringLiteral("Database"))->DatabaseName(), QStringLiteral("QVNMODELO1"));
    // Runs a real query, since an unchanged database name alone would not prove that the
    // connection still works. The count comes back as text.
    EXPECT_EQ(EjecutarSentenciaSQL(QStringLiteral("SELECT COUNT(*) FROM SYSOBJECTS WHERE name = 'NADA'")),
              QStringLiteral("0"));
}

TEST_F(Pedimenu, ProgramItemsOpenReadOnlyRefuseOrSayTheyAreNotBuilt)
{
    Arrancar(QStringLiteral("ADMIN"), QStringLiteral("clave-admin"));
    RegistrarClaseForm(QStringLiteral("fFACTCLIE"), ClaseForm<TfFACTCLIE>());
    // Programs are named by their titles without the "&". The rights are written after the log-in
    // and apply to the clicks below, so they are not fixed at start-up.
    General(QStringLiteral("UPDATE USUARIO SET ProgramasSoloLectura = 'Maestro de Clientes', "
                           "ProgramasNoAccesibles = 'Maestro de Monedas' WHERE Codigo = 'ADMIN'"));
    mensajes.Mostrados.clear();
    Item("Clientes1")->Click();
    auto *clientes = dynamic_cast<TfFACTCLIE *>(principal->Instancia(QStringLiteral("fFACTCLIE")));
    ASSERT_TRUE(clientes);
    // Read-only rights reach the form's table; the form itself still opens.
    EXPECT_TRUE(clientes->Table1->ReadOnly());
    // A second click finds the open form and makes no other.
    Item("Clientes1")->Click();
    EXPECT_EQ(principal->MDIChildCount(), 1);
    EXPECT_EQ(principal->Instancia(QStringLiteral("fFACTCLIE")), clientes);

    Item("Monedas1")->Click();
    EXPECT_EQ(mensajes.Textos(QStringLiteral("I")),
              QStringList{QStringLiteral("Vd. no tiene acceso al programa Maestro de Monedas")});
    Item("FormasPago1")->Click();
    // The list was not cleared, so this is the second message after the refusal. value(1) gives an
    // empty string if it is missing, which fails the comparison without stopping the test.
    EXPECT_EQ(mensajes.Textos(QStringLiteral("I")).value(1),
              QStringLiteral("¡El programa Maestro de Formas de Pago no está disponible en esta versión!"));
    EXPECT_EQ(principal->MDIChildCount(), 1);
}

TEST_F(Pedimenu, MenuTreeCaptionsAndPaths)
{
    Arrancar(QStringLiteral("ADMIN"), QStringLiteral("clave-admin"));
    // Each row gives an item, its own caption and its path. The two differ where a caption makes
    // no sense alone: "&Globales" becomes "&Parámetros &Globales", while "&Cambio Empresa" stays
    // as it is and its parent menu is not added.
    const struct
    {
        const char *item;
        const char *caption;
        const char *camino;
    } casos[] = {
        {"Aplicacion", "&Aplicación", "&Aplicación"},
        {"CambioEmpresa1", "&Cambio Empresa", "&Cambio Empresa"},
        {"Globales1", "&Globales", "&Parámetros &Globales"},
        {"Aplicacion1", "de &Dozazaz az Edovari", "&Parámetros de &Dozazaz az Edovari"},
        {"MaestrodeEspecificacionesdeGAClienteArtculo1",
         "Maestro de Especificaciones de Gr&upos de Análisis Cliente-Artículo",
         "Maestro de Especificaciones de Gr&upos de Análisis Cliente-Artículo"},
        {"deComercial1", "de Comercial", "Búsqueda de Irregularidades de Comercial"},
        {"ImportacindepedidosWeb1", "Gestión de Pedidos &Web (Cestas)", "Gestión de Pedidos &Web (Cestas)"},
        {"IntroducciondeAlbaranes1", "Introducción de &Albaranes", "Introducción de &Albaranes"},
        {"AcercadeMenu", "A&cerca de ...", "A&cerca de ..."},
    };
    for (const auto &caso : casos) {
        TMenuItem *item = Item(caso.item);
        // Stops here on a missing item, as the next lines use the pointer.
        ASSERT_TRUE(item) << caso.item;
        EXPECT_EQ(item->Caption(), QString::fromUtf8(caso.caption));
        EXPECT_EQ(ExtraerCaptiondeArbol(item), QString::fromUtf8(caso.camino));
    }
    EXPECT_EQ(principal->MainMenu1->Count(), 8);
    EXPECT_EQ(Item("Tablas1")->Count(), 22);
    EXPECT_EQ(Item("Procesos1")->Count(), 14);
    // A component that is not a menu item has no path, so the result is empty.
    EXPECT_TRUE(ExtraerCaptiondeArbol(principal).isEmpty());
}

// Alt and a letter reach one item of a menu: no two items of one menu (nor
// two menus of the bar) share the letter after "&".
TEST_F(Pedimenu, NoTwoItemsOfAMenuShareTheirAccelerator)
{
    Arrancar(QStringLiteral("ADMIN"), QStringLiteral("clave-admin"));
    // "&&" is an ampersand shown, not an accelerator.
    const auto letra = [](const QString &Caption) {
        // Steps two characters at a time past "&&". In "A && B&c" the first "&" is at 2 and is
        // followed by another, so the search goes on from 4, finds the one at 6 and returns "c".
        // An "&" at the very end marks nothing. Lower case makes "&C" and "&c" clash, as they do
        // on the keyboard.
        for (qsizetype i = Caption.indexOf(u'&'); i >= 0 && i + 1 < Caption.size(); i = Caption.indexOf(u'&', i + 2))
            if (Caption.at(i + 1) != u'&')
                return Caption.at(i + 1).toLower();
        return QChar();
    };
    // A std::function with a declared type, because the lambda calls itself for the submenus and
    // captures its own name by reference.
    const std::function<void(const QString &, const QList<TMenuItem *> &)> revisar =
        [&](const QString &Menu, const QList<TMenuItem *> &Items) {
            // A new table for each menu: the same letter may be used again in a submenu or in a
            // neighbouring menu.
            QHash<QChar, QString> usadas;
            for (TMenuItem *item : Items) {
                if (const QChar c = letra(item->Caption()); !c.isNull()) {
                    EXPECT_FALSE(usadas.contains(c)) << Menu.toStdString() << ": " << item->Caption().toStdString()
                                                     << " / " << usadas.value(c).toStdString();
                    // Stored after the check, so a clash is reported with the caption that had the
                    // letter first.
                    usadas.insert(c, item->Caption());
                }
                QList<TMenuItem *> hijos;
                for (int i = 0; i < item->Count(); ++i)
                    hijos << item->Items(i);
                if (!hijos.isEmpty())
                    revisar(item->Caption(), hijos);
            }
        };
    // The bar is checked like any other menu, with its top-level items as one list.
    QList<TMenuItem *> barra;
    for (int i = 0; i < principal->MainMenu1->Count(); ++i)
        barra << principal->MainMenu1->Items(i);
    revisar(QStringLiteral("MainMenu1"), barra);
}

TEST_F(Pedimenu, StartUpProgramsRunAfterActivation)
{
    RegistrarClaseForm(QStringLiteral("fFACTCLIE"), ClaseForm<TfFACTCLIE>());
    // Written in lower case while the title has capitals, so the match ignores case. It is set
    // before Arrancar so that the start-up finds it.
    General(QStringLiteral("UPDATE USUARIO SET ProgramasActivos = 'maestro de clientes' WHERE Codigo = 'ADMIN'"));
    Arrancar(QStringLiteral("ADMIN"), QStringLiteral("clave-admin"));
    // The test calls the activation handler itself and does not wait for the window system to do
    // so.
    principal->FormActivate(principal);
    EXPECT_TRUE(principal->Instancia(QStringLiteral("fFACTCLIE")));
    EXPECT_EQ(principal->MDIChildCount(), 1);
}

TEST_F(Pedimenu, HelpFollowsTheActiveFormAndClosesThePreviousViewer)
{
    // The launcher is global and the replacement refers to the local list temas, so the original
    // must be back before the test ends.
    const auto original = LanzadorAyuda;
    QStringList temas;
    LanzadorAyuda = [&](const QString &Tema) { temas.append(Tema); };
    // Each line maps a window's title to a help topic, here 10 for the program itself and 42 for
    // the customer form. The title keeps its "&".
    SesionAplicacion.MapaQVNWIN = {QStringLiteral("Dozazaz az Edovari=10"), QStringLiteral("Maestro de &Clientes=42")};
    Arrancar(QStringLiteral("ADMIN"), QStringLiteral("clave-admin"));
    auto pulsarF1 = [&] {
        // One key press arrives both as a key event and as the menu's shortcut. Help must open
        // once, not twice, which the exact list of topics below proves.
        Word tecla = vk::VK_F1;
        principal->FormKeyDown(principal, tecla, {});
        // A failed ASSERT leaves only this lambda, so the test still goes on to restore the
        // launcher.
        ASSERT_TRUE(EjecutarShortCutMenu(Item("Ayuda1"), QKeySequence(Qt::Key_F1)));
    };
    // No child window is open, so the topic is that of the program.
    pulsarF1();
    EXPECT_EQ(temas, QStringList{QStringLiteral("10")});

    RegistrarClaseForm(QStringLiteral("fFACTCLIE"), ClaseForm<TfFACTCLIE>());
    Item("Clientes1")->Click();
    // A plain window with the help viewer's title plays the viewer left open by an earlier
    // request.
    QWidget visor;
    visor.setWindowTitle(QStringLiteral("Ayuda de Zembro ERP"));
    visor.show();
    pulsarF1();
    EXPECT_EQ(temas.value(1), QStringLiteral("42"));
    // The old viewer is hidden only after its close has been processed.
    Application().ProcessMessages();
    EXPECT_FALSE(visor.isVisible());

    // Opening the help menu updates its entries: one for the active form, with that form's title,
    // and one for the program.
    principal->Ayuda1Click(nullptr);
    EXPECT_TRUE(Item("Ayudade")->Visible());
    EXPECT_EQ(Item("Ayudade")->Caption(), QStringLiteral("A&yuda de Maestro de &Clientes"));
    EXPECT_EQ(Item("AyudadeMenu")->Caption(), QStringLiteral("&Ayuda de Dozazaz az Edovari"));
    principal->Instancia(QStringLiteral("fFACTCLIE"))->SetCaption(QStringLiteral("Sin tema"));
    principal->AyudadeClick(nullptr); // not in the map: the program's topic
    EXPECT_EQ(temas.value(2), QStringLiteral("10"));
    LanzadorAyuda = original;
}

TEST_F(Pedimenu, WithoutAHelpViewerHelpSaysSoPlainly)
{
    Arrancar(QStringLiteral("ADMIN"), QStringLiteral("clave-admin"));
    // The launcher is left alone here, so both entries run into the absence of a viewer. The
    // messages are cleared on each turn so that each entry is seen to speak for itself.
    for (const char *nombre : {"IndicedeAyuda", "AyudadeMenu"}) {
        mensajes.Mostrados.clear();
        Item(nombre)->Click();
        EXPECT_EQ(mensajes.Textos(QStringLiteral("I")),
                  QStringList{QStringLiteral("La ayuda no está disponible en esta instalación.")})
            << nombre;
    }
}

TEST_F(Pedimenu, TheWebLinkFollowsItsSetting)
{
    // Pairs of a setting and the link it yields: "Por Defecto" gives the default address,
    // "Ninguna" gives none, and another address is used as written.
    const struct
    {
        const char *valor;
        const char *enlace;
    } casos[] = {
        {"", "www.zembroerp.example"},
        {"Por Defecto", "www.zembroerp.example"},
        {"Ninguna", ""},
        {"www.distribuidor.example", "www.distribuidor.example"},
    };
    for (const auto &caso : casos) {
        EXPECT_EQ(ResolverURLAccesoMenuWeb(QString::fromUtf8(caso.valor), QStringLiteral("www.zembroerp.example")),
                  QString::fromUtf8(caso.enlace))
            << caso.valor;
        // The window gets the link already resolved, so the rest of the loop checks only how it is
        // displayed.
        ParametrosAplicacion.URLAccesoMenuWebDistribuidor = QString::fromUtf8(caso.enlace);
        Arrancar(QStringLiteral("ADMIN"), QStringLiteral("clave-admin"));
        principal->FormActivate(principal);
        EXPECT_EQ(principal->IrAPaginaWeb->Caption(), QString::fromUtf8(caso.enlace));
        // isVisibleTo tells whether the label would show inside principal, whether or not
        // principal itself is on screen. The right-hand side is true when the link has at least
        // one character.
        EXPECT_EQ(principal->IrAPaginaWeb->isVisibleTo(principal), *caso.enlace != 0) << caso.valor;
        // The main form is unset before it is destroyed, and the next turn starts with a new
        // window.
        Application().SetMainForm(nullptr);
        TApplicationRegistry::Instance().DestroyComponents();
    }
}

TEST_F(Pedimenu, SpecialApplicationsAndDividersShowNoFileNameAndNoStrayDash)
{
    Arrancar(QStringLiteral("ADMIN"), QStringLiteral("clave-admin"));
    // Points to a folder that does not exist, so the launch has to fail. The message must then
    // name the program by its title and not by its file.
    ParametrosAplicacion.DirectorioAplicacion = QDir::currentPath() + QStringLiteral("/no-instalado/");
    mensajes.Mostrados.clear();
    Item("AplicacionesEspeciales1")->Click();
    ASSERT_EQ(mensajes.Mostrados.size(), 1);
    EXPECT_FALSE(mensajes.Textos().join(u'|').contains(ProgramaAplicacionesEspeciales));
    EXPECT_TRUE(mensajes.Textos().join(u'|').contains(QStringLiteral("Aplicaciones Especiales")));
    int divisores = 0;
    // Walks the components of the main form and not the menu tree, which finds dividers at any
    // depth in one loop.
    for (int i = 0; i < principal->ComponentCount(); ++i)
        if (auto *item = dynamic_cast<TMenuItem *>(principal->Components(i)); item && item->Caption() == u"-") {
            ++divisores;
            // A caption of "-" must turn into a real separator with no text; otherwise the dash
            // itself would be drawn.
            EXPECT_TRUE(item->Action()->isSeparator()) << item->Name().toStdString();
            EXPECT_TRUE(item->Action()->text().isEmpty()) << item->Name().toStdString();
        }
    // Keeps the loop from passing because it found no dividers at all.
    EXPECT_GT(divisores, 5);
}

TEST_F(Pedimenu, WindowMenuListsTheChildrenAndIconsLineUpAtTheBottom)
{
    RegistrarClaseForm(QStringLiteral("fFACTCLIE"), ClaseForm<TfFACTCLIE>());
    Arrancar(QStringLiteral("ADMIN"), QStringLiteral("clave-admin"));
    principal->resize(1000, 700);
    principal->ActualizarListaVentanas();
    QMenu *ventana = Item("Ventana1")->Action()->menu();
    // With no child windows the menu holds just its fixed entry, without a separator.
    EXPECT_EQ(ventana->actions().size(), 1);

    Item("Clientes1")->Click();
    principal->ActualizarListaVentanas();
    principal->ActualizarListaVentanas(); // rebuilt, not added twice
    QStringList textos;
    for (QAction *accion : ventana->actions())
        textos.append(accion->isSeparator() ? QStringLiteral("-") : accion->text());
    // Windows are numbered from 1 and the number gets an accelerator of its own in front of the
    // form's caption.
    EXPECT_EQ(textos, (QStringList{"&Organizar Iconos", "-", "&1 Maestro de &Clientes"}));
    // The only window is also the active one, so its entry is checked.
    EXPECT_TRUE(ventana->actions().last()->isChecked());

    // Only minimised windows have icons to arrange.
    for (int i = 0; i < principal->MDIChildCount(); ++i)
        principal->MDIChildren(i)->SetWindowState(TWindowState::wsMinimized);
    principal->OrganizarIconos1Click(nullptr);
    QMdiSubWindow *primero = principal->MDIChildren(0)->MdiSubWindow();
    EXPECT_EQ(primero->x(), 0);
    // The icon's lower edge touches the bottom of the area: its top plus its height equals the
    // height of the MDI area.
    EXPECT_EQ(primero->y() + primero->height(), principal->MdiArea()->height());
}

// The web address, the company's logo and the theme's icon lie on the
// windows' background: an open window covers them.
TEST_F(Pedimenu, TheBackgroundsDecorationsStayUnderTheOpenWindows)
{
    RegistrarClaseForm(QStringLiteral("fFACTCLIE"), ClaseForm<TfFACTCLIE>());
    Arrancar(QStringLiteral("ADMIN"), QStringLiteral("clave-admin"));
    principal->FormActivate(principal);
    Item("Clientes1")->Click();
    ASSERT_EQ(principal->MDIChildCount(), 1);
    // Qt keeps sibling widgets in stacking order, the later ones on top, so an index in this list
    // tells which widget covers which.
    const QObjectList hermanos = principal->MdiArea()->viewport()->children();
    const qsizetype ventana = hermanos.indexOf(principal->MDIChildren(0)->MdiSubWindow());
    // indexOf gives -1 for a window that is not in this viewport, and the comparison below would
    // then mean nothing.
    ASSERT_GE(ventana, 0);
    for (const char *nombre : {"IrAPaginaWeb", "ImagenLogotipo", "InfoTheme", "ImagenQVN"})
        if (auto *decoracion = dynamic_cast<QWidget *>(principal->FindComponent(QString::fromLatin1(nombre)))) {
            const qsizetype posicion = hermanos.indexOf(decoracion);
            EXPECT_TRUE(posicion >= 0 && posicion < ventana) << nombre << " at " << posicion;
        }
}

TEST_F(Pedimenu, ClosingTheProgramHandsTheHiddenControlsToTheUsersTyped)
{
    Arrancar(QStringLiteral("ADMIN"), QStringLiteral("clave-admin"));
    // Both the administrator mode and the list of hidden controls are globals that the closing
    // handler reads.
    ParametrosAplicacion.ModoAdministradorActivado = true;
    ListaControlesNoVisibles = {QStringLiteral("fFACTCLIE.EditNif")};
    // The answers are used in the order given, one for each question asked during the close.
    mensajes.Respuestas = {QStringLiteral("NO"), QStringLiteral("ADMIN")};
    TCloseAction accion = TCloseAction::caFree;
    principal->FormClose(principal, accion);
    // The list is stored in ADMIN's settings with a comma after each control, so a single control
    // also ends in one.
    EXPECT_EQ(ModuloDatos->LeerConfiguracionUsuario(QStringLiteral("ADMIN"), QStringLiteral("ControlesNoVisibles"), {}),
              QStringLiteral("fFACTCLIE.EditNif,"));
    // The hand-over must not turn the close into a cancelled one.
    EXPECT_EQ(accion, TCloseAction::caFree);
    EXPECT_TRUE(mensajes.Respuestas.empty()) << "the hand-over runs once";
    // The list is global and would otherwise hide the control in later tests.
    ListaControlesNoVisibles.clear();
}

TEST_F(Pedimenu, StartUpOpensMessagingAndACompanyChangeSetsTheMenuUpAgain)
{
    // A copy of all the hooks, taken before one is replaced, so the last line can put them back
    // together.
    const auto ganchos = GanchosArranque();
    QStringList iniciados;
    GanchosArranque().IniciarPrograma = [&](const QString &Programa, const QStringList &Argumentos,
                                            const QByteArray &Entrada) {
        // Flattens a launch into one text: program, arguments and standard input, separated by
        // "|". The folder is dropped because it depends on the installation.
        iniciados.append(QFileInfo(Programa).fileName() + QLatin1Char('|') + Argumentos.join(QLatin1Char('|')) +
                         QLatin1Char('|') + QString::fromUtf8(Entrada));
        // Reports success without starting a process.
        return StartResult::Started;
    };
    int menus = 0;
    GanchosFormularios().insert(QStringLiteral("RebuildMainMenu"), [&](TForm *, TComponent *) { ++menus; });
    ParametrosAplicacion.MensajeriaInternaActivada = true;
    Arrancar(QStringLiteral("ADMIN"), QStringLiteral("clave-admin"));
    // Messaging is launched during Arrancar, before any activation. The key comes last, in Entrada
    // and not in Argumentos, where other processes could read it on the command line.
    EXPECT_EQ(iniciados, QStringList{QStringLiteral("qvnmensajeria|ADMIN|@0|Modo=Inicio|clave-admin\n")});
    // A window is activated many times in a run, so the second call must leave the counter at 1.
    principal->FormActivate(principal);
    principal->FormActivate(principal);
    EXPECT_EQ(menus, 1); // once per run

    Empresa(2, QStringLiteral("E2"));
    General(QStringLiteral("UPDATE USUARIO SET Empresas = ? WHERE Codigo = 'ADMIN'"), {QStringLiteral("1\r\n2")});
    TModalScript guion;
    guion.Answer(ElegirEnBusqueda(QString(), QStringLiteral("Codigo"), 2));
    principal->CambioEmpresa1Click(nullptr);
    EXPECT_EQ(SesionAplicacion.CodigoEmpresa, 2);
    EXPECT_EQ(menus, 2); // and again after a company change
    // The hook refers to the local counter and must not outlive the test.
    GanchosFormularios().remove(QStringLiteral("RebuildMainMenu"));
    GanchosArranque() = ganchos;
}

TEST_F(Pedimenu, DoubleDashItemsBecomeDisabledDividers)
{
    Arrancar(QStringLiteral("ADMIN"), QStringLiteral("clave-admin"));
    // Created with principal as its owner, so it is freed along with the main form.
    auto *divisor = principal->Add<TMenuItem>(QStringLiteral("Divisor1"));
    divisor->SetCaption(QStringLiteral("--"));
    Item("BsquedadeIrregularidadesComercial1")->Add(divisor);
    // The item was added after start-up, so the options are applied once more to reach it.
    principal->SetOpcionesMenu();
    EXPECT_FALSE(divisor->Enabled());
    EXPECT_TRUE(divisor->Action()->isSeparator());
    // An ordinary item must come through the same pass enabled and still not a separator.
    EXPECT_TRUE(Item("Globales2")->Enabled());
    EXPECT_FALSE(Item("Globales2")->Action()->isSeparator());
}
