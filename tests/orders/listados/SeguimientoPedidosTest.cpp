// The customer order follow-up: the documents found for an order line (the
// orders that serve it by their "order/line" lists, the open ones of its
// article, the purchase lines bought for it), the production order's steps
// (sub-assemblies first, their grades and labels, at most 41 boxes painted),
// and the form opened from its menu, applying its ranges and painting its
// bars without asking anything.
#include "ListadosPedidosFixture.h"

#include <genew/core/SentenciasBD.h>
#include <genew/db/QVNQuery.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/Lanzador.h>
#include <orders/listados/ListadoPedidos.h>
#include <orders/listados/ListadoPorArticulo.h>
#include <orders/listados/Pedidped.h>
#include <orders/listados/Pedilcnf.h>
#include <orders/listados/Pedilped.h>
#include <orders/listados/Pedispar.h>
#include <orders/listados/Pedisped.h>
#include <orders/listados/Peqrlped.h>
#include <orders/listados/Peqrspar.h>
#include <orders/listados/SeguimientoPedidos.h>
#include <platform/data/Field.h>
#include <platform/report/QRPages.h>
#include <platform/report/QuickRep.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/ui/Canvas.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>
#include <platform/ui/VirtualKeys.h>
#include <support/ImprimirQString.h>
#include <warehouse/EstructurasAlmacen.h>

#include <QFile>
#include <QImage>
#include <QMdiSubWindow>

using namespace qvn;
using namespace qvn::test;

namespace {

// Tests the follow-up at two levels: the statements and step lists on their own, run straight
// against the company's tables, and the form TfPEDISPED, opened by clicking its menu item and then
// read through its datasets and widgets. SetUp creates the production and purchase tables that
// both levels query, and Orden and Operacion fill them. An order line is tied to its production
// orders by text such as "12/1" in NumeroPedido, so the tests write that text and check which rows
// come back. Messages are recorded in mensajes, and an empty list there is what proves that
// nothing was asked.
class SeguimientoPedidos : public MenuPedidosFixture
{
protected:
    void SetUp() override
    {
        MenuPedidosFixture::SetUp();
        // The tables are made by hand with a reduced set of columns; UDADCOM and UDADEXT hold
        // nothing but their keys and stay empty in these tests. A statement that starts reading
        // another column needs it added here.
        for (const char *tabla :
             {"CREATE TABLE ORDEN (Numero INT PRIMARY KEY, CodigoArticulo VARCHAR(30), CodigoCliente INT, "
              "NumeroPedido VARCHAR(100), Situacion VARCHAR(10), Version VARCHAR(10), Cantidad FLOAT, "
              "FechaEntrega DATETIME, TipoOrden VARCHAR(10), CodigoRuta VARCHAR(10), OrdenPrincipal INT)",
              "CREATE TABLE ORDENF (NumeroOrden INT PRIMARY KEY, CodigoArticulo VARCHAR(30), CodigoCliente INT, "
              "NumeroPedido VARCHAR(100), Situacion VARCHAR(10), Cantidad FLOAT, PlazoEntrega DATETIME, "
              "TipoOrden VARCHAR(10), OrdenPrincipal INT)",
              "CREATE TABLE CORDEN (NumeroOrden INT, CodigoArticulo VARCHAR(30), CodigoComponente VARCHAR(30))",
              "CREATE TABLE OORDEN (NumeroOrden INT, NumeroSecuencia INT, NumeroOperacion INT, CodigoComponente "
              "VARCHAR(30), CodigoOperacion VARCHAR(10), CodigoProceso VARCHAR(10), TipoOperacion VARCHAR(10), "
              "Cantidad FLOAT, TiempoEjecucionPrev FLOAT)",
              "CREATE TABLE UDADINT (NumeroOrden INT, Unidad INT, CodigoOperacion VARCHAR(10), CodigoProceso "
              "VARCHAR(10), TipoOperacion VARCHAR(10), Cantidad FLOAT, Tiempo FLOAT)",
              "CREATE TABLE PARTE (NumeroOrden INT, NumeroSecuencia INT, GradoAvance VARCHAR(1), CantidadTerminada "
              "FLOAT, TiempoEjecucion FLOAT)",
              "CREATE TABLE PARTEF (NumeroOrden INT, Unidad INT, GradoAvance VARCHAR(1), CantidadRealizada FLOAT, "
              "Tiempo FLOAT)",
              "CREATE TABLE PROCESO (Codigo VARCHAR(10), Abreviatura VARCHAR(10), Descripcion VARCHAR(40))",
              "CREATE TABLE CODIGOOP (Codigo VARCHAR(10), Descripcion VARCHAR(40))",
              "CREATE TABLE LPEDIDOC (NumeroPedido INT, Linea INT, CodigoArticulo VARCHAR(30), Destino VARCHAR(30), "
              "CodigoProveedor INT, Cantidad FLOAT, Estado VARCHAR(10), FechaEntrega DATETIME, Descripcion "
              "VARCHAR(40), Fecha DATETIME, Precio FLOAT, Importe FLOAT)",
              "CREATE TABLE UDADCOM (NumeroOrden INT, Unidad INT)",
              "CREATE TABLE UDADEXT (NumeroOrden INT, Unidad INT)"})
            Empresa(QString::fromLatin1(tabla));
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("PROVEEDR")}));
        // Supplier 7 is also what the external operations below carry as their process code, so
        // its name can turn up as a step's label.
        Empresa("INSERT INTO PROVEEDR (Codigo, Nombre) VALUES (7, 'Galvanizados Norte')");
        // P1 has an abbreviation and P2 has none, which gives the step labels two cases: the
        // abbreviation itself, or the start of the description.
        Empresa("INSERT INTO PROCESO (Codigo, Abreviatura, Descripcion) VALUES ('P1', 'SOL', 'Soldadura'), "
                "('P2', '', 'Pintura')");
    }
    // Adds an open production order for customer 1. The list is a QVariant so that a test can
    // store NULL, an order tied to no line, as well as text like "12/1,12/3".
    void Orden(int Numero, const QString &Articulo, const QVariant &Pedidos)
    {
        Empresa("INSERT INTO ORDEN (Numero, CodigoArticulo, CodigoCliente, NumeroPedido, Situacion) VALUES (?, ?, 1, "
                "?, 'Abierta')",
                {Numero, Articulo, Pedidos});
    }
    // The operation number is ten times the sequence, so the two can be told apart in results:
    // sequence 3 is operation 30. For an external operation the tests pass a supplier's code as
    // the process.
    void Operacion(int Orden, const QString &Componente, int Secuencia, const char *Tipo = "Interna",
                   const char *Proceso = "P1")
    {
        Empresa(
            "INSERT INTO OORDEN (NumeroOrden, NumeroSecuencia, NumeroOperacion, CodigoComponente, "
            "CodigoOperacion, CodigoProceso, TipoOperacion) VALUES (?, ?, ?, ?, 'OP', ?, ?)",
            {Orden, Secuencia, Secuencia * 10, Componente, QString::fromLatin1(Proceso), QString::fromLatin1(Tipo)});
    }
    // Runs the statement and returns one column as text. The values are sorted so that the tests
    // do not depend on a row order; the sort is alphabetical, so "10" comes before "9".
    QStringList Columna(const TSentenciaSeguimiento &S, const char *Campo)
    {
        QStringList valores;
        for (const QVariantMap &f : bd::Filas(S.Sentencia))
            valores << f.value(QLatin1String(Campo)).toString();
        valores.sort();
        return valores;
    }
};

} // namespace

