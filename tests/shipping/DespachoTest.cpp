// The three dispatchers, label storage and printing, the shipment columns
// and the exchange log of the carriers' data module.
#include "ServiciosWebFixture.h"

#include <genew/core/InstalacionInicial.h>
#include <genew/data/ArchivosINI.h>
#include <genew/data/Encriptacion.h>
#include <platform/os/Identity.h>

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace qvn::test {
namespace {

// Exercises what the carriers share: choosing a carrier's routine from its configuration,
// decrypting its secrets, storing and printing labels, recording or cancelling a shipment on the
// note, and logging the exchanges. The dispatchers answer through a result string that they
// overwrite, left empty when there is nothing to report. Print jobs, waits and messages are
// recorded during a call and checked afterwards. Logging keeps state between calls: ActivarLog has
// to come before the exchanges to be written, and DesactivarLog ends it.
class DespachoTest : public ServiciosWebFixture
{
};

TEST_F(DespachoTest, CadaDespachadorEncaminaPorLaLineaProveedorServicioEntera)
{
    // Envio, Anulacion and Tipos are the expected results of sending, cancelling and asking for
    // service types. An empty text means the dispatcher did nothing, a null Envio skips both
    // sending and cancelling, and a text that begins with URL names the missing configuration key.
    struct Caso
    {
        const char *Cfg;
        int Transportista;
        const char *Envio, *Anulacion, *Tipos;
    };
    // The provider must match as a whole value: UPSX is not taken for UPS.
    const Caso casos[] = {
        // Unknown provider, or the word only under [Plantilla]: nothing done.
        {"[Configuracion]\r\nProveedorServicio=OTRO\r\n", 1, "", "", ""},
        {"[Configuracion]\r\nURL=x\r\n[Plantilla]\r\nProveedorServicio=UPS\r\n", 1, "", "", ""},
        {"[Configuracion]\r\nProveedorServicio=UPSX\r\n", 1, "", "", ""},
        // Carrier 0 takes the note's carrier (1).
        {"[Configuracion]\r\nProveedorServicio=NACEX\r\n", 0, "URL", "URL", "No hay servicio"},
        // SEUR over REST keeps SEUR's service types (its sending: SEURRESTTest),
        // here without the catalogue's address.
        {"[Configuracion]\r\nProveedorServicio=SEUR_REST\r\n", 1, nullptr, nullptr, "URLConsultas"},
        {"[Configuracion]\r\nProveedorServicio=DHLParcel\r\n", 1, nullptr, nullptr, ""},
        {"[Configuracion]\r\nProveedorServicio=MRW\r\n", 1, "URL", "URL", "No hay servicio"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Cfg);
        Configuracion(1, QString::fromLatin1(c.Cfg));
        // The carrier's routine is reached when it refuses the missing address of its service.
        const auto esperado = [](const char *Proveedor) {
            const QString p = QString::fromLatin1(Proveedor);
            return p.startsWith(QLatin1String("URL"))
                       ? QStringLiteral(
                             "Error: La configuración del transportista no tiene la dirección del servicio (") +
                             p + QStringLiteral(").")
                       : p;
        };
        // The earlier text must be replaced even when no provider is found, so a caller never
        // reads a stale result. In the rows that skip sending, it reaches the service types query
        // instead.
        QString resultado = QStringLiteral("previo");
        if (c.Envio) {
            servicios->GenerarExpedicion(1, c.Transportista, resultado, QString(), Decimal(100));
            EXPECT_EQ(resultado, esperado(c.Envio));
            servicios->EliminarExpedicion(1, c.Transportista, resultado, QStringLiteral("ID1"));
            EXPECT_EQ(resultado, esperado(c.Anulacion));
        }
        servicios->ConsultarTiposServicio(1, c.Transportista, resultado, QString(), Decimal(100));
        EXPECT_EQ(resultado, esperado(c.Tipos));
    }
    // None of the cases may have marked the note as sent.
    EXPECT_EQ(Columna(QStringLiteral("SituacionEnvio")), QString());
}

TEST_F(DespachoTest, ElAlbaranCeroNoLeeNada)
{
    // No table would answer: the dispatchers must not even read.
    Empresa(QStringLiteral("DROP TABLE TRANSPRT"));
    // The result is set to "previo" before each of the three calls, so each dispatcher has to
    // clear it by itself for note 0.
    QString resultado = QStringLiteral("previo");
    servicios->GenerarExpedicion(0, 1, resultado, QString(), Decimal());
    EXPECT_EQ(resultado, QString());
    resultado = QStringLiteral("previo");
    servicios->EliminarExpedicion(0, 1, resultado, QString());
    EXPECT_EQ(resultado, QString());
    resultado = QStringLiteral("previo");
    servicios->ConsultarTiposServicio(0, 1, resultado, QString(), Decimal());
    EXPECT_EQ(resultado, QString());
}

TEST_F(DespachoTest, LasClavesSecretasSeLeenDescifradas)
{
    // Both secrets are stored encrypted and the user name in plain text, so one reading shows that
    // secrets are decrypted and other values pass unchanged.
    Configuracion(1, QStringLiteral("[Configuracion]\r\nUsuario=u\r\nClaveAcceso=") +
                         CifrarSecretoInstalacion(QStringLiteral("c1")) + QStringLiteral("\r\nClientSecret=") +
                         CifrarSecretoInstalacion(QStringLiteral("s2")) +
                         QStringLiteral("\r\n[Plantilla]\r\nTipoEnvio=A\r\n"));
    const QString cfg = TMDServiciosWeb::CfgServicioWeb(1);
    EXPECT_EQ(TMDServiciosWeb::ValorConfiguracion(cfg, QStringLiteral("ClaveAcceso")), QStringLiteral("c1"));
    EXPECT_EQ(TMDServiciosWeb::ValorConfiguracion(cfg, QStringLiteral("ClientSecret")), QStringLiteral("s2"));
    EXPECT_EQ(TMDServiciosWeb::ValorConfiguracion(cfg, QStringLiteral("Usuario")), QStringLiteral("u"));
    // TipoEnvio sits under [Plantilla], so the section is passed; the calls above leave it out and
    // read [Configuracion].
    EXPECT_EQ(TMDServiciosWeb::ValorConfiguracion(cfg, QStringLiteral("TipoEnvio"), QStringLiteral("Plantilla")),
              QStringLiteral("A"));
}

TEST_F(DespachoTest, LasCopiasDeUnaEtiquetaGuardadaSegunLaConfiguracion)
{
    struct Caso
    {
        const char *Copias;
        int Trabajos;
    };
    // Zero or a negative number prints nothing, while a value that is empty or not a number counts
    // as one copy.
    const Caso casos[] = {{"0", 0}, {"-1", 0}, {"x", 1}, {"", 1}, {"2", 2}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Copias);
        // Both lists only grow, so they are emptied to count the jobs and waits of this case
        // alone.
        impresoras.Jobs.clear();
        esperas.clear();
        const QString cfg = QStringLiteral("[Configuracion]\r\nCopias=") + QString::fromLatin1(c.Copias);
        servicios->GuardarEImprimirEtiqueta(1, "^XA^FDuno^XZ", QStringLiteral("Etiqueta-A/1.TXT"),
                                            QStringLiteral("EtiquetaUPS"), QStringLiteral("TXT"),
                                            QStringLiteral("Etiqueta-A/1"), cfg, QString());
        EXPECT_EQ(impresoras.Jobs.size(), c.Trabajos);
        for (const auto &job : impresoras.Jobs) {
            EXPECT_EQ(job.Kind, TRecordingPrintSystem::TJob::TKind::Raw);
            EXPECT_EQ(job.Data, QByteArray("^XA^FDuno^XZ"));
        }
        // There is one wait per call, not one per copy: it is the same for no jobs and for two.
        EXPECT_EQ(esperas, QList<int>{1000});
        // The label is stored whatever the number of copies, even 0, under the note number as its
        // key and with the slash kept in its name.
        EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Nombre + '|' + TipoObjeto FROM BLOBTAB WHERE "
                                                "IdObjeto = 'EtiquetaUPS' AND ClaveTabla = '1'"))
                      .toString(),
                  QStringLiteral("Etiqueta-A/1|TXT"));
    }
    EXPECT_EQ(Etiquetas(), 1); // a second store replaced the first
}

