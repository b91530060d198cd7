// The web orders forms driven as a user does, offscreen: the management form
// from its menu item (situations and the padded decision, F9, multi-selection,
// bulk acceptance with undecided baskets only, the series prompt, the resend
// rule, the 1000-row question) and the detail form reached by a double-click
// (what a decided or an unvalidated basket allows, deletion, line rules,
// theoretical columns, the discount columns shown); F12 and F11 through both;
// "Solo Lectura" and "Ninguno" on both programs.
#include "ListadosPedidosFixture.h"

#include <genew/core/InstalacionInicial.h>
#include <genew/data/ArchivosINI.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/search/BusquedaRegistros.h>
#include <genew/search/Genefilt.h>
#include <orders/DecisionesPedidoWeb.h>
#include <orders/listados/Pedicweb.h>
#include <orders/listados/Pediipew.h>
#include <orders/listados/Pedilcnw.h>
#include <platform/base/Exception.h>
#include <platform/data/ClientDataSet.h>
#include <platform/data/Field.h>
#include <platform/report/PrintSystem.h>
#include <platform/sql/SqlEngine.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/Menus.h>
#include <platform/ui/ModalScript.h>
#include <platform/ui/StdCtrls.h>
#include <support/ImprimirQString.h>
#include <support/Programas.h>
#include <support/ServidorSMTPPrueba.h>
#include <support/TempFolder.h>

#include <QApplication>
#include <QFile>
#include <QTest>

using namespace qvn;
using namespace qvn::test;

namespace {

// Tests that drive the web basket list and the detail form it opens, against five baskets seeded
// for each test. A basket's payment situation sits in its PEDIWEB row, while its decision is a
// separate EVENTO row, so the tests change one without touching the other. They open the list
// through the main form's menu, apply the boxes with F9 and then compare the listed numbers, the
// recorded messages and the database rows. Replies to questions and answers to modal forms have to
// be queued before the action that needs them, because that action does not return until the
// dialog has ended.
class GestionPedidosWeb : public MenuPedidosFixture
{
protected:
    void SetUp() override
    {
        // The base fixture comes first: the statements below need its database, and Abrir needs
        // its main form.
        MenuPedidosFixture::SetUp();
        SetPrintSystem(&impresoras);
        ParametrosAplicacion.DirectorioTemporal = temporal.Path() + u'/';
        // Replies go to a desktop mail program that takes them and ends.
        if (ParametrosAplicacion.ArchivoINI.isEmpty())
            ParametrosAplicacion.ArchivoINI = temporal.File(QStringLiteral("QVNWIN.INI"));
        GrabarValorArchivoINI(ParametrosAplicacion.ArchivoINI, SeccionConfiguracion,
                              QStringLiteral("ProgramaCorreoEscritorio"), QStringLiteral("/bin/true"));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against
        // missing tables.
        ASSERT_TRUE(
            EmpresaConTablas({QStringLiteral("PEDIWEB"), QStringLiteral("LPEDIWEB"), QStringLiteral("EVENTO")}));
        // Situations of baskets 1 to 5 in order. With the two events added below, 4 ends up
        // accepted and 5 rejected, which leaves 1, 2 and 3 undecided.
        const char *estados[] = {"No Validado", "Pagado", "Validado", "Pagado", "Pendiente Pago"};
        for (int n = 1; n <= 5; ++n) {
            Cesta(n, estados[n - 1]);
            // One line per basket: 10 units at 10 less 10 % is 90, and 21 % tax makes 108.90. The
            // amounts expected in the tests come from these figures. The doubled quote stores the
            // article D'OR, so article codes with an apostrophe are exercised throughout.
            Empresa(
                "INSERT INTO LPEDIWEB (NumeroRegistro, Linea, CodigoCliente, CodigoArticulo, Cantidad, Precio, Dto1, "
                "Importe, PorcentajeIVA, PorcentajeRgo, FechaEntrega) VALUES (?, 1, 1, 'D''OR', 10, 10, 10, 90, 21, "
                "0, ?)",
                {n, Hoy()});
        }
        Evento(4, "Aceptado");
        Evento(5, "Rechazado");
        // Whatever was recorded during the preparation is dropped, so that a test can compare the
        // whole message list.
        mensajes.Mostrados.clear();
    }
    void TearDown() override
    {
        // The print system points at a member of this fixture, so it is detached before that
        // member is destroyed.
        SetPrintSystem(nullptr);
        MenuPedidosFixture::TearDown();
    }
    static QString Hoy() { return QDate::currentDate().toString(Qt::ISODate); }
    // Adds a basket without lines or decision, dated today and for customer 1. Tests that need
    // amounts have to insert the LPEDIWEB rows themselves.
    void Cesta(int Numero, const char *Estado)
    {
        Empresa("INSERT INTO PEDIWEB (NumeroRegistro, Fecha, Origen, CodigoCliente, Nombre, CodigoMoneda, Cambio, "
                "Estado) VALUES (?, ?, 'Cliente', 1, 'O''NEIL', 1, 1, ?)",
                {Numero, Hoy(), QString::fromLatin1(Estado)});
    }
    // Records a decision on a basket. The link is the basket number stored as text in
    // ClaveParametrosAccion, and the decision goes in ParametrosAccion; PEDIWEB is left as it was.
    // The event code derives from the number, so a second call for the same basket would repeat
    // the code.
    void Evento(int Numero, const char *Decision)
    {
        Empresa("INSERT INTO EVENTO (Codigo, Fecha, Hora, Accion, ParametrosAccion, ClaveParametrosAccion) VALUES (?, "
                "?, '1899-12-30 10:00:00', 'CambiarEstadoPedidoWeb', ?, ?)",
                {QStringLiteral("E") + QString::number(Numero), Hoy(), QString::fromLatin1(Decision),
                 QString::number(Numero)});
    }
    // Goes through the menu item instead of creating the form, so the program's access check takes
    // part. If the form does not appear, the recorded messages are printed with the failure, since
    // a refusal is explained there.
    TfPEDICWEB &Abrir()
    {
        auto *item = dynamic_cast<TMenuItem *>(principal->FindComponent(QStringLiteral("ImportacindepedidosWeb1")));
        EXPECT_TRUE(item);
        item->Click();
        auto *form = dynamic_cast<TfPEDICWEB *>(principal->Instancia(QStringLiteral("fPEDICWEB")));
        EXPECT_TRUE(form) << mensajes.Textos().join(u'|').toStdString();
        return *form;
    }
    // The baskets listed, in the list's order; the grid stays where it was.
    static QList<int> Lista(TfPEDICWEB &F)
    {
        QList<int> cestas;
        // A closed data set also gives an empty list, so a test that must tell "not asked yet"
        // from "nothing found" checks Active as well.
        if (!F.ClientDataSet1->Active())
            return cestas;
        const int actual = F.ClientDataSet1->RecNo();
        // The walk moves the data set's cursor. With the controls disabled the grid does not
        // follow it, and the record number is put back before they are enabled again.
        F.ClientDataSet1->DisableControls();
        for (F.ClientDataSet1->First(); !F.ClientDataSet1->Eof(); F.ClientDataSet1->Next())
            cestas << F.ClientDataSet1->FieldByName(QStringLiteral("NumeroRegistro"))->AsInteger();
        F.ClientDataSet1->SetRecNo(actual);
        F.ClientDataSet1->EnableControls();
        return cestas;
    }
    static void Aplicar(TfPEDICWEB &F) { QTest::keyClick(&F, Qt::Key_F9); }
    // Adds rows to the grid's selection, keeping what was selected before. The list order gives
    // the row, counted from 0: with 3, 2, 1 listed, basket 2 is row 1. The baskets must be listed,
    // as indexOf gives -1 for one that is not.
    static void Seleccionar(TfPEDICWEB &F, const QList<int> &Cestas)
    {
        const QList<int> lista = Lista(F);
        for (int cesta : Cestas)
            F.DBGrid1->SelectRow(int(lista.indexOf(cesta)), true);
    }
    // Gives the decision when the basket has one and the payment situation otherwise: basket 4
    // reads "Aceptado" while its event exists and "Pagado" once the event is deleted.
    QString Estado(int Cesta) { return MDPedidos->EstadoGlobalPedidoWeb(Cesta); }

