// Form configuration on a real data folder: the user's right to the program,
// the opening and refreshing of the form's tables, the hidden controls, the
// context menu, and the save and delete handlers of company records.
#include <support/datos/ModuloFixture.h>

#include <genew/core/ConexionInicial.h>
#include <genew/core/Transacciones.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/forms/Lanzador.h>
#include <genew/forms/MarcoFormularios.h>
#include <genew/forms/RegistroReferenciado.h>
#include <genew/menu/ArranqueMenu.h>
#include <genew/menu/GanchosServicios.h>
#include <platform/base/Exception.h>
#include <platform/ui/Application.h>
#include <platform/ui/Menus.h>
#include <platform/ui/TForm.h>

#include <QAbstractItemModel>
#include <QPointer>
#include <QStyle>
#include <QTableView>

using namespace qvn;
using namespace qvn;

namespace {

// A small form built in code with a sample of the controls that the tests configure. The name is a
// parameter because configuration depends on it: entries such as "fPRUEBA.Edit1" in the stored
// list are matched by form name, and one test builds the form as fGENEUSER to get a different
// record menu.
class TfPRUEBA : public TForm
{
    QVN_PUBLISHED
public:
    TfPRUEBA(TComponent *AOwner, const QString &Nombre = QStringLiteral("fPRUEBA")) : TForm(AOwner, Nombre)
    {
        // The rights test stores this exact caption in the user's program lists, so the two texts
        // must change together.
        SetCaption(QStringLiteral("Maestro de Monedas"));
        PanelControl = Add<TPanel>(this, QStringLiteral("PanelControl"), TAlign::alTop);
        Edit1 = Add<TEdit>(PanelControl, QStringLiteral("Edit1"), TBounds{8, 8, 100, 21});
        Paginas = Add<TPageControl>(this, QStringLiteral("Paginas"), TBounds{8, 40, 300, 200});
        Hoja1 = Add<TTabSheet>(Paginas, QStringLiteral("Hoja1"), TAlign::alNone);
        Hoja2 = Add<TTabSheet>(Paginas, QStringLiteral("Hoja2"), TAlign::alNone);
        Menu = Add<TMainMenu>(this, QStringLiteral("MainMenu1"), TAlign::alTop);
        Ficha1 = Add<TMenuItem>(QStringLiteral("Ficha1"), [](TMenuItem &i) { i.SetCaption("&Ficha"); });
        Menu->Add(Ficha1);
        Agregar = Add<TMenuItem>(QStringLiteral("Agregar"), [](TMenuItem &i) {
            i.SetCaption("&Agregar");
            i.SetShortCut(QKeySequence(Qt::Key_F5));
        });
        Ficha1->Add(Agregar);
        // The table is only named here, not opened. That lets a test change the name, add more
        // tables or set handlers between building the form and calling AbrirTablasForm.
        Table1 = Add<TQVNTable>(QStringLiteral("Table1"), [](TQVNTable &t) { t.SetTableName("MONEDA"); });
        DataSource1 = Add<TDataSource>(QStringLiteral("DataSource1"), [this](TDataSource &d) { d.SetDataSet(Table1); });
        // No columns are declared, so they come from the table's fields once it opens. The 1500
        // pixel width leaves room to the right of the columns of MONEDA, which the column widening
        // test needs.
        DBGrid1 = Add<TQVNDBGrid>(this, QStringLiteral("DBGrid1"), TBounds{8, 250, 1500, 120},
                                  [this](TQVNDBGrid &g) { g.SetDataSource(DataSource1); });
        // Columns declared for a data source the form assigns later.
        DBGrid2 = Add<TQVNDBGrid>(this, QStringLiteral("DBGrid2"), TBounds{8, 380, 300, 120}, [](TQVNDBGrid &g) {
            // Without a data source these two columns still have to answer to stored entries such
            // as "fPRUEBA.DBGrid2.Table1Codigo".
            for (const char *campo : {"Codigo", "Descripcion"})
                g.Columns().Add()->SetFieldName(QString::fromUtf8(campo));
        });
    }

