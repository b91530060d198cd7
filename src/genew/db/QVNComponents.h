// Helpers shared by the database components: a SELECT read into text, the
// connection string of a parameter list, open-array elements as variants and
// the SQL literal of a key value. Every value that reaches SQL text passes
// through LiteralSQLCampo or Entrecomillar, which double inner quotes.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <exception>
#include <functional>
#include <memory>

namespace qvn::sql {
class Connection;
}

namespace qvn {

class TQVNDatabase;

// Rows of a SELECT: one line per row (CR LF between rows), columns joined by
// "|", line breaks inside a value turned into blanks. Empty without a
// connected connection or a connection string naming a server.
QString ConsultaSQLATexto(const QString &sql, TQVNDatabase *conexion, const QString &cadenaConexion);
// The server type name of every column of a table ("int", "varchar", ...)
// by column name, read from the table's description alone; empty without a
// connection as above or when the table does not exist.
QHash<QString, QString> TiposColumnasTabla(const QString &tabla, TQVNDatabase *conexion, const QString &cadenaConexion);
// The ADO-style connection string of a list of "KEY=value" lines.
QString CadenaConexionParametros(const QStringList &parametros);
// An element of an open array as the variant the key routines compare:
// floating-point values stand for date-times (their platform text).
QVariant VarRecAVariant(const QVariant &elemento);
// The literal of a key value for a column of the given server type.
QString LiteralSQLCampo(const QString &valor, const QString &tipo, const QString &nombreCampo);
// "dbo.PEDIDO" -> "PEDIDO"; a name with a database unchanged (TNombreTabla::SinPropietario).
QString QuitarPropietario(const QString &nombreTabla);

// Texts go into SQL through the shared Entrecomillar (Funciones.h), values
// become texts through VariantATexto and dates are read back by
// TextoAFechaHora (FuncionesValores.h).
// A number text with a decimal comma or point; false when it is none.
bool LeerNumero(const QString &texto, double &numero);
// A date written with a date mask of the settings ("mm/dd/yyyy", "dd/mm/yyyy").
QString FormatearFechaSQL(const QDateTime &fecha, const QString &mascara);
// The empty date, 30/12/1899 00:00.
QDateTime FechaVacia();

// The way the components show a message (the service form installs its
// message service; until then the text goes to standard error).
void SetMostrarMensajeComponentes(std::function<void(const QString &)> mostrar);
void MostrarMensajeComponentes(const QString &texto);

// The date format LiteralSQLCampo writes (the format of the connection of the
// last table opened); until a table opens, the application's SQL date format.
QString FormatoFechaSQLActual();
void SetFormatoFechaSQLActual(const QString &formato);

// The text of any exception: the platform's message, or what() as UTF-8.
QString TextoExcepcion(const std::exception &error);

// The value of one "Key=value" item of a connection string ("Initial Catalog").
QString ValorCadenaConexion(const QString &cadena, const QString &clave);
// An engine connection for a connection string: its catalogue selects the database file.
std::shared_ptr<sql::Connection> AbrirCadenaConexion(const QString &cadena, const QString &formatoFecha);

} // namespace qvn
