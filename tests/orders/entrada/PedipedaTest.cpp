// Order entry by article on the program's main window: the lines of an
// article for a customer in the states checked; new lines typed with the
// real keys find or create their order by the customer's reference, header
// and line stored together or not at all; the line rules; and the pop-up
// menu's date change and manufacturing-order launch.
#include "EntradaPedidosFixture.h"

#include <support/ventanas/TecladoRejilla.h>

#include <genew/core/ConexionInicial.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/Lanzador.h>
#include <genew/modulo/ModuloDatos.h>
#include <orders/MDPedidos.h>
#include <orders/entrada/AccionesPedido.h>
#include <orders/entrada/Pedipeda.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>
#include <platform/ui/VirtualKeys.h>
#include <sales/MDFacturacion.h>

#include <QDir>
#include <QScopedValueRollback>
#include <QTableView>
#include <QTest>

using namespace qvn;
using namespace qvn::test;

namespace {

// Starts each test with the order entry form open over a small company: order 1 of customer 1 and
// order 2 of customer 2, so new orders count from 3. Seleccionar changes the article and customer,
// NuevaLinea types a line as a user would, Vistas reads what the form shows and Lineas what the
// database holds. Questions are answered from mensajes.Respuestas, which must be filled before the
// step that asks.
class PedipedaTest : public EntradaPedidosFixture
{
protected:
    void SetUp() override
    {
        EntradaPedidosFixture::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the set-up would go on with no window or database to work on.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(ExistenciaTablasOK(
            {QStringLiteral("PEDIDO"), QStringLiteral("LPEDIDO"), QStringLiteral("LALBARAN"), QStringLiteral("ALBARAN"),
             QStringLiteral("CLIENTE"), QStringLiteral("ARTICULO"), QStringLiteral("CLIEARTI"),
             QStringLiteral("PARAPEDI"), QStringLiteral("SERIE"), QStringLiteral("MONEDA"), QStringLiteral("TARIFA")}));
        Empresa("INSERT INTO MONEDA (Codigo, Descripcion, Cambio, Decimales) VALUES (1, 'Euro', 1, 2)");
        Empresa("INSERT INTO CLIENTE (Codigo, Nombre, CodigoMoneda, CodigoFPago) VALUES (1, 'Uno', 1, 3), (2, 'Dos', "
                "1, 3)");
        // The doubled quote stores the code D'OR, used to check that an article's quote does not
        // break the selection.
        Empresa("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('A', 'Tornillo'), ('D''OR', 'Dorado')");
        // With series off a new order is numbered without a question; the test of the headers
        // turns them on.
        Empresa("INSERT INTO PARAPEDI (IdRegistro, Series) VALUES (1, 'NO')");
        // Order 1 of customer 1, reference R-1, with a line of A in every state; one of customer 2.
        Empresa("INSERT INTO PEDIDO (NumeroRegistro, CodigoCliente, SuPedido, CodigoMoneda, Cambio, Estado) VALUES "
                "(1, 1, 'R-1', 1, 1, 'Pendiente'), (2, 2, 'R-2', 1, 1, 'Pendiente')");
        // The counter ties the line number to the state: 1/1 is Previsto, 1/2 Pendiente, 1/3
        // Terminado and 1/4 Anulado. The tests refer to the lines by these numbers.
        int linea = 0;
        for (const char *estado : {"Previsto", "Pendiente", "Terminado", "Anulado"})
            Empresa("INSERT INTO LPEDIDO (NumeroRegistro, Linea, Fecha, CodigoCliente, CodigoArticulo, Cantidad, "
                    "Estado) VALUES (1, ?, '2026-12-01', 1, 'A', 1, ?)",
                    {++linea, QString::fromLatin1(estado)});
        Empresa("INSERT INTO LPEDIDO (NumeroRegistro, Linea, Fecha, CodigoCliente, CodigoArticulo, Cantidad, Estado) "
                "VALUES (2, 1, '2026-12-01', 2, 'A', 1, 'Pendiente')");
        // Opened after the data is stored, since the form starts with article A and customer 1
        // already selected. The messages are cleared afterwards so that a test sees just its own.
        form = Abrir();
        ASSERT_NE(form, nullptr);
        mensajes.Mostrados.clear();
    }

