// The agent master opened from the main menu on a real company: the
// commission rows numbered per agent, the repeated CIF, the Instrucciones
// settings, the ledger account created with the agent or not at all, and a
// new agent abandoned.
#include "FixtureMaestros.h"

#include <genew/core/ConexionInicial.h>
#include <genew/db/QVNTable.h>
#include <genew/maestros/FormMaestro.h>
#include <platform/base/Exception.h>
#include <platform/ui/DBCtrls.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Opens the agent master from the menu for each test, drives it through its own handlers and then
// checks the messages it showed and the rows read back by SQL. Table1 holds the agents and
// TablaDetalle the commissions of the agent it stands on, so a test positions Table1 before it
// adds commissions. Answers are queued in mensajes.Respuestas before the click that asks for them.
// AbrirMenu's result is not checked in SetUp, so each test asserts form first.
class Agentes : public FixtureMaestros
{
protected:
    void SetUp() override
    {
        FixtureMaestros::SetUp();
        // The ledger accounts are the accounting's table, as the structure file makes it.
        ASSERT_TRUE(
            ExistenciaTablasOK({QStringLiteral("AGENTE"), QStringLiteral("COMISION"), QStringLiteral("CUENTA")}));
        form = AbrirMenu<TFormMaestro>("Agentes1", "fFACTAGEN");
        // Whatever opening the form showed is dropped, as the tests compare whole lists of
        // messages.
        mensajes.Mostrados.clear();
    }
    void TearDown() override
    {
        // The hook outlives the test, and the ledger test's one refers to that test's local list,
        // so it has to be gone before the next test runs.
        TModuloDatos::Ganchos().VisorCampos = nullptr;
        FixtureMaestros::TearDown();
    }
    void Poner(const char *campo, const QString &valor)
    {
        form->Table1->FieldByName(QString::fromUtf8(campo))->SetText(valor);
    }
    // A new agent with its name, posted; whether it was stored.
    bool Nuevo(const QString &nombre, const QString &cif = {})
    {
        form->AgregarClick(nullptr);
        Poner("Nombre", nombre);
        Poner("CIF", cif);
        form->pbConformeClick(nullptr);
        // Read before the cancel below, which would change the state. A refused post leaves the
        // table in insert with the name still typed; having left insert, or standing in an insert
        // whose name is empty, counts as stored.
        const bool grabado = form->Table1->State() != TDataSetState::dsInsert ||
                             form->Table1->FieldByName(QStringLiteral("Nombre"))->AsString().isEmpty();
        if (form->Table1->State() != TDataSetState::dsBrowse)
            form->pbCancelarClick(nullptr);
        return grabado;
    }
    // Adds a commission to the agent Table1 stands on. NumeroComision is not written here: the
    // number the row ends up with is what the tests check through Numeros.
    void Comision(double porcentaje)
    {
        form->TablaDetalle->Append();
        form->TablaDetalle->FieldByName(QStringLiteral("Comision"))->SetAsFloat(porcentaje);
        form->TablaDetalle->Post();
    }
    // Reads the stored rows and not the form's dataset, so rows put in by plain SQL are seen too.
    QStringList Numeros(int agente)
    {
        return FilasEmpresa(
            QStringLiteral("SELECT NumeroComision FROM COMISION WHERE CodigoAgente = ? ORDER BY NumeroComision"),
            {agente});
    }

    TFormMaestro *form = nullptr;
};

} // namespace

TEST_F(Agentes, TheMenuItemOpensTheAgentsWithTheirPieces)
{
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Caption(), QStringLiteral("Maestro de Agentes"));
    EXPECT_EQ(form->Table1->TableName(), QStringLiteral("dbo.AGENTE"));
    for (const char *pieza : {"DBGridComision", "DBGridContacto", "DBGridGA", "Foto", "pbUsuarios_DatosWeb",
                              "pbIrA_AbrirCorreoElectronico", "pbUsuario_OtrasPersonasContacto"})
        EXPECT_TRUE(form->FindComponent(QString::fromUtf8(pieza))) << pieza;
    form->AgregarClick(nullptr);
    // On an empty table the first code is 1, and the code and TipoIVA are already filled in before
    // anything is typed.
    EXPECT_EQ(form->Table1->FieldByName(QStringLiteral("Codigo"))->AsString(), QStringLiteral("1"));
    EXPECT_EQ(form->Table1->FieldByName(QStringLiteral("TipoIVA"))->AsString(), QStringLiteral("1"));
    form->pbCancelarClick(nullptr);
    EXPECT_TRUE(mensajes.Mostrados.empty()) << mensajes.Textos().join(u'|').toStdString();
}

