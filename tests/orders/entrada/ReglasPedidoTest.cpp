// The order entry's rules without a window: numbering by series and the
// key's range, the customer's defaults, line numbers beside generated lines,
// code resolution, pricing and amounts, dates, pick lists and the lines by
// optimal batch.
#include "../PedidosFixture.h"

#include <support/ImprimirQString.h>

#include <genew/db/QVNTable.h>
#include <genew/modulo/ModuloDatos.h>
#include <orders/entrada/ReglasPedido.h>
#include <platform/data/Field.h>
#include <platform/rtl/ScopeGuard.h>
#include <sales/MDFacturacion.h>
#include <warehouse/MDAlmacen.h>

using namespace qvn;
using namespace qvn::test;

namespace {

class ReglasPedidoTest : public PedidosFixture
{
protected:
    void SetUp() override
    {
        PedidosFixture::SetUp();
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("PARAALMA"), QStringLiteral("PARAFACT"), QStringLiteral("TARIFA"),
                                      QStringLiteral("ALBARAN"), QStringLiteral("COBRO")}));
        SesionAplicacion.DecimalesMonedaBase = 2;
        Empresa("UPDATE PARAGENE SET IVA1 = 21, IVA2 = 10, TipoPortesVenta = 'Debidos', NumeroDtosLineaVenta = 3");
        Empresa("INSERT INTO PARAALMA (IdRegistro, ControlAlmacenes, ControlVersion) VALUES (1, 'NO', 'NO')");
        Empresa("INSERT INTO PARAFACT (IdRegistro, ControlRiesgosCliente) VALUES (1, 'NO')");
        Empresa("UPDATE CLIENTE SET ModalidadIVA = 'Normal', Tarifa = 1, Origen = 'Nacional'");
        Empresa("INSERT INTO ARTICULO (Codigo, Descripcion, TipoIVA, LoteOptimo) VALUES ('A-001', 'Tornillo', 1, 10), "
                "('B-002', 'Tuerca', 2, 0.5)");
        Empresa("INSERT INTO TARIFA (CodigoArticulo, NumeroTarifa, Precio) VALUES ('A-001', 1, 10), ('B-002', 1, 4)");
        // The tables of the customer and specifications' modules, as these rules read them.
        Empresa("CREATE TABLE DIRCCION (CodigoCliente INT, Tipo VARCHAR(10), CodigoDireccion VARCHAR(10), Nombre "
                "VARCHAR(40), RazonSocial VARCHAR(100), Direccion VARCHAR(100), CodigoPostal VARCHAR(20), Poblacion "
                "VARCHAR(40), Provincia VARCHAR(40), Pais VARCHAR(40), DiasTransito SMALLINT)");
        Empresa("CREATE TABLE CLIEARTI (CodigoCliente INT, CodigoArticulo VARCHAR(30), CodigoAlternativo VARCHAR(30), "
                "Descripcion VARCHAR(40), PrecioVenta FLOAT, DtoLinea1 FLOAT, DtoLinea2 FLOAT, DtoLinea3 FLOAT, "
                "EsPrecioNeto VARCHAR(2), RangosPorLoteOptimo VARCHAR(2))");
        Empresa("CREATE TABLE CLIEARTR (CodigoCliente INT, CodigoArticulo VARCHAR(30), Linea SMALLINT, DesdeFecha "
                "DATETIME, HastaFecha DATETIME, DesdeCantidad FLOAT, HastaCantidad FLOAT, PrecioVenta FLOAT, "
                "DtoLinea1 FLOAT, DtoLinea2 FLOAT, DtoLinea3 FLOAT, Comision FLOAT)");
        Modulo().ParamGenerales->Refresh();
        Modulo().PorcentajeIVA[1] = Decimal(21);
        Modulo().PorcentajeIVA[2] = Decimal(10);
        almacen = new TMDAlmacen(&dueno);
        facturacion = new TMDFacturacion(&dueno);
        cabecera = TablaEmpresa(QStringLiteral("PEDIDO"));
        lineas = TablaEmpresa(QStringLiteral("LPEDIDO"));
        reglas = std::make_unique<TReglasPedido>(cabecera, lineas);
    }

    // Order 1 of customer 1 dated 2025-03-03 (a Monday), its lines in range.
    void Abrir(int Numero = 1)
    {
        Pedido(Numero, QStringLiteral("Fecha = '2025-03-03'"));
        cabecera->Refresh();
        ASSERT_TRUE(cabecera->FindKey({Numero}));
        lineas->SetRange({Numero}, {Numero});
    }
    // A new line of Cantidad x Articulo, priced as leaving the quantity's column.
    void NuevaLinea(const QString &Articulo, const char *Cantidad)
    {
        lineas->Append();
        lineas->FieldByName(QStringLiteral("NumeroRegistro"))->SetAsInteger(Campo(cabecera, "NumeroRegistro").toInt());
        reglas->NuevaLinea();
        reglas->CamposModificados.clear();
        Poner("CodigoArticulo", Articulo);
        ASSERT_TRUE(reglas->ValidacionLinea(QStringLiteral("CodigoArticulo")));
        Poner("Cantidad", QString::fromLatin1(Cantidad));
        ASSERT_TRUE(reglas->ValidacionLinea(QStringLiteral("Cantidad")));
    }
    void Poner(const char *Campo, const QString &Valor)
    {
        lineas->FieldByName(QString::fromLatin1(Campo))->SetAsString(Valor);
        reglas->CamposModificados << QString::fromLatin1(Campo);
    }
    static QString Campo(TQVNTable *Tabla, const char *Nombre)
    {
        return Tabla->FieldByName(QString::fromLatin1(Nombre))->AsString();
    }
    QString Valores(const char *Campos)
    {
        QStringList valores;
        for (const QString &c : QString::fromLatin1(Campos).split(u','))
            valores << lineas->FieldByName(c)->DisplayText();
        return valores.join(u'|');
    }

    // A re-post's case: what changes before the line is checked, and the line's Campos after it.
    struct TCasoRegrabacion
    {
        int linea;
        const char *antes, *esperado;
    };
    // Order 1's six lines, by the customer's code C-77 and by the articles' own, re-posted in turn under
    // one document's prices, each case's change made just before its line is checked.
    void RegrabarSeisLineas(const std::vector<TCasoRegrabacion> &Casos, const char *Campos)
    {
        Empresa("INSERT INTO LPEDIDO (NumeroRegistro, Linea, CodigoArticulo, Cantidad, Estado) VALUES (1, 1, 'C-77', "
                "1, 'Pendiente'), (1, 2, 'B-002', 1, 'Pendiente'), (1, 3, 'A-001', 1, 'Pendiente'), (1, 4, 'A-001', "
                "1, 'Pendiente'), (1, 5, 'B-002', 1, 'Pendiente'), (1, 6, 'C-77', 1, 'Pendiente')");
        lineas->Refresh();
        reglas->ForzadoRecalculoLineasPedido = QStringLiteral("SI");
        TMDAlmacen::TPreciosDocumento precios(*almacen);
        for (const TCasoRegrabacion &c : Casos) {
            if (*c.antes)
                Empresa(QString::fromUtf8(c.antes));
            ASSERT_TRUE(lineas->FindKey({1, c.linea}));
            reglas->DatosAnteriores2 = Modulo().GuardaValoresAnterioresRegistro(lineas);
            lineas->Edit();
            ASSERT_TRUE(reglas->ValidacionLinea({}));
            EXPECT_EQ(Valores(Campos), QString::fromUtf8(c.esperado)) << c.linea;
            lineas->Post();
        }
    }

    // The rows of a statement on the company file, columns joined by '|'.
    static QStringList Filas(const QString &Sentencia)
    {
        auto consulta = Conexion(QStringLiteral("Database"))->Prepare(Sentencia);
        consulta->Execute();
        QStringList filas;
        while (consulta->Next()) {
            QStringList columnas;
            for (int i = 0; i < consulta->ColumnCount(); ++i) {
                const QVariant valor = consulta->Value(i);
                columnas << (valor.typeId() == QMetaType::QString
                                 ? valor.toString()
                                 : Decimal::FromVariant(valor).value_or(Decimal()).Normalized().ToString());
            }
            filas << columnas.join(u'|');
        }
        return filas;
    }

    TMDAlmacen *almacen = nullptr;
    TMDFacturacion *facturacion = nullptr;
    TQVNTable *cabecera = nullptr;
    TQVNTable *lineas = nullptr;
    std::unique_ptr<TReglasPedido> reglas;
};

} // namespace

