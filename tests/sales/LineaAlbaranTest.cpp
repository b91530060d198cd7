// The delivery-note rules without a window: the customer's data in a new
// note, the header checks, a line's pricing and checks, the credit-risk
// warning at the note's rate, and the generated eco-tax lines.
#include "../orders/PedidosFixture.h"

#include <support/ImprimirQString.h>

#include <genew/db/QVNTable.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/data/Field.h>
#include <sales/LineaAlbaran.h>
#include <sales/MDFacturacion.h>
#include <warehouse/MDAlmacen.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// The fixture fills a small company by SQL, then gives the rules object the same two table objects
// that the tests edit. A test writes fields on cabecera or lineas, calls a check on reglas, and
// reads back the fields and the texts gathered in mensajes.
class LineaAlbaranTest : public PedidosFixture
{
protected:
    // The order matters: the tables come first, then their rows, then the refresh that picks up
    // the changed parameters, and the rules last, because they are built on the two tables fetched
    // just before.
    void SetUp() override
    {
        PedidosFixture::SetUp();
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("PARAALMA"), QStringLiteral("TARIFA"), QStringLiteral("ALBARAN"),
                                      QStringLiteral("COBRO"), QStringLiteral("MOVIMTO"), QStringLiteral("FACTURA"),
                                      QStringLiteral("ECOARTIC")}));
        SesionAplicacion.DecimalesMonedaBase = 2;
        Empresa("UPDATE PARAGENE SET IVA1 = 21, TipoPortesVenta = 'Debidos', NumeroDtosLineaVenta = 3");
        Empresa("INSERT INTO PARAALMA (IdRegistro, ControlAlmacenes, ControlVersion) VALUES (1, 'NO', 'NO')");
        Empresa("INSERT INTO PARAFACT (IdRegistro, ControlRiesgosCliente) VALUES (1, 'NO')");
        Empresa("UPDATE CLIENTE SET ModalidadIVA = 'Normal', Tarifa = 1, Origen = 'Nacional'");
        // All three articles carry VAT type 1, so a line of any of them is expected at 21 %.
        Empresa("INSERT INTO ARTICULO (Codigo, Descripcion, TipoIVA) VALUES ('A-001', 'Tornillo', 1), ('B-002', "
                "'Tuerca', 1), ('ECO-1', 'Ecotasa', 1)");
        // The customer buys at rate 1, so these rows give the prices the tests count on: 10 for
        // A-001, 4 for B-002 and 0.5 for ECO-1.
        Empresa("INSERT INTO TARIFA (CodigoArticulo, NumeroTarifa, Precio) VALUES ('A-001', 1, 10), ('B-002', 1, 4), "
                "('ECO-1', 1, 0.5)");
        // The table starts without rows, so a customer has no shipping address until a test
        // inserts one.
        Empresa("CREATE TABLE DIRCCION (CodigoCliente INT, Tipo VARCHAR(10), CodigoDireccion VARCHAR(10), Nombre "
                "VARCHAR(40), RazonSocial VARCHAR(100), Direccion VARCHAR(100), CodigoPostal VARCHAR(20), Poblacion "
                "VARCHAR(40), Provincia VARCHAR(40), Pais VARCHAR(40), CodigoPais VARCHAR(3))");
        // PARAGENE was changed by SQL and not through this dataset, so it must be read again
        // before the rules look at it.
        Modulo().ParamGenerales->Refresh();
        // Index 1 is the VAT type of the articles above, and the value repeats the IVA1 just
        // stored.
        Modulo().PorcentajeIVA[1] = Decimal(21);
        almacen = new TMDAlmacen(&dueno);
        facturacion = new TMDFacturacion(&dueno);
        cabecera = TablaEmpresa(QStringLiteral("ALBARAN"));
        lineas = TablaEmpresa(QStringLiteral("LALBARAN"));
        reglas = std::make_unique<TReglasAlbaran>(cabecera, lineas);
    }

    // Note 1 of customer 1 dated 2025-03-03, its lines in range.
    void Abrir()
    {
        // A rate of 1 makes the note's amounts equal to their value in base currency; the risk
        // test changes it later.
        Empresa("INSERT INTO ALBARAN (NumeroAlbaran, CodigoCliente, Fecha, CodigoMoneda, Cambio) VALUES (1, 1, "
                "'2025-03-03', 1, 1)");
        // The row went in by SQL, so the open table has to be refreshed before FindKey can land on
        // it.
        cabecera->Refresh();
        ASSERT_TRUE(cabecera->FindKey({1}));
        // Both ends of the range are note 1, so lines of another note, like note 2 in the risk
        // test, stay out of view.
        lineas->SetRange({1}, {1});
    }
    // Writes the field and also records its name in CamposModificados, which is how the rules
    // learn that the column was touched. Tests that set a field directly leave that list alone on
    // purpose.
    void Poner(const char *Campo, const QString &Valor)
    {
        lineas->FieldByName(QString::fromLatin1(Campo))->SetAsString(Valor);
        reglas->CamposModificados << QString::fromLatin1(Campo);
    }
    // A new line of Cantidad x Articulo, priced as leaving the quantity's column.
    void NuevaLinea(const QString &Articulo, const char *Cantidad)
    {
        // The line is left unposted in insert state, so a test can go on changing it and must
        // cancel or post it itself.
        lineas->Append();
        lineas->FieldByName(QStringLiteral("NumeroAlbaran"))->SetAsInteger(1);
        reglas->NuevaLinea({});
        Poner("CodigoArticulo", Articulo);
        // The article is checked before the quantity is written, the order in which a user would
        // leave the two columns. ASSERT_TRUE returns from the function on failure, which is why
        // this helper is void.
        ASSERT_TRUE(reglas->ValidacionLinea(QStringLiteral("CodigoArticulo")));
        Poner("Cantidad", QString::fromLatin1(Cantidad));
        ASSERT_TRUE(reglas->ValidacionLinea(QStringLiteral("Cantidad")));
    }
    // Takes field names separated by commas without blanks, since the pieces are used as names
    // untrimmed. Normalized drops trailing zeros, so 10.00 and 10 both read "10" and the tests
    // don't depend on a column's scale.
    QString Valores(const char *Campos)
    {
        QStringList valores;
        for (const QString &c : QString::fromLatin1(Campos).split(u','))
            valores << lineas->FieldByName(c)->AsBCD().Normalized().ToString();
        return valores.join(u'|');
    }

    TMDAlmacen *almacen = nullptr;
    TMDFacturacion *facturacion = nullptr;
    TQVNTable *cabecera = nullptr;
    TQVNTable *lineas = nullptr;
    std::unique_ptr<TReglasAlbaran> reglas;
};

} // namespace

