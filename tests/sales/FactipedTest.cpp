// "Seleccionar los Pedidos a Incorporar" driven as the note form drives it:
// made, its inputs set, ImportacionPedidos answered by the modal script,
// the chosen rows read back from LTemporal. The line-state rule, the
// spreading of an article's quantity and the work order's items are also
// checked without the window.
#include "VentasFixture.h"

#include <support/ImportePrueba.h>
#include <support/ImprimirQString.h>
#include <support/datos/BusquedaGrabada.h>

#include <QDir>

#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/shell/Temas.h>
#include <orders/MDCommonComercial.h>
#include <platform/data/Field.h>
#include <platform/ui/ModalScript.h>
#include <platform/ui/StdCtrls.h>
#include <sales/Factiped.h>
#include <sales/SeleccionPedidos.h>

using namespace qvn;
using namespace qvn::test;
namespace sp = qvn::seleccionpedidos;

namespace {

// These rules are plain functions, so the test works on literal values and needs neither a form
// nor any table rows.
TEST(SeleccionPedidosReglas, EstadoRepartoYOrdenDeTrabajo)
{
    // Each row gives the pending quantity, the chosen quantity and the expected state. 9.999995 of
    // 10 is 0.000005 short and still ends the line, while 9.9999 is 0.0001 short and leaves it
    // pending, so the tolerance lies between those two gaps. Choosing more than is pending, or
    // zero of zero, also ends the line.
    const struct
    {
        const char *Pendiente, *Cantidad, *Estado;
    } estados[] = {
        {"10", "10", "Terminado"}, {"10", "9.999995", "Terminado"}, {"10", "9.9999", "Pendiente"},
        {"10", "12", "Terminado"}, {"0", "0", "Terminado"},
    };
    for (const auto &e : estados)
        EXPECT_EQ(sp::EstadoLinea(D(e.Pendiente), D(e.Cantidad)), QString::fromLatin1(e.Estado))
            << e.Pendiente << " " << e.Cantidad;

    // Writes each share as "index:quantity", where the index is the position in the list passed
    // in. Normalized keeps trailing zeros out of the text, so 4 and 4.00 compare equal.
    const auto reparto = [](const QList<Decimal> &Pendientes, const char *Cantidad) {
        QStringList tomas;
        for (const sp::TToma &t : sp::RepartirCantidad(Pendientes, D(Cantidad)))
            tomas << QString::number(t.Indice) + u':' + t.Cantidad.Normalized().ToString();
        return tomas;
    };
    // Delivery order: 4 (1 March), 8 (2 March), 3 (5 March).
    EXPECT_EQ(reparto({D("4"), D("8"), D("3")}, "10"), (QStringList{"0:4", "1:6"}));
    // 20 is more than the 15 pending. Each entry gets only what it lacks and the remaining 5 is
    // given to none of them; the by-article import deals with that excess separately.
    EXPECT_EQ(reparto({D("4"), D("8"), D("3")}, "20"), (QStringList{"0:4", "1:8", "2:3"}));
    // Entries with nothing pending, zero or negative, are skipped, but the index still counts
    // them: the 2 units go to position 2, not position 0. Callers can therefore use the index
    // directly on their own list.
    EXPECT_EQ(reparto({D("0"), D("-1"), D("3")}, "2"), (QStringList{"2:2"}));

    // Items are separated by commas with uneven spacing. They come back trimmed, and the trailing
    // comma adds no empty item.
    EXPECT_EQ(sp::LineasOrdenTrabajo(QStringLiteral("15/1, 15/3,17/2 ,")), (QStringList{"15/1", "15/3", "17/2"}));
    EXPECT_EQ(sp::PedidoDeLinea(QStringLiteral("15/3")), QStringLiteral("15"));
    // The quantity is the second field of each line, so the sum is 4 + 5 = 9. A date after it is
    // ignored, and "x", not being a number, adds nothing instead of failing.
    EXPECT_EQ(sp::CantidadLotes(QStringLiteral("L1;4;01/01/2026\r\nL2;5\r\nL3;x")), D("9"));
    // Typed numbers follow the Spanish form: the dot groups thousands and the comma marks the
    // decimals.
    EXPECT_EQ(sp::NumeroTecleado(QStringLiteral("1.234,5")), D("1234.5"));
}

// Tests write orders and lines straight into the tables, then call Importar with what the user
// would do in the form, and compare the returned rows as text. Messages shown, and the answers
// queued for them, go through the inherited mensajes.
class FactipedTest : public VentasFixture
{
protected:
    void SetUp() override
    {
        Preparar({QStringLiteral("CLIENTE"), QStringLiteral("PEDIDO"), QStringLiteral("LPEDIDO"),
                  QStringLiteral("LALBARAN"), QStringLiteral("ALBARAN")},
                 QStringLiteral("NO"));
        RegistrarFuncionesEstadoPedido();
        Empresa(QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre, TextoAviso) VALUES (1, 'Uno', ''), (2, 'Dos', "
                               "'')"));
        Empresa(QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('B-002', 'Arandela')"));
        // The form takes these inputs from globals, not from arguments. They are set again before
        // each test because several tests change them, and a leftover customer or mode would alter
        // what the next one lists.
        ClienteSeleccionPedidos = 1;
        ModalidadSeleccionPedidos = QStringLiteral("Cliente");
        AlmacenSeleccionPedidos.clear();
    }
    void TearDown() override
    {
        // The hook outlives the test body, but the lambdas put in it may capture that body's
        // locals by reference. It is emptied here so that nothing can call it with dangling
        // references.
        TModuloDatos::Ganchos().MantenimientoLista = {};
        VentasFixture::TearDown();
    }
    // Orders share one date. What separates them by time in these tests is the delivery date,
    // which belongs to the lines.
    void Pedido(int Numero, int Cliente, const QString &Estado = QStringLiteral("Pendiente"))
    {
        Empresa(QStringLiteral("INSERT INTO PEDIDO (NumeroRegistro, Fecha, CodigoCliente, Estado, SuPedido) VALUES "
                               "(?, '2025-03-01', ?, ?, ?)"),
                {Numero, Cliente, Estado, QStringLiteral("S-") + QString::number(Numero)});
    }
    // The line carries its own customer code, which must be given to match the order's: a line for
    // customer 2 needs the last argument. Lines start as "Pendiente"; tests wanting another state
    // update the table afterwards.
    void Linea(int Pedido, int Linea, const char *Articulo, const char *Cantidad, const char *Entrega, int Cliente = 1)
    {
        Empresa(QStringLiteral("INSERT INTO LPEDIDO (NumeroRegistro, Linea, CodigoCliente, CodigoArticulo, "
                               "Descripcion, Cantidad, FechaEntrega, Estado) VALUES (?, ?, ?, ?, 'Pieza', ?, ?, "
                               "'Pendiente')"),
                {Pedido, Linea, Cliente, QString::fromLatin1(Articulo), D(Cantidad).ToVariant(),
                 QString::fromLatin1(Entrega)});
    }
    // The rows the caller finds: "order/line quantity state packages [origin]".
    static QStringList Elegidas(TfFACTIPED &F)
    {
        // Walks the table from first to last row, so the list keeps the table's own order and the
        // comparisons check sorting as well as content. The cursor is left at the end.
        QStringList filas;
        for (F.LTemporal->First(); !F.LTemporal->Eof(); F.LTemporal->Next()) {
            const auto c = [&](const char *Campo) { return F.LTemporal->FieldByName(QString::fromLatin1(Campo)); };
            QString fila = c("NumeroRegistro")->AsString() + u'/' + c("Linea")->AsString() + u' ' +
                           c("Cantidad")->AsBCD().Normalized().ToString() + u' ' + c("Estado")->AsString() + u' ' +
                           c("NumeroBultos")->AsBCD().Normalized().ToString();
            // The origin is added only when there is one: a line from a work order reads "15/1 2
            // Terminado 0 OT:55", others stop at the package count.
            if (!c("Origen")->AsString().isEmpty())
                fila += u' ' + c("Origen")->AsString();
            filas << fila;
        }
        return filas;
    }
    // Shown as the note form shows it, answered by Accion.
    QStringList Importar(const std::function<void(TfFACTIPED &)> &Accion, bool *Parcial = nullptr)
    {
        // The answer has to be in place before ImportacionPedidos runs, because that call shows
        // the form modally. The cast is unchecked, so the form being answered must be the
        // TfFACTIPED. An ASSERT that fails inside Accion leaves only Accion, not the test.
        TModalScript guion;
        guion.Answer([&](TForm &F) { Accion(static_cast<TfFACTIPED &>(F)); });
        TfFACTIPED form(nullptr);
        form.ImportacionPedidos();
        // The results are read from the form after the modal call returns, as a real caller would,
        // so this must happen while the local form still exists.
        if (Parcial)
            *Parcial = form.EsPedidoParcial;
        return Elegidas(form);
    }
    // Puts the lines grid's current cell in the column of the field.
    static void IrAColumna(TfFACTIPED &F, const char *Campo)
    {
        // If no column shows the field, the selection stays where it was and the check below
        // fails. That ASSERT returns from this helper only; the calling test goes on.
        for (int i = 0; i < F.DBGrid2->Columns().Count(); ++i)
            if (F.DBGrid2->Columns().Items(i)->FieldName() == QLatin1String(Campo))
                F.DBGrid2->SetSelectedIndex(i);
        ASSERT_EQ(F.DBGrid2->SelectedField()->FieldName(), QLatin1String(Campo));
    }
    // Puts the lines grid on a line of the order shown.
    static void IrALinea(TfFACTIPED &F, int Pedido, int Linea)
    {
        // The order must be found first, because while the form is open LTemporal shows just the
        // current order's lines. Line numbers repeat between orders (1/1 and 2/1), so the search
        // by line number alone depends on this.
        ASSERT_TRUE(F.Pedido->FindKey({Pedido}));
        // Returning from inside the loop leaves the cursor on the wanted row, which is what the
        // caller then edits or double-clicks.
        for (F.LTemporal->First(); !F.LTemporal->Eof(); F.LTemporal->Next())
            if (F.LTemporal->FieldByName(QStringLiteral("Linea"))->AsInteger() == Linea)
                return;
        FAIL() << "no line " << Pedido << "/" << Linea;
    }
};

} // namespace

