// The simulation of what a quantity of an article costs by one of its routes,
// written nowhere: the structure exploded level by level (every assembly's
// operations first, then its components, with the defective percentages
// compounding), materials priced, internal operations at their centre and
// operator rates with times scaled by the activity, external ones at the
// subcontractor's terms by batch, each operation's alternatives beside it,
// and the totals of the operations in force. The simulation form shows it.
#pragma once

#include <platform/rtl/Decimal.h>

#include <QList>
#include <QString>
#include <QStringList>

namespace qvn {

struct TOpcionesSimulacion
{
    bool ExplosionTodaEstructura = true;                       // else only the "Conjunto" components are exploded
    bool TarifaCTS = true;                                     // else the centres' TarifaCVS
    QString TarifaMateriales = QStringLiteral("Precio Medio"); // "Ultimo Precio Compra", "Precio Standard"
    bool IncluirDefectuosas = true;
};

// A row of the simulation: a structure row (Nivel not empty) or an operation
// row, or the description row that follows an operation.
struct TFilaSimulacion
{
    int Linea = 0;
    QString Nivel, Codigo;
    int NumeroSecuencia = 0;
    QString Descripcion;
    Decimal Cantidad, Precio, Importe, TiempoPreparacion;
    QString Observacion;
    bool EsExterior = false, EsDesperdicio = false;
    QString CodigoArticulo, CodigoRuta, NumeroOperacion, OpAlternativa;
};

struct TTotalesSimulacion
{
    Decimal TiempoPreparacion, TiempoEjecucion, CostoPreparacion, CostoEjecucion, CostoExterior, CostoMaterial,
        CostoTotal, CostoUnitario;
};

class TSimulacionCostes
{
public:
    // A new run: false, with the reason told, for a structure that contains
    // itself or grows past its limits (then no row).
    bool Simular(const QString &CodigoArticulo, const QString &CodigoRuta, const Decimal &Unidades,
                 const Decimal &Actividad, const TOpcionesSimulacion &Opciones);
    const QList<TFilaSimulacion> &Filas() const { return filas_; }
    // The operation's alternative line (empty: the main one) counts from now on.
    void ElegirOperacion(const QString &CodigoArticulo, const QString &CodigoRuta, const QString &NumeroOperacion,
                         const QString &OpAlternativa);
    bool OperacionVigente(const TFilaSimulacion &Fila) const;
    TTotalesSimulacion Totales() const;

private:
    struct TItem;
    bool Explosionar(const QString &Articulo, const QString &Ruta, const TOpcionesSimulacion &Opciones,
                     QList<TItem> &Items);
    void FilasOperacion(const TItem &Item, const TItem &Padre, const QString &Linea);

    QList<TFilaSimulacion> filas_;
    QStringList elegidas_; // article|route|operation|line, newest first
    Decimal unidades_, actividad_;
    TOpcionesSimulacion opciones_;
};

} // namespace qvn
