// The side menu of the "Lateral" interface on the real main window (groups,
// rows, favourites per executable and company, the switch) and the
// menu-option search of every interface.
#include <support/ventanas/FormClientes.h>
#include <support/ventanas/MenuFixture.h>

#include <genew/data/Funciones.h>
#include <genew/forms/GanchosPrograma.h>
#include <genew/forms/Lanzador.h>
#include <genew/menu/GanchosServicios.h>
#include <genew/menu/MenuLateral.h>
#include <genew/servicios/ActividadAplicacion.h>
#include <genew/servicios/AspectoFormularios.h>
#include <platform/ui/GroupBar.h>

#include <QKeyEvent>

using namespace qvn;
using namespace qvn::test;

namespace {

// Runs the real main window and looks its parts up by component name. The dialogs of the side menu
// are hooks, so a test can answer them without a window.
class SideMenu : public MenuFixture
{
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        Modulo();
        modulo.reset();
        // A copy of the hooks as they stand, because tests put lambdas in them that refer to their
        // own local variables.
        dialogos = DialogosMenuLateral();
        InstalarServiciosFormularios();
        // Makes the customer form available to "Maestro de Clientes"; other tests use programs
        // without a form to see the "no está disponible" notice.
        RegistrarClaseForm(QStringLiteral("fFACTCLIE"), ClaseForm<TfFACTCLIE>());
    }
    void TearDown() override
    {
        DialogosMenuLateral() = dialogos;
        // The handler belongs to the application and not to the window, so it is removed before
        // the base takes the rest down.
        Application().SetOnMessage(nullptr);
        MenuFixture::TearDown();
    }
    // The mode has to be set before the start, when the main window is laid out. The assertion
    // leaves just this function, not the test that called it.
    void ArrancarEn(const char *modo)
    {
        ParametrosAplicacion.ModalidadInterfazOperativa = QString::fromUtf8(modo);
        Arrancar(QStringLiteral("ADMIN"), QStringLiteral("clave-admin"));
        ASSERT_FALSE(Application().Terminated()) << mensajes.Textos().join('|').toStdString();
    }
    // Gives null both when no component has the name and when it is of another class.
    template <class T> T *Componente(const char *nombre)
    {
        return dynamic_cast<T *>(principal->FindComponent(QString::fromUtf8(nombre)));
    }
    TGroupBar *Barra(const char *nombre) { return Componente<TGroupBar>(nombre); }
    TSpeedButton *Conmutar() { return Componente<TSpeedButton>("pbConmutarMenu"); }
    // The captions as stored, with their '&' marks and the rows that act as separators.
    static QStringList Filas(TGroupBarGroup *grupo)
    {
        QStringList filas;
        for (int i = 0; i < grupo->ItemCount(); ++i)
            filas << grupo->Items(i)->Caption();
        return filas;
    }
    // Compares the whole caption, '&' included, and gives the first match or null.
    static TGroupItem *Fila(TGroupBarGroup *grupo, const QString &caption)
    {
        for (int i = 0; i < grupo->ItemCount(); ++i)
            if (grupo->Items(i)->Caption() == caption)
                return grupo->Items(i);
        return nullptr;
    }
    // The bar itself must exist; an unknown caption gives null.
    TGroupBarGroup *Grupo(const char *barra, const QString &caption)
    {
        for (int i = 0; i < Barra(barra)->GroupCount(); ++i)
            if (Barra(barra)->Groups(i)->Caption() == caption)
                return Barra(barra)->Groups(i);
        return nullptr;
    }
    // The favourites dialog moves these programs to the favourites list.
    void ElegirFavoritos(const QStringList &programas)
    {
        // A holds the available programs and B the favourites. A name goes over only if it was in
        // A, so a misspelt one changes nothing. The list is captured by value because the hook
        // outlives this call.
        DialogosMenuLateral().IntercambiarListas = [this, programas](const QString &Parametros, QString &A,
                                                                     QString &B) {
            parametrosVistos = Parametros;
            QStringList a = LineasDeTexto(A), b = LineasDeTexto(B);
            for (const QString &programa : programas)
                if (a.removeOne(programa))
                    b << programa;
            A = TextoDeLineas(a);
            B = TextoDeLineas(b);
            return QString();
        };
    }
    // The stored lines of one section without the blank ones, in the order in which they were
    // saved.
    QStringList Seccion(const QString &seccion)
    {
        QStringList lineas = LineasDeTexto(SeccionTexto(seccion, Favoritos()));
        lineas.removeAll(QString());
        return lineas;
    }
    // Reads the stored configuration again at each call, so it shows what was really saved. The
    // text holds the sections of several companies.
    QString Favoritos()
    {
        return ModuloDatos->LeerConfiguracionUsuario(QStringLiteral("ADMIN"), QStringLiteral("Favoritos"), {});
    }

