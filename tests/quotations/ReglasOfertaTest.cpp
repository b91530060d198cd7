// The quotation entry's rules without a window: line numbers beside the
// eco-tax lines, a line inserted at a position (refused over an ordered
// line), the open lines denied, the freight terms and net weight after a
// line, the validity date, the web block and the customer's defaults.
#include "OfertasFixture.h"

#include <support/ImprimirQString.h>

#include <genew/db/QVNTable.h>
#include <platform/data/Field.h>
#include <quotations/ReglasOferta.h>
#include <sales/MDFacturacion.h>
#include <warehouse/MDAlmacen.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Drives TReglasOferta over the same two tables an entry window would hand it: a header positioned
// on one quotation and its lines limited to that quotation. Tests write rows with SQL, call Abrir
// so the tables see them, then call a rule and read the result back with fresh queries. Edits go
// through the shared tables, so a rule sees the record while it is still being appended or edited.
// Failures are provoked with triggers that abort a write, to show that a rule undoes its earlier
// steps.
class ReglasOfertaTest : public OfertasFixture
{
protected:
    void SetUp() override
    {
        OfertasFixture::SetUp();
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("PARAALMA")}));
        Empresa("INSERT INTO PARAALMA (IdRegistro, ControlAlmacenes, ControlVersion) VALUES (1, 'NO', 'NO')");
        Empresa("CREATE TABLE DIRCCION (CodigoCliente INT, Tipo VARCHAR(10), CodigoDireccion VARCHAR(10), Nombre "
                "VARCHAR(40), RazonSocial VARCHAR(100), Direccion VARCHAR(100), CodigoPostal VARCHAR(20), Poblacion "
                "VARCHAR(40), Provincia VARCHAR(40), Pais VARCHAR(40))");
        // The parameters are read again once the rows and tables above are in place.
        Modulo().ParamGenerales->Refresh();
        almacen = new TMDAlmacen(&dueno);
        cabecera = TablaEmpresa(QStringLiteral("OFERTA"));
        lineas = TablaEmpresa(QStringLiteral("LOFERTA"));
        // The rules work on these very table objects, so both must be open before this line.
        reglas = std::make_unique<TReglasOferta>(cabecera, lineas);
    }
    // The refresh is needed because the rows were written by SQL behind the table's back. An
    // ASSERT in here only leaves this helper: the calling test carries on.
    void Abrir(int Numero)
    {
        cabecera->Refresh();
        ASSERT_TRUE(cabecera->FindKey({Numero}));
        lineas->SetRange({Numero}, {Numero});
    }
    // Reads through a new query, not through lineas, so it shows what is stored whatever range or
    // pending edit the table has.
    QStringList Lineas(int Numero)
    {
        QStringList l;
        const auto c = Conexion(QStringLiteral("Database"));
        auto q = c->Prepare(QStringLiteral("SELECT Linea, Estado FROM LOFERTA WHERE NumeroOferta = ? ORDER BY Linea"));
        q->Bind(0, Numero);
        q->Execute();
        while (q->Next())
            l << q->Value(0).toString() + QLatin1Char(':') + q->Value(1).toString();
        return l;
    }

    TMDAlmacen *almacen = nullptr;
    TQVNTable *cabecera = nullptr;
    TQVNTable *lineas = nullptr;
    std::unique_ptr<TReglasOferta> reglas;
};

TEST_F(ReglasOfertaTest, LineNumbersAndDefaults)
{
    // Next number is the highest below 9000 plus one. With 1, 2, 5 it is 6, so gaps are not
    // filled; with 1, 9000, 9001 it is 2, since the eco-tax lines do not count.
    struct Caso
    {
        QList<int> Existentes;
        int Esperada;
    } Casos[] = {{{}, 1}, {{1, 2, 5}, 6}, {{1, 9000, 9001}, 2}};
    int Numero = 0;
    for (const Caso &C : Casos) {
        Oferta(++Numero);
        for (int l : C.Existentes)
            Linea(Numero, l);
        Abrir(Numero);
        lineas->Append();
        // The quotation number goes in first; NuevaLinea then fills the rest of the record being
        // appended.
        lineas->FieldByName(QStringLiteral("NumeroOferta"))->SetAsInteger(Numero);
        reglas->NuevaLinea();
        EXPECT_EQ(lineas->FieldByName(QStringLiteral("Linea"))->AsInteger(), C.Esperada) << Numero;
        EXPECT_EQ(lineas->FieldByName(QStringLiteral("TipoPrecio"))->AsString(), "Tarifa");
        EXPECT_EQ(lineas->FieldByName(QStringLiteral("Estado"))->AsString(), "Ofertada");
        // Nothing is posted, so the case leaves no extra line behind.
        lineas->Cancel();
    }
}