// Each re-post of the lines prices them under the series' VAT modality as it stands when it starts.
TEST_F(ReglasPedidoTest, EachRepostTakesTheSeriesModalityAsItStandsThen)
{
    Empresa("UPDATE PARAPEDI SET Series = 'SI'");
    Empresa("INSERT INTO SERIE (Codigo, NumeroDigitos, FormaPago, ModalidadIVA) VALUES (7, 4, 3, 'Normal')");
    Abrir(7001);
    NuevaLinea(QStringLiteral("A-001"), "3");
    lineas->Post();
    reglas->ForzadoRecalculoLineasPedido = QStringLiteral("SI");
    const struct
    {
        const char *Modalidad, *IVA;
    } casos[] = {{"Normal", "21"}, {"Exento", "0"}, {"Normal", "21"}};
    for (const auto &c : casos) {
        Empresa("UPDATE SERIE SET ModalidadIVA = ?", {QString::fromLatin1(c.Modalidad)});
        reglas->RegrabacionLineas(true);
        lineas->Edit();
        EXPECT_TRUE(reglas->ValidacionLinea({}));
        EXPECT_EQ(Decimal(lineas->FieldByName(QStringLiteral("PorcentajeIVA"))->AsBCD()).Normalized().ToString(),
                  QString::fromLatin1(c.IVA))
            << c.Modalidad;
        lineas->Cancel();
        reglas->RegrabacionLineas(false);
    }
}

