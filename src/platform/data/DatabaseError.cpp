/*
 * Raises the dataset layer's error and tells which kind of key, if any, a caught exception clashed
 * with. Engine errors are judged by their kind, and the remaining ones by their text. The
 * exception_ptr form rethrows and hands over to the other.
 */
#include "DatabaseError.h"

namespace qvn {

void DatabaseError(const QString &message)
{
    throw EDatabaseError(message);
}

namespace {

TClaveViolada ClaveDeKind(sql::SqlError::Kind Kind, const QString &Texto)
{
    if (Kind != sql::SqlError::Kind::KeyViolation)
        return TClaveViolada::Ninguna;
    // The engine words a clash on the primary key so; every other is a unique index's.
    return Texto.contains(QLatin1String("PRIMARY KEY")) ? TClaveViolada::Primaria : TClaveViolada::Unica;
}

TClaveViolada ClaveDeTexto(const QString &Texto)
{
    if (!Texto.contains(QLatin1String("PRIMARY KEY"), Qt::CaseInsensitive) &&
        !Texto.contains(QLatin1String("Key violation")))
        return TClaveViolada::Ninguna;
    // "Key violation" alone gives Primaria; with "unique index" in the same text it gives Unica.
    return Texto.contains(QLatin1String("unique index"), Qt::CaseInsensitive) ? TClaveViolada::Unica
                                                                              : TClaveViolada::Primaria;
}

} // namespace

TClaveViolada ClaveViolada(const std::exception &Error)
{
    if (const auto *motor = dynamic_cast<const sql::SqlError *>(&Error))
        return ClaveDeKind(motor->kind(), motor->text());
    // General says nothing of the cause, so such an error falls through to the Exception branch.
    if (const auto *datos = dynamic_cast<const EDatabaseError *>(&Error);
        datos && datos->ErrorKind() != EDatabaseError::Kind::General)
        return ClaveDeKind(datos->ErrorKind(), datos->Message());
    if (const auto *propia = dynamic_cast<const Exception *>(&Error))
        return ClaveDeTexto(propia->Message());
    return ClaveDeTexto(QString::fromUtf8(Error.what()));
}

TClaveViolada ClaveViolada(std::exception_ptr Error)
{
    try {
        // std::rethrow_exception needs a non-null pointer; a null one ends as Ninguna.
        if (Error)
            std::rethrow_exception(Error);
    } catch (const std::exception &error) {
        return ClaveViolada(error);
    } catch (...) {
    }
    return TClaveViolada::Ninguna;
}

} // namespace qvn