    TDialogosMenuLateral dialogos;
    QString parametrosVistos;
};

} // namespace

TEST_F(SideMenu, ThePanelHasAGroupPerTopLevelMenuAndRowsThatOpenPrograms)
{
    ArrancarEn("Lateral");
    auto *panel = Componente<TPanel>("PanelGroupBarMenu");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Owner(), principal);
    // Visibility is asked relative to the main window, so the answer does not depend on that
    // window being on screen.
    EXPECT_TRUE(panel->isVisibleTo(principal));
    EXPECT_TRUE(Componente<TSpeedButton>("pbBuscar")->isVisibleTo(principal));
    EXPECT_EQ(DesplazamientoMenuLateral(), ScaleValue(100));
    // The panel is twice as wide as the offset applied to the window's contents.
    EXPECT_EQ(panel->Width(), 2 * DesplazamientoMenuLateral());
    EXPECT_FALSE(principal->MainMenu1->isVisibleTo(principal));
    for (const char *boton : {"pbConfigurar", "pbExpandir", "pbCompactar", "pbBuscar", "pbConmutarMenu"})
        EXPECT_NE(Componente<TSpeedButton>(boton), nullptr) << boton;
    EXPECT_EQ(Componente<TSpeedButton>("pbBuscar")->Hint(), QStringLiteral("Buscar Opción de Menú (Alt + F11)"));
    EXPECT_EQ(Componente<TSpeedButton>("pbBuscar")->Caption(), QStringLiteral("BU"));

    TGroupBar *menu = Barra("GroupBarMenu");
    ASSERT_NE(menu, nullptr);
    // Two lists in one pass: the groups in menu order, and those open after the start, which is
    // "Procesos" alone.
    QStringList grupos, abiertos;
    for (int i = 0; i < menu->GroupCount(); ++i) {
        grupos << menu->Groups(i)->Caption();
        if (menu->Groups(i)->Opened())
            abiertos << menu->Groups(i)->Caption();
    }
    EXPECT_EQ(grupos,
              (QStringList{"Aplicación", "Tablas", "Procesos", "Informes", "Utilidades", "Adicional", "Ayuda"}));
    EXPECT_EQ(abiertos, QStringList{"Procesos"});
    // No option is shown cut ("Introducción d…dos de Cliente"): a long one goes on in a further line.
    menu->OpenAll();
    // Lets the pending layout run first, since the text shown is settled when the rows get their
    // sizes.
    QCoreApplication::processEvents();
    for (int i = 0; i < menu->GroupCount(); ++i)
        for (int j = 0; j < menu->Groups(i)->ItemCount(); ++j)
            if (TGroupItem *fila = menu->Groups(i)->Items(j); fila->Enabled()) {
                // A long caption is broken by putting a line break where a space was. Undoing that
                // must give the full caption; a shortened one would differ. Disabled rows are
                // separators and are passed over.
                EXPECT_EQ(fila->ShownCaption().replace(u'\n', u' '), fila->Caption());
            }
    // Goes back to the state after the start, with "Procesos" as the open group.
    menu->CloseAll();
    Grupo("GroupBarMenu", QStringLiteral("Procesos"))->SetOpened(true);

    // Submenus are headings one level up, their programs links; inner separators are disabled dotted rows.
    TGroupBarGroup *tablas = Grupo("GroupBarMenu", QStringLiteral("Tablas"));
    TGroupItem *parametros = Fila(tablas, QStringLiteral("&Parámetros"));
    TGroupItem *globales = Fila(tablas, QStringLiteral("&Globales"));
    ASSERT_TRUE(parametros && globales);
    // A submenu's row is a mere heading without a click handler, at level 0; the program under it
    // has one and sits at level 1.
    EXPECT_FALSE(parametros->OnClick());
    EXPECT_TRUE(globales->OnClick());
    EXPECT_EQ(parametros->IndentLevel(), 0);
    EXPECT_EQ(globales->IndentLevel(), 1);
    // The row keeps a pointer to the menu item it stands for.
    EXPECT_EQ(globales->Data(), principal->FindComponent(QStringLiteral("Globales1")));
    const QStringList filas = Filas(tablas);
    // The separator is the row just before "de &Almacén". If that caption were missing, the index
    // would be -2 and the assertion would stop the test before it is used.
    const qsizetype separador = filas.indexOf(QStringLiteral("de &Almacén")) - 1;
    ASSERT_GT(separador, 0);
    EXPECT_TRUE(filas[separador].startsWith(QStringLiteral("··")));
    EXPECT_FALSE(tablas->Items(static_cast<int>(separador))->Enabled());
    // "&Aplicación" starts and ends with programs: no separator at either end of a group.
    EXPECT_FALSE(Filas(Grupo("GroupBarMenu", QStringLiteral("Aplicación"))).first().startsWith(QStringLiteral("·")));

    // A row opens its program, or says it is not available.
    Fila(tablas, QStringLiteral("Maestro de &Clientes"))->Click();
    EXPECT_NE(principal->Instancia(QStringLiteral("fFACTCLIE")), nullptr);
    EXPECT_EQ(Fila(tablas, QStringLiteral("Maestro de &Clientes"))->FontColor(), QColor(Qt::blue));
    Fila(tablas, QStringLiteral("Maestro de &Formas de Pago"))->Click();
    // The notice names the program without the '&' of its caption.
    EXPECT_EQ(mensajes.Textos(QStringLiteral("I")).value(0),
              QStringLiteral("¡El programa Maestro de Formas de Pago no está disponible en esta versión!"));

    // No favourites yet: the menu bar shows and the switch offers the favourites.
    EXPECT_TRUE(menu->isVisibleTo(principal));
    // Down and the caption go together: with the menu showing, the button is up and its caption
    // names the other bar, the one it leads to.
    EXPECT_FALSE(Barra("GroupBarFavoritos")->Visible());
    EXPECT_FALSE(Conmutar()->Down());
    EXPECT_EQ(Conmutar()->Caption(), QStringLiteral("Favoritos"));
    // The same call goes both ways: the first shows the favourites and hides the menu, the second
    // reverses it.
    ConmutarMenuFavoritos();
    EXPECT_TRUE(Barra("GroupBarFavoritos")->Visible());
    EXPECT_FALSE(menu->Visible());
    EXPECT_EQ(Conmutar()->Caption(), QStringLiteral("Menú"));
    ConmutarMenuFavoritos();
    EXPECT_TRUE(menu->Visible());

    ExpandirGruposMenuLateral();
    for (int i = 0; i < menu->GroupCount(); ++i)
        EXPECT_TRUE(menu->Groups(i)->Opened());
    ColapsarGruposMenuLateral();
    for (int i = 0; i < menu->GroupCount(); ++i)
        EXPECT_FALSE(menu->Groups(i)->Opened());
}

