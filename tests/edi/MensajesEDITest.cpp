// The stored messages' master and document listing: a processed message
// opened from the mailbox, a new message, the line's article checks, a
// message deleted whole or not at all and its orders; the listing's range,
// its lines numbered and grouped, the arrears of a late line.
#include "MensajesEDIFixture.h"

#include <edi/ComparativoMensajesEDI.h>
#include <edi/ExpedicionEDI.h>
#include <edi/ListadoMensajesEDI.h>
#include <edi/Odetcgne.h>
#include <edi/Odetldcp.h>
#include <edi/Odetldel.h>
#include <genew/core/AperturaTablas.h>

using namespace qvn;
using namespace qvn::test;

namespace {

using MensajesEDI = MensajesEDIFixture;

// Goes from the mailbox list to the master of stored messages, then checks the defaults of a new
// message there.
TEST_F(MensajesEDI, AProcessedMessageOpensInTheMasterWhereANewOneIsTodaysSchedule)
{
    // The file is written straight into the processed folder and imported from there, so the
    // message is both on disk and stored. Nothing is put in the server's folder.
    EscribirArchivo(Local("procesados/PO0.EDI"), Pedido("PO-0"));
    ASSERT_EQ(MDOdette->ImportarMensaje(QStringLiteral("ORD"), Local("procesados/PO0.EDI"), QStringLiteral("1234")),
              QStringLiteral("PO-0"));
    // A second stored message, without lines. The single line counted further down therefore
    // belongs to PO-0 and not to this one.
    Empresa("INSERT INTO DELINS (NumeroMensaje, CodigoCliente, Tipo) VALUES ('PO-Z', 1234, 'Pedido Abierto')");
    Servidor();
    TfODETCFTP *buzon = Abrir();
    ASSERT_TRUE(buzon);
    // The list has to be shown before a message can be opened from it, so the order of these two
    // clicks matters.
    buzon->pbVisualizarClick(nullptr);
    buzon->pbAccederClick(nullptr);
    TfODETDELI *maestro = nullptr;
    // The mailbox form opens the master itself and returns no pointer, so it is looked for among
    // the application's widgets. The pointer stays null if none was opened, hence the assertion
    // that follows.
    for (QWidget *w : QApplication::allWidgets())
        if (auto *m = dynamic_cast<TfODETDELI *>(w))
            maestro = m;
    ASSERT_TRUE(maestro) << mensajes.Textos().join(u'|').toStdString();
    EXPECT_EQ(maestro->Caption(), QStringLiteral("Maestro de Mensajes EDI de Pedidos de Cliente"));
    EXPECT_EQ(maestro->CampoClave()->AsString(), QStringLiteral("PO-0"));
    EXPECT_EQ(maestro->Table2->RecordCount(), 1);

    // Adding leaves Table1 in insert state with its defaults already filled in. The date is
    // compared with the program's Clock and not with the system's.
    maestro->AgregarClick(nullptr);
    ASSERT_EQ(maestro->Table1->State(), TDataSetState::dsInsert);
    EXPECT_EQ(maestro->Table1->FieldByName(QStringLiteral("FechaMensaje"))->AsDateTime().date(), Clock::Today());
    EXPECT_EQ(maestro->Table1->FieldByName(QStringLiteral("Tipo"))->AsString(), QStringLiteral("Pedido Abierto"));
    // The new record is given up, so that it is not left pending when the form closes.
    maestro->Table1->Cancel();
}

// ArticuloLineaMensajeEDI takes the article by reference: it is both what was typed and what
// remains afterwards. The result tells whether the line can be accepted.
TEST_F(MensajesEDI, ALinesArticleIsTheOwnCodeOfTheCustomersOrOfAnyCodeTyped)
{
    struct Caso
    {
        int Cliente;
        const char *Alternativo, *Articulo;
        bool Bien;
        const char *Queda;
    };
    // C-A of customer 1234 gives A. An unknown code, or C-A under customer 0, leaves the article
    // empty without being an error. With no customer code the typed article counts: "a" is found
    // and becomes A, while NOPE is refused and stays as typed.
    const Caso casos[] = {
        {1234, "C-A", "", true, "A"}, {1234, "C-X", "", true, ""},       {0, "C-A", "", true, ""},
        {1234, "", "a", true, "A"},   {1234, "", "NOPE", false, "NOPE"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.Alternativo) + "/" + c.Articulo);
        // Cleared for each case, because the whole list of messages is compared: none when the
        // line is accepted, exactly one when it is refused.
        mensajes.Mostrados.clear();
        QString articulo = QString::fromLatin1(c.Articulo);
        EXPECT_EQ(ArticuloLineaMensajeEDI(c.Cliente, QString::fromLatin1(c.Alternativo), articulo, true), c.Bien);
        EXPECT_EQ(articulo, QString::fromLatin1(c.Queda));
        EXPECT_EQ(mensajes.Textos(), c.Bien ? QStringList() : QStringList{QStringLiteral("¡No existe el Artículo!")});
    }
}

