// The order line detail query: the lines its ranges select (delivery dates,
// quoted article codes), the extended state of a line bought from a
// supplier, the totals with forecasts, finishing lines in one unit of work,
// and the form driven as a user does (the 1000-row question, copying a
// "from" customer, sorting by a column title, keys and access rights).
#include "ListadosPedidosFixture.h"

#include <genew/core/ConexionInicial.h>
#include <genew/core/SentenciasBD.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/Lanzador.h>
#include <genew/modulo/VisorConsulta.h>
#include <genew/servicios/SeleccionOpciones.h>
#include <orders/listados/DetallePedidos.h>
#include <orders/listados/Pedidped.h>
#include <orders/listados/SeguimientoPedidos.h>
#include <platform/data/ClientDataSet.h>
#include <platform/data/Field.h>
#include <platform/rtl/Formatting.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>
#include <platform/ui/VirtualKeys.h>
#include <support/ImprimirQString.h>
#include <support/Programas.h>

#include <QHeaderView>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTableView>

using namespace qvn;
using namespace qvn::test;

namespace {

// Tests add orders and delivery notes through the helpers and then either run the statement
// directly or open the form over the same rows.
class DetallePedidos : public MenuPedidosFixture
{
protected:
    void SetUp() override
    {
        MenuPedidosFixture::SetUp();
        Empresa("INSERT INTO CLIENTE (Codigo, Nombre) VALUES (2, 'Dos')");
    }
    // A line of order Numero (customer 1, dated 2026-03-01) of Cantidad of the article.
    void LineaPedido(int Numero, int Linea, const QString &Articulo, const char *Cantidad, const QVariant &Entrega,
                     const QString &Estado = QStringLiteral("Pendiente"))
    {
        // The order is inserted with its first line; later lines with the same number join it. The
        // order itself starts as "Pendiente" whatever state the line is given.
        if (EscalarEmpresa("SELECT COUNT(*) FROM PEDIDO WHERE NumeroRegistro = ?", {Numero}).toInt() == 0)
            Empresa("INSERT INTO PEDIDO (NumeroRegistro, Fecha, CodigoCliente, CodigoMoneda, Cambio, Estado, Nombre) "
                    "VALUES (?, '2026-03-01', 1, 1, 1, 'Pendiente', 'O''NEIL')",
                    {Numero});
        // Price is 10 and Importe ten times the quantity. QString::toInt gives 0 for text that is
        // no whole number, so a quantity of "7.5" is stored with an Importe of 0.
        Empresa("INSERT INTO LPEDIDO (NumeroRegistro, Linea, Fecha, CodigoCliente, CodigoArticulo, Descripcion, "
                "Cantidad, Precio, Importe, FechaEntrega, Estado, NumeroOrden) VALUES (?, ?, '2026-03-01', 1, ?, "
                "'Linea', ?, 10, ?, ?, ?, 0)",
                {Numero, Linea, Articulo, QString::fromLatin1(Cantidad),
                 QString::number(QString::fromLatin1(Cantidad).toInt() * 10), Entrega, Estado});
    }
    void Albaran(int Numero, int Linea, const char *Cantidad)
    {
        Empresa("INSERT INTO LALBARAN (NumeroAlbaran, Linea, Cantidad, NumeroRegistro, LineaRegistro) VALUES "
                "(?, ?, ?, ?, ?)",
                {Numero * 100 + Linea, 1, QString::fromLatin1(Cantidad), Numero, Linea});
    }
    // "order/line" of the rows the ranges select.
    QStringList Seleccion(const TRangosDetallePedidos &Rangos)
    {
        // The statement comes without an order of its own, so one is appended here through its
        // alias L to make the result comparable.
        QStringList filas;
        for (const QVariantMap &f :
             bd::Filas(SentenciaDetallePedidos(Rangos) + QStringLiteral(" ORDER BY L.NumeroRegistro, L.Linea")))
            filas << f.value(QStringLiteral("NumeroRegistro")).toString() + u'/' +
                         f.value(QStringLiteral("Linea")).toString();
        return filas;
    }
    // Opens the form by its registered name. The cast gives null when nothing was opened or the
    // form is of another class, which is why callers assert the result before using it.
    TfPEDIDPED *Abrir()
    {
        TForm *abierto = nullptr;
        LlamarPrograma(ClaseFormRegistrada(QStringLiteral("fPEDIDPED")), abierto, QStringLiteral("fPEDIDPED"),
                       QStringLiteral("Create"));
        return dynamic_cast<TfPEDIDPED *>(abierto);
    }
    // Reads one field down the whole copy in its present order, so it also shows sorting and
    // filtering. It moves the current record and leaves it on the first, so a test that needs a
    // certain row must locate it afterwards.
    QStringList Filas(TfPEDIDPED &F, const char *Campo)
    {
        QStringList valores;
        TClientDataSet &c = *F.ClientDataSet1;
        for (c.First(); !c.Eof(); c.Next())
            valores << c.FieldByName(QLatin1String(Campo))->AsString();
        c.First();
        return valores;
    }
};

} // namespace