TEST_F(DespachoTest, LaImpresoraDelPuestoPrevaleceSobreLaDeLaConfiguracion)
{
    const QString cfg = QStringLiteral("[Configuracion]\r\nImpresora=Zebra Almacen\r\n");
    QString impresora;
    servicios->ObtenerImpresoraEtiquetas(cfg, 1, impresora);
    EXPECT_EQ(impresora, QStringLiteral("Zebra Almacen"));
    // The workstation's choice is kept in a section that includes the login name, under a key
    // ending in the carrier number, here 1. Another user or carrier would have its own entry.
    GrabarValorArchivoINI(QString(), SeccionConfiguracion + u' ' + LoginUserName(),
                          QStringLiteral("ImpresoraEtiquetasTransportista_1"), QStringLiteral("Zebra Puesto"));
    servicios->ObtenerImpresoraEtiquetas(cfg, 1, impresora);
    EXPECT_EQ(impresora, QStringLiteral("Zebra Puesto"));

    impresoras.PrinterList << TPrinterInfo{QStringLiteral("Zebra Puesto"), false};
    servicios->ImprimirTextoEtiqueta("^XA^XZ", impresora);
    // A printer that is not in the list must not lose the label: the job goes to "Impresora de
    // pruebas" instead.
    servicios->ImprimirTextoEtiqueta("^XA^XZ", QStringLiteral("No instalada"));
    ASSERT_EQ(impresoras.Jobs.size(), 2);
    EXPECT_EQ(impresoras.Jobs[0].Printer, QStringLiteral("Zebra Puesto"));
    EXPECT_EQ(impresoras.Jobs[1].Printer, QStringLiteral("Impresora de pruebas"));
}

