// What the order module's units read of the active company database besides
// its statements (genew/core/SentenciasBD.h): its connection and an integer text.
#pragma once

#include <QString>
#include <memory>

namespace qvn {

namespace sql {
class Connection;
} // namespace sql

// The company connection of the form framework; null when there is none.
std::shared_ptr<sql::Connection> ConexionEmpresa();
bool EsEntero(const QString &Texto, qint64 &Numero);

} // namespace qvn
