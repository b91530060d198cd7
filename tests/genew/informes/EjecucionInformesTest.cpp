// The report runner and the stored query runner offscreen over a company
// database: prompts, checks, binding, read-only runs, the listing's
// configuration, processes and rights, saving edited rows.
#include "InformesFixture.h"

#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/informes/DefinicionInforme.h>
#include <genew/informes/Geneuinf.h>
#include <genew/informes/Geneusql.h>
#include <genew/listados/Genelpro.h>
#include <platform/data/ClientDataSet.h>
#include <platform/data/Field.h>
#include <platform/report/QuickRep.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/sql/SqlEngine.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>
#include <support/Programas.h>

#include <QFileInfo>

#include <QPointer>

namespace qvn::test {

using namespace qvn;

namespace {

// Fixture for both runners. It fills PEDIDO with three orders (amounts 10, 20 and 30, adding up to
// 60) and replaces the hook that emits a listing, so that a test reads what would have been
// printed from the members below. The row counts and sums in the tests depend on these three
// orders.
class EjecucionInformes : public InformesFixture
{
protected:
    void SetUp() override
    {
        InformesFixture::SetUp();
        Empresa("CREATE TABLE PEDIDO (NumeroPedido INTEGER NOT NULL, Serie VARCHAR(5) NULL, Cliente VARCHAR(20) NULL, "
                "Importe FLOAT NULL, CONSTRAINT PEDIDO_Clave1 PRIMARY KEY (NumeroPedido))");
        Empresa("INSERT INTO PEDIDO VALUES (1, 'A', 'O''Brien', 10), (2, 'B', 'X', 20), (3, 'A', 'Y', 30)");
        // The hook is global and the replacement captures this fixture, so the previous one is
        // kept for TearDown; left in place, it would point to a destroyed object in the next test.
        Previo = EmitirListadoInforme;
        // Everything is copied out during the call, because the assertions run after the click has
        // returned.
        EmitirListadoInforme = [this](TfGENELPRO &L, bool Previa) {
            ++Listados;
            VisualizacionPrevia = Previa;
            FormatoColumnas = L.FormatoColumnas;
            Totales = L.ColumnasConTotales;
            Grupos = L.GroupExpression;
            Ficha = L.EsFormatoFicha;
            Filas = L.QuickReport->DataSet()->RecordCount();
            Etiquetas.clear();
            // One tag per field, in field order; a hidden column is recognised by TagOculto here.
            for (int i = 0; i < L.QuickReport->DataSet()->FieldCount(); ++i)
                Etiquetas << QString::number(L.QuickReport->DataSet()->Fields(i)->Tag());
        };
    }
    void TearDown() override
    {
        // The forms go before the base fixture is torn down. Both members are QPointer, so a form
        // that a test has already deleted reads as null and deleting it again does nothing.
        delete Runner.data();
        delete Consulta.data();
        EmitirListadoInforme = Previo;
        TituloInformePersonalizado.clear();
        InformesFixture::TearDown();
    }
    // Reports and queries share the table FILTRO and differ by the group stored in NombreTabla.
    // The values are bound, so a statement containing quotes can be passed as it is.
    void Fila(const QString &Grupo, const QString &Nombre, const QString &Filtro, const QString &Instrucciones = {})
    {
        Empresa("INSERT INTO FILTRO (NombreTabla, Descripcion, Filtro, Instrucciones) VALUES (?, ?, ?, ?)",
                {Grupo, Nombre, Filtro, Instrucciones});
    }
    // The report's name reaches the form through a global, which must be set before the form is
    // created. Runner tracks just the latest form: a test that opens a second report deletes the
    // first one beforehand.
    TfGENEUINF &Informe(const QString &Nombre)
    {
        TituloInformePersonalizado = Nombre;
        Runner = TForm::Create<TfGENEUINF>(nullptr);
        return *Runner;
    }
    // Unlike a report, a query gets its name after creation. One without parameters runs within
    // this call, so its dataset can be checked straight away; one with parameters waits for
    // pbAplicar. As with Informe, delete the earlier form before asking for another.
    TfGENEUSQL &Consultar(const QString &Nombre)
    {
        Consulta = TForm::Create<TfGENEUSQL>(nullptr);
        Consulta->EjecutarConsultaSQL(Nombre);
        return *Consulta;
    }
    // Creates ANA and makes her the session's user. SoloLectura names the programs she may only
    // read, and an empty text restricts none.
    void Usuario(const QString &SoloLectura)
    {
        AltaUsuario("ANA");
        General("UPDATE USUARIO SET ProgramasSoloLectura = ? WHERE Codigo = 'ANA'", {SoloLectura});
        SesionAplicacion.CodigoUsuario = "ANA";
    }

