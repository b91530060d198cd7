// The standard size and place of forms, status-bar texts, child forms by
// name, the file picker and the help-map entries.
#include <genew/data/ParametrosAplicacion.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/forms/RejillasTexto.h>
#include <genew/forms/UtilidadesFormularios.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/base/ApplicationRegistry.h>
#include <platform/data/ClientDataSet.h>
#include <platform/data/DataSource.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/ui/Application.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/Grids.h>

#include <QFile>
#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qvn;
using namespace qvn;

namespace {

// The base case for the DimensionStd table: a child form in a main window whose outer size, client
// area, screen and work area all differ, so an expected number shows which rectangle it came from.
// A fitted width of 1196 can only start from the client's 1200, not from the outer 1210.
TDatosDimension Hijo()
{
    TDatosDimension d;
    d.NombreForm = QStringLiteral("fFACTCLIE");
    d.Form = QRect(10, 20, 300, 200);
    d.Principal = QRect(30, 40, 1210, 860);
    d.AnchoClientePrincipal = 1200;
    d.AltoClientePrincipal = 800;
    // The work area is 40 shorter than the screen, which stands for a task bar; a case without one
    // sets the two rectangles equal.
    d.Pantalla = QRect(0, 0, 1920, 1080);
    d.AreaTrabajo = QRect(0, 0, 1920, 1040);
    // The list has no "Coat" entry, so rows that leave it alone get the plain look, with its
    // border allowance of 4 for a fitted child.
    d.ModalidadesInterfaz = QStringLiteral("ADO,evo");
    // In this mode a tab bar height of 22 comes off a fitted child, before scaling.
    d.ModalidadInterfazOperativa = QStringLiteral("Tabulada");
    return d;
}

// Shares every measurement with Hijo, so a row built on it differs from a child row only by form
// name, the main-window flag and its own changes.
TDatosDimension Principal()
{
    TDatosDimension d = Hijo();
    d.NombreForm = QStringLiteral("fPEDIMENU");
    d.EsFormPrincipal = true;
    return d;
}

// Sets the four bounds and leaves the flags at the defaults of the type; bloqueado, libre and
// maximizada turn on the one a row expects.
TDimension Limites(int Izquierda, int Arriba, int Ancho, int Alto)
{
    return TDimension{Izquierda, Arriba, Ancho, Alto};
}

} // namespace

// Each cell gets a different non-empty text first, so a cell that was skipped would show up with
// its coordinates.
TEST(VaciarStringGrid, EveryCellIsEmptiedAndTheGridKeepsItsShape)
{
    TStringGrid rejilla(nullptr, nullptr);
    rejilla.SetColCount(3);
    rejilla.SetRowCount(2);
    for (int f = 0; f < 2; ++f)
        for (int c = 0; c < 3; ++c)
            rejilla.SetCells(c, f, QStringLiteral("x%1%2").arg(c).arg(f));
    VaciarStringGrid(&rejilla);
    // A null grid has to be accepted without a crash; there is no result to compare.
    VaciarStringGrid(nullptr);
    EXPECT_EQ(rejilla.ColCount(), 3);
    EXPECT_EQ(rejilla.RowCount(), 2);
    for (int f = 0; f < 2; ++f)
        for (int c = 0; c < 3; ++c)
            EXPECT_TRUE(rejilla.Cells(c, f).isEmpty()) << c << "," << f;
}

