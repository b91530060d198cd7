// The analysis groups, banks and branches, texts and account managers opened
// from the main menu on a real company: the groups of the chosen category, a
// pair of bank codes checked as a pair, a template text filled in, a window
// that never closes over a pending change, and the account managers' pieces.
#include "FixtureMaestros.h"

#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/lists/Genevmem.h>
#include <masters/Genegana.h>
#include <masters/Genewusr.h>
#include <platform/base/Exception.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/ModalScript.h>
#include <platform/ui/StdCtrls.h>
#include <platform/ui/VirtualKeys.h>

#include <QHeaderView>
#include <QTableView>

using namespace qvn;
using namespace qvn::test;

namespace {

// Opens the master windows from the main menu of a real company, drives them through fields, grid
// columns, keys and buttons, and checks the table's state, the stored rows and the messages shown.
// A typical test gets its form from AbrirMenu, types through Poner, saves or cancels with the
// form's own buttons and reads the result back from the database with FilasEmpresa. The message
// list is shared through the fixture and accumulates, so a test empties it before the step whose
// messages it compares. Answers and scripted dialogs have to be in place before the action that
// asks for them, because the question is answered inside that call.
class GruposBancosTextos : public FixtureMaestros
{
protected:
    void SetUp() override
    {
        // The base starts the company first; clearing afterwards drops whatever start-up showed,
        // so a test that expects no messages sees only those of its own steps.
        FixtureMaestros::SetUp();
        mensajes.Mostrados.clear();
    }
    void TearDown() override
    {
        // The hook can hold a lambda that captures a test's local variables by reference, so it
        // must not outlive the test.
        TModuloDatos::Ganchos().MantenimientoRegistro = nullptr;
        FixtureMaestros::TearDown();
    }
    // Writes to the field and not through a grid cell, so the checks made on leaving a column run
    // only when a test calls DBGrid1ColExit itself. The callers put the table in insert
    // beforehand.
    static void Poner(TFormMaestro *form, const char *campo, const QString &valor)
    {
        form->Table1->FieldByName(QString::fromUtf8(campo))->SetText(valor);
    }
    // The grid's rows: the first field of each.
    static QStringList Codigos(TFormMaestro *form, const char *campo = "Codigo")
    {
        // The walk uses the form's own table, so it sees just the rows the form currently shows,
        // in their order, and leaves the cursor at the end. A caller that needs a certain row has
        // to move to it again.
        QStringList codigos;
        for (form->Table1->First(); !form->Table1->Eof(); form->Table1->Next())
            codigos << form->Table1->FieldByName(QString::fromUtf8(campo))->AsString();
        return codigos;
    }
    // Joining with a bar makes one comparison check both text and number: a single message equals
    // its own text, while a second one would add "|" and fail.
    QString Avisos() { return mensajes.Textos(QStringLiteral("A")).join(u'|'); }
};

} // namespace

// Covers the path from menu item to open table for four masters. The form is looked up by its
// instance name after the click, so a null pointer means that the window did not open or is of
// another type.
TEST_F(GruposBancosTextos, EachMenuItemOpensItsWindowOnItsTable)
{
    const struct
    {
        const char *item, *form, *caption, *tabla;
    } casos[] = {
        {"MaestrodeGruposdeAnlisis1", "fGENEGANA", "Maestro de Grupos de Análisis", "dbo.GRANALIS"},
        {"MaestrodeEntidadesBancariasySucursales1", "fEFECENTI", "Maestro de Entidades Bancarias y Sucursales",
         "dbo.ENTIDAD"},
        {"MaestrodeTextos1", "fGENEMTEX", "Maestro de Textos", "dbo.TEXTO"},
        {"MaestrodeResponsablesdeCuenta1", "fFACTRESP", "Maestro de Responsables de Cuenta", "dbo.RESPCTA"},
    };
    for (const auto &c : casos) {
        auto *form = AbrirMenu<TFormMaestro>(c.item, c.form);
        ASSERT_TRUE(form) << c.form;
        EXPECT_EQ(form->Caption(), QString::fromUtf8(c.caption));
        EXPECT_EQ(form->Table1->TableName(), QString::fromUtf8(c.tabla));
        EXPECT_TRUE(form->Table1->Active()) << c.form;
    }
    // Nothing clears the list inside the loop, so this one check covers the opening of all four
    // windows.
    EXPECT_TRUE(mensajes.Mostrados.empty()) << mensajes.Textos().join(u'|').toStdString();
}