TEST_F(ReglasOfertaTest, InsertAtAPositionAndRefusedOverAnOrderedLine)
{
    Oferta(1);
    for (int l = 1; l <= 5; ++l)
        Linea(1, l);
    Abrir(1);
    ASSERT_TRUE(lineas->FindKey({1, 3}));
    ASSERT_TRUE(reglas->InsertarLinea());
    EXPECT_EQ(Lineas(1), (QStringList{"1:Ofertada", "2:Ofertada", "4:Ofertada", "5:Ofertada", "6:Ofertada"}));
    lineas->Refresh();
    lineas->Append();
    lineas->FieldByName(QStringLiteral("NumeroOferta"))->SetAsInteger(1);
    reglas->NuevaLinea();
    // Without the insertion the next number would be 7. The position asked for is carried from
    // InsertarLinea to the next NuevaLinea.
    EXPECT_EQ(lineas->FieldByName(QStringLiteral("Linea"))->AsInteger(), 3);
    lineas->Cancel();

    // An order made from line 5: inserting at 4 is refused and nothing moves.
    Empresa("INSERT INTO LPEDIDO (NumeroRegistro, Linea, NumeroOferta, LineaOferta) VALUES (1, 1, 1, 5)");
    lineas->Refresh();
    ASSERT_TRUE(lineas->FindKey({1, 4}));
    EXPECT_FALSE(reglas->InsertarLinea());
    EXPECT_TRUE(mensajes.Textos().contains(QStringLiteral(
        "¡No es posible la inserción en la posición actual porque hay líneas de oferta asignadas a pedidos!")));
    EXPECT_EQ(Lineas(1), (QStringList{"1:Ofertada", "2:Ofertada", "4:Ofertada", "5:Ofertada", "6:Ofertada"}));
}

// The route documents of the lines moved go with them, highest first; a
// failure on any of them leaves lines and documents as they were.
TEST_F(ReglasOfertaTest, InsertMovesTheRouteDocumentsOfTheShiftedLines)
{
    ASSERT_TRUE(EmpresaConTablas({QStringLiteral("RUTAAUX"), QStringLiteral("COMPOAUX"), QStringLiteral("OPERAUX"),
                                  QStringLiteral("OPALTAUX")}));
    Oferta(1250);
    for (int l = 1; l <= 5; ++l)
        Linea(1250, l);
    for (const char *d : {"1250/1", "1250/3", "1250/4", "1250/5", "12500/3"}) {
        Empresa("INSERT INTO RUTAAUX (NumeroDocumento, CodigoArticulo, CodigoRuta) VALUES (?, 'A', 'R')", {d});
        Empresa("INSERT INTO OPERAUX (NumeroDocumento, CodigoArticulo, CodigoRuta, NumeroOperacion) VALUES (?, 'A', "
                "'R', 10)",
                {d});
    }
    // Order is by text: "/" sorts before "0", so 12500/3 comes after the 1250 documents. Values
    // are trimmed so that padding cannot spoil the comparison.
    const auto documentos = [this](const char *Tabla) {
        QStringList l;
        const auto c = Conexion(QStringLiteral("Database"));
        auto q = c->Prepare(QStringLiteral("SELECT NumeroDocumento FROM ") + QString::fromLatin1(Tabla) +
                            QStringLiteral(" ORDER BY NumeroDocumento"));
        q->Execute();
        while (q->Next())
            l << q->Value(0).toString().trimmed();
        return l;
    };
    const QStringList antes = {"1250/1", "1250/3", "1250/4", "1250/5", "12500/3"};

    // A failure on the last table: nothing moves.
    ArchivoEmpresa(QStringLiteral("CREATE TRIGGER falla BEFORE UPDATE ON OPERAUX BEGIN SELECT RAISE(ABORT, "
                                  "'falla'); END"));
    Abrir(1250);
    ASSERT_TRUE(lineas->FindKey({1250, 3}));
    EXPECT_FALSE(reglas->InsertarLinea());
    // The lines are back as well, not only the documents: one transaction covers both.
    EXPECT_EQ(Lineas(1250), (QStringList{"1:Ofertada", "2:Ofertada", "3:Ofertada", "4:Ofertada", "5:Ofertada"}));
    EXPECT_EQ(documentos("RUTAAUX"), antes);
    EXPECT_EQ(documentos("OPERAUX"), antes);

    ArchivoEmpresa(QStringLiteral("DROP TRIGGER falla"));
    // Opened again so that the table starts from what is stored after the refused attempt.
    Abrir(1250);
    ASSERT_TRUE(lineas->FindKey({1250, 3}));
    ASSERT_TRUE(reglas->InsertarLinea());
    EXPECT_EQ(Lineas(1250), (QStringList{"1:Ofertada", "2:Ofertada", "4:Ofertada", "5:Ofertada", "6:Ofertada"}));
    // 3, 4 and 5 moved up by one. Taking 1250/3 first would have met the 1250/4 still in place,
    // hence the descending order.
    const QStringList despues = {"1250/1", "1250/4", "1250/5", "1250/6", "12500/3"};
    EXPECT_EQ(documentos("RUTAAUX"), despues);
    EXPECT_EQ(documentos("OPERAUX"), despues);
}

