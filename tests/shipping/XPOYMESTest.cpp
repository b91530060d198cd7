// XPO (SOAP, label downloaded over verified HTTPS, local cancellation) and
// the MES row service, against loopback peers.
#include "ServiciosWebFixture.h"

#include <shipping/ServiciosSOAP.h>
#include <support/ServidorSMTPPrueba.h>
#include <support/ServidorTransportistasPrueba.h>

#include <genew/core/InstalacionInicial.h>
#include <genew/data/ArchivosINI.h>

#include <gtest/gtest.h>

namespace qvn::test {
namespace {

// Cuerpo is pasted in as markup, so the caller has to escape any text in it that must not be read
// as tags.
QJsonObject SobreXPOYMES(const QString &Cuerpo, int Estado = 200)
{
    return QJsonObject{
        {QStringLiteral("estado"), Estado},
        {QStringLiteral("tipo"), QStringLiteral("text/xml; charset=utf-8")},
        {QStringLiteral("cuerpo"), QStringLiteral("<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/"
                                                  "envelope/\"><s:Body>") +
                                       Cuerpo + QStringLiteral("</s:Body></s:Envelope>")}};
}

// Three peers take part: servidor answers the SOAP calls over plain HTTP, etiquetas serves labels
// over HTTPS with a certificate from the configured CA, and ajeno offers HTTPS with one from a CA
// that is not configured. A shipment goes to servidor, and the address in its answer decides which
// peer the label is then asked from.
class XPOYMESTest : public ServiciosWebFixture
{
protected:
    void SetUp() override
    {
        ServiciosWebFixture::SetUp();
        ASSERT_TRUE(servidor.Iniciar(registros.Path()));
        const CertificadosPrueba &c = CertificadosCompartidos();
        ASSERT_TRUE(c.Creados());
        GrabarValorArchivoINI(QString(), SeccionConfiguracion, QStringLiteral("ArchivoCAServiciosWeb"), c.CA);
        ASSERT_TRUE(etiquetas.Iniciar(registrosEtiquetas.Path(), c.CertificadoServidor, c.ClaveServidor));
        ASSERT_TRUE(ajeno.Iniciar(registrosAjeno.Path(), c.CertificadoCAAjena, c.ClaveCAAjena));
        Configuracion(1, QStringLiteral("[Configuracion]\r\nProveedorServicio=XPO\r\nUsuario=xu\r\nClaveAcceso=xc\r\n"
                                        "URL=") +
                             servidor.Url(QStringLiteral("/xpo")) + QStringLiteral("\r\n"));
        // Sixty characters, ten more than the shop name in the XPO request takes. The change comes
        // after the base SetUp, which is why the module is built again below.
        Empresa(QStringLiteral("UPDATE PARAGENE SET RazonSocial = ?"), {QString(60, u'e')});
        modulo.reset();
        Modulo(); // the company's data read again
    }
    // The label address sits in Cuerpo between blanks and an escaped br tag, which the XML reader
    // turns into literal text, so the service has to pick the address out of it. Etiqueta is
    // inserted unescaped and must not hold an ampersand.
    QJsonObject Aceptada(const QString &Etiqueta) const
    {
        return SobreXPOYMES(
            QStringLiteral("<RegistraExpedicionResponse xmlns=\"http://tempuri.org/\"><RegistraExpedicionResult>"
                           "<Codigo>201</Codigo><Descripcion>OK</Descripcion><ConsignmentID>XP-9</ConsignmentID>"
                           "<Cuerpo>  ") +
            Etiqueta + QStringLiteral(" &lt;br&gt;</Cuerpo></RegistraExpedicionResult></RegistraExpedicionResponse>"));
    }
    QString Enviar()
    {
        QString resultado;
        servicios->GenerarExpedicion(1, 1, resultado, QStringLiteral("Peso=12,5\r\nCodigoCliente=C1\r\n"),
                                     Decimal(100));
        return resultado;
    }
    // Finds a field by name at whatever depth it lies and takes the first match in document order.
    // The marker for an absent field keeps it apart from one that was sent empty.
    QString Campo(int N, const QString &Nombre) const
    {
        const TNodoXML sobre = LeerXML(servidor.Peticion(N)[QStringLiteral("cuerpo")].toString().toUtf8());
        // This is a std::function because the lambda calls itself, which an auto variable could
        // not do from its own initialiser. The pointers it returns lead into sobre and must not
        // outlive it; the caller gets the text by value.
        const std::function<const TNodoXML *(const TNodoXML &)> buscar = [&](const TNodoXML &n) -> const TNodoXML * {
            if (n.Nombre == Nombre)
                return &n;
            for (const TNodoXML &h : n.Hijos)
                if (const TNodoXML *r = buscar(h))
                    return r;
            return nullptr;
        };
        const TNodoXML *n = buscar(sobre);
        return n ? n->Texto : QStringLiteral("<ausente>");
    }