TEST_F(SideMenu, FavouritesAreKeptPerExecutableAndCompany)
{
    ArrancarEn("Lateral");
    const QString seccion = SeccionFavoritos();
    // The section's name is the executable's base name, an underscore and the company code, here
    // 1.
    EXPECT_EQ(seccion, QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + QStringLiteral("_1"));

    // The hook must be in place before the click, which runs the dialog at once.
    ElegirFavoritos({QStringLiteral("Maestro de Clientes"), QStringLiteral("Parámetros Globales")});
    Componente<TSpeedButton>("pbConfigurar")->Click();
    EXPECT_EQ(parametrosVistos, QStringLiteral("Titulo=Configuración de Favoritos\r\nTituloListaA=Programas "
                                               "Disponibles\r\nTituloListaB=Favoritos\r\nComportamiento=Modo1"));
    // Storage keeps the order in which the programs were chosen, customers first; the rows of the
    // bar do not follow it.
    EXPECT_EQ(Seccion(seccion), (QStringList{"Maestro de Clientes", "Parámetros Globales"}));
    TGroupBarGroup *favoritos = Grupo("GroupBarFavoritos", QStringLiteral("Favoritos"));
    ASSERT_NE(favoritos, nullptr);
    // Rows in menu order, captioned by their menu-option text.
    EXPECT_EQ(Filas(favoritos), (QStringList{"Parámetros Globales", "Maestro de Clientes"}));
    EXPECT_TRUE(Barra("GroupBarFavoritos")->Visible());
    EXPECT_FALSE(Barra("GroupBarMenu")->Visible());
    EXPECT_TRUE(Conmutar()->Down());
    EXPECT_EQ(Conmutar()->Caption(), QStringLiteral("Menú"));
    Fila(favoritos, QStringLiteral("Maestro de Clientes"))->Click();
    EXPECT_NE(principal->Instancia(QStringLiteral("fFACTCLIE")), nullptr);

    // The main window's menu set-up shows the favourites once there are some.
    principal->SetOpcionesMenu();
    EXPECT_TRUE(Barra("GroupBarFavoritos")->Visible());

    // A favourite whose item is hidden, or that names a submenu, gives no row.
    dynamic_cast<TMenuItem *>(principal->FindComponent(QStringLiteral("Clientes1")))->SetVisible(false);
    // Writes the stored text directly, replacing this section and nothing else, so the rebuild has
    // to read it afresh.
    ModuloDatos->GrabarConfiguracionUsuario(
        QStringLiteral("ADMIN"), QStringLiteral("Favoritos"),
        ReemplazarSeccionTexto(seccion, Favoritos(), QStringLiteral("Maestro de Clientes\r\nParámetros\r\n")));
    RebuildMainMenu(nullptr);
    // One favourite is hidden and the other is a submenu, so no row is left, and with no rows the
    // menu bar comes back.
    EXPECT_TRUE(Filas(Grupo("GroupBarFavoritos", QStringLiteral("Favoritos"))).isEmpty());
    EXPECT_TRUE(Barra("GroupBarMenu")->Visible());
    EXPECT_EQ(Conmutar()->Caption(), QStringLiteral("Favoritos"));
    // The hidden favourite was left out of the bar but not out of the storage, so it returns as
    // soon as its item is visible.
    dynamic_cast<TMenuItem *>(principal->FindComponent(QStringLiteral("Clientes1")))->SetVisible(true);
    RebuildMainMenu(nullptr);
    EXPECT_EQ(Filas(Grupo("GroupBarFavoritos", QStringLiteral("Favoritos"))), QStringList{"Maestro de Clientes"});

    // Another company has favourites of its own: none yet.
    SesionAplicacion.CodigoEmpresa = 2;
    // Changing the code is enough here: the rebuild looks for the section of company 2, which does
    // not exist yet.
    RebuildMainMenu(nullptr);
    EXPECT_TRUE(Filas(Grupo("GroupBarFavoritos", QStringLiteral("Favoritos"))).isEmpty());
    EXPECT_TRUE(Barra("GroupBarMenu")->Visible());
    // Cancelling the dialog keeps the lists, stores the section and shows the favourites bar.
    DialogosMenuLateral().IntercambiarListas = [](const QString &, QString &, QString &) { return QString(); };
    ConfigurarFavoritos();
    // The section is written even though it has no programs.
    EXPECT_TRUE(Favoritos().contains(QLatin1Char('[') + SeccionFavoritos() + QLatin1Char(']')));
    EXPECT_TRUE(Barra("GroupBarFavoritos")->Visible());
    EXPECT_TRUE(Conmutar()->Down());
    SesionAplicacion.CodigoEmpresa = 1;
    // Saving for company 2 left company 1's lines as they were, although both live in the same
    // stored text.
    EXPECT_EQ(Seccion(seccion), (QStringList{"Maestro de Clientes", "Parámetros"}));
}

