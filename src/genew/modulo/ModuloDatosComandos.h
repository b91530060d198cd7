// The data module's services for the queue manager's commands, the technical
// log, the external dashboard and company data. They take the module as
// their first argument and use only its public members, so that the module's
// own header stays as it is for its many includers.
#pragma once

#include <QString>
#include <QStringList>

namespace qvn {

class TModuloDatos;

// Queues a command in QMANAGER under MAX(Id) + 1; an insert that clashes with
// another program's is tried again with the next Id, up to
// IntentosInsertarComando times. The new Id as text, or "Error". An empty
// Fecha is today; an empty Hora or "Auto" is now, behind the empty date.
QString InsertarComando(TModuloDatos &Modulo, const QString &Comando, const QString &Funcion, const QString &Parametros,
                        const QString &Origen = {}, const QString &Fecha = {}, const QString &Hora = {},
                        const QString &IdInstanciaQM = {});
inline constexpr int IntentosInsertarComando = 101;

// With a log file set (setting "ArchivoLog" of the INI's configuration
// section, or assigned), adds user|yyyy/mm/dd|hh:nn:ss:zzz|data to the run's
// log and writes the whole log to that file.
void RegistrarLog(const QString &Datos);
QString &ArchivoLog();
QStringList &LineasLog();

// Runs the external dashboard (setting "ProgramaDashboardSB", relative to
// DirectorioAplicacion unless absolute) and waits for it. The user, the
// scrambled key, the company and Configuracion go in a file only the user can
// read (its name after "C="), removed when the dashboard returns.
bool MostrarDashboardSB(const QString &Parametros, const QString &Configuracion);
QString ProgramaDashboardSB();
// The same for the articles' dashboard (setting "ProgramaDashboardQD").
bool MostrarDashboardQD(const QString &Parametros, const QString &Configuracion);
QString ProgramaDashboardQD();

// The attendance operator code of the operator, or the code itself when it has none.
int CodigoOperarioCalendarios(int CodigoOperario);
// "CIF=" and "RazonSocial=" lines of the company that books the invoice.
QString GetDatosEmpresaContable(TModuloDatos &Modulo, int NumeroFactura);

} // namespace qvn
