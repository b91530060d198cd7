// The standard keys, the nulls before a post and the close question of the
// form framework, on a test form.
#include <support/datos/ModuloFixture.h>

#include <genew/data/ParametrosAplicacion.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/dialogs/Geneprog.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/forms/MarcoFormularios.h>
#include <platform/data/ClientDataSet.h>
#include <platform/data/Field.h>
#include <platform/ui/Application.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/TForm.h>

#include <QMdiArea>
#include <QMdiSubWindow>

#include <gtest/gtest.h>

using namespace qvn;
using namespace qvn;
using namespace qvn::vk;

namespace {

// Log shared by the handlers of both test forms and by some lambdas. The Marco fixture clears it
// for its tests; a test without that fixture has to clear it before relying on its contents.
QStringList registro;

// A form whose component and method names are what the framework's keys act upon, so renaming one
// here changes what a key finds. Its handlers just write to the log, apart from the one for
// cancelling, which throws.
class TfPRUEBA : public TForm
{
    QVN_PUBLISHED
public:
    explicit TfPRUEBA(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fPRUEBA"))
    {
        SetCaption(QStringLiteral("Prueba"));
        Edit1 = Add<TEdit>(this, QStringLiteral("Edit1"), TBounds{8, 8, 100, 21});
        Memo1 = Add<TMemo>(this, QStringLiteral("Memo1"), TBounds{8, 40, 100, 60});
        pbGrabar = Add<TButton>(this, QStringLiteral("pbGrabar"), TBounds{8, 110, 75, 25});
        pbAceptar = Add<TButton>(this, QStringLiteral("pbAceptar"), TBounds{90, 110, 75, 25});
        Menu = Add<TMainMenu>(this, QStringLiteral("MainMenu1"), TAlign::alTop);
        Registro = Add<TMenuItem>(QStringLiteral("Registro1"), [](TMenuItem &i) { i.SetCaption("&Registro"); });
        Menu->Add(Registro);
        Agregar = Add<TMenuItem>(QStringLiteral("Agregar"), [](TMenuItem &i) { i.SetCaption("&Agregar"); });
        Registro->Add(Agregar);
        // The listing has no published method of its own: F10 reaches it through the item's
        // shortcut, and its click handler is this lambda.
        auto *listado = Add<TMenuItem>(QStringLiteral("Listado1"), [](TMenuItem &i) {
            i.SetCaption("&Listado");
            i.SetShortCut(QKeySequence(Qt::Key_F10));
            i.SetOnClick([](TComponent *) { registro << "Listado"; });
        });
        Registro->Add(listado);
        // The order of the fields matters, because the tests select grid columns by index: 0 is
        // Codigo, 1 Importe and 2 HoraEntrega. Both records leave the amount and the time null.
        Lineas = Add<TClientDataSet>(QStringLiteral("Lineas"), [](TClientDataSet &t) {
            t.AddFieldDef(QStringLiteral("Codigo"), TFieldType::ftString, 10);
            t.AddFieldDef(QStringLiteral("Importe"), TFieldType::ftFloat);
            t.AddFieldDef(QStringLiteral("HoraEntrega"), TFieldType::ftDateTime);
            t.CreateDataSet();
            for (const char *codigo : {"L1", "L2"}) {
                t.Append();
                t.Fields(0)->SetAsString(QString::fromUtf8(codigo));
                t.Post();
            }
        });
        // Two sources over one dataset. The record of a plain edit is taken from "DataSource1",
        // while the grid has its own source, so a test can point the first at another dataset
        // without moving the grid. Both lambdas read Lineas, which therefore has to be assigned
        // before them.
        DataSource1 = Add<TDataSource>(QStringLiteral("DataSource1"), [this](TDataSource &d) { d.SetDataSet(Lineas); });
        DataSourceLineas =
            Add<TDataSource>(QStringLiteral("DataSourceLineas"), [this](TDataSource &d) { d.SetDataSet(Lineas); });
        DBGrid1 = Add<TQVNDBGrid>(this, QStringLiteral("DBGrid1"), TBounds{8, 140, 300, 120},
                                  [this](TQVNDBGrid &g) { g.SetDataSource(DataSourceLineas); });
        // The framework is attached when the form's creation event fires, after this constructor
        // has built all the components it looks for. The tests of the Marco fixture therefore need
        // no call to ConfigurarForm.
        SetOnCreate([this](TComponent *) { ConfigurarForm(this); });
    }
    void AgregarClick() { registro << "Agregar"; }
    void Eliminar1Click() { registro << "Eliminar"; }
    void Buscar1Click() { registro << "Buscar"; }
    void FiltrarRegistros1Click() { registro << "Filtrar"; }
    // Throws on purpose. Escape runs this method by its name, without any pbCancelar button on the
    // form, and the test checks that the exception reaches the caller.
    void pbCancelarClick() { throw std::runtime_error("fallo en el manejador"); }
    // Logs the sender too, so that a test sees which control was looked up: F2 on Edit1 leaves
    // "Buscar@Edit1".
    void BuscarDatosDBEdit(TComponent *Sender) { registro << "Buscar@" + Sender->Name(); }
    void DBGrid1EditButtonClick(TComponent *Sender) { registro << "Editar@" + Sender->Name(); }

    TEdit *Edit1;
    TMemo *Memo1;
    TButton *pbGrabar, *pbAceptar;
    TMainMenu *Menu;
    TMenuItem *Registro, *Agregar;
    TClientDataSet *Lineas;
    TDataSource *DataSource1, *DataSourceLineas;
    TQVNDBGrid *DBGrid1;
};

// Publishes the handlers under the names by which the framework looks them up. Nothing in the
// constructor connects them to a control, so this table is what links F5 to AgregarClick, for
// example.
const TMetaClass &TfPRUEBA::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfPRUEBA"), &TForm::StaticMetaClass())
            .Method(QStringLiteral("AgregarClick"), &TfPRUEBA::AgregarClick)
            .Method(QStringLiteral("Eliminar1Click"), &TfPRUEBA::Eliminar1Click)
            .Method(QStringLiteral("Buscar1Click"), &TfPRUEBA::Buscar1Click)
            .Method(QStringLiteral("FiltrarRegistros1Click"), &TfPRUEBA::FiltrarRegistros1Click)
            .Method(QStringLiteral("pbCancelarClick"), &TfPRUEBA::pbCancelarClick)
            .Method(QStringLiteral("BuscarDatosDBEdit"), &TfPRUEBA::BuscarDatosDBEdit)
            .Method(QStringLiteral("DBGrid1EditButtonClick"), &TfPRUEBA::DBGrid1EditButtonClick);
    return meta;
}

// A form with electronic documentation of its main table.
class TfDOCUMENTADO : public TForm
{
    QVN_PUBLISHED
public:
    // Unlike TfPRUEBA, this form does not configure itself on creation. Its tests call
    // ConfigurarForm when they need it, after giving the form the handlers or bounds that the
    // configuration must find.
    explicit TfDOCUMENTADO(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fDOCUMENTADO"))
    {
        Table1 = Add<TClientDataSet>(QStringLiteral("Table1"), [](TClientDataSet &t) {
            t.AddFieldDef(QStringLiteral("Codigo"), TFieldType::ftInteger);
            t.CreateDataSet();
            for (int codigo : {1, 2}) {
                t.Append();
                t.Fields(0)->SetAsInteger(codigo);
                t.Post();
            }
        });
        // The item gets neither caption nor click handler; its name is enough, and the published
        // method of the same name does the work.
        Add<TMenuItem>(QStringLiteral("DocumentacionElectronica1"));
    }
    // Leaves one entry for each activation that the framework passes on to the form, so that tests
    // can count them.
    void FormActivate() { registro << QStringLiteral("FormActivate"); }
    // Logs the sender with the code of the current record. On the first record this gives
    // "DocumentacionElectronica1@1", which shows that the call came after the move.
    void DocumentacionElectronica1Click(TComponent *Sender)
    {
        registro << Sender->Name() + QLatin1Char('@') + Table1->Fields(0)->AsString();
    }
    TClientDataSet *Table1;
};

const TMetaClass &TfDOCUMENTADO::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfDOCUMENTADO"), &TForm::StaticMetaClass())
            .Method(QStringLiteral("DocumentacionElectronica1Click"), &TfDOCUMENTADO::DocumentacionElectronica1Click)
            .Method(QStringLiteral("FormActivate"), &TfDOCUMENTADO::FormActivate);
    return meta;
}

// Shows a configured TfPRUEBA with Edit1 active and resets the global state that the framework
// keeps between calls. The form is a member, so it is created and configured before the
// constructor's body resets those globals.
struct Marco : ::testing::Test
{
    std::unique_ptr<TfPRUEBA> form{TForm::Create<TfPRUEBA>(nullptr)};
    qvn::test::MensajesGuionados mensajes;
    Marco()
    {
        registro.clear();
        // Keyboard state, listing flag and application parameters are global. What one test left
        // in them, such as the disabled comma or the administrator mode, would otherwise change
        // the result of the next.
        EstadoTeclado = TEstadoTeclado();
        ListadoCancelado = false;
        ParametrosAplicacion = TParametrosAplicacion();
        // Messages go to a scripted service: Respuestas holds the answers to give and Mostrados
        // what was shown, so no test waits for a user.
        RegistrarServicioMensajes(&mensajes);
        form->Show();
        form->SetActiveControl(form->Edit1);
    }
    // The global service is withdrawn before the member it points to is destroyed.
    ~Marco() override { RegistrarServicioMensajes(nullptr); }
    // Calls the form's handler directly, without a Qt event, so an exception in it reaches the
    // test. The handler may change its key argument and the changed value is returned: Enter goes
    // in as VK_RETURN and can come out as VK_TAB.
    Word Tecla(Word key, TShiftState shift = {})
    {
        form->OnKeyDown()(form.get(), key, shift);
        return key;
    }
    // The same for a typed character: the result is what the handler made of it, and a null QChar
    // means that the character was swallowed.
    QChar Caracter(QChar c)
    {
        form->OnKeyPress()(form.get(), c);
        return c;
    }
};

} // namespace