TEST_F(FactipedTest, PorClienteLasLineasMarcadasEnOrdenOVaciaAlCancelar)
{
    Pedido(1, 1);
    Pedido(2, 1);
    Pedido(3, 2);
    // Orders 3 (another customer) and 4 (already finished) must stay out, which leaves the two
    // orders counted below.
    Pedido(4, 1, QStringLiteral("Terminado"));
    Linea(1, 1, "A-001", "10", "2025-03-05");
    Linea(1, 2, "A-001", "5", "2025-03-02");
    Linea(1, 3, "B-002", "1", "2025-03-02");
    Linea(2, 1, "A-001", "7", "2025-03-01");
    Linea(3, 1, "A-001", "9", "2025-03-01", 2);
    bool parcial = false;
    QStringList vistas;
    const QStringList elegidas = Importar(
        [&](TfFACTIPED &F) {
            // Showing lists the proposed customer's orders at once; leaving the customer box lists them again.
            vistas << QString::number(F.Pedido->RecordCount()) + u'/' + QString::number(F.LTemporal->RecordCount());
            F.EditCodigoClienteExit(F.EditCodigoCliente);
            // The line count depends on the current order, so order 1 is selected before reading
            // its three lines.
            ASSERT_TRUE(F.Pedido->FindKey({1}));
            vistas << QString::number(F.Pedido->RecordCount()) + u'/' + QString::number(F.LTemporal->RecordCount());
            // The user cannot add lines.
            EXPECT_ANY_THROW(F.LTemporal->Append());
            // Leaves no half-made insertion behind before the cursor moves on.
            F.LTemporal->Cancel();
            IrALinea(F, 1, 1);
            F.DBGrid2DblClick(F.DBGrid2);
            IrALinea(F, 1, 2);
            F.DBGrid2DblClick(F.DBGrid2);
            // Just short of the pending quantity still ends the line; a little more short does not.
            F.LTemporal->Edit();
            // Replaces the full quantity set by the double click: 5 - 4.999995 = 0.000005 short,
            // within the tolerance. The 9.9999 of 10 further down is 0.0001 short, outside it.
            F.LTemporal->FieldByName(QStringLiteral("Cantidad"))->SetAsBCD(D("4.999995"));
            IrAColumna(F, "Cantidad");
            // Validation comes while the row is still being edited and before Post, with the
            // quantity column selected, as when a user leaves the cell.
            ASSERT_TRUE(F.ValidarLineaPedido());
            F.LTemporal->Post();
            IrALinea(F, 1, 1);
            F.LTemporal->Edit();
            F.LTemporal->FieldByName(QStringLiteral("Cantidad"))->SetAsBCD(D("9.9999"));
            ASSERT_TRUE(F.ValidarLineaPedido());
            F.LTemporal->Post();
            IrALinea(F, 2, 1);
            F.DBGrid2DblClick(F.DBGrid2);
            TModalScript::Press(QStringLiteral("pbConforme"))(F);
        },
        &parcial);
    // Two orders, the first one's three lines under it.
    EXPECT_EQ(vistas, (QStringList{"2/3", "2/3"}));
    // Rows go by order number first and by delivery date within the order: 1/2 (2 March) precedes
    // 1/1 (5 March), yet 2/1 (1 March) comes last. The unmarked 1/3 is gone, and after accepting
    // the table holds the lines of both orders.
    EXPECT_EQ(elegidas, (QStringList{"1/2 4.999995 Terminado 0", "1/1 9.9999 Pendiente 0", "2/1 7 Terminado 0"}));
    EXPECT_TRUE(parcial);
    EXPECT_EQ(mensajes.Textos(), QStringList());

    // Cancel: the caller finds nothing.
    EXPECT_EQ(Importar([](TfFACTIPED &F) {
                  F.EditCodigoClienteExit(F.EditCodigoCliente);
                  // The order is marked before cancelling, so the empty result proves that marks
                  // are dropped and not merely that none were made.
                  F.DBGrid1DblClick(F.DBGrid1);
                  TModalScript::Press(QStringLiteral("pbCancelar"))(F);
              }),
              QStringList());

    // Accepting with nothing marked, or nothing to mark, brings nothing and says why.
    const struct
    {
        int Cliente;
        QString Aviso;
    } vacias[] = {{1, QStringLiteral("¡Debe seleccionar algún documento!")},
                  {2, QStringLiteral("¡ No hay pedidos pendientes !")}};
    // Order 3 itself stays "Pendiente"; ending its only line is enough for customer 2 to have
    // nothing to offer. Customer 1 still has pending lines but none marked, hence the different
    // message.
    Empresa(QStringLiteral("UPDATE LPEDIDO SET Estado = 'Terminado' WHERE NumeroRegistro = 3"));
    for (const auto &v : vacias) {
        mensajes.Mostrados.clear();
        ClienteSeleccionPedidos = v.Cliente;
        EXPECT_EQ(Importar([](TfFACTIPED &F) { TModalScript::Press(QStringLiteral("pbConforme"))(F); }), QStringList());
        EXPECT_EQ(mensajes.Textos(), QStringList{v.Aviso}) << v.Cliente;
    }
    // The loop ends with customer 2 selected, and the next import needs customer 1.
    ClienteSeleccionPedidos = 1;

    // A whole order marked at once, alone: not partial.
    EXPECT_EQ(Importar(
                  [](TfFACTIPED &F) {
                      F.EditCodigoClienteExit(F.EditCodigoCliente);
                      // Order 2 has a single line, taken whole, so the import is not partial. The
                      // first import was, with 1/1 short and 1/3 left out.
                      ASSERT_TRUE(F.Pedido->FindKey({2}));
                      F.DBGrid1DblClick(F.DBGrid1);
                      TModalScript::Press(QStringLiteral("pbConforme"))(F);
                  },
                  &parcial),
              QStringList{"2/1 7 Terminado 0"});
    EXPECT_FALSE(parcial);
}