    std::function<void(TfGENELPRO &, bool)> Previo;
    QPointer<TfGENEUINF> Runner;
    QPointer<TfGENEUSQL> Consulta;
    int Listados = 0;
    bool VisualizacionPrevia = false;
    QString FormatoColumnas, Totales, Grupos;
    bool Ficha = false;
    // Starts at -1 so that a listing never emitted differs from one emitted with no rows.
    int Filas = -1;
    QStringList Etiquetas;
};

} // namespace

TEST_F(EjecucionInformes, AReportWithoutParametersListsAtOnce)
{
    TDefinicionInforme D;
    D.Columnas = {"PEDIDO.Serie", "PEDIDO.Importe AS 'Total'"};
    D.Grupos = {"PEDIDO.Serie"};
    D.Sumatorios = {"PEDIDO.Importe AS 'Total'"};
    // One entry per column: -1 for the grouped Serie, which is hidden, and 50 for the total.
    D.FormatoColumnas = "-1|50|";
    Fila(GrupoGeneradorInformes, "Pedidos", "SELECT PEDIDO.Serie, PEDIDO.Importe AS 'Total'\r\nFROM PEDIDO\r\n",
         TextoInstrucciones(D));
    TfGENEUINF &F = Informe("Pedidos");
    EXPECT_FALSE(F.LBSinRestricciones->isHidden());
    F.pbListar->Click();
    ASSERT_EQ(Listados, 1) << mensajes.Lineas().join("\n").toStdString();
    EXPECT_TRUE(VisualizacionPrevia);
    EXPECT_EQ(Filas, 3);
    // A sum item is passed on by its title and a group item without its table: "PEDIDO.Importe AS
    // 'Total'" becomes "Total", "PEDIDO.Serie" becomes "Serie".
    EXPECT_EQ(Totales, "Total");
    EXPECT_EQ(Grupos, "Serie");
    EXPECT_EQ(FormatoColumnas, "-1|50|");
    EXPECT_EQ(Etiquetas.value(0), QString::number(TfGENELPRO::TagOculto));
}

TEST_F(EjecucionInformes, CardsPassNoWidthsTotalsOrGroups)
{
    TDefinicionInforme D;
    D.Columnas = {"PEDIDO.Serie"};
    D.Grupos = {"PEDIDO.Serie"};
    D.Sumatorios = {"PEDIDO.Importe"};
    D.FormatoColumnas = "-1|";
    // The definition still holds widths, a sum and a group; the card option alone must keep them
    // from reaching the listing.
    D.Opciones = "FormatoFicha(2,5),";
    Fila(GrupoGeneradorInformes, "Fichas", "SELECT PEDIDO.Serie FROM PEDIDO", TextoInstrucciones(D));
    Informe("Fichas").pbListar->Click();
    ASSERT_EQ(Listados, 1);
    EXPECT_TRUE(Ficha);
    EXPECT_EQ(FormatoColumnas, "");
    // No totals is expressed by this word, not by an empty text as for the widths and groups.
    EXPECT_EQ(Totales, "Ninguna");
    EXPECT_EQ(Grupos, "");
}

TEST_F(EjecucionInformes, ParametersArePromptedOnceAndChecked)
{
    // The prefix gives the kind of value: :$ a text, :# a number, :* a list and :& a date. Serie
    // is named twice, so there are five occurrences but four visible prompts.
    Fila(GrupoGeneradorInformes, "Por serie",
         "SELECT PEDIDO.NumeroPedido FROM PEDIDO WHERE PEDIDO.Serie = :$Serie AND (PEDIDO.Cliente <> :$Serie OR "
         "PEDIDO.Importe > :#Minimo ) AND PEDIDO.NumeroPedido IN ( :*Numeros ) AND :&Desde(DiaActual) IS NOT NULL");
    TfGENEUINF &F = Informe("Por serie");
    int Visibles = 0;
    // There is one edit per occurrence, and the one for the repeated :$Serie is hidden. That is
    // why the values below go to 0, 2, 3 and 4: index 1 is the repetition.
    for (TEdit *E : F.edParametros)
        Visibles += E->isHidden() ? 0 : 1;
    EXPECT_EQ(Visibles, 4);
    F.edParametros[0]->SetText("A");
    F.edParametros[2]->SetText("15");
    // The apostrophe in the last list value must not break the statement, although the column
    // compared is a number.
    F.edParametros[3]->SetText("1,3,O'Brien");
    // February has no 31st day, so the check stops the run before anything is listed.
    F.edParametros[4]->SetText("31/02/2024");
    F.pbListar->Click();
    EXPECT_EQ(Listados, 0);
    EXPECT_TRUE(mensajes.Textos().contains(
        QString::fromUtf8("¡La fecha de Desde( Dia Actual ) es incorrecta! Repita por favor.")))
        << mensajes.Lineas().join("\n").toStdString();
    F.edParametros[4]->SetText("01/02/2024");
    F.pbListar->Click();
    ASSERT_EQ(Listados, 1);
    // Pedidos 1 and 3: serie A and in the list; 1 only because its customer is not the repeated :$Serie.
    EXPECT_EQ(Filas, 2);
}

TEST_F(EjecucionInformes, ATypedValueHoldingABarReachesItsParameterWhole)
{
    Empresa("INSERT INTO PEDIDO VALUES (4, 'C', 'A|B', 40)");
    Fila(GrupoGeneradorInformes, "Por cliente",
         "SELECT PEDIDO.NumeroPedido FROM PEDIDO WHERE PEDIDO.Cliente = :$Cliente AND PEDIDO.Importe > :#Minimo");
    TfGENEUINF &F = Informe("Por cliente");
    ASSERT_EQ(F.edParametros.size(), 2u);
    // Were the typed values joined with bars and split again, Cliente would receive "A" and Minimo
    // "B", and order 4 would not be found.
    F.edParametros[0]->SetText("A|B");
    F.edParametros[1]->SetText("5");
    F.pbListar->Click();
    ASSERT_EQ(Listados, 1) << mensajes.Lineas().join("\n").toStdString();
    EXPECT_EQ(Filas, 1);
}

TEST_F(EjecucionInformes, AStoredStatementThatWritesIsRefused)
{
    // A report may only read. The statement is valid SQL that would empty the table, so the count
    // of 3 shows that it was not executed.
    Fila(GrupoGeneradorInformes, "Borrar", "DELETE FROM PEDIDO");
    Informe("Borrar").pbListar->Click();
    EXPECT_EQ(Listados, 0);
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM PEDIDO").toInt(), 3);
}

TEST_F(EjecucionInformes, AMissingReportIsNotAvailable)
{
    // The form is created even when the report does not exist; the caller learns of it through the
    // message and Disponible.
    TfGENEUINF &F = Informe("No existe");
    EXPECT_FALSE(F.Disponible());
    EXPECT_TRUE(mensajes.Textos().contains(QString::fromUtf8("¡El informe no está disponible!")));
}

TEST_F(EjecucionInformes, AWithQueryShowsItsRows)
{
    // The statement begins with WITH instead of SELECT and still has to be accepted as a reading
    // one. Its rows are not made distinct, so serie A counts twice and three rows come back.
    Fila(GrupoConsultasSQL, "Series", "WITH S AS (SELECT Serie FROM PEDIDO) SELECT Serie FROM S");
    // As the user menu runs it: the published method, the item's caption naming the query.
    Consulta = TForm::Create<TfGENEUSQL>(nullptr);
    TMenuItem Item(nullptr);
    // The ampersand marks the menu's shortcut letter and is not part of the stored name, so it
    // must be dropped before the query is looked up.
    Item.SetCaption("&Series");
    Consulta->InvokeMethod("EjecutarConsultaSQL", &Item);
    TfGENEUSQL &F = *Consulta;
    EXPECT_EQ(F.Caption(), "Series");
    ASSERT_TRUE(F.ClientDataSet1->Active()) << mensajes.Lineas().join("\n").toStdString();
    EXPECT_EQ(F.ClientDataSet1->RecordCount(), 3);
    EXPECT_TRUE(F.pbExportar->isEnabled());
    // There are rows to export, but nothing can be saved until modification has been switched on.
    EXPECT_FALSE(F.pbGuardar_Cambios->isEnabled());
}

TEST_F(EjecucionInformes, ThreeParametersStandInTwoRows)
{
    Fila(GrupoConsultasSQL, "Tres",
         "SELECT * FROM PEDIDO WHERE Serie = :$Serie AND Cliente = :$Cliente AND Importe > :#Minimo");
    TfGENEUSQL &F = Consultar("Tres");
    ASSERT_EQ(F.edParametros.size(), 3u);
    // Parameters stand two to a row: the third starts a new row under the first, and the apply
    // button takes the free place to its right.
    EXPECT_EQ(F.edParametros[0]->y(), F.edParametros[1]->y());
    EXPECT_GT(F.edParametros[2]->y(), F.edParametros[0]->y());
    EXPECT_EQ(F.edParametros[2]->x(), F.edParametros[0]->x());
    EXPECT_EQ(F.pbAplicar->y(), F.edParametros[2]->y());
    EXPECT_GT(F.pbAplicar->x(), F.edParametros[2]->x() + F.edParametros[2]->width());
    EXPECT_EQ(F.PanelInterior->width(), 494);
}

TEST_F(EjecucionInformes, AProcessNeedsTotalAccess)
{
    Modulo();
    Fila(GrupoConsultasSQL, "Subir", "UPDATE PEDIDO SET Importe = Importe + :#Mas");
    // The query's name serves as the program name in the user's rights, so listing "Subir" there
    // makes this process read-only for her.
    Usuario("Subir");
    TfGENEUSQL &Lectura = Consultar("Subir");
    Lectura.edParametros[0]->SetText("1");
    Lectura.pbAplicar->Click();
    // The sum is still 10 + 20 + 30. With full access below, adding 1 to each of the three rows
    // gives 63.
    EXPECT_EQ(EscalarEmpresa("SELECT SUM(Importe) FROM PEDIDO").toDouble(), 60.0);
    EXPECT_FALSE(mensajes.Textos().contains("El proceso ha finalizado correctamente"));
    // Consultar overwrites the pointer, so the first form has to be deleted here.
    delete Consulta.data();

    General("UPDATE USUARIO SET ProgramasSoloLectura = '' WHERE Codigo = 'ANA'");
    TfGENEUSQL &Total = Consultar("Subir");
    Total.edParametros[0]->SetText("1");
    Total.pbAplicar->Click();
    EXPECT_EQ(EscalarEmpresa("SELECT SUM(Importe) FROM PEDIDO").toDouble(), 63.0);
    EXPECT_TRUE(mensajes.Textos().contains("El proceso ha finalizado correctamente"));
}

TEST_F(EjecucionInformes, ModificationNeedsANewRunAndSavesAllOrNothing)
{
    Modulo();
    Usuario("");
    Fila(GrupoConsultasSQL, "Pedidos", "SELECT NumeroPedido, Serie FROM PEDIDO ORDER BY NumeroPedido");
    TfGENEUSQL &F = Consultar("Pedidos");
    // SetDown sets the button's state, and the handler is then called directly to act on it. The
    // rows already open stay read-only until the query is run again.
    F.pbEditar->SetDown(true);
    F.pbEditarClick(F.pbEditar);
    EXPECT_TRUE(mensajes.Textos().contains(QString::fromUtf8(
        "Para hacer efectiva la activación de la Modificación de Datos debe volver a ejecutar la consulta.")));
    EXPECT_FALSE(F.pbGuardar_Cambios->isEnabled());
    F.pbEjecutarClick(nullptr);
    ASSERT_TRUE(F.pbGuardar_Cambios->isEnabled());
    TClientDataSet &D = *F.ClientDataSet1;
    D.First();
    D.Edit();
    // Posting changes the form's client dataset; the database keeps the old values until the
    // changes are saved.
    D.FieldByName("Serie")->SetAsString("Z");
    D.Post();
    D.Next();
    D.Edit();
    D.FieldByName("Serie")->SetAsString("C");
    D.Post();
    // Another user changes the second row meanwhile: its update is refused, and so is the first one.
    Empresa("UPDATE PEDIDO SET Serie = 'Q' WHERE NumeroPedido = 2");
    // Row 1 has no conflict of its own, yet it must still read 'A' afterwards: one refused update
    // takes back the whole save.
    F.pbGuardar_CambiosClick(nullptr);
    EXPECT_EQ(EscalarEmpresa("SELECT Serie FROM PEDIDO WHERE NumeroPedido = 1").toString(), "A");
    EXPECT_EQ(EscalarEmpresa("SELECT Serie FROM PEDIDO WHERE NumeroPedido = 2").toString(), "Q");
    Empresa("UPDATE PEDIDO SET Serie = 'B' WHERE NumeroPedido = 2");
    // Running the query again reloads the rows and drops the pending edits, so the next save
    // carries just the change to row 1.
    F.pbEjecutarClick(nullptr);
    D.First();
    D.Edit();
    D.FieldByName("Serie")->SetAsString("Z");
    D.Post();
    F.pbGuardar_CambiosClick(nullptr);
    EXPECT_EQ(EscalarEmpresa("SELECT Serie FROM PEDIDO WHERE NumeroPedido = 1").toString(), "Z");
}

TEST_F(EjecucionInformes, TheWorkbookHoldsNoHiddenField)
{
    Modulo();
    // The list of hidden fields closes each name with a comma. It belongs to the global session,
    // hence the guard that clears it even if an assertion leaves the test early.
    SesionAplicacion.CamposNoVisiblesUsuario = "Cliente,";
    const auto Restaurar = OnScopeExit([] { SesionAplicacion.CamposNoVisiblesUsuario.clear(); });
    QString Destino;
    // Stands in for the save dialog: it keeps the proposed file name, moves it into the test's
    // folder, and both records and returns the path.
    TModuloDatos::DialogosArchivo().Guardar = [&](const QString &, const QString &, const QString &Propuesto) {
        return Destino = folder.File(QFileInfo(Propuesto).fileName());
    };
    const auto SinDialogo = OnScopeExit([] { TModuloDatos::DialogosArchivo() = {}; });
    Fila(GrupoConsultasSQL, "Clientes", "SELECT NumeroPedido, Cliente, Importe FROM PEDIDO ORDER BY NumeroPedido");
    TfGENEUSQL &F = Consultar("Clientes");
    ASSERT_TRUE(F.ClientDataSet1->Active()) << mensajes.Lineas().join("\n").toStdString();
    F.pbExcel_Exportar->Click();
    ASSERT_FALSE(Destino.isEmpty());
    int Salida = -1;
    const QString Celdas = CeldasLibro(Destino, &Salida);
    ASSERT_EQ(Salida, 0) << Celdas.toStdString();
    // The cells come back joined by bars, headings first, so the amounts following the order
    // numbers directly show that no empty column was left for Cliente.
    EXPECT_TRUE(Celdas.startsWith("Numero Pedido|Importe|1|10|2|20|3|30")) << Celdas.toStdString();
    EXPECT_FALSE(Celdas.contains("Cliente")) << Celdas.toStdString();
    // The heading could be missing while the data remained, so a customer's name is looked for as
    // well.
    EXPECT_FALSE(Celdas.contains("Brien")) << Celdas.toStdString();
}

// A stored query and a custom report apply the running user's policy, as the
// SQL tool does, whoever saved them: the access key reads as NULL under any
// name, and a company the user may not enter is not reached.
TEST_F(EjecucionInformes, StoredQueriesAndReportsApplyTheUsersColumnAndCompanyPolicy)
{
    AltaUsuario("ANA", "Normal", "clave-de-ana");
    SesionAplicacion.CodigoUsuario = "ANA";
    SesionAplicacion.CamposNoVisiblesUsuario = "ClaveAcceso,";
    const auto Restaurar = OnScopeExit([] { SesionAplicacion.CamposNoVisiblesUsuario.clear(); });
    sql::Engine::Instance().CreateDatabase("QVNMODELO2");
    sql::Engine::Instance()
        .Open("QVNMODELO2")
        ->Execute("CREATE TABLE PEDIDO (NumeroPedido INTEGER NOT NULL) INSERT INTO PEDIDO VALUES (42)");
    // The company record is added only if it is not there yet.
    if (!EscalarGeneral("SELECT COUNT(*) FROM EMPRESA WHERE Codigo = 2").toInt())
        General("INSERT INTO EMPRESA (Codigo) VALUES (2)");
    // ANA may enter company 1 alone, so order 42 in the second database must not show up in any
    // result.
    General("UPDATE USUARIO SET Empresas = '1' WHERE Codigo = 'ANA'");
    // The alias K hides the field's name from the result, so the policy has to follow the source
    // column and not the heading.
    const QString Clave = "SELECT Codigo, ClaveAcceso AS K FROM QVNGENERAL.dbo.USUARIO WHERE Codigo = 'ANA'";
    const QString OtraEmpresa = "SELECT NumeroPedido FROM QVNMODELO2.dbo.PEDIDO";

    Fila(GrupoConsultasSQL, "Claves", Clave);
    Fila(GrupoConsultasSQL, "Otra", OtraEmpresa);
    TfGENEUSQL &Claves = Consultar("Claves");
    ASSERT_TRUE(Claves.ClientDataSet1->Active()) << mensajes.Lineas().join("\n").toStdString();
    // The query itself succeeds; it is the value that comes back empty. A forbidden company, by
    // contrast, leaves the dataset closed.
    EXPECT_TRUE(Claves.ClientDataSet1->FieldByName("K")->AsString().isEmpty());
    delete Consulta.data();
    EXPECT_FALSE(Consultar("Otra").ClientDataSet1->Active());

    QStringList Leidas;
    // Replaces the fixture's hook for this test, so Listados and the other recorded members stay
    // untouched. The rows are read inside the call, one text per row with its values joined by
    // bars.
    EmitirListadoInforme = [&](TfGENELPRO &L, bool) {
        TDataSet *Datos = L.QuickReport->DataSet();
        for (Datos->First(); !Datos->Eof(); Datos->Next()) {
            QStringList Valores;
            for (int i = 0; i < Datos->FieldCount(); ++i)
                Valores << Datos->Fields(i)->AsString();
            Leidas << Valores.join("|");
        }
    };
    Fila(GrupoGeneradorInformes, "Claves", Clave);
    Fila(GrupoGeneradorInformes, "Otra", OtraEmpresa);
    Informe("Claves").pbListar->Click();
    // The bar with nothing after it is the access key, read as empty.
    EXPECT_EQ(Leidas, QStringList{"ANA|"});
    delete Runner.data();
    Leidas.clear();
    Informe("Otra").pbListar->Click();
    EXPECT_EQ(Leidas, QStringList());
}

TEST_F(EjecucionInformes, TheGridFiltersByValueAndSizesItsColumns)
{
    Modulo();
    Fila(GrupoConsultasSQL, "Pedidos", "SELECT NumeroPedido, Serie FROM PEDIDO ORDER BY NumeroPedido");
    TfGENEUSQL &F = Consultar("Pedidos");
    ASSERT_TRUE(F.ClientDataSet1->Active()) << mensajes.Lineas().join("\n").toStdString();
    QStringList Items;
    for (int i = 0; i < F.PopupMenu1->Count(); ++i)
        Items << F.PopupMenu1->Items(i)->Caption();
    // The program adds its own entries in front of the form's.
    EXPECT_EQ(Items.mid(Items.size() - 5),
              QStringList({"Filtrar Registros por Valor &Igual a...", "Filtrar Registros por Valor &Desde...",
                           "Filtrar Registros por Valor &Hasta...", "-", "&Cancelar Filtros"}));
    // The first column's value is asked; "Desde" 2 keeps orders 2 and 3, "Igual a" 3 then keeps one.
    mensajes.Respuestas = {"2", "3"};
    // Each filter takes the next prepared answer and is added to those already set: from 2 leaves
    // two orders, equal to 3 leaves one of those, and cancelling drops both at once.
    F.FiltrarRegistrosporValorDesde->Click();
    EXPECT_EQ(F.ClientDataSet1->RecordCount(), 2);
    F.FiltrarRegistrosporValorIgualA->Click();
    EXPECT_EQ(F.ClientDataSet1->RecordCount(), 1);
    F.CancelarFiltros1->Click();
    EXPECT_EQ(F.ClientDataSet1->RecordCount(), 3);
    // The columns fill the form's standard width at least.
    EXPECT_GE(F.width(), ServiciosFormularios().ScaleValue(640));
}

} // namespace qvn::test