TEST_F(SeguimientoPedidos, AnOrderServesTheLinesItsListNamesAndNoOther)
{
    Orden(1, QStringLiteral("A-001"), QStringLiteral("12/1,12/3"));
    Orden(2, QStringLiteral("A-001"), QVariant());
    Orden(3, QStringLiteral("A-001"), QStringLiteral("112/1"));
    // The quote in the article code breaks any statement that inserts it without escaping.
    Orden(4, QStringLiteral("D'OR"), QStringLiteral("12/2"));
    struct Caso
    {
        int Registro, Linea;
        const char *Articulo;
        QStringList Ordenes, Abiertas;
    };
    const Caso casos[] = {
        {12, 1, "A-001", {"1"}, {"2", "3"}},
        {12, 3, "A-001", {"1"}, {"2", "3"}},
        {112, 1, "A-001", {"3"}, {"1", "2"}},
        {12, 2, "D'OR", {"4"}, {}},
        {-1, -1, "-1", {}, {}},
    };
    for (const Caso &c : casos) {
        const TSentenciasLinea s = SentenciasLineaSeguida({c.Registro, c.Linea, QString::fromLatin1(c.Articulo)});
        EXPECT_EQ(Columna(s.Orden, "Numero"), c.Ordenes) << c.Registro << "/" << c.Linea;
        EXPECT_EQ(Columna(s.OrdenA, "Numero"), c.Abiertas) << c.Registro << "/" << c.Linea;
    }
    // Without a line no statement finds anything, whatever the tables hold.
    Empresa("INSERT INTO LPEDIDOC (NumeroPedido, Linea, CodigoArticulo, Destino, CodigoProveedor) VALUES (1, 1, "
            "'A-001', 'PC:-1/-1', 7)");
    // A line built with no values stands for a form with no current row. The orders inserted above
    // are still in the tables, so an empty result comes from the statement's conditions and not
    // from a lack of data.
    const TSentenciasLinea ninguna = SentenciasLineaSeguida({});
    for (const TSentenciaSeguimiento *s :
         {&ninguna.Orden, &ninguna.OrdenA, &ninguna.OrdenF, &ninguna.OrdenFA, &ninguna.LAlbaran})
        EXPECT_TRUE(bd::Filas(s->Sentencia).isEmpty()) << s->Sentencia.toStdString();
}

TEST_F(SeguimientoPedidos, PurchaseLinesBoughtForTheLineOrForItsOrdersOperations)
{
    Orden(1, QStringLiteral("TOP"), QStringLiteral("12/1"));
    // An external operation with sequence 10, and therefore operation number 100. The purchase
    // line 'OF:1/10' is found through order 1 and the sequence, not through the number 100.
    Operacion(1, QStringLiteral("SUB-1"), 10, "Externa", "7");
    Empresa("INSERT INTO LPEDIDOC (NumeroPedido, Linea, CodigoArticulo, Destino, CodigoProveedor, Cantidad, Estado) "
            "VALUES (50, 1, 'OF:1/10', '', 7, 4, 'Pendiente'), (50, 2, 'A-001', 'PC:12/1', 7, 2, 'Pendiente'), "
            "(50, 3, 'A-001', 'PC:12/2', 7, 2, 'Pendiente')");
    const QList<QVariantMap> filas =
        bd::Filas(SentenciasLineaSeguida({12, 1, QStringLiteral("TOP")}).LPedidoC.Sentencia);
    QStringList vistas;
    for (const QVariantMap &f : filas)
        vistas << f.value(QStringLiteral("Linea")).toString() + u':' +
                      f.value(QStringLiteral("CodigoArticulo2")).toString() + u':' +
                      f.value(QStringLiteral("NombreProveedor")).toString();
    vistas.sort();
    // For the line bought for an operation, CodigoArticulo2 gives the component being worked on,
    // SUB-1, in place of the 'OF:1/10' code; an ordinary purchase line keeps its own article.
    EXPECT_EQ(vistas, (QStringList{"1:SUB-1:Galvanizados Norte", "2:A-001:Galvanizados Norte"}));
}

