// Mail settings and texts of the data module, and the encryption of the SMTP
// passwords kept in user and company settings.
#include <support/datos/BusquedaGrabada.h>
#include <support/datos/ModuloFixture.h>

#include <genew/core/ConexionInicial.h>
#include <genew/data/Encriptacion.h>
#include <genew/data/Funciones.h>
#include <genew/db/QVNTable.h>
#include <platform/data/Field.h>
#include <platform/os/Secretos.h>

#include <QDir>

using namespace qvn;
using namespace qvn::test;

namespace {

// The tests look for the word "Prueba" from this password in what was stored: finding it there
// means the password lies in the clear. The ñ takes the encryption round trip beyond ASCII.
const QString Secreto = QStringLiteral("Clave-Prueba-ñ");

// Tests of the mail side of the data module. SetUp leaves company 7 as the session's company with
// the tables the tests need. Each test then calls Parametros before touching modulo, since that
// call writes the PARAGENE row and creates the module over it.
class Correo : public ModuloFixture
{
protected:
    void SetUp() override
    {
        // The base fixture comes first: the tables and rows below are made through its helpers. A
        // failed assertion here stops the test body from running.
        ModuloFixture::SetUp();
        ASSERT_TRUE(ExistenciaTablasOK(
            {QStringLiteral("EMPRESA"), QStringLiteral("PARAGENE"), QStringLiteral("PAIS"), QStringLiteral("TEXTO")}));
        General(QStringLiteral("INSERT INTO EMPRESA (Codigo, Nombre) VALUES (7, 'Talleres Uribe')"));
        // The same code as the EMPRESA row inserted above, so the session points at a company that
        // exists.
        SesionAplicacion.CodigoEmpresa = 7;
    }
    void TearDown() override
    {
        // The hook is static and outlives the test. The one installed by the record editor test
        // captures that test's locals by reference, so it must be gone before another test runs.
        TModuloDatos::Ganchos().MantenimientoRegistro = nullptr;
        ModuloFixture::TearDown();
    }
    // The company's parameters, then the module (which opens them).
    void Parametros(const QString &razonSocial, const QString &cfgCorreo = {}, const QString &textoEMail = {})
    {
        // The three placeholders take razonSocial, cfgCorreo and textoEMail in that order. The
        // address and telephones are fixed so that the signature of a mail can be compared letter
        // by letter.
        Empresa(QStringLiteral("INSERT INTO PARAGENE (IdRegistro, RazonSocial, Direccion, CodigoPostal, Poblacion, "
                               "Provincia, Telefono, FAX, CfgCorreoElectronico, TextoEMailEnvioDocs) "
                               "VALUES (1, ?, 'Calle Mayor 1', '48001', 'Bilbao', 'Bizkaia', '944000000', "
                               "'944000001', ?, ?)"),
                {razonSocial, cfgCorreo, textoEMail});
        Modulo();
        // This is the name that subjects show in brackets, and the one that signs a body when
        // razonSocial is empty. It differs from the "S.L." form some tests pass, so the two
        // sources can be told apart.
        SesionAplicacion.NombreEmpresa = QStringLiteral("Talleres Uribe");
    }
    QString ConfiguracionGuardada()
    {
        // Reads the column straight from the database and not through the module, so the tests see
        // the text exactly as it is stored.
        return EscalarGeneral(QStringLiteral("SELECT Configuracion FROM USUARIO WHERE Codigo = 'ADMIN'")).toString();
    }
};

// The choice between user and company is made for a whole set of mail settings, not setting by
// setting. A set is returned as "Name=value" lines in a fixed order, with the missing names filled
// in.
TEST_F(Correo, TheUsersSetWinsWholeElseTheCompanysIsTaken)
{
    // The memo holds the plain set and one setting of the "(Masivo)" set side by side. The suffix
    // in the name is what keeps them apart.
    Parametros(QStringLiteral("Talleres Uribe S.L."),
               QStringLiteral("ClienteSMTP=Indy\r\nServidorSMTP=smtp.empresa.es\r\nPuertoSSL=587\r\n"
                              "SolicitarConfirmacionLectura=SI\r\nServidorSMTP(Masivo)=masivo.empresa.es"));
    // ADMIN has no mail settings yet, so the company's come back. Names absent from the memo are
    // given empty, except SolicitarConfirmacionEntrega, which reads NO. The "(Masivo)" server
    // stays out.
    const QString empresa = modulo->GetCfgCorreoElectronico(QStringLiteral("ADMIN"));
    EXPECT_EQ(empresa, QStringLiteral("ClienteSMTP=Indy\r\nServidorSMTP=smtp.empresa.es\r\nCodigoUsuarioSMTP=\r\n"
                                      "ClaveAccesoSMTP=\r\nPuertoSSL=587\r\nNivelSeguridad=\r\n"
                                      "CuentaSMTPCopiasDocumentos=\r\nSolicitarConfirmacionEntrega=NO\r\n"
                                      "SolicitarConfirmacionLectura=SI\r\nCuentaFromSMTP="));

    // One saved setting is enough to make the user's set the one in force. Port 587 of the company
    // then reads empty and its SolicitarConfirmacionLectura goes from SI back to NO.
    modulo->GrabarConfiguracionUsuario(QStringLiteral("ADMIN"), QStringLiteral("ServidorSMTP"),
                                       QStringLiteral("smtp.usuario.es"));
    // Ten names give ten pieces because the text has no line break after the last one.
    const QStringList usuario = modulo->GetCfgCorreoElectronico(QStringLiteral("ADMIN")).split(QStringLiteral("\r\n"));
    // A fatal assertion, as the positions read below would be out of range in a shorter list.
    ASSERT_EQ(usuario.size(), 10);
    EXPECT_EQ(usuario[0], QStringLiteral("ClienteSMTP="));
    EXPECT_EQ(usuario[1], QStringLiteral("ServidorSMTP=smtp.usuario.es"));
    EXPECT_EQ(usuario[4], QStringLiteral("PuertoSSL="));
    EXPECT_EQ(usuario[7], QStringLiteral("SolicitarConfirmacionEntrega=NO"));
    EXPECT_EQ(usuario[8], QStringLiteral("SolicitarConfirmacionLectura=NO"));

    // The bulk set is its own: the user has none, so the company's is taken.
    EXPECT_EQ(
        modulo->GetCfgCorreoElectronico(QStringLiteral("ADMIN"), QStringLiteral("Masivo")),
        QStringLiteral("ClienteSMTP(Masivo)=\r\nServidorSMTP(Masivo)=masivo.empresa.es\r\n"
                       "CodigoUsuarioSMTP(Masivo)=\r\nClaveAccesoSMTP(Masivo)=\r\nPuertoSSL(Masivo)=\r\n"
                       "NivelSeguridad(Masivo)=\r\nCuentaSMTPCopiasDocumentos(Masivo)=\r\nCuentaFromSMTP(Masivo)="));
}

// Both texts are filled from the same "Name=value" variables. The subject's article agrees with
// the document type: "Nuestra" for Factura and Oferta, "Nuestro" for Albarán and Pedido.
TEST_F(Correo, SubjectsAndBodiesOfDocumentMails)
{
    // With no RazonSocial and no body template, the body check at the end covers both the default
    // text and the fallback for the signing name.
    Parametros(QStringLiteral(""));
    const QString factura = QStringLiteral("TipoDocumento=Factura\r\nNumeroDocumento=7\r\nFechaDocumento=01/02/2025");
    struct
    {
        const char *tipo, *asunto;
    } casos[] = {
        {"Factura", "Nuestra Factura N.7 de Fecha 01/02/2025 (Talleres Uribe)"},
        {"Albarán", "Nuestro Albarán N.7 de Fecha 01/02/2025 (Talleres Uribe)"},
        {"Pedido", "Nuestro Pedido N.7 de Fecha 01/02/2025 (Talleres Uribe)"},
        {"Oferta", "Nuestra Oferta N.7 de Fecha 01/02/2025 (Talleres Uribe)"},
    };
    for (const auto &c : casos) {
        // A fresh copy for each case, because AsignarValorParametro changes the text it is given.
        QString variables = factura;
        // The type is replaced where it stands, while number and date stay as they were. The
        // conversion from UTF-8 keeps the accent of "Albarán".
        AsignarValorParametro(QStringLiteral("TipoDocumento"), QString::fromUtf8(c.tipo), variables);
        EXPECT_EQ(modulo->GetAsuntoEMailEnvioDocs(variables), QString::fromUtf8(c.asunto));
    }
    // An empty RazonSocial: the company's name signs.
    EXPECT_EQ(modulo->GetTextoEMailEnvioDocs(factura),
              QStringLiteral("Adjunto le remitimos Nuestro Documento de Factura N.7 de Fecha 01/02/2025\r\n\r\n"
                             "Atentamente,\r\n\r\nTalleres Uribe\r\nCalle Mayor 1\r\n48001 - Bilbao\r\nBizkaia\r\n\r\n"
                             "Tfno: 944000000  FAX: 944000001"));
}

TEST_F(Correo, ABodyTemplateWithoutTheSignaturePlaceholderGetsNoSignature)
{
    // Two of the placeholders, InformacionVerificacionFirma and PublicidadQVN, get no value from
    // the variables passed below.
    Parametros(QStringLiteral("Talleres Uribe S.L."), {},
               QStringLiteral("Le enviamos la $TipoDocumento$ $NumeroDocumento$.\r\n$InformacionVerificacionFirma$"
                              "\r\n\r\nGracias.$PublicidadQVN$"));
    // A placeholder without value disappears. Of the three line breaks around the first one a
    // single break is left, so no blank line shows where it stood.
    EXPECT_EQ(modulo->GetTextoEMailEnvioDocs(QStringLiteral("TipoDocumento=Factura\r\nNumeroDocumento=7")),
              QStringLiteral("Le enviamos la Factura 7.\r\nGracias."));
}

TEST_F(Correo, CountryIsoCodes)
{
    Parametros(QStringLiteral("X"));
    // Three cases: a country with its ISO code, one whose ISO code is empty, and one whose own
    // code holds an apostrophe that has to be quoted in the lookup.
    Empresa(QStringLiteral("INSERT INTO PAIS (Codigo, Nombre, CodigoPaisISO) VALUES ('ESP', 'España', 'ES'), "
                           "('KOS', 'Kosovo', ''), ('O''X', 'Comilla', 'OX')"));
    EXPECT_EQ(modulo->GetCodigoPaisISO(QStringLiteral("ESP")), QStringLiteral("ES"));
    // An empty ISO code and, in the next check, a country that is not in the table both give back
    // the code that was asked for.
    EXPECT_EQ(modulo->GetCodigoPaisISO(QStringLiteral("KOS")), QStringLiteral("KOS"));
    EXPECT_EQ(modulo->GetCodigoPaisISO(QStringLiteral("ZZZ")), QStringLiteral("ZZZ"));
    EXPECT_EQ(modulo->GetCodigoPaisISO(QStringLiteral("O'X")), QStringLiteral("OX"));
}

// A text is returned as stored unless its type is "Plantilla", in which case its "Name:" lines
// become fields to fill in. A code that is not found goes to the search instead.
TEST_F(Correo, PredefinedTextsAndTemplatesFilledInTheRecordEditor)
{
    Parametros(QStringLiteral("X"));
    Empresa(QStringLiteral("INSERT INTO TEXTO (Codigo, Descripcion, Tipo, Texto) VALUES "
                           "('SALUDO', 'Saludo', '', 'Buenos días'), "
                           "('RECL', 'Reclamación', 'Plantilla', ?)"),
            {QStringLiteral("Cliente: \r\nMotivo: cualquier cosa")});
    QString parametrosEditor;
    // Takes the place of the record editor: it keeps the parameters it was called with and answers
    // as if the user had typed both values.
    TModuloDatos::Ganchos().MantenimientoRegistro = [&](const QString &Parametros, const QString &) {
        parametrosEditor = Parametros;
        return QStringLiteral("Cliente=Ana Pérez\r\nMotivo=Retraso\r\n");
    };
    // Records the searches the module asks for and answers them with Elegido, which is empty at
    // first, as when the user picks nothing.
    test::BusquedaGrabada busqueda;

    EXPECT_EQ(modulo->GetTextoFromTEXTO(QStringLiteral("SALUDO")), QStringLiteral("Buenos días"));
    EXPECT_TRUE(busqueda.Llamadas.isEmpty());

    // The typed values replace what followed the colon, so "cualquier cosa" gives way to
    // "Retraso". The line break that ends the editor's answer is not carried over.
    EXPECT_EQ(modulo->GetTextoFromTEXTO(QStringLiteral("RECL")),
              QStringLiteral("Cliente: Ana Pérez\r\nMotivo: Retraso"));
    // The editor's title is the text's description, and each template line has become a string
    // field of 100 characters in the order of the template.
    EXPECT_EQ(parametrosEditor, QStringLiteral("Titulo=Reclamación\r\nDefinicionCampos=Cliente,ftString,100;Motivo,"
                                               "ftString,100;\r\nOpciones=RespetarNombresCampos\r\n"));

    // "SAL" is no full code, so the search opens with it. Nothing is picked and the result is
    // empty.
    EXPECT_EQ(modulo->GetTextoFromTEXTO(QStringLiteral("SAL")), QString());
    EXPECT_EQ(busqueda.Llamadas, QStringList{QStringLiteral("TEXTO=SAL")});
    // From here the search answers SALUDO, and the text of the picked code is what comes back.
    busqueda.Elegido = QStringLiteral("SALUDO");
    EXPECT_EQ(modulo->GetTextoFromTEXTO(QStringLiteral("SAL")), QStringLiteral("Buenos días"));
}

// Follows the password through the three ways it can be stored: saved as a setting, found in the
// clear beside another setting that is saved, and kept in the company's memo.
TEST_F(Correo, SmtpPasswordsAreStoredEncryptedAndReadBack)
{
    Parametros(QStringLiteral("X"), QStringLiteral("ServidorSMTP=smtp.empresa.es\r\nClaveAccesoSMTP=") + Secreto);
    // A user's password is encrypted as it is saved; one left in the clear by
    // an older installation is encrypted at the next save of any setting.
    modulo->GrabarConfiguracionUsuario(QStringLiteral("ADMIN"), QStringLiteral("ClaveAccesoSMTP"), Secreto);
    EXPECT_FALSE(ConfiguracionGuardada().contains(QStringLiteral("Prueba")));
    // The mark is how an encrypted value is recognised in the stored text.
    EXPECT_TRUE(ConfiguracionGuardada().contains(QLatin1String(MarcaSecretoCifrado)));
    // The settings are handed over with the password still encrypted. Whoever uses them has to
    // decrypt it, as the check below does.
    const QString cfg = modulo->GetCfgCorreoElectronico(QStringLiteral("ADMIN"));
    EXPECT_FALSE(cfg.contains(QStringLiteral("Prueba")));
    EXPECT_EQ(DescifrarSecretoInstalacion(ValorParametro(QStringLiteral("ClaveAccesoSMTP"), cfg)), Secreto);

    // Written directly by SQL, because saving through the module would encrypt it and there would
    // be nothing left to convert.
    General(QStringLiteral("UPDATE USUARIO SET Configuracion = ? WHERE Codigo = 'ADMIN'"),
            {QStringLiteral("ClaveAccesoSMTP(Masivo)=") + Secreto});
    // The setting saved is another one, in another set, yet the "(Masivo)" password must come out
    // encrypted too.
    modulo->GrabarConfiguracionUsuario(QStringLiteral("ADMIN"), QStringLiteral("ServidorSMTP"), QStringLiteral("s"));
    EXPECT_FALSE(ConfiguracionGuardada().contains(QStringLiteral("Prueba")));
    EXPECT_EQ(DescifrarSecretoInstalacion(modulo->LeerConfiguracionUsuario(
                  QStringLiteral("ADMIN"), QStringLiteral("ClaveAccesoSMTP(Masivo)"), QString())),
              Secreto);

    // The company's memo: encrypted when the general parameters are posted.
    TQVNTable *parametros = modulo->ParamGenerales;
    // Parametros inserted this memo by SQL with the password in the clear. Only the telephone is
    // edited, so the encryption has to come from the posting itself.
    parametros->Edit();
    parametros->FieldByName(QStringLiteral("Telefono"))->SetAsString(QStringLiteral("1"));
    parametros->Post();
    const QString memo = EscalarEmpresa(QStringLiteral("SELECT CfgCorreoElectronico FROM PARAGENE")).toString();
    EXPECT_FALSE(memo.contains(QStringLiteral("Prueba")));
    // Just the password is encrypted; the other settings of the memo stay readable.
    EXPECT_EQ(ValorParametro(QStringLiteral("ServidorSMTP"), memo), QStringLiteral("smtp.empresa.es"));
    EXPECT_EQ(DescifrarSecretoInstalacion(ValorParametro(QStringLiteral("ClaveAccesoSMTP"), memo)), Secreto);
}

} // namespace