// Whether a line takes the terms' extended description and version is read by each re-post as the
// parameters stand then, and by a check outside a re-post each time.
TEST_F(ReglasPedidoTest, EachRepostTakesTheLineTextsParametersAsTheyStandThen)
{
    Empresa("ALTER TABLE CLIEARTI ADD DescripcionAmpliada VARCHAR(100)");
    Empresa("ALTER TABLE CLIEARTI ADD Version VARCHAR(10)");
    Empresa("INSERT INTO CLIEARTI (CodigoCliente, CodigoArticulo, Descripcion, DescripcionAmpliada, Version) VALUES "
            "(1, 'A-001', 'Tornillo M4', 'Tornillo M4 de acero', 'V2')");
    Abrir();
    NuevaLinea(QStringLiteral("A-001"), "3");
    lineas->Post();
    reglas->ForzadoRecalculoLineasPedido = QStringLiteral("SI");
    const struct
    {
        bool Regrabacion;
        const char *Ampliada, *Version, *Esperado;
    } casos[] = {
        {true, "NO", "NO", "Tornillo M4||"},    {true, "SI", "SI", "Tornillo M4|Tornillo M4 de acero|V2"},
        {true, "NO", "SI", "Tornillo M4||V2"},  {false, "SI", "NO", "Tornillo M4|Tornillo M4 de acero|"},
        {false, "NO", "SI", "Tornillo M4||V2"},
    };
    for (const auto &c : casos) {
        Empresa("UPDATE PARAGENE SET IncorporarDAmpliadaVenta = ?", {QString::fromLatin1(c.Ampliada)});
        Empresa("UPDATE PARAALMA SET ControlVersion = ?", {QString::fromLatin1(c.Version)});
        Modulo().ParamGenerales->Refresh();
        almacen->Parametros->Refresh();
        if (c.Regrabacion)
            reglas->RegrabacionLineas(true);
        lineas->Edit();
        Poner("DescripcionAmpliada", {});
        Poner("Version", {});
        EXPECT_TRUE(reglas->ValidacionLinea({}));
        EXPECT_EQ(Valores("Descripcion,DescripcionAmpliada,Version"), QString::fromLatin1(c.Esperado))
            << c.Regrabacion << c.Ampliada << c.Version;
        lineas->Cancel();
        if (c.Regrabacion)
            reglas->RegrabacionLineas(false);
    }
}

TEST_F(ReglasPedidoTest, ASeriesNumbersTheOrderInsideItsBlock)
{
    Empresa("UPDATE PARAPEDI SET Series = 'SI'");
    Empresa("INSERT INTO SERIE (Codigo, NumeroDigitos, FormaPago, ModalidadIVA) VALUES (7, 4, 3, 'Normal+Rgo')");
    int numero = 0;
    EXPECT_TRUE(reglas->NumeroDeSerie(QStringLiteral("7"), numero));
    EXPECT_EQ(numero, 7001);
    EXPECT_EQ(reglas->FormaPagoSerie, 3);
    EXPECT_EQ(reglas->ModalidadIVASerie, QStringLiteral("Normal+Rgo"));
    Pedido(7042);
    EXPECT_TRUE(reglas->NumeroDeSerie(QStringLiteral("7"), numero));
    EXPECT_EQ(numero, 7043);
    for (const char *desconocida : {"8", "", "X"}) {
        mensajes.Mostrados.clear();
        EXPECT_FALSE(reglas->NumeroDeSerie(QString::fromLatin1(desconocida), numero)) << desconocida;
        EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¡ No existe la Serie !")}) << desconocida;
    }
    // Its last number taken, the series is said to be full, not missing.
    Pedido(7999);
    mensajes.Mostrados.clear();
    EXPECT_FALSE(reglas->NumeroDeSerie(QStringLiteral("7"), numero));
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¡La serie ha agotado su numeración!")});
}

TEST_F(ReglasPedidoTest, TheCustomerBringsItsDefaultsAndOnlyAddressOne)
{
    const struct
    {
        int direccion;
        const char *nombre, *tipoPortes, *importePortes, *envio;
    } casos[] = {
        {1, "Envío Uno", "En Factura", "12,5", "1"},
        {2, "Cliente Uno", "Pagados", "0", ""},
    };
    for (const auto &c : casos) {
        Empresa("DELETE FROM DIRCCION");
        Empresa("INSERT INTO DIRCCION (CodigoCliente, Tipo, CodigoDireccion, Nombre) VALUES (1, 'Envio', ?, 'Envío "
                "Uno')",
                {QString::number(c.direccion)});
        Empresa("UPDATE CLIENTE SET TipoPortes = ?, ImportePortesPorDefecto = 12.5", {QString::fromUtf8(c.tipoPortes)});
        cabecera->Append();
        cabecera->FieldByName(QStringLiteral("ImportePortes"))->SetAsInteger(0);
        ASSERT_TRUE(reglas->DefectosCliente(1));
        EXPECT_EQ(Campo(cabecera, "Nombre"), QString::fromUtf8(c.nombre));
        EXPECT_EQ(Campo(cabecera, "CodigoDireccionEnvio"), QString::fromLatin1(c.envio));
        EXPECT_EQ(Campo(cabecera, "TipoPortes"), QString::fromUtf8(c.tipoPortes));
        EXPECT_EQ(Campo(cabecera, "ImportePortes"), QString::fromLatin1(c.importePortes));
        EXPECT_EQ(Campo(cabecera, "DtoComercial"), QStringLiteral("10"));
        EXPECT_EQ(Campo(cabecera, "CodigoFPago"), QStringLiteral("1"));
        cabecera->Cancel();
    }
    cabecera->Append();
    EXPECT_FALSE(reglas->DefectosCliente(99));
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¡ No existe el cliente !")});
    cabecera->Cancel();
}

TEST_F(ReglasPedidoTest, ANewLineTakesTheNextNumberBelowTheGeneratedOnes)
{
    Abrir();
    Linea(1, 1, "1", "10", "21", "0", QStringLiteral("Pendiente"), QStringLiteral("A-001"));
    Linea(1, 4, "1", "10", "21", "0", QStringLiteral("Pendiente"), QStringLiteral("A-001"));
    Linea(1, 9000, "2", "1", "21", "0", QStringLiteral("Pendiente"), QStringLiteral("ECO"));
    lineas->Refresh();
    lineas->Append();
    lineas->FieldByName(QStringLiteral("NumeroRegistro"))->SetAsInteger(1);
    reglas->NuevaLinea();
    EXPECT_EQ(Campo(lineas, "Linea"), QStringLiteral("5"));
    EXPECT_EQ(Campo(lineas, "Estado"), QStringLiteral("Pendiente"));
    lineas->Cancel();
}

