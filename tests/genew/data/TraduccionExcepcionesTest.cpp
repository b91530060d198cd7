/*
 * Pins how TraducirExcepcion turns an English error message into a Spanish text, a severity and a
 * flag. One table covers messages that are translated, ignored or passed through unchanged; a
 * second test fixes where upper and lower case matter. Rows with similar wording but different
 * results are the ones to watch when a rule changes, since they show which rule has to win.
 */
#include <genew/data/TraduccionExcepciones.h>

#include <gtest/gtest.h>

using namespace qvn;

TEST(TraduccionExcepciones, EachRowOfTheTable)
{
    struct Case
    {
        QString mensaje, texto, severidad;
        // Rows that leave this out expect false; only the two index rows that end in true ask for
        // it.
        bool reconstruir = false;
    };
    const QString A = "Advertencia", E = "Error", I = "IGNORAR";
    const std::vector<Case> cases = {
        {"Unable to insert a line",
         "¡La cantidad de información es excesiva! Seleccione menos datos o segrégelos en varios bloques diferentes.",
         A},
        {"Record already locked by this session", "¡El registro esta bloqueado en esta sesion!", A},
        {"Dataset not in edit or insert mode", "¡Debe estar en modo edición!", A},
        {"Cannot perform this operation on an empty dataset",
         "¡Es imposible realizar esta operación! La Tabla está vacía.", A},
        {"Type mismatch in expression", "¡La sentencia tiene un error de sintaxis!", A},
        {"No SQL statement available", "¡No hay ninguna sentencia SQL disponible!", A},
        {"Cannot modify a read-only dataset.", "¡Ud. no tiene autorización para realizar modificaciones!", A},
        {"Table is read only", "¡Ud. no tiene autorización para realizar modificaciones!", A},
        {"Violation of primary key constraint 'PK_PEDIDO'", "¡Ya existe el registro!", A},
        {"Key violation.", "¡Ya existe el registro!", A},
        {"record/key deleted.",
         "¡Este registro ya no está disponible en la vista actual! Para ver la nueva situación vuelva a seleccionar "
         "o filtrar los datos que desee.",
         A},
        {"Error: Record locked by another user.", "¡El registro esta siendo bloqueado por otro usuario!", A},
        {"Connection already has an active transaction", "¡Hay una transaccion activa en la Base de Datos!", A},
        {"A deadlock was detected",
         "¡El registro ha sido modificado por otro usuario! Debe cancelar la edición, salir e intentarlo de nuevo.", A},
        {"'31/02/2026' is not a valid date", "¡La fecha (u hora) introducida no es válida! Repita por favor.", A},
        {"'25:00' is not a valid time", "¡La hora introducida no es válida! Repita por favor.", A},
        {"'abc' is not a valid integer value", "¡El dato introducido no es válido! Repita por favor.", A},
        {"'1,2,3' is not a valid floating point value", "¡El dato introducido no es válido! Repita por favor.", A},
        {"'x' is not a valid value", "¡El dato introducido no es válido! Repita por favor.", A},
        {"Error: No index currently active.", "¡La tabla no está disponible. Cierre la ventana e inténtelo de nuevo.",
         A},
        {"Field 'Cliente' must have a value", "¡Debe introducir un valor en el campo 'Cliente' !", A},
        {"Invalid use of keyword. Token: FROM. Line Number: 3",
         "¡La sentencia utilizada es incorrecta! Palabra: FROM en la línea número: 3", A},
        {"Token not found. Token: ). Line Number: 1",
         "¡La sentencia utilizada es incorrecta! Palabra: ) en la línea número: 1", A},
        {"Cannot lock network file", "¡Es imposible iniciar la aplicación en este momento! Inténtelo de nuevo.", E},
        {"Cannot perform this operation on a closed dataset",
         "¡Es imposible realizar esta operación! La Tabla está cerrada.", E},
        {"Table does not exist", "¡La tabla no existe¡ Compruebe la Base de Datos por favor.", E},
        {"Path not found", "¡La dirección (path) de la Base de Datos es incorrecta!", E},
        {"Field 'Precio' is not of the expected type", "TRADUCIR: Field 'Precio' is not of the expected type", E},
        {"At beginning of table", "Al principio de la tabla.", E},
        {"Some internal limit was reached",
         "¡Se ha producido un error de límite interno! Cierre alguna aplicación e inténtelo de nuevo.", E},
        {"Access violation at address 0",
         "¡Se ha producido un error indeterminado en el sistema! En estas "
         "condiciones es recomendable reiniciar la computadora.",
         E},
        {"Index is out of date", "TRADUCIR: Index is out of date", E, true},
        // Group 1 gave the severity; group 2 only replaces the text.
        {"No index currently active", "No hay un índice activo en la tabla", A, true},
        {"Cannot focus a disabled or invisible window", "IGNORAR", I},
        {"Error creating cursor handle", "IGNORAR", I},
        {"Table is busy", "IGNORAR", I},
        {"Cursor unknown", "IGNORAR", I},
        {"'0.0' is not a valid floating point value", "IGNORAR", I},
        {"Something nobody translated", "Something nobody translated", A},
        {"Invalid object name 'PEDIDO'", "Invalid object name 'PEDIDO'", A},
        // No rule of its own: the platform's text put in Spanish.
        {"Field 'Cliente' not found", "El campo 'Cliente' no está definido.", A},
    };
    // Expectations do not stop the loop, so one run reports every row that differs, each labelled
    // with its message.
    for (const Case &c : cases) {
        const TTraduccionExcepcion t = TraducirExcepcion(c.mensaje);
        EXPECT_EQ(t.Texto, c.texto) << c.mensaje.toStdString();
        EXPECT_EQ(t.Severidad, c.severidad) << c.mensaje.toStdString();
        EXPECT_EQ(t.Reconstruir, c.reconstruir) << c.mensaje.toStdString();
    }
}

TEST(TraduccionExcepciones, MatchingIsCaseSensitiveExceptWhereUpperCased)
{
    // The capital matters here: the table's "Key violation." is translated, while this text comes
    // back as it went in.
    EXPECT_EQ(TraducirExcepcion("key violation").Texto, "key violation");
    // The table has "primary key" in lower case and gets the same translation, so this rule
    // accepts any case.
    EXPECT_EQ(TraducirExcepcion("Primary Key duplicated").Texto, "¡Ya existe el registro!");
    // The severity alone cannot show whether a rule matched, because an unknown message is a
    // warning too. The unchanged text in the next check is what proves that none did.
    EXPECT_EQ(TraducirExcepcion("unable to insert a line").Severidad, "Advertencia");
    EXPECT_EQ(TraducirExcepcion("unable to insert a line").Texto, "unable to insert a line");
}
