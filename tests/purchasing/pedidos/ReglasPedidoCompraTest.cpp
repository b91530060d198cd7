// The purchase order rules without a window: series numbers, the supplier's
// defaults, the header checks, a line's values as each column is left (amount
// in cascade, batch quantity, work-order units), the line checks (delivery
// date, text lines, operation references that are not numbers) and a line's
// life outside it (start parts of subcontracted operations, inspection
// reports, offer and request lines) through recording hooks.
#include "../ComprasFixture.h"
#include "../DocumentoCompraPrueba.h"

#include <genew/db/QVNTable.h>
#include <platform/data/Field.h>
#include <purchasing/pedidos/ReglasPedidoCompra.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Drives the rules on two open tables, cabecera and lineas, as a form would. Helpers type a value
// and leave the column, or save a line with the calls in their proper order, and the messages
// shown are recorded for comparison.
class ReglasPedidoCompraTest : public ComprasFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ComprasFixture::SetUp());
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("PARAALMA"), QStringLiteral("PROVARTI"),
                                      QStringLiteral("PROVARTR"), QStringLiteral("DIRRECEP")}));
        Empresa("UPDATE PARAGENE SET IVA1 = 21, IVA2 = 10, NumeroDtosLineaCompra = 3");
        Empresa("INSERT INTO PARAALMA (IdRegistro, ControlAlmacenes, ControlVersion) VALUES (1, 'NO', 'NO')");
        // The two articles differ in what the rules choose from: A-001 has no LoteMinimo and no
        // conversion factor, so 25 and plain units apply; B-002 has LoteMinimo 10 and a factor of
        // 4.
        Empresa("INSERT INTO ARTICULO (Codigo, Descripcion, TipoIVA, LoteMinimo, LoteOptimo, FactorConversionCompra) "
                "VALUES ('A-001', 'Tornillo', 1, 0, 25, 0), ('B-002', 'Tuerca', 1, 10, 25, 4)");
        // The parameters were changed by SQL, so the open table is read again. The VAT percentages
        // are a separate array in memory and are set directly.
        Modulo().ParamGenerales->Refresh();
        Modulo().PorcentajeIVA[1] = Decimal(21);
        cabecera = TablaEmpresa(QStringLiteral("PEDIDOC"));
        lineas = TablaEmpresa(QStringLiteral("LPEDIDOC"));
        // The rules keep working on these two tables, so both must be open first, and TearDown
        // drops the rules before the base fixture cleans up.
        reglas = std::make_unique<TReglasPedidoCompra>(cabecera, lineas);
        // The hooks are shared by the whole program, so one left by another test would still be
        // called here. They are emptied before and after each test.
        TMDCompras::Ganchos() = {};
    }
    void TearDown() override
    {
        // The hooks of CicloLineaCompra capture the fixture itself; they must go before it does,
        // or a later call would reach a destroyed object.
        TMDCompras::Ganchos() = {};
        reglas.reset();
        ComprasFixture::TearDown();
    }

    // Production order 12 ("Cerrada" when asked) with its external operation 30 and internal 40.
    void Produccion(const char *Situacion = "Lanzada")
    {
        // The production tables are made on request, so that tests which do not call this run as
        // in a company without production.
        Empresa("CREATE TABLE ORDEN (Numero INT, CodigoRuta VARCHAR(20), Situacion VARCHAR(20))");
        Empresa("INSERT INTO ORDEN VALUES (12, '', ?)", {QString::fromLatin1(Situacion)});
        Empresa("CREATE TABLE OORDEN (NumeroOrden INT, NumeroSecuencia INT, TipoOperacion VARCHAR(10), TextoAviso "
                "TEXT, CodigoComponente VARCHAR(30), Cantidad FLOAT, NumeroOperacion INT, FactorConversionCompra "
                "FLOAT)");
        Empresa("INSERT INTO OORDEN VALUES (12, 30, 'Externa', '', 'A-001', 4, 10, 0), (12, 40, 'Interna', '', "
                "'A-001', 4, 20, 0)");
    }
    // Order 1 of supplier 1 dated 2025-03-03 (a Monday), its lines in range.
    void Abrir()
    {
        // The order is inserted by SQL, hence the Refresh before FindKey can find it. The date
        // matters: the delivery checks compare with Monday 3 March 2025.
        Pedido(1, QStringLiteral("Fecha = '2025-03-03'"));
        cabecera->Refresh();
        ASSERT_TRUE(cabecera->FindKey({1}));
        // Limits lineas to order 1, as a detail table under its header.
        lineas->SetRange({1}, {1});
    }
    void NuevaLinea()
    {
        lineas->Append();
        // The order number is given before the rules fill in their defaults, so that they see
        // which order the line belongs to.
        lineas->FieldByName(QStringLiteral("NumeroPedido"))->SetAsInteger(1);
        reglas->NuevaLinea();
        // The defaults just set count as modified columns. Clearing the list leaves a fresh line
        // where a later recalculation comes from what the test types.
        reglas->CamposModificados.clear();
    }
    // A value typed into a column and the column left.
    bool Escribir(const char *Campo, const QString &Valor) { return EscribirColumna(*reglas, Campo, Valor); }
    QString Valores(const char *Campos) { return ValoresLinea(*reglas, Campos); }
    // Saves the current line in the order the rules need: check, prepare, post, follow up. A
    // refused check returns false with nothing posted, and the line stays open for further edits.
    bool Grabar()
    {
        if (!reglas->ValidacionLinea({}))
            return false;
        // Whether the line is new must be read before Post, because posting returns the table to
        // browse state and the follow-up could no longer tell.
        const bool nueva = lineas->State() == TDataSetState::dsInsert;
        reglas->AntesDeGrabarLinea();
        lineas->Post();
        reglas->DespuesDeGrabarLinea(nueva);
        return true;
    }

    TQVNTable *cabecera = nullptr;
    TQVNTable *lineas = nullptr;
    std::unique_ptr<TReglasPedidoCompra> reglas;
};

