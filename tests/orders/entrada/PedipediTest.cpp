// The order form on the program's main window: deleting an order takes its
// lines with it in one unit of work, and is refused for an order a note
// ships or while another transaction is open; a posted line leaves its
// customer-article terms when the order parameters ask for them.
#include "EntradaPedidosFixture.h"

#include <genew/core/ConexionInicial.h>
#include <genew/core/Transacciones.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/Lanzador.h>
#include <masters/Factecla.h>
#include <masters/RegistroMaestros.h>
#include <orders/MDPedidos.h>
#include <orders/entrada/AccionesPedido.h>
#include <orders/entrada/EstructuraVariable.h>
#include <orders/entrada/Pedicomp.h>
#include <orders/entrada/Pediiofe.h>
#include <orders/entrada/Pedipedi.h>
#include <orders/listados/EnlacesPedidos.h>
#include <platform/base/Exception.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/Menus.h>
#include <platform/ui/ModalScript.h>
#include <platform/ui/StdCtrls.h>
#include <sales/IrregularidadesComercial.h>

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QTableView>

using namespace qvn;
using namespace qvn::test;

namespace {

class PedipediTest : public EntradaPedidosFixture
{
protected:
    void SetUp() override
    {
        EntradaPedidosFixture::SetUp();
        // A fatal assertion inside the base set-up leaves that function alone, not this one, so
        // the failure has to be asked for here. Without this return the inserts below would run
        // against a database or main window that was not prepared.
        if (HasFatalFailure())
            return;
        // The rows inserted here and by the tests need these tables first. A test that touches
        // further tables, such as MONEDA or PARAPEDI, asks for them itself before its first
        // insert.
        ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("PEDIDO"), QStringLiteral("LPEDIDO"), QStringLiteral("LALBARAN"),
                                        QStringLiteral("CLIENTE"), QStringLiteral("ARTICULO")}));
        Empresa("INSERT INTO CLIENTE (Codigo, Nombre) VALUES (1, 'Uno')");
        for (int numero : {1, 2}) {
            Empresa("INSERT INTO PEDIDO (NumeroRegistro, CodigoCliente, CodigoMoneda, Cambio, Estado) VALUES (?, 1, 1, "
                    "1, 'Pendiente')",
                    {numero});
            for (int linea : {1, 2, 3})
                Empresa("INSERT INTO LPEDIDO (NumeroRegistro, Linea, CodigoArticulo, Cantidad, Estado) VALUES (?, ?, "
                        "'A', 1, 'Pendiente')",
                        {numero, linea});
        }
        // The form is opened by its registered class name, as the program does it, and comes back
        // through the base pointer. The dynamic_cast gives null both when nothing was opened and
        // when another class came back, so the one assertion after it covers both cases.
        TForm *abierto = nullptr;
        LlamarPrograma(ClaseFormRegistrada(QStringLiteral("fPEDIPEDI")), abierto, QStringLiteral("fPEDIPEDI"),
                       QStringLiteral("Create"));
        form = dynamic_cast<TfPEDIPEDI *>(abierto);
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(form->Table1->FindKey({1}));
        // Whatever the opening of the form showed is dropped, so that a test reading the messages
        // finds those of its own steps.
        mensajes.Mostrados.clear();
    }
    // Orders and lines are counted over the whole tables and given as "orders/lines", so one
    // comparison sees both. Deleting one order with its three lines turns "2/6" into "1/3"; a
    // header deleted alone would give "1/6", and lines left without their header show in the same
    // way.
    QString Filas()
    {
        return EscalarEmpresa("SELECT CAST(COUNT(*) AS VARCHAR(9)) FROM PEDIDO").toString() + u'/' +
               EscalarEmpresa("SELECT CAST(COUNT(*) AS VARCHAR(9)) FROM LPEDIDO").toString();
    }

    // Set by SetUp and not deleted here. The read-only test closes this form and from then on
    // works with the instance it finds through the main window.
    TfPEDIPEDI *form = nullptr;
};

} // namespace

// The four attempts run on the same order 1, with the three refusals first, because the last one
// really deletes it. Each refusal is followed by a count, so a partial delete shows at the step
// that caused it and not at the end.
TEST_F(PedipediTest, AnOrderGoesWithItsLinesOrNotAtAll)
{
    // The deletion asks for confirmation. The answers are laid down before the click, since the
    // click does not return until the question has been answered.
    mensajes.Respuestas = {QStringLiteral("NO")};
    form->EliminarDocumentoClick(nullptr);
    EXPECT_EQ(Filas(), QStringLiteral("2/6"));

    Empresa("INSERT INTO LALBARAN (NumeroAlbaran, Linea, NumeroRegistro, LineaRegistro) VALUES (5, 1, 1, 2)");
    mensajes.Respuestas = {QStringLiteral("SI")};
    form->EliminarDocumentoClick(nullptr);
    EXPECT_EQ(Filas(), QStringLiteral("2/6"));
    EXPECT_EQ(mensajes.Textos().last(),
              QStringLiteral("No es posible eliminar el pedido Nº: 1 por estar parcial o totalmente servido."));

    // Inside another unit of work the header would have gone alone.
    Empresa("DELETE FROM LALBARAN");
    // The test holds a transaction of its own while the form tries to delete. The form has to
    // notice it and refuse, since its header and lines must go in a unit of work that it opens and
    // closes itself.
    ASSERT_TRUE(IniciarTransaccion());
    mensajes.Respuestas = {QStringLiteral("SI")};
    form->EliminarDocumentoClick(nullptr);
    EXPECT_EQ(mensajes.Textos().last(),
              QStringLiteral("¡ Hay otra transacción activa en curso !. Debe finalizarla previamente."));
    // The count waits until the outer transaction has ended, so it looks at what is left once no
    // unit of work is open.
    ASSERT_TRUE(FinalizarTransaccion());
    EXPECT_EQ(Filas(), QStringLiteral("2/6"));

    mensajes.Respuestas = {QStringLiteral("SI")};
    form->EliminarDocumentoClick(nullptr);
    EXPECT_EQ(Filas(), QStringLiteral("1/3"));
    // The count alone would not tell which lines went. The smallest order number among the
    // remaining lines being 2 proves that no line of order 1 is left.
    EXPECT_EQ(EscalarEmpresa("SELECT MIN(NumeroRegistro) FROM LPEDIDO").toInt(), 2);
}

// Without series the number is typed: any whole number of the order's range, an existing one refused.
TEST_F(PedipediTest, ATypedOrderNumberStaysInItsRange)
{
    const QString fueraDeRango = QStringLiteral("¡ El valor debe estar entre 1 y 999999999 !");
    // An empty aviso means that the number is accepted. The values sit on the edges of the range:
    // 999999999 is the last one allowed and 1000000000 the first one beyond it, 0 lies just below
    // the start, and 1 is inside the range but already belongs to an order of the fixture.
    const struct
    {
        const char *texto;
        QString aviso;
    } casos[] = {{"999999999", QString()},
                 {"1", QStringLiteral("¡ Ya existe el registro !")},
                 {"0", fueraDeRango},
                 {"1000000000", fueraDeRango},
                 {"-3", fueraDeRango}};
    for (const auto &c : casos) {
        // Every case opens a new insert and cancels it at the end of the round, the accepted one
        // too. No order is stored, so the cases do not depend on one another. The messages are
        // cleared after the insert begins, which leaves those of the key check.
        form->AgregarDocumentoClick(nullptr);
        ASSERT_EQ(form->Table1->State(), TDataSetState::dsInsert) << c.texto;
        mensajes.Mostrados.clear();
        form->EditCodigo->setText(QString::fromLatin1(c.texto));
        bool aceptado = true;
        // A refused key shows its warning and then raises EAbort, which keeps the caller from
        // going on with a bad number. The exception is thus the sign of refusal, and the text is
        // compared apart from it.
        try {
            form->CampoClaveDocumentoExit(nullptr);
        } catch (const EAbort &) {
            aceptado = false;
        }
        EXPECT_EQ(aceptado, c.aviso.isEmpty()) << c.texto;
        // Joining the texts checks their number as well as their words: a second warning would add
        // a bar and fail, and an accepted number must give no text at all.
        EXPECT_EQ(mensajes.Textos().join(u'|'), c.aviso) << c.texto;
        if (aceptado) {
            EXPECT_EQ(form->CampoClave()->AsString(), QString::fromLatin1(c.texto));
        }
        form->pbCancelarDocumentoClick(nullptr);
    }
}

TEST_F(PedipediTest, TheFooterShowsTheTotalsWithTheProgramsSeparators)
{
    // Three lines of 500 make 1500; 21% of that is 315, and the total is 1815. The amounts go past
    // a thousand on purpose, so that both the thousands dot and the decimal comma appear in the
    // captions.
    Empresa("UPDATE LPEDIDO SET Precio = 500, Importe = 500, PorcentajeIVA = 21 WHERE NumeroRegistro = 1");
    form->MostrarTotales();
    EXPECT_EQ((QStringList{form->EditSubtotal->Caption(), form->EditBaseImponible->Caption(),
                           form->EditImpuestos->Caption(), form->EditTotalRegistro->Caption()}),
              (QStringList{"1.500,00", "1.500,00", "315,00", "1.815,00"}));

    // With the currency's decimals once the order's currency is known.
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("MONEDA")}));
    // The order carries currency 1, which until here was not known to the test, and the footer
    // showed two decimals. With a row that says 0 decimals the same 1500 must read "1.500". The
    // header is read again before the totals are worked out.
    Empresa("INSERT INTO MONEDA (Codigo, Descripcion, Cambio, Decimales) VALUES (1, 'JPY', 1, 0)");
    form->Table1->Refresh();
    form->MostrarTotales();
    EXPECT_EQ((QStringList{form->EditSubtotal->Caption(), form->EditTotalRegistro->Caption()}),
              (QStringList{"1.500", "1.815"}));
}

// The footer is worked out once after a post, not at each move of the header
// within it: it shows the order after the post, and each order reached later.
TEST_F(PedipediTest, TheFooterFollowsAPostedLineAndTheOrdersReachedAfter)
{
    const auto pie = [&] { return form->EditSubtotal->Caption() + u'/' + form->EditTotalRegistro->Caption(); };
    // There is no WHERE, so the lines of both orders get 10. Each order then adds up to 30,00, and
    // to 36,30 with 21% tax, which is the starting footer and also what order 2 must show later.
    Empresa("UPDATE LPEDIDO SET Precio = 10, Importe = 10, PorcentajeIVA = 21");
    form->MostrarTotales();
    ASSERT_EQ(pie(), QStringLiteral("30,00/36,30"));
    // The steps build on one another and must keep their order. After the first one, order 1 holds
    // 10 + 100 + 10 = 120, with 25,20 of tax 145,20. Order 2 is still at 30, so a footer left over
    // from the previous order is seen at once, and the third step shows that returning gives the
    // new figures again.
    const struct
    {
        const char *Caso;
        std::function<void()> Paso;
        int Pedido;
        const char *Pie;
    } casos[] = {
        {"a line posted",
         [&] {
             // The amount is written straight to the database and the after-post handler is then
             // called by hand. The handler thus has to take its totals from the stored lines, not
             // from what the grid had in memory.
             Empresa("UPDATE LPEDIDO SET Importe = 100 WHERE NumeroRegistro = 1 AND Linea = 2");
             ASSERT_TRUE(form->Table2->Locate(QStringLiteral("Linea"), 2));
             form->Table2AfterPost(form->Table2);
         },
         1, "120,00/145,20"},
        {"another order reached", [&] { ASSERT_TRUE(form->Table1->FindKey({2})); }, 2, "30,00/36,30"},
        {"the first again", [&] { ASSERT_TRUE(form->Table1->FindKey({1})); }, 1, "120,00/145,20"},
    };
    for (const auto &c : casos) {
        c.Paso();
        EXPECT_EQ(form->CampoClave()->AsInteger(), c.Pedido) << c.Caso;
        EXPECT_EQ(pie(), QString::fromLatin1(c.Pie)) << c.Caso;
    }
}

TEST_F(PedipediTest, APostedLineLeavesTheOrderInTheStateItsLinesGive)
{
    // The cases fix how the lines' states combine: cancelled lines are left out as long as another
    // line remains, an empty state does not count against Previsto, and one pending line among a
    // planned and a finished one makes the order Pendiente. Three cancelled lines give a cancelled
    // order.
    const struct
    {
        QStringList Lineas;
        const char *Pedido;
    } casos[] = {
        {{"Terminado", "Anulado", "Terminado"}, "Terminado"},
        {{"Anulado", "Anulado", "Anulado"}, "Anulado"},
        {{"Previsto", "", "Previsto"}, "Previsto"},
        {{"Previsto", "Pendiente", "Terminado"}, "Pendiente"},
    };
    for (const auto &c : casos) {
        for (int linea = 1; linea <= 3; ++linea)
            Empresa("UPDATE LPEDIDO SET Estado = ? WHERE NumeroRegistro = 1 AND Linea = ?",
                    {c.Lineas[linea - 1], linea});
        ASSERT_TRUE(form->Table2->Locate(QStringLiteral("Linea"), 2));
        form->Table2AfterPost(form->Table2);
        EXPECT_EQ(EscalarEmpresa("SELECT Estado FROM PEDIDO WHERE NumeroRegistro = 1").toString(),
                  QString::fromLatin1(c.Pedido))
            << c.Lineas.join(u',').toStdString();
        // The stored state and the label on the form are compared separately, since updating the
        // row would not by itself prove that the window shows it.
        EXPECT_EQ(form->EditEstado->Caption(), QString::fromLatin1(c.Pedido)) << c.Lineas.join(u',').toStdString();
    }
}