    TRecordingPrintSystem impresoras;
    TempFolder temporal;
};

} // namespace

TEST_F(GestionPedidosWeb, SituationsChooseTheBaskets)
{
    TfPEDICWEB &F = Abrir();
    EXPECT_EQ(F.Caption(), QStringLiteral("Gestión de Pedidos Web (Cestas)"));
    EXPECT_FALSE(F.ClientDataSet1->Active()) << "nothing until asked";
    // The cases build on each other: a Marcar changes the boxes left by the case before it, so
    // their order matters and none can be moved or removed alone.
    const struct
    {
        std::function<void(TfPEDICWEB &)> Marcar;
        QList<int> Esperado;
    } Casos[] = {
        // The default boxes: every undecided basket, "No Validado" included.
        {[](TfPEDICWEB &) {}, {3, 2, 1}},
        {[](TfPEDICWEB &F) {
             // With the five payment situations cleared, "Aceptados" alone lists nothing, although
             // basket 4 is accepted. A basket needs its payment situation checked; the decision
             // boxes then let decided ones in as well.
             for (TCheckBox *c : {F.NoValidados, F.Validados, F.PendientePago, F.Pagado, F.ErrorPago})
                 c->SetChecked(false);
             F.Aceptados->SetChecked(true);
         },
         {}},
        // The padded decision meets 'Aceptado'.
        {[](TfPEDICWEB &F) { F.Pagado->SetChecked(true); }, {4, 2}},
        {[](TfPEDICWEB &F) {
             // Adds basket 5, which is pending payment and rejected, so it needs both boxes.
             // Baskets 4 and 2 stay from the case before.
             F.PendientePago->SetChecked(true);
             F.Rechazados->SetChecked(true);
         },
         {5, 4, 2}},
    };
    for (const auto &C : Casos) {
        C.Marcar(F);
        Aplicar(F);
        EXPECT_EQ(Lista(F), C.Esperado);
    }
    // Base and total in the base currency, in the totals panel too.
    F.pbTotales->SetDown(true);
    F.pbTotalesClick(nullptr);
    // In the program's numeric mask.
    EXPECT_EQ(F.EditTotalBaseImponible->Caption(), QStringLiteral("270 "));
    EXPECT_EQ(F.EditTotalTotalPedido->Caption(), QStringLiteral("326,7 "));
    // With the seven boxes cleared there is no situation to look for, and F9 has to answer with
    // the message alone.
    for (TCheckBox *c : {F.NoValidados, F.Validados, F.PendientePago, F.Pagado, F.ErrorPago, F.Rechazados, F.Aceptados})
        c->SetChecked(false);
    mensajes.Mostrados.clear();
    Aplicar(F);
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¡Debe seleccionar al menos una Situación!")});
}