    TPanel *PanelControl;
    TEdit *Edit1;
    TPageControl *Paginas;
    TTabSheet *Hoja1, *Hoja2;
    TMainMenu *Menu;
    TMenuItem *Ficha1, *Agregar;
    TQVNTable *Table1;
    TDataSource *DataSource1;
    TQVNDBGrid *DBGrid1, *DBGrid2;
};

// The fields of the visible columns of a grid.
QStringList Visibles(const TDBGrid *Grid)
{
    // The names keep the order of the columns, so comparisons with this list also check the order.
    QStringList campos;
    for (int i = 0; i < Grid->Columns().Count(); ++i)
        if (Grid->Columns().Items(i)->Visible())
            campos << Grid->Columns().Items(i)->FieldName();
    return campos;
}

const TMetaClass &TfPRUEBA::StaticMetaClass()
{
    // The local static is built on the first call and lives until the program ends, so callers can
    // keep the reference.
    static const TMetaClass meta(QStringLiteral("TfPRUEBA"), &TForm::StaticMetaClass());
    return meta;
}

// The form of the series, target of the drill-down.
class TfSERIES : public TForm
{
    QVN_PUBLISHED
public:
    explicit TfSERIES(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fSERIES"))
    {
        SetCaption(QStringLiteral("Series"));
        Table1 = Add<TQVNTable>(QStringLiteral("Table1"), [](TQVNTable &t) { t.SetTableName("SERIEX"); });
        // The form opens its own table on creation, so the table can already be placed on a record
        // when the drill-down call returns.
        SetOnCreate([this](TComponent *) { AbrirTablasForm(this); });
        // With caFree a close destroys the form instead of hiding it, which is what lets the
        // drill-down test see its QPointer turn null.
        SetOnClose([](TComponent *, TCloseAction &Action) { Action = TCloseAction::caFree; });
    }
    TQVNTable *Table1;
};

const TMetaClass &TfSERIES::StaticMetaClass()
{
    static const TMetaClass meta(QStringLiteral("TfSERIES"), &TForm::StaticMetaClass());
    return meta;
}

// Fixture for a session of user U1 in company 1. Tests write to two databases: Usuario() goes to
// the general one, while Empresa(), EscalarEmpresa(), Monedas() and FormSeries() work on the
// company one. Parameters, session, hooks and the hidden controls list are globals, so both ends
// of a test put them back to a known state.
class Configuracion : public qvn::test::ModuloFixture
{
protected:
    void SetUp() override
    {
        ModuloFixture::SetUp();
        AltaUsuario(QStringLiteral("U1"));
        // The session has to name the user just added, because Usuario() updates the row of 'U1'
        // and the stored settings in the tests are saved under that code.
        SesionAplicacion.CodigoUsuario = QStringLiteral("U1");
        SesionAplicacion.CodigoEmpresa = 1;
        ListaControlesNoVisibles.clear();
    }
    void TearDown() override
    {
        // Many hooks capture local variables of a test body by reference. Those locals are gone by
        // now, so the hooks must go before another form can call them.
        GanchosFormularios().clear();
        ListaControlesNoVisibles.clear();
        ModuloFixture::TearDown();
        // Modes that a test switches on, such as administrator mode or a magnified DPI, would
        // otherwise carry over into the next test.
        ParametrosAplicacion = TParametrosAplicacion();
        SesionAplicacion = TSesionAplicacion();
    }
    // The form has no owner, so each test frees it itself. A second call only overwrites the
    // pointer and does not free the earlier form, which is why the tests call Free() before
    // creating the next one.
    TfPRUEBA *Crear(const QString &nombre = QStringLiteral("fPRUEBA"))
    {
        form = TForm::Create<TfPRUEBA>(nullptr, nombre);
        return form;
    }
    void Usuario(const QString &columna, const QString &valor)
    {
        // The column name is joined into the statement because a placeholder can only stand for a
        // value; the value itself goes through the parameter.
        General(QStringLiteral("UPDATE USUARIO SET ") + columna + QStringLiteral(" = ? WHERE Codigo = 'U1'"), {valor});
    }
    void Empresa(const QString &sentencia, const QVariantList &valores = {})
    {
        // The module pointer is used without a check. The tests that reach this helper call
        // Modulo() first.
        modulo->Conexion(QStringLiteral("Database"))->Conexion()->Execute(sentencia, valores);
    }
    QVariant EscalarEmpresa(const QString &sentencia)
    {
        auto consulta = modulo->Conexion(QStringLiteral("Database"))->Conexion()->Prepare(sentencia);
        consulta->Execute();
        // Gives the first column of the first row. A query without rows gives an invalid QVariant,
        // which toInt() turns into 0.
        return consulta->Next() ? consulta->Value(0) : QVariant();
    }
    // A company table keyed by text (an integer key has no index of its own in the engine's catalogue).
    TfPRUEBA *FormSeries()
    {
        // A plain CREATE TABLE, so a second call on the same database would fail. The columns
        // after Descripcion stay null in the rows below, and the drill-down test relies on that
        // for Funcion.
        Empresa(QStringLiteral("CREATE TABLE SERIEX (Codigo VARCHAR(10) NOT NULL, Descripcion VARCHAR(60) NULL, "
                               "NumeroDigitos SMALLINT NULL, Funcion VARCHAR(30) NULL, ModalidadIVA VARCHAR(30) NULL, "
                               "CONSTRAINT SERIEX_Clave1 PRIMARY KEY (Codigo))"));
        for (const char *codigo : {"A", "B", "C"})
            Empresa(QStringLiteral("INSERT INTO SERIEX (Codigo, Descripcion) VALUES (?, 'S')"),
                    {QString::fromUtf8(codigo)});
        // Crear() also sets the form member returned below. The table name has to change before
        // the table is opened, or the form would work on MONEDA.
        Crear()->Table1->SetTableName(QStringLiteral("SERIEX"));
        return form;
    }
    void Monedas()
    {
        // A failed ASSERT leaves only this helper, not the test that called it, so the test would
        // go on without its rows.
        ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("MONEDA")}));
        for (int codigo : {1, 2, 3})
            Empresa(QStringLiteral("INSERT INTO MONEDA (Codigo, Descripcion) VALUES (?, ?)"),
                    {codigo, QStringLiteral("M%1").arg(codigo)});
    }

    // A QPointer turns null when the form is destroyed, so tests can ask whether a form that was
    // closed for them is really gone.
    QPointer<TfPRUEBA> form;
};

} // namespace

TEST_F(Configuracion, ReadOnlyProgramsGetReadOnlyTablesAndRefusedOnesClose)
{
    // Rights are stored by form caption, not by form name or class.
    Usuario(QStringLiteral("ProgramasSoloLectura"), QStringLiteral("Maestro de Monedas"));
    ASSERT_TRUE(AbrirTablasForm(Crear()));
    EXPECT_TRUE(form->Table1->ReadOnly());
    EXPECT_TRUE(form->Table1->Active());
    form->Free();

    // The first right is emptied so that the refusal alone decides the second half.
    Usuario(QStringLiteral("ProgramasSoloLectura"), QString());
    Usuario(QStringLiteral("ProgramasNoAccesibles"), QStringLiteral("Maestro de Monedas"));
    ConfigurarForm(Crear());
    // The refused form still exists right after ConfigurarForm, so reading its table here is
    // valid. It is destroyed only when the pending messages run, and the pointer must not be used
    // after that.
    EXPECT_FALSE(form->Table1->ReadOnly());
    Application().ProcessMessages();
    EXPECT_TRUE(form.isNull());
    EXPECT_TRUE(mensajes.Textos().isEmpty()); // the check is silent
}

