// The stored custom reports of the company database (FILTRO rows of the group
// "GeneradorInformes"): reading, the save that replaces a row in one
// transaction (a failed insert keeps the previous report), deletion and the
// neighbours a deletion falls back to; the validation's test run and the
// statement's HTML view; and who may run a stored SQL query from a menu.
#pragma once

#include <QString>
#include <QStringList>

namespace qvn {

// A memo column of the FILTRO row (Grupo, Nombre) on the company database
// (empty when there is none).
QString LeerColumnaFiltro(const QString &Columna, const QString &Grupo, const QString &Nombre);
// The stored name a name shown in a menu stands for: with an interface
// language, the row of the group whose translation it is; otherwise, or
// without a translation, the name itself.
QString NombreOriginalInforme(const QString &Nombre, const QString &Grupo);
// The instruction of a stored SQL query naming the user who saved it last.
inline const QString InstruccionGrabadaPor = QStringLiteral("GrabadaPor");
// Whether the signed-in user may run from a menu the stored SQL query of
// these instructions: one saved by a user who is no configurator runs from
// no other user's menu (a query saved before the saver was recorded runs as
// it always did).
bool ConsultaEjecutableDesdeMenu(const QString &Instrucciones);
// Filtro or Instrucciones of the report (empty when there is none).
QString LeerInforme(const QString &Columna, const QString &Nombre);
bool ExisteInforme(const QString &Nombre);
// Deletes and inserts the row in one transaction; false with the database's
// reason, the previous row kept, when either statement fails.
// Inserts a new row (an import); false with the database's reason when the name is taken.
bool InsertarRegistroInforme(const QString &Nombre, const QString &Filtro, const QString &Instrucciones,
                             QString &Error);
bool GuardarRegistroInforme(const QString &Nombre, const QString &Filtro, const QString &Instrucciones, QString &Error);
bool EliminarRegistroInforme(const QString &Nombre);
// The report before Nombre in name order, else the first one; empty when none is left.
QString InformeAnteriorOPrimero(const QString &Nombre);
QString PrimerInforme();
// Every report name in name order.
QStringList NombresInformes();

// Runs the validation's test statement read-only, without messages: its text
// (empty or rows) or the "Error..." text.
QString EjecutarPruebaInforme(const QString &Sentencia);
// The detail viewer's HTML for a failed validation.
QString HTMLErrorValidacion(const QString &Resultado, int TamanoLetra);
// The statement as HTML for the designer's view: markup characters escaped,
// keywords bold, titles blue, parameters red.
QString SentenciaAHTML(const QString &Sentencia, const QString &ColorFondo, const QString &ColorTexto);

} // namespace qvn
