// The rules of supplier offer entry on the header and line tables: the key's
// range and a series' number, the supplier's defaults, a line's code
// resolved (supplier code, route operation, work-order unit), its price from
// the supplier's terms and bands and its amount in four rounded steps, the
// quantity in the other unit, the lines priced again after a header change
// as one unit, and a line inserted at a position.
#include "OfProveedorFixture.h"

#include <support/ImprimirQString.h>

#include <genew/db/QVNTable.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/data/Field.h>
#include <supplierquotes/ReglasOfertaProveedor.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// The rules object is tried without any form, on the header and line tables it is built over. The
// member columna plays the part of the grid's current column: the rules ask for it through
// ColumnaActual, and Teclear sets it, writes the value, marks the column as modified and returns
// the verdict of ValidacionLinea. SetUp leaves offer 1 open with the lines limited to it. Tests
// that write by SQL must refresh the tables, or call Abrir again, before the rules can see the
// change.
class ReglasOfertaProveedorTest : public OfProveedorFixture
{
protected:
    void SetUp() override
    {
        OfProveedorFixture::SetUp();
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("OPERCION")}));
        // Three kinds of article: A-001 has a notice and no other unit, C is also bought by "CAJ"
        // with a factor of 12, and T has neither.
        Empresa("INSERT INTO ARTICULO (Codigo, Descripcion, UnidadMedida, UnidadAlternativaCompra, "
                "FactorConversionCompra, TextoAviso, Version) VALUES ('A-001', 'Tubo', 'M', '', 0, "
                "'Aviso de Oferta de Proveedor:\r\nSolo en barras de 6 m', 'V1'), ('C', 'Caja', 'UD', 'CAJ', 12, '', "
                "''), ('T', 'Tuerca', 'UD', '', 0, '', '')");
        Empresa("CREATE TABLE PROVARTI (CodigoProveedor INTEGER, CodigoArticulo VARCHAR(30), PrecioCompra FLOAT, "
                "DtoLinea1 FLOAT, DtoLinea2 FLOAT, DtoLinea3 FLOAT, Descripcion VARCHAR(40), DescripcionAmpliada "
                "TEXT, CodigoAlternativo VARCHAR(30), UnidadAlternativaCompra VARCHAR(5))");
        Empresa("CREATE TABLE PROVARTR (CodigoProveedor INTEGER, CodigoArticulo VARCHAR(30), Linea INTEGER, "
                "DesdeFecha DATETIME, HastaFecha DATETIME, DesdeCantidad FLOAT, HastaCantidad FLOAT, PrecioCompra "
                "FLOAT, DtoLinea1 FLOAT, DtoLinea2 FLOAT, DtoLinea3 FLOAT)");
        // The supplier's own terms: A-001 at 6, known to the supplier as HN-77, and T at 0.335
        // less 10%.
        Empresa("INSERT INTO PROVARTI VALUES (1, 'A-001', 6, 0, 0, 0, 'Tubo de acero', '', 'HN-77', ''), "
                "(1, 'T', 0.335, 10, 0, 0, 'Tuerca M6', '', '', '')");
        // Two bands for A-001: from 100 to 499 at 5.5 less 2% and 1%, on practically any date, and
        // from 1 to 99 at 5.8, during 2027 only.
        Empresa("INSERT INTO PROVARTR VALUES (1, 'A-001', 1, ?, ?, 100, 499, 5.5, 2, 1, 0), (1, 'A-001', 2, ?, ?, 1, "
                "99, 5.8, 0, 0, 0)",
                {QDateTime(QDate(1900, 1, 1), QTime(0, 0)), QDateTime(QDate(9940, 12, 31), QTime(0, 0)),
                 QDateTime(QDate(2027, 1, 1), QTime(0, 0)), QDateTime(QDate(2027, 12, 31), QTime(0, 0))});
        Empresa("INSERT INTO OPERCION (CodigoArticulo, CodigoRuta, NumeroOperacion, TipoOperacion, Descripcion) "
                "VALUES ('P', 'R1', 10, 'Externa', 'Zincado'), ('P', 'R1', 20, 'Interna', 'Corte')");
        Modulo().ParamGenerales->Refresh();
        cabecera = TablaEmpresa(QStringLiteral("OFERTAP"));
        lineas = TablaEmpresa(QStringLiteral("LOFERTAP"));
        reglas = std::make_unique<TReglasOfertaProveedor>(cabecera, lineas);
        // The function reads columna each time it is called, so a test moves the current column
        // just by assigning it.
        reglas->ColumnaActual = [this] { return columna; };
        visto.clear();
        // Notices to the user are kept as "title: text" instead of being shown. The hook is global
        // and captures this fixture, so TearDown has to remove it.
        TModuloDatos::Ganchos().VisualizarDetalle = [this](const QString &Titulo, const QString &Texto) {
            visto << Titulo + QStringLiteral(": ") + Texto;
        };
        Oferta(1);
        Abrir(1);
    }
    void TearDown() override
    {
        TModuloDatos::Ganchos().VisualizarDetalle = nullptr;
        OfProveedorFixture::TearDown();
    }
    void Abrir(int Numero)
    {
        // The refresh brings in rows written by SQL before the key is looked for. The range then
        // limits the line table to this offer, its first key field being the number.
        cabecera->Refresh();
        ASSERT_TRUE(cabecera->FindKey({Numero}));
        lineas->SetRange({Numero}, {Numero});
    }
    // A new line, Campo typed in its column as the user types it.
    void NuevaLinea()
    {
        lineas->Append();
        reglas->NuevaLinea();
        // Filling in the new line may mark columns as modified; clearing the list leaves only
        // those the test types.
        reglas->CamposModificados.clear();
    }
    bool Teclear(const char *Campo, const QVariant &Valor)
    {
        // The column is set before the value is written, so the rules find the right current
        // column if they ask for it meanwhile.
        columna = QString::fromLatin1(Campo);
        lineas->FieldByName(columna)->SetValue(Valor);
        reglas->CamposModificados << columna;
        return reglas->ValidacionLinea(columna);
    }
    QString Campo(const char *Nombre) const { return lineas->FieldByName(QString::fromLatin1(Nombre))->AsString(); }
    QString Importe() const { return lineas->FieldByName(QStringLiteral("Importe"))->AsBCD().Rescaled(2).ToString(); }

    TQVNTable *cabecera = nullptr;
    TQVNTable *lineas = nullptr;
    std::unique_ptr<TReglasOfertaProveedor> reglas;
    QString columna;
    QStringList visto;
};

