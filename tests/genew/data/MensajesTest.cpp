#include <support/datos/ServicioMensajesPrueba.h>

using namespace qvn;
using Mensajes = qvn::test::ConServicioMensajes;

TEST_F(Mensajes, ShortcutsReachTheServiceWithTheirKind)
{
    MensajeInformacion("i");
    MensajeAviso("a");
    MensajeError("e");
    EXPECT_EQ(servicio.mostrados, (QStringList{"I:i", "A:a", "E:e"}));
    EXPECT_EQ(servicio.defectos, (QStringList{"NO", "NO", "NO"}));

    servicio.respuestas = {"SI", "nuevo"};
    QString respuesta, valor = "viejo";
    MensajeConfirmacion("¿Seguro?", "NO", respuesta);
    MensajePedirTexto("Nombre", valor);
    EXPECT_EQ(respuesta, "SI");
    EXPECT_EQ(servicio.defectos.at(3), "NO");
    EXPECT_EQ(servicio.recibidas.at(4), "viejo");
    EXPECT_EQ(valor, "nuevo");
}

TEST_F(Mensajes, SilentProcessCollectsTextsAndTakesDefaults)
{
    servicio.grado = "Silenciosa";
    MensajeAviso("uno");
    MensajeError("dos");
    QString respuesta, valor = "igual";
    MensajeConfirmacion("¿Seguro?", "SI", respuesta);
    MensajePedirTexto("Nombre", valor);
    EXPECT_TRUE(servicio.mostrados.isEmpty());
    EXPECT_EQ(servicio.proceso, "\r\nuno\r\ndos");
    EXPECT_EQ(respuesta, "SI");
    EXPECT_EQ(valor, "igual");
}

TEST_F(Mensajes, OnlySilenciosaIsSilentForTheShortcuts)
{
    servicio.grado = "Silencioso";
    MensajeAviso("visible");
    EXPECT_EQ(servicio.mostrados, QStringList{"A:visible"});
}

TEST_F(Mensajes, WithoutAServiceQuestionsTakeTheirDefault)
{
    RegistrarServicioMensajes(nullptr);
    QString respuesta = "x", valor = "igual";
    MensajeConfirmacion("¿Seguro?", "NO", respuesta);
    MensajePedirTexto("Nombre", valor);
    MensajeAviso("a stderr");
    EXPECT_EQ(respuesta, "NO");
    EXPECT_EQ(valor, "igual");
}