TEST_F(Configuracion, TablesOpenOnTheirDatabaseAMissingOneIsCreatedAndAnUnknownOneClosesTheForm)
{
    Crear();
    // These two tables come from different databases: PARAGENE belongs to the company and USUARIO
    // to the general one. With company 0 the first must stay closed while the second opens.
    auto *parametros =
        form->Add<TQVNTable>(QStringLiteral("ParamGenerales"), [](TQVNTable &t) { t.SetTableName("PARAGENE"); });
    auto *usuarios = form->Add<TQVNTable>(QStringLiteral("Usuarios"), [](TQVNTable &t) { t.SetTableName("USUARIO"); });
    SesionAplicacion.CodigoEmpresa = 0;
    EXPECT_TRUE(AbrirTablasForm(form));
    EXPECT_TRUE(form->Table1->Active()); // MONEDA did not exist in the company database yet
    EXPECT_FALSE(parametros->Active());  // no company is active
    EXPECT_TRUE(usuarios->Active());
    EXPECT_EQ(usuarios->Database()->DatabaseName(), QStringLiteral("QVNGENERAL"));
    EXPECT_EQ(form->Table1->Database()->DatabaseName(), QStringLiteral("QVNMODELO1"));
    form->Free();

    SesionAplicacion.CodigoEmpresa = 1;
    // No definition exists for this name, so unlike MONEDA above the table cannot be created on
    // the way in, and the opening as a whole fails.
    Crear()->Table1->SetTableName(QStringLiteral("NOEXISTE"));
    EXPECT_FALSE(AbrirTablasForm(form));
    // As with a refused program, the form goes away only once the pending messages have run.
    Application().ProcessMessages();
    EXPECT_TRUE(form.isNull());
    // The silent failure still leaves exactly one incident row in the general database, found here
    // by its text.
    EXPECT_EQ(EscalarGeneral(QStringLiteral("SELECT COUNT(*) FROM INCAPLIC WHERE Condiciones = ?"),
                             {QStringLiteral("Al crear la tabla entrando en fGENEINIC (AbrirTablasForm)")})
                  .toInt(),
              1);
}

TEST_F(Configuracion, RefreshKeepsTheKeyAndLeavesEditedDatasetsAlone)
{
    Modulo();
    Monedas();
    ASSERT_TRUE(AbrirTablasForm(Crear()));
    // With this index active FindKey searches by description, so "M2" finds the record with code
    // 2.
    form->Table1->SetIndexName(QStringLiteral("Clave2"));
    ASSERT_TRUE(form->Table1->FindKey({QStringLiteral("M2")}));
    // The update goes around the open table and changes the very value of the active index. A
    // refresh that searched again for "M2" would find nothing; it has to come back to code 2 and
    // show "A2".
    Empresa(QStringLiteral("UPDATE MONEDA SET Descripcion = 'A2' WHERE Codigo = 2"));
    RefrescarTablasForm(form);
    EXPECT_EQ(form->Table1->FieldByName(QStringLiteral("Codigo"))->AsInteger(), 2);
    EXPECT_EQ(form->Table1->FieldByName(QStringLiteral("Descripcion"))->AsString(), QStringLiteral("A2"));

    form->Table1->Edit();
    form->Table1->FieldByName(QStringLiteral("Descripcion"))->SetAsString(QStringLiteral("Sin grabar"));
    // The table is in edit state now. Reopening it would lose the text not yet posted, so the
    // refresh must skip it, with this option as well.
    RefrescarTablasForm(form, QStringLiteral("Apertura/Cierre"));
    EXPECT_EQ(form->Table1->State(), TDataSetState::dsEdit);
    EXPECT_EQ(form->Table1->FieldByName(QStringLiteral("Descripcion"))->AsString(), QStringLiteral("Sin grabar"));
    form->Table1->Cancel();
    form->Free();
}

TEST_F(Configuracion, HiddenControlsComeFromTheStoredListOnly)
{
    ParametrosAplicacion.ModoControlesNoVisiblesActivado = true;
    // Nothing is stored for U1 yet, so configuring the form must replace this leftover list
    // instead of applying it.
    ListaControlesNoVisibles = QStringList{QStringLiteral("fPRUEBA.Edit1")}; // from an earlier form
    ConfigurarForm(Crear());
    form->Show();
    EXPECT_TRUE(form->Edit1->Visible());
    form->Free();

    // Each entry is form.control followed by a comma. The last one names Hoja1 of another form, so
    // Hoja1 must keep its tab here although the control name is the same.
    Modulo().GrabarConfiguracionUsuario(QStringLiteral("U1"), QStringLiteral("ControlesNoVisibles"),
                                        QStringLiteral("fPRUEBA.Edit1,fPRUEBA.Hoja2,fOTRO.Hoja1,"));
    ConfigurarForm(Crear());
    form->Show();
    EXPECT_FALSE(form->Edit1->Visible());
    EXPECT_TRUE(form->Hoja1->TabVisible());
    EXPECT_FALSE(form->Hoja2->TabVisible());
    EXPECT_EQ(form->Paginas->PageCount(), 2); // the page stays, without its tab
    form->Free();

    // The stored list still names Edit1 and the hiding mode is still on, so this checks that
    // administrator mode wins over both.
    ParametrosAplicacion.ModoAdministradorActivado = true; // the administrator sees everything
    ConfigurarForm(Crear());
    form->Show();
    EXPECT_TRUE(form->Edit1->Visible());
    // The hint shows the control's name in the same form.control shape as the stored entries.
    EXPECT_EQ(form->Edit1->Hint(), QStringLiteral("fPRUEBA.Edit1"));
    form->Free();
}

TEST_F(Configuracion, TheUsersHiddenGridColumnsStayHiddenOnceTheTablesOpen)
{
    ParametrosAplicacion.ModoControlesNoVisiblesActivado = true;
    Modulo();
    Monedas();
    // For a grid column the entry is form.grid.table component plus field, with no mark between
    // the last two: "Table1Descripcion" is field Descripcion of Table1. The third entry belongs to
    // another form, so DBGrid1 keeps its Codigo.
    Modulo().GrabarConfiguracionUsuario(
        QStringLiteral("U1"), QStringLiteral("ControlesNoVisibles"),
        QStringLiteral("fPRUEBA.DBGrid1.Table1Descripcion,fPRUEBA.DBGrid2.Table1Codigo,fOTRO.DBGrid1.Table1Codigo,"));
    ASSERT_TRUE(AbrirTablasForm(Crear()));
    EXPECT_EQ(Visibles(form->DBGrid1),
              (QStringList{"Codigo", "Abreviatura", "Cambio", "Redondeo", "Decimales", "AbreviaturaInternacional"}));
    // The hidden column must also leave the view's model: seven fields less Descripcion make six.
    EXPECT_EQ(form->DBGrid1->View()->model()->columnCount(), 6);
    EXPECT_EQ(Visibles(form->DBGrid2), QStringList{"Descripcion"});
    form->Free();
}