    // Goes through the main menu's item, then asks the main window for the instance under its
    // registered name. A missing item, or an instance of another class, gives null, which SetUp
    // turns into a failure.
    TfPEDIPEDA *Abrir()
    {
        auto *item = dynamic_cast<TMenuItem *>(
            principal->FindComponent(QStringLiteral("IntroduccindePedidosdeClienteporArtculo1")));
        if (!item)
            return nullptr;
        item->Click();
        return dynamic_cast<TfPEDIPEDA *>(principal->Instancia(QStringLiteral("fPEDIPEDA")));
    }

    // Both boxes are filled before the one AplicarRango, so the lookup works on the new pair and
    // not on a new article with the former customer. The lookup may rewrite the boxes, as it does
    // for a customer's own article code.
    void Seleccionar(const QString &Articulo, const QString &Cliente)
    {
        form->EditCodigoArticulo->SetText(Articulo);
        form->EditCodigoCliente->SetText(Cliente);
        form->AplicarRango();
    }

    // The stored lines "order/line reference" in order.
    QStringList Lineas(const QString &Where)
    {
        // The LEFT JOIN keeps a line whose header is missing and shows it with "?", where a plain
        // join would hide it. The condition is pasted in as it stands, so it has to use the
        // aliases L and P.
        return Sqlite3(
            QStringLiteral("SELECT L.NumeroRegistro || '/' || L.Linea || ' ' || IFNULL(P.SuPedido, '?') FROM "
                           "LPEDIDO L LEFT JOIN PEDIDO P ON P.NumeroRegistro = L.NumeroRegistro WHERE ") +
            Where + QStringLiteral(" ORDER BY L.NumeroRegistro, L.Linea"));
    }

    // Walks the form's own table and so leaves it past its last row; a test that needs a current
    // line has to move to one afterwards. The rows come in the table's order, not sorted.
    QStringList Vistas()
    {
        QStringList filas;
        form->Table1->First();
        while (!form->Table1->Eof()) {
            filas << form->Table1->FieldByName(QStringLiteral("NumeroRegistro"))->AsString() + u'/' +
                         form->Table1->FieldByName(QStringLiteral("Linea"))->AsString();
            form->Table1->Next();
        }
        return filas;
    }

    // Selects the grid column by field name, because the typed text goes to the selected cell. If
    // no column has the field, the selection stays where it was.
    void Columna(const char *Campo)
    {
        for (int i = 0; i < form->DBGrid1->Columns().Count(); ++i)
            if (form->DBGrid1->Columns().Items(i)->FieldName() == QString::fromLatin1(Campo))
                form->DBGrid1->SetSelectedIndex(i);
    }

    // F5, the reference answered, the quantity typed into its cell and "Aceptar".
    void NuevaLinea(const QString &SuPedido, const QString &Cantidad)
    {
        // Queued before F5, because the form asks for the reference during the calls that follow.
        mensajes.Respuestas = {SuPedido};
        form->DBGrid1->SetFocus();
        QApplication::processEvents();
        Word f5 = vk::VK_F5;
        form->OnKeyDown()(form, f5, {});
        // A failure here leaves this helper but not the test that called it, which goes on to its
        // own checks.
        ASSERT_EQ(form->Table1->State(), TDataSetState::dsInsert);
        Columna("Cantidad");
        EscribirCeldaRejilla(form->DBGrid1->View(), Cantidad);
        // The next line started after the post keeps the reference it is offered.
        mensajes.Respuestas = {QStringLiteral("")};
        QTest::mouseClick(form->pbConforme, Qt::LeftButton);
        QApplication::processEvents();
        // After a successful post the form may already have begun the next line. Line number 0
        // marks one that was never filled in, and it is cancelled so that the next call starts
        // afresh. An insert that already has a number is left to the caller.
        if (form->Table1->State() == TDataSetState::dsInsert &&
            !form->Table1->FieldByName(QStringLiteral("Linea"))->AsInteger())
            form->Table1->Cancel();
    }

