// The web basket confirmation's two tables: each basket with its own lines
// numbered from 1, copies, a long address whole, totals and theoretical
// prices only when valued and only where the customer has an agreed price;
// and the document form's format list of "Cesta" formats.
#include "ListadosPedidosFixture.h"

#include <orders/listados/ConfirmacionPedidoWeb.h>
#include <orders/listados/Pedilcnw.h>
#include <platform/report/PrintSystem.h>
#include <support/ImprimirQString.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Basket 7 belongs to customer 1, who has a net price for D'OR; basket 8 to customer 3, who has
// none; basket 9 to customer 99, who does not exist, and it has no lines. A test calls Rellenar
// and then reads back the two temporary tables it filled.
class ConfirmacionPedidoWeb : public ListadosPedidosFixture
{
protected:
    void SetUp() override
    {
        ListadosPedidosFixture::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so a test does not run on
        // without these tables.
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("PEDIWEB"), QStringLiteral("LPEDIWEB"), QStringLiteral("CLIEARTI"),
                                      QStringLiteral("TARIFA")}));
        // The three baskets use currency 2, so this abbreviation is the one expected in their
        // headers.
        Empresa("UPDATE MONEDA SET Abreviatura = 'USD' WHERE Codigo = 2");
        Empresa("INSERT INTO CLIENTE (Codigo, Nombre, CopiasPedido) VALUES (3, 'Tres', 2)");
        // The doubled quote is SQL's way of writing the article code D'OR inside a literal.
        Empresa("INSERT INTO CLIEARTI (CodigoCliente, CodigoArticulo, PrecioVenta, EsPrecioNeto) VALUES (1, 'D''OR', "
                "9.5, 'SI')");
        // 90 letters, a space and 7 digits make 98 characters, just under the 100 that the
        // Direccion column holds.
        const QString Direccion = QString(90, u'x') + QStringLiteral(" 1234567");
        for (const auto &[Numero, Cliente] : {std::pair{7, 1}, {8, 3}, {9, 99}})
            Empresa("INSERT INTO PEDIWEB (NumeroRegistro, Fecha, CodigoCliente, CodigoMoneda, Cambio, Direccion, "
                    "DtoComercial, Nombre) VALUES (?, ?, ?, 2, 1, ?, 10, 'Web')",
                    {Numero, QDate::currentDate().toString(Qt::ISODate), Cliente, Direccion});
        // Line numbers 4 and 9 leave gaps on purpose: the document must renumber them 1 and 2 and
        // keep the originals in LineaRegistro.
        Linea(7, 4, "D'OR", "95");
        Linea(7, 9, "X-999", "5");
        Linea(8, 1, "D'OR", "100");
    }
    // The customer is copied from the basket by INSERT ... SELECT, so the basket must exist first;
    // for an unknown number the SELECT yields no row and nothing is inserted. Importe is given
    // apart from quantity and price: 10 units at 1 may carry an amount of 95.
    void Linea(int Numero, int Linea, const char *Articulo, const char *Importe)
    {
        Empresa("INSERT INTO LPEDIWEB (NumeroRegistro, Linea, CodigoCliente, CodigoArticulo, Descripcion, Cantidad, "
                "Precio, Importe, PorcentajeIVA, PorcentajeRgo) SELECT ?, ?, CodigoCliente, ?, 'Enviada', 10, 1, ?, "
                "21, 0 FROM PEDIWEB WHERE NumeroRegistro = ?",
                {Numero, Linea, QString::fromUtf8(Articulo), QString::fromLatin1(Importe), Numero});
    }
    // Creates both temporary tables from their structure texts before filling them. The assertions
    // return from this helper and not from the calling test.
    void Rellenar(bool Valoradas)
    {
        ASSERT_TRUE(CreacionTablaOK(*Temporal, EstructuraCabeceraConfirmacionWeb(), SesionAplicacion.CodigoUsuario));
        ASSERT_TRUE(CreacionTablaOK(*LTemporal, EstructuraLineasConfirmacionWeb(), SesionAplicacion.CodigoUsuario));
        TRangosConfirmacion Rangos;
        Rangos.DesdeFecha = QStringLiteral("01/01/2000");
        Rangos.HastaFecha = QStringLiteral("31/12/2099");
        TConfirmacionPedidoWeb Confirmacion(*Temporal, *LTemporal, Valoradas);
        // Basket 9 has no lines but still gets its header row.
        EXPECT_EQ(Confirmacion.Rellenar(Rangos), 3);
    }
    // "Columna" of each header or line row, in order.
    QStringList De(const QList<QVariantMap> &Filas, const char *Columna)
    {
        // QVariantMap::value gives an invalid value for a name the row lacks, so a misspelt column
        // reads as an empty one.
        QStringList Valores;
        for (const QVariantMap &Fila : Filas)
            Valores << Cifra(Fila.value(QLatin1String(Columna)));
        return Valores;
    }
};

