// The purchasing centrals opened from the main menu on a real company: codes
// after the highest, member lines numbered and checked against the customers,
// a central deleted with all its lines or not at all, and the listing of the
// centrals or of their lines.
#include "FixtureMaestros.h"

#include <genew/core/ConexionInicial.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <masters/Factcent.h>
#include <platform/base/Exception.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/VirtualKeys.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Opens the purchasing centrals' master from the menu on three customers and works it through its
// buttons, grid events and menu items, checking the stored rows after each step. Table1 holds the
// centrals and TablaDetalle the lines of the one it stands on, so a test positions Table1 before
// adding lines. Refusals by the database are staged with SQLite triggers that abort chosen
// statements. Answers are queued in mensajes.Respuestas before the click that asks.
class Centrales : public FixtureMaestros
{
protected:
    void SetUp() override
    {
        FixtureMaestros::SetUp();
        ASSERT_TRUE(
            ExistenciaTablasOK({QStringLiteral("CLIENTE"), QStringLiteral("CENTRAL"), QStringLiteral("LCENTRAL")}));
        // The third name holds an apostrophe, doubled for SQL, so that a customer's name with a
        // quote passes through the form as well.
        Empresa(QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre) VALUES (1, 'Uno'), (2, 'Dos'), (3, 'O''Neil')"));
        // Kept before a test can replace a service; TearDown puts the whole set back.
        servicios = ServiciosMaestro();
        form = AbrirMenu<TfFACTCENT>("CentralesCompra1", "fFACTCENT");
        mensajes.Mostrados.clear();
    }
    void TearDown() override
    {
        // The services are shared beyond the fixture, and the listing test puts in one that refers
        // to its own local list, which is gone once that test ends.
        ServiciosMaestro() = servicios;
        FixtureMaestros::TearDown();
    }
    // A new central with its name, posted.
    void Nueva(const QString &nombre)
    {
        form->AgregarClick(nullptr);
        form->Table1->FieldByName(QStringLiteral("Nombre"))->SetAsString(nombre);
        form->pbConformeClick(nullptr);
        // A refused post is abandoned here so that the next call starts from browse; the callers
        // find out from the rows whether it was stored.
        if (form->Table1->State() != TDataSetState::dsBrowse)
            form->pbCancelarClick(nullptr);
    }
    // Adds a line to the central Table1 stands on. Linea is not written here, as its numbering is
    // part of what is tested.
    void Linea(int cliente)
    {
        form->TablaDetalle->Append();
        form->TablaDetalle->FieldByName(QStringLiteral("CodigoCliente"))->SetAsInteger(cliente);
        form->TablaDetalle->Post();
    }
    QStringList Lineas()
    {
        return FilasEmpresa(QStringLiteral("SELECT Codigo, Linea, CodigoCliente FROM LCENTRAL ORDER BY Codigo, Linea"));
    }

    TfFACTCENT *form = nullptr;
    TServiciosMaestro servicios;
};

} // namespace

TEST_F(Centrales, CodesFollowTheHighestAndLinesAreNumberedWithTheirCustomersNames)
{
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Caption(), QStringLiteral("Maestro de Centrales de Compra"));
    EXPECT_EQ(form->Table1->TableName(), QStringLiteral("dbo.CENTRAL"));
    Nueva(QStringLiteral("Norte"));
    Nueva(QStringLiteral("Sur"));
    EXPECT_EQ(FilasEmpresa(QStringLiteral("SELECT Codigo, Nombre FROM CENTRAL ORDER BY Codigo")),
              (QStringList{"1|Norte", "2|Sur"}));
    // Sur was the last one posted, so Table1 goes back to Norte before the lines are added.
    ASSERT_TRUE(form->Table1->FindKey({1}));
    Linea(1);
    Linea(3);
    EXPECT_EQ(Lineas(), (QStringList{"1|1|1", "1|2|3"}));
    // The detail still stands on the line just posted, that of customer 3.
    EXPECT_EQ(form->TablaDetalle->FieldByName(QStringLiteral("NombreCliente"))->AsString(), QStringLiteral("O'Neil"));

    // The highest central deleted: its code is taken again.
    ASSERT_TRUE(form->Table1->FindKey({2}));
    mensajes.Respuestas = {QStringLiteral("SI")};
    form->Eliminar1Click(nullptr);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")),
              QStringList{QStringLiteral("¿Está seguro de querer eliminar el registro y todas sus líneas?")});
    form->AgregarClick(nullptr);
    // With 2 deleted the highest code is 1, so 2 is offered again.
    EXPECT_EQ(form->Table1->FieldByName(QStringLiteral("Codigo"))->AsString(), QStringLiteral("2"));
    form->pbCancelarClick(nullptr);
}