TEST_F(ReglasPedidoCompraTest, AmountInCascadeAndOnlyForChangedColumns)
{
    Abrir();
    NuevaLinea();
    ASSERT_TRUE(Escribir("CodigoArticulo", QStringLiteral("A-001")));
    // LoteMinimo is 0 for this article, so the quantity proposed is LoteOptimo, 25. The VAT of 21
    // comes from its TipoIVA 1.
    EXPECT_EQ(Valores("Descripcion,Cantidad,PorcentajeIVA"), QStringLiteral("Tornillo|25|21"));
    struct Caso
    {
        // The cases build on one another on the same line: 3 x 10 = 30, less 10% = 27, less 5% of
        // 27 = 25,65. Adding the discounts to 15% would give 25,50 instead.
        const char *Campo, *Valor, *Importe;
    } casos[] = {{"Cantidad", "3", "0"},
                 {"Precio", "10", "30"},
                 {"Dto1", "10", "27"},
                 {"Dto2", "5", "25,65"},
                 {"Dto3", "0", "25,65"}};
    for (const Caso &c : casos) {
        ASSERT_TRUE(Escribir(c.Campo, QString::fromLatin1(c.Valor)));
        EXPECT_EQ(Valores("Importe"), QString::fromLatin1(c.Importe)) << c.Campo;
    }
    // Leaving a column unchanged recomputes nothing.
    lineas->FieldByName(QStringLiteral("Importe"))->SetAsString(QStringLiteral("1"));
    // Writing the amount directly may mark columns as changed, so the list is emptied; leaving
    // Precio then has no reason to replace the 1.
    reglas->CamposModificados.clear();
    ASSERT_TRUE(reglas->ValidacionLinea(QStringLiteral("Precio")));
    EXPECT_EQ(Valores("Importe"), QStringLiteral("1"));
}