TEST_F(Marco, FunctionKeysRunTheFormsStandardActionsWithExactShiftStates)
{
    // An empty action means that nothing may run. Ctrl+F6 is expected to log nothing, although F6
    // alone logs "Eliminar".
    const struct
    {
        Word key;
        TShiftState shift;
        const char *accion;
    } casos[] = {
        {VK_F5, {}, "Agregar"},  {VK_F6, {}, "Eliminar"}, {VK_F11, {}, "Buscar"},
        {VK_F12, {}, "Filtrar"}, {VK_F10, {}, "Listado"}, {VK_F5, ssShift | ssCtrl, ""},
        {VK_F6, ssCtrl, ""},     {VK_F11, ssAlt, ""},     {VK_F12, ssShift, ""},
    };
    for (const auto &caso : casos) {
        // Cleared for each key, so that the joined log holds the actions of that key alone; a
        // second action would appear after a comma and fail the comparison.
        registro.clear();
        Tecla(caso.key, caso.shift);
        EXPECT_EQ(registro.join(','), QString::fromUtf8(caso.accion)) << caso.key << " " << int(caso.shift);
    }
}

TEST_F(Marco, EnterF3AndCtrlF5)
{
    EXPECT_EQ(Tecla(VK_RETURN), VK_TAB);
    form->SetActiveControl(form->Memo1);
    EXPECT_EQ(Tecla(VK_RETURN), VK_RETURN); // memos keep their line breaks
    Tecla(VK_F3);
    EXPECT_EQ(form->ActiveControl(), form->pbAceptar);
    // Ctrl+F5 is a switch: the first press checks the item and changes its caption, the second
    // restores the caption. The empty log at the end shows that neither press ran AgregarClick.
    Tecla(VK_F5, ssCtrl);
    EXPECT_TRUE(form->Agregar->Checked());
    EXPECT_EQ(form->Agregar->Caption(), QStringLiteral("&Agregar con Duplicación"));
    Tecla(VK_F5, ssCtrl);
    EXPECT_EQ(form->Agregar->Caption(), QStringLiteral("&Agregar"));
    EXPECT_TRUE(registro.isEmpty());
}

TEST_F(Marco, EscapeCancelsListingsWithAnyModifierAndHandlerErrorsReachTheCaller)
{
    // With Ctrl held, Escape marks the listing as cancelled but must not reach pbCancelarClick,
    // whose exception would end the test here. Escape alone does reach it.
    Tecla(VK_ESCAPE, ssCtrl);
    EXPECT_TRUE(ListadoCancelado);
    EXPECT_THROW(Tecla(VK_ESCAPE), std::runtime_error);
}

TEST_F(Marco, KeysOfServicesNotBuiltReachTheirNamedHooksWithExactShiftStates)
{
    QStringList llamados;
    // Each hook logs its own name and, if it was given one, the component it should act on.
    for (const char *nombre : {"VisualizarHistorialRegistroAccesos", "VisualizarCamposRegistro", "DuplicarValorCampo"})
        GanchosFormularios()[QString::fromUtf8(nombre)] = [&llamados, nombre](TForm *, TComponent *c) {
            llamados << QString::fromUtf8(nombre) + (c ? QStringLiteral("@") + c->Name() : QString());
        };
    Tecla(Word('A'), ssCtrl);
    Tecla(Word('Z'), ssCtrl);
    Tecla(VK_F5, ssShift);
    Tecla(Word('A'), ssCtrl | ssShift);
    Tecla(Word('Q'), ssCtrl); // a plain edit refers to no record
    // The hooks live in a global map and hold a reference to the local list, so they have to go
    // before this test returns. Of the five keys two leave an entry: Shift+F5 needs a grid, and
    // Ctrl+Shift+A is not Ctrl+A.
    GanchosFormularios().clear();
    // A plain edit shows the record of "DataSource1"; Shift+F5 is a grid's.
    EXPECT_EQ(llamados, (QStringList{"VisualizarHistorialRegistroAccesos@Lineas", "VisualizarCamposRegistro@Lineas"}));
    EXPECT_TRUE(mensajes.Mostrados.empty());
}