TEST_F(DetallePedidos, DeliveryDatesSelectLinesWithAndWithoutOne)
{
    LineaPedido(1, 1, QStringLiteral("D'OR"), "5", QVariant());
    LineaPedido(1, 2, QStringLiteral("D'OR"), "5", QStringLiteral("2026-06-15"));
    struct Caso
    {
        const char *Desde;
        const char *Hasta;
        QStringList Lineas;
    };
    // Both ends empty select just the undated line, and both ends given just the dated lines
    // between them. With one end open, undated lines come along with the dated ones that fit: from
    // 1 July on, 15 June falls out and 1/1 remains.
    const Caso casos[] = {
        {"", "", {"1/1"}},
        {"01/01/2026", "31/12/2026", {"1/2"}},
        {"", "31/12/2026", {"1/1", "1/2"}},
        {"01/01/2026", "", {"1/1", "1/2"}},
        {"01/07/2026", "", {"1/1"}},
    };
    for (const Caso &c : casos) {
        // Fresh ranges for each case, so that the fields not set here keep their defaults.
        TRangosDetallePedidos r;
        r.DesdeFEntrega = QString::fromLatin1(c.Desde);
        r.HastaFEntrega = QString::fromLatin1(c.Hasta);
        EXPECT_EQ(Seleccion(r), c.Lineas) << c.Desde << "-" << c.Hasta;
    }
    // Article codes with a quote select as typed; nothing typed reaches the statement unquoted.
    TRangosDetallePedidos r;
    r.HastaFEntrega.clear();
    r.DesdeArticulo = r.HastaArticulo = QStringLiteral("D'OR");
    EXPECT_EQ(Seleccion(r), QStringList{QStringLiteral("1/1")});
    // The whole text, quotes included, is compared as one article code, and no line has that code.
    r.DesdeArticulo = r.HastaArticulo = QStringLiteral("x' OR '1'='1");
    EXPECT_EQ(Seleccion(r), QStringList());
    r.DesdeArticulo.clear();
    // The article range is opened wide again so that the customer alone decides the result.
    r.HastaArticulo = QStringLiteral("zzz");
    r.DesdeCliente = r.HastaCliente = QStringLiteral("1) OR (1=1");
    EXPECT_EQ(Seleccion(r), QStringList()) << "a customer that is no number selects customer 0";
}

