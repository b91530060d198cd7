#include <genew/data/Mensajes.h>
#include <genew/data/TraduccionExcepciones.h>
#include <platform/base/Variants.h>
#include <platform/data/ClientDataSet.h>
#include <platform/rtl/Conversions.h>
#include <platform/rtl/Exceptions.h>
#include <support/datos/ConServicioMensajes.h>

#include <functional>

using namespace qvn;
using TextosPlataforma = qvn::test::ConServicioMensajes;

// Each English message the platform throws, raised by the platform itself and
// shown inside a Spanish message as the units show a reason, reaches the user
// in Spanish with the values it names.
TEST_F(TextosPlataforma, EveryPlatformMessageReachesTheUserInSpanish)
{
    TClientDataSet datos;
    datos.AddFieldDef("Codigo", TFieldType::ftString, 10);
    datos.AddFieldDef("Cantidad", TFieldType::ftInteger);
    datos.AddFieldDef("Fecha", TFieldType::ftDateTime);
    TField suelto(nullptr, nullptr, "Suelto", TFieldType::ftInteger);
    const struct
    {
        std::function<void()> Accion;
        const char *Espanol;
    } casos[] = {
        {[&] { datos.First(); }, "¡Es imposible realizar esta operación! La Tabla está cerrada."},
        {[&] { suelto.Value(); }, "El campo 'Suelto' no pertenece a ninguna tabla."},
        {[&] { datos.CreateDataSet(); }, ""}, // opens it for the rows below
        {[&] { datos.Delete(); }, "¡Es imposible realizar esta operación! La Tabla está vacía."},
        {[&] { datos.FieldByName("Cliente"); }, "El campo 'Cliente' no está definido."},
        {[&] { datos.SetIndexName("PorCliente"); }, "El índice 'PorCliente' no está definido."},
        {[&] { datos.FieldByName("Codigo")->SetAsString("x"); }, "¡Debe estar en modo edición!"},
        {[&] { datos.Append(); }, ""},
        {[&] { datos.FieldByName("Cantidad")->SetAsString("diez"); }, "'diez' no es un número entero válido."},
        {[&] { datos.FieldByName("Fecha")->SetAsString("31/02/2026"); }, "'31/02/2026' no es una fecha y hora válida."},
        {[&] { datos.FieldByName("Codigo")->SetReadOnly(true), datos.FieldByName("Codigo")->SetAsString("x"); },
         "El campo 'Codigo' no puede modificarse."},
        {[&] { datos.Cancel(), datos.SetReadOnly(true), datos.Append(); },
         "¡Ud. no tiene autorización para realizar modificaciones!"},
        {[] { StrToInt("1.234,5"); }, "'1.234,5' no es un número entero válido."},
        {[] { StrToFloat("1,2,3"); }, "'1,2,3' no es un número válido."},
        {[] { StrToDate("31/02/2026"); }, "'31/02/2026' no es una fecha válida."},
        {[] { StrToTime("25:00"); }, "'25:00' no es una hora válida."},
        {[] { VarToInt64(QVariant("12a")); }, "'12a' no es un número entero válido."},
    };
    for (const auto &c : casos) {
        QString mensaje;
        try {
            c.Accion();
        } catch (const Exception &e) {
            mensaje = e.Message();
        }
        if (!*c.Espanol) {
            EXPECT_TRUE(mensaje.isEmpty()) << mensaje.toStdString();
            continue;
        }
        ASSERT_FALSE(mensaje.isEmpty()) << c.Espanol;
        servicio.Mostrados.clear();
        MensajeAviso(QStringLiteral("¡Error! Motivo: ") + mensaje);
        ASSERT_EQ(servicio.Mostrados.size(), 1u);
        EXPECT_EQ(servicio.Mostrados[0].Texto, QStringLiteral("¡Error! Motivo: ") + QString::fromUtf8(c.Espanol))
            << mensaje.toStdString();
        // What the exception handler shows when no rule of its own fits.
        if (!TraducirExcepcion(mensaje).Texto.startsWith(u'¡')) {
            EXPECT_EQ(TraducirExcepcion(mensaje).Texto, QString::fromUtf8(c.Espanol)) << mensaje.toStdString();
        }
    }
}

// A text holding several messages, or one beside quoted values of its own,
// keeps every value where it stood.
TEST_F(TextosPlataforma, SeveralMessagesInOneTextEachKeepTheirValues)
{
    QString respuesta;
    MensajeConfirmacion("Field 'Precio' not found. 'diez' is not a valid integer value. ¿Continuar?", "NO", respuesta);
    MensajeError("El pedido 'P1' no se ha grabado: 300 is not a valid value for field 'Descuento'. The allowed range "
                 "is 0 to 100");
    ASSERT_EQ(servicio.Mostrados.size(), 2u);
    EXPECT_EQ(servicio.Mostrados[0].Texto,
              "El campo 'Precio' no está definido. 'diez' no es un número entero válido. ¿Continuar?");
    EXPECT_EQ(servicio.Mostrados[1].Texto, "El pedido 'P1' no se ha grabado: 300 no es un valor válido para el "
                                           "campo 'Descuento'. Los valores permitidos van de 0 a 100");
}