TEST_F(Marco, KeypadDecimalBecomesCommaOrColonInTimeFields)
{
    // The replacement takes two steps: the key-down notes that the keypad's decimal key was used,
    // and the key-press that follows turns its '.' into ','. A period from the main keyboard comes
    // with another key code and stays as typed.
    Tecla(VK_DECIMAL);
    EXPECT_EQ(Caracter('.'), QChar(','));
    Tecla(VK_OEM_PERIOD);
    EXPECT_EQ(Caracter('.'), QChar('.'));
    form->SetActiveControl(form->DBGrid1);
    form->DBGrid1->SetSelectedIndex(2); // the grid's time column
    Tecla(VK_DECIMAL);
    EXPECT_EQ(Caracter('.'), QChar(':'));
    form->DBGrid1->SetSelectedIndex(1); // its amount column
    Tecla(VK_DECIMAL);
    EXPECT_EQ(Caracter('.'), QChar(','));
    EXPECT_EQ(Caracter('\r'), QChar('\t')); // Enter steps to the grid's next column
    // The setting turns off the comma for amounts and nothing else: on column 1 the '.' now stays,
    // while on column 2 it still becomes ':'.
    EstadoTeclado.PuntoPorComaDesactivado = true;
    Tecla(VK_DECIMAL);
    EXPECT_EQ(Caracter('.'), QChar('.'));
    form->DBGrid1->SetSelectedIndex(2); // a time keeps its colon
    Tecla(VK_DECIMAL);
    EXPECT_EQ(Caracter('.'), QChar(':'));
    form->SetActiveControl(form->Edit1);
    EXPECT_EQ(Caracter('\r'), QChar()); // Enter moves to the next control
}

TEST_F(Marco, F2OnAnAmountStartsNoEditWithoutACalculator)
{
    // With no calculator hook registered, F2 has nothing to open. Had it put the record in edit
    // all the same, closing the form would ask about a change that nobody made.
    GanchosFormularios().clear();
    form->SetActiveControl(form->DBGrid1);
    form->DBGrid1->SetSelectedIndex(1); // the amount column
    Tecla(VK_F2);
    EXPECT_EQ(form->Lineas->State(), TDataSetState::dsBrowse);
    bool cerrar = true;
    FormCloseQueryStandard(form.get(), cerrar);
    EXPECT_TRUE(cerrar);
    EXPECT_TRUE(mensajes.Mostrados.empty()) << "no pending edit to ask about";
}

// Whether Enter is turned into Tab depends on two things here: an enabled default button, and a
// dataset on the form. This test has no fixture, so it resets the keyboard state itself.
TEST(TeclaIntro, EnterPressesADialogsDefaultButtonAndStepsOnDataForms)
{
    EstadoTeclado = TEstadoTeclado();
    std::unique_ptr<TForm> dialogo{TForm::Create<TForm>(nullptr, QStringLiteral("fDIALOGO"))};
    auto *edit = dialogo->Add<TEdit>(dialogo.get(), QStringLiteral("EditRespuesta"), TBounds{8, 8, 100, 21});
    auto *aceptar = dialogo->Add<TButton>(dialogo.get(), QStringLiteral("pbAceptar"), TBounds{8, 40, 75, 25});
    aceptar->SetDefault(true);
    dialogo->Show();
    dialogo->SetActiveControl(edit);
    // Calls the standard handler directly, because this dialog never goes through ConfigurarForm,
    // and returns the key as the handler left it.
    const auto intro = [&] {
        Word tecla = VK_RETURN;
        FormKeyDownStandard(dialogo.get(), tecla, {});
        return tecla;
    };
    EXPECT_EQ(intro(), VK_RETURN); // left to the default button
    aceptar->SetEnabled(false);
    EXPECT_EQ(intro(), VK_TAB); // no button to press: the next control
    aceptar->SetEnabled(true);
    // Owning a dataset is enough to count as a data form, even one that was never opened. The
    // default button is enabled again at this point, so the change to Tab can come from the
    // dataset alone.
    auto *datos = new TClientDataSet(dialogo.get());
    datos->SetName(QStringLiteral("Datos"));
    EXPECT_EQ(intro(), VK_TAB); // a data form steps through its fields
}

TEST_F(Marco, TypedKeysAreBufferedWithOneSeparatorForOtherKeys)
{
    // Letters are stored as they are, and a run of other keys leaves a single '|'. A and B give
    // "AB", Home and End together add one bar, C follows, and Ctrl+T adds the last bar: "AB|C|".
    for (Word k : {Word('A'), Word('B'), Word(VK_HOME), Word(VK_END), Word('C')})
        Tecla(k);
    Tecla(Word('T'), ssCtrl);
    EXPECT_EQ(EstadoTeclado.BufferFormKeyDown, QStringLiteral("AB|C|"));
}

TEST_F(Marco, NullsBecomeDefaultsBeforePost)
{
    auto *datos = new TClientDataSet(form.get());
    datos->SetName(QStringLiteral("ClientDataSet1"));
    // One field for each type tested. Texts become empty, integers, smallints and floats become 0,
    // and a date with time becomes the empty date; large integers, plain dates, booleans and wide
    // strings are left null.
    const struct
    {
        const char *nombre;
        TFieldType tipo;
        QVariant esperado; // invalid: stays null
    } campos[] = {
        {"Texto", TFieldType::ftString, QString()},
        {"Memo", TFieldType::ftMemo, QString()},
        {"Entero", TFieldType::ftInteger, 0},
        {"Corto", TFieldType::ftSmallint, 0},
        {"Real", TFieldType::ftFloat, 0.0},
        {"Fecha", TFieldType::ftDateTime, TField::EmptyDate()},
        {"Grande", TFieldType::ftLargeint, QVariant()},
        {"Dia", TFieldType::ftDate, QVariant()},
        {"Marca", TFieldType::ftBoolean, QVariant()},
        {"Ancho", TFieldType::ftWideString, QVariant()},
    };
    // The plain string is the one type declared with a length, 20; the others pass 0.
    for (const auto &c : campos)
        datos->AddFieldDef(QString::fromUtf8(c.nombre), c.tipo, c.tipo == TFieldType::ftString ? 20 : 0);
    datos->CreateDataSet();
    datos->SetBeforePost(&DataSetBeforePostStandard);
    // The record is posted untouched, so any value found afterwards was put there by the handler
    // that runs before the post.
    datos->Append();
    datos->Post();
    for (const auto &c : campos) {
        TField *f = datos->FieldByName(QString::fromUtf8(c.nombre));
        // A QVariant that holds an empty string is still valid, so text fields are expected to be
        // not null, though empty. An invalid one stands for a field that must remain null.
        EXPECT_EQ(f->IsNull(), !c.esperado.isValid()) << c.nombre;
        if (c.esperado.isValid()) {
            EXPECT_EQ(f->Value(), c.esperado) << c.nombre;
        }
    }
}

