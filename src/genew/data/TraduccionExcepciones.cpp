/*
 * Turns the English message of an exception into the Spanish text, the severity and the rebuild
 * flag of its answer. TraducirExcepcion walks the rule table once for each group, testing rules
 * with Cumple and composing the text with TextoDe. When no rule gives a text, the message goes
 * through the regular expressions of TextosPlataforma, which replace just the parts they
 * recognise. Both tables are built at their first use and stay constant afterwards, and the order
 * of their rows is part of the result.
 */
#include "TraduccionExcepciones.h"

#include <QRegularExpression>

namespace qvn {

namespace {

using enum TGrupoExcepcion;
using enum TComparacion;
using enum TTextoRegla;

// Short form for the rows with a fixed text. Tambien stays empty, so one matching pattern of
// alguno is enough.
TReglaExcepcion Fija(TGrupoExcepcion grupo, std::vector<TPatron> alguno, const QString &texto, bool reconstruir = false)
{
    return {grupo, std::move(alguno), {}, Fijo, texto, reconstruir};
}

// Igual and Contiene respect case, and Igual wants the whole message: a final stop or a prefix is
// enough to make it fail.
bool Cumple(const TPatron &patron, const QString &mensaje)
{
    switch (patron.Comparacion) {
    case Igual:
        return mensaje == patron.Texto;
    case Contiene:
        return mensaje.contains(patron.Texto);
    // The message alone is raised to upper case, so a pattern with a lower-case letter could never
    // match here.
    case ContieneEnMayusculas:
        return mensaje.toUpper().contains(patron.Texto);
    }
    return false;
}

// A rule without patterns matches nothing, whatever its Tambien says, because only a pattern can
// set alguno.
bool Cumple(const TReglaExcepcion &regla, const QString &mensaje)
{
    bool alguno = false;
    for (const TPatron &patron : regla.Alguno)
        alguno = alguno || Cumple(patron, mensaje);
    // Tambien narrows a broad pattern: "Field" occurs in many messages, and "must have a value"
    // singles out the one meant.
    return alguno && (regla.Tambien.isEmpty() || mensaje.contains(regla.Tambien));
}

// Builds the text of a rule that Cumple has already accepted; the forms below rely on the words
// that the match found.
QString TextoDe(const TReglaExcepcion &regla, const QString &mensaje)
{
    switch (regla.Forma) {
    case Fijo:
        return regla.Texto;
    case Traducir:
        return QStringLiteral("TRADUCIR: ") + mensaje;
    case CampoSinValor: {
        static const QString sinValor = QStringLiteral("must have a value");
        // Skips the six characters of "Field ", so the message is expected to begin with that
        // word.
        QString campo = mensaje.mid(6);
        // The last occurrence is the one removed, so the same words inside a field's name would
        // stay.
        campo.remove(campo.lastIndexOf(sinValor), sinValor.size());
        return QStringLiteral("¡Debe introducir un valor en el campo ") + campo + u'!';
    }
    case SentenciaIncorrecta:
        // Here regla.Texto is the English prefix to replace, not the answer. "Token not found.
        // Token: FRO. Line Number: 2" becomes "¡La sentencia utilizada es incorrecta! Palabra: FRO
        // en la línea número: 2". The text between the two markers is kept, and a marker that is
        // absent changes nothing.
        return QString(mensaje)
            .replace(regla.Texto, QStringLiteral("¡La sentencia utilizada es incorrecta! Palabra: "))
            .replace(QStringLiteral(". Line Number: "), QStringLiteral(" en la línea número: "));
    }
    return {};
}

// One row of the fallback translation: what to look for and what to put in its place.
struct TTextoPlataforma
{
    // Not anchored, so it is found anywhere in a message, also inside a longer sentence.
    QRegularExpression Ingles;
    QString Espanol; // \\1... stand for what the English text names
};

// The English texts the datasets, fields, variants and conversions throw; a
// longer text stands before any shorter one it contains.
const std::vector<TTextoPlataforma> &TextosPlataforma()
{
    // The expressions are built once, on the first call, and the reference returned stays valid
    // until the program ends.
    static const std::vector<TTextoPlataforma> textos = [] {
        // The pattern [^']* keeps a captured name from running past its closing quote. The order
        // shows in "'x' is not a valid date and time": were the row for "is not a valid date"
        // applied first, it would match the beginning and leave "and time" in English behind the
        // Spanish text.
        const std::pair<const char *, const char *> filas[] = {
            {"Field '([^']*)' not found", "El campo '\\1' no está definido."},
            {"Field '([^']*)' is not of the expected type", "El campo '\\1' no es del tipo adecuado."},
            {"Field '([^']*)' must have a value", "¡Debe introducir un valor en el campo '\\1'!"},
            {"Field '([^']*)' cannot be modified", "El campo '\\1' no puede modificarse."},
            {"Field '([^']*)' has no dataset", "El campo '\\1' no pertenece a ninguna tabla."},
            {"Index '([^']*)' not found", "El índice '\\1' no está definido."},
            {"Parameter '([^']*)' not found", "El parámetro '\\1' no está definido."},
            {"Invalid data type for '([^']*)'", "El tipo de dato de '\\1' no es válido."},
            {"Could not convert variant '([^']*)' into type \\((.*?)\\)", "'\\1' no puede convertirse al tipo \\2."},
            {"'([^']*)' is not a valid integer value", "'\\1' no es un número entero válido."},
            {"'([^']*)' is not a valid floating point value", "'\\1' no es un número válido."},
            {"'([^']*)' is not a valid BCD value", "'\\1' no es un importe válido."},
            {"'([^']*)' is not a valid boolean value", "'\\1' no es un valor lógico válido."},
            {"'([^']*)' is not a valid date and time", "'\\1' no es una fecha y hora válida."},
            {"'([^']*)' is not a valid date", "'\\1' no es una fecha válida."},
            {"'([^']*)' is not a valid time", "'\\1' no es una hora válida."},
            {"'([^']*)' is not a valid component name", "'\\1' no es un nombre de componente válido."},
            {"(\\S+) is not a valid value for field '([^']*)'\\. The allowed range is (\\S+) to (\\S+)",
             "\\1 no es un valor válido para el campo '\\2'. Los valores permitidos van de \\3 a \\4"},
            {"Record not found", "No se encuentra el registro."},
            {"Dataset not in edit or insert mode", "¡Debe estar en modo edición!"},
            {"Cannot perform this operation on a closed dataset",
             "¡Es imposible realizar esta operación! La Tabla está cerrada."},
            {"Cannot perform this operation on an open dataset",
             "¡Es imposible realizar esta operación! La Tabla está abierta."},
            {"Cannot perform this operation on an empty dataset",
             "¡Es imposible realizar esta operación! La Tabla está vacía."},
            {"Cannot modify a read-only dataset", "¡Ud. no tiene autorización para realizar modificaciones!"},
            {"No SQL statement available", "¡No hay ninguna sentencia SQL disponible!"},
            {"Syntax error in filter expression", "¡El filtro tiene un error de sintaxis!"},
            {"Invalid argument to date encode", "La fecha no es válida."},
            {"Invalid argument to time encode", "La hora no es válida."},
            {"Division by zero", "División por cero."},
            {"BCD overflow", "El importe excede la capacidad del campo."},
            {"Index is out of date", "El índice no está actualizado."},
            {"At beginning of table", "Al principio de la tabla."},
        };
        std::vector<TTextoPlataforma> v;
        // The rows are narrow literals with accented letters, hence the reading as UTF-8. The
        // optional stop added to each pattern is consumed with the English, so "Record not found."
        // does not end in two stops.
        for (const auto &[ingles, espanol] : filas)
            // The Spanish text brings its own stop.
            v.push_back(
                {QRegularExpression(QString::fromUtf8(ingles) + QStringLiteral("\\.?")), QString::fromUtf8(espanol)});
        return v;
    }();
    return textos;
}

} // namespace

// Each row works on the result of the rows before it, so a message holding several English texts
// has them all replaced. "Field 'IVA' not found" gives "El campo 'IVA' no está definido.", and a
// text without a known message comes back unchanged.
QString TraducirTextosPlataforma(const QString &Texto)
{
    QString texto = Texto;
    for (const TTextoPlataforma &t : TextosPlataforma())
        texto.replace(t.Ingles, t.Espanol);
    return texto;
}

// TraducirExcepcion takes the last matching row of a group, so a row added after another one
// overrides it for the messages both match. Moving a row can therefore change the text shown.
const std::vector<TReglaExcepcion> &TablaTraduccionExcepciones()
{
    // The rows not made with Fija are those that need a second condition, a text built from the
    // message, or both. The final true of some rows is Reconstruir.
    static const std::vector<TReglaExcepcion> tabla = {
        Fija(Advertencia, {{Igual, "Unable to insert a line"}},
             "¡La cantidad de información es excesiva! Seleccione menos datos o segrégelos en varios bloques "
             "diferentes."),
        Fija(Advertencia, {{Igual, "Record already locked by this session"}},
             "¡El registro esta bloqueado en esta sesion!"),
        Fija(Advertencia, {{Igual, "Dataset not in edit or insert mode"}}, "¡Debe estar en modo edición!"),
        Fija(Advertencia, {{Igual, "Cannot perform this operation on an empty dataset"}},
             "¡Es imposible realizar esta operación! La Tabla está vacía."),
        Fija(Advertencia, {{Igual, "Type mismatch in expression"}}, "¡La sentencia tiene un error de sintaxis!"),
        Fija(Advertencia, {{Igual, "No SQL statement available"}}, "¡No hay ninguna sentencia SQL disponible!"),
        Fija(Advertencia, {{Contiene, "Cannot modify a read-only dataset"}, {Contiene, "Table is read only"}},
             "¡Ud. no tiene autorización para realizar modificaciones!"),
        Fija(Advertencia, {{ContieneEnMayusculas, "PRIMARY KEY"}, {Contiene, "Key violation"}},
             "¡Ya existe el registro!"),
        Fija(Advertencia, {{ContieneEnMayusculas, "RECORD/KEY DELETED"}},
             "¡Este registro ya no está disponible en la vista actual! Para ver la nueva situación vuelva a "
             "seleccionar o filtrar los datos que desee."),
        Fija(Advertencia, {{Contiene, "Record locked by another user"}},
             "¡El registro esta siendo bloqueado por otro usuario!"),
        Fija(Advertencia, {{Contiene, "already has an active transaction"}},
             "¡Hay una transaccion activa en la Base de Datos!"),
        Fija(Advertencia, {{Contiene, "A deadlock was detected"}},
             "¡El registro ha sido modificado por otro usuario! Debe cancelar la edición, salir e intentarlo de "
             "nuevo."),
        Fija(Advertencia, {{Contiene, "is not a valid date"}},
             "¡La fecha (u hora) introducida no es válida! Repita por favor."),
        Fija(Advertencia, {{Contiene, "is not a valid time"}}, "¡La hora introducida no es válida! Repita por favor."),
        Fija(Advertencia,
             {{Contiene, "is not a valid value"},
              {Contiene, "is not a valid integer value"},
              {Contiene, "is not a valid floating point value"}},
             "¡El dato introducido no es válido! Repita por favor."),
        Fija(Advertencia, {{Contiene, "No index currently active"}},
             "¡La tabla no está disponible. Cierre la ventana e inténtelo de nuevo."),
        {Advertencia, {{Contiene, "Field"}}, "must have a value", CampoSinValor, {}},
        {Advertencia,
         {{Contiene, "Invalid use of keyword"}},
         {},
         SentenciaIncorrecta,
         "Invalid use of keyword. Token: "},
        {Advertencia, {{Contiene, "Token not found"}}, {}, SentenciaIncorrecta, "Token not found. Token: "},

        Fija(Error, {{Contiene, "Cannot lock network file"}},
             "¡Es imposible iniciar la aplicación en este momento! Inténtelo de nuevo."),
        Fija(Error, {{Igual, "Cannot perform this operation on a closed dataset"}},
             "¡Es imposible realizar esta operación! La Tabla está cerrada."),
        Fija(Error, {{Contiene, "Table does not exist"}}, "¡La tabla no existe¡ Compruebe la Base de Datos por favor."),
        Fija(Error, {{Contiene, "Path not found"}}, "¡La dirección (path) de la Base de Datos es incorrecta!"),
        {Error, {{Contiene, "Field"}}, "is not of the expected type", Traducir, {}},
        Fija(Error, {{Contiene, "At beginning of table"}}, "Al principio de la tabla."),
        Fija(Error, {{Contiene, "Some internal limit"}},
             "¡Se ha producido un error de límite interno! Cierre alguna aplicación e inténtelo de nuevo."),
        Fija(Error, {{Contiene, "Access violation"}},
             "¡Se ha producido un error indeterminado en el sistema! En estas condiciones es recomendable reiniciar "
             "la computadora."),
        {Error, {{Contiene, "Index is out of date"}}, {}, Traducir, {}, true},
        Fija(Error, {{Igual, "No index currently active"}}, "No hay un índice activo en la tabla", true),

        Fija(Ignorar,
             {{Igual, "Cannot focus a disabled or invisible window"},
              {Igual, "Error creating cursor handle"},
              {Contiene, "Table is busy"},
              {Contiene, "Cursor unknown"},
              {Contiene, "'0.0' is not a valid"}},
             "IGNORAR"),
    };
    return tabla;
}

// Rules of several groups may match one message. The text is that of the last match over all
// groups, while the severity is that of the first group that gave a text, unless an Ignorar rule
// takes over.
TTraduccionExcepcion TraducirExcepcion(const QString &Mensaje)
{
    TTraduccionExcepcion resultado;
    // The order of the groups decides. "No index currently active" matches a warning and then an
    // error: the error's text replaces the first one and sets Reconstruir, but the severity stays
    // "Advertencia".
    for (TGrupoExcepcion grupo : {Advertencia, Error, Ignorar}) {
        for (const TReglaExcepcion &regla : TablaTraduccionExcepciones()) {
            // There is no exit after a match, since a later row must be able to replace the text.
            if (regla.Grupo != grupo || !Cumple(regla, Mensaje))
                continue;
            resultado.Texto = TextoDe(regla, Mensaje);
            // Unlike the text, the flag accumulates: once a matching rule asks for it, a later
            // rule does not clear it.
            resultado.Reconstruir = resultado.Reconstruir || regla.Reconstruir;
        }
        // Nothing has matched so far, so the severity is left for a later group to set.
        if (resultado.Texto.isEmpty())
            continue;
        // Ignoring overrides a severity already given. "'0.0' is not a valid floating point value"
        // is first a warning about the data typed, then the Ignorar row matches "'0.0' is not a
        // valid" and both text and severity become "IGNORAR".
        if (grupo == Ignorar && resultado.Texto == u"IGNORAR")
            resultado.Severidad = QStringLiteral("IGNORAR");
        else if (resultado.Severidad.isEmpty())
            resultado.Severidad = grupo == Advertencia ? QStringLiteral("Advertencia") : QStringLiteral("Error");
    }
    // No rule applied: the message is shown as a warning, with whatever platform texts it holds in
    // Spanish and the rest as it came.
    if (resultado.Texto.isEmpty()) {
        resultado.Texto = TraducirTextosPlataforma(Mensaje);
        resultado.Severidad = QStringLiteral("Advertencia");
    }
    return resultado;
}

} // namespace qvn
