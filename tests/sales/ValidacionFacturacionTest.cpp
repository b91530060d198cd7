// The pre-invoicing checks of the sales module on one company: the company's
// data for the tax channels, the notes gathered in an invoicing table and
// the provisional invoices, each rule's line as the report lists it (its
// colour and its text as a person reads it), repeated lines once, customer
// data escaped, and the report's headings and title as assembled.
#include <support/ImprimirQString.h>
#include <support/datos/ModuloFixture.h>

#include <genew/data/Encriptacion.h>
#include <platform/os/Clock.h>
#include <sales/GanchosTributarios.h>
#include <sales/MDFacturacion.h>

#include <QRegularExpression>
#include <QTextDocumentFragment>

using namespace qvn;
using namespace qvn::test;

namespace {

// The general database's table a run gathers the notes to invoice in.
const QString TablaTemporal = QStringLiteral("TMPVALIDACION");

// SetUp leaves one company whose settings pass the general checks, with a payment method, a series
// and four countries, but no customers, notes or invoices. A test adds those in a fixed order:
// Cliente, then Nota, which copies the customer's identity, then Reunir for the provisional report
// or a FACTURA2 row for the real one. The reports come from md, and the free function Lineas turns
// them into lines that can be compared. Settings changed by SQL reach the reports through
// Refrescar or Organismo.
class ValidacionFacturacionTest : public ModuloFixture
{
protected:
    void SetUp() override
    {
        ModuloFixture::SetUp();
        // ASSERT_TRUE returns from SetUp when the tables cannot be made. The test body is then
        // skipped, but TearDown still runs and resets an md that is null, which a unique_ptr
        // allows.
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("EMPRESA"), QStringLiteral("PARAGENE"), QStringLiteral("PARAFACT"),
                                      QStringLiteral("ALBARAN"), QStringLiteral("LALBARAN"), QStringLiteral("FACTURA2"),
                                      QStringLiteral("SERIE"), QStringLiteral("CLIENTE"), QStringLiteral("PAIS"),
                                      QStringLiteral("ARTICULO"), QStringLiteral("MONEDA"), QStringLiteral("FPAGO")}));
        Modulo();
        // Row 1 is written anew next, so whatever the table already holds goes first and the
        // checks have a single row to read.
        Empresa(QStringLiteral("DELETE FROM PARAGENE"));
        // Later tests lean on these values: 21 with 5.2 and 10 with 1.4 are rate and surcharge
        // pairs a line may carry, and AB12, the first of the two fingerprints, is the one the
        // certificate hook expects to receive.
        Empresa(QStringLiteral("INSERT INTO PARAGENE (IdRegistro, RazonSocial, CIF, IVA1, Recargo1, IVA2, Recargo2, "
                               "HuellaDigitalCertificado, HuellaDigitalCertifSII, TipoUbicacionCertificado) VALUES (1, "
                               "'Empresa Uno, S.L.', 'B12345678', 21, 5.2, 10, 1.4, 'AB12', 'CD34', 'Almacen')"));
        Empresa(QStringLiteral("INSERT INTO PARAFACT (IdRegistro, Series) VALUES (1, 'SI')"));
        // Nota gives each note payment method 1, so this row must exist. The report test later
        // points a note at method 9, which does not.
        Empresa(QStringLiteral("INSERT INTO FPAGO (Codigo, Descripcion) VALUES (1, 'Contado')"));
        Empresa(QStringLiteral("INSERT INTO SERIE (Codigo, Descripcion, NumeroDigitos, Funcion) VALUES (7, 'Siete', 4, "
                               "'Facturas Normales')"));
        Empresa(QStringLiteral("INSERT INTO PAIS (Codigo, Nombre, CodigoPaisISO) VALUES ('GR', 'Grecia', 'GR'), "
                               "('FR', 'Francia', 'FR'), ('US', 'Estados Unidos', 'US'), ('ES', 'España', 'ES')"));
        // The gathering table lives in the general database, so it is created, filled and emptied
        // through General, while customers, notes and invoices go through Empresa. Reunir inserts
        // by position, so the column order matters.
        General(QStringLiteral("CREATE TABLE ") + TablaTemporal +
                QStringLiteral(" (NumeroFactura INTEGER, CodigoCliente INTEGER, NumeroAlbaran INTEGER, Linea "
                               "INTEGER)"));
        md = std::make_unique<TMDFacturacion>();
        // The parameter rows above were written by plain SQL, so both data modules read them again
        // before a test begins.
        Refrescar();
    }
    void TearDown() override
    {
        // The hook is global and the certificate test's lambda captures that test's local
        // variables by reference. Left in place, it would refer to dead variables in whatever test
        // runs next.
        GanchosTributarios().EsCertificadoValidoTicketBAI = nullptr;
        md.reset();
        // The clock is shared too: one test stops it at a chosen date, and later tests must not
        // inherit that date.
        Clock::Reset();
        ModuloFixture::TearDown();
    }
    void Refrescar()
    {
        // The parameters are held in two places, the general module and md, so both are reloaded.
        // A test that updates PARAGENE or PARAFACT must call this before asking for a report, or
        // the old values may still be checked.
        TModuloDatos::RefrescarTabla(modulo->ParamGenerales, QStringLiteral("Apertura/Cierre"));
        TModuloDatos::RefrescarTabla(md->Parametros, QStringLiteral("Apertura/Cierre"));
    }
    // The company's tax authority ("Gipuzkoa", "Bizkaia-140", "SDH"; empty: none).
    void Organismo(const QString &Nombre)
    {
        // Name and value are encrypted separately and joined by a plain equals sign. The whole
        // Configuracion column is replaced, so the authority of an earlier case does not linger,
        // and an empty name stores a null string rather than a pair with an empty value.
        General(QStringLiteral("UPDATE EMPRESA SET Configuracion = ? WHERE Codigo = 1"),
                {Nombre.isEmpty()
                     ? QString()
                     : EncriptarTextoQVN(QStringLiteral("OrganismoTributario")) + u'=' + EncriptarTextoQVN(Nombre)});
        // Refrescar does not cover the EMPRESA table, so the change of authority is reloaded here.
        TModuloDatos::RefrescarTabla(modulo->Empresa, QStringLiteral("Apertura/Cierre"));
    }
    void Cliente(int Codigo, const QString &Origen, const QString &CIF, const QString &Clave = {},
                 const QString &Pais = {})
    {
        // The values are bound in the order of the columns, with CIF before Origen, while the
        // method takes Origen first. Keep both orders in mind when adding a column.
        Empresa(QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre, RazonSocial, CIF, Origen, ClaveIdPaisResidencia, "
                               "CodigoPais) VALUES (?, 'Cliente', 'Cliente, S.L.', ?, ?, ?, ?)"),
                {Codigo, CIF, Origen, Clave, Pais});
    }
    // A note of the customer with the customer's identity, dated Fecha; its lines "IVA/Rgo" or "IVA/Rgo/Descripcion".
    void Nota(int Numero, int CodigoCliente, const QStringList &Lineas = {QStringLiteral("21/0")},
              const QString &Fecha = QStringLiteral("2025-03-15"))
    {
        // The note is built by selecting from CLIENTE, so the customer must exist already: with no
        // such code the SELECT yields no row and no note is written, without an SQL error. Name,
        // CIF and country are copied at this moment, so a later change to the customer does not
        // reach the note.
        Empresa(
            QStringLiteral("INSERT INTO ALBARAN (NumeroAlbaran, Fecha, CodigoCliente, Nombre, RazonSocial, CIF, "
                           "CodigoPais, Direccion, CodigoPostal, CodigoMoneda, CodigoFPago) SELECT ?, ?, Codigo, "
                           "Nombre, RazonSocial, CIF, CodigoPais, 'Calle Mayor 1', '20001', 1, 1 FROM CLIENTE WHERE "
                           "Codigo = ?"),
            {Numero, Fecha, CodigoCliente});
        int linea = 0;
        for (const QString &l : Lineas) {
            // An entry needs at least the rate and the surcharge, since both parts are read
            // unchecked. "21/0" gives two parts and the default description; "21/0/ " gives a
            // third part, a single space, which is how a blank description is tested. The numbers
            // stay text here, so "21.0/5.20" is bound just as written.
            const QStringList partes = l.split(u'/');
            Empresa(
                QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Descripcion, Cantidad, "
                               "Precio, Importe, PorcentajeIVA, PorcentajeRgo) VALUES (?, ?, 'A-001', ?, 1, 10, 10, "
                               "?, ?)"),
                {Numero, ++linea, partes.size() > 2 ? partes[2] : QStringLiteral("Artículo"), partes[0], partes[1]});
        }
    }
    // The notes gathered for invoice Factura, as a run gathers them: a row per line.
    void Reunir(int Factura, int CodigoCliente, int NumeroAlbaran, int Lineas)
    {
        // The number of rows is chosen by the caller and need not match the note's real lines.
        // That lets a test gather 976 rows for a note that has one line in LALBARAN. Zero gathers
        // nothing.
        for (int linea = 1; linea <= Lineas; ++linea)
            General(QStringLiteral("INSERT INTO ") + TablaTemporal + QStringLiteral(" VALUES (?, ?, ?, ?)"),
                    {Factura, CodigoCliente, NumeroAlbaran, linea});
    }
    QString Provisional(const QString &Opciones = {})
    {
        // The options are appended directly after the table name, so a caller that passes some
        // must begin them with a line break, as the certificate test does.
        return md->ValidacionPreviaFacturacionProvisional(QStringLiteral("TablaTemporal=") + TablaTemporal + Opciones);
    }

    // Built in SetUp once the general module exists, and released in TearDown before the base
    // fixture takes its own things down.
    std::unique_ptr<TMDFacturacion> md;
};