// An empty assigned runs its field's handlers, which may fill or empty a field after it: that field is given its
// empty as the handler left it.
TEST_F(Marco, NullsBecomeDefaultsAsTheHandlersLeaveThem)
{
    // The post gives Primero its 0, and that change writes into Segundo. In the first case Segundo
    // was null and receives "puesto", which must not be overwritten with an empty text. In the
    // second it held "antes" and is emptied, so it needs a default that it did not need when the
    // post began.
    const struct
    {
        const char *caso;
        QVariant antes;  // the second field's value before the post
        QVariant puesto; // what the first field's change writes into it
        QVariant esperado;
    } casos[] = {
        {"filled by the handler", QVariant(), QStringLiteral("puesto"), QStringLiteral("puesto")},
        {"emptied by the handler", QStringLiteral("antes"), QVariant(), QString()},
    };
    for (const auto &c : casos) {
        auto *datos = new TClientDataSet(form.get());
        datos->AddFieldDef(QStringLiteral("Primero"), TFieldType::ftInteger);
        datos->AddFieldDef(QStringLiteral("Segundo"), TFieldType::ftString, 20);
        datos->CreateDataSet();
        datos->SetBeforePost(&DataSetBeforePostStandard);
        TField *primero = datos->FieldByName("Primero");
        TField *segundo = datos->FieldByName("Segundo");
        datos->Append();
        segundo->SetValue(c.antes);
        // Connected after the starting value is set, so the handler first fires when the post
        // assigns 0 to Primero.
        primero->SetOnChange([&](TField *) { segundo->SetValue(c.puesto); });
        datos->Post();
        EXPECT_EQ(primero->Value(), 0) << c.caso;
        EXPECT_FALSE(segundo->IsNull()) << c.caso;
        EXPECT_EQ(segundo->Value(), c.esperado) << c.caso;
    }
}

// Goes through the answers to the close question on one dataset. "SI" drops the pending record and
// "NO" posts it; if that post fails, a second question decides whether the form stays open or the
// record is dropped after all.
TEST_F(Marco, CloseQuestionCancelsPostsOrKeepsTheFormOpen)
{
    EXPECT_EQ(TextoPreguntaCierre(QStringLiteral("Pedidos")),
              QStringLiteral("Hay registros de Pedidos cuya grabación no ha sido confirmada. "
                             "¿Desea cancelar la grabación?"));
    auto *datos = new TClientDataSet(form.get());
    datos->SetName(QStringLiteral("Table1"));
    datos->AddFieldDef(QStringLiteral("Codigo"), TFieldType::ftString, 10);
    datos->AddFieldDef(QStringLiteral("Nombre"), TFieldType::ftString, 10, true);
    datos->CreateDataSet();

    // Answers are used up in the order given. The messages are cleared on each call, so those
    // checked afterwards belong to the latest close, and the result says whether the form may
    // close.
    auto cerrar = [&](const QStringList &respuestas) {
        mensajes.Mostrados.clear();
        mensajes.Respuestas = QStringList(respuestas.begin(), respuestas.end());
        bool puede = true;
        FormCloseQueryStandard(form.get(), puede);
        return puede;
    };
    datos->Append();
    datos->FieldByName("Codigo")->SetAsString("A1");
    // The new record is discarded, so the dataset returns to browsing with no records. The
    // question names the form by its caption, "Prueba", not by its component name.
    EXPECT_TRUE(cerrar({"SI"}));
    EXPECT_EQ(datos->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(datos->RecordCount(), 0);
    EXPECT_EQ(mensajes.Textos("C").value(0),
              QStringLiteral("Hay registros de Prueba cuya grabación no ha sido confirmada. "
                             "¿Desea cancelar la grabación?"));

    datos->Append(); // a required field is empty: the post fails
    datos->FieldByName("Codigo")->SetAsString("A2");
    // The first "NO" tries to post and fails because Nombre is required. The second declines to
    // drop the record, so the form stays open and the insertion is still pending for the next
    // call.
    EXPECT_FALSE(cerrar({"NO", "NO"}));
    EXPECT_EQ(datos->State(), TDataSetState::dsInsert);
    EXPECT_TRUE(cerrar({"NO", "SI"}));
    EXPECT_EQ(datos->State(), TDataSetState::dsBrowse);

    datos->Append();
    datos->FieldByName("Codigo")->SetAsString("A3");
    datos->FieldByName("Nombre")->SetAsString("Tres");
    // With both fields filled the post succeeds, so one answer is enough and the record count goes
    // to 1.
    EXPECT_TRUE(cerrar({"NO"}));
    EXPECT_EQ(datos->RecordCount(), 1);

    // Nothing typed, or only the values its start put there: dropped without a question.
    datos->SetOnNewRecord([](TDataSet *D) { D->FieldByName("Codigo")->SetAsString("A9"); });
    datos->Append();
    EXPECT_TRUE(cerrar({}));
    // No question may have been asked: the record held just the code written by OnNewRecord. The
    // count stays at 1, so the record was dropped and not posted.
    EXPECT_EQ(mensajes.Textos("C"), QStringList());
    EXPECT_EQ(datos->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(datos->RecordCount(), 1);
}

TEST_F(Marco, F2LooksUpTheControlAndCtrlPlusShowsTheUserFieldsOfTheBrowsedRecord)
{
    Tecla(VK_F2);
    EXPECT_EQ(registro, QStringList{"Buscar@Edit1"});

    QStringList vistos;
    GanchosFormularios()[QStringLiteral("VisualizarCamposUsuarioRegistro")] = [&vistos](TForm *f, TComponent *s) {
        vistos << f->Name() + QLatin1Char('/') + s->Name();
    };
    auto *datos = new TClientDataSet(form.get());
    datos->SetName(QStringLiteral("Table1"));
    datos->AddFieldDef(QStringLiteral("Codigo"), TFieldType::ftString, 10);
    datos->CreateDataSet();
    // From here a plain edit refers to Table1, while the grid still shows Lineas through its own
    // source. The two expected entries tell both routes apart.
    form->DataSource1->SetDataSet(datos);
    Tecla(VK_ADD, ssCtrl);
    datos->Append(); // a record being edited shows nothing
    // Adds no entry, because the record is being inserted. Of the three presses of Ctrl and plus,
    // the first and the last are logged.
    Tecla(VK_ADD, ssCtrl);
    datos->Cancel();
    form->SetActiveControl(form->DBGrid1); // a grid shows its own record
    Tecla(VK_ADD, ssCtrl);
    GanchosFormularios().clear();
    EXPECT_EQ(vistos, (QStringList{"fPRUEBA/Table1", "fPRUEBA/Lineas"}));
}

TEST_F(Marco, F8InAdministratorModeAddsTheControlNamedInTheMainCaption)
{
    ListaControlesNoVisibles.clear();
    TForm *principal = TForm::Create<TForm>(nullptr, QStringLiteral("fPEDIMENU"));
    Application().SetMainForm(principal);
    // The caption of the main form is the input of F8: the text before the space names the
    // control, so "fPRUEBA.Memo1 (TMemo)" adds "fPRUEBA.Memo1".
    principal->SetCaption(QStringLiteral("fPRUEBA.Memo1 (TMemo)"));
    Tecla(VK_F8); // administrator mode off
    ParametrosAplicacion.ModoAdministradorActivado = true;
    Tecla(VK_F8);
    // With Shift, F8 does nothing even in administrator mode. Three presses must therefore leave a
    // single entry in the list.
    Tecla(VK_F8, ssShift);
    ParametrosAplicacion.ModoAdministradorActivado = false;
    // The main form is withdrawn before it is freed, so that the application does not keep a
    // pointer to a destroyed form.
    Application().SetMainForm(nullptr);
    principal->Free();
    EXPECT_EQ(ListaControlesNoVisibles, QStringList{"fPRUEBA.Memo1"});
    ListaControlesNoVisibles.clear();
}

TEST_F(Marco, F8OnAGridAddsTheWholeGridOrItsSelectedColumn)
{
    ListaControlesNoVisibles.clear();
    TForm *principal = TForm::Create<TForm>(nullptr, QStringLiteral("fPEDIMENU"));
    Application().SetMainForm(principal);
    principal->SetCaption(QStringLiteral("fPRUEBA.DBGrid1 (TQVNDBGrid)"));
    ParametrosAplicacion.ModoAdministradorActivado = true;
    form->DBGrid1->SetSelectedIndex(1);
    // One answer for each press. "SI" adds the whole grid. "NO" adds the selected column, named by
    // dataset and field: index 1 of Lineas gives "LineasImporte". The last "NO" comes when the
    // grid has no data source and so no column to name; a message is shown and nothing is added.
    mensajes.Respuestas = {QStringLiteral("SI"), QStringLiteral("NO"), QStringLiteral("NO")};
    Tecla(VK_F8);
    Tecla(VK_F8);
    form->DBGrid1->SetDataSource(nullptr);
    Tecla(VK_F8);
    ParametrosAplicacion.ModoAdministradorActivado = false;
    Application().SetMainForm(nullptr);
    principal->Free();
    EXPECT_EQ(ListaControlesNoVisibles, (QStringList{"fPRUEBA.DBGrid1", "fPRUEBA.DBGrid1.LineasImporte"}));
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")),
              QStringList(3, QStringLiteral("¿Desea agregar la rejilla completa a la lista de controles?")));
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              QStringList{"¡No ha sido agregada la columna a la lista de controles!. Intente activar los datos "
                          "asociados a la rejilla."});
    ListaControlesNoVisibles.clear();
}

