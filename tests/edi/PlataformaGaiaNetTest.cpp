// The exchange platform as the EDI module offers it while it has no client
// for the platform: an upload answers no document id and says so, and a
// document sent to it is told to be unavailable, so no caller takes either
// for sent.
#include <support/ImprimirQString.h>
#include <support/datos/ModuloFixture.h>

#include <edi/MDOdette.h>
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

} // namespace