// The three figures the statement computes for each line are those the
// order functions answer for it alone: shipped in the alternative unit when
// the company sells in it, nothing pending of a finished or cancelled line
// nor of one shipped beyond its quantity, the amount discounted in cascade in
// the order's currency and converted to the base currency by the rate, as
// the rate is written either way round.
TEST_F(DetallePedidos, EachLinesFiguresAreWhatTheOrderFunctionsAnswer)
{
    // The currency's own rate, 1.3, differs from the 1.37 that order 2 gets below, so taking the
    // rate from the wrong table changes the amounts. Its three decimals differ from the usual two.
    Empresa("INSERT INTO MONEDA (Codigo, Descripcion, Cambio, Decimales) VALUES (2, 'USD', 1.3, 3)");
    Empresa("INSERT INTO ARTICULO (Codigo, Descripcion, UnidadAlternativaVenta) VALUES ('KG', 'A peso', 'Kg')");
    const struct
    {
        int Linea;
        const char *Articulo, *Cantidad, *Estado, *Enviado, *Enviado2;
    } lineas[] = {
        {1, "A-001", "5", "Pendiente", nullptr, nullptr}, {2, "A-001", "3", "Pendiente", "4", "0"},
        {3, "A-001", "6", "Terminado", "1", "0"},         {4, "A-001", "6", "Anulado", nullptr, nullptr},
        {5, "KG", "10", "Pendiente", "1", "2.5"},         {6, "A-001", "7.5", "Previsto", nullptr, nullptr},
        {7, "D'OR", "2.25", "Pendiente", "0.5", "0"},     {8, "A-001", "5", "Pendiente", "2", "0"},
    };
    // Both orders get the same eight lines; they differ later in currency and rate, so the
    // conversion is tested on equal quantities.
    for (int pedido : {1, 2}) {
        for (const auto &l : lineas) {
            LineaPedido(pedido, l.Linea, QString::fromUtf8(l.Articulo), l.Cantidad, QVariant(),
                        QString::fromLatin1(l.Estado));
            // A null Enviado means that no delivery note exists at all, which is a different case
            // for the statement from a note of 0. The insert is written out here because the
            // Albaran helper sets neither the article nor Cantidad2.
            if (l.Enviado)
                Empresa("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Cantidad, Cantidad2, "
                        "NumeroRegistro, LineaRegistro) VALUES (?, 1, ?, ?, ?, ?, ?)",
                        {pedido * 100 + l.Linea, QString::fromUtf8(l.Articulo), QString::fromLatin1(l.Enviado),
                         QString::fromLatin1(l.Enviado2), pedido, l.Linea});
        }
        Empresa("UPDATE LPEDIDO SET Precio = 12.345, Dto1 = 10, Dto2 = 5.5, Dto3 = 2 WHERE NumeroRegistro = ? AND "
                "Linea > 4",
                {pedido});
    }
    Empresa("UPDATE PEDIDO SET CodigoMoneda = 2, Cambio = 1.37 WHERE NumeroRegistro = 2");
    TRangosDetallePedidos rangos;
    // These lines have no delivery date, and a range with just an upper default would not test the
    // same selection as the form, whose field is cleared below.
    rangos.HastaFEntrega.clear();
    const QString sentencia = SentenciaDetallePedidos(rangos) + QStringLiteral(" ORDER BY L.NumeroRegistro, L.Linea");
    // Pairs a column of the statement with the database function that must give the same figure.
    // The functions take the order number and the line, in that order.
    const char *const figuras[][2] = {
        {"CantidadEnviada", "dbo.fnZembro_CantidadEnviadaPedido(?, ?)"},
        {"CantidadPendiente", "dbo.fnZembro_CantidadPteEnviarPedido(?, ?)"},
        {"ImportePendiente", "dbo.fnZembro_ImportePteEnviarPedido(?, ?, '')"},
    };
    // The form works the pending figures out as it loads the lines: the same as the functions, every
    // situation shown.
    TfPEDIDPED *f = Abrir();
    ASSERT_TRUE(f);
    f->EditHastaFEntrega->SetText({});
    // The form starts without forecasts, finished or cancelled lines, so the situations are
    // checked to bring in the eight lines of each order.
    for (TCheckBox *situacion : {f->Previstos, f->Pendientes, f->Terminados, f->Anulados})
        situacion->SetChecked(true);
    TClientDataSet &copia = *f->ClientDataSet1;
    // Runs the comparison under the four combinations of the two settings: which unit shipped
    // quantities are counted in, and which way round the rate is written.
    for (const char *paraAlternativa : {"NO", "SI"})
        for (const char *invertido : {"NO", "SI"}) {
            Empresa(QStringLiteral("UPDATE PARAGENE SET CantidadUdAltVenta = '%1', UdAltVentaEnPedido = 'NO', "
                                   "TipoCambioInvertido = '%2'")
                        .arg(QLatin1String(paraAlternativa), QLatin1String(invertido)));
            // Run after the UPDATE, so the figures are worked out under the settings of this
            // round.
            const QList<QVariantMap> filas = bd::Filas(sentencia);
            // Two orders of eight lines make 16 rows; without this check an empty result would
            // pass the loops below.
            ASSERT_EQ(filas.size(), 2 * int(std::size(lineas)));
            // This f is a row and hides the form pointer f until the loop ends.
            for (const QVariantMap &f : filas)
                for (const auto &figura : figuras) {
                    const QVariantList linea{f.value(QStringLiteral("NumeroRegistro")),
                                             f.value(QStringLiteral("Linea"))};
                    // Cifra turns both sides into text, so a difference in numeric type between
                    // the column and the function does not count.
                    EXPECT_EQ(Cifra(f.value(QLatin1String(figura[0]))),
                              Cifra(EscalarEmpresa(QStringLiteral("SELECT ") + QLatin1String(figura[1]), linea)))
                        << figura[0] << ' ' << linea[0].toInt() << '/' << linea[1].toInt() << ' ' << paraAlternativa
                        << ' ' << invertido;
                }
            // Loads the copy again; it would otherwise still hold the figures of the previous
            // settings.
            f->pbAplicarClick(nullptr);
            ASSERT_EQ(copia.RecordCount(), 2 * int(std::size(lineas)));
            for (copia.First(); !copia.Eof(); copia.Next())
                for (const auto &figura : figuras) {
                    const QVariantList linea{copia.FieldByName(QStringLiteral("NumeroRegistro"))->Value(),
                                             copia.FieldByName(QStringLiteral("Linea"))->Value()};
                    EXPECT_EQ(Cifra(copia.FieldByName(QLatin1String(figura[0]))->Value()),
                              Cifra(EscalarEmpresa(QStringLiteral("SELECT ") + QLatin1String(figura[1]), linea)))
                        << "form " << figura[0] << ' ' << linea[0].toInt() << '/' << linea[1].toInt() << ' '
                        << paraAlternativa << ' ' << invertido;
                }
        }
    // The form reads the figures as numbers, the first line's nothing shipped too.
    for (const auto &figura : figuras)
        EXPECT_EQ(f->ClientDataSet1->FieldByName(QLatin1String(figura[0]))->DataType(), TFieldType::ftFloat)
            << figura[0];
    for (copia.First(); !copia.Eof(); copia.Next())
        for (const auto &figura : figuras)
            EXPECT_FALSE(copia.FieldByName(QLatin1String(figura[0]))->IsNull())
                << figura[0] << ' ' << copia.FieldByName(QStringLiteral("NumeroRegistro"))->AsInteger() << '/'
                << copia.FieldByName(QStringLiteral("Linea"))->AsInteger();
}

// The follow-up reads the lines of the situations checked, in its order, each
// with what was shipped of it; none checked reads every line.
TEST_F(DetallePedidos, TheFollowUpReadsTheLinesOfTheCheckedSituations)
{
    const char *const estados[] = {"Pendiente", "Terminado", "Anulado", "Previsto"};
    for (int linea = 1; linea <= 4; ++linea) {
        LineaPedido(1, 5 - linea, QStringLiteral("A-001"), "5", QVariant(), QString::fromLatin1(estados[linea - 1]));
        // The pending line has 2 shipped and the others 1, so a quantity taken from the wrong line
        // shows.
        Albaran(1, 5 - linea, linea == 1 ? "2" : "1");
    }
    struct Caso
    {
        TSituaciones Situaciones;
        QStringList Lineas;
    };
    const Caso casos[] = {
        {{false, true, false, false}, {"1/4=2"}},
        {{false, false, true, true}, {"1/2=1", "1/3=1"}},
        {{true, false, false, false}, {"1/1=1"}},
        {{false, false, false, false}, {"1/1=1", "1/2=1", "1/3=1", "1/4=2"}},
    };
    TRangosDetallePedidos r;
    r.HastaFEntrega.clear();
    for (const Caso &c : casos) {
        QStringList filas;
        // Nothing is appended to this statement, unlike the detail query: it brings its own order,
        // chosen by the last argument.
        for (const QVariantMap &f : bd::Filas(SentenciaSeguimientoPedidos(r, c.Situaciones, TOrdenSeguimiento::PorOF)))
            filas << f.value(QStringLiteral("NumeroRegistro")).toString() + u'/' +
                         f.value(QStringLiteral("Linea")).toString() + u'=' +
                         Cifra(f.value(QStringLiteral("CantidadEnviada")));
        EXPECT_EQ(filas, c.Lineas) << c.Lineas.join(u' ').toStdString();
    }
}

