// The delivery-note document's data: the selection by print list and by
// whether a note is invoiced, the header row (valued or not by the
// customer's word, the customs format, the DeCA address) and the lines
// (order-reference and separator lines, batch merge).
#include "DocumentoFixture.h"

#include <genew/core/SentenciasBD.h>
#include <sales/DocumentoAlbaran.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// The cases share one pattern: they seed company rows with the helpers below, call Rellenar and
// read the temporary tables back. A case may fill several times, so a parameter or a customer text
// set for one fill stays in force for the next until it is overwritten.
class DocumentoAlbaran : public DocumentoFixture
{
protected:
    // PrepararDocumento comes first because the inserts after it need the tables it is given.
    void SetUp() override
    {
        PrepararDocumento({QStringLiteral("ALBARAN"), QStringLiteral("LALBARAN"), QStringLiteral("CLIENTE"),
                           QStringLiteral("IMPRESO"), QStringLiteral("PEDIDO"), QStringLiteral("DOCUTRON"),
                           QStringLiteral("AGENTE")},
                          QStringLiteral("fFACTLALB"), QStringLiteral("NumeroAlbaran"));
        // The two copies are read back later as NumeroCopias. The empty Instrucciones leaves the
        // customer with no settings of its own until a test writes some.
        Empresa("INSERT INTO CLIENTE (Codigo, Nombre, CopiasAlbaran, Instrucciones) VALUES (1, 'Uno', 2, '')");
        Empresa("INSERT INTO MONEDA (Codigo, Descripcion, Abreviatura, Decimales, Cambio) VALUES (1, 'Euro', 'EUR', "
                "2, 1)");
        // With this setting a printed line shows the plain Descripcion, so the tests can compare
        // against "Tornillo" alone.
        ParametroFacturacion(QStringLiteral("CfgDescripcionAlbaran"), QStringLiteral("Descripcion"));
    }

    // Notes share the date 15/03/2024, customer 1 and a currency rate of 1, so no conversion
    // alters the expected amounts.
    void Nota(int Numero, const QString &SuPedido = {})
    {
        Empresa("INSERT INTO ALBARAN (NumeroAlbaran, Fecha, CodigoCliente, Nombre, CodigoMoneda, Cambio, SuPedido) "
                "VALUES (?, '2024-03-15', 1, 'Uno', 1, 1, ?)",
                {Numero, SuPedido});
    }
    // Importe is Cantidad x Precio with no discount, and the VAT rate is fixed at 21. Pedido is
    // stored as NumeroRegistro and comes before Factura in the arguments, so an invoiced line
    // without an order needs an explicit 0 first. A 0 in either means no order or no invoice.
    void Linea(int Nota, int Linea, const QString &Lote, double Cantidad, double Precio, int Pedido = 0,
               int Factura = 0)
    {
        Empresa("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Descripcion, NumeroLote, Cantidad, "
                "Precio, Importe, PorcentajeIVA, NumeroRegistro, NumeroFactura) VALUES (?, ?, 'A-001', 'Tornillo', ?, "
                "?, ?, ?, 21, ?, ?)",
                {Nota, Linea, Lote, Cantidad, Precio, Cantidad * Precio, Pedido, Factura});
    }
    // Replaces the customer's whole text, so settings from an earlier case do not linger.
    void Instrucciones(int Cliente, const QString &Texto)
    {
        Empresa("UPDATE CLIENTE SET Instrucciones = ? WHERE Codigo = ?", {Texto, Cliente});
    }

    // Fills both tables afresh for the notes the selection names.
    int Rellenar(const TOpcionesDocumentoAlbaran &Opciones, TSeleccionAlbaranes Seleccion = {})
    {
        CrearTablas(EstructuraCabeceraAlbaran(), EstructuraLineasAlbaran());
        // The missing start date decides for both ends: an end date given without a start is
        // overwritten too. The range is wide enough to take in the seeded 2024 notes.
        if (Seleccion.DesdeFecha.isEmpty()) {
            Seleccion.DesdeFecha = QStringLiteral("01/01/2000");
            Seleccion.HastaFecha = QStringLiteral("31/12/2099");
        }
        TDocumentoAlbaran documento(*Temporal, *LTemporal, Opciones);
        return documento.RellenarCabeceraAlbaranes(documento.SeleccionarAlbaranes(Seleccion));
    }
};

