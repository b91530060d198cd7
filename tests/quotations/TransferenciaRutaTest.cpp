// An auxiliary route reaching production without a window: the work-order
// template and the production route written whole or not at all, components
// created by users who may, and later changes carried into the route and the
// orders of the launched line.
#include "OfertasFixture.h"

#include <support/ImportePrueba.h>
#include <support/ImprimirQString.h>

#include <quotations/TransferenciaRuta.h>
#include <warehouse/MDAlmacen.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Template times are hours for one unit. At 20 pieces an hour that is 1/20 = 0.05, and the set-up
// of 3 is not counted; in hours, set-up and run are added whole, 1 + 0.5 = 1.5. A rate of 0 gives
// zero instead of a division by zero.
TEST(TransferenciaRuta, TemplateHoursAUnit)
{
    EXPECT_EQ(TiempoPlantilla(QStringLiteral("P/Hora"), D("3"), D("20")), D("0.05"));
    EXPECT_EQ(TiempoPlantilla(QStringLiteral("Horas"), D("1"), D("0.5")), D("1.5"));
    EXPECT_EQ(TiempoPlantilla(QStringLiteral("P/Hora"), D("1"), D("0")), Decimal());
}

// Sets up one auxiliary route, 1250/3 / A-001 / R1, next to empty template and production tables.
// The tests transfer it and compare the destination tables as text; for the failures they take a
// snapshot before and expect the same one after.
class TransferenciaRutaTest : public OfertasFixture
{
protected:
    void SetUp() override
    {
        OfertasFixture::SetUp();
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("RUTAAUX"), QStringLiteral("OPERAUX"), QStringLiteral("OPALTAUX"),
                                      QStringLiteral("COMPOAUX"), QStringLiteral("RUTA"), QStringLiteral("OPERCION"),
                                      QStringLiteral("OPERALT"), QStringLiteral("COMPONEN"), QStringLiteral("ORDENFP"),
                                      QStringLiteral("UDADINTP"), QStringLiteral("UDADEXTP"),
                                      QStringLiteral("UDADCOMP"), QStringLiteral("PARAPROD")}));
        // TORN is in the article master with supplier 7, while the route's second component is
        // not. The transfers have to create that one, and the rights test depends on its being
        // absent.
        Empresa("INSERT INTO ARTICULO (Codigo, Descripcion, CodigoProveedor) VALUES ('A-001', 'Armario', 0), "
                "('TORN', 'Tornillo', 7)");
        Empresa("INSERT INTO RUTAAUX (NumeroDocumento, CodigoArticulo, CodigoRuta, Descripcion, CantidadLote) VALUES "
                "('1250/3', 'A-001', 'R1', 'Ruta ofertada', 10)");
        // One operation for each case the transfer tells apart: time in hours, pieces an hour, and
        // external work, whose process code 7 ends up as the supplier.
        Empresa("INSERT INTO OPERAUX (NumeroDocumento, CodigoArticulo, CodigoRuta, NumeroOperacion, TipoOperacion, "
                "CodigoProceso, TiempoPreparacionPrev, TiempoEjecucionPrev, UnidadTiempo, Precio) VALUES "
                "('1250/3', 'A-001', 'R1', 10, 'Interna', 'C1', 1, 0.5, 'Horas', 30), "
                "('1250/3', 'A-001', 'R1', 20, 'Interna', 'C1', 3, 20, 'P/Hora', 40), "
                "('1250/3', 'A-001', 'R1', 30, 'Externa', '7', 0, 0, 'Horas', 8)");
        Empresa("INSERT INTO OPALTAUX (NumeroDocumento, CodigoArticulo, CodigoRuta, NumeroOperacion, Linea, "
                "TipoOperacion, Precio) VALUES ('1250/3', 'A-001', 'R1', 10, 1, 'Interna', 33)");
        // The amounts include the margin: 4 x 0.5 = 2, plus 10 %, is 2.2. The second code holds
        // both kinds of quotation mark, to see it carried unchanged through each insert.
        Empresa("INSERT INTO COMPOAUX (NumeroDocumento, CodigoArticulo, CodigoRuta, NumeroSecuencia, CodigoComponente, "
                "Descripcion, Cantidad, Precio, PorcentajeMargen, Importe) VALUES "
                "('1250/3', 'A-001', 'R1', 10, 'TORN', 'Tornillo', 4, 0.5, 10, 2.2), "
                "('1250/3', 'A-001', 'R1', 20, 'Tubo 1/2\" ''inox''', 'Tubo 1/2\" ''inox''', 1, 3, 0, 3)");
        Modulo();
        new TMDAlmacen(&dueno);
    }
    QString Filas(const QString &Sentencia)
    {
        QStringList filas;
        auto q = Conexion(QStringLiteral("Database"))->Prepare(Sentencia);
        q->Execute();
        while (q->Next()) {
            QStringList campos;
            for (int i = 0; i < q->ColumnCount(); ++i) {
                const QVariant valor = q->Value(i);
                // Numbers are normalized so that the literals do not depend on the column type;
                // text is left alone, because codes such as '10' are compared as written.
                const auto numero = valor.typeId() == QMetaType::QString ? std::nullopt : Decimal::FromVariant(valor);
                campos << (numero ? numero->Normalized().ToString() : valor.toString());
            }
            filas << campos.join(u'|');
        }
        return filas.join(u';');
    }
    // The article codes are part of the snapshot because a transfer may create articles: a failed
    // one has to take those back along with the route rows.
    QString Produccion()
    {
        return Filas(QStringLiteral("SELECT * FROM RUTA")) + u'#' + Filas(QStringLiteral("SELECT * FROM OPERCION")) +
               u'#' + Filas(QStringLiteral("SELECT * FROM OPERALT")) + u'#' +
               Filas(QStringLiteral("SELECT * FROM COMPONEN")) + u'#' +
               Filas(QStringLiteral("SELECT Codigo FROM ARTICULO ORDER BY Codigo"));
    }
    // The same idea for the four template tables, again with the article codes, so a component
    // created by a failed template would be noticed.
    QString Plantillas()
    {
        return Filas(QStringLiteral("SELECT * FROM ORDENFP")) + u'#' + Filas(QStringLiteral("SELECT * FROM UDADINTP")) +
               u'#' + Filas(QStringLiteral("SELECT * FROM UDADEXTP")) + u'#' +
               Filas(QStringLiteral("SELECT * FROM UDADCOMP")) + u'#' +
               Filas(QStringLiteral("SELECT Codigo FROM ARTICULO ORDER BY Codigo"));
    }
    const TClaveRuta ruta{QStringLiteral("1250/3"), QStringLiteral("A-001"), QStringLiteral("R1")};
};