TEST_F(DespachoTest, UnaEtiquetaQueNoSeImprimeAvisaYSigueGuardada)
{
    // Makes printing fail with this reason. The failure must end in a message to the user, not in
    // an exception from the call, and the stored label has to remain so that it can be printed
    // later.
    impresoras.FailWith = QStringLiteral("sin papel");
    servicios->GuardarEImprimirEtiqueta(1, "%PDF-1.4", QStringLiteral("0Etiqueta-X.PDF"),
                                        QStringLiteral("EtiquetaDHL0"), QStringLiteral("PDF"),
                                        QStringLiteral("0Etiqueta-X"), QString(), QString());
    EXPECT_EQ(Etiquetas(), 1);
    ASSERT_FALSE(mensajes.Mostrados.isEmpty());
    EXPECT_EQ(mensajes.Mostrados.last().Texto, QStringLiteral("¡Error Imprimiendo!. Motivo: sin papel"));
}

TEST_F(DespachoTest, LaAnulacionVaciaLasColumnasYBorraSusEtiquetasJuntas)
{
    // The identifier carries a quote, which would break SQL text joined by hand, and the two LIKE
    // wildcards, which could match the labels of other shipments.
    TMDServiciosWeb::GuardarExpedicionAlbaran(1, QStringLiteral("O'1_%"), QStringLiteral("TrackingBulto1=T1\r\n"));
    EXPECT_EQ(Columna(QStringLiteral("IdEnvio")), QStringLiteral("O'1_%"));
    EXPECT_EQ(Columna(QStringLiteral("SituacionEnvio")), QStringLiteral("Correcta"));
    const auto etiqueta = [&](const char *Nombre) {
        Empresa(QStringLiteral("INSERT INTO BLOBTAB (NombreTabla, ClaveTabla, IdObjeto, Nombre) VALUES ('ALBARAN', "
                               "'1', ?, ?)"),
                {QString::fromLatin1(Nombre), QString::fromLatin1(Nombre)});
    };
    etiqueta("0Etiqueta-O'1_%");
    etiqueta("Etiqueta-O'1_%");
    etiqueta("Etiqueta-O'1XY"); // "_" and "%" are literal: not this shipment's
    // Also removes the label whose name has a 0 in front, so two of the three rows go. Read as a
    // pattern, "_" would match the X and "%" the Y, and the third would be lost too.
    EXPECT_EQ(TMDServiciosWeb::AnularExpedicionAlbaran(1, QStringLiteral("Etiqueta-O'1_%")), QString());
    EXPECT_EQ(Columna(QStringLiteral("IdEnvio")), QString());
    EXPECT_EQ(Columna(QStringLiteral("SituacionEnvio")), QString());
    EXPECT_EQ(Columna(QStringLiteral("IdEtiquetasEnvio")), QString());
    EXPECT_EQ(Etiquetas(), 1);

    // A deletion that fails undoes the cleared columns too.
    TMDServiciosWeb::GuardarExpedicionAlbaran(1, QStringLiteral("ID2"), QString());
    // A view in place of the table: the deletion fails.
    Empresa(QStringLiteral("DROP TABLE BLOBTAB"));
    // The view can still be read, so its single row is counted below, but a row of constants can't
    // be deleted from it.
    Empresa(QStringLiteral("CREATE VIEW BLOBTAB AS SELECT 'ALBARAN' AS NombreTabla, '1' AS ClaveTabla, "
                           "'Etiqueta-O''1XY' AS Nombre"));
    const QString error = TMDServiciosWeb::AnularExpedicionAlbaran(1, QStringLiteral("Etiqueta-O'1XY"));
    EXPECT_TRUE(error.startsWith(QLatin1String("Error: "))) << error.toStdString();
    // Clearing the columns and deleting the labels form one unit: after the error the note still
    // has ID2 and its Correcta state.
    EXPECT_EQ(Columna(QStringLiteral("IdEnvio")), QStringLiteral("ID2"));
    EXPECT_EQ(Columna(QStringLiteral("SituacionEnvio")), QStringLiteral("Correcta"));
    EXPECT_EQ(Etiquetas(), 1);
}

