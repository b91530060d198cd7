/*
 * Checks what the message shortcuts pass to the registered service, and what they do when the
 * process is silent or no service is registered. Each test calls the shortcuts against the
 * fixture's scripted service and then reads back what it recorded.
 */
#include <support/datos/ConServicioMensajes.h>

using namespace qvn;
using Mensajes = qvn::test::ConServicioMensajes;

TEST_F(Mensajes, ShortcutsReachTheServiceWithTheirKind)
{
    MensajeInformacion("i");
    MensajeAviso("a");
    MensajeError("e");
    EXPECT_EQ(servicio.Lineas(), (QStringList{"I:i", "A:a", "E:e"}));
    for (const auto &mostrado : servicio.Mostrados)
        EXPECT_EQ(mostrado.Defecto, "NO");

    // Answers are taken in call order: the confirmation gets "SI" and the text request gets
    // "nuevo".
    servicio.Respuestas = {"SI", "nuevo"};
    QString respuesta, valor = "viejo";
    MensajeConfirmacion("¿Seguro?", "NO", respuesta);
    MensajePedirTexto("Nombre", valor);
    EXPECT_EQ(respuesta, "SI");
    // The three notices above hold positions 0 to 2, so the questions are 3 and 4.
    EXPECT_EQ(servicio.Mostrados.at(3).Defecto, "NO");
    EXPECT_EQ(servicio.Mostrados.at(4).Entrada, "viejo");
    EXPECT_EQ(valor, "nuevo");
}

TEST_F(Mensajes, SilentProcessCollectsTextsAndTakesDefaults)
{
    servicio.Grado = "Silenciosa";
    MensajeAviso("uno");
    MensajeError("dos");
    QString respuesta, valor = "igual";
    MensajeConfirmacion("¿Seguro?", "SI", respuesta);
    MensajePedirTexto("Nombre", valor);
    EXPECT_TRUE(servicio.Lineas().isEmpty());
    EXPECT_EQ(servicio.Proceso, "\r\nuno\r\ndos");
    EXPECT_EQ(respuesta, "SI");
    EXPECT_EQ(valor, "igual");
}

TEST_F(Mensajes, OnlySilenciosaIsSilentForTheShortcuts)
{
    servicio.Grado = "Silencioso";
    MensajeAviso("visible");
    EXPECT_EQ(servicio.Lineas(), QStringList{"A:visible"});
}

TEST_F(Mensajes, WithoutAServiceQuestionsTakeTheirDefault)
{
    RegistrarServicioMensajes(nullptr);
    // Starting from "x" proves that the default really overwrites the answer, while the requested
    // text keeps its own value.
    QString respuesta = "x", valor = "igual";
    MensajeConfirmacion("¿Seguro?", "NO", respuesta);
    MensajePedirTexto("Nombre", valor);
    MensajeAviso("a stderr");
    EXPECT_EQ(respuesta, "NO");
    EXPECT_EQ(valor, "igual");
}