// The answer is true only when both conditions meet: a component is missing from the master and
// the user may not create articles. The test removes first one condition, then the other.
TEST_F(TransferenciaRutaTest, MissingComponentsNeedTheRightToCreateArticles)
{
    AltaUsuario(QStringLiteral("LECTOR"));
    // Read-only access to the article master is what denies LECTOR the right to create; TOTAL,
    // added without such a limit, has it.
    General(QStringLiteral("UPDATE USUARIO SET ProgramasSoloLectura = 'Maestro de Artículos' WHERE Codigo = 'LECTOR'"));
    SesionAplicacion.CodigoUsuario = QStringLiteral("LECTOR");
    EXPECT_TRUE(ComponentesNoCreables(ruta));
    AltaUsuario(QStringLiteral("TOTAL"));
    SesionAplicacion.CodigoUsuario = QStringLiteral("TOTAL");
    EXPECT_FALSE(ComponentesNoCreables(ruta));
    // With the unknown component gone, what is left exists in the master, so LECTOR's lack of
    // rights no longer matters.
    Empresa("DELETE FROM COMPOAUX WHERE NumeroSecuencia = 20");
    SesionAplicacion.CodigoUsuario = QStringLiteral("LECTOR");
    EXPECT_FALSE(ComponentesNoCreables(ruta));
}

