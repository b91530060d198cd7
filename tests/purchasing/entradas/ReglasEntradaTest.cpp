// The receipt rules without a window: the supplier's defaults, the line
// checks (the supplier's own code, subcontracted operations, work-order
// units) and a line's values as each column is left (the amount in cascade,
// the quantity bands only for a new quantity, the quality warehouse).
#include "../DocumentoCompraPrueba.h"
#include "../EntradasFixture.h"

#include <genew/db/QVNTable.h>
#include <platform/data/Field.h>
#include <purchasing/entradas/ReglasEntrada.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Runs the receipt rules straight on the ENTRADA and LENTRADA tables, with no form in between.
// SetUp leaves the header on receipt 5 and a new line appended but not posted, on which the cases
// work. Escribir writes a column and lets the rules react, returning false when they refuse the
// value, and Valores then reads the line back as texts joined by a bar. The rules object works on
// both tables, so it is created after them and released before the base fixture takes its own
// apart.
class ReglasEntradaTest : public EntradasFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(EntradasFixture::SetUp());
        ASSERT_TRUE(
            EmpresaConTablas({QStringLiteral("PROVARTI"), QStringLiteral("PROVARTR"), QStringLiteral("NALMACEN")}));
        Empresa("UPDATE PARAGENE SET IVA1 = 21, NumeroDtosLineaCompra = 3");
        Empresa("UPDATE ARTICULO SET TipoIVA = 1");
        // The parameters were changed by SQL, so the module's table is read again before the rules
        // are built.
        Modulo().ParamGenerales->Refresh();
        // The module also holds the rates in an array of its own, so rate 1 is set there too. With
        // the articles at VAT type 1, a line then shows 21.
        Modulo().PorcentajeIVA[1] = Decimal(21);
        Entrada(5);
        cabecera = TablaEmpresa(QStringLiteral("ENTRADA"));
        lineas = TablaEmpresa(QStringLiteral("LENTRADA"));
        ASSERT_TRUE(cabecera->FindKey({5}));
        reglas = std::make_unique<TReglasEntrada>(cabecera, lineas);
        lineas->Append();
        lineas->FieldByName(QStringLiteral("NumeroRegistro"))->SetAsInteger(5);
        ASSERT_TRUE(reglas->NuevaLinea());
    }
    void TearDown() override
    {
        // Released first, while the two tables it was given still exist.
        reglas.reset();
        EntradasFixture::TearDown();
    }
    bool Escribir(const char *Campo, const QString &Valor) { return EscribirColumna(*reglas, Campo, Valor); }
    QString Valores(const char *Campos) { return ValoresLinea(*reglas, Campos); }

    TQVNTable *cabecera = nullptr;
    TQVNTable *lineas = nullptr;
    std::unique_ptr<TReglasEntrada> reglas;
};

TEST_F(ReglasEntradaTest, AmountInCascadeAndBandsOnlyForANewQuantity)
{
    ASSERT_TRUE(Escribir("CodigoArticulo", QStringLiteral("A-001")));
    EXPECT_EQ(Valores("Linea,PorcentajeIVA"), QStringLiteral("1|21"));
    // The band covers 0 to 1000 units throughout 2026 at a price of 7. It is stored after the
    // article was chosen, so its price can reach the line only through a later column.
    Empresa("INSERT INTO PROVARTR (CodigoProveedor, CodigoArticulo, Linea, DesdeFecha, HastaFecha, DesdeCantidad, "
            "HastaCantidad, PrecioCompra) VALUES (1, 'A-001', 1, '2026-01-01', '2026-12-31', 0, 1000, 7)");
    // The rows run in order on one line, so an amount depends on the rows before it. The quantity
    // 2 brings in the band's 7 and gives 14; typing 12,34 afterwards gives 24,68 because the band
    // is not applied again.
    struct Caso
    {
        const char *Campo, *Valor, *Importe;
    } casos[] = {{"Precio", "12,34", "0"},
                 {"Cantidad", "2", "14"},
                 {"Precio", "12,34", "24,68"},
                 {"Dto1", "10", "22,21"},
                 {"Dto2", "5", "21,1"}};
    // The discounts apply one on the other: 24,68 less 10 % is 22,21, and less a further 5 % is
    // 21,1. Adding them into 15 % would give 20,98.
    for (const Caso &c : casos) {
        ASSERT_TRUE(Escribir(c.Campo, QString::fromLatin1(c.Valor)));
        EXPECT_EQ(Valores("Importe"), QString::fromLatin1(c.Importe)) << c.Campo << " " << c.Valor;
    }
    // The typed price survives the discounts; writing those does not bring the band's 7 back.
    EXPECT_EQ(Valores("Precio"), QStringLiteral("12,34"));
}

