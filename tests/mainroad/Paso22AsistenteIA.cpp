// Step 22, a question to the assistant: the administrator gives the
// workstation full access to the assistant in its INI file, the key and the
// model go into the general parameters (the key encrypted, as "Parámetros
// Globales" stores it) and the program starts again; the language model is
// the loopback stand-in. "Consultar a la IA" from the main menu, "¿Cuántos
// pedidos hay?" typed and Enter: the model's query runs read-only on the
// company file, its rows go back with the second ask, and the answer shows
// on the window's page. Read back: the stand-in got the key, the model and
// the installed instructions; the question's token row holds both calls.
#include "CaminoPrincipal.h"

#include <support/ImprimirQString.h>
#include <support/ServidorIAPrueba.h>

#include <genew/assistant/Geneciag.h>
#include <genew/assistant/NavegadorIA.h>
#include <genew/core/InstalacionInicial.h>
#include <genew/data/ArchivosINI.h>
#include <genew/data/Encriptacion.h>
#include <platform/rtl/Textos.h>
#include <platform/ui/VirtualKeys.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

using namespace qvn;
using namespace qvn::test;

PASO_CAMINO(22, AsistenteIA)
{
    const QString clave = QStringLiteral("sk-camino-0123456789");
    const TempFolder registros;
    const TempFolder configuracion;
    ServidorIAPrueba servidor;
    ASSERT_TRUE(servidor.Iniciar(registros.Path(), clave));
    qputenv("QVN_URL_SERVICIO_IA", servidor.Url().toUtf8());
    qputenv("XDG_CONFIG_HOME", configuracion.Path().toUtf8());
    const QString pedidos = Camino.Filas(QStringLiteral("SELECT COUNT(*) FROM PEDIDO")).value(0);
    servidor.Guion({{QStringLiteral("POST /v1/responses"),
                     QJsonArray{ServidorIAPrueba::RespuestaTexto("```sql\nSELECT COUNT(*) AS Pedidos FROM PEDIDO\n```",
                                                                 100, 20, "resp_1"),
                                ServidorIAPrueba::RespuestaTexto("Hay " + pedidos + " pedidos.", 150, 30, "resp_2")}}});

    QString cfg = QStringLiteral("ChatGPTAPIKey=") + clave + CRLF + QStringLiteral("LangModel=gpt-camino");
    ASSERT_TRUE(CifrarSecretosMemo(cfg, ClavesSecretasIAG()));
    TCamino::Sql(QStringLiteral("UPDATE PARAGENE SET CfgIAG = '") + QString(cfg).replace(u'\'', QStringLiteral("''")) +
                 u'\'');
    GrabarValorArchivoINI(QString(), SeccionConfiguracion, QStringLiteral("NivelAccesoIA"), QStringLiteral("Total"));
    Camino.Cerrar();
    ASSERT_NE(Camino.Arrancar(), nullptr);

    auto *form = Camino.Abrir<TfGENECIAG>({QStringLiteral("&Aplicación"), QStringLiteral("Consultar a la IA")});
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Caption(), "Consultar a la IA");
    TCamino::Escribir(form->edPrompt, QStringLiteral("¿Cuántos pedidos hay?"));
    TCamino::Tecla(form, vk::VK_RETURN);
    QDeadlineTimer limite(60000);
    while ((form->RequestInProgress() || !form->EdgeBrowser->Html().contains("Hay " + pedidos + " pedidos.")) &&
           !limite.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_FALSE(form->RequestInProgress());
    EXPECT_EQ(Camino.Mensajes(), QStringList());

    const TConversacionIA &conversacion = form->Conversacion();
    ASSERT_EQ(conversacion.StoredDataSets.size(), 1);
    EXPECT_EQ(conversacion.StoredDataSets[0].DataSetText, "Pedidos\r\n" + pedidos);
    EXPECT_TRUE(form->EdgeBrowser->Html().contains("Hay " + pedidos + " pedidos."));
    EXPECT_TRUE(form->EdgeBrowser->Html().contains("ai-sql-toggle"));
    ASSERT_EQ(conversacion.TokenUsage.size(), 1);
    EXPECT_EQ(conversacion.TokenUsage[0].Question, "¿Cuántos pedidos hay?");
    EXPECT_EQ(conversacion.TokenUsage[0].InputTokens, 250);
    EXPECT_EQ(conversacion.TokenUsage[0].OutputTokens, 50);

    const QList<QJsonObject> preguntas = servidor.PeticionesA(QStringLiteral("POST /v1/responses"));
    ASSERT_EQ(preguntas.size(), 2);
    const QJsonObject primera = preguntas[0].value(QStringLiteral("cuerpo")).toObject();
    EXPECT_EQ(primera.value("model").toString(), "gpt-camino");
    QFile instrucciones(Camino.Carpeta().File(QStringLiteral("AskAIPrompt.md")));
    ASSERT_TRUE(instrucciones.open(QIODevice::ReadOnly));
    EXPECT_EQ(primera.value("instructions").toString(), QString::fromUtf8(instrucciones.readAll()));
    EXPECT_EQ(preguntas[0].value("cabeceras").toObject().value("Authorization").toString(), "Bearer " + clave);
    EXPECT_TRUE(QString::fromUtf8(QJsonDocument(preguntas[1].value("cuerpo").toObject()).toJson())
                    .contains("es el siguiente dataset: Pedidos\\r\\n" + pedidos));
    form->Close();
    qunsetenv("QVN_URL_SERVICIO_IA");
    qunsetenv("XDG_CONFIG_HOME");
}