    TempFolder registros, registrosEtiquetas, registrosAjeno;
    ServidorTransportistasPrueba servidor, etiquetas, ajeno;
};

TEST_F(XPOYMESTest, ElEnvioDescargaLaEtiquetaPorHTTPSVerificado)
{
    etiquetas.Guion({QJsonObject{{QStringLiteral("cuerpo"), QStringLiteral("%PDF-1.4 xpo %%EOF")},
                                 {QStringLiteral("tipo"), QStringLiteral("application/pdf")}}});
    servidor.Guion({Aceptada(etiquetas.Url(QStringLiteral("/etiqueta/9.pdf")))});
    EXPECT_EQ(Enviar(), QString());
    EXPECT_EQ(servidor.Peticion(1)[QStringLiteral("soap")].toString(), QStringLiteral("ok"));
    EXPECT_EQ(Campo(1, QStringLiteral("OrigenNombreTienda")), QString(50, u'e'));
    EXPECT_EQ(Campo(1, QStringLiteral("DestinoPais")), QStringLiteral("FR"));
    // The comma in Peso=12,5 is a decimal sign: the weight goes out with a point, four whole
    // digits and two decimals, 0012.50. No net weight is given, so it goes out as zero in the same
    // form.
    EXPECT_EQ(Campo(1, QStringLiteral("PesoBruto")), QStringLiteral("0012.50"));
    EXPECT_EQ(Campo(1, QStringLiteral("PesoNeto")), QStringLiteral("0000.00"));
    EXPECT_EQ(Campo(1, QStringLiteral("CodCliente")), QStringLiteral("C1"));
    EXPECT_EQ(Campo(1, QStringLiteral("FechaExpedicion")), QStringLiteral("02/07/2026"));
    EXPECT_EQ(etiquetas.Peticion(1)[QStringLiteral("ruta")].toString(), QStringLiteral("/etiqueta/9.pdf"));
    EXPECT_EQ(Columna(QStringLiteral("IdEnvio")), QStringLiteral("XP-9"));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Nombre FROM BLOBTAB WHERE IdObjeto = 'EtiquetaXPO'")).toString(),
              QStringLiteral("Etiqueta-XP-9"));
    ASSERT_EQ(impresoras.Jobs.size(), 1);
    EXPECT_EQ(impresoras.Jobs[0].Data, QByteArray("%PDF-1.4 xpo %%EOF"));