TEST_F(PedipediTest, APostedLineOffersItsTermsAndShowsThemInTheMaster)
{
    // The last step opens the customer-article terms in their master form. That form's class has
    // to be registered beforehand, or the program could not open it by name.
    RegistrarFormsMaestros();
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("PARAPEDI"), QStringLiteral("CLIEARTI")}));
    Empresa("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('A', 'Tornillo')");
    Empresa("UPDATE LPEDIDO SET CodigoCliente = 1, Descripcion = 'Tornillo', Precio = 12.5, Dto1 = 3 WHERE "
            "NumeroRegistro = 1 AND Linea = 1");
    const auto posterior = [&](const char *Agregar, QStringList Respuestas) {
        Empresa("DELETE FROM PARAPEDI");
        Empresa("INSERT INTO PARAPEDI (IdRegistro, Series, AgregarPrecioAEspec) VALUES (1, 'NO', ?)",
                {QString::fromLatin1(Agregar)});
        TModuloDatos::RefrescarTabla(MDPedidos->Parametros);
        form->Table2->Refresh();
        ASSERT_TRUE(form->Table2->Locate(QStringLiteral("Linea"), 1));
        mensajes.Mostrados.clear();
        mensajes.Respuestas = std::move(Respuestas);
        form->Table2AfterPost(form->Table2);
    };
    const QString pregunta = QStringLiteral("¿Desea generar una especificación para esta línea?");
    posterior("NO", {});
    // The letter selects the kind of message: "C" the questions, "A" the warnings, "I" the
    // information. With the parameter at "NO" the line must be posted without any question.
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")), QStringList());
    posterior("SI", {QStringLiteral("NO")});
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")), QStringList{pregunta});
    // Answering "NO" must leave no row. This also makes sure that the row found after the third
    // call comes from that call.
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM CLIEARTI").toInt(), 0);
    posterior("SI", {QStringLiteral("SI")});
    EXPECT_EQ(
        EscalarEmpresa("SELECT PrecioVenta FROM CLIEARTI WHERE CodigoCliente = 1 AND CodigoArticulo = 'A'").toDouble(),
        12.5);
    EXPECT_EQ(
        EscalarEmpresa("SELECT DtoLinea1 FROM CLIEARTI WHERE CodigoCliente = 1 AND CodigoArticulo = 'A'").toDouble(),
        3.0);
    // fFACTECLA is the global pointer of the master form. It has to be open and standing on the
    // row just written, which is told by both parts of its key, customer 1 and article A.
    ASSERT_TRUE(fFACTECLA);
    EXPECT_EQ(fFACTECLA->Table1->FieldByName(QStringLiteral("CodigoCliente"))->AsInteger(), 1);
    EXPECT_EQ(fFACTECLA->Table1->FieldByName(QStringLiteral("CodigoArticulo"))->AsString(), QStringLiteral("A"));
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList());
}

TEST_F(PedipediTest, ADuplicateStartsAfreshUnderItsNewNumberOrNothingIsCopied)
{
    Empresa("UPDATE LPEDIDO SET Estado = 'Terminado', NumeroOrden = 15, NumeroOferta = 4, LineaOferta = 2 WHERE "
            "NumeroRegistro = 1 AND Linea = 2");
    Empresa("UPDATE PEDIDO SET CodigoFPago = 3, FechaSolicitudTPVVirtual = ?, FechaPagoTPVVirtual = ? WHERE "
            "NumeroRegistro = 1",
            {QDateTime(QDate(2026, 11, 2), QTime(10, 0)), QDateTime(QDate(2026, 11, 3), QTime(9, 0))});
    form->Table1->Refresh();
    form->Table2->Refresh();

    // A number already taken: a warning, and no copy.
    mensajes.Respuestas = {QStringLiteral("15/01/2027"), QStringLiteral("2")};
    // The duplicate asks for the date first and for the new number second. Number 2 belongs to the
    // other order, so nothing may be copied and the form must still stand on order 1.
    form->pbDuplicarClick(nullptr);
    EXPECT_EQ(Filas(), QStringLiteral("2/6"));
    EXPECT_EQ(form->CampoClave()->AsInteger(), 1);
    // An empty or wrong date asks nothing more.
    for (const char *fecha : {"", "31/02/2027"}) {
        mensajes.Respuestas = {QString::fromLatin1(fecha), QStringLiteral("7")};
        form->pbDuplicarClick(nullptr);
        EXPECT_EQ(Filas(), QStringLiteral("2/6")) << fecha;
    }

    mensajes.Mostrados.clear();
    mensajes.Respuestas = {QStringLiteral("15/01/2027"), QStringLiteral("7")};
    form->pbDuplicarClick(nullptr);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList());
    EXPECT_EQ(Filas(), QStringLiteral("3/9"));
    EXPECT_EQ(form->CampoClave()->AsInteger(), 7);
    const auto texto = [&](const char *Sentencia) { return EscalarEmpresa(QString::fromLatin1(Sentencia)).toString(); };
    // In SQL, joining with || gives null as soon as one part is null, and group_concat leaves
    // nulls out. The expected text therefore also requires that the three numbers are stored as 0
    // and not left null. The three lines are alike, so their order does not matter.
    EXPECT_EQ(
        texto("SELECT group_concat(Estado || '/' || NumeroOrden || '/' || NumeroOferta || '/' || LineaOferta, ' ') "
              "FROM LPEDIDO WHERE NumeroRegistro = 7"),
        QStringLiteral("Pendiente/0/0/0 Pendiente/0/0/0 Pendiente/0/0/0"));
    // The date typed for the new order goes into each of its lines too, with the time at midnight.
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM LPEDIDO WHERE NumeroRegistro = 7 AND Fecha = ?",
                             {QDateTime(QDate(2027, 1, 15), QTime(0, 0))})
                  .toInt(),
              3);
    const QVariantList pedido = {
        EscalarEmpresa("SELECT Fecha FROM PEDIDO WHERE NumeroRegistro = 7"),
        EscalarEmpresa("SELECT FechaSolicitudTPVVirtual FROM PEDIDO WHERE NumeroRegistro = 7"),
        EscalarEmpresa("SELECT FechaPagoTPVVirtual FROM PEDIDO WHERE NumeroRegistro = 7"),
        EscalarEmpresa("SELECT CodigoFPago FROM PEDIDO WHERE NumeroRegistro = 7"),
    };
    EXPECT_EQ(pedido[0].toDateTime().date(), QDate(2027, 1, 15));
    // 30/12/1899 is day zero of Delphi-style dates and stands for no date. The copy must not look
    // requested or paid, whereas its payment method, 3, is taken over from the original.
    EXPECT_EQ(pedido[1].toDateTime().date(), QDate(1899, 12, 30));
    EXPECT_EQ(pedido[2].toDateTime().date(), QDate(1899, 12, 30));
    EXPECT_EQ(pedido[3].toInt(), 3);
    // The original keeps what it had.
    EXPECT_EQ(texto("SELECT Estado FROM LPEDIDO WHERE NumeroRegistro = 1 AND Linea = 2"), QStringLiteral("Terminado"));
    // The duplicate clears fields in the copy, so the original is read once more to show that its
    // line and its payment date were not touched.
    EXPECT_EQ(EscalarEmpresa("SELECT FechaPagoTPVVirtual FROM PEDIDO WHERE NumeroRegistro = 1").toDateTime().date(),
              QDate(2026, 11, 3));
}

TEST_F(PedipediTest, ADuplicateBySeriesRefusesASeriesThatDoesNotExist)
{
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("PARAPEDI"), QStringLiteral("SERIE")}));
    // With Series at 'SI' the second question of the duplicate expects a series code instead of
    // the order number.
    Empresa("INSERT INTO PARAPEDI (IdRegistro, Series) VALUES (1, 'SI')");
    Empresa("INSERT INTO SERIE (Codigo, FormaPago, ModalidadIVA, NumeroDigitos) VALUES (7, 9, '', 4)");
    // "8" is a number without a row in SERIE and "X" is no number at all. Both must end in the
    // same single warning and leave the tables as they were, not in a conversion error.
    for (const char *serie : {"8", "X"}) {
        mensajes.Mostrados.clear();
        mensajes.Respuestas = {QStringLiteral("15/01/2027"), QString::fromLatin1(serie)};
        form->pbDuplicarClick(nullptr);
        EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList{QStringLiteral("¡No existe la Serie!")}) << serie;
        EXPECT_EQ(Filas(), QStringLiteral("2/6")) << serie;
    }
    mensajes.Respuestas = {QStringLiteral("15/01/2027"), QStringLiteral("7")};
    form->pbDuplicarClick(nullptr);
    // The series has no orders yet, so its first number is 7001: the series code in front, and
    // four digits in all as NumeroDigitos says. The payment method is the series' own 9, where a
    // duplicate with a typed number keeps the original's.
    EXPECT_EQ(form->CampoClave()->AsInteger(), 7001);
    EXPECT_EQ(EscalarEmpresa("SELECT CodigoFPago FROM PEDIDO WHERE NumeroRegistro = 7001").toInt(), 9);
    EXPECT_EQ(Filas(), QStringLiteral("3/9"));
}

TEST_F(PedipediTest, EveryLineTakesOneStateButTheFinishedOnesOrOneDeliveryDate)
{
    Empresa("UPDATE LPEDIDO SET Estado = 'Terminado' WHERE NumeroRegistro = 1 AND Linea = 2");
    Empresa("INSERT INTO LPEDIDO (NumeroRegistro, Linea, CodigoArticulo, Cantidad, Estado) VALUES (1, 9000, 'ECO', "
            "1, 'Pendiente')");
    form->Table2->Refresh();
    const auto estados = [&] {
        return EscalarEmpresa("SELECT group_concat(Estado, ' ') FROM (SELECT Estado FROM LPEDIDO WHERE "
                              "NumeroRegistro = 1 ORDER BY Linea)")
            .toString();
    };
    const struct
    {
        QStringList Respuestas;
        const char *Estados;
        const char *Aviso;
    } casos[] = {
        {{QStringLiteral("NO")}, "Pendiente Terminado Pendiente Pendiente", nullptr},
        {{QStringLiteral("SI"), QStringLiteral(" ")}, "Pendiente Terminado Pendiente Pendiente", nullptr},
        {{QStringLiteral("SI"), QStringLiteral("Servido")},
         "Pendiente Terminado Pendiente Pendiente",
         "¡ El Estado seleccionado no es Correcto !"},
        {{QStringLiteral("SI"), QStringLiteral("Anulado")}, "Anulado Terminado Anulado Anulado", nullptr},
    };
    for (const auto &caso : casos) {
        mensajes.Mostrados.clear();
        mensajes.Respuestas = caso.Respuestas;
        form->CambiarelEstadoaTodaslasLneasnoTerminadas1Click(nullptr);
        EXPECT_EQ(estados(), QString::fromLatin1(caso.Estados)) << caso.Respuestas.join(u'|').toStdString();
        EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
                  caso.Aviso ? QStringList{QString::fromUtf8(caso.Aviso)} : QStringList());
    }
    // The order's state follows its lines: of the lines not cancelled, all finished.
    EXPECT_EQ(EscalarEmpresa("SELECT Estado FROM PEDIDO WHERE NumeroRegistro = 1").toString().trimmed(),
              QStringLiteral("Terminado"));
    // The other order is pending in all its lines and must remain so: the command is limited to
    // the order on screen.
    EXPECT_EQ(EscalarEmpresa("SELECT group_concat(Estado, ' ') FROM LPEDIDO WHERE NumeroRegistro = 2").toString(),
              QStringLiteral("Pendiente Pendiente Pendiente"));

    mensajes.Respuestas = {QStringLiteral("SI"), QStringLiteral("20/02/2027")};
    form->CambiarlaFechadeEntregaaTodaslasLneas1Click(nullptr);
    // The delivery date, unlike the state, is also given to the finished line, hence four rows.
    // The count covers the whole table, so a date written into the lines of order 2 would raise it
    // to seven.
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM LPEDIDO WHERE FechaEntrega = ?",
                             {QDateTime(QDate(2027, 2, 20), QTime(0, 0))})
                  .toInt(),
              4);
}

