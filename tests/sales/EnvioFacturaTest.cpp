// Invoices sent by e-mail: the channel each customer takes them by, the
// signature, the duplicate watermark and the stored copy, through the real
// invoice listing and the loopback SMTP peer; the platform and the
// electronic invoice as recording doubles of the EDI module. True only for
// an invoice that went out.
#include "VentasFixture.h"

#include <sales/RegistroVentas.h>
#include <support/ventanas/NegocioFixture.h>
#include <warehouse/RegistroAlmacen.h>

#include <sales/DocumentoFactura.h>
#include <sales/Facthfac.h>
#include <sales/Factlfac.h>
#include <sales/GanchosPlataforma.h>

#include <genew/core/InstalacionInicial.h>
#include <genew/data/ArchivosINI.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/SuiteCOM.h>
#include <genew/forms/Lanzador.h>
#include <platform/data/Field.h>
#include <platform/os/Identity.h>
#include <platform/report/PrintSystem.h>
#include <support/ImprimirQString.h>
#include <support/datos/CorreoPrueba.h>

#include <QCryptographicHash>
#include <QDir>

using namespace qvn;
using namespace qvn::test;

// Checks the rules that decide how an invoice is sent, then sends invoices for real and looks at
// what arrived. The first test calls static functions with tables of cases and needs no company.
// The others share a fixture that seeds two customers and three invoices, starts an SMTP peer on
// request and replaces the platform hooks. A send runs from the invoice row through customer,
// parameters and listing to a PDF, which goes by mail or to a hook. Each test then compares the
// return value with the peer's record, the messages shown, the tables and the temporary folder.
TEST(EnvioFactura, ChannelSignatureCultureAndPlatformIdentifier)
{
    using C = TMDFacturacion::TCanalFactura;
    struct Caso
    {
        const char *TipoEmision;
        bool Masivo;
        C Canal;
    };
    // The whole value decides, not a word in it. "E-Mail GNE", with or without "Papel+", goes to
    // the platform whatever the second argument, while "XML GNE" stays with mail. Factura-e needs
    // the mass flag as well: false gives Correo, true gives Facturae.
    const Caso canales[] = {
        {"", false, C::Correo},
        {"Papel", true, C::Correo},
        {"E-Mail", false, C::Correo},
        {"Papel+E-Mail GNE", false, C::Plataforma},
        {"E-Mail GNE", true, C::Plataforma},
        {"XML GNE", true, C::Correo},
        {"E-Mail Factura-e", false, C::Correo},
        {"Papel+E-Mail Factura-e", true, C::Facturae},
    };
    for (const Caso &c : canales)
        EXPECT_EQ(TMDFacturacion::CanalEnvioFactura(QString::fromLatin1(c.TipoEmision), c.Masivo), c.Canal)
            << c.TipoEmision << " " << c.Masivo;

    struct Firma
    {
        const char *Huella;
        const char *Modo;
        bool Firma;
    };
    // An empty thumbprint means no signature whatever the mode. With a thumbprint, an empty mode
    // signs, and a filled one signs only if "Factura" is a complete item of its comma list:
    // "Facturas,Pedido" contains those letters and still gives false.
    const Firma firmas[] = {
        {"AB12", "", true},         {"AB12", "Albaran,Factura", true},  {"AB12", "Factura", true},
        {"AB12", "Albaran", false}, {"AB12", "Facturas,Pedido", false}, {"", "", false},
    };
    for (const Firma &f : firmas)
        EXPECT_EQ(TMDFacturacion::FirmaFacturaPDF(QString::fromLatin1(f.Huella), QString::fromLatin1(f.Modo)), f.Firma)
            << f.Huella << " " << f.Modo;

    EXPECT_EQ(TMDFacturacion::CulturaIdioma(QStringLiteral("Ingles")), u"EN");
    EXPECT_EQ(TMDFacturacion::CulturaIdioma(QStringLiteral("Frances")), u"FR");
    EXPECT_EQ(TMDFacturacion::CulturaIdioma(QStringLiteral("Castellano")), u"ES");
    // A language without a culture answers the text "none", not an empty string, so a caller has
    // to test for that word.
    EXPECT_EQ(TMDFacturacion::CulturaIdioma(QStringLiteral("Euskera")), u"none");

    // A format test, no check character: 9 characters pass, 8 or a separator fail.
    for (const char *cif : {"B12345678", "X1234567Z", "ESB123456789"})
        EXPECT_TRUE(TMDFacturacion::EsCIFValido(QString::fromLatin1(cif))) << cif;
    // The four values with a separator are 9 characters long, so it is the separator that fails
    // them and not the length. Customer 2's B-876543 below fails on both counts.
    for (const char *cif : {"B1234567", "B-2345678", "B.2345678", "B/2345678", "B 2345678", ""})
        EXPECT_FALSE(TMDFacturacion::EsCIFValido(QString::fromLatin1(cif))) << cif;
}