    TfPEDIPEDA *form = nullptr;
};

} // namespace

TEST_F(PedipedaTest, TheSelectionShowsTheArticlesLinesOfTheCustomerInTheStatesChecked)
{
    EXPECT_EQ(form->EditCodigoArticulo->text(), QStringLiteral("A"));
    EXPECT_EQ(form->EditCodigoCliente->text(), QStringLiteral("1"));
    EXPECT_EQ(Vistas(), QStringList{"1/2"});
    const struct
    {
        // In the order of casillas below: Previsto, Pendiente, Terminado, Anulado.
        std::array<bool, 4> ver;
        QString cliente;
        QStringList lineas;
    } casos[] = {
        {{true, true, true, true}, QStringLiteral("1"), {"1/1", "1/2", "1/3", "1/4"}},
        {{false, false, true, true}, QStringLiteral("1"), {"1/3", "1/4"}},
        {{false, true, false, false}, QStringLiteral("2"), {"2/1"}},
    };
    for (const auto &c : casos) {
        TCheckBox *casillas[] = {form->VerPrevisto, form->VerPendiente, form->VerTerminado, form->VerAnulado};
        for (int i = 0; i < 4; ++i)
            casillas[i]->SetChecked(c.ver[size_t(i)]);
        form->EditCodigoCliente->SetText(c.cliente);
        // Called once the four boxes and the customer are set, so that the view is judged on the
        // whole combination.
        form->VerClick(nullptr);
        QStringList vistas = Vistas();
        // The order of the view is not under test. Sorting as text is enough while the order and
        // line numbers have one digit.
        vistas.sort();
        EXPECT_EQ(vistas, c.lineas) << c.cliente.toStdString();
    }

    // A customer typed is a number or nothing is selected; a quoted article is only an article.
    mensajes.Mostrados.clear();
    Seleccionar(QStringLiteral("A"), QStringLiteral("1 OR 1=1"));
    // "A" picks the messages of one kind, those the line rules below list with the prefix "A:";
    // "C" is used for a question and "I:" for a notice.
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList{"¡El cliente no existe!"});
    Seleccionar(QStringLiteral("D'OR"), QStringLiteral("1"));
    EXPECT_EQ(form->EditDescripcionArticulo->text(), QStringLiteral("Dorado"));
    // The description proves that the article was found; the table is empty because D'OR has no
    // lines, not because the lookup failed.
    EXPECT_TRUE(form->Table1->IsEmpty());

    // A customer's own code for an article gives the article and the customer.
    Empresa("INSERT INTO CLIEARTI (CodigoCliente, CodigoArticulo, CodigoAlternativo) VALUES (2, 'A', 'SU-A')");
    mensajes.Mostrados.clear();
    // Customer 1 is typed, but SU-A is customer 2's code for article A, so the selection moves to
    // customer 2 without a message.
    Seleccionar(QStringLiteral("SU-A"), QStringLiteral("1"));
    EXPECT_EQ(form->EditCodigoArticulo->text(), QStringLiteral("A"));
    EXPECT_EQ(form->EditCodigoCliente->text(), QStringLiteral("2"));
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList());
    Seleccionar(QStringLiteral("NADA"), QStringLiteral("1"));
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList{"¡El artículo no existe!"});

    // An empty box, as on a company without articles or customers, is left without a word.
    for (TEdit *vacia : {form->EditCodigoArticulo, form->EditCodigoCliente}) {
        // A valid pair is restored on each turn, so one box at a time is empty.
        Seleccionar(QStringLiteral("A"), QStringLiteral("1"));
        mensajes.Mostrados.clear();
        vacia->SetText(QString());
        // The exit handler is called directly, and it has to be the one of the box just emptied.
        // AplicarRango after it must keep quiet as well.
        EXPECT_NO_THROW(vacia == form->EditCodigoArticulo ? form->EditCodigoArticuloExit(vacia)
                                                          : form->EditCodigoClienteExit(vacia));
        form->AplicarRango();
        EXPECT_EQ(mensajes.Textos(), QStringList()) << vacia->Name().toStdString();
    }
}