// A changed price reaches the order lines made from the quotation line and
// their delivery-note lines not invoiced; an invoiced note is told and left.
TEST_F(ReglasOfertaTest, PricePropagatedToOrdersAndNotesNotInvoiced)
{
    ASSERT_TRUE(EmpresaConTablas({QStringLiteral("ALBARAN"), QStringLiteral("LALBARAN")}));
    Oferta(1);
    Linea(1, 1, QStringLiteral("Aceptada"), "2", "10");
    Linea(1, 2, QStringLiteral("Aceptada"), "2", "10");
    Empresa("INSERT INTO PEDIDO (NumeroRegistro, CodigoCliente, CodigoMoneda) VALUES (50, 1, 1)");
    Empresa("INSERT INTO LPEDIDO (NumeroRegistro, Linea, NumeroOferta, LineaOferta, Cantidad, Precio, Importe, Dto1, "
            "Dto2, Dto3) VALUES (50, 1, 1, 1, 2, 10, 20, 0, 0, 0), (50, 2, 1, 1, 3, 10, 27, 10, 0, 0), "
            "(50, 3, 1, 2, 1, 10, 10, 0, 0, 0)");
    Empresa("INSERT INTO ALBARAN (NumeroAlbaran, CodigoCliente, CodigoMoneda) VALUES (7, 1, 1), (8, 1, 1)");
    // Note 7 carries invoice 3 and note 8 carries 0, which counts as not invoiced.
    Empresa("INSERT INTO LALBARAN (NumeroAlbaran, Linea, NumeroRegistro, LineaRegistro, Cantidad, Precio, Importe, "
            "Dto1, Dto2, Dto3, NumeroFactura) VALUES (7, 1, 50, 1, 2, 10, 20, 0, 0, 0, 3), "
            "(8, 1, 50, 2, 3, 10, 27, 10, 0, 0, 0)");
    // Gives "P" plus order line or "A" plus note number, then price/amount with two decimals.
    // Sorting by the label puts the notes first.
    const auto precios = [this] {
        QStringList l;
        const auto c = Conexion(QStringLiteral("Database"));
        auto q = c->Prepare(QStringLiteral(
            "SELECT 'P' + CAST(Linea AS VARCHAR(9)), Precio, Importe FROM LPEDIDO UNION ALL SELECT 'A' + "
            "CAST(NumeroAlbaran AS VARCHAR(9)), Precio, Importe FROM LALBARAN ORDER BY 1"));
        q->Execute();
        while (q->Next())
            l << q->Value(0).toString() + u'=' + Decimal::FromVariant(q->Value(1))->Rescaled(2).ToString() + u'/' +
                     Decimal::FromVariant(q->Value(2))->Rescaled(2).ToString();
        return l;
    };
    const QStringList antes = {"A7=10.00/20.00", "A8=10.00/27.00", "P1=10.00/20.00", "P2=10.00/27.00",
                               "P3=10.00/10.00"};
    // PedidosPropagarPrecio runs between the edit and the post, when the old price can still be
    // compared with the new one. It only gathers the order lines; PropagarPrecio, called after the
    // post, asks and writes.
    const auto cambiarPrecio = [this](const char *Precio) {
        Abrir(1);
        ASSERT_TRUE(lineas->FindKey({1, 1}));
        lineas->Edit();
        lineas->FieldByName(QStringLiteral("Precio"))->SetAsString(QString::fromLatin1(Precio));
        reglas->PedidosPropagarPrecio();
        lineas->Post();
    };
    const QString pregunta = QStringLiteral("¿Desea propagar el precio de la Línea de Oferta a las Líneas de Pedido y "
                                            "Líneas de Albarán (sin facturar) asociadas?");

    // "NO": nothing changes and the list is forgotten.
    cambiarPrecio("11");
    // Both entries belong to order 50, so the list holds order lines, not orders.
    ASSERT_EQ(reglas->ListaPedidosPropagarPrecio.size(), 2);
    mensajes.Respuestas = {QStringLiteral("NO")};
    // Declining is not a failure: the answer is true, and the emptied list keeps a later call from
    // offering the same lines again.
    EXPECT_TRUE(reglas->PropagarPrecio());
    EXPECT_TRUE(reglas->ListaPedidosPropagarPrecio.isEmpty());
    EXPECT_EQ(mensajes.Textos(), QStringList{pregunta});
    EXPECT_EQ(precios(), antes);

    // A failure on a note line leaves the orders as they were.
    ArchivoEmpresa(QStringLiteral("CREATE TRIGGER falla BEFORE UPDATE ON LALBARAN BEGIN SELECT RAISE(ABORT, "
                                  "'falla'); END"));
    // Messages pile up across steps, so they are cleared before each one that compares them.
    mensajes.Mostrados.clear();
    cambiarPrecio("12");
    mensajes.Respuestas = {QStringLiteral("SI")};
    // The note lines are written in the same transaction as the order lines, so the aborted update
    // undoes both and the user is told to try again.
    EXPECT_FALSE(reglas->PropagarPrecio());
    EXPECT_EQ(precios(), antes);
    EXPECT_TRUE(
        mensajes.Textos().contains(QStringLiteral("¡ La transacción no ha sido completada ! Inténtelo de nuevo.")));

    ArchivoEmpresa(QStringLiteral("DROP TRIGGER falla"));
    mensajes.Mostrados.clear();
    cambiarPrecio("15");
    mensajes.Respuestas = {QStringLiteral("SI")};
    EXPECT_TRUE(reglas->PropagarPrecio());
    // Each amount is worked out again with its own quantity and discount: 2 x 15 = 30.00 and 3 x
    // 15 x 0.9 = 40.50. Note 7 keeps 10.00 although its order line P1 changed.
    EXPECT_EQ(precios(),
              (QStringList{"A7=10.00/20.00", "A8=15.00/40.50", "P1=15.00/30.00", "P2=15.00/40.50", "P3=10.00/10.00"}));
    // The question comes first; the invoiced note is told only once the user has accepted.
    EXPECT_EQ(mensajes.Textos(),
              (QStringList{pregunta, QStringLiteral("El Albarán 7 está facturado. Su precio no será modificado.")}));

    // A post that leaves the price as it was gathers nothing.
    mensajes.Mostrados.clear();
    cambiarPrecio("15");
    EXPECT_TRUE(reglas->ListaPedidosPropagarPrecio.isEmpty());
}

