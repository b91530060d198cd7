// The detail viewers behind the pending figures, read from what they hand to
// the list dialog (and once through the real dialog), and the component and
// order trees.
#include "AlmacenFixture.h"

#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/lists/Genemlis.h>
#include <genew/lists/RegistroDialogos.h>
#include <orders/MDCommonComercial.h>
#include <platform/ui/ModalScript.h>
#include <platform/ui/StdCtrls.h>
#include <support/ImprimirQString.h>
#include <warehouse/VisoresAlmacen.h>

#include <QImage>
#include <QPixmap>

using namespace qvn;
using namespace qvn::test;

namespace {

// Replaces the list hooks with lambdas that record what each viewer passes and return at once, so
// a test can call a viewer and compare the strings instead of driving a window. The customer
// viewers first go through the selection hook, answered from eleccion_, and then through the list
// hook like the others.
class VisoresTest : public AlmacenFixture
{
protected:
    void SetUp() override
    {
        AlmacenFixture::SetUp();
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("MONEDA"), QStringLiteral("PARAGENE"), QStringLiteral("PEDIDO"),
                                      QStringLiteral("LPEDIDO"), QStringLiteral("ALBARAN"), QStringLiteral("LALBARAN"),
                                      QStringLiteral("CLIENTE")}));
        Parametros();
        Articulo(QStringLiteral("A"));
        RegistrarFuncionesEstadoPedido();
        // Saved before either hook is replaced. The lambdas capture this fixture, so they must not
        // stay installed once it is destroyed; TearDown puts the saved set back.
        anteriores_ = TModuloDatos::Ganchos();
        // Both lists grow by one entry per call, so the same index in parametros_ and datos_
        // belongs to the same viewer until a test clears one of them.
        TModuloDatos::Ganchos().MantenimientoLista = [this](const QString &Parametros, const QString &Datos) {
            parametros_ << Parametros;
            datos_ << Datos;
            return QString();
        };
        // Records the parameters, a '>' and the offered options joined by commas, so one string
        // comparison covers both the heading and the column list.
        TModuloDatos::Ganchos().SeleccionOpciones = [this](const QString &Parametros, const QStringList &Opciones) {
            ofrecidas_ << Parametros + u'>' + Opciones.join(u',');
            return eleccion_;
        };
        Empresa(QStringLiteral("INSERT INTO MONEDA (Codigo, Descripcion, Decimales) VALUES (1, 'Euro', 2)"));
        Empresa(QStringLiteral("INSERT INTO PARAGENE (IdRegistro, CodigoMonedaBase, TipoCambioInvertido) VALUES (1, "
                               "1, 'SI')"));
        Empresa(QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre) VALUES (57, 'Cliente 57')"));
        Modulo().AbrirEIniciarTablaOK(Modulo().ParamGenerales);
    }
    void TearDown() override
    {
        TModuloDatos::Ganchos() = anteriores_;
        AlmacenFixture::TearDown();
    }
    void Pedido()
    {
        Empresa(QStringLiteral("INSERT INTO PEDIDO (NumeroRegistro, CodigoCliente, Nombre, CodigoMoneda, Cambio) "
                               "VALUES (1, 57, 'Cliente 57', 1, 2)"));
        Empresa(QStringLiteral("INSERT INTO LPEDIDO (NumeroRegistro, Linea, Fecha, CodigoCliente, CodigoArticulo, "
                               "Descripcion, Cantidad, Precio, Dto1, Dto2, Dto3, Importe, FechaEntrega, Estado) "
                               "VALUES (1, 1, '2024-03-01', 57, 'A', 'Artículo A', 10, 5, 10, 0, 0, 45, '2024-03-20', "
                               "'Pendiente'), (1, 2, '2024-03-01', 57, 'A', 'Artículo A', 8, 1, 0, 0, 0, 8, NULL, "
                               "'Previsto')"));
        Empresa(QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, NumeroRegistro, LineaRegistro, "
                               "CodigoArticulo, Cantidad) VALUES (1, 1, 1, 1, 'A', 4)"));
    }
    // Looks only at the first recorded call, however many viewers have run since. The '=' is part
    // of the match, so a name that merely begins the same way is not taken. A missing name gives
    // "<ninguno>", which keeps it apart from a parameter that is present but empty.
    QString Parametro(const QString &Nombre) const
    {
        for (const QString &linea : parametros_.value(0).split(QStringLiteral("\r\n")))
            if (linea.startsWith(Nombre + u'='))
                return linea.mid(Nombre.size() + 1);
        return QStringLiteral("<ninguno>");
    }

    QStringList parametros_, datos_, ofrecidas_;
    // Stays empty unless a test sets it before calling the viewer; an empty answer means no
    // ordering was chosen.
    QString eleccion_;
    TModuloDatos::TGanchosModulo anteriores_;
};