TEST_F(GestionPedidosWeb, BulkAcceptanceTakesUndecidedBasketsOnly)
{
    TfPEDICWEB &F = Abrir();
    Aplicar(F);
    ASSERT_EQ(Lista(F), (QList<int>{3, 2, 1}));
    // Empties the selection so that the first press finds none. The loop runs over a copy of the
    // selected rows because SelectRow changes the selection being walked.
    for (int fila : QList<int>(F.DBGrid1->SelectedRows()))
        F.DBGrid1->SelectRow(fila, false);
    F.pbAceptar_PedidoClick(nullptr);
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¡No hay pedidos seleccionados!")});

    Seleccionar(F, {3, 2, 1});
    mensajes.Mostrados.clear();
    // Replies are queued before the press and taken by the questions as they come up; here there
    // is a single question for the three baskets.
    mensajes.Respuestas = {QStringLiteral("SI")};
    F.pbAceptar_PedidoClick(nullptr);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")),
              QStringList{QStringLiteral("¿Está seguro de Aceptar los Pedidos Web (Cestas) seleccionados?")});
    EXPECT_EQ(mensajes.Textos(QStringLiteral("I")), QStringList()) << "the unvalidated one skipped silently";
    EXPECT_EQ(Estado(3), "Aceptado");
    EXPECT_EQ(Estado(2), "Aceptado");
    EXPECT_EQ(Estado(1), "No Validado");
    // An accepted basket becomes an order that keeps the basket's number in NumeroRegistroWeb.
    // Basket 1 was selected too but must leave no order behind.
    EXPECT_EQ(Columna("SELECT NumeroRegistroWeb FROM PEDIDO ORDER BY NumeroRegistroWeb"), (QStringList{"2", "3"}));
    // There is no F9 in between: the acceptance refreshes the list itself, and 2 and 3 drop out
    // because accepted baskets are not asked for.
    EXPECT_EQ(Lista(F), (QList<int>{1}));

    // The reply again: only for a decided basket.
    mensajes.Mostrados.clear();
    // Basket 1 is the one left in the list and it has no decision, so there is nothing to confirm
    // by mail.
    F.pbMailing_EnvioAvisoEmailClick(nullptr);
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral(
                                     "El pedido debe estar Aceptado o Rechazado para enviar email de confirmación")});

    // With numbering by series, an unknown series stops before anything.
    Empresa("UPDATE PARAPEDI SET Series = 'SI'");
    F.Aceptados->SetChecked(false);
    F.Pagado->SetChecked(true);
    // Without its event basket 4 is undecided again and simply "Pagado", which makes it a valid
    // candidate for acceptance.
    Empresa("DELETE FROM EVENTO WHERE ClaveParametrosAccion = '4'");
    Aplicar(F);
    Seleccionar(F, {4});
    mensajes.Mostrados.clear();
    // Two replies in the order they are asked for: the confirmation first, then the series, with a
    // number that does not exist.
    mensajes.Respuestas = {QStringLiteral("SI"), QStringLiteral("99")};
    F.pbAceptar_PedidoClick(nullptr);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList{QStringLiteral("¡No existe la Serie!")});
    // The state still reads as the payment situation, so the refused series left no decision
    // recorded.
    EXPECT_EQ(Estado(4), "Pagado");
}

// On an empty list each button that acts on a basket says that none is
// selected, and asks and opens nothing.
TEST_F(GestionPedidosWeb, OnAnEmptyListTheButtonsSayNothingIsSelected)
{
    // Baskets and lines are deleted, but the events of 4 and 5 stay. Events without a basket must
    // not bring a row into the list.
    Empresa("DELETE FROM LPEDIWEB");
    Empresa("DELETE FROM PEDIWEB");
    TfPEDICWEB &F = Abrir();
    Aplicar(F);
    ASSERT_EQ(Lista(F), QList<int>());
    // A name for the failure text beside the action that presses the button, so one loop can hold
    // them to the same rule.
    const struct
    {
        const char *Boton;
        std::function<void()> Pulsar;
    } botones[] = {
        {"Aceptar", [&F] { F.pbAceptar_PedidoClick(nullptr); }},
        {"Rechazar", [&F] { F.pbRechazar_PedidoClick(nullptr); }},
        {"Detalle", [&F] { F.pbAccederA_IntroduccionPedidoClick(nullptr); }},
        {"Confirmación", [&F] { F.pbImprimir2_PedidoWebClick(nullptr); }},
        {"E-Mail", [&F] { F.pbMailing_EnvioAvisoEmailClick(nullptr); }},
        {"Totales", [&F] { F.pbTotales->click(); }},
    };
    for (const auto &b : botones) {
        mensajes.Mostrados.clear();
        // A new script per button, so that Shown counts the forms opened by this press and by no
        // earlier one.
        TModalScript guion;
        // Not expected to be used. If a button did open a form, this closes it, and the test fails
        // on Shown below instead of waiting in a modal loop.
        guion.Answer([](TForm &Form) { Form.Close(); });
        b.Pulsar();
        EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¡No hay pedidos seleccionados!")}) << b.Boton;
        EXPECT_TRUE(guion.Shown().empty()) << b.Boton;
    }
    // The confirmation form is also looked up by name among the main form's instances, besides the
    // script's own check.
    EXPECT_EQ(principal->Instancia(QStringLiteral("fPEDILCNW")), nullptr);
    // click() toggles the button as a user's press does, so the handler has to release it again
    // when there is nothing to total.
    EXPECT_FALSE(F.pbTotales->Down());
}

