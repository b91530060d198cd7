// What the signed-in user's own statements may reach, the same for every
// tool that runs them (the SQL tool, stored queries, custom reports, the
// filter's conditions): the columns he may not see read as NULL, the access
// history kept from statements that may write, and no database but the
// general one and those of the companies he may enter.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace qvn {

class TQVNTable;
namespace sql {
struct ColumnPolicy;
}

// The access-history table, which no typed statement that may write can reach.
inline const QString TablaRegistroAccesos = QStringLiteral("REGACCES");

// The databases a user who is no configurator may reach: the general one and
// those of the companies he may enter (AccesoEmpresaAutorizado).
QStringList BasesDatosAutorizadas(const QString &CodigoUsuario);

// The columns the signed-in user may not see (EsCampoNoVisibleUsuarioActual)
// read as NULL; with ProtegerRegistroAccesos the access history is refused
// however the statement reaches it (Refusado, when given, learns of it); with
// SoloBasesAutorizadas no database outside BasesDatosAutorizadas is reached.
std::shared_ptr<const sql::ColumnPolicy>
PoliticaColumnasUsuario(bool ProtegerRegistroAccesos, bool SoloBasesAutorizadas, std::function<void()> Refusado = {});

// The policy of a statement the signed-in user runs: his hidden columns, the
// access history kept from one that may write (Escritura), and only his
// databases unless he is a configurator.
std::shared_ptr<const sql::ColumnPolicy> PoliticaUsuarioActual(bool Escritura);

// Whether a condition the signed-in user typed may join every read of Origen
// (a table or a FROM source of the database BaseDatos): it is run once as his
// own read, read-only under his policy, so that a sub-query on a company he
// may not enter (or a write) is refused as the SQL tool refuses it.
bool CondicionPermitida(const QString &BaseDatos, const QString &Origen, const QString &Condicion);
bool CondicionPermitida(const TQVNTable &Tabla, const QString &Condicion);

} // namespace qvn