// Needs no database, as it reads just the structure texts. The title is entry 0 of the split text,
// so column n stands at index n, and the key comes last.
TEST(EstructurasConfirmacionWeb, ColumnsAsTheCestaFormatsKnowThem)
{
    const QStringList cabecera = EstructuraCabeceraConfirmacionWeb().split(QStringLiteral("\r\n"));
    const QStringList lineas = EstructuraLineasConfirmacionWeb().split(QStringLiteral("\r\n"));
    EXPECT_EQ(cabecera.first(), QStringLiteral("Tabla Temporal 1"));
    EXPECT_EQ(cabecera.filter(QStringLiteral("/C/")).size(), 49);
    EXPECT_EQ(cabecera.value(8), QStringLiteral("/C/8/Direccion/ftString/100/"));
    EXPECT_EQ(cabecera.value(25), QStringLiteral("/C/25/SuPedido/ftString/30/"));
    EXPECT_EQ(cabecera.last(), QStringLiteral("/I/1/<Primary>/NumeroRegistro"));
    EXPECT_EQ(lineas.first(), QStringLiteral("Tabla Temporal 2"));
    EXPECT_EQ(lineas.filter(QStringLiteral("/C/")).size(), 25);
    EXPECT_EQ(lineas.value(13), QStringLiteral("/C/13/PrecioTeorico/ftFloat/0/"));
    EXPECT_EQ(lineas.last(), QStringLiteral("/I/1/<Primary>/NumeroRegistro;Linea;LineaMemo"));
}

// The header totals follow from the lines. Basket 7 counts the 95 of D'OR but not the 5 of X-999;
// less 10 percent that is 85.5, and with 21 percent tax 103.455, rounded to 103.46. Basket 8 goes
// from 100 to 90 and then to 108.9.
TEST_F(ConfirmacionPedidoWeb, ValuedDocument)
{
    Rellenar(true);
    const QList<QVariantMap> C = Cabeceras(), L = Lineas();
    struct Caso
    {
        // True looks the column up in the headers, false in the lines; NumeroRegistro is checked
        // in both.
        bool Cabecera;
        const char *Columna;
        QStringList Esperado;
    } Casos[] = {
        {true, "NumeroRegistro", {"7", "8", "9"}},
        {true, "NumeroCopias", {"0", "2", "1"}}, // empty CopiasPedido, 2, no customer
        {true, "AbreviaturaMoneda", {"USD", "USD", "USD"}},
        {true, "Subtotal", {"95", "100", "0"}},
        {true, "ImporteDtoComercial", {"9.5", "10", "0"}}, // X-999 is not in the article master
        {true, "TotalPedido", {"103.46", "108.9", "0"}},
        {true, "CodigoImpreso", {"", "", ""}},
        {false, "NumeroRegistro", {"7", "7", "8"}},
        {false, "Linea", {"1", "2", "1"}},
        {false, "LineaRegistro", {"4", "9", "1"}},
        {false, "Precio", {"1", "1", "1"}},
        // Customer 1's net price; X-999 is in no master; customer 3 has no rate for D'OR.
        {false, "PrecioTeorico", {"9.5", "", "0"}},
        {false, "ImporteTeorico", {"95", "", "0"}},
        {false, "CodigoAlternativo2", {"ALT-7", "", "ALT-7"}},
    };
    for (const Caso &K : Casos)
        EXPECT_EQ(De(K.Cabecera ? C : L, K.Columna), K.Esperado) << K.Columna;
    EXPECT_EQ(C.first().value(QStringLiteral("Direccion")).toString().size(), 98) << "the long address whole";
}

// Figures must be empty and not zero, since a valued document can show a real 0, as basket 9 does.
TEST_F(ConfirmacionPedidoWeb, UnvaluedDocumentHasNoFigures)
{
    Rellenar(false);
    const QList<QVariantMap> C = Cabeceras(), L = Lineas();
    for (const char *Columna : {"Subtotal", "TotalPedido", "DtoComercial", "ImporteDtoComercial"})
        EXPECT_EQ(De(C, Columna), QStringList({"", "", ""})) << Columna;
    for (const char *Columna : {"Precio", "Importe", "PrecioTeorico", "ImporteTeorico"})
        EXPECT_EQ(De(L, Columna), QStringList({"", "", ""})) << Columna;
    // Quantities are no prices, so they stay in the unvalued document.
    EXPECT_EQ(De(L, "Cantidad"), QStringList({"10", "10", "10"}));
}