TEST_F(ReglasPedidoTest, ALineIsPricedFromTheCustomersCodeRatesAndBands)
{
    Empresa("INSERT INTO CLIEARTI (CodigoCliente, CodigoArticulo, CodigoAlternativo, Descripcion) VALUES (1, 'A-001', "
            "'C-77', 'Tornillo del cliente')");
    Abrir();
    NuevaLinea(QStringLiteral("C-77"), "3");
    EXPECT_EQ(Valores("CodigoArticulo,Descripcion,Precio,PorcentajeIVA,Importe,TipoComision"),
              QStringLiteral("A-001|Tornillo del cliente|10|21|30|Porcentaje"));
    // The quantity reprices and keeps the description typed over it.
    Empresa("INSERT INTO CLIEARTR (CodigoCliente, CodigoArticulo, Linea, DesdeFecha, HastaFecha, DesdeCantidad, "
            "HastaCantidad, PrecioVenta) VALUES (1, 'A-001', 1, '2025-01-01', '2025-03-03', 5, 50, 9)");
    Poner("Descripcion", QStringLiteral("A mano"));
    Poner("Cantidad", QStringLiteral("6"));
    ASSERT_TRUE(reglas->ValidacionLinea(QStringLiteral("Cantidad")));
    EXPECT_EQ(Valores("Descripcion,Precio,Importe"), QStringLiteral("A mano|9|54"));
    // A new article resets the price before its own rate gives one.
    Poner("CodigoArticulo", QStringLiteral("B-002"));
    ASSERT_TRUE(reglas->ValidacionLinea(QStringLiteral("CodigoArticulo")));
    EXPECT_EQ(Valores("Descripcion,Precio,PorcentajeIVA,Importe"), QStringLiteral("Tuerca|4|10|24"));
    // Exact amounts: 3 x 10.005 less 10 % is 27.02, not the 27.01 of binary floats.
    Poner("Cantidad", QStringLiteral("3"));
    Poner("Precio", QStringLiteral("10.005"));
    Poner("Dto1", QStringLiteral("10"));
    reglas->CalculoLineaPedido(QStringLiteral("Precio"));
    EXPECT_EQ(Campo(lineas, "Importe"), QStringLiteral("27,02"));
    lineas->Cancel();
}

// A re-post prices each line from its own article's row as it is when the line is checked: a customer's code
// gives its article's types, the next line's article its own, a change of the article between two lines
// reaches the second, whether the line names it by the customer's code or by its own.
TEST_F(ReglasPedidoTest, ARepostedLineTakesItsOwnArticlesTypesAsTheyAreWhenChecked)
{
    Empresa("UPDATE ARTICULO SET TipoComision = 'Importe Fijo' WHERE Codigo = 'A-001'");
    Empresa("INSERT INTO CLIEARTI (CodigoCliente, CodigoArticulo, CodigoAlternativo) VALUES (1, 'A-001', 'C-77')");
    Abrir();
    RegrabarSeisLineas(
        {
            {1, "", "A-001|21|Importe Fijo"},
            {2, "", "B-002|10|Porcentaje"},
            {3, "", "A-001|21|Importe Fijo"},
            {4, "UPDATE ARTICULO SET TipoIVA = 2, TipoComision = 'Neto' WHERE Codigo = 'A-001'", "A-001|10|Neto"},
            {5, "UPDATE ARTICULO SET TipoIVA = 1, TipoComision = 'Neto' WHERE Codigo = 'B-002'", "B-002|21|Neto"},
            {6, "UPDATE ARTICULO SET TipoIVA = 1 WHERE Codigo = 'A-001'", "A-001|21|Neto"},
        },
        "CodigoArticulo,PorcentajeIVA,TipoComision");
}

// A re-post prices each line from its own article's texts, discounts and commission as they are when the line
// is checked, whether the line names the article by the customer's code or by its own: a change of the
// article between two lines reaches the second, another article's row never does. With every table of the
// terms and groups, as a company has them, the line's rows are read together.
TEST_F(ReglasPedidoTest, ARepostedLinesPriceTakesItsArticlesRowAsItIsWhenChecked)
{
    ASSERT_TRUE(EmpresaConTablas({QStringLiteral("GACLIART"), QStringLiteral("GACLIARR"), QStringLiteral("DESARTIC"),
                                  QStringLiteral("GRANTAB"), QStringLiteral("GRANALIS")}));
    Empresa("UPDATE ARTICULO SET DtoLinea1 = 5, Comision = 2 WHERE Codigo = 'A-001'");
    Empresa("INSERT INTO CLIEARTI (CodigoCliente, CodigoArticulo, CodigoAlternativo) VALUES (1, 'A-001', 'C-77')");
    Abrir();
    RegrabarSeisLineas(
        {
            {1, "", "A-001|Tornillo|5|2|9,5"},
            {2, "", "B-002|Tuerca|0|0|4"},
            {3, "", "A-001|Tornillo|5|2|9,5"},
            {4,
             "UPDATE ARTICULO SET Descripcion = 'Tornillo largo', DtoLinea1 = 10, Comision = 3 WHERE Codigo = 'A-001'",
             "A-001|Tornillo largo|10|3|9"},
            {5, "UPDATE ARTICULO SET Descripcion = 'Tuerca fina', DtoLinea1 = 50 WHERE Codigo = 'B-002'",
             "B-002|Tuerca fina|50|0|2"},
            {6, "UPDATE ARTICULO SET Descripcion = 'Tornillo corto', Comision = 4 WHERE Codigo = 'A-001'",
             "A-001|Tornillo corto|10|4|9"},
        },
        "CodigoArticulo,Descripcion,Dto1,Comision,Importe");
}