// The first case stores addresses 1 and 2 and expects number 1 with its name. The second stores 2
// and 3: the lowest code is not 1, so the code stays blank and the name is the customer's own.
TEST_F(LineaAlbaranTest, ANewNoteTakesTheCustomersDataAndItsFirstShippingAddressOnlyWhenItIsOne)
{
    Empresa("UPDATE CLIENTE SET TipoPortes = 'En Factura', ImportePortesPorDefecto = 12");
    const struct
    {
        int primera;
        QString codigo, nombre;
    } casos[] = {
        {1, QStringLiteral("1"), QStringLiteral("Almacén 1")},
        {2, QString(), QStringLiteral("Cliente Uno")},
    };
    for (const auto &c : casos) {
        Empresa("DELETE FROM DIRCCION");
        for (int codigo : {c.primera, c.primera + 1})
            Empresa("INSERT INTO DIRCCION (CodigoCliente, Tipo, CodigoDireccion, Nombre) VALUES (1, 'Envio', ?, ?)",
                    {QString::number(codigo), QStringLiteral("Almacén ") + QString::number(codigo)});
        // The defaults are written into a record being inserted. The Cancel at the end of the loop
        // drops it, so the next case starts from a fresh one.
        cabecera->Append();
        ASSERT_TRUE(reglas->DefectosCliente(1));
        EXPECT_EQ(cabecera->FieldByName(QStringLiteral("CodigoDireccionEnvio"))->AsString(), c.codigo);
        EXPECT_EQ(cabecera->FieldByName(QStringLiteral("Nombre"))->AsString(), c.nombre);
        EXPECT_EQ(cabecera->FieldByName(QStringLiteral("ImportePortes"))->AsInteger(), 12);
        EXPECT_EQ(cabecera->FieldByName(QStringLiteral("CodigoFPago"))->AsInteger(), 1);
        cabecera->Cancel();
    }
    // Customer 2 does not exist. The whole message list is compared below, which also proves that
    // the two good calls in the loop told nothing.
    EXPECT_FALSE(reglas->DefectosCliente(2));
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¡ No existe el cliente !")});
}