TEST_F(Configuracion, OpeningTheTablesWidensTheLastGridColumnToFillTheGrid)
{
    Modulo();
    Monedas();
    ASSERT_TRUE(AbrirTablasForm(Crear())); // as a form's creation does, before it is shown
    form->Show();
    EXPECT_FALSE(form->DBGrid1->Options() & dgTitleClick); // a table, not a client dataset
    // Adds up the widths of the columns without asking whether they are visible; none is hidden in
    // this test.
    auto ancho = [this] {
        int suma = 0;
        for (int i = 0; i < form->DBGrid1->Columns().Count(); ++i)
            suma += form->DBGrid1->Columns().Items(i)->Width();
        return suma;
    };
    // The last column has taken up the slack, so the widths add up to the viewport exactly.
    EXPECT_EQ(ancho(), form->DBGrid1->View()->viewport()->width());
    const int scroll = form->DBGrid1->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    TColumn *ultima = form->DBGrid1->Columns().Items(form->DBGrid1->Columns().Count() - 1);
    // Opens a gap of 100 pixels for the next call to fill. With this option the columns stop short
    // of the edge by the width of a scroll bar: with a viewport of 1490 and a bar of 15, for
    // instance, they would add up to 1475.
    ultima->SetWidth(ultima->Width() - 100);
    AjustarColumnasGrid(form->DBGrid1, QStringLiteral("AjustarScrollBar"));
    EXPECT_EQ(ancho(), form->DBGrid1->View()->viewport()->width() - scroll);
    form->DBGrid1->Columns().Items(0)->SetWidth(2000); // wider than the grid: left alone
    // The first column alone is now wider than the grid, so there is no gap to fill and the last
    // column must not shrink to make up for it.
    const int antes = ultima->Width();
    AjustarColumnasGrid(form->DBGrid1);
    EXPECT_EQ(ultima->Width(), antes);
    form->Free();
}

TEST_F(Configuracion, FixedFormsLoseRightAnchorsAndControlsGetTheStandardHandlers)
{
    QStringList vistos;
    // Hooks are looked up by name. Each one records its own name and the sender, so the list shows
    // which standard handlers ran and for which control. The name is captured by value because it
    // changes with each turn of the loop.
    for (const char *gancho : {"OnDblClick", "OnMouseMoveStandard"})
        GanchosFormularios()[QString::fromUtf8(gancho)] = [&vistos, gancho](TForm *, TComponent *Sender) {
            vistos << QString::fromUtf8(gancho) + QLatin1Char('@') + Sender->Name();
        };
    Crear();
    auto *combo = form->Add<TComboBox>(form, QStringLiteral("ComboTipo"), TBounds{8, 520, 100, 21});
    // This handler is set before ConfigurarForm and does nothing, so a replacement by the standard
    // one would show up as an extra entry in the list.
    auto *propio = form->Add<TEdit>(form, QStringLiteral("EditPropio"), TBounds{8, 550, 100, 21},
                                    [](TEdit &e) { e.SetOnDblClick([](TComponent *) {}); });
    form->Edit1->SetAnchors(akLeft | akTop | akRight);
    // The single border makes the form a fixed one. It must be set before ConfigurarForm, which
    // then drops the right anchor and locks the size.
    form->SetBorderStyle(TFormBorderStyle::bsSingle);
    ConfigurarForm(form);
    EXPECT_TRUE(form->AutoSize());
    // Equal minimum and maximum sizes keep the user from resizing the window.
    EXPECT_EQ(form->minimumSize(), form->size());
    EXPECT_EQ(form->maximumSize(), form->size());
    EXPECT_EQ(form->Edit1->Anchors(), TAnchors(akLeft | akTop));
    EXPECT_EQ(combo->ItemHeight(), ServiciosFormularios().ScaleValue(16));
    form->Edit1->OnDblClick()(form->Edit1);
    propio->OnDblClick()(propio); // the designer's own handler stays
    form->OnMouseMove()(form, {}, 1, 1);
    // Two entries for three calls: the one on EditPropio went to its own handler.
    EXPECT_EQ(vistos, (QStringList{"OnDblClick@Edit1", "OnMouseMoveStandard@fPRUEBA"}));
    form->Free();
}

TEST_F(Configuracion, TheRecordMenuBecomesAContextMenuWithTheUserFieldsFirst)
{
    Modulo();
    ConfigurarForm(Crear());
    // The popup's name is "Popup" plus the name of the main menu, which is how the tests find it.
    auto *popup = dynamic_cast<TPopupMenu *>(form->FindComponent(QStringLiteral("PopupMainMenu1")));
    ASSERT_TRUE(popup);
    // The form defines only Agregar; the user fields entry and a separator are put in front of it,
    // so Agregar moves from position 0 to 2.
    ASSERT_EQ(form->Ficha1->Count(), 3);
    EXPECT_EQ(form->Ficha1->Items(0)->Caption(), QStringLiteral("Campos de Usuario"));
    EXPECT_EQ(form->Ficha1->Items(1)->Caption(), QStringLiteral("-"));
    ASSERT_EQ(popup->Count(), 3);
    EXPECT_EQ(popup->Items(2)->Caption(), QStringLiteral("&Agregar"));
    EXPECT_EQ(popup->Items(2)->ShortCut(), QKeySequence(Qt::Key_F5));
    // The button's name ends in the name of the panel it belongs to.
    auto *boton = dynamic_cast<TSpeedButton *>(form->FindComponent(QStringLiteral("pbContextMenuPanelControl")));
    ASSERT_TRUE(boton);
    EXPECT_EQ(boton->Hint(), QStringLiteral("Pulse para ver las opciones disponibles"));
    EXPECT_FALSE(boton->Glyph().isNull());
    EXPECT_EQ(boton->parentWidget()->parentWidget(), form); // no navigator: over the control panel
    // Agregar is disabled after the popup was built, so the popup's entry can only be right if the
    // state is brought over when the menu is shown.
    form->Agregar->SetEnabled(false);
    MostrarMenuContextualClick(boton);
    EXPECT_FALSE(popup->Items(2)->Enabled());
    // The click left the menu open on screen; it is closed before the form is configured again.
    popup->Menu()->hide();
    ConfigurarForm(form); // configured twice: still one context menu
    EXPECT_EQ(form->Ficha1->Count(), 3);
    form->Free();

    // A form with this name gets no user fields entry or separator, so its record menu keeps its
    // single item, but the context menu is still made.
    ConfigurarForm(Crear(QStringLiteral("fGENEUSER")));
    EXPECT_EQ(form->Ficha1->Count(), 1);
    EXPECT_TRUE(form->FindComponent(QStringLiteral("PopupMainMenu1")));
    form->Free();
}

