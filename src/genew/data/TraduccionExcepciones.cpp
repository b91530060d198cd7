#include "TraduccionExcepciones.h"

namespace qvn {

namespace {

using enum TGrupoExcepcion;
using enum TComparacion;
using enum TTextoRegla;

TReglaExcepcion Fija(TGrupoExcepcion grupo, std::vector<TPatron> alguno, const QString &texto, bool reconstruir = false)
{
    return {grupo, std::move(alguno), {}, Fijo, texto, reconstruir};
}

bool Cumple(const TPatron &patron, const QString &mensaje)
{
    switch (patron.Comparacion) {
    case Igual:
        return mensaje == patron.Texto;
    case Contiene:
        return mensaje.contains(patron.Texto);
    case ContieneEnMayusculas:
        return mensaje.toUpper().contains(patron.Texto);
    }
    return false;
}

bool Cumple(const TReglaExcepcion &regla, const QString &mensaje)
{
    bool alguno = false;
    for (const TPatron &patron : regla.Alguno)
        alguno = alguno || Cumple(patron, mensaje);
    return alguno && (regla.Tambien.isEmpty() || mensaje.contains(regla.Tambien));
}

QString TextoDe(const TReglaExcepcion &regla, const QString &mensaje)
{
    switch (regla.Forma) {
    case Fijo:
        return regla.Texto;
    case Traducir:
        return QStringLiteral("TRADUCIR: ") + mensaje;
    case CampoSinValor: {
        static const QString sinValor = QStringLiteral("must have a value");
        QString campo = mensaje.mid(6);
        campo.remove(campo.lastIndexOf(sinValor), sinValor.size());
        return QStringLiteral("¡Debe introducir un valor en el campo ") + campo + u'!';
    }
    case SentenciaIncorrecta:
        return QString(mensaje)
            .replace(regla.Texto, QStringLiteral("¡La sentencia utilizada es incorrecta! Palabra: "))
            .replace(QStringLiteral(". Line Number: "), QStringLiteral(" en la línea número: "));
    }
    return {};
}

} // namespace

const std::vector<TReglaExcepcion> &TablaTraduccionExcepciones()
{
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

TTraduccionExcepcion TraducirExcepcion(const QString &Mensaje)
{
    TTraduccionExcepcion resultado;
    for (TGrupoExcepcion grupo : {Advertencia, Error, Ignorar}) {
        for (const TReglaExcepcion &regla : TablaTraduccionExcepciones()) {
            if (regla.Grupo != grupo || !Cumple(regla, Mensaje))
                continue;
            resultado.Texto = TextoDe(regla, Mensaje);
            resultado.Reconstruir = resultado.Reconstruir || regla.Reconstruir;
        }
        if (resultado.Texto.isEmpty())
            continue;
        if (grupo == Ignorar && resultado.Texto == u"IGNORAR")
            resultado.Severidad = QStringLiteral("IGNORAR");
        else if (resultado.Severidad.isEmpty())
            resultado.Severidad = grupo == Advertencia ? QStringLiteral("Advertencia") : QStringLiteral("Error");
    }
    if (resultado.Texto.isEmpty()) {
        resultado.Texto = Mensaje;
        resultado.Severidad = QStringLiteral("Advertencia");
    }
    return resultado;
}

} // namespace qvn