TEST_F(VisoresTest, ArticleViewersListTheLinesBehindTheFigure)
{
    // Runs before Pedido() inserts any line, so entry 0 of both lists belongs to the empty viewer
    // and the later calls are entries 1 and 2.
    VerDetalleCantidadPendienteEnviar(QStringLiteral("A"));
    ASSERT_EQ(parametros_.size(), 1);
    EXPECT_EQ(Parametro(QStringLiteral("Titulo")),
              QStringLiteral("Detalle de Cantidad Pendiente de Enviar del Artículo: A"));
    EXPECT_EQ(datos_.value(0), QString()); // nothing pending: an empty viewer
    Pedido();
    VerDetalleCantidadPendienteEnviar(QStringLiteral("A"));
    VerDetalleCantidadPrevistoEnviar(QStringLiteral("A"));
    // 10 ordered less 4 on the delivery note gives 6; "1/1" is the order number and its line.
    EXPECT_EQ(datos_.value(1), QStringLiteral("20/03/2024|6|1/1|57|Cliente 57"));
    // The missing delivery date leaves the first field empty but keeps its separator, so the other
    // fields hold their positions.
    EXPECT_EQ(datos_.value(2), QStringLiteral("|8|1/2|57|Cliente 57"));
    // Parametro reads the first call, the one with no rows, so these checks also show that an
    // empty viewer still receives its full field definition.
    EXPECT_EQ(Parametro(QStringLiteral("NumeroCampos")), QStringLiteral("5"));
    EXPECT_EQ(Parametro(QStringLiteral("DefinicionCampos")),
              QStringLiteral("FechaEntrega,ftDateTime,0;Cantidad,ftFloat,0;NumeroRegistro,ftString,15;"
                             "CodigoCliente,ftInteger,0;Nombre,ftString,40"));
    EXPECT_EQ(Parametro(QStringLiteral("Formato")), QStringLiteral("0,0,600,0;"));
    EXPECT_EQ(Parametro(QStringLiteral("Opciones")), QStringLiteral("NoRedimensionarGrid"));
    EXPECT_EQ(Parametro(QStringLiteral("Modo")), QStringLiteral("Consulta"));
    // An empty article code opens no viewer: the count stays at the three calls made above.
    VerDetalleCantidadPendienteEnviar({});
    EXPECT_EQ(parametros_.size(), 3);
}

TEST_F(VisoresTest, PendingQuantitiesInTheStockUnit)
{
    Pedido();
    // The purchase side is built here because SetUp only asks for the sales tables. The line
    // orders 20 and the receipt brings in 2, which leaves 18 to receive.
    Empresa(QStringLiteral("CREATE TABLE PEDIDOC (NumeroPedido INTEGER PRIMARY KEY, CodigoProveedor INTEGER, Nombre "
                           "VARCHAR(40))"));
    Empresa(QStringLiteral("CREATE TABLE LPEDIDOC (NumeroPedido INTEGER, Linea INTEGER, CodigoArticulo VARCHAR(30), "
                           "Cantidad DECIMAL(18,6), Estado VARCHAR(10), FechaEntrega DATETIME, Destino VARCHAR(20))"));
    Empresa(QStringLiteral("CREATE TABLE LENTRADA (NumeroRegistro INTEGER, Linea INTEGER, NumeroPedido INTEGER, "
                           "LineaPedido INTEGER, Cantidad DECIMAL(18,6))"));
    Empresa(QStringLiteral("INSERT INTO PEDIDOC VALUES (3, 7, 'Proveedor')"));
    Empresa(QStringLiteral("INSERT INTO LPEDIDOC VALUES (3, 1, 'A', 20, 'Pendiente', '2024-03-05', 'Taller')"));
    Empresa(QStringLiteral("INSERT INTO LENTRADA VALUES (1, 1, 3, 1, 2)"));
    Empresa(QStringLiteral("UPDATE ARTICULO SET UnidadAlternativaCompra = 'PAL', FactorConversionCompra = 5, "
                           "UnidadAlternativaVenta = 'CAJ', FactorConversionVenta = 12"));
    // Each case pairs the parameter settings with the quantities expected to ship and to receive.
    // With alternative units off they are 10 - 4 = 6 and 20 - 2 = 18; with them on, 6 x 12 = 72
    // and 18 x 5 = 90.
    const struct
    {
        const char *generales, *enviar, *recibir;
    } casos[] = {
        {"CantidadUdAltCompra = 'NO', CantidadUdAltVenta = 'NO', UdAltVentaEnPedido = 'SI'", "6", "18"},
        // Boxes of 12 ordered, pallets of 5 bought.
        {"CantidadUdAltCompra = 'SI', CantidadUdAltVenta = 'SI', UdAltVentaEnPedido = 'SI'", "72", "90"},
    };
    for (const auto &c : casos) {
        Empresa(QStringLiteral("UPDATE PARAGENE SET ") + QString::fromLatin1(c.generales));
        // The settings were changed by a direct UPDATE while the parameters table was already open
        // from SetUp, so it is refreshed before the viewers run.
        TModuloDatos::RefrescarTabla(Modulo().ParamGenerales);
        // Cleared on every pass so that index 0 is always the shipping viewer and index 1 the
        // receiving one.
        datos_.clear();
        VerDetalleCantidadPendienteEnviar(QStringLiteral("A"));
        VerDetalleCantidadPendienteRecibir(QStringLiteral("A"));
        EXPECT_EQ(datos_.value(0), QStringLiteral("20/03/2024|%1|1/1|57|Cliente 57").arg(QLatin1String(c.enviar)))
            << c.generales;
        EXPECT_EQ(datos_.value(1), QStringLiteral("05/03/2024|%1|3/1|7|Proveedor|Taller").arg(QLatin1String(c.recibir)))
            << c.generales;
    }
}