TEST_F(Configuracion, TableHandlersAreInstalledWhereTheDesignerLeftThemEmpty)
{
    Modulo();
    Crear();
    bool propio = false;
    // Set before the tables open, so BeforePost is taken and must be left alone, while the empty
    // AfterPost and BeforeDelete are filled in.
    form->Table1->SetBeforePost([&propio](TDataSet *) { propio = true; });
    ASSERT_TRUE(AbrirTablasForm(form));
    EXPECT_TRUE(form->Table1->AfterPost());
    EXPECT_TRUE(form->Table1->BeforeDelete());
    form->Table1->Append();
    form->Table1->FieldByName(QStringLiteral("Codigo"))->SetAsInteger(7);
    form->Table1->Post();
    EXPECT_TRUE(propio);
    form->Free();

    ASSERT_TRUE(AbrirTablasForm(Crear()));
    // This form has no BeforePost of its own, so the installed one runs. Only the code is given a
    // value.
    form->Table1->Append();
    form->Table1->FieldByName(QStringLiteral("Codigo"))->SetAsInteger(8);
    form->Table1->Post();
    // The comparisons with '' and 0 would not match nulls, so a count of 1 shows that the empty
    // fields were filled before the row was written.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM MONEDA WHERE Codigo = 8 AND Descripcion = '' "
                                            "AND Decimales = 0 AND Cambio = 0"))
                  .toInt(),
              1);
    form->Free();
}

TEST_F(Configuracion, APrintedDocumentIsKeptOrConfirmedAsThePrintControlSays)
{
    Modulo();
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("PARAGENE")}));
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("IMPRESO")}));
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("CTRLIMPR")}));
    // "Por Impreso" leaves the decision to each printed document, and the word in brackets is the
    // fallback. The document below says "Por Defecto", so the effective control for SERIEX comes
    // out as "Advertencia".
    Empresa(QStringLiteral("INSERT INTO PARAGENE (IdRegistro, ControlImpresionGeneral) VALUES (1, ?)"),
            {QStringLiteral("Por Impreso (Advertencia)")});
    Empresa(QStringLiteral("INSERT INTO IMPRESO (Codigo, ControlImpresion, TablaControlImpresion) "
                           "VALUES ('FAC', 'Por Defecto', 'SERIEX')"));
    // The print record marks only series A as printed, which makes B and C the unprinted cases.
    Empresa(QStringLiteral("INSERT INTO CTRLIMPR (Id, CodigoImpreso, NombreTabla, ClaveRegistro, Fecha, Hora) "
                           "VALUES (1, 'FAC', 'SERIEX', 'A', '2026-01-01', '1899-12-30 10:00:00')"));
    QStringList asociados;
    GanchosFormularios()[QStringLiteral("EliminarRegistrosAsociados")] = [&asociados](TForm *, TComponent *t) {
        asociados << t->Name();
    };
    EXPECT_EQ(GetControlImpresionEfectivo(QStringLiteral("SERIEX")), QStringLiteral("Advertencia"));
    ASSERT_TRUE(AbrirTablasForm(FormSeries()));
    form->Table1->First();
    // Answers are queued ahead, since the question is asked inside Delete(). A "NO" becomes an
    // EAbort and the row stays, so the second attempt meets the same record.
    mensajes.Respuestas = {QStringLiteral("NO")};
    EXPECT_THROW(form->Table1->Delete(), EAbort);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")),
              QStringList{QStringLiteral(
                  "¡El documento actual ha sido impreso previamente! ¿Está seguro de que desea eliminarlo?")});
    mensajes.Respuestas = {QStringLiteral("SI")};
    form->Table1->Delete();
    // The refused attempt never reached the associated records.
    EXPECT_EQ(asociados, QStringList{"Table1"});
    form->Table1->First(); // series B was never printed: no question
    mensajes.Mostrados.clear();
    form->Table1->Delete();
    EXPECT_TRUE(mensajes.Mostrados.empty());

    // The document's own setting now takes the place of the general warning. The print record
    // moves to C, the only series left after A and B were deleted.
    Empresa(QStringLiteral("UPDATE IMPRESO SET ControlImpresion = 'Bloqueo'"));
    Empresa(QStringLiteral("UPDATE CTRLIMPR SET ClaveRegistro = 'C'"));
    form->Table1->First();
    EXPECT_THROW(form->Table1->Delete(), EAbort);
    EXPECT_EQ(
        mensajes.Textos(QStringLiteral("A")),
        QStringList{QStringLiteral("¡El documento actual no puede ser eliminado porque ha sido impreso previamente!")});
    // The blocked row is still there: three series less the two deleted ones.
    EXPECT_EQ(form->Table1->RecordCount(), 1);

    // The associated-records check cancels silently.
    GanchosFormularios()[QStringLiteral("EliminarRegistrosAsociados")] = [](TForm *, TComponent *) { Abort(); };
    // With the general control empty the document's "Bloqueo" no longer counts, so the hook alone
    // stops this deletion.
    Empresa(QStringLiteral("UPDATE PARAGENE SET ControlImpresionGeneral = ''"));
    mensajes.Mostrados.clear();
    EXPECT_THROW(form->Table1->Delete(), EAbort);
    EXPECT_TRUE(mensajes.Mostrados.empty());
    form->Free();
}