// The commission is the customer's band's for the line's quantity, else the agent's, even where the
// optimal batch's band gives the price.
TEST_F(ReglasPedidoTest, ALinesCommissionIsItsQuantitysBandsElseTheAgents)
{
    ASSERT_TRUE(EmpresaConTablas({QStringLiteral("AGENTE"), QStringLiteral("COMISION")}));
    Empresa("INSERT INTO AGENTE (Codigo, Nombre) VALUES (1, 'Agente')");
    Empresa("INSERT INTO COMISION (CodigoAgente, NumeroComision, Comision) VALUES (1, 1, 2)");
    // The terms' texts as the customer-article table has them, before its batch-range flag.
    Empresa("ALTER TABLE CLIEARTI ADD DescripcionAmpliada VARCHAR(100)");
    Empresa("ALTER TABLE CLIEARTI ADD Version VARCHAR(10)");
    Empresa("INSERT INTO CLIEARTI (CodigoCliente, CodigoArticulo, RangosPorLoteOptimo) VALUES (1, 'A-001', 'SI')");
    Empresa("INSERT INTO CLIEARTR (CodigoCliente, CodigoArticulo, Linea, DesdeFecha, HastaFecha, DesdeCantidad, "
            "HastaCantidad, PrecioVenta, Comision) VALUES (1, 'A-001', 1, '2025-01-01', '2025-12-31', 10, 10, 8, 0), "
            "(1, 'A-001', 2, '2025-01-01', '2025-12-31', 20, 20, 9, 6), (1, 'B-002', 1, '2025-01-01', '2025-12-31', "
            "1, 5, 3, 4)");
    Pedido(1, QStringLiteral("Fecha = '2025-03-03', CodigoAgente = 1"));
    cabecera->Refresh();
    ASSERT_TRUE(cabecera->FindKey({1}));
    lineas->SetRange({1}, {1});
    const struct
    {
        const char *articulo, *cantidad, *esperado;
    } casos[] = {
        // 20 is two batches of 10: priced at the band of 10, commissioned at the band of 20.
        {"A-001", "20", "8|6|160"}, {"A-001", "10", "8|2|80"}, {"A-001", "3", "10|2|30"},
        {"B-002", "3", "3|4|9"},    {"B-002", "6", "4|2|24"},
    };
    for (const auto &c : casos) {
        NuevaLinea(QString::fromLatin1(c.articulo), c.cantidad);
        EXPECT_EQ(Valores("Precio,Comision,Importe"), QString::fromLatin1(c.esperado)) << c.articulo << c.cantidad;
        lineas->Cancel();
    }
}

// The article's notice for orders shows as its lines ("·" a line break too); a quantity below the article's
// minimum warns.
TEST_F(ReglasPedidoTest, ALineShowsItsArticlesNoticeAndWarnsBelowItsMinimum)
{
    QStringList vistos;
    TModuloDatos::Ganchos().VisualizarDetalle = [&](const QString &Titulo, const QString &Texto) {
        vistos << Titulo + QStringLiteral(": ") + Texto;
    };
    const auto fin = OnScopeExit([] { TModuloDatos::Ganchos().VisualizarDetalle = nullptr; });
    Empresa(QStringLiteral("UPDATE ARTICULO SET TextoAviso = ?, CantidadMinimaEnvio = 5 WHERE Codigo = 'A-001'"),
            {QStringLiteral("Aviso de Pedido de Cliente:\r\nFrágil·Con cuidado\r\nAviso de Albarán:\r\nOtro")});
    Abrir();
    const struct
    {
        const char *articulo, *cantidad;
        QStringList avisos, mensajes;
    } casos[] = {
        {"A-001",
         "3",
         {QStringLiteral("Aviso de Pedido de Cliente: Frágil\r\nCon cuidado")},
         {QStringLiteral("La Cantidad introducida es inferior a la Cantidad Mínima de Envio del Artículo A-001")}},
        {"A-001", "5", {QStringLiteral("Aviso de Pedido de Cliente: Frágil\r\nCon cuidado")}, {}},
        {"B-002", "1", {}, {}},
    };
    for (const auto &c : casos) {
        vistos.clear();
        mensajes.Mostrados.clear();
        NuevaLinea(QString::fromLatin1(c.articulo), c.cantidad);
        EXPECT_EQ(vistos, c.avisos) << c.articulo << c.cantidad;
        EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), c.mensajes) << c.articulo << c.cantidad;
        lineas->Cancel();
    }
}

