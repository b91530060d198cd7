/*
 * Gives the data components their shared helpers: connection strings, small queries outside a
 * dataset, SQL literals and message texts. Both queries get their connection from EnlaceConsulta,
 * which takes the database component's or opens one from a string, and they run inside EngineCall.
 * LiteralSQLCampo and the connections EnlaceConsulta opens use the same date mask, so that dates
 * are written in the order in which they are read. That mask and the message callback are shared
 * by the whole process.
 */
#include "QVNComponents.h"

#include "QVNDatabase.h"
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/NombreTabla.h>
#include <platform/data/DatabaseError.h>
#include <platform/rtl/Conversions.h>
#include <platform/rtl/DateTime.h>
#include <platform/rtl/Formatting.h>
#include <platform/sql/SqlEngine.h>

#include <QRegularExpression>
#include <cmath>
#include <cstdio>

namespace qvn {

namespace {

// Empty until set; FormatoFechaSQLActual then answers with its default mask.
QString formatoFechaSQLActual;
std::function<void(const QString &)> mostrarMensaje;

// The first line that starts with the key wins, whatever its case. The "=" in the prefix keeps a
// key from matching a longer one with the same beginning. A missing key and an empty value both
// give "".
QString Parametro(const QStringList &parametros, const QString &clave)
{
    const QString prefijo = clave + u'=';
    for (const QString &linea : parametros)
        if (linea.startsWith(prefijo, Qt::CaseInsensitive))
            return linea.mid(prefijo.size());
    return {};
}

// Column types whose literal is a plain number: a quoted text with the
// user's decimal comma would not compare as a number.
bool EsTipoNumerico(const QString &tipo)
{
    static const QStringList tipos = {QStringLiteral("decimal"), QStringLiteral("numeric"), QStringLiteral("float"),
                                      QStringLiteral("real"), QStringLiteral("money")};
    return tipos.contains(tipo, Qt::CaseInsensitive);
}

} // namespace

// A number text with a decimal comma or point; false when it is none.
bool LeerNumero(const QString &texto, double &numero)
{
    QString t = texto.trimmed();
    // A comma marks the decimals, so the points before it are thousands: "1.234,50" reads as
    // 1234.5. Without a comma the point is the decimal one, and "1.234" reads as 1.234.
    if (t.contains(u',')) {
        t.remove(u'.');
        t.replace(u',', u'.');
    }
    bool ok = false;
    numero = t.toDouble(&ok);
    return ok;
}

// 30/12/1899 is day zero of TDateTime, so a date's serial number can be added to it as days.
QDateTime FechaVacia()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

QString FormatearFechaSQL(const QDateTime &fecha, const QString &mascara)
{
    // The settings' masks name months "mm"; Qt's name them "MM".
    QString qt = mascara;
    // Every "mm" becomes a month, so a mask must hold the date alone; LiteralSQLCampo adds the
    // time with a format of its own.
    qt.replace(QStringLiteral("mm"), QStringLiteral("MM"));
    return fecha.toString(qt);
}

void SetMostrarMensajeComponentes(std::function<void(const QString &)> mostrar)
{
    mostrarMensaje = std::move(mostrar);
}

// Until a callback is set, the text goes to the standard error output in the local encoding.
void MostrarMensajeComponentes(const QString &texto)
{
    if (mostrarMensaje)
        mostrarMensaje(texto);
    else
        std::fprintf(stderr, "%s\n", texto.toLocal8Bit().constData());
}

QString TextoExcepcion(const std::exception &error)
{
    // The program's own exceptions carry their message as a QString; the rest offer just the bytes
    // of what(), read as UTF-8.
    if (const auto *propia = dynamic_cast<const Exception *>(&error))
        return propia->Message();
    return QString::fromUtf8(error.what());
}

QString FormatoFechaSQLActual()
{
    return formatoFechaSQLActual.isEmpty() ? QStringLiteral("mm/dd/yyyy") : formatoFechaSQLActual;
}

void SetFormatoFechaSQLActual(const QString &formato)
{
    formatoFechaSQLActual = formato;
}

QString CadenaConexionParametros(const QStringList &parametros)
{
    QString proveedor = Parametro(parametros, QStringLiteral("DRIVER NAME"));
    if (proveedor.isEmpty())
        proveedor = QStringLiteral("SQLOLEDB");
    const QString catalogoYServidor =
        QStringLiteral("Initial Catalog=") + Parametro(parametros, QStringLiteral("DATABASE NAME")) +
        QStringLiteral(";Data Source=") + Parametro(parametros, QStringLiteral("SERVER NAME")) +
        QStringLiteral(";Application Name=") + Parametro(parametros, QStringLiteral("APPLICATION NAME"));
    QString cadena;
    // Only the exact value "SI" selects Windows authentication; a missing parameter or another
    // spelling leads to user and password.
    if (Parametro(parametros, QStringLiteral("AUTENTICACION WINDOWS")) != QLatin1String("SI"))
        cadena = QStringLiteral("Provider=") + proveedor + QStringLiteral(";Persist Security Info=False;User ID=") +
                 Parametro(parametros, QStringLiteral("USER NAME")) + QStringLiteral(";Password=") +
                 Parametro(parametros, QStringLiteral("PASSWORD")) + QStringLiteral(";Connect Timeout=0;") +
                 catalogoYServidor;
    else
        cadena = QStringLiteral("Provider=") + proveedor +
                 QStringLiteral(";Integrated Security=SSPI;Persist Security Info=False;") + catalogoYServidor;
    // The comparison takes 12 characters, the length of "MSOLEDBSQL19", so a provider name with a
    // suffix after it also gets these options. Version 19 of that driver encrypts by default,
    // which the first option relaxes.
    if (proveedor.left(12) == QLatin1String("MSOLEDBSQL19"))
        cadena += QStringLiteral(";Use Encryption for Data=Optional;DataTypeCompatibility=80;MARS Connection=True");
    return cadena;
}

// Parts are trimmed before comparing, so a space after a semicolon does not hide a key. The first
// match is returned.
QString ValorCadenaConexion(const QString &cadena, const QString &clave)
{
    const QString prefijo = clave + u'=';
    for (const QString &parte : cadena.split(u';'))
        if (parte.trimmed().startsWith(prefijo, Qt::CaseInsensitive))
            return parte.trimmed().mid(prefijo.size());
    return {};
}

std::shared_ptr<sql::Connection> AbrirCadenaConexion(const QString &cadena, const QString &formatoFecha)
{
    sql::ConnectionOptions opciones;
    // Without a mask the engine keeps the default of its options.
    if (!formatoFecha.isEmpty())
        opciones.dateFormat = formatoFecha;
    return EngineCall([&] {
        return sql::Engine::Instance().Open(ValorCadenaConexion(cadena, QStringLiteral("Initial Catalog")), opciones);
    });
}

namespace {

// The engine connection a component reads through; none while the database
// component is not connected. A connection string is read as the component's
// rows are, by its catalogue alone: the engine's server is its data folder,
// whether the string names it or not.
std::shared_ptr<sql::Connection> EnlaceConsulta(TQVNDatabase *conexion, const QString &cadenaConexion)
{
    if (!conexion && cadenaConexion.isEmpty())
        return {};
    // A component that is given but not connected yields no connection, even when a connection
    // string came with it.
    if (conexion && !conexion->Connected())
        return {};
    return conexion ? conexion->Conexion() : AbrirCadenaConexion(cadenaConexion, FormatoFechaSQLActual());
}

} // namespace

// Maps column names to declared types. The map is empty when there is no connection or the table
// does not exist, so a caller cannot tell these two cases apart by it.
QHash<QString, QString> TiposColumnasTabla(const QString &tabla, TQVNDatabase *conexion, const QString &cadenaConexion)
{
    const std::shared_ptr<sql::Connection> enlace = EnlaceConsulta(conexion, cadenaConexion);
    QHash<QString, QString> tipos;
    if (!enlace)
        return tipos;
    // Only the statement's description is read: no row, no catalogue of other tables.
    try {
        EngineCall([&] {
            std::unique_ptr<sql::Statement> consulta = enlace->Prepare(
                QStringLiteral("SELECT * FROM ") + tabla + QStringLiteral(" WHERE 1=0"), {.oneStatement = true});
            consulta->Execute();
            for (int i = 0; i < consulta->ColumnCount(); ++i)
                tipos.insert(consulta->Column(i).name, consulta->Column(i).declaredType);
        });
    } catch (const EDatabaseError &e) {
        // A missing table is an ordinary answer here; other database errors go on to the caller.
        if (e.ErrorKind() != EDatabaseError::Kind::MissingObject)
            throw;
    }
    return tipos;
}

// Rows are joined by CR LF and columns by "|": two rows of two columns give "1|Ana", a line break
// and "2|Luis". Without a connection or without rows the result is empty.
QString ConsultaSQLATexto(const QString &sql, TQVNDatabase *conexion, const QString &cadenaConexion)
{
    const std::shared_ptr<sql::Connection> enlace = EnlaceConsulta(conexion, cadenaConexion);
    if (!enlace)
        return {};
    QStringList lineas;
    EngineCall([&] {
        std::unique_ptr<sql::Statement> consulta = enlace->Prepare(sql, {.oneStatement = true});
        consulta->Execute();
        while (consulta->Next()) {
            QStringList columnas;
            for (int i = 0; i < consulta->ColumnCount(); ++i) {
                QString texto = VariantATexto(consulta->Value(i));
                // With several columns a line break inside a value would look like a new row, so
                // it becomes a space; a single column keeps its text whole.
                if (consulta->ColumnCount() > 1)
                    texto.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
                columnas.append(texto);
            }
            lineas.append(columnas.join(u'|'));
        }
    });
    return lineas.join(QStringLiteral("\r\n"));
}

// Floating point values stand for dates here: those within the range come back as date text, those
// outside it unchanged. A QChar becomes a string and other types pass as they are.
QVariant VarRecAVariant(const QVariant &elemento)
{
    if (elemento.typeId() == QMetaType::Double || elemento.typeId() == QMetaType::Float) {
        const double valor = elemento.toDouble();
        // The range of dates from 01/01/0001 to 31/12/9999.
        if (valor >= -693593.0 && valor < 2958466.0) {
            // The whole part counts days and the rest becomes milliseconds: 1.5 gives one day and
            // 43200000 ms, that is 31/12/1899 at 12:00.
            const double dias = std::floor(valor);
            const qint64 ms = std::llround((valor - dias) * 86400000.0);
            return DateTimeToStr(TDateTime::FromQDateTime(FechaVacia().addDays(qint64(dias)).addMSecs(ms)));
        }
        return elemento;
    }
    if (elemento.typeId() == QMetaType::QChar)
        return QString(elemento.toChar());
    return elemento;
}

// Writes a typed value as the literal that suits its column's type, compared without regard to
// case. A text that cannot be read as its type does not raise: it becomes zero or the empty date.
QString LiteralSQLCampo(const QString &valor, const QString &tipo, const QString &nombreCampo)
{
    const QString t = tipo.toLower();
    if (t == QLatin1String("int") || t == QLatin1String("smallint")) {
        bool ok = false;
        // Text with decimals or beyond the range of int fails to convert and gives 0.
        const int numero = valor.trimmed().toInt(&ok);
        return Entrecomillar(QString::number(ok ? numero : 0));
    }
    if (t == QLatin1String("datetime")) {
        // An unreadable text is the empty date.
        const QDateTime fecha = TextoAFechaHora(valor).ToQDateTime();
        // Such a column holds a time of day, so the day is fixed to the empty date: 08:30 gives
        // 12/30/1899 08:30:00 with the default mask. The name is compared with its capital H.
        if (nombreCampo.contains(QLatin1String("Hora")))
            return Entrecomillar(FormatearFechaSQL(FechaVacia(), FormatoFechaSQLActual()) + u' ' +
                                 fecha.time().toString(QStringLiteral("HH:mm:ss")));
        // A key holding a time of day keeps it: the date alone would put
        // every row of that day on the same side of the condition.
        QString texto = FormatearFechaSQL(fecha, FormatoFechaSQLActual());
        // Midnight is taken as a date without time, and the literal then holds the date alone.
        if (fecha.time() != QTime(0, 0))
            texto += u' ' + fecha.time().toString(QStringLiteral("HH:mm:ss"));
        return Entrecomillar(texto);
    }
    if (EsTipoNumerico(t)) {
        double numero = 0;
        if (!LeerNumero(valor, numero) || numero == 0)
            return QStringLiteral("0");
        // Written unquoted with a decimal point and six decimals: "1.234,5" gives 1234.500000.
        return QString::number(numero, 'f', 6);
    }
    return Entrecomillar(valor);
}

QString QuitarPropietario(const QString &nombreTabla)
{
    return ResolverNombreTabla(nombreTabla).SinPropietario();
}

} // namespace qvn