// The report's lines as a person reads them, each "colour: text".
QStringList Lineas(const QString &Informe)
{
    // The indent of four hard spaces tells a finding from the title and the headings, which lack
    // it and are dropped. The text group is greedy and the closing tag is tied to the end, so a
    // finding with coloured parts inside is taken whole, up to its last closing tag.
    static const QRegularExpression linea(
        QStringLiteral("^&nbsp;&nbsp;&nbsp;&nbsp;<font color=\"(\\w+)\">(.*)</font>$"));
    QStringList lineas;
    for (const QString &trozo : Informe.split(QStringLiteral("<br>"))) {
        const QRegularExpressionMatch m = linea.match(trozo);
        // Going through an HTML fragment removes the markup and decodes the entities. A CIF of
        // "<b>" written escaped comes back as those three characters; written raw it would be read
        // as a tag and vanish, and the expected line would not match.
        if (m.hasMatch())
            lineas << m.captured(1) + QStringLiteral(": ") +
                          QTextDocumentFragment::fromHtml(m.captured(2)).toPlainText();
    }
    return lineas;
}

TEST_F(ValidacionFacturacionTest, InformeGeneralDeLaEmpresa)
{
    struct Caso
    {
        const char *Organismo;
        const char *Cambio; // of PARAGENE
        const char *Opciones;
        QStringList Esperadas;
    };
    // Errors are red in the general report, while the reports on notes and provisional invoices
    // show theirs in black.
    const QString e = QStringLiteral("red: $Error$ - ");
    // Without a tax authority even an empty name and CIF pass. With one, a name of a single space
    // counts as empty, and an empty CIF yields the request to fill it in but not the message about
    // an invalid one. In the fourth case two certificate fields are blank as well, yet the option
    // silences them and the malformed CIF is still reported.
    const QList<Caso> casos{
        {"", "RazonSocial = '', CIF = ''", "", {}},
        {"Gipuzkoa", "", "", {}},
        {"Gipuzkoa",
         "RazonSocial = ' ', CIF = '', HuellaDigitalCertificado = '', HuellaDigitalCertifSII = '', "
         "TipoUbicacionCertificado = ''",
         "",
         {e + "Debe rellenar los parámetros globales de empresa con su Razón Social.",
          e + "Debe rellenar los parámetros globales de empresa con su CIF.",
          e + "Debe rellenar los parámetros globales de certificados con la Huella para la Firma Electrónica.",
          e + "Debe rellenar los parámetros globales de certificados con la Huella para el Organismo Tributario.",
          e + "Debe rellenar los parámetros globales de certificados con el Tipo de Ubicación del Certificado."}},
        {"Gipuzkoa",
         "CIF = '1234', HuellaDigitalCertificado = '', TipoUbicacionCertificado = ''",
         "DesactivarValidacionCertificados",
         {e + "El CIF de los parámetros globales de empresa no es válido."}},
        // Bizkaia needs no tax-authority certificate; its 140 regime an activity code.
        {"Bizkaia-140",
         "HuellaDigitalCertifSII = ''",
         "",
         {e + "Debe rellenar los parámetros globales de empresa con el Código de Epígrafe."}},
        // The invoice-record service signs nothing itself.
        {"SDH",
         "HuellaDigitalCertificado = '', HuellaDigitalCertifSII = ''",
         "",
         {e + "Debe rellenar los parámetros globales de certificados con la Huella para el Organismo Tributario."}},
    };
    for (const Caso &c : casos) {
        // An empty change would leave the UPDATE without a column to set, so those cases keep the
        // row as SetUp wrote it.
        if (*c.Cambio)
            Empresa(QStringLiteral("UPDATE PARAGENE SET ") + QString::fromUtf8(c.Cambio));
        Refrescar();
        Organismo(QString::fromUtf8(c.Organismo));
        const QString informe = md->ValidacionPreviaFacturacionGeneral(QString::fromUtf8(c.Opciones));
        EXPECT_EQ(Lineas(informe), c.Esperadas) << c.Organismo << " " << c.Cambio;
        // A report with no findings must be an empty string, not a title with nothing below.
        // Comparing the raw text also catches a finding that Lineas would drop because its markup
        // did not match the pattern.
        EXPECT_EQ(informe.isEmpty(), c.Esperadas.isEmpty()) << c.Organismo << " " << c.Cambio;
        // These are the five columns the cases may change. The next round's Refrescar loads the
        // restored values together with that round's own change.
        Empresa(QStringLiteral("UPDATE PARAGENE SET RazonSocial = 'Empresa Uno, S.L.', CIF = 'B12345678', "
                               "HuellaDigitalCertificado = 'AB12', HuellaDigitalCertifSII = 'CD34', "
                               "TipoUbicacionCertificado = 'Almacen'"));
    }
}