// Each row applies a few changes to a base case and compares all four bounds and all three flags
// of the result. The flags matter even where a row does not mention them: a plain Limites expects
// none to be set.
TEST(DimensionStd, TableOfCases)
{
    // Takes the data by value, so the changes of one row cannot reach another.
    const auto con = [](TDatosDimension d, auto cambio) {
        cambio(d);
        return d;
    };
    const auto bloqueado = [](TDimension r) {
        r.TamanoBloqueado = true;
        return r;
    };
    const auto libre = [](TDimension r) {
        r.SinRestricciones = true;
        return r;
    };
    const auto maximizada = [](TDimension r) {
        r.Maximizada = true;
        return r;
    };
    const struct
    {
        const char *caso;
        TDatosDimension datos;
        TDimension esperado;
    } casos[] = {
        {"child fitted, tabs, menu bar, border allowance", con(Hijo(), [](auto &d) { d.Opciones = "Fit"; }),
         Limites(0, 0, 1196, 774)},
        {"child fitted, tabs, no menu bar",
         con(Hijo(),
             [](auto &d) {
                 // The height is 800 - 4 - 22 = 774 when the main window has a menu bar; without
                 // one a further 12 comes off, giving 762.
                 d.Opciones = "Fit";
                 d.PrincipalConMenu = false;
             }),
         Limites(0, 0, 1196, 762)},
        {"child fitted, classic mode keeps the tab height",
         con(Hijo(),
             [](auto &d) {
                 // Without tabs only the border allowance is taken: 800 - 4 = 796, so the 22 stay
                 // with the child.
                 d.Opciones = "Fit";
                 d.ModalidadInterfazOperativa = "Clasica";
             }),
         Limites(0, 0, 1196, 796)},
        {"child fitted, classic mode without menu bar",
         con(Hijo(),
             [](auto &d) {
                 d.Opciones = "Fit";
                 d.ModalidadInterfazOperativa = "Clasica";
                 // The 12 for the missing menu bar applies in this mode too: 800 - 4 - 12 = 784.
                 d.PrincipalConMenu = false;
             }),
         Limites(0, 0, 1196, 784)},
        {"child fitted, side menu mode",
         con(Hijo(),
             [](auto &d) {
                 // Side menu mode takes neither the 22 for tabs nor the 12 for the missing menu
                 // bar: 800 - 4 = 796.
                 d.Opciones = "Fit";
                 d.ModalidadInterfazOperativa = "Lateral";
                 d.PrincipalConMenu = false;
             }),
         Limites(0, 0, 1196, 796)},
        {"child fitted, styled look with its own style: no border allowance",
         con(Hijo(),
             [](auto &d) {
                 // "Coat" together with a style other than "Windows" drops the allowance of 4, so
                 // the width is the full 1200 and the height 800 - 22 = 778. The tab height still
                 // comes off in "Auto" mode.
                 d.Opciones = "Fit";
                 d.ModalidadesInterfaz = "ADO,evo,Coat";
                 d.AspectoAplicacion = "Carbon";
                 d.ModalidadInterfazOperativa = "Auto";
             }),
         Limites(0, 0, 1200, 778)},
        {"child fitted, scaled tab bar",
         con(Hijo(),
             [](auto &d) {
                 d.Opciones = "Fit";
                 // Only the tab height goes through the scale: 22 * 3 / 2 = 33, and 800 - 4 - 33 =
                 // 763. The allowance of 4 stays as it is.
                 d.Escala = [](int v) { return v * 3 / 2; };
             }),
         Limites(0, 0, 1196, 763)},
        {"child fitted in height only keeps its width", con(Hijo(), [](auto &d) { d.Opciones = "FitHeight"; }),
         Limites(0, 0, 300, 774)},
        {"child fitted beside a side menu",
         con(Hijo(),
             [](auto &d) {
                 // The menu offset brings the width down from 1196 to 1100; the height is the same
                 // 774 as without a side menu.
                 d.Opciones = "Fit";
                 d.DesplazamientoMenuLateral = 50;
             }),
         Limites(0, 0, 1100, 774)},
        {"child fitted and not sizeable", con(Hijo(), [](auto &d) { d.Opciones = "Fit,NoSizeable"; }),
         bloqueado(Limites(0, 0, 1196, 774))},
        {"main window, plain look: work area widened over the borders",
         con(Principal(), [](auto &d) { d.Opciones = "Fit"; }), maximizada(Limites(-8, 0, 1936, 1044))},
        {"main window, styled look with the classic style",
         con(Principal(),
             [](auto &d) {
                 // With "Coat" but the "Windows" style the window still reaches past the screen
                 // edges, by 14 in width instead of the 16 of the plain look; both add 4 to the
                 // work area's height.
                 d.Opciones = "Fit";
                 d.ModalidadesInterfaz = "Coat";
                 d.AspectoAplicacion = "Windows";
             }),
         maximizada(Limites(-8, 0, 1934, 1044))},
        {"main window, own style, no task bar",
         con(Principal(),
             [](auto &d) {
                 // When the work area equals the whole screen, the height stops one short of it:
                 // 1080 - 1 = 1079. The next row has a task bar and uses the work area's 1040
                 // unchanged.
                 d.Opciones = "Fit";
                 d.ModalidadesInterfaz = "Coat";
                 d.AspectoAplicacion = "Carbon";
                 d.AreaTrabajo = d.Pantalla;
             }),
         maximizada(Limites(0, 0, 1920, 1079))},
        {"main window, own style, with task bar",
         con(Principal(),
             [](auto &d) {
                 d.Opciones = "Fit";
                 d.ModalidadesInterfaz = "Coat";
                 d.AspectoAplicacion = "Carbon";
             }),
         maximizada(Limites(0, 0, 1920, 1040))},
        {"main window on the old platform takes the work area as it is",
         con(Principal(),
             [](auto &d) {
                 // The platform name alone turns off the widening: the look is still the plain
                 // one, which otherwise gives -8 and 1936.
                 d.Opciones = "Fit";
                 d.Plataforma = "Windows XP";
             }),
         maximizada(Limites(0, 0, 1920, 1040))},
        {"main window of a named size is centred and never locked",
         con(Principal(),
             [](auto &d) {
                 // The size is centred on the screen, not on the work area: (1920 - 1600) / 2 =
                 // 160 and (1080 - 900) / 2 = 90, where the work area would give 70. The window is
                 // neither locked, despite NoSizeable, nor maximized, despite Fit.
                 d.Opciones = "Fit,NoSizeable";
                 d.ModalidadesInterfaz = "Coat";
                 d.DimensionesVentanaPrincipal = "Personal 1600x900";
             }),
         Limites(160, 90, 1600, 900)},
        {"named size without the styled look is ignored",
         con(Principal(),
             [](auto &d) {
                 // The base list of looks has no "Coat", so the named size has no effect and the
                 // result is that of the plain maximized window.
                 d.Opciones = "Fit";
                 d.DimensionesVentanaPrincipal = "Personal 1600x900";
             }),
         maximizada(Limites(-8, 0, 1936, 1044))},
        {"unreadable width",
         con(Principal(),
             [](auto &d) {
                 // Each part of the size falls back on its own: the width becomes 1280 while the
                 // readable 900 is kept, and centring uses the replaced width, (1920 - 1280) / 2 =
                 // 320.
                 d.Opciones = "Fit";
                 d.ModalidadesInterfaz = "Coat";
                 d.DimensionesVentanaPrincipal = "Personal abcx900";
             }),
         Limites(320, 90, 1280, 900)},
        {"no size after the name",
         con(Principal(),
             [](auto &d) {
                 // With no size to read, both defaults apply, 1280 by 720, centred at 320 and
                 // (1080 - 720) / 2 = 180.
                 d.Opciones = "Fit";
                 d.ModalidadesInterfaz = "Coat";
                 d.DimensionesVentanaPrincipal = "Grande";
             }),
         Limites(320, 180, 1280, 720)},
        {"print form of a named size takes the main window's corner",
         con(Hijo(),
             [](auto &d) {
                 // The name matches with its numeric suffix, and the form takes the named size
                 // although it is not the main window. Its corner is that of Principal, 30 and 40,
                 // instead of the centred 160 and 90.
                 d.Opciones = "Fit";
                 d.NombreForm = "fGENELIMP_2";
                 d.ModalidadesInterfaz = "Coat";
                 d.DimensionesVentanaPrincipal = "Personal 1600x900";
             }),
         Limites(30, 40, 1600, 900)},
        {"preview form fitted like the main window, not capped by the side menu",
         con(Hijo(),
             [](auto &d) {
                 // A preview form leaves the child rules altogether: it gets the widened work area
                 // and the maximized flag, and the menu offset of 50 changes nothing.
                 d.Opciones = "Fit";
                 d.NombreForm = "fGENEPREV";
                 d.DesplazamientoMenuLateral = 50;
             }),
         maximizada(Limites(-8, 0, 1936, 1044))},
        {"standard size centred, tabs", con(Hijo(), [](auto &) {}), Limites(113, 115, 969, 565)},
        {"standard size, classic mode", con(Hijo(), [](auto &d) { d.ModalidadInterfazOperativa = "Clasica"; }),
         Limites(113, 93, 969, 609)},
        {"standard size scaled only with AutoScaled",
         con(Hijo(),
             [](auto &d) {
                 // The classic standard size of 969 by 609 doubles to 1938 by 1218 and is then
                 // centred in 1196 by 796: (1196 - 1938) / 2 = -371 and (796 - 1218) / 2 = -211. A
                 // form larger than the area therefore gets a negative corner; it is not clipped.
                 // In the unscaled row after this one the tab height still doubles to 44, and
                 // twice that comes off the height: 609 - 88 = 521.
                 d.Opciones = "AutoScaled";
                 d.ModalidadInterfazOperativa = "Clasica";
                 d.Escala = [](int v) { return v * 2; };
             }),
         Limites(-371, -211, 1938, 1218)},
        {"standard size not scaled without AutoScaled",
         con(Hijo(), [](auto &d) { d.Escala = [](int v) { return v * 2; }; }), Limites(113, 137, 969, 521)},
        {"designed size, form with a menu",
         con(Hijo(),
             [](auto &d) {
                 // The designed position and width are kept, and a form with its own menu is made
                 // 20 lower: 200 - 20 = 180.
                 d.Opciones = "Design";
                 d.FormConMenu = true;
             }),
         Limites(10, 20, 300, 180)},
        {"designed size, not sizeable", con(Hijo(), [](auto &d) { d.Opciones = "Design NoSizeable"; }),
         bloqueado(Limites(10, 20, 300, 200))},
        {"right quarter", con(Hijo(), [](auto &d) { d.Opciones = "RightSide"; }), libre(Limites(900, 0, 300, 800))},
        {"options are case-sensitive words", con(Hijo(), [](auto &d) { d.Opciones = "fit"; }),
         Limites(113, 115, 969, 565)},
    };
    // The checks do not stop at a failure, so one run reports every wrong value, and the trace
    // names the row it belongs to.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        const TDimension r = DimensionStd(c.datos);
        EXPECT_EQ(r.Izquierda, c.esperado.Izquierda);
        EXPECT_EQ(r.Arriba, c.esperado.Arriba);
        EXPECT_EQ(r.Ancho, c.esperado.Ancho);
        EXPECT_EQ(r.Alto, c.esperado.Alto);
        EXPECT_EQ(r.TamanoBloqueado, c.esperado.TamanoBloqueado);
        EXPECT_EQ(r.SinRestricciones, c.esperado.SinRestricciones);
        EXPECT_EQ(r.Maximizada, c.esperado.Maximizada);
    }
}