// Follows the grid's keys through three situations: a record in edit, a record being browsed, and
// focus on a control that is not a grid. The hooks log what they receive, so the test also checks
// whether a key passes on the field, the grid or the dataset.
TEST_F(Marco, GridKeysActOnTheGridItsDatasetAndItsSelectedField)
{
    QStringList llamados;
    for (const char *nombre : {"Calculadora", "DuplicarValorCampo", "PegarRegistroDelBuffer", "CopiarRegistroAlBuffer",
                               "RedimensionarDBGrid", "VisualizarCamposRegistro"})
        GanchosFormularios()[QString::fromUtf8(nombre)] = [&llamados, nombre](TForm *, TComponent *c) {
            // The calculator is handed the field itself, which is logged by its field name,
            // "Importe"; for other components the component name is logged.
            auto *campo = dynamic_cast<TField *>(c);
            llamados << QString::fromUtf8(nombre) + QLatin1Char('@') + (campo ? campo->FieldName() : c->Name());
        };
    form->SetActiveControl(form->DBGrid1);
    form->DBGrid1->SetSelectedIndex(1);
    Tecla(VK_F2); // the calculator on the amount, its record in edit
    EXPECT_EQ(form->Lineas->State(), TDataSetState::dsEdit);
    // These two keys change the record, so they work now because F2 has already put it in edit.
    // After the Cancel below, the same two keys must leave no entry.
    Tecla(VK_F5, ssShift);
    Tecla(Word('V'), ssCtrl | ssAlt);
    form->Lineas->Cancel();
    Tecla(VK_F5, ssShift); // browsing: nothing to repeat or paste into
    Tecla(Word('V'), ssCtrl | ssAlt);
    Tecla(Word('C'), ssCtrl | ssAlt);
    Tecla(Word('G'), ssCtrl);
    Tecla(Word('Z'), ssCtrl);
    // Ctrl+Enter stands for the grid's edit button and runs the published DBGrid1EditButtonClick,
    // which writes to the form's log and not to the hooks' list.
    Tecla(VK_RETURN, ssCtrl);
    // Ctrl+G resizes the grid, but with Shift added it must do nothing.
    Tecla(Word('G'), ssShift | ssCtrl);
    form->SetActiveControl(form->Edit1);
    Tecla(Word('G'), ssCtrl); // not a grid
    Tecla(Word('C'), ssCtrl | ssAlt);
    EXPECT_EQ(llamados, (QStringList{"Calculadora@Importe", "DuplicarValorCampo@DBGrid1",
                                     "PegarRegistroDelBuffer@DBGrid1", "CopiarRegistroAlBuffer@DBGrid1",
                                     "RedimensionarDBGrid@DBGrid1", "VisualizarCamposRegistro@Lineas"}));
    EXPECT_EQ(registro, QStringList{"Editar@DBGrid1"});

    // A read-only grid, or a column that is no amount, runs the grid's double click.
    form->SetActiveControl(form->DBGrid1);
    form->DBGrid1->SetOnDblClick([](TComponent *Sender) { registro << "Doble@" + Sender->Name(); });
    form->DBGrid1->SetReadOnly(true);
    Tecla(VK_F2);
    form->DBGrid1->SetReadOnly(false);
    form->DBGrid1->SetSelectedIndex(0);
    Tecla(VK_F2);
    EXPECT_EQ(registro, (QStringList{"Editar@DBGrid1", "Doble@DBGrid1", "Doble@DBGrid1"}));

    // A record another user holds: the calculator is not reached.
    form->DBGrid1->SetSelectedIndex(1);
    // A read-only dataset refuses to enter edit. The framework reports that refusal as a record
    // locked by another user and stops before the calculator.
    form->Lineas->SetReadOnly(true);
    llamados.clear();
    Tecla(VK_F2);
    form->Lineas->SetReadOnly(false);
    GanchosFormularios().clear();
    EXPECT_TRUE(llamados.isEmpty());
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList{"El registro está siendo bloqueado por otro usuario"});
}

TEST_F(Marco, AGridOverAClientDatasetTakesTitleClicks)
{
    // The test form sets no options on its grid, so the flag has to come from elsewhere than the
    // form's own code.
    EXPECT_TRUE(form->DBGrid1->Options() & dgTitleClick);
}

TEST_F(Marco, HintsNameEveryControlAndTheMainCaptionShowsTheOneUnderTheMouse)
{
    // Sets each hint to form name, dot, control name. This is the same text that F8 later reads
    // from the caption of the main form.
    ReasignaHint(form.get());
    EXPECT_EQ(form->Edit1->Hint(), QStringLiteral("fPRUEBA.Edit1"));
    EXPECT_EQ(form->pbGrabar->Hint(), QStringLiteral("fPRUEBA.pbGrabar"));
    TForm *principal = TForm::Create<TForm>(nullptr, QStringLiteral("fPEDIMENU"));
    Application().SetMainForm(principal);
    Application().SetOnHint(&ApplicationOnHint);
    QEvent entrada(QEvent::Enter); // the mouse enters the control
    // The event is sent straight to the control, so the test does not depend on where the real
    // pointer is.
    QCoreApplication::sendEvent(form->pbGrabar, &entrada);
    EXPECT_EQ(principal->Caption(), QStringLiteral("fPRUEBA.pbGrabar"));
    // A hint may have two parts divided by a bar. The caption takes what follows the bar, and the
    // whole text when there is none, as in the next call.
    Application().SetHint(QStringLiteral("Corto|fPRUEBA.Edit1"));
    EXPECT_EQ(principal->Caption(), QStringLiteral("fPRUEBA.Edit1"));
    Application().SetHint(QStringLiteral("fPRUEBA.Memo1"));
    EXPECT_EQ(principal->Caption(), QStringLiteral("fPRUEBA.Memo1"));
    // The handler is removed before the hint is cleared, so that clearing it does not write to the
    // caption of a form about to be freed.
    Application().SetOnHint(nullptr);
    Application().SetHint({});
    Application().SetMainForm(nullptr);
    principal->Free();
}