TEST_F(DetallePedidos, ALineBoughtFromASupplierIsCursadoAProveedor)
{
    LineaPedido(1, 1, QStringLiteral("A-001"), "5", QVariant());
    LineaPedido(1, 2, QStringLiteral("A-001"), "5", QVariant());
    TRangosDetallePedidos r;
    r.HastaFEntrega.clear();
    // Without the purchase tables every line keeps its state.
    QList<QVariantMap> filas = bd::Filas(SentenciaDetallePedidos(r) + QStringLiteral(" ORDER BY L.Linea"));
    ASSERT_EQ(filas.size(), 2);
    EXPECT_EQ(filas[0].value(QStringLiteral("EstadoExtendido")).toString(), QStringLiteral("Pendiente"));
    Empresa("CREATE TABLE LPEDIDOC (NumeroPedido INT, Linea INT, Destino VARCHAR(30))");
    Empresa("INSERT INTO LPEDIDOC (NumeroPedido, Linea, Destino) VALUES (7, 1, 'PC:1/2')");
    // The statement is built again now that the table exists, instead of reusing the text from
    // before.
    filas = bd::Filas(SentenciaDetallePedidos(r) + QStringLiteral(" ORDER BY L.Linea"));
    ASSERT_EQ(filas.size(), 2);
    EXPECT_EQ(filas[0].value(QStringLiteral("EstadoExtendido")).toString(), QStringLiteral("Pendiente"));
    EXPECT_EQ(filas[1].value(QStringLiteral("EstadoExtendido")).toString(), QStringLiteral("Cursado a Proveedor"));
}

// Tries first a run that fails on its last line and then one that succeeds, comparing both states
// and remarks.
TEST_F(DetallePedidos, FinishingLinesTakesThemAndTheirOrdersTogether)
{
    LineaPedido(1, 1, QStringLiteral("A-001"), "5", QVariant());
    LineaPedido(1, 2, QStringLiteral("A-001"), "5", QVariant());
    LineaPedido(2, 1, QStringLiteral("A-001"), "5", QVariant());
    Albaran(1, 1, "2");
    // Joins state and remarks so that one comparison covers both. ISNULL is needed because adding
    // a null to a text would make the whole result null.
    const auto estado = [this](int Numero, int Linea) {
        return EscalarEmpresa("SELECT Estado + '|' + ISNULL(Observaciones, '') FROM LPEDIDO WHERE NumeroRegistro "
                              "= ? AND Linea = ?",
                              {Numero, Linea})
            .toString();
    };
    // A failing write on the second order's line: nothing changes.
    const auto sqlite3 = [this](const QString &Sentencia) {
        // Runs the sqlite3 program on the database file itself. The exit code starts at -1 so that
        // a program that did not start is not taken for a success. The assertion leaves just this
        // lambda.
        int salida = -1;
        SalidaPrograma(QStringLiteral("sqlite3"), {folder.File(QStringLiteral("qvnmodelo1.db")), Sentencia}, &salida);
        ASSERT_EQ(salida, 0) << Sentencia.toStdString();
    };
    // The trigger blocks updates of order 2 alone, so the two lines of order 1 can be written
    // before the failure and must then be undone.
    sqlite3(QStringLiteral("CREATE TRIGGER Bloqueo BEFORE UPDATE ON LPEDIDO WHEN NEW.NumeroRegistro = 2 BEGIN "
                           "SELECT RAISE(ABORT, 'bloqueado'); END"));
    // The entries hold order, line and shipped quantity. The line that fails comes last on
    // purpose: were it first, there would be no earlier write to take back.
    const QString error = TerminarLineasPedido({{1, 1, Decimal(2)}, {1, 2, Decimal()}, {2, 1, Decimal()}});
    // The failure comes back as text and not as an exception; an empty text means success.
    EXPECT_TRUE(error.contains(u"bloqueado")) << error.toStdString();
    EXPECT_EQ(estado(1, 1), QStringLiteral("Pendiente|"));
    EXPECT_EQ(estado(1, 2), QStringLiteral("Pendiente|"));

    sqlite3(QStringLiteral("DROP TRIGGER Bloqueo"));
    EXPECT_EQ(TerminarLineasPedido({{1, 1, Decimal(2)}, {1, 2, Decimal()}}), QString());
    // A line with something shipped ends as "Terminado", here with 2 of 5, and one with nothing
    // shipped as "Anulado". Both get the same remark.
    EXPECT_EQ(estado(1, 1), QStringLiteral("Terminado|Anulación automática de pedido"));
    EXPECT_EQ(estado(1, 2), QStringLiteral("Anulado|Anulación automática de pedido"));
    EXPECT_EQ(EscalarEmpresa("SELECT Estado FROM PEDIDO WHERE NumeroRegistro = 1").toString(),
              QStringLiteral("Terminado"))
        << "the order's state recomputed";
    // Order 2 was not in the second list, so it stays pending.
    EXPECT_EQ(estado(2, 1), QStringLiteral("Pendiente|"));
}