// The part before the underscore has to match as a whole: an empty suffix is accepted, but a
// longer name such as fGENEPREVX is not, and a leading underscore leaves nothing to match.
TEST(DimensionStd, PreviewAndPrintFormsByTheirNameBeforeTheSuffix)
{
    for (const char *nombre : {"fGENEPREV", "fGENELIMP_", "fGENELIMP_3", "fGENEVGPH_1", "fGENECIAG"})
        EXPECT_TRUE(EsFormVistaPrevia(QString::fromUtf8(nombre))) << nombre;
    for (const char *nombre : {"", "_fGENEPREV", "fGENEPARA", "fPEDIPEDI", "fGENEPREVX"})
        EXPECT_FALSE(EsFormVistaPrevia(QString::fromUtf8(nombre))) << nombre;
}

namespace {

// Gives each test a shown MDI main window of 1000 by 700, registered as the application's main
// form, because the functions under test look up child forms and the main client area through
// global state. Forms belong to the application registry, not to the fixture, so everything a test
// creates is destroyed in TearDown.
class UtilidadesFormularios : public ::testing::Test
{
protected:
    void SetUp() override
    {
        principal = TForm::Create<TForm>(&TApplicationRegistry::Instance(), QStringLiteral("fPRINCIPAL"));
        principal->SetFormStyle(TFormStyle::fsMDIForm);
        principal->SetClientSize(1000, 700);
        Application().SetMainForm(principal);
        principal->Show();
    }
    void TearDown() override
    {
        // The main form is unset before the registry destroys it, so the application does not keep
        // a pointer to a deleted form.
        Application().SetMainForm(nullptr);
        TApplicationRegistry::Instance().DestroyComponents();
        // The session map is global and would otherwise carry its lines into the next test.
        SesionAplicacion.MapaQVNWIN.clear();
    }
    // Creates and shows an MDI child owned by the registry. A name already taken gets a numbered
    // suffix, so a second fFACTCLIE becomes fFACTCLIE_1.
    TForm *Hijo(const QString &nombre)
    {
        TForm *hijo = TForm::Create<TForm>(&TApplicationRegistry::Instance(), nombre);
        hijo->SetFormStyle(TFormStyle::fsMDIChild);
        hijo->Show();
        return hijo;
    }
    // Not owned here: valid from SetUp until the registry destroys its components.
    TForm *principal = nullptr;
};

} // namespace