// The document printed to a PDF read back page by page: basket 7 (two
// lines, its customer's CopiasPedido empty) on one page, header and both
// lines.
TEST_F(ConfirmacionPedidoWeb, OneBasketOnOnePageOfThePdf)
{
    // The PDF is read back with this program, so the test fails at once where it is not installed.
    ASSERT_TRUE(ProgramaInstalado(QStringLiteral("/usr/bin/pdftotext")));
    TRecordingPrintSystem Impresoras;
    SetPrintSystem(&Impresoras);
    Empresa("INSERT INTO IMPRESO (Codigo, Descripcion, TipoDocumento, Modo, Formato, Instrucciones) VALUES "
            "('CW', 'Cesta web', 'Cesta', 'Grafico', 'A4', ?)",
            {Formato()});
    // The form takes its range from these variables when it is created, so they are set before
    // Create.
    NumeroPedidoWebConfirmacionDesde = NumeroPedidoWebConfirmacionHasta = 7;
    ClientePedidoWebConfirmacionDesde = 0;
    ClientePedidoWebConfirmacionHasta = 999999999;
    FechaPedidoWebConfirmacionDesde = QDate(1900, 1, 1);
    FechaPedidoWebConfirmacionHasta = QDate(9990, 12, 31);
    std::unique_ptr<TfPEDILCNW> Form(TForm::Create<TfPEDILCNW>(nullptr));
    TempFolder Carpeta;
    const QString Pdf = Carpeta.File(QStringLiteral("cesta.pdf"));
    Form->WriteProperty(QStringLiteral("ImpresoraIncondicional"), QStringLiteral("PDF:") + Pdf);
    // With the preview off, the click below sends the document straight to the PDF.
    Form->VisualizacionPrevia->SetChecked(false);
    Form->pbListarClick(nullptr);
    // pdftotext writes to standard output because of the "-" and ends a page with a form feed;
    // skipping empty parts drops the piece after the last one.
    const QStringList Hojas =
        SalidaPrograma(QStringLiteral("pdftotext"), {Pdf, QStringLiteral("-")}).split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(Hojas.size(), 1) << Hojas.join(u'|').toStdString();
    for (const char *Texto : {"7", "Web", "D'OR", "X-999"})
        EXPECT_TRUE(Hojas.first().contains(QLatin1String(Texto))) << Texto;
    // The recorder is a local of this test, so the print system must stop pointing to it before it
    // is destroyed.
    SetPrintSystem(nullptr);
}

class DocumentoPedidoWeb : public MenuPedidosFixture
{
};

// Goes through three forms in turn: one without a format, one with a range left by a caller, and
// one opened with no range waiting.
TEST_F(DocumentoPedidoWeb, OnlyCestaFormatsAndTheCallersRange)
{
    TRecordingPrintSystem Impresoras;
    SetPrintSystem(&Impresoras);
    // Without a "Cesta" format every run is refused.
    std::unique_ptr<TfPEDILCNW> Form(TForm::Create<TfPEDILCNW>(nullptr));
    Form->pbListarClick(nullptr);
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¡Debe definir el Formato del Impreso")});
    Form.reset();

    Empresa("INSERT INTO IMPRESO (Codigo, Descripcion, TipoDocumento, Modo, Formato, Instrucciones) VALUES "
            "('CW', 'Cesta web', 'Cesta', 'Grafico', 'A4', ?)",
            {Formato()});
    NumeroPedidoWebConfirmacionDesde = NumeroPedidoWebConfirmacionHasta = 7;
    ClientePedidoWebConfirmacionDesde = 0;
    ClientePedidoWebConfirmacionHasta = 999999999;
    FechaPedidoWebConfirmacionDesde = QDate(1900, 1, 1);
    FechaPedidoWebConfirmacionHasta = QDate(9990, 12, 31);
    // The previous form was released beforehand because reset(Create(...)) builds the new object
    // before it deletes the old one, and two forms would exist at once.
    Form.reset(TForm::Create<TfPEDILCNW>(nullptr));
    EXPECT_EQ(Form->FormatoElegido(), QStringLiteral("CW"));
    EXPECT_EQ(Form->DesdeRegistro->Text(), QStringLiteral("7"));
    // Creating the form uses up the caller's range, so the next form does not inherit basket 7.
    EXPECT_EQ(NumeroPedidoWebConfirmacionDesde, 0);
    Form.reset();
    // From the menu: this year's baskets, day/month/two-digit year.
    Form.reset(TForm::Create<TfPEDILCNW>(nullptr));
    // The last two digits of the year, for example 26 for 2026.
    const QString Anio = QString::number(QDate::currentDate().year()).right(2);
    EXPECT_EQ(Form->DesdeFecha->Text(), QStringLiteral("01/01/") + Anio);
    EXPECT_EQ(Form->HastaFecha->Text(), QStringLiteral("31/12/") + Anio);
    EXPECT_EQ(Form->DesdeRegistro->Text(), QStringLiteral("0"));
    Form.reset();
    SetPrintSystem(nullptr);
}

} // namespace