TEST_F(ReglasPedidoCompraTest, BatchQuantityOfANewLine)
{
    Abrir();
    NuevaLinea();
    ASSERT_TRUE(Escribir("CodigoArticulo", QStringLiteral("B-002")));
    EXPECT_EQ(Valores("Cantidad"), QStringLiteral("10")); // LoteMinimo before LoteOptimo
    // Written straight into the field, without leaving the column. A change of article must then
    // keep the 7, since a batch quantity is proposed for a line without one.
    lineas->FieldByName(QStringLiteral("Cantidad"))->SetAsString(QStringLiteral("7"));
    ASSERT_TRUE(Escribir("CodigoArticulo", QStringLiteral("A-001")));
    EXPECT_EQ(Valores("Cantidad"), QStringLiteral("7")); // a quantity typed stays
}

TEST_F(ReglasPedidoCompraTest, SupplierTermsGivePriceAndDiscounts)
{
    Abrir();
    // In SQL the doubled quote stands for one, so the stored code is TUERCA 1/2' and a search that
    // pasted it unescaped into a statement would fail.
    Empresa("INSERT INTO PROVARTI (CodigoProveedor, CodigoArticulo, CodigoAlternativo, Descripcion, PrecioCompra, "
            "DtoLinea1) VALUES (1, 'A-001', 'TUERCA 1/2''', 'Tornillo del proveedor', 4, 5)");
    NuevaLinea();
    // The supplier's own code, with a quote in it, finds the article.
    ASSERT_TRUE(Escribir("CodigoArticulo", QStringLiteral("TUERCA 1/2'")));
    // The supplier's code is replaced by our article code, and the supplier's description is
    // preferred to the article's own, "Tornillo".
    EXPECT_EQ(Valores("CodigoArticulo,Descripcion,Precio"), QStringLiteral("A-001|Tornillo del proveedor|4"));
    ASSERT_TRUE(Escribir("Cantidad", QStringLiteral("10")));
    // The discount comes with the supplier's terms: 10 x 4 = 40, less 5% = 38.
    EXPECT_EQ(Valores("Precio,Dto1,Importe"), QStringLiteral("4|5|38"));
}

TEST_F(ReglasPedidoCompraTest, WorkOrderUnits)
{
    Empresa("CREATE TABLE UDADCOM (NumeroOrden INT, Unidad VARCHAR(20), CodigoArticulo VARCHAR(30), Cantidad FLOAT, "
            "FechaFinal DATETIME, Precio FLOAT, Descuento FLOAT, Importe FLOAT)");
    Empresa("CREATE TABLE UDADEXT (NumeroOrden INT, Unidad VARCHAR(20), Cantidad FLOAT, FechaFinal DATETIME, "
            "PrecioTrabajos FLOAT, PrecioMateriales FLOAT)");
    Empresa("INSERT INTO UDADCOM VALUES (5, 'U1', 'B-002', 100, '2025-03-10', 2.5, 0, 250)");
    Empresa("INSERT INTO UDADEXT VALUES (5, 'E1', 2, '2025-03-11', 12, 3)");
    Abrir();
    NuevaLinea();
    ASSERT_TRUE(Escribir("CodigoArticulo", QStringLiteral("UC:5/U1")));
    // B-002 has a conversion factor of 4: 100 units become 100 / 4 = 25 purchase units and the
    // price 2.5 x 4 = 10, so the total of 250 is kept. The article takes the code's place and the
    // reference moves to Destino.
    EXPECT_EQ(Valores("CodigoArticulo,Cantidad,Precio,Destino"), QStringLiteral("B-002|25|10|UC:5/U1"));
    lineas->Cancel();
    NuevaLinea();
    ASSERT_TRUE(Escribir("CodigoArticulo", QStringLiteral("UE:5/E1")));
    // An external unit has no article, so its reference stays as the code. Work and materials add
    // up to the price, 12 + 3 = 15, and 2 x 15 = 30.
    EXPECT_EQ(Valores("CodigoArticulo,Cantidad,Precio,Importe"), QStringLiteral("UE:5/E1|2|15|30"));
}