TEST_F(PedipediTest, PromotionsAndACardPaymentAreRefusedWithTheirReasons)
{
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("PARAPEDI"), QStringLiteral("PARAFACT")}));
    Empresa("INSERT INTO PARAFACT (IdRegistro, ServirPrevistoPorCantidad) VALUES (1, 'SI')");
    // Each preparation creates one reason for refusal: a planned line, a shipped line, a promotion
    // on a line, or a promotion on the header. The last two are stored in different tables but
    // give the same warning.
    const struct
    {
        const char *Preparacion;
        const char *Aviso;
    } promociones[] = {
        {"UPDATE LPEDIDO SET Estado = 'Previsto' WHERE NumeroRegistro = 1 AND Linea = 3",
         "¡ No se pueden aplicar promociones a este pedido !"},
        {"INSERT INTO LALBARAN (NumeroAlbaran, Linea, NumeroRegistro, LineaRegistro) VALUES (5, 1, 1, 2)",
         "¡No se pueden aplicar promociones un pedido parcial o totalmente servido!"},
        {"UPDATE LPEDIDO SET CodigoPromocion = 'P1' WHERE NumeroRegistro = 1 AND Linea = 1",
         "¡Este pedido ya tiene promociones aplicadas!"},
        {"UPDATE PEDIDO SET CodigoPromocion = 'G1' WHERE NumeroRegistro = 1",
         "¡Este pedido ya tiene promociones aplicadas!"},
    };
    for (const auto &caso : promociones) {
        // Everything the previous case changed is put back first. If a shipped line or a promotion
        // were left over, a later case could be refused for that older reason and the comparison
        // would prove nothing.
        Empresa("UPDATE LPEDIDO SET Estado = 'Pendiente', CodigoPromocion = ''");
        Empresa("UPDATE PEDIDO SET Estado = 'Pendiente', CodigoPromocion = ''");
        Empresa("DELETE FROM LALBARAN");
        Empresa(QString::fromLatin1(caso.Preparacion));
        mensajes.Mostrados.clear();
        form->pbAplicar_PromocionesClick(nullptr);
        EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList{QString::fromUtf8(caso.Aviso)}) << caso.Preparacion;
    }

    Empresa("DELETE FROM LALBARAN");
    // The order has payment method 5 and a payment request already dated. The configuration of
    // each case then decides how far the command gets before it stops.
    Empresa("UPDATE PEDIDO SET CodigoFPago = 5, FechaSolicitudTPVVirtual = ? WHERE NumeroRegistro = 1",
            {QDateTime(QDate(2026, 11, 2), QTime(10, 0))});
    // Without configuration the command complains about the parameters. With method 6 the order,
    // which uses 5, is not a card payment and nothing is said. With method 5 the command gets as
    // far as the earlier request and refuses a second one.
    const struct
    {
        const char *Configuracion;
        const char *Aviso; // empty: silent
    } pagos[] = {
        {"", "Debe tener rellenados los parámetros de configuración del TPV Virtual para solicitar el pago"},
        {"CodigoFPago=6", ""},
        {"CodigoFPago=5", "No puede volver a generar una solicitud de pago para este documento"},
    };
    for (const auto &caso : pagos) {
        Empresa("DELETE FROM PARAPEDI");
        Empresa("INSERT INTO PARAPEDI (IdRegistro, Series, CfgTPVVirtual) VALUES (1, 'NO', ?)",
                {QString::fromLatin1(caso.Configuracion)});
        TModuloDatos::RefrescarTabla(MDPedidos->Parametros);
        mensajes.Mostrados.clear();
        form->pbDinero_SolicitarPagoTPVVirtualClick(nullptr);
        // The warnings here are empty texts, not null pointers as in the test of the states, so
        // the first character is what tells a silent case from one with a warning.
        EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
                  *caso.Aviso ? QStringList{QString::fromUtf8(caso.Aviso)} : QStringList())
            << caso.Configuracion;
    }
}

namespace {

namespace io = importacionofertas;

// Adds two quotations of customer 1 to the orders. Quotation 40 has two lines on offer; 41 has one
// on offer and one already accepted, which is what separates "all the lines that can be chosen"
// from "all the lines of the quotation".
class OfertasPedidoTest : public PedipediTest
{
protected:
    void SetUp() override
    {
        PedipediTest::SetUp();
        ASSERT_TRUE(
            ExistenciaTablasOK({QStringLiteral("OFERTA"), QStringLiteral("LOFERTA"), QStringLiteral("MONEDA")}));
        Empresa("INSERT INTO MONEDA (Codigo, Descripcion, Cambio, Decimales) VALUES (1, 'EUR', 1, 2)");
        // Both articles exist, so the lines made from them pass the order's check. A test that
        // wants a refused line uses a code that is not in this table.
        Empresa("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('A', 'Tornillo'), ('B', 'Tuerca')");
        Oferta(40, 1, "O'BRIEN");
        Linea(40, 1, "A", "3", "10", "Ofertada");
        Linea(40, 2, "B", "2", "5", "Ofertada");
        Oferta(41, 1, "Otra");
        Linea(41, 1, "B", "4", "5", "Ofertada");
        Linea(41, 2, "A", "1", "10", "Aceptada");
        // The hook takes the place of the sales code that sets a quotation's global state and just
        // writes down which number was asked for. Tests can then check both that it was called and
        // how many times.
        GanchosComercial().AsignaEstadoOferta = [this](const QVariant &Numero) {
            estadosAsignados << Numero.toInt();
            return QString();
        };
    }
    void TearDown() override
    {
        // The hook outlives the test object, and the lambda in it holds this. It has to be taken
        // out before the fixture is destroyed, or a later import would call into an object that no
        // longer exists.
        GanchosComercial().AsignaEstadoOferta = nullptr;
        PedipediTest::TearDown();
    }
    // The header carries values that a new order should take over, such as the reference, the
    // remarks and the 4% commercial discount. A test can recognise them because the fixture's
    // orders have none of them.
    void Oferta(int Numero, int Cliente, const char *Referencia)
    {
        Empresa("INSERT INTO OFERTA (NumeroOferta, CodigoCliente, SuReferencia, EstadoGlobal, CodigoMoneda, Cambio, "
                "TipoPortes, PesoNeto, Observaciones, DtoComercial) VALUES (?, ?, ?, 'Ofertada', 1, 1, 'Debidos', 7, "
                "'Nota', 4)",
                {Numero, Cliente, QString::fromLatin1(Referencia)});
    }
    // Every line gets the discounts 10, 5 and 0, applied one after the other, and 21% tax. An
    // amount calculated from it is therefore 0.9 x 0.95 = 0.855 of quantity by price.
    void Linea(int Numero, int Linea, const char *Articulo, const char *Cantidad, const char *Precio,
               const char *Estado)
    {
        Empresa("INSERT INTO LOFERTA (NumeroOferta, Linea, CodigoCliente, CodigoArticulo, Descripcion, Cantidad, "
                "Precio, Dto1, Dto2, Dto3, PorcentajeIVA, Estado) VALUES (?, ?, 1, ?, ?, ?, ?, 10, 5, 0, 21, ?)",
                {Numero, Linea, QString::fromLatin1(Articulo), QStringLiteral("Pieza ") + QString::fromLatin1(Articulo),
                 QString::fromLatin1(Cantidad).toDouble(), QString::fromLatin1(Precio).toDouble(),
                 QString::fromLatin1(Estado)});
    }
    // The quantity is given as text so that it becomes an exact decimal. Parse is dereferenced
    // without a check, so the text must be a valid number.
    static io::TLineaElegida Elegida(int Numero, int Linea, const char *Cantidad, const char *Estado)
    {
        return {Numero, Linea, *Decimal::Parse(QString::fromLatin1(Cantidad)), QString::fromLatin1(Estado)};
    }
    QString EstadosOferta(int Numero)
    {
        return EscalarEmpresa("SELECT group_concat(Estado, ' ') FROM (SELECT Estado FROM LOFERTA WHERE NumeroOferta "
                              "= ? ORDER BY Linea)",
                              {Numero})
            .toString();
    }
    QList<int> estadosAsignados;
};

} // namespace

TEST_F(OfertasPedidoTest, AQuotationIsWholeOnlyWithEveryLineAndItsWholeQuantity)
{
    // A quantity short by 0.00001 still counts as the whole, one short by 0.0001 does not, and
    // more than was quoted counts as accepted too. The margin absorbs rounding without hiding a
    // real difference.
    EXPECT_EQ(io::EstadoPropuesto(Decimal(10), *Decimal::Parse(QStringLiteral("9.99999"))), QStringLiteral("Aceptada"));
    EXPECT_EQ(io::EstadoPropuesto(Decimal(10), *Decimal::Parse(QStringLiteral("9.9999"))), QStringLiteral("Ofertada"));
    EXPECT_EQ(io::EstadoPropuesto(Decimal(10), Decimal(12)), QStringLiteral("Aceptada"));
    const struct
    {
        QList<io::TLineaElegida> Lineas;
        bool Parcial;
    } casos[] = {
        {{}, false},
        {{Elegida(40, 1, "3", "Aceptada"), Elegida(40, 2, "2", "Aceptada")}, false},
        {{Elegida(40, 1, "3", "Aceptada"), Elegida(40, 2, "1", "Ofertada")}, true},
        {{Elegida(40, 1, "3", "Aceptada")}, true},
        {{Elegida(40, 1, "3", "Aceptada"), Elegida(40, 2, "2", "Aceptada"), Elegida(41, 1, "4", "Aceptada")}, true},
        // A line not offered here still counts as part of the quotation.
        {{Elegida(41, 1, "4", "Aceptada")}, true},
    };
    for (const auto &caso : casos)
        EXPECT_EQ(io::EsOfertaParcial(caso.Lineas), caso.Parcial) << caso.Lineas.size();
}

TEST_F(OfertasPedidoTest, QuotationLinesBecomeANewOrderAndTakeTheirStates)
{
    // The first flag asks for a new order; the later calls pass false and write into the order on
    // screen. The new order gets number 3, the next after the two of the fixture, and the form
    // ends up standing on it.
    form->ImportarLineasOferta({Elegida(40, 1, "3", "Aceptada"), Elegida(40, 2, "2", "Denegada")}, true, true);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList());
    EXPECT_EQ(form->CampoClave()->AsInteger(), 3);
    const auto pedido = [&](const char *Campo) {
        return EscalarEmpresa(QStringLiteral("SELECT ") + QString::fromLatin1(Campo) +
                              QStringLiteral(" FROM PEDIDO WHERE NumeroRegistro = 3"))
            .toString();
    };
    // The apostrophe in the reference has to arrive unchanged, which would fail if the value were
    // pasted into the SQL text without quoting.
    EXPECT_EQ(pedido("SuPedido"), QStringLiteral("O'BRIEN"));
    EXPECT_EQ(pedido("Observaciones"), QStringLiteral("Nota"));
    EXPECT_EQ(pedido("DtoComercial").toDouble(), 4.0);
    // The denied line makes no order line; the other keeps its quotation's price and discounts.
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM LPEDIDO WHERE NumeroRegistro = 3").toInt(), 1);
    QStringList linea;
    for (const char *campo : {"Linea", "CodigoArticulo", "Cantidad", "Importe", "NumeroOferta", "LineaOferta"})
        linea << EscalarEmpresa(QStringLiteral("SELECT ") + QString::fromLatin1(campo) +
                                QStringLiteral(" FROM LPEDIDO WHERE NumeroRegistro = 3"))
                     .toString();
    EXPECT_EQ(linea.join(u' '), QStringLiteral("1 A 3.00000000 25.65000000 40 1"));
    EXPECT_EQ(EstadosOferta(40), QStringLiteral("Aceptada Denegada"));
    // Two lines of quotation 40 changed their state, but the global state of the quotation is
    // asked for once, after its lines are done.
    EXPECT_EQ(estadosAsignados, QList<int>{40});

    // Into the current order: a denied line alone still changes its quotation line and its state.
    estadosAsignados.clear();
    ASSERT_TRUE(form->Table1->FindKey({1}));
    form->ImportarLineasOferta({Elegida(41, 1, "4", "Denegada")}, false, true);
    EXPECT_EQ(Filas(), QStringLiteral("3/7"));
    EXPECT_EQ(EstadosOferta(41), QStringLiteral("Denegada Aceptada"));
    EXPECT_EQ(estadosAsignados, QList<int>{41});

    // A line the order refuses leaves its quotation line as it was; the next one goes on.
    Linea(41, 3, "ZZZ", "1", "10", "Ofertada");
    Linea(41, 4, "A", "2", "10", "Ofertada");
    mensajes.Mostrados.clear();
    form->ImportarLineasOferta({Elegida(41, 3, "1", "Aceptada"), Elegida(41, 4, "2", "Aceptada")}, false, true);
    EXPECT_EQ(EstadosOferta(41), QStringLiteral("Denegada Aceptada Ofertada Aceptada"));
    EXPECT_EQ(Filas(), QStringLiteral("3/8"));
    EXPECT_EQ(mensajes.Lineas(), QStringList{QStringLiteral("C:No existe el Artículo. ¿Desea crearlo ahora?")});
}