TEST_F(ValidacionFacturacionTest, ElInformeSeMontaConSusTitulosYEncabezados)
{
    Organismo(QStringLiteral("Gipuzkoa"));
    Empresa(QStringLiteral("UPDATE PARAGENE SET RazonSocial = ''"));
    Refrescar();
    // Title, headings and line breaks are compared literally here, because Lineas discards them
    // and the other tests would not notice a change in them.
    const QString error = QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;<font color=\"red\">$Error$ - Debe rellenar los "
                                         "parámetros globales de empresa con su Razón Social.</font><br>");
    EXPECT_EQ(md->ValidacionPreviaFacturacionGeneral({}),
              QStringLiteral("<font face=\"Segoe UI\" size=\" 2\">  <center><b><font color=\"blue\">INFORME DE "
                             "VALIDACIÓN PREVIA DE FACTURACIÓN</font></b></center><hr><br><font color=\"red\">Los "
                             "siguientes errores deben subsanarse antes de continuar con el proceso:</font><br><br>") +
                  error + QStringLiteral("</font>"));
    // The real report of a company in error is the general one, unchanged.
    EXPECT_EQ(md->ValidacionPreviaFacturacionReal(QStringLiteral("FacturasProvisionales=7001")),
              md->ValidacionPreviaFacturacionGeneral({}));

    // Only warnings: no error heading; errors of the notes' report in black.
    Empresa(QStringLiteral("UPDATE PARAGENE SET RazonSocial = 'Empresa Uno, S.L.'"));
    Refrescar();
    // The number begins with DE but the customer's country is Greece, which gives a warning and no
    // error, as needed to see the report with its warning heading alone.
    Cliente(1, QStringLiteral("Intracomunitario"), QStringLiteral("DE123456789"), QStringLiteral("2"),
            QStringLiteral("GR"));
    Nota(1, 1);
    Reunir(7001, 1, 1, 1);
    // The finding names the customer, not the note, and carries its own coloured parts inside the
    // orange line; the other tests see the same line as plain text.
    EXPECT_EQ(Provisional(),
              QStringLiteral("<font face=\"Segoe UI\" size=\" 2\">  <center><b><font color=\"blue\">INFORME DE "
                             "VALIDACIÓN PREVIA DE FACTURACIÓN PROVISIONAL</font></b></center><hr><br>Los siguientes "
                             "avisos puede que deban tenerse en cuenta antes de continuar con el proceso:<br><br>"
                             "&nbsp;&nbsp;&nbsp;&nbsp;<font color=\"orange\">$Warning$ - <b>C.Cliente: </b><font "
                             "color=\"red\"><b>1</b></font>. El valor del campo <font color=\"blue\">CIF "
                             "Intracomunitario</font> es incorrecto.</font><br></font>"));
    // A payment method that does not exist is said in the same round as the rest, not by the due dates after it.
    Empresa(QStringLiteral("UPDATE ALBARAN SET CodigoMoneda = 0, CodigoFPago = 9"));
    // Both errors come before the warning, and the warning is still there: an error in the note's
    // currency or payment method does not cut the other checks short.
    EXPECT_EQ(Lineas(Provisional()),
              (QStringList{QStringLiteral("black: $Error$ - N.Albarán: 1. Debe asignar moneda al albarán."),
                           QStringLiteral("black: $Error$ - N.Albarán: 1. ¡No es posible calcular los vencimientos "
                                          "porque no existe la forma de pago!"),
                           QStringLiteral("orange: $Warning$ - C.Cliente: 1. El valor del campo CIF Intracomunitario "
                                          "es incorrecto.")}));
}