TEST_F(SeguimientoPedidos, StepsComeFromTheDeepestSubAssemblyUpWithGradesAndLabels)
{
    // An article without components: its own operations.
    Orden(5, QStringLiteral("A-001"), QVariant());
    Operacion(5, QStringLiteral("A-001"), 1);
    Operacion(5, QStringLiteral("A-001"), 2);
    // Each entry is article, sequence and operation number; FIN marks the last operation of an
    // article.
    EXPECT_EQ(ListaOperacionesOF(5), (QStringList{"A-001|1|10", "A-001|2|20|FIN"}));
    // TOP made of SUB (made of a bought PART) and a bought BOLT.
    Orden(6, QStringLiteral("TOP"), QVariant());
    // PART and BOLT have no operations, so they add no steps. SUB has one, and it must come before
    // all of TOP's although TOP is the order's own article.
    Empresa("INSERT INTO CORDEN (NumeroOrden, CodigoArticulo, CodigoComponente) VALUES (6, 'TOP', 'SUB'), "
            "(6, 'TOP', 'BOLT'), (6, 'SUB', 'PART')");
    Operacion(6, QStringLiteral("SUB"), 1);
    Operacion(6, QStringLiteral("TOP"), 2, "Externa", "7");
    Operacion(6, QStringLiteral("TOP"), 3, "Interna", "P2");
    // P9 has no row in PROCESO; the step is still listed and its label becomes " ? ".
    Operacion(6, QStringLiteral("TOP"), 4, "Interna", "P9");
    EXPECT_EQ(ListaOperacionesOF(6), (QStringList{"SUB|1|10|FIN", "TOP|2|20", "TOP|3|30", "TOP|4|40|FIN"}));
    // Step 2 has parts of grade 1 and 2 and step 3 an unusual grade 7. The other two steps have no
    // part at all and so count as grade 0.
    Empresa("INSERT INTO PARTE (NumeroOrden, NumeroSecuencia, GradoAvance) VALUES (6, 2, '1'), (6, 2, '2'), "
            "(6, 3, '7')");
    const QList<TPasoAvance> pasos = PasosAvanceFabricacion(6);
    QStringList vistos;
    for (const TPasoAvance &p : pasos)
        vistos << p.Etiqueta + u'|' + p.Grado + (p.Cierre ? QStringLiteral("|FIN") : QString());
    // The labels show each source in turn: SOL is P1's abbreviation, Gal the start of supplier 7's
    // name, Pin the start of P2's description. Step 2 takes grade 2 from its two parts, and grade
    // 7 is passed on unchanged.
    EXPECT_EQ(vistos, (QStringList{"SOL|0|FIN", "Gal|2", "Pin|7", " ? |0|FIN"}));
    struct Caso
    {
        const char *Grado;
        QColor Color;
    };
    // Grades 1, 2 and 3 have colours of their own. An unlisted grade such as 7, or an empty one,
    // gets the dark green of grade 0.
    for (const Caso &c : {Caso{"0", Qt::darkGreen}, Caso{"1", Qt::blue}, Caso{"2", Qt::magenta}, Caso{"3", Qt::red},
                          Caso{"7", Qt::darkGreen}, Caso{"", Qt::darkGreen}})
        EXPECT_EQ(QColorDeTColor(ColorGradoAvance(QString::fromLatin1(c.Grado))), c.Color) << c.Grado;
}

TEST_F(SeguimientoPedidos, AtMost41BoxesArePainted)
{
    Orden(8, QStringLiteral("A-001"), QVariant());
    // Four operations more than the limit, so that a missing cut would show both in the list's
    // size and in the picture.
    for (int i = 1; i <= 45; ++i)
        Operacion(8, QStringLiteral("A-001"), i);
    // The grade goes to the last step kept, which makes its box red and easy to tell from the dark
    // green ones before it.
    Empresa("INSERT INTO PARTE (NumeroOrden, NumeroSecuencia, GradoAvance) VALUES (8, 41, '3')");
    const QList<TPasoAvance> pasos = PasosAvanceFabricacion(8);
    ASSERT_EQ(pasos.size(), 41);
    // Wide enough for all 45 boxes at 10 pixels each, plus 20 to spare, so a 42nd box would fall
    // inside the image and be seen. A new QImage is not initialised; the white checked below is
    // laid down by the bar's own painting.
    QImage imagen(45 * 10 + 20, 18, QImage::Format_RGB32);
    QPainter pintor(&imagen);
    PintarBarraAvance(pintor, imagen.rect(), pasos, 10, Qt::white);
    // The painter is ended before the pixels are read, so that the drawing is complete and the
    // image is no longer in use.
    pintor.end();
    EXPECT_EQ(imagen.pixelColor(1, 3), QColor(Qt::darkGreen));
    // Counting from 0, box n starts at pixel 10 * n + 1: the 41st at 401, and a 42nd would start
    // at 411. The pixel at 10 is the gap after the first box.
    EXPECT_EQ(imagen.pixelColor(10 * 40 + 1, 3), QColor(Qt::red)) << "the 41st box, grade 3";
    EXPECT_EQ(imagen.pixelColor(10 * 41 + 1, 3), QColor(Qt::white)) << "no 42nd box";
    EXPECT_EQ(imagen.pixelColor(10, 3), QColor(Qt::white)) << "a gap between boxes";
}