TEST_F(SideMenu, TheOtherModesHaveNoPanelAndTheMenuBar)
{
    // Each turn starts the program anew, so the previous main window has to be gone before the
    // next start.
    for (const char *modo : {"Clasica", "Tabulada"}) {
        SCOPED_TRACE(modo);
        ArrancarEn(modo);
        EXPECT_EQ(principal->FindComponent(QStringLiteral("PanelGroupBarMenu")), nullptr);
        EXPECT_TRUE(principal->MainMenu1->isVisibleTo(principal));
        EXPECT_EQ(DesplazamientoMenuLateral(), 0);
        // The application lets go of its main form first, so it does not keep a pointer to a
        // window that the next line destroys.
        Application().SetMainForm(nullptr);
        TApplicationRegistry::Instance().DestroyComponents();
    }
}

TEST_F(SideMenu, TheOptionListLeavesOutTheSessionItemsTheWindowMenuAndHiddenItems)
{
    ArrancarEn("Tabulada");
    const QStringList lista = ListaOpcionesMenu(principal->MainMenu1);
    // "Parámetros" is absent because it is a submenu and not a program. The texts are compared
    // whole, so "Parámetros Globales" does not count as a match for it.
    for (const char *fuera : {"Salir", "Cambio Empresa", "Cambio de Empresa", "Configuración Personal",
                              "Organizar Iconos", "Parámetros", "Búsqueda de Irregularidades"})
        EXPECT_FALSE(lista.contains(QString::fromUtf8(fuera))) << fuera;
    // An item inside a submenu may carry more than its own caption: "&Globales" under
    // "&Parámetros" is listed as "Parámetros Globales".
    for (const char *dentro : {"Parámetros Globales", "Maestro de Clientes", "Búsqueda de Irregularidades de Comercial",
                               "Consultas SQL", "Acerca de ..."})
        EXPECT_TRUE(lista.contains(QString::fromUtf8(dentro))) << dentro;
    // A missing text would have index -1 and pass as the smaller one; the loop above has already
    // shown that both are present.
    EXPECT_LT(lista.indexOf(QStringLiteral("Parámetros Globales")),
              lista.indexOf(QStringLiteral("Maestro de Clientes")));
    dynamic_cast<TMenuItem *>(principal->FindComponent(QStringLiteral("Clientes1")))->SetVisible(false);
    // The list is built again at each call, so the item just hidden is gone from it.
    EXPECT_FALSE(ListaOpcionesMenu(principal->MainMenu1).contains(QStringLiteral("Maestro de Clientes")));
}