TEST_F(ReglasEntradaTest, ArticleChecks)
{
    Empresa("INSERT INTO PROVARTI (CodigoProveedor, CodigoArticulo, CodigoAlternativo) VALUES (1, 'A-001', 'SU-1')");
    Empresa("UPDATE ARTICULO SET TextoAviso = 'Frágil·Arriba' WHERE Codigo = 'A-001'");
    QString aviso;
    // The hook keeps a reference to the local text, so it is cleared below once the article has
    // been written; left in place, it would point to a variable that no longer exists after the
    // case.
    TModuloDatos::Ganchos().VisualizarDetalle = [&aviso](const QString &Titulo, const QString &Texto) {
        aviso = Titulo + u':' + Texto;
    };
    ASSERT_TRUE(Escribir("CodigoArticulo", QStringLiteral("SU-1")));
    TModuloDatos::Ganchos().VisualizarDetalle = nullptr;
    EXPECT_EQ(Valores("CodigoArticulo"), QStringLiteral("A-001"));
    // The middle dot in the stored notice stands for a line break and is shown as CR LF.
    EXPECT_EQ(aviso, QStringLiteral("Aviso de Recepción:Frágil\r\nArriba"));

    Empresa("CREATE TABLE OORDEN (NumeroOrden INT, NumeroSecuencia INT, TipoOperacion VARCHAR(10), Cantidad FLOAT)");
    Empresa("INSERT INTO OORDEN VALUES (12, 30, 'Externa', 4), (12, 40, 'Interna', 4)");
    // The list of messages is compared whole below, so earlier ones are dropped here.
    mensajes.Mostrados.clear();
    EXPECT_TRUE(Escribir("CodigoArticulo", QStringLiteral("OF:12/30")));
    // Order 12, sequence 30 is external, so the line takes its quantity of 4 and keeps the typed
    // reference as its destination.
    EXPECT_EQ(Valores("Destino,Cantidad"), QStringLiteral("OF:12/30|4"));
    EXPECT_FALSE(Escribir("CodigoArticulo", QStringLiteral("OF:12/40")));
    // Sequence 40 exists but is internal, while order 13 does not exist; hence two different
    // refusals, in that order.
    EXPECT_FALSE(Escribir("CodigoArticulo", QStringLiteral("OF:13/30")));
    EXPECT_EQ(mensajes.Textos(), (QStringList{QStringLiteral("¡La operación no es Externa!"),
                                              QStringLiteral("¡No existe el Artículo ni la Orden de Fabricación!")}));

    Empresa("CREATE TABLE UDADCOM (NumeroOrden INT, Unidad VARCHAR(10), CodigoArticulo VARCHAR(30), Cantidad FLOAT)");
    Empresa("INSERT INTO UDADCOM VALUES (3, 'U1', 'B-002', 6)");
    EXPECT_TRUE(Escribir("CodigoArticulo", QStringLiteral("UC:3/U1")));
    // A unit reference is replaced by the article it holds: unit U1 of order 3 gives B-002 and a
    // quantity of 6, with the reference moved to the destination.
    EXPECT_EQ(Valores("CodigoArticulo,Destino,Cantidad"), QStringLiteral("B-002|UC:3/U1|6"));
}

TEST_F(ReglasEntradaTest, SupplierDefaultsAndQualityWarehouse)
{
    Empresa("UPDATE PROVEEDR SET DtoComercial = 3, TipoPortes = '', CodigoMoneda = 9");
    // The defaults are written into the header's fields, which need the table in edit state.
    cabecera->Edit();
    ASSERT_TRUE(reglas->DefectosCliente(1));
    EXPECT_EQ(cabecera->FieldByName(QStringLiteral("DtoComercial"))->AsString(), QStringLiteral("3"));
    EXPECT_EQ(cabecera->FieldByName(QStringLiteral("Cambio"))->AsString(), QStringLiteral("1"));
    EXPECT_FALSE(reglas->DefectosCliente(99));
    EXPECT_EQ(mensajes.Textos().last(), QStringLiteral("¡ No existe el Proveedor !"));
    // Drops the defaults just checked, so the stored header is left as it was.
    cabecera->Cancel();

    Empresa("UPDATE PARAALMA SET AlmacenSalida = 'GEN', AlmacenCalidad = 'CAL'");
    Empresa("CREATE TABLE GCNTROL (Codigo VARCHAR(10), PiezasContables VARCHAR(2))");
    Empresa("INSERT INTO GCNTROL VALUES ('G1', 'NO'), ('G2', 'SI')");
    Empresa("UPDATE ARTICULO SET CodigoGama = 'G1' WHERE Codigo = 'A-001'");
    // B-002 lists two codes parted by CR LF. G1 says NO and G2 says SI, so the quality warehouse
    // is expected as soon as one of them asks for it; A-001, with G1 alone, goes to the general
    // one.
    Empresa("UPDATE ARTICULO SET CodigoGama = 'G1' + CHAR(13) + CHAR(10) + 'G2' WHERE Codigo = 'B-002'");
    // The warehouse parameters were changed by SQL and are read again, since the static call below
    // receives just the article.
    TModuloDatos::RefrescarTabla(almacen->Parametros);
    EXPECT_EQ(TReglasEntrada::AlmacenEntradaCalidad(QStringLiteral("A-001")), QStringLiteral("GEN"));
    EXPECT_EQ(TReglasEntrada::AlmacenEntradaCalidad(QStringLiteral("B-002")), QStringLiteral("CAL"));
}

} // namespace