// A line with anything shipped is not cancelled, and changing its article warns; a line with nothing shipped
// is free of both.
TEST_F(ReglasPedidoTest, AShippedLineIsNotCancelledAndItsArticleChangeWarns)
{
    Abrir();
    Empresa("INSERT INTO LPEDIDO (NumeroRegistro, Linea, CodigoArticulo, Cantidad, Estado) VALUES (1, 1, 'A-001', 5, "
            "'Pendiente'), (1, 2, 'A-001', 5, 'Pendiente')");
    Empresa("INSERT INTO LALBARAN (NumeroAlbaran, Linea, NumeroRegistro, LineaRegistro, CodigoArticulo, Cantidad) "
            "VALUES (1, 1, 1, 1, 'A-001', 2)");
    lineas->Refresh();
    reglas->ListasColumnas.insert(QStringLiteral("Estado"),
                                  {QStringLiteral("Estado"), {QStringLiteral("Pendiente"), QStringLiteral("Anulado")}});
    const struct
    {
        int linea;
        const char *campo, *valor;
        bool valido;
        QStringList mensajes;
    } casos[] = {
        {1,
         "Estado",
         "Anulado",
         false,
         {QStringLiteral("¡No se puede anular un pedido parcial o totalmente servido, introduzca una nueva linea con "
                         "la cantidad anulada!")}},
        {2, "Estado", "Anulado", true, {}},
        {1, "CodigoArticulo", "B-002", true, {QStringLiteral("¡La línea está parcial o totalmente servida!")}},
        {2, "CodigoArticulo", "B-002", true, {}},
    };
    for (const auto &c : casos) {
        ASSERT_TRUE(lineas->FindKey({1, c.linea}));
        reglas->DatosAnteriores2 = Modulo().GuardaValoresAnterioresRegistro(lineas);
        lineas->Edit();
        lineas->FieldByName(QString::fromLatin1(c.campo))->SetAsString(QString::fromUtf8(c.valor));
        mensajes.Mostrados.clear();
        EXPECT_EQ(reglas->ValidacionLinea(QString::fromLatin1(c.campo)), c.valido) << c.linea << c.campo;
        EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), c.mensajes) << c.linea << c.campo;
        lineas->Cancel();
    }
}

TEST_F(ReglasPedidoTest, DatesPickListsAndCancellingAreChecked)
{
    Abrir();
    NuevaLinea(QStringLiteral("A-001"), "1");
    const struct
    {
        const char *campo, *valor;
        bool valido;
        const char *mensaje;
    } casos[] = {
        {"FechaEntrega", "2025-03-03", true, nullptr},
        {"FechaEntrega", "2025-03-02", false, "A: ¡La Fecha de Entrega no puede ser menor que la Fecha del Pedido!"},
        {"FechaEntrega", "2025-03-08", true, "I: La Fecha de Entrega es Sábado o Domingo"},
        {"FechaEntregaJIT", "2025-03-01", false,
         "A: ¡La Fecha de Entrega JIT no puede ser menor que la Fecha del Pedido!"},
        {"Estado", "X", false, "A: ¡ El valor \"X\" de la columna \"Estado\" no es correcto !"},
        {"Estado", "Anulado", true, nullptr},
    };
    reglas->ListasColumnas.insert(QStringLiteral("Estado"),
                                  {QStringLiteral("Estado"), {QStringLiteral("Pendiente"), QStringLiteral("Anulado")}});
    for (const auto &c : casos) {
        mensajes.Mostrados.clear();
        lineas->FieldByName(QString::fromLatin1(c.campo))
            ->SetValue(QString::fromLatin1(c.campo).startsWith(u"Fecha")
                           ? QVariant(QDateTime(QDate::fromString(QString::fromLatin1(c.valor), Qt::ISODate), {}))
                           : QVariant(QString::fromLatin1(c.valor)));
        EXPECT_EQ(reglas->ValidacionLinea(QString::fromLatin1(c.campo)), c.valido) << c.campo << c.valor;
        QStringList vistos;
        for (const auto &m : mensajes.Mostrados)
            vistos << m.Tipo + QStringLiteral(": ") + m.Texto;
        EXPECT_EQ(vistos, c.mensaje ? QStringList{QString::fromUtf8(c.mensaje)} : QStringList()) << c.campo << c.valor;
        lineas->FieldByName(QString::fromLatin1(c.campo))->Clear();
    }
    // The just-in-time date on the 20th less the customer's 3 transit days.
    lineas->FieldByName(QStringLiteral("FechaEntregaJIT"))->SetAsDateTime(QDateTime(QDate(2025, 3, 20), {}));
    EXPECT_TRUE(reglas->ValidacionLinea(QStringLiteral("FechaEntregaJIT")));
    EXPECT_EQ(lineas->FieldByName(QStringLiteral("FechaEntrega"))->AsDateTime().date(), QDate(2025, 3, 17));
    lineas->Cancel();
}

TEST_F(ReglasPedidoTest, ATotalIsSplitByTheOptimalBatch)
{
    Empresa("INSERT INTO CLIEARTR (CodigoCliente, CodigoArticulo, Linea, DesdeFecha, HastaFecha, DesdeCantidad, "
            "HastaCantidad, PrecioVenta) VALUES (1, 'A-001', 1, '2025-01-01', '2025-12-31', 10, 10, 8)");
    const struct
    {
        const char *articulo;
        int total;
        QStringList lineas;
    } casos[] = {
        {"A-001", 25, {QStringLiteral("1|20|8|160"), QStringLiteral("2|5|10|50")}},
        {"A-001", 7, {QStringLiteral("1|7|10|70")}},
        {"B-002", 3, {QStringLiteral("1|3|4|12")}},
    };
    for (const auto &c : casos) {
        Empresa("DELETE FROM LPEDIDO");
        Empresa("DELETE FROM PEDIDO");
        Abrir();
        lineas->Refresh();
        lineas->SetOnNewRecord([this](TDataSet *) {
            lineas->FieldByName(QStringLiteral("NumeroRegistro"))->SetAsInteger(1);
            reglas->NuevaLinea();
        });
        ASSERT_TRUE(reglas->GenerarLineaRangosLoteOptimo(QString::fromLatin1(c.articulo), Decimal(c.total)));
        EXPECT_TRUE(reglas->MotivoGrabacion.isEmpty());
        EXPECT_EQ(Filas(QStringLiteral("SELECT Linea, Cantidad, Precio, Importe FROM LPEDIDO ORDER BY Linea")),
                  c.lineas)
            << c.articulo << c.total;
        lineas->SetOnNewRecord(nullptr);
    }
}