TEST_F(ValidacionFacturacionTest, ChequeosDeLosAlbaranes)
{
    struct Caso
    {
        const char *Origen, *CIF, *Clave, *Pais;
        const char *ModoValidacion;
        QStringList Esperadas;
    };
    const QString e = QStringLiteral("black: $Error$ - N.Albarán: 1. ");
    const QString cifMal = QStringLiteral("El valor del campo CIF (%1) es incorrecto.");
    // An empty CIF gives two lines, one for the missing field and one with empty brackets for the
    // wrong value. The unblocking option softens the error for B00000001, which has the Spanish
    // shape, but "X" stays an error. The last case fails twice: no country, and the 21 % of Nota's
    // default line, which a customer from outside the Community may not carry.
    const QList<Caso> casos{
        {"Nacional", "B00000000", "", "", "", {}},
        {"Nacional", "", "", "", "", {e + "Debe introducir el campo CIF.", e + cifMal.arg(QString())}},
        // A Spanish-looking number with a wrong check character: an error, a warning when unblocked.
        {"Nacional", "B00000001", "", "", "", {e + cifMal.arg(QStringLiteral("B00000001"))}},
        {"Nacional",
         "B00000001",
         "",
         "",
         "DesbloquearValidacion(CIF)",
         {QStringLiteral("orange: $Warning$ - N.Albarán: 1. ") + cifMal.arg(QStringLiteral("B00000001"))}},
        {"Nacional", "X", "", "", "DesbloquearValidacion(CIF)", {e + cifMal.arg(QStringLiteral("X"))}},
        // Customer data reaches the report as text.
        {"Nacional", "<b>", "", "", "", {e + cifMal.arg(QStringLiteral("<b>"))}},
        // A Greek VAT number begins "EL".
        {"Intracomunitario", "EL123456789", "2", "GR", "", {}},
        {"Intracomunitario",
         "FR12345678901",
         "2",
         "GR",
         "",
         {QStringLiteral("orange: $Warning$ - C.Cliente: 1. El valor del campo CIF Intracomunitario es incorrecto.")}},
        {"Intracomunitario",
         "FR12345678901",
         "",
         "FR",
         "",
         {QStringLiteral("black: $Error$ - C.Cliente: 1. Debe introducir el campo de Clave de Id en País de "
                         "Residencia."),
          e + cifMal.arg(QStringLiteral("FR12345678901"))}},
        {"Extracomunitario",
         "123",
         "2",
         "",
         "",
         {e + "Debe introducir el Código de País.",
          e + "Un cliente de origen Inversión SP o Extracomunitario no puede llevar IVA (ni Recargo de "
              "Equivalencia)."}},
    };
    for (const Caso &c : casos) {
        // Written in each round, even when empty, so that the unblocking of one case does not
        // carry over to the next.
        Empresa(QStringLiteral("UPDATE PARAFACT SET ModoValidacionFacturas = ?"),
                {QString::fromUtf8(c.ModoValidacion)});
        Refrescar();
        // The order is fixed: the note copies the customer's data, and the gathered row points to
        // both by number.
        Cliente(1, QString::fromUtf8(c.Origen), QString::fromUtf8(c.CIF), QString::fromUtf8(c.Clave),
                QString::fromUtf8(c.Pais));
        Nota(1, 1);
        Reunir(7001, 1, 1, 1);
        EXPECT_EQ(Lineas(Provisional()), c.Esperadas) << c.Origen << " " << c.CIF << " " << c.ModoValidacion;
        // Each case uses customer 1 and note 1 again, so the rows are removed before the next one.
        // The gathering table is emptied separately because it is in the other database.
        for (const char *tabla : {"CLIENTE", "ALBARAN", "LALBARAN"})
            Empresa(QStringLiteral("DELETE FROM ") + QString::fromLatin1(tabla));
        General(QStringLiteral("DELETE FROM ") + TablaTemporal);
    }
}

