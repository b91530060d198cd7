// Step 10, the Facturae invoice: invoice 1 of step 7, signed for TicketBAI
// in step 8, written as Facturae 3.2.2 without administrative centres. The
// settings a Facturae needs and the earlier steps did not give (the
// company's and the buyer's address, the payment means' Facturae code) are
// set first. Read back: the saved file passes the official schema and
// xmlsec1's check of its signed copy, and carries the invoice's totals and
// its TicketBAI identifier.
#include "CaminoPrincipal.h"

#include <edi/MDOdette.h>
#include <genew/core/ServicioSQL.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/ModuloDatos.h>
#include <support/Programas.h>
#include <support/ServidorSMTPPrueba.h>
#include <tax/MDTicketBAI.h>

#include <QDir>
#include <QFile>

using namespace qvn;
using namespace qvn::test;

PASO_CAMINO(10, Facturae)
{
    ASSERT_NE(MDOdette, nullptr);
    TCamino::Sql(QStringLiteral("UPDATE PARAGENE SET Direccion = 'Calle Mayor 1', CodigoPostal = '20001', Poblacion = "
                                "'Donostia', Provincia = 'Gipuzkoa'"));
    TCamino::Sql(
        QStringLiteral("UPDATE FACTURA SET Direccion = 'Plaza Nueva 2', CodigoPostal = '48001', Poblacion = 'Bilbao', "
                       "Provincia = 'Bizkaia' WHERE NumeroFactura = 1"));
    TCamino::Sql(QStringLiteral("UPDATE FPAGO SET CodigoPagoFacturae = '04 Transferencia'"));
    ModuloDatos->RefrescarTabla(ModuloDatos->ParamGenerales, QStringLiteral("Apertura/Cierre"));

    const QString carpeta = QDir(Camino.Carpeta().Path()).filePath(QStringLiteral("facturae"));
    ASSERT_TRUE(QDir().mkpath(carpeta));
    const QString archivo = QDir(carpeta).filePath(QStringLiteral("FacE00000001.xml"));
    auto &dialogos = TModuloDatos::DialogosArchivo();
    const auto guardar = dialogos.Guardar;
    dialogos.Guardar = [&](const QString &, const QString &, const QString &) { return archivo; };
    const QString resultado = MDOdette->GenerarFacturae(1, {}, {}, {}, {}, false, false, true);
    dialogos.Guardar = guardar;
    EXPECT_EQ(resultado, archivo);
    // The note took customer 1's bank account, and its receipt names it: no warning for a missing IBAN.
    EXPECT_EQ(Camino.Mensajes(), (QStringList{QStringLiteral("C: ¿Desea incorporar las descripciones ampliadas?"),
                                              QStringLiteral("A: ¡Ud. está generando el formato Factura-e v3.2.2.!")}));

    const QString firmado = QDir(carpeta).filePath(QStringLiteral("FacE00000001_signed.xml"));
    const QString esquema = SourceDir() + QStringLiteral("/data/XSD/facturae/Facturaev3_2_2.xsd");
    for (const QString &documento : {archivo, firmado}) {
        const auto [valido, salida] =
            CodigoYSalida(QStringLiteral("xmllint"), {QStringLiteral("--nonet"), QStringLiteral("--noout"),
                                                      QStringLiteral("--schema"), esquema, documento});
        EXPECT_EQ(valido, 0) << salida.toStdString();
    }
    const auto [verificado, salida] =
        CodigoYSalida(QStringLiteral("xmlsec1"),
                      {QStringLiteral("--verify"), QStringLiteral("--trusted-pem"), CertificadosCompartidos().CA,
                       QStringLiteral("--id-attr:Id"), QStringLiteral("SignedProperties"), firmado});
    EXPECT_EQ(verificado, 0) << salida.toStdString();

    QFile f(archivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(texto.contains(QStringLiteral("<InvoiceTotal>108.90</InvoiceTotal>")));
    EXPECT_TRUE(texto.contains(QStringLiteral("<TotalTaxOutputs>18.90</TotalTaxOutputs>")));
    QString id, qr;
    MDTicketBAI->SetTicketBAIValues(1, id, qr);
    ASSERT_FALSE(id.isEmpty());
    EXPECT_TRUE(texto.contains(QStringLiteral("<InvoiceAdditionalInformation>") + id +
                               QStringLiteral("</InvoiceAdditionalInformation>")));
}