// Each case holds at most one fault and names the exact warning expected for it. The first two
// cases pin the date limit: 31-12-1989 is refused and 1-1-1990 passes, and they also show that a
// note without rectified invoices needs neither type nor key.
TEST_F(LineaAlbaranTest, TheHeaderChecksTellEachFault)
{
    Abrir();
    // Invoice 14 exists but belongs to customer 2, so the list "12, 14" must fail on 14 although
    // the number is in the table. The blank after the comma must not spoil the lookup.
    Empresa("INSERT INTO FACTURA (NumeroFactura, CodigoCliente) VALUES (12, 1), (13, 1), (14, 2)");
    const struct
    {
        QDate fecha;
        const char *rectificadas, *tipo, *clave;
        QStringList avisos;
    } casos[] = {
        {QDate(1989, 12, 31), "", "", "", {QStringLiteral("¡La Fecha no es válida!")}},
        {QDate(1990, 1, 1), "", "", "", {}},
        {QDate(2025, 3, 3), "12,13", "", "R1", {QStringLiteral("¡Debe seleccionar el Tipo de Factura Rectificativa!")}},
        {QDate(2025, 3, 3),
         "12,13",
         "Sustitucion",
         "",
         {QStringLiteral("¡Debe seleccionar la Clave del Tipo de Factura!")}},
        {QDate(2025, 3, 3),
         "12, 14",
         "Sustitucion",
         "R1",
         {QStringLiteral("¡El Número de Factura Rectificada 14 no existe para ese cliente!")}},
    };
    for (const auto &c : casos) {
        // Messages pile up across calls, so they are cleared to compare just this case's.
        mensajes.Mostrados.clear();
        cabecera->Edit();
        cabecera->FieldByName(QStringLiteral("Fecha"))->SetAsDateTime(QDateTime(c.fecha, QTime(0, 0)));
        cabecera->FieldByName(QStringLiteral("NumeroFacturaRectificada"))
            ->SetAsString(QString::fromLatin1(c.rectificadas));
        cabecera->FieldByName(QStringLiteral("TipoFacturaRectificativa"))->SetAsString(QString::fromLatin1(c.tipo));
        cabecera->FieldByName(QStringLiteral("ClaveTipoFactura"))->SetAsString(QString::fromLatin1(c.clave));
        // This snapshot is taken after the case's values are written, unlike the one in the risk
        // test, which must hold the amount from before the change.
        reglas->DatosAnteriores = ModuloDatos->GuardaValoresAnterioresRegistro(cabecera);
        // An empty column name asks for the whole set of header checks. The result must be true
        // exactly when no warning is expected.
        EXPECT_EQ(reglas->ValidacionCabecera(QString()), c.avisos.isEmpty()) << c.rectificadas;
        EXPECT_EQ(mensajes.Textos(), c.avisos) << c.rectificadas;
        cabecera->Cancel();
    }
    // Empty entries go, both between numbers and at the end.
    EXPECT_EQ(TReglasAlbaran::LimpiarFacturasRectificadas(QStringLiteral("12,,13,")), QStringLiteral("12,13"));
    // Four commas in a row catch a cleaner that makes one pass: swapping each pair for one comma
    // would still leave "12,,13".
    EXPECT_EQ(TReglasAlbaran::LimpiarFacturasRectificadas(QStringLiteral("12,,,,13")), QStringLiteral("12,13"));
}