// The title takes index 0 after the split, so index n holds the entry numbered n and the checks
// can compare both numbers directly.
TEST_F(DocumentoAlbaran, TheStructureTextsHaveTheirColumnsAndKeys)
{
    const QStringList cabecera = EstructuraCabeceraAlbaran().split(QStringLiteral("\r\n"));
    EXPECT_EQ(cabecera.first(), QStringLiteral("Tabla Temporal 1"));
    // One title, 99 columns and one key make 101 entries. A new column changes this sum and the
    // check on the last column.
    EXPECT_EQ(cabecera.size(), 1 + 99 + 1);
    EXPECT_EQ(cabecera[1], QStringLiteral("/C/1/NumeroAlbaran/ftInteger/0/*/"));
    EXPECT_EQ(cabecera[52], QStringLiteral("/C/52/TotalAlbaran/ftFloat/0/"));
    EXPECT_EQ(cabecera[86], QStringLiteral("/C/86/CodigoAduana/ftString/100/"));
    EXPECT_EQ(cabecera[99], QStringLiteral("/C/99/UrlDeCA/ftString/255/"));
    EXPECT_EQ(cabecera.last(), QStringLiteral("/I/1/<Primary>/NumeroAlbaran"));
    const QStringList lineas = EstructuraLineasAlbaran().split(QStringLiteral("\r\n"));
    EXPECT_EQ(lineas.first(), QStringLiteral("Tabla Temporal 2"));
    EXPECT_EQ(lineas.size(), 1 + 35 + 1);
    EXPECT_EQ(lineas[3], QStringLiteral("/C/3/LineaMemo/ftSmallint/0/*/"));
    EXPECT_EQ(lineas[13], QStringLiteral("/C/13/CantidadPdteEnviar/ftFloat/0/"));
    EXPECT_EQ(lineas[35], QStringLiteral("/C/35/FechaCaducidad/ftDateTime/0/"));
    // LineaMemo is part of the key, so several rows can share the same note and line number.
    EXPECT_EQ(lineas.last(), QStringLiteral("/I/1/<Primary>/NumeroAlbaran;Linea;LineaMemo"));
}

TEST_F(DocumentoAlbaran, APrintListSelectsEachExistingNoteOnceAndTheInvoicedBoxesFilter)
{
    for (int n : {10, 11, 12})
        Nota(n);
    Linea(11, 1, {}, 1, 10, 0, 1001); // invoiced
    Linea(12, 1, {}, 1, 10);          // not invoiced
    struct Caso
    {
        QString Lista;
        bool Facturados;
        bool NoFacturados;
        QList<qint64> Numeros;
    };
    // In the first case the repeated 12 gives one row and 99, which matches no note, gives none.
    // An entry that is not wholly a number is dropped rather than cut to its leading digits: "10
    // OR 1=1" does not select note 10, so 11 is left. A list without a valid entry selects
    // nothing, not everything. With both boxes off, nothing passes either.
    const Caso casos[] = {
        {QStringLiteral("12\r\n10\r\n12\r\n99"), true, true, {10, 12}},
        {QStringLiteral("10 OR 1=1\r\n11"), true, true, {11}},
        {QStringLiteral("0) OR (1=1"), true, true, {}},
        // A note without lines counts as not invoiced.
        {QStringLiteral("10\r\n11\r\n12"), false, true, {10, 12}},
        {QStringLiteral("10\r\n11\r\n12"), true, false, {11}},
        {QStringLiteral("10\r\n11\r\n12"), false, false, {}},
    };
    for (const Caso &c : casos) {
        TSeleccionAlbaranes s;
        s.ListaImpresion = c.Lista;
        TOpcionesDocumentoAlbaran o;
        o.Facturados = c.Facturados;
        o.NoFacturados = c.NoFacturados;
        Rellenar(o, s);
        QList<qint64> numeros;
        // Reading the numbers back in ascending order keeps the expectation independent of the
        // order in the print list.
        for (const QVariantMap &f : bd::Filas(QStringLiteral("SELECT NumeroAlbaran FROM ") + Temporal->TableName() +
                                                  QStringLiteral(" ORDER BY NumeroAlbaran"),
                                              {}, ConexionDatabaseGeneral))
            numeros << f.value(QStringLiteral("NumeroAlbaran")).toLongLong();
        EXPECT_EQ(numeros, c.Numeros) << c.Lista.toStdString() << " " << c.Facturados << c.NoFacturados;
    }
}

