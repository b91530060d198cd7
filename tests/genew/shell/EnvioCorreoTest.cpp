// The mail dispatcher, its SMTP and desktop clients and the mailing of
// business documents, against the loopback SMTP peer and a recording
// stand-in for the desktop's mail program.
#include <genew/core/ConexionInicial.h>
#include <genew/core/InstalacionInicial.h>
#include <genew/data/ArchivosINI.h>
#include <genew/data/Encriptacion.h>
#include <genew/data/Funciones.h>
#include <support/datos/ModuloFixture.h>
#include <genew/shell/EnvioCorreo.h>
#include <platform/net/ClienteSMTP.h>
#include <platform/rtl/Exceptions.h>
#include <support/ServidorSMTPPrueba.h>

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonObject>

using namespace qvn;
using namespace qvn::test;

namespace {

// The ñ is outside ASCII, so an encoding slip while storing, encrypting or sending the password
// would make the comparison at the peer fail.
const QString Secreto = QStringLiteral("Clave-Prueba-ñ");

// Sets up a company with its tables, a user's mail settings and two receivers: an SMTP peer on
// this machine, started by Peer, and a script in place of the desktop's mail program. Tests send
// through the real dispatcher and then read what the peer or the script recorded. Peer has to be
// called before Configuracion or UsuarioSMTP, since both read its port.
class EnvioCorreo : public ModuloFixture
{
protected:
    // The certificates are made once and shared by all tests of the suite; they live in a folder
    // that must last as long as they do.
    static void SetUpTestSuite()
    {
        carpetaCertificados = std::make_unique<TempFolder>();
        certificados = std::make_unique<CertificadosPrueba>(carpetaCertificados->Path());
    }
    static void TearDownTestSuite()
    {
        // Released before the folder their files lie in.
        certificados.reset();
        carpetaCertificados.reset();
    }
    void SetUp() override
    {
        // The base goes first, because the folder used below belongs to it.
        ModuloFixture::SetUp();
        ASSERT_TRUE(certificados->Creados());
        ParametrosAplicacion.AliasBaseDatosGeneral = QStringLiteral("QVNGENERAL");
        ParametrosAplicacion.ArchivoINI = folder.File(QStringLiteral("QVNWIN.INI"));
        // Names the test authority's certificate as the one to trust for mail, so that the peer's
        // certificate can be accepted over TLS.
        GrabarValorArchivoINI(ParametrosAplicacion.ArchivoINI, SeccionConfiguracion, QStringLiteral("ArchivoCACorreo"),
                              certificados->CA);
        // The script writes each argument followed by a line with two dashes to argumentos.txt
        // beside itself. It exits with the number in codigo.txt, or 0 when that file doesn't
        // exist, so a test can make the hand-over fail.
        GrabarValorArchivoINI(ParametrosAplicacion.ArchivoINI, SeccionConfiguracion,
                              QStringLiteral("ProgramaCorreoEscritorio"),
                              folder.Write(QStringLiteral("correo.sh"), R"(#!/bin/sh
for a in "$@"; do printf '%s\n--\n' "$a"; done > "$(dirname "$0")/argumentos.txt"
exit $(cat "$(dirname "$0")/codigo.txt" 2>/dev/null || echo 0)
)"));
        // Without the execute permission the script could not be started.
        QFile::setPermissions(folder.File(QStringLiteral("correo.sh")), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        ASSERT_TRUE(
            ExistenciaTablasOK({QStringLiteral("EMPRESA"), QStringLiteral("PARAGENE"), QStringLiteral("CLIENTE"),
                                QStringLiteral("PERSONAL"), QStringLiteral("EMAILFMT")}));
        General(QStringLiteral("INSERT INTO EMPRESA (Codigo, Nombre) VALUES (7, 'Talleres Uribe')"));
        // This name differs from the session's NombreEmpresa on purpose of the checks: the
        // sender's header shows the one with S.L., the generic subject the one without.
        Empresa(QStringLiteral("INSERT INTO PARAGENE (IdRegistro, RazonSocial) VALUES (1, 'Talleres Uribe, S.L.')"));
        SesionAplicacion.CodigoEmpresa = 7;
        Modulo();
        SesionAplicacion.CodigoUsuario = QStringLiteral("ADMIN");
        SesionAplicacion.NombreEmpresa = QStringLiteral("Talleres Uribe");
    }
    void TearDown() override
    {
        // Files waiting for the end of the run are deleted now, while the folders that hold them
        // still exist.
        BorrarArchivosCorreoPendientes();
        peer.reset();
        ModuloFixture::TearDown();
    }

    // Starts a new peer and drops the previous one, so a reference from an earlier call is no
    // longer valid. The certificate is set for the modes other than plano, and a login just when a
    // password is given.
    ServidorSMTPPrueba &Peer(const QString &modo = QStringLiteral("plano"), const QString &clave = {})
    {
        ServidorSMTPPrueba::Opciones o;
        o.Modo = modo;
        if (modo != QStringLiteral("plano")) {
            o.Certificado = certificados->CertificadoServidor;
            o.ClavePrivada = certificados->ClaveServidor;
        }
        if (!clave.isEmpty()) {
            o.Usuario = QStringLiteral("envios@uribe.es");
            o.Clave = clave;
        }
        peer = std::make_unique<ServidorSMTPPrueba>();
        // Each peer records in its own folder.
        const QString carpeta = registro.File(QString::number(++peers));
        QDir().mkpath(carpeta);
        // A fresh folder for each peer makes its message count start again at 0, which is why the
        // tests can expect exactly one message after each new peer.
        EXPECT_TRUE(peer->Iniciar(o, carpeta));
        return *peer;
    }
    // Builds the settings as name=value lines parted by CRLF. The last line has no line end, so
    // extra has to begin with one.
    QString Configuracion(const QString &extra = {}) const
    {
        return QStringLiteral("ClienteSMTP=Indy\r\nServidorSMTP=localhost\r\nPuertoSSL=") +
               QString::number(peer->Puerto()) +
               QStringLiteral("\r\nCuentaFromSMTP=envios@uribe.es\r\nCuentaSMTPCopiasDocumentos=copias@uribe.es") +
               extra;
    }
    // The arguments the desktop's mail program got.
    QStringList Argumentos() const
    {
        // Splits on the separator the script writes, so arguments that contain line breaks stay
        // whole. Empty parts are dropped, and with them any argument that was empty.
        QStringList argumentos = QString::fromUtf8(folder.Read(QStringLiteral("argumentos.txt")))
                                     .split(QStringLiteral("\n--\n"), Qt::SkipEmptyParts);
        return argumentos;
    }
    // Saved for ADMIN, the session's user, whose settings the document mailing reads.
    void Usuario(const QString &clave, const QString &valor)
    {
        modulo->GrabarConfiguracionUsuario(QStringLiteral("ADMIN"), clave, valor);
    }
    // The suffix goes at the end of each name: with (Masivo) the settings are those for bulk mail,
    // for example ServidorSMTP(Masivo).
    void UsuarioSMTP(const QString &sufijo = {})
    {
        Usuario(QStringLiteral("ClienteSMTP") + sufijo, QStringLiteral("Indy"));
        Usuario(QStringLiteral("ServidorSMTP") + sufijo, QStringLiteral("localhost"));
        Usuario(QStringLiteral("PuertoSSL") + sufijo, QString::number(peer->Puerto()));
        Usuario(QStringLiteral("CuentaFromSMTP") + sufijo, QStringLiteral("envios@uribe.es"));
    }
    // Writes into a folder apart from the run's own, and returns the path to pass as an
    // attachment.
    QString Documento(const QString &nombre, const QByteArray &contenido = "%PDF-1.4 documento")
    {
        return documentos.Write(nombre, contenido);
    }

    static inline std::unique_ptr<TempFolder> carpetaCertificados;
    static inline std::unique_ptr<CertificadosPrueba> certificados;
    TempFolder registro;
    TempFolder documentos;
    std::unique_ptr<ServidorSMTPPrueba> peer;
    int peers = 0;
};

TEST_F(EnvioCorreo, SmtpSendsToTheFirstCopiesTheRestAndBlindCopiesInTheEnvelopeOnly)
{
    ServidorSMTPPrueba &servidor = Peer();
    // Filled beforehand, so the empty text afterwards proves that a successful send clears it.
    QString error = QStringLiteral("previo");
    // The addresses carry a leading space and a closing semicolon: the space is trimmed and the
    // empty last entry adds no recipient.
    EXPECT_TRUE(EnviarEMail(Configuracion(QStringLiteral("\r\nSolicitarConfirmacionLectura=SI")),
                            QStringLiteral(" a@x.es;b@x.es;"), QStringLiteral("Asunto ñ"), QStringLiteral("Texto ñ"),
                            Documento(QStringLiteral("uno.pdf"), "uno") + u'|' +
                                documentos.File(QStringLiteral("falta.pdf")) + u'|' +
                                Documento(QStringLiteral("dos.pdf"), "dos") + QStringLiteral("||") +
                                Documento(QStringLiteral("tres.pdf"), "tres"),
                            error, {}, {}));
    EXPECT_TRUE(error.isEmpty());
    ASSERT_EQ(servidor.Mensajes(), 1);
    // The envelope lists everyone who gets the mail, including the copies account from the
    // settings. The headers checked next must not name that account.
    EXPECT_EQ(servidor.Sobre(1)[QStringLiteral("para")].toArray(),
              QJsonArray({QStringLiteral("a@x.es"), QStringLiteral("b@x.es"), QStringLiteral("copias@uribe.es")}));
    const QJsonObject leido = servidor.Leido(1);
    EXPECT_EQ(leido[QStringLiteral("to")].toString(), QStringLiteral("a@x.es"));
    EXPECT_EQ(leido[QStringLiteral("cc")].toString(), QStringLiteral("b@x.es"));
    EXPECT_FALSE(leido[QStringLiteral("bcc")].toBool());
    EXPECT_EQ(leido[QStringLiteral("subject")].toString(), QStringLiteral("Asunto ñ"));
    EXPECT_EQ(leido[QStringLiteral("body")].toString(), QStringLiteral("Texto ñ"));
    // The sender's name comes from PARAGENE. It contains a comma, which has to be quoted in an
    // address header or it would split the address in two.
    EXPECT_EQ(leido[QStringLiteral("from")].toString(), QStringLiteral("\"Talleres Uribe, S.L.\" <envios@uribe.es>"));
    // Asking for a read receipt adds this header with the sender's own address.
    EXPECT_EQ(leido[QStringLiteral("disposition_notification_to")].toString(), QStringLiteral("envios@uribe.es"));
    const QJsonArray adjuntos = leido[QStringLiteral("attachments")].toArray();
    ASSERT_EQ(adjuntos.size(), 2) << "a missing file is skipped; the list ends at the empty entry";
    EXPECT_EQ(adjuntos[0][QStringLiteral("filename")].toString(), QStringLiteral("uno.pdf"));
    // The list was uno, falta, dos, an empty entry and tres: falta doesn't exist and tres stands
    // after the empty entry, which leaves uno and dos.
    EXPECT_EQ(adjuntos[1][QStringLiteral("filename")].toString(), QStringLiteral("dos.pdf"));

    // Without settings, or without a recipient as in the next call, the answer is false and
    // nothing is sent, so the peer's count stays at 1.
    EXPECT_FALSE(EnviarEMailIndy({}, QStringLiteral("a@x.es"), {}, {}, {}, {}));
    EXPECT_FALSE(EnviarEMailIndy(Configuracion(), {}, {}, {}, {}, {}));
    EXPECT_EQ(servidor.Mensajes(), 1);
}

TEST_F(EnvioCorreo, SecurityLevelsPortsAndPasswords)
{
    struct Caso
    {
        // Modo is how the peer expects the connection to be secured, Nivel the level in the
        // settings. The TLS names begin in plain text and switch with STARTTLS, while the SSL
        // names speak TLS from the first byte.
        const char *Modo, *Nivel;
    } casos[] = {{"starttls", "TLSv1.2"}, {"starttls", "TLS"}, {"tls", "SSL"}, {"tls", "SSLv2.3"}, {"starttls", ""}};
    // The settings carry the password encrypted, but the peer is given the plain one, so a login
    // succeeds just when the client decrypts it.
    const QString guardada = CifrarSecretoInstalacion(Secreto);
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.Nivel);
        // A new peer for each case, so that a message count of 1 always belongs to the case at
        // hand.
        ServidorSMTPPrueba &servidor = Peer(QString::fromLatin1(caso.Modo), Secreto);
        // With a login and no level, STARTTLS is required.
        EXPECT_TRUE(EnviarEMailIndy(Configuracion(QStringLiteral("\r\nCodigoUsuarioSMTP=envios@uribe.es\r\n"
                                                                 "ClaveAccesoSMTP=") +
                                                  guardada + QStringLiteral("\r\nNivelSeguridad=") +
                                                  QString::fromLatin1(caso.Nivel)),
                                    QStringLiteral("a@x.es"), QStringLiteral("s"), QStringLiteral("t"), {}, {}));
        ASSERT_EQ(servidor.Mensajes(), 1);
        EXPECT_TRUE(servidor.Sobre(1)[QStringLiteral("tls")].toBool());
        // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both passwords when it fails.
        EXPECT_TRUE(servidor.Sobre(1)[QStringLiteral("clave")].toString() == Secreto);
    }
    ServidorSMTPPrueba &servidor = Peer();
    // A port that isn't a number raises the conversion error to the caller; it is not turned into
    // false or replaced by a default port.
    EXPECT_THROW(EnviarEMailIndy(QStringLiteral("ClienteSMTP=Indy\r\nServidorSMTP=localhost\r\nPuertoSSL=x"),
                                 QStringLiteral("a@x.es"), {}, {}, {}, {}),
                 EConvertError);
    EXPECT_EQ(servidor.Mensajes(), 0);
}

TEST_F(EnvioCorreo, DesktopHandOverFollowsTheRecipientRules)
{
    struct Caso
    {
        const char *Configuracion, *Direccion, *OtrosDatos;
        QStringList Copias;
        const char *Para;
    } casos[] = {
        {"ClienteSMTP=MAPI\r\nCuentaSMTPCopiasDocumentos=copias@x.es",
         "a@x.es; b@x.es",
         "",
         {"--cc", "b@x.es", "--bcc", "copias@x.es"},
         "a@x.es"},
        {"ClienteSMTP=MAPI", "a@x.es", "EMailDestinatarioCC=cc@x.es", {"--bcc", "cc@x.es"}, "a@x.es"},
        {"ClienteSMTP=MAPI", "", "EMailDestinatarioCC=cc@x.es", {"--bcc", "cc@x.es"}, ""},
        {"ClienteSMTP=MAPI", "a@x.es;b@x.es;c@x.es;", "", {"--cc", "b@x.es", "--cc", "c@x.es"}, "a@x.es"},
        {"ClienteSMTP=Outlook(Masivo)", "a@x.es", "", {}, "a@x.es"},
    };
    const QString adjunto = Documento(QStringLiteral("doc.pdf"));
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.Configuracion);
        SCOPED_TRACE(caso.Direccion);
        QString error;
        // The middle dot in the text stands for a line break: for MAPI it becomes CRLF, while
        // Outlook(Masivo) passes it on unchanged. An address in EMailDestinatarioCC is handed over
        // as a blind copy, even when there is no main recipient.
        EXPECT_TRUE(EnviarEMail(QString::fromUtf8(caso.Configuracion), QString::fromUtf8(caso.Direccion),
                                QStringLiteral("Asunto"), QStringLiteral("Uno·Dos"), adjunto, error,
                                QString::fromUtf8(caso.OtrosDatos), QStringLiteral("SinDialogo")));
        EXPECT_TRUE(error.isEmpty());
        const bool mapi = QString::fromUtf8(caso.Configuracion).contains(QLatin1String("MAPI"));
        // The arguments are compared in full and in order: --utf8, the copies, the subject, the
        // body, the attachment and last the recipient.
        QStringList esperados = QStringList{QStringLiteral("--utf8")} + caso.Copias;
        esperados << QStringLiteral("--subject") << QStringLiteral("Asunto") << QStringLiteral("--body")
                  << (mapi ? QStringLiteral("Uno\r\nDos") : QStringLiteral("Uno·Dos")) << QStringLiteral("--attach")
                  << adjunto;
        // Without a main recipient the last argument is left out, not passed as an empty one.
        if (*caso.Para)
            esperados << QString::fromUtf8(caso.Para);
        EXPECT_EQ(Argumentos(), esperados);
    }

    // From here on the script exits with 3, and that number has to reach the error text.
    folder.Write(QStringLiteral("codigo.txt"), "3");
    QString error;
    EXPECT_FALSE(EnviarEMail(QStringLiteral("ClienteSMTP=MAPI"), QStringLiteral("a@x.es"), {}, {}, {}, error, {}, {}));
    EXPECT_EQ(error, QStringLiteral("Error en el envío (MAPI): 3"));
    // With the same failing script, plain Outlook reports by throwing, where MAPI returns false
    // and fills in error. Callers have to be ready for both.
    EXPECT_THROW(
        EnviarEMail(QStringLiteral("ClienteSMTP=Outlook"), QStringLiteral("a@x.es"), {}, {}, {}, error, {}, {}),
        Exception);
}