TEST_F(LineaAlbaranTest, ALineIsPricedFromTheRatesAndItsAmountDiscountedInCascade)
{
    Abrir();
    NuevaLinea(QStringLiteral("A-001"), "5");
    // 5 units at 10 give 50, and VAT type 1 gives 21.
    EXPECT_EQ(Valores("Precio,Importe,PorcentajeIVA"), QStringLiteral("10|50|21"));
    EXPECT_EQ(lineas->FieldByName(QStringLiteral("Descripcion"))->AsString(), QStringLiteral("Tornillo"));
    Poner("Dto1", QStringLiteral("10"));
    ASSERT_TRUE(reglas->ValidacionLinea(QStringLiteral("Dto1")));
    Poner("Dto2", QStringLiteral("5"));
    // The discount alone: the amount only, VAT and commission as they were.
    lineas->FieldByName(QStringLiteral("PorcentajeIVA"))->SetAsInteger(4);
    // The second discount applies to what the first one left: 50 less 10 % is 45, and 45 less 5 %
    // is 42.75. Adding the two into 15 % would give 42.5. The 4 written by hand must survive, as a
    // recalculated VAT would read 21 again.
    ASSERT_TRUE(reglas->ValidacionLinea(QStringLiteral("Dto2")));
    EXPECT_EQ(Valores("Precio,Importe,PorcentajeIVA"), QStringLiteral("10|42.75|4"));

    // The pick list of the commission type and VAT outside the Union.
    reglas->ListasColumnas.insert(
        QStringLiteral("TipoComision"),
        {QStringLiteral("Tipo Comisión"),
         {QStringLiteral("Porcentaje"), QStringLiteral("Importe por Cantidad"), QStringLiteral("Importe Fijo")}});
    // X is not in the list registered above. The message must show the column's title from that
    // list, not the field name.
    lineas->FieldByName(QStringLiteral("TipoComision"))->SetAsString(QStringLiteral("X"));
    mensajes.Mostrados.clear();
    EXPECT_FALSE(reglas->ValidacionLinea(QStringLiteral("TipoComision")));
    EXPECT_EQ(mensajes.Textos(),
              QStringList{QStringLiteral("¡ El valor \"X\" de la columna \"Tipo Comisión\" no es correcto !")});
    // A listed value goes back in, so the line no longer holds the fault of the previous check.
    lineas->FieldByName(QStringLiteral("TipoComision"))->SetAsString(QStringLiteral("Porcentaje"));
    // The origin changes while the line is still open, so the check has to work with the
    // customer's current row.
    Empresa("UPDATE CLIENTE SET Origen = 'Extracomunitario'");
    lineas->FieldByName(QStringLiteral("PorcentajeIVA"))->SetAsInteger(21);
    mensajes.Mostrados.clear();
    EXPECT_FALSE(reglas->ValidacionLinea(QStringLiteral("PorcentajeIVA")));
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¡Una operación Extracomunitaria no puede llevar IVA (ni "
                                                            "Recargo de Equivalencia)!")});
    lineas->Cancel();
}

// The customer's own limit is 0, so the default of 1000 applies. Note 2 holds 850 and note 1 holds
// 50, and the cases raise note 1's line: 200 at rate 1 makes 1050 and warns, 100 at rate 1 makes
// 950 and doesn't, 100 at rate 2 counts as 200 and makes 1050 again.
TEST_F(LineaAlbaranTest, TheRiskWarnsWhenTheLinesIncreaseTakesItPastTheLimitAtTheNotesRate)
{
    Empresa("UPDATE PARAFACT SET ControlRiesgosCliente = 'P1', LimiteRiesgoPorDefecto = 1000");
    Empresa("UPDATE CLIENTE SET LimiteRiesgo = 0");
    // SetUp stored the control as 'NO', so the parameters must be read again to see the new mode
    // and limit.
    facturacion->Parametros->Refresh();
    Abrir();
    Empresa("INSERT INTO ALBARAN (NumeroAlbaran, CodigoCliente, Fecha, CodigoMoneda, Cambio) VALUES (2, 1, "
            "'2025-03-01', 1, 1)");
    // With VAT at 0 the risk is the plain sum of the amounts, 850 + 50 = 900, which is asserted
    // before the cases build on it.
    Empresa("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Cantidad, Precio, Importe, PorcentajeIVA, "
            "CodigoCliente) VALUES (2, 1, 'A-001', 1, 850, 850, 0, 1), (1, 1, 'A-001', 5, 10, 50, 0, 1)");
    ASSERT_EQ(facturacion->RiesgoEnCurso(1).Normalized().ToString(), QStringLiteral("900"));
    lineas->Refresh();
    const struct
    {
        const char *importe;
        const char *cambio;
        bool aviso;
    } casos[] = {{"200", "1", true}, {"100", "1", false}, {"100", "2", true}};
    for (const auto &c : casos) {
        Empresa("UPDATE ALBARAN SET Cambio = ? WHERE NumeroAlbaran = 1", {QString::fromLatin1(c.cambio)});
        // The rate was changed by SQL, so without this refresh the header would still carry the
        // previous case's rate.
        cabecera->Refresh();
        ASSERT_TRUE(lineas->FindKey({1, 1}));
        lineas->Edit();
        // Taken before the amount is written, so it keeps the old 50 from which the increase is
        // worked out.
        reglas->DatosAnteriores2 = ModuloDatos->GuardaValoresAnterioresRegistro(lineas);
        lineas->FieldByName(QStringLiteral("Importe"))->SetAsString(QString::fromLatin1(c.importe));
        mensajes.Mostrados.clear();
        // Passing the limit warns but does not refuse the line, so the result is true in all three
        // cases.
        EXPECT_TRUE(reglas->ValidacionLinea(QStringLiteral("Importe")));
        EXPECT_EQ(
            mensajes.Textos().contains(QStringLiteral("¡El riesgo supera el límite establecido para el cliente!")),
            c.aviso)
            << c.importe << " x " << c.cambio;
        // Cancelling brings back the stored 50, the starting point of the next case.
        lineas->Cancel();
    }
}