// Goes from the key's range to a series' number, and then to what a series changes in the
// supplier's defaults.
TEST_F(ReglasOfertaProveedorTest, KeyRangeAndSeries)
{
    cabecera->Append();
    cabecera->FieldByName(QStringLiteral("NumeroOferta"))->SetAsInteger(0);
    EXPECT_FALSE(reglas->ValidacionClave());
    EXPECT_TRUE(mensajes.Textos().contains(QStringLiteral("¡ El valor debe estar entre 1 y 999999999 !")));
    cabecera->FieldByName(QStringLiteral("NumeroOferta"))->SetAsInteger(2);
    EXPECT_TRUE(reglas->ValidacionClave());
    cabecera->Cancel();

    Empresa("UPDATE PARAOPRO SET Series = 'SI'");
    Empresa("INSERT INTO SERIE (Codigo, Descripcion, NumeroDigitos, FormaPago, ModalidadIVA) VALUES (12, 'Doce', 6, "
            "4, 'Exportacion')");
    int Numero = 0;
    EXPECT_FALSE(reglas->NumeroDeSerie(QStringLiteral("13"), Numero));
    EXPECT_TRUE(mensajes.Textos().contains(QStringLiteral("¡ No existe la Serie !")));
    ASSERT_TRUE(reglas->NumeroDeSerie(QStringLiteral("12"), Numero));
    // Series 12 has numbers of six digits: 12 followed by 0001 for its first offer gives 120001.
    EXPECT_EQ(Numero, 120001);
    EXPECT_EQ(reglas->FormaPagoSerie, 4);
    EXPECT_EQ(reglas->ModalidadIVASerie, "Exportacion");
    // The series' payment method wins over the supplier's.
    Empresa("UPDATE PROVEEDR SET CodigoMoneda = 9 WHERE Codigo = 2");
    cabecera->Edit();
    // The discount is set by hand before the defaults are brought in, so the check below can tell
    // that they left it alone.
    cabecera->FieldByName(QStringLiteral("DtoEspecial"))->SetAsInteger(7);
    ASSERT_TRUE(reglas->DefectosProveedor(2));
    EXPECT_EQ(cabecera->FieldByName(QStringLiteral("CodigoFPago"))->AsInteger(), 4);
    EXPECT_EQ(cabecera->FieldByName(QStringLiteral("Nombre"))->AsString(), "Tornillos Sur");
    // A currency the company lacks is taken at 1; the special discount is never the supplier's.
    EXPECT_EQ(cabecera->FieldByName(QStringLiteral("Cambio"))->AsBCD(), Decimal(1));
    EXPECT_EQ(cabecera->FieldByName(QStringLiteral("DtoEspecial"))->AsInteger(), 7);
    reglas->SinSerie();
    // After the series is dropped, an unknown supplier is still refused with its own message.
    EXPECT_FALSE(reglas->DefectosProveedor(99));
    EXPECT_TRUE(mensajes.Textos().contains(QStringLiteral("¡ No existe el Proveedor !")));
    cabecera->Cancel();
}