// Makes the deletion fail at two different points through database triggers and checks that
// nothing is lost, then lets it succeed.
TEST_F(MensajesEDI, AMessageIsDeletedWithAllItsLinesOrNotAtAll)
{
    // Four lines, so that a failure at the third has lines both before and after it.
    const auto mensaje = [this] {
        Empresa("INSERT INTO DELINS (NumeroMensaje, CodigoCliente, Tipo) VALUES ('M1', 1234, 'Pedido Abierto')");
        for (int linea = 1; linea <= 4; ++linea)
            Empresa("INSERT INTO LDELINS (NumeroMensaje, Linea, CodigoArticulo) VALUES ('M1', ?, 'A')", {linea});
    };
    mensaje();
    auto *maestro = dynamic_cast<TfODETDELI *>(
        AbrirProgramaAutorizado(QStringLiteral("Mensaje DELINS/DELFOR"), QStringLiteral("fODETDELI")));
    ASSERT_TRUE(maestro);
    // A failure at the third line's deletion, then at the header's once the lines are gone.
    for (const char *disparador :
         {"CREATE TRIGGER falla BEFORE DELETE ON LDELINS WHEN OLD.Linea = 3 BEGIN SELECT RAISE(ABORT, 'no'); END",
          "CREATE TRIGGER falla BEFORE DELETE ON DELINS BEGIN SELECT RAISE(ABORT, 'no'); END"}) {
        SCOPED_TRACE(disparador);
        // RAISE(ABORT) undoes the statement that failed but not earlier ones of the same
        // transaction. When the header's deletion fails, the four lines already deleted come back
        // only if the program rolls back the whole operation.
        Sqlite3(QString::fromLatin1(disparador));
        // Reads the message again after the trigger is made or a deletion has failed, so that each
        // attempt starts on M1.
        maestro->pbRefrescarClick(nullptr);
        ASSERT_EQ(maestro->CampoClave()->AsString(), QStringLiteral("M1"));
        mensajes.Mostrados.clear();
        // The answer to the confirmation is prepared before the click and set again for every
        // deletion.
        mensajes.Respuestas = {QStringLiteral("SI")};
        maestro->EliminarMensajeClick(nullptr);
        // The last text is the one that matters, as others may be shown before it.
        EXPECT_EQ(mensajes.Textos().last(), QStringLiteral("¡ Se ha producido un error eliminando el registro !"));
        EXPECT_EQ(Cuenta("LDELINS"), 4);
        EXPECT_EQ(Cuenta("DELINS"), 1);
        // Dropped in each round: the next trigger has the same name, and the final deletion must
        // meet none.
        Sqlite3(QStringLiteral("DROP TRIGGER falla"));
    }
    maestro->pbRefrescarClick(nullptr);
    mensajes.Respuestas = {QStringLiteral("SI")};
    maestro->EliminarMensajeClick(nullptr);
    // With no trigger left, the same click removes the header and its four lines.
    EXPECT_EQ(Cuenta("DELINS"), 0);
    EXPECT_EQ(Cuenta("LDELINS"), 0);
}