// One bar serves all the messages, so a shorter message must also remove the panels left by a
// longer one. An empty first part still makes a panel; the cut comes at the first empty part after
// it, which is why an empty message leaves one empty panel.
TEST_F(UtilidadesFormularios, StatusBarPanelsStopAtTheFirstEmptyPart)
{
    auto *barra = principal->Add<TStatusBar>(principal, QStringLiteral("StatusBar1"), TAlign::alBottom);
    const struct
    {
        const char *mensaje;
        QStringList paneles;
    } casos[] = {
        {"Pedido|Cliente", {"Pedido", "Cliente"}},
        {"Pedido||Cliente", {"Pedido"}},
        {"|Cliente|", {"", "Cliente"}},
        {"", {""}},
    };
    for (const auto &c : casos) {
        MensajeStatusBar(barra, QString::fromUtf8(c.mensaje));
        QStringList paneles;
        for (int i = 0; i < barra->PanelCount(); ++i)
            paneles.append(barra->PanelText(i));
        EXPECT_EQ(paneles, c.paneles) << c.mensaje;
    }
    MensajeStatusBar(barra, QStringLiteral("Pedido|Cliente mayorista"));
    // Panel widths follow their texts: the longer second text gets the wider panel.
    EXPECT_LT(barra->PanelWidth(0), barra->PanelWidth(1));
    EXPECT_EQ(barra->font().pointSize(), 7);

    // In simple mode the message is not split: the separator stays in the text, and the panels of
    // the earlier messages are gone.
    barra->SetSimplePanel(true);
    MensajeStatusBar(barra, QStringLiteral("Grabando|pedido"), {}, QStringLiteral("SinTraducir"));
    EXPECT_EQ(barra->PanelCount(), 0);
    EXPECT_EQ(barra->SimpleText(), QStringLiteral("Grabando|pedido"));
    // An empty message has to clear the simple text, not leave the previous one.
    MensajeStatusBar(barra, {});
    EXPECT_EQ(barra->SimpleText(), QString());
}

