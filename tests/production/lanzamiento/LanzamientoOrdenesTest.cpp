// The launch dialog's checks and launch without a window, on P-001 (route
// "", one operation at centre C1, two A-001 a piece), the customer order
// lines 120/1 and 121/3 of P-001 pending 5 and 7, and a bare article Q.
#include "LanzamientoFixture.h"

#include <orders/MDCommonComercial.h>
#include <production/lanzamiento/LanzamientoOrdenes.h>

namespace qvn::test {
namespace {

// The tests act as the dialog's user: they fill the text fields in Campos, name the control being
// left to ValidacionDatosOK, and then call Lanzar. Answers to questions are queued in
// mensajes.Respuestas before the call that asks, and the messages shown are read back from
// mensajes.
class LanzamientoOrdenes : public LanzamientoFixture
{
protected:
    void SetUp() override
    {
        // The date is fixed before the base SetUp so that whatever is built or defaulted there
        // already sees 2 March 2026. The document test reads this date back as the creation date
        // of the copied row.
        Clock::Set(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        RegistrarFuncionesEstadoPedido(); // the pending quantity of an order line
        ASSERT_NO_FATAL_FAILURE(LanzamientoFixture::SetUp());
        RutaCamino();
        // No WHERE is needed because P-001's route is the only one in the table at this point.
        Empresa(QStringLiteral("UPDATE RUTA SET Observaciones = 'Cortar en frío'"));
        Empresa(QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('Q', 'Sin ruta')"));
        Empresa(QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre) VALUES (1, 'Cliente Uno')"));
        // Registers 120 and 121 get the customer references SP120 and SP121, and both lines start
        // with NumeroOrden 0, meaning no manufacturing order yet. Their quantities differ so that
        // a sum, 5 + 7 = 12, cannot be mistaken for either line alone.
        for (const auto &[registro, linea, cantidad] : {std::tuple{120, 1, 5}, std::tuple{121, 3, 7}}) {
            Empresa(QStringLiteral("INSERT INTO PEDIDO (NumeroRegistro, CodigoCliente, SuPedido) VALUES (?, 1, ?)"),
                    {registro, QStringLiteral("SP%1").arg(registro)});
            Empresa(QStringLiteral("INSERT INTO LPEDIDO (NumeroRegistro, Linea, CodigoArticulo, CodigoCliente, "
                                   "Cantidad, Estado, SuLineaPedido, NumeroOrden) VALUES (?, ?, 'P-001', 1, ?, "
                                   "'Pendiente', '1', 0)"),
                    {registro, linea, cantidad});
        }
        // The fields are set to their defaults only now, with the modules and data in place, since
        // the orden member was constructed before SetUp ran. Messages from the preparation are
        // then dropped so that each test sees just its own.
        orden.Defectos();
        mensajes.Mostrados.clear();
    }

    void Reservada(int Numero)
    {
        Empresa(QStringLiteral("INSERT INTO ORDEN (Numero, CodigoArticulo, Cantidad, Situacion, Descripcion, "
                               "NumeroPedido, CodigoRuta) VALUES (?, 'P-001', 3, 'Reservada', 'Reservada antes', "
                               "'120/1', '')"),
                {Numero});
    }

    TLanzamientoOrdenes orden;
};

// Each case: fields changed from the defaults, the control left, the answers
// given, the result and the message it shows.
TEST_F(LanzamientoOrdenes, ChecksRefuseWhatCannotBeLaunched)
{
    struct Caso
    {
        const char *Nombre;
        std::function<void(TCamposLanzamiento &)> Rellenar;
        // The control being left selects the check. Ninguno stands for no particular control and
        // is the check made on the whole form before a launch.
        TCampoLanzamiento Sender;
        bool Resultado;
        // Null means that only the result is compared.
        const char *Mensaje;
    };
    // Gives a case a valid article, so that the field changed after it is the one wrong value in
    // the form.
    const auto p001 = [](TCamposLanzamiento &c) { c.CodigoArticulo = QStringLiteral("P-001"); };
    const Caso casos[] = {
        {"number 0", [](TCamposLanzamiento &c) { c.NumeroOrden = QStringLiteral("0"); }, TCampoLanzamiento::NumeroOrden,
         false, "¡ El Número de la Orden es incorrecto !"},
        {"unknown article", [](TCamposLanzamiento &c) { c.CodigoArticulo = QStringLiteral("NO-HAY"); },
         TCampoLanzamiento::CodigoArticulo, false, "¡ No Existe el Artículo !"},
        {"quantity abc",
         [&](TCamposLanzamiento &c) {
             p001(c);
             c.Cantidad = QStringLiteral("abc");
         },
         TCampoLanzamiento::Ninguno, false, "¡El valor de dato Cantidad es incorrecto! Repita por favor."},
        {"malformed order line",
         [&](TCamposLanzamiento &c) {
             p001(c);
             // Register 120 exists, but the part after the slash is not a number. The message
             // quotes the text as it was typed.
             c.NumeroPedido = QStringLiteral("120/x");
         },
         TCampoLanzamiento::Ninguno, false, "¡No existe la línea de pedido 120/x!"},
        {"customer that is not a number",
         [&](TCamposLanzamiento &c) {
             p001(c);
             // The text starts with the code of an existing customer and would match every row if
             // it were pasted into a condition. It has to be refused as a whole, not read as 1.
             c.CodigoCliente = QStringLiteral("1 OR 1=1");
         },
         TCampoLanzamiento::CodigoCliente, false, "¡ No Existe el Cliente !"},
        {"bad delivery date",
         [&](TCamposLanzamiento &c) {
             p001(c);
             // Well formed, but February has no 31st day, so checking the pattern alone would let
             // it through.
             c.FechaEntrega = QStringLiteral("31/02/2026");
         },
         TCampoLanzamiento::Ninguno, false, "¡La fecha de Fecha Entrega es incorrecta! Repita por favor."},
        {"all good", p001, TCampoLanzamiento::Ninguno, true, nullptr},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.Nombre);
        // Without fresh defaults a bad value from the previous case would stay in the form and
        // decide this one.
        orden.Defectos();
        caso.Rellenar(orden.Campos);
        mensajes.Mostrados.clear();
        EXPECT_EQ(orden.ValidacionDatosOK(caso.Sender), caso.Resultado);
        if (caso.Mensaje) {
            EXPECT_TRUE(mensajes.Textos().contains(QString::fromUtf8(caso.Mensaje))) << mensajes.Lineas().join(u'\n');
        }
    }
}

// Leaving the article proposes its route, description and the route's remarks.
TEST_F(LanzamientoOrdenes, LeavingTheArticleProposesItsRouteAndRemarks)
{
    // Only the code is typed. The description comes from ARTICULO and the remarks from the row in
    // RUTA with the empty route code.
    orden.Campos.CodigoArticulo = QStringLiteral("P-001");
    ASSERT_TRUE(orden.ValidacionDatosOK(TCampoLanzamiento::CodigoArticulo));
    EXPECT_EQ(orden.Campos.DescripcionArticulo, u"Producto");
    EXPECT_EQ(orden.Campos.Observaciones, u"Cortar en frío");
}

// An open order's number asks for a new one and refuses either way; "SI" puts the next one in.
TEST_F(LanzamientoOrdenes, AnOpenOrdersNumberAsksForANewOne)
{
    Empresa(QStringLiteral("INSERT INTO ORDEN (Numero, CodigoArticulo, Situacion) VALUES (7, 'P-001', 'Abierta')"));
    orden.Campos.NumeroOrden = QStringLiteral("7");
    mensajes.Respuestas = {QStringLiteral("SI")};
    // The result is false even though the answer is "SI": the field now holds another number,
    // which has not been checked itself. With 7 the highest number in the table, the next is 8.
    EXPECT_FALSE(orden.ValidacionDatosOK(TCampoLanzamiento::NumeroOrden));
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")),
              QStringList{QStringLiteral("¡La orden 7 ya está lanzada! ¿Desea asignar un nuevo número?")});
    EXPECT_EQ(orden.Campos.NumeroOrden, u"8");
}

// A reserved order left through its number loads its data; the launch
// replaces it under the same number, and a declined launch keeps it.
TEST_F(LanzamientoOrdenes, AReservedOrderIsLoadedAndReplacedOnlyByALaunch)
{
    Reservada(4);
    orden.Campos.NumeroOrden = QStringLiteral("4");
    // Unlike an open order's number, a reserved one passes the check, and the form is filled from
    // its header.
    ASSERT_TRUE(orden.ValidacionDatosOK(TCampoLanzamiento::NumeroOrden));
    EXPECT_TRUE(mensajes.Textos().contains(QStringLiteral("¡ Esta orden estaba reservada !")));
    EXPECT_EQ(orden.Campos.CodigoArticulo, u"P-001");
    EXPECT_EQ(orden.Campos.Descripcion, u"Reservada antes");
    EXPECT_EQ(orden.Campos.NumeroPedido, u"120/1");
    EXPECT_EQ(orden.Campos.Cantidad, u"3");

    orden.Campos.CodigoArticulo = QStringLiteral("Q"); // no operations: "NO" declines
    orden.Campos.NumeroPedido.clear();
    ASSERT_TRUE(orden.ValidacionDatosOK(TCampoLanzamiento::Ninguno));
    mensajes.Respuestas = {QStringLiteral("NO")};
    EXPECT_FALSE(orden.Lanzar());
    EXPECT_TRUE(mensajes.Textos().contains(QStringLiteral("¡ No se ha podido lanzar la orden !")));
    // The reservation may be removed only as part of a launch that goes through; a declined one
    // must find it untouched.
    EXPECT_EQ(Filas(QStringLiteral("SELECT Numero, Situacion FROM ORDEN")), QStringList{QStringLiteral("4|Reservada")});

    orden.Campos.CodigoArticulo = QStringLiteral("P-001");
    ASSERT_TRUE(orden.Lanzar()) << mensajes.Lineas().join(u'\n');
    EXPECT_EQ(orden.NuevoNumeroOrdenLanzado, 4);
    // A single row shows that the reserved header was replaced and not left beside the new one.
    // The quantity is still the 3 loaded from the reservation.
    EXPECT_EQ(Filas(QStringLiteral("SELECT Numero, CodigoArticulo, Cantidad, Situacion FROM ORDEN")),
              QStringList{QStringLiteral("4|P-001|3|Abierta")});
}

// The order lines typed give their pending quantities; an imported line is
// appended on "SI" and its quantity added.
TEST_F(LanzamientoOrdenes, OrderLinesGiveTheQuantity)
{
    // A space after the comma is accepted. The pending quantities are added: 5 from 120/1 and 7
    // from 121/3 give 12.
    orden.Campos.NumeroPedido = QStringLiteral("120/1, 121/3");
    ASSERT_TRUE(orden.CantidadLineasPedido()) << mensajes.Lineas().join(u'\n');
    EXPECT_EQ(orden.Campos.Cantidad, u"12");

    orden.Campos.NumeroPedido = QStringLiteral("120/1");
    orden.Campos.Cantidad = QStringLiteral("5");
    mensajes.Respuestas = {QStringLiteral("SI")};
    // The arguments are register and line. The quantity already in the form, 5, grows by the 7
    // pending on the imported line.
    EXPECT_TRUE(orden.ImportarLineaPedido(121, 3)) << mensajes.Lineas().join(u'\n');
    EXPECT_EQ(orden.Campos.NumeroPedido, u"120/1,121/3");
    EXPECT_EQ(orden.Campos.Cantidad, u"12");
    EXPECT_TRUE(orden.EsImportacionPedido);
    EXPECT_EQ(orden.Campos.Observaciones, QStringLiteral("Su Pedido N. SP121/1\r\nCortar en frío"));

    // One unknown line refuses the whole list, although 120/1 exists.
    orden.Campos.NumeroPedido = QStringLiteral("120/1,999/9");
    EXPECT_FALSE(orden.CantidadLineasPedido());
    EXPECT_TRUE(mensajes.Textos().contains(QStringLiteral("¡No existe la línea de pedido 999/9!")));
}

// A launch copies the route's electronic documents to the order.
TEST_F(LanzamientoOrdenes, ALaunchCopiesTheRoutesDocuments)
{
    // The key is the article code, a bar and the route code, which is empty here; hence the
    // trailing bar. The copy's key is just the order number.
    Empresa(QStringLiteral("INSERT INTO DOCUTRON (NombreTabla, ClaveTabla, Nombre, Ubicacion) VALUES ('RUTA', "
                           "'P-001|', 'Plano', '/planos/p001.pdf')"));
    Empresa(QStringLiteral("INSERT INTO BLOBTAB (NombreTabla, ClaveTabla, IdObjeto, TipoObjeto, Nombre) VALUES "
                           "('RUTA', 'P-001|', 'PDF1', 'PDF', 'plano.pdf')"));
    orden.Campos.CodigoArticulo = QStringLiteral("P-001");
    orden.Campos.Cantidad = QStringLiteral("5");
    ASSERT_TRUE(orden.ValidacionDatosOK(TCampoLanzamiento::Ninguno));
    ASSERT_TRUE(orden.Lanzar()) << mensajes.Lineas().join(u'\n');
    EXPECT_EQ(Filas(QStringLiteral("SELECT ClaveTabla, Nombre, Ubicacion FROM DOCUTRON WHERE NombreTabla = 'ORDEN'")),
              QStringList{QStringLiteral("1|Plano|/planos/p001.pdf")});
    // The source row has no creation date; the copy gets the day of the launch from the fixed
    // clock.
    EXPECT_EQ(Filas(QStringLiteral("SELECT ClaveTabla, IdObjeto, date(FechaCreacion) FROM BLOBTAB WHERE NombreTabla = "
                                   "'ORDEN'")),
              QStringList{QStringLiteral("1|PDF1|2026-03-02")});
}

// The quotation form's launch of an order line, without a window.
TEST_F(LanzamientoOrdenes, AQuotationsLineIsLaunchedSilently)
{
    // The return value is the new order's number. Article, quantity and customer are all taken
    // from the order line, here 7 pieces for customer 1.
    EXPECT_EQ(LanzamientoSilenciosoLineaPedido(121, 3), 1) << mensajes.Lineas().join(u'\n');
    EXPECT_EQ(Filas(QStringLiteral("SELECT Numero, CodigoArticulo, Cantidad, NumeroPedido, CodigoCliente FROM ORDEN")),
              QStringList{QStringLiteral("1|P-001|7|121/3|1")});
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")), QStringList());
    // A line that does not exist gives 0, so a caller can tell a failure from a real order number.
    EXPECT_EQ(LanzamientoSilenciosoLineaPedido(555, 1), 0);
}

} // namespace
} // namespace qvn::test