// One form goes through the steps in sequence, and the later ones depend on what the earlier ones
// left: the customer range 1 to 1, the sort, the checked situations and the loaded copy.
TEST_F(DetallePedidos, TheFormSortsTotalsAndAsksBeforeAThousandAndOneRows)
{
    // A forecast of 5 and a firm line of 7 share article B, which is the case the totals treat
    // specially; the firm line of A-001 stands alone.
    LineaPedido(1, 1, QStringLiteral("B"), "5", QVariant(), QStringLiteral("Previsto"));
    LineaPedido(1, 2, QStringLiteral("B"), "7", QVariant());
    LineaPedido(1, 3, QStringLiteral("A-001"), "3", QVariant());
    Albaran(1, 3, "1");
    TfPEDIDPED *f = Abrir();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Caption(), QStringLiteral("Consulta de Detalle de Pedidos de Cliente"));

    // Leaving the "from" customer: "0" is not copied, any other value is.
    f->EditDesdeCliente->SetText(QStringLiteral("0"));
    f->EditDesdeClienteExit(nullptr);
    EXPECT_EQ(f->EditHastaCliente->Text(), QStringLiteral("999999999"));
    f->EditDesdeCliente->SetText(QStringLiteral("1"));
    f->EditDesdeClienteExit(nullptr);
    EXPECT_EQ(f->EditHastaCliente->Text(), QStringLiteral("1"));

    // F9 applies.
    Word tecla = vk::VK_F9;
    // The handler takes the key by reference, so it needs a variable and not a constant.
    f->FormKeyDown(f, tecla, {});
    ASSERT_TRUE(f->ClientDataSet1->Active());
    EXPECT_EQ(Filas(*f, "Linea"), QStringList({"2", "3"})) << "pending lines only";
    EXPECT_EQ(Filas(*f, "CantidadPendiente"), QStringList({"7", "2"}));

    // A title after "Por Cliente" sorts descending, the next ascending.
    TColumn *articulo = nullptr;
    // Looked up by field name because the user can move columns, so a position is no fixed key.
    for (int i = 0; i < f->DBGrid1->Columns().Count(); ++i)
        if (f->DBGrid1->Columns().Items(i)->FieldName() == u"CodigoArticulo")
            articulo = f->DBGrid1->Columns().Items(i);
    ASSERT_TRUE(articulo);
    f->DBGrid1TitleClick(articulo);
    EXPECT_EQ(Filas(*f, "CodigoArticulo"), QStringList({"B", "A-001"}));
    f->DBGrid1TitleClick(articulo);
    EXPECT_EQ(Filas(*f, "CodigoArticulo"), QStringList({"A-001", "B"}));

    // Totals: with forecasts, the firm line after a forecast of its article is left out.
    f->pbTotales->SetDown(true);
    f->Previstos->SetChecked(true);
    f->SituacionClick(nullptr);
    EXPECT_EQ(Filas(*f, "Linea").size(), 3);
    // The forecast's 5 and the 3 of A-001 make 8; the 7 of article B is left out although its row
    // is still shown.
    EXPECT_EQ(f->EditTotalCantidadPedida->Caption().trimmed(),
              FormatFloat(SesionAplicacion.PlantillasNumericas[1], 8.0));
    f->Previstos->SetChecked(false);
    f->SituacionClick(nullptr);
    // Without the forecast row the firm line counts again: 7 and 3 make 10.
    EXPECT_EQ(f->EditTotalCantidadPedida->Caption().trimmed(),
              FormatFloat(SesionAplicacion.PlantillasNumericas[1], 10.0));

    // No situation: the warning, the copy untouched.
    mensajes.Mostrados.clear();
    // Unchecking the last situation raises the warning by itself, with no call to the click
    // handler.
    f->Pendientes->SetChecked(false);
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¡Debe seleccionar al menos una Situación!")});
    mensajes.Mostrados.clear();
    f->pbAplicarClick(nullptr);
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¡Debe seleccionar al menos una Situación!")});
    EXPECT_TRUE(f->ClientDataSet1->Active()) << "the copy stays as it was";
    // Checked again because the loads below need a situation to run.
    f->Pendientes->SetChecked(true);

    // 1000 rows load without a question; 1001 ask, and "NO" leaves the grid empty.
    for (int linea = 4; linea <= 1000; ++linea)
        LineaPedido(3, linea, QStringLiteral("A-001"), "1", QVariant());
    mensajes.Mostrados.clear();
    f->pbAplicarClick(nullptr);
    EXPECT_EQ(mensajes.Textos(), QStringList());
    EXPECT_EQ(f->ClientDataSet1->RecordCount(), 999);
    // These two bring the selection from 999 to 1001 rows.
    LineaPedido(3, 1001, QStringLiteral("A-001"), "1", QVariant());
    LineaPedido(3, 1002, QStringLiteral("A-001"), "1", QVariant());
    // The answer is queued before the click because the question is asked while the click is being
    // handled.
    mensajes.Respuestas = {QStringLiteral("NO")};
    f->pbAplicarClick(nullptr);
    EXPECT_EQ(mensajes.Textos(), QStringList{PreguntaDemasiadosRegistros});
    EXPECT_FALSE(f->ClientDataSet1->Active());
}