namespace {

// Gives each test its own temporary folder, INI file and seeded rows, so that exact counts and
// complete message lists can be compared. A test that needs mail calls Peer() before its first
// send, and one that needs signing also calls CertificadoEmpresa().
class EnvioFacturas : public NegocioFixture
{
protected:
    // The print system is handed over as a plain pointer to a member of this fixture, which is why
    // TearDown sets it back to null before the object goes.
    void AntesDeArrancar() override
    {
        RegistrarModulosAlmacen();
        RegistrarModulosVentas();
        RegistrarFormsVentas();
        SetPrintSystem(&impresoras);
    }
    void SetUp() override
    {
        ArchivoINIPropio(); // read from the program's first module on
        // A fatal assertion inside the base SetUp returns from that function only. The macro stops
        // this one too, before it uses a program that did not start.
        ASSERT_NO_FATAL_FAILURE(NegocioFixture::SetUp());
        // These tables have to exist before the statements below fill them. PARACONT is not in the
        // list: the history test asks for it itself.
        ASSERT_TRUE(
            ExistenciaTablasOK({QStringLiteral("FACTURA"), QStringLiteral("ALBARAN"), QStringLiteral("LALBARAN"),
                                QStringLiteral("CLIENTE"), QStringLiteral("FPAGO"), QStringLiteral("COBRO"),
                                QStringLiteral("IMPRESO"), QStringLiteral("PEDIDO"), QStringLiteral("ENTIDAD"),
                                QStringLiteral("DOCUTRON"), QStringLiteral("EMAILFMT"), QStringLiteral("BLOBTAB"),
                                QStringLiteral("GAIADOC"), QStringLiteral("PARAFACT"), QStringLiteral("PARAGENE")}));
        md = MDFacturacion;
        ASSERT_NE(md, nullptr);
        // The program's temporary folder becomes this test's own, with the closing slash added, so
        // ArchivosTemporales() can tell whether a send left its PDF behind.
        ParametrosAplicacion.DirectorioTemporal = temporal.Path() + u'/';
        Empresa("DELETE FROM PARAGENE");
        Empresa("INSERT INTO PARAGENE (IdRegistro, CIF, RazonSocial) VALUES (1, 'B12345678', 'Empresa Uno')");
        Empresa("DELETE FROM PARAFACT");
        Empresa("INSERT INTO PARAFACT (IdRegistro, Series) VALUES (1, 'NO')");
        // The rows above were written by plain SQL, past the tables the modules hold open, so
        // those are read again before a send consults them.
        Refrescar();
        // Customer 1 has a well-formed CIF and an address the peer takes. Customer 2 fails both
        // ways: the CIF has a hyphen and the peer refuses the address, so the same row serves the
        // mail refusal and the platform refusal.
        Empresa("INSERT INTO CLIENTE (Codigo, Nombre, CIF, Idioma, DirecCorreoElectronico, Instrucciones) VALUES (1, "
                "'Cliente Uno', 'B87654321', 'Ingles', 'facturas@uno.es', 'TipoEmisionFactura=E-Mail'), (2, "
                "'Cliente Dos', 'B-876543', 'Castellano', 'rechazo@dos.es', 'TipoEmisionFactura=E-Mail')");
        // The layout prints three fields, and the first test looks for those in the PDF's text.
        // The format on the total turns 108.9 into "108,90".
        Empresa("INSERT INTO IMPRESO (Codigo, Descripcion, TipoDocumento, Modo, Formato, Instrucciones) VALUES "
                "('FAC', 'Factura', 'Factura', 'Grafico', 'A4', ?)",
                {QStringLiteral("[CABECERA]\r\nCamp=10;10;0;NumeroFactura\r\nCamp=10;20;0;Nombre\r\n"
                                "Camp=10;30;0;TotalFactura;;#,##0.00")});
        // Each invoice is one case: 10 has its own CIF and has not been mailed; 11 has no CIF and
        // is already marked as mailed, which makes its next sending a duplicate; 12 has no CIF
        // either and belongs to customer 2.
        Empresa("INSERT INTO FACTURA (NumeroFactura, Fecha, CodigoCliente, Nombre, CIF, Cambio, TotalFactura, "
                "EnviadaEMail) VALUES (10, '2025-03-07', 1, 'Cliente Uno', 'B87654321', 1, 108.9, 'NO'), (11, "
                "'2025-03-08', 1, 'Cliente Uno', '', 1, 108.9, 'SI'), (12, '2025-03-09', 2, 'Cliente Dos', '', 1, "
                "108.9, 'NO')");
        // The hooks are shared state outside the fixture. They are kept here and emptied, so a
        // test sees only the doubles it installs itself, and TearDown puts the kept ones back.
        ganchos = GanchosPlataforma();
        GanchosPlataforma() = {};
        // Messages shown while the program started are dropped, since the tests compare the full
        // list and its size.
        mensajes.Mostrados.clear();
    }
    void TearDown() override
    {
        // Tests install lambdas that capture their local variables by reference, and those are
        // gone when the test body ends. The hooks are therefore replaced before anything else is
        // taken down. The certificate finder works through ModuloDatos and is also removed before
        // the base TearDown.
        GanchosPlataforma() = ganchos;
        bcQVNPDFCreator::BuscadorCertificados() = nullptr;
        peer.reset();
        SetPrintSystem(nullptr);
        ParametrosAplicacion.DirectorioTemporal.clear();
        NegocioFixture::TearDown();
    }
    // The parameter rows as a statement just left them.
    void Refrescar()
    {
        // Two separate tables hold parameters, the invoicing ones in md and the general ones in
        // ModuloDatos. Both are read again, so a test may update either by SQL and needs just this
        // one call before its next send.
        TModuloDatos::RefrescarTabla(md->Parametros, QStringLiteral("Apertura/Cierre"));
        TModuloDatos::RefrescarTabla(ModuloDatos->ParamGenerales, QStringLiteral("Apertura/Cierre"));
    }
    int Contar(const QString &Tabla) { return EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM ") + Tabla).toInt(); }
    // Gives one string for each row, its columns joined by a bar, as in
    // "FacturaPDF|10|OPEN|NEW|4711". The statement needs an ORDER BY when several rows are
    // compared with a list.
    QStringList Tabla(const char *Sentencia)
    {
        return FilasTexto(*Conexion(QStringLiteral("Database")), QString::fromUtf8(Sentencia));
    }
    // Starts the peer, then points the program's mail at the port it listens on, so the start has
    // to come first. The peer belongs to the fixture: the reference lasts until TearDown or a
    // second call, which replaces the server. The start is checked with EXPECT because ASSERT
    // cannot be used in a function that returns a value.
    ServidorSMTPPrueba &Peer()
    {
        ServidorSMTPPrueba::Opciones o;
        o.Rechazar = QStringLiteral("rechazo@dos.es");
        peer = std::make_unique<ServidorSMTPPrueba>();
        EXPECT_TRUE(peer->Iniciar(o, registro.Path()));
        CorreoPorSMTP(peer->Puerto());
        return *peer;
    }
    // The company signs with the shared test certificate, found in its store.
    void CertificadoEmpresa()
    {
        const CertificadosPrueba &c = CertificadosCompartidos();
        ASSERT_TRUE(c.Creados());
        const QString certificados = QDir(Carpeta()).filePath(QStringLiteral("Certificados"));
        QDir().mkpath(certificados);
        QFile::copy(c.PEMCliente, QDir(certificados).filePath(QStringLiteral("empresa.pem")));
        // The settings are split over two INI sections. The certificate folder goes under the
        // configuration section, while the thumbprint and the kind of location go under the
        // section that adds the user's login name.
        const QString usuario = SeccionConfiguracion + u' ' + LoginUserName();
        GrabarValorArchivoINI(QString(), SeccionConfiguracion, QStringLiteral("CarpetaCertificados"), certificados);
        GrabarValorArchivoINI(QString(), usuario, QStringLiteral("CertificadoFirmaElectronica"),
                              HuellaCertificadoPEM(c.PEMCliente));
        GrabarValorArchivoINI(QString(), usuario, QStringLiteral("TipoUbicacionCertificado"),
                              QStringLiteral("Almacen"));
        // The PDF signer asks this function for a certificate by its thumbprint. It searches the
        // program's own store, which reads the folder set above, so the thumbprint written to the
        // INI must be that of the copied file.
        bcQVNPDFCreator::BuscadorCertificados() = [](const QString &Huella) {
            return ModuloDatos->AlmacenCertificados().Buscar(Huella);
        };
    }
    QStringList ArchivosTemporales() const { return QDir(temporal.Path()).entryList(QDir::Files); }
    QString Firma(const QString &Pdf) const { return SalidaPrograma(QStringLiteral("pdfsig"), {Pdf}); }

    TRecordingPrintSystem impresoras;
    TempFolder temporal;
    // Kept apart from the program's temporary folder because the peer's records and the
    // attachments taken out of them are written here. In the other folder they would count as
    // files a send left behind.
    TempFolder registro;
    std::unique_ptr<ServidorSMTPPrueba> peer;
    TGanchosPlataforma ganchos;
    TMDFacturacion *md = nullptr;
};

} // namespace

TEST_F(EnvioFacturas, AnInvoiceGoesAsItsListingsPdfAndACopyCarriesDuplicado)
{
    ASSERT_TRUE(ProgramaInstalado(QStringLiteral("/usr/bin/pdftotext")));
    ServidorSMTPPrueba &servidor = Peer();
    EXPECT_TRUE(md->EnviarFacturaPorEMail(10, {}));
    // The peer numbers messages from 1 in the order they arrive, so invoice 10 is message 1 and
    // this one is message 2. This send also names its printed form and asks for the mass mode
    // through the options.
    EXPECT_TRUE(md->EnviarFacturaPorEMail(11, QStringLiteral("CodigoImpreso=FAC,Masivo")));
    EXPECT_EQ(mensajes.Textos(), QStringList());
    ASSERT_EQ(servidor.Mensajes(), 2);
    EXPECT_EQ(servidor.Sobre(1)[QStringLiteral("para")].toArray(), QJsonArray({QStringLiteral("facturas@uno.es")}));
    // Without a template of its own, the program's subject.
    EXPECT_EQ(servidor.Leido(1)[QStringLiteral("subject")].toString(),
              QStringLiteral("Nuestra Factura N.10 de Fecha 07/03/2025 (Dozazaz az Edovari)"));
    QString nombre;
    // The attachment's file name comes back through the last argument, and the second call
    // overwrites it, so it is checked in between.
    const QString primera = TextoAdjunto(servidor, 1, registro, nombre);
    EXPECT_EQ(nombre, QStringLiteral("Factura_10.pdf"));
    for (const char *esperado : {"10", "Cliente Uno", "108,90"})
        EXPECT_TRUE(primera.contains(QString::fromUtf8(esperado))) << esperado << "\n" << primera.toStdString();
    EXPECT_FALSE(primera.contains(QStringLiteral("DUPLICADO")));
    const QString segunda = TextoAdjunto(servidor, 2, registro, nombre);
    EXPECT_TRUE(segunda.contains(QStringLiteral("DUPLICADO"))) << segunda.toStdString();
    EXPECT_EQ(ArchivosTemporales(), QStringList()) << "nothing left behind";
    // No copy is stored because this test leaves GuardarFraPDFEmailBD unset; the next test turns
    // it on.
    EXPECT_EQ(Contar(QStringLiteral("BLOBTAB")), 0);
    // The listing's parameters are left for the next caller as the listing leaves them.
    EXPECT_EQ(NumeroFacturaHasta, 999999999);
    EXPECT_EQ(OpcionesListadoFactura, QString());
}

TEST_F(EnvioFacturas, ASignedCopyIsSentAndKeptWhenTheCompanySignsInvoices)
{
    ASSERT_TRUE(ProgramaInstalado(QStringLiteral("/usr/bin/pdfsig")));
    ServidorSMTPPrueba &servidor = Peer();
    CertificadoEmpresa();
    // Takes effect with the first Refrescar() inside the loop, which reads this table again
    // together with the general parameters.
    Empresa("UPDATE PARAFACT SET GuardarFraPDFEmailBD = 'SI'");
    struct Caso
    {
        const char *Modo;
        bool Firmada;
    };
    // Signed, unsigned and signed again, in that order, so that a result carried over from the
    // round before would show. The last case has no mode at all, which signs like a list that
    // names "Factura".
    const Caso casos[] = {{"Albaran,Factura", true}, {"Albaran", false}, {"", true}};
    int mensaje = 0;
    for (const Caso &c : casos) {
        Empresa("UPDATE PARAGENE SET ModoAplicHuellaDigital = ?", {QString::fromLatin1(c.Modo)});
        Refrescar();
        ASSERT_TRUE(md->EnviarFacturaPorEMail(10, {})) << mensajes.Textos().join(u'|').toStdString();
        ++mensaje;
        const QString adjunto = GuardarAdjunto(servidor, mensaje, 0, registro, QStringLiteral("adjunto.pdf"));
        // The phrase speaks of the signature alone. The pdfsig tool reports trust in the
        // certificate on a line of its own, so a test certificate is enough here.
        EXPECT_EQ(Firma(adjunto).contains(QStringLiteral("Signature is Valid.")), c.Firmada)
            << c.Modo << "\n"
            << Firma(adjunto).toStdString();
        // The copy kept is the one sent.
        const QString guardado = ModuloDatos->GetArchivoEnBLOBTAB(QStringLiteral("FACTURA"), QStringLiteral("10"),
                                                                  QStringLiteral("PDFEMail"));
        // All three rounds store under the same key, FACTURA, 10 and PDFEMail. The second round
        // has to read back an unsigned file after a signed one was stored, so the latest copy must
        // be the one returned.
        EXPECT_EQ(Firma(guardado).contains(QStringLiteral("Signature is Valid.")), c.Firmada) << c.Modo;
        EXPECT_EQ(ModuloDatos->GetTipoObjetoEnBLOBTAB(QStringLiteral("FACTURA"), QStringLiteral("10"),
                                                      QStringLiteral("PDFEMail")),
                  QStringLiteral("PDF"));
    }
    EXPECT_EQ(ArchivosTemporales(), QStringList());
}

TEST_F(EnvioFacturas, WhatDidNotGoOutAnswersFalse)
{
    ServidorSMTPPrueba &servidor = Peer();
    // The peer refuses the customer's address: its reason is shown.
    EXPECT_FALSE(md->EnviarFacturaPorEMail(12, {}));
    ASSERT_EQ(mensajes.Textos().size(), 1);
    EXPECT_TRUE(mensajes.Textos()[0].startsWith(u"Error en el envío SMTP")) << mensajes.Textos()[0].toStdString();
    // No such invoice.
    mensajes.Mostrados.clear();
    // Adds no message of its own: the list is not cleared again before the signing failure below,
    // and exactly one message is expected there.
    EXPECT_FALSE(md->EnviarFacturaPorEMail(99, {}));
    // A signature that fails (no certificate with that thumbprint): the signer
    // says why and nothing is sent unsigned.
    GrabarValorArchivoINI(QString(), SeccionConfiguracion + u' ' + LoginUserName(),
                          QStringLiteral("CertificadoFirmaElectronica"), QStringLiteral("00FF"));
    EXPECT_FALSE(md->EnviarFacturaPorEMail(10, {}));
    ASSERT_EQ(mensajes.Textos().size(), 1);
    EXPECT_TRUE(mensajes.Textos()[0].startsWith(u"Se ha producido un error al firmar el archivo PDF"))
        << mensajes.Textos()[0].toStdString();
    // Covers the three attempts together. The refused recipient does not count as a message
    // either, because the peer counts only mail it accepted.
    EXPECT_EQ(servidor.Mensajes(), 0);
    EXPECT_EQ(ArchivosTemporales(), QStringList());
}

TEST_F(EnvioFacturas, ThePlatformAndTheElectronicInvoiceChannels)
{
    ServidorSMTPPrueba &servidor = Peer();
    QStringList subidas;
    // Captured by reference, so setting it to 0 later changes what the double answers from then
    // on. The send treats 0 as a failed upload.
    int id = 4711;
    GanchosPlataforma().EnviarArchivoGaiaNet = [&](const QString &Protocolo, const QString &Archivo, const QString &CIF,
                                                   const QString &Tipo, const QString &Numero, const QString &,
                                                   const QString &Cultura) {
        // Only the file's extension is recorded, which keeps the expected text free of the
        // temporary path.
        subidas << QStringList{Protocolo, QFileInfo(Archivo).suffix(), CIF, Tipo, Numero, Cultura}.join(u'|');
        return id;
    };
    Empresa("UPDATE CLIENTE SET Instrucciones = 'TipoEmisionFactura=Papel+E-Mail GNE'");
    // The invoice's own tax identifier, else the customer's; a wrong one on both sends nothing.
    EXPECT_TRUE(md->EnviarFacturaPorEMail(10, {}));
    // This invoice has no CIF, so the upload carries customer 1's, B87654321. The culture EN comes
    // from the same customer's language, Ingles.
    EXPECT_TRUE(md->EnviarFacturaPorEMail(11, {}));
    id = 0;
    EXPECT_FALSE(md->EnviarFacturaPorEMail(10, {}));
    EXPECT_FALSE(md->EnviarFacturaPorEMail(12, {}));
    // Four sends and three uploads. The third reached the platform and was answered with 0; the
    // fourth, invoice 12, stopped at its CIF before the hook was called. Only that one shows a
    // message, so a failed upload is told by the return value and the log row alone.
    EXPECT_EQ(subidas, QStringList({QStringLiteral("PDF_EMAIL|pdf|B87654321|Factura|10|EN"),
                                    QStringLiteral("PDF_EMAIL|pdf|B87654321|Factura|11|EN"),
                                    QStringLiteral("PDF_EMAIL|pdf|B87654321|Factura|10|EN")}));
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("Error: El CIF B-876543 del cliente 2 no es correcto")});
    // Each upload logged, a failed one with id 0.
    EXPECT_EQ(Tabla("SELECT TipoDocumento, NumeroDocumento, SuperEstadoGNET, EstadoGNET, IdDocumentoGNET FROM "
                    "GAIADOC ORDER BY IdRegistro"),
              QStringList({QStringLiteral("FacturaPDF|10|OPEN|NEW|4711"), QStringLiteral("FacturaPDF|11|OPEN|NEW|4711"),
                           QStringLiteral("FacturaPDF|10|OPEN|NEW|0")}));
    EXPECT_EQ(servidor.Mensajes(), 0);

    // The electronic invoice goes with the PDF in a mass sending only, once its centres are confirmed.
    Empresa("UPDATE CLIENTE SET Instrucciones = 'TipoEmisionFactura=E-Mail Factura-e'");
    const QString xml = temporal.Write(QStringLiteral("F10_signed.xml"), "<Facturae/>");
    bool confirmada = true;
    // The hook answers twice: the path of the signed file as its result, and through the reference
    // whether the mail may go. With false there, the send stops although the file exists.
    GanchosPlataforma().FacturaeParaCorreo = [&](int, int, bool &EnviarCorreo) {
        EnviarCorreo = confirmada;
        return xml;
    };
    EXPECT_TRUE(md->EnviarFacturaPorEMail(10, QStringLiteral("Masivo")));
    EXPECT_TRUE(md->EnviarFacturaPorEMail(10, {}));
    confirmada = false;
    EXPECT_FALSE(md->EnviarFacturaPorEMail(10, QStringLiteral("Masivo")));
    // Three sends and two mails, as the unconfirmed one left nothing. The first carries the PDF
    // and the XML, in that order; the second, without the mass option, carries the PDF alone.
    ASSERT_EQ(servidor.Mensajes(), 2);
    EXPECT_EQ(NombresAdjuntos(servidor, 1),
              QStringList({QStringLiteral("Factura_10.pdf"), QStringLiteral("F10_signed.xml")}));
    EXPECT_EQ(NombresAdjuntos(servidor, 2), QStringList{QStringLiteral("Factura_10.pdf")});
}