// Both children share the requested base name, so the lookup has to tell them apart by the full
// name, suffix and case included. The main window is not found although it exists under the name
// asked for.
TEST_F(UtilidadesFormularios, ChildFormsByExactName)
{
    TForm *uno = Hijo(QStringLiteral("fFACTCLIE"));
    TForm *otro = Hijo(QStringLiteral("fFACTCLIE"));
    // Stops the test if the suffix is not the expected one, since the lookups below rely on it.
    ASSERT_EQ(otro->Name(), QStringLiteral("fFACTCLIE_1"));
    EXPECT_EQ(GetFormByName(QStringLiteral("fFACTCLIE")), uno);
    EXPECT_EQ(GetFormByName(QStringLiteral("fFACTCLIE_1")), otro);
    EXPECT_EQ(GetFormByName(QStringLiteral("ffactclie")), nullptr);
    EXPECT_EQ(GetFormByName(QStringLiteral("fPRINCIPAL")), nullptr);
}

// The grid builds its columns from the dataset's fields in their order, so Nombre is at index 1. A
// different case, an unknown field and a null grid all give null.
TEST_F(UtilidadesFormularios, GridColumnsByExactFieldName)
{
    auto *tabla = principal->Add<TClientDataSet>(QStringLiteral("Table1"));
    tabla->AddFieldDef("Codigo", TFieldType::ftInteger);
    tabla->AddFieldDef("Nombre", TFieldType::ftString, 20);
    tabla->CreateDataSet();
    auto *fuente = principal->Add<TDataSource>(QStringLiteral("DataSource1"));
    fuente->SetDataSet(tabla);
    auto *rejilla = principal->Add<TDBGrid>(principal, QStringLiteral("DBGrid1"), TBounds{0, 0, 300, 200});
    rejilla->SetDataSource(fuente);
    // A fatal check, because Items(1) below needs the second column to exist.
    ASSERT_EQ(rejilla->Columns().Count(), 2);
    EXPECT_EQ(GetDBGridColumn(rejilla, QStringLiteral("Nombre")), rejilla->Columns().Items(1));
    EXPECT_EQ(GetDBGridColumn(rejilla, QStringLiteral("nombre")), nullptr);
    EXPECT_EQ(GetDBGridColumn(rejilla, QStringLiteral("Precio")), nullptr);
    EXPECT_EQ(GetDBGridColumn(nullptr, QStringLiteral("Nombre")), nullptr);
}