TEST_F(Centrales, AMemberThatIsNoCustomerCannotLeaveItsColumn)
{
    ASSERT_TRUE(form);
    Nueva(QStringLiteral("Norte"));
    ASSERT_TRUE(form->Table1->FindKey({1}));
    form->TablaDetalle->Append();
    // The handler is called by hand, so the customer's column has to be made the selected one
    // first.
    form->DBGridDetalle->SetSelectedIndex(0);
    form->TablaDetalle->FieldByName(QStringLiteral("CodigoCliente"))->SetAsInteger(99);
    // EAbort is the silent exception: it stops the user leaving the column, while the text comes
    // from the separate warning checked next.
    EXPECT_THROW(form->DBGridLineasColExit(form->DBGridDetalle), EAbort);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList{QStringLiteral("¡ No existe el cliente !")});
    // The line is still being entered after the refusal, so the customer is corrected in place and
    // the same line is posted as number 1.
    form->TablaDetalle->FieldByName(QStringLiteral("CodigoCliente"))->SetAsInteger(2);
    EXPECT_NO_THROW(form->DBGridLineasColExit(form->DBGridDetalle));
    form->TablaDetalle->Post();
    EXPECT_EQ(Lineas(), QStringList{QStringLiteral("1|1|2")});
}

TEST_F(Centrales, ACentralGoesWithAllItsLinesOrNotAtAll)
{
    ASSERT_TRUE(form);
    Nueva(QStringLiteral("Norte"));
    ASSERT_TRUE(form->Table1->FindKey({1}));
    // Ten lines over the three customers: 1, 2, 3, 1 and so on.
    for (int i = 0; i < 10; ++i)
        Linea(1 + i % 3);
    ASSERT_EQ(Lineas().size(), 10);
    // A line that cannot be deleted: nothing is.
    Archivo("CREATE TRIGGER bloqueada BEFORE DELETE ON LCENTRAL WHEN OLD.Linea = 7 BEGIN SELECT RAISE(ABORT, "
            "'bloqueada'); END");
    mensajes.Respuestas = {QStringLiteral("SI")};
    form->Eliminar1Click(nullptr);
    EXPECT_EQ(Lineas().size(), 10);
    EXPECT_EQ(FilasEmpresa(QStringLiteral("SELECT COUNT(*) FROM CENTRAL")), QStringList{QStringLiteral("1")});
    EXPECT_FALSE(mensajes.Textos(QStringLiteral("A")).isEmpty());
    Archivo("DROP TRIGGER bloqueada");
    mensajes.Respuestas = {QStringLiteral("SI")};
    // Table1 has not been moved since the failed attempt, so this click is for the same central,
    // now with nothing in its way.
    form->Eliminar1Click(nullptr);
    EXPECT_TRUE(Lineas().isEmpty());
    EXPECT_EQ(FilasEmpresa(QStringLiteral("SELECT COUNT(*) FROM CENTRAL")), QStringList{QStringLiteral("0")});
}