// The rows are made so that the four options give four different orders, and an option that was
// ignored would show.
TEST_F(DetallePedidos, EachSortShowsTheLinesInItsOrder)
{
    LineaPedido(1, 1, QStringLiteral("C"), "1", QStringLiteral("2026-08-01"));
    LineaPedido(1, 2, QStringLiteral("B"), "1", QStringLiteral("2026-09-01"));
    LineaPedido(2, 1, QStringLiteral("A"), "1", QStringLiteral("2026-07-01"));
    LineaPedido(2, 2, QStringLiteral("B"), "1", QVariant());
    // Gives 1/1 the number 30, 1/2 the number 10, 2/1 the number 20 and 2/2 the number 40, an
    // order that matches neither customer, date nor article.
    Empresa("UPDATE LPEDIDO SET NumeroOrden = CASE WHEN NumeroRegistro = 1 AND Linea = 1 THEN 30 WHEN "
            "NumeroRegistro = 1 THEN 10 WHEN Linea = 1 THEN 20 ELSE 40 END");
    TfPEDIDPED *f = Abrir();
    ASSERT_TRUE(f);
    // By delivery date the undated line comes first, then July, August and September. By article
    // the two lines of B are told apart by order number, 1/2 before 2/2.
    const struct
    {
        TRadioButton *Opcion;
        QStringList Lineas;
    } casos[] = {
        {f->PorCliente, {"1/1", "1/2", "2/1", "2/2"}},
        {f->PorFechaEntrega, {"2/2", "2/1", "1/1", "1/2"}},
        {f->PorOF, {"1/2", "2/1", "1/1", "2/2"}},
        {f->PorArticulo, {"2/1", "1/2", "2/2", "1/1"}},
    };
    // Walks the copy twice, once for each field, and joins the results by position; this holds
    // because nothing sorts the copy between the two walks.
    const auto lineas = [this, f] {
        QStringList lineas;
        const QStringList numeros = Filas(*f, "NumeroRegistro");
        const QStringList numerosLinea = Filas(*f, "Linea");
        for (qsizetype i = 0; i < numeros.size(); ++i)
            lineas << numeros[i] + u'/' + numerosLinea[i];
        return lineas;
    };
    TColumn *orden = nullptr;
    for (int i = 0; i < f->DBGrid1->Columns().Count(); ++i)
        if (f->DBGrid1->Columns().Items(i)->FieldName() == u"NumeroOrden")
            orden = f->DBGrid1->Columns().Items(i);
    ASSERT_TRUE(orden);
    for (const auto &c : casos) {
        c.Opcion->SetChecked(true);
        f->pbAplicarClick(nullptr);
        EXPECT_EQ(lineas(), c.Lineas) << c.Opcion->Name().toStdString();
        // Applying again after a title's sort goes back to the option's order.
        f->DBGrid1TitleClick(orden);
        // Descending by NumeroOrden: 40, 30, 20, 10. It is descending in each round because
        // applying again also resets the direction the title would toggle.
        EXPECT_EQ(lineas(), QStringList({"2/2", "1/1", "2/1", "1/2"})) << c.Opcion->Name().toStdString();
        f->pbAplicarClick(nullptr);
        EXPECT_EQ(lineas(), c.Lineas) << c.Opcion->Name().toStdString() << " again";
    }
}

// The forecast line has no shipment of its own, while the order's other two lines have one each,
// so what the viewer lists for it must come from them.
TEST_F(DetallePedidos, AForecastLineShowsTheDeliveryNotesOfItsWholeOrder)
{
    LineaPedido(1, 1, QStringLiteral("B"), "5", QVariant(), QStringLiteral("Previsto"));
    LineaPedido(1, 2, QStringLiteral("B"), "7", QVariant());
    LineaPedido(1, 3, QStringLiteral("C"), "7", QVariant());
    Albaran(1, 2, "3");
    Albaran(1, 3, "2");
    // The helper writes just the note lines, so the headers of notes 102 and 103 are added here.
    Empresa("INSERT INTO ALBARAN (NumeroAlbaran, Fecha, CodigoCliente) VALUES (102, '2026-03-02', 1), "
            "(103, '2026-03-02', 1)");
    QStringList titulos, sentencias;
    // VisorConsulta returns a reference to the function that shows a query. The old one is kept
    // and replaced by one that records title and statement without opening a window.
    const TVisorConsulta anterior = VisorConsulta();
    VisorConsulta() = [&](const QString &Titulo, const QString &Sentencia, const QString &, const QString &) {
        titulos << Titulo;
        sentencias << Sentencia;
    };
    // The replacement refers to local variables of this test, so it must be taken out on any way
    // of leaving, a failed assertion included.
    const auto restaurar = qScopeGuard([&] { VisorConsulta() = anterior; });
    TfPEDIDPED *f = Abrir();
    ASSERT_TRUE(f);
    f->Previstos->SetChecked(true);
    f->pbAplicarClick(nullptr);
    ASSERT_EQ(Filas(*f, "Linea"), QStringList({"1", "2", "3"}));
    const struct
    {
        int linea;
        int albaranes;
    } casos[] = {{1, 2}, {2, 1}};
    for (const auto &c : casos) {
        // The handler works on the current record, so the row is located first.
        ASSERT_TRUE(f->ClientDataSet1->Locate(QStringLiteral("Linea"), c.linea, {}));
        f->VerDetalledeCantidadEnviada1Click(nullptr);
        EXPECT_EQ(titulos.last(), QStringLiteral("Detalle de Albaranes del Registro/Línea: 1/%1").arg(c.linea));
        // The recorded statement is run for real, which shows that it is valid SQL as well as how
        // many notes it finds.
        EXPECT_EQ(bd::Filas(sentencias.last()).size(), c.albaranes) << c.linea;
    }
    // The forecast line asks for every line of the order; the firm line for its own.
    EXPECT_FALSE(sentencias.value(0).contains(QStringLiteral("LineaRegistro")));
    EXPECT_TRUE(sentencias.value(1).contains(QStringLiteral("LineaRegistro = 2")));
}