TEST(Plantillas, TheFieldNameChoosesTheMask)
{
    SesionAplicacion = TSesionAplicacion();
    SesionAplicacion.PlantillaNumerica = QStringLiteral("#,##0.00");
    for (int i = 1; i <= 5; ++i)
        SesionAplicacion.PlantillasNumericas[i] = QStringLiteral("M%1").arg(i);
    // The empty entry must not match any field; if it counted as the beginning of a name, all
    // fields would get M1.
    SesionAplicacion.CamposPlantillasNumericas[1] = QStringList{QStringLiteral("Cantidad"), QString()};
    SesionAplicacion.CamposPlantillasNumericas[4] = QStringList{QStringLiteral("peso"), QStringLiteral("Total")};
    // Listed names are compared without regard to case and match within a longer name: "peso"
    // gives "PesoBruto" M4, and "Total" gives "BaseTotal" M4. "PrecioImporte" contains both words
    // but takes the price mask, M2. A name that matches nothing gets the general mask.
    const struct
    {
        const char *campo;
        const char *mascara;
    } casos[] = {
        {"PrecioImporte", "M2"}, {"ImporteNeto", "M3"},    {"CantidadPedida", "M1"}, {"PesoBruto", "M4"},
        {"TotalPedido", "M4"},   {"TotalLinea", "M4"},     {"BaseTotal", "M4"},      {"Descuento", "#,##0.00"},
        {"precio", "M2"},        {"Unidades", "#,##0.00"},
    };
    for (const auto &caso : casos)
        EXPECT_EQ(ReasignaPlantilla(QString::fromUtf8(caso.campo)), QString::fromUtf8(caso.mascara)) << caso.campo;
    // With its list emptied, "TotalPedido" falls to the amounts' mask, M3. Its M4 above came from
    // the list, which therefore goes before the built-in choice.
    SesionAplicacion.CamposPlantillasNumericas[4].clear();
    EXPECT_EQ(ReasignaPlantilla(QStringLiteral("TotalPedido")), QStringLiteral("M3"));
    SesionAplicacion = TSesionAplicacion();
}

TEST(Plantillas, OnlyTheDesignedStandardMaskIsReplacedAndDateTimeFieldsGetTheirTextHandlers)
{
    SesionAplicacion = TSesionAplicacion();
    SesionAplicacion.PlantillasNumericas[2] = QStringLiteral("#,##0.0000");
    TComponent dueno;
    // Declared after its owner and so destroyed before it; in the other order the owner would try
    // to delete an object that lives on the stack.
    TClientDataSet datos(&dueno);
    // Takes the component name and the field name separately, because the rules for times depend
    // on which of the two holds the word.
    auto campo = [&](const char *componente, const char *nombre, TFieldType tipo, const char *formato) {
        auto *f = new TField(&dueno, &datos, QString::fromUtf8(nombre), tipo);
        f->SetName(QString::fromUtf8(componente));
        f->SetDisplayFormat(QString::fromUtf8(formato));
        return f;
    };
    TField *precio = campo("Table1Precio", "Precio", TFieldType::ftFloat, "#,###.##");
    // Its mask is not the standard "#,###.##", so it is kept, although the field's name also
    // begins with "Precio".
    TField *otro = campo("Table1PrecioCoste", "PrecioCoste", TFieldType::ftFloat, "0.00");
    TField *hora = campo("Table1HoraEntrega", "Entrega", TFieldType::ftDateTime, "dd/mm/yyyy");
    // The opposite of the field before: here the field name contains "Hora" but the component name
    // does not, so it keeps its date mask and gets a text handler for display alone.
    TField *fecha = campo("Table1FechaEntrega", "FechaHora", TFieldType::ftDateTime, "dd/mm/yyyy");
    datos.CreateDataSet();
    ReasignaPlantillaComponentes(&dueno);
    EXPECT_EQ(precio->DisplayFormat(), QStringLiteral("#,##0.0000"));
    EXPECT_EQ(otro->DisplayFormat(), QStringLiteral("0.00"));
    EXPECT_EQ(hora->DisplayFormat(), QStringLiteral("HH:MM:SS")); // by the component's name
    EXPECT_TRUE(hora->OnSetText());
    EXPECT_EQ(fecha->DisplayFormat(), QStringLiteral("dd/mm/yyyy"));
    EXPECT_TRUE(fecha->OnGetText());
    EXPECT_FALSE(fecha->OnSetText());

    datos.Append();
    fecha->SetAsDateTime(TField::EmptyDate());
    EXPECT_EQ(fecha->DisplayText(), QString());
    // A time of midnight is left out of the text, so just the date appears. The empty date above
    // shows as no text at all.
    fecha->SetAsDateTime(QDateTime(QDate(2026, 3, 4), QTime(0, 0)));
    EXPECT_EQ(fecha->DisplayText(), QStringLiteral("04/03/2026"));
    // Missing parts of a typed time count as zero: "9" becomes 9:00:00, "9:30" becomes 9:30:00,
    // and an empty text becomes midnight.
    const struct
    {
        const char *tecleado;
        QTime hora;
    } horas[] = {{"9", QTime(9, 0)}, {"", QTime(0, 0)}, {"9:30", QTime(9, 30)}, {"17:05:10", QTime(17, 5, 10)}};
    for (const auto &caso : horas) {
        hora->SetText(QString::fromUtf8(caso.tecleado));
        EXPECT_EQ(hora->AsDateTime().time(), caso.hora) << caso.tecleado;
    }
    EXPECT_EQ(hora->DisplayText(), QStringLiteral("17:05:10"));
    hora->SetAsDateTime(TField::EmptyDate());
    EXPECT_EQ(hora->DisplayText(), QString());
    datos.Cancel();
    SesionAplicacion = TSesionAplicacion();
}