// Runs the fitted-child rules on real windows: the numbers of the DimensionStd table have to reach
// the MDI frame.
TEST_F(UtilidadesFormularios, FittedChildFillsTheMainClientArea)
{
    // The parameters are global, so they start from their defaults and not from what an earlier
    // test left.
    ParametrosAplicacion = TParametrosAplicacion();
    ParametrosAplicacion.ModalidadesInterfaz = QStringLiteral("ADO");
    TForm *hijo = Hijo(QStringLiteral("fFACTCLIE"));
    SetFormDimensionStd(hijo, QStringLiteral("Fit,NoSizeable"));
    const QRect marco = hijo->MdiSubWindow()->geometry();
    EXPECT_EQ(marco.topLeft(), QPoint(0, 0));
    EXPECT_EQ(marco.width(), principal->MdiArea()->width() - 4);
    // The border allowance, the tab height and the missing menu bar are taken in turn, as in the
    // table row that gives 762.
    EXPECT_EQ(marco.height(), principal->MdiArea()->height() - 4 - 22 - 12); // no menu bar
    // A locked size shows in the frame as equal minimum and maximum sizes.
    EXPECT_EQ(hijo->MdiSubWindow()->minimumSize(), hijo->MdiSubWindow()->maximumSize());
}

// Beside the side menu the MDI area is already narrower than the main form
// by the menu's width: a fitted child fills the area, no narrower.
TEST_F(UtilidadesFormularios, FittedChildFillsTheAreaBesideTheSideMenu)
{
    // Replaces only the menu offset; the other services keep the behaviour of the base type.
    struct TMenuLateral : IServiciosFormularios
    {
        int DesplazamientoMenuLateral() override { return 110; }
    } servicios;
    IServiciosFormularios::Registrar(&servicios);
    // The registered object lives on the stack, so it has to be unregistered before it goes. The
    // guard is declared after it and therefore runs first, even when the test leaves early.
    const auto restaurar = OnScopeExit([] { IServiciosFormularios::Registrar(nullptr); });
    ParametrosAplicacion = TParametrosAplicacion();
    ParametrosAplicacion.ModalidadesInterfaz = QStringLiteral("ADO");
    ParametrosAplicacion.ModalidadInterfazOperativa = QStringLiteral("Lateral");
    TForm *hijo = Hijo(QStringLiteral("fPEDICWEB"));
    SetFormDimensionStd(hijo, QStringLiteral("Fit"));
    // The frame takes the whole area here, without the 4 that the previous test subtracts.
    EXPECT_EQ(hijo->MdiSubWindow()->geometry().width(), principal->MdiArea()->width());
}