// Follows the form from opening to painting: a refused range, a valid one applied with F9, the
// datasets that depend on the line, and lastly the bars. The refusal comes first, while LPedido is
// still closed, so that Active shows whether anything ran.
TEST_F(SeguimientoPedidos, TheFormFollowsTheLineAndPaintsWithoutAsking)
{
    PedidoCompleto(12);
    Empresa("UPDATE LPEDIDO SET CodigoArticulo = 'A-001', Fecha = '2026-03-01', FechaEntrega = NULL WHERE "
            "NumeroRegistro = 12");
    Orden(1, QStringLiteral("A-001"), QStringLiteral("12/1"));
    Orden(2, QStringLiteral("A-001"), QVariant());
    Operacion(1, QStringLiteral("A-001"), 1);
    // Opening through the menu item also proves that the item is wired to this form; the instance
    // is then looked up by its name.
    auto *item = dynamic_cast<TMenuItem *>(principal->FindComponent(QStringLiteral("SeguimientodePedidosdeCliente1")));
    ASSERT_TRUE(item);
    item->Click();
    auto *f = dynamic_cast<TfPEDISPED *>(principal->Instancia(QStringLiteral("fPEDISPED")));
    ASSERT_TRUE(f) << mensajes.Textos().join(u'|').toStdString();
    EXPECT_FALSE(f->TabOFAbiertas->TabVisible());
    // The line's FechaEntrega is NULL, and in SQL a comparison with NULL is not true, so an upper
    // delivery limit would hide the line. The tests that apply the form empty this box first.
    f->EditHastaFEntrega->SetText({});

    // The order-number boxes are numbers, checked before anything runs.
    f->EditDesdeRegistro->SetText(QStringLiteral("0 OR 1=1"));
    f->pbAplicarClick(f);
    EXPECT_FALSE(f->LPedido->Active());
    // The count is asserted before the first message is indexed. One message means that checking
    // stopped at the faulty box.
    ASSERT_EQ(mensajes.Mostrados.size(), 1);
    EXPECT_TRUE(mensajes.Mostrados[0].Texto.contains(QStringLiteral("Desde Nº Registro")));
    mensajes.Mostrados.clear();

    f->EditDesdeRegistro->SetText(QStringLiteral("12"));
    Word tecla = vk::VK_F9;
    f->FormKeyDown(f, tecla, {});
    ASSERT_TRUE(f->LPedido->Active());
    EXPECT_EQ(f->LPedido->RecordCount(), 1);
    EXPECT_EQ(f->Orden->RecordCount(), 1);
    EXPECT_EQ(f->OrdenA->RecordCount(), 1);
    EXPECT_TRUE(f->TabOFAbiertas->TabVisible());
    // The step list finds the operation without its CODIGOOP description, while the OOrden dataset
    // checked next requires that row and so comes back empty.
    EXPECT_EQ(f->PasosFabricacion(1).size(), 1);
    EXPECT_EQ(f->OOrden->RecordCount(), 0) << "the operation's code has no CODIGOOP row";
    EXPECT_FALSE(f->LOferta->Active()) << "no quotation tables: the list stays empty, silently";
    // Painting the bars asks nothing and shows nothing.
    f->PageControlOrdenes->SetActivePage(f->TabOrdenesFabricacion);
    f->resize(1500, 900);
    // grab renders the form into a pixmap, which runs the grids' painting code without the window
    // having to be shown.
    f->grab();
    EXPECT_EQ(mensajes.Textos(), QStringList());
}