TEST_F(PedipedaTest, NewLinesFindOrCreateTheirOrderByTheCustomersReference)
{
    // Down (as the form opens): each line an order of its own, each line 1.
    ASSERT_TRUE(form->pbActivar_CreacionPedidosIncondicional->Down());
    NuevaLinea(QStringLiteral("O'BRIEN"), QStringLiteral("5"));
    NuevaLinea(QStringLiteral("O'BRIEN"), QStringLiteral("6"));
    EXPECT_EQ(Lineas(QStringLiteral("L.NumeroRegistro > 2")), (QStringList{"3/1 O'BRIEN", "4/1 O'BRIEN"}))
        << mensajes.Textos().join(u'|').toStdString();
    // The new header starts as Pendiente and takes payment method 3 from the customer.
    EXPECT_EQ(Sqlite3("SELECT Estado, CodigoCliente, CodigoFPago FROM PEDIDO WHERE NumeroRegistro = 4"),
              QStringList{"Pendiente|1|3"});

    // Up: the newest order of the reference gets the next line; a new reference a new order.
    QTest::mouseClick(form->pbActivar_CreacionPedidosIncondicional, Qt::LeftButton);
    ASSERT_FALSE(form->Reglas().CreacionIncondicional);
    // Orders 3 and 4 both carry O'BRIEN, and the line goes to the newer one as 4/2. R-1 is order
    // 1, which has four lines, so it gets 1/5. NUEVA matches none and opens order 5.
    NuevaLinea(QStringLiteral("O'BRIEN"), QStringLiteral("7"));
    NuevaLinea(QStringLiteral("R-1"), QStringLiteral("8"));
    NuevaLinea(QStringLiteral("NUEVA"), QStringLiteral("9"));
    // Adding 0 makes SQLite compare as a number even if the quantity was stored as text. The lines
    // from SetUp have quantity 1 and stay out.
    EXPECT_EQ(Lineas(QStringLiteral("L.Cantidad + 0 >= 5")),
              (QStringList{"1/5 R-1", "3/1 O'BRIEN", "4/1 O'BRIEN", "4/2 O'BRIEN", "5/1 NUEVA"}));

    // No reference: nothing is stored.
    mensajes.Mostrados.clear();
    NuevaLinea(QString(), QStringLiteral("10"));
    EXPECT_TRUE(mensajes.Textos(QStringLiteral("A")).contains("¡Debe introducir algún valor en el campo Su Pedido!"));
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM LPEDIDO WHERE Cantidad >= 10").toInt(), 0);
    // The two orders of SetUp and the three created above: the refused line left no header behind.
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM PEDIDO").toInt(), 5);
}

// The detail of what the customer was delivered of the article lists each
// delivery-note line with its values.
TEST_F(PedipedaTest, TheDeliveredDetailListsEachLinesValues)
{
    // Held in a variable so that the sales module is alive while the click handler runs; a
    // temporary would be gone by then.
    const auto facturacion = std::make_unique<TMDFacturacion>();
    Empresa("INSERT INTO ALBARAN (NumeroAlbaran, Fecha, CodigoCliente) VALUES (7, ?, 1)",
            {QDateTime(Clock::Today(), QTime(0, 0))});
    Empresa("INSERT INTO LALBARAN (NumeroAlbaran, Linea, NumeroRegistro, LineaRegistro, CodigoArticulo, Cantidad, "
            "NumeroLote) VALUES (7, 1, 1, 2, 'A', 3, 'L-1')");
    QString datos;
    // Puts the former hook back at the end of the scope, also when an ASSERT returns early. The
    // hook below writes into the local datos; as this object is declared after datos, it is
    // destroyed first, and the hook never outlives the string.
    const QScopedValueRollback restaurar(TModuloDatos::Ganchos().MantenimientoLista);
    TModuloDatos::Ganchos().MantenimientoLista = [&datos](const QString &, const QString &Datos) {
        datos = Datos;
        return QString();
    };
    form->EditCodigoArticulo->SetText(QStringLiteral("A"));
    form->EditCodigoCliente->SetText(QStringLiteral("1"));
    form->VerDetalledeCantidadEnviadadelArtculo1Click(nullptr);
    const QStringList campos = datos.split(u'|');
    // An ASSERT because the indexes below would run past the end of a shorter list.
    ASSERT_EQ(campos.size(), 13) << datos.toStdString();
    // Delivery note, line, lot and the order's reference.
    EXPECT_EQ(campos[0], QStringLiteral("7"));
    EXPECT_EQ(campos[1], QStringLiteral("1"));
    EXPECT_EQ(campos[5], QStringLiteral("L-1"));
    EXPECT_EQ(campos[7], QStringLiteral("R-1"));
}

