/*
 * Checks both directions of data binding: bound controls show the current record of an in-memory
 * table, and what the user types or picks reaches the fields. Each test gets a fresh form whose
 * constructor fills two tables, connects them to data sources, binds the controls and shows the
 * window on the first customer. A test then moves one side and reads the other. Typed text reaches
 * its field when focus leaves the control or when the record is posted, so the order of focus
 * changes and posts matters in the tests that type.
 */
#include <platform/data/ClientDataSet.h>
#include <platform/ui/Application.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/TForm.h>

#include <QScrollBar>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <functional>

#include <gtest/gtest.h>

using namespace qvn;

namespace {

// A form with a memory table of customers and controls bound to it.
struct DataForm : ::testing::Test
{
    // Has to stay the first member: the initializers below call Add on it, and members are
    // initialized in declaration order. The destructor frees just the form, so the other pointers
    // are not owned here.
    TForm *form = TForm::Create<TForm>(nullptr, QStringLiteral("fCLIENTES"));
    TClientDataSet *Table1 = form->Add<TClientDataSet>(QStringLiteral("Table1"));
    TClientDataSet *Zonas = form->Add<TClientDataSet>(QStringLiteral("Zonas"));
    TDataSource *DataSource1 = form->Add<TDataSource>(QStringLiteral("DataSource1"));
    TDataSource *DataSourceZonas = form->Add<TDataSource>(QStringLiteral("DataSourceZonas"));
    // Null until the constructor body creates them, once the data sources they bind to have their
    // datasets.
    TDBEdit *EditNombre = nullptr;
    TDBCheckBox *CheckBaja = nullptr;
    TDBText *TextoCodigo = nullptr;
    TDBLookupComboBox *ComboZona = nullptr;
    TDBNavigator *Navegador = nullptr;
    TEdit *EditOtro = nullptr;

    DataForm()
    {
        Table1->AddFieldDef("Codigo", TFieldType::ftString, 10, true);
        // The size of 40 comes back as the edit's maxLength in a test below, so the two numbers
        // change together.
        Table1->AddFieldDef("Nombre", TFieldType::ftString, 40);
        Table1->AddFieldDef("Baja", TFieldType::ftString, 1);
        Table1->AddFieldDef("Zona", TFieldType::ftInteger);
        Table1->AddFieldDef("Notas", TFieldType::ftMemo);
        Table1->CreateDataSet();
        for (const auto &[codigo, nombre, baja, zona] : std::vector<std::tuple<QString, QString, QString, int>>{
                 {"C1", "Ferretería Sur", "N", 1}, {"C2", "Talleres Norte", "S", 2}, {"C3", "Hierros Este", "N", 1}}) {
            Table1->Append();
            Table1->FieldByName("Codigo")->SetAsString(codigo);
            Table1->FieldByName("Nombre")->SetAsString(nombre);
            Table1->FieldByName("Baja")->SetAsString(baja);
            Table1->FieldByName("Zona")->SetAsInteger(zona);
            Table1->Post();
        }
        Table1->MergeChangeLog();
        // Posting the rows leaves the cursor on C3, the last one appended; the tests count on
        // starting at C1.
        Table1->First();
        Zonas->AddFieldDef("Zona", TFieldType::ftInteger);
        Zonas->AddFieldDef("Descripcion", TFieldType::ftString, 20);
        Zonas->CreateDataSet();
        // The customers use zones 1 and 2, which leaves 3 free as a new value for the lookup test
        // to pick.
        for (const auto &[zona, texto] : std::vector<std::pair<int, QString>>{{1, "Sur"}, {2, "Norte"}, {3, "Este"}}) {
            Zonas->Append();
            Zonas->FieldByName("Zona")->SetAsInteger(zona);
            Zonas->FieldByName("Descripcion")->SetAsString(texto);
            Zonas->Post();
        }
        DataSource1->SetDataSet(Table1);
        DataSourceZonas->SetDataSet(Zonas);

        EditNombre = form->Add<TDBEdit>(form, "EditNombre", {10, 10, 200, 21}, [this](TDBEdit &e) {
            e.SetDataSource(DataSource1);
            e.SetDataField("Nombre");
        });
        CheckBaja = form->Add<TDBCheckBox>(form, "CheckBaja", {10, 40, 100, 21}, [this](TDBCheckBox &c) {
            // These are the strings kept in the field for each state: C2 holds "S" and shows
            // checked, C1 holds "N" and does not.
            c.SetValueChecked("S");
            c.SetValueUnchecked("N");
            c.SetDataSource(DataSource1);
            c.SetDataField("Baja");
        });
        TextoCodigo = form->Add<TDBText>(form, "TextoCodigo", {10, 70, 100, 21}, [this](TDBText &t) {
            t.SetDataSource(DataSource1);
            t.SetDataField("Codigo");
        });
        ComboZona = form->Add<TDBLookupComboBox>(form, "ComboZona", {10, 100, 150, 21}, [this](TDBLookupComboBox &c) {
            // The list side and the data side are separate: the customer's Zona is looked up among
            // the keys in Zonas and that row's Descripcion is shown, so a stored 2 appears as
            // "Norte".
            c.SetListSource(DataSourceZonas);
            c.SetKeyField("Zona");
            c.SetListField("Descripcion");
            c.SetDataSource(DataSource1);
            c.SetDataField("Zona");
        });
        Navegador = form->Add<TDBNavigator>(form, "Navegador", {10, 130, 250, 25},
                                            [this](TDBNavigator &n) { n.SetDataSource(DataSource1); });
        EditOtro = form->Add<TEdit>(form, "EditOtro", {10, 160, 100, 21});
        form->Show();
        // Focus and key events need an active window, so the wait comes before a test starts.
        // EXPECT is used because GoogleTest's fatal assertions cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowActive(form));
    }
    ~DataForm() override { form->Free(); }
    QString Nombre() const { return Table1->FieldByName("Nombre")->AsString(); }
};

} // namespace

