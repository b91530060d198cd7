// The ledger's services around posting: automatic batch numbers, inventory
// dates, kit assembly, article registration and costing, inventory documents
// and the ledger lookups.
#include "AlmacenFixture.h"

#include <platform/os/Clock.h>

using namespace qvn;
using namespace qvn::test;

namespace {

class ServiciosAlmacenTest : public AlmacenFixture
{
protected:
    void SetUp() override
    {
        AlmacenFixture::SetUp();
        Parametros();
        Articulo(QStringLiteral("A"));
    }
    void TearDown() override
    {
        almacen->Ganchos() = ganchos;
        AlmacenFixture::TearDown();
    }
    // The module's own hooks, put back after a test replaces them.
    const TMDAlmacen::TGanchosAlmacen ganchos = TMDAlmacen::Ganchos();
};

TEST_F(ServiciosAlmacenTest, AutomaticBatchNumbersFollowThePattern)
{
    Empresa(QStringLiteral("CREATE TABLE ORDEN (Numero INTEGER PRIMARY KEY, NumeroLote VARCHAR(20))"));
    Empresa(QStringLiteral("INSERT INTO ORDEN (Numero, NumeroLote) VALUES (1234, 'Auto'), (55, 'L-77')"));
    struct TCaso
    {
        const char *Patron;
        int Contador;
        const char *Tipo;
        int Documento;
        int Linea;
        const char *Lote;
        int ContadorDespues;
    };
    const TCaso casos[] = {
        {"DOC:6/LIN", 0, "EOF", 1234, 2, "001234/0002", 0},
        {"DOC:6/LIN", 57, "EOF", 1234, 2, "001234/0002/00000057", 58},
        {"", 57, "SV", 1, 1, "00000057", 58},
        {"DOC:0", 0, "EC", 98, 1, "98", 0},
        {"DOC:9", 0, "EC", 98, 1, "00000098", 0},
        {"", 0, "EOF", 55, 1, "L-77", 0},
    };
    for (const TCaso &c : casos) {
        Parametros(QStringLiteral("ControlNumeroLote = 'SI', PrefijoNLote = '%1', ContadorNLote = %2")
                       .arg(QString::fromLatin1(c.Patron))
                       .arg(c.Contador));
        EXPECT_EQ(almacen->AsignaNumeroLoteAutomatico(QString::fromLatin1(c.Tipo), c.Documento, c.Linea),
                  QString::fromLatin1(c.Lote))
            << c.Patron;
        EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT ContadorNLote FROM PARAALMA")).toInt(), c.ContadorDespues);
    }
    Parametros(QStringLiteral("ControlNumeroLote = 'NO', ContadorNLote = 5"));
    EXPECT_EQ(almacen->AsignaNumeroLoteAutomatico(QStringLiteral("EC"), 1, 1), QString());
}

TEST_F(ServiciosAlmacenTest, InventoryDatesOnlyWithBatchControl)
{
    Post(Mov(QStringLiteral("I"), D("5"), D("1"), D("5"), Dia(3), Hora(9, 15, 30, 400)));
    EXPECT_FALSE(almacen->FechaUltimoInventario(QStringLiteral("A"), Dia(10)).isValid());
    Parametros(QStringLiteral("ControlNumeroLote = 'SI'"));
    EXPECT_EQ(almacen->FechaUltimoInventario(QStringLiteral("A"), Dia(10)).date(), QDate(2024, 1, 3));
    EXPECT_FALSE(almacen->FechaUltimoInventario(QStringLiteral("A"), Dia(2)).isValid());
    EXPECT_EQ(almacen->HoraInventario(QStringLiteral("A"), Dia(3)).time(), QTime(9, 15, 30));
    EXPECT_FALSE(almacen->FechaPrimerInventario(QStringLiteral("A"), Dia(4)).isValid());
    EXPECT_EQ(almacen->FechaPrimerInventario(QStringLiteral("A"), Dia(1)).date(), QDate(2024, 1, 3));
}

class MontajeTest : public ServiciosAlmacenTest
{
protected:
    void SetUp() override
    {
        ServiciosAlmacenTest::SetUp();
        Parametros(QStringLiteral("MontajeAutomatico = 'AUTO'"));
        Articulo(QStringLiteral("KIT"));
        Articulo(QStringLiteral("C1"));
        Articulo(QStringLiteral("C2"));
        Articulo(QStringLiteral("W"));
        Empresa(QStringLiteral("UPDATE ARTICULO SET MontajeAutomatico = 'SI' WHERE Codigo = 'KIT'"));
        Empresa(QStringLiteral("CREATE TABLE COMPONEN (CodigoArticulo VARCHAR(30), CodigoRuta VARCHAR(10), "
                               "NumeroSecuencia INTEGER, CodigoComponente VARCHAR(30), CodigoRutaComponente "
                               "VARCHAR(10), Cantidad DECIMAL(28,8), Tipo VARCHAR(20))"));
        Empresa(QStringLiteral("INSERT INTO COMPONEN VALUES ('KIT', '', 1, 'C1', 'R1', 2, 'Pieza'), "
                               "('KIT', '', 2, 'C2', '', 1, 'Pieza'), ('KIT', '', 3, 'W', '', 0.5, 'Desperdicio'), "
                               "('KIT', '', 4, 'SUB', '', 1, 'Conjunto')"));
        almacen->Ganchos().PrecioCosteMontaje = [](const QString &, const QString &) { return D("7.5"); };
    }
    TDatosMovimiento Kit(const char *Tipo, const char *Cantidad, const QDateTime &H)
    {
        TDatosMovimiento m = Mov(QString::fromLatin1(Tipo), D(Cantidad), D("20"), D(Cantidad) * D("20"), Dia(5), H,
                                 QStringLiteral("KIT"));
        m.NumeroDocumento = 300;
        m.LineaDocumento = 1;
        return m;
    }
    int Actualizar(int Numero, const TDatosMovimiento &m)
    {
        int nuevo = -1;
        EXPECT_TRUE(almacen->ActualizarMovimiento(Numero, m, nuevo));
        return nuevo;
    }
    QStringList Montaje()
    {
        QStringList filas;
        auto consulta = Conexion(QStringLiteral("Database"))
                            ->Prepare(QStringLiteral("SELECT TipoMovimiento, CodigoArticulo, Cantidad, Fecha, Hora, "
                                                     "Version FROM MOVIMTO WHERE CodigoArticulo <> 'KIT' OR "
                                                     "TipoMovimiento <> 'SV' ORDER BY Numero"));
        consulta->Execute();
        while (consulta->Next())
            filas << consulta->Value(0).toString() + u' ' + consulta->Value(1).toString() + u' ' +
                         Decimal::FromVariant(consulta->Value(2))->Normalized().ToString() + u' ' +
                         consulta->Value(3).toDate().toString(Qt::ISODate) + u' ' +
                         consulta->Value(4).toTime().toString(QStringLiteral("HH:mm:ss.zzz")) + u' ' +
                         consulta->Value(5).toString();
        return filas;
    }
};

TEST_F(MontajeTest, AKitSaleAssemblesTheKitFirst)
{
    const int venta = Actualizar(0, Kit("SV", "2", Hora(10)));
    EXPECT_GT(venta, 0);
    EXPECT_EQ(Montaje(), (QStringList{"EOF KIT 2 2024-01-05 09:59:51.360 ", "SOF C1 4 2024-01-05 09:59:51.360 R1",
                                      "SOF C2 2 2024-01-05 09:59:51.360 ", "EDE W 1 2024-01-05 09:59:51.360 "}));
    EXPECT_EQ(Filas(QStringLiteral("TipoMovimiento = 'EOF' AND Precio = 7.5 AND Importe = 15")), 1);
    EXPECT_EQ(mensajes.Mostrados.size(), 0);

    // Its quantity changed twice: one set of assembly rows, waste included.
    const int segunda = Actualizar(venta, Kit("SV", "3", Hora(10)));
    Actualizar(segunda, Kit("SV", "1", Hora(10)));
    EXPECT_EQ(Montaje(), (QStringList{"EOF KIT 1 2024-01-05 09:59:51.360 ", "SOF C1 2 2024-01-05 09:59:51.360 R1",
                                      "SOF C2 1 2024-01-05 09:59:51.360 ", "EDE W 0.5 2024-01-05 09:59:51.360 "}));
}

TEST_F(MontajeTest, EarlySalesAndReturnsCrossTheDay)
{
    Actualizar(0, Kit("SV", "1", Hora(0, 0, 5)));
    EXPECT_TRUE(Montaje().first().endsWith(QStringLiteral("2024-01-04 23:59:42.720 ")));

    Empresa(QStringLiteral("DELETE FROM MOVIMTO"));
    int devolucion = 0;
    ASSERT_TRUE(almacen->InsertarMovimiento(Kit("EDV", "1", Hora(10)), {}, devolucion));
    ASSERT_TRUE(almacen->InsertarMovimientosMontaje(devolucion));
    EXPECT_EQ(Montaje(), (QStringList{"EDV KIT 1 2024-01-05 10:00:00.000 ", "SOF KIT 1 2024-01-05 10:00:08.640 ",
                                      "EOF C1 2 2024-01-05 10:00:08.640 R1", "EOF C2 1 2024-01-05 10:00:08.640 ",
                                      "EOF W 0.5 2024-01-05 10:00:08.640 "}));
}

TEST_F(MontajeTest, DecliningTheQuestionPostsTheSaleAlone)
{
    Parametros(QStringLiteral("MontajeAutomatico = 'SI'"));
    mensajes.Respuestas = {QStringLiteral("NO")};
    EXPECT_GT(Actualizar(0, Kit("SV", "2", Hora(10))), 0);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("C")),
              QStringList{QStringLiteral("¿Desea incluir los movimientos de montaje ahora?")});
    EXPECT_EQ(Filas(), 1);
}