// F5 starts a record, "Aceptar" saves it and starts the next, Esc drops that
// one, F6 deletes the current record once the user says "SI".
TEST_F(GruposBancosTextos, TheStandardKeysAddAndDeleteInTheFieldLayoutMasters)
{
    // The table name is joined into a SELECT COUNT(*), and valores holds the fields typed before
    // saving. TEXTO is the only case here that types its own Codigo.
    const struct
    {
        const char *item, *form, *tabla;
        QList<QPair<const char *, QString>> valores;
    } casos[] = {{"Agentes1", "fFACTAGEN", "AGENTE", {{"Nombre", "Ana"}}},
                 {"MaestrodeResponsablesdeCuenta1", "fFACTRESP", "RESPCTA", {{"Nombre", "Luis"}}},
                 {"MaestrodePromociones1", "fPEDIPROM", "PROMCION", {{"Descripcion", "Verano"}}},
                 {"MaestrodeTextos1", "fGENEMTEX", "TEXTO", {{"Codigo", "SALUDO"}, {"Descripcion", "Saludo"}}}};
    for (const auto &c : casos) {
        auto *form = AbrirMenu<TFormMaestro>(c.item, c.form);
        ASSERT_TRUE(form) << c.form;
        // Calls the form's key handler directly with no modifier keys, so the result does not
        // depend on which control has the focus.
        const auto tecla = [form](Word Tecla) { form->OnKeyDown()(form, Tecla, {}); };
        // Counts in the database on every call and not in the form's table, so a row that is only
        // pending in the form is not counted.
        const auto filas = [&] {
            return FilasEmpresa(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(c.tabla)).value(0);
        };
        mensajes.Mostrados.clear();
        tecla(vk::VK_F5);
        ASSERT_EQ(form->Table1->State(), TDataSetState::dsInsert) << c.form;
        for (const auto &[campo, valor] : c.valores)
            Poner(form, campo, valor);
        form->pbConforme->Click();
        EXPECT_EQ(filas(), QStringLiteral("1")) << c.form << mensajes.Textos().join(u'|').toStdString();
        // Saving has already started another new row; it must be dropped so that F6 acts on a
        // stored record and not on the pending one.
        tecla(vk::VK_ESCAPE);
        EXPECT_EQ(form->Table1->State(), TDataSetState::dsBrowse) << c.form;
        // The saved row is the only one in the table, so First makes it the current record that F6
        // will delete.
        form->Table1->First();
        // The answer is queued before the key because the confirmation is asked while the key
        // handler runs.
        mensajes.Respuestas = {QStringLiteral("SI")};
        tecla(vk::VK_F6);
        EXPECT_EQ(filas(), QStringLiteral("0")) << c.form << mensajes.Textos().join(u'|').toStdString();
    }
}

// Columns as wide as their fields still show their whole titles.
TEST_F(GruposBancosTextos, NoColumnTitleIsCut)
{
    // The flag lineas chooses the grid to measure: DBGridDetalle when true, DBGrid1 when false.
    const struct
    {
        const char *item, *form;
        bool lineas;
    } casos[] = {{"MaestrodeEntidadesBancariasySucursales1", "fEFECENTI", false},
                 {"Agentes1", "fFACTAGEN", true},
                 {"CentralesCompra1", "fFACTCENT", true}};
    for (const auto &c : casos) {
        auto *form = AbrirMenu<TFormMaestro>(c.item, c.form);
        ASSERT_TRUE(form) << c.form;
        TQVNDBGrid *rejilla = c.lineas ? form->DBGridDetalle : form->DBGrid1;
        // The titles are measured with the header's own font, since its metrics may differ from
        // those of the cells.
        const QFontMetrics letra = rejilla->View()->horizontalHeader()->fontMetrics();
        for (int i = 0; i < rejilla->Columns().Count(); ++i) {
            const TColumn *columna = rejilla->Columns().Items(i);
            // Both sides are in pixels. A column exactly as wide as its title passes.
            EXPECT_GE(columna->Width(), letra.horizontalAdvance(columna->Title().Caption()))
                << c.form << ' ' << columna->Title().Caption().toStdString();
        }
    }
}