TEST_F(DataForm, ControlsFollowTheDataset)
{
    EXPECT_EQ(EditNombre->Text(), "Ferretería Sur");
    EXPECT_FALSE(CheckBaja->Checked());
    EXPECT_EQ(TextoCodigo->Caption(), "C1");
    EXPECT_EQ(ComboZona->Text(), "Sur");
    Table1->Next();
    EXPECT_EQ(EditNombre->Text(), "Talleres Norte");
    EXPECT_TRUE(CheckBaja->Checked());
    EXPECT_EQ(TextoCodigo->Caption(), "C2");
    EXPECT_EQ(ComboZona->Text(), "Norte");
    // A value set by code shows in the edit at once, before a post, and Cancel brings the stored
    // text back.
    Table1->Edit();
    Table1->FieldByName("Nombre")->SetAsString("Talleres del Norte");
    EXPECT_EQ(EditNombre->Text(), "Talleres del Norte");
    Table1->Cancel();
    EXPECT_EQ(EditNombre->Text(), "Talleres Norte");
}

// The record shown again with the same texts: the edit shows the field's text
// as setting it shows it, the cursor at the end, nothing selected, nothing to
// undo, whatever was left in it.
TEST_F(DataForm, TheSameRecordShownAgainLeavesTheEditAsShowingItDoes)
{
    // Dejar leaves something behind in the edit but must end with the same text, which the ASSERT
    // in the loop checks before the redisplay.
    struct Caso
    {
        const char *Nombre;
        std::function<void(TDBEdit &)> Dejar;
    };
    const Caso casos[] = {
        {"untouched", [](TDBEdit &) {}},
        {"cursor at the start", [](TDBEdit &e) { e.setCursorPosition(0); }},
        {"a selection", [](TDBEdit &e) { e.setSelection(0, 4); }},
        {"an undo",
         [](TDBEdit &e) {
             // The text ends as it began, with undo steps left behind.
             e.insert(QStringLiteral("x"));
             e.backspace();
         }},
        {"an undo and a redo",
         [](TDBEdit &e) {
             // Undoing "y" gives a step to redo, while the "x" typed and erased before it still
             // gives steps to undo.
             e.insert(QStringLiteral("x"));
             e.backspace();
             e.insert(QStringLiteral("y"));
             e.undo();
         }},
    };
    EditOtro->SetFocus();
    for (const Caso &c : casos) {
        c.Dejar(*EditNombre);
        ASSERT_EQ(EditNombre->Text(), "Ferretería Sur") << c.Nombre;
        // Edit and then Cancel shows the record again with no value changed, which is the
        // redisplay under test.
        Table1->Edit();
        Table1->Cancel();
        EXPECT_EQ(EditNombre->Text(), "Ferretería Sur") << c.Nombre;
        // The text has 14 characters, so the cursor must be at 14 even in the case that left it at
        // 0.
        EXPECT_EQ(EditNombre->cursorPosition(), EditNombre->Text().size()) << c.Nombre;
        EXPECT_FALSE(EditNombre->hasSelectedText()) << c.Nombre;
        EXPECT_FALSE(EditNombre->isUndoAvailable()) << c.Nombre;
        EXPECT_FALSE(EditNombre->isRedoAvailable()) << c.Nombre;
        EXPECT_FALSE(EditNombre->isModified()) << c.Nombre;
        EXPECT_EQ(EditNombre->maxLength(), 40) << c.Nombre;
    }
}