TEST_F(MensajesEDI, TheMastersOrdersShowOnEachLine)
{
    // One file with two messages, the second for 3 units. The import returns their numbers in file
    // order, joined by a line break.
    EscribirArchivo(Local("recibidos/PO1.EDI"), Pedido("PO-1") + Pedido("PO-2", "3"));
    ASSERT_EQ(MDOdette->ImportarMensaje(QStringLiteral("ORD"), Local("recibidos/PO1.EDI"), QStringLiteral("1234")),
              QStringLiteral("PO-1\r\nPO-2"));
    auto *maestro = dynamic_cast<TfODETDELI *>(
        AbrirProgramaAutorizado(QStringLiteral("Mensaje DELINS/DELFOR"), QStringLiteral("fODETDELI")));
    ASSERT_TRUE(maestro);
    // Generation works on the master's current message, so the cursor is put on PO-1 first.
    ASSERT_TRUE(maestro->Table1->FindKey({QStringLiteral("PO-1")}));
    mensajes.Respuestas = {QStringLiteral("SI")};
    maestro->pbGenerar_PedidosClick(nullptr);
    // Generating the orders must leave the master on the same message, and its lines must already
    // show the order they went to.
    ASSERT_EQ(maestro->CampoClave()->AsString(), QStringLiteral("PO-1"));
    ASSERT_EQ(maestro->Table2->RecordCount(), 1);
    EXPECT_NE(maestro->Table2->FieldByName(QStringLiteral("NumeroRegistro"))->AsInteger(), 0);
    EXPECT_EQ(maestro->Table2->FieldByName(QStringLiteral("LineaRegistro"))->AsInteger(), 1);
    // Two lines are stored, one per message. The one with an order number is that of PO-1; the
    // line of PO-2 still has 0.
    EXPECT_EQ(Cuenta("LDELINS", "NumeroRegistro <> 0"), 1) << "only the current message";
}

// Opens the comparison and the listing from the master, then the listing on its own, and compares
// the limits each one proposes.
TEST_F(MensajesEDI, TheListingTakesTheMastersMessageOrEveryNumber)
{
    Empresa("INSERT INTO DELINS (NumeroMensaje, CodigoCliente, FechaMensaje, Tipo) VALUES ('M1', 1234, "
            "'2025-03-15 00:00:00.000', 'Pedido Abierto')");
    auto *maestro = dynamic_cast<TfODETDELI *>(
        AbrirProgramaAutorizado(QStringLiteral("Mensaje DELINS/DELFOR"), QStringLiteral("fODETDELI")));
    ASSERT_TRUE(maestro);
    maestro->pbImprimir2_ComparativoClick(nullptr);
    TfODETLDCP *comparativo = nullptr;
    for (QWidget *w : QApplication::allWidgets())
        if (auto *l = dynamic_cast<TfODETLDCP *>(w))
            comparativo = l;
    ASSERT_TRUE(comparativo) << mensajes.Textos().join(u'|').toStdString();
    EXPECT_EQ(comparativo->DesdeNumeroMensaje->Text(), QStringLiteral("M1"));
    // The window comes from the message date, 15/03/2025: seven days earlier is 08/03, and the end
    // is the last day of the third month after March, 30/06.
    EXPECT_EQ(comparativo->DesdeFechaEntrega->Text(), QStringLiteral("08/03/2025"));
    EXPECT_EQ(comparativo->HastaFechaEntrega->Text(), QStringLiteral("30/06/2025"));
    maestro->pbImprimirClick(nullptr);
    TfODETLDEL *desdeMaestro = nullptr;
    for (QWidget *w : QApplication::allWidgets())
        if (auto *l = dynamic_cast<TfODETLDEL *>(w))
            desdeMaestro = l;
    ASSERT_TRUE(desdeMaestro) << mensajes.Textos().join(u'|').toStdString();
    // Opened from the master, both ends of the range are its message, so just that one is listed.
    EXPECT_EQ(desdeMaestro->DesdeNumeroMensaje->Text(), QStringLiteral("M1"));
    EXPECT_EQ(desdeMaestro->HastaNumeroMensaje->Text(), QStringLiteral("M1"));
    // The form opened from the master may still exist, so this one is taken from the returned
    // pointer and not by searching the widgets.
    auto *solo = dynamic_cast<TfODETLDEL *>(
        AbrirProgramaAutorizado(QStringLiteral("Listado de Documento de Mensaje EDI de Pedido de Cliente"),
                                QStringLiteral("fODETLDEL"), QStringLiteral("Create")));
    ASSERT_TRUE(solo);
    // An empty start and an end of z's, which sorts after numbers such as M1, take in the whole
    // range.
    EXPECT_EQ(solo->DesdeNumeroMensaje->Text(), QString());
    EXPECT_EQ(solo->HastaNumeroMensaje->Text(), QStringLiteral("zzzzzzzzzzzzzzzzzzzz"));
}