// Drives through the grid what FinishingLinesTakesThemAndTheirOrdersTogether tests by direct call.
TEST_F(DetallePedidos, FinishingChosenRowsFromTheGrid)
{
    LineaPedido(1, 1, QStringLiteral("A-001"), "5", QVariant());
    LineaPedido(1, 2, QStringLiteral("A-001"), "5", QVariant());
    Albaran(1, 1, "2");
    TfPEDIDPED *f = Abrir();
    ASSERT_TRUE(f);
    f->pbAplicarClick(nullptr);
    // The action stays disabled until multiple selection is turned on, even with rows loaded.
    EXPECT_FALSE(f->TerminarLineasPedido->Enabled());
    f->SeleccionMultipleClick(nullptr);
    EXPECT_TRUE(f->TerminarLineasPedido->Enabled());
    f->DBGrid1->SelectRow(0, true);
    f->DBGrid1->SelectRow(1, true);
    mensajes.Respuestas = {QStringLiteral("SI")};
    f->TerminarLineasPedidoClick(nullptr);
    EXPECT_EQ(Columna(QStringLiteral("SELECT Estado FROM LPEDIDO ORDER BY Linea")),
              QStringList({"Terminado", "Anulado"}));
    EXPECT_EQ(f->ClientDataSet1->RecordCount(), 0) << "applied again: no pending line left";
}

TEST_F(DetallePedidos, TheUsersColumnLayoutIsKeptAndNoTitleIsCut)
{
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("FILTRO")}));
    // The field names of the first three columns are enough to tell whether the first two have
    // changed places.
    const auto columnas = [](TfPEDIDPED &F) {
        QStringList campos;
        for (int i = 0; i < 3; ++i)
            campos << F.DBGrid1->Columns().Items(i)->FieldName();
        return campos;
    };
    TfPEDIDPED *f = Abrir();
    ASSERT_TRUE(f);
    // Every title whole in its column ("C.Enviada", "N.Registro" were cut).
    const QFontMetrics metricas = f->DBGrid1->View()->horizontalHeader()->fontMetrics();
    for (int i = 0; i < f->DBGrid1->Columns().Count(); ++i) {
        const TColumn *c = f->DBGrid1->Columns().Items(i);
        // The 10 pixels stand for the room a header needs around its text.
        EXPECT_LE(metricas.horizontalAdvance(c->Title().Caption()) + 10, c->Width())
            << c->Title().Caption().toStdString();
    }
    EXPECT_EQ(columnas(*f), (QStringList{"FechaEntrega", "CodigoArticulo", "CodigoCliente"}));
    // Moves the first column to second place, as dragging its title would.
    f->DBGrid1->View()->horizontalHeader()->moveSection(0, 1);
    // Closing the form asks whether to keep the changed layout, so the answer has to be waiting
    // before CerrarForm.
    mensajes.Respuestas = {QStringLiteral("SI")};
    CerrarForm(f);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")),
              QStringList{QStringLiteral("La Configuración de la Rejilla ha Cambiado. ¿Desea guardarla?")});

    // A new form is opened because the old one would show the moved column even if nothing had
    // been saved.
    f = Abrir();
    ASSERT_TRUE(f);
    EXPECT_EQ(columnas(*f), (QStringList{"CodigoArticulo", "FechaEntrega", "CodigoCliente"}));
    f->RestaurarConfiguracinOriginalRejilla1->Click();
    CerrarForm(f);
    f = Abrir();
    ASSERT_TRUE(f);
    // Checked in yet another form, so the restored layout is shown to outlast the form in which it
    // was chosen.
    EXPECT_EQ(columnas(*f), (QStringList{"FechaEntrega", "CodigoArticulo", "CodigoCliente"}));
}

