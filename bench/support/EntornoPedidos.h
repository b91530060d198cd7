// The company the order benchmarks share: the data folder with a fresh data
// module (questions answered "SI"), the session on company 1 as ADMIN, the
// tables named created, the base currency and the sales, order and warehouse
// parameters without controls, the warehouse, order and commercial modules
// over it, and a plain handle on its file.
#pragma once

#include <bench/support/EntornoBench.h>
#include <platform/sql/Functions.h>

#include <QStringList>
#include <memory>
#include <sqlite3.h>

namespace qvn {
class TMDAlmacen;
}

namespace qvn::bench {

class EntornoPedidos
{
public:
    EntornoPedidos(const QString &Carpeta, const QStringList &Tablas);
    ~EntornoPedidos();
    EntornoPedidos(const EntornoPedidos &) = delete;
    EntornoPedidos &operator=(const EntornoPedidos &) = delete;

    sqlite3 *Base() const { return base_; }
    EntornoModulo &Modulo() { return entorno_; }

private:
    EntornoModulo entorno_;
    TComponent dueno_;
    std::unique_ptr<TMDAlmacen> almacen_;
    sql::FunctionHost anfitrion_;
    sqlite3 *base_ = nullptr;
};

} // namespace qvn::bench