TEST_F(SideMenu, AltF11FindsTheProgramWithoutCaseOrAccentsAndClicksTheFirstEqualItemEvenHidden)
{
    ArrancarEn("Tabulada");
    // Answers waiting to be given. Each search takes the first, and once the list is empty the
    // hook gives an empty text, which means a cancelled search.
    QStringList elecciones{QStringLiteral("maestro de CLIENTES")};
    QString titulo, listaVista;
    DialogosMenuLateral().BuscarYSeleccionarOpcion = [&](const QString &Parametros, const QString &Lista) {
        titulo = Parametros;
        listaVista = Lista;
        return elecciones.isEmpty() ? QString() : elecciones.takeFirst();
    };
    QKeyEvent altF11(QEvent::KeyPress, Qt::Key_F11, Qt::AltModifier);
    // The key goes straight to the application's message handler; true says that it has been dealt
    // with.
    EXPECT_TRUE(ApplicationOnMessage(principal, &altF11));
    EXPECT_EQ(titulo, QStringLiteral("Titulo=Buscar y Seleccionar una Opción de Menú"));
    // The dialog receives the same option list as one text, a line per option.
    EXPECT_EQ(LineasDeTexto(listaVista), ListaOpcionesMenu(principal->MainMenu1));
    EXPECT_NE(principal->Instancia(QStringLiteral("fFACTCLIE")), nullptr);

    // "Maestro de Artículos" chosen as "MAESTRO DE ARTICULOS": the program is not built.
    elecciones = {QStringLiteral("MAESTRO DE ARTICULOS")};
    pbBuscarOpcionMenu(nullptr);
    // The notice uses the menu's own spelling, with its accent, and not the text that was chosen.
    EXPECT_EQ(mensajes.Textos(QStringLiteral("I")).value(0),
              QStringLiteral("¡El programa Maestro de Artículos no está disponible en esta versión!"));

    // A hidden item of the same text earlier in the menu is the one clicked.
    int ocultos = 0;
    // The item becomes a component of the main window, and Insert at position 0 puts it ahead of
    // the real "Maestro de Clientes" in "Tablas". Being hidden it is not offered in the list, yet
    // the search for the item to click still comes to it first.
    auto *oculto = principal->Add<TMenuItem>(QStringLiteral("ClientesOculto"));
    // The misplaced accent is deliberate: it still equals the chosen text, because accents are
    // ignored.
    oculto->SetCaption(QStringLiteral("Maestro de Clíentes"));
    oculto->SetVisible(false);
    oculto->SetOnClick([&ocultos](TComponent *) { ++ocultos; });
    dynamic_cast<TMenuItem *>(principal->FindComponent(QStringLiteral("Tablas1")))->Insert(0, oculto);
    elecciones = {QStringLiteral("Maestro de Clientes")};
    pbBuscarOpcionMenu(nullptr);
    // Its handler ran once, so the search stopped at the first match.
    EXPECT_EQ(ocultos, 1);

    // Emptied so that the check below sees the message of this search alone.
    mensajes.Mostrados.clear();
    elecciones = {QStringLiteral("Programa Inexistente")};
    pbBuscarOpcionMenu(nullptr);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("I")),
              QStringList{QStringLiteral("No se ha encontrado la opción de menú Programa Inexistente")});
    // Cancelling the search does nothing.
    mensajes.Mostrados.clear();
    pbBuscarOpcionMenu(nullptr);
    EXPECT_TRUE(mensajes.Mostrados.isEmpty());
}