TEST_F(TransferenciaRutaTest, WorkOrderTemplate)
{
    // The answers are used up in the order of the questions: "SI" to creating a new template, then
    // the code to give it.
    mensajes.Respuestas = {QStringLiteral("SI"), QStringLiteral("PL-1")};
    QString codigo;
    ASSERT_TRUE(GenerarPlantillaOT(ruta, QStringLiteral("Ruta ofertada"), 1, codigo));
    EXPECT_EQ(codigo, QStringLiteral("PL-1"));
    EXPECT_EQ(Filas(QStringLiteral("SELECT * FROM ORDENFP")), QStringLiteral("PL-1|Ruta ofertada|A-001|1|1"));
    // Operation 10 takes 1 + 0.5 = 1.5 hours and operation 20 takes 1/20 = 0.05. The quoted price
    // becomes the rate, and the external operation is not among these rows.
    EXPECT_EQ(Filas(QStringLiteral("SELECT Unidad, CodigoProceso, Tiempo, Tarifa, TipoOperacion FROM UDADINTP ORDER "
                                   "BY Unidad")),
              QStringLiteral("10|C1|1.5|30|Interna;20|C1|0.05|40|Interna"));
    EXPECT_EQ(Filas(QStringLiteral("SELECT Unidad, CodigoProveedor, PrecioTrabajos FROM UDADEXTP")),
              QStringLiteral("30|7|8"));
    // The unit price already carries the margin, 0.5 x 1.10 = 0.55, so that 4 x 0.55 gives the
    // amount 2.2. The supplier comes from the article master: 7 for TORN, 0 for the article just
    // created.
    EXPECT_EQ(Filas(QStringLiteral("SELECT Unidad, CodigoArticulo, CodigoProveedor, Cantidad, Precio, Importe FROM "
                                   "UDADCOMP ORDER BY Unidad")),
              QStringLiteral("10|TORN|7|4|0.55|2.2;20|Tubo 1/2\" 'inox'|0|1|3|3"));
    EXPECT_EQ(Filas(QStringLiteral("SELECT Descripcion FROM ARTICULO WHERE Codigo = 'Tubo 1/2\" ''inox'''")),
              QStringLiteral("Tubo 1/2\" 'inox'"));
    // Creating an article is told to the user once, with code and description, since the new
    // record holds little more than that.
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              QStringList{QStringLiteral("Los siguientes componentes han sido creados en el Maestro de Artículos. No "
                                         "olvide completar sus datos.\r\nTubo 1/2\" 'inox' - Tubo 1/2\" 'inox'")});

    // Written again over the same customer's template: replaced whole, or kept when it cannot be.
    Empresa("UPDATE OPERAUX SET Precio = 31 WHERE NumeroOperacion = 10");
    mensajes.Mostrados.clear();
    // A single answer is enough here: the template found for the same article and customer is
    // updated under its own code, so no code is asked for.
    mensajes.Respuestas = {QStringLiteral("SI")};
    ASSERT_TRUE(GenerarPlantillaOT(ruta, QStringLiteral("Ruta ofertada"), 1, codigo));
    EXPECT_EQ(
        mensajes.Textos(QStringLiteral("C")),
        QStringList{QStringLiteral("Existe una plantilla de OT para este artículo y cliente. ¿Desea actualizarla?")});
    EXPECT_EQ(Filas(QStringLiteral("SELECT Tarifa FROM UDADINTP WHERE Unidad = '10'")), QStringLiteral("31"));
    const QString antes = Plantillas();
    // The trigger refuses only the component of unit 20, so other rows of the new template can
    // already have been written when the failure comes. Nothing of them may remain.
    ArchivoEmpresa("CREATE TRIGGER NoComp BEFORE INSERT ON UDADCOMP WHEN NEW.Unidad = '20' BEGIN SELECT "
                   "RAISE(ABORT, 'no'); END");
    // A new price makes a half-done replacement visible: a rate of 32 in the snapshot would mean
    // that the operations were kept without their components.
    Empresa("UPDATE OPERAUX SET Precio = 32 WHERE NumeroOperacion = 10");
    mensajes.Mostrados.clear();
    mensajes.Respuestas = {QStringLiteral("SI")};
    EXPECT_FALSE(GenerarPlantillaOT(ruta, QStringLiteral("Ruta ofertada"), 1, codigo));
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              QStringList{QStringLiteral("No ha sido posible crear la plantilla de OT")});
    EXPECT_EQ(Plantillas(), antes);

    // Another customer: the article's template is offered; "NO", then a taken code given up.
    mensajes.Mostrados.clear();
    // The answers in turn: do not update the other customer's template, do create a new one, use
    // the code PL-1, and, as that is taken, do not try again. Giving up returns false and writes
    // nothing.
    mensajes.Respuestas = {QStringLiteral("NO"), QStringLiteral("SI"), QStringLiteral("PL-1"), QStringLiteral("NO")};
    EXPECT_FALSE(GenerarPlantillaOT(ruta, QStringLiteral("x"), 2, codigo));
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")),
              (QStringList{QStringLiteral("Existe una plantilla de OT para este artículo (cliente diferente). ¿Desea "
                                          "actualizarla?"),
                           QStringLiteral("¿Desea crear una nueva plantilla de OT?"),
                           QStringLiteral("El código indicado ya existe. ¿Desea intentarlo de nuevo?")}));
    EXPECT_EQ(Plantillas(), antes);
}

