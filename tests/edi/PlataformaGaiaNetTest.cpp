// The exchange platform as the EDI module offers it while it has no client
// for the platform: an upload answers no document id and says so, and a
// document sent to it is told to be unavailable, so no caller takes either
// for sent. The platform account's access key is stored encrypted.
#include <support/ImprimirQString.h>
#include <support/datos/ModuloFixture.h>

#include <edi/MDOdette.h>
#include <genew/db/QVNTable.h>
#include <platform/data/Field.h>
#include <platform/os/Secretos.h>
#include <platform/rtl/ScopeGuard.h>
#include <sales/DocumentosAlbaran.h>
#include <sales/GanchosPlataforma.h>

using namespace qvn;
using namespace qvn::test;

namespace {

class PlataformaGaiaNet : public ModuloFixture
{
};

TEST_F(PlataformaGaiaNet, WithoutAClientNothingIsTakenForSent)
{
    const TGanchosPlataforma plataforma = GanchosPlataforma();
    const auto documento = GanchosAlbaran().EnviarDocumentoGaiaNet;
    const auto restaurar = OnScopeExit([&] {
        GanchosPlataforma() = plataforma;
        GanchosAlbaran().EnviarDocumentoGaiaNet = documento;
    });
    RegistrarModulosEDI();
    EXPECT_EQ(GanchosPlataforma().EnviarArchivoGaiaNet(
                  QStringLiteral("PDF_EMAIL"), QStringLiteral("/tmp/Factura_7.pdf"), QStringLiteral("B12345678"),
                  QStringLiteral("Factura"), QStringLiteral("7"), QStringLiteral("07/03/2025"), QStringLiteral("ES")),
              0);
    EXPECT_EQ(mensajes.Textos(),
              QStringList{QStringLiteral("No ha sido posible enviar el documento Gaia Net /tmp/Factura_7.pdf.")});
    EXPECT_EQ(GanchosAlbaran().EnviarDocumentoGaiaNet(QStringLiteral("Factura"), 7, 0, {}),
              QStringLiteral("La plataforma GAIA NET no está disponible."));
}

// Typed in the clear or left so by an older installation, the key is stored
// encrypted by the next post and the account's reader gives it in the clear.
TEST_F(PlataformaGaiaNet, TheAccessKeyIsStoredEncryptedAndReadInTheClear)
{
    ArchivoINIPropio();
    ASSERT_TRUE(EmpresaConTablas({QStringLiteral("PARAODET")}));
    Modulo();
    EXPECT_EQ(TMDOdette::CuentaGaiaNet().Clave, QString());
    Empresa(QStringLiteral("INSERT INTO PARAODET (IdRegistro, CodigoUsuarioGAIANET, ClaveAccesoGAIANET) VALUES (1, "
                           "'usuario', 'antigua')"));
    EXPECT_EQ(TMDOdette::CuentaGaiaNet().Clave, QStringLiteral("antigua"));

    const auto guardada = [this] {
        return EscalarEmpresa(QStringLiteral("SELECT ClaveAccesoGAIANET FROM PARAODET")).toString();
    };
    TMDOdette odette;
    odette.Parametros->SetDatabaseName(QStringLiteral("QVNPDX"));
    odette.Parametros->Open();
    for (const char *clave : {"", "Una clave de treinta letras..", "otra ñ"}) {
        odette.Parametros->Edit();
        if (*clave)
            odette.Parametros->FieldByName(QStringLiteral("ClaveAccesoGAIANET"))->SetAsString(QString::fromUtf8(clave));
        odette.Parametros->FieldByName(QStringLiteral("ContadorEtiquetas"))->SetAsInteger(7);
        odette.Parametros->Post();
        const QString esperada = *clave ? QString::fromUtf8(clave) : QStringLiteral("antigua");
        EXPECT_TRUE(guardada().startsWith(QLatin1String(MarcaSecretoCifrado))) << clave;
        EXPECT_FALSE(guardada().contains(esperada)) << clave;
        EXPECT_EQ(TMDOdette::CuentaGaiaNet().Clave, esperada) << clave;
        EXPECT_EQ(TMDOdette::CuentaGaiaNet().Usuario, QStringLiteral("usuario"));
    }
    // A post that leaves the key untouched keeps it as it was stored.
    const QString antes = guardada();
    odette.Parametros->Edit();
    odette.Parametros->FieldByName(QStringLiteral("ContadorEtiquetas"))->SetAsInteger(8);
    odette.Parametros->Post();
    EXPECT_EQ(guardada(), antes);
}

} // namespace