TEST_F(VisoresTest, CustomerOrdersWithWhatIsStillToShip)
{
    Pedido();
    VerDetallePedidosPendientesCliente(57);
    // The hook answers with an empty choice here, and the list is still shown afterwards.
    EXPECT_EQ(ofrecidas_.value(0), QStringLiteral("Titulo=Seleccion de Ordenación\r\nFormato=0,0,300,0\r\n"
                                                  "Opciones=Ordenada>NumeroRegistro,Linea,Fecha,CodigoArticulo,"
                                                  "Descripcion,Cantidad,FechaEntrega,Importe,Estado"));
    EXPECT_EQ(Parametro(QStringLiteral("Titulo")),
              QStringLiteral("Detalle de Pedidos Pendientes de Enviar del Cliente: 57"));
    EXPECT_EQ(Parametro(QStringLiteral("NumeroCampos")), QStringLiteral("11"));
    EXPECT_TRUE(Parametro(QStringLiteral("DefinicionCampos")).endsWith(QLatin1String(";Estado,ftString,10")));
    EXPECT_EQ(Parametro(QStringLiteral("CamposTotalizadores")), QStringLiteral("ImportePendiente"));
    // Rates stored inverted: amounts divided by the order's rate, as the function does.
    EXPECT_EQ(datos_.value(0).toStdString(), "1|1|01/03/2024|A|Artículo A|10|6|20/03/2024|22,5|13,5|Pendiente\r\n"
                                             "1|2|01/03/2024|A|Artículo A|8|8||4|4|Previsto");
    // The same pending amount asked of the stock module directly, so the viewer and the function
    // cannot drift apart unnoticed.
    EXPECT_EQ(almacen->ImportePteEnviarPedido(1, 1).Normalized().ToString(), QStringLiteral("13.5"));
    // The order chosen comes from the offered columns only.
    eleccion_ = QStringLiteral("Linea");
    VerDetallePedidosPendientesCliente(57);
    EXPECT_TRUE(datos_.value(1).startsWith(QLatin1String("1|1|")));
    eleccion_ = QStringLiteral("Linea DESC; DELETE FROM LPEDIDO");
    VerDetallePedidosPendientesCliente(57);
    // An answer that is not one of the offered columns gives the same listing as no answer at all,
    // and the count below confirms both order lines are still in the table.
    EXPECT_EQ(datos_.value(2), datos_.value(0));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM LPEDIDO")).toInt(), 2);
}