// A memo shown the same text again shows it as setting it shows it, whatever
// was left in it; another text, or one with other line breaks, is shown.
TEST_F(DataForm, TheSameRecordShownAgainLeavesTheMemoAsShowingItDoes)
{
    // At 40 pixels high the memo cannot show the eight lines used below, so its scroll bar has a
    // range to move in.
    TDBMemo *Memo = form->Add<TDBMemo>(form, "MemoNombre", {220, 10, 120, 40}, [this](TDBMemo &m) {
        m.SetDataSource(DataSource1);
        m.SetDataField("Nombre");
    });
    struct Caso
    {
        const char *Nombre;
        QString Texto;
        std::function<void(TDBMemo &)> Dejar;
    };
    const QString lineas = QStringLiteral("a\nb\nc\nd\ne\nf\ng\nh");
    // The order matters, since each text is set over the one before it. "Talleres Norte" becomes
    // two lines by its break alone, the next case repeats them, and the one after joins them
    // again. The last case repeats the eight lines with the memo scrolled to the bottom.
    const Caso casos[] = {
        {"untouched", "Ferretería Sur", [](TDBMemo &) {}},
        {"cursor inside", "Ferretería Sur", [](TDBMemo &m) { m.moveCursor(QTextCursor::End); }},
        {"a selection", "Ferretería Sur",
         [](TDBMemo &m) {
             m.moveCursor(QTextCursor::End);
             // The cursor ends at 0 with the anchor at the end, so a check of the position alone
             // would miss this selection.
             m.moveCursor(QTextCursor::Start, QTextCursor::KeepAnchor);
         }},
        {"an undo", "Ferretería Sur",
         [](TDBMemo &m) {
             // The undo restores the text but leaves a step to redo.
             m.insertPlainText(QStringLiteral("x"));
             m.undo();
         }},
        {"another text", "Talleres Norte", [](TDBMemo &) {}},
        {"two lines", "Talleres\nNorte", [](TDBMemo &) {}},
        {"the same two lines", "Talleres\nNorte", [](TDBMemo &) {}},
        {"the two lines as one", "Talleres Norte", [](TDBMemo &) {}},
        {"more lines than it shows", lineas, [](TDBMemo &) {}},
        {"scrolled", lineas, [](TDBMemo &m) { m.verticalScrollBar()->setValue(m.verticalScrollBar()->maximum()); }},
    };
    EditOtro->SetFocus();
    for (const Caso &c : casos) {
        Table1->Edit();
        // The dataset is already in edit mode here, so the insertion in the undo case is not what
        // starts the edit.
        c.Dejar(*Memo);
        Table1->FieldByName("Nombre")->SetAsString(c.Texto);
        Table1->Post();
        EXPECT_EQ(Memo->Text(), c.Texto) << c.Nombre;
        // Each line is a block of the document: "Talleres\nNorte" has one break and needs two
        // blocks, the eight lines have seven breaks.
        EXPECT_EQ(Memo->document()->blockCount(), c.Texto.count(QLatin1Char('\n')) + 1) << c.Nombre;
        // A memo is shown from its top, unlike the edit, whose cursor goes to the end of the text.
        EXPECT_EQ(Memo->textCursor().position(), 0) << c.Nombre;
        EXPECT_FALSE(Memo->textCursor().hasSelection()) << c.Nombre;
        EXPECT_FALSE(Memo->document()->isUndoAvailable()) << c.Nombre;
        EXPECT_FALSE(Memo->document()->isRedoAvailable()) << c.Nombre;
        EXPECT_FALSE(Memo->document()->isModified()) << c.Nombre;
        EXPECT_EQ(Memo->verticalScrollBar()->value(), 0) << c.Nombre;
    }
}