TEST_F(GruposBancosTextos, TheOwnersButtonsStandClearOfTheRecordMenu)
{
    auto *form = AbrirMenu<TFormMaestro>("MaestrodeResponsablesdeCuenta1", "fFACTRESP");
    ASSERT_TRUE(form && form->pbUsuario_OtrasPersonasContacto);
    auto *menu = dynamic_cast<QWidget *>(form->FindComponent(QStringLiteral("PanelPopupMainMenu1")));
    ASSERT_TRUE(menu);
    // A widget's geometry is relative to its parent, so the overlap check below means something
    // only when both share the same parent.
    EXPECT_EQ(menu->parentWidget(), form->pbUsuario_OtrasPersonasContacto->parentWidget());
    EXPECT_FALSE(menu->geometry().intersects(form->pbUsuario_OtrasPersonasContacto->geometry()));
}

TEST_F(GruposBancosTextos, TheGroupsOfTheChosenCategory)
{
    // One group for each kind of category: two plain ones, an empty one and one with an
    // apostrophe. The doubled quote in O''Neil is SQL escaping, so the stored category is O'Neil.
    Empresa(QStringLiteral("INSERT INTO GRANALIS (Codigo, CategoriaGrupo, Descripcion) VALUES ('Z1', 'Zona', 'Norte'), "
                           "('F1', 'Familia', 'Ferretería'), ('S1', '', 'Sin categoría'), ('ON1', 'O''Neil', 'Uno')"));
    auto *form = AbrirMenu<TfGENEGANA>("MaestrodeGruposdeAnlisis1", "fGENEGANA");
    ASSERT_TRUE(form);
    // Opening shows the groups of the empty category.
    EXPECT_TRUE(form->EditCategoriaGrupo->Text().isEmpty());
    EXPECT_EQ(Codigos(form), QStringList{QStringLiteral("S1")});
    // The list offers the categories that have groups.
    form->EditCategoriaGrupoDropDown(form->EditCategoriaGrupo);
    // The empty category of S1 is not offered, and the others come in alphabetical order, not in
    // the order they were inserted.
    EXPECT_EQ(form->EditCategoriaGrupo->Items(), (QStringList{"Familia", "O'Neil", "Zona"}));
    // O'Neil proves that a quote in the category does not break the filter, Nada that a category
    // without groups gives an empty grid, and the last case that clearing the text brings back S1.
    const struct
    {
        const char *categoria;
        QStringList codigos;
    } casos[] = {{"Zona", {"Z1"}}, {"O'Neil", {"ON1"}}, {"Nada", {}}, {"", {"S1"}}};
    for (const auto &c : casos) {
        // Setting the text is enough to change the rows shown; no button or exit from the control
        // is needed.
        form->EditCategoriaGrupo->SetText(QString::fromUtf8(c.categoria));
        EXPECT_EQ(Codigos(form), c.codigos) << c.categoria;
    }

    // A new row takes the category on screen.
    form->EditCategoriaGrupo->SetText(QStringLiteral("Zona"));
    form->AgregarClick(nullptr);
    ASSERT_EQ(form->Table1->State(), TDataSetState::dsInsert);
    Poner(form, "Codigo", QStringLiteral("Z2"));
    Poner(form, "Descripcion", QStringLiteral("Sur"));
    form->pbConformeClick(nullptr);
    // CategoriaGrupo was not typed by the test, so "Zona" in the stored row can only have come
    // from the form.
    EXPECT_EQ(FilasEmpresa(QStringLiteral("SELECT CategoriaGrupo, Descripcion FROM GRANALIS WHERE Codigo = 'Z2'")),
              QStringList{QStringLiteral("Zona|Sur")});
    // A code used in another category is refused as it is left; the row stays as typed.
    if (form->Table1->State() != TDataSetState::dsInsert)
        form->AgregarClick(nullptr);
    // F1 belongs to Familia and is not among the rows shown for Zona, so the check has to look
    // beyond the visible rows to find it.
    Poner(form, "Codigo", QStringLiteral("F1"));
    // The exit check works on the selected column, and column 0 is the one that holds the code.
    form->DBGrid1->SetSelectedIndex(0);
    mensajes.Mostrados.clear();
    // EAbort interrupts the exit from the column after the message has been shown; the lines below
    // prove that the insert and its category survive it.
    EXPECT_THROW(form->DBGrid1ColExit(form->DBGrid1), EAbort);
    EXPECT_EQ(Avisos(), QStringLiteral("¡ Ya existe el registro !"));
    EXPECT_EQ(form->Table1->State(), TDataSetState::dsInsert);
    EXPECT_EQ(form->Table1->FieldByName(QStringLiteral("CategoriaGrupo"))->AsString(), QStringLiteral("Zona"));
    form->pbCancelarClick(nullptr);
    // Z2 was saved and the attempt with F1 left nothing behind.
    EXPECT_EQ(Codigos(form), (QStringList{"Z1", "Z2"}));
}