// The history's electronic invoice: refused without the VAT regime, then mailed with the invoice's PDF when
// the user asks; told sent and marked as mailed only once the peer took it, so a refused mail (customer 2's
// address) leaves the invoice unmailed.
TEST_F(EnvioFacturas, TheHistorysElectronicInvoiceIsMarkedMailedOnlyWhenSent)
{
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("PARACONT")}));
    ServidorSMTPPrueba &servidor = Peer();
    const QString xml = temporal.Write(QStringLiteral("Factura-e.xml"), "<Facturae/>");
    QList<int> generadas;
    // Records each number it is asked for and gives the path only while the file exists. Removing
    // the file near the end therefore makes it answer with an empty path, which is how the last
    // case produces a failed generation.
    GanchosPlataforma().FacturaeFactura = [&](int Numero, int) {
        generadas << Numero;
        return QFileInfo::exists(xml) ? xml : QString();
    };
    ModoHistoricoFacturas = QStringLiteral("Normal");
    TForm *abierto = nullptr;
    LlamarPrograma(ClaseFormRegistrada(QStringLiteral("TfFACTHFAC")), abierto, QStringLiteral("fFACTHFAC"),
                   QStringLiteral("Create"));
    auto *f = dynamic_cast<TfFACTHFAC *>(abierto);
    // A null here means that the form did not open or that it is of another class, since the cast
    // gives null for both.
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->pbFacturaE->isEnabled());
    ASSERT_TRUE(f->Table1->Locate(QStringLiteral("NumeroFactura"), 10));
    mensajes.Mostrados.clear();
    f->pbFacturaEClick(nullptr);
    EXPECT_EQ(mensajes.Textos(),
              QStringList{QStringLiteral("¡Debes rellenar el Parámetro de Contabilidad: Régimen IVA.!. ")});
    // The missing VAT regime is noticed before the generator is called, so the refusal leaves no
    // XML behind.
    EXPECT_EQ(generadas, QList<int>());
    Empresa("INSERT INTO PARACONT (IdRegistro, RegimenIva) VALUES (1, 'General')");

    const QString enviada = QStringLiteral("¡La factura se ha enviado correctamente por correo electrónico!");
    struct Caso
    {
        int Factura;
        const char *EnviadaEMail;
        int Mensajes;
    };
    // The refused invoice comes first, so the peer's running total is 0 after it and 1 after the
    // second. The same number tells which outcome is expected: the success text appears when it is
    // 1, and 1 minus it is the number of SMTP errors shown.
    for (const Caso &c : {Caso{12, "NO", 0}, Caso{10, "SI", 1}}) {
        ASSERT_TRUE(f->Table1->Locate(QStringLiteral("NumeroFactura"), c.Factura));
        mensajes.Mostrados.clear();
        mensajes.Respuestas = {QStringLiteral("NO"), QStringLiteral("SI")}; // not opened, mailed
        f->pbFacturaEClick(nullptr);
        const QStringList textos = mensajes.Textos();
        EXPECT_EQ(textos.contains(enviada), c.Mensajes == 1) << textos.join(u'|').toStdString();
        // The peer's refusal is what the user reads instead.
        EXPECT_EQ(textos.filter(QStringLiteral("Error en el envío SMTP")).size(), 1 - c.Mensajes);
        EXPECT_EQ(EscalarEmpresa("SELECT EnviadaEMail FROM FACTURA WHERE NumeroFactura = ?", {c.Factura}).toString(),
                  QLatin1String(c.EnviadaEMail));
        EXPECT_EQ(servidor.Mensajes(), c.Mensajes);
    }
    // The XML is generated for both, the refused one included; only the mark on the invoice
    // depends on the mail.
    EXPECT_EQ(generadas, (QList<int>{12, 10}));
    EXPECT_EQ(NombresAdjuntos(servidor, 1),
              (QStringList{QStringLiteral("Factura_10.pdf"), QStringLiteral("Factura-e.xml")}));
    // The row on screen has to show the new mark too, not just the table that was queried above.
    EXPECT_EQ(f->Table1->FieldByName(QStringLiteral("EnviadaEMail"))->AsString(), QStringLiteral("SI"));
    // The send removes the PDF it made but leaves the XML, which the generator supplied.
    EXPECT_EQ(ArchivosTemporales(), QStringList{QStringLiteral("Factura-e.xml")});

    // No file written: told so, and nothing asked.
    QFile::remove(xml);
    mensajes.Mostrados.clear();
    f->pbFacturaEClick(nullptr);
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("¡No se ha generado el archivo XML de la factura!")});
}