TEST_F(EnvioCorreo, ADocumentTakesItsTemplateNameAndRecipient)
{
    ServidorSMTPPrueba &servidor = Peer();
    UsuarioSMTP();
    // The customer's row supplies the address, the contact name for the template and the language
    // that selects it.
    Empresa(QStringLiteral("INSERT INTO CLIENTE (Codigo, PersonaContacto, Idioma, DirecCorreoElectronico) VALUES "
                           "(123, 'Ana', 'ES', 'cliente@x.es')"));
    // The template's type is Pedido Cliente while the document says Pedido de Cliente, and they
    // still have to match. The second row, for Pedido Proveedor, is there to be passed over: its
    // subject would show up as No.
    Empresa(
        QStringLiteral("INSERT INTO EMAILFMT (Codigo, Idioma, TipoDocumento, Modo, Formato, PrefijoDocumento, "
                       "Asunto, Cuerpo) VALUES ('P1', 'ES', 'Pedido Cliente', 'Normal', 'Texto', '', "
                       "'Pedido $NumeroDocumento$ del $FechaDocumento$', 'Hola $PersonaContacto$: $TipoDocumento$'), "
                       "('P0', 'ES', 'Pedido Proveedor', 'Normal', 'Texto', 'Otro', 'No', 'No')"));
    const QString archivo = Documento(QStringLiteral("tmp123.pdf"), "%PDF pedido");
    const QString datos =
        QStringLiteral("Modo=Normal\r\nDestinatario=Cliente\r\nCodigoDestinatario=123\r\n"
                       "Documento=Pedido\r\nTipoDocumento=Pedido de Cliente\r\nNumeroDocumento=123\r\n"
                       "FechaDocumento=01/02/2025\r\nArchivoTemporal=") +
        archivo;
    QString error;
    EXPECT_TRUE(EnviarEMailDocumento(datos, error, {}, {}));
    ASSERT_EQ(servidor.Mensajes(), 1);
    EXPECT_EQ(servidor.Sobre(1)[QStringLiteral("para")].toArray(), QJsonArray({QStringLiteral("cliente@x.es")}));
    const QJsonObject leido = servidor.Leido(1);
    // The marks between dollar signs are replaced from the document's data: NumeroDocumento gives
    // 123 and FechaDocumento gives 01/02/2025.
    EXPECT_EQ(leido[QStringLiteral("subject")].toString(), QStringLiteral("Pedido 123 del 01/02/2025"));
    // This text joins two sources: Ana comes from the customer's row and the document type from
    // the data passed in.
    EXPECT_EQ(leido[QStringLiteral("body")].toString(), QStringLiteral("Hola Ana: Pedido de Cliente"));
    const QJsonArray adjuntos = leido[QStringLiteral("attachments")].toArray();
    ASSERT_EQ(adjuntos.size(), 1);
    // The temporary name is replaced by the document and its number, so the recipient sees
    // Pedido_123.pdf and not tmp123.pdf.
    EXPECT_EQ(adjuntos[0][QStringLiteral("filename")].toString(), QStringLiteral("Pedido_123.pdf"));
    EXPECT_EQ(QByteArray::fromBase64(adjuntos[0][QStringLiteral("content_base64")].toString().toLatin1()),
              QByteArray("%PDF pedido"));
    // The temporary file was renamed for sending, so the old path is gone; the renamed file is
    // checked on the next line.
    EXPECT_FALSE(QFile::exists(archivo));
    EXPECT_FALSE(QFile::exists(documentos.File(QStringLiteral("Pedido_123.pdf")))) << "deleted after the SMTP send";

    // The customer's instruction redirects the mail; no template language: the generic texts.
    modulo->SetValorInstruccionTabla(QStringLiteral("CLIENTE"), QStringLiteral("123"),
                                     QStringLiteral("EMailEnvioPedido"), QStringLiteral("compras@x.es"));
    Empresa(QStringLiteral("UPDATE CLIENTE SET Idioma = ''"));
    // Sends the same data again. Its temporary file no longer exists, and the mail still goes out,
    // without an attachment.
    EXPECT_TRUE(EnviarEMailDocumento(datos, error, {}, {}));
    ASSERT_EQ(servidor.Mensajes(), 2);
    EXPECT_EQ(servidor.Sobre(2)[QStringLiteral("para")].toArray(), QJsonArray({QStringLiteral("compras@x.es")}));
    // The generic subject is put together from the type, number and date, and closes with the
    // company name of the session.
    EXPECT_EQ(servidor.Leido(2)[QStringLiteral("subject")].toString(),
              QStringLiteral("Nuestra Pedido de Cliente N.123 de Fecha 01/02/2025 (Talleres Uribe)"));
    EXPECT_EQ(servidor.Leido(2)[QStringLiteral("attachments")].toArray().size(), 0)
        << "the file went with the first mail; an empty list sends none";
}