TEST_F(GruposBancosTextos, TheEllipsisEditsTheExtendedDescription)
{
    Empresa(
        QStringLiteral("INSERT INTO GRANALIS (Codigo, CategoriaGrupo, Descripcion) VALUES ('Z1', 'Zona', 'Norte')"));
    auto *form = AbrirMenu<TfGENEGANA>("MaestrodeGruposdeAnlisis1", "fGENEGANA");
    ASSERT_TRUE(form);
    form->EditCategoriaGrupo->SetText(QStringLiteral("Zona"));
    EXPECT_EQ(form->ColumnaRejilla(QStringLiteral("DescripcionAmpliada"))->ButtonStyle(),
              TColumnButtonStyle::cbsEllipsis);
    QString titulo;
    {
        // The script must be ready before EditButtonClick, which opens the memo as a modal window
        // and returns only once it is closed. The inner block ends the script's life as soon as
        // that is done.
        TModalScript guion;
        guion.Answer([&](TForm &Visor) {
            auto *memo = dynamic_cast<TfGENEVMEM *>(&Visor);
            ASSERT_NE(memo, nullptr);
            titulo = memo->Caption();
            memo->DBMemo->setPlainText(QStringLiteral("Provincias del norte"));
            memo->Close();
        });
        // Column 2 is the extended description, whose ellipsis button opens the memo.
        form->DBGrid1->SetSelectedIndex(2);
        form->DBGrid1->EditButtonClick();
    }
    EXPECT_EQ(titulo, QStringLiteral("Gr.Análisis Z1 - Descripción Ampliada"));
    // The memo only hands its text to the record being edited; this saves it so that the query can
    // read it.
    form->pbConformeClick(nullptr);
    EXPECT_EQ(FilasEmpresa(QStringLiteral("SELECT DescripcionAmpliada FROM GRANALIS WHERE Codigo = 'Z1'")),
              QStringList{QStringLiteral("Provincias del norte")});
}

TEST_F(GruposBancosTextos, ABankBranchIsAPairOfCodesCheckedAsAPair)
{
    auto *form = AbrirMenu<TFormMaestro>("MaestrodeEntidadesBancariasySucursales1", "fEFECENTI");
    ASSERT_TRUE(form);
    // Saving can leave the next new row already open, so a row is added only if the table is not
    // in insert. Either way the pair is typed into a new row.
    const auto nueva = [&](const char *entidad, const char *sucursal) {
        if (form->Table1->State() != TDataSetState::dsInsert)
            form->AgregarClick(nullptr);
        Poner(form, "CodigoEntidad", QString::fromUtf8(entidad));
        Poner(form, "CodigoSucursal", QString::fromUtf8(sucursal));
    };
    nueva("0049", "0001");
    Poner(form, "NombreEntidad", QStringLiteral("Banco"));
    form->pbConformeClick(nullptr);
    EXPECT_TRUE(mensajes.Mostrados.empty()) << mensajes.Textos().join(u'|').toStdString();

    // Leaving the entity checks nothing; leaving the branch checks the pair.
    nueva("0049", "0001");
    // Column 0 is the entity. The pair 0049 and 0001 is already stored, yet leaving this column
    // must stay silent because the branch may still change.
    form->DBGrid1->SetSelectedIndex(0);
    EXPECT_NO_THROW(form->DBGrid1ColExit(form->DBGrid1));
    EXPECT_TRUE(mensajes.Mostrados.empty());
    // Column 1 is the branch; leaving it completes the pair, and 0049 with 0001 is now found to be
    // taken.
    form->DBGrid1->SetSelectedIndex(1);
    EXPECT_THROW(form->DBGrid1ColExit(form->DBGrid1), EAbort);
    EXPECT_EQ(Avisos(), QStringLiteral("¡ Ya existe el registro !"));
    EXPECT_EQ(form->Table1->State(), TDataSetState::dsInsert);

    // Another branch of the entity is another row.
    mensajes.Mostrados.clear();
    // Only the branch changes and column 1 is still selected, so the same exit check now looks for
    // 0049 with 0002 and finds it free.
    Poner(form, "CodigoSucursal", QStringLiteral("0002"));
    EXPECT_NO_THROW(form->DBGrid1ColExit(form->DBGrid1));
    form->pbConformeClick(nullptr);
    // Drops any new row that saving started, so the table is back on its stored rows for the key
    // checks below.
    form->pbCancelarClick(nullptr);
    EXPECT_EQ(FilasEmpresa(QStringLiteral("SELECT CodigoEntidad, CodigoSucursal FROM ENTIDAD ORDER BY 1, 2")),
              (QStringList{"0049|0001", "0049|0002"}));

    // Neither code of a stored row can be changed.
    for (int columna : {0, 1}) {
        mensajes.Mostrados.clear();
        // Whether editing is refused depends on the selected column: 0 and 1 are the key and
        // abort, while 2 is the entity's name and lets the edit begin.
        form->DBGrid1->SetSelectedIndex(columna);
        EXPECT_THROW(form->Table1->Edit(), EAbort) << columna;
        EXPECT_EQ(Avisos(), QStringLiteral("¡ No se puede modificar la clave del registro !"));
    }
    form->DBGrid1->SetSelectedIndex(2);
    EXPECT_NO_THROW(form->Table1->Edit());
    form->pbCancelarClick(nullptr);
}