// A line whose key another took meanwhile is told as an existing record, any other failure of its write as its
// quotation's state not updated; neither keeps the line or changes the state.
TEST_F(OfertasPedidoTest, ALineWhoseKeyIsTakenIsToldAsAnExistingRecord)
{
    // The first trigger inserts a row with the same key just before the real insert, which then
    // fails on the duplicate key, as if another user had been quicker. The second one makes the
    // insert fail for a reason that has nothing to do with the key.
    const struct
    {
        const char *Disparador;
        QString Aviso;
    } casos[] = {
        {"INSERT INTO LPEDIDO (NumeroRegistro, Linea, CodigoArticulo, Cantidad, Estado) VALUES (NEW.NumeroRegistro, "
         "NEW.Linea, 'B', 1, 'Pendiente')",
         QStringLiteral("¡ El registro ya existe !")},
        {"SELECT RAISE(ABORT, 'disco lleno')", QStringLiteral("¡ El estado de la oferta no ha sido actualizado !")},
    };
    for (const auto &c : casos) {
        // The condition on quotation 40 limits the trigger to the imported line; the row the
        // trigger itself inserts carries no quotation number. When the insert fails, SQLite undoes
        // the whole statement together with that row, which is why the count stays at "2/6".
        Sqlite3(QStringLiteral("CREATE TRIGGER OcupaLinea BEFORE INSERT ON LPEDIDO WHEN NEW.NumeroOferta = 40 BEGIN "
                               "%1; END")
                    .arg(QLatin1String(c.Disparador)));
        mensajes.Mostrados.clear();
        form->ImportarLineasOferta({Elegida(40, 1, "3", "Aceptada")}, false, true);
        // The trigger is removed before the checks, so that the next case can create one under the
        // same name.
        Sqlite3(QStringLiteral("DROP TRIGGER OcupaLinea"));
        EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList{c.Aviso}) << c.Disparador;
        EXPECT_EQ(Filas(), QStringLiteral("2/6")) << c.Disparador;
        EXPECT_EQ(EstadosOferta(40), QStringLiteral("Ofertada Ofertada")) << c.Disparador;
    }
}

TEST_F(OfertasPedidoTest, TheDialogHandsOverTheMarkedLinesOrNothing)
{
    // Runs the dialog once with a scripted user and returns its choice, one text per line as
    // "quotation/line quantity state". The script has to be in place before the dialog opens,
    // because the modal call blocks until something closes it. The customer is passed through the
    // global CodigoClienteOfertas, also set beforehand.
    const auto importar = [&](const std::function<void(TfPEDIIOFE &)> &Accion, bool *Parcial = nullptr) {
        TModalScript guion;
        guion.Answer([&](TForm &F) { Accion(static_cast<TfPEDIIOFE &>(F)); });
        CodigoClienteOfertas = 1;
        TfPEDIIOFE dialogo(nullptr);
        dialogo.ImportacionOfertas();
        if (Parcial)
            *Parcial = dialogo.EsOfertaParcial;
        QStringList filas;
        for (const io::TLineaElegida &l : dialogo.Elegidas())
            filas << QString::number(l.NumeroOferta) + u'/' + QString::number(l.Linea) + u' ' +
                         l.Cantidad.Normalized().ToString() + u' ' + l.Estado;
        return filas;
    };
    bool parcial = true;
    QStringList vistas;
    // A whole quotation marked at once, alone: not partial.
    EXPECT_EQ(importar(
                  [&](TfPEDIIOFE &F) {
                      vistas << QString::number(F.Oferta->RecordCount());
                      ASSERT_TRUE(F.Oferta->FindKey({40}));
                      vistas << QString::number(F.LTemporal->RecordCount());
                      // A double click on the grid of quotations marks every line of the current
                      // one at its full quantity, so both come back accepted. The counts taken
                      // along the way show two quotations on offer and two lines in quotation 40.
                      F.DBGrid1DblClick(F.DBGrid1);
                      TModalScript::Press(QStringLiteral("pbConforme"))(F);
                  },
                  &parcial),
              (QStringList{"40/1 3 Aceptada", "40/2 2 Aceptada"}));
    EXPECT_EQ(vistas, (QStringList{"2", "2"}));
    EXPECT_FALSE(parcial);

    // One line of the other quotation, its quantity lowered and then denied.
    EXPECT_EQ(importar(
                  [&](TfPEDIIOFE &F) {
                      ASSERT_TRUE(F.Oferta->FindKey({41}));
                      // Quotation 41 has two lines, but the one already accepted cannot be chosen
                      // again and is not listed. The selection is reported as partial for that
                      // reason, even though every line shown was marked.
                      EXPECT_EQ(F.LTemporal->RecordCount(), 1);
                      F.DBGrid2DblClick(F.DBGrid2);
                      // A state picked in its own column stays.
                      F.DBGrid2->SetSelectedIndex(4);
                      F.LTemporal->Edit();
                      F.LTemporal->FieldByName(QStringLiteral("Estado"))->SetAsString(QStringLiteral("Denegada"));
                      F.LTemporal->Post();
                      TModalScript::Press(QStringLiteral("pbConforme"))(F);
                  },
                  &parcial),
              QStringList{"41/1 4 Denegada"});
    EXPECT_TRUE(parcial);

    // Cancel: nothing, whatever was marked.
    EXPECT_EQ(importar([](TfPEDIIOFE &F) {
                  F.DBGrid1DblClick(F.DBGrid1);
                  TModalScript::Press(QStringLiteral("pbCancelar"))(F);
              }),
              QStringList());
}

// The reader works on the text of the bank's answer alone, so this test needs neither the database
// nor the form. That text is a list of name=value lines ended by CR LF and closed by a row of
// dashes.
TEST(SituacionPagoPedido, OnlyAFinishedPaymentWithACodeBelowAHundredIsApproved)
{
    const QString base =
        QStringLiteral("Numero Pedido=000000017\r\nFecha=30/03/2024\r\nHora=12:30\r\nImporte=123.45\r\n");
    // The code is compared as a number: "0000" and "99" are below a hundred, while "0190" is 190
    // in spite of its leading zero. An answer without a code is not approved even when it is
    // finished, and neither is a good code on a payment that is still pending.
    const struct
    {
        const char *Resto;
        bool Aprobada;
    } casos[] = {
        {"Código Respuesta=0000\r\nEstado=Finalizado\r\n--------", true},
        {"Código Respuesta=99\r\nEstado=Finalizado\r\n--------", true},
        {"Código Respuesta=0190\r\nEstado=Finalizado\r\n--------", false},
        {"Estado=Finalizado\r\n--------", false},
        {"Código Respuesta=0000\r\nEstado=Pendiente\r\n--------", false},
    };
    for (const auto &caso : casos) {
        const QString respuesta = base + QString::fromUtf8(caso.Resto);
        const accionespedido::TSituacionPago situacion = accionespedido::LeerSituacionPago(respuesta);
        EXPECT_EQ(situacion.Aprobada, caso.Aprobada) << caso.Resto;
        EXPECT_EQ(situacion.Texto.contains(u"Estado=Aprobada"), caso.Aprobada) << caso.Resto;
        // The payment date is checked for approved answers, where it is made from the separate
        // Fecha and Hora lines: 30/03/2024 and 12:30.
        if (caso.Aprobada) {
            EXPECT_EQ(situacion.FechaPago, QDateTime(QDate(2024, 3, 30), QTime(12, 30)));
        }
    }
}

namespace {

namespace ev = estructuravariable;

// Article P by its empty route: part C1 (twice, as two items of the route),
// sub-assembly S by its route RS with part C2; by route R2 only part C3.
class EstructurasPedidoTest : public PedipediTest
{
protected:
    void SetUp() override
    {
        PedipediTest::SetUp();
        ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("RUTA"), QStringLiteral("COMPONEN")}));
        Empresa("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('P', 'Mesa'), ('S', 'Tablero'), ('C1', 'Pata'), "
                "('C2', 'Tabla'), ('C3', 'Pie'), ('X', 'Tornillo')");
        // Route R2 is inserted ahead of the empty route. A form that simply took the first stored
        // row as its default would open with the wrong one.
        Empresa("INSERT INTO RUTA (CodigoArticulo, CodigoRuta, Descripcion, Version) VALUES ('P', 'R2', 'Otra', "
                "'V2'), ('P', '', 'Normal', 'V1'), ('S', 'RS', 'Tablero', '')");
        const auto componente = [&](const char *Articulo, const char *Ruta, int Secuencia, const char *Codigo,
                                    const char *RutaComponente, const char *Cantidad, const char *Tipo,
                                    const char *Variable) {
            Empresa("INSERT INTO COMPONEN (CodigoArticulo, CodigoRuta, NumeroSecuencia, CodigoComponente, "
                    "CodigoRutaComponente, Cantidad, Tipo, ComponenteVariable, NumeroOperacion, DescuentoManual) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 10, 'NO')",
                    {QString::fromLatin1(Articulo), QString::fromLatin1(Ruta), Secuencia, QString::fromLatin1(Codigo),
                     QString::fromLatin1(RutaComponente), QString::fromLatin1(Cantidad).toDouble(),
                     QString::fromLatin1(Tipo), QString::fromLatin1(Variable)});
        };
        componente("P", "", 1, "C1", "", "4", "Pieza", "SI");
        componente("P", "", 2, "S", "RS", "1", "Conjunto", "NO");
        // The same part written in lower case, with the same quantity. The structure must show C1
        // a single time with 4 units, so the two are recognised as one component and their
        // quantities are not added up to 8.
        componente("P", "", 3, "c1", "", "4", "Pieza", "SI");
        componente("S", "RS", 1, "C2", "", "2.5", "Pieza", "NO");
        componente("P", "R2", 1, "C3", "", "3", "Pieza", "SI");
        // The pop-up works on the current order line, so that line is changed to article P, the
        // lines are read again and the table is put on the first of them before any test opens the
        // structure form.
        Empresa("UPDATE LPEDIDO SET CodigoArticulo = 'P' WHERE NumeroRegistro = 1 AND Linea = 1");
        TModuloDatos::RefrescarTabla(form->Table2);
        form->Table2->First();
    }
    // The line's structure form through the lines' pop-up, Accion acting on it.
    void Estructura(const std::function<void(TfPEDICOMP &)> &Accion)
    {
        TModalScript guion;
        guion.Answer([&](TForm &F) { Accion(static_cast<TfPEDICOMP &>(F)); });
        form->IntroduccindeEstructurasVariables1Click(nullptr);
        // If the form did not open, the action would not run and its expectations would pass
        // unnoticed. An empty script queue proves that it was really used.
        EXPECT_EQ(guion.Pending(), 0);
    }
    // Within this class the name hides the inherited count of orders and lines. Each text reads
    // article, route, component, new component, new quantity, new type and whether it is variable,
    // so an empty route appears as two slashes in a row.
    static QStringList Filas(const QList<ev::TComponente> &Componentes)
    {
        QStringList filas;
        for (const ev::TComponente &c : Componentes)
            filas << QStringList{c.CodigoArticulo,
                                 c.CodigoRuta,
                                 c.CodigoComponente,
                                 c.NuevoComponente,
                                 c.NuevaCantidad.Normalized().ToString(),
                                 c.NuevoTipo,
                                 c.ComponenteVariable}
                         .join(u'/');
        return filas;
    }
    static QStringList Guardados() { return Filas(ev::ComponentesPedido(1, 1)); }
    // The structure of P by its empty route, with the parts of a sub-assembly placed right after
    // it. C2 carries article S and route RS because it belongs to the sub-assembly and not to P
    // itself.
    static inline const QStringList Normal = {"P//C1/C1/4/Pieza/SI", "P//S/S/1/Conjunto/NO", "S/RS/C2/C2/2.5/Pieza/NO"};
};

} // namespace

TEST_F(EstructurasPedidoTest, TheStructureOfARouteGivesEachComponentOnceWithTheRouteOfItsArticle)
{
    EXPECT_EQ(Filas(ev::EstructuraArticulo(QStringLiteral("P"), {})), Normal);
    EXPECT_EQ(Filas(ev::EstructuraArticulo(QStringLiteral("P"), QStringLiteral("R2"))),
              QStringList{"P/R2/C3/C3/3/Pieza/SI"});
    // An article that has no route gives an empty list and not an error.
    EXPECT_TRUE(ev::EstructuraArticulo(QStringLiteral("X"), {}).isEmpty());

    // RutaPorDefecto answers with a position in the list. A blank code wins wherever it stands,
    // and a code of spaces counts as blank, so the third list gives 1. Without a blank one the
    // first route is taken, and an empty list gives -1.
    const auto rutas = [](std::initializer_list<const char *> Codigos) {
        QList<ev::TRuta> lista;
        for (const char *c : Codigos)
            lista.append({QString::fromLatin1(c), {}, {}});
        return ev::RutaPorDefecto(lista);
    };
    EXPECT_EQ(rutas({"", "R2"}), 0);
    EXPECT_EQ(rutas({"R1", "R2"}), 0);
    EXPECT_EQ(rutas({"R1", " ", "R2"}), 1);
    EXPECT_EQ(rutas({}), -1);
}