TEST_F(EnvioCorreo, ABlockedMoveStillAttachesTheDocumentAndNamesStayInTheirFolder)
{
    ServidorSMTPPrueba &servidor = Peer();
    UsuarioSMTP();
    Empresa(QStringLiteral("INSERT INTO PERSONAL (CodigoOperario, Nombre, DirecCorreoElectronico) VALUES "
                           "(9, 'Luis', 'luis@x.es')"));
    // The target name is taken by a folder that cannot be removed.
    QDir(documentos.Path()).mkpath(QStringLiteral("Nomina_5.pdf/dentro"));
    // This document would be renamed to Nomina_5.pdf, the name that the folder above already
    // occupies.
    const QString bloqueado = Documento(QStringLiteral("tmp5.pdf"), "nomina 5");
    QString error;
    EXPECT_TRUE(
        EnviarEMailDocumento(QStringLiteral("Destinatario=Personal\r\nCodigoDestinatario=9\r\nDocumento=Nomina\r\n"
                                            "NumeroDocumento=5\r\nArchivoTemporal=") +
                                 bloqueado,
                             error, {}, {}));
    ASSERT_EQ(servidor.Mensajes(), 1);
    QJsonArray adjuntos = servidor.Leido(1)[QStringLiteral("attachments")].toArray();
    ASSERT_EQ(adjuntos.size(), 1);
    // The rename failed, so the file goes out under its temporary name; the mail is neither lost
    // nor sent without it.
    EXPECT_EQ(adjuntos[0][QStringLiteral("filename")].toString(), QStringLiteral("tmp5.pdf"));

    // The number below contains ../ and slashes. Used as it stands in a file name, it would lead
    // to a path outside the documents folder.
    const QString otro = Documento(QStringLiteral("tmp7.pdf"), "nomina 7");
    EXPECT_TRUE(
        EnviarEMailDocumento(QStringLiteral("Destinatario=Personal\r\nCodigoDestinatario=9\r\nDocumento=Nomina\r\n"
                                            "NumeroDocumento=../A/7\r\nArchivoTemporal=") +
                                 otro,
                             error, {}, {}));
    ASSERT_EQ(servidor.Mensajes(), 2);
    adjuntos = servidor.Leido(2)[QStringLiteral("attachments")].toArray();
    ASSERT_EQ(adjuntos.size(), 1);
    // Each slash becomes an underscore, so ../A/7 turns into .._A_7. The dots can stay, because
    // without a slash they are just part of the name.
    EXPECT_EQ(adjuntos[0][QStringLiteral("filename")].toString(), QStringLiteral("Nomina_.._A_7.pdf"));
    // No folder A was made beside the documents folder either.
    EXPECT_FALSE(QDir(documentos.Path()).exists(QStringLiteral("../A")));
}