TEST_F(ReglasPedidoTest, EcoTaxLinesAreOnePerEcoArticleInCodeOrder)
{
    Empresa("CREATE TABLE ECOARTIC (CodigoArticulo VARCHAR(30), CodigoArticuloEco VARCHAR(30))");
    Empresa("INSERT INTO ARTICULO (Codigo, Descripcion, TipoIVA) VALUES ('ECO-B', 'Ecotasa B', 1), ('ECO-A', "
            "'Ecotasa A', 1), ('C-003', 'Arandela', 1)");
    Empresa("INSERT INTO TARIFA (CodigoArticulo, NumeroTarifa, Precio) VALUES ('ECO-A', 1, 0.1), ('ECO-A', 2, 0.25), "
            "('ECO-B', 1, 1)");
    Empresa("INSERT INTO ECOARTIC (CodigoArticulo, CodigoArticuloEco) VALUES ('A-001', 'ECO-A'), ('B-002', 'ECO-A'), "
            "('C-003', 'ECO-B')");
    Abrir();
    Linea(1, 1, "2", "20", "21", "0", QStringLiteral("Pendiente"), QStringLiteral("A-001"));
    Linea(1, 2, "3", "12", "10", "0", QStringLiteral("Pendiente"), QStringLiteral("B-002"));
    Linea(1, 3, "1", "1", "21", "0", QStringLiteral("Pendiente"), QStringLiteral("C-003"));
    // A generated line left from before goes.
    Linea(1, 9005, "9", "9", "21", "0", QStringLiteral("Pendiente"), QStringLiteral("ECO-X"));
    ASSERT_TRUE(reglas->GenerarLineasImpuestoEcologico());
    EXPECT_EQ(
        Filas(QStringLiteral("SELECT Linea, CodigoArticulo, Descripcion, Cantidad, Precio, Importe, PorcentajeIVA "
                             "FROM LPEDIDO WHERE Linea >= 9000 ORDER BY Linea")),
        (QStringList{QStringLiteral("9000|ECO-A|Ecotasa A|5|0.25|1.25|21"),
                     QStringLiteral("9001|ECO-B|Ecotasa B|1|1|1|21")}));
    // A customer from abroad keeps what its order has.
    Empresa("UPDATE CLIENTE SET Origen = 'Extranjero'");
    Empresa("DELETE FROM LPEDIDO WHERE Linea = 3");
    ASSERT_TRUE(reglas->GenerarLineasImpuestoEcologico());
    EXPECT_EQ(Filas(QStringLiteral("SELECT COUNT(*) FROM LPEDIDO WHERE Linea >= 9000")),
              QStringList{QStringLiteral("2")});
}

