// Service notices billed through a delivery note, without a window: the
// description template, the labour as a total line or per part with its
// expenses, material parts priced by the customer's range terms, and the
// note, its links and weight written whole or not at all.
#include "VentasFixture.h"

#include <support/ImprimirQString.h>

#include <sales/ImportacionAvisos.h>

using namespace qvn;
using namespace qvn::test;
namespace ia = qvn::importacionavisos;

namespace {

// Runs the import against a company database that SetUp fills with one complete case: notice 31,
// its order 900 with two work parts and one material, and contract 4. Nueva builds the request,
// each test first changes the settings it is about, and ImportarAvisos turns the notice into note
// lines. The results are read back with Tabla as rows joined by bars, so the column order of each
// SELECT is part of what is expected. The template test calls DescripcionAviso directly with a map
// and reads no row.
class ImportacionAvisosTest : public VentasFixture
{
protected:
    void SetUp() override
    {
        Preparar({QStringLiteral("CLIENTE"), QStringLiteral("ALBARAN"), QStringLiteral("LALBARAN"),
                  QStringLiteral("RELACION"), QStringLiteral("OPERARIO"), QStringLiteral("TARIFA")},
                 QStringLiteral("NO"));
        // Exchange rate 1 and two decimals, so the expected amounts follow from the inputs without
        // a conversion.
        Empresa("INSERT INTO MONEDA (Codigo, Descripcion, Cambio, Decimales) VALUES (1, 'EUR', 1, 2)");
        Empresa("INSERT INTO CLIENTE (Codigo, Nombre, CodigoMoneda, CodigoFPago, TipoPortes) VALUES (7, 'Siete', 1, "
                "2, 'Pagados')");
        // The weight expected on the note comes from here: 4 units of A-001 at 0.5 give PesoNeto
        // 2.
        Empresa("UPDATE ARTICULO SET MasaNeta = 0.5 WHERE Codigo = 'A-001'");
        // The inserts below name no columns, so each value is bound by the column order given
        // here; a column added or moved must be followed in them.
        for (const char *tabla :
             {"CREATE TABLE AVISO (NumeroAviso INT, Fecha DATETIME, Descripcion VARCHAR(255), Situacion VARCHAR(20), "
              "CodigoCliente INT, CodigoClienteFactura INT, CodigoArticulo VARCHAR(30), Caracteristica1 VARCHAR(40), "
              "NumeroOrden INT, NumeroContrato INT, ObservacionesAlbaran TEXT)",
              "CREATE TABLE PARAGSAT (LineaAlbaran VARCHAR(255), AsignaPTrabajoAgru VARCHAR(2), AsignaPTrabajo "
              "VARCHAR(2), AsignaPMaterial VARCHAR(2), AsignaPExterior VARCHAR(2))",
              "CREATE TABLE PARAFABR (TarifaPTrabajoEnAlbaran VARCHAR(20), PrecioHoraMO FLOAT, IncluirGastosEnCostes "
              "VARCHAR(2))",
              "CREATE TABLE ORDENF (NumeroOrden INT, PrecioKilometro FLOAT)",
              "CREATE TABLE PARTEF (NumeroOrden INT, CodigoOperario INT, Fecha DATETIME, Tiempo FLOAT, Tarifa FLOAT, "
              "Importe FLOAT, ImporteGastos FLOAT, Kilometros FLOAT, CodigoOperacion VARCHAR(10))",
              "CREATE TABLE CONTINS (NumeroContrato INT, DtoReparacion FLOAT, DtoRecambio FLOAT)",
              "CREATE TABLE CODIGOOP (Codigo VARCHAR(10), Descripcion VARCHAR(40))",
              "CREATE TABLE PARTMATF (NumeroOrden INT, CodigoArticulo VARCHAR(30), Descripcion VARCHAR(40), Cantidad "
              "FLOAT, Precio FLOAT, Importe FLOAT)"})
            Empresa(QString::fromUtf8(tabla));
        // Notice 31 leads to everything else: order 900 to the parts and materials, contract 4 to
        // the discounts, customer 7 to the note's header.
        Empresa("INSERT INTO AVISO VALUES (31, '2025-05-02', 'Caldera sin presión', 'Resuelto', 7, 7, 'A-001', "
                "'Sala 2', 900, 4, 'Pasar por la tarde')");
        // In column order: the template, then grouped labour on, labour per part off, material on,
        // exterior off. The second import test turns the first three switches round.
        Empresa("INSERT INTO PARAGSAT VALUES ('\"Aviso\"+NumeroAviso+DescripcionAviso', 'SI', 'NO', 'SI', 'NO')");
        // With the rate setting empty the hourly price of 25 is not used and the parts' own rates
        // count; 'Por Defecto' brings it in.
        Empresa("INSERT INTO PARAFABR VALUES ('', 25, 'SI')");
        // The first part's 10 km at 0.4 make 4, which with its own expenses of 2 give the 6 of the
        // Gastos line.
        Empresa("INSERT INTO ORDENF VALUES (900, 0.4)");
        // 10 % off labour and 0 off parts; the expenses line is expected without any discount.
        Empresa("INSERT INTO CONTINS VALUES (4, 10, 0)");
        // The amounts agree with time by rate: 1.5 × 30 = 45 and 2 × 40 = 80. The second part has
        // neither expenses nor kilometres, so it must not produce a Gastos line.
        Empresa("INSERT INTO PARTEF VALUES (900, 1, '2025-05-02', 1.5, 30, 45, 2, 10, ''), (900, 2, '2025-05-03', 2, "
                "40, 80, 0, 0, '')");
        Empresa("INSERT INTO PARTMATF VALUES (900, 'A-001', 'Tornillo', 4, 0, 0)");
    }
    // Asks for a new note numbered 1 from notice 31 alone. The import tests share it, so what
    // differs between them lies in the database.
    ia::TImportacion Nueva()
    {
        ia::TImportacion i;
        i.Nuevo = true;
        i.NumeroAlbaran = 1;
        i.Avisos = {QStringLiteral("31")};
        return i;
    }
};

// Terms are split at the plus signs and the blanks around them do not count. Each term adds a
// space and then its text, which is why results begin with a space.
TEST_F(ImportacionAvisosTest, TheTemplateDescribesTheNotice)
{
    const QVariantMap aviso{{QStringLiteral("NumeroAviso"), 31},
                            {QStringLiteral("Fecha"), QDateTime(QDate(2025, 5, 2), QTime(0, 0))},
                            {QStringLiteral("Descripcion"), QStringLiteral("Fuga")},
                            {QStringLiteral("Caracteristica1"), QStringLiteral("Sala 2")}};
    // Otro is no known term and leaves just its space, so with the space before x the result has
    // two. DescripcionArticulo comes from the third argument, not from the map, and an empty
    // template gives an empty text without a space.
    const struct
    {
        const char *plantilla, *descripcion;
    } casos[] = {
        {"\"Aviso\"+NumeroAviso+DescripcionAviso", " Aviso 31 Fuga"},
        {"Fecha + Caracteristica1 + DescripcionArticulo", " 02/05/2025 Sala 2 Caldera"},
        {"Otro+\"x\"", "  x"},
        {"", ""},
    };
    for (const auto &c : casos)
        EXPECT_EQ(ia::DescripcionAviso(QString::fromUtf8(c.plantilla), aviso, QStringLiteral("Caldera")),
                  QString::fromUtf8(c.descripcion))
            << c.plantilla;
}

// 1.5 h at 30 and 2 h at 40 less the contract's 10 %: 3.5 h for 112.50 at
// their average rate; the kilometres are expenses; the part at its range price.
TEST_F(ImportacionAvisosTest, TheLabourIsOneTotalLineAndThePartsFollow)
{
    // A finished import returns 1 here, while the failed one further down returns 0; the messages
    // are printed because they hold the reason.
    EXPECT_EQ(ia::ImportarAvisos(Nueva()), 1) << mensajes.Textos().join(u'|').toStdString();
    // Rows with quantity 0 carry text or a heading. The rate is 125 / 3.5 = 35.714286 before the
    // discount, and 125 less 10 % is 112.5.
    EXPECT_EQ(Tabla("SELECT Linea, Descripcion, Cantidad, Precio, Dto1, Importe FROM LALBARAN ORDER BY Linea"),
              (QStringList{
                  QStringLiteral("1| Aviso 31 Caldera sin presión|0|0|0|0"), QStringLiteral("2|MANO DE OBRA|0|0|0|0"),
                  QStringLiteral("3|Mano obra (Total)|3.5|35.714286|10|112.5"), QStringLiteral("4|Gastos|1|0|0|6"),
                  QStringLiteral("5|GASTOS MATERIAL|0|0|0|0"), QStringLiteral("6|Tornillo|4|0|0|0")}));
    // Nombre is copied from the customer and Observaciones from the notice's ObservacionesAlbaran.
    EXPECT_EQ(Tabla("SELECT NumeroAlbaran, CodigoCliente, Nombre, PesoNeto, Observaciones FROM ALBARAN"),
              QStringList{QStringLiteral("1|7|Siete|2|Pasar por la tarde")});
    EXPECT_EQ(Tabla("SELECT NombreTablaA, ClaveTablaA, NombreTablaB, ClaveTablaB FROM RELACION"),
              QStringList{QStringLiteral("AVISO|31|ALBARAN|1")});
}

// Each part gets its own dated line at 25 instead of its rate of 30 or 40: 1.5 × 25 less 10 % is
// 33.75, and 2 × 25 less 10 % is 45. Expenses come right after the part they belong to.
TEST_F(ImportacionAvisosTest, ALongDescriptionAndPerPartLabour)
{
    // 42 characters, 43 with the template's leading space: the whole text is expected in
    // DescripcionAmpliada, with Descripcion left empty.
    Empresa("UPDATE AVISO SET Descripcion = 'Caldera sin presión en la sala de máquinas'");
    Empresa("UPDATE PARAGSAT SET LineaAlbaran = 'DescripcionAviso', AsignaPTrabajoAgru = 'NO', AsignaPTrabajo = "
            "'SI', AsignaPMaterial = 'NO'");
    Empresa("UPDATE PARAFABR SET TarifaPTrabajoEnAlbaran = 'Por Defecto'");
    EXPECT_EQ(ia::ImportarAvisos(Nueva()), 1) << mensajes.Textos().join(u'|').toStdString();
    EXPECT_EQ(
        Tabla("SELECT Linea, Descripcion, DescripcionAmpliada, Cantidad, Precio, Importe FROM LALBARAN ORDER BY "
              "Linea"),
        (QStringList{QStringLiteral("1|| Caldera sin presión en la sala de máquinas|0|0|0"),
                     QStringLiteral("2|MANO DE OBRA||0|0|0"), QStringLiteral("3|Mano obra (02/05/2025)||1.5|25|33.75"),
                     QStringLiteral("4|Gastos||1|0|6"), QStringLiteral("5|Mano obra (03/05/2025)||2|25|45")}));
}

TEST_F(ImportacionAvisosTest, AFailedLineLeavesNoNoteNoLinkAndNoMovement)
{
    EjecutarEnArchivo("CREATE TRIGGER Fallo BEFORE INSERT ON LALBARAN WHEN NEW.Linea = 2 BEGIN SELECT RAISE(ABORT, "
                      "'disco lleno'); END");
    EXPECT_EQ(ia::ImportarAvisos(Nueva()), 0);
    for (const char *tabla : {"ALBARAN", "LALBARAN", "RELACION", "MOVIMTO"})
        EXPECT_EQ(Tabla((std::string("SELECT COUNT(*) FROM ") + tabla).c_str()), QStringList{QStringLiteral("0")})
            << tabla;
    // The database's own text must reach the user, not just a general failure.
    EXPECT_TRUE(mensajes.Textos().join(u'|').contains(u"disco lleno")) << mensajes.Textos().join(u'|').toStdString();
}

} // namespace