TEST_F(MensajesEDI, TheListedLinesAreNumberedGroupedAndALateOneShowsItsArrears)
{
    // Article B gives the listing a second group, and the pending orders that make up its arrears.
    Empresa("INSERT INTO CLIEARTI (CodigoCliente, CodigoArticulo, CodigoAlternativo) VALUES (1234, 'B', 'C-B')");
    Empresa("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('B', 'Articulo B')");
    Empresa("INSERT INTO DELINS (NumeroMensaje, CodigoCliente, FechaMensaje, Tipo) VALUES ('M1', 1234, "
            "'2025-03-15 00:00:00.000', 'Pedido Abierto')");
    // Lines 1 to 3 of article A at point P1, line 4 at P2, line 5 of B late, line 6 of B urgent.
    const char *lineas[][4] = {{"C-A", "A", "P1", ""},
                               {"C-A", "A", "P1", ""},
                               {"C-A", "A", "P1", "4 - Entrega Urgente"},
                               {"C-A", "A", "P2", ""},
                               {"C-B", "B", "P2", "3 - Atrasado"},
                               {"C-B", "B", "P2", "4 - Entrega Urgente"}};
    for (int i = 0; i < 6; ++i)
        Empresa("INSERT INTO LDELINS (NumeroMensaje, Linea, CodigoAlternativo, CodigoArticulo, CodigoDireccionEnvio, "
                "SuPedido, TipoEntrega, SituacionPrograma, Cantidad) VALUES ('M1', ?, ?, ?, ?, 'PED', ?, '1 - En "
                "Firme', 10)",
                {i + 1, QString::fromLatin1(lineas[i][0]), QString::fromLatin1(lineas[i][1]),
                 QString::fromLatin1(lineas[i][2]), QString::fromLatin1(lineas[i][3])});
    // Two pending order lines of B due by the message date, one due later.
    Empresa("INSERT INTO PEDIDO (NumeroRegistro, CodigoCliente) VALUES (7, 1234)");
    // The message is dated 15/03, and that day counts: 4 due on the 10th and 3 due on the 15th
    // make arrears of 7. The 50 due on the 16th stay out.
    Empresa("INSERT INTO LPEDIDO (NumeroRegistro, Linea, CodigoArticulo, Cantidad, Estado, FechaEntrega) VALUES "
            "(7, 1, 'B', 4, 'Pendiente', '2025-03-10 00:00:00.000'), (7, 2, 'B', 3, 'Pendiente', "
            "'2025-03-15 00:00:00.000'), (7, 3, 'B', 50, 'Pendiente', '2025-03-16 00:00:00.000')");

    const auto listar = [&](bool SoloAtrasos) {
        // Each call fills new temporary tables, so the second listing does not meet the rows of
        // the first.
        auto cabecera = TablaTemporal(EstructuraCabeceraMensajesEDI());
        auto lineas = TablaTemporal(EstructuraLineasMensajesEDI());
        TSeleccionMensajesEDI seleccion;
        seleccion.SoloAtrasos = SoloAtrasos;
        EXPECT_EQ(RellenarListadoMensajesEDI(*cabecera, *lineas, seleccion), 1);
        EXPECT_EQ(cabecera->FieldByName(QStringLiteral("Nombre"))->AsString(), QStringLiteral("Cliente del Buzón"));
        QStringList filas;
        // Indexed by message and line, so the rows are read in the order of their printed numbers.
        lineas->SetIndexFieldNames(QStringLiteral("NumeroMensaje;Linea"));
        for (lineas->First(); !lineas->Eof(); lineas->Next()) {
            QStringList columnas;
            for (const char *c : {"Linea", "CodigoArticulo", "CodigoDireccionEnvio", "Descripcion", "SituacionPrograma",
                                  "CantidadAtraso"})
                columnas << lineas->FieldByName(QLatin1String(c))->AsString();
            filas << columnas.join(u'|');
        }
        return filas;
    };
    EXPECT_EQ(listar(false),
              (QStringList{"1|A|P1|Articulo A|1 - En Firme|0", "2||||1 - En Firme|0", "3||||1 - En Firme|0",
                           "4|A|P2|Articulo A|1 - En Firme|0", "5|B|P2|Articulo B|7|7", "6||||1 - En Firme|0"}));
    EXPECT_EQ(listar(true),
              (QStringList{"1|A|P1|Articulo A|1 - En Firme|0", "2|B|P2|Articulo B|7|7", "3||||1 - En Firme|0"}));
}