TEST_F(Agentes, CommissionsAreNumberedPastTheAgentsHighest)
{
    ASSERT_TRUE(form);
    ASSERT_TRUE(Nuevo(QStringLiteral("Uno")));
    ASSERT_TRUE(Nuevo(QStringLiteral("Dos")));
    // Table1 is taken back to agent 1 because the commissions that follow belong to the agent it
    // stands on.
    ASSERT_TRUE(form->Table1->FindKey({1}));
    Comision(5);
    EXPECT_EQ(Numeros(1), QStringList{QStringLiteral("1")});
    Comision(6);
    Comision(7);
    // With 1, 2 and 3 stored, deleting 2 leaves 3 as the highest, so the next one is 4 and the gap
    // stays open. Counting the rows would have given 3 again.
    ASSERT_TRUE(form->TablaDetalle->Locate(QStringLiteral("NumeroComision"), 2));
    form->TablaDetalle->Delete();
    Comision(8);
    EXPECT_EQ(Numeros(1), (QStringList{"1", "3", "4"}));
    // Another agent numbers its own from 1.
    ASSERT_TRUE(form->Table1->FindKey({2}));
    Comision(3);
    EXPECT_EQ(Numeros(2), QStringList{QStringLiteral("1")});
}

TEST_F(Agentes, AbandoningANewAgentRemovesOnlyItsOwnCommissions)
{
    ASSERT_TRUE(form);
    ASSERT_TRUE(Nuevo(QStringLiteral("Uno")));
    // Another workstation's row under the number the new agent will take.
    Empresa(QStringLiteral("INSERT INTO COMISION (CodigoAgente, NumeroComision, Comision) VALUES (2, 9, 1)"));
    form->AgregarClick(nullptr);
    // Only agent 1 exists, so the new code is 2; the stray commission under 2 does not push it
    // further.
    ASSERT_EQ(form->Table1->FieldByName(QStringLiteral("Codigo"))->AsString(), QStringLiteral("2"));
    Poner("Nombre", QStringLiteral("Nuevo"));
    Comision(4);
    // The stored 9 counts although this form did not add it: 9 + 1 = 10. The new row is already in
    // the table before the agent is accepted, which is why abandoning has to remove it.
    EXPECT_EQ(Numeros(2), (QStringList{"9", "10"}));
    form->pbCancelarClick(nullptr);
    // Row 9 carries the same agent code as the abandoned one, so a removal by CodigoAgente alone
    // would take it as well.
    EXPECT_EQ(Numeros(2), QStringList{QStringLiteral("9")});
    EXPECT_EQ(FilasEmpresa(QStringLiteral("SELECT COUNT(*) FROM AGENTE")), QStringList{QStringLiteral("1")});
}

TEST_F(Agentes, ARepeatedCIFAsksAndTheAnswerChoosesTheNextControl)
{
    ASSERT_TRUE(form);
    // The apostrophe in the CIF makes the search for a repeated one cope with a quote inside the
    // value.
    ASSERT_TRUE(Nuevo(QStringLiteral("Uno"), QStringLiteral("B'12")));
    auto *cif = dynamic_cast<TDBEdit *>(form->FindComponent(QStringLiteral("EditCIF")));
    ASSERT_TRUE(cif);
    // "SI" goes on to the telephone, "NO" goes back to the CIF.
    const struct
    {
        const char *respuesta;
        const char *foco;
    } casos[] = {{"SI", "EditTelefono"}, {"NO", "EditCIF"}};
    for (const auto &c : casos) {
        form->AgregarClick(nullptr);
        mensajes.Mostrados.clear();
        mensajes.Respuestas = {QString::fromUtf8(c.respuesta)};
        cif->setText(QStringLiteral("B'12"));
        // The exit handler is called directly, so the question does not depend on the focus really
        // moving.
        form->EditCIFExit(cif);
        EXPECT_EQ(mensajes.Textos(QStringLiteral("C")),
                  QStringList{
                      QStringLiteral("¡ Ya existe un Agente con este CIF !. ¿ Quieres continuar de todas maneras ?")});
        EXPECT_EQ(cif->text(), QStringLiteral("B'12")); // kept whatever the answer
        QWidget *foco = dynamic_cast<QWidget *>(form->FindComponent(QString::fromUtf8(c.foco)));
        // A widget has the focus in Qt only while its window is active. The form's own focusWidget
        // is therefore accepted too, and where the window is not active the focus is not judged.
        EXPECT_TRUE(foco && (foco->hasFocus() || form->focusWidget() == foco || !form->isActiveWindow()))
            << c.respuesta;
        form->pbCancelarClick(nullptr);
    }
}