TEST_F(EnvioCorreo, BulkModeAndDesktopHandOverKeepTheFileUntilTheRunEnds)
{
    ServidorSMTPPrueba &servidor = Peer();
    // Bulk mail is set to SMTP and normal mail to the desktop program, so where each mail arrives
    // tells which settings were used.
    UsuarioSMTP(QStringLiteral("(Masivo)"));
    Usuario(QStringLiteral("ClienteSMTP"), QStringLiteral("MAPI"));
    Empresa(QStringLiteral("INSERT INTO CLIENTE (Codigo, DirecCorreoElectronico) VALUES (1, 'c@x.es')"));
    QString error;
    const QString masivo = Documento(QStringLiteral("m.pdf"));
    // Modo=Masivo selects the settings with the (Masivo) suffix. The second document has no Modo
    // and takes the normal ones.
    EXPECT_TRUE(EnviarEMailDocumento(QStringLiteral("Modo=Masivo\r\nDestinatario=Cliente\r\nCodigoDestinatario=1\r\n"
                                                    "Documento=Factura\r\nNumeroDocumento=4\r\nArchivoTemporal=") +
                                         masivo,
                                     error, {}, {}));
    EXPECT_EQ(servidor.Mensajes(), 1) << "the bulk settings send through SMTP";

    const QString normal = Documento(QStringLiteral("n.pdf"));
    EXPECT_TRUE(EnviarEMailDocumento(QStringLiteral("Destinatario=Cliente\r\nCodigoDestinatario=1\r\n"
                                                    "Documento=Factura\r\nNumeroDocumento=5\r\nArchivoTemporal=") +
                                         normal,
                                     error, {}, {}));
    // Still 1: the second document went to the desktop program and not to the peer.
    EXPECT_EQ(servidor.Mensajes(), 1);
    // The file is renamed for the desktop hand-over too, and this new path is the one the program
    // receives.
    const QString entregado = documentos.File(QStringLiteral("Factura_5.pdf"));
    EXPECT_TRUE(Argumentos().contains(entregado));
    EXPECT_TRUE(QFile::exists(entregado)) << "the mail program reads it after the hand-over";
    // Once the hand-over is made nobody reports when the program has read the file, so deleting
    // waits for this call, which belongs at the end of the run.
    BorrarArchivosCorreoPendientes();
    EXPECT_FALSE(QFile::exists(entregado));
}