TEST_F(ReglasPedidoCompraTest, LineChecks)
{
    Abrir();
    NuevaLinea();
    // An operation reference whose order or sequence is not a number names no operation.
    EXPECT_FALSE(Escribir("CodigoArticulo", QStringLiteral("OF:12/X")));
    EXPECT_FALSE(Escribir("CodigoArticulo", QStringLiteral("OF:A/3")));
    // One message per refused reference: a text that does not convert must not be taken as
    // operation 0.
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")).size(), 2);
    // The refused text is still in the column; emptying it is accepted and leaves a line without
    // article for the rest of the test.
    ASSERT_TRUE(Escribir("CodigoArticulo", QString()));
    // Delivery before the order date is refused; a Saturday is told once.
    EXPECT_FALSE(Escribir("FechaEntrega", QStringLiteral("02/03/2025")));
    mensajes.Mostrados.clear();
    EXPECT_TRUE(Escribir("FechaEntrega", QStringLiteral("08/03/2025")));
    EXPECT_EQ(mensajes.Textos(QStringLiteral("I")),
              QStringList{QStringLiteral("La Fecha de Entrega es Sábado o Domingo")});
    // A line without article nor quantity is a text, saved "Terminado".
    ASSERT_TRUE(Grabar()) << mensajes.Lineas().join(u'|').toStdString();
    // Saving checks the whole line again, delivery date included, yet the count stays at 1: the
    // weekend notice is not repeated for a date already told.
    EXPECT_EQ(mensajes.Textos(QStringLiteral("I")).size(), 1);
    EXPECT_EQ(Texto("SELECT Estado FROM LPEDIDOC WHERE NumeroPedido = 1"), QStringLiteral("Terminado"));
}

TEST_F(ReglasPedidoCompraTest, ReferencesAndDestinations)
{
    Produccion("Cerrada");
    Abrir();
    Linea(1, 1, "1", "10", "21", QStringLiteral("Pendiente"));
    Linea(1, 2, "1", "10", "21", QStringLiteral("Previsto"));
    lineas->Refresh();
    NuevaLinea();
    struct Caso
    {
        const char *Campo, *Valor;
        bool Pasa;
        const char *Mensaje;
    } casos[] = {
        {"CodigoArticulo", "OF:12/40", false,
         "I:¡La Orden de Fabricación está cerrada!|A:¡La operación no es Externa!"},
        {"CodigoArticulo", "OF:13/30", false, "A:¡No existe el Artículo ni la Orden de Fabricación!"},
        {"CodigoArticulo", "UC:5/U9", false, "A:¡No existe la Unidad Comercial!"},
        {"CodigoArticulo", "A-001", true, ""},
        {"Destino", "PP:1/1", false, "A:¡El Pedido no es Previsto!"},
        {"Destino", "PP:1/9", false, "A:¡No existe el Pedido Previsto!"},
        {"Destino", "PP:1/2,OF:77/1", false, "A:¡No existe la Orden de Fabricación ni la Secuencia!"},
        // An order without a sequence names the production order itself; a closed one is only told.
        {"Destino", "PP:1/2,OF:12", true, "I:¡La Orden de Fabricación está cerrada!"},
        {"Destino", "OT:4", false, "A:¡No existe la Orden de Trabajo!"},
    };
    // The cases run on one line, so their order counts: the valid article A-001 is in place before
    // the destinations are tried. In a list such as PP:1/2,OF:77/1 the parts are checked one by
    // one, and one bad part refuses the whole.
    for (const Caso &c : casos) {
        mensajes.Mostrados.clear();
        EXPECT_EQ(Escribir(c.Campo, QString::fromUtf8(c.Valor)), c.Pasa) << c.Valor;
        EXPECT_EQ(mensajes.Lineas().join(u'|'), QString::fromUtf8(c.Mensaje)) << c.Valor;
    }
}