TEST_F(FactipedTest, ValoresFueraDeListaEdicionAbiertaYLotes)
{
    Pedido(1, 1);
    Linea(1, 1, "A-001", "10", "2025-03-05");
    QStringList listas;
    // Stands in for the lot editor and records each call: the title line of its parameters and the
    // data it was given. The call is recorded before the size is tested, so the first call sees
    // size 1 and returns 4 + 5 = 9, and the next returns 4 + 6 = 10.
    TModuloDatos::Ganchos().MantenimientoLista = [&](const QString &Parametros, const QString &Datos) {
        listas << Parametros.section(QStringLiteral("\r\n"), 0, 0) + u'|' + Datos;
        return listas.size() == 1 ? QStringLiteral("L1|4\r\nL2|5") : QStringLiteral("L1|4\r\nL2|6");
    };
    // The answer to the question about lots not matching the quantity. "NO" opens the editor again
    // instead of accepting 9 for 10.
    mensajes.Respuestas = {QStringLiteral("NO")};
    QString lotes;
    Importar([&](TfFACTIPED &F) {
        F.EditCodigoClienteExit(F.EditCodigoCliente);
        IrALinea(F, 1, 1);
        F.LTemporal->Edit();
        F.LTemporal->FieldByName(QStringLiteral("Estado"))->SetAsString(QStringLiteral("Servido"));
        IrAColumna(F, "Estado");
        EXPECT_FALSE(F.ValidarLineaPedido());
        // Closing with a line being edited is refused.
        EXPECT_FALSE(F.CloseQuery());
        // Drops the rejected state, so the lots are tried on a line that is not being edited.
        F.LTemporal->Cancel();
        // Lots summing 9 for 10, answered "NO": the editor again.
        F.DBGrid2EditButtonClick(F.DBGrid2);
        // Read before Cancel, which would discard the lots just written to the row.
        lotes = F.LTemporal->FieldByName(QStringLiteral("DatosLotes"))->AsString();
        F.LTemporal->Cancel();
    });
    EXPECT_EQ(mensajes.Textos(),
              (QStringList{QStringLiteral("¡ El valor \"Servido\" de la columna \"Estado\" no es correcto !"),
                           QStringLiteral("¡Debe finalizar la edición de la linea!"),
                           QStringLiteral("¡La cantidad seleccionada en los lotes no coincide la del pedido!. ¿Desea "
                                          "continuar en cualquier caso?")}));
    // Without stock the warehouse proposes the whole quantity uncovered.
    EXPECT_EQ(listas, (QStringList{QStringLiteral("Titulo=Selección de N.Lote (A-001)||10||"),
                                   QStringLiteral("Titulo=Selección de N.Lote (A-001)|L1|4\r\nL2|5")}));
    // The editor separates fields with "|", but the line stores them with ";".
    EXPECT_EQ(lotes, QStringLiteral("L1;4\r\nL2;6"));
}