TEST_F(TransferenciaRutaTest, ProductionRouteReplacesTheOldOneWholeOrNotAtAll)
{
    Empresa("INSERT INTO RUTA (CodigoArticulo, CodigoRuta, Descripcion) VALUES ('A-001', 'R1', 'vieja')");
    // Operation 90 does not exist in the auxiliary route, so its absence afterwards shows that the
    // old rows were removed rather than merged with the new ones.
    Empresa("INSERT INTO OPERCION (CodigoArticulo, CodigoRuta, NumeroOperacion, Precio) VALUES ('A-001', 'R1', 90, 1)");
    QString codigo;
    ASSERT_TRUE(GenerarRutaProduccion(ruta, codigo));
    EXPECT_EQ(codigo, QStringLiteral("R1"));
    EXPECT_EQ(Filas(QStringLiteral("SELECT CodigoArticulo, CodigoRuta, Descripcion, CantidadLote FROM RUTA")),
              QStringLiteral("A-001|R1|Ruta ofertada|10"));
    // Internal operations arrive with price 0, and only the external one keeps its quoted 8. The
    // internal alternative checked next loses its 33 in the same way.
    EXPECT_EQ(Filas(QStringLiteral("SELECT NumeroOperacion, TipoOperacion, Precio FROM OPERCION ORDER BY 1")),
              QStringLiteral("10|Interna|0;20|Interna|0;30|Externa|8"));
    EXPECT_EQ(Filas(QStringLiteral("SELECT NumeroOperacion, Linea, Precio FROM OPERALT")), QStringLiteral("10|1|0"));
    EXPECT_EQ(Filas(QStringLiteral("SELECT NumeroSecuencia, CodigoComponente FROM COMPONEN ORDER BY 1")),
              QStringLiteral("10|TORN;20|Tubo 1/2\" 'inox'"));
    // The two articles of the set-up plus the missing component, which this transfer creates as
    // well.
    EXPECT_EQ(Filas(QStringLiteral("SELECT COUNT(*) FROM ARTICULO")), QStringLiteral("3"));

    const QString antes = Produccion();
    // Alternatives are refused, so a header or operations already replaced have to be rolled back.
    // The changed description below would give away a header left behind.
    ArchivoEmpresa("CREATE TRIGGER NoAlt BEFORE INSERT ON OPERALT BEGIN SELECT RAISE(ABORT, 'no'); END");
    Empresa("UPDATE RUTAAUX SET Descripcion = 'nueva'");
    EXPECT_FALSE(GenerarRutaProduccion(ruta, codigo));
    // The list was not cleared after the first transfer, so this also shows that the successful
    // one told nothing of this kind.
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              QStringList{QStringLiteral("¡No ha sido posible copiar la Ruta Auxiliar!")});
    EXPECT_EQ(Produccion(), antes);
}

