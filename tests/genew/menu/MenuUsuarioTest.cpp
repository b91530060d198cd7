// The user's stored queries and custom reports in the main menu after each
// company activation, their clicks, and long menus split into columns.
#include <support/ventanas/MenuFixture.h>

#include <genew/core/ConexionInicial.h>
#include <genew/forms/Lanzador.h>
#include <genew/menu/MenuUsuario.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/ui/Menus.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// The stored query tool as the menu reaches it: by name, running the query
// named by the clicked item.
class TfConsultaGuardada : public TForm
{
    QVN_PUBLISHED
public:
    // The form takes the name "fGENEUSQL", the same one under which the test registers the class,
    // so a menu click that opens that program gets this form.
    explicit TfConsultaGuardada(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fGENEUSQL"))
    {
        // As an MDI child the form is counted in principal's MDIChildCount, which is what the test
        // reads to see whether a second click replaced it.
        SetFormStyle(TFormStyle::fsMDIChild);
        // caFree makes a closed form go away instead of staying hidden, so a replaced one no
        // longer counts among the children.
        SetOnClose([](TComponent *, TCloseAction &Action) { Action = TCloseAction::caFree; });
    }
    // Sender must be the clicked TMenuItem, since its caption is the only thing that says which
    // query to run. The "&" of the accelerator is removed first, so "&Ventas" runs "Ventas".
    void EjecutarConsultaSQL(TComponent *Sender)
    {
        const QString consulta = QString(dynamic_cast<TMenuItem *>(Sender)->Caption()).remove(u'&');
        SetCaption(consulta);
        Ejecutadas << consulta;
    }
    // Static, so the record outlives the forms that wrote it and still holds the run of a form
    // already replaced. It also outlives a test, hence the clear() before use.
    static inline QStringList Ejecutadas;
};

const TMetaClass &TfConsultaGuardada::StaticMetaClass()
{
    // The method is published under its name as text, which lets the menu call it without knowing
    // the class. Renaming it means changing this string too.
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfConsultaGuardada"), &TForm::StaticMetaClass())
            .Method(QStringLiteral("EjecutarConsultaSQL"), &TfConsultaGuardada::EjecutarConsultaSQL);
    return meta;
}

// Runs the main menu against real tables. A test starts the program with Arrancar, stores rows
// with Filtro, rebuilds the user's items with Personalizar, and then reads captions or clicks the
// items marked with TagMenuUsuario. The order matters: Filtro and Personalizar use principal, so
// they come after Arrancar, and new rows show only after the next rebuild.
class MenuUsuario : public MenuFixture
{
protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        Modulo();
        // FILTRO must exist before Filtro can insert into it.
        ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("FILTRO")}));
        modulo.reset();
    }
    void TearDown() override
    {
        // The screen measures are global, so a test's small screen would otherwise split the menus
        // of the tests that follow.
        MedidasMenu() = medidas;
        MenuFixture::TearDown();
    }
    void Filtro(const QString &grupo, const QString &descripcion, const QString &usuarios = {})
    {
        // Instrucciones holds one "key=value," per line. Filtro("SQL", "Ajena", "OTRO") stores the
        // main window's title as the containing application and "UsuariosAutorizados=OTRO,", which
        // hides the query from ADMIN, while rows with no users named are shown to him.
        Empresa(
            "INSERT INTO FILTRO (NombreTabla, Descripcion, Instrucciones) VALUES (?, ?, ?)",
            {grupo, descripcion,
             "AplicacionesContenedoras=" + principal->TituloForm() + ",\r\nUsuariosAutorizados=" + usuarios + ",\r\n"});
    }
    TMenuItem *Raiz(const char *nombre)
    {
        return dynamic_cast<TMenuItem *>(principal->FindComponent(QString::fromUtf8(nombre)));
    }
    // The captions of the items of Tag 100 under a top-level item.
    QStringList DelUsuario(const char *raiz)
    {
        QStringList captions;
        TMenuItem *item = Raiz(raiz);
        for (int i = 0; i < item->Count(); ++i)
            if (item->Items(i)->Tag() == TagMenuUsuario)
                captions << item->Items(i)->Caption();
        return captions;
    }
    // Matches the whole caption, including any "&", and gives null when the item is not there.
    TMenuItem *ItemDelUsuario(const char *raiz, const QString &caption)
    {
        TMenuItem *item = Raiz(raiz);
        for (int i = 0; i < item->Count(); ++i)
            if (item->Items(i)->Tag() == TagMenuUsuario && item->Items(i)->Caption() == caption)
                return item->Items(i);
        return nullptr;
    }
    void Personalizar() { PersonalizarMenuUsuario({}, principal->TituloForm(), principal->MainMenu1); }

    // Copied while the fixture is built, before a test body can replace the function.
    const std::function<TMedidasMenu()> medidas = MedidasMenu();
};

} // namespace

