// The save a table refuses because another user changed, since this one read
// the row, fields this one changed too: its message says so and names them.
#pragma once

#include <platform/data/DatabaseError.h>

#include <QStringList>

namespace qvn {

class ERegistroModificadoPorOtro : public EDatabaseError
{
public:
    // Campos: the labels of the fields both users changed.
    explicit ERegistroModificadoPorOtro(const QStringList &Campos)
        : EDatabaseError(QStringLiteral("¡El registro ha sido modificado por otro usuario! Campos modificados: ") +
                         Campos.join(QStringLiteral(", ")))
    {}
};

} // namespace qvn