// With the eco tax charged, a posted line rebuilds the lines from 9000: one
// per eco article, quantities summed, priced from its highest price list (0
// without one); a customer from abroad keeps what the quotation has, and a
// failure keeps the old lines.
TEST_F(ReglasOfertaTest, EcoTaxLinesFollowThePostedLines)
{
    ASSERT_TRUE(EmpresaConTablas({QStringLiteral("ECOARTIC"), QStringLiteral("TARIFA")}));
    Empresa("INSERT INTO PARAFACT (IdRegistro, TieneImpuestoEcologico) VALUES (1, 'SI')");
    Empresa("UPDATE CLIENTE SET Origen = 'Nacional'");
    Empresa("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('ECO-A', 'Ecotasa A'), ('ECO-B', 'Ecotasa B')");
    // ECO-A has two price lists and 0.25 from number 2 is the one to use. ECO-B has none, so its
    // line is written at 0 rather than left out.
    Empresa("INSERT INTO TARIFA (CodigoArticulo, NumeroTarifa, Precio) VALUES ('ECO-A', 1, 0.1), ('ECO-A', 2, 0.25)");
    // Two different articles lead to ECO-A, which makes the summing of quantities visible.
    Empresa("INSERT INTO ECOARTIC (CodigoArticulo, CodigoArticuloEco) VALUES ('A-001', 'ECO-A'), ('B-002', 'ECO-A'), "
            "('C-003', 'ECO-B')");
    // Created once the eco-tax parameter and the article tables are filled. The pointer is not
    // kept, as the module is given its owner here.
    new TMDFacturacion(&dueno);
    Oferta(1);
    Linea(1, 1, QStringLiteral("Ofertada"), "2", "20", "21", QStringLiteral("A-001"));
    Linea(1, 2, QStringLiteral("Ofertada"), "3", "30", "21", QStringLiteral("B-002"));
    Linea(1, 3, QStringLiteral("Ofertada"), "1", "1", "21", QStringLiteral("C-003"));
    // A leftover generated line, with an article no user line leads to: it must go when the
    // rebuild succeeds and stay when it fails.
    Linea(1, 9005, QStringLiteral("Ofertada"), "9", "9", "21", QStringLiteral("ECO-X"));
    // Normalized drops trailing zeros, so amounts compare as 1.25 or 0 whatever scale the column
    // has.
    const auto eco = [this] {
        QStringList l;
        const auto c = Conexion(QStringLiteral("Database"));
        auto q = c->Prepare(QStringLiteral("SELECT Linea, CodigoArticulo, Cantidad, Precio, Importe FROM LOFERTA "
                                           "WHERE Linea >= 9000 ORDER BY Linea"));
        q->Execute();
        while (q->Next())
            l << QStringList{q->Value(0).toString(), q->Value(1).toString(),
                             Decimal::FromVariant(q->Value(2))->Normalized().ToString(),
                             Decimal::FromVariant(q->Value(3))->Normalized().ToString(),
                             Decimal::FromVariant(q->Value(4))->Normalized().ToString()}
                     .join(u'|');
        return l;
    };
    // ECO-A: 2 + 3 = 5 units at 0.25 make 1.25. ECO-B: 1 unit at 0. Numbering starts over at 9000.
    const QStringList esperadas = {"9000|ECO-A|5|0.25|1.25", "9001|ECO-B|1|0|0"};

    // A failure writing them keeps the old line.
    ArchivoEmpresa(QStringLiteral("CREATE TRIGGER falla BEFORE INSERT ON LOFERTA WHEN NEW.Linea >= 9000 BEGIN SELECT "
                                  "RAISE(ABORT, 'falla'); END"));
    Abrir(1);
    EXPECT_FALSE(reglas->CalculaLineasImpuestoEcologico());
    EXPECT_EQ(eco(), QStringList{"9005|ECO-X|9|0|9"});
    ArchivoEmpresa(QStringLiteral("DROP TRIGGER falla"));

    // The same rebuild, now reached the way a post reaches it.
    reglas->LineaGrabada();
    EXPECT_EQ(eco(), esperadas);
    // Deleting a generated line rebuilds nothing; deleting a user line does.
    Empresa("DELETE FROM LOFERTA WHERE Linea = 9001");
    // The row is already gone when the rule is told, so it gets the number. From 9000 up nothing
    // is rebuilt; otherwise ECO-B would reappear at once.
    reglas->LineaEliminada(9001);
    EXPECT_EQ(eco(), QStringList{esperadas.first()});
    Empresa("DELETE FROM LOFERTA WHERE Linea = 1");
    reglas->LineaEliminada(1);
    EXPECT_EQ(eco(), (QStringList{"9000|ECO-A|3|0.25|0.75", "9001|ECO-B|1|0|0"}));

    // A customer from abroad keeps them; a quotation without eco articles has none.
    Empresa("UPDATE CLIENTE SET Origen = 'Intracomunitario'");
    // With its only source line gone, a rebuild would drop ECO-B. Two lines still there show that
    // none took place.
    Empresa("DELETE FROM LOFERTA WHERE Linea = 3");
    reglas->LineaGrabada();
    EXPECT_EQ(eco().size(), 2);
    Empresa("UPDATE CLIENTE SET Origen = 'Nacional'");
    // With no user lines left the rebuild still removes the old eco lines and writes none.
    Empresa("DELETE FROM LOFERTA WHERE Linea < 9000");
    reglas->LineaGrabada();
    EXPECT_TRUE(eco().isEmpty());
}