TEST_F(SeguimientoPedidos, OperationsAndInternalUnitsCarryWhatTheirPartsReport)
{
    // The operation's description is needed for a row to appear at all in the operations list, as
    // the form's test above shows with an empty OOrden.
    Empresa("INSERT INTO CODIGOOP (Codigo, Descripcion) VALUES ('OP', 'Cortar')");
    Operacion(5, QStringLiteral("A-001"), 1);
    // The two parts of operation 5/1 add up to quantity 2 + 3 = 5 and time 1.5 + 2 = 3.5, with 3
    // as the higher grade. The parts of 5/2 and of order 55 are there to be ignored; their nines
    // would spoil the sums at once.
    Empresa("INSERT INTO PARTE (NumeroOrden, NumeroSecuencia, GradoAvance, CantidadTerminada, TiempoEjecucion) "
            "VALUES (5, 1, '1', 2, 1.5), (5, 1, '3', 3, 2), (5, 2, '3', 9, 9), (55, 1, '3', 9, 9)");
    Empresa("INSERT INTO UDADINT (NumeroOrden, Unidad, CodigoOperacion, CodigoProceso, TipoOperacion, Cantidad, "
            "Tiempo) VALUES (6, 2, 'OP', 'P2', 'Interna', 4, 8)");
    // For unit 6/2 the quantity is 1 + 2 = 3 and the time 3 + 4 = 7. The grade stays 2 although
    // the part inserted after it says 0: the highest counts, not the latest.
    Empresa("INSERT INTO PARTEF (NumeroOrden, Unidad, GradoAvance, CantidadRealizada, Tiempo) VALUES "
            "(6, 2, '2', 1, 3), (6, 2, '0', 2, 4), (6, 1, '3', 9, 9)");
    const struct
    {
        TSentenciaSeguimiento sentencia;
        QString fila;
    } casos[] = {{SentenciaOperacionesOrden(5), QStringLiteral("Cortar|Soldadura|5|3.5|3")},
                 {SentenciaUnidadesInternas(6), QStringLiteral("Cortar|Pintura|3|7|2")},
                 {SentenciaUnidadesInternas(-1), QString()}};
    for (const auto &c : casos) {
        QStringList filas;
        for (const QVariantMap &f : bd::Filas(c.sentencia.Sentencia)) {
            QStringList valores;
            for (const char *campo : {"DescripcionOperacion", "DescripcionProceso", "CantidadRealizada",
                                      "TiempoEjecucionReal", "GradoAvance"})
                valores << f.value(QLatin1String(campo)).toString();
            filas << valores.join(u'|');
        }
        // Rows are joined with '/', so a part that produced a second row instead of being added up
        // would also make the comparison fail. For order -1 no row leaves an empty text.
        EXPECT_EQ(filas.join(u'/'), c.fila) << c.sentencia.Sentencia.toStdString();
    }
}

TEST_F(SeguimientoPedidos, TheGoToOrderButtonStandsOnTheCurrentLine)
{
    for (int numero : {12, 13})
        PedidoCompleto(numero);
    // There is no WHERE on purpose: the lines of both orders must pass the form's default date
    // range.
    Empresa("UPDATE LPEDIDO SET Fecha = '2026-03-01', FechaEntrega = NULL");
    auto *item = dynamic_cast<TMenuItem *>(principal->FindComponent(QStringLiteral("SeguimientodePedidosdeCliente1")));
    ASSERT_TRUE(item);
    item->Click();
    auto *f = dynamic_cast<TfPEDISPED *>(principal->Instancia(QStringLiteral("fPEDISPED")));
    ASSERT_TRUE(f);
    f->EditHastaFEntrega->SetText({});
    f->resize(1500, 900);
    f->pbAplicarClick(f);
    ASSERT_EQ(f->LPedido->RecordCount(), 2);
    // The application leaves the slot column current, so the button shows on the line as it is painted.
    const TColumn *actual = f->GridPedidos->Columns().Items(f->GridPedidos->SelectedIndex());
    ASSERT_TRUE(actual);
    // The slot column has no field behind it; it exists to give the button a place in the grid.
    EXPECT_TRUE(actual->FieldName().isEmpty());
    // The button is placed while the grid paints, so its geometry means nothing until the form has
    // been rendered once.
    f->grab();
    // isHidden looks at the button's own state, whereas isVisible would also require every parent
    // window to be on screen.
    ASSERT_FALSE(f->pbIrA_Pedido->isHidden());
    const QRect primera = f->pbIrA_Pedido->geometry();
    EXPECT_TRUE(f->GridPedidos->rect().contains(primera));
    // Moving the dataset is not enough; the second grab repaints the grid and moves the button to
    // the new current row.
    f->LPedido->Next();
    f->grab();
    const QRect segunda = f->pbIrA_Pedido->geometry();
    EXPECT_EQ(segunda.left(), primera.left());
    EXPECT_EQ(segunda.size(), primera.size());
    // The button fills the height of a row, so the next row starts one button height plus one
    // pixel lower: from top 20 and height 18 it would be 39.
    EXPECT_EQ(segunda.top(), primera.top() + primera.height() + 1) << "one row lower (the grid line between)";
}