TEST_F(EnvioCorreo, WithoutAnAddressSmtpAsksForOne)
{
    ServidorSMTPPrueba &servidor = Peer();
    UsuarioSMTP();
    // A customer with no mail address, so the dispatcher has no recipient of its own to use.
    Empresa(QStringLiteral("INSERT INTO CLIENTE (Codigo) VALUES (2)"));
    const QString datos = QStringLiteral("Destinatario=Cliente\r\nCodigoDestinatario=2\r\nDocumento=Oferta\r\n"
                                         "NumeroDocumento=1");
    QString error;
    // An empty answer counts as giving up: the result is false and nothing reaches the peer.
    mensajes.Respuestas = {QString()};
    EXPECT_FALSE(EnviarEMailDocumento(datos, error, {}, {}));
    EXPECT_EQ(mensajes.Textos(QStringLiteral("P")),
              QStringList{QStringLiteral("Introduzca la dirección de Correo Electrónico:")});
    EXPECT_EQ(servidor.Mensajes(), 0);
    // The address typed in becomes the recipient of this mail. The data names no file, so the mail
    // goes without an attachment.
    mensajes.Respuestas = {QStringLiteral("tecleada@x.es")};
    EXPECT_TRUE(EnviarEMailDocumento(datos, error, {}, {}));
    ASSERT_EQ(servidor.Mensajes(), 1);
    EXPECT_EQ(servidor.Sobre(1)[QStringLiteral("para")].toArray(), QJsonArray({QStringLiteral("tecleada@x.es")}));
}