TEST_F(FactipedTest, LosLotesLosProponeElAlmacen)
{
    Empresa(QStringLiteral("UPDATE PARAALMA SET ControlNumeroLote = 'SI'"));
    // The parameter was changed by SQL behind the already loaded table, so the warehouse would go
    // on with the old value without this.
    TModuloDatos::RefrescarTabla(almacen->Parametros);
    TDatosMovimiento entrada;
    entrada.CodigoArticulo = QStringLiteral("A-001");
    entrada.Fecha = QDateTime(QDate(2025, 3, 1), QTime(0, 0));
    // 30 December 1899 is day zero of Delphi dates, so this value carries a time and no day.
    entrada.Hora = QDateTime(QDate(1899, 12, 30), QTime(9, 0));
    entrada.TipoMovimiento = QStringLiteral("EOF");
    entrada.Cantidad = D("6");
    entrada.NumeroDocumento = 40;
    entrada.NumeroLote = QStringLiteral("L7");
    int numero = 0;
    // Both lists below depend on this stock entry, so the test stops here if it fails.
    ASSERT_TRUE(almacen->InsertarMovimiento(entrada, {}, numero));
    EXPECT_EQ(sp::Ganchos().ListaNumerosLoteOF(40), QStringLiteral("L7"));
    // 10 units are asked for and lot L7 has 6, so it gives 6 and the other 4 come on a second line
    // with no lot.
    EXPECT_EQ(sp::Ganchos().ListaNumerosLote({}, QStringLiteral("A-001"), QStringLiteral("L7"), D("10"),
                                             QStringLiteral("Venta"), {}),
              QStringLiteral("L7;6;;;\r\n;4;;"));
}