namespace {

// The work sheets' form as production will have it: it limits itself by the
// range of orders it is given and notes each range it applies.
class TfPRUEBAPRODTRAB : public TForm
{
public:
    // Publishes the range as a property and AplicarRango as a method, both by name, so the code
    // that opens the sheets can set and apply the range without knowing this class. The
    // description is built once, on the first call, and shared by all instances.
    static const TMetaClass &StaticMetaClass()
    {
        static const TMetaClass meta = [] {
            TMetaClass m(QStringLiteral("TfPRUEBAPRODTRAB"), &TForm::StaticMetaClass());
            m.Property(
                 QStringLiteral("RangoOrdenesWHERE"),
                 [](const TComponent &F) { return QVariant(static_cast<const TfPRUEBAPRODTRAB &>(F).Rango); },
                 [](TComponent &F, const QVariant &V) { static_cast<TfPRUEBAPRODTRAB &>(F).Rango = V.toString(); })
                .Method(QStringLiteral("AplicarRango"), &TfPRUEBAPRODTRAB::AplicarRango);
            return m;
        }();
        return meta;
    }
    const TMetaClass &MetaClass() const override { return StaticMetaClass(); }
    explicit TfPRUEBAPRODTRAB(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fPRODTRAB")) {}
    // Notes the range as it stands at the moment of the call, so the property has to be set before
    // the method is invoked.
    void AplicarRango() { Aplicados() << Rango; }
    // The list belongs to the class and outlives each form, which lets a test read it without
    // holding the form. It also keeps earlier entries, so it is cleared before the action under
    // test.
    static QStringList &Aplicados()
    {
        static QStringList aplicados;
        return aplicados;
    }
    QString Rango;
};

// The internal units' sheets: a table of PARTEF the link limits.
class TfPRUEBAFABRPART : public TForm
{
public:
    explicit TfPRUEBAFABRPART(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fFABRPART"))
    {
        // The table needs the name Table1 and its table set from the start, because the link works
        // on it once the form exists.
        Table1 =
            Add<TQVNTable>(QStringLiteral("Table1"), [](TQVNTable &t) { t.SetTableName(QStringLiteral("PARTEF")); });
        Abierta() = this;
    }
    // Returns a reference to the pointer, so the constructor can store the newest form and a test
    // can reset it. It does not own the form and is not cleared when the form is destroyed, so
    // read it while the form is open.
    static TfPRUEBAFABRPART *&Abierta()
    {
        static TfPRUEBAFABRPART *abierta = nullptr;
        return abierta;
    }
    TQVNTable *Table1 = nullptr;
};

} // namespace

TEST_F(SeguimientoPedidos, ThePartSheetButtonsOpenTheSheetsOfTheOrderOrUnitOnScreen)
{
    PedidoCompleto(12);
    Empresa("UPDATE LPEDIDO SET CodigoArticulo = 'A-001', Fecha = '2026-03-01', FechaEntrega = NULL WHERE "
            "NumeroRegistro = 12");
    Orden(7, QStringLiteral("A-001"), QStringLiteral("12/1"));
    Empresa("INSERT INTO ORDENF (NumeroOrden, CodigoArticulo, CodigoCliente, NumeroPedido, Situacion) VALUES "
            "(30, 'A-001', 1, '12/1', 'Abierta')");
    Empresa("INSERT INTO UDADINT (NumeroOrden, Unidad, CodigoOperacion, CodigoProceso, TipoOperacion, Cantidad) "
            "VALUES (30, 4, 'OP', 'P1', 'Interna', 1)");
    Empresa("INSERT INTO CODIGOOP (Codigo, Descripcion) VALUES ('OP', 'Montaje')");
    // From here the two names create the small forms above, so the buttons run their real code
    // while the test can see what they hand over.
    RegistrarClaseForm(QStringLiteral("fPRODTRAB"), ClaseForm<TfPRUEBAPRODTRAB>());
    RegistrarClaseForm(QStringLiteral("fFABRPART"), ClaseForm<TfPRUEBAFABRPART>());
    // The class registry is global. Clearing both names on leaving the scope also covers an ASSERT
    // that returns early, so later tests do not find these classes.
    auto olvidar = OnScopeExit([] {
        RegistrarClaseForm(QStringLiteral("fPRODTRAB"), {});
        RegistrarClaseForm(QStringLiteral("fFABRPART"), {});
    });
    dynamic_cast<TMenuItem *>(principal->FindComponent(QStringLiteral("SeguimientodePedidosdeCliente1")))->Click();
    auto *f = dynamic_cast<TfPEDISPED *>(principal->Instancia(QStringLiteral("fPEDISPED")));
    ASSERT_TRUE(f);
    f->EditHastaFEntrega->SetText({});
    f->EditDesdeRegistro->SetText(QStringLiteral("12"));
    f->pbAplicarClick(f);
    // The buttons act on the current row of these datasets; with exactly one row in each there is
    // no doubt which order or unit is opened.
    ASSERT_EQ(f->Orden->RecordCount(), 1);
    ASSERT_EQ(f->OrdenF->RecordCount(), 1);
    ASSERT_EQ(f->Udadint->RecordCount(), 1);

    TfPRUEBAPRODTRAB::Aplicados().clear();
    f->pbAccederA_PartesOrdenClick(f);
    // One entry shows that the range was applied once, and its text that it was limited to order
    // 7, the one on screen.
    EXPECT_EQ(TfPRUEBAPRODTRAB::Aplicados(), QStringList{QStringLiteral("(NumeroOrden = 7)")});

    // Reset so that a form found afterwards can only come from this click.
    TfPRUEBAFABRPART::Abierta() = nullptr;
    f->pbAccederA_TInternasClick(f);
    ASSERT_TRUE(TfPRUEBAFABRPART::Abierta());
    EXPECT_TRUE(TfPRUEBAFABRPART::Abierta()->Table1->IndexName().endsWith(QStringLiteral("_Clave2")))
        << TfPRUEBAFABRPART::Abierta()->Table1->IndexName().toStdString();
    EXPECT_EQ(mensajes.Textos(), QStringList());
}

TEST_F(SeguimientoPedidos, AnExcessiveTreeWarnsOnceWhenTheListLoadsNeverWhilePainting)
{
    PedidoCompleto(12);
    Empresa("UPDATE LPEDIDO SET Fecha = '2026-03-01', FechaEntrega = NULL WHERE NumeroRegistro = 12");
    Empresa("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('TOP', 'Conjunto')");
    // The order's article is the parent of all the components below, so its tree has to be walked
    // to find the steps for the bar.
    Orden(1, QStringLiteral("TOP"), QStringLiteral("12/1"));
    // Gives TOP 10001 components in batches of 1000, so that no single INSERT grows too long. The
    // starts run 1, 1001 and so on up to 10001, and the last batch holds a single row.
    for (int desde = 1; desde <= 10001; desde += 1000) {
        QStringList filas;
        for (int i = desde; i < desde + 1000 && i <= 10001; ++i)
            filas << QStringLiteral("(1, 'TOP', 'C%1')").arg(i);
        Empresa(QStringLiteral("INSERT INTO CORDEN (NumeroOrden, CodigoArticulo, CodigoComponente) VALUES ") +
                filas.join(u','));
    }
    auto *item = dynamic_cast<TMenuItem *>(principal->FindComponent(QStringLiteral("SeguimientodePedidosdeCliente1")));
    item->Click();
    auto *f = dynamic_cast<TfPEDISPED *>(principal->Instancia(QStringLiteral("fPEDISPED")));
    ASSERT_TRUE(f);
    f->EditHastaFEntrega->SetText({});
    f->pbAplicarClick(f);
    ASSERT_EQ(f->Orden->RecordCount(), 1);
    const QString aviso = QStringLiteral("¡ El árbol de ésta referencia tiene un desarrollo excesivo !");
    // The warning belongs to loading the list: one order, one warning. The comparison is with the
    // exact text, so a change of wording has to be made here too.
    EXPECT_EQ(mensajes.Textos().count(aviso), 1) << mensajes.Textos().join(u'|').toStdString();
    f->PageControlOrdenes->SetActivePage(f->TabOrdenesFabricacion);
    f->grab();
    // Painted twice so that a warning raised on each repaint, or only from the second one on,
    // would raise the count.
    f->grab();
    EXPECT_EQ(mensajes.Textos().count(aviso), 1);
}

// Pictures for a person to look at, on a display (QVN_CAPTURAS_PEDIDOS: the
// folder): the follow-up with its bars, the detail query with its totals,
// both listings' first pages with the restrictions typed, and the first page
// of a confirmation's PDF. Each form is opened from its menu item and applied
// with F9 as a user does.
TEST_F(SeguimientoPedidos, Capturas)
{
    const QString carpeta = qEnvironmentVariable("QVN_CAPTURAS_PEDIDOS");
    // Without the variable the test is reported as skipped, so ordinary runs neither build the
    // data nor write files.
    if (carpeta.isEmpty())
        GTEST_SKIP() << "pictures only when QVN_CAPTURAS_PEDIDOS names a folder";
    Empresa("INSERT INTO CLIENTE (Codigo, Nombre) VALUES (2, 'Ferretería Dos')");
    // Each order differs by its number: even ones go to customer 1 and odd ones to customer 2, 12
    // takes D'OR because it divides by 3, and 13 is the one planned. Order 10 gets quantity 30 and
    // amount 270.
    for (int n = 10; n <= 14; ++n) {
        PedidoCompleto(n);
        Empresa("UPDATE PEDIDO SET Fecha = '2026-03-01', CodigoCliente = ? WHERE NumeroRegistro = ?", {n % 2 + 1, n});
        Empresa("UPDATE LPEDIDO SET Fecha = '2026-03-01', CodigoCliente = ?, CodigoArticulo = ?, Cantidad = ?, "
                "Importe = ? * 9, FechaEntrega = NULL, Estado = ? WHERE NumeroRegistro = ?",
                {n % 2 + 1, n % 3 ? QStringLiteral("A-001") : QStringLiteral("D'OR"), n * 3, n * 3,
                 n == 13 ? QStringLiteral("Previsto") : QStringLiteral("Pendiente"), n});
    }
    Empresa("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Cantidad, NumeroRegistro, LineaRegistro) "
            "VALUES (1, 1, 'A-001', 12, 10, 1)");
    Empresa("INSERT INTO CODIGOOP (Codigo, Descripcion) VALUES ('OP', 'Cortar')");
    Orden(1, QStringLiteral("A-001"), QStringLiteral("10/1"));
    for (int paso = 1; paso <= 6; ++paso) {
        Operacion(1, QStringLiteral("A-001"), paso, paso == 5 ? "Externa" : "Interna", paso % 2 ? "P1" : "P2");
        // The grades rise with the step and stop at 3: steps 1 to 6 get 0, 1, 2, 3, 3, 3, so each
        // colour appears in the bar.
        Empresa("INSERT INTO PARTE (NumeroOrden, NumeroSecuencia, GradoAvance) VALUES (1, ?, ?)",
                {paso, QString::number(qMin(paso, 4) - 1)});
    }
    Modulo().ParamGenerales->Edit();
    Modulo().ParamGenerales->FieldByName(QStringLiteral("ListarRestricciones"))->SetAsString(QStringLiteral("SI"));
    Modulo().ParamGenerales->Post();
    // Clicks the menu item and returns the form it opened, found by name; the callers cast it and
    // assert that it is there.
    const auto abrir = [this](const char *Item, const char *Nombre) {
        dynamic_cast<TMenuItem *>(principal->FindComponent(QString::fromLatin1(Item)))->Click();
        return principal->Instancia(QString::fromLatin1(Nombre));
    };
    const auto guardar = [&](QWidget *Ventana, const char *Nombre) {
        // Pending events are handled first so that the resizing and layout just requested are
        // finished before the picture is taken.
        QApplication::processEvents();
        EXPECT_TRUE(Ventana->grab().save(carpeta + u'/' + QString::fromLatin1(Nombre))) << Nombre;
    };

    auto *seguimiento = dynamic_cast<TfPEDISPED *>(abrir("SeguimientodePedidosdeCliente1", "fPEDISPED"));
    ASSERT_TRUE(seguimiento);
    seguimiento->EditHastaFEntrega->SetText({});
    Word tecla = vk::VK_F9;
    seguimiento->FormKeyDown(seguimiento, tecla, {});
    seguimiento->PageControlOrdenes->SetActivePage(seguimiento->TabOrdenesFabricacion);
    // When the form lives in an MDI subwindow, that frame is resized and captured, title bar
    // included; otherwise the form stands in for it.
    QWidget *marco = seguimiento->MdiSubWindow() ? static_cast<QWidget *>(seguimiento->MdiSubWindow()) : seguimiento;
    marco->resize(1200, 760);
    guardar(marco, "seguimiento.png");

    auto *detalle = dynamic_cast<TfPEDIDPED *>(abrir("ConsultadeDetalledePedidosdeCliente1", "fPEDIDPED"));
    ASSERT_TRUE(detalle);
    detalle->EditHastaFEntrega->SetText({});
    detalle->Previstos->SetChecked(true);
    detalle->pbTotales->SetDown(true);
    tecla = vk::VK_F9;
    detalle->FormKeyDown(detalle, tecla, {});
    marco = detalle->MdiSubWindow() ? static_cast<QWidget *>(detalle->MdiSubWindow()) : detalle;
    marco->resize(1000, 560);
    guardar(marco, "detalle.png");

    // The listing reads its limits from the ListadoPedidos globals and from the ranges form. That
    // form's own list button is not pressed here, so the globals are filled by hand to match.
    std::unique_ptr<TfPEDILPED> rangos(TForm::Create<TfPEDILPED>(nullptr));
    rangos->DesdeCliente->SetText(QStringLiteral("1"));
    rangos->HastaFechaEntrega->SetText({});
    ListadoPedidosRegistroDesde = 0;
    ListadoPedidosRegistroHasta = 999999999;
    ListadoPedidosFechaDesde = QDate(2000, 1, 1);
    ListadoPedidosFechaHasta = QDate(2099, 12, 31);
    // Null dates leave the delivery range open, as the emptied box in the ranges form does.
    ListadoPedidosEntregaDesde = ListadoPedidosEntregaHasta = QDate();
    ListadoPedidosClienteDesde = 1;
    ListadoPedidosClienteHasta = 999999999;
    ListadoPedidosAgenteHasta = ListadoPedidosResponsableHasta = 9999;
    ListadoPedidosArticuloHasta = QStringLiteral("zzzz");
    ListadoPedidosPrevistos = ListadoPedidosPendientes = true;
    ListadoPedidosClasificacion = QStringLiteral("PorCliente");
    ListadoPedidosValoracion = QStringLiteral("Valorado");
    // The report only borrows the ranges form. It is declared after rangos and so destroyed before
    // it, which keeps the pointer valid for its whole life.
    TfPEQRLPED listado(nullptr);
    listado.FormularioRangos = rangos.get();
    // Called by hand once the globals and FormularioRangos are set, since it prepares the report
    // from them.
    listado.FormCreate(&listado);
    // Prepare builds the pages, so it has to succeed before the first one is taken and rendered.
    ASSERT_TRUE(listado.QuickReport->Prepare());
    EXPECT_TRUE(RenderQRPage(*listado.QuickReport->Pages().front(), 1).save(carpeta + QStringLiteral("/listado.png")));

    std::unique_ptr<TfPEDISPAR> rangosArticulo(TForm::Create<TfPEDISPAR>(nullptr));
    ListadoPorArticuloArticuloDesde.clear();
    ListadoPorArticuloArticuloHasta = QStringLiteral("zzzz");
    ListadoPorArticuloClienteDesde = 0;
    ListadoPorArticuloClienteHasta = 999999999;
    ListadoPorArticuloEntregaDesde = ListadoPorArticuloEntregaHasta = QDate();
    ListadoPorArticuloPrevistos = true;
    TfPEQRSPAR porArticulo(nullptr);
    porArticulo.FormularioRangos = rangosArticulo.get();
    porArticulo.FormCreate(&porArticulo);
    ASSERT_TRUE(porArticulo.QuickReport->Prepare());
    EXPECT_TRUE(RenderQRPage(*porArticulo.QuickReport->Pages().front(), 1)
                    .save(carpeta + QStringLiteral("/listado-articulo.png")));

    auto *confirmacion = dynamic_cast<TfPEDILCNF *>(abrir("ListadoConfirmacinPedidos1", "fPEDILCNF"));
    ASSERT_TRUE(confirmacion);
    // A printer name that starts with "PDF:" carries the path of the file to write, so the
    // confirmation goes to the folder and to no device.
    confirmacion->SetImpresoraIncondicional(QStringLiteral("PDF:") + carpeta + QStringLiteral("/confirmacion.pdf"));
    // With the preview off, the list button prints directly and the file exists when the click
    // returns.
    confirmacion->VisualizacionPrevia->SetChecked(false);
    confirmacion->ListarConfirmacionesValoradas->SetChecked(true);
    confirmacion->pbListarClick(nullptr);
    EXPECT_TRUE(QFile::exists(carpeta + QStringLiteral("/confirmacion.pdf")))
        << mensajes.Textos().join(u'|').toStdString();
}
