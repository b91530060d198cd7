// The exchange platform's data: the bulk register of customers and the
// preferences document, written to the platform folder, read back by
// python3's XML parser (a "]]>" in a name or text round-trips) and handed
// to a recording double of the EDI module's upload.
#include "VentasFixture.h"

#include <sales/GanchosPlataforma.h>

#include <platform/os/Clock.h>
#include <support/ImprimirQString.h>
#include <support/Programas.h>
#include <support/ServidorSMTPPrueba.h>
#include <support/TempFolder.h>

#include <QDir>

using namespace qvn;
using namespace qvn::test;

namespace {

// Swaps the platform's global hooks for local doubles, so that documents land in a temporary
// folder and uploads are noted in a list instead of being sent.
class PlataformaGNE : public VentasFixture
{
protected:
    void SetUp() override
    {
        Preparar({QStringLiteral("CLIENTE")}, QStringLiteral("NO"));
        // The hooks are shared by the whole program: the current set is kept for TearDown, then
        // emptied so that only the two doubles below are in place.
        ganchos = GanchosPlataforma();
        GanchosPlataforma() = {};
        // Both doubles capture this fixture, so they must not stay installed once it is destroyed.
        GanchosPlataforma().CarpetaDocumentosGaiaNet = [this] { return carpeta.Path(); };
        GanchosPlataforma().EnviarArchivoGaiaNet = [this](const QString &Protocolo, const QString &Archivo,
                                                          const QString &, const QString &, const QString &,
                                                          const QString &, const QString &) {
            // Only the protocol and the bare file name are kept, because the temporary folder's
            // path changes from run to run.
            subidas << Protocolo + u'|' + QFileInfo(Archivo).fileName();
            return 1;
        };
    }
    void TearDown() override
    {
        // Putting the hooks back first removes the doubles while the members they use still exist.
        // The clock is reset because a test may have fixed it.
        GanchosPlataforma() = ganchos;
        Clock::Reset();
        VentasFixture::TearDown();
    }
    // The file as python3's parser reads it back: one line per element, "tag attributes = text".
    static QString Leido(const QString &Archivo)
    {
        // Starts as a failure, so an exit status that is never filled in does not pass for
        // success.
        int salida = -1;
        // Elements come out in document order with their attributes sorted by name. Missing text
        // becomes empty and surrounding blanks are stripped, so indentation does not matter. An
        // element without attributes leaves two spaces before the equals sign, which explains the
        // expected "name  = Tres".
        const QString texto = SalidaPrograma(
            Python3(),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, xml.etree.ElementTree as ET\n"
                            "for e in ET.parse(sys.argv[1]).getroot().iter():\n"
                            "    print(e.tag, ' '.join(k + '=' + v for k, v in sorted(e.attrib.items())), '=', "
                            "(e.text or '').strip())\n"),
             Archivo},
            &salida);
        EXPECT_EQ(salida, 0) << texto.toStdString();
        return texto.trimmed();
    }

    TempFolder carpeta;
    QStringList subidas;
    TGanchosPlataforma ganchos;
};

} // namespace