TEST_F(ReglasPedidoCompraTest, SameArticleAndDestinationAskedOnInsertOnly)
{
    Empresa("CREATE TABLE ORDENF (NumeroOrden INT)");
    Empresa("INSERT INTO ORDENF VALUES (4)");
    Abrir();
    Linea(1, 1, "1", "10");
    // Puts an existing line on work order 4, so that the new line, with the same article and
    // destination, meets a duplicate.
    Empresa("UPDATE LPEDIDOC SET Destino = 'OT:4'");
    lineas->Refresh();
    NuevaLinea();
    ASSERT_TRUE(Escribir("CodigoArticulo", QStringLiteral("A-001")));
    // The question is not answered with a yes, so the destination is refused. The text names the
    // line found, 1/1.
    EXPECT_FALSE(Escribir("Destino", QStringLiteral("OT:4")));
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")),
              QStringList{QStringLiteral("¡Ya existe un pedido para este destino (1/1)!. ¿Desea continuar en cualquier "
                                         "caso?")});
    lineas->Cancel();
    ASSERT_TRUE(lineas->FindKey({1, 1}));
    // Editing that same line and writing its destination again must not ask: it would find itself
    // as the duplicate.
    lineas->Edit();
    mensajes.Mostrados.clear();
    EXPECT_TRUE(Escribir("Destino", QStringLiteral("OT:4")));
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")), QStringList());
}

TEST_F(ReglasPedidoCompraTest, HeaderChecks)
{
    Abrir();
    cabecera->Edit();
    AltaUsuario(QStringLiteral("ANA"));
    // The process name is put on the user's list of forbidden ones, and the session then changes
    // to that user. Without both steps the withheld order would be accepted.
    Modulo().GrabarConfiguracionUsuario(QStringLiteral("ANA"), QStringLiteral("ProcesosNoAutorizados"),
                                        QStringLiteral("Introducir Pedidos de Compra Retenidos"));
    SesionAplicacion.CodigoUsuario = QStringLiteral("ANA");
    cabecera->FieldByName(QStringLiteral("TipoPedido"))->SetAsString(QStringLiteral("Retenido"));
    // The authorisation is checked on leaving the key as well as on saving, so the user is stopped
    // before filling in the order.
    EXPECT_FALSE(reglas->ValidacionClave());
    EXPECT_FALSE(reglas->ValidacionCabecera(true));
    EXPECT_EQ(mensajes.Textos(QStringLiteral("I")).value(0),
              QStringLiteral("No tiene autorización para Introducir Pedidos de Compra Retenidos"));
    cabecera->FieldByName(QStringLiteral("TipoPedido"))->SetAsString(QStringLiteral("Normal"));
    // The type is normal again, so what refuses the header now is the line: an order cannot be set
    // to "Terminado" while it has a line in another state, here "Anulado".
    Linea(1, 1, "1", "10", "21", QStringLiteral("Anulado"));
    cabecera->FieldByName(QStringLiteral("Estado"))->SetAsString(QStringLiteral("Terminado"));
    EXPECT_FALSE(reglas->ValidacionCabecera(true));
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")).value(0),
              QStringLiteral("¡Debe cancelar las líneas pendientes previamente!"));
    // The state changes by SQL and lineas is not refreshed, so the header check has to see the
    // lines as they are stored.
    Empresa("UPDATE LPEDIDOC SET Estado = 'Terminado'");
    EXPECT_TRUE(reglas->ValidacionCabecera(true));
}