TEST_F(EstructurasPedidoTest, ALineStartsFromItsDefaultRouteAndStoresEveryRowItsUserChanged)
{
    QStringList vistas;
    Estructura([&](TfPEDICOMP &F) {
        // Nothing is stored for this line yet: the form starts from the blank route, loads its
        // normal structure, and has nothing to remove, hence the disabled button.
        EXPECT_EQ(F.RutaElegida(), QString());
        EXPECT_EQ(F.EditDescripcion->Text(), QStringLiteral("Normal"));
        EXPECT_FALSE(F.pbEliminar->Enabled());
        EXPECT_EQ(Filas(F.Componentes()), Normal);
        // A component dropped by its quantity, never by deleting its row.
        ASSERT_TRUE(F.Temporal->Locate(QStringLiteral("CodigoComponente"), QStringLiteral("C1"), {}));
        // Setting the quantity to 0 keeps the row, so that the stored structure records that the
        // part was dropped. Deleting the row is refused with EAbort and an explanation.
        F.Temporal->Edit();
        F.Temporal->FieldByName(QStringLiteral("NuevaCantidad"))->SetAsString(QStringLiteral("0"));
        F.Temporal->Post();
        EXPECT_THROW(F.Temporal->Delete(), EAbort);
        // The fixed components hidden are stored all the same.
        F.VerComponentesFijos->SetChecked(false);
        vistas << QString::number(F.Temporal->RecordCount());
        // A row added by hand: a variable part of the line's article.
        F.Temporal->Append();
        F.Temporal->FieldByName(QStringLiteral("CodigoComponente"))->SetAsString(QStringLiteral("X"));
        F.Temporal->FieldByName(QStringLiteral("NuevoComponente"))->SetAsString(QStringLiteral("X"));
        F.Temporal->FieldByName(QStringLiteral("NuevaCantidad"))->SetAsString(QStringLiteral("2"));
        F.Temporal->Post();
        TModalScript::Press(QStringLiteral("pbGrabar"))(F);
        EXPECT_EQ(F.ModalResult(), mrOk);
    });
    EXPECT_EQ(vistas, QStringList{"1"});
    EXPECT_EQ(mensajes.Textos(QStringLiteral("I")),
              QStringList{"Para eliminar un componente, asigne cero a la cantidad."});
    // All four rows are stored, including the one at quantity 0, the two that were hidden and the
    // one added by hand. They are numbered 1 to 4 without gaps.
    EXPECT_EQ(Guardados(), (QStringList{"P//C1/C1/0/Pieza/SI", "P//S/S/1/Conjunto/NO", "S/RS/C2/C2/2.5/Pieza/NO",
                                        "P//X/X/2/Pieza/SI"}));
    EXPECT_EQ(EscalarEmpresa("SELECT group_concat(Linea, ',') FROM COMPOPED WHERE NumeroRegistro = 1 AND "
                             "LineaRegistro = 1")
                  .toString(),
              QStringLiteral("1,2,3,4"));
}

TEST_F(EstructurasPedidoTest, StoredRowsChangeOnlyWhenStoredAgainOrRemoved)
{
    QList<ev::TComponente> guardados = ev::EstructuraArticulo(QStringLiteral("P"), QStringLiteral("R2"));
    // The stored quantity is 7, where route R2 itself says 3. That difference tells, in each later
    // step, whether the form shows the stored rows or has built them again from the route.
    guardados.first().NuevaCantidad = *Decimal::Parse(u"7");
    ASSERT_EQ(ev::GrabarComponentes(1, 1, guardados), QString());
    const QStringList antes = Guardados();

    // Another route, then "&Cancelar": the stored rows stay.
    Estructura([&](TfPEDICOMP &F) {
        EXPECT_EQ(F.RutaElegida(), QStringLiteral("R2"));
        EXPECT_TRUE(F.pbEliminar->Enabled());
        EXPECT_EQ(Filas(F.Componentes()), QStringList{"P/R2/C3/C3/7/Pieza/SI"});
        // Choosing the item in code is followed by a direct call of its handler, which loads the
        // structure of the blank route. The change lives in the form's temporary table, so
        // cancelling leaves the stored rows alone.
        F.EditCodigoRuta->SetItemIndex(F.EditCodigoRuta->findData(QString()));
        F.EditCodigoRutaClick(F.EditCodigoRuta);
        EXPECT_EQ(Filas(F.Componentes()), Normal);
        TModalScript::Press(QStringLiteral("pbCancelar"))(F);
    });
    EXPECT_EQ(Guardados(), antes);

    // "&Restablecer" then "&Grabar" replaces them; "&Eliminar" removes them.
    Estructura([&](TfPEDICOMP &F) {
        // Resetting goes back to the structure of the route the stored rows came from: R2 again,
        // but with its own quantity 3 instead of 7. Nothing is replaced until the rows are stored.
        F.pbRestablecerClick(F.pbRestablecer);
        EXPECT_EQ(Filas(F.Componentes()), QStringList{"P/R2/C3/C3/3/Pieza/SI"});
        TModalScript::Press(QStringLiteral("pbGrabar"))(F);
    });
    EXPECT_EQ(Guardados(), QStringList{"P/R2/C3/C3/3/Pieza/SI"});
    Estructura([&](TfPEDICOMP &F) { TModalScript::Press(QStringLiteral("pbEliminar"))(F); });
    EXPECT_EQ(Guardados(), QStringList());
}

TEST_F(EstructurasPedidoTest, ARowThatCannotBeStoredLeavesTheStoredRowsAndTheFormOpen)
{
    // A table of an older layout, without the manual-deduction column: no row can be written.
    Empresa("CREATE TABLE COMPOPED (NumeroRegistro INTEGER, LineaRegistro INTEGER, Linea INTEGER, CodigoArticulo "
            "VARCHAR(30), CodigoRuta VARCHAR(10), CodigoComponente VARCHAR(30), CodigoRutaComponente VARCHAR(10), "
            "NuevoComponente VARCHAR(30), CodigoRutaNuevoComponente VARCHAR(10), NuevaCantidad FLOAT, NuevoTipo "
            "VARCHAR(15), NuevaOperacion INTEGER, ComponenteVariable VARCHAR(2))");
    Empresa("INSERT INTO COMPOPED VALUES (1, 1, 1, 'P', 'R2', 'C3', '', 'C3', '', 3, 'Pieza', 10, 'SI')");
    const QStringList antes = Guardados();
    ASSERT_EQ(antes, QStringList{"P/R2/C3/C3/3/Pieza/SI"});
    mensajes.Mostrados.clear();
    Estructura([&](TfPEDICOMP &F) {
        F.EditCodigoRuta->SetItemIndex(F.EditCodigoRuta->findData(QString()));
        F.EditCodigoRutaClick(F.EditCodigoRuta);
        // Storing replaces the old rows, so a failed write must bring them back. The form shows
        // its warning, stays open with ModalResult at mrNone and keeps the rows the user chose.
        // The script has to cancel afterwards, or the modal call would not return.
        TModalScript::Press(QStringLiteral("pbGrabar"))(F);
        EXPECT_EQ(F.ModalResult(), mrNone);
        EXPECT_EQ(Filas(F.Componentes()), Normal);
        TModalScript::Press(QStringLiteral("pbCancelar"))(F);
    });
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList{"¡Error grabando los componentes del pedido!"});
    EXPECT_EQ(Guardados(), antes);
}

TEST_F(PedipediTest, TheRemarksHeadingsAndTheZoomWorkOnTheOrderShown)
{
    const auto item = [&](const char *Nombre) {
        auto *i = dynamic_cast<TMenuItem *>(form->FindComponent(QString::fromLatin1(Nombre)));
        EXPECT_NE(i, nullptr) << Nombre;
        return i;
    };
    // The two menu items add their headings one after the other to the remarks of the order. Both
    // texts must be kept, on separate lines, and reach the database once the header is posted.
    item("InsertarObservacionesDePedido")->Click();
    item("InsertarAvisoDePicking")->Click();
    form->GrabarDatos(form->Table1);
    EXPECT_EQ(EscalarEmpresa("SELECT Observaciones FROM PEDIDO WHERE NumeroRegistro = 1").toString(),
              QStringLiteral("Observaciones de Pedido=\r\nAviso de Picking="));

    // The "Stocks" page: the line's figures and what its notes shipped, while
    // it shows and the footer is not zoomed away.
    Empresa("INSERT INTO LALBARAN (NumeroAlbaran, Linea, NumeroRegistro, LineaRegistro, CodigoArticulo, Cantidad) "
            "VALUES (5, 1, 1, 1, 'A', 1)");
    form->Table2->First();
    form->PageControl1->SetActivePage(form->Pagina(QStringLiteral("PagStocks")));
    form->PageControl1Change(nullptr);
    EXPECT_EQ(form->EditCantidadEnviada->Text().trimmed(), QStringLiteral("1"));
    EXPECT_FALSE(dynamic_cast<TEdit *>(form->FindComponent(QStringLiteral("EditDisponible")))->Text().isEmpty());

    form->pbGrid_Zoom->click();
    // isVisibleTo asks whether the control would show if the form did, which gives a usable answer
    // even when the form itself is not on screen.
    EXPECT_FALSE(form->PageControl1->isVisibleTo(form));
    EXPECT_FALSE(form->P5->isVisibleTo(form));
    form->Table2->Next();
    // With the page zoomed away, moving to another line empties the figures instead of working
    // them out for a page no one sees.
    EXPECT_TRUE(form->EditCantidadEnviada->Text().isEmpty());
    form->pbGrid_Zoom->click();
    EXPECT_TRUE(form->PageControl1->isVisibleTo(form));
    EXPECT_TRUE(form->P5->isVisibleTo(form));
}

TEST_F(PedipediTest, ALineLaunchesItsManufacturingOrderOnlyWhenItMayWithItsValues)
{
    QList<accionespedido::TLanzamientoOrden> lanzadas;
    // The hook receives the launch in place of the real manufacturing program and collects its
    // data. It refers to a local list, so it has to be removed at the end of the test, before that
    // list is gone.
    accionespedido::GanchoLanzamientoOrden() = [&](const accionespedido::TLanzamientoOrden &Datos) {
        lanzadas << Datos;
    };
    const auto lanzar = [&](const QStringList &Respuestas) {
        mensajes.Mostrados.clear();
        mensajes.Respuestas = Respuestas;
        form->LanzarunaOrdendeFabricacinconDilogo1Click(nullptr);
        return mensajes.Textos(QStringLiteral("A"));
    };
    Empresa("UPDATE PEDIDO SET SuPedido = 'O''BRIEN' WHERE NumeroRegistro = 1");
    // A planned line is refused at once with a warning. No answers are laid down because no
    // question may come before that check.
    Empresa("UPDATE LPEDIDO SET Estado = 'Previsto' WHERE NumeroRegistro = 1 AND Linea = 1");
    form->Table1->Refresh();
    TModuloDatos::RefrescarTabla(form->Table2);
    form->Table2->First();
    EXPECT_EQ(lanzar({}), QStringList{"¡No puede lanzar una Orden de Fabricación de una previsión!"});

    Empresa("UPDATE LPEDIDO SET Estado = 'Pendiente', NumeroOrden = 12, SuLineaPedido = '3', Observaciones = 'Urge' "
            "WHERE NumeroRegistro = 1 AND Linea = 1");
    TModuloDatos::RefrescarTabla(form->Table2);
    form->Table2->First();
    // An order already launched asks first; "NO" there or to the launch stops.
    EXPECT_EQ(lanzar({QStringLiteral("NO")}), QStringList());
    EXPECT_EQ(lanzar({QStringLiteral("SI"), QStringLiteral("NO")}), QStringList());
    EXPECT_TRUE(lanzadas.isEmpty());
    EXPECT_EQ(lanzar({QStringLiteral("SI"), QStringLiteral("SI")}), QStringList());
    ASSERT_EQ(lanzadas.size(), 1);
    // The order number is passed on as "order/line". The remarks join the customer's own order and
    // line numbers, then the remarks of the line after a line break, and the apostrophe arrives as
    // it was stored.
    EXPECT_EQ(lanzadas[0].NumeroPedido, QStringLiteral("1/1"));
    EXPECT_EQ(lanzadas[0].CodigoArticulo, QStringLiteral("A"));
    EXPECT_EQ(lanzadas[0].CodigoCliente, 1);
    EXPECT_EQ(lanzadas[0].Observaciones, QStringLiteral("Su Pedido N. O'BRIEN/3\r\nUrge"));
    accionespedido::GanchoLanzamientoOrden() = nullptr;
}

