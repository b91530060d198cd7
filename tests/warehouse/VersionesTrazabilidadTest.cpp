// An article's versions and routes, and the documents behind a movement or a
// batch as the tracking views name them.
#include "AlmacenFixture.h"

#include <support/ImprimirQString.h>

#include <optional>

using namespace qvn;
using namespace qvn::test;

namespace {

// Fixture with an article A that has versions and routes, and the documents that movements of
// article L point to. Movimiento posts one and returns its number, which the tests pass on to the
// tracking methods.
class VersionesTrazabilidadTest : public AlmacenFixture
{
protected:
    void SetUp() override
    {
        AlmacenFixture::SetUp();
        ASSERT_TRUE(
            EmpresaConTablas({QStringLiteral("PARAALMA"), QStringLiteral("ARTICULO"), QStringLiteral("MOVIMTO"),
                              QStringLiteral("CLIENTE"), QStringLiteral("PROVEEDR"), QStringLiteral("LALBARAN")}));
        Parametros();
        // B is both the current version and one of the others, and the list is unsorted with a
        // double space. The expected A, B, C therefore needs splitting, sorting, and dropping of
        // blanks and repeats.
        Empresa("INSERT INTO ARTICULO (Codigo, Descripcion, Version, OtrasVersiones) VALUES ('A', 'A', 'B', 'C  A "
                "B'), ('SIN', 'Sin', '', '')");
        Empresa("CREATE TABLE RUTA (CodigoArticulo VARCHAR(30), CodigoRuta VARCHAR(10), Version VARCHAR(20), "
                "Situacion VARCHAR(20))");
        // The routes differ in their state: in force, blank, NULL and discontinued. R1 appears
        // under two versions, and V2 has nothing but a discontinued route.
        Empresa("INSERT INTO RUTA VALUES ('A', 'R2', 'V1', 'En Vigor'), ('A', 'R1', 'V1', ''), ('A', 'R0', 'V2', "
                "'Discontinuada'), ('A', 'R5', 'V3', NULL), ('A', 'R1', 'V0', 'En Vigor')");
        Empresa("CREATE TABLE ENTRADA (NumeroRegistro INT, NumeroAlbaran VARCHAR(20), CodigoProveedor INT)");
        Empresa("CREATE TABLE LENTRADA (NumeroRegistro INT, Linea INT, Destino VARCHAR(30), NumeroPedido INT, "
                "LineaPedido INT)");
        Empresa("CREATE TABLE ORDEN (NumeroOrden INT, NumeroPedido INT)");
        Empresa("INSERT INTO ENTRADA VALUES (1, '123', 4), (2, 'X9', 4)");
        Empresa("INSERT INTO LENTRADA VALUES (1, 1, '', 0, 0), (2, 1, 'OF:7/10', 88, 3)");
        Empresa("INSERT INTO LALBARAN (NumeroAlbaran, Linea, NumeroFactura, NumeroRegistro, LineaRegistro) VALUES (5, "
                "1, 0, 45, 2), (5, 2, 900, 45, 3), (5, 3, 0, 0, 0)");
        Empresa("INSERT INTO ORDEN VALUES (7, 61), (8, 0)");
        Empresa("INSERT INTO CLIENTE (Codigo, Nombre) VALUES (4, 'Cliente Cuatro')");
        // Customer and supplier share the code 4 under different names, so the name returned tells
        // which table was read.
        Empresa("INSERT INTO PROVEEDR (Codigo, Nombre) VALUES (4, 'Proveedor Cuatro')");
        Articulo(QStringLiteral("L"));
    }
    // Posts a movement of one unit of L for account 4 and returns its number. Only the type, the
    // document, its line and the batch vary.
    int Movimiento(const char *Tipo, int Documento, int Linea, const char *Lote = "")
    {
        TDatosMovimiento m =
            Mov(QString::fromLatin1(Tipo), D("1"), D("1"), D("1"), Dia(2), Hora(10 + (++hora_)), QStringLiteral("L"));
        m.NumeroDocumento = Documento;
        m.LineaDocumento = Linea;
        m.CodigoCuenta = 4;
        m.NumeroLote = QString::fromLatin1(Lote);
        return Post(m);
    }
    // Raised before each post, so the first movement of a test is at 11:00 and each next one an
    // hour later.
    int hora_ = 0;
};

} // namespace

TEST_F(VersionesTrazabilidadTest, VersionsAndRoutes)
{
    EXPECT_EQ(almacen->ListaVersiones(QStringLiteral("A")), QStringLiteral("A\r\nB\r\nC\r\n"));
    EXPECT_EQ(almacen->ListaVersiones(QStringLiteral("SIN")), QString());
    EXPECT_EQ(almacen->VersionActual(QStringLiteral("A")), QStringLiteral("B"));
    EXPECT_TRUE(almacen->ExisteVersion(QStringLiteral("A"), QStringLiteral("C")));
    EXPECT_FALSE(almacen->ExisteVersion(QStringLiteral("A"), QStringLiteral("D")));
    // An article without versions does not count the empty text as one of them.
    EXPECT_FALSE(almacen->ExisteVersion(QStringLiteral("SIN"), QString()));
    const struct
    {
        const char *version, *opciones, *ruta;
    } casos[] = {
        {"V1", "", "R1"},
        {"V3", "", "R5"},
        // Only a discontinued route: the smallest in force of any version, unless asked.
        {"V2", "", "R1"},
        {"V2", "IncluirDisconinuadas", "R0"},
        {"V2", "GetRutaNula", "null"},
        {"V9", "", "R1"},
    };
    // V1 has R2 and R1, and the smaller wins. NULL counts as in force, so V3 gives R5. V2 and the
    // unknown V9 fall back on the smallest route in force of the article, R1, unless an option
    // asks for the discontinued R0 or for "null".
    for (const auto &c : casos)
        EXPECT_EQ(
            almacen->VersionARuta(QStringLiteral("A"), QString::fromLatin1(c.version), QString::fromLatin1(c.opciones)),
            QString::fromLatin1(c.ruta))
            << c.version << " " << c.opciones;
    // R1 belongs to V1 and V0, and V1 is the answer, not the lower of the two. An unknown route
    // gives an empty text.
    EXPECT_EQ(almacen->RutaAVersion(QStringLiteral("A"), QStringLiteral("R1")), QStringLiteral("V1"));
    EXPECT_EQ(almacen->RutaAVersion(QStringLiteral("A"), QStringLiteral("R9")), QString());
}

