// Generic editors without a form of their own: one row of any table edited
// field by field in the field-list viewer, and Name=Value lines edited in the
// INI-record editor. The dialogs are reached through the module's hooks.
#include "ModuloDatos.h"

#include "CamposRegistro.h"

#include <genew/data/Funciones.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <platform/data/Field.h>
#include <platform/rtl/Conversions.h>
#include <platform/rtl/Formatting.h>

#include <optional>

namespace qvn {

namespace {

// The entries of a ";" list, a final ";" adding none.
QStringList Entradas(const QString &Lista)
{
    // Empty entries in the middle stay, since callers match entries by position: "A;;B" gives
    // three entries, "A;B;" two and an empty text none.
    QStringList entradas = Lista.split(QLatin1Char(';'));
    if (!entradas.isEmpty() && entradas.last().isEmpty())
        entradas.removeLast();
    return entradas;
}

QString NombreDeLinea(const QString &Linea)
{
    return Linea.section(QLatin1Char('='), 0, 0);
}

QString ValorDeLinea(const QString &Linea)
{
    // Only the first "=" separates, so "Filtro=A=B" has the value "A=B".
    const qsizetype igual = Linea.indexOf(QLatin1Char('='));
    return igual < 0 ? QString() : Linea.mid(igual + 1);
}

// The value of the first line of that name (case ignored); nothing when none has it.
std::optional<QString> ValorDeNombre(const QStringList &Lineas, const QString &Nombre)
{
    // A line without "=" is passed over, so a bare name does not count as a name with an empty
    // value.
    for (const QString &linea : Lineas)
        if (linea.contains(QLatin1Char('=')) && NombreDeLinea(linea).compare(Nombre, Qt::CaseInsensitive) == 0)
            return ValorDeLinea(linea);
    return std::nullopt;
}

// "Formato=left,top,width,height": items that are not numbers count as 0.
void AplicarFormato(const QString &Formato, TPeticionRegistroINI &Peticion)
{
    // Without a format the position and size already in the request stay as they are.
    if (Formato.isEmpty())
        return;
    const QStringList partes = Formato.split(QLatin1Char(','));
    // The order of these pointers is the order of the items in the text. Missing items count as 0
    // too: "10,20" sets Left 10, Top 20, Width 0 and Height 0.
    int *limites[] = {&Peticion.Left, &Peticion.Top, &Peticion.Width, &Peticion.Height};
    for (int i = 0; i < 4; ++i)
        *limites[i] = partes.value(i).trimmed().toInt();
}

// The option of a row as the editor gets it: the values of an
// ELLIPSIS_VALORES list found in the row's current value (a comma list of
// LineasRegistroINI) are marked chosen with a "*" after them.
QString OpcionMarcada(const QString &Opcion, const QString &Actual)
{
    static const QString valores = QStringLiteral("ELLIPSIS_VALORES:");
    if (!Opcion.startsWith(valores))
        return Opcion;
    // The match is exact, with case and spaces counting: "ELLIPSIS_VALORES:A,B,C" with the current
    // value "A,C" becomes "ELLIPSIS_VALORES:A*,B,C*".
    const QStringList elegidos = Actual.split(QLatin1Char(','), Qt::SkipEmptyParts);
    QStringList marcados;
    for (const QString &valor : Opcion.mid(valores.size()).split(QLatin1Char(',')))
        marcados << valor + (elegidos.contains(valor) ? QStringLiteral("*") : QString());
    return valores + marcados.join(QLatin1Char(','));
}

} // namespace

// Builds a request with the key rows first and the asked fields after them, hands it to the viewer
// hook and writes the accepted rows through a temporary table. Modo "Editar" changes the row found
// by Clave; any other mode adds one. It answers true only once the row is posted.
bool TModuloDatos::MantenerRegistroSinTabla(const QString &NombreTabla, const QString &Clave,
                                            const QString &CamposASolicitar, const QString &ValoresPorDefecto,
                                            const QString &Modo, const QString &NombreBaseDatos)
{
    const bool editar = Modo == u"Editar";
    const auto tabla = TablaTemporal(NombreBaseDatos, NombreTablaReal(NombreTabla));
    if (!tabla)
        return false;
    const int n = tabla->IndexFieldCount();
    const QStringList clave = Entradas(Clave);
    QStringList campos, conexiones;
    for (const QString &entrada : Entradas(CamposASolicitar)) {
        if (entrada.isEmpty())
            continue;
        // In an entry with ">" the field is what follows the last one, and the whole entry goes to
        // the viewer as its connection. Both lists grow together, so one index serves for both.
        campos << entrada.section(QLatin1Char('>'), -1);
        conexiones << (entrada.contains(QLatin1Char('>')) ? entrada : QString());
    }
    TPeticionVisorCampos peticion;
    peticion.Modo = QStringLiteral("VisorAgregarDatos");
    peticion.Caption =
        (editar ? QStringLiteral("Editar Registro en la Tabla ") : QStringLiteral("Crear Registro en la Tabla ")) +
        NombreTabla;
    try {
        for (int i = 0; i < clave.size() && i < n; ++i) {
            TField *campo = tabla->Fields(i);
            QString valor = clave[i];
            // A time is rewritten in the form TimeToStr gives; text that cannot be read as a time
            // stays as it came.
            if (TDateTime hora; EsCampoHoraRegistro(campo) && TryStrToTime(valor, hora))
                valor = TimeToStr(hora);
            peticion.Filas.append({campo->FieldName(), valor});
        }
        if (editar) {
            // Editing needs the whole key, of one to five fields; a partial key could stand for
            // several rows.
            if (n < 1 || n > 5 || clave.size() < n)
                return false;
            QVariantList valores;
            for (int i = 0; i < n; ++i)
                valores << (EsCampoHoraRegistro(tabla->Fields(i)) ? peticion.Filas[i].Valor : clave[i]);
            // Besides checking that the row exists, this places the table on it, for the default
            // values and the Edit further down.
            if (!tabla->FindKey(valores))
                return false;
        }
    } catch (const std::exception &) {
        return false;
    }
    QStringList defecto = ValoresPorDefecto.split(QLatin1Char(';'));
    // When editing, the current contents are offered only if the caller gave no defaults; given
    // defaults take their place.
    if (editar && ValoresPorDefecto.isEmpty()) {
        defecto.clear();
        for (const QString &campo : std::as_const(campos))
            defecto << TextoCampoRegistro(tabla->FindField(campo));
    }
    // Counted before the asked fields are added, so it covers just the key rows. The connection
    // list has no entries for these: its item i belongs to row FilasFijas + i.
    peticion.FilasFijas = int(peticion.Filas.size());
    for (int i = 0; i < campos.size(); ++i) {
        peticion.Filas.append({campos[i], defecto.value(i)});
        peticion.ListaTablasConexion << conexiones[i];
    }
    // The hook works on this same request, and the values are read back from it below. Nothing to
    // ask, no hook or a refusal all end here, before the table enters edit mode.
    if (peticion.Filas.isEmpty() || !Ganchos().VisorCampos || !Ganchos().VisorCampos(peticion))
        return false;
    try {
        if (editar)
            tabla->Edit();
        else
            tabla->Append();
        for (const TPeticionVisorCampos::TFila &fila : std::as_const(peticion.Filas)) {
            // The viewer's rows may carry a "(*)" mark in the name: "Nombre(*)" is looked up as
            // "Nombre".
            const QString nombre = QString(fila.Campo).remove(QStringLiteral("(*)")).trimmed();
            try {
                AsignarTextoCampoRegistro(tabla->FieldByName(nombre), fila.Valor);
            } catch (const std::exception &) {
                // A value that cannot be assigned is reported and left out; the loop goes on and
                // the row is still posted with the rest.
                MensajeAviso(QStringLiteral("¡El valor ") + nombre + QStringLiteral(" = ") + fila.Valor +
                             QStringLiteral(" es incorrecto!"));
            }
        }
        tabla->Post();
        return true;
    } catch (const std::exception &) {
        MensajeAviso(QStringLiteral("¡No ha sido posible grabar el registro!"));
        try {
            // Leaves edit mode and drops the pending changes; a failure here is ignored, since the
            // user has already been told.
            tabla->Cancel();
        } catch (const std::exception &) {
        }
        return false;
    }
}

// The default lines decide which names appear and in what order; the current lines only supply
// values. Defaults A=1 and B=2 with current lines B=5 and C=9 show A=1 and B=5, and C is not in
// the result.
QString TModuloDatos::EditarRegistroINI(const QString &LineasRegistroINIPorDefecto, const QString &LineasRegistroINI,
                                        const QString &Titulo, const QString &TituloColumnas,
                                        const QString &OpcionesLineas, const QString &Parametros)
{
    const QStringList actuales = LineasDeTexto(LineasRegistroINI);
    const QStringList opciones = LineasDeTexto(OpcionesLineas);
    TPeticionRegistroINI peticion;
    QStringList fusionadas;
    for (const QString &linea : LineasDeTexto(LineasRegistroINIPorDefecto)) {
        if (linea.isEmpty())
            continue;
        TPeticionRegistroINI::TFila fila;
        fila.Nombre = NombreDeLinea(linea);
        const auto actual = ValorDeNombre(actuales, fila.Nombre);
        // A name present with nothing after "=" keeps its empty value; the default is used only
        // when the name is absent.
        fila.Valor = actual ? *actual : ValorDeLinea(linea);
        if (const auto opcion = ValorDeNombre(opciones, fila.Nombre))
            peticion.OpcionesLineas << fila.Nombre + QLatin1Char('=') +
                                           OpcionMarcada(*opcion, actual.value_or(QString()));
        fusionadas << fila.Nombre + QLatin1Char('=') + fila.Valor;
        peticion.Filas.append(fila);
    }
    peticion.Caption = Titulo.isEmpty() ? QStringLiteral("Editor de Registro INI") : Titulo;
    peticion.Descripcion = ValorParametro(QStringLiteral("Descripcion"), Parametros);
    peticion.TituloNombre = TituloColumnas.section(QLatin1Char(';'), 0, 0);
    peticion.TituloValor = TituloColumnas.section(QLatin1Char(';'), 1, 1);
    AplicarFormato(ValorParametro(QStringLiteral("Formato"), Parametros), peticion);
    if (Ganchos().EditorRegistroINI && Ganchos().EditorRegistroINI(peticion)) {
        QStringList editadas;
        for (const TPeticionRegistroINI::TFila &fila : std::as_const(peticion.Filas))
            editadas << fila.Nombre + QLatin1Char('=') + fila.Valor;
        return TextoDeLineas(editadas);
    }
    // Cancelling, or having no editor hook, normally returns the merged lines, as if accepted
    // unchanged. A caller that must notice the cancellation passes this action and compares the
    // answer with "Cancelada".
    if (ValorParametro(QStringLiteral("Accion"), Parametros).contains(QLatin1String("CancelacionEfectiva")))
        return QStringLiteral("Cancelada");
    return TextoDeLineas(fusionadas);
}

QString TModuloDatos::MantenerRegistroInstrucciones(const QString &LineasInstrucciones,
                                                    const QString &ValoresPorDefecto)
{
    // Without defaults the instructions serve as their own template, so each of their names is
    // shown with its present value.
    return EditarRegistroINI(ValoresPorDefecto.isEmpty() ? LineasInstrucciones : ValoresPorDefecto, LineasInstrucciones,
                             QStringLiteral("Mantenimiento de Instrucciones"), QStringLiteral("Instrucción;Valor"), {},
                             {});
}

} // namespace qvn