    QString resultado;
    servicios->EliminarExpedicion(1, 1, resultado, QStringLiteral("XP-9"));
    EXPECT_EQ(resultado, QStringLiteral("Advertencia:Expedición eliminada correctamente de la Base de Datos. Recuerde "
                                        "llamar por teléfono a XPO Logistics para confirmar la eliminación."));
    // The count stays at 1, the shipment itself: the cancellation sends nothing to the service and
    // clears just the local note and label, hence a warning as its result instead of an empty
    // text.
    EXPECT_EQ(servidor.Peticiones(), 1);
    EXPECT_EQ(Columna(QStringLiteral("IdEnvio")), QString());
    EXPECT_EQ(Etiquetas(), 0);
}

TEST_F(XPOYMESTest, UnRechazoYUnaEtiquetaQueNoSeDescarga)
{
    // The envelope comes with HTTP status 200; the refusal is told by Codigo inside the body,
    // where an accepted shipment has 201.
    servidor.Guion(
        {SobreXPOYMES(QStringLiteral("<RegistraExpedicionResponse><RegistraExpedicionResult><Codigo>400</Codigo>"
                                     "<Descripcion>Falta el CP</Descripcion></RegistraExpedicionResult>"
                                     "</RegistraExpedicionResponse>"))});
    EXPECT_EQ(Enviar(), QStringLiteral("Error: 400 - Falta el CP"));
    EXPECT_EQ(Columna(QStringLiteral("IdEnvio")), QString());

    // A peer whose certificate nobody trusts, or an address that is not https: the shipment stays for cancelling.
    for (const QString &direccion : {ajeno.Url(QStringLiteral("/e.pdf")), servidor.Url(QStringLiteral("/e.pdf"))}) {
        SCOPED_TRACE(direccion.toStdString());
        servidor.Guion({Aceptada(direccion)});
        EXPECT_TRUE(Enviar().startsWith(QLatin1String("Error: ")));
        // The accepted number is kept although the download failed, so the shipment can still be
        // cancelled by it.
        EXPECT_EQ(Columna(QStringLiteral("IdEnvio")), QStringLiteral("XP-9"));
        EXPECT_EQ(Etiquetas(), 0);
    }
    // The certificate is refused during the TLS handshake, before an HTTP request is sent, so
    // ajeno has nothing to count.
    EXPECT_EQ(ajeno.Peticiones(), 0);
}

TEST_F(XPOYMESTest, ElServicioMESGuardaUnaFila)
{
    const QString cfg = QStringLiteral("Url=") + servidor.Url(QStringLiteral("/mes")) +
                        QStringLiteral("\r\nCompany=EMP\r\nUsuario=mes\r\n");
    struct Caso
    {
        const char *Respuesta;
        const char *Resultado;
    };
    // The exact text Ok counts as success and gives an empty result. OK. differs in case and by
    // its full stop, so it is handed back as it came, like an error text.
    const Caso casos[] = {{"Ok", ""}, {"OK.", "OK."}, {"Tabla desconocida", "Tabla desconocida"}};
    int n = 0;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Respuesta);
        servidor.Guion({SobreXPOYMES(
            QStringLiteral("<SaveTableRowResponse xmlns=\"http://tempuri.org/\"><SaveTableRowResult>") +
            QString::fromUtf8(c.Respuesta) + QStringLiteral("</SaveTableRowResult></SaveTableRowResponse>"))});
        // A leftover value going in shows that success clears the result and does not merely leave
        // it untouched.
        QString resultado = QStringLiteral("previo");
        servicios->GuardarFilaTablaMES(
            cfg, QStringLiteral("REFERENCIAS"), resultado,
            {QStringLiteral("Codigo=A-001"), QStringLiteral("Descripcion=Uno"), QStringLiteral("Codigo=otro")});
        EXPECT_EQ(resultado, QString::fromUtf8(c.Resultado));
        ++n;
    }
    EXPECT_EQ(servidor.Peticion(1)[QStringLiteral("soap")].toString(), QStringLiteral("ok"));
    const TNodoXML sobre = LeerXML(servidor.Peticion(1)[QStringLiteral("cuerpo")].toString().toUtf8());
    const TNodoXML *columnas = sobre.Ruta(QStringLiteral("Body/SaveTableRow/columnValues"));
    ASSERT_TRUE(columnas);
    ASSERT_EQ(columnas->Hijos.size(), 3);
    QStringList orden;
    for (const TNodoXML &col : columnas->Hijos)
        orden << col.Hijo(QStringLiteral("name"))->Texto + u'=' + col.Hijo(QStringLiteral("value"))->Texto;
    // The row named Codigo twice, first with A-001 and then with otro. Three columns are sent in
    // the given order, but the repeated one carries the first value, as a lookup by name would
    // give.
    EXPECT_EQ(orden, (QStringList{QStringLiteral("Codigo=A-001"), QStringLiteral("Descripcion=Uno"),
                                  QStringLiteral("Codigo=A-001")}));
    EXPECT_EQ(sobre.Ruta(QStringLiteral("Body/SaveTableRow/tableName"))->Texto, QStringLiteral("REFERENCIAS"));

    QString resultado;
    // No server is expected on port 1 of the loopback address, so the connection fails and the
    // failure comes back in the result text.
    servicios->GuardarFilaTablaMES(QStringLiteral("Url=http://127.0.0.1:1/mes"), QStringLiteral("T"), resultado, {});
    EXPECT_TRUE(resultado.startsWith(QLatin1String("Error: ")));
}

} // namespace
} // namespace qvn::test