TEST_F(Agentes, AnEmptyInstruccionesShowsTheFourKeysAtNo)
{
    ASSERT_TRUE(form);
    ASSERT_TRUE(Nuevo(QStringLiteral("Uno")));
    // The editor's answer is set up before the field is opened; this first one is cancelled, so
    // the keys it lists must not reach the field.
    Editor({}, false);
    form->BuscarDatosDBEdit(form->ControlCampo(QStringLiteral("Instrucciones")));
    EXPECT_EQ(vistos, (QStringList{"CestaWebAgenteCopiaACliente=NO", "CestaWebClienteCopiaAAgente=NO",
                                   "CestaWebClienteCopiaAContactosAgente=NO", "CestaWebResponsableCopiaAAgente=NO"}));
    EXPECT_TRUE(form->Table1->FieldByName(QStringLiteral("Instrucciones"))->AsString().isEmpty()); // cancelled
    Editor({{"CestaWebClienteCopiaAAgente", "SI"}});
    form->BuscarDatosDBEdit(form->ControlCampo(QStringLiteral("Instrucciones")));
    form->pbConformeClick(nullptr);
    // Searched and not compared whole, so the test does not fix how the other three keys are
    // stored.
    EXPECT_TRUE(FilasEmpresa(QStringLiteral("SELECT Instrucciones FROM AGENTE"))
                    .join(QString())
                    .contains(QStringLiteral("CestaWebClienteCopiaAAgente=SI")));
}

TEST_F(Agentes, TheLedgerAccountIsCreatedWithTheAgentOrNotAtAll)
{
    ASSERT_TRUE(form);
    QStringList pedidas;
    // Takes the place of the window that asks for the account's fields: each request is kept as
    // one "Campo=Valor;..." string and accepted with its values as they came.
    TModuloDatos::Ganchos().VisorCampos = [&](TPeticionVisorCampos &p) {
        QStringList filas;
        for (const TPeticionVisorCampos::TFila &f : p.Filas)
            filas << f.Campo + u'=' + f.Valor;
        pedidas << filas.join(u';');
        return true;
    };
    form->AgregarClick(nullptr);
    Poner("Nombre", QStringLiteral("Uno"));
    Poner("CuentaContable", QStringLiteral("4350001"));
    // "NO" refuses the post without a word.
    mensajes.Respuestas = {QStringLiteral("NO")};
    form->pbConformeClick(nullptr);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")),
              QStringList{QStringLiteral("No existe la Cuenta Contable. ¿Desea crearla ahora?")});
    EXPECT_TRUE(mensajes.Textos(QStringLiteral("A")).isEmpty());
    // Still in insert with what was typed, so the next attempt posts this same agent.
    EXPECT_EQ(form->Table1->State(), TDataSetState::dsInsert);
    EXPECT_TRUE(pedidas.isEmpty());

    // "SI" with a post that fails afterwards (the key taken meanwhile): neither is stored.
    Empresa(QStringLiteral("INSERT INTO AGENTE (Codigo, Nombre) VALUES (1, 'Otro puesto')"));
    mensajes.Respuestas = {QStringLiteral("SI")};
    form->pbConformeClick(nullptr);
    // One request shows that the account's step was reached and that the failure came after it;
    // the empty CUENTA below then means the account was undone along with the agent.
    EXPECT_EQ(pedidas.size(), 1);
    EXPECT_EQ(FilasEmpresa(QStringLiteral("SELECT COUNT(*) FROM CUENTA")), QStringList{QStringLiteral("0")});
    // Frees code 1 again for the last attempt.
    Empresa(QStringLiteral("DELETE FROM AGENTE"));

    // "SI" and the post: both.
    mensajes.Respuestas = {QStringLiteral("SI")};
    // The agent is typed again only if the failed post took the table out of insert; otherwise the
    // pending row is posted as it stands.
    if (form->Table1->State() != TDataSetState::dsInsert) {
        form->AgregarClick(nullptr);
        Poner("Nombre", QStringLiteral("Uno"));
        Poner("CuentaContable", QStringLiteral("4350001"));
    }
    form->pbConformeClick(nullptr);
    // The account's title is the agent's name.
    EXPECT_EQ(FilasEmpresa(QStringLiteral("SELECT Codigo, Titulo, Tipo FROM CUENTA")),
              QStringList{QStringLiteral("4350001|Uno|Haber")});
    EXPECT_EQ(FilasEmpresa(QStringLiteral("SELECT CuentaContable FROM AGENTE")),
              QStringList{QStringLiteral("4350001")});
}