TEST_F(FactipedTest, PorArticuloSeRepartePorFechaDeEntrega)
{
    Pedido(1, 1);
    Pedido(2, 1);
    Linea(1, 1, "B-002", "4", "2025-03-01");
    Linea(1, 2, "B-002", "3", "2025-03-05");
    // By delivery date the lines go 1/1 (4), 2/1 (8), 1/2 (3), 15 in all. Order 2 falls between
    // the two lines of order 1, so filling by order number would give a different split.
    Linea(2, 1, "B-002", "8", "2025-03-02");
    BusquedaGrabada busqueda;
    busqueda.Elegido = QStringLiteral("B-002");
    const auto porArticulo = [&](const QStringList &Respuestas) {
        // Answers are used in the order asked: the quantity, the packages and, only when the
        // quantity exceeds what is pending, whether to go on.
        mensajes.Respuestas = Respuestas;
        ModalidadSeleccionPedidos = QStringLiteral("Articulo-Cantidad");
        QString modalidad;
        const QStringList filas = Importar([&](TfFACTIPED &F) {
            modalidad = ModalidadSeleccionPedidos;
            // Nothing is marked by hand: in this mode the lines already come marked with their
            // share.
            TModalScript::Press(QStringLiteral("pbConforme"))(F);
        });
        EXPECT_EQ(modalidad, QStringLiteral("Articulo-Cantidad"));
        return filas;
    };
    // 10 fills 1/1 with 4 and leaves 6 for 2/1, which needs 8 and so stays pending. The 7 packages
    // go on the first row only.
    EXPECT_EQ(porArticulo({QStringLiteral("10"), QStringLiteral("7")}),
              (QStringList{"1/1 4 Terminado 7", "2/1 6 Pendiente 0"}));
    // More than pending, accepted: the last line taken gets the rest.
    EXPECT_EQ(porArticulo({QStringLiteral("20"), QStringLiteral(""), QStringLiteral("SI")}),
              (QStringList{"1/1 4 Terminado 0", "1/2 8 Terminado 0", "2/1 8 Terminado 0"}));
    mensajes.Mostrados.clear();
    Empresa(QStringLiteral("UPDATE LPEDIDO SET Estado = 'Terminado'"));
    EXPECT_EQ(porArticulo({QStringLiteral("5"), QString(), QStringLiteral("SI")}), QStringList());
    EXPECT_TRUE(mensajes.Textos(QStringLiteral("I")).contains(QStringLiteral("¡ No hay pedidos pendientes !")))
        << mensajes.Textos().join(u'\n').toStdString();
}

