// The failures a write may meet, each with the key it clashed with: one table
// for the routine that answers "is the key taken?" and for every place that
// retries or warns on its answer.
#pragma once

#include <platform/data/DatabaseError.h>
#include <platform/sql/SqlEngine.h>

#include <exception>
#include <stdexcept>
#include <vector>

namespace qvn::test {

struct TCasoClaveViolada
{
    const char *Caso;
    std::exception_ptr Error;
    TClaveViolada Clave;
};

inline std::vector<TCasoClaveViolada> CasosClaveViolada()
{
    using Kind = sql::SqlError::Kind;
    const QString primaria = QStringLiteral("Violation of PRIMARY KEY constraint 'NUMERO_Clave1'. Cannot insert "
                                            "duplicate key in object 'dbo.NUMERO'. Key violation.");
    const QString unica =
        QStringLiteral("Cannot insert duplicate key row in object 'dbo.NUMERO' with unique index. Key violation.");
    return {
        {"primary key", std::make_exception_ptr(sql::SqlError(Kind::KeyViolation, primaria)), TClaveViolada::Primaria},
        {"unique index", std::make_exception_ptr(sql::SqlError(Kind::KeyViolation, unica)), TClaveViolada::Unica},
        {"busy", std::make_exception_ptr(sql::SqlError(Kind::Locked, QStringLiteral("Record locked by another user."))),
         TClaveViolada::Ninguna},
        {"another kind quoting a key",
         std::make_exception_ptr(sql::SqlError(Kind::General, QStringLiteral("Key violation: ") + primaria)),
         TClaveViolada::Ninguna},
        {"primary key through the dataset layer", std::make_exception_ptr(EDatabaseError(primaria, Kind::KeyViolation)),
         TClaveViolada::Primaria},
        {"unique index through the dataset layer", std::make_exception_ptr(EDatabaseError(unica, Kind::KeyViolation)),
         TClaveViolada::Unica},
        {"dataset error", std::make_exception_ptr(EDatabaseError(QStringLiteral("Field 'Nombre' must have a value"))),
         TClaveViolada::Ninguna},
        {"dataset key violation", std::make_exception_ptr(EDatabaseError(QStringLiteral("Key violation."))),
         TClaveViolada::Primaria},
        {"foreign error", std::make_exception_ptr(std::runtime_error("disk full")), TClaveViolada::Ninguna},
        {"foreign error naming the key",
         std::make_exception_ptr(std::runtime_error("violation of primary key constraint")), TClaveViolada::Primaria},
    };
}

} // namespace qvn::test
