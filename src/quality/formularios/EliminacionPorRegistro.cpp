/*
 * Keeps at most one transaction open in transaccion_: Iniciar opens it, the watched table's
 * after-delete event commits it, and its delete-error event drops it uncommitted.
 */
#include "EliminacionPorRegistro.h"

#include <genew/core/Transacciones.h>
#include <genew/db/QVNTable.h>

namespace qvn {

TEliminacionPorRegistro::TEliminacionPorRegistro() = default;
TEliminacionPorRegistro::~TEliminacionPorRegistro() = default;

void TEliminacionPorRegistro::Vigilar(TQVNTable *Tabla)
{
    Tabla->SetAfterDelete([this](TDataSet *) {
        if (transaccion_)
            transaccion_->Finalizar();
        transaccion_.reset();
    });
    Tabla->SetOnDeleteError([this](TDataSet *, EDatabaseError &, TDataAction &) { Deshacer(); });
}

void TEliminacionPorRegistro::Iniciar()
{
    // The old transaction is destroyed first; the assignment alone would build the new one while
    // the old was still open.
    transaccion_.reset();
    transaccion_ = std::make_unique<TTransaccion>();
}

void TEliminacionPorRegistro::Deshacer()
{
    transaccion_.reset();
}

} // namespace qvn