// Keys typed into a memo land in the field in the order typed, whether the
// first of them puts the dataset in edit mode or it already was, on a memo
// column or a text one, empty or after the text it held.
TEST_F(DataForm, AMemoStoresWhatIsTypedInOrder)
{
    // Antes is the text held before typing. With Editando false the dataset is browsing, and the
    // first key has to start the edit without being lost or misplaced.
    const struct
    {
        const char *Campo;
        QString Antes;
        bool Editando;
    } casos[] = {
        {"Notas", QString(), false},  {"Notas", QStringLiteral("Hola"), false},  {"Notas", QString(), true},
        {"Nombre", QString(), false}, {"Nombre", QStringLiteral("Hola"), false},
    };
    for (const auto &c : casos) {
        const QString campo = QString::fromLatin1(c.Campo);
        TDBMemo *memo = form->Add<TDBMemo>(form, "Memo", {220, 10, 200, 60}, [&](TDBMemo &m) {
            m.SetDataSource(DataSource1);
            m.SetDataField(campo);
        });
        // Going through Post brings the dataset back to browsing, so a case does not inherit the
        // previous one's text or state.
        Table1->Edit();
        Table1->FieldByName(campo)->SetAsString(c.Antes);
        Table1->Post();
        if (c.Editando)
            Table1->Edit();
        memo->SetFocus();
        // A memo just shown has its cursor at 0; without this move the keys would land before
        // "Hola" instead of after it.
        memo->moveCursor(QTextCursor::End);
        QTest::keyClicks(memo, "TipoEmisionFactura=E-Mail");
        QTest::keyClick(memo, Qt::Key_Return);
        QTest::keyClicks(memo, "Hola");
        // Leaving the memo hands its text to the field, and the post then stores it. The Return
        // key arrives there as a single "\n".
        EditOtro->SetFocus();
        Table1->Post();
        EXPECT_EQ(Table1->FieldByName(campo)->AsString(), c.Antes + QStringLiteral("TipoEmisionFactura=E-Mail\nHola"))
            << c.Campo << " " << c.Antes.toStdString() << " " << c.Editando;
        // The next turn adds another control under the same name, so this one goes first.
        delete memo;
    }
}

TEST_F(DataForm, TypingEditsTheDatasetAndPostWritesTheField)
{
    EditNombre->SetFocus();
    // With all the text selected, the first key replaces it instead of adding to it.
    EditNombre->selectAll();
    QTest::keyClicks(EditNombre, "Ferreteria Sur SL");
    EXPECT_EQ(Table1->State(), TDataSetState::dsEdit);
    EXPECT_EQ(EditNombre->Text(), "Ferreteria Sur SL");
    // The edit still has the focus, so the post itself has to collect the text typed so far.
    Table1->Post();
    EXPECT_EQ(Nombre(), "Ferreteria Sur SL");
}