TEST_F(DocumentoAlbaran, TheCustomersWordDecidesWhetherTheNoteIsValued)
{
    Nota(7);
    Linea(7, 1, {}, 10, 9);
    struct Caso
    {
        const char *Instrucciones;
        bool Valorados;
        bool DependiendoCliente;
        const char *Total; // 0: no amounts (the column's default)
    };
    // The amount is 10 x 9 = 90, plus 21% = 108.9. A customer without the setting still gets
    // amounts, and NO removes them. In the last two cases the customer is not consulted, so
    // Valorados alone decides: NO cannot hide the amounts and SI cannot bring them back.
    const Caso casos[] = {
        {"", true, true, "108.9"},
        {"AlbaranesValorados=NO", true, true, "0"},
        {"AlbaranesValorados=NO", true, false, "108.9"},
        {"AlbaranesValorados=SI", false, false, "0"},
    };
    for (const Caso &c : casos) {
        Instrucciones(1, QString::fromLatin1(c.Instrucciones));
        TOpcionesDocumentoAlbaran o;
        o.Valorados = c.Valorados;
        o.ValoradosDependiendoCliente = c.DependiendoCliente;
        ASSERT_EQ(Rellenar(o), 1);
        const QVariantMap cabecera = Cabeceras().value(0);
        EXPECT_EQ(ventas::Importe(cabecera.value(QStringLiteral("TotalAlbaran"))).Normalized().ToString(),
                  QString::fromLatin1(c.Total))
            << c.Instrucciones << " " << c.Valorados;
        // Wrapping the text in QByteArray compares its characters; comparing the bare pointers
        // would not.
        const bool valorado = QByteArray(c.Total) != "0";
        EXPECT_EQ(cabecera.value(QStringLiteral("PorcentajeIVA1")).toString(),
                  valorado ? QStringLiteral("21%") : QString());
        // Without amounts the price column shows 0, whereas the VAT percentage, being text, is
        // empty.
        EXPECT_EQ(Lineas(QStringLiteral("Precio")), QStringList{valorado ? QStringLiteral("9") : QStringLiteral("0")});
    }
    // Two copies by the customer's count; no DeCA document: "null".
    EXPECT_EQ(Cabeceras().value(0).value(QStringLiteral("NumeroCopias")).toInt(), 2);
    EXPECT_EQ(Cabeceras().value(0).value(QStringLiteral("UrlDeCA")).toString(), QStringLiteral("null"));
}