TEST_F(VisoresTest, DeliveryNotesOrderedByTheNotesDate)
{
    // Note 1 carries the later date, so ordering by date must reverse the order of the note
    // numbers. The date is stored on the note's header, not on the lines inserted below.
    Empresa(QStringLiteral("INSERT INTO ALBARAN (NumeroAlbaran, Fecha, CodigoCliente, Cambio) VALUES "
                           "(1, '2024-03-05', 57, 1), (2, '2024-03-01', 57, 1)"));
    // Invoice number 0 and NULL both count as not yet invoiced; the line with invoice 9 must be
    // left out.
    Empresa(QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Descripcion, Cantidad, "
                           "Importe, NumeroFactura) VALUES (1, 1, 'A', 'Uno', 1, 10, 0), (2, 1, 'A', 'Dos', 2, 20, "
                           "NULL), (2, 2, 'A', 'Facturada', 3, 30, 9)"));
    eleccion_ = QStringLiteral("Fecha");
    VerDetalleAlbaranesPendientesCliente(57);
    EXPECT_EQ(datos_.value(0), QStringLiteral("2|1|01/03/2024|A|Dos|2|20\r\n1|1|05/03/2024|A|Uno|1|10"));
    EXPECT_EQ(Parametro(QStringLiteral("CamposTotalizadores")), QStringLiteral("Importe"));
}

TEST_F(VisoresTest, MovementsOfADocumentByLineAndType)
{
    for (const char *tipo : {"EOF", "SOF", "SV"})
        for (int linea : {1, 2}) {
            TDatosMovimiento m = Mov(QString::fromLatin1(tipo), D("1"), D("1"), D("1"), Dia(linea), Hora(9));
            m.NumeroDocumento = 123;
            m.LineaDocumento = linea;
            Post(m);
        }
    // Clears only datos_, so parametros_ keeps growing across calls. Empty data is turned into an
    // empty list explicitly, because splitting an empty string would give one empty element and a
    // size of 1.
    const auto filas = [&](const char *Documento, const char *Tipos) {
        datos_.clear();
        VerDetalleMovimientosDocumento(QString::fromLatin1(Documento), QString::fromLatin1(Tipos));
        return datos_.value(0).isEmpty() ? QStringList() : datos_.value(0).split(QStringLiteral("\r\n"));
    };
    EXPECT_EQ(filas("123/2", "EOF"), QStringList{"A|A|02/01/2024|EOF|0||1||"});
    EXPECT_EQ(filas("123/2", "EOF,SOF").size(), 2);
    // Without a "/line" part the viewer takes every line of the document, and an empty type list
    // takes every type: 3 x 2 = 6.
    EXPECT_EQ(filas("123", "").size(), 6);
    // Text that is not a plain document number, or not a plain list of types, must list nothing
    // rather than widen the selection to all six movements.
    EXPECT_TRUE(filas("123 OR 1=1", "").isEmpty());
    EXPECT_TRUE(filas("123", "EOF') OR ('1'='1").isEmpty());
    // Still the title of the first call, "123/2", since the recorded parameters have not been
    // cleared since.
    EXPECT_EQ(Parametro(QStringLiteral("Titulo")), QStringLiteral("Detalle de Movimientos del Documento: 123/2"));
    // A reading that fails shows why nothing is listed. (A table of the structure file that is
    // missing is made again, so the failure is a column the statement takes.)
    Empresa(QStringLiteral("ALTER TABLE MOVIMTO DROP COLUMN CodigoCuenta"));
    // Cleared so that an empty list afterwards proves the failed reading opened no viewer.
    parametros_.clear();
    VerDetalleMovimientosDocumento(QStringLiteral("123"), {});
    EXPECT_TRUE(parametros_.isEmpty());
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              QStringList{QStringLiteral("¡Error al intentar ver detalle de movimientos!")});
}

TEST_F(VisoresTest, TheRealDialogShowsTheCustomerOrders)
{
    // Drops the recording hooks so the list goes to the registered dialog. The selection hook is
    // replaced after registering, so that only the list dialog has to be answered by the script.
    TModuloDatos::Ganchos() = anteriores_;
    RegistrarDialogosListas();
    TModuloDatos::Ganchos().SeleccionOpciones = [](const QString &, const QStringList &) { return QString(); };
    Pedido();
    QStringList titulos;
    // Starts at -1 so that a dialog that never opened cannot be mistaken for one with no rows.
    int filas = -1;
    // When this environment variable holds a path, the open dialog is also saved there as an
    // image; otherwise nothing is written.
    QString captura = qEnvironmentVariable("QVN_CAPTURA_VISOR");
    TModalScript guion;
    // The callback is queued before the viewer is called, because that call blocks while the
    // dialog is open. Everything is read from the form before the accept button is clicked, as
    // that ends the dialog. The cast is unchecked and relies on the list form being the one shown.
    guion.Answer([&](TForm &f) {
        auto &form = static_cast<TfGENEMLIS &>(f);
        for (int i = 0; i < form.DBGrid1->Columns().Count(); ++i)
            if (form.DBGrid1->Columns().Items(i)->Visible())
                titulos << form.DBGrid1->Columns().Items(i)->Title().Caption();
        filas = form.Temporal->RecordCount();
        if (!captura.isEmpty())
            form.grab().save(captura);
        form.pbAceptar->Click();
    });
    VerDetallePedidosPendientesCliente(57);
    // No answer left over means the dialog really appeared and was handled.
    EXPECT_EQ(guion.Pending(), 0);
    EXPECT_EQ(titulos.size(), 11);
    EXPECT_EQ(filas, 2);
}

