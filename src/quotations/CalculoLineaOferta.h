// The pricing of a quotation line, without a window or a table: for the
// column the user leaves (the selected field) and the fields changed since
// the line's last post, the article's taxes and customer description, the
// default price type on a new quantity, the cost by price type ("Tarifa",
// "Proveedor", "Ult.Compra", "Medio", "Costo", "Standard"), the price as the
// cost plus the profit percentage and the amount. Every figure is exact;
// the data it needs come through sources the caller fills (the warehouse
// module's services in the program, plain values in tests).
#pragma once

#include <platform/rtl/Decimal.h>

#include <QDateTime>
#include <QStringList>
#include <functional>
#include <optional>

namespace qvn {

struct TLineaOferta
{
    QString CodigoArticulo;
    QString Descripcion;
    QString DescripcionAmpliada;
    QString TipoPrecio;
    QString Estado;
    QString CodigoMargen;
    Decimal Cantidad;
    Decimal PrecioCosto;
    Decimal PorcentajeBeneficio;
    Decimal Precio;
    Decimal Dto1, Dto2, Dto3;
    Decimal Importe;
    Decimal PorcentajeIVA;
    Decimal PorcentajeRgo;
    int CodigoProveedor = 0;
};

// What the pricing reads of the quotation's header.
struct TCabeceraLineaOferta
{
    int NumeroOferta = 0;
    int Linea = 0;
    int CodigoCliente = 0;
    int CodigoMoneda = 0;
    Decimal Cambio;
    QDateTime FechaOferta;
};

// A customer's agreed price for the article at a date and quantity.
struct TTarifaOferta
{
    Decimal Precio, Dto1, Dto2, Dto3;
};

// The supplier row the user picks for the "Proveedor" price type.
struct TProveedorOferta
{
    Decimal PrecioCompra, Dto1, Dto2, Dto3;
    int CodigoProveedor = 0;
};

struct TEspecificacionOferta
{
    QString Descripcion, DescripcionAmpliada;
};

// A reference line starts its description so.
inline const QString PrefijoReferencia = QStringLiteral("[Ref:");

class TCalculoLineaOferta
{
public:
    // An empty source (or an empty answer) leaves the values it would set.
    struct TFuentes
    {
        std::function<Decimal(int Cliente, const QString &Articulo, const QString &ModalidadIVA)> PorcentajeIVAVenta;
        std::function<Decimal(int Cliente, const QString &Articulo, const QString &ModalidadIVA)> PorcentajeRgoVenta;
        std::function<std::optional<TEspecificacionOferta>(int Cliente, const QString &Articulo)> Especificacion;
        std::function<std::optional<TTarifaOferta>(int Cliente, const QString &Articulo, const QDateTime &Fecha,
                                                   const Decimal &Cantidad, const Decimal &Cambio)>
            TarifaCliente;
        std::function<std::optional<Decimal>(const QString &Articulo)> UltimoPrecioCompra;
        std::function<std::optional<Decimal>(const QString &Articulo)> PrecioMedio;
        std::function<std::optional<Decimal>(const QString &Articulo)> PrecioStandard;
        // The unit cost of the line's auxiliary route (document "quotation/line").
        std::function<std::optional<Decimal>(const QString &Documento, const Decimal &Cantidad)> PrecioCostoUnitario;
        // The supplier the user chooses; empty when cancelled.
        std::function<std::optional<TProveedorOferta>(const QString &Articulo)> ElegirProveedor;
        std::function<Decimal(const Decimal &Cantidad, const Decimal &Precio, const Decimal &Dto1, const Decimal &Dto2,
                              const Decimal &Dto3, int CodigoMoneda)>
            ImporteLinea;
        // The VAT modality of the series the quotation number belongs to.
        std::function<QString(int NumeroOferta)> ModalidadIVASerie;
        std::function<int(int CodigoMoneda)> DecimalesMoneda;
        std::function<int()> DecimalesPrecio;
    };
    // PARAOCLI's line defaults and the switches the pricing reads.
    struct TParametros
    {
        QString TipoPrecio; // empty: "Tarifa"
        Decimal Beneficio;
        bool Series = false;
        bool IncorporarDAmpliada = false;
    };

    TCalculoLineaOferta(TFuentes Fuentes, TParametros Parametros);

    // The price type of a new line, and of a line whose quantity changes.
    QString TipoPrecioDefecto() const;

    // Prices the line for the selected field; Cambiados (the form's
    // CamposModificados) gains the names of the fields set here.
    void Calcular(TLineaOferta &Linea, const TCabeceraLineaOferta &Cabecera, const QString &Seleccionado,
                  QStringList &Cambiados);

    // A denied reference line carries no cost, price or quantity.
    static void AnularReferenciaDenegada(TLineaOferta &Linea);

    // The VAT modality the last quantity step used (the form's ModalidadIVASerie).
    QString ModalidadIVASerie;

private:
    void Coste(TLineaOferta &Linea, const TCabeceraLineaOferta &Cabecera) const;

    TFuentes fuentes_;
    TParametros parametros_;
};

} // namespace qvn