// The article's minimum shipping quantity warns on leaving the quantity and on the post, for the
// article the line holds, and not on leaving the article's column.
TEST_F(LineaAlbaranTest, TheMinimumShippingQuantityOfTheLinesArticleIsToldOnItsQuantity)
{
    // B-002 gets no minimum, so the same quantity of 3 must pass for it without a warning.
    Empresa("UPDATE ARTICULO SET CantidadMinimaEnvio = 5 WHERE Codigo = 'A-001'");
    Abrir();
    const QString minimo =
        QStringLiteral("La Cantidad introducida es inferior a la Cantidad Mínima de Envio del Artículo ");
    // The limit itself is allowed: 3 is below 5 and warns, 5 does not.
    const struct
    {
        const char *articulo;
        const char *cantidad;
        const char *columna; // empty: every check, as before the post
        bool aviso;
    } casos[] = {
        {"A-001", "3", "", true},         {"A-001", "5", "", false},
        {"A-001", "3", "Cantidad", true}, {"A-001", "3", "CodigoArticulo", false},
        {"B-002", "3", "", false},        {"B-002", "3", "Cantidad", false},
    };
    for (const auto &c : casos) {
        // The line is built by hand and not with NuevaLinea, because that helper runs the article
        // and quantity checks itself and here the case picks the check.
        lineas->Append();
        lineas->FieldByName(QStringLiteral("NumeroAlbaran"))->SetAsInteger(1);
        reglas->NuevaLinea({});
        Poner("CodigoArticulo", QString::fromLatin1(c.articulo));
        Poner("Cantidad", QString::fromLatin1(c.cantidad));
        mensajes.Mostrados.clear();
        // The result is ignored, since the test is about the message; a full check may tell other
        // things too, hence the contains below.
        reglas->ValidacionLinea(QString::fromLatin1(c.columna));
        EXPECT_EQ(mensajes.Textos().contains(minimo + QString::fromLatin1(c.articulo)), c.aviso)
            << c.articulo << " " << c.cantidad << " '" << c.columna << "'";
        lineas->Cancel();
    }
}

// Both articles point to ECO-1, so their 4 and 6 units must become one line of 10 units at 0.5,
// amount 5, with the eco article's own 21 % VAT.
TEST_F(LineaAlbaranTest, TwoLinesOfOneEcoArticleSumIntoOneGeneratedLine)
{
    Empresa("INSERT INTO ECOARTIC (CodigoArticulo, CodigoArticuloEco) VALUES ('A-001', 'ECO-1'), ('B-002', 'ECO-1')");
    Abrir();
    Empresa("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Cantidad) VALUES (1, 1, 'A-001', 4), (1, 2, "
            "'B-002', 6)");
    // An empty text is the answer expected from a run without errors.
    EXPECT_EQ(reglas->GenerarLineasImpuestoEcologico(), QString());
    lineas->Refresh();
    // Generated lines are numbered from 9000 on, and finding the row also places the cursor where
    // Valores reads.
    ASSERT_TRUE(lineas->FindKey({1, 9000}));
    EXPECT_EQ(lineas->FieldByName(QStringLiteral("CodigoArticulo"))->AsString(), QStringLiteral("ECO-1"));
    EXPECT_EQ(Valores("Cantidad,Precio,Importe,PorcentajeIVA"), QStringLiteral("10|0.5|5|21"));
    EXPECT_EQ(EscalarEmpresa("SELECT COUNT(*) FROM LALBARAN WHERE Linea >= 9000").toInt(), 1);
    // A customer outside the country keeps the note's generated lines as they are.
    Empresa("UPDATE CLIENTE SET Origen = 'Intracomunitario'");
    // A fresh calculation would now give 1 + 6 = 7, so the 10 read below proves that the line was
    // left untouched.
    Empresa("UPDATE LALBARAN SET Cantidad = 1 WHERE Linea = 1");
    EXPECT_EQ(reglas->GenerarLineasImpuestoEcologico(), QString());
    EXPECT_EQ(EscalarEmpresa("SELECT Cantidad FROM LALBARAN WHERE Linea = 9000").toInt(), 10);
}