// "Aceptar" on a new row whose key another workstation stored meanwhile (the
// key columns were left before it was).
TEST_F(GruposBancosTextos, ANewGroupOrBranchOnATakenKeyIsNotSavedAndStaysAsTyped)
{
    // The statement in otra plays the other workstation and cuenta counts the rows afterwards. The
    // group's row has an empty category, the one the window shows when it opens.
    const struct
    {
        const char *item, *form;
        QList<QPair<const char *, QString>> valores;
        const char *otra, *cuenta;
    } casos[] = {{"MaestrodeGruposdeAnlisis1",
                  "fGENEGANA",
                  {{"Codigo", "Z1"}, {"Descripcion", "Otra"}},
                  "INSERT INTO GRANALIS (Codigo, CategoriaGrupo, Descripcion) VALUES ('Z1', '', 'Norte')",
                  "SELECT COUNT(*) FROM GRANALIS"},
                 {"MaestrodeEntidadesBancariasySucursales1",
                  "fEFECENTI",
                  {{"CodigoEntidad", "0049"}, {"CodigoSucursal", "0001"}, {"NombreEntidad", "Otro"}},
                  "INSERT INTO ENTIDAD (CodigoEntidad, CodigoSucursal, NombreEntidad) VALUES ('0049', '0001', 'Banco')",
                  "SELECT COUNT(*) FROM ENTIDAD"}};
    for (const auto &c : casos) {
        auto *form = AbrirMenu<TFormMaestro>(c.item, c.form);
        ASSERT_TRUE(form) << c.form;
        form->AgregarClick(nullptr);
        // The row is stored after the insert has begun and without leaving a key column, so the
        // collision can only be discovered when the record is saved.
        Empresa(QString::fromUtf8(c.otra));
        for (const auto &[campo, valor] : c.valores)
            Poner(form, campo, valor);
        mensajes.Mostrados.clear();
        form->pbConformeClick(nullptr);
        EXPECT_EQ(Avisos(), QStringLiteral("¡ El registro no ha sido grabado !")) << c.form;
        EXPECT_EQ(form->Table1->State(), TDataSetState::dsInsert) << c.form;
        // The last value typed stands for the whole row: it is still in the field, so the user can
        // correct the key without typing everything again.
        EXPECT_EQ(form->Table1->FieldByName(QString::fromUtf8(c.valores.last().first))->AsString(),
                  c.valores.last().second);
        // The single row is the one stored by the other workstation; the refused one was not
        // added.
        EXPECT_EQ(FilasEmpresa(QString::fromUtf8(c.cuenta)), QStringList{QStringLiteral("1")}) << c.form;
        form->pbCancelarClick(nullptr);
    }
}