// Builds component and order trees from small tables and compares them as flat text. K contains A
// and S, S contains B, and A contains X although A is a 'Pieza'; that last link is what tells the
// tree modes apart.
class ArbolesTest : public AlmacenFixture
{
protected:
    void SetUp() override
    {
        AlmacenFixture::SetUp();
        Parametros();
        Empresa(QStringLiteral("CREATE TABLE COMPONEN (CodigoArticulo VARCHAR(30), CodigoRuta VARCHAR(10), "
                               "NumeroSecuencia INTEGER, CodigoComponente VARCHAR(30), CodigoRutaComponente "
                               "VARCHAR(10), Cantidad DECIMAL(28,8), Tipo VARCHAR(20))"));
        Empresa(QStringLiteral("INSERT INTO COMPONEN VALUES ('K', 'R', 1, 'A', '', 2, 'Pieza'), "
                               "('K', 'R', 2, 'S', 'R1', 1, 'Conjunto'), ('S', 'R1', 1, 'B', '', 3, 'Pieza'), "
                               "('A', '', 1, 'X', '', 1, 'Pieza')"));
    }
    // Flattens the tree to "level text" strings in stored order, where each node is followed
    // directly by its descendants, so one list comparison checks nesting, order and content.
    static QStringList Nodos(const TOutline &Outline)
    {
        QStringList nodos;
        for (int i = 0; i < Outline.Count(); ++i)
            nodos << QString::number(Outline.Nodo(i).Nivel) + u' ' + Outline.Nodo(i).Texto;
        return nodos;
    }
    TOutline arbol;
};

TEST_F(ArbolesTest, ModesOfTheComponentTree)
{
    CreaOutlineArticulo(QStringLiteral("K"), QStringLiteral("R"), QStringLiteral("Nivel 1"), arbol);
    // A component's text is code;route;sequence;quantity;type, while the root has only code and
    // route. "Nivel 1" stops at the direct components.
    EXPECT_EQ(Nodos(arbol), (QStringList{"1 K;R", "2 A;;1;2;Pieza", "2 S;R1;2;1;Conjunto"}));
    CreaOutlineArticulo(QStringLiteral("K"), QStringLiteral("R"), QStringLiteral("Normal"), arbol);
    // "Normal" opens a 'Conjunto' such as S but not a 'Pieza', so X under A does not appear.
    EXPECT_EQ(Nodos(arbol), (QStringList{"1 K;R", "2 A;;1;2;Pieza", "2 S;R1;2;1;Conjunto", "3 B;;1;3;Pieza"}));
    CreaOutlineArticulo(QStringLiteral("K"), QStringLiteral("R"), QStringLiteral("Todo"), arbol);
    EXPECT_EQ(Nodos(arbol),
              (QStringList{"1 K;R", "2 A;;1;2;Pieza", "3 X;;1;1;Pieza", "2 S;R1;2;1;Conjunto", "3 B;;1;3;Pieza"}));
    // An empty article still leaves a root node and raises no message; the earlier nodes are gone,
    // as each call rebuilds the tree it is given.
    CreaOutlineArticulo({}, QStringLiteral("R"), QStringLiteral("Normal"), arbol);
    EXPECT_EQ(Nodos(arbol), QStringList{"1 ;R"});
    EXPECT_TRUE(mensajes.Mostrados.isEmpty());
}

