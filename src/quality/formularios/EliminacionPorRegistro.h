// A unit of work for each record of a multiple delete, whose loop has none:
// begun before the record's cascade, committed once its header is deleted,
// undone when the delete fails or when the next record begins while one that
// failed is still open.
#pragma once

#include <memory>

namespace qvn {

class TQVNTable;
class TTransaccion;

class TEliminacionPorRegistro
{
public:
    TEliminacionPorRegistro();
    ~TEliminacionPorRegistro();
    // The table's deletes end the unit of work (its after-delete and delete-error events).
    void Vigilar(TQVNTable *Tabla);
    void Iniciar();
    void Deshacer();

private:
    std::unique_ptr<TTransaccion> transaccion_;
};

} // namespace qvn