TEST_F(GruposBancosTextos, ATemplateTextAsksItsFieldsAndAPendingChangeKeepsTheWindowOpen)
{
    auto *form = AbrirMenu<TFormMaestro>("MaestrodeTextos1", "fGENEMTEX");
    ASSERT_TRUE(form);
    form->AgregarClick(nullptr);
    // The code is 39 characters long, and the lookup further down must find the text by the whole
    // of it.
    Poner(form, "Codigo", QStringLiteral("CARTA-DE-PRESENTACION-A-CLIENTES-NUEVOS"));
    Poner(form, "Descripcion", QStringLiteral("Presentación"));
    Poner(form, "Tipo", QStringLiteral("Plantilla"));
    // Each line gives a field: the part before the colon is its name. The first has sample words
    // after the colon and the second has none, so both forms are covered.
    Poner(form, "Texto", QStringLiteral("Nombre: su nombre\r\nCiudad:"));

    // Closing with the new text pending is refused until it is saved or cancelled.
    EXPECT_FALSE(form->CloseQuery());
    EXPECT_EQ(Avisos(), QStringLiteral("¡ Debe grabar o cancelar la edición antes de cerrar la ventana !"));
    form->pbConformeClick(nullptr);
    form->pbCancelarClick(nullptr);
    EXPECT_TRUE(form->CloseQuery());

    QString pedido;
    // Takes the place of the window that asks for the fields: it keeps the request for the checks
    // below and returns the answers as Name=Value lines.
    TModuloDatos::Ganchos().MantenimientoRegistro = [&](const QString &Parametros, const QString &) {
        pedido = Parametros;
        return QStringLiteral("Nombre=Ana\r\nCiudad=Bilbao");
    };
    // The text is read through the data module by its code, not from the form, so it has to be
    // saved by now.
    const QString texto = ModuloDatos->GetTextoFromTEXTO(QStringLiteral("CARTA-DE-PRESENTACION-A-CLIENTES-NUEVOS"));
    EXPECT_TRUE(pedido.contains(QStringLiteral("Titulo=Presentación"))) << pedido.toStdString();
    EXPECT_TRUE(pedido.contains(QStringLiteral("DefinicionCampos=Nombre,ftString,100;Ciudad,ftString,100;")))
        << pedido.toStdString();
    // Each answer takes the place of what followed the colon: "su nombre" gives way to "Ana", and
    // the empty "Ciudad:" receives "Bilbao".
    EXPECT_EQ(texto, QStringLiteral("Nombre: Ana\r\nCiudad: Bilbao"));
}