TEST_F(ReglasPedidoCompraTest, SeriesAndSupplierDefaults)
{
    Empresa("INSERT INTO PARACCOM (IdRegistro, SeriesPedidosC, TipoPortes, SituacionPedido, TipoPedido) VALUES (1, "
            "'SI', 'Debidos', 'Pendiente', 'Urgente')");
    Empresa("INSERT INTO SERIE (Codigo, NumeroDigitos, FormaPago) VALUES (7, 4, 9)");
    // M2 is inserted before M1 so that the default address, M1, can be told apart from merely
    // taking the first row entered.
    Empresa("INSERT INTO DIRRECEP (Codigo, Nombre) VALUES ('M2', 'Muelle 2'), ('M1', 'Muelle 1')");
    Empresa("UPDATE PROVEEDR SET CodigoMoneda = 5, CodigoFPago = 3, DtoComercial = 4");
    // The purchasing parameters were inserted by SQL after the table was opened; without this the
    // new header would not see them.
    TModuloDatos::RefrescarTabla(compras->Parametros);
    cabecera->Append();
    reglas->NuevaCabecera();
    EXPECT_EQ(cabecera->FieldByName(QStringLiteral("CodigoDireccionRecepcion"))->AsString(), QStringLiteral("M1"));
    EXPECT_EQ(cabecera->FieldByName(QStringLiteral("TipoPedido"))->AsString(), QStringLiteral("Urgente"));
    int numero = 0;
    EXPECT_FALSE(reglas->NumeroDeSerie(QStringLiteral("8"), numero));
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList{QStringLiteral("¡ No existe la Serie !")});
    // The series is chosen before the supplier's defaults are asked for, and its payment method 9
    // must survive the supplier's 3. Series 7 with four digits starts at 7001.
    ASSERT_TRUE(reglas->NumeroDeSerie(QStringLiteral("7"), numero));
    EXPECT_EQ(numero, 7001);
    // An unknown supplier is refused; the valid call that follows must still fill the same header.
    EXPECT_FALSE(reglas->DefectosCliente(99));
    ASSERT_TRUE(reglas->DefectosCliente(1));
    QStringList valores;
    for (const char *campo : {"CodigoFPago", "Cambio", "TipoPortes", "DtoComercial", "Nombre"})
        valores << cabecera->FieldByName(QString::fromLatin1(campo))->AsString();
    // The series' payment method wins; a currency not kept is at par; no freight of its own takes the parameter's.
    EXPECT_EQ(valores.join(u'|'), QStringLiteral("9|1|Debidos|4|Proveedor Uno"));
    cabecera->Cancel();
}

class CicloLineaCompra : public ReglasPedidoCompraTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ReglasPedidoCompraTest::SetUp());
        Empresa("CREATE TABLE PARTE (NumeroOrden INT, NumeroSecuencia INT, Fecha DATETIME, GradoAvance VARCHAR(5), "
                "CodigoOperario INT)");
        TMDCompras::TGanchos &g = TMDCompras::Ganchos();
        // Besides noting the call it writes a PARTE row, so the rules find a real start part to
        // delete when the line changes.
        g.GenerarPartePorDefecto = [this](int Operario, int Orden, int Secuencia, const QDateTime &Fecha,
                                          const QDateTime &, const QDateTime &, const QDateTime &,
                                          const QString &Modo) {
            llamadas << QStringLiteral("Parte %1 %2/%3 %4").arg(Operario).arg(Orden).arg(Secuencia).arg(Modo);
            Empresa("INSERT INTO PARTE VALUES (?, ?, ?, '1', 0)", {Orden, Secuencia, Fecha});
            return true;
        };
        // Answers that purchase orders want inspection reports, which is what makes the report
        // hook below get called.
        g.GenerarInfInspPedidoC = [] { return QStringLiteral("SI"); };
        g.GenerarInformeInspeccion = [this](const QString &Documento, const QString &Modo) {
            llamadas << QStringLiteral("Informe ") + Documento + u' ' + Modo;
            return 1;
        };
        g.EliminarInformeInspeccion = [this](const QString &Documento) {
            llamadas << QStringLiteral("Sin informe ") + Documento;
            return true;
        };
        g.AsignaEstadoOfertadaLOferta = [this](int Oferta, int Linea) {
            llamadas << QStringLiteral("Ofertada %1/%2").arg(Oferta).arg(Linea);
            return true;
        };
        g.AsignaEstadoOferta = [this](int Oferta) {
            llamadas << QStringLiteral("Oferta %1").arg(Oferta);
            return true;
        };
    }
    QStringList llamadas;
};