// "Solo Lectura" on the order form shows the order and changes nothing;
// "Ninguno" refuses it from its menu item and from a drill-down, whatever
// title the drill-down checks.
TEST_F(PedipediTest, ReadOnlyChangesNothingAndNoneRefusesEveryWayIn)
{
    // The fixture opened the form before the user's rights were changed. It is closed, and the
    // waiting events handled, so that the menu opens a new one under the new rights.
    form->Close();
    QApplication::processEvents();
    General(QStringLiteral("UPDATE USUARIO SET ProgramasSoloLectura = ? WHERE Codigo = 'ADMIN'"),
            {QStringLiteral("Introducción de Pedidos de Cliente")});
    auto *menu = dynamic_cast<TMenuItem *>(principal->FindComponent(QStringLiteral("IntroduccinPedidos1")));
    ASSERT_NE(menu, nullptr);
    menu->Click();
    auto *lectura = dynamic_cast<TfPEDIPEDI *>(principal->Instancia(QStringLiteral("fPEDIPEDI")));
    ASSERT_NE(lectura, nullptr);
    ASSERT_TRUE(lectura->Table1->FindKey({1}));
    // These are the ways the form offers to change something: buttons, direct edits of both
    // tables, an added line and the remarks. The deletion gets a "SI" beforehand, so that it is
    // the read-only right that stops it and not the confirmation.
    const std::function<void()> intentos[] = {
        [&] { lectura->AgregarDocumentoClick(nullptr); },
        [&] {
            mensajes.Respuestas = {QStringLiteral("SI")};
            lectura->EliminarDocumentoClick(nullptr);
        },
        [&] { lectura->Table1->Edit(); },
        [&] { lectura->Table2->Edit(); },
        [&] { lectura->Table2->Append(); },
        [&] { lectura->InsertarObservaciones(QStringLiteral("Aviso de Picking=")); },
    };
    for (const auto &intento : intentos) {
        // An attempt may be refused by an exception or simply do nothing, and both are accepted.
        // What counts is that neither table is left in an edit state and that the stored rows are
        // unchanged.
        try {
            intento();
        } catch (const std::exception &) {
        }
        EXPECT_EQ(lectura->Table1->State(), TDataSetState::dsBrowse);
        EXPECT_EQ(lectura->Table2->State(), TDataSetState::dsBrowse);
    }
    EXPECT_EQ(Filas(), QStringLiteral("2/6"));
    EXPECT_EQ(EscalarEmpresa("SELECT ifnull(Observaciones, '') FROM PEDIDO WHERE NumeroRegistro = 1").toString(),
              QString());
    lectura->Close();
    QApplication::processEvents();

    General(QStringLiteral("UPDATE USUARIO SET ProgramasSoloLectura = '', ProgramasNoAccesibles = 'Introducción de "
                           "Pedidos de Cliente' WHERE Codigo = 'ADMIN'"));
    mensajes.Mostrados.clear();
    menu->Click();
    // The second way in, opening order 1 from elsewhere in the program. It must give the same
    // message as the menu, and no instance of the form may exist afterwards.
    AccederAPedidoCliente(1);
    EXPECT_EQ(principal->Instancia(QStringLiteral("fPEDIPEDI")), nullptr);
    EXPECT_EQ(mensajes.Textos(), (QStringList{"Vd. no tiene acceso al programa Introducción de Pedidos de Cliente",
                                              "Vd. no tiene acceso al programa Introducción de Pedidos de Cliente"}));
}

// A new rate prices every line again with the header, or nothing is kept.
TEST_F(PedipediTest, ARateChangeStoresTheHeaderWithItsRepricedLinesOrNothing)
{
    // Changes the rate in the window and posts it, answering "SI" to the question about pricing
    // the lines again. The events are processed afterwards so that anything the post left for the
    // event loop is done before the checks. A failed assertion in here leaves the lambda, not the
    // test.
    const auto cambiar = [&](const QString &Cambio) {
        ASSERT_TRUE(form->Table1->FindKey({1}));
        form->Table1->Edit();
        form->Table1->FieldByName(QStringLiteral("Cambio"))->SetAsString(Cambio);
        mensajes.Mostrados.clear();
        mensajes.Respuestas = {QStringLiteral("SI")};
        form->GrabarDatos(form->Table1);
        QApplication::processEvents();
    };
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("TARIFA"), QStringLiteral("CLIEARTI"), QStringLiteral("MONEDA")}));
    Empresa("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('A', 'Tornillo')");
    Sqlite3("CREATE TRIGGER LPEDIDO_NO BEFORE UPDATE ON LPEDIDO WHEN NEW.Linea = 2 BEGIN SELECT RAISE(ABORT, "
            "'bloqueada'); END");
    cambiar(QStringLiteral("2"));
    EXPECT_TRUE(mensajes.Textos(QStringLiteral("A"))
                    .contains(QStringLiteral("¡ La transacción no ha sido completada !. Inténtelo de nuevo.")))
        << mensajes.Textos().join(u'|').toStdString();
    EXPECT_EQ(Sqlite3("SELECT Cambio FROM PEDIDO WHERE NumeroRegistro = 1"), QStringList{"1"});
    EXPECT_EQ(form->Table1->FieldByName(QStringLiteral("Cambio"))->AsString(), QStringLiteral("1"));

    Sqlite3("DROP TRIGGER LPEDIDO_NO");
    Empresa("UPDATE LPEDIDO SET Cantidad = 2 * Linea WHERE NumeroRegistro = 1");
    Empresa("INSERT INTO LALBARAN (NumeroAlbaran, Linea, NumeroRegistro, LineaRegistro, CodigoArticulo, Cantidad) "
            "VALUES (5, 1, 1, 3, 'A', 1)");
    Empresa("UPDATE CLIENTE SET Tarifa = 1");
    Empresa("INSERT INTO TARIFA (CodigoArticulo, NumeroTarifa, Precio) VALUES ('A', 1, 10)");
    cambiar(QStringLiteral("2"));
    EXPECT_EQ(Sqlite3("SELECT Cambio FROM PEDIDO WHERE NumeroRegistro = 1"), QStringList{"2"})
        << mensajes.Textos().join(u'|').toStdString();
    // The window shows the header and the lines as stored.
    EXPECT_EQ(form->Table1->FieldByName(QStringLiteral("Cambio"))->AsString(), QStringLiteral("2"));
    // Walks through the lines as the window holds them and compares them with the database.
    // Trailing zeros are removed on the window's side, so that 5 and 5.00000000 do not count as
    // different.
    QStringList enPantalla;
    for (form->Table2->First(); !form->Table2->Eof(); form->Table2->Next())
        enPantalla << QStringList{form->Table2->FieldByName(QStringLiteral("Linea"))->AsString(),
                                  form->Table2->FieldByName(QStringLiteral("Precio"))->AsBCD().Normalized().ToString(),
                                  form->Table2->FieldByName(QStringLiteral("Importe"))->AsBCD().Normalized().ToString()}
                          .join(u'|');
    EXPECT_EQ(enPantalla,
              Sqlite3("SELECT Linea, Precio, Importe FROM LPEDIDO WHERE NumeroRegistro = 1 ORDER BY Linea"));
    // Each line shows what is left to ship of it, as the stored lines give it.
    QStringList pendientes, guardados;
    for (form->Table2->First(); !form->Table2->Eof(); form->Table2->Next()) {
        pendientes
            << form->Table2->FieldByName(QStringLiteral("PendienteEnviarLinea"))->AsBCD().Normalized().ToString();
        // The database function gives the reference figure for each line, and a null result is
        // taken as zero.
        guardados << Decimal::FromVariant(
                         EscalarEmpresa(QStringLiteral("SELECT dbo.fnZembro_CantidadPteEnviarPedido(1, %1)")
                                            .arg(form->Table2->FieldByName(QStringLiteral("Linea"))->AsInteger())))
                         .value_or(Decimal())
                         .Normalized()
                         .ToString();
    }
    EXPECT_EQ(pendientes, guardados);
    EXPECT_EQ(pendientes, (QStringList{"2", "4", "5"}));
}

// A re-post asks before it changes a line anything was shipped of, as each re-post finds the shipments then:
// a "NO" leaves that line as it was.
TEST_F(PedipediTest, EachRepostAsksBeforeChangingTheLinesShippedAsItFindsThem)
{
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("TARIFA"), QStringLiteral("CLIEARTI"), QStringLiteral("MONEDA")}));
    Empresa("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('A', 'Tornillo')");
    Empresa("INSERT INTO TARIFA (CodigoArticulo, NumeroTarifa, Precio) VALUES ('A', 1, 10)");
    Empresa("UPDATE CLIENTE SET Tarifa = 1");
    Empresa("UPDATE LPEDIDO SET Cantidad = 2");
    form->Table2->Refresh();
    const QString pregunta = QStringLiteral("La línea se ha servido parcialmente. ¿Desea continuar en cualquier caso?");
    const struct
    {
        const char *Cambio;
        int Linea, Enviada; // shipped before the re-post (none: 0)
        // The first answer is for pricing the lines again; the rest go to the shipped lines in
        // their order.
        QStringList Respuestas;
        int Preguntas;
        QStringList Importes;
    } casos[] = {
        {"2", 0, 0, {QStringLiteral("SI")}, 0, {"1|10", "2|10", "3|10"}},
        {"4", 2, 1, {QStringLiteral("SI"), QStringLiteral("NO")}, 1, {"1|5", "2|10", "3|5"}},
        {"5", 3, 2, {QStringLiteral("SI"), QStringLiteral("NO"), QStringLiteral("NO")}, 2, {"1|4", "2|10", "3|5"}},
    };
    int albaran = 0;
    for (const auto &c : casos) {
        if (c.Linea)
            Empresa("INSERT INTO LALBARAN (NumeroAlbaran, Linea, NumeroRegistro, LineaRegistro, CodigoArticulo, "
                    "Cantidad) VALUES (?, 1, 1, ?, 'A', ?)",
                    {++albaran, c.Linea, c.Enviada});
        ASSERT_TRUE(form->Table1->FindKey({1}));
        form->Table1->Edit();
        form->Table1->FieldByName(QStringLiteral("Cambio"))->SetAsString(QString::fromLatin1(c.Cambio));
        mensajes.Mostrados.clear();
        mensajes.Respuestas = c.Respuestas;
        form->GrabarDatos(form->Table1);
        QApplication::processEvents();
        EXPECT_EQ(mensajes.Textos(QStringLiteral("C")).count(pregunta), c.Preguntas) << c.Cambio;
        EXPECT_EQ(Sqlite3("SELECT Linea, Importe FROM LPEDIDO WHERE NumeroRegistro = 1 ORDER BY Linea"), c.Importes)
            << c.Cambio << mensajes.Textos().join(u'|').toStdString();
    }
}

// A re-post counts what was shipped of each line as the delivery notes' function does, in the alternative
// unit when the company sells in it without ordering in it: a line shipped only in the other unit is not
// asked about.
TEST_F(PedipediTest, ARepostCountsWhatWasShippedInTheUnitTheCompanySellsIn)
{
    ASSERT_TRUE(ExistenciaTablasOK(
        {QStringLiteral("TARIFA"), QStringLiteral("CLIEARTI"), QStringLiteral("MONEDA"), QStringLiteral("PARAGENE")}));
    Empresa("INSERT INTO ARTICULO (Codigo, Descripcion, UnidadAlternativaVenta) VALUES ('A', 'Tornillo', 'CAJA')");
    Empresa("INSERT INTO TARIFA (CodigoArticulo, NumeroTarifa, Precio) VALUES ('A', 1, 10)");
    Empresa("UPDATE CLIENTE SET Tarifa = 1");
    Empresa("UPDATE LPEDIDO SET Cantidad = 2");
    // The parameter table may or may not have its row already, so the row is added or updated. A
    // second row would leave open which of the two is read.
    if (EscalarEmpresa("SELECT COUNT(*) FROM PARAGENE").toInt() == 0)
        Empresa("INSERT INTO PARAGENE (CantidadUdAltVenta, UdAltVentaEnPedido) VALUES ('SI', 'NO')");
    else
        Empresa("UPDATE PARAGENE SET CantidadUdAltVenta = 'SI', UdAltVentaEnPedido = 'NO'");
    // Line 1 shipped in the order's unit only, line 2 in the alternative unit.
    Empresa("INSERT INTO LALBARAN (NumeroAlbaran, Linea, NumeroRegistro, LineaRegistro, CodigoArticulo, Cantidad, "
            "Cantidad2) VALUES (1, 1, 1, 1, 'A', 1, 0), (1, 2, 1, 2, 'A', 0, 1)");
    form->Table2->Refresh();
    ASSERT_TRUE(form->Table1->FindKey({1}));
    form->Table1->Edit();
    form->Table1->FieldByName(QStringLiteral("Cambio"))->SetAsString(QStringLiteral("2"));
    mensajes.Mostrados.clear();
    mensajes.Respuestas = {QStringLiteral("SI"), QStringLiteral("NO")};
    form->GrabarDatos(form->Table1);
    QApplication::processEvents();
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C"))
                  .count(QStringLiteral("La línea se ha servido parcialmente. ¿Desea continuar en cualquier caso?")),
              1)
        << mensajes.Textos().join(u'|').toStdString();
    EXPECT_EQ(Sqlite3("SELECT Linea, Importe FROM LPEDIDO WHERE NumeroRegistro = 1 ORDER BY Linea"),
              (QStringList{"1|10", "2|0", "3|10"}))
        << mensajes.Textos().join(u'|').toStdString();
}