TEST_F(MensajesEDI, TheComparisonSetsEachDeliveryAgainstThePendingOrders)
{
    QDate desde, hasta;
    // The same window the master proposes for a message of this date; both ends are reused below
    // as the selection.
    VentanaComparativoEDI(QDate(2025, 3, 15), desde, hasta);
    EXPECT_EQ(desde, QDate(2025, 3, 8));
    EXPECT_EQ(hasta, QDate(2025, 6, 30));

    Empresa("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('B', 'Articulo B')");
    Empresa("INSERT INTO DELINS (NumeroMensaje, CodigoCliente, FechaMensaje, Tipo) VALUES ('M1', 1234, "
            "'2025-03-15 00:00:00.000', 'Pedido Abierto')");
    // Deliveries of A on 10 March, 20 March and 1 September. The last is beyond the window's end
    // of 30 June and must not be listed.
    Empresa("INSERT INTO LDELINS (NumeroMensaje, Linea, CodigoAlternativo, CodigoArticulo, CodigoDireccionEnvio, "
            "Cantidad, FechaEntrega, SituacionPrograma) VALUES ('M1', 1, 'C-A', 'A', 'P1', 10, '2025-03-10 "
            "00:00:00.000', '1 - En Firme'), ('M1', 2, 'C-A', 'A', 'P1', 20, '2025-03-20 00:00:00.000', '4 - "
            "Prevision'), ('M1', 3, 'C-A', 'A', 'P1', 30, '2025-09-01 00:00:00.000', '4 - Prevision')");
    Empresa("INSERT INTO PEDIDO (NumeroRegistro, CodigoCliente, CodigoDireccionEnvio) VALUES (7, 1234, 'P1'), "
            "(8, 1234, 'P1')");
    // Pending quantities of A are 4, 5, 6 and 7 on four dates, two of which match a delivery in
    // the message. The finished line of 1 must be ignored. Article B is on order but not in the
    // message.
    Empresa("INSERT INTO LPEDIDO (NumeroRegistro, Linea, CodigoArticulo, Cantidad, Estado, FechaEntrega, "
            "FechaEntregaJIT) VALUES (7, 1, 'A', 4, 'Pendiente', '2025-03-10 00:00:00.000', '2025-03-10 "
            "00:00:00.000'), (7, 2, 'A', 5, 'Pendiente', '2025-03-12 00:00:00.000', '2025-03-12 00:00:00.000'), "
            "(7, 3, 'A', 6, 'Pendiente', '2025-03-19 00:00:00.000', '2025-03-19 00:00:00.000'), (7, 4, 'A', 7, "
            "'Pendiente', '2025-03-20 00:00:00.000', '2025-03-20 00:00:00.000'), (7, 5, 'A', 1, 'Terminado', "
            "'2025-03-15 00:00:00.000', '2025-03-15 00:00:00.000'), (8, 1, 'B', 9, 'Pendiente', '2025-03-15 "
            "00:00:00.000', '2025-03-15 00:00:00.000')");

    const auto comparar = [&](bool SinMensaje) {
        auto cabecera = TablaTemporal(EstructuraCabeceraMensajesEDI());
        auto lineas = TablaTemporal(EstructuraLineasComparativoEDI());
        TSeleccionComparativoEDI seleccion;
        seleccion.DesdeFechaEntrega = QDateTime(desde, QTime(0, 0));
        seleccion.HastaFechaEntrega = QDateTime(hasta, QTime(0, 0));
        // Adds the articles that have pending orders but do not come in the message.
        seleccion.ArticulosQueNoVienen = SinMensaje;
        EXPECT_EQ(RellenarComparativoMensajesEDI(*cabecera, *lineas, seleccion), 1);
        QStringList filas;
        lineas->SetIndexFieldNames(QStringLiteral("NumeroMensaje;Linea"));
        for (lineas->First(); !lineas->Eof(); lineas->Next()) {
            QStringList columnas;
            for (const char *c : {"Linea", "CodigoArticulo", "Cantidad", "CantidadPedido", "SituacionPrograma"})
                columnas << lineas->FieldByName(QLatin1String(c))->AsString();
            columnas
                << lineas->FieldByName(QStringLiteral("FechaEntrega"))->AsDateTime().toString(QStringLiteral("dd/MM"));
            filas << columnas.join(u'|');
        }
        return filas;
    };
    // Rows follow the date. On 10/03 the 10 of the message meet the 4 on order, and on 20/03 the
    // 20 meet the 7. The orders of 12/03 and 19/03 have no delivery, so they get rows of their own
    // with quantity 0 and the status En Pedido.
    const QStringList mensaje{"1|A|10|4|1 - En Firme|10/03", "2||0|5|En Pedido|12/03", "3||0|6|En Pedido|19/03",
                              "4||20|7|4 - Prevision|20/03"};
    EXPECT_EQ(comparar(false), mensaje);
    // The option appends B's order of 9 and leaves the earlier rows as they were.
    EXPECT_EQ(comparar(true), mensaje + QStringList{"5|B|0|9|Pedido sin mensaje|15/03"});
}