TEST_F(Marco, EditBoxesAreDisabledAndEnabledThroughTheDataModule)
{
    auto *datos = new TClientDataSet(form.get());
    datos->AddFieldDef(QStringLiteral("Codigo"), TFieldType::ftString, 10);
    datos->CreateDataSet();
    auto *fuente = new TDataSource(form.get());
    fuente->SetDataSet(datos);
    auto *dbedit = form->Add<TDBEdit>(form.get(), QStringLiteral("EditCodigo"), TBounds{8, 140, 100, 21});
    dbedit->SetDataSource(fuente);
    dbedit->SetDataField(QStringLiteral("Codigo"));
    // The data module holds this action as a callable that must be set before use, so the test
    // stops here if it is empty.
    ASSERT_TRUE(TModuloDatos::EstadoEdicion());
    // A plain edit and a data-aware one are treated alike: the state shows in the line edit's
    // read-only flag, its focus policy and its background colour.
    for (TControl *control : std::initializer_list<TControl *>{form->Edit1, dbedit}) {
        auto *edit = dynamic_cast<QLineEdit *>(control->Widget());
        TModuloDatos::EstadoEdicion()(control, QStringLiteral("Desactivado"));
        EXPECT_TRUE(edit->isReadOnly()) << control->Name().toStdString();
        EXPECT_EQ(edit->focusPolicy(), Qt::NoFocus);
        EXPECT_EQ(control->Color(), QApplication::palette().color(QPalette::Button));
        // An unknown state changes nothing, so the edit stays disabled from the step before.
        TModuloDatos::EstadoEdicion()(control, QStringLiteral("Otro"));
        EXPECT_TRUE(edit->isReadOnly());
        TModuloDatos::EstadoEdicion()(control, QStringLiteral("Activado"));
        EXPECT_FALSE(edit->isReadOnly());
        EXPECT_EQ(edit->focusPolicy(), Qt::StrongFocus);
        EXPECT_EQ(control->Color(), QApplication::palette().color(QPalette::Base));
    }
    // The data-aware edit's own ReadOnly property was never touched; the state was applied to the
    // widget beneath it.
    EXPECT_FALSE(dbedit->ReadOnly());
    // A memo is not an edit box, so the request has no effect on its ReadOnly.
    TModuloDatos::EstadoEdicion()(form->Memo1, QStringLiteral("Desactivado"));
    EXPECT_FALSE(form->Memo1->ReadOnly());
}

TEST_F(Marco, KeypadDecimalFollowsTheFieldOfADataAwareEdit)
{
    auto *datos = new TClientDataSet(form.get());
    datos->AddFieldDef(QStringLiteral("HoraEntrega"), TFieldType::ftDateTime);
    datos->AddFieldDef(QStringLiteral("Importe"), TFieldType::ftFloat);
    datos->CreateDataSet();
    auto *fuente = new TDataSource(form.get());
    fuente->SetDataSet(datos);
    auto *edit = form->Add<TDBEdit>(form.get(), QStringLiteral("EditHora"), TBounds{8, 140, 100, 21});
    edit->SetDataSource(fuente);
    // Qt does not show a child added to a parent that is already visible, and a hidden control
    // cannot take the focus.
    edit->show();
    for (const auto &[campo, esperado] : {std::pair{"HoraEntrega", ':'}, std::pair{"Importe", ','}}) {
        edit->SetDataField(QString::fromUtf8(campo));
        form->SetActiveControl(edit);
        // Without the focus on this edit, the key would follow the rule of the previously active
        // control and the check below would say nothing about the field.
        ASSERT_EQ(form->ActiveControl(), edit);
        Tecla(VK_DECIMAL);
        EXPECT_EQ(Caracter('.'), QChar(esperado)) << campo;
    }
}

TEST(MenusFormulario, TheMainFormGetsTheAssistantItemAndPopupsTheContainsFilter)
{
    std::unique_ptr<TForm> principal{TForm::Create<TForm>(nullptr, QStringLiteral("fPEDIMENU"))};
    auto *menu = principal->Add<TMainMenu>(principal.get(), QStringLiteral("MainMenu1"), TAlign::alTop);
    auto *adicional = principal->Add<TMenuItem>(QStringLiteral("Adicional1"));
    menu->Add(adicional);
    for (const char *nombre : {"ConsultasSQL1", "Calculadora1"})
        adicional->Add(principal->Add<TMenuItem>(QString::fromUtf8(nombre)));
    auto *popup = principal->Add<TPopupMenu>(QStringLiteral("Popup1"));
    // The caption is the name without its last character: "Buscar1" shows "Buscar".
    for (const char *nombre : {"Buscar1", "FiltrarRegistros1"})
        popup->Add(principal->Add<TMenuItem>(
            QString::fromUtf8(nombre), [nombre](TMenuItem &i) { i.SetCaption(QString::fromUtf8(nombre).chopped(1)); }));
    // Set before configuring, because the assistant item is meant for the application's main form.
    Application().SetMainForm(principal.get());
    ConfigurarForm(principal.get());
    ConfigurarForm(principal.get()); // a second configuration adds nothing
    // Withdrawn before the ASSERTs, which leave the function when they fail and would otherwise
    // leave the application pointing to a destroyed form.
    Application().SetMainForm(nullptr);
    ASSERT_EQ(adicional->Count(), 3);
    // The new item goes between the two existing ones, not at the end. The filter in the pop-up
    // likewise takes position 1, just before "FiltrarRegistros1".
    EXPECT_EQ(adicional->Items(1)->Name(), QStringLiteral("ConsultarIA"));
    EXPECT_EQ(adicional->Items(1)->Caption(), QStringLiteral("Consultar a la IA"));
    ASSERT_EQ(popup->Count(), 3);
    EXPECT_EQ(popup->Items(1)->Caption(), QStringLiteral("Filtrar Registros por Valor Contiene a..."));
    EXPECT_EQ(popup->Items(1)->ShortCut(), QKeySequence(Qt::CTRL | Qt::Key_N));
    EXPECT_EQ(popup->Items(2)->Name(), QStringLiteral("FiltrarRegistros1"));
}

TEST(DocumentacionElectronica, TheViewerFollowsTheRecordWhileItIsOpen)
{
    registro.clear();
    std::unique_ptr<TForm> principal{TForm::Create<TForm>(nullptr, QStringLiteral("fPEDIMENU"))};
    principal->SetFormStyle(TFormStyle::fsMDIForm);
    Application().SetMainForm(principal.get());
    principal->Show();
    std::unique_ptr<TfDOCUMENTADO> form{TForm::Create<TfDOCUMENTADO>(nullptr)};
    bool propio = false;
    // Set before ConfigurarForm so that the test can see it replaced: the flag must still be false
    // after the deletion.
    form->Table1->SetBeforeDelete([&propio](TDataSet *) { propio = true; });
    ConfigurarForm(form.get());
    form->Table1->First();
    form->Table1->Next(); // the viewer is not open
    EXPECT_TRUE(registro.isEmpty());

    // An open child with this name is what the form takes as the viewer. The moves made before it
    // existed left the log empty.
    TForm *visor = TForm::Create<TForm>(principal.get(), QStringLiteral("fGENEDOCE"));
    visor->SetFormStyle(TFormStyle::fsMDIChild);
    visor->Show();
    // Goes from the record with code 2 back to the one with code 1, so the log reads "@1": the
    // viewer is refreshed for the record reached, not the one left.
    form->Table1->Prior();
    EXPECT_EQ(registro, QStringList{"DocumentacionElectronica1@1"});
    form->Table1->Delete(); // the standard deletion replaced the form's own
    EXPECT_FALSE(propio);
    visor->Free();
    Application().SetMainForm(nullptr);
}