TEST_F(ReglasPedidoTest, TheCardPaymentIndicatorFollowsRequestLinkAndPayment)
{
    const QDate hoy(2025, 3, 10);
    const QDateTime ayer(hoy.addDays(-1), QTime(18, 0)), nada;
    const struct
    {
        QDateTime solicitud, pago;
        int caducidad;
        const char *color;
    } casos[] = {
        {nada, nada, 1, "Blanco"}, {QDateTime(hoy, QTime(9, 0)), nada, 3, "Rojo"},  {ayer, nada, 1, "Rojo"},
        {ayer, nada, 3, "Morado"}, {ayer, QDateTime(hoy, QTime(8, 0)), 1, "Verde"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(TReglasPedido::SemaforoTPVVirtual(c.solicitud, c.pago, c.caducidad, hoy), c.color) << c.color;
}

// A field named by the rules is the one its table holds now: a table opened again on other columns gives its own.
TEST_F(ReglasPedidoTest, AFieldNamedByTheRulesIsTheOneItsTableHoldsNow)
{
    struct TCampos : TReglasDocumento
    {
        using TReglasDocumento::C;
        using TReglasDocumento::L;
        using TReglasDocumento::TReglasDocumento;
    } campos(cabecera, lineas);
    Pedido(1, QStringLiteral("CodigoMoneda = 3"));
    Empresa("UPDATE CLIENTE SET CodigoMoneda = 5");
    Empresa(
        "INSERT INTO LPEDIDO (NumeroRegistro, Linea, CodigoArticulo, Cantidad, Precio) VALUES (1, 1, 'A-001', 1, 7)");
    const struct
    {
        TQVNTable *Tabla;
        const char *Nombre, *Campo, *Valor;
    } casos[] = {
        {lineas, "LPEDIDO", "Precio", "7"},         {lineas, "TARIFA", "Precio", "10"},
        {lineas, "LPEDIDO", "Precio", "7"},         {cabecera, "PEDIDO", "CodigoMoneda", "3"},
        {cabecera, "CLIENTE", "CodigoMoneda", "5"}, {cabecera, "PEDIDO", "CodigoMoneda", "3"},
    };
    for (const auto &c : casos) {
        c.Tabla->Close();
        c.Tabla->SetTableName(QString::fromLatin1(c.Nombre));
        c.Tabla->Open();
        c.Tabla->First();
        TField *campo = c.Tabla == lineas ? campos.L(c.Campo) : campos.C(c.Campo);
        EXPECT_EQ(campo, c.Tabla->FieldByName(QString::fromLatin1(c.Campo))) << c.Nombre;
        EXPECT_EQ(campo->AsBCD().Normalized().ToString(), QString::fromLatin1(c.Valor)) << c.Nombre;
    }
}

// Every field a rule names is its own, however many names the rules use and in whatever order: a few names
// first, then again among many more, then all of them again backwards.
TEST_F(ReglasPedidoTest, EveryFieldNamedByTheRulesIsItsOwn)
{
    struct TCampos : TReglasDocumento
    {
        using TReglasDocumento::L;
        using TReglasDocumento::TReglasDocumento;
    } campos(cabecera, lineas);
    // Each name in three texts of its own: three literals that name the same field.
    std::vector<QByteArray> nombres;
    for (int copia = 0; copia < 3; ++copia)
        for (TField *campo : lineas->FieldList())
            nombres.push_back(campo->FieldName().toUtf8());
    ASSERT_GT(nombres.size(), 64u);
    const auto comprobar = [&](std::size_t Desde, std::size_t Hasta, bool Atras) {
        for (std::size_t n = Desde; n < Hasta; ++n) {
            const QByteArray &nombre = nombres[Atras ? Hasta - 1 - n + Desde : n];
            EXPECT_EQ(campos.L(nombre.constData()), lineas->FieldByName(QString::fromUtf8(nombre)))
                << nombre.constData();
        }
    };
    comprobar(0, 5, false);
    comprobar(0, nombres.size(), false);
    comprobar(0, nombres.size(), true);
    // A name built at run time, one buffer holding each name in turn: each text finds its own field, never the
    // one the buffer's earlier text found.
    char nombre[64];
    for (int vuelta = 0; vuelta < 2; ++vuelta)
        for (TField *campo : lineas->FieldList()) {
            qstrncpy(nombre, campo->FieldName().toUtf8().constData(), sizeof nombre);
            EXPECT_EQ(campos.L(nombre), campo) << nombre;
        }
}

// The order's net weight is stored as its lines give it, whatever the header held and the file stored before.
TEST_F(ReglasPedidoTest, TheNetWeightIsStoredAsTheLinesGiveIt)
{
    Empresa("UPDATE ARTICULO SET MasaNeta = 2 WHERE Codigo = 'A-001'");
    Abrir();
    Empresa("INSERT INTO LPEDIDO (NumeroRegistro, Linea, CodigoArticulo, Cantidad, Estado) VALUES (1, 1, 'A-001', 3, "
            "'Pendiente')");
    const struct
    {
        const char *EnCabecera, *Guardado;
    } casos[] = {{"NULL", "NULL"}, {"6", "6"}, {"6", "5"}, {"5", "6"}, {"5", "NULL"}};
    for (const auto &c : casos) {
        Empresa(QStringLiteral("UPDATE PEDIDO SET PesoNeto = %1").arg(QLatin1String(c.EnCabecera)));
        cabecera->Refresh();
        Empresa(QStringLiteral("UPDATE PEDIDO SET PesoNeto = %1").arg(QLatin1String(c.Guardado)));
        const std::optional<TTotalesPedido> totales = reglas->CalculoPesoNeto();
        ASSERT_TRUE(totales.has_value());
        EXPECT_EQ(totales->PesoNeto, Decimal(6)) << c.EnCabecera << '/' << c.Guardado;
        EXPECT_EQ(Filas(QStringLiteral("SELECT PesoNeto FROM PEDIDO WHERE NumeroRegistro = 1")), QStringList{"6"})
            << c.EnCabecera << '/' << c.Guardado;
    }
}

// A figure that follows from the order's lines is left as stored, with the rule's warning, when the lines cannot be
// read: a failed reading is neither a weight of 0 nor a base below the customer's threshold for paid freight.
TEST_F(ReglasPedidoTest, AFigureTheLinesCannotGiveIsLeftAsStored)
{
    // The line's weight would pass 38 digits: the reading of the order's lines fails.
    Empresa("UPDATE ARTICULO SET MasaNeta = 99999999999999999999 WHERE Codigo = 'A-001'");
    Empresa("UPDATE CLIENTE SET TipoPortes = '', PortesPagadosDesde = 100");
    Abrir();
    Empresa("UPDATE PEDIDO SET PesoNeto = 6, TipoPortes = 'Pagados', ImportePortes = 0");
    Empresa("INSERT INTO LPEDIDO (NumeroRegistro, Linea, CodigoArticulo, Cantidad, Importe, PorcentajeIVA, Estado) "
            "VALUES (1, 1, 'A-001', 99999999999999999999, 200, 21, 'Pendiente')");
    cabecera->Refresh();
    const struct
    {
        const char *Regla;
        std::function<void()> Calcular;
        const char *Columna, *Guardado, *Aviso;
    } casos[] = {
        {"CalculoPesoNeto", [this] { EXPECT_FALSE(reglas->CalculoPesoNeto().has_value()); }, "PesoNeto", "6",
         "¡El peso neto no ha sido calculado!"},
        {"CalculoPortes", [this] { reglas->CalculoPortes(); }, "TipoPortes", "Pagados",
         "¡El tipo de portes no ha sido reasignado!"},
    };
    for (const auto &c : casos) {
        mensajes.Mostrados.clear();
        c.Calcular();
        EXPECT_EQ(Filas(QStringLiteral("SELECT %1 FROM PEDIDO WHERE NumeroRegistro = 1").arg(QLatin1String(c.Columna))),
                  QStringList{QString::fromLatin1(c.Guardado)})
            << c.Regla;
        QStringList vistos;
        for (const auto &m : mensajes.Mostrados)
            vistos << m.Texto;
        EXPECT_EQ(vistos, QStringList{QString::fromUtf8(c.Aviso)}) << c.Regla;
    }
}