TEST_F(FactipedTest, LasLineasDeUnaOrdenDeTrabajo)
{
    // NumeroPedido is text because it holds a list of order/line items, not one number.
    Empresa(QStringLiteral("CREATE TABLE ORDENF (NumeroOrden INT NOT NULL PRIMARY KEY, CodigoCliente INT NULL, "
                           "NumeroPedido TEXT NULL)"));
    Empresa(QStringLiteral("INSERT INTO ORDENF VALUES (55, 1, '15/1, 15/3,17/2')"));
    Pedido(15, 1);
    Pedido(16, 1);
    Pedido(17, 1);
    for (int linea : {1, 2, 3})
        Linea(15, linea, "A-001", "2", "2025-03-01");
    Linea(16, 1, "A-001", "2", "2025-03-01");
    Linea(17, 2, "A-001", "2", "2025-03-01");
    BusquedaGrabada busqueda;
    busqueda.Elegido = QStringLiteral("55");
    QStringList pedidos;
    EXPECT_EQ(Importar([&](TfFACTIPED &F) {
                  F.pbSeleccionar_PedidosOTClick(F.pbSeleccionar_PedidosOT);
                  for (F.Pedido->First(); !F.Pedido->Eof(); F.Pedido->Next()) {
                      pedidos << F.Pedido->FieldByName(QStringLiteral("NumeroRegistro"))->AsString();
                      F.DBGrid1DblClick(F.DBGrid1);
                  }
                  TModalScript::Press(QStringLiteral("pbConforme"))(F);
              }),
              (QStringList{"15/1 2 Terminado 0 OT:55", "15/3 2 Terminado 0 OT:55", "17/2 2 Terminado 0 OT:55"}));
    EXPECT_EQ(pedidos, (QStringList{"15", "17"}));
}