TEST_F(Configuracion, ARefusedOrFailedDeletionKeepsTheAttachedRows)
{
    Modulo();
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("PARAGENE"), QStringLiteral("IMPRESO"), QStringLiteral("CTRLIMPR"),
                                    QStringLiteral("RESPDOC"), QStringLiteral("DOCUTRON"), QStringLiteral("BLOBTAB"),
                                    QStringLiteral("GRANTAB"), QStringLiteral("CONTACTO"), QStringLiteral("RELACION"),
                                    QStringLiteral("EXTRADATA")}));
    // The other tests put their own hooks in place; here the form services are installed so that
    // the attached rows are really deleted.
    InstalarServiciosFormularios();
    Empresa(QStringLiteral("INSERT INTO PARAGENE (IdRegistro, ControlImpresionGeneral) VALUES (1, ?)"),
            {QStringLiteral("Por Impreso (Bloqueo)")});
    Empresa(QStringLiteral("INSERT INTO IMPRESO (Codigo, ControlImpresion, TablaControlImpresion) "
                           "VALUES ('FAC', 'Por Defecto', 'SERIEX')"));
    Empresa(QStringLiteral("INSERT INTO CTRLIMPR (Id, CodigoImpreso, NombreTabla, ClaveRegistro, Fecha, Hora) "
                           "VALUES (1, 'FAC', 'SERIEX', 'A', '2026-01-01', '1899-12-30 10:00:00')"));
    // One contact and one extra data row per series, so the count of attached rows starts at 2 for
    // each of them.
    for (const char *codigo : {"A", "B", "C"}) {
        Empresa(QStringLiteral("INSERT INTO CONTACTO (NombreTabla, CodigoTabla, CodigoContacto) VALUES ('SERIEX', ?, "
                               "'X')"),
                {QString::fromUtf8(codigo)});
        Empresa(QStringLiteral("INSERT INTO EXTRADATA (FKeyNombreTabla, FKeyClaveRegistro, NombreDato) VALUES "
                               "('SERIEX', ?, 'X')"),
                {QString::fromUtf8(codigo)});
    }
    auto adjuntas = [this](const char *codigo) {
        return EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM CONTACTO WHERE CodigoTabla = '%1'")
                                  .arg(QString::fromUtf8(codigo)))
                   .toInt() +
               EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM EXTRADATA WHERE FKeyClaveRegistro = '%1'")
                                  .arg(QString::fromUtf8(codigo)))
                   .toInt();
    };
    ASSERT_TRUE(AbrirTablasForm(FormSeries()));
    // A printed document under "Bloqueo".
    ASSERT_TRUE(form->Table1->FindKey({QStringLiteral("A")}));
    // The print check must come before the attached rows are touched, so both are still there.
    EXPECT_THROW(form->Table1->Delete(), EAbort);
    EXPECT_EQ(adjuntas("A"), 2);
    // A deletion that fails after the attached rows went.
    Empresa(QStringLiteral("UPDATE PARAGENE SET ControlImpresionGeneral = ''"));
    // The block is lifted above, so the deletion gets as far as moving off the row, where this
    // handler throws. FindKey must not fire it for A, because an exception outside EXPECT_THROW
    // would fail the test.
    form->Table1->SetBeforeScroll([](TDataSet *) { throw std::runtime_error("no"); });
    ASSERT_TRUE(form->Table1->FindKey({QStringLiteral("A")}));
    EXPECT_THROW(form->Table1->Delete(), std::runtime_error);
    form->Table1->SetBeforeScroll(nullptr);
    // Both rows are back, so the work on the attached rows and the deletion must share one
    // transaction that is undone on failure. The next check makes sure it was not left open.
    EXPECT_EQ(adjuntas("A"), 2);
    EXPECT_FALSE(TransaccionIniciada);
    // A plain deletion takes its attached rows along.
    ASSERT_TRUE(form->Table1->FindKey({QStringLiteral("B")}));
    form->Table1->Delete();
    EXPECT_EQ(adjuntas("B"), 0);
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM SERIEX WHERE Codigo = 'B'")).toInt(), 0);
    // Attached rows that cannot go keep the row and all its attached rows
    // (contacts that cannot be deleted: a view stands where the table was).
    Empresa(QStringLiteral("DROP TABLE CONTACTO"));
    // The view keeps the columns that the counting query needs, so reading still works while
    // deleting fails. It reads from a table that this test leaves empty.
    Empresa(QStringLiteral("CREATE VIEW CONTACTO AS SELECT NombreTabla, ClaveTabla AS CodigoTabla FROM GRANTAB"));
    mensajes.Mostrados.clear();
    ASSERT_TRUE(form->Table1->FindKey({QStringLiteral("C")}));
    EXPECT_THROW(form->Table1->Delete(), EAbort);
    // The contact of C went with the dropped table, so only its extra data row is left to count: 0
    // + 1. That row must survive although the failure was in the contacts.
    EXPECT_EQ(adjuntas("C"), 1);
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM SERIEX WHERE Codigo = 'C'")).toInt(), 1);
    // An ASSERT, because the next check reads the first message and must not run on an empty list.
    ASSERT_EQ(mensajes.Textos(QStringLiteral("A")).size(), 1);
    EXPECT_TRUE(mensajes.Textos(QStringLiteral("A"))[0].startsWith(
        QStringLiteral("El registro de Contactos asociado a la tabla SERIEX con clave C no ha sido eliminado.")));
    form->Free();
}

TEST_F(Configuracion, AfterASaveTheUserFieldsAndTheResponsibilityAreAskedWhenDue)
{
    Modulo();
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("PARAGENE")}));
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("RESPDOC")}));
    Empresa(QStringLiteral("INSERT INTO PARAGENE (IdRegistro, SolicitarCamposUsuario) VALUES (1, 'SI')"));
    // Series B already has its responsibility row, so it must not be asked for again. The key is
    // written with a closing bar, "B|".
    Empresa(QStringLiteral("INSERT INTO RESPDOC (NombreTabla, ClaveTabla) VALUES ('SERIEX', 'B|')"));
    ParametrosAplicacion.ResponsabilidadDocumentalActivada = true;
    QStringList vistos;
    for (const char *gancho : {"VisualizarCamposUsuarioRegistro", "VisualizarResponsabilidadDocumental"})
        GanchosFormularios()[QString::fromUtf8(gancho)] = [&vistos, gancho](TForm *, TComponent *) {
            vistos << QString::fromUtf8(gancho);
        };
    ASSERT_TRUE(AbrirTablasForm(FormSeries()));
    for (const char *codigo : {"A", "B"}) {
        ASSERT_TRUE(form->Table1->FindKey({QString::fromUtf8(codigo)}));
        form->Table1->Edit();
        form->Table1->FieldByName(QStringLiteral("Descripcion"))->SetAsString(QStringLiteral("X"));
        form->Table1->Post();
    }
    // Saving A asks for both and saving B only for the user fields, so three entries in this
    // order.
    EXPECT_EQ(vistos, (QStringList{"VisualizarCamposUsuarioRegistro", "VisualizarResponsabilidadDocumental",
                                   "VisualizarCamposUsuarioRegistro"}));
    EXPECT_TRUE(MomentoUltimaActividad.isValid());
    form->Free();
}