TEST_F(GruposBancosTextos, AccountManagersWithTheirPieces)
{
    auto *form = AbrirMenu<TFormMaestro>("MaestrodeResponsablesdeCuenta1", "fFACTRESP");
    ASSERT_TRUE(form);
    for (const char *pieza :
         {"DBGridContacto", "Foto", "pbUsuarios_DatosWeb", "pbIrA_AbrirCorreoElectronico", "EditCIF", "EditTelefono"})
        EXPECT_TRUE(form->FindComponent(QString::fromUtf8(pieza))) << pieza;
    EXPECT_FALSE(form->FindComponent(QStringLiteral("DBGridGA")));

    // The first manager of an empty table is 1; an empty Instrucciones shows three keys at NO.
    form->AgregarClick(nullptr);
    EXPECT_EQ(form->Table1->FieldByName(QStringLiteral("Codigo"))->AsString(), QStringLiteral("1"));
    Poner(form, "Nombre", QStringLiteral("Ana"));
    // The apostrophe makes the later search for a duplicate CIF handle a quote inside the value.
    Poner(form, "CIF", QStringLiteral("B'12"));
    // With no values to set, the scripted editor accepts the rows exactly as offered, so what is
    // stored later must equal what was shown. It has to be installed before the search button's
    // action opens the editor.
    Editor({});
    form->BuscarDatosDBEdit(form->ControlCampo(QStringLiteral("Instrucciones")));
    const QStringList tres{"CestaWebResponsableCopiaAAgente=NO", "CestaWebAgenteCopiaAResponsble=NO",
                           "CestaWebAgenteCopiaAContactosResponsable=NO"};
    EXPECT_EQ(vistos, tres);
    form->pbConformeClick(nullptr);
    // The field holds its lines separated by CR LF; skipping empty parts ignores a final line
    // break, while the order and text of the three keys are still compared.
    EXPECT_EQ(FilasEmpresa(QStringLiteral("SELECT Instrucciones FROM RESPCTA WHERE Codigo = 1"))
                  .join(QString())
                  .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts),
              tres);

    // Another manager with the same CIF is asked about; the answer chooses the next control.
    auto *cif = dynamic_cast<TDBEdit *>(form->FindComponent(QStringLiteral("EditCIF")));
    ASSERT_TRUE(cif);
    // The first save may already have opened the next record. Adding one only when needed keeps
    // the new code at 2, the one after the stored manager 1.
    if (form->Table1->State() != TDataSetState::dsInsert)
        form->AgregarClick(nullptr);
    EXPECT_EQ(form->Table1->FieldByName(QStringLiteral("Codigo"))->AsString(), QStringLiteral("2"));
    mensajes.Mostrados.clear();
    mensajes.Respuestas = {QStringLiteral("NO")};
    // The CIF goes into the edit control itself because the exit handler is called with that
    // control. It repeats the CIF saved for manager 1.
    cif->setText(QStringLiteral("B'12"));
    form->EditCIFExit(cif);
    // Questions are kept apart from plain notices, so this list holds just the one about the
    // duplicate.
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")),
              QStringList{QStringLiteral(
                  "¡ Ya existe un Responsable de Cuenta con este CIF !. ¿ Quieres continuar de todas maneras ?")});
    form->pbCancelarClick(nullptr);

    // The web user of manager 7 is "RE7".
    Empresa(QStringLiteral("INSERT INTO RESPCTA (Codigo, Nombre) VALUES (7, 'Siete')"));
    // Manager 7 was inserted by a separate statement, so the form must read its table again before
    // the key can be found.
    form->pbRefrescarClick(nullptr);
    ASSERT_TRUE(form->Table1->FindKey({7}));
    QString usuario;
    {
        // The script answers the modal web user window: it notes the code, cancels and closes,
        // since the button's call does not return while that window is open.
        TModalScript guion;
        guion.Answer([&](TForm &Usuario) {
            auto *web = dynamic_cast<TfGENEWUSR *>(&Usuario);
            ASSERT_NE(web, nullptr);
            usuario = web->CodigoUsuarioWeb;
            web->pbCancelarClick(nullptr);
            web->Close();
        });
        form->pbUsuarios_DatosWebClick(nullptr);
    }
    // The code is the prefix "RE" followed by the manager's code, so 7 gives "RE7".
    EXPECT_EQ(usuario, QStringLiteral("RE7"));
}

// "Solo Lectura" on a window's caption: its tables accept no change.
TEST_F(GruposBancosTextos, ReadOnlyOnTheCaptionAcceptsNoChange)
{
    const struct
    {
        const char *item, *form, *caption;
    } casos[] = {
        {"Agentes1", "fFACTAGEN", "Maestro de Agentes"},
        {"Transportistas1", "fFACTTRAN", "Maestro de Transportistas"},
        {"CentralesCompra1", "fFACTCENT", "Maestro de Centrales de Compra"},
        {"MaestrodePromociones1", "fPEDIPROM", "Maestro de Promociones"},
        {"MaestrodeGruposdeAnlisis1", "fGENEGANA", "Maestro de Grupos de Análisis"},
        {"MaestrodeEntidadesBancariasySucursales1", "fEFECENTI", "Maestro de Entidades Bancarias y Sucursales"},
        {"MaestrodeTextos1", "fGENEMTEX", "Maestro de Textos"},
        {"MaestrodeResponsablesdeCuenta1", "fFACTRESP", "Maestro de Responsables de Cuenta"},
    };
    QStringList captions;
    for (const auto &c : casos)
        captions << QString::fromUtf8(c.caption);
    // The captions are stored one per line in the user's record before any of these windows is
    // opened. They must match the window captions exactly, which is why the loop below also
    // compares each caption.
    General(QStringLiteral("UPDATE USUARIO SET ProgramasSoloLectura = ? WHERE Codigo = 'ADMIN'"),
            {captions.join(QStringLiteral("\r\n"))});
    for (const auto &c : casos) {
        auto *form = AbrirMenu<TFormMaestro>(c.item, c.form);
        ASSERT_TRUE(form) << c.form;
        EXPECT_EQ(form->Caption(), QString::fromUtf8(c.caption));
        EXPECT_TRUE(form->Table1->ReadOnly()) << c.form;
        EXPECT_ANY_THROW(form->Table1->Append()) << c.form;
        // The refused Append must leave the table browsing, not half way into an insert.
        EXPECT_EQ(form->Table1->State(), TDataSetState::dsBrowse) << c.form;
    }
}