// Checks the relations first through the function that collects them and then through the form,
// which must add up again from data it already holds.
TEST_F(MensajesEDI, ThePlatformRelationsListEveryPartnerByStateAndRetotalWithoutAQuery)
{
    // The state is in lower case on purpose of the check: "v" gives colour 3 just as "A" gives 2
    // for the supplier below, and an empty state gives 1.
    Empresa("UPDATE CLIENTE SET EstadoGNE = 'v' WHERE Codigo = 1234");
    // The supplier has the same code as the customer, so the two can be told apart by the kind of
    // relation alone.
    Empresa("INSERT INTO PROVEEDR (Codigo, Nombre, EstadoGNE) VALUES (1234, 'Cliente del Buzón', 'A'), (9, 'Nueve', "
            "'')");
    // The first order is at 10:00 on the last day of the range and counts, so the end date covers
    // the whole day. The one of 2024 is left out.
    Empresa("INSERT INTO PEDIDO (NumeroRegistro, CodigoCliente, Fecha) VALUES (1, 1234, '2025-03-15 10:00:00.000'), "
            "(2, 1234, '2024-01-01 00:00:00.000')");
    Empresa("INSERT INTO PEDIDOC (NumeroPedido, CodigoProveedor, Fecha) VALUES (1, 1234, '2025-03-01 00:00:00.000')");
    QStringList filas;
    for (const TRelacionGNE &r : RelacionesGaiaNet(QDate(2025, 1, 1), QDate(2025, 3, 15)))
        if (r.Codigo == 1234 || r.Codigo == 9)
            filas << QStringLiteral("%1|%2|%3|%4|%5|%6")
                         .arg(r.Relacion)
                         .arg(r.Codigo)
                         .arg(ColorEstadoGNE(r.EstadoGNE))
                         .arg(r.Pedidos)
                         .arg(r.Albaranes)
                         .arg(r.Facturas);
    filas.sort();
    EXPECT_EQ(filas, (QStringList{"Cliente|1234|3|1|0|0", "Proveedor|1234|2|1|0|0", "Proveedor|9|1|0|0|0"}));

    auto *consulta = dynamic_cast<TfODETCGNE *>(AbrirProgramaAutorizado(
        QStringLiteral("Consulta de Relaciones con Gaia Net Exchange"), QStringLiteral("fODETCGNE")));
    ASSERT_TRUE(consulta) << mensajes.Textos().join(u'|').toStdString();
    consulta->EditDesdeFecha->SetText(QStringLiteral("01/01/2025"));
    consulta->EditHastaFecha->SetText(QStringLiteral("15/03/2025"));
    consulta->pbTotales->setChecked(true);
    consulta->pbAplicarClick(nullptr);
    const auto total = [&](const char *Nombre) { return consulta->Totales.at(QString::fromLatin1(Nombre))->Caption(); };
    // Kept to be compared later, since the number of relations depends on the company's other
    // partners.
    const QString relaciones = total("EditTotalRelaciones");
    // The customer's order is the green one and the supplier's document the amber one, which makes
    // two orders in total.
    EXPECT_EQ(total("EditTotalPedidosVerde"), QStringLiteral("1"));
    EXPECT_EQ(total("EditTotalDocumentosAmbar"), QStringLiteral("1"));
    EXPECT_EQ(total("EditTotalPedidos"), QStringLiteral("2"));
    // Active partners first.
    consulta->ClientDataSet1->First();
    EXPECT_EQ(consulta->ClientDataSet1->FieldByName(QStringLiteral("Codigo"))->AsInteger(), 1234);

    // The supplier's order is removed from the database behind the form's back. If unticking the
    // customers ran a new query, the total of 1 expected below would be lost.
    Empresa("DELETE FROM PEDIDOC");
    consulta->Clientes->SetChecked(false);
    // A total of nothing is shown as an empty caption, not as 0.
    EXPECT_EQ(total("EditTotalPedidosVerde"), QString()) << "the customer is hidden";
    EXPECT_EQ(total("EditTotalPedidos"), QStringLiteral("1")) << "the snapshot, not a new query";
    EXPECT_NE(total("EditTotalRelaciones"), relaciones);
    // With neither kind of relation ticked the form shows a warning and empties the totals.
    consulta->Proveedores->SetChecked(false);
    EXPECT_EQ(mensajes.Textos().last(), QStringLiteral("¡Debe seleccionar al menos una Relación!"));
    EXPECT_EQ(total("EditTotalRelaciones"), QString());
}