TEST_F(ReglasOfertaProveedorTest, SupplierCodeBecomesTheArticleWithItsNotice)
{
    NuevaLinea();
    // HN-77 is the supplier's code for A-001. The field itself must end up with the company's
    // code, not just the description.
    ASSERT_TRUE(Teclear("CodigoArticulo", QStringLiteral("HN-77")));
    EXPECT_EQ(Campo("CodigoArticulo"), "A-001");
    // The heading line of the article's text, without its colon, becomes the title, and what
    // follows the line break becomes the text.
    EXPECT_EQ(visto, QStringList{QStringLiteral("Aviso de Oferta de Proveedor: Solo en barras de 6 m")});
    // The supplier's terms: description and price; the unit from the article when they give none.
    EXPECT_EQ(Campo("Descripcion"), "Tubo de acero");
    // No quantity has been typed yet, so the price is the 6 of the terms and not that of a band.
    EXPECT_EQ(lineas->FieldByName(QStringLiteral("Precio"))->AsBCD(), Decimal(6));
    EXPECT_EQ(Campo("UnidadMedida"), "M");
    EXPECT_EQ(Campo("Estado"), "Ofertada");
    EXPECT_EQ(lineas->FieldByName(QStringLiteral("Linea"))->AsInteger(), 1);
}

TEST_F(ReglasOfertaProveedorTest, AmountInFourRoundedSteps)
{
    NuevaLinea();
    ASSERT_TRUE(Teclear("CodigoArticulo", QStringLiteral("T")));
    ASSERT_TRUE(Teclear("Cantidad", 3));
    // 3 x 0.335 = 1.005 -> 1.01, less 10% -> 0.909 -> 0.91.
    EXPECT_EQ(Importe(), "0.91");
    // Inside a band the quantity takes its price and three discounts.
    columna = QStringLiteral("CodigoArticulo");
    ASSERT_TRUE(Teclear("CodigoArticulo", QStringLiteral("A-001")));
    // 200 falls in the band from 100 to 499: 200 x 5.5 = 1100, less 2% is 1078, less 1% is
    // 1067.22.
    ASSERT_TRUE(Teclear("Cantidad", 200));
    EXPECT_EQ(lineas->FieldByName(QStringLiteral("Precio"))->AsBCD(), Decimal::FromString(u"5.5"));
    EXPECT_EQ(lineas->FieldByName(QStringLiteral("Dto1"))->AsBCD(), Decimal(2));
    EXPECT_EQ(lineas->FieldByName(QStringLiteral("Dto2"))->AsBCD(), Decimal(1));
    EXPECT_EQ(Importe(), "1067.22");
    // Outside every band the supplier's terms price it again.
    ASSERT_TRUE(Teclear("Cantidad", 10));
    EXPECT_EQ(lineas->FieldByName(QStringLiteral("Precio"))->AsBCD(), Decimal(6));
}