TEST_F(PedipedaTest, AHeaderIsStoredOnlyWithItsLine)
{
    // A line that cannot be stored takes its new header with it.
    Sqlite3("CREATE TRIGGER LPEDIDO_NO BEFORE INSERT ON LPEDIDO BEGIN SELECT RAISE(ABORT, 'bloqueada'); END");
    // The trigger aborts the insert of the line, so a header saved on its own would show as a
    // third order.
    NuevaLinea(QStringLiteral("X"), QStringLiteral("5"));
    // The line that could not be stored is still being inserted and has to be dropped before the
    // next part begins.
    form->Table1->Cancel();
    QApplication::processEvents();
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM PEDIDO").toInt(), 2) << mensajes.Textos().join(u'|').toStdString();
    Sqlite3("DROP TRIGGER LPEDIDO_NO");

    // An unknown series stores no header under the number it cannot give, and no line.
    Empresa("UPDATE PARAPEDI SET Series = 'SI'");
    Empresa("INSERT INTO SERIE (Codigo, FormaPago, ModalidadIVA, NumeroDigitos) VALUES (7, 9, '', 4)");
    mensajes.Mostrados.clear();
    // The first answer is the reference, the second a series that does not exist. The steps are
    // done by hand because NuevaLinea replaces the answers before it clicks, and the series would
    // then be left blank.
    mensajes.Respuestas = {QStringLiteral("X"), QStringLiteral("99")};
    form->DBGrid1->SetFocus();
    form->Table1->Append();
    Columna("Cantidad");
    EscribirCeldaRejilla(form->DBGrid1->View(), QStringLiteral("5"));
    QTest::mouseClick(form->pbConforme, Qt::LeftButton);
    QApplication::processEvents();
    // The cause comes first, then what follows from it: without a series there is no number, and
    // without a number no header.
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              (QStringList{"¡ No existe la Serie !", "¡Imposible grabar el Número de Registro!",
                           "¡No ha sido posible crear la cabecera del Registro de Pedido!"}));
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM PEDIDO").toInt(), 2);
    // The failed line stays in insert with its values, so the next click can store it once a valid
    // series is given.
    EXPECT_EQ(form->Table1->State(), TDataSetState::dsInsert);

    // Series 7 numbers 7001 and brings its payment method.
    mensajes.Respuestas = {QStringLiteral("7"), QString()};
    // The same pending line is posted again; its reference X is kept, as the stored order shows.
    // Series 7 with four digits gives 7001, the series followed by 001, and its payment method 9
    // takes the place of the customer's 3.
    QTest::mouseClick(form->pbConforme, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(Sqlite3("SELECT NumeroRegistro, CodigoFPago, SuPedido FROM PEDIDO WHERE NumeroRegistro > 2"),
              QStringList{"7001|9|X"})
        << mensajes.Textos().join(u'|').toStdString();
}