TEST_F(ValidacionFacturacionTest, UnMismoMensajeDeVariosAlbaranesSaleUnaVez)
{
    // With no key for the country of residence, the resulting message names the customer and no
    // note. Two notes of this customer therefore produce exactly the same text.
    Cliente(1, QStringLiteral("Intracomunitario"), QStringLiteral("FR12345678901"), {}, QStringLiteral("FR"));
    for (int nota : {1, 2}) {
        Nota(nota, 1);
        Reunir(7001, 1, nota, 1);
    }
    // Just this line is counted, not the whole list, because the errors about the CIF carry the
    // note's number and so differ between notes 1 and 2.
    EXPECT_EQ(Lineas(Provisional())
                  .count(QStringLiteral("black: $Error$ - C.Cliente: 1. Debe introducir el campo "
                                        "de Clave de Id en País de Residencia.")),
              1);
}

// With a tax channel: the lines an invoice may carry and the lines' own data.
TEST_F(ValidacionFacturacionTest, ConTicketBAILasLineasSeCompruebanUnaAUna)
{
    Organismo(QStringLiteral("Gipuzkoa"));
    // The customer is valid and stays for all the cases; the loop replaces the notes alone, so
    // whatever is reported comes from the lines.
    Cliente(1, QStringLiteral("Nacional"), QStringLiteral("B00000000"));
    struct Caso
    {
        QStringList Lineas;
        // Rows put in the gathering table, independent of how many lines the note itself has.
        int Reunidas;
        QStringList Esperadas;
    };
    const QString e = QStringLiteral("black: $Error$ - N.Albarán: 1. ");
    // The limit is counted on the gathered rows: 975 pass and 976 do not, though that note has one
    // line of its own. A surcharge of 0 is accepted beside 21, and 0/0 passes as well. In "21/1.4"
    // both numbers are known, but 1.4 belongs to the 10 % rate, so the pair is refused.
    const QList<Caso> casos{
        {{QStringLiteral("21/5.2"), QStringLiteral("10/1.4"), QStringLiteral("0/0")}, 975, {}},
        {{QStringLiteral("21/0")},
         976,
         {QStringLiteral("black: $Error$ - N.Factura: 7001, Líneas: 976. La factura tiene un número excesivo de líneas "
                         "(Máx: 975).")}},
        {{QStringLiteral("7/0")}, 1, {e + "Tiene líneas con Porcentaje de IVA no admitido."}},
        // The pairs compared as numbers, each rate with its own surcharge.
        {{QStringLiteral("21.0/5.20")}, 1, {}},
        {{QStringLiteral("21/1.4")}, 1, {e + "Tiene líneas con Porcentaje de Recargo no admitido."}},
        {{QStringLiteral("21/0/ ")}, 1, {e + "Tiene líneas con el campo Descripción en blanco."}},
    };
    for (const Caso &c : casos) {
        Nota(1, 1, c.Lineas);
        Reunir(7001, 1, 1, c.Reunidas);
        EXPECT_EQ(Lineas(Provisional()), c.Esperadas) << c.Lineas.join(u' ').toStdString() << " " << c.Reunidas;
        Empresa(QStringLiteral("DELETE FROM ALBARAN"));
        Empresa(QStringLiteral("DELETE FROM LALBARAN"));
        General(QStringLiteral("DELETE FROM ") + TablaTemporal);
    }
}

