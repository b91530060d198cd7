// The connected tables of a print run: the columns that format elements name
// as "Tabla.Campo" or "Tabla.Relacion.Campo", read from the row of the company
// table that the format's "Conexion" lines join to the current record (key
// values from its columns, literals or its analysis groups). Each connected
// table is opened once per run and kept in the pool.
#pragma once

#include <genew/printing/ComposicionImpreso.h>

#include <memory>
#include <vector>

namespace qvn {

class TQVNTable;

class TConexionesImpreso
{
public:
    explicit TConexionesImpreso(const TComposicionImpreso &Composicion);
    ~TConexionesImpreso();

    // The connected row as one row holding the named column; false when no row is found or on error.
    bool RegistroConexion(const QString &Referencia, const TTablaImpreso &Tabla, int Fila, TTablaImpreso &Conectado);
    // Closes the pooled tables, the last first.
    void Liberar();
    int TablasAbiertas() const { return int(FPool.size()); }

    // The component's table of a name, opened on the company database; nullptr when it cannot be opened.
    std::function<std::unique_ptr<TQVNTable>(const QString &NombreTabla)> AbrirTabla;

private:
    TQVNTable *TablaConexion(const QString &NombreTabla);
    bool PosicionarTablaConexion(TQVNTable &T, const QString &NombreTabla, const QString &Relacion,
                                 const TTablaImpreso &Tabla, int Fila);
    QString ValorClave(const QString &NombreTabla, QString Especificacion, const TTablaImpreso &Tabla, int Fila) const;

    const TComposicionImpreso &FComposicion;
    std::vector<std::pair<QString, std::unique_ptr<TQVNTable>>> FPool;
};

} // namespace qvn