TEST_F(PedipedaTest, TheLineRulesPriceCheckDatesAndKeepToTheFilter)
{
    TReglasPedidoArticulo &reglas = form->Reglas();
    TQVNTable *t = form->Table1;
    mensajes.Respuestas = {QStringLiteral("R")};
    t->Append();
    const auto campo = [&](const char *Nombre) { return t->FieldByName(QString::fromLatin1(Nombre)); };
    campo("Cantidad")->SetAsString(QStringLiteral("3"));
    campo("Precio")->SetAsString(QStringLiteral("10"));
    campo("Dto1")->SetAsString(QStringLiteral("10"));
    campo("Dto2")->SetAsString(QStringLiteral("5"));
    campo("Dto3")->SetAsString(QStringLiteral("0"));
    EXPECT_TRUE(reglas.ValidacionLinea(QStringLiteral("Dto2")));
    // The discounts apply one after the other: 3 x 10 = 30, less 10% is 27, less 5% is 25.65.
    // Added together as 15% they would give 25.50.
    EXPECT_EQ(campo("Importe")->AsBCD().Rescaled(2).ToString(), "25.65");

    const QDate hoy = Clock::Today();
    // The dates are worked out from today because the rules compare them with the order's date.
    // Both searches start tomorrow, so neither the Saturday nor the working day can fail for being
    // in the past.
    QDate sabado = hoy.addDays(1);
    while (sabado.dayOfWeek() != 6)
        sabado = sabado.addDays(1);
    QDate laborable = hoy.addDays(1);
    while (laborable.dayOfWeek() > 5)
        laborable = laborable.addDays(1);
    // Each row sets one field, its date and the state, with the result and the one message
    // expected. The Saturday row is valid yet still gives a notice. The Previsto row fails because
    // the form shows just Pendiente, and the line would vanish from view once stored.
    const struct
    {
        const char *campo;
        QDate fecha;
        const char *estado;
        bool valido;
        QString mensaje;
    } casos[] = {
        {"FechaEntrega", hoy.addDays(-1), "Pendiente", false,
         "A:¡La Fecha de Entrega no puede ser menor que la Fecha del Pedido!"},
        {"FechaEntrega", sabado, "Pendiente", true, "I:La Fecha de Entrega es Sábado o Domingo"},
        {"FechaEntregaJIT", hoy.addDays(-1), "Pendiente", false,
         "A:¡La Fecha de Entrega JIT no puede ser menor que la Fecha del Pedido!"},
        {"FechaEntrega", laborable, "Previsto", false,
         "A:¡ El estado introducido no coincide con el filtro. Revisa el filtro por favor. !"},
        {"Estado", laborable, "X", false, "A:¡ El valor \"X\" de la columna \"Estado\" no es correcto !"},
    };
    for (const auto &c : casos) {
        // Both dates go back to a working day on each turn, so a bad date from the previous case
        // cannot cause this one's message.
        campo("FechaEntrega")->SetAsDateTime(QDateTime(laborable, QTime(0, 0)));
        campo("FechaEntregaJIT")->SetAsDateTime(QDateTime(laborable, QTime(0, 0)));
        // Estado holds no date, so its row writes the date to FechaEntrega. The QByteArray makes
        // this a comparison of text; two plain char pointers would be compared by address.
        campo(c.campo == QByteArray("Estado") ? "FechaEntrega" : c.campo)
            ->SetAsDateTime(QDateTime(c.fecha, QTime(0, 0)));
        campo("Estado")->SetAsString(QString::fromLatin1(c.estado));
        mensajes.Mostrados.clear();
        EXPECT_EQ(reglas.ValidacionLinea(QString::fromLatin1(c.campo)), c.valido) << c.campo << ' ' << c.estado;
        EXPECT_EQ(mensajes.Lineas(), QStringList{c.mensaje}) << c.campo << ' ' << c.estado;
    }
    // The line served for the rules alone and is dropped without being stored.
    t->Cancel();
}

TEST_F(PedipedaTest, TheLaunchDescriptionFitsInFortyCharacters)
{
    const QString treinta = QStringLiteral("R").repeated(30);
    // The prefix takes 23 characters, so ABC/7 makes 28 and keeps it. The reference of 30 with /12
    // would make 56, so the prefix goes and 33 remain. With a line of 15 even the bare text is 46,
    // and it is cut to 40: 30, the slash and 9 letters.
    const struct
    {
        QString suPedido, suLinea, descripcion;
    } casos[] = {
        {"ABC", "7", "Su Pedido/Línea Número ABC/7"},
        {treinta, "12", treinta + "/12"},
        {treinta, QStringLiteral("L").repeated(15), treinta + "/" + QString("L").repeated(9)},
    };
    for (const auto &c : casos)
        EXPECT_EQ(TfPEDIPEDA::DescripcionLanzamiento(c.suPedido, c.suLinea), c.descripcion);
}

