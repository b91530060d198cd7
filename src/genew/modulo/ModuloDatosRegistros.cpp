// Generic record read by key, the user activity file, application incidents
// and the caption path of a menu item.
#include "ModuloDatos.h"

#include "CamposRegistro.h"

#include <genew/core/SentenciasBD.h>
#include <genew/core/ServicioSQL.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesSistema.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/data/NombreTabla.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNDatabase.h>
#include <genew/db/QVNQuery.h>
#include <genew/db/QVNTable.h>
#include <platform/data/DatabaseError.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/rtl/Conversions.h>
#include <platform/rtl/Formatting.h>
#include <platform/sql/SqlEngine.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QSysInfo>
#include <QTextStream>

#include <genew/db/QVNConexiones.h>
#include <platform/os/Identity.h>

namespace qvn {

namespace {

// The component whose window holds the sender's, when both are components.
const TComponent *ComponentePadre(const TComponent *Sender)
{
    // The climb starts at the parent of the associated object, so Sender itself does not come
    // back. Plain QObjects on the way, such as layouts or containers that are no TComponent, are
    // passed over. A Sender with no associated object gives null.
    const QObject *objeto = Sender->AssociatedObject();
    for (const QObject *padre = objeto ? objeto->parent() : nullptr; padre; padre = padre->parent())
        if (const auto *componente = dynamic_cast<const TComponent *>(padre))
            return componente;
    return nullptr;
}

// Finds the row whose primary key is Posicion, for keys of 1 to Maximo fields;
// false when it is not there or the key is not searched.
bool SituarEnPosicion(TQVNTable &Tabla, const QString &Posicion, int Maximo)
{
    // The count comes from the opened table, so Tabla must be open before the call. EditarRegistro
    // allows up to 6 key fields and EliminarRegistro up to 5.
    const int n = Tabla.IndexFieldCount();
    if (n < 1 || n > Maximo)
        return false;
    QVariantList clave;
    const QStringList partes = Posicion.split(QLatin1Char(';'));
    // value(i) yields an empty text past the end of the list, so the key has exactly n parts. With
    // three key fields, "A;B" searches for A, B and an empty text, and a fourth part would be
    // ignored.
    for (int i = 0; i < n; ++i)
        clave << partes.value(i);
    // A failure of the search, for instance over a value the key field cannot take, counts as a
    // row that is not there.
    try {
        return Tabla.FindKey(clave);
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace

// Turns day/month/year into yyyy-MM-dd and answers an empty text for whatever else it gets, so
// MirarRegistroSinTabla can use it both as the test and as the conversion. "5/3/2024" gives
// "2024-03-05"; "A/B/C" gives an empty text.
QString FechaISODeTexto(const QString &Texto)
{
    if (Texto.count(QLatin1Char('/')) != 2)
        return {};
    const QStringList partes = Texto.split(QLatin1Char('/'));
    bool okD = false, okM = false, okA = false;
    const int dia = partes[0].toInt(&okD), mes = partes[1].toInt(&okM);
    int anio = partes[2].toInt(&okA);
    if (!okD || !okM || !okA)
        return {};
    // Years of one or two digits are placed between 1950 and 2049: 49 becomes 2049 and 50 becomes
    // 1950. A year written with more digits is taken as it stands.
    if (partes[2].size() <= 2)
        anio += anio < 50 ? 2000 : 1900;
    const QDate fecha(anio, mes, dia);
    // Three good numbers may still form no date, such as 31/02/2024, and that also gives an empty
    // text.
    return fecha.isValid() ? fecha.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

// Reads one row by key straight through SQL, without opening a table object. The answer is a list
// of texts in the order of Campos, or an invalid QVariant when no row matches or the statement
// fails. Callers tell "not found" from "found but empty" by that difference.
QVariant TModuloDatos::MirarRegistroSinTabla(const QString &NombreTabla, const QString &Posicion, const QString &Campos)
{
    const QString tabla = ResolverNombreTabla(NombreTabla).Tabla;
    const QStringList claves = NombreCamposIndice(tabla).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const QStringList valores = Posicion.split(QLatin1Char(';'));
    QStringList condiciones;
    QVariantList parametros;
    for (int i = 0; i < claves.size(); ++i) {
        QString valor = valores.value(i);
        // Key parts written as dates with slashes are compared in ISO form. Text with two slashes
        // that is no valid date goes on unchanged.
        const QString fecha = FechaISODeTexto(valor);
        if (!fecha.isEmpty())
            valor = fecha;
        // An empty part must match a stored empty text as well as NULL, which "=" alone would
        // miss. It adds no "?" and so no parameter; the two lists stay in step. "A;" on keys K1
        // and K2 gives (K1 = ?) AND (K2 = '' OR K2 IS NULL) with the single parameter A.
        if (valor.isEmpty()) {
            condiciones.append(QStringLiteral("(") + claves[i] + QStringLiteral(" = '' OR ") + claves[i] +
                               QStringLiteral(" IS NULL)"));
        } else {
            condiciones.append(QStringLiteral("(") + claves[i] + QStringLiteral(" = ?)"));
            parametros.append(valor);
        }
    }
    QString campos =
        Campos.isEmpty() ? QStringLiteral("*") : QString(Campos).replace(QLatin1Char(';'), QStringLiteral(", "));
    QString sentencia = QStringLiteral("SELECT ") + campos + QStringLiteral(" FROM ") + NombreTablaReal(tabla);
    // When no key fields are known there is no condition, and the first row the engine returns is
    // the answer.
    if (!condiciones.isEmpty())
        sentencia += QStringLiteral(" WHERE ") + condiciones.join(QStringLiteral(" AND "));
    try {
        QVariantList resultado;
        bd::Recorrer(
            sentencia, parametros,
            [&resultado](const sql::Statement &Fila) {
                // Rows after the first find the list filled and add nothing. NULL is stored as an
                // empty text, so the positions still follow the columns.
                if (resultado.isEmpty())
                    for (int c = 0; c < Fila.ColumnCount(); ++c)
                        resultado.append(Fila.Value(c).isNull() ? QString() : Fila.Value(c).toString());
            },
            *Enlace(ConexionDeTabla(tabla)));
        return resultado.isEmpty() ? QVariant() : QVariant(resultado);
    } catch (const sql::SqlError &) {
        return {};
    }
}

// ---- generic record services ----

QString TModuloDatos::BaseDeTabla(const QString &NombreTabla)
{
    // The empty name stands for a table that is not general. ConsultarRegistroSinTabla needs a
    // real connection for SQL and puts ConexionDatabase in its place.
    return ResolverNombreTabla(NombreTabla).General ? ConexionDatabaseGeneral : QString();
}

// Gives the connection text under which ConsultarRegistro runs SQL on the same database as Tabla.
// A table with no database object, or one whose name is empty, uses ConexionDatabase; otherwise
// the name goes with a leading "?".
QString TModuloDatos::ConexionSQLDeTabla(const TQVNTable *Tabla)
{
    const QString base = Tabla->Database() ? Tabla->Database()->DatabaseName() : QString();
    return base.isEmpty() ? ConexionDatabase : QStringLiteral("?") + base;
}

// Opens a second, independent table on the same data, so that the record methods can search, edit
// or delete without moving the cursor of the caller's table. The result is null when it cannot be
// opened, and callers must test for that. The caller owns it, and it goes away with the pointer.
std::unique_ptr<TQVNTable> TModuloDatos::TablaTemporal(const QString &NombreDatabase, const QString &NombreTabla)
{
    auto tabla = std::make_unique<TQVNTable>(this);
    tabla->SetDatabaseName(NombreDatabase);
    tabla->SetTableName(NombreTabla);
    if (!AbrirEIniciarTablaOK(tabla.get()))
        return nullptr;
    return tabla;
}

bool TModuloDatos::ExisteRegistro(TDataSet *Tabla, const QString &Posicion)
{
    const QString nombre = NombreTablaDataSet(Tabla);
    return !nombre.isEmpty() && ExisteRegistroSinTabla(nombre, Posicion);
}

// Asks by SQL whether a row with this key exists. With "ClaveParcial" in Opciones the empty parts
// are left out: "A;;3" then tests the first and third key fields only. Without it, a missing or
// empty part is compared with an empty text. A table with no known key gives false.
bool TModuloDatos::ExisteRegistroSinTabla(const QString &NombreTabla, const QString &Posicion, const QString &Opciones)
{
    const QString tabla = NombreTablaReal(NombreTabla);
    const QStringList claves = NombreCamposIndice(NombreTabla).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (claves.isEmpty())
        return false;
    const QStringList valores = Posicion.split(QLatin1Char(';'));
    const bool parcial = Opciones.contains(QLatin1String("ClaveParcial"));
    // The condition 1=1 lets each key field be added with a leading AND, and keeps the statement
    // valid when a partial key leaves all of them out. In that case any row at all counts as
    // found.
    QString sentencia =
        QStringLiteral("SELECT TOP 1 ") + claves[0] + QStringLiteral(" FROM ") + tabla + QStringLiteral("  WHERE 1=1 ");
    for (int i = 0; i < claves.size(); ++i) {
        if (parcial && valores.value(i).isEmpty())
            continue;
        sentencia += QStringLiteral("  AND ") + claves[i] + QStringLiteral(" = ") + Entrecomillar(valores.value(i));
    }
    // The statement hands back its outcome as text: empty when there is no row, and carrying
    // "Error." when it failed. Both must read as "does not exist".
    const QString resultado =
        EjecutarSentenciaSQL(sentencia, EsTablaGeneral(tabla) ? ConexionDatabaseGeneral : ConexionDatabase);
    return !resultado.isEmpty() && !resultado.contains(QLatin1String("Error."));
}

// Same question as ExisteRegistroSinTabla, but over the fields of the index named in Indice. There
// is no partial form: each field of the index takes part, and a part missing from Posicion is
// compared with an empty text.
bool TModuloDatos::ExisteRegistroSinTablaIndiceAlt(const QString &NombreTabla, const QString &Posicion,
                                                   const QString &Indice)
{
    const QString tabla = NombreTablaReal(NombreTabla);
    const QStringList campos = NombreCamposIndice(NombreTabla, Indice).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (campos.isEmpty())
        return false;
    const QStringList valores = Posicion.split(QLatin1Char(';'));
    QStringList condiciones;
    for (int i = 0; i < campos.size(); ++i)
        condiciones << QStringLiteral("(") + campos[i] + QLatin1Char('=') + Entrecomillar(valores.value(i)) +
                           QLatin1Char(')');
    const QString resultado =
        EjecutarSentenciaSQL(QStringLiteral("SELECT * FROM ") + tabla + QStringLiteral(" WHERE ") +
                                 condiciones.join(QStringLiteral(" AND ")),
                             ConexionDatabase);
    return !resultado.isEmpty() && !resultado.startsWith(QLatin1String("Error."));
}

// Moves the cursor of the caller's own table to the row where Campos hold the values of Posicion,
// unlike the methods that work on a temporary table. The fields need not be the key. A null table,
// an empty field list or a failed search gives false.
bool TModuloDatos::LocalizarRegistro(TQVNTable *Tabla, const QString &Posicion, const QString &Campos)
{
    if (!Tabla)
        return false;
    QStringList nombres;
    // The list of names ends at the first empty one, so "A;B;" searches by A and B, while ";A"
    // searches by nothing and gives false.
    for (const QString &nombre : Campos.split(QLatin1Char(';'))) {
        if (nombre.isEmpty())
            break;
        nombres << nombre;
    }
    if (nombres.isEmpty())
        return false;
    const QStringList valores = Posicion.split(QLatin1Char(';'));
    try {
        // One field is searched with a plain value, several with the joined names and a list of
        // the same length. Missing values become empty texts.
        if (nombres.size() == 1)
            return Tabla->Locate(nombres[0], valores.value(0));
        QVariantList lista;
        for (int i = 0; i < nombres.size(); ++i)
            lista << valores.value(i);
        return Tabla->Locate(nombres.join(QLatin1Char(';')), QVariant(lista));
    } catch (const std::exception &) {
        return false;
    }
}

// The cursor that was moved belongs to the temporary table and ends with this call, so only the
// yes or no remains.
bool TModuloDatos::LocalizarRegistroSinTabla(const QString &NombreTabla, const QString &Posicion, const QString &Campos)
{
    const auto tabla = TablaTemporal(BaseDeTabla(NombreTabla), NombreTablaReal(NombreTabla));
    return tabla && LocalizarRegistro(tabla.get(), Posicion, Campos);
}

// Reads a row by key through a temporary table, leaving the cursor of Tabla where it was. A last
// key part that starts with "Ant:" asks for the row just before that one, within the same leading
// key fields. The result is a list of texts, or an invalid QVariant when there is no such row or
// something fails.
QVariant TModuloDatos::MirarRegistro(TQVNTable *Tabla, const QString &Posicion, const QString &Campos)
{
    if (!Tabla)
        return {};
    try {
        const auto tabla = TablaTemporal(Tabla->DatabaseName(), Tabla->TableName());
        if (!tabla)
            return {};
        const QStringList claves = NombreCamposIndice(Tabla).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        QStringList valores = Posicion.split(QLatin1Char(';'));
        // Padding and cutting leave exactly one value per key field. This has to come before the
        // "Ant:" test, which looks at the value of the last key field: with two fields,
        // "2024;Ant:15" becomes 2024 and 15 with ant set.
        while (valores.size() < claves.size())
            valores << QString();
        valores = valores.mid(0, claves.size());
        const QString anterior = QStringLiteral("Ant:");
        const bool ant = !valores.isEmpty() && valores.last().startsWith(anterior);
        if (ant)
            valores.last().remove(0, anterior.size());
        if (claves.size() > 4)
            return {};
        // A table without a key has nothing to search by, so its first row is taken, if there is
        // one.
        if (claves.isEmpty()) {
            tabla->First();
            if (tabla->IsEmpty())
                return {};
        } else {
            QVariantList clave;
            for (const QString &v : std::as_const(valores))
                clave << v;
            if (!tabla->FindKey(clave))
                return {};
        }
        // The named row has been found by now, so Prior steps to its neighbour. On the first row
        // the key stays the same after Prior, which is how the lack of a previous row is noticed.
        if (ant) {
            const QVariantList encontrada = tabla->ValoresClaveActuales();
            tabla->Prior();
            if (tabla->ValoresClaveActuales() == encontrada) // the first row has none before it
                return {};
            // The previous row must share all key fields but the last. For "2024;Ant:1", a
            // neighbour 2023;88 belongs to another group and gives no result.
            for (int i = 0; i + 1 < claves.size(); ++i)
                if (tabla->FieldByName(claves[i])->AsString().compare(valores[i], Qt::CaseInsensitive) != 0)
                    return {};
        }
        QVariantList resultado;
        const QStringList nombres = Campos.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        if (nombres.isEmpty()) {
            for (int i = 0; i < tabla->FieldCount(); ++i)
                resultado << tabla->Fields(i)->AsString();
        } else {
            for (const QString &nombre : nombres) {
                // An unknown field name yields an empty text instead of being dropped, so the n-th
                // result still answers the n-th name in Campos.
                const TField *campo = tabla->FindField(nombre);
                resultado << (campo ? campo->AsString() : QString());
            }
        }
        return resultado;
    } catch (const std::exception &) {
        return {};
    }
}

// Common part of ConsultarRegistro and ConsultarRegistroSinTabla: reads the first row whose
// CamposPosicion equal ValoresPosicion, and these need not be key fields. Table and field names
// enter the statement as given; the values go through Entrecomillar. No row or an error gives an
// invalid QVariant.
QVariant TModuloDatos::ConsultarRegistroEn(const QString &NombreDatabase, const QString &NombreTabla,
                                           const QString &CamposPosicion, const QString &ValoresPosicion,
                                           const QString &Campos)
{
    // A trailing separator would leave a dangling comma before FROM, so "A;B;" is turned into
    // "A,B".
    QString campos = QString(Campos).replace(QLatin1Char(';'), QLatin1Char(','));
    if (campos.endsWith(QLatin1Char(',')))
        campos.chop(1);
    const QStringList nombres = CamposPosicion.split(QLatin1Char(';'));
    const QStringList valores = ValoresPosicion.split(QLatin1Char(';'));
    if (nombres.value(0).isEmpty())
        return {};
    QString sentencia = QStringLiteral("SELECT TOP 1 ") + campos + QStringLiteral(" FROM ") + NombreTabla +
                        QStringLiteral(" WHERE ") + nombres[0] + QStringLiteral(" = ") +
                        Entrecomillar(valores.value(0));
    QStringList orden{nombres[0]};
    // As in LocalizarRegistro, an empty name ends the list. A value that is missing is compared as
    // an empty text.
    for (int i = 1; i < nombres.size() && !nombres[i].isEmpty(); ++i) {
        sentencia += QStringLiteral(" AND ") + nombres[i] + QStringLiteral(" = ") + Entrecomillar(valores.value(i));
        orden << nombres[i];
    }
    sentencia += QStringLiteral(" ORDER BY ") + orden.join(QLatin1Char(','));
    // Errors also arrive as text. Both "Error." at the start and "Motivo" somewhere are required,
    // so a row whose first value merely begins with "Error." is still returned.
    QString resultado =
        EjecutarSentenciaSQL(sentencia, NombreDatabase, QStringLiteral("Silenciosa,DelimitadorCRLFMemo=·"));
    if (resultado.isEmpty() || (resultado.startsWith(QLatin1String("Error.")) && resultado.contains(u"Motivo")))
        return {};
    // Without removing the final line break it would stay attached to the last value of the list.
    resultado = QuitarSaltoFinal(resultado);
    QVariantList lista;
    for (const QString &valor : resultado.split(QLatin1Char('|')))
        lista << valor;
    return lista;
}

QVariant TModuloDatos::ConsultarRegistro(TQVNTable *Tabla, const QString &CamposPosicion,
                                         const QString &ValoresPosicion, const QString &Campos)
{
    if (!Tabla)
        return {};
    return ConsultarRegistroEn(ConexionSQLDeTabla(Tabla), Tabla->TableName(), CamposPosicion, ValoresPosicion, Campos);
}

QVariant TModuloDatos::ConsultarRegistroSinTabla(const QString &NombreTabla, const QString &CamposPosicion,
                                                 const QString &ValoresPosicion, const QString &Campos)
{
    const QString base = BaseDeTabla(NombreTabla);
    return ConsultarRegistroEn(base.isEmpty() ? ConexionDatabase : base, NombreTablaReal(NombreTabla), CamposPosicion,
                               ValoresPosicion, Campos);
}

// Writes Valores into Campos of the row with key Posicion, on a temporary table. False means that
// the table could not be opened or the write failed. True also covers having nothing to do: a null
// table, an empty key or field list, or a row that is not found. So true does not prove that a row
// changed.
bool TModuloDatos::EditarRegistro(TQVNTable *Tabla, const QString &Posicion, const QString &Campos,
                                  const QString &Valores)
{
    if (!Tabla || Posicion.isEmpty() || Campos.isEmpty())
        return true;
    const auto tabla = TablaTemporal(Tabla->DatabaseName(), Tabla->TableName());
    if (!tabla)
        return false;
    if (!SituarEnPosicion(*tabla, Posicion, 6))
        return true;
    const QStringList valores = Valores.split(QLatin1Char(';'));
    try {
        tabla->Edit();
        int i = 0;
        // Names and values advance together, and a name without a value gets an empty text: Campos
        // "A;B" with Valores "1" sets A to 1 and clears B.
        for (const QString &nombre : Campos.split(QLatin1Char(';'))) {
            if (nombre.isEmpty())
                break;
            AsignarTextoCampoRegistro(tabla->FieldByName(nombre), valores.value(i++));
        }
        tabla->Post();
    } catch (const std::exception &) {
        // Cancel leaves the edit state after the failure. Its own exception is swallowed, so the
        // caller still gets false and not a second error.
        try {
            tabla->Cancel();
        } catch (const std::exception &) {
        }
        return false;
    }
    // The edit went through another table object, so the caller's table is refreshed to see it.
    // The row is already posted, which is why a failed refresh does not change the answer.
    try {
        Tabla->Refresh();
    } catch (const std::exception &) {
    }
    return true;
}

bool TModuloDatos::EditarRegistroSinTabla(const QString &NombreTabla, const QString &Posicion, const QString &Campos,
                                          const QString &Valores)
{
    // This table is never opened here; it only carries the database and table names from which
    // EditarRegistro opens its own.
    TQVNTable tabla(this);
    tabla.SetDatabaseName(BaseDeTabla(NombreTabla));
    tabla.SetTableName(NombreTablaReal(NombreTabla));
    return EditarRegistro(&tabla, Posicion, Campos, Valores);
}

// Deletes the row with this key and answers by the same convention as EditarRegistro: false for a
// table that does not open or a failed delete, true also when there was nothing to delete. Tabla
// is not refreshed here, so a caller that shows it must do that.
bool TModuloDatos::EliminarRegistro(TQVNTable *Tabla, const QString &Posicion)
{
    if (!Tabla || Posicion.isEmpty())
        return true;
    const auto tabla = TablaTemporal(Tabla->DatabaseName(), Tabla->TableName());
    if (!tabla)
        return false;
    if (!SituarEnPosicion(*tabla, Posicion, 5))
        return true;
    try {
        tabla->Delete();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool TModuloDatos::EliminarRegistroSinTabla(const QString &NombreTabla, const QString &Posicion)
{
    TQVNTable tabla(this);
    tabla.SetDatabaseName(BaseDeTabla(NombreTabla));
    tabla.SetTableName(NombreTablaReal(NombreTabla));
    return EliminarRegistro(&tabla, Posicion);
}

// Each login name has its own file in the working directory, and sessions without a name share
// "Unknown.log".
QString TModuloDatos::ArchivoActividadUsuario()
{
    const QString usuario = LoginUserName().isEmpty() ? QStringLiteral("Unknown") : LoginUserName();
    return QDir(ParametrosAplicacion.DirectorioTrabajo).filePath(usuario + QStringLiteral(".log"));
}

// Adds one line to the user's activity file by reading it whole, trimming it and writing it again.
// It does nothing without a form name or while the monitoring parameter is off, and file errors
// end it silently.
void TModuloDatos::RegistrarAccesoAPrograma(const QString &NombreForm, const QString &CaptionForm,
                                            const QString &Accion)
{
    if (NombreForm.isEmpty() || !ParametrosAplicacion.MonitorizarActividadUsuario)
        return;
    QFile archivo(ArchivoActividadUsuario());
    QStringList lineas;
    if (archivo.exists()) {
        // An existing file that cannot be read ends the method here. Going on would truncate it
        // below and lose its lines.
        if (!archivo.open(QIODevice::ReadOnly | QIODevice::Text))
            return;
        lineas = QString::fromUtf8(archivo.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        archivo.close();
    }
    QString accion = Accion;
    // An action containing "Start" begins a new history, and only what follows its first comma is
    // recorded: "Start,Entrada" clears the lines and logs "Entrada".
    if (accion.contains(QLatin1String("Start"))) {
        lineas.clear();
        accion = accion.section(QLatin1Char(','), 1);
    }
    QString equipo, ip, error;
    const QString origen = NombreEIPEquipo(equipo, ip, error) ? equipo + QLatin1Char('/') + ip : error;
    const QString linea = Clock::Now().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) + QStringLiteral(", ") + accion +
                          QStringLiteral(", ") + NombreForm + QStringLiteral(", ") + CaptionForm +
                          QStringLiteral(", ") + origen + QStringLiteral(", ");
    // The trim comes before the new line is added, so the file holds at most 101 lines: 101 lines
    // read are cut to 100, and then one is appended.
    while (lineas.size() > 100)
        lineas.removeFirst();
    lineas.append(linea);
    if (!archivo.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return;
    archivo.write((lineas.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
}

void TModuloDatos::GeneracionIncidenciaAplicacion(const QString &Descripcion, const QString &Condiciones,
                                                  TComponent *Sender, const QString &Programa)
{
    if (ParametrosAplicacion.NivelCapturaIncidencias == u"Ninguno")
        return;
    QString descripcion = Descripcion;
    // The description grows by what is known of the sender; each part is left out when there is no
    // such object.
    if (Sender) {
        descripcion += QStringLiteral("\r\nSender: ") + Sender->Name() + QStringLiteral(" = ") + Sender->ClassName();
        if (const TComponent *padre = ComponentePadre(Sender))
            descripcion += QStringLiteral("\r\nParent: ") + padre->Name() + QStringLiteral(" = ") + padre->ClassName();
        if (Sender->Owner())
            descripcion += QStringLiteral("\r\nOwner: ") + Sender->Owner()->Name();
    }
    // Another instance may take the same number meanwhile: the row then takes
    // the next one, a bounded number of times. Incidents stay in INCAPLIC;
    // nothing is sent anywhere.
    constexpr int kIntentosNumero = 10;
    for (int intento = 1;; ++intento)
        try {
            // On an empty table the maximum is NULL, which converts to 0, so the first incident
            // gets number 1. The maximum is read again on each attempt, which is what lets a retry
            // find a free number.
            const int numero = bd::Valor(QStringLiteral("SELECT MAX(NumeroIncidencia) FROM INCAPLIC"), {},
                                         *Enlace(ConexionDatabaseGeneral))
                                   .toInt() +
                               1;
            const QDateTime ahora = Clock::Now();
            bd::Ejecutar(
                QStringLiteral("INSERT INTO INCAPLIC (NumeroIncidencia, Fecha, Hora, CodigoUsuario, CodigoEmpresa, "
                               "Descripcion, Condiciones, Aplicacion, Programa, SistemaOperativo) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {numero, ahora.date().toString(QStringLiteral("yyyy-MM-dd")),
                 ahora.time().toString(QStringLiteral("HH:mm:ss")), SesionAplicacion.CodigoUsuario,
                 SesionAplicacion.CodigoEmpresa, descripcion, Condiciones,
                 QFileInfo(QCoreApplication::applicationFilePath()).fileName(), Programa,
                 ParametrosAplicacion.Plataforma},
                *Enlace(ConexionDatabaseGeneral));
            return;
        } catch (const sql::SqlError &error) {
            // Only a clash on the primary key is worth another try. Any other SQL error, or a
            // clash on the tenth attempt, ends with the warning.
            if (ClaveViolada(error) == TClaveViolada::Primaria && intento < kIntentosNumero)
                continue;
            MensajeAviso(QStringLiteral("¡Imposible grabar la incidencia de la aplicación!"));
            return;
        }
}

// Builds a readable path from a chain that starts at the item itself and climbs to the top-level
// item. Each ancestor's caption goes in front of what is already there: "Clientes", "Listados",
// "Ventas" gives "Listados Clientes". A chain of one item gives its own caption.
QString CaptionDeArbol(const QList<TEslabonMenu> &Cadena)
{
    if (Cadena.isEmpty())
        return {};
    if (Cadena.size() == 1)
        return Cadena[0].Caption;
    QString camino = Cadena[0].Caption;
    // The top-level item (the last of the chain) is never part of the path.
    for (int i = 1; i + 1 < Cadena.size(); ++i) {
        const TEslabonMenu &eslabon = Cadena[i];
        // A nameless ancestor ends the climb, while one with Tag 102 is merely skipped and the
        // climb goes on.
        if (eslabon.Caption.isEmpty())
            break;
        if (eslabon.Tag == 102)
            continue;
        // The caption of such a link is split at its first " > ". The later part goes in front and
        // the first goes behind in parentheses: "Facturas > Emitidas" over "Lista" gives "Emitidas
        // Lista (Facturas)".
        if (eslabon.Tag == 101) {
            const QString primera = eslabon.Caption.section(QStringLiteral(" > "), 0, 0);
            const QString segunda = eslabon.Caption.section(QStringLiteral(" > "), 1);
            camino = segunda + QLatin1Char(' ') + camino + QStringLiteral(" (") + primera + QLatin1Char(')');
        } else {
            camino = eslabon.Caption + QLatin1Char(' ') + camino;
        }
    }
    return camino;
}

// Returns the choices of a combo box as one text, each followed by the separator: first the
// distinct rows of the table, then the fixed values. NombreTabla, Campos and FiltroWhere enter the
// statement as written and must be valid SQL.
QString TModuloDatos::ListaParaComboBox(const QString &NombreTabla, const QString &Campos, const QString &ValoresFijos,
                                        const QString &FiltroWhere, const QString &Opciones)
{
    // Once Opciones has any content, the separator comes from its Separador parameter and the line
    // break no longer applies.
    const QString separador =
        Opciones.isEmpty() ? QStringLiteral("\r\n") : ValorParametro(QStringLiteral("Separador"), Opciones);
    const QString campos = QString(Campos).replace(QLatin1Char(';'), QStringLiteral(", "));
    QString sentencia = QStringLiteral("SELECT DISTINCT ") + campos + QStringLiteral(" FROM ") + NombreTabla;
    if (!FiltroWhere.isEmpty())
        sentencia += QStringLiteral("  WHERE ") + FiltroWhere;
    sentencia += QStringLiteral("  ORDER BY ") + campos;
    QString lista;
    try {
        bd::Recorrer(
            sentencia, {},
            [&](const sql::Statement &Fila) {
                // Only the first column reaches the list; further fields in Campos still affect
                // the distinct rows and their order. A column with "Hora" in its name is shown as
                // a time alone if its value parses, the ISO "T" being changed to a blank first.
                // Otherwise it is written like other values.
                const bool hora = Fila.Column(0).name.contains(QLatin1String("Hora"), Qt::CaseInsensitive);
                const QVariant valor = Fila.Value(0);
                TDateTime momento;
                if (hora && TryStrToDateTime(valor.toString().replace(QLatin1Char('T'), QLatin1Char(' ')), momento))
                    lista += TimeToStr(momento) + separador;
                else
                    lista += VariantATexto(valor) + separador;
            },
            *Enlace(ConexionDatabase));
    } catch (const std::exception &) {
    }
    // A failed query is not reported: the rows read until then stay, and the fixed values are
    // still added. An empty fixed value ends their list.
    for (const QString &fijo : ValoresFijos.split(QLatin1Char(';'))) {
        if (fijo.isEmpty())
            break;
        if (!lista.contains(fijo + separador + QStringLiteral("\r\n")))
            lista += fijo + separador;
    }
    return lista;
}

} // namespace qvn