TEST_F(DataForm, LeavingTheControlWritesTheField)
{
    EditNombre->SetFocus();
    QTest::keyClick(EditNombre, Qt::Key_End);
    QTest::keyClicks(EditNombre, " 2");
    EditOtro->SetFocus();
    EXPECT_EQ(Nombre(), "Ferretería Sur 2");
    // Leaving the control writes the field without posting, so the record is still being edited
    // and could be cancelled.
    EXPECT_EQ(Table1->State(), TDataSetState::dsEdit);
}

TEST_F(DataForm, ReadOnlyFieldRefusesTyping)
{
    // The restriction is on the field, not on the control: the key must neither change the text
    // nor start an edit.
    Table1->FieldByName("Nombre")->SetReadOnly(true);
    EditNombre->SetFocus();
    QTest::keyClicks(EditNombre, "x");
    EXPECT_EQ(Table1->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(EditNombre->Text(), "Ferretería Sur");
}

TEST_F(DataForm, CheckBoxAndLookupWriteTheirFields)
{
    // The click lands 5 pixels from the left edge, on the box. The field takes the value at once,
    // with no focus change or post, and the click starts the edit itself.
    QTest::mouseClick(CheckBaja, Qt::LeftButton, {}, QPoint(5, CheckBaja->height() / 2));
    EXPECT_EQ(Table1->FieldByName("Baja")->AsString(), "S");
    // Index 2 is the third row of Zonas, whose key is 3. The field must receive that key, not the
    // index.
    ComboZona->activated(2); // the user picks "Este"
    EXPECT_EQ(ComboZona->Text(), "Este");
    Table1->Post();
    EXPECT_EQ(Table1->FieldByName("Zona")->AsInteger(), 3);
    EXPECT_EQ(Table1->FieldByName("Baja")->AsString(), "S");
}

TEST_F(DataForm, NavigatorShowsTheButtonsAsked)
{
    EXPECT_TRUE(Navegador->ButtonVisible(TNavigateBtn::nbInsert));
    // The new set replaces the old one, so nbInsert, visible until now, disappears because it is
    // not named.
    Navegador->SetVisibleButtons({TNavigateBtn::nbFirst, TNavigateBtn::nbLast});
    EXPECT_TRUE(Navegador->ButtonVisible(TNavigateBtn::nbFirst));
    EXPECT_TRUE(Navegador->ButtonVisible(TNavigateBtn::nbLast));
    EXPECT_FALSE(Navegador->ButtonVisible(TNavigateBtn::nbNext));
    EXPECT_FALSE(Navegador->ButtonVisible(TNavigateBtn::nbInsert));
}

TEST_F(DataForm, NavigatorMovesAndEnablesByState)
{
    // On the first of three rows there is nothing before and something after, and with no edit
    // open there is nothing to post.
    EXPECT_FALSE(Navegador->ButtonEnabled(TNavigateBtn::nbPrior));
    EXPECT_TRUE(Navegador->ButtonEnabled(TNavigateBtn::nbNext));
    EXPECT_FALSE(Navegador->ButtonEnabled(TNavigateBtn::nbPost));
    Navegador->BtnClick(TNavigateBtn::nbLast);
    EXPECT_EQ(TextoCodigo->Caption(), "C3");
    EXPECT_FALSE(Navegador->ButtonEnabled(TNavigateBtn::nbNext));
    Navegador->BtnClick(TNavigateBtn::nbEdit);
    EXPECT_TRUE(Navegador->ButtonEnabled(TNavigateBtn::nbPost));
    EXPECT_FALSE(Navegador->ButtonEnabled(TNavigateBtn::nbFirst));
    // The cancel comes first because the move buttons are off while a record is being edited.
    Navegador->BtnClick(TNavigateBtn::nbCancel);
    Navegador->BtnClick(TNavigateBtn::nbFirst);
    EXPECT_EQ(TextoCodigo->Caption(), "C1");
}