// Packing rows are added up by article within each delivery note, and each article takes its
// customer code and container description.
TEST_F(MensajesEDI, ThePickupNoticeSumsThePackingListByArticle)
{
    Empresa("INSERT INTO TRANSPRT (Codigo, Nombre, Poblacion) VALUES (4, 'Transportes Cuatro', 'Vitoria')");
    Empresa("INSERT INTO ENVASE (Codigo, Descripcion, TipoEnvase) VALUES ('CAJA', 'Caja de cartón', 'Caja')");
    Empresa("INSERT INTO ALBARAN (NumeroAlbaran, CodigoCliente, Nombre, CodigoTransporte, CodigoDireccionEnvio) "
            "VALUES (30, 1234, 'Cliente del Buzón', 4, '2'), (31, 1234, 'Cliente del Buzón', 0, '')");
    Empresa("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('B', 'Articulo B')");
    Empresa("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Descripcion) VALUES (30, 1, 'B', 'Art B'), "
            "(30, 2, 'A', 'Art A'), (31, 1, 'A', 'Art A')");
    Empresa("INSERT INTO LPACKING (NumeroAlbaran, Linea, LineaAlbaran, Cantidad, PesoBrutoConEnvase, CodigoEnvase) "
            "VALUES (30, 1, 2, 10, 3.5, 'CAJA'), (30, 2, 2, 15, 4, 'CAJA'), (30, 3, 1, 1, 1, 'CAJA'), "
            "(30, 4, 9, 99, 99, 'CAJA'), (31, 1, 1, 2, 1, 'CAJA')");
    auto cabecera = TablaTemporal(EstructuraCabeceraAvisoTransportista());
    auto lineas = TablaTemporal(EstructuraLineasAvisoTransportista());
    TSeleccionAvisoTransportista seleccion;
    seleccion.Desde = 30;
    seleccion.Hasta = 31;
    ASSERT_EQ(RellenarAvisoTransportista(*cabecera, *lineas, seleccion), 2);
    cabecera->First();
    EXPECT_EQ(cabecera->FieldByName(QStringLiteral("NombreTransportista"))->AsString(),
              QStringLiteral("Transportes Cuatro"));
    // The supplier code is not on the note; it comes from the customer's record.
    EXPECT_EQ(cabecera->FieldByName(QStringLiteral("CodigoProveedor"))->AsString(), QStringLiteral("PROV1"));
    QStringList filas;
    lineas->SetIndexFieldNames(QStringLiteral("NumeroAlbaran;Linea"));
    for (lineas->First(); !lineas->Eof(); lineas->Next()) {
        QStringList columnas;
        for (const char *c : {"NumeroAlbaran", "Linea", "CodigoArticulo", "CodigoAlternativo", "CantidadArticulo",
                              "NumeroEnvases", "PesoBruto", "DescripcionEnvase", "CodigoDireccionEnvio"})
            columnas << lineas->FieldByName(QLatin1String(c))->AsString();
        filas << columnas.join(u'|');
    }
    // For A in note 30, 10 + 15 = 25 pieces in 2 containers weighing 3.5 + 4 = 7.5, written with a
    // decimal comma. B has no customer code, so that column is empty. The lines are numbered from
    // 1 in each note.
    EXPECT_EQ(filas, (QStringList{"30|1|A|C-A|25|2|7,5|Caja de cartón|2", "30|2|B||1|1|1|Caja de cartón|2",
                                  "31|1|A|C-A|2|1|1|Caja de cartón|0"}));
    // Note 31 has an empty address, which becomes 0 and gives the one warning; the "2" of note 30
    // is numeric and passes without any.
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¡ El código de dirección de envio debe ser numerico !")});
}