TEST_F(ReglasOfertaTest, DenyKeepsAcceptedAndReplaced)
{
    Oferta(1);
    Linea(1, 1, QStringLiteral("Solicitada"));
    Linea(1, 2, QStringLiteral("Ofertada"));
    Linea(1, 3, QStringLiteral("Aceptada"));
    Linea(1, 4, QStringLiteral("Sustituida"));
    Abrir(1);
    ASSERT_TRUE(reglas->DenegarLineas());
    EXPECT_EQ(Lineas(1), (QStringList{"1:Denegada", "2:Denegada", "3:Aceptada", "4:Sustituida"}));
    // The header's global state is worked out again from the lines; with a replaced line among
    // them it becomes Sustituida here.
    EXPECT_EQ(Texto("SELECT EstadoGlobal FROM OFERTA WHERE NumeroOferta = 1"), "Sustituida");
}

TEST_F(ReglasOfertaTest, FreightTermsAndNetWeightAfterALine)
{
    Empresa("INSERT INTO ARTICULO (Codigo, MasaNeta) VALUES ('A-001', 2)");
    Empresa("UPDATE CLIENTE SET TipoPortes = 'Debidos', PortesPagadosDesde = 300");
    // The limit of 300 is included: 299.99 leaves the freight due with its 12.00, while 300.00
    // makes it prepaid and sets the charge to zero.
    struct Caso
    {
        const char *Importe, *Tipo, *Portes;
    } Casos[] = {{"299.99", "Debidos", "12.00"}, {"300.00", "Pagados", "0.00"}};
    int Numero = 0;
    for (const Caso &C : Casos) {
        Oferta(++Numero, QStringLiteral("TipoPortes = 'Debidos', ImportePortes = 12"));
        Linea(Numero, 1, QStringLiteral("Ofertada"), "3", C.Importe, "21", QStringLiteral("A-001"));
        Abrir(Numero);
        reglas->LineaGrabada();
        EXPECT_EQ(Texto("SELECT TipoPortes FROM OFERTA WHERE NumeroOferta = ?", {Numero}), C.Tipo);
        EXPECT_EQ(
            Decimal::FromVariant(EscalarEmpresa("SELECT ImportePortes FROM OFERTA WHERE NumeroOferta = ?", {Numero}))
                ->Rescaled(2)
                .ToString(),
            C.Portes);
        // Net weight is quantity times the article's net mass, 3 x 2 = 6.00, whichever freight
        // terms apply.
        EXPECT_EQ(Decimal::FromVariant(EscalarEmpresa("SELECT PesoNeto FROM OFERTA WHERE NumeroOferta = ?", {Numero}))
                      ->Rescaled(2)
                      .ToString(),
                  "6.00");
    }
    // A threshold of 0 never pays the freight.
    Empresa("UPDATE CLIENTE SET PortesPagadosDesde = 0");
    // The second case left this quotation as Pagados, so it is put back first. Its 300.00 would
    // pass a plain comparison with 0, which is why a zero threshold needs its own rule.
    Empresa("UPDATE OFERTA SET TipoPortes = 'Debidos' WHERE NumeroOferta = 2");
    Abrir(2);
    reglas->CalculoPortes();
    EXPECT_EQ(Texto("SELECT TipoPortes FROM OFERTA WHERE NumeroOferta = 2"), "Debidos");
}