TEST_F(CicloLineaCompra, SubcontractedOperationStartPart)
{
    Produccion();
    Abrir();
    NuevaLinea();
    ASSERT_TRUE(Escribir("CodigoArticulo", QStringLiteral("OF:12/30")));
    ASSERT_TRUE(Escribir("Cantidad", QStringLiteral("4")));
    ASSERT_TRUE(Grabar()) << mensajes.Lineas().join(u'|').toStdString();
    // The start part is made with operator 0 for operation 12/30, and then the report for the
    // line, known as PP: with order and line number.
    EXPECT_EQ(llamadas, (QStringList{QStringLiteral("Parte 0 12/30 Iniciar Operacion"),
                                     QStringLiteral("Informe PP:1/1 Generar")}));
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM PARTE"), QStringLiteral("1"));
    // A changed quantity: the part of the order's date goes and a new one is made.
    llamadas.clear();
    lineas->Edit();
    ASSERT_TRUE(Escribir("Cantidad", QStringLiteral("6")));
    ASSERT_TRUE(Grabar()) << mensajes.Lineas().join(u'|').toStdString();
    EXPECT_EQ(llamadas.value(0), QStringLiteral("Parte 0 12/30 Iniciar Operacion"));
    // Still one part after the second was inserted, so the first was deleted; without that the
    // count would be 2.
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM PARTE"), QStringLiteral("1"));
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")).size(), 1); // the reports of an edited line: asked, "NO"
}

TEST_F(CicloLineaCompra, DeletedLineGivesOfferAndRequestLinesBack)
{
    Abrir();
    Linea(1, 1, "1", "10");
    Empresa("UPDATE LPEDIDOC SET NumeroOferta = 8, LineaOferta = 2");
    // Both requests begin as accepted. Request 3 has two lines served by the order line, while
    // request 4 has one and another that was denied.
    Empresa("INSERT INTO SOLIMAT (NumeroSolicitud, EstadoGlobal) VALUES (3, 'Aceptada'), (4, 'Aceptada')");
    Empresa(
        "INSERT INTO LSOLIMAT (NumeroSolicitud, Linea, Estado, NumeroPedido, LineaPedido) VALUES (3, 1, 'Aceptada', "
        "1, 1), (3, 2, 'Aceptada', 1, 1), (4, 1, 'Aceptada', 1, 1), (4, 2, 'Denegada', 0, 0)");
    lineas->Refresh();
    ASSERT_TRUE(lineas->FindKey({1, 1}));
    // The preparation runs while the row still exists, because the follow-up after Delete can no
    // longer read its offer, order and line numbers from it.
    reglas->AntesDeEliminarLinea();
    lineas->Delete();
    reglas->DespuesDeEliminarLinea();
    EXPECT_EQ(llamadas, (QStringList{QStringLiteral("Sin informe PP:1/1"), QStringLiteral("Ofertada 8/2"),
                                     QStringLiteral("Oferta 8")}));
    // The three linked lines return to "Cursada" with their order number cleared. The denied line
    // also has order number 0 but keeps its state, so it is not counted.
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM LSOLIMAT WHERE Estado = 'Cursada' AND NumeroPedido = 0"),
              QStringLiteral("3"));
    // Request 4 returns to "Cursada" too, although one of its lines is still denied.
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM SOLIMAT WHERE EstadoGlobal = 'Cursada'"), QStringLiteral("2"));
}