TEST_F(GestionPedidosWeb, ManyBasketsAskFirst)
{
    // Adds 992 baskets to the five of SetUp, 997 in total. They have no lines and must be listed
    // all the same.
    for (int n = 6; n <= 997; ++n)
        Cesta(n, "Validado");
    TfPEDICWEB &F = Abrir();
    // Baskets 4 and 5 are decided, so both decision boxes are needed for the count to reach 997.
    F.Aceptados->SetChecked(true);
    F.Rechazados->SetChecked(true);
    Aplicar(F);
    EXPECT_EQ(Lista(F).size(), 997);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")), QStringList()) << "1000 do not ask";
    Cesta(998, "Validado");
    Cesta(999, "Validado");
    Cesta(1000, "Validado");
    Cesta(1001, "Validado");
    // Four more baskets make 1001. Answering "NO" has to stop the query before it loads anything.
    mensajes.Respuestas = {QStringLiteral("NO")};
    Aplicar(F);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")).size(), 1) << "1001 ask";
    // The refused query leaves the data set closed; the 997 rows of the previous search are not
    // kept.
    EXPECT_FALSE(F.ClientDataSet1->Active());
}

TEST_F(GestionPedidosWeb, DetailFromADoubleClick)
{
    Empresa("UPDATE PARAGENE SET NumeroDtosLineaVenta = 1");
    // The data module holds the general parameters in memory, so a change made directly in the
    // table has to be reloaded before the forms read it.
    TModuloDatos::RefrescarTabla(ModuloDatos->ParamGenerales);
    TfPEDICWEB &F = Abrir();
    F.Aceptados->SetChecked(true);
    Aplicar(F);
    // Basket 5 is missing because it is rejected and that box is not checked.
    ASSERT_EQ(Lista(F), (QList<int>{4, 3, 2, 1}));
    // Opens the detail on a basket and runs Accion while it is shown. RecNo counts from 1 and
    // indexOf from 0, hence the added one: in 4, 3, 2, 1 basket 3 is at index 1 and is record 2.
    // The action must leave the form closed, or the double-click does not return.
    const auto detalle = [&](int Cesta, std::function<void(TfPEDIIPEW &)> Accion) {
        const QList<int> lista = Lista(F);
        F.ClientDataSet1->SetRecNo(int(lista.indexOf(Cesta)) + 1);
        TModalScript guion;
        guion.Answer([&](TForm &Form) { Accion(dynamic_cast<TfPEDIIPEW &>(Form)); });
        F.DBGrid1DblClick(nullptr);
        // An answer still pending would mean that the detail never opened and that the
        // expectations inside the action were not run.
        EXPECT_EQ(guion.Pending(), 0);
    };

    detalle(4, [&](TfPEDIIPEW &D) {
        EXPECT_EQ(D.Caption(), QStringLiteral("Detalle de Pedidos Web (Cestas)"));
        EXPECT_EQ(D.EditEstadoGlobal->text(), QStringLiteral("Aceptado"));
        EXPECT_FALSE(D.pbAceptar_Pedido->isEnabled());
        mensajes.Mostrados.clear();
        // The handlers are called directly, which gets past the disabled button and shows that
        // they check the basket's state themselves.
        D.pbEliminarClick(nullptr);
        D.pbAceptar_PedidoClick(nullptr);
        D.pbRechazar_PedidoClick(nullptr);
        EXPECT_EQ(mensajes.Textos(),
                  (QStringList{QStringLiteral("Solo puede eliminar pedidos no validados."),
                               QStringLiteral("El pedido actual ya había sido procesado previamente"),
                               QStringLiteral("El pedido actual ya había sido procesado previamente")}));
        // Only the first discount, real and theoretical; the line has no agreed
        // price: the difference is its amount.
        QStringList visibles;
        // The names are gathered in the grid's column order, so the comparison below fixes their
        // order as well as which ones are visible.
        for (int i = 0; i < D.DBGrid1->Columns().Count(); ++i)
            if (D.DBGrid1->Columns().Items(i)->Visible() &&
                D.DBGrid1->Columns().Items(i)->FieldName().startsWith(u"Dto"))
                visibles << D.DBGrid1->Columns().Items(i)->FieldName();
        EXPECT_EQ(visibles, (QStringList{"Dto1", "Dto1Teorico"}));
        EXPECT_EQ(D.Table2->FieldByName(QStringLiteral("DiferenciaImportes"))->AsFloat(), 90.0);
        // Without agreed terms the theoretical price is null, not 0, so a missing agreement cannot
        // be read as an agreed price of zero.
        EXPECT_TRUE(D.Table2->FieldByName(QStringLiteral("PrecioTeorico"))->IsNull());
        // The line's 90 plus 21 % tax is 108.90.
        EXPECT_EQ(D.Table1->FieldByName(QStringLiteral("TotalRegistro"))->AsFloat(), 108.9);
        mensajes.Mostrados.clear();
        // EAbort is what stops the data set from going on with the deletion; the message by itself
        // would not prevent it.
        EXPECT_THROW(D.Table2BeforeDelete(D.Table2), EAbort);
        EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¡No puede eliminar una línea de un pedido web!")});
        D.Close();
    });

    // An unvalidated basket: deleted with its lines and events; the form closes.
    Evento(1, "Otro");
    detalle(1, [&](TfPEDIIPEW &D) {
        EXPECT_FALSE(D.pbAceptar_Pedido->isEnabled());
        mensajes.Respuestas = {QStringLiteral("SI")};
        // The action does not call Close here. The deletion has to end the form itself, otherwise
        // the double-click would not return.
        D.pbEliminarClick(nullptr);
    });
    for (const char *tabla : {"PEDIWEB", "LPEDIWEB"})
        EXPECT_EQ(Columna(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE NumeroRegistro = 1").arg(QLatin1String(tabla))),
                  QStringList{"0"})
            << tabla;
    EXPECT_EQ(Columna("SELECT COUNT(*) FROM EVENTO WHERE ClaveParametrosAccion = '1'"), QStringList{"0"});
    // The list shows the deletion without another F9.
    EXPECT_EQ(Lista(F), (QList<int>{4, 3, 2}));

    // Accepted from the detail.
    detalle(3, [&](TfPEDIIPEW &D) {
        EXPECT_TRUE(D.pbAceptar_Pedido->isEnabled());
        mensajes.Respuestas = {QStringLiteral("SI")};
        D.pbAceptar_PedidoClick(nullptr);
        // The open detail has to show the new decision at once, before it is closed and reopened.
        EXPECT_EQ(D.EditEstadoGlobal->text(), QStringLiteral("Aceptado"));
        D.Close();
    });
    EXPECT_EQ(Estado(3), "Aceptado");

    // No basket: the detail closes at once.
    auto *vacio = TForm::Create<TfPEDIIPEW>(nullptr);
    TModalScript guion;
    guion.Answer([](TForm &) {});
    // The scripted answer does nothing, so the modal loop can only end because the form closes
    // itself, and that reads as a cancel.
    EXPECT_EQ(vacio->ShowModal(), mrCancel);
}

// A line below the customer's agreed amount shows its difference in red: 10
// at 9.00 against the agreed net 9.50 is -5; the line without agreed terms
// (+90) is painted in the grid's own colour.
TEST_F(GestionPedidosWeb, ANegativeDifferenceIsPaintedRed)
{
    ASSERT_TRUE(EmpresaConTablas({QStringLiteral("CLIEARTI"), QStringLiteral("TARIFA")}));
    Empresa("INSERT INTO CLIEARTI (CodigoCliente, CodigoArticulo, PrecioVenta, EsPrecioNeto) VALUES (1, 'D''OR', 9.5, "
            "'SI')");
    // Basket 4 gets an article without agreed terms. Its difference is then the whole amount of
    // 90, which is positive and must not be red.
    Empresa("UPDATE LPEDIWEB SET CodigoArticulo = 'SIN-TRATO' WHERE NumeroRegistro = 4");
    TfPEDICWEB &F = Abrir();
    F.Aceptados->SetChecked(true);
    Aplicar(F);
    // Opens a basket's detail, checks its difference and returns how many red pixels the grid
    // shows. The difference is checked first, so a wrong colour is not confused with a wrong
    // amount.
    const auto rojos = [&](int Cesta, double Diferencia) {
        const QList<int> lista = Lista(F);
        F.ClientDataSet1->SetRecNo(int(lista.indexOf(Cesta)) + 1);
        // Stays at -1 if the detail never opens. Both expectations below then fail, including the
        // one for 0, so a form that was not shown cannot pass as one without red.
        int cuenta = -1;
        TModalScript guion;
        guion.Answer([&](TForm &Form) {
            auto &D = dynamic_cast<TfPEDIIPEW &>(Form);
            EXPECT_EQ(D.Table2->FieldByName(QStringLiteral("DiferenciaImportes"))->AsFloat(), Diferencia);
            // The width is there to bring the far columns into view, and the pending events are
            // handled so that the new size is laid out before the picture is taken.
            D.resize(2400, 600);
            QApplication::processEvents();
            const QImage imagen = D.DBGrid1->grab().toImage();
            cuenta = 0;
            for (int y = 0; y < imagen.height(); ++y)
                for (int x = 0; x < imagen.width(); ++x) {
                    const QColor c = imagen.pixelColor(x, y);
                    // Adds 1 for a clearly red pixel. The limits leave room for the softened edges
                    // of the letters: (255, 0, 0) counts, while a pale (200, 120, 120) does not.
                    cuenta += c.red() > 160 && c.green() < 90 && c.blue() < 90;
                }
            D.Close();
        });
        F.DBGrid1DblClick(nullptr);
        return cuenta;
    };
    EXPECT_GT(rojos(3, -5.0), 0);
    // This also shows that nothing else in the grid is red by this measure, so the pixels counted
    // for basket 3 come from its negative difference.
    EXPECT_EQ(rojos(4, 90.0), 0);
}

// "Solo Lectura" lists and shows but decides nothing, in the list (its own
// program) and in the detail ("Modificación de Pedidos Web"); "Ninguno"
// refuses the list from its menu item and the detail from the list.
TEST_F(GestionPedidosWeb, ReadOnlyDecidesNothingAndNoneRefuses)
{
    // The column holds one program title per line. The list and the detail are separate programs,
    // so both titles are needed to make both read-only.
    General(QStringLiteral("UPDATE USUARIO SET ProgramasSoloLectura = ? WHERE Codigo = 'ADMIN'"),
            {QStringLiteral("Gestión de Pedidos Web (Cestas)\r\nModificación de Pedidos Web")});
    const QString sinAutorizacion = QStringLiteral("¡Ud. no tiene autorización para realizar modificaciones!");
    TfPEDICWEB &F = Abrir();
    Aplicar(F);
    ASSERT_EQ(Lista(F), (QList<int>{3, 2, 1}));
    Seleccionar(F, {3, 2});
    F.pbAceptar_PedidoClick(nullptr);
    F.pbRechazar_PedidoClick(nullptr);
    // Two refusals and nothing else: the right is checked before the confirmation is asked for,
    // with two baskets selected that could otherwise be decided.
    EXPECT_EQ(mensajes.Textos(), (QStringList{sinAutorizacion, sinAutorizacion}));
    for (const int cesta : {3, 2})
        EXPECT_TRUE(PedidoWebDecidible(Estado(cesta))) << cesta;
    // Basket 3 could be accepted or rejected and basket 1 could be deleted, so between them the
    // three buttons meet a basket on which the missing right is what stops them.
    for (const int cesta : {3, 1}) {
        F.ClientDataSet1->Locate(QStringLiteral("NumeroRegistro"), cesta);
        TModalScript guion;
        guion.Answer([&](TForm &Form) {
            auto &D = dynamic_cast<TfPEDIIPEW &>(Form);
            mensajes.Mostrados.clear();
            // Replies that should go unused. If a button did ask, "SI" would let it carry on, and
            // the message list or the row counts below would show it.
            mensajes.Respuestas = {QStringLiteral("SI"), QStringLiteral("SI"), QStringLiteral("SI")};
            D.pbAceptar_PedidoClick(nullptr);
            D.pbRechazar_PedidoClick(nullptr);
            D.pbEliminarClick(nullptr);
            EXPECT_EQ(mensajes.Textos(), (QStringList{sinAutorizacion, sinAutorizacion, sinAutorizacion})) << cesta;
            D.Close();
        });
        F.DBGrid1DblClick(nullptr);
        EXPECT_EQ(guion.Pending(), 0);
    }
    EXPECT_EQ(Estado(3), "Validado");
    EXPECT_EQ(Columna("SELECT COUNT(*) FROM PEDIWEB WHERE NumeroRegistro = 1"), QStringList{"1"});
    EXPECT_EQ(Columna("SELECT COUNT(*) FROM PEDIDO"), QStringList{"0"});

    // Takes the read-only titles away and closes the detail alone, so the list that is already
    // open still works and the refusal comes from the double-click.
    General(QStringLiteral("UPDATE USUARIO SET ProgramasSoloLectura = '', ProgramasNoAccesibles = 'Modificación de "
                           "Pedidos Web' WHERE Codigo = 'ADMIN'"));
    {
        TModalScript guion;
        mensajes.Mostrados.clear();
        F.DBGrid1DblClick(nullptr);
        EXPECT_TRUE(guion.Shown().empty()) << "no detail";
        EXPECT_EQ(mensajes.Textos(),
                  QStringList{QStringLiteral("Vd. no tiene acceso al programa Modificación de Pedidos Web")});
    }
    // The list has to be gone before the menu is tried again. Events are processed so that the
    // closing finishes; an instance left over would make the null check below fail.
    F.Close();
    QApplication::processEvents();
    General(QStringLiteral("UPDATE USUARIO SET ProgramasNoAccesibles = 'Gestión de Pedidos Web (Cestas)' WHERE "
                           "Codigo = 'ADMIN'"));
    mensajes.Mostrados.clear();
    // Abrir is not used because it expects the form to appear, and here it must not.
    dynamic_cast<TMenuItem *>(principal->FindComponent(QStringLiteral("ImportacindepedidosWeb1")))->Click();
    EXPECT_EQ(principal->Instancia(QStringLiteral("fPEDICWEB")), nullptr);
    EXPECT_EQ(mensajes.Textos(),
              QStringList{QStringLiteral("Vd. no tiene acceso al programa Gestión de Pedidos Web (Cestas)")});
}

// F12 filters the list and the detail's baskets through the filter dialog;
// F11 in the detail finds a basket through the search and shows it (the
// search answers the key as a list: read as one number it was 0 and F11 did
// nothing, and the range boxes' look-ups wrote nothing).
TEST_F(GestionPedidosWeb, F12FiltersAndF11FindsABasket)
{
    // The program's form services hand the standard keys to the forms.
    TServiciosFormulariosPrograma servicios;
    CrearFormulariosBusqueda();
    TfPEDICWEB &F = Abrir();
    Aplicar(F);
    ASSERT_EQ(Lista(F), (QList<int>{3, 2, 1}));
    // Builds an answer that types a condition into the filter dialog and applies it. The closure
    // keeps just the pointer, which is enough because the conditions passed are string literals
    // and outlive it.
    const auto filtro = [](const char *Condicion) {
        return [Condicion](TForm &Form) {
            auto &d = dynamic_cast<TfGENEFILT &>(Form);
            d.MemoFiltros->SetText(QString::fromLatin1(Condicion));
            d.pbAplicar->Click();
        };
    };
    TModalScript guion;
    guion.Answer(filtro("(NumeroRegistro = 2)"));
    QTest::keyClick(&F, Qt::Key_F12);
    EXPECT_EQ(guion.Pending(), 0);
    EXPECT_EQ(Lista(F), (QList<int>{2}));

    // Filtering leaves one record; the cursor is set on it so that the double-click has a basket
    // to open.
    F.ClientDataSet1->First();
    int vista = 0, filtrada = 0;
    TBusquedaVista busqueda;
    // Three answers are queued and used in the order the forms open: the detail, then the search
    // that F11 opens from inside this answer, then the filter that F12 opens. Changing the order
    // would hand a form to the wrong answer.
    guion.Answer([&](TForm &Form) {
        auto &D = dynamic_cast<TfPEDIIPEW &>(Form);
        QTest::keyClick(&D, Qt::Key_F11);
        // Basket 4 is reached although the list is filtered to basket 2 and 4 is already accepted,
        // so the search is not bound by what the list shows.
        vista = D.Table1->FieldByName(QStringLiteral("NumeroRegistro"))->AsInteger();
        QTest::keyClick(&D, Qt::Key_F12);
        // Moves to the first record after the filter, so that the 5 read next comes from the
        // filtered set and not from where F11 left the cursor.
        D.Table1->First();
        filtrada = D.Table1->FieldByName(QStringLiteral("NumeroRegistro"))->AsInteger();
        D.Close();
    });
    // The baskets share the name O'NEIL, so the text alone does not tell them apart; the key value
    // 4 picks the row.
    guion.Answer(ElegirEnBusqueda(QStringLiteral("NEIL"), QStringLiteral("NumeroRegistro"), 4, &busqueda));
    guion.Answer(filtro("(NumeroRegistro = 5)"));
    F.DBGrid1DblClick(nullptr);
    EXPECT_EQ(guion.Pending(), 0);
    EXPECT_EQ(busqueda.NombreTabla, QStringLiteral("PEDIWEB"));
    EXPECT_EQ(vista, 4);
    EXPECT_EQ(filtrada, 5);

    // A double-click on the agent box searches AGENTE and writes the code there.
    Empresa("INSERT INTO AGENTE (Codigo, Nombre) VALUES (7, 'Siete')");
    guion.Answer(ElegirEnBusqueda(QStringLiteral("Siete"), QStringLiteral("Codigo"), 7, &busqueda));
    QTest::mouseDClick(F.EditDesdeAgente, Qt::LeftButton);
    EXPECT_EQ(guion.Pending(), 0);
    EXPECT_EQ(busqueda.NombreTabla, QStringLiteral("AGENTE"));
    EXPECT_EQ(F.EditDesdeAgente->Text(), QStringLiteral("7"));
}

// Pictures of the list in every colour, of a detail with its green
// theoretical columns and of a basket confirmation page, for a person to look
// at: written to the folder QVN_CAPTURAS_WEB names (run under scripts/on-display).
// The web site writes a basket with python3's sqlite3 module while the form
// is open: it appears on the next "Aplicar", as the site wrote it, and the
// program's own integrity check finds every value the site wrote sound.
TEST_F(GestionPedidosWeb, TheSitesBasketAppearsOnApplyWhileTheFormIsOpen)
{
    TfPEDICWEB &F = Abrir();
    Aplicar(F);
    ASSERT_EQ(Lista(F), (QList<int>{3, 2, 1}));
    // The script is a separate process that opens the database file itself, so it needs the path
    // on disk and not the engine's name for it.
    const QString archivo = sql::Engine::Instance().PathOf(QStringLiteral("QVNMODELO1"));
    // Starts as a failure, so a program that never ran is not taken for one that ended with 0.
    int codigo = -1;
    const QString salida = SalidaPrograma(Python3(),
                                          {SourceDir() + QStringLiteral("/tests/stubs/sitio_web.py"), archivo,
                                           QStringLiteral("7"), QStringLiteral("1"), Hoy(), QStringLiteral("Pagado")},
                                          &codigo);
    ASSERT_EQ(codigo, 0) << salida.toStdString();
    EXPECT_EQ(salida.trimmed(), QStringLiteral("2"));
    EXPECT_EQ(sql::Engine::Instance().CheckIntegrity(QStringLiteral("QVNMODELO1")), QStringList());

    Aplicar(F);
    // Basket 7 comes first because the list runs from the highest number down, and F9 reads it
    // without reopening the form.
    EXPECT_EQ(Lista(F), (QList<int>{7, 3, 2, 1}));
    ASSERT_TRUE(F.ClientDataSet1->Locate(QStringLiteral("NumeroRegistro"), 7));
    // Reads a field of the current record, so it depends on the Locate just above.
    const auto campo = [&](const char *Nombre) { return F.ClientDataSet1->FieldByName(QLatin1String(Nombre)); };
    EXPECT_EQ(campo("SuPedido")->AsString(), QStringLiteral("O'NEIL"));
    EXPECT_EQ(campo("Observaciones")->AsString(), QStringLiteral("Dejar en portería|A·B"));
    EXPECT_EQ(campo("EstadoGlobal")->AsString(), QStringLiteral("Pagado"));
    // 90 at 21 % and 45.5 at 10 %.
    EXPECT_EQ(campo("BaseImponible")->AsBCD().Rescaled(2).ToString(), QStringLiteral("135.50"));
    EXPECT_EQ(campo("TotalPedido")->AsBCD().Rescaled(2).ToString(), QStringLiteral("158.95"));

    // Accepted from the list: one order of the basket's lines and one event.
    for (int fila : QList<int>(F.DBGrid1->SelectedRows()))
        F.DBGrid1->SelectRow(fila, false);
    Seleccionar(F, {7});
    mensajes.Respuestas = {QStringLiteral("SI")};
    F.pbAceptar_PedidoClick(nullptr);
    EXPECT_EQ(Estado(7), QStringLiteral("Aceptado")) << mensajes.Textos().join(u'|').toStdString();
    // Counts through the order that carries basket number 7, so it fails both if a line is lost
    // and if the basket is turned into two orders.
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM LPEDIDO L JOIN PEDIDO P ON P.NumeroRegistro = L.NumeroRegistro "
                             "WHERE P.NumeroRegistroWeb = 7")
                  .toInt(),
              2);

    // A value the site wrote that the column cannot hold is what the check finds.
    ASSERT_EQ(SalidaPrograma(Python3(),
                             {QStringLiteral("-c"),
                              QStringLiteral("import sqlite3, sys\nb = sqlite3.connect(sys.argv[1], "
                                             "isolation_level=None)\nb.execute('PRAGMA ignore_check_constraints = "
                                             "ON')\nb.execute(\"UPDATE PEDIWEB SET Nombre = printf('%.41c', 'x') "
                                             "WHERE NumeroRegistro = 7\")\n"),
                              archivo},
                             &codigo),
              QString());
    // The statement above writes 41 characters with the column checks switched off, and without an
    // open transaction, so the value is really stored. The check must report that one value and
    // nothing else.
    EXPECT_EQ(sql::Engine::Instance().CheckIntegrity(QStringLiteral("QVNMODELO1")).size(), 1);
}