TEST_F(EnvioCorreo, TheSmtpPasswordReachesAuthAndNoFileHoldsIt)
{
    ServidorSMTPPrueba &servidor = Peer(QStringLiteral("starttls"), Secreto);
    UsuarioSMTP();
    Usuario(QStringLiteral("CodigoUsuarioSMTP"), QStringLiteral("envios@uribe.es"));
    // Given here in plain text, unlike the encrypted value in the security test. Storing it must
    // not leave it readable on disk, and sending must still recover it.
    Usuario(QStringLiteral("ClaveAccesoSMTP"), Secreto);
    Empresa(QStringLiteral("INSERT INTO CLIENTE (Codigo, DirecCorreoElectronico) VALUES (3, 'c@x.es')"));
    QString error;
    EXPECT_TRUE(
        EnviarEMailDocumento(QStringLiteral("Destinatario=Cliente\r\nCodigoDestinatario=3\r\nDocumento=Factura\r\n"
                                            "NumeroDocumento=8"),
                             error, {}, {}));
    ASSERT_EQ(servidor.Mensajes(), 1);
    // EXPECT_TRUE keeps the password out of the output if the comparison fails.
    EXPECT_TRUE(servidor.Sobre(1)[QStringLiteral("clave")].toString() == Secreto) << "the peer got it at AUTH";

    // The databases are closed first, so that the search reads their files and not a state still
    // held by open connections.
    qvn::sql::Engine::Instance().CloseAll();
    const QByteArray buscado = Secreto.toUtf8();
    // Goes through every file in the folder and its subfolders, databases and settings alike,
    // looking for the password's UTF-8 bytes. What the peer recorded is kept in registro, a folder
    // of its own.
    for (QDirIterator it(Carpeta(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // A failure names the file but does not print its contents.
        EXPECT_FALSE(f.readAll().contains(buscado)) << qPrintable(path);
    }
}

} // namespace
