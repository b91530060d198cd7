// A TicketBAI company's invoicing run tries the company's certificate on the
// shipped test document before it takes anything: the signed copy is read
// by pdfsig as validly signed by the company's certificate.
#include "TicketBAIFixture.h"

#include <genew/data/FuncionesSistema.h>
#include <genew/db/SuiteCOM.h>
#include <platform/suite/AlmacenCertificados.h>
#include <sales/Factfac3.h>

#include <QProcess>

using namespace qvn;
using namespace qvn::test;

namespace {

using FirmaDummyTest = TicketBAIFixture;

TEST_F(FirmaDummyTest, LaFacturacionFirmaElDocumentoDePruebaConElCertificadoDeLaEmpresa)
{
    Empresa(QStringLiteral("INSERT INTO ALBARAN (NumeroAlbaran, Fecha, CodigoCliente, Nombre) VALUES (1, "
                           "'2025-03-07', 1, 'Cliente Uno')"));
    const QString firmado = CarpetaTemporalWindows() + QStringLiteral("Dummy_signed.pdf");
    QFile::remove(firmado);
    // The signer finds certificates in the company's store, as the program's start installs it.
    bcQVNPDFCreator::BuscadorCertificados() = [](const QString &Huella) {
        return ModuloDatos->AlmacenCertificados().Buscar(Huella);
    };
    InicializaParametrosFacturacion();
    CodigoSerieFacturacion = 1;
    QString msg;
    {
        TfFACTFAC3 facturacion;
        facturacion.FacturacionAutomatica(1, msg);
    }
    InicializaParametrosFacturacion();
    bcQVNPDFCreator::BuscadorCertificados() = nullptr;
    ASSERT_TRUE(QFile::exists(firmado)) << mensajes.Textos().join(u'\n').toStdString() << msg.toStdString();

    QProcess pdfsig;
    pdfsig.setProcessChannelMode(QProcess::MergedChannels);
    pdfsig.start(QStringLiteral("pdfsig"), {firmado});
    ASSERT_TRUE(pdfsig.waitForFinished(60000));
    const QString salida = QString::fromUtf8(pdfsig.readAll());
    EXPECT_EQ(pdfsig.exitCode(), 0) << salida.toStdString();
    EXPECT_TRUE(salida.contains(QStringLiteral("Signature Validation: Signature is Valid."))) << salida.toStdString();
    EXPECT_TRUE(salida.contains(QStringLiteral("Signer Certificate Common Name: Empresa de Prueba")))
        << salida.toStdString();
}

} // namespace