// What a re-post's lines share (the agent's commission, the currency's decimals) is read by each re-post as
// it then stands.
TEST_F(PedipediTest, EachRepostPricesTheLinesWithWhatTheyShareAsItStandsThen)
{
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("TARIFA"), QStringLiteral("CLIEARTI"), QStringLiteral("MONEDA"),
                                    QStringLiteral("AGENTE"), QStringLiteral("COMISION")}));
    Empresa("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('A', 'Tornillo')");
    Empresa("INSERT INTO TARIFA (CodigoArticulo, NumeroTarifa, Precio) VALUES ('A', 1, 10)");
    Empresa("UPDATE CLIENTE SET Tarifa = 1");
    Empresa("INSERT INTO AGENTE (Codigo, Nombre) VALUES (4, 'Cuatro')");
    Empresa("INSERT INTO COMISION (CodigoAgente, NumeroComision, Comision) VALUES (4, 1, 3)");
    // Any currency row already present is removed, so that the decimals come from the row inserted
    // next.
    Empresa("DELETE FROM MONEDA");
    Empresa("INSERT INTO MONEDA (Codigo, Descripcion, Cambio, Decimales) VALUES (1, 'EUR', 1, 2)");
    Empresa("UPDATE PEDIDO SET CodigoAgente = 4");
    form->Table1->Refresh();
    // Posts a new rate and returns line, amount and commission as stored. The form is not told
    // about changes made between two calls, so it has to read the shared values itself each time.
    const auto regrabar = [&](const QString &Cambio) {
        EXPECT_TRUE(form->Table1->FindKey({1}));
        form->Table1->Edit();
        form->Table1->FieldByName(QStringLiteral("Cambio"))->SetAsString(Cambio);
        mensajes.Respuestas = {QStringLiteral("SI")};
        form->GrabarDatos(form->Table1);
        QApplication::processEvents();
        return Sqlite3("SELECT Linea, Importe, Comision FROM LPEDIDO WHERE NumeroRegistro = 1 ORDER BY Linea");
    };
    // The lines have quantity 1, so the amount is 10 / 3 = 3.33 with two decimals.
    EXPECT_EQ(regrabar(QStringLiteral("3")), (QStringList{"1|3.33|3", "2|3.33|3", "3|3.33|3"}));
    Empresa("UPDATE COMISION SET Comision = 2");
    Empresa("UPDATE MONEDA SET Decimales = 1");
    // Now 10 / 6 gives 1.7 with one decimal, and the commission is 2. Had the decimals or the
    // commission been kept from the first post, the result would be 1.67 or 3.
    EXPECT_EQ(regrabar(QStringLiteral("6")), (QStringList{"1|1.7|2", "2|1.7|2", "3|1.7|2"}))
        << mensajes.Textos().join(u'|').toStdString();
}

// After a re-post, stored or undone, the window shows the order as stored: the footer's totals and, once
// stored, the stock page of the line the grid is left on (the last); and the lines follow each order reached after,
// also when the header itself could not be stored.
TEST_F(PedipediTest, AfterARepostTheWindowShowsTheStoredOrderAndFollowsTheOrdersReached)
{
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("TARIFA"), QStringLiteral("CLIEARTI"), QStringLiteral("MONEDA")}));
    Empresa("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('A', 'Tornillo')");
    Empresa("INSERT INTO TARIFA (CodigoArticulo, NumeroTarifa, Precio) VALUES ('A', 1, 10)");
    Empresa("UPDATE CLIENTE SET Tarifa = 1");
    Empresa("UPDATE LPEDIDO SET Cantidad = Linea WHERE NumeroRegistro = 1");
    Empresa("INSERT INTO LALBARAN (NumeroAlbaran, Linea, NumeroRegistro, LineaRegistro, CodigoArticulo, Cantidad) "
            "VALUES (5, 1, 1, 3, 'A', 1)");
    form->Table2->Refresh();
    form->PageControl1->SetActivePage(form->Pagina(QStringLiteral("PagStocks")));
    const auto lineas = [&] {
        QStringList vistas;
        for (form->Table2->First(); !form->Table2->Eof(); form->Table2->Next())
            vistas << form->Table2->FieldByName(QStringLiteral("NumeroRegistro"))->AsString() + u'|' +
                          form->Table2->FieldByName(QStringLiteral("Importe"))->AsBCD().Normalized().ToString();
        return vistas;
    };
    // The first case stores rate 2, and the other two try rate 4 and fail, one at a line and one
    // at the header. Both must leave rate 2 and its amounts, so the expected figures are the same
    // in all the cases.
    const struct
    {
        const char *Caso;
        const char *Cambio;
        const char *Bloqueo; // a trigger refusing a write
        const char *Pie;     // the footer's subtotal after a re-post that ran
    } casos[] = {
        {"stored", "2", nullptr, "30,00"},
        {"a line refused: undone", "4",
         "CREATE TRIGGER BLOQUEO BEFORE UPDATE ON LPEDIDO WHEN NEW.Linea = 3 BEGIN SELECT RAISE(ABORT, 'no'); END",
         "30,00"},
        {"the header refused", "4",
         "CREATE TRIGGER BLOQUEO BEFORE UPDATE ON PEDIDO BEGIN SELECT RAISE(ABORT, 'no'); END", nullptr},
    };
    for (const auto &c : casos) {
        if (c.Bloqueo)
            Sqlite3(c.Bloqueo);
        ASSERT_TRUE(form->Table1->FindKey({1}));
        ASSERT_TRUE(form->Table2->Locate(QStringLiteral("Linea"), 1));
        form->PageControl1Change(nullptr);
        form->Table1->Edit();
        form->Table1->FieldByName(QStringLiteral("Cambio"))->SetAsString(QString::fromLatin1(c.Cambio));
        mensajes.Respuestas = {QStringLiteral("SI")};
        form->GrabarDatos(form->Table1);
        // When the header could not be stored, its table is still being edited. The edit is given
        // up here, as a user would do, before the test moves on to other orders.
        if (TFormDocumento::Editando(form->Table1))
            form->Table1->Cancel();
        QApplication::processEvents();
        if (c.Bloqueo)
            Sqlite3("DROP TRIGGER BLOQUEO");
        EXPECT_EQ(Sqlite3("SELECT Cambio FROM PEDIDO WHERE NumeroRegistro = 1"), QStringList{"2"}) << c.Caso;
        if (c.Pie) {
            EXPECT_EQ(form->EditSubtotal->Caption(), QString::fromLatin1(c.Pie)) << c.Caso;
        }
        if (!c.Bloqueo) {
            // The text is taken before the page is worked out again. If both agree, the page was
            // already up to date when the post ended and did not need this call.
            const QString hoja = form->EditCantidadEnviada->Text();
            form->MostrarStocksLinea();
            EXPECT_EQ(hoja, form->EditCantidadEnviada->Text()) << c.Caso;
            EXPECT_EQ(hoja.trimmed(), QStringLiteral("1")) << c.Caso;
        }
        EXPECT_EQ(lineas(), (QStringList{"1|5", "1|10", "1|15"})) << c.Caso;
        // Moving to order 2 must bring its own lines, recognised by their number and by amounts
        // still at 0. Lines that stopped following the header after a failed post would show here.
        ASSERT_TRUE(form->Table1->FindKey({2}));
        EXPECT_EQ(lineas(), (QStringList{"2|0", "2|0", "2|0"})) << c.Caso;
    }
}

// After a header post the grid shows each line as stored: what another user wrote before the post, what the
// database wrote while the lines were re-posted, and, the re-post undone, the lines as they were.
TEST_F(PedipediTest, AfterAHeaderPostTheGridShowsEveryLineAsStored)
{
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("TARIFA"), QStringLiteral("CLIEARTI"), QStringLiteral("MONEDA")}));
    Empresa("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('A', 'Tornillo')");
    Empresa("INSERT INTO TARIFA (CodigoArticulo, NumeroTarifa, Precio) VALUES ('A', 1, 10)");
    Empresa("UPDATE CLIENTE SET Tarifa = 1");
    form->Table2->Refresh();
    const auto enPantalla = [&] {
        QStringList filas;
        for (form->Table2->First(); !form->Table2->Eof(); form->Table2->Next())
            filas << form->Table2->FieldByName(QStringLiteral("Linea"))->AsString() + u'|' +
                         form->Table2->FieldByName(QStringLiteral("Observaciones"))->AsString() + u'|' +
                         form->Table2->FieldByName(QStringLiteral("Importe"))->AsBCD().Normalized().ToString();
        return filas;
    };
    // The cases follow on from one another, so remarks written in one appear in the next. The line
    // quantity is 1, which makes the amount 10 / 2 = 5 from the second case on, and the attempt at
    // rate 4 must not change it.
    const struct
    {
        const char *Caso;
        const char *Campo, *Valor;
        const char *Antes;   // another user's write once the order is on screen
        const char *Trigger; // the database's own writes while the header is posted
        QStringList Lineas;
    } casos[] = {
        {"a header change that re-posts nothing",
         "SuPedido",
         "X-1",
         "UPDATE LPEDIDO SET Observaciones = 'Otro' WHERE NumeroRegistro = 1 AND Linea = 2",
         nullptr,
         {"1||0", "2|Otro|0", "3||0"}},
        {"a re-post",
         "Cambio",
         "2",
         "UPDATE LPEDIDO SET Observaciones = 'Otro' WHERE NumeroRegistro = 1 AND Linea = 1",
         "CREATE TRIGGER ESCRITURA AFTER UPDATE OF Precio ON LPEDIDO WHEN NEW.Linea = 3 BEGIN UPDATE LPEDIDO SET "
         "Observaciones = 'Base' WHERE NumeroRegistro = NEW.NumeroRegistro AND Linea = NEW.Linea; END",
         {"1|Otro|5", "2|Otro|5", "3|Base|5"}},
        {"a re-post undone",
         "Cambio",
         "4",
         "UPDATE LPEDIDO SET Observaciones = 'Nuevo' WHERE NumeroRegistro = 1 AND Linea = 2",
         "CREATE TRIGGER ESCRITURA BEFORE UPDATE OF Precio ON LPEDIDO WHEN NEW.Linea = 3 BEGIN SELECT RAISE(ABORT, "
         "'no'); END",
         {"1|Otro|5", "2|Nuevo|5", "3|Base|5"}},
    };
    for (const auto &c : casos) {
        ASSERT_TRUE(form->Table1->FindKey({1}));
        // The other user's write comes after the order was brought on screen and before the post,
        // so the rows in the grid are out of date at that moment.
        Empresa(QString::fromLatin1(c.Antes));
        if (c.Trigger)
            Sqlite3(c.Trigger);
        form->Table1->Edit();
        form->Table1->FieldByName(QString::fromLatin1(c.Campo))->SetAsString(QString::fromLatin1(c.Valor));
        mensajes.Respuestas = {QStringLiteral("SI")};
        form->GrabarDatos(form->Table1);
        if (TFormDocumento::Editando(form->Table1))
            form->Table1->Cancel();
        QApplication::processEvents();
        if (c.Trigger)
            Sqlite3("DROP TRIGGER ESCRITURA");
        // The grid is compared first with the expected rows and then with the database. The pair
        // tells whether a failure lies in what was stored or in what is shown. Null remarks are
        // read as empty text, as the grid gives them.
        EXPECT_EQ(enPantalla(), c.Lineas) << c.Caso;
        EXPECT_EQ(enPantalla(), Sqlite3("SELECT Linea, IFNULL(Observaciones, ''), Importe FROM LPEDIDO WHERE "
                                        "NumeroRegistro = 1 ORDER BY Linea"))
            << c.Caso;
    }
}