TEST_F(MontajeTest, AProductionEntryEarlyInTheDayLosesItsComponentsWhenDeleted)
{
    int entrada = 0;
    ASSERT_TRUE(almacen->InsertarMovimiento(Kit("EOF", "1", Hora(0, 0, 2)), {}, entrada));
    ASSERT_TRUE(almacen->InsertarMovimientosMontaje(entrada));
    EXPECT_EQ(Filas(), 4);
    ASSERT_TRUE(almacen->EliminarMovimientosMontaje(entrada));
    EXPECT_EQ(Filas(), 1);
}

TEST_F(ServiciosAlmacenTest, ArticlesAreCreatedOnlyByUsersWithFullAccess)
{
    mensajes.Respuestas = {QStringLiteral("SI")};
    Empresa(QStringLiteral("DELETE FROM ARTICULO"));
    AltaUsuario(QStringLiteral("LECTOR"));
    General(QStringLiteral("UPDATE USUARIO SET ProgramasSoloLectura = 'Maestro de Artículos' WHERE Codigo = 'LECTOR'"));
    SesionAplicacion.CodigoUsuario = QStringLiteral("LECTOR");
    EXPECT_FALSE(almacen->AltaArticulo(QStringLiteral("NUEVO")));
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              QStringList{QStringLiteral("¡Ud. no tiene autorización para dar de alta artículos!")});
}