// Prepares data that shows many cases at once and saves two window pictures and a PDF. The
// expectations cover the files being written; how they look is left to the person.
TEST_F(GestionPedidosWeb, Capturas)
{
    const QString carpeta = qEnvironmentVariable("QVN_CAPTURAS_WEB");
    if (carpeta.isEmpty())
        GTEST_SKIP() << "pictures only when QVN_CAPTURAS_WEB names a folder";
    ASSERT_TRUE(EmpresaConTablas({QStringLiteral("CLIEARTI"), QStringLiteral("TARIFA")}));
    Empresa("INSERT INTO CLIEARTI (CodigoCliente, CodigoArticulo, PrecioVenta, EsPrecioNeto) VALUES (1, 'D''OR', 9.5, "
            "'SI')");
    Empresa(
        "INSERT INTO MONEDA (Codigo, Descripcion, Abreviatura, Cambio, Decimales) VALUES (2, 'Dólar', 'USD', 2, 2)");
    // Basket 2 is put in the second currency at a rate of 2, so the pictures can show amounts that
    // are not in the base currency.
    Empresa("UPDATE PEDIWEB SET CodigoMoneda = 2, Cambio = 2, Observaciones = 'Entregar por la mañana' WHERE "
            "NumeroRegistro = 2");
    // Adds the one payment situation SetUp does not use, so the list picture has a row of each.
    Cesta(6, "Error Pago");
    // The confirmation needs a print form for baskets. This one has header, line and foot sections
    // and includes the theoretical price and amount, so the agreed terms inserted above appear on
    // the page.
    Empresa("INSERT INTO IMPRESO (Codigo, Descripcion, TipoDocumento, Modo, Formato, Instrucciones) VALUES ('CW', "
            "'Cesta web', 'Cesta', 'Grafico', 'A4', ?)",
            {QStringLiteral("[SISTEMA]\r\nInicioLineas=100\r\nAlturaLinea=5\r\nFinLineas=250\r\n[CABECERA]\r\n"
                            "Camp=10;10;0;NumeroRegistro\r\nCamp=10;20;0;Nombre\r\nCamp=10;30;0;Direccion\r\n"
                            "[LINEAS]\r\nCamp=10;0;0;CodigoArticulo\r\nCamp=40;0;0;Cantidad;;0.00\r\n"
                            "Camp=70;0;0;Precio;;#,##0.00\r\nCamp=100;0;0;PrecioTeorico;;#,##0.00\r\n"
                            "Camp=130;0;0;ImporteTeorico;;#,##0.00\r\n[PIE]\r\nCamp=10;260;0;TotalPedido;;#,##0.00")});
    TfPEDICWEB &F = Abrir();
    F.resize(1200, 500);
    for (TCheckBox *c : {F.Rechazados, F.Aceptados})
        c->SetChecked(true);
    Aplicar(F);
    F.DBGrid1->SelectRow(0, true);
    QApplication::processEvents();
    EXPECT_TRUE(F.grab().save(carpeta + QStringLiteral("/lista.png")));
    // The list has to be applied again after this box changes, since the valuation is worked out
    // when the baskets are read.
    F.ValoracionEnMonedaBase->SetChecked(false);
    Aplicar(F);
    F.ClientDataSet1->Locate(QStringLiteral("NumeroRegistro"), 2);
    TModalScript guion;
    guion.Answer([&](TForm &D) {
        D.resize(1200, 600);
        QApplication::processEvents();
        EXPECT_TRUE(D.grab().save(carpeta + QStringLiteral("/detalle.png")));
        D.Close();
    });
    F.DBGrid1DblClick(nullptr);

    // The confirmation takes its ranges from these globals, so they are set before the form is
    // created. The number picks basket 2, and customer and date are left wide open so that they
    // exclude nothing.
    NumeroPedidoWebConfirmacionDesde = NumeroPedidoWebConfirmacionHasta = 2;
    ClientePedidoWebConfirmacionDesde = 0;
    ClientePedidoWebConfirmacionHasta = 999999999;
    FechaPedidoWebConfirmacionDesde = QDate(1900, 1, 1);
    FechaPedidoWebConfirmacionHasta = QDate(9990, 12, 31);
    std::unique_ptr<TfPEDILCNW> documento(TForm::Create<TfPEDILCNW>(nullptr));
    // The "PDF:" prefix sends the page to a file at that path instead of a printer, and the
    // preview is switched off so that the run goes straight there.
    documento->SetImpresoraIncondicional(QStringLiteral("PDF:") + carpeta + QStringLiteral("/cesta.pdf"));
    documento->VisualizacionPrevia->SetChecked(false);
    documento->pbListarClick(nullptr);
    EXPECT_TRUE(QFile::exists(carpeta + QStringLiteral("/cesta.pdf")));
}