TEST_F(ReglasPedidoCompraTest, ACustomerOrderLineWithoutSupplierTermsTakesItsQuotationsCost)
{
    Empresa("CREATE TABLE LPEDIDO (NumeroRegistro INT, Linea INT, NumeroOferta INT, LineaOferta INT)");
    Empresa("CREATE TABLE LOFERTA (NumeroOferta INT, Linea INT, TipoPrecio VARCHAR(20), PrecioCosto FLOAT)");
    Empresa("INSERT INTO LPEDIDO VALUES (30, 2, 8, 1), (30, 3, 8, 2)");
    Empresa("INSERT INTO LOFERTA VALUES (8, 1, 'Coste', 7.5), (8, 2, 'Tarifa', 9)");
    Abrir();
    struct Caso
    {
        const char *Destino, *Precio;
    } casos[] = {{"PC:30/2", "7,5|0"}, {"PC:30/3", "4|5"}};
    for (const Caso &c : casos) {
        NuevaLinea();
        lineas->FieldByName(QStringLiteral("Destino"))->SetAsString(QString::fromLatin1(c.Destino));
        // Price and discount are set directly, and leaving Cantidad is what starts the search. The
        // cost then replaces 4 and clears the 5% in the first case; in the second both stay.
        lineas->FieldByName(QStringLiteral("Precio"))->SetAsString(QStringLiteral("4"));
        lineas->FieldByName(QStringLiteral("Dto1"))->SetAsString(QStringLiteral("5"));
        ASSERT_TRUE(Escribir("Cantidad", QStringLiteral("2")));
        EXPECT_EQ(Valores("Precio,Dto1"), QString::fromLatin1(c.Precio)) << c.Destino;
        lineas->Cancel();
    }
}

TEST_F(ReglasPedidoCompraTest, AMultipleDeletionLeavesTheOrdersStateForTheEnd)
{
    Abrir();
    Linea(1, 1, "1", "10", "21", QStringLiteral("Terminado"));
    Linea(1, 2, "1", "10", "21", QStringLiteral("Pendiente"));
    lineas->Refresh();
    ASSERT_TRUE(lineas->FindKey({1, 2}));
    // With this flag on, deleting a line does not recompute the order's state, so deleting many
    // lines does it once at the end.
    reglas->EliminacionMultiple = true;
    reglas->AntesDeEliminarLinea();
    lineas->Delete();
    reglas->DespuesDeEliminarLinea();
    // The line left is finished, so the order would be finished too if its state had been
    // recomputed here.
    EXPECT_EQ(Texto("SELECT Estado FROM PEDIDOC WHERE NumeroPedido = 1"), QStringLiteral("Pendiente"));
    reglas->EliminacionMultiple = false;
    // Called again with the flag off and no line deleted, it works as the closing step: the
    // remaining finished line turns the order to "Terminado".
    reglas->DespuesDeEliminarLinea();
    EXPECT_EQ(Texto("SELECT Estado FROM PEDIDOC WHERE NumeroPedido = 1"), QStringLiteral("Terminado"));
    EXPECT_EQ(mensajes.Textos(), QStringList());
}

// Production, quality and offers absent: no hook, no PARTE table, and no error.
TEST_F(ReglasPedidoCompraTest, WithoutOtherModulesNothingHappens)
{
    // Operation 12/30 must exist for the reference to be accepted; the PARTE table is not created,
    // so the search for start parts has to cope without it.
    Produccion();
    Abrir();
    NuevaLinea();
    ASSERT_TRUE(Escribir("CodigoArticulo", QStringLiteral("OF:12/30")));
    ASSERT_TRUE(Grabar()) << mensajes.Lineas().join(u'|').toStdString();
    lineas->Edit();
    // Insertion, a changed quantity and deletion are the three moments when the other modules
    // would be called, so the line goes through each.
    ASSERT_TRUE(Escribir("Cantidad", QStringLiteral("2")));
    ASSERT_TRUE(Grabar()) << mensajes.Lineas().join(u'|').toStdString();
    reglas->AntesDeEliminarLinea();
    lineas->Delete();
    reglas->DespuesDeEliminarLinea();
    // Error messages alone are checked; notices and questions of the other kinds are left out of
    // the comparison.
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList());
}

} // namespace