TEST_F(ReglasOfertaProveedorTest, OtherUnitFollowsTheColumnTyped)
{
    // Entry in the other unit depends on this parameter, and the module's open table must be
    // refreshed to read it.
    Empresa("UPDATE PARAGENE SET CantidadUdAltCompra = 'SI'");
    Modulo().ParamGenerales->Refresh();
    NuevaLinea();
    ASSERT_TRUE(Teclear("CodigoArticulo", QStringLiteral("C")));
    // 24 in the second unit divided by the factor of 12 gives 2. Below, typing 3 in the first
    // gives 3 x 12 = 36 in the second, so the column typed decides the direction.
    ASSERT_TRUE(Teclear("Cantidad2", 24));
    EXPECT_EQ(lineas->FieldByName(QStringLiteral("Cantidad"))->AsBCD(), Decimal(2));
    ASSERT_TRUE(Teclear("Cantidad", 3));
    EXPECT_EQ(lineas->FieldByName(QStringLiteral("Cantidad2"))->AsBCD(), Decimal(36));
}

TEST_F(ReglasOfertaProveedorTest, DocumentReferences)
{
    // Each case holds a code, whether it must be accepted and the notice expected. A null notice
    // means that no message at all may appear.
    struct Caso
    {
        const char *Codigo;
        bool Valido;
        const char *Aviso;
    } Casos[] = {
        {"RU:P/R1/20", false, "¡La operación no es Externa!"},
        {"RU:P/R1/30", false, "¡No existe la operación exterior!"},
        {"UC:15/3", false, "¡No existe la Unidad Comercial!"},
        {"UE:15/3", false, "¡No existe la Unidad Externa!"},
        {"OF:120/30", false, "¡La operación no es Externa!"},
        {"RU:P/R1/10", true, nullptr},
    };
    for (const Caso &C : Casos) {
        // Cleared in every round, so a notice from an earlier case cannot satisfy a later one.
        mensajes.Mostrados.clear();
        NuevaLinea();
        EXPECT_EQ(Teclear("CodigoArticulo", QString::fromLatin1(C.Codigo)), C.Valido) << C.Codigo;
        if (C.Aviso)
            EXPECT_TRUE(mensajes.Textos().contains(QString::fromUtf8(C.Aviso))) << C.Codigo;
        else
            EXPECT_TRUE(mensajes.Mostrados.isEmpty()) << C.Codigo;
        if (C.Valido) {
            // The accepted reference is kept as the line's destination, and the description comes
            // from the operation, as P is not among the articles.
            EXPECT_EQ(Campo("Destino"), "RU:P/R1/10");
            EXPECT_EQ(Campo("Descripcion"), "Zincado");
        }
        // Drops the line whether it was accepted or not, so the next case starts from a new one.
        lineas->Cancel();
    }
}

// The header is still being inserted and has no supplier, so the line has nobody to take terms
// from and must be refused.
TEST_F(ReglasOfertaProveedorTest, ALineNeedsTheNewHeadersSupplier)
{
    cabecera->Append();
    cabecera->FieldByName(QStringLiteral("NumeroOferta"))->SetAsInteger(2);
    lineas->Append();
    lineas->FieldByName(QStringLiteral("CodigoArticulo"))->SetAsString(QStringLiteral("T"));
    EXPECT_FALSE(reglas->ValidacionLinea({}));
    EXPECT_TRUE(mensajes.Textos().contains(QStringLiteral("¡Debe asignar el Código del Proveedor!")));
    lineas->Cancel();
    cabecera->Cancel();
}