TEST_F(Configuracion, TheUserCanSwitchTheDecimalCommaOffAndPreviewFollowsTheSetting)
{
    ParametrosAplicacion.VisualizacionPreviaActivada = false;
    Crear();
    // The box starts checked so that a false afterwards can only come from the configuration.
    auto *previa = form->Add<TCheckBox>(form, QStringLiteral("VisualizacionPrevia"), TBounds{8, 250, 100, 21},
                                        [](TCheckBox &c) { c.SetChecked(true); });
    ConfigurarForm(form);
    EXPECT_FALSE(EstadoTeclado.PuntoPorComaDesactivado);
    EXPECT_FALSE(previa->Checked());
    form->Free();
    Modulo().GrabarConfiguracionUsuario(QStringLiteral("U1"), QStringLiteral("DesactivarPuntoPorComaDecimal"),
                                        QStringLiteral("SI"));
    ConfigurarForm(Crear());
    EXPECT_TRUE(EstadoTeclado.PuntoPorComaDesactivado);
    form->Free();
    // TearDown does not reset the keyboard state, so the test does it itself.
    EstadoTeclado = TEstadoTeclado();
}

TEST_F(Configuracion, CtrlQOpensTheFormOfTheReferencedRecordOnIt)
{
    Modulo();
    ASSERT_TRUE(AbrirTablasForm(FormSeries()));
    // The target form is created from its registered name, so the class has to be registered
    // before the first jump.
    RegistrarClaseForm(QStringLiteral("fSERIES"), ClaseForm<TfSERIES>());
    // Each entry is table.field, target table and form class, split by bars. Descripcion has both
    // a NIL entry of its own and an entry for any table, and the refusal below shows that its own
    // entry wins. NumeroDigitos leads to a class that was not registered.
    MapaClavesForaneasFormularios() = CargarClavesForaneas(
        {QStringLiteral("SERIEX.Codigo|SERIEX|TfSERIES"), QStringLiteral("SERIEX.Descripcion|SERIEX|NIL"),
         QStringLiteral("*.Descripcion|SERIEX|TfSERIES"), QStringLiteral("SERIEX.Funcion|SERIEX|TfSERIES"),
         QStringLiteral("*.NumeroDigitos|SERIEX|TfNOEXISTE")});
    auto campo = [this](const char *nombre) { return form->Table1->FieldByName(QString::fromUtf8(nombre)); };
    ASSERT_TRUE(form->Table1->FindKey({QStringLiteral("B")}));
    ASSERT_TRUE(IrARegistroReferenciado(campo("Codigo"), form));
    QPointer<TForm> series = Screen().FindForm(QStringLiteral("fSERIES"));
    ASSERT_TRUE(series);
    auto *tabla = dynamic_cast<TfSERIES *>(series.data())->Table1;
    EXPECT_EQ(tabla->FieldByName(QStringLiteral("Codigo"))->AsString(), QStringLiteral("B"));
    ASSERT_TRUE(form->Table1->FindKey({QStringLiteral("C")}));
    ASSERT_TRUE(IrARegistroReferenciado(campo("Codigo"), form)); // the open form is reused
    EXPECT_EQ(Screen().FindForm(QStringLiteral("fSERIES")), series.data());
    EXPECT_EQ(tabla->FieldByName(QStringLiteral("Codigo"))->AsString(), QStringLiteral("C"));
    EXPECT_TRUE(mensajes.Mostrados.empty());

    // Ctrl+Q on the grid follows its selected field; a form that is no MDI child closes.
    form->Show();
    // The key handler looks at the active control, so the grid must have the focus and its first
    // column, Codigo, must be the selected one.
    form->SetActiveControl(form->DBGrid1);
    ASSERT_TRUE(form->Table1->FindKey({QStringLiteral("A")}));
    form->DBGrid1->SetSelectedIndex(0);
    ASSERT_EQ(form->DBGrid1->SelectedField(), campo("Codigo"));
    Word tecla = Word('Q');
    form->OnKeyDown()(form, tecla, ssCtrl);
    EXPECT_EQ(tabla->FieldByName(QStringLiteral("Codigo"))->AsString(), QStringLiteral("A"));
    EXPECT_FALSE(form->isVisible());

    for (const char *nombre : {"Descripcion", "NumeroDigitos", "Abreviatura"}) {
        mensajes.Mostrados.clear();
        EXPECT_FALSE(IrARegistroReferenciado(form->Table1->FindField(QString::fromUtf8(nombre)), form)) << nombre;
        // SERIEX has no field Abreviatura, so FindField gives null; that call returns false
        // without a message, and value(0) on the empty list gives an empty string. The other two
        // fields are refused with the message.
        EXPECT_EQ(mensajes.Textos(QStringLiteral("A")).value(0),
                  nombre[0] == 'A' ? QString()
                                   : QStringLiteral("No hay acceso al registro solicitado desde este contexto"))
            << nombre;
    }
    mensajes.Mostrados.clear();
    // Funcion is null in the row, so the jump is allowed but searches for an empty code, and the
    // message is a different one: the record does not exist.
    EXPECT_FALSE(IrARegistroReferenciado(campo("Funcion"), form)); // no series has an empty code
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList{QStringLiteral("El registro solicitado no existe")});
    Application().ProcessMessages();
    // The target form has been closed and freed by now, so its table pointer must not be used from
    // here on.
    EXPECT_TRUE(series.isNull());
    form->Free();
}

TEST_F(Configuracion, AtTheEndTheAdministratorGivesTheHiddenControlsToTheUsersHeNames)
{
    AltaUsuario(QStringLiteral("U2"));
    ParametrosAplicacion.ModoAdministradorActivado = true;
    // The list the form configuration fills is the one handed over.
    ListaControlesNoVisibles = QStringList{QStringLiteral("fPRUEBA.Edit1"), QStringLiteral("fPRUEBA.Hoja2")};
    auto guardado = [this](const char *codigo) {
        return modulo->LeerConfiguracionUsuario(QString::fromUtf8(codigo), QStringLiteral("ControlesNoVisibles"), {});
    };
    // The answers are used in order: "NO" to seeing the list, then the text with the user codes.
    mensajes.Respuestas = {QStringLiteral("NO"), QStringLiteral("U1,,U2")};
    FormCloseMenu(nullptr);
    AsignarControlesNoVisibles(*modulo);
    EXPECT_EQ(guardado("U1"), QStringLiteral("fPRUEBA.Edit1,fPRUEBA.Hoja2,"));
    EXPECT_EQ(guardado("U2"), QString()); // the codes end at the first empty one
    // Only one question is recorded for the two calls above.
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")),
              QStringList{QStringLiteral("¿Desea ver la Lista de Controles No Visibles?")});
    // A second round for the same user must not add the same names again.
    mensajes.Respuestas = {QStringLiteral("NO"), QStringLiteral("U1")};
    AsignarControlesNoVisibles(*modulo);
    EXPECT_EQ(guardado("U1"), QStringLiteral("fPRUEBA.Edit1,fPRUEBA.Hoja2,")); // stored once
    // An empty answer names nobody, so what is stored stays as it was, with its two commas.
    mensajes.Respuestas = {QStringLiteral("NO"), QString()};
    AsignarControlesNoVisibles(*modulo);
    EXPECT_EQ(guardado("U1").count(QLatin1Char(',')), 2);
}