TEST_F(Centrales, TheListingIsOfTheLinesOnYesOfTheCentralsOtherwise)
{
    ASSERT_TRUE(form);
    QStringList listadas;
    // Only notes which table it is handed, so the test sees the choice without a listing being
    // run.
    ServiciosMaestro().ListadoProgramableTabla = [&](TQVNTable *Tabla) { listadas << Tabla->TableName(); };
    for (const char *respuesta : {"SI", "NO"}) {
        mensajes.Respuestas = {QString::fromUtf8(respuesta)};
        form->Item(QStringLiteral("ListadoProgramable1"))->Click();
    }
    EXPECT_EQ(listadas, (QStringList{"dbo.LCENTRAL", "dbo.CENTRAL"}));
    // The question comes up on both rounds; only the first is compared.
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")).value(0),
              QStringLiteral("¿Desea listar datos de la tabla de Detalle?"));
}

TEST_F(Centrales, AcceptSavesTheHeaderThenTheLineAndGoesOnToAFurtherLine)
{
    ASSERT_TRUE(form);
    const auto estado = [&](TDataSet *tabla) { return tabla->State(); };
    // A new central saved stays on screen for its lines.
    form->AgregarClick(nullptr);
    form->Table1->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Norte"));
    form->pbConformeClick(nullptr);
    EXPECT_EQ(estado(form->Table1), TDataSetState::dsBrowse);
    EXPECT_EQ(form->Table1->FieldByName(QStringLiteral("Nombre"))->AsString(), QStringLiteral("Norte"));

    // A line being entered switches the editing layout on; saved, a further line starts.
    form->TablaDetalle->Append();
    // The buttons follow the detail's state too: while a line is being entered, accept is
    // available and adding a central is not.
    EXPECT_TRUE(form->pbConforme->Enabled());
    EXPECT_FALSE(form->pbAgregar->Enabled());
    form->TablaDetalle->FieldByName(QStringLiteral("CodigoCliente"))->SetAsInteger(2);
    form->pbConformeClick(nullptr);
    EXPECT_EQ(Lineas(), QStringList{QStringLiteral("1|1|2")});
    EXPECT_EQ(estado(form->TablaDetalle), TDataSetState::dsInsert);
    // The further line has its number as soon as it starts, before any post: 1 is stored, so it
    // gets 2.
    EXPECT_EQ(form->TablaDetalle->FieldByName(QStringLiteral("Linea"))->AsInteger(), 2);

    // Lines the file refuses: cancelled with their warning; after a new one a further line still starts.
    Archivo("CREATE TRIGGER rechazo BEFORE INSERT ON LCENTRAL WHEN NEW.CodigoCliente = 3 BEGIN SELECT "
            "RAISE(ABORT, 'rechazada'); END");
    // Made along with the insert trigger but fires on updates only, so it plays no part until the
    // stored line is edited below.
    Archivo("CREATE TRIGGER bloqueo BEFORE UPDATE ON LCENTRAL BEGIN SELECT RAISE(ABORT, 'bloqueada'); END");
    form->TablaDetalle->FieldByName(QStringLiteral("CodigoCliente"))->SetAsInteger(3);
    form->pbConformeClick(nullptr);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList{QStringLiteral("¡ La línea no ha sido grabada !")});
    // The refused line has been dropped, and the table is in insert again on a further one, which
    // the cancel below abandons.
    EXPECT_EQ(estado(form->TablaDetalle), TDataSetState::dsInsert);
    form->pbCancelarClick(nullptr);
    EXPECT_EQ(estado(form->TablaDetalle), TDataSetState::dsBrowse);
    EXPECT_TRUE(form->pbAgregar->Enabled());
    // Clears the insert's warning so that the edit's own is compared alone.
    mensajes.Mostrados.clear();
    form->TablaDetalle->First();
    form->TablaDetalle->Edit();
    form->TablaDetalle->FieldByName(QStringLiteral("CodigoCliente"))->SetAsInteger(1);
    form->pbConformeClick(nullptr);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              QStringList{QStringLiteral("¡ No se puede grabar la línea porque está bloqueada por otro usuario o "
                                         "porque el dato introducido no es válido !")});
    // A refused change to a stored line goes back to browse and starts no further line, unlike a
    // refused new one; the stored line keeps customer 2.
    EXPECT_EQ(estado(form->TablaDetalle), TDataSetState::dsBrowse);
    EXPECT_EQ(Lineas(), QStringList{QStringLiteral("1|1|2")});
}