// The side-menu interface, its menu shifting forms by the services' amount; the settings are put back after
// each test, whichever way it ends.
class MenuLateral : public ::testing::Test
{
protected:
    // Answers with the shift that a test sets; 0 means that the menu moves nothing.
    struct TServicios : IServiciosFormularios
    {
        int Desplazamiento = 0;
        int DesplazamientoMenuLateral() override { return Desplazamiento; }
    } servicios;

    void SetUp() override
    {
        IServiciosFormularios::Registrar(&servicios);
        ParametrosAplicacion = TParametrosAplicacion();
        ParametrosAplicacion.ModalidadInterfazOperativa = QStringLiteral("Lateral");
        FormulariosMenuLateral.clear();
    }
    // The services object is a member of the fixture, so its global registration ends here, before
    // the object is destroyed. TearDown also runs when an ASSERT has cut the test short.
    void TearDown() override
    {
        IServiciosFormularios::Registrar(nullptr);
        ParametrosAplicacion = TParametrosAplicacion();
        FormulariosMenuLateral.clear();
    }
};

TEST_F(MenuLateral, FormsArePlacedBesideTheSideMenuOnTheirFirstActivation)
{
    servicios.Desplazamiento = 150;
    registro.clear();
    std::unique_ptr<TForm> principal{TForm::Create<TForm>(nullptr, QStringLiteral("fPEDIMENU"))};
    principal->SetClientSize(1000, 700);
    Application().SetMainForm(principal.get());
    std::unique_ptr<TfDOCUMENTADO> form{TForm::Create<TfDOCUMENTADO>(nullptr)};
    form->SetBounds(20, 10, 400, 300);
    ConfigurarForm(form.get());
    // Activates the form by calling its handler directly. The name of the panel added below,
    // "PanelGroupBarMenu", is how the side menu is recognised.
    form->OnActivate()(form.get()); // no side menu yet: the form's own activation does not run
    EXPECT_TRUE(registro.isEmpty());
    principal->Add<TPanel>(principal.get(), QStringLiteral("PanelGroupBarMenu"), TAlign::alLeft);
    form->OnActivate()(form.get());
    // The form's own left of 20 plus the shift of 150. A second shift on the next activation would
    // give 320.
    EXPECT_EQ(form->Left(), 170);
    form->OnActivate()(form.get()); // placed once
    EXPECT_EQ(form->Left(), 170);
    // Two entries for three activations, because the first one, without the side menu, was not
    // passed on.
    EXPECT_EQ(registro, (QStringList{"FormActivate", "FormActivate"}));
    EXPECT_EQ(FormulariosMenuLateral, QStringList{"fDOCUMENTADO"});
    // Configuring the form again takes its name off the list of placed forms.
    ConfigurarForm(form.get()); // configured again: placed anew
    EXPECT_TRUE(FormulariosMenuLateral.isEmpty());
    Application().SetMainForm(nullptr);
}

// An MDI child too wide for the client area beside the side menu is fitted into it by its window, with its
// form, when it is first activated, which happens once it is shown at its size.
TEST_F(MenuLateral, AnMdiChildTooWideIsFittedBesideTheSideMenuByItsWindow)
{
    servicios.Desplazamiento = 100;
    std::unique_ptr<TForm> principal{TForm::Create<TForm>(nullptr, QStringLiteral("fPEDIMENU"))};
    principal->SetFormStyle(TFormStyle::fsMDIForm);
    principal->Add<TPanel>(principal.get(), QStringLiteral("PanelGroupBarMenu"), TAlign::alLeft,
                           [](TPanel &p) { p.SetWidth(200); });
    principal->SetClientSize(1000, 700);
    Application().SetMainForm(principal.get());
    principal->Show();
    QCoreApplication::processEvents();
    // The client width of 1000 less the panel's 200. The rest of the test builds on this figure,
    // so it stops here if the layout differs.
    ASSERT_EQ(principal->MdiArea()->width(), 800);
    TForm *form = TForm::Create<TfDOCUMENTADO>(nullptr);
    form->SetFormStyle(TFormStyle::fsMDIChild);
    // Wider than the 800 available, so the frame has to be narrowed.
    form->SetClientSize(950, 400);
    form->SetBorderStyle(TFormBorderStyle::bsSingle); // a size of its own, kept by the frame
    ConfigurarForm(form);
    form->Show();
    // Lets the activation that follows Show take place, since the fitting happens there.
    QCoreApplication::processEvents();
    const QRect marco = form->MdiSubWindow()->geometry();
    EXPECT_EQ(marco.left(), 0);
    EXPECT_EQ(marco.width(), 800);
    EXPECT_EQ(form->geometry(), form->MdiSubWindow()->contentsRect()) << "the form fills its window";
    form->Free();
    principal.reset();
    Application().SetMainForm(nullptr);
}

TEST(MarcoFijo, AFixedBorderFormGetsTheSizeableFrameButKeepsItsSize)
{
    // The client size of 300 by 200 grows by 6 each way to 306 by 206, but with a main menu the
    // height stays at 200. The navigator panel, placed at 10, moves to 8, except with the "Basic"
    // look, which leaves it where it was.
    const struct
    {
        bool menu;
        const char *aspecto;
        QSize tamano;
        int navegador;
    } casos[] = {
        {false, "", QSize(306, 206), 8},
        {true, "", QSize(306, 200), 8},
        {false, "Basic", QSize(306, 206), 10},
    };
    for (const auto &caso : casos) {
        ParametrosAplicacion = TParametrosAplicacion();
        ParametrosAplicacion.AspectoAplicacion = QString::fromUtf8(caso.aspecto);
        std::unique_ptr<TForm> form{TForm::Create<TForm>(nullptr, QStringLiteral("fFIJO"))};
        form->SetClientSize(300, 200);
        form->SetBorderStyle(TFormBorderStyle::bsSingle);
        auto *navegador = form->Add<TPanel>(form.get(), QStringLiteral("PanelNavegador"), TBounds{10, 150, 100, 30});
        // The menu has to exist before the form is configured, because the new height depends on
        // it.
        if (caso.menu)
            form->Add<TMainMenu>(form.get(), QStringLiteral("MainMenu1"), TAlign::alTop);
        ConfigurarForm(form.get());
        EXPECT_EQ(form->BorderStyle(), TFormBorderStyle::bsSizeable);
        EXPECT_EQ(form->size(), caso.tamano) << caso.aspecto;
        // Equal minimum and maximum sizes keep the form from being resized, although its border is
        // now of the sizeable kind.
        EXPECT_EQ(form->minimumSize(), caso.tamano);
        EXPECT_EQ(form->maximumSize(), caso.tamano);
        EXPECT_EQ(navegador->Left(), caso.navegador) << caso.aspecto;
    }
    ParametrosAplicacion = TParametrosAplicacion();
    // A form that keeps its default border is left alone: its size does not grow and its maximum
    // stays at Qt's value for no limit.
    std::unique_ptr<TForm> ajustable{TForm::Create<TForm>(nullptr, QStringLiteral("fAJUSTABLE"))};
    ajustable->SetClientSize(300, 200);
    ConfigurarForm(ajustable.get());
    EXPECT_EQ(ajustable->size(), QSize(300, 200));
    EXPECT_EQ(ajustable->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}
