// The record clipboard, progress messages, the pre-selection of rows by
// from/to values and the multiple deletion, with the shell's services the
// module reaches through its hooks.
#include "ModuloDatos.h"

#include "CamposRegistro.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNComponents.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNQuery.h>
#include <genew/db/QVNTable.h>
#include <platform/data/DataSet.h>
#include <platform/data/Field.h>
#include <platform/rtl/Textos.h>
#include <platform/sql/SqlEngine.h>

namespace qvn {

namespace {

// Moves of a dataset: an indexed table moves over the whole table, any other inside its rows.
struct TRecorrido
{
    TDataSet *DataSet;
    TQVNTable *Tabla;
    // The type test is made once here. Calls through Tabla are resolved on TQVNTable, so its own
    // versions run even where those of TDataSet are not virtual. The dataset must not be null and
    // is not owned.
    explicit TRecorrido(TDataSet *d) : DataSet(d), Tabla(dynamic_cast<TQVNTable *>(d)) {}
    void First() { Tabla ? Tabla->First() : DataSet->First(); }
    void Next() { Tabla ? Tabla->Next() : DataSet->Next(); }
    bool Eof() const { return Tabla ? Tabla->Eof() : DataSet->Eof(); }
    void Delete() { Tabla ? Tabla->Delete() : DataSet->Delete(); }
};

} // namespace

// Static, so a row copied through one module object can be pasted through another. A new copy
// replaces the previous one.
QString TModuloDatos::BufferRegistroCopiado;

// The hooks live in one static object built on the first call and handed out by reference, so they
// can be filled from outside. A hook may be unset, so it is tested before use.
TModuloDatos::TGanchosModulo &TModuloDatos::Ganchos()
{
    static TGanchosModulo ganchos;
    return ganchos;
}

// Values go in field order, each closed by "|". A "|" inside a value becomes a space, or it would
// shift the positions PegarRegistroDelBuffer counts on: fields "A|B" and "7" give "A B|7|".
// Calculated fields are written too, which keeps the numbering whole.
QString TModuloDatos::CopiarRegistroAlBuffer(TDataSet *DataSet)
{
    // Cleared before the test, so a null or empty dataset leaves an empty clipboard instead of the
    // previous row.
    BufferRegistroCopiado.clear();
    if (!DataSet || DataSet->IsEmpty())
        return BufferRegistroCopiado;
    for (int i = 0; i < DataSet->FieldCount(); ++i)
        BufferRegistroCopiado +=
            TextoCampoRegistro(DataSet->Fields(i)).replace(QLatin1Char('|'), QLatin1Char(' ')) + QLatin1Char('|');
    return BufferRegistroCopiado;
}

// Empty values are left out: NOMBRE "Ana", TEL empty and EDAD "30" give "NOMBRE=Ana|EDAD=30|".
// PegarRegistroDelBuffer works by position and does not read names, so its partner is
// CopiarRegistroAlBuffer.
QString TModuloDatos::CopiarRegistroAlBufferConNombres(TDataSet *DataSet, const QString &Opciones)
{
    BufferRegistroCopiado.clear();
    if (!DataSet || DataSet->IsEmpty())
        return BufferRegistroCopiado;
    const bool ini = Opciones.contains(QLatin1String("FormatoINI"));
    const bool soloTabla = Opciones.contains(QLatin1String("SoloCamposTabla"));
    for (int i = 0; i < DataSet->FieldCount(); ++i) {
        const TField *campo = DataSet->Fields(i);
        if (soloTabla && campo->Calculated())
            continue;
        QString valor = TextoCampoRegistro(campo);
        if (valor.isEmpty())
            continue;
        // In this format a line is a field, so breaks inside a value become a mark. CRLF goes
        // first; the other way round, a carriage return would stay in front of the mark.
        if (ini)
            valor.replace(CRLF, QStringLiteral("·")).replace(QLatin1Char('\n'), QStringLiteral("·"));
        BufferRegistroCopiado += campo->FieldName() + QLatin1Char('=') + valor + (ini ? CRLF : QStringLiteral("|"));
    }
    return BufferRegistroCopiado;
}

// Expects a row copied from a dataset with the same field order. The row is left in edit or insert
// state, not posted, so saving or cancelling is up to the caller.
void TModuloDatos::PegarRegistroDelBuffer(TDataSet *DataSet, const QString &Opciones)
{
    if (!DataSet)
        return;
    if (DataSet->State() != TDataSetState::dsEdit && DataSet->State() != TDataSetState::dsInsert) {
        try {
            DataSet->Edit();
        } catch (const std::exception &) {
            return;
        }
    }
    // Stays empty for a dataset that is not a TQVNTable, and then no field is held back as part of
    // the key, even with SinIndices.
    QStringList indice;
    if (Opciones.contains(QLatin1String("SinIndices")))
        if (auto *tabla = dynamic_cast<TQVNTable *>(DataSet))
            indice = tabla->CamposIndice();
    const QStringList valores = BufferRegistroCopiado.split(QLatin1Char('|'));
    for (int i = 0; i < DataSet->FieldCount() && i < valores.size(); ++i) {
        TField *campo = DataSet->Fields(i);
        // A skipped field still uses up its value, since i runs over both lists; the fields after
        // it stay aligned.
        if (indice.contains(campo->FieldName(), Qt::CaseInsensitive) || campo->ReadOnly() || campo->Calculated())
            continue;
        try {
            AsignarTextoCampoRegistro(campo, valores[i]);
        } catch (const std::exception &) {
            // A field that cannot take its value keeps the one it had.
        }
    }
}

void TModuloDatos::MensajeProgreso(const QString &Funcion, const QString &Titulo, const QString &Mensaje,
                                   const QString &Valor)
{
    // Only the text before the first "..." is translated. "Eliminando... 5" looks up "Eliminando"
    // and puts "... 5" back, so a changing tail needs no translation of its own.
    const int puntos = Mensaje.indexOf(QLatin1String("..."));
    const QString mensaje =
        puntos < 0 ? GetMsgIdioma(Mensaje) : GetMsgIdioma(Mensaje.left(puntos)) + Mensaje.mid(puntos);
    if (Ganchos().MensajeProgreso)
        Ganchos().MensajeProgreso(Funcion, GetMsgIdioma(Titulo), mensaje, Valor);
}

// The result has three forms: empty when no bound was given, "Cancelar", or a clause starting with
// WHERE. Callers must test for "Cancelar" before putting it into a statement. ValoresDesdeHasta is
// read as the starting values and rewritten with the final ones.
QString TModuloDatos::GetClausulaWHERETabla(const QString &NombreTabla, QString &ValoresDesdeHasta,
                                            const QString &InstruccionesCampos, const QString &Opciones)
{
    // "CLIENTES AS C" gives table CLIENTES and alias C, skipping the four characters of " AS ".
    // The catalogue needs the name without alias.
    const int as = NombreTabla.indexOf(QLatin1String(" AS "));
    const QString tabla = as < 0 ? NombreTabla : NombreTabla.left(as);
    const QString alias = as < 0 ? QString() : NombreTabla.mid(as + 4).trimmed();
    // Entries come as name,type,length. Skipping empty parts matters, because NombreCamposTabla
    // can leave a doubled ";" after a memo column and that would put the lines out of step with
    // the columns.
    QStringList definiciones =
        NombreCamposTabla(tabla, QStringLiteral("CfgExtendida")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString &definicion : definiciones) {
        const QString instruccion = ValorParametro(definicion.section(QLatin1Char(','), 0, 0), InstruccionesCampos);
        if (!instruccion.isEmpty())
            definicion += QLatin1Char(',') + instruccion;
    }
    const bool ini = Opciones.contains(QLatin1String("FormatoINI"));
    QStringList lineas;
    // Bounds are found here by column name, whatever their order. In the other format line i
    // belongs to column i.
    if (ini) {
        for (const QString &definicion : std::as_const(definiciones))
            lineas << ValorParametro(definicion.section(QLatin1Char(','), 0, 0), ValoresDesdeHasta);
    } else if (ValoresDesdeHasta.isEmpty()) {
        for (int i = 0; i < definiciones.size(); ++i)
            lineas << QString();
    } else {
        lineas = ValoresDesdeHasta.split(CRLF);
    }
    if (!Opciones.contains(QLatin1String("SinInterfaz"))) {
        const QString parametros = QStringLiteral("Titulo=Preselección de Datos (") + tabla + QStringLiteral(")") +
                                   CRLF + QStringLiteral("DefinicionCampos=") + definiciones.join(QLatin1Char(';'));
        // With no hook to ask the user, the answer counts as a cancellation, not as a selection
        // without bounds.
        const QString respuesta = Ganchos().SeleccionDesdeHasta
                                      ? Ganchos().SeleccionDesdeHasta(parametros, lineas.join(CRLF))
                                      : QStringLiteral("Cancelar");
        if (respuesta.startsWith(QLatin1String("Cancelar"))) {
            ValoresDesdeHasta = respuesta.section(CRLF, 1);
            return QStringLiteral("Cancelar");
        }
        lineas = respuesta.split(CRLF);
    }
    QString condiciones;
    QStringList devueltas;
    for (int i = 0; i < lineas.size() && i < definiciones.size(); ++i) {
        // "10|20" gives a lower and an upper bound, both inclusive; "10|" gives only the lower
        // one.
        const QString desde = lineas[i].section(QLatin1Char('|'), 0, 0);
        const QString hasta = lineas[i].section(QLatin1Char('|'), 1, 1);
        const QString campo = definiciones[i].section(QLatin1Char(','), 0, 0);
        if (ini && (!desde.isEmpty() || !hasta.isEmpty()))
            devueltas << campo + QLatin1Char('=') + desde + QLatin1Char('|') + hasta;
        QString nombre = campo;
        if (Opciones.contains(QLatin1String("CamposCualificados")))
            nombre = (alias.isEmpty() ? tabla : alias) + QLatin1Char('.') + nombre;
        // ftMemo covers SQL Server's text type, which does not accept >= or <=. The cast makes it
        // comparable on its first 8000 characters.
        if (definiciones[i].section(QLatin1Char(','), 1, 1) == u"ftMemo")
            nombre = QStringLiteral("CAST(") + nombre + QStringLiteral(" AS VARCHAR(8000))");
        if (!desde.isEmpty())
            condiciones += QStringLiteral(" AND ") + nombre + QStringLiteral(" >= ") + Entrecomillar(desde);
        if (!hasta.isEmpty())
            condiciones += QStringLiteral(" AND ") + nombre + QStringLiteral(" <= ") + Entrecomillar(hasta);
    }
    // Outside the INI format empty lines are kept, so the text can be passed in again with its
    // lines still matching the columns.
    ValoresDesdeHasta = ini ? devueltas.join(CRLF) : lineas.join(CRLF);
    if (condiciones.trimmed().isEmpty())
        return {};
    // Conditions start with " AND ", five characters, and the first of these is cut off.
    return QStringLiteral("WHERE ") + condiciones.mid(5);
}

// False means that at least one row could not be deleted. True is also the answer for a null table
// or a refused question.
bool TModuloDatos::EliminacionMultipleRegistros(TDataSet *Tabla, const QString &MensajeConfirmacion)
{
    if (!Tabla)
        return true;
    QStringList preguntas{QStringLiteral("¡Esta opción elimina todos los registros activos de la tabla!. Puede "
                                         "utilizar previamente la opción Filtrar Registros del Menú Ficha para "
                                         "limitar los registros a eliminar. ¿Desea continuar?"),
                          QStringLiteral("¿Está Vd. realmente seguro de querer eliminar todos los registros "
                                         "activos de la tabla?")};
    if (!MensajeConfirmacion.isEmpty())
        preguntas << MensajeConfirmacion;
    for (const QString &pregunta : std::as_const(preguntas)) {
        QString respuesta;
        // The namespace is needed because the parameter of the same name hides the function.
        qvn::MensajeConfirmacion(pregunta, QStringLiteral("NO"), respuesta);
        if (respuesta != u"SI")
            return true;
    }
    const TGanchosModulo &ganchos = Ganchos();
    // The per-row delete handlers skip their own questions and their messages are collected.
    struct TModoMultiple
    {
        TModuloDatos &Modulo;
        explicit TModoMultiple(TModuloDatos &m) : Modulo(m)
        {
            Modulo.EsEliminacionMultiple = true;
            if (Ganchos().InicializarListaMensajes)
                Ganchos().InicializarListaMensajes(QStringLiteral("ON"));
        }
        // Runs on any exit from the method, an exception included, so the flag and the message
        // collection do not outlive the deletion.
        ~TModoMultiple()
        {
            Modulo.EsEliminacionMultiple = false;
            if (Ganchos().InicializarListaMensajes)
                Ganchos().InicializarListaMensajes(QStringLiteral("OFF"));
        }
    } modo(*this);
    bool fallo = false;
    TRecorrido recorrido(Tabla);
    recorrido.First();
    // A successful Delete leaves the cursor on the following row, so Next is called only after a
    // failure. With A, B, C and B refused: A goes, B fails and is stepped over, C goes. Without
    // that Next the loop would retry B for ever.
    while (!recorrido.Eof()) {
        try {
            recorrido.Delete();
        } catch (const std::exception &) {
            fallo = true;
            recorrido.Next();
        }
    }
    // The flag drops before the next question, but collection stays on until modo is destroyed on
    // return, after the list has been read.
    EsEliminacionMultiple = false;
    const QString lista = ganchos.ListaMensajes ? ganchos.ListaMensajes() : QString();
    if (!lista.isEmpty()) {
        QString respuesta;
        qvn::MensajeConfirmacion(QStringLiteral("Han ocurrido incidencias en el proceso de eliminación.¿Desea ver "
                                                "el detalle de las mismas?"),
                                 QStringLiteral("SI"), respuesta);
        if (respuesta == u"SI" && ganchos.VisualizarDetalle)
            ganchos.VisualizarDetalle(QStringLiteral("Incidencias en proceso de eliminación múltiple"), lista);
    }
    return !fallo;
}

// The range chosen by the user is applied to the table in a separate SELECT, and the rows found
// are then located and deleted through the open query.
bool TModuloDatos::EliminacionMultipleRegistros(TQVNQuery *Tabla)
{
    if (!Tabla)
        return false;
    QString respuesta;
    qvn::MensajeConfirmacion(QStringLiteral("¿Está Vd.realmente seguro de querer realizar una eliminación múltiple?"),
                             QStringLiteral("NO"), respuesta);
    if (respuesta != u"SI")
        return false;
    const QString tabla = TablaDeSentencia(Tabla->SQL());
    QString valores;
    const QString where = GetClausulaWHERETabla(tabla, valores);
    // Leaving all bounds blank deletes nothing; an empty clause would otherwise select the whole
    // table.
    if (where.isEmpty() || where == u"Cancelar")
        return false;
    const QStringList claves = NombreCamposIndice(tabla).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    MensajeProgreso(QStringLiteral("ON"), QStringLiteral("Eliminación Múltiple"), QStringLiteral("Eliminando..."));
    try {
        // Every key is read before the first row goes.
        QList<QVariantList> seleccionadas;
        bd::Recorrer(
            QStringLiteral("SELECT ") + GetClausulaSELECTTabla(tabla) + QStringLiteral(" FROM ") + tabla +
                QLatin1Char(' ') + where,
            {},
            [&](const sql::Statement &Fila) {
                QVariantList &clave = seleccionadas.emplaceBack();
                // The first columns of the SELECT are taken as the key in the order of claves, so
                // GetClausulaSELECTTabla has to list them that way.
                for (int c = 0; c < Fila.ColumnCount() && c < claves.size(); ++c)
                    clave << Fila.Value(c);
            },
            *Enlace(ConexionDatabase));
        for (const QVariantList &clave : seleccionadas) {
            // A row in the range that the open query does not contain is skipped. A one-column key
            // is passed as a plain value, a longer one as a list.
            if (claves.isEmpty() ||
                !Tabla->Locate(claves.join(QLatin1Char(';')), clave.size() == 1 ? clave[0] : QVariant(clave)))
                continue;
            Tabla->Delete();
            MensajeProgreso(QStringLiteral("ON"), QStringLiteral("Eliminación Múltiple"),
                            QStringLiteral("Eliminando..."));
        }
    } catch (const std::exception &error) {
        // The first failure ends the loop, unlike the dataset version, which goes on with the next
        // row. The progress message is closed afterwards either way.
        MensajeAviso(TextoExcepcion(error));
    }
    MensajeProgreso(QStringLiteral("OFF"), QStringLiteral("Eliminación Múltiple"), {});
    return false;
}

} // namespace qvn