TEST_F(Centrales, EnteringTheLinesSavesTheHeaderAndATakenCodeIsNotSaved)
{
    ASSERT_TRUE(form);
    Nueva(QStringLiteral("Norte"));
    form->AgregarClick(nullptr);
    form->Table1->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Sur"));
    // Runs the grid's own enter event, as moving into the lines would; the central being entered
    // is saved by it without the accept button.
    form->DBGridDetalle->OnEnter()(form->DBGridDetalle);
    EXPECT_EQ(FilasEmpresa(QStringLiteral("SELECT Codigo, Nombre FROM CENTRAL ORDER BY Codigo")),
              (QStringList{"1|Norte", "2|Sur"}));
    EXPECT_EQ(form->Table1->State(), TDataSetState::dsBrowse);

    // A new central on a code another one took meanwhile.
    form->AgregarClick(nullptr);
    // Codes 1 and 2 are stored by now, so writing 1 over the proposed code makes the post collide
    // with Norte.
    form->Table1->FieldByName(QStringLiteral("Codigo"))->SetAsInteger(1);
    form->Table1->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Otra"));
    form->pbConformeClick(nullptr);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList{QStringLiteral("¡ El registro no ha sido grabado !")});
    EXPECT_EQ(FilasEmpresa(QStringLiteral("SELECT COUNT(*) FROM CENTRAL")), QStringList{QStringLiteral("2")});
}

TEST_F(Centrales, CtrlDeleteDeletesTheLineTheUserConfirms)
{
    ASSERT_TRUE(form);
    Nueva(QStringLiteral("Norte"));
    ASSERT_TRUE(form->Table1->FindKey({1}));
    Linea(1);
    Linea(2);
    Archivo("CREATE TRIGGER bloqueada BEFORE DELETE ON LCENTRAL WHEN OLD.CodigoCliente = 2 BEGIN SELECT "
            "RAISE(ABORT, 'bloqueada'); END");
    const struct
    {
        const char *respuesta;
        int linea;
        QStringList quedan;
        const char *aviso;
    } casos[] = {{"NO", 1, {"1|1|1", "1|2|2"}, ""},
                 {"SI", 2, {"1|1|1", "1|2|2"}, "¡No ha sido posible eliminar la línea!"},
                 {"SI", 1, {"1|2|2"}, ""}};
    for (const auto &c : casos) {
        mensajes.Mostrados.clear();
        mensajes.Respuestas = {QString::fromUtf8(c.respuesta)};
        ASSERT_TRUE(form->TablaDetalle->Locate(QStringLiteral("Linea"), c.linea, {}));
        // Set afresh on each round, because the handler takes the key by reference and changes it.
        Word tecla = vk::VK_DELETE;
        form->DBGridDetalle->OnKeyDown()(form->DBGridDetalle, tecla, ssCtrl);
        // A key set to 0 counts as handled, so nothing further is done with it; this holds for
        // "NO" and for a failed deletion too.
        EXPECT_EQ(tecla, 0);
        EXPECT_EQ(mensajes.Textos(QStringLiteral("C")),
                  QStringList{QStringLiteral("¿ Está seguro de querer eliminar la linea ?")});
        EXPECT_EQ(mensajes.Textos(QStringLiteral("A")).join(u'|'), QString::fromUtf8(c.aviso)) << c.linea;
        EXPECT_EQ(Lineas(), c.quedan) << c.respuesta << c.linea;
    }
}