TEST_F(DocumentoAlbaran, TheCustomsFormatIsTheCustomersThePrincipalsOrTheFirstOfItsType)
{
    Empresa("CREATE TABLE CENTRAL (Codigo INTEGER, CodigoClientePrincipal INTEGER)");
    Empresa("CREATE TABLE LCENTRAL (Codigo INTEGER, CodigoCliente INTEGER)");
    // Customer 5 acts as the principal and supplies both a format and a customs code, so the cases
    // can tell where each value came from.
    Empresa("INSERT INTO CLIENTE (Codigo, Nombre, Direccion, Instrucciones) VALUES (5, 'Central', 'Plaza 1', ?)",
            {QStringLiteral("FormatoImpresoAduana=ADU-CENTRAL\r\nCodigoAduana=ES20")});
    // ADU2 is inserted before ADU1, so getting ADU1 later cannot be a result of insertion order.
    Empresa("INSERT INTO IMPRESO (Codigo, Descripcion, TipoDocumento) VALUES ('ADU2', 'Aduana 2', 'Albaran Aduana'), "
            "('ADU1', 'Aduana 1', 'Albaran Aduana')");
    Nota(7);
    TOpcionesDocumentoAlbaran aduana;
    aduana.Aduana = true;
    struct Caso
    {
        const char *Instrucciones;
        bool EnCentral;
        const char *Formato;
        const char *CodigoAduana;
    };
    // The format and the customs code are looked up separately. In the first case the customer's
    // own format wins, yet the code is still the principal's ES20 because the customer's text has
    // none. Without a group, the format falls back to ADU1 and the code stays empty.
    const Caso casos[] = {
        {"FormatoImpresoAduana=ADU-CLIENTE", true, "ADU-CLIENTE", "ES20"},
        {"", true, "ADU-CENTRAL", "ES20"},
        {"", false, "ADU1", ""},
    };
    for (const Caso &c : casos) {
        Instrucciones(1, QString::fromLatin1(c.Instrucciones));
        Empresa("DELETE FROM CENTRAL");
        Empresa("DELETE FROM LCENTRAL");
        // Customer 1 belongs to group 3, whose principal is customer 5. Clearing both tables first
        // undoes the membership left by the previous case.
        if (c.EnCentral) {
            Empresa("INSERT INTO CENTRAL (Codigo, CodigoClientePrincipal) VALUES (3, 5)");
            Empresa("INSERT INTO LCENTRAL (Codigo, CodigoCliente) VALUES (3, 1)");
        }
        ASSERT_EQ(Rellenar(aduana), 1);
        const QVariantMap cabecera = Cabeceras().value(0);
        EXPECT_EQ(cabecera.value(QStringLiteral("CodigoImpreso")).toString(), QString::fromLatin1(c.Formato));
        EXPECT_EQ(cabecera.value(QStringLiteral("CodigoAduana")).toString(), QString::fromLatin1(c.CodigoAduana));
        EXPECT_EQ(cabecera.value(QStringLiteral("NombreCCompra")).toString(),
                  c.EnCentral ? QStringLiteral("Central") : QString());
    }
    // Out of customs mode, PDF output takes the customer's e-mail format, empty when it has none.
    Instrucciones(1, QStringLiteral("ImpresoAlbaran=ALB"));
    TOpcionesDocumentoAlbaran pdf;
    pdf.SalidaPDF = true;
    ASSERT_EQ(Rellenar(pdf), 1);
    EXPECT_EQ(Cabeceras().value(0).value(QStringLiteral("CodigoImpreso")).toString(), QString());
    // The same customer text yields ALB here, which shows that the empty format above comes from
    // PDF output and not from a missing setting.
    ASSERT_EQ(Rellenar({}), 1);
    EXPECT_EQ(Cabeceras().value(0).value(QStringLiteral("CodigoImpreso")).toString(), QStringLiteral("ALB"));
}