TEST_F(PlataformaGNE, TheBulkRegisterTakesTheCustomersWithAValidTaxIdentifier)
{
    // Customer 1 has both names and the legal one must win; customer 3 has only the plain name,
    // which takes its place. Both give an address in their instructions, but only the
    // "Papel+E-Mail GNE" type of customer 1 puts it in the register; plain "E-Mail" does not. The
    // ean13 is read from the mailbox entry of the EDI connection string.
    Empresa("INSERT INTO CLIENTE (Codigo, Nombre, RazonSocial, CIF, Instrucciones, CadenaConexionEDI) VALUES "
            "(1, 'Uno', 'O''Brien ]]> & <Hijos>', 'B11111111', ?, 'NumeroBuzonPVA=8412345678905'), "
            "(2, 'Dos', '', 'B-222222', '', ''), "
            "(3, 'Tres', '', 'B33333333', 'TipoEmisionFactura=E-Mail\r\nEMailEnvioFactura=tres@tres.es', ''), "
            "(4, '', '', 'B44444444', '', '')",
            {QStringLiteral("TipoEmisionFactura=Papel+E-Mail GNE\r\nEMailEnvioFactura=uno@uno.es")});
    // The bounds are passed as text and both ends are included: customers 1 and 4 are within the
    // range.
    const QString datos = md->GetDatosClienteGNE(QStringLiteral("1"), QStringLiteral("4"));
    EXPECT_TRUE(
        datos.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<gneBulkPartiesRegister>")))
        << datos.toStdString();
    EXPECT_FALSE(datos.endsWith(u'\n'));
    // Writes the text to the platform folder and then uploads it, so the checks below cover both
    // the recorded upload and the file on disk.
    md->EnviarDatosClienteGNE(datos);
    EXPECT_EQ(subidas, QStringList{QStringLiteral("BULK_PARTIES|BulkParties.xml")});
    // Customer 2's identifier has a dash; customer 4 has no name.
    EXPECT_EQ(Leido(carpeta.File(QStringLiteral("BulkParties.xml"))), QStringLiteral("gneBulkPartiesRegister  = \n"
                                                                                     "party id=B11111111 = \n"
                                                                                     "name  = O'Brien ]]> & <Hijos>\n"
                                                                                     "emailAddress  = uno@uno.es\n"
                                                                                     "ean13  = 8412345678905\n"
                                                                                     "party id=B33333333 = \n"
                                                                                     "name  = Tres"));

    // None valid, or a bound that is not a number: nothing.
    EXPECT_EQ(md->GetDatosClienteGNE(QStringLiteral("2"), QStringLiteral("2")), QString());
    // Taken literally inside a query, this bound would select every customer; it has to give an
    // empty result instead.
    EXPECT_EQ(md->GetDatosClienteGNE(QStringLiteral("1"), QStringLiteral("4 OR 1=1")), QString());
    // Only a customer without a name: found, so the register comes back empty of parties.
    EXPECT_EQ(md->GetDatosClienteGNE(QStringLiteral("4"), QStringLiteral("4")),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<gneBulkPartiesRegister/>"));
}

TEST_F(PlataformaGNE, ThePreferencesWriteOnlyCompleteLanguagesAndADatedCopy)
{
    // The dated copy takes its name from this clock, so 4 March 2026 at 09:05:07 must appear as
    // 2026-03-04-090507.
    Clock::Set(QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7)));
    TMDFacturacion::TConfiguracionGNE c;
    c.CorreoRemitenteDefecto = QStringLiteral("facturas@empresa.es");
    c.TituloMensajeDefecto = QStringLiteral("Factura ]]> adjunta");
    c.CuerpoMensajeDefecto = QStringLiteral("Adjuntamos <la> factura & más.");
    // Spanish has no sender and is therefore incomplete: none of its three entries may be written,
    // not even the subject and body it does have. English has everything and gets its entries with
    // the suffix @EN.
    c.Idiomas = {{QStringLiteral("ES"), QString(), QStringLiteral("Factura"), QStringLiteral("Adjunta")},
                 {QStringLiteral("EN"), QStringLiteral("invoices@empresa.es"), QStringLiteral("Invoice"),
                  QStringLiteral("Attached")}};
    c.ClavePublica = QStringLiteral("MIIB");
    c.CodigoEAN = QStringLiteral("8412345678905");
    md->EnviarDatosConfiguracionGNE(md->GetDatosConfiguracionGNE(c));
    // Two files are written but only the undated one is uploaded; the dated one stays in the
    // folder.
    EXPECT_EQ(subidas, QStringList{QStringLiteral("PREFERENCES|Preferences.xml")});
    EXPECT_EQ(QDir(carpeta.Path()).entryList(QDir::Files),
              QStringList({QStringLiteral("Preferences-2026-03-04-090507.xml"), QStringLiteral("Preferences.xml")}));
    // The default sender, subject and body carry no language suffix and come ahead of the English
    // ones. The markup characters in the texts must come back as plain text, not as elements.
    EXPECT_EQ(Leido(carpeta.File(QStringLiteral("Preferences.xml"))),
              QStringLiteral("gnePreferences  = \n"
                             "variable key=pdf_mail.from = facturas@empresa.es\n"
                             "variable key=pdf_mail.subject = Factura ]]> adjunta\n"
                             "variable key=pdf_mail.body = Adjuntamos <la> factura & más.\n"
                             "variable key=pdf_mail.from@EN = invoices@empresa.es\n"
                             "variable key=pdf_mail.subject@EN = Invoice\n"
                             "variable key=pdf_mail.body@EN = Attached\n"
                             "variable key=certificate.public_key = MIIB\n"
                             "variable key=ean13 = 8412345678905"));
}