TEST_F(ValidacionFacturacionTest, ElCertificadoProximoACaducarAvisaYElNoValidoPara)
{
    Organismo(QStringLiteral("Gipuzkoa"));
    // Time stands still at noon on 15 March 2025, so the distance to the expiry dates below does
    // not depend on the day the test runs.
    Clock::Set(QDateTime(QDate(2025, 3, 15), QTime(12, 0)));
    // The hook reads both variables by reference, so assigning them between reports changes its
    // next answer without installing it again.
    QDateTime expira;
    bool valido = true;
    // The hook answers through its return value and its two output arguments. It fills the message
    // even when the certificate is valid, and the expected lists show that the report then leaves
    // that message out.
    GanchosTributarios().EsCertificadoValidoTicketBAI = [&](const QString &Huella, QDateTime &Fecha, QString &Msg) {
        // AB12 is the signing fingerprint set in SetUp; receiving CD34 would mean the one for the
        // tax authority was checked instead.
        EXPECT_EQ(Huella, QStringLiteral("AB12"));
        Fecha = expira;
        Msg = QStringLiteral("El certificado ha caducado.");
        return valido;
    };
    const QString aviso = QStringLiteral(
        "orange: $Warning$ - Revise su certificado. La fecha de caducidad está próxima a su expiración.");
    // Nothing is gathered in this test, so the certificate is the sole source of lines. Midnight
    // on 16 April is 31 and a half days away, which is still too far for a warning.
    expira = QDateTime(QDate(2025, 4, 16), QTime(0, 0));
    EXPECT_EQ(Lineas(Provisional()), QStringList());
    // Now 29 and a half days away, which is close enough. The two dates enclose the limit without
    // fixing what happens exactly on it.
    expira = QDateTime(QDate(2025, 4, 14), QTime(0, 0));
    EXPECT_EQ(Lineas(Provisional()), QStringList{aviso});
    // The same close expiry date gives no line once the certificate checks are switched off.
    EXPECT_EQ(Lineas(Provisional(QStringLiteral("\r\nDesactivarValidacionCertificados"))), QStringList());
    // The expiry date is still 14 April, ahead of the clock, so it is the hook's verdict that
    // makes this an error. Its message is printed with the date as day/month/year, and the warning
    // about a near expiry no longer appears.
    valido = false;
    EXPECT_EQ(Lineas(Provisional()), QStringList{QStringLiteral("black: $Error$ - El certificado ha caducado. (Fecha "
                                                                "de expiración: 14/04/2025)")});
}