TEST_F(PedipedaTest, ThePopupChangesTheDatesOfTheLinesShownAndLaunchesWithTheLinesValues)
{
    // The first answer confirms, the second is the date. Text that is no date must leave every
    // line on its original day.
    mensajes.Respuestas = {QStringLiteral("SI"), QStringLiteral("no es fecha")};
    form->CambiarFechaPedido1Click(nullptr);
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM LPEDIDO WHERE date(Fecha) <> '2026-12-01'").toInt(), 0);
    mensajes.Respuestas = {QStringLiteral("SI"), QStringLiteral("15/12/2026")};
    form->CambiarFechaPedido1Click(nullptr);
    // Just the line shown by the filter changes; the other three of order 1 keep their day, while
    // the order's header takes the new date too.
    EXPECT_EQ(Sqlite3("SELECT NumeroRegistro, Linea FROM LPEDIDO WHERE date(Fecha) = '2026-12-15'"),
              QStringList{"1|2"});
    EXPECT_EQ(Sqlite3("SELECT date(Fecha) FROM PEDIDO WHERE NumeroRegistro = 1"), QStringList{"2026-12-15"});

    QList<accionespedido::TLanzamientoOrden> lanzadas;
    // Stands in for the launch and keeps the values it is given. It writes to a local list, so it
    // has to be removed before that list goes out of scope.
    accionespedido::GanchoLanzamientoOrden() = [&](const accionespedido::TLanzamientoOrden &Datos) {
        lanzadas << Datos;
    };
    mensajes.Respuestas = {QStringLiteral("SI")};
    form->LanzarunaOrdendeFabricacindelalneadepedido1Click(nullptr);
    ASSERT_EQ(lanzadas.size(), 1);
    EXPECT_EQ(lanzadas[0].NumeroPedido, QStringLiteral("1/2"));
    // The line has no customer's line number, so the text ends right after the slash.
    EXPECT_EQ(lanzadas[0].Descripcion, QStringLiteral("Su Pedido/Línea Número R-1/"));
    accionespedido::GanchoLanzamientoOrden() = nullptr;

    // Ctrl+Delete asks, then deletes the line and leaves its order.
    mensajes.Mostrados.clear();
    mensajes.Respuestas = {QStringLiteral("SI")};
    form->DBGrid1->SetFocus();
    QApplication::processEvents();
    // Sent as a real key to the grid's view, which is why the grid takes the focus and the pending
    // events are handled first.
    QTest::keyClick(form->DBGrid1->View(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")), QStringList{"¿ Está seguro de querer eliminar la linea ?"});
    // Three of the order's four lines remain.
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM LPEDIDO WHERE NumeroRegistro = 1").toInt(), 3);
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM PEDIDO").toInt(), 2);
}

// A picture for a person to look at, into the folder QVN_CAPTURAS names: an
// article's lines for a customer in every state.
TEST_F(PedipedaTest, Captura)
{
    // Without the variable the test is skipped, so ordinary runs write no picture.
    const QString carpeta = qEnvironmentVariable("QVN_CAPTURAS");
    if (carpeta.isEmpty())
        GTEST_SKIP() << "QVN_CAPTURAS not set";
    form->resize(1280, 800);
    form->show();
    for (TCheckBox *estado : {form->VerPrevisto, form->VerPendiente, form->VerTerminado, form->VerAnulado})
        estado->SetChecked(true);
    Seleccionar(QStringLiteral("A"), QStringLiteral("1"));
    // Lets the form lay itself out and load its lines before the picture is taken.
    QApplication::processEvents();
    form->grab().save(QDir(carpeta).filePath(QStringLiteral("pedidos-por-articulo.png")));
}