TEST_F(ServiciosAlmacenTest, AProductionEntryIsValuedAndTheFollowingRowsFollow)
{
    almacen->Ganchos().ParametrosTipoCalculoCostes = [] { return QStringLiteral("A Precio Standard"); };
    almacen->Ganchos().PrecioCosteMontaje = [](const QString &, const QString &) { return D("3"); };
    const int entrada = Post(Mov(QStringLiteral("EOF"), D("10"), D("0"), D("0"), Dia(), Hora(9)));
    const int venta = Post(Mov(QStringLiteral("SV"), D("2"), D("0"), D("0"), Dia(), Hora(10)));
    almacen->AsignarPrecioMovimiento(venta);
    EXPECT_EQ(Cifra(venta, QStringLiteral("Precio")), D("0"));
    almacen->AsignarPrecioMovimiento(entrada);
    EXPECT_EQ(Cifra(entrada, QStringLiteral("Importe")), D("30"));
    EXPECT_EQ(Cifra(venta, QStringLiteral("Importe")), D("6"));
}

TEST_F(ServiciosAlmacenTest, InventoryDocumentsTakeTheNextNumericCode)
{
    Empresa(QStringLiteral("INSERT INTO INVENT (Codigo, Descripcion) VALUES ('A7', ''), ('3', '')"));
    Post(Mov(QStringLiteral("EC"), D("10"), D("4"), D("40"), Dia(), Hora(9)));
    Articulo(QStringLiteral("SINPRECIO"));
    EXPECT_EQ(almacen->GenerarInventario(QStringLiteral("A|x|7·SINPRECIO|x|2"), QStringLiteral("Recuento"), {}),
              QStringLiteral("4"));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Importe FROM LINVENT WHERE Codigo = '4' AND CodigoArticulo = 'A'"))
                  .toDouble(),
              28.0);
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM LINVENT WHERE Precio = 0")).toInt(), 1);

    Decimal cantidad, precio, importe;
    EXPECT_EQ(almacen->GetInventarioArticulo({}, QStringLiteral("A"), Dia(2), QStringLiteral("PrecioMedio"), cantidad,
                                             precio, importe),
              D("40"));
    EXPECT_EQ(almacen->GetInventarioArticulo({}, QStringLiteral("A"), Dia(2), QStringLiteral("PrecioTarifa 3"),
                                             cantidad, precio, importe),
              D("0"));
}