TEST_F(ArbolesTest, AStructureThatHoldsItselfAsksThenStops)
{
    // Closes the loop K > S > B > K. The UPDATE below is needed too: while B is a 'Pieza',
    // "Normal" would not open it and the loop would never be entered.
    Empresa(QStringLiteral("INSERT INTO COMPONEN VALUES ('B', '', 1, 'K', 'R', 1, 'Conjunto')"));
    Empresa(QStringLiteral("UPDATE COMPONEN SET Tipo = 'Conjunto' WHERE CodigoComponente = 'B'"));
    // Answering "NO" to the question about aborting lets the building go on until the depth limit
    // ends it with the second message.
    mensajes.Respuestas = {QStringLiteral("NO")};
    CreaOutlineArticulo(QStringLiteral("K"), QStringLiteral("R"), QStringLiteral("Normal"), arbol);
    EXPECT_EQ(mensajes.Lineas(),
              (QStringList{"C:El árbol de ésta referencia podría tener un desarrollo infinito. ¿Desea abortar la "
                           "construcción del mismo?",
                           "A:¡El árbol de ésta referencia tiene un desarrollo excesivo!"}));
    int profundo = 0;
    for (int i = 0; i < arbol.Count(); ++i)
        profundo = std::max(profundo, arbol.Nodo(i).Nivel);
    // The limit is checked as a range, from 101 to 109 levels, not as an exact depth.
    EXPECT_GT(profundo, 100);
    EXPECT_LT(profundo, 110);
    // "SI" stops at once; a silent process goes on and gathers the warning.
    mensajes.Mostrados.clear();
    mensajes.Respuestas = {QStringLiteral("SI")};
    CreaOutlineArticulo(QStringLiteral("K"), QStringLiteral("R"), QStringLiteral("Normal"), arbol);
    EXPECT_EQ(mensajes.Mostrados.size(), 1);
    // Each lap of the loop adds four nodes (A, S, B, K) over three levels, so 100 levels would
    // need over 130 nodes. Fewer than 40 shows that the question comes early and that "SI" ends
    // the building there.
    EXPECT_LT(arbol.Count(), 40);
    mensajes.Mostrados.clear();
    mensajes.Grado = QStringLiteral("Silenciosa");
    CreaOutlineArticulo(QStringLiteral("K"), QStringLiteral("R"), QStringLiteral("Normal"), arbol);
    EXPECT_TRUE(mensajes.Mostrados.isEmpty());
    EXPECT_TRUE(mensajes.Proceso.contains(QStringLiteral("desarrollo excesivo")));
    mensajes.Grado.clear();
}

TEST_F(ArbolesTest, OrderTrees)
{
    // Asked before ORDEN and CORDEN are created: the tree is simply left empty.
    CreaOutlineArticuloOF(7, arbol);
    EXPECT_EQ(arbol.Count(), 0);
    Empresa(QStringLiteral("CREATE TABLE ORDEN (Numero INTEGER PRIMARY KEY, CodigoArticulo VARCHAR(30), "
                           "NumeroOrdenOrigen INTEGER)"));
    Empresa(QStringLiteral("CREATE INDEX ORDEN_Clave4 ON ORDEN (NumeroOrdenOrigen, Numero)"));
    Empresa(QStringLiteral("CREATE TABLE CORDEN (NumeroOrden INTEGER, CodigoArticulo VARCHAR(30), "
                           "CodigoComponente VARCHAR(30))"));
    // Orders 8 and 9 come from 7, and 10 comes from 8. In CORDEN the row for order 8 must not
    // reach the tree of order 7, which is why Z is missing from the result below.
    Empresa(QStringLiteral("INSERT INTO ORDEN VALUES (7, 'K', 0), (8, 'S', 7), (9, 'A', 7), (10, 'B', 8)"));
    Empresa(QStringLiteral("INSERT INTO CORDEN VALUES (7, 'K', 'A'), (7, 'K', 'S'), (7, 'S', 'B'), (8, 'S', 'Z')"));
    CreaOutlineArticuloOF(7, arbol);
    EXPECT_EQ(Nodos(arbol), (QStringList{"1 K", "2 A", "2 S", "3 B"}));
    // An unknown order empties the tree, which still held four nodes from the call before.
    CreaOutlineArticuloOF(99, arbol);
    EXPECT_EQ(arbol.Count(), 0);
    CreaOutlineOF(7, arbol);
    // This tree follows the originating order instead of the components: 8 is followed by its own
    // child 10 before its sibling 9.
    EXPECT_EQ(Nodos(arbol), (QStringList{"1 7", "2 8", "3 10", "2 9"}));
    // Order 0 gives only its root. Order 7 has 0 as its origin, yet it is not listed as a child,
    // so 0 is treated as no order.
    CreaOutlineOF(0, arbol);
    EXPECT_EQ(Nodos(arbol), QStringList{"1 0"});
}

} // namespace