TEST_F(MenuUsuario, StoredQueriesAndReportsAfterEachActivationWithoutDuplicates)
{
    Arrancar("ADMIN", "clave-admin");
    EXPECT_EQ(DelUsuario("Adicional1"), QStringList{}); // no stored queries: no separator
    EXPECT_EQ(DelUsuario("Informes1"), (QStringList{"-", "Configuración de Informes Personalizados"}));

    Filtro("SQL", "Ventas");
    Filtro("SQL", "Abonos");
    Filtro("SQL", "Ajena", "OTRO");
    Filtro("GeneradorInformes", "Informe de pedidos");
    Personalizar();
    // The second rebuild must remove the first one's items, otherwise each caption would be listed
    // twice.
    Personalizar();
    // Abonos comes first though it was stored after Ventas, so the list is sorted and not in order
    // of insertion. Ajena, meant for OTRO, is missing.
    EXPECT_EQ(DelUsuario("Adicional1"), (QStringList{"-", "Abonos", "Ventas"}));
    EXPECT_EQ(DelUsuario("Informes1"),
              (QStringList{"-", "Configuración de Informes Personalizados", "-", "Informe de pedidos"}));
}

TEST_F(MenuUsuario, AQueryOpensItsFormReplacingAnOpenOne)
{
    Arrancar("ADMIN", "clave-admin");
    Filtro("SQL", "Ventas");
    Filtro("GeneradorInformes", "Informe de pedidos");
    Personalizar();
    mensajes.Mostrados.clear();
    // No form is registered for the queries yet, so the click ends in a message naming the item.
    ItemDelUsuario("Adicional1", "Ventas")->Click();
    EXPECT_EQ(mensajes.Textos("I"), QStringList{"¡El programa Ventas no está disponible en esta versión!"});

    RegistrarClaseForm("fGENEUSQL", ClaseForm<TfConsultaGuardada>());
    TfConsultaGuardada::Ejecutadas.clear();
    ItemDelUsuario("Adicional1", "Ventas")->Click();
    ASSERT_EQ(principal->MDIChildCount(), 1);
    TForm *primera = principal->MDIChildren(0);
    EXPECT_EQ(primera->Caption(), "Ventas");
    ItemDelUsuario("Adicional1", "Ventas")->Click();
    // The form closed by the second click is gone once pending messages are handled; only then is
    // the count reliable.
    Application().ProcessMessages();
    ASSERT_EQ(principal->MDIChildCount(), 1);
    EXPECT_EQ(TfConsultaGuardada::Ejecutadas, (QStringList{"Ventas", "Ventas"}));

    mensajes.Mostrados.clear();
    ItemDelUsuario("Informes1", "Informe de pedidos")->Click();
    // The report's title is set even though its program cannot be opened.
    EXPECT_EQ(TituloInformePersonalizado, "Informe de pedidos");
    EXPECT_EQ(mensajes.Textos("I"), QStringList{"¡El programa Informe de pedidos no está disponible en esta versión!"});
}

TEST_F(MenuUsuario, TheDesignerEntryIsForConfiguratorsOnly)
{
    AltaUsuario("ANA");
    modulo.reset();
    Arrancar("ADMIN", "clave-admin");
    TMenuItem *disenador = ItemDelUsuario("Informes1", "Configuración de Informes Personalizados");
    ASSERT_TRUE(disenador);
    // Only the session's user changes and the menu is not rebuilt, so the right is checked at the
    // click. ANA gets neither a message nor a form.
    SesionAplicacion.CodigoUsuario = "ANA";
    mensajes.Mostrados.clear();
    disenador->Click();
    EXPECT_TRUE(mensajes.Textos("I").isEmpty());
    EXPECT_EQ(principal->MDIChildCount(), 0);
    SesionAplicacion.CodigoUsuario = "ADMIN";
    disenador->Click(); // the designer is not built in this program
    EXPECT_EQ(mensajes.Textos("I").size(), 1);
}

TEST_F(MenuUsuario, LongMenusBreakIntoColumnsThatFitTheScreen)
{
    MedidasMenu() = [] { return TMedidasMenu{600, 20}; }; // 30 lines
    Arrancar("ADMIN", "clave-admin");
    TMenuItem *adicional = Raiz("Adicional1");
    // Tops the menu up to 65 items, however many it had after start-up.
    while (adicional->Count() < 65) {
        auto *item = new TMenuItem(principal);
        item->SetCaption("Item");
        adicional->Add(item);
    }
    DividirMenusEnColumnas(principal->MainMenu1);
    QList<int> cortes;
    for (int i = 0; i < adicional->Count(); ++i)
        if (adicional->Items(i)->Break() == TMenuBreak::mbBarBreak)
            cortes << i;
    // With 30 lines to a column, 65 items make columns of 30, 30 and 5, so the breaks fall on
    // items 30 and 60. The first item starts a column without a break.
    EXPECT_EQ(cortes, (QList<int>{30, 60}));
    for (int i = 0; i < principal->MainMenu1->Count(); ++i) {
        TMenuItem *raiz = principal->MainMenu1->Items(i);
        // Other menus of more than 30 items may be split too, so only the short ones must have no
        // break.
        if (raiz == adicional || raiz->Count() > 30)
            continue;
        for (int j = 0; j < raiz->Count(); ++j)
            EXPECT_EQ(raiz->Items(j)->Break(), TMenuBreak::mbNone);
    }
}