TEST_F(ReglasOfertaTest, ValidityWebBlockAndCustomer)
{
    Clock::Set(QDateTime(QDate(2024, 2, 15), QTime(10, 0)));
    Empresa("UPDATE PARAGENE SET RangoOfertasWebDesde = 5000, RangoOfertasWebHasta = 5999");
    // Needed again because SetUp has already loaded the parameters, before the web range was set.
    Modulo().ParamGenerales->Refresh();
    cabecera->Append();
    // 5999 is the last number of the web range, so the refusal below also proves that the upper
    // end is included; 6000 is the first number allowed.
    cabecera->FieldByName(QStringLiteral("NumeroOferta"))->SetAsInteger(5999);
    reglas->FechasOferta();
    // No date has been entered, so the validity is one month from the clock's 15 February.
    EXPECT_EQ(cabecera->FieldByName(QStringLiteral("FechaValidez"))->AsDateTime().date(), QDate(2024, 3, 15));
    cabecera->FieldByName(QStringLiteral("FechaOferta"))->SetAsDateTime(QDateTime(QDate(2024, 3, 15), QTime()));
    reglas->FechasOferta();
    EXPECT_EQ(cabecera->FieldByName(QStringLiteral("FechaValidez"))->AsDateTime().date(), QDate(2024, 4, 15));

    // Both faults are told in one call: the validation does not stop at the reserved number before
    // looking at the customer.
    EXPECT_FALSE(reglas->ValidacionCabecera(true));
    EXPECT_EQ(mensajes.Textos(),
              (QStringList{QStringLiteral("No puede utilizar el número de oferta actual porque está reservado para "
                                          "Ofertas Web. Cambie el dato por favor."),
                           QStringLiteral("¡Debe asignar el Código del Cliente!")}));
    cabecera->FieldByName(QStringLiteral("NumeroOferta"))->SetAsInteger(6000);
    cabecera->FieldByName(QStringLiteral("CodigoCliente"))->SetAsInteger(1);
    EXPECT_TRUE(reglas->ValidacionCabecera(true));
    EXPECT_EQ(cabecera->FieldByName(QStringLiteral("FKeyClaveRegistro"))->AsString(), "1");

    // Shipping address 1 when it is the lowest; another lowest keeps the header's; none clears it.
    struct Caso
    {
        const char *Codigo, *Direccion, *Envio;
    } Casos[] = {{"1", "Calle Uno", "1"}, {"2", "", "X"}, {nullptr, "", ""}};
    // The header starts each round with no address and shipping code "X", which makes the three
    // outcomes distinct: replaced by "1", kept as "X", or cleared.
    for (const Caso &C : Casos) {
        Empresa("DELETE FROM DIRCCION");
        if (C.Codigo)
            Empresa("INSERT INTO DIRCCION (CodigoCliente, Tipo, CodigoDireccion, Direccion) VALUES (1, 'Envio', ?, "
                    "'Calle Uno')",
                    {QString::fromLatin1(C.Codigo)});
        cabecera->FieldByName(QStringLiteral("Direccion"))->Clear();
        cabecera->FieldByName(QStringLiteral("CodigoDireccionEnvio"))->SetAsString(QStringLiteral("X"));
        ASSERT_TRUE(reglas->DefectosCliente(1));
        // With address 2 the row also says 'Calle Uno', yet the header stays empty: an address
        // other than 1 is not copied.
        EXPECT_EQ(cabecera->FieldByName(QStringLiteral("Direccion"))->AsString(), C.Direccion);
        EXPECT_EQ(cabecera->FieldByName(QStringLiteral("CodigoDireccionEnvio"))->AsString(), C.Envio);
        // The customer's discount arrives in the three cases, whatever becomes of the address.
        EXPECT_EQ(cabecera->FieldByName(QStringLiteral("DtoComercial"))->AsString(), "10");
    }
    cabecera->Cancel();
}

} // namespace