TEST_F(ReglasOfertaProveedorTest, HeaderChangePricesEveryLineAsOneUnit)
{
    // At first the tube is 10 x 6 = 60, and the nut 10 x 0.335 = 3.35, less 10% = 3.015, rounded
    // to 3.02.
    for (const char *Articulo : {"A-001", "T"}) {
        NuevaLinea();
        ASSERT_TRUE(Teclear("CodigoArticulo", QString::fromLatin1(Articulo)));
        ASSERT_TRUE(Teclear("Cantidad", 10));
        lineas->Post();
    }
    // Dated in the next year's band, the tube costs 5.8; the nut keeps its terms.
    cabecera->Edit();
    // The header's values are kept after Edit and before the changes; taken any later, they would
    // already hold the new date and show no difference.
    reglas->DatosAnteriores = Modulo().GuardaValoresAnterioresRegistro(cabecera);
    cabecera->FieldByName(QStringLiteral("Fecha"))->SetAsDateTime(QDateTime(QDate(2027, 1, 15), QTime(0, 0)));
    cabecera->FieldByName(QStringLiteral("NuestraReferencia"))->SetAsString(QStringLiteral("Obra 7"));
    ASSERT_TRUE(reglas->CambioPreciaLineas());
    // The header is posted first, so the lines are written again from its stored date and
    // reference.
    cabecera->Post();
    ASSERT_TRUE(reglas->RegrabarLineas());
    // The tube is now 10 x 5.8 = 58.00. The nut keeps its 3.02, yet its line is written too, since
    // it takes the new reference.
    EXPECT_EQ(Filas(QStringLiteral("QVNMODELO1"),
                    QStringLiteral("SELECT printf('%d|%.3f|%.2f|%s', Linea, Precio, Importe, NuestraReferencia) FROM "
                                   "LOFERTAP ORDER BY Linea")),
              (QStringList{QStringLiteral("1|5.800|58.00|Obra 7"), QStringLiteral("2|0.335|3.02|Obra 7")}));

    // A line that cannot be written leaves every line as it was.
    ArchivoEmpresa(QStringLiteral("CREATE TRIGGER falla BEFORE UPDATE ON LOFERTAP WHEN NEW.Linea = 2 BEGIN SELECT "
                                  "RAISE(ABORT, 'bloqueada'); END"));
    Empresa("UPDATE OFERTAP SET Fecha = ?", {QDateTime(QDate(2026, 12, 1), QTime(0, 0))});
    cabecera->Refresh();
    EXPECT_FALSE(reglas->RegrabarLineas());
    EXPECT_TRUE(
        mensajes.Textos().contains(QStringLiteral("¡ La transacción no ha sido completada ! Inténtelo de nuevo.")));
    EXPECT_EQ(Filas(QStringLiteral("QVNMODELO1"),
                    QStringLiteral("SELECT printf('%d|%.3f', Linea, Precio) FROM LOFERTAP ORDER BY Linea")),
              (QStringList{QStringLiteral("1|5.800"), QStringLiteral("2|0.335")}));
}

// Inserting means moving the lines from the current one onwards up by one, which is why a later
// line already ordered stands in the way.
TEST_F(ReglasOfertaProveedorTest, InsertAtAPositionAndRefusedOverAnOrderedLine)
{
    for (int l = 1; l <= 5; ++l)
        LineaOferta(1, l);
    Abrir(1);
    ASSERT_TRUE(lineas->FindKey({1, 3}));
    Empresa("INSERT INTO LPEDIDOC (NumeroPedido, Linea, NumeroOferta, LineaOferta) VALUES (1, 1, 1, 5)");
    EXPECT_FALSE(reglas->InsertarLinea());
    EXPECT_TRUE(mensajes.Textos().contains(QStringLiteral(
        "¡No es posible la inserción en la posición actual porque hay líneas de oferta asignadas a pedidos!")));
    EXPECT_EQ(Texto("SELECT COUNT(*) FROM LOFERTAP WHERE Linea = 3"), "1");
    Empresa("DELETE FROM LPEDIDOC");
    lineas->Refresh();
    ASSERT_TRUE(lineas->FindKey({1, 3}));
    ASSERT_TRUE(reglas->InsertarLinea());
    EXPECT_EQ(Filas(QStringLiteral("QVNMODELO1"), QStringLiteral("SELECT Linea FROM LOFERTAP ORDER BY Linea")),
              (QStringList{"1", "2", "4", "5", "6"}));
    lineas->Refresh();
    NuevaLinea();
    // The next new line takes the free number 3 and not 7, the one after the last.
    EXPECT_EQ(lineas->FieldByName(QStringLiteral("Linea"))->AsInteger(), 3);
    lineas->Cancel();
}

} // namespace