// After every load (each one reopens the line table) quantities show as
// "#.###,##" and the order's own columns ignore what the user types.
TEST_F(FactipedTest, CadaCargaMuestraCantidadesYGuardaLasColumnasDelPedido)
{
    Pedido(1, 1);
    Linea(1, 1, "A-001", "1234.5", "2025-03-05");
    QStringList vistas;
    Importar([&](TfFACTIPED &F) {
        // The second round loads again over an open form, which is where settings made on the
        // fields just once would be lost.
        for (int carga = 0; carga < 2; ++carga) {
            F.EditCodigoClienteExit(F.EditCodigoCliente);
            IrALinea(F, 1, 1);
            F.LTemporal->Edit();
            // SetText goes the way of typed text, so the "9" must leave these columns unchanged
            // even though the row is in edit and is then posted.
            for (const char *campo : {"CodigoArticulo", "Descripcion", "Linea", "CantidadEnviada"})
                F.LTemporal->FieldByName(QString::fromLatin1(campo))->SetText(QStringLiteral("9"));
            F.LTemporal->Post();
            const auto c = [&](const char *Campo) { return F.LTemporal->FieldByName(QString::fromLatin1(Campo)); };
            // Only the quantity is read as displayed, to check its format; the others are read as
            // stored, to check that they did not change.
            vistas << c("Cantidad")->DisplayText() + u' ' + c("CodigoArticulo")->AsString() + u' ' +
                          c("Descripcion")->AsString() + u' ' + c("Linea")->AsString() + u' ' +
                          c("CantidadEnviada")->AsString();
        }
        TModalScript::Press(QStringLiteral("pbCancelar"))(F);
    });
    EXPECT_EQ(vistas,
              (QStringList{QStringLiteral("1.234,5 A-001 Pieza 1 0"), QStringLiteral("1.234,5 A-001 Pieza 1 0")}));
}

// A picture for a person to look at, into the folder QVN_CAPTURAS names: a
// "Previsto" order in green and marked, its lines marked, one with lots
// (" ->" in red), quantities with thousands.
TEST_F(FactipedTest, Captura)
{
    // Without the variable the test is skipped, so ordinary runs write no picture.
    const QString carpeta = qEnvironmentVariable("QVN_CAPTURAS");
    if (carpeta.isEmpty())
        GTEST_SKIP() << "QVN_CAPTURAS not set";
    // The marks and lots as the program draws them.
    CrearBitmapsEstandar();
    Empresa(QStringLiteral("UPDATE PARAALMA SET ControlNumeroLote = 'SI'"));
    // Built again after the parameter changes, so that it starts with lot control on.
    almacen = std::make_unique<TMDAlmacen>();
    Pedido(1, 1);
    Pedido(2, 1);
    Linea(1, 1, "A-001", "1234.5", "2025-03-05");
    Linea(1, 2, "B-002", "10", "2025-03-06");
    Linea(2, 1, "A-001", "7", "2025-03-01");
    TModuloDatos::Ganchos().MantenimientoLista = [](const QString &, const QString &) {
        return QStringLiteral("L1|4\r\nL2|6");
    };
    Importar([&](TfFACTIPED &F) {
        F.EditCodigoClienteExit(F.EditCodigoCliente);
        ASSERT_TRUE(F.Pedido->FindKey({1}));
        F.Pedido->Edit();
        F.Pedido->FieldByName(QStringLiteral("EstadoGlobal"))->SetAsString(QStringLiteral("Previsto"));
        F.Pedido->Post();
        F.DBGrid1DblClick(F.DBGrid1);
        IrALinea(F, 1, 2);
        F.DBGrid2EditButtonClick(F.DBGrid2);
        // The picture is taken while the form is still up, with the marks and lots in place,
        // before Cancel closes it.
        F.grab().save(QDir(carpeta).filePath(QStringLiteral("seleccion-pedidos.png")));
        TModalScript::Press(QStringLiteral("pbCancelar"))(F);
    });
}