TEST_F(VersionesTrazabilidadTest, TheDocumentsBehindAMovement)
{
    const struct
    {
        const char *tipo;
        int documento, linea;
        const char *texto, *cuenta;
    } casos[] = {
        {"EC", 1, 1, "N.Alb:123", "Proveedor Cuatro"},
        {"EC", 2, 1, "Destino:OF:7/10, N.Ped:88/3, N.Alb:X9", "Proveedor Cuatro"},
        {"SV", 5, 1, "Reg.Ped:45/2", "Cliente Cuatro"},
        {"SV", 5, 2, "Fra:900, Reg.Ped:45/3", "Cliente Cuatro"},
        {"EDV", 5, 3, "", "Cliente Cuatro"},
        {"EOF", 7, 0, "Reg.Ped:61", "Cliente Cuatro"},
        {"EOF", 8, 0, "", "Cliente Cuatro"},
        {"ET", 2, 1, "", "Proveedor Cuatro"},
        {"ST", 3, 1, "", "Cliente Cuatro"},
        {"R", 1, 1, "", ""},
    };
    // Kept in the same order as casos, so that the second pass can pair each number with its
    // expected text by index.
    QList<int> numeros;
    for (const auto &c : casos) {
        numeros << Movimiento(c.tipo, c.documento, c.linea);
        EXPECT_EQ(almacen->TrazabilidadMovimiento(numeros.last()), QString::fromUtf8(c.texto)) << c.tipo << c.documento;
        EXPECT_EQ(almacen->NombreCuentaMovimiento(numeros.last()), QString::fromUtf8(c.cuenta))
            << c.tipo << c.documento;
    }
    EXPECT_EQ(almacen->TrazabilidadMovimiento(999), QString());
    // Over a run that keeps the statement prepared, each movement is read anew: a missing one after the
    // others, and a line changed between two readings.
    const TTrazabilidadesEnCurso enCurso;
    for (qsizetype i = 0; i < numeros.size(); ++i)
        EXPECT_EQ(almacen->TrazabilidadMovimiento(numeros[i]), QString::fromUtf8(casos[i].texto)) << casos[i].tipo;
    EXPECT_EQ(almacen->TrazabilidadMovimiento(999), QString());
    Empresa("UPDATE LALBARAN SET NumeroFactura = 901 WHERE Linea = 1");
    EXPECT_EQ(almacen->TrazabilidadMovimiento(numeros[2]), QStringLiteral("Fra:901, Reg.Ped:45/2"));
}

// The document tables a company has are looked up once per schema: one made
// afterwards is read from then on, also by a run that keeps the statement
// prepared once the run before the change has ended.
TEST_F(VersionesTrazabilidadTest, ADocumentTableMadeLaterIsRead)
{
    // One movement serves both passes; what changes between its readings is whether ORDENF exists.
    const int numero = Movimiento("SOF", 9, 0);
    for (const bool enCurso : {false, true}) {
        // The run lasts as long as the object, and optional lets the test begin and end it at
        // chosen points. In the first pass both stay empty, and reset does nothing.
        std::optional<TTrazabilidadesEnCurso> antes, despues;
        if (enCurso)
            antes.emplace();
        EXPECT_EQ(almacen->TrazabilidadMovimiento(numero), QString()) << enCurso;
        // The earlier run ends before the table is created, as the new table is only promised to
        // runs begun after the change.
        antes.reset();
        Empresa("CREATE TABLE ORDENF (NumeroOrden INT, NumeroPedido INT)");
        Empresa("INSERT INTO ORDENF VALUES (9, 77)");
        if (enCurso)
            despues.emplace();
        EXPECT_EQ(almacen->TrazabilidadMovimiento(numero), QStringLiteral("Reg.Ped:77")) << enCurso;
        despues.reset();
        // Takes the company back to having no ORDENF. The second pass thus also checks that a
        // table read before and then dropped gives an empty text again.
        Empresa("DROP TABLE ORDENF");
    }
}

TEST_F(VersionesTrazabilidadTest, TheDocumentsThatMovedABatch)
{
    Movimiento("EC", 1, 1, "L1");
    // Repeats the same document and line on purpose: the batch must name it once.
    Movimiento("EC", 1, 1, "L1");
    Movimiento("SV", 5, 2, "L1");
    Movimiento("EOF", 7, 0, "L1");
    Movimiento("SV", 5, 3, "L2");
    EXPECT_EQ(almacen->TrazabilidadArticulo(QStringLiteral("L"), QString(), QStringLiteral("L1")),
              QStringLiteral("RE:1/1\r\nOF:7\r\nAL:5/2\r\n"));
    // No movement of the batch carries version V9, so the filter leaves nothing.
    EXPECT_EQ(almacen->TrazabilidadArticulo(QStringLiteral("L"), QStringLiteral("V9"), QStringLiteral("L1")),
              QString());
}