// The grid shows what each line has left to ship as the lines and the delivery notes stand when the form reads
// the lines again, after a line posted through it or a re-post: what was shipped, finished or posted since counts.
TEST_F(PedipediTest, TheGridShowsWhatEachLineHasLeftToShipAsTheLinesAreReadAgain)
{
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("TARIFA"), QStringLiteral("CLIEARTI"), QStringLiteral("MONEDA")}));
    Empresa("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('A', 'Tornillo')");
    Empresa("INSERT INTO TARIFA (CodigoArticulo, NumeroTarifa, Precio) VALUES ('A', 1, 10)");
    Empresa("UPDATE CLIENTE SET Tarifa = 1");
    Empresa("UPDATE LPEDIDO SET Cantidad = 2 * Linea WHERE NumeroRegistro = 1");
    form->Table2->Refresh();
    QApplication::processEvents();
    // The column as the grid paints it.
    const auto enPantalla = [&] {
        // The cells are read from the grid's model, and the column is found by its title, so the
        // check covers the text a user sees and still holds if columns are moved.
        const QAbstractItemModel *modelo = form->DBGridLineas->View()->model();
        int columna = 0;
        while (columna < modelo->columnCount() &&
               modelo->headerData(columna, Qt::Horizontal).toString() != u"Pdte.Enviar")
            ++columna;
        QStringList filas;
        for (int fila = 0; fila < modelo->rowCount(); ++fila)
            filas << modelo->index(fila, columna).data().toString();
        return filas;
    };
    // Changes the quantity the way a user's entry does: the line's validation runs before the
    // post, so the rules that depend on the quantity are applied.
    const auto lineaGrabada = [&](int Linea, const char *Cantidad) {
        ASSERT_TRUE(form->Table2->Locate(QStringLiteral("Linea"), Linea));
        form->Table2->Edit();
        form->Table2->FieldByName(QStringLiteral("Cantidad"))->SetAsString(QString::fromLatin1(Cantidad));
        ASSERT_TRUE(form->Reglas().ValidacionLinea(QStringLiteral("Cantidad")));
        form->GrabarDatos(form->Table2);
    };
    const auto regrabado = [&](const char *Cambio) {
        ASSERT_TRUE(form->Table1->FindKey({1}));
        form->Table1->Edit();
        form->Table1->FieldByName(QStringLiteral("Cambio"))->SetAsString(QString::fromLatin1(Cambio));
        // One answer for pricing the lines again and one for each of the three lines, since some
        // of them have been shipped by the time this is called and bring a question of their own.
        mensajes.Respuestas = {QStringLiteral("SI"), QStringLiteral("SI"), QStringLiteral("SI"), QStringLiteral("SI")};
        form->GrabarDatos(form->Table1);
    };
    const auto albaran = [&](int Numero, int Linea, int Cantidad) {
        Empresa("INSERT INTO LALBARAN (NumeroAlbaran, Linea, NumeroRegistro, LineaRegistro, CodigoArticulo, Cantidad) "
                "VALUES (?, 1, 1, ?, 'A', ?)",
                {Numero, Linea, Cantidad});
    };
    // Nothing left to ship shows blank.
    const struct
    {
        const char *Caso;
        std::function<void()> Antes, Lectura;
        QStringList Pendientes;
    } casos[] = {
        {"a line posted", [] {}, [&] { lineaGrabada(1, "2"); }, {"2", "4", "6"}},
        {"line 2 shipped in part, a line posted",
         [&] { albaran(1, 2, 1); },
         [&] { lineaGrabada(1, "2"); },
         {"2", "3", "6"}},
        {"line 3 finished by another user, a re-post",
         [&] { Empresa("UPDATE LPEDIDO SET Estado = 'Terminado' WHERE NumeroRegistro = 1 AND Linea = 3"); },
         [&] { regrabado("2"); },
         {"2", "3", ""}},
        {"line 2 shipped again, its quantity posted",
         [&] { albaran(2, 2, 2); },
         [&] { lineaGrabada(2, "10"); },
         {"2", "7", ""}},
        {"line 1 shipped past its quantity, a re-post",
         [&] { albaran(3, 1, 5); },
         [&] { regrabado("4"); },
         {"", "7", ""}},
    };
    for (const auto &c : casos) {
        // Antes writes to the database without the form knowing, and Lectura is what makes the
        // form read its lines again. The grid has to reflect both.
        c.Antes();
        mensajes.Mostrados.clear();
        c.Lectura();
        QApplication::processEvents();
        EXPECT_EQ(enPantalla(), c.Pendientes) << c.Caso << " " << mensajes.Textos().join(u'|').toStdString();
        QStringList figuras, esperadas;
        for (const QString &linea : Sqlite3("SELECT Linea FROM LPEDIDO WHERE NumeroRegistro = 1 ORDER BY Linea"))
            figuras << Decimal::FromVariant(
                           EscalarEmpresa(
                               QStringLiteral("SELECT dbo.fnZembro_CantidadPteEnviarPedido(1, %1)").arg(linea)))
                           .value_or(Decimal())
                           .Normalized()
                           .ToString();
        // The grid leaves a zero blank while the database function returns 0, so the blanks are
        // turned into "0" before the two are compared.
        for (const QString &pendiente : c.Pendientes)
            esperadas << (pendiente.isEmpty() ? QStringLiteral("0") : pendiente);
        EXPECT_EQ(figuras, esperadas) << c.Caso;
    }
}

// Pictures for a person to look at, into the folder QVN_CAPTURAS names: an
// order in dollars with a line of each state, a partly shipped one, one with
// a promotion and an eco-tax line; each footer page; the quotation-line
// import and a line's variable structure.
TEST_F(OfertasPedidoTest, Captura)
{
    // Without the variable the test is skipped, so a normal run neither shows windows nor writes
    // files.
    const QString carpeta = qEnvironmentVariable("QVN_CAPTURAS");
    if (carpeta.isEmpty())
        GTEST_SKIP() << "QVN_CAPTURAS not set";
    // Waiting events are handled first so that the picture shows the finished layout. Saving does
    // not create folders, so the one named has to exist.
    const auto guardar = [&](QWidget &W, const QString &Nombre) {
        QApplication::processEvents();
        W.grab().save(QDir(carpeta).filePath(Nombre + QStringLiteral(".png")));
    };
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("RUTA"), QStringLiteral("COMPONEN")}));
    Empresa("INSERT INTO MONEDA (Codigo, Descripcion, Abreviatura, Cambio, Decimales) VALUES (2, 'Dólar', 'USD', "
            "1.08, 2)");
    Empresa("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('ECO', 'Ecotasa neumáticos'), ('C1', 'Pata')");
    Empresa("INSERT INTO RUTA (CodigoArticulo, CodigoRuta, Descripcion) VALUES ('A', '', 'Normal')");
    Empresa("INSERT INTO COMPONEN (CodigoArticulo, CodigoRuta, NumeroSecuencia, CodigoComponente, "
            "CodigoRutaComponente, Cantidad, Tipo, ComponenteVariable, NumeroOperacion, DescuentoManual) VALUES ('A', "
            "'', 1, 'C1', '', 4, 'Pieza', 'SI', 10, 'NO')");
    Empresa("UPDATE PEDIDO SET CodigoMoneda = 2, Cambio = 1.08, SuPedido = 'O''NEIL 7', Fecha = '2026-12-14', "
            "Nombre = 'Uno' WHERE NumeroRegistro = 1");
    // The three lines of the fixture make way for the ones below, which would otherwise clash with
    // their numbers.
    Empresa("DELETE FROM LPEDIDO WHERE NumeroRegistro = 1");
    const struct
    {
        int Linea;
        const char *Articulo, *Descripcion, *Estado, *Promocion;
    } lineas[] = {
        {1, "A", "Tornillo previsto", "Previsto", ""},
        {2, "A", "Tornillo servido en parte", "Pendiente", ""},
        {3, "B", "Tuerca terminada", "Terminado", ""},
        {4, "B", "Tuerca anulada", "Anulado", ""},
        {5, "A", "Tornillo en promoción", "Pendiente", "PROMO1"},
        {9000, "ECO", "Ecotasa neumáticos", "Pendiente", ""},
    };
    // All the lines have the same figures: 10 x 2.5 = 25, less 10% = 22.5. They differ in the
    // state, the promotion and the eco-tax article, which are what the pictures are meant to show.
    for (const auto &l : lineas)
        Empresa("INSERT INTO LPEDIDO (NumeroRegistro, Linea, CodigoCliente, CodigoArticulo, Descripcion, Cantidad, "
                "Precio, Dto1, Importe, PorcentajeIVA, Estado, CodigoPromocion) VALUES (1, ?, 1, ?, ?, 10, 2.5, 10, "
                "22.5, 21, ?, ?)",
                {l.Linea, QString::fromLatin1(l.Articulo), QString::fromUtf8(l.Descripcion),
                 QString::fromLatin1(l.Estado), QString::fromLatin1(l.Promocion)});
    Empresa("INSERT INTO LALBARAN (NumeroAlbaran, Linea, NumeroRegistro, LineaRegistro, CodigoArticulo, Cantidad) "
            "VALUES (5, 1, 1, 2, 'A', 4)");
    form->resize(1280, 800);
    form->show();
    TModuloDatos::RefrescarTabla(form->Table1);
    // Going to order 2 and back makes the form show order 1 afresh, with the currency and the
    // lines written since it was opened.
    ASSERT_TRUE(form->Table1->FindKey({2}));
    ASSERT_TRUE(form->Table1->FindKey({1}));
    form->Table2->First();
    guardar(*form, QStringLiteral("pedido"));
    for (int i = 0; i < form->PageControl1->PageCount(); ++i) {
        form->PageControl1->SetActivePage(form->PageControl1->Pages(i));
        form->PageControl1Change(nullptr);
        guardar(*form->PageControl1, QStringLiteral("pedido-pagina-%1").arg(i));
    }

    TModalScript guion;
    guion.Answer([&](TForm &F) {
        auto &dialogo = static_cast<TfPEDIIOFE &>(F);
        ASSERT_TRUE(dialogo.Oferta->FindKey({40}));
        dialogo.DBGrid1DblClick(dialogo.DBGrid1);
        guardar(F, QStringLiteral("importacion-ofertas"));
        TModalScript::Press(QStringLiteral("pbCancelar"))(F);
    });
    CodigoClienteOfertas = 1;
    TfPEDIIOFE importacion(nullptr);
    importacion.ImportacionOfertas();

    // The same script gets its second answer after the first dialog has closed. The check at the
    // end confirms that both forms were opened and closed again.
    guion.Answer([&](TForm &F) {
        guardar(F, QStringLiteral("estructura-variable"));
        TModalScript::Press(QStringLiteral("pbCancelar"))(F);
    });
    form->Table2->First();
    form->IntroduccindeEstructurasVariables1Click(nullptr);
    EXPECT_EQ(guion.Pending(), 0);
}

// Nothing on the form covers or cuts another thing: no two controls of a
// footer page overlap, and a currency's prices keep their whole titles.
TEST_F(OfertasPedidoTest, TheFooterPagesAndTheCurrencyTitlesShowWhole)
{
    // Direct children share one parent, so their positions can be compared; deeper ones lie inside
    // their own container. Each pair is looked at once, for every page of the footer.
    for (int i = 0; i < form->PageControl1->PageCount(); ++i) {
        const QList<QWidget *> controles =
            form->PageControl1->Pages(i)->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        for (int a = 0; a < controles.size(); ++a)
            for (int b = a + 1; b < controles.size(); ++b)
                EXPECT_FALSE(controles[a]->geometry().intersects(controles[b]->geometry()))
                    << controles[a]->objectName().toStdString() << " / " << controles[b]->objectName().toStdString();
    }

    Empresa("INSERT INTO MONEDA (Codigo, Descripcion, Abreviatura, Cambio, Decimales) VALUES (2, 'Dólar', 'USD', "
            "1.08, 2)");
    Empresa("UPDATE PEDIDO SET CodigoMoneda = 2 WHERE NumeroRegistro = 1");
    TModuloDatos::RefrescarTabla(form->Table1);
    ASSERT_TRUE(form->Table1->FindKey({2}));
    ASSERT_TRUE(form->Table1->FindKey({1}));
    QStringList titulos;
    for (int i = 0; i < form->DBGridLineas->Columns().Count(); ++i) {
        TColumn *c = form->DBGridLineas->Columns().Items(i);
        if (c->FieldName() != u"Precio" && c->FieldName() != u"Importe")
            continue;
        titulos << c->Title().Caption();
        // The column must be at least as wide as its title in the header's own font, or the
        // currency at the end would be cut off.
        EXPECT_GE(c->Width(),
                  form->DBGridLineas->View()->horizontalHeader()->fontMetrics().horizontalAdvance(c->Title().Caption()))
            << c->FieldName().toStdString();
    }
    // Comparing the collected titles also makes sure that both columns were found, since the loop
    // would pass without checking anything if neither were there.
    EXPECT_EQ(titulos, (QStringList{"Precio (USD)", "Importe (USD)"}));

    // The titles follow the currency's row as it stands when the order is shown again, its spaces aside.
    const auto titulosMoneda = [this] {
        QStringList leidos;
        for (int i = 0; i < form->DBGridLineas->Columns().Count(); ++i)
            if (TColumn *c = form->DBGridLineas->Columns().Items(i); c->FieldName() == u"Precio")
                leidos << c->Title().Caption();
        return leidos;
    };
    // The changes are applied one after the other to currency 2. Spaces around the abbreviation
    // are removed; without an abbreviation, or without the currency's row, the title is plain
    // "Precio" with no empty brackets; and once the row is back the title has its currency again.
    const struct
    {
        const char *cambio;
        const char *titulo;
    } cambios[] = {
        {"UPDATE MONEDA SET Abreviatura = ' US$ ' WHERE Codigo = 2", "Precio (US$)"},
        {"UPDATE MONEDA SET Abreviatura = NULL WHERE Codigo = 2", "Precio"},
        {"DELETE FROM MONEDA WHERE Codigo = 2", "Precio"},
        {"INSERT INTO MONEDA (Codigo, Descripcion, Abreviatura, Cambio, Decimales) VALUES (2, 'Dólar', 'USD', 1.08, "
         "2)",
         "Precio (USD)"},
    };
    for (const auto &c : cambios) {
        Empresa(QString::fromUtf8(c.cambio));
        // Leaving the order and returning is all that is done to the form after each change. The
        // titles therefore have to be made from the currency's row at that moment and not from a
        // value kept since the last time.
        ASSERT_TRUE(form->Table1->FindKey({2}));
        ASSERT_TRUE(form->Table1->FindKey({1}));
        EXPECT_EQ(titulosMoneda(), QStringList{QString::fromUtf8(c.titulo)}) << c.cambio;
    }
}
