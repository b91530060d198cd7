// Small services of the data module for forms: exchange rates, index names by
// suffix, copying equally named fields, copying rows between company
// databases, refreshing a dataset in place, the users of the server's
// processes, the search table of each control (BUSQUEDA.TXT), the kind of a
// database object and the user's search index of a table.
#include "ModuloDatos.h"
#include "ValorAlCambio.h"

#include <genew/core/SentenciasBD.h>
#include <genew/core/ServicioSQL.h>
#include <genew/core/TablasTemporales.h>
#include <genew/core/Transacciones.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDatabase.h>
#include <genew/db/QVNTable.h>
#include <platform/data/ADOQuery.h>
#include <platform/data/Field.h>
#include <platform/os/TextEncoding.h>
#include <platform/rtl/Exceptions.h>
#include <platform/rtl/Formatting.h>
#include <platform/sql/SqlEngine.h>

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <cmath>

namespace qvn {

namespace {

// The value of Nombre= in a comma list of options, up to the next ",".
std::optional<QString> OpcionValor(const QString &Opciones, const QString &Nombre)
{
    // An absent option gives nullopt, while "Nombre=" with nothing after it gives an empty text,
    // so callers can tell them apart. The search is case-sensitive.
    const int inicio = Opciones.indexOf(Nombre + QLatin1Char('='));
    if (inicio < 0)
        return std::nullopt;
    return Opciones.mid(inicio + Nombre.size() + 1).section(QLatin1Char(','), 0, 0);
}

// The key fields joined as one text: CAST(f AS VARCHAR) + ';' + ...
QString ExpresionClave(const QStringList &Campos)
{
    // Fields A and B give " CAST(A AS VARCHAR) +';'+ CAST(B AS VARCHAR)". The separator keeps the
    // pairs 1, 23 and 12, 3 apart, as "1;23" and "12;3".
    QStringList partes;
    for (const QString &campo : Campos)
        partes.append(QStringLiteral(" CAST(") + campo + QStringLiteral(" AS VARCHAR)"));
    return partes.join(QStringLiteral(" +';'+"));
}

} // namespace

Decimal TModuloDatos::ValorAlCambio(const Decimal &Valor, const Decimal &Cambio, const QString &Opciones)
{
    // A rate of zero counts as 1, which leaves the amount as it is and avoids a division by zero.
    const Decimal cambio = Cambio.IsZero() ? Decimal(1) : Cambio;
    // With this parameter at SI the amount is divided by the rate instead of multiplied.
    const bool invertido = CampoParamGenerales(QStringLiteral("TipoCambioInvertido")) == u"SI";
    // A quotient may have no end, so even without rounding it needs a scale:
    // DecimalesCambioSinRedondeo, or the amount's own when that is larger.
    if (Opciones.contains(QLatin1String("SinRedondeo")))
        return invertido ? Valor.Divided(cambio, std::max(DecimalesCambioSinRedondeo, Valor.Scale())) : Valor * cambio;
    int decimales = SesionAplicacion.DecimalesMonedaBase;
    // The base currency's decimals apply unless the option brings a readable number;
    // "DecimalesMoneda=" or a text that is not a number leaves them in force.
    if (const std::optional<QString> texto = OpcionValor(Opciones, QStringLiteral("DecimalesMoneda"))) {
        bool ok = false;
        const int leidos = texto->trimmed().toInt(&ok);
        if (ok)
            decimales = leidos;
    }
    // The qualifier is needed: inside the class the plain name finds the member overloads and
    // hides the free function.
    return qvn::ValorAlCambio(Valor, cambio, invertido, decimales);
}

// Rounding twice can change the result: 1.4449 taken to three decimals is 1.445, and that to two
// is 1.45, where a single rounding gives 1.44. Products, and quotients whose Decimales lies
// outside 0 to MaxScale, go through RedondearDecimales at the end.
Decimal ValorAlCambio(const Decimal &Valor, const Decimal &Cambio, bool Invertido, int Decimales)
{
    const Decimal cambio = Cambio.IsZero() ? Decimal(1) : Cambio;
    // One rounding only: a quotient is taken straight to the decimals asked.
    if (Invertido && Decimales >= 0 && Decimales <= Decimal::MaxScale)
        return Valor.Divided(cambio, Decimales, Rounding::HalfAwayFromZero);
    const Decimal convertido =
        Invertido ? Valor.Divided(cambio, std::max(TModuloDatos::DecimalesCambioSinRedondeo, Valor.Scale()))
                  : Valor * cambio;
    return RedondearDecimales(Decimales, convertido);
}

double TModuloDatos::ValorAlCambio(double Valor, double Cambio, const QString &Opciones)
{
    // Infinity and NaN have no decimal form, so the amount comes back unchanged before any
    // conversion; this holds for an unusable rate too.
    if (!std::isfinite(Valor) || !std::isfinite(Cambio))
        return Valor;
    return ValorAlCambio(DecimalDeDouble(Valor), DecimalDeDouble(Cambio), Opciones).ToDouble();
}

// Takes the D and H marks off, formats the number with numeric template 3 and puts the marks back
// at the end, D before H when both were there. No exchange rate is applied, and Modo has no
// effect.
QString TModuloDatos::ConversionAMonedaAlternativa(const QString &Valor, const QString & /*Modo*/)
{
    QString texto = Valor;
    const bool debe = texto.contains(QLatin1Char('D'));
    const bool haber = texto.contains(QLatin1Char('H'));
    texto.remove(QLatin1Char('D')).remove(QLatin1Char('H'));
    QString resultado = FormatFloat(SesionAplicacion.PlantillasNumericas[3], TextoAFloat(texto));
    if (debe)
        resultado += QLatin1Char('D');
    if (haber)
        resultado += QLatin1Char('H');
    return resultado;
}

QString TModuloDatos::IndexNameReal(const TQVNTable *Tabla, const QString &Sufijo)
{
    // Without a table, or with an open one that has no index fields, there is nothing to build a
    // name from and the suffix is returned as given. A closed table is not asked for its field
    // count and goes on to the rule below.
    if (!Tabla || (Tabla->Active() && Tabla->IndexFieldCount() == 0))
        return Sufijo;
    const QString tabla = NombreTablaOriginal(Tabla->TableName());
    // For a table CLIENTE, an empty suffix or "<Primary>" gives CLIENTE_Clave1, and "Nombre" gives
    // CLIENTE_Nombre.
    if (Sufijo.isEmpty() || Sufijo == u"<Primary>")
        return tabla + QStringLiteral("_Clave1");
    return tabla + QLatin1Char('_') + Sufijo;
}

// Returns whether the table ends up on the index. A refusal by the table becomes false instead of
// an exception, and an index already in use is not set again.
bool TModuloDatos::CambiarIndiceTabla(TQVNTable *Tabla, const QString &Indice)
{
    if (!Tabla)
        return false;
    const QString nombre = IndexNameReal(Tabla, Indice);
    try {
        if (Tabla->IndexName() != nombre)
            Tabla->SetIndexName(nombre);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void TModuloDatos::CopiaCamposCoincidentes(TDataSet *Origen, TDataSet *Destino, const QString &Campos,
                                           const QString &Opciones)
{
    if (!Origen || !Destino)
        return;
    QStringList nombres;
    for (const QString &campo : Campos.split(QLatin1Char(';'))) {
        // The list ends at its first empty piece: "A;B;;C" copies A and B. An empty list, or one
        // that starts with a semicolon, leaves no names and so means all fields of the source.
        if (campo.isEmpty())
            break;
        nombres.append(campo);
    }
    if (nombres.isEmpty())
        for (int i = 0; i < Origen->FieldCount(); ++i)
            nombres.append(Origen->Fields(i)->FieldName());
    const bool sinBlancos = Opciones.contains(QLatin1String("NoCopiarBlancos"));
    for (const QString &nombre : nombres) {
        TField *origen = Origen->FindField(nombre);
        TField *destino = Destino->FindField(nombre);
        if (!origen || !destino)
            continue;
        // The try covers one field at a time, so a refused value does not stop the fields after
        // it. Values travel as text, which lets fields of different types be matched.
        try {
            const QString texto = origen->AsString();
            if (sinBlancos && texto.isEmpty())
                continue;
            destino->SetAsString(texto);
        } catch (const std::exception &) {
            // A value the target field refuses leaves it as it was.
        }
    }
}

// Copies the rows in the source's current range to the same table of another company, comparing
// keys as joined text. Agregar adds missing keys, Sustituir updates those present, and
// Agregar/Sustituir deletes the matching rows and inserts them again. Problems are thrown, and the
// checks come before any transaction is begun here.
void TModuloDatos::CopiarRegistros(TQVNTable *TablaOrigen, TQVNTable *TablaDestino, const QString &Modo)
{
    // Both tables open: each on its company's connection.
    const std::shared_ptr<sql::Connection> conexionOrigen = TablaOrigen ? TablaOrigen->Connection() : nullptr;
    const std::shared_ptr<sql::Connection> destino = TablaDestino ? TablaDestino->Connection() : nullptr;
    if (!conexionOrigen || !destino)
        throw Exception(QStringLiteral("CopiarRegistros: tablas sin conexión"));
    // The sentences tell both tables apart by the database name. Within one database
    // Agregar/Sustituir would delete the rows it is about to read.
    if (conexionOrigen->DatabaseName().compare(destino->DatabaseName(), Qt::CaseInsensitive) == 0)
        throw Exception(QStringLiteral("CopiarRegistros: origen y destino en la misma base de datos"));
    // The target's name stays unqualified and is resolved by the connection that runs the
    // sentences; the source carries its database and owner.
    const QString tabla = NombreTablaOriginal(TablaDestino->TableName());
    const QString origen =
        conexionOrigen->DatabaseName() + QStringLiteral(".dbo.") + NombreTablaOriginal(TablaOrigen->TableName());
    const QStringList claves = TablaOrigen->CamposIndice();
    if (claves.isEmpty())
        throw Exception(QStringLiteral("CopiarRegistros: la tabla ") + tabla + QStringLiteral(" no tiene clave"));
    const QString K = ExpresionClave(claves);
    const QString rango = TablaOrigen->CalculaRangoFiltro();
    // The same range in two forms: W opens a WHERE of its own, Y extends a condition already
    // begun. Without a range both are empty and the whole table is taken.
    const QString W = rango.isEmpty() ? QString() : QStringLiteral(" WHERE (") + rango + QLatin1Char(')');
    const QString Y = rango.isEmpty() ? QString() : QStringLiteral(" AND (") + rango + QLatin1Char(')');

    QStringList sentencias;
    if (Modo == u"Agregar/Sustituir") {
        // The delete has to run first, or the insert would clash with the rows it replaces. SELECT
        // * matches columns by position, so both tables need the same columns in the same order.
        sentencias << QStringLiteral("DELETE FROM ") + tabla + QStringLiteral(" WHERE ") + K +
                          QStringLiteral(" IN (SELECT ") + K + QStringLiteral(" FROM ") + origen + QLatin1Char(' ') +
                          W + QLatin1Char(')')
                   << QStringLiteral("INSERT INTO ") + tabla + QStringLiteral(" SELECT * FROM ") + origen +
                          QStringLiteral(" WHERE ") + K + QStringLiteral(" IN (SELECT ") + K +
                          QStringLiteral(" FROM ") + origen + QLatin1Char(' ') + W + QLatin1Char(')');
    } else if (Modo == u"Sustituir") {
        // Only data fields are listed, since calculated and lookup fields have no column in the
        // database. The key fields must be among them because the join reads them from I.
        QStringList columnas, asignaciones, enlaces;
        for (int i = 0; i < TablaOrigen->FieldCount(); ++i)
            if (TablaOrigen->Fields(i)->FieldKind() == TFieldKind::fkData)
                columnas.append(TablaOrigen->Fields(i)->FieldName());
        for (const QString &c : columnas)
            asignaciones.append(c + QStringLiteral(" = I.") + c);
        for (const QString &f : claves)
            enlaces.append(QStringLiteral("I.") + f + QStringLiteral(" = ") + tabla + QLatin1Char('.') + f);
        sentencias << QStringLiteral("UPDATE ") + tabla + QStringLiteral(" SET ") +
                          asignaciones.join(QStringLiteral(", ")) + QStringLiteral(" FROM (SELECT ") +
                          columnas.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + origen +
                          QStringLiteral(" WHERE ") + K + QStringLiteral(" IN (SELECT ") + K +
                          QStringLiteral(" FROM ") + tabla + QStringLiteral(") ") + Y + QStringLiteral(" ) I WHERE ") +
                          enlaces.join(QStringLiteral(" AND "));
    } else if (Modo == u"Agregar") {
        // "(1 = 1)" gives the inner WHERE a condition for Y to extend, even when Y is empty. The
        // range limits both the target keys compared and the source rows copied.
        sentencias << QStringLiteral("INSERT INTO ") + tabla + QStringLiteral(" SELECT * FROM ") + origen +
                          QStringLiteral(" WHERE ") + K + QStringLiteral(" NOT IN (SELECT ") + K +
                          QStringLiteral(" FROM ") + tabla + QStringLiteral(" WHERE (1 = 1) ") + Y +
                          QStringLiteral(") ") + Y;
    } else {
        throw Exception(QStringLiteral("CopiarRegistros: modo desconocido ") + Modo);
    }

    // Every statement on the target's connection (the source is named by its
    // database), in one transaction: the caller's when one is open.
    const bool propia = !destino->InTransaction();
    // The engine reaches another database only when it is first named outside
    // a transaction (the caller's must have named it already).
    if (propia) {
        // The condition 1 = 0 returns no source rows; naming the database is the whole purpose, so
        // this must stay before BeginTransaction.
        destino->Execute(QStringLiteral("SELECT COUNT(*) FROM ") + origen + QStringLiteral(" WHERE 1 = 0"));
        destino->BeginTransaction();
    }
    try {
        for (const QString &sentencia : sentencias)
            destino->Execute(sentencia);
        if (propia)
            destino->Commit();
    } catch (...) {
        // A transaction begun here is undone here. One that belongs to the caller is only marked
        // as failed, because ending it is the caller's task; the exception goes on in both cases.
        if (propia)
            destino->Rollback();
        else
            MarcarErrorTransaccion();
        throw;
    }
}

void TModuloDatos::RefrescarTabla(TDataSet *Tabla, const QString &Modo)
{
    // Only a dataset at rest is re-read: closing or moving it during an edit or insert would
    // disturb the row being typed.
    if (!Tabla || !Tabla->Active() || Tabla->State() != TDataSetState::dsBrowse)
        return;
    try {
        if (auto *tabla = dynamic_cast<TQVNTable *>(Tabla)) {
            // The row is found again by its primary key, whatever index the table shows.
            const QVariant posicion = ModuloDatos ? ModuloDatos->GetPosicion(tabla) : QVariant();
            // Must be taken while the table is still open. It is the fallback for when no key
            // position could be obtained.
            const QByteArray marca = tabla->GetBookmark();
            tabla->Close();
            tabla->Open();
            if (posicion.isValid())
                ModuloDatos->GotoPosicion(tabla, posicion);
            else
                tabla->GotoBookmark(marca);
            return;
        }
        const TBookmark marca = Tabla->GetBookmark();
        // A query is run again and returns to its row if the bookmark still holds. Other datasets
        // are closed and opened without going back to the marked row.
        if (Modo == u"Apertura/Cierre") {
            if (dynamic_cast<TADOQuery *>(Tabla)) {
                Tabla->Requery();
                if (Tabla->BookmarkValid(marca))
                    Tabla->GotoBookmark(marca);
            } else {
                Tabla->Close();
                Tabla->Open();
            }
            return;
        }
        // Moving off the row and back makes the dataset fetch again without closing. On the last
        // row Next has nowhere to go and Prior ends one row higher, so the bookmark is needed to
        // return.
        Tabla->Next();
        Tabla->Prior();
        if (Tabla->BookmarkValid(marca))
            Tabla->GotoBookmark(marca);
    } catch (const std::exception &) {
        // A dataset that cannot be re-read keeps what it shows.
    }
}

// One name per line, sorted and without repeats. Processes with no Windows user, such as those of
// SQL Server logins, are left out, and a failed query gives an empty text.
QString TModuloDatos::GetNombreUsuariosRed()
{
    QStringList nombres;
    try {
        bd::Recorrer(
            QStringLiteral("SELECT DISTINCT nt_username   FROM master.dbo.sysprocesses   WHERE nt_username "
                           "<> ''  ORDER BY nt_username"),
            {}, [&nombres](const sql::Statement &Usuario) { nombres.append(Usuario.Value(0).toString()); },
            *Enlace(ConexionDatabase));
    } catch (const sql::SqlError &) {
        return {};
    }
    return nombres.join(QStringLiteral("\r\n"));
}

namespace {

QString ArchivoBusquedas()
{
    // The name is joined directly, so DirectorioTrabajo must already end in a separator.
    return ParametrosAplicacion.DirectorioTrabajo + QStringLiteral("BUSQUEDA.TXT");
}

QStringList LineasBusquedas()
{
    QFile archivo(ArchivoBusquedas());
    // A file that is absent or cannot be opened counts as an empty table: GetTablaBusqueda
    // searches an empty list and SetTablaBusqueda starts a new one.
    if (!archivo.open(QIODevice::ReadOnly))
        return {};
    return DecodeUtf8OrWindows1252(archivo.readAll())
        .split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
}

} // namespace

QString TModuloDatos::GetTablaBusqueda(const QString &NombreControl)
{
    return ValorLista(NombreControl, LineasBusquedas());
}

void TModuloDatos::SetTablaBusqueda(const QString &NombreControl, const QString &NombreTabla)
{
    QStringList lineas = LineasBusquedas();
    AsignarValorLista(NombreControl, NombreTabla, lineas);
    // QSaveFile writes to a temporary file and replaces the real one at commit, so a failed write
    // leaves the previous table whole. The list is rewritten complete, in UTF-8 whatever it was
    // read as, and without its blank lines.
    QSaveFile archivo(ArchivoBusquedas());
    if (archivo.open(QIODevice::WriteOnly)) {
        archivo.write(
            (lineas.join(QStringLiteral("\r\n")) + (lineas.isEmpty() ? QString() : QStringLiteral("\r\n"))).toUtf8());
        if (archivo.commit())
            return;
    }
    // Reached when the file could not be opened or the commit failed; a successful commit has
    // already returned.
    MensajeAviso(QStringLiteral("No ha sido posible grabar los datos en la tabla de búsquedas. Motivo: ") +
                 archivo.errorString());
}

QString TModuloDatos::TipoObjetoSQLServer(const QString &NombreObjeto, const QString &NombreDatabase)
{
    QString nombre = NombreObjeto;
    nombre.remove(QLatin1Char('[')).remove(QLatin1Char(']')).remove(QStringLiteral("dbo."));
    QString base = NombreDatabase;
    const QString general = ParametrosAplicacion.AliasBaseDatosGeneral;
    // With the alias General, "[General].[dbo].[PAIS]" arrives here as "General.PAIS"; the part up
    // to the dot is dropped and PAIS is looked up in the general database.
    if (!general.isEmpty() && nombre.startsWith(general, Qt::CaseInsensitive) && nombre.contains(QLatin1Char('.'))) {
        nombre = nombre.section(QLatin1Char('.'), 1);
        base = ConexionDatabaseGeneral;
    }
    // Runs at most twice: once in the database asked for and, if nothing matched there, once in
    // the general one.
    for (;;) {
        const QString tipo = EjecutarSentenciaSQL(QStringLiteral("SELECT type_desc FROM SYS.OBJECTS WHERE name = ") +
                                                      Entrecomillar(nombre),
                                                  base, QStringLiteral("Silenciosa"));
        if (tipo.startsWith(QLatin1String("SYSTEM_TABLE")) || tipo.startsWith(QLatin1String("USER_TABLE")))
            return QStringLiteral("Table");
        if (tipo.startsWith(QLatin1String("SQL_TRIGGER")))
            return QStringLiteral("Trigger");
        // Functions and procedures are recognised by their name alone, so they get their kind even
        // when the query finds no such object. Views pass by name or by type.
        if (nombre.startsWith(QLatin1String("fnZembro")))
            return QStringLiteral("Function");
        if (nombre.startsWith(QLatin1String("spZembro")))
            return QStringLiteral("Stored Procedure");
        if (nombre.startsWith(QLatin1String("vwZembro")) || tipo.startsWith(QLatin1String("VIEW")))
            return QStringLiteral("View");
        // Ends the loop. The second pass stops here because base is then the general database, and
        // a name that is not a general table does not get a second pass.
        if (base == ConexionDatabaseGeneral || !EsTablaGeneral(nombre))
            return QStringLiteral("Other");
        base = ConexionDatabaseGeneral;
    }
}

// Gives -1 when the user has no index for the table, when the entry is not a number or when the
// feature is switched off; 0 is a valid answer and differs from that.
int TModuloDatos::IndiceBusquedaUsuario(const QString &NombreTabla)
{
    if (ParametrosAplicacion.DesactivarIndicesPorUsuarioEnBusquedas)
        return -1;
    // Entries name the table as the user sees it, without owner prefix.
    const QString tabla = NombreTablaOriginal(NombreTablaReal(NombreTabla));
    QString lineas = LeerConfiguracionUsuario(SesionAplicacion.CodigoUsuario, QStringLiteral("IndicesBusqueda"), {});
    // Turns the stored "CLIENTE:2,PAIS:0" into the lines "CLIENTE=2" and "PAIS=0", the name and
    // value form that ValorParametro is given to search.
    lineas.replace(QLatin1Char(':'), QLatin1Char('=')).replace(QLatin1Char(','), QStringLiteral("\r\n"));
    bool ok = false;
    const int indice = ValorParametro(tabla, lineas).toInt(&ok);
    return ok ? indice : -1;
}

QString TModuloDatos::NombreEmpresaListados() const
{
    return SesionAplicacion.NombreEmpresa;
}

} // namespace qvn