TEST(TextoIgualSinAcentos, LetterCaseAndAccentsDoNotCount)
{
    // "Año" equals "ANO" because the tilde of the ñ is dropped as well. A missing letter or a
    // doubled space still makes two texts different, and two empty texts are equal.
    const struct
    {
        const char *a;
        const char *b;
        bool igual;
    } casos[] = {
        {"Maestro de Artículos", "MAESTRO DE ARTICULOS", true},
        {"Envío de Pedidos", "envio de pedidos", true},
        {"Año", "ANO", true},
        {"Maestro de Clientes", "Maestro de Cliente", false},
        {"", "", true},
        {"Parámetros Globales", "Parametros  Globales", false},
    };
    for (const auto &c : casos)
        EXPECT_EQ(TextoIgualSinAcentos(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.igual) << c.a << " / " << c.b;
}

TEST_F(SideMenu, ACompanyChangeRefillsTheBarsWithThatCompanysFavouritesAndLeavesTheLogoInPlace)
{
    // The second company and the user's right to it are stored before the start; the user's
    // companies are a list with one code per line.
    General(QStringLiteral("INSERT INTO EMPRESA (Codigo, Nombre, Abreviatura) VALUES (?, ?, ?)"),
            {2, QStringLiteral("Empresa E2"), QStringLiteral("E2")});
    General(QStringLiteral("UPDATE USUARIO SET Empresas = ? WHERE Codigo = 'ADMIN'"), {QStringLiteral("1\r\n2")});
    ArrancarEn("Lateral");
    // Taken after the start, when the side panel has already moved the logo, so a second shift at
    // the company change would show.
    const int logo = principal->ImagenLogotipo->x();
    ElegirFavoritos({QStringLiteral("Maestro de Clientes")});
    // Gives company 1 a favourite and brings its bar up, so there is something for the change of
    // company to replace.
    ConfigurarFavoritos();
    ASSERT_TRUE(Barra("GroupBarFavoritos")->Visible());

    TModalScript guion;
    // Queued before the click, because the company search is modal and the click returns after it
    // has been answered. It picks the row whose Codigo is 2.
    guion.Answer(ElegirEnBusqueda(QString(), QStringLiteral("Codigo"), 2));
    principal->CambioEmpresa1Click(nullptr);
    ASSERT_EQ(SesionAplicacion.CodigoEmpresa, 2);
    // Company 2 has no favourites, so the bars fall back to the menu.
    EXPECT_TRUE(Barra("GroupBarMenu")->Visible());
    EXPECT_FALSE(Barra("GroupBarFavoritos")->Visible());
    EXPECT_EQ(Conmutar()->Caption(), QStringLiteral("Favoritos"));
    EXPECT_EQ(principal->ImagenLogotipo->x(), logo);
}

TEST_F(SideMenu, ARowMinimisesTheOtherFormsBeforeItOpensItsProgram)
{
    ArrancarEn("Lateral");
    TGroupBarGroup *tablas = Grupo("GroupBarMenu", QStringLiteral("Tablas"));
    Fila(tablas, QStringLiteral("Maestro de &Clientes"))->Click();
    TForm *clientes = principal->Instancia(QStringLiteral("fFACTCLIE"));
    ASSERT_NE(clientes, nullptr);
    // A second form, opened after the customers one, so there is both an earlier window and a
    // latest one.
    TForm *ultimo = TForm::Create<TForm>(&TApplicationRegistry::Instance(), QStringLiteral("fOTRO"));
    // Set as an MDI child so that it counts among the main window's children, which the minimising
    // goes through.
    ultimo->SetFormStyle(TFormStyle::fsMDIChild);
    ultimo->Show();
    ASSERT_EQ(principal->MDIChildCount(), 2);
    // This program is not available, and the earlier form is minimised all the same, so that step
    // does not depend on the program opening. The form shown last keeps its state.
    Fila(tablas, QStringLiteral("Maestro de &Formas de Pago"))->Click();
    EXPECT_EQ(clientes->WindowState(), TWindowState::wsMinimized);
    EXPECT_NE(ultimo->WindowState(), TWindowState::wsMinimized);
}