TEST_F(TransferenciaRutaTest, ChangesAfterLaunchReachTheRouteAndTheLinesOrders)
{
    // Without order tables the line has no order, and nothing is told.
    EXPECT_TRUE(OrdenesLineaOferta(1250, 3).isEmpty());
    TPropagacionComponentes propagacion;
    // With no order to change, the result is 0 and the user is not asked at all.
    EXPECT_EQ(propagacion.OrdenSiPropagar(1250, 3), 0);
    EXPECT_TRUE(mensajes.Mostrados.isEmpty());

    Empresa("CREATE TABLE ORDEN (Numero INT, NumeroPedido VARCHAR(30), Situacion VARCHAR(15))");
    Empresa("CREATE TABLE OORDEN (NumeroOrden INT, NumeroOperacion SMALLINT, NumeroSecuencia SMALLINT, "
            "TiempoPreparacionPrev FLOAT, TiempoEjecucionPrev FLOAT)");
    Empresa("CREATE TABLE CORDEN (NumeroOrden INT, CodigoArticulo VARCHAR(30), NumeroSecuencia SMALLINT, "
            "CodigoComponente VARCHAR(30), Descripcion VARCHAR(40), Version VARCHAR(20), NumeroOperacion SMALLINT, "
            "DescuentoManual VARCHAR(2), Cantidad FLOAT, Tipo VARCHAR(15), SituacionOrden VARCHAR(15), Precio FLOAT)");
    Empresa("CREATE TABLE PARTE (CodigoOperario SMALLINT, Fecha DATETIME, Hora DATETIME, NumeroParte INT, "
            "NumeroOrden INT, NumeroSecuencia SMALLINT)");
    Empresa("INSERT INTO LPEDIDO (NumeroRegistro, Linea, NumeroOferta, LineaOferta) VALUES (40, 1, 1250, 3), "
            "(41, 2, 1250, 3), (42, 1, 1250, 4)");
    Empresa("INSERT INTO ORDEN (Numero, NumeroPedido, Situacion) VALUES (501, '40/1', 'Lanzada'), (502, '41/2', "
            "'Lanzada'), (503, '42/1', 'Lanzada')");
    Empresa("INSERT INTO OORDEN VALUES (501, 10, 1, 1, 0.5), (502, 10, 1, 1, 0.5), (503, 10, 1, 1, 0.5)");
    Empresa("INSERT INTO RUTA (CodigoArticulo, CodigoRuta) VALUES ('A-001', 'R1')");
    // Operation 10 exists in route R2 as well, to check that a change is carried by article and
    // route code, not by operation number alone.
    Empresa("INSERT INTO OPERCION (CodigoArticulo, CodigoRuta, NumeroOperacion, TiempoEjecucionPrev) VALUES "
            "('A-001', 'R1', 10, 0.5), ('A-001', 'R2', 10, 0.5)");
    Empresa("INSERT INTO CORDEN (NumeroOrden, CodigoArticulo, NumeroSecuencia, CodigoComponente, Cantidad) VALUES "
            "(501, 'A-001', 10, 'TORN', 4)");
    // The work report refers to sequence 1 of order 501, which is operation 10 there. That link is
    // what makes a component change on this operation reach the report.
    Empresa("INSERT INTO PARTE VALUES (3, '2024-05-06', '1899-12-30 08:00:00', 77, 501, 1)");
    EXPECT_EQ(OrdenesLineaOferta(1250, 3), (QList<int>{501, 502}));

    // Only the fields in the map are written: the run becomes 0.75 in both orders of the line and
    // in route R1, while the set-up stays at 1.
    PropagarTiemposOperacion(ruta, 10, {{QStringLiteral("TiempoEjecucionPrev"), D("0.75").ToVariant()}}, 1250, 3);
    EXPECT_EQ(Filas(QStringLiteral("SELECT NumeroOrden, TiempoPreparacionPrev, TiempoEjecucionPrev FROM OORDEN "
                                   "ORDER BY 1")),
              QStringLiteral("501|1|0.75;502|1|0.75;503|1|0.5"));
    EXPECT_EQ(Filas(QStringLiteral("SELECT CodigoRuta, TiempoEjecucionPrev FROM OPERCION ORDER BY 1")),
              QStringLiteral("R1|0.75;R2|0.5"));

    // Asked once; the quantity-0 row is not added; the changed row keeps its order sequence.
    mensajes.Respuestas = {QStringLiteral("SI")};
    // The line has two orders, and the first of them is the one returned. The second call has no
    // answer waiting and still gives 501, because the object remembers the "SI".
    const int orden = propagacion.OrdenSiPropagar(1250, 3);
    EXPECT_EQ(orden, 501);
    EXPECT_EQ(propagacion.OrdenSiPropagar(1250, 3), 501);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")).size(), 1);
    // The row is handed over as a map keyed by column names, the way it stands after saving. The
    // second argument holds the former values and is empty for a new row.
    QVariantMap fila = {{QStringLiteral("NumeroDocumento"), QStringLiteral("1250/3")},
                        {QStringLiteral("CodigoArticulo"), QStringLiteral("A-001")},
                        {QStringLiteral("CodigoRuta"), QStringLiteral("R1")},
                        {QStringLiteral("NumeroSecuencia"), 30},
                        {QStringLiteral("CodigoComponente"), QStringLiteral("TORN")},
                        {QStringLiteral("Descripcion"), QStringLiteral("Tornillo")},
                        {QStringLiteral("Cantidad"), 0},
                        {QStringLiteral("NumeroOperacion"), 10},
                        {QStringLiteral("DescuentoManual"), QStringLiteral("NO")}};
    // False means that the order was not changed, not that nothing was written: the route does
    // receive this row, as checked further down.
    EXPECT_FALSE(propagacion.ComponenteGrabado(fila, {}, orden));
    EXPECT_EQ(Filas(QStringLiteral("SELECT COUNT(*) FROM CORDEN")), QStringLiteral("1"));
    fila[QStringLiteral("NumeroSecuencia")] = 10;
    fila[QStringLiteral("Cantidad")] = 6;
    mensajes.Mostrados.clear();
    // The former values identify the order's component, whose quantity goes from 4 to 6. The
    // production route had no row 10 in this test, so there the change adds one.
    EXPECT_TRUE(propagacion.ComponenteGrabado(
        fila, {{QStringLiteral("CodigoComponente"), QStringLiteral("TORN")}, {QStringLiteral("Cantidad"), 4}}, orden));
    EXPECT_EQ(Filas(QStringLiteral("SELECT NumeroSecuencia, Cantidad FROM CORDEN")), QStringLiteral("10|6"));
    // The route takes the quantity-0 row too: only the order leaves it out.
    EXPECT_EQ(Filas(QStringLiteral("SELECT NumeroSecuencia, Cantidad FROM COMPONEN ORDER BY 1")),
              QStringLiteral("10|6;30|0"));
    // The work report of the operation is posted again; without the production module it is told.
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              QStringList{QStringLiteral("No ha sido posible actualizar los movimientos del parte "
                                         "Operario/Fecha/Hora/Número: 3/06/05/2024/08:00:00/77")});

    // "NO" stops every later change for the life of the form.
    TPropagacionComponentes otra;
    mensajes.Respuestas = {QStringLiteral("NO")};
    EXPECT_EQ(otra.OrdenSiPropagar(1250, 3), 0);
    EXPECT_EQ(otra.OrdenSiPropagar(1250, 3), 0);
    EXPECT_EQ(otra.Respuesta, QStringLiteral("NO"));
}

} // namespace