TEST_F(MensajesEDI, TheDespatchDocumentGivesEachArticleItsLabelRangeAndOrder)
{
    // The range is built one label at a time: each call takes the previous result and the next
    // label. After 7, 8 and 9 the first label is kept and the end has moved to 9.
    EXPECT_EQ(RangoEtiquetasEDI(RangoEtiquetasEDI(RangoEtiquetasEDI({}, QStringLiteral("7")), QStringLiteral("8")),
                                QStringLiteral("9")),
              QStringLiteral("7..9"));
    Empresa("INSERT INTO TRANSPRT (Codigo, Nombre) VALUES (4, 'Transportes Cuatro')");
    // Note 30 has a reference of its own, ALB-REF, besides that of its order. Note 31 has neither
    // carrier nor lines, to check a header without data.
    Empresa("INSERT INTO ALBARAN (NumeroAlbaran, CodigoCliente, CodigoTransporte, CodigoDireccionEnvio, SuPedido) "
            "VALUES (30, 1234, 4, 'P1', 'ALB-REF'), (31, 1234, 0, 'P1', '')");
    Empresa("INSERT INTO PEDIDO (NumeroRegistro, CodigoCliente, SuPedido) VALUES (5, 1234, 'PED-5')");
    Empresa("INSERT INTO DELINS (NumeroMensaje, CodigoCliente, FechaMensaje) VALUES ('M1', 1234, '2025-03-01 "
            "00:00:00.000'), ('M2', 1234, '2025-03-08 00:00:00.000')");
    // Both messages point at the same order line, so the document has to choose between their
    // dates.
    Empresa("INSERT INTO LDELINS (NumeroMensaje, Linea, NumeroRegistro, LineaRegistro) VALUES ('M1', 1, 5, 1), "
            "('M2', 1, 5, 1)");
    Empresa("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Descripcion, NumeroLote, NumeroRegistro, "
            "LineaRegistro) VALUES (30, 1, 'A', 'Art A', 'L1', 5, 1)");
    Empresa("INSERT INTO LPACKING (NumeroAlbaran, Linea, LineaAlbaran, Cantidad, CodigoEnvase, "
            "NumeroEtiquetaContenedor) VALUES (30, 1, 1, 10, 'CAJA', '7'), (30, 2, 1, 10, 'CAJA', '8'), (30, 3, 1, "
            "5, 'CAJA', '9'), (30, 4, 9, 99, 'CAJA', '99')");
    auto cabecera = TablaTemporal(EstructuraCabeceraDocumentoExpedicion());
    auto lineas = TablaTemporal(EstructuraLineasDocumentoExpedicion());
    TSeleccionDocumentoExpedicion seleccion;
    seleccion.Desde = 30;
    seleccion.Hasta = 31;
    ASSERT_EQ(RellenarDocumentoExpedicion(*cabecera, *lineas, seleccion), 2);
    QStringList bultos;
    for (cabecera->First(); !cabecera->Eof(); cabecera->Next())
        bultos << cabecera->FieldByName(QStringLiteral("NombreTransportista"))->AsString() + u'|' +
                      cabecera->FieldByName(QStringLiteral("NumeroBultos"))->AsString();
    // The packages of the header count the four packing rows, including the one that matches no
    // line. Note 31 shows an empty carrier and 0.
    EXPECT_EQ(bultos, (QStringList{"Transportes Cuatro|4", "|0"}));
    ASSERT_EQ(lineas->RecordCount(), 1);
    lineas->First();
    QStringList columnas;
    for (const char *c : {"Linea", "CodigoArticulo", "CodigoAlternativo", "NumeroEtiquetaMaestra", "NumeroEnvases",
                          "CantidadTotal", "UnidadMedida", "SuPedido", "NumeroOrden", "NumeroLote", "NumeroRegistro"})
        columnas << lineas->FieldByName(QLatin1String(c))->AsString();
    // The line counts its own 3 containers, labelled 7..9. The reference is PED-5, from the order
    // and not ALB-REF from the note, and the order date is 08/03/2025, that of the later message.
    // The article has no unit set here and shows PCE.
    EXPECT_EQ(columnas.join(u'|'), QStringLiteral("1|A|C-A|7..9|3|25|PCE|PED-5|08/03/2025|L1|5"));
}

} // namespace