TEST_F(DocumentoAlbaran, OrderReferenceLinesSeparateTheLinesOfEachOrder)
{
    Empresa("INSERT INTO PEDIDO (NumeroRegistro, Fecha, SuPedido, CodigoCliente) VALUES (1, '2024-03-01', 'A', 1), "
            "(2, '2024-03-02', 'B', 1)");
    // The note has its own reference, but its lines belong to orders, so the headings below must
    // show A and B and not NOTA.
    Nota(7, QStringLiteral("NOTA"));
    Linea(7, 1, {}, 1, 10, 1);
    Linea(7, 2, {}, 1, 10, 1);
    Linea(7, 3, {}, 1, 10, 2);
    struct Caso
    {
        const char *Configuracion;
        QStringList Lineas;
    };
    const Caso casos[] = {
        {"SuPedido", {"1|Su Pedido: A", "2|Tornillo", "3|Tornillo", "4|", "5|Su Pedido: B", "6|Tornillo"}},
        {"SuPedido+SinLineaSeparadora", {"1|Su Pedido: A", "2|Tornillo", "3|Tornillo", "4|Su Pedido: B", "5|Tornillo"}},
        {"SuPedido+FechaPedido+NumeroRegistro",
         {"1|Su Pedido: A del 01/03/2024 N.Reg: 1", "2|Tornillo", "3|Tornillo", "4|",
          "5|Su Pedido: B del 02/03/2024 N.Reg: 2", "6|Tornillo"}},
        {"NO", {"1|Tornillo", "2|Tornillo", "3|Tornillo"}},
    };
    for (const Caso &c : casos) {
        ParametroFacturacion(QStringLiteral("LineasAlternativas"), QString::fromLatin1(c.Configuracion));
        ASSERT_EQ(Rellenar({}), 1);
        EXPECT_EQ(Lineas(QStringLiteral("Linea, Descripcion")), c.Lineas) << c.Configuracion;
    }
    // The customer's own configuration wins over the parameter.
    Instrucciones(1, QStringLiteral("LineasAlternativas=NO"));
    ParametroFacturacion(QStringLiteral("LineasAlternativas"), QStringLiteral("SuPedido"));
    ASSERT_EQ(Rellenar({}), 1);
    // Three are the note's own lines; had the parameter won, there would be six.
    EXPECT_EQ(Lineas(QStringLiteral("Linea")).size(), 3);
}

TEST_F(DocumentoAlbaran, LinesThatDifferOnlyInBatchPrintAsOne)
{
    // Turning the reference lines off keeps the first article line at number 1.
    ParametroFacturacion(QStringLiteral("LineasAlternativas"), QStringLiteral("NO"));
    Nota(7);
    Linea(7, 1, QStringLiteral("A"), 5, 10);
    Linea(7, 2, QStringLiteral("B"), 3, 10);
    Linea(7, 3, QStringLiteral("A"), 2, 10);
    TOpcionesDocumentoAlbaran o;
    o.AgruparArticulosConDistintoLote = true;
    ASSERT_EQ(Rellenar(o), 1);
    // The quantities are summed by batch in order of first appearance: A is 5 + 2 = 7 and B is 3.
    // The merged line then has 10 units and 50 + 30 + 20 = 100.
    EXPECT_EQ(Lineas(QStringLiteral("Linea, NumeroLote, Cantidad, Importe")),
              QStringList{QStringLiteral("1|A: 7\r\nB: 3\r\n|10|100")});

    // Valued, a different price keeps its own line; not valued, it merges.
    Empresa("UPDATE LALBARAN SET Precio = 10.5 WHERE Linea = 2");
    ASSERT_EQ(Rellenar(o), 1);
    EXPECT_EQ(Lineas(QStringLiteral("Linea, NumeroLote")),
              (QStringList{QStringLiteral("1|A: 7\r\n"), QStringLiteral("2|B: 3\r\n")}));
    o.Valorados = false;
    ASSERT_EQ(Rellenar(o), 1);
    EXPECT_EQ(Lineas(QStringLiteral("Linea, Importe")), QStringList{QStringLiteral("1|0")});

    // For articles under serial number control the merged text lists the number of each line in
    // turn, so A appears twice and no quantities are shown.
    Empresa("UPDATE ARTICULO SET ControlNumerosSerie = 'SI'");
    ASSERT_EQ(Rellenar(o), 1);
    EXPECT_EQ(Lineas(QStringLiteral("NumeroLote")), QStringList{QStringLiteral("A, B, A")});
}

} // namespace