TEST_F(DespachoTest, ElRegistroDeIntercambiosNoGuardaNingunSecreto)
{
    const QString cfg = QStringLiteral("[Configuracion]\r\nLogActivado=SI\r\nClaveAcceso=clave-secreta\r\n");
    servicios->ActivarLog(cfg, QStringLiteral("UPS"), QStringLiteral("GenerarExpedicion_1"));
    // Adds a secret obtained while running, such as a session token, which the configuration text
    // can't supply.
    servicios->SecretoLog(QStringLiteral("tok123"));
    // Holds three kinds of secret: a value from the configuration, a property recognised by its
    // name access_token, and the registered token after Bearer.
    servicios->GuardarLogEnvio(
        QStringLiteral("{\"a\":\"clave-secreta\",\"access_token\":\"otro\",\"b\":\"Bearer tok123\"}"));
    // The password element has an attribute, so masking can't depend on a bare opening tag. The
    // credentials after Basic were not registered beforehand and must be masked as well.
    servicios->GuardarLogRespuesta(
        QStringLiteral("<Envelope><Password Type=\"t\">pw</Password><x>Basic dXNlcjpzZWNyZXQ=</x></Envelope>"));
    servicios->DesactivarLog();
    // Sent after logging ended, so it must not add a third file.
    servicios->GuardarLogEnvio(QStringLiteral("{\"sin\":\"log\"}"));

    // Sorting by name puts the Envio file before the Respuesta one, which the indexes below rely
    // on.
    const QFileInfoList archivos = QDir(logs.Path()).entryInfoList(QDir::Files, QDir::Name);
    ASSERT_EQ(archivos.size(), 2);
    EXPECT_TRUE(archivos[0].fileName().startsWith(QLatin1String("UPS_Envio_GenerarExpedicion_1_")));
    // The extension follows the content: JSON for the request, XML for the reply.
    EXPECT_TRUE(archivos[0].fileName().endsWith(QLatin1String(".json")));
    EXPECT_TRUE(archivos[1].fileName().startsWith(QLatin1String("UPS_Respuesta_GenerarExpedicion_1_")));
    EXPECT_TRUE(archivos[1].fileName().endsWith(QLatin1String(".xml")));
    for (const QFileInfo &a : archivos) {
        // Only the group and other read bits are tested, and neither may be set on a log file.
        EXPECT_EQ(a.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
        QFile f(a.filePath());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray texto = f.readAll();
        // Each log opens with the UTF-8 byte order mark and closes with a line break.
        EXPECT_TRUE(texto.startsWith("\xEF\xBB\xBF"));
        EXPECT_TRUE(texto.endsWith("\r\n"));
        // Each secret is looked for in both files. "pw<" includes the start of the closing tag, so
        // it matches the password's text in its place.
        for (const char *secreto : {"clave-secreta", "otro", "tok123", "pw<", "dXNlcjpzZWNyZXQ"})
            EXPECT_FALSE(texto.contains(secreto)) << secreto;
        // The mask has to be present, which shows that the secrets were replaced and not that the
        // text was simply left out.
        EXPECT_TRUE(texto.contains("********"));
    }
}

} // namespace
} // namespace qvn::test