// A delivery note goes as its listing's PDF, named as its formats name it, under
// a subject that names it with its accent, as a masculine document.
TEST_F(EnvioFacturas, ANoteGoesUnderItsAccentedName)
{
    ASSERT_TRUE(ProgramaInstalado(QStringLiteral("/usr/bin/pdftotext")));
    ServidorSMTPPrueba &servidor = Peer();
    Empresa("INSERT INTO IMPRESO (Codigo, Descripcion, TipoDocumento, Modo, Formato, Instrucciones) VALUES "
            "('ALB', 'Albaran', 'Albaran', 'Grafico', 'A4', ?)",
            {QStringLiteral("[CABECERA]\r\nCamp=10;10;0;NumeroAlbaran\r\nCamp=10;20;0;Nombre")});
    Empresa("INSERT INTO ALBARAN (NumeroAlbaran, Fecha, CodigoCliente, Nombre) VALUES (5, '2025-03-07', 1, "
            "'Cliente Uno')");
    Empresa("UPDATE CLIENTE SET Instrucciones = 'EMailEnvioAlbaran=albaranes@uno.es' WHERE Codigo = 1");
    EXPECT_TRUE(md->EnviarAlbaranPorEMail(5, {})) << mensajes.Textos().join(u'|').toStdString();
    ASSERT_EQ(servidor.Mensajes(), 1);
    EXPECT_EQ(servidor.Sobre(1)[QStringLiteral("para")].toArray(), QJsonArray({QStringLiteral("albaranes@uno.es")}));
    EXPECT_EQ(servidor.Leido(1)[QStringLiteral("subject")].toString(),
              QStringLiteral("Nuestro Albarán N.5 de Fecha 07/03/2025 (Dozazaz az Edovari)"));
    QString nombre;
    const QString texto = TextoAdjunto(servidor, 1, registro, nombre);
    // The file name keeps the plain spelling, without the accent the subject carries.
    EXPECT_EQ(nombre, QStringLiteral("Albaran_5.pdf"));
    EXPECT_TRUE(texto.contains(QStringLiteral("Cliente Uno"))) << texto.toStdString();
    EXPECT_EQ(ArchivosTemporales(), QStringList());
}
