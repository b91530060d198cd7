/*
 * Runs SQL given as text and returns rows as text, and creates the tables and databases the
 * program finds missing. EjecutarSentenciaSQL resolves the connection name, adjusts NULL
 * comparisons and runs the statement; if a table is missing, CreacionTablasSentenciaSQL creates it
 * through CreacionTablaSQLOk and the statement runs once more. The two EjecutarQuery do the like
 * for a query the caller owns. Failures are reported as message texts or false, and most also mark
 * the current transaction through MarcarErrorTransaccion. The file keeps two registered handlers
 * and the server version, which should be set before they are needed.
 */
#include "ServicioSQL.h"

#include "CreacionTablas.h"
#include "EmpresaNueva.h"
#include "EstructuraTablas.h"
#include "ScriptTabla.h"
#include "TablasTemporales.h"
#include "Transacciones.h"
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/data/NombreTabla.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNComponents.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDatabase.h>
#include <genew/db/QVNQuery.h>
#include <platform/data/ADOQuery.h>
#include <platform/data/Field.h>
#include <platform/rtl/Textos.h>
#include <platform/sql/SqlEngine.h>

#include <platform/sql/Transaction.h>

#include <optional>

namespace qvn {

namespace {

// Both texts begin with "Error.", and ExisteTabla relies on that beginning to tell a failure from
// a table name.
const QString TextoErrorEjecucion = QStringLiteral("Error. No es posible ejecutar la sentencia SQL. Motivo: ");
const QString TextoErrorLectura = QStringLiteral("Error. ¡Se ha producido un error en la Sentencia SQL!. Motivo: ");

// Both handlers are empty until registered: ShowMessageServicio then falls back to
// MensajeInformacion, and GeneracionIncidenciaAplicacion does nothing.
std::function<void(const QString &)> showMessage;
std::function<void(const QString &, const QString &, TComponent *)> generacionIncidencia;
QString versionSQLServer;

// Looks for the word anywhere in the options, minding capitals. A new option must therefore not
// contain the name of an existing one, or it would switch that on too.
bool Tiene(const QString &opciones, const QString &palabra)
{
    return opciones.contains(palabra);
}

QString ValorOpcion(const QString &opciones, const QString &nombre)
{
    // Commas become line breaks so that ValorParametro can read the options as "name=value" lines.
    // An option's value therefore cannot contain a comma.
    return ValorParametro(nombre, QString(opciones).replace(u',', CRLF));
}

// Replaces every occurrence that starts outside a string literal.
QString ReemplazarFueraDeLiterales(const QString &texto, const QString &buscado, const QString &reemplazo,
                                   QChar siguienteProhibido = QChar())
{
    // Copies the text character by character and replaces only outside apostrophes: "a=NULL AND
    // b='x=NULL'" keeps its second part untouched. siguienteProhibido rejects a match followed by
    // that character; a null one turns this test off.
    QString resultado;
    resultado.reserve(texto.size());
    bool enLiteral = false;
    for (int i = 0; i < texto.size();) {
        const int fin = i + int(buscado.size());
        if (!enLiteral && QStringView(texto).mid(i).startsWith(buscado) &&
            (siguienteProhibido.isNull() || fin >= texto.size() || texto[fin] != siguienteProhibido)) {
            resultado += reemplazo;
            i = fin;
            continue;
        }
        // A doubled apostrophe inside a literal flips the state twice, so in 'it''s' the text
        // after it still counts as inside. The apostrophes of a replaced match are skipped whole
        // and do not flip it.
        if (texto[i] == u'\'')
            enLiteral = !enLiteral;
        resultado += texto[i++];
    }
    return resultado;
}

// A query with no owner: it is freed (and its statement closed) before the service returns.
std::unique_ptr<TQVNQuery> NuevaQuery(const QString &conexion, const QString &sentencia)
{
    auto query = std::make_unique<TQVNQuery>(nullptr);
    query->SetDatabaseName(conexion);
    query->SetSQL(sentencia);
    return query;
}

QString ValorCampo(const TField &campo, const QString &opciones, const QString &delimitadorMemo)
{
    // The value is blanked but its place in the row stays, so the positions of the other columns
    // do not move. The column itself disappears only with "rowguidOFF", in TextoFilas.
    if (campo.FieldName().compare(QLatin1String("rowguid"), Qt::CaseInsensitive) == 0)
        return {};
    switch (campo.DataType()) {
    case TFieldType::ftMemo:
    case TFieldType::ftWideMemo:
        // A row is one line of the result, so line breaks inside a memo would split it; they
        // become the memo delimiter.
        return campo.AsString().replace(CRLF, delimitadorMemo);
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
        // With "PuntoDecimal" a value shown as "12,5" comes out as "12.5".
        return Tiene(opciones, QStringLiteral("PuntoDecimal")) ? campo.AsString().replace(u',', u'.')
                                                               : campo.AsString();
    default:
        return campo.AsString();
    }
}

bool EsRowguid(const TField &campo)
{
    return campo.FieldName().compare(QLatin1String("rowguid"), Qt::CaseInsensitive) == 0;
}

// The rows of an opened query as the service's text.
QString TextoFilas(TQVNQuery &query, const QString &opciones)
{
    QString delimitador = ValorOpcion(opciones, QStringLiteral("DelimitadorStd"));
    if (delimitador.isEmpty())
        delimitador = QStringLiteral("|");
    QString delimitadorMemo = ValorOpcion(opciones, QStringLiteral("DelimitadorCRLFMemo"));
    if (delimitadorMemo.isEmpty())
        delimitadorMemo = QStringLiteral(" ");
    const bool sinRowguid = Tiene(opciones, QStringLiteral("rowguidOFF"));
    const bool formatoINI = Tiene(opciones, QStringLiteral("FormatoINI"));
    QString resultado;
    query.First();
    // The line of names is written only when there is at least one row, so an empty result stays
    // an empty text, which callers test for.
    if (!query.Eof() && Tiene(opciones, QStringLiteral("FieldNamesON"))) {
        QStringList nombres;
        for (int i = 0; i < query.FieldCount(); ++i)
            if (!(sinRowguid && EsRowguid(*query.Fields(i))))
                nombres << query.Fields(i)->FieldName();
        resultado += nombres.join(delimitador) + CRLF;
    }
    for (; !query.Eof(); query.Next()) {
        // A single column is returned raw: its memo line breaks stay, and the number, rowguid and
        // INI options do not apply to it. A value that cannot be read is not swallowed here
        // either; the exception goes up to the caller.
        if (query.FieldCount() == 1) {
            resultado += query.Fields(0)->AsString() + CRLF;
            continue;
        }
        QStringList valores;
        for (int i = 0; i < query.FieldCount(); ++i) {
            const TField &campo = *query.Fields(i);
            if (sinRowguid && EsRowguid(campo))
                continue;
            QString valor;
            try {
                valor = ValorCampo(campo, opciones, delimitadorMemo);
            } catch (const std::exception &) {
                // An unreadable memo value stays empty; the rest of the row is still worth having.
            }
            // With "FormatoINI" a row reads "Codigo=1·Nombre=Ana"; otherwise it is "1|Ana" with
            // the default delimiter.
            valores << (formatoINI ? campo.FieldName() + u'=' + valor : valor);
        }
        resultado += valores.join(formatoINI ? QStringLiteral("·") : delimitador) + CRLF;
    }
    if (!Tiene(opciones, QStringLiteral("NoEliminarUltimoCRLF")))
        resultado = QuitarSaltoFinal(resultado);
    return resultado;
}

// "Silenciosa" silences only the messages: the transaction is marked and the text returned in
// either case.
QString FallarLectura(const QString &sentencia, const QString &motivo, const QString &opciones)
{
    const QString resultado = TextoErrorLectura + motivo;
    MarcarErrorTransaccion();
    if (!Tiene(opciones, QStringLiteral("Silenciosa"))) {
        ShowMessageServicio(QStringLiteral("La siguiente sentencia SQL es errónea:") + CRLF + sentencia);
        MensajeError(resultado);
    }
    return resultado;
}

// The structure type of a result column copied into a temporary table. The
// types the copy has no column for keep their values in the nearest one:
// whole numbers of any size as decimals, dates and times as date-times,
// Booleans as small integers, wide texts as wide texts.
QString TipoColumnaTemporal(TFieldType tipo)
{
    switch (tipo) {
    case TFieldType::ftSmallint:
    case TFieldType::ftWord:
    case TFieldType::ftBoolean:
        return QStringLiteral("ftSmallint");
    case TFieldType::ftInteger:
        return QStringLiteral("ftInteger");
    case TFieldType::ftAutoInc:
        return QStringLiteral("ftAutoInc");
    case TFieldType::ftLargeint:
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
    case TFieldType::ftFMTBcd:
        return QStringLiteral("ftFloat");
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
        return QStringLiteral("ftDateTime");
    case TFieldType::ftMemo:
    case TFieldType::ftWideMemo:
        return QStringLiteral("ftMemo");
    // Blobs are declared as ftGraphic because that gives IMAGE whatever the length. As ftBlob,
    // with the size of at least 1 that EjecutarQuery writes, they would become a VARBINARY of that
    // size.
    case TFieldType::ftGraphic:
    case TFieldType::ftBlob:
        return QStringLiteral("ftGraphic");
    case TFieldType::ftWideString:
        return QStringLiteral("ftWideString");
    default:
        return QStringLiteral("ftString");
    }
}

// The engine connection behind a connection name.
std::shared_ptr<sql::Connection> ConexionMotor(const QString &nombreConexion)
{
    const TEnlaceConexion enlace = ResolverDatabaseName(nombreConexion, nullptr, false);
    // An open component's own connection comes first, so that the statement runs where its
    // transaction, if there is one, is open. CreacionTablaSQLOk depends on this when it asks
    // InTransaction.
    if (enlace.conexion)
        return enlace.conexion->Conexion();
    // The name led to a connection string but to no component, so a connection is opened from that
    // string.
    if (enlace.resuelto)
        return AbrirCadenaConexion(enlace.cadena, FormatoFechaSQLActual());
    // What is left is taken as a plain database name, without the "?" that marks it as literal.
    return sql::Engine::Instance().Open(QString(nombreConexion).remove(u'?'));
}

// Reads the rows of all tables; tabla serves only for the warning. The functions that receive the
// list also receive the table's name.
QList<CampoUsuario> LeerCamposUsuario(const QString &tabla)
{
    QList<CampoUsuario> campos;
    // Asked first because an installation without user fields has no CAMPOUSR, and that is not an
    // error worth a message.
    if (!ExisteTabla(QStringLiteral("CAMPOUSR"), ConexionDatabaseGeneral))
        return campos;
    auto query = NuevaQuery(NombreConexionSQL(ConexionDatabaseGeneral),
                            QStringLiteral("SELECT NombreTabla, OrdenCampo, NombreCampo, TipoCampo, LongitudCampo "
                                           "FROM CAMPOUSR"));
    try {
        query->Open();
        for (query->First(); !query->Eof(); query->Next())
            campos << CampoUsuario{query->Fields(0)->AsString(), query->Fields(1)->AsInteger(),
                                   query->Fields(2)->AsString(), query->Fields(3)->AsString(),
                                   query->Fields(4)->AsString()};
        query->Close();
    } catch (const std::exception &error) {
        MensajeAviso(QStringLiteral("Se ha producido un error al incorporar los Campos de Usuario en la tabla: ") +
                     tabla + QStringLiteral(". ") + QStringLiteral("Motivo: ") + TextoExcepcion(error));
        // Rows read before the failure are dropped as well, so the list is never a partial one.
        return {};
    }
    return campos;
}

// The structure text of a creation: a temporary text itself, main ";" special
// file, or the installation's.
bool TextoEstructura(const QString &archivoCfg, QString &texto)
{
    ArchivoCfg archivo;
    // The argument itself may be the structure, in the case of a temporary table, and then no file
    // is read.
    if (EsTextoTablaTemporal(archivoCfg)) {
        texto = archivoCfg;
        return true;
    }
    if (archivoCfg.isEmpty())
        archivo = GetArchivoCfgInstalacion();
    else
        archivo = GetArchivoCfg(ObtenerToken(0, archivoCfg, QStringLiteral(";")),
                                ObtenerToken(1, archivoCfg, QStringLiteral(";")), QString());
    for (const QString &aviso : archivo.Avisos)
        MensajeAviso(aviso);
    texto = archivo.Texto;
    // A file that cannot be read and one with only blanks end the same way.
    if (texto.trimmed().isEmpty()) {
        MensajeError(QStringLiteral("¡ Imposible abrir el fichero de estructuras de la Base de Datos !"));
        return false;
    }
    return true;
}

} // namespace

TQVNDatabase *ConexionServicio(const QString &Nombre)
{
    ComprobarNombreConexion(Nombre);
    TComponent *formulario = FormularioServicio(nullptr);
    // Null both when there is no service form and when the component found is not a TQVNDatabase,
    // so callers must test it.
    return formulario ? dynamic_cast<TQVNDatabase *>(formulario->FindComponent(Nombre)) : nullptr;
}

// Turns what callers write into the name of a database. A leading "?" means that the rest is
// already that name: code that has resolved a name once passes it on as "?" + name so that it is
// not resolved again.
QString NombreConexionSQL(const QString &NombreDatabase)
{
    if (NombreDatabase.startsWith(u'?'))
        return NombreDatabase.mid(1);
    // The server-wide statements run on master itself, which exists before
    // the database they create or alter.
    if (NombreDatabase == QLatin1String("master"))
        return NombreDatabase;
    // An empty name means the company's connection. A service connection gives the database it
    // points to, or an empty text when its component is not there; another name is returned
    // unchanged.
    const QString componente = NombreDatabase.isEmpty() ? ConexionDatabase : NombreDatabase;
    if (ConexionesServicio.contains(componente)) {
        const TQVNDatabase *conexion = ConexionServicio(componente);
        return conexion ? conexion->DatabaseName() : QString();
    }
    return NombreDatabase;
}

void RegistrarShowMessage(std::function<void(const QString &)> Mostrar)
{
    showMessage = std::move(Mostrar);
}

void ShowMessageServicio(const QString &Texto)
{
    if (showMessage)
        showMessage(Texto);
    else
        MensajeInformacion(Texto);
}

void RegistrarGeneracionIncidencia(std::function<void(const QString &, const QString &, TComponent *)> Registrar)
{
    generacionIncidencia = std::move(Registrar);
}

void GeneracionIncidenciaAplicacion(const QString &Descripcion, const QString &Condiciones, TComponent *Sender)
{
    if (generacionIncidencia)
        generacionIncidencia(Descripcion, Condiciones, Sender);
}

QString AjustarComparacionesNulas(const QString &SentenciaSQL, bool ForzarNULL)
{
    // The spaces around it keep words apart where the replaced text touched them: "a=NULL" becomes
    // "a IS NULL ".
    const QString esNulo = QStringLiteral(" IS NULL ");
    QString texto = ReemplazarFueraDeLiterales(SentenciaSQL, QStringLiteral("=NULL"), esNulo);
    texto = ReemplazarFueraDeLiterales(texto, QStringLiteral("= NULL"), esNulo);
    // With ForzarNULL a comparison with an empty text also becomes a NULL test: "Nombre = '' AND"
    // turns into "Nombre IS NULL  AND". Only the form with spaces around "=" is recognised.
    if (ForzarNULL) {
        // Only a whole empty literal: "= '''x'" compares with a text beginning with an apostrophe.
        texto = ReemplazarFueraDeLiterales(texto, QStringLiteral(" = ''"), esNulo, u'\'');
        texto = ReemplazarFueraDeLiterales(texto, QStringLiteral(" = \"\""), esNulo, u'"');
    }
    return texto;
}

// Returns the rows as text, an empty text for a write that went well, or a text beginning with
// "Error.". For writes, then, an empty result means success; for reads it means no rows.
QString EjecutarSentenciaSQL(const QString &SentenciaSQL, const QString &NombreDatabase, const QString &Opciones)
{
    if (SentenciaSQL.isEmpty())
        return {};
    // The first word decides between opening and executing and is compared in capitals. "Query" in
    // the options forces opening for a statement that returns rows but begins with another word.
    const QString tipo = Tiene(Opciones, QStringLiteral("Query")) ? QStringLiteral("Query")
                                                                  : ObtenerToken(0, SentenciaSQL, QStringLiteral(" "));
    const bool abrir =
        tipo == QLatin1String("SELECT") || tipo == QLatin1String("WITH") || tipo == QLatin1String("Query");
    // A procedure runs once: opening it both runs it and reads its rows.
    const bool esProcedimiento = tipo == QLatin1String("EXEC");
    QString texto = SentenciaSQL;
    const bool xml = Tiene(Opciones, QStringLiteral("XML"));
    // Hides the double quotes of an XML text behind a marker while AjustarNulosSQL works and puts
    // them back right after, so that this step does not see them.
    if (xml)
        texto.replace(u'"', QStringLiteral("_DOBLESCOMILLAS_"));
    texto = AjustarNulosSQL(texto);
    if (xml)
        texto.replace(QStringLiteral("_DOBLESCOMILLAS_"), QStringLiteral("\""));
    // Only for statements that are opened: in an UPDATE, "SET Nombre = NULL" is an assignment, and
    // turning it into IS NULL would break it.
    if (abrir)
        texto = AjustarComparacionesNulas(texto, Tiene(Opciones, QStringLiteral("ForzarNULL")));
    auto query = NuevaQuery(NombreConexionSQL(NombreDatabase), texto);
    query->SetReadOnlyRun(Tiene(Opciones, QStringLiteral("SoloLectura")));
    const auto ejecutar = [&] {
        // Closes first because the same function serves for the second run after a missing table
        // has been created.
        query->Close();
        if (abrir || esProcedimiento)
            query->Open();
        else
            query->ExecSQL();
    };
    try {
        ejecutar();
    } catch (const std::exception &error) {
        // The creation comes last in the test below, so it is tried only when the others allow it.
        // A procedure is excluded because a second run could repeat work done before it failed.
        const QString motivo = TextoExcepcion(error);
        // A read-only run writes nothing, a missing table included: it is reported.
        if (!Tiene(Opciones, QStringLiteral("No Crear Tabla")) && !query->ReadOnlyRun() && !esProcedimiento &&
            EsErrorTablaInexistente(motivo) && CreacionTablasSentenciaSQL(query->SQL(), query->DatabaseName())) {
            try {
                ejecutar();
            } catch (const std::exception &segundo) {
                // There is no third attempt: a failure after the tables were created is reported
                // with the statement as the caller wrote it.
                return FallarLectura(SentenciaSQL, TextoExcepcion(segundo), Opciones);
            }
        } else {
            const QString resultado = TextoErrorEjecucion + motivo;
            MarcarErrorTransaccion();
            if (!Tiene(Opciones, QStringLiteral("Silenciosa"))) {
                MensajeAviso(resultado);
                ShowMessageServicio(QStringLiteral("Hay un error en la siguiente Sentencia SQL: ") + CRLF +
                                    query->SQL());
            }
            return resultado;
        }
    }
    // EXEC goes on to the reading below, since it was opened and may have rows to return.
    if (!abrir && !esProcedimiento)
        return {};
    // Reading has its own handler: a failure here comes after the statement has run, so it is
    // reported and nothing is run again.
    try {
        QString resultado = TextoFilas(*query, Opciones);
        query->Close();
        return resultado;
    } catch (const std::exception &error) {
        return FallarLectura(SentenciaSQL, TextoExcepcion(error), Opciones);
    }
}

QString EjecutarSentenciaSQLBuffer(const QString &SentenciaSQL, QStringList &Buffer, const QString &NombreDatabase,
                                   const QString &Opciones, bool BufferActivado)
{
    // Without the buffer, by argument or by option, this is a plain EjecutarSentenciaSQL and
    // Buffer is not touched.
    if (!BufferActivado && !Tiene(Opciones, QStringLiteral("BufferActivado")))
        return EjecutarSentenciaSQL(SentenciaSQL, NombreDatabase, Opciones);
    const QString igual = QStringLiteral("$IGUAL$");
    const QString vacio = QStringLiteral("Conjunto_Vacio");
    // Keeps the buffer bounded: beyond 20000 entries each call removes the oldest, which is the
    // first since new ones are added at the end.
    if (Buffer.size() > 20000)
        Buffer.removeFirst();
    // An entry is a line "key=value", so each "=" inside the key is masked and the first one left
    // is the separator: "WHERE B=1" is kept as "WHERE B$IGUAL$1". The options are not part of the
    // key, so statements that share a buffer should use the same ones.
    const QString clave = QString(NombreDatabase + SentenciaSQL).replace(u'=', igual);
    const QString prefijo = clave + u'=';
    for (const QString &linea : std::as_const(Buffer))
        if (linea.startsWith(prefijo)) {
            const QString valor = linea.mid(prefijo.size());
            // Undoes what the storing below did; the two must change together. The word for an
            // empty result becomes an empty text again.
            return valor == vacio
                       ? QString()
                       : QString(valor).replace(igual, QStringLiteral("=")).replace(QStringLiteral("$CRLF$"), CRLF);
        }
    const QString resultado = EjecutarSentenciaSQL(SentenciaSQL, NombreDatabase, Opciones);
    Buffer << prefijo + (resultado.isEmpty()
                             ? vacio
                             : QString(resultado).replace(u'=', igual).replace(CRLF, QStringLiteral("$CRLF$")));
    return resultado;
}

QString EjecutarSentenciaADOSQL(const QString &SentenciaSQL, const QString &NombreDatabase, const QString &Opciones)
{
    return EjecutarSentenciaSQL(SentenciaSQL, NombreDatabase, Opciones);
}

// Runs on the given connection or, without one, on the connection found by name. Unlike
// EjecutarSentenciaSQL it creates no tables: a missing one is reported like any other failure.
QString EjecutarSentenciaADOSQL(const std::shared_ptr<sql::Connection> &Conexion, const QString &SentenciaSQL,
                                const QString &NombreDatabase, const QString &Opciones)
{
    if (SentenciaSQL.isEmpty())
        return {};
    const QString tipo = ObtenerToken(0, SentenciaSQL, QStringLiteral(" "));
    // Only SELECT returns rows here; a statement beginning with another word is executed and gives
    // an empty text.
    const bool abrir = tipo == QLatin1String("SELECT");
    QString texto = AjustarNulosSQL(SentenciaSQL);
    if (abrir)
        texto = AjustarComparacionesNulas(texto, Tiene(Opciones, QStringLiteral("ForzarNULL")));
    TADOQuery query;
    query.SetSQL(texto);
    try {
        // A given connection wins over NombreDatabase. Otherwise the company names go through
        // NombreConexionSQL, and another name is taken as it is, without its "?".
        if (Conexion)
            query.SetConnection(Conexion);
        else if (NombreDatabase == ConexionDatabaseAlt || NombreDatabase.isEmpty() ||
                 NombreDatabase == ConexionDatabase)
            query.SetConnection(ConexionMotor(NombreConexionSQL(NombreDatabase)));
        else
            query.SetConnection(ConexionMotor(QString(NombreDatabase).remove(u'?')));
        if (abrir)
            query.Open();
        else
            query.ExecSQL();
    } catch (const std::exception &error) {
        const QString resultado = TextoErrorEjecucion + TextoExcepcion(error);
        MarcarErrorTransaccion();
        if (!Tiene(Opciones, QStringLiteral("Silenciosa"))) {
            MensajeAviso(resultado);
            ShowMessageServicio(QStringLiteral("Hay un error en la siguiente Sentencia SQL: ") + CRLF + query.SQL());
        }
        return resultado;
    }
    if (!abrir)
        return {};
    QString delimitadorMemo = ValorOpcion(Opciones, QStringLiteral("DelimitadorCRLFMemo"));
    if (delimitadorMemo.isEmpty())
        delimitadorMemo = QStringLiteral(" ");
    QString resultado;
    try {
        for (query.First(); !query.Eof(); query.Next()) {
            QStringList valores;
            for (int i = 0; i < query.FieldCount(); ++i) {
                const TField &campo = *query.Fields(i);
                const bool memo = campo.DataType() == TFieldType::ftMemo || campo.DataType() == TFieldType::ftWideMemo;
                // The line breaks of a memo are replaced only when the row has more columns, as a
                // single memo cannot be confused with its neighbours.
                valores << (memo && query.FieldCount() > 1 ? campo.AsString().replace(CRLF, delimitadorMemo)
                                                           : campo.AsString());
            }
            resultado += valores.join(u'|') + CRLF;
        }
        query.Close();
    } catch (const std::exception &error) {
        const QString fallo =
            QStringLiteral("Error. Se ha producido un error en la Sentencia SQL!. Motivo: ") + TextoExcepcion(error);
        MarcarErrorTransaccion();
        if (!Tiene(Opciones, QStringLiteral("Silenciosa"))) {
            ShowMessageServicio(QStringLiteral("La siguiente sentencia SQL es errónea:") + CRLF + SentenciaSQL);
            MensajeError(fallo);
        }
        return fallo;
    }
    return Tiene(Opciones, QStringLiteral("NoEliminarUltimoCRLF")) ? resultado : QuitarSaltoFinal(resultado);
}

bool InsertSQL(const QString &ListaParametros, const QString &NombreDatabase, const QString &Opciones)
{
    // Accepts both kinds of line ending by reducing CRLF to a single line feed before splitting.
    const QStringList lineas = QString(ListaParametros).replace(CRLF, QStringLiteral("\n")).split(u'\n');
    if (lineas.isEmpty() || lineas.first().isEmpty())
        return false;
    QStringList campos, valores;
    for (qsizetype i = 1; i < lineas.size(); ++i) {
        // Only the first "=" separates, so a value may contain others: "Nota=a=b" gives the field
        // Nota and the value "a=b".
        const qsizetype igual = lineas[i].indexOf(u'=');
        if (igual < 0)
            continue;
        const QString campo = lineas[i].left(igual);
        QString valor = lineas[i].mid(igual + 1);
        // Apostrophes go before double quotes are converted. In the opposite order, the two
        // apostrophes that stand for a double quote would be removed again.
        if (!Tiene(Opciones, QStringLiteral("NoSustituirComillaSimple")))
            valor.remove(u'\'');
        if (!Tiene(Opciones, QStringLiteral("NoSustituirComillaDoble")))
            valor.replace(u'"', QStringLiteral("''"));
        // Fields without a value are left out of the statement, so the column gets its default.
        // The test follows the removal, so a value of a lone apostrophe counts as empty too.
        if (campo.isEmpty() || valor.isEmpty())
            continue;
        if (Tiene(Opciones, QStringLiteral("SustituirCRLF")))
            valor.replace(QStringLiteral("·"), CRLF);
        campos << campo;
        valores << Entrecomillar(valor);
    }
    QString sentencia = QStringLiteral("INSERT INTO ") + lineas.first() + QStringLiteral(" (") +
                        campos.join(QStringLiteral(", ")) + QStringLiteral(") ") + QStringLiteral(" VALUES (") +
                        valores.join(QStringLiteral(", ")) + QStringLiteral(") ");
    // Works on the finished statement, so it changes every ";" in it, inside values or not.
    if (Tiene(Opciones, QStringLiteral("SustituirSubCRLF")))
        sentencia.replace(u';', QStringLiteral("·"));
    const QString resultado = Tiene(Opciones, QStringLiteral("ADOConnection"))
                                  ? EjecutarSentenciaADOSQL(sentencia, NombreDatabase, Opciones)
                                  : EjecutarSentenciaSQL(sentencia, NombreDatabase, Opciones);
    // An INSERT returns no rows, so any text here is an error message.
    return resultado.isEmpty();
}

bool EjecutarQuery(TQVNQuery &Query, QString Modo, const std::function<QString()> &NombreTemporal)
{
    Query.Close();
    // A "?" is removed and the rest used as the database name. Only an empty name and the general
    // connection are resolved; another name stays as the query has it.
    QString conexion = Query.DatabaseName();
    if (conexion.startsWith(u'?'))
        conexion.remove(0, 1);
    if (conexion.isEmpty() || conexion == ConexionDatabaseGeneral)
        conexion = NombreConexionSQL(conexion);
    Query.SetDatabaseName(conexion);
    // Without an explicit mode the beginning of the text decides. The forms with "(" cover unions
    // whose first part is in brackets.
    if (!Modo.contains(QLatin1String("Open")) && !Modo.contains(QLatin1String("ExecSQL"))) {
        const QString inicio = Query.SQL().trimmed().toUpper();
        const bool abrir = inicio.startsWith(QLatin1String("SELECT")) || inicio.startsWith(QLatin1String("(SELECT")) ||
                           inicio.startsWith(QLatin1String("WITH")) || inicio.startsWith(QLatin1String("(WITH"));
        Modo += abrir ? QStringLiteral(",Open") : QStringLiteral(",ExecSQL");
    }
    const bool abrir = Modo.contains(QLatin1String("Open"));
    if (abrir) {
        // The adjusted text is written back into the caller's query, which keeps it afterwards.
        // Here a comparison with the quoted word 'NULL' also counts as a NULL test.
        QString texto = AjustarComparacionesNulas(Query.SQL(), false);
        texto = ReemplazarFueraDeLiterales(texto, QStringLiteral("='NULL'"), QStringLiteral(" IS NULL "));
        texto = ReemplazarFueraDeLiterales(texto, QStringLiteral("= 'NULL'"), QStringLiteral(" IS NULL "));
        Query.SetSQL(texto);
    }
    const auto ejecutar = [&] {
        if (abrir)
            Query.Open();
        else
            Query.ExecSQL();
    };
    try {
        ejecutar();
    } catch (const std::exception &error) {
        const QString motivo = TextoExcepcion(error);
        if (!Query.ReadOnlyRun() && EsErrorTablaInexistente(motivo) &&
            CreacionTablasSentenciaSQL(Query.SQL(), Query.DatabaseName())) {
            Query.Close();
            // The second run is outside the try block, so if it fails the exception goes on to the
            // caller instead of becoming false.
            ejecutar();
        } else {
            if (!Modo.contains(QLatin1String("Silencio"))) {
                MensajeAviso(QStringLiteral("¡No es posible ejecutar la sentencia SQL. Motivo: ") + motivo);
                ShowMessageServicio(QStringLiteral("Hay un error en la siguiente Sentencia SQL: ") + CRLF +
                                    Query.SQL());
            }
            MarcarErrorTransaccion();
            return false;
        }
    }
    if (abrir && Modo.contains(QLatin1String("Temporal"))) {
        // The copy is what the caller asked for: without the table's name it cannot be made.
        if (!NombreTemporal) {
            Query.Close();
            if (!Modo.contains(QLatin1String("Silencio")))
                MensajeAviso(
                    QStringLiteral("¡Imposible crear la tabla temporal! Motivo: falta el nombre de la tabla."));
            return false;
        }
        // The open result describes the copy: its fields become structure lines such as
        // "T/C/1/Nombre/ftString/40/", from which SentenciaCreacionTabla builds the table. The key
        // field is left empty, so the columns are nullable and the table has no primary key.
        const QString tabla = ResolverNombreTabla(NombreTemporal()).Tabla;
        QStringList columnas;
        // The size is raised to at least 1 because a text column of length 0 is not valid in SQL
        // Server.
        for (int i = 0; i < Query.FieldCount(); ++i) {
            const TField &campo = *Query.Fields(i);
            columnas << tabla + QStringLiteral("/C/") + QString::number(i + 1) + u'/' + campo.FieldName() + u'/' +
                            TipoColumnaTemporal(campo.DataType()) + u'/' + QString::number(qMax(campo.Size(), 1)) +
                            u'/';
        }
        const SentenciaSQL crear = SentenciaCreacionTabla(tabla, columnas, ParametrosAplicacion.FechaVaciaSQL);
        if (!crear.Ok()) {
            MensajeAviso(crear.Error);
            return false;
        }
        // Kept now because it becomes the source of the INSERT, and the query's own text is
        // replaced at the end.
        const QString sentencia = Query.SQL();
        Query.Close();
        const QString general = ConexionDatabaseGeneral;
        // Dropped only when there, so that no failed statement marks the caller's transaction.
        EjecutarSentenciaSQL(SentenciaBorradoTablaTemporal(tabla).Texto, general, QStringLiteral("No Crear Tabla"));
        const QString alias = NombreConexionSQL(general);
        // The table is created on the general connection, but the INSERT runs on the query's own
        // one, where the tables of its SELECT are found. The target is therefore written with its
        // database, as alias.dbo.table.
        if (!EjecutarSentenciaSQL(crear.Texto, general, QStringLiteral("No Crear Tabla")).isEmpty() ||
            !EjecutarSentenciaSQL(QStringLiteral("INSERT INTO ") + alias + QStringLiteral(".dbo.") + tabla + u' ' +
                                      sentencia,
                                  QStringLiteral("?") + conexion, QStringLiteral("No Crear Tabla"))
                 .isEmpty())
            return false;
        // On return the query is open on the copy, and its SQL text is the SELECT on that copy, no
        // longer the caller's statement.
        Query.SetSQL(QStringLiteral("SELECT * FROM ") + alias + QStringLiteral(".dbo.") + tabla);
        Query.Open();
    }
    return true;
}

namespace {

// The whole seconds after "TimeOut=" in a mode text, up to the next ","; 0
// when absent or not a number.
int TiempoEsperaModo(const QString &Modo)
{
    const QString clave = QStringLiteral("TimeOut=");
    const int inicio = Modo.indexOf(clave);
    if (inicio < 0)
        return 0;
    bool ok = false;
    // "Open,TimeOut=30,Silencio" gives 30: the text after the key is cut at the next comma.
    // Negative numbers end as 0, like a missing value.
    const int segundos = Modo.mid(inicio + clave.size()).section(u',', 0, 0).trimmed().toInt(&ok);
    return ok && segundos > 0 ? segundos : 0;
}

// The mode with its "TimeOut=" value replaced by 0.
QString ModoSinLimite(const QString &Modo)
{
    const QString clave = QStringLiteral("TimeOut=");
    const int inicio = Modo.indexOf(clave);
    if (inicio < 0)
        return Modo;
    const int valor = inicio + clave.size();
    const int fin = Modo.indexOf(u',', valor);
    // "Open,TimeOut=30,Silencio" becomes "Open,TimeOut=0,Silencio"; the options after the value
    // have to survive for the next attempt.
    return Modo.left(valor) + u'0' + (fin < 0 ? QString() : Modo.mid(fin));
}

} // namespace

// Repeats the run in a loop for three causes: a missing table that could be created, a timeout the
// user agrees to wait out, and an unspecified driver error. Any other failure is reported, marks
// the transaction and returns false.
bool EjecutarQuery(TADOQuery &Query, QString Modo)
{
    Query.Close();
    if (!Modo.contains(QLatin1String("Open")) && !Modo.contains(QLatin1String("ExecSQL"))) {
        // Only the first word is looked at, so a statement beginning with WITH needs "Open" in
        // Modo to be opened.
        const QString primera = ObtenerToken(0, Query.SQL().trimmed(), QStringLiteral(" ")).toUpper();
        Modo += primera == QLatin1String("SELECT") || primera == QLatin1String("(SELECT") ? QStringLiteral(",Open")
                                                                                          : QStringLiteral(",ExecSQL");
    }
    const bool abrir = Modo.contains(QLatin1String("Open"));
    const bool silencio = Modo.contains(QLatin1String("Silencio"));
    bool tablasCreadas = false;
    int reintentos = 0;
    for (;;) {
        QString motivo;
        try {
            // A query without a connection gets the company's one and keeps it; one set by the
            // caller is respected.
            if (!Query.Connection())
                Query.SetConnection(ConexionMotor(NombreConexionSQL(ConexionDatabase)));
            // Set on each turn because the retries below change the value in Modo.
            Query.SetCommandTimeout(TiempoEsperaModo(Modo));
            if (abrir)
                Query.Open();
            else
                Query.ExecSQL();
            return true;
        } catch (const std::exception &error) {
            motivo = TextoExcepcion(error);
        }
        if (EsErrorTablaInexistente(motivo) && !tablasCreadas && !Query.ReadOnlyRun() && Query.Connection()) {
            // Set before the attempt, so that tables are created at most once per call and the
            // loop cannot go round on the same missing table.
            tablasCreadas = true;
            // A table that cannot be created is a failure like any other: reported, and the transaction marked.
            if (CreacionTablasSentenciaSQL(Query.SQL(), QStringLiteral("?") + Query.Connection()->DatabaseName()))
                continue;
        }
        // One counter covers both kinds of retry below, so together they cannot exceed
        // ReintentosQuerySinLimite.
        const bool reintentar = reintentos < ReintentosQuerySinLimite;
        // A timeout is recognised by the Spanish wording of the message, and only matters if the
        // caller set "TimeOut=". With other wording the failure is handled as an ordinary one.
        if (reintentar && motivo.toLower().contains(QLatin1String("tiempo de espera")) &&
            Modo.contains(QLatin1String("TimeOut="))) {
            if (silencio)
                return false;
            QString respuesta;
            MensajeConfirmacion(QStringLiteral("El tiempo de espera para la consulta se ha agotado. ¿Desea continuar "
                                               "en cualquier caso con el proceso?. Puede llevar un tiempo."),
                                QStringLiteral("NO"), respuesta);
            // "NO" is the answer proposed, and anything other than "SI" stops here, without a
            // further message.
            if (respuesta != QLatin1String("SI"))
                return false;
            Modo = ModoSinLimite(Modo);
            ++reintentos;
            continue;
        }
        if (reintentar &&
            (motivo.contains(QLatin1String("E_FAIL")) || motivo.contains(QLatin1String("Error no especificado")))) {
            // This retry does not ask the user; it sets the time limit in Modo to 0, if there is
            // one, and tries again.
            Modo = ModoSinLimite(Modo);
            ++reintentos;
            continue;
        }
        if (!silencio) {
            MensajeAviso(QStringLiteral("¡No es posible ejecutar la sentencia SQL. Motivo: ") + motivo);
            ShowMessageServicio(QStringLiteral("Hay un error en la siguiente Sentencia SQL: ") + CRLF + Query.SQL());
        }
        MarcarErrorTransaccion();
        return false;
    }
}

TParameter *CrearParametro(TADOQuery &Query, const QString &Nombre, TParameterDirection Direccion, TFieldType Tipo,
                           int Tamano)
{
    // Looks the name up first, so calling this twice for one parameter adjusts it instead of
    // adding a second one with the same name.
    TParameter *parametro = Query.Parameters().FindParam(Nombre);
    if (!parametro)
        return Query.Parameters().CreateParameter(Nombre, Tipo, Direccion, Tamano);
    parametro->SetDataType(Tipo);
    parametro->SetDirection(Direccion);
    parametro->SetSize(Tamano);
    return parametro;
}

QString GetCamposTablaFromArchivoCfg(const QString &NombreTabla, const QString &Opciones)
{
    const ArchivoCfg archivo = GetArchivoCfgInstalacion();
    for (const QString &aviso : archivo.Avisos)
        MensajeAviso(aviso);
    // The user's own fields are passed along with the structure text, so that the list can take
    // them into account as well as those of the installation.
    const QString script = GetScriptCfgTabla(NombreTabla, archivo.Texto, QString(), LeerCamposUsuario(NombreTabla));
    return GetCamposTablaFromScript(NombreTabla, script, Opciones);
}

QString GetScriptCfgTablaFromDB(const QString &NombreTabla, const QString &NombreBaseDatos)
{
    // Without a database name the table decides: a general table is looked for in the general
    // database, the others in the company's.
    const QString baseDatos =
        !NombreBaseDatos.isEmpty()
            ? NombreBaseDatos
            : NombreConexionSQL(ResolverNombreTabla(NombreTabla).General ? ConexionDatabaseGeneral : ConexionDatabase);
    const QString sentenciaIndices = SentenciaIndicesCatalogo(NombreTabla);
    // No statement means that nothing can be asked about this name, so it returns before any
    // connection is opened.
    if (sentenciaIndices.isEmpty())
        return {};
    QList<ColumnaCatalogo> columnas;
    QList<IndiceCatalogo> indices;
    try {
        // The name is already that of a database, and the "?" says so.
        const std::shared_ptr<sql::Connection> conexion = ConexionMotor(u'?' + baseDatos);
        auto consulta = conexion->Prepare(SentenciaColumnasCatalogo(NombreTabla));
        consulta->Execute();
        while (consulta->Next())
            columnas.append(
                {consulta->Value(0).toString(), consulta->Value(1).toString(), consulta->Value(2).toString()});
        // A table that is not in the catalogue gives no columns, and the result is empty without
        // any message.
        if (columnas.isEmpty())
            return {};
        consulta = conexion->Prepare(sentenciaIndices);
        consulta->Execute();
        while (consulta->Next())
            indices.append({consulta->Value(0).toString(), consulta->Value(2).toString()});
    } catch (const std::exception &error) {
        MensajeAviso(QStringLiteral("¡No es posible leer la estructura de la tabla ") + NombreTabla +
                     QStringLiteral("!. Motivo: ") + TextoExcepcion(error));
        return {};
    }
    return ScriptCfgTablaDesdeCatalogo(NombreTabla, columnas, indices);
}

// "No Crear Tabla" is essential in the query below: the creation of tables calls this function, so
// a missing object here would otherwise start a creation that asks again, without end.
bool ExisteTabla(const TNombreTabla &Nombre, const QString &NombreDatabase)
{
    QString conexion = NombreDatabase;
    if (conexion.isEmpty())
        conexion = Nombre.General ? ConexionDatabaseGeneral : ConexionDatabase;
    // The tables' own view: the general objects' view also lists every registered function and constraint.
    const QString resultado =
        EjecutarSentenciaSQL(QStringLiteral("SELECT name FROM sys_tables WHERE name = ") + Entrecomillar(Nombre.Tabla),
                             conexion, QStringLiteral("Silenciosa,No Crear Tabla"));
    // A failed query counts as a table that is not there.
    return !resultado.isEmpty() && !resultado.startsWith(QLatin1String("Error."));
}

bool ExisteTabla(const QString &NombreTabla, const QString &NombreDatabase)
{
    return ExisteTabla(ResolverNombreTabla(NombreTabla), NombreDatabase);
}

// Goes through the tables named in the statement and creates those not found. When none was
// missing it returns true, so callers must limit how often they run the statement again, and they
// do it once.
bool CreacionTablasSentenciaSQL(const QString &SentenciaSQL, const QString &NombreDataBase)
{
    const QString conexion = NombreConexionSQL(NombreDataBase);
    bool resultado = true;
    for (const QString &tabla : TablasSentenciaSQL(SentenciaSQL)) {
        const TNombreTabla nombre = ResolverNombreTabla(tabla);
        if (ExisteTabla(nombre, QStringLiteral("?") + conexion))
            continue;
        resultado = CreacionTablaSQLOk(nombre, QStringLiteral("?") + conexion);
    }
    return resultado;
}

bool CreacionTablaSQLOk(const QString &NombreTabla, const QString &NombreDataBase, const QString &ArchivoCfg)
{
    return CreacionTablaSQLOk(ResolverNombreTabla(NombreTabla), NombreDataBase, ArchivoCfg);
}

// Creates one table with its indexes and, if the plan asks for it, the first company. False means
// it was not created now, which includes a table that already existed.
bool CreacionTablaSQLOk(const TNombreTabla &Nombre, const QString &NombreDataBase, const QString &ArchivoCfg)
{
    QString texto;
    if (!TextoEstructura(ArchivoCfg, texto))
        return false;
    const bool temporal = EsTextoTablaTemporal(texto);
    const QString conexion = NombreConexionSQL(NombreDataBase);
    const QString &tabla = Nombre.Tabla;
    // A temporary table skips this test because it is made anew on each use.
    if (!temporal && ExisteTabla(Nombre, QStringLiteral("?") + conexion))
        return false;
    // CAMPOUSR holds the user fields itself, so they are not read while it is being created.
    // Temporary tables have none.
    const bool conCamposUsuario = !temporal && tabla.compare(QLatin1String("CAMPOUSR"), Qt::CaseInsensitive) != 0;
    const PlanCreacionTabla plan =
        PlanificarCreacionTabla(tabla, texto, conCamposUsuario ? LeerCamposUsuario(tabla) : QList<CampoUsuario>(),
                                ParametrosAplicacion.FechaVaciaSQL);
    for (const QString &aviso : plan.Avisos)
        MensajeAviso(aviso);
    if (!plan.Ok())
        return false;
    std::shared_ptr<sql::Connection> motor;
    try {
        // Connecting has its own handler because there is no transaction to undo yet.
        motor = ConexionMotor(conexion);
    } catch (const std::exception &error) {
        MensajeAviso(QStringLiteral("¡No es posible crear la tabla SQL (Paso 1)!. Motivo: ") + TextoExcepcion(error));
        return false;
    }
    // Within the caller's transaction the statements join it (a failure marks it); otherwise they get their own.
    std::optional<sql::Transaction> propia;
    // paso and sentencia follow the progress, so the handler at the end can show which phase and
    // which statement failed. A new step has to update both before it runs.
    QString paso = QStringLiteral("¡No es posible crear la tabla SQL (Paso 1)!. Motivo: ");
    QString sentencia;
    try {
        // The drop runs before this function opens a transaction, so a failed drop does not touch
        // it.
        if (!plan.SentenciaBorrado.isEmpty()) {
            try {
                motor->Execute(plan.SentenciaBorrado);
            } catch (const sql::SqlError &) {
                // A table that was not there needs no dropping.
            }
        }
        if (!motor->InTransaction())
            propia.emplace(*motor);
        // Each statement runs alone: a text that held a second one is refused before anything runs.
        const sql::RunLimits unaSentencia{.oneStatement = true};
        sentencia = plan.SentenciaTabla;
        motor->Execute(sentencia, {}, unaSentencia);
        paso = QStringLiteral("No es posible crear el índice en SQL. Mensaje: ");
        for (const QString &indice : plan.SentenciasIndices) {
            sentencia = indice;
            motor->Execute(sentencia, {}, unaSentencia);
        }
        if (!plan.SentenciaEmpresaInicial.isEmpty()) {
            paso = QStringLiteral("¡ Imposible crear el registro de la empresa 1 ! ");
            sentencia = plan.SentenciaEmpresaInicial;
            motor->Execute(sentencia);
        }
        if (propia)
            propia->Commit();
    } catch (const sql::SqlError &error) {
        // Lets go of the uncommitted transaction before any message is shown, so that it is not
        // held open while the user reads it.
        propia.reset();
        MarcarErrorTransaccion();
        MensajeAviso(paso + error.text());
        ShowMessageServicio(sentencia);
        return false;
    }
    // A company database already there (restored, or kept from an earlier installation) is used as it is.
    if (!plan.SentenciaEmpresaInicial.isEmpty() &&
        !sql::Engine::Instance().DatabaseExists(ParametrosAplicacion.AliasBaseDatosModelo + u'1'))
        CreacionBDEmpresaOK(1);
    // The table is there even if the company database could not be made: the result of
    // CreacionBDEmpresaOK does not change this one.
    return true;
}

bool CreacionBaseDatosOK(const QString &NombreBD)
{
    const CreacionBaseDatos creacion =
        SentenciasCreacionBaseDatos(NombreBD, ParametrosAplicacion.NombreIntercalacionMSSQL, versionSQLServer);
    if (!creacion.Ok()) {
        MensajeError(QStringLiteral("¡Imposible crear la base de datos ") + NombreBD + QStringLiteral("!. Motivo:") +
                     creacion.Error);
        return false;
    }
    // Stops at the first step that fails. Earlier steps are not undone, so a database that was
    // created but not configured stays on the server.
    for (const PasoCreacionBaseDatos &paso : creacion.Pasos) {
        // Run silently because the message shown below adds the step's own prefix; without
        // "Silenciosa" the user would see the error twice.
        const QString error =
            EjecutarSentenciaADOSQL(paso.Sentencia, QStringLiteral("master"), QStringLiteral("Silenciosa"));
        if (!error.isEmpty()) {
            MensajeError(paso.PrefijoError + error);
            return false;
        }
    }
    return true;
}

bool CreacionBDEmpresaOK(int CodEmpresa)
{
    const QString nombre = ParametrosAplicacion.AliasBaseDatosModelo + QString::number(CodEmpresa);
    // The database name is the model alias followed by the company number, so company 3 gets the
    // alias and "3". The preparation runs only if the creation went well.
    return CreacionBaseDatosOK(nombre) && PreparacionEmpresaNuevaOK(nombre);
}

const QString &VersionSQLServer()
{
    return versionSQLServer;
}

// Has to be called before CreacionBaseDatosOK for the version to count; with an empty one the
// database gets compatibility level 90.
void SetVersionSQLServer(const QString &Version)
{
    versionSQLServer = Version;
}

} // namespace qvn