TEST_F(Configuracion, UnderTheCoatLookTheWindowMenuIsFilledByTheServiceFormAsItOpens)
{
    QStringList vistos;
    GanchosFormularios()[QStringLiteral("OnClickWindowMenu")] = [&vistos](TForm *Form, TComponent *Sender) {
        vistos << Form->Name() + QLatin1Char('@') + Sender->Name();
    };
    // The menu is taken over only when the interface options include Coat and the look is neither
    // Windows nor Basic; each of the last three cases breaks one of these conditions.
    struct Caso
    {
        const char *modalidades;
        const char *aspecto;
        bool instalado;
    };
    for (const Caso &c : {Caso{"Coat", "Donostia", true}, Caso{"Coat", "Windows", false}, Caso{"Coat", "Basic", false},
                          Caso{"", "Donostia", false}}) {
        SCOPED_TRACE(c.aspecto);
        ParametrosAplicacion.ModalidadesInterfaz = QString::fromUtf8(c.modalidades);
        ParametrosAplicacion.AspectoAplicacion = QString::fromUtf8(c.aspecto);
        vistos.clear();
        Crear();
        // The form owns the item, so form->Free() takes it along in each turn.
        auto *ventanas = new TMenuItem(form);
        ventanas->SetName(QStringLiteral("Ventana1"));
        form->SetWindowMenu(ventanas);
        ConfigurarForm(form);
        ventanas->Click();
        EXPECT_EQ(vistos, c.instalado ? QStringList{"fPRUEBA@Ventana1"} : QStringList());
        // When the hook is installed the form gives up its window menu; in the other cases the
        // menu stays assigned and the click records nothing.
        EXPECT_EQ(form->WindowMenu() == nullptr, c.instalado);
        form->Free();
    }
}

TEST_F(Configuracion, GridsWithoutTheirOwnCellDrawingGetTheStandardOne)
{
    Crear();
    bool propio = false;
    // Set before ConfigurarForm so that DBGrid2 counts as having its own drawing, while DBGrid1
    // has none and must receive the standard one.
    form->DBGrid2->SetOnDrawColumnCell(
        [&](TComponent *, const QRect &, int, TColumn *, TGridDrawState) { propio = true; });
    ConfigurarForm(form);
    ASSERT_TRUE(form->DBGrid1->OnDrawColumnCell());
    ASSERT_TRUE(form->DBGrid2->OnDrawColumnCell());
    // The test's handler ignores its arguments, so empty ones will do; the flag shows that it is
    // still the one installed.
    form->DBGrid2->OnDrawColumnCell()(form->DBGrid2, {}, 0, nullptr, 0);
    EXPECT_TRUE(propio) << "the form's own drawing stays";
    form->Free();
}

TEST_F(Configuracion, MagnifiedCoatLabelsTakeTheirTextsWidthUnlessTheFormExcludesThem)
{
    struct Caso
    {
        const char *modalidades;
        int dpi;
        const char *opciones;
        bool ajustadas;
    };
    // Labels are resized only when Coat is among the options, the DPI is above the base (144
    // against 96, a factor of 1.5) and the form does not pass the excluding option. Each of the
    // other cases drops one condition.
    for (const Caso &c : {Caso{"ADO,Coat", 144, "", true}, Caso{"ADO,Coat", 96, "", false}, Caso{"ADO", 144, "", false},
                          Caso{"ADO,Coat", 144, "ExcluirTLabelAutosize", false}}) {
        SCOPED_TRACE(std::string(c.modalidades) + " " + std::to_string(c.dpi) + " " + c.opciones);
        ParametrosAplicacion.ModalidadesInterfaz = QString::fromUtf8(c.modalidades);
        ParametrosAplicacion.DPIBase = 96;
        ParametrosAplicacion.DPIAplicacion = c.dpi;
        Crear();
        const QString texto = QStringLiteral("Fecha de Entrega Prevista:");
        // The box is 30 pixels wide, far too narrow for the text, so a resized label is easy to
        // tell from one left alone.
        auto *izquierda = form->Add<TLabel>(form, QStringLiteral("Label1"), TBounds{10, 300, 30, 15},
                                            [&](TLabel &l) { l.SetCaption(texto); });
        auto *derecha = form->Add<TLabel>(form, QStringLiteral("Label2"), TBounds{100, 320, 30, 15}, [&](TLabel &l) {
            l.SetCaption(texto);
            l.SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
        });
        auto *varias = form->Add<TLabel>(form, QStringLiteral("Label3"), TBounds{10, 340, 30, 15}, [&](TLabel &l) {
            l.SetCaption(texto);
            l.SetWordWrap(true);
        });
        ConfigurarForm(form, QString::fromUtf8(c.opciones));
        // Measured after ConfigurarForm, with the font the label has by then, in case the
        // configuration changed it.
        const int ancho = izquierda->fontMetrics().horizontalAdvance(texto);
        if (c.ajustadas) {
            EXPECT_EQ(izquierda->x(), 10);
            EXPECT_GE(izquierda->width(), ancho);
            EXPECT_GE(derecha->width(), ancho);
            // QRect::right() is left + width - 1, so the original box of 100 and 30 ends at 129.
            // The label must grow to the left.
            EXPECT_EQ(derecha->geometry().right(), 129) << "a right-aligned label keeps its right edge";
        } else {
            EXPECT_EQ(izquierda->geometry(), QRect(10, 300, 30, 15));
            EXPECT_EQ(derecha->geometry(), QRect(100, 320, 30, 15));
        }
        EXPECT_EQ(varias->geometry(), QRect(10, 340, 30, 15)) << "a word-wrapped label keeps its box";
        form->Free();
    }
}