// The dialog is never run: its hook is replaced by a function that records how the dialog was set
// up, picks a file and returns the answer the test wants.
TEST_F(UtilidadesFormularios, FilePickerKeepsTheFolderWhenCancelled)
{
    // Kept so the global hook can be put back at the end; the replacement refers to local
    // variables and must not outlive them.
    const auto original = EjecutarDialogoArchivo;
    QTemporaryDir raiz;
    const QString elegida = raiz.filePath(QStringLiteral("elegida.txt"));
    QFile archivo(elegida);
    ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
    archivo.close();
    QString titulo, boton;
    QFileDialog::FileMode modo{};
    bool soloCarpetas = false, ocultos = false;
    bool aceptar = false;
    // Captures by reference, so changing aceptar later changes the answer of the same hook. The
    // file is selected even when the dialog is cancelled, which proves that the caller's path is
    // only written on acceptance.
    EjecutarDialogoArchivo = [&](QFileDialog &Dialogo) {
        titulo = Dialogo.windowTitle();
        boton = Dialogo.labelText(QFileDialog::Accept);
        modo = Dialogo.fileMode();
        soloCarpetas = Dialogo.testOption(QFileDialog::ShowDirsOnly);
        ocultos = Dialogo.filter().testFlag(QDir::Hidden);
        Dialogo.selectFile(elegida);
        return aceptar;
    };
    QString carpeta = raiz.path();
    EXPECT_FALSE(DlgAbrirArchivo(QStringLiteral("Carpeta de Exportación"), carpeta, QStringLiteral("Carpetas")));
    EXPECT_EQ(carpeta, raiz.path());
    EXPECT_EQ(titulo, QStringLiteral("Carpeta de Exportación"));
    EXPECT_EQ(boton, QStringLiteral("Seleccionar"));
    EXPECT_EQ(modo, QFileDialog::Directory);
    EXPECT_TRUE(soloCarpetas);
    EXPECT_FALSE(ocultos);

    // The second call starts from the folder the cancelled one left unchanged. The options form a
    // comma-separated list: "Archivos" asks for an existing file and "Ocultos" adds hidden entries
    // to the filter.
    aceptar = true;
    EXPECT_TRUE(DlgAbrirArchivo(QStringLiteral("Archivo"), carpeta, QStringLiteral("Archivos,Ocultos")));
    EXPECT_EQ(carpeta, elegida);
    EXPECT_EQ(modo, QFileDialog::ExistingFile);
    EXPECT_TRUE(ocultos);
    EjecutarDialogoArchivo = original;
}

// The number after the equals sign is the key and the text before it the result. Two lines carry
// 20 and the earlier one wins; a number with no line gives an empty text.
TEST(GetEntradaQVNWINMAP, FirstLineWhoseNumberMatches)
{
    SesionAplicacion.MapaQVNWIN = {"Dozazaz az Edovari=10", "Maestro de Clientes=x", "Maestro de Artículos=20",
                                   "Sin numero", "Otro de 20=20"};
    EXPECT_EQ(GetEntradaQVNWINMAP(10), QStringLiteral("Dozazaz az Edovari"));
    EXPECT_EQ(GetEntradaQVNWINMAP(20), QStringLiteral("Maestro de Artículos"));
    EXPECT_EQ(GetEntradaQVNWINMAP(0), QStringLiteral("Maestro de Clientes")); // a number that does not read is 0
    EXPECT_EQ(GetEntradaQVNWINMAP(99), QString());
    // This test does not use the fixture, so it empties the global map itself.
    SesionAplicacion.MapaQVNWIN.clear();
}