// Each total sits under its column wherever the user sizes, moves or
// scrolls it, and goes while its column is out of sight.
TEST_F(DetallePedidos, EachTotalSitsUnderItsColumn)
{
    LineaPedido(1, 1, QStringLiteral("B"), "7", QVariant());
    TfPEDIDPED *f = Abrir();
    ASSERT_TRUE(f);
    // The form must be shown, since isVisible is false for a control whose window is hidden.
    f->show();
    f->pbAplicarClick(nullptr);
    QTableView *vista = f->DBGrid1->View();
    // Left edge and width, in the form's terms, of a column as the grid shows it and of a box.
    using Tramo = std::pair<int, int>;
    // Finds the column by its title and gives an empty stretch (0, 0) when it lies wholly outside
    // the viewport. A column partly in view still counts with its full width.
    const auto columna = [&](const char *Titulo) {
        QAbstractItemModel *m = vista->model();
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString() == QLatin1String(Titulo)) {
                // The position is relative to the viewport and goes negative as the grid scrolls
                // right: a column 50 wide at -60 ends at -10 and is out of sight.
                const int x = vista->columnViewportPosition(c);
                if (x + vista->columnWidth(c) <= 0 || x >= vista->viewport()->width())
                    return Tramo();
                // Converted to the form's coordinates, because the total's box is not inside the
                // grid's viewport and the two could not be compared otherwise.
                return Tramo(vista->viewport()->mapTo(f, QPoint(x, 0)).x(), vista->columnWidth(c));
            }
        return Tramo();
    };
    const auto caja = [&](TLabel *Total) { return Tramo(Total->mapTo(f, QPoint(0, 0)).x(), Total->width()); };
    const std::pair<const char *, TLabel *> totales[] = {{"C.Pedida", f->EditTotalCantidadPedida},
                                                         {"C.Enviada", f->EditTotalCantidadEnviada},
                                                         {"C.Pendiente", f->EditTotalCantidadPendiente},
                                                         {"Importe Pte.", f->EditTotalImportePendiente}};
    for (const auto &[titulo, total] : totales) {
        EXPECT_TRUE(total->isVisible()) << titulo;
        EXPECT_EQ(caja(total), columna(titulo)) << titulo;
    }

    QHeaderView *titulos = vista->horizontalHeader();
    // Widening the first column by 40 pushes the others to the right, so the totals have to move
    // without their own columns changing. logicalIndex turns the position on screen into the index
    // that resizeSection expects.
    titulos->resizeSection(titulos->logicalIndex(0), titulos->sectionSize(titulos->logicalIndex(0)) + 40);
    // The sixth column on screen is "C.Pedida", whose total must take on the new width of 150.
    titulos->resizeSection(titulos->logicalIndex(5), 150);
    EXPECT_EQ(caja(f->EditTotalCantidadPedida), columna("C.Pedida"));
    EXPECT_EQ(caja(f->EditTotalCantidadPedida).second, 150);
    EXPECT_EQ(caja(f->EditTotalImportePendiente), columna("Importe Pte."));

    vista->horizontalScrollBar()->setValue(vista->horizontalScrollBar()->maximum());
    // Makes sure that the column really has left the viewport; otherwise the check on its total
    // would prove nothing.
    EXPECT_EQ(columna("C.Pedida"), Tramo());
    EXPECT_FALSE(f->EditTotalCantidadPedida->isVisible()) << "its column scrolled out of sight";
    // Scrolling back must bring the total back as well, in the right place.
    vista->horizontalScrollBar()->setValue(0);
    EXPECT_TRUE(f->EditTotalCantidadPedida->isVisible());
    EXPECT_EQ(caja(f->EditTotalCantidadPedida), columna("C.Pedida"));
}

// The quantities are 1 to 4, and the keys are pressed one after another on the same copy, so the
// filters add up.
TEST_F(DetallePedidos, CtrlIDAndHFilterTheGridsColumnByValue)
{
    for (int linea = 1; linea <= 4; ++linea)
        LineaPedido(1, linea, QStringLiteral("A-001"), QByteArray::number(linea).constData(), QVariant());
    TfPEDIDPED *f = Abrir();
    ASSERT_TRUE(f);
    f->pbAplicarClick(nullptr);
    ASSERT_EQ(f->ClientDataSet1->RecordCount(), 4);
    f->Show();
    // The keys filter only while the grid has the focus, and the assertion below confirms that it
    // got it.
    f->DBGrid1->SetFocus();
    ASSERT_EQ(f->ActiveControl(), f->DBGrid1);
    // A grid that selects whole rows asks for the column to filter.
    const auto seleccion = SeleccionOpciones;
    // Answers the question about the column with "Cantidad" if it is among the fields offered, and
    // with nothing otherwise.
    SeleccionOpciones = [](const QString &, const QStringList &Campos) {
        return Campos.contains(QStringLiteral("Cantidad")) ? QStringLiteral("Cantidad") : QString();
    };
    // SeleccionOpciones is shared by the whole program, so the original is put back even if an
    // assertion ends the test early.
    const auto restaurar = qScopeGuard([&] { SeleccionOpciones = seleccion; });
    struct Caso
    {
        Word Tecla;
        const char *Valor;
        int Filas;
    };
    mensajes.Mostrados.clear();
    for (const Caso &c : {Caso{'D', "2", 3}, Caso{'H', "3", 2}, Caso{'I', "3", 1}}) {
        mensajes.Respuestas = {QString::fromLatin1(c.Valor)};
        Word tecla = c.Tecla;
        f->FormKeyDown(f, tecla, ssCtrl);
        // The handler sets the key to 0 to show that it has dealt with it, so no other control
        // acts on it.
        EXPECT_EQ(tecla, 0);
        EXPECT_EQ(f->ClientDataSet1->RecordCount(), c.Filas) << char(c.Tecla);
    }
    EXPECT_EQ(mensajes.Textos(QStringLiteral("P")).size(), 3);
    // Elsewhere than in the grid the keys are the edit's own.
    f->EditDesdeCliente->SetFocus();
    // With the focus in an edit the handler must leave the key as it is, so that it still reaches
    // the edit.
    Word tecla = 'I';
    f->FormKeyDown(f, tecla, ssCtrl);
    EXPECT_EQ(tecla, 'I');
}