TEST_F(ValidacionFacturacionTest, ChequeosDeLasFacturasProvisionales)
{
    struct Caso
    {
        const char *Origen, *Clave, *Pais;
        // Date of the note, which serves as the operation date. The invoice itself is dated 15
        // March 2025 in every case.
        const char *FechaAlbaran;
        const char *Factura; // columns of FACTURA2 set
        QStringList Esperadas;
    };
    const QString e = QStringLiteral("black: $Error$ - N.Factura Provisional: 7001. ");
    // The two cases at 0 % differ by one day in the note's date while the invoice date is the
    // same, so the rule follows the operation date: 30 September 2024 needs a cause, 1 October
    // gives a warning. A total of 100 with no base raises nothing by itself, which is why the last
    // cases use it to isolate another rule.
    const QList<Caso> casos{
        {"Nacional", "", "", "2025-03-15", "BaseImponible1 = 100, ImporteIVA1 = 21, TotalFactura = 121", {}},
        // A national 0 % base: a warning from 1 October 2024 on, an exemption cause needed before.
        {"Nacional",
         "",
         "",
         "2024-10-01",
         "BaseImponible1 = 100, ImporteIVA1 = 0, TotalFactura = 100",
         {QStringLiteral("orange: $Warning$ - N.Factura Provisional: 7001. Está emitiendo Factura Nacional con 0% IVA "
                         "(SUJETA/NO EXENTA).")}},
        {"Nacional",
         "",
         "",
         "2024-09-30",
         "BaseImponible1 = 100, ImporteIVA1 = 0, TotalFactura = 100",
         {e + "Debe introducir la Causa de Exención."}},
        {"Nacional",
         "",
         "",
         "2025-03-15",
         "BaseImponible1 = 0, TotalFactura = 0",
         {e + "Debe introducir la Causa de la Base No Sujeta (o evitar que el Total de Factura sea cero)."}},
        {"Nacional",
         "",
         "",
         "2025-03-15",
         "TotalFactura = 100, NBaseNoSujeta = 1, CausaBaseNoSujeta = 'RL'",
         {e + "La Causa de la Base No Sujeta en facturas con Origen Nacional no debe ser RL."}},
        {"Extracomunitario",
         "2",
         "US",
         "2025-03-15",
         "BaseImponible1 = 100, ImporteIVA1 = 21, TotalFactura = 121",
         {e + "Una factura de origen Inversión SP o Extracomunitario no puede llevar IVA (ni Recargo de "
              "Equivalencia)."}},
        // The last operation after the invoice's date.
        {"Nacional",
         "",
         "",
         "2025-03-20",
         "TotalFactura = 100",
         {e + "La Fecha de Operación no puede ser posterior a la Fecha de Factura."}},
        // A Spanish customer's key abroad.
        {"Nacional",
         "4",
         "ES",
         "2025-03-15",
         "TotalFactura = 100",
         {QStringLiteral("black: $Error$ - C.Cliente: 1. El campo de Clave de Id en País de Residencia es "
                         "incorrecto.")}},
    };
    for (const Caso &c : casos) {
        Cliente(1, QString::fromUtf8(c.Origen), QStringLiteral("B00000000"), QString::fromUtf8(c.Clave),
                QString::fromUtf8(c.Pais));
        Nota(1, 1, {QStringLiteral("21/0")}, QString::fromUtf8(c.FechaAlbaran));
        // This link is what ties the note, and so its date, to invoice 7001. No condition is
        // needed because the note just written has the only line in the table.
        Empresa(QStringLiteral("UPDATE LALBARAN SET NumeroFacturaProvisional = 7001"));
        // The invoice takes its identity and origin from the one customer present; a second
        // customer would produce a second invoice with the same number.
        Empresa(
            QStringLiteral("INSERT INTO FACTURA2 (NumeroFactura, Fecha, CodigoCliente, Nombre, RazonSocial, CIF, "
                           "Origen, CodigoPais, Direccion, CodigoPostal) SELECT 7001, '2025-03-15', Codigo, Nombre, "
                           "RazonSocial, CIF, Origen, CodigoPais, 'Calle Mayor 1', '20001' FROM CLIENTE"));
        Empresa(QStringLiteral("UPDATE FACTURA2 SET ") + QString::fromUtf8(c.Factura));
        // The real report is given the invoice number and not the gathering table, which stays
        // empty in this test.
        EXPECT_EQ(Lineas(md->ValidacionPreviaFacturacionReal(QStringLiteral("FacturasProvisionales=7001"))),
                  c.Esperadas)
            << c.Origen << " " << c.FechaAlbaran << " " << c.Factura;
        for (const char *tabla : {"CLIENTE", "ALBARAN", "LALBARAN", "FACTURA2"})
            Empresa(QStringLiteral("DELETE FROM ") + QString::fromLatin1(tabla));
    }
}

} // namespace