TEST_F(ServiciosAlmacenTest, LedgerLookups)
{
    Parametros(QStringLiteral("ControlNumeroLote = 'SI'"));
    TDatosMovimiento m = Mov(QStringLiteral("EC"), D("5"), D("1"), D("5"), Dia(2), Hora(9));
    m.NumeroLote = QStringLiteral("L1");
    m.CodigoAlmacen = QStringLiteral("W1");
    const int primero = Post(m);
    m.Fecha = Dia(4);
    m.CodigoAlmacen = QStringLiteral("W2");
    const int segundo = Post(m);
    EXPECT_TRUE(almacen->EsUltimoMovimientoLote(QStringLiteral("A"), {}, QStringLiteral("L1"), segundo));
    EXPECT_TRUE(
        almacen->EsUltimoMovimientoLote(QStringLiteral("A"), QStringLiteral("W1"), QStringLiteral("L1"), primero));
    EXPECT_FALSE(
        almacen->EsUltimoMovimientoLote(QStringLiteral("A"), QStringLiteral("W9"), QStringLiteral("L1"), primero));
    EXPECT_TRUE(almacen->EsUltimoMovimientoLoteFecha(QStringLiteral("A"), {}, QStringLiteral("L1"), primero, Dia(3)));

    Clock::Set(QDateTime(QDate(2024, 2, 1), QTime(12, 0)));
    m.NumeroLote = QStringLiteral("L2");
    m.Fecha = Dia(3);
    Post(m);
    TDatosMovimiento inventario = Mov(QStringLiteral("I"), D("1"), D("1"), D("1"), Dia(4), Hora(8));
    Post(inventario);
    EXPECT_FALSE(almacen->ExisteNumeroLote(QStringLiteral("A"), QStringLiteral("L2")));
    EXPECT_TRUE(almacen->ExisteNumeroLote(QStringLiteral("A"), QStringLiteral("L1")));
    Clock::Reset();
}

} // namespace