namespace {

// The installation's key cannot be read or made (its name taken by a folder):
// the save says why in Spanish and the program goes on.
TEST_F(Correo, ASecretThatCannotBeEncryptedIsNotSavedAndTheUserIsTold)
{
    Parametros(QStringLiteral("X"));
    // A folder under the key file's name makes it impossible to read the key or to write a new
    // one.
    ASSERT_TRUE(QDir().mkpath(ArchivoClaveSecretos()));
    // Emptied so that the count of one warning below belongs to this save alone.
    mensajes.Mostrados.clear();
    EXPECT_NO_THROW(
        modulo->GrabarConfiguracionUsuario(QStringLiteral("ADMIN"), QStringLiteral("ClaveAccesoSMTP"), Secreto));
    EXPECT_FALSE(ConfiguracionGuardada().contains(QStringLiteral("Prueba")));
    const QStringList avisos = mensajes.Textos(QStringLiteral("A"));
    ASSERT_EQ(avisos.size(), 1);
    // Only the start is compared, as the text goes on after it.
    EXPECT_TRUE(avisos[0].startsWith(QStringLiteral("¡Imposible grabar la configuración del usuario!. Motivo: No se "
                                                    "puede crear ni leer el archivo de la clave")))
        << avisos[0].toStdString();
}

} // namespace
