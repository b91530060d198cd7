// The pricing of a quotation line by the column left and the fields changed:
// the cost by price type, the price from the cost and profit, the amount,
// the default price type on a new quantity and a denied reference line.
#include <quotations/CalculoLineaOferta.h>
#include <support/ImportePrueba.h>

#include <gtest/gtest.h>

using namespace qvn;
using namespace qvn::test;

namespace {

QString Dos(const Decimal &Valor)
{
    return Valor.Rescaled(2).ToString();
}

// Sources answering fixed values: a customer rate of 12.50 less 5 %, a
// supplier at 100 less 10, 5 and 5, an auxiliary route of 10 a unit.
TCalculoLineaOferta::TFuentes Fuentes()
{
    TCalculoLineaOferta::TFuentes F;
    F.PorcentajeIVAVenta = [](int, const QString &, const QString &Modalidad) {
        return Modalidad == u"Exento" ? Decimal() : Decimal(21);
    };
    F.PorcentajeRgoVenta = [](int, const QString &, const QString &) { return D("5.2"); };
    F.TarifaCliente = [](int, const QString &, const QDateTime &, const Decimal &,
                         const Decimal &) -> std::optional<TTarifaOferta> {
        return TTarifaOferta{D("12.50"), Decimal(5), Decimal(), Decimal()};
    };
    F.ElegirProveedor = [](const QString &) -> std::optional<TProveedorOferta> {
        return TProveedorOferta{Decimal(100), Decimal(10), Decimal(5), Decimal(5), 44};
    };
    F.PrecioCostoUnitario = [](const QString &Documento, const Decimal &) -> std::optional<Decimal> {
        return Documento == u"7/3" ? std::optional(Decimal(10)) : std::nullopt;
    };
    F.PrecioStandard = [](const QString &) -> std::optional<Decimal> { return std::nullopt; };
    F.ImporteLinea = [](const Decimal &Cantidad, const Decimal &Precio, const Decimal &Dto1, const Decimal &,
                        const Decimal &, int) {
        const Decimal Bruto = Cantidad * Precio;
        return (Bruto - (Bruto * Dto1).Divided(Decimal(100), 4)).Rescaled(2);
    };
    F.ModalidadIVASerie = [](int) { return QStringLiteral("Exento"); };
    F.DecimalesMoneda = [](int) { return 2; };
    F.DecimalesPrecio = [] { return 2; };
    return F;
}

const TCabeceraLineaOferta Cabecera{7, 3, 1, 1, Decimal(1), QDateTime(QDate(2024, 5, 6), QTime())};

TEST(CalculoLineaOferta, CostByPriceType)
{
    struct Caso
    {
        const char *TipoParametro, *Beneficio, *TipoLinea;
        const char *Coste, *BeneficioLinea, *Precio, *Dto1;
        int Proveedor;
    } Casos[] = {
        // The default price type comes back with the quantity: the rate
        // price becomes the sale price, with its discounts and no profit.
        {"", "30", "Proveedor", "12.50", "0.00", "12.50", "5.00", 0},
        {"Tarifa", "30", "Costo", "12.50", "0.00", "12.50", "5.00", 0},
        {"Costo", "25", "Tarifa", "10.00", "25.00", "12.50", "0.00", 0},
        // Supplier discounts off one base: 80.00, not 81.23 in cascade.
        {"Proveedor", "0", "Tarifa", "80.00", "0.00", "80.00", "0.00", 44},
        // A standard price that cannot be read keeps the cost.
        {"Standard", "10", "Tarifa", "3.00", "10.00", "3.30", "0.00", 0},
    };
    for (const Caso &C : Casos) {
        TCalculoLineaOferta Calculo(Fuentes(), {QString::fromLatin1(C.TipoParametro), D(C.Beneficio), false, false});
        TLineaOferta L;
        L.CodigoArticulo = QStringLiteral("A-001");
        L.TipoPrecio = QString::fromLatin1(C.TipoLinea);
        L.PrecioCosto = Decimal(3);
        L.Cantidad = Decimal(10);
        QStringList Cambiados{QStringLiteral("Cantidad")};
        Calculo.Calcular(L, Cabecera, QStringLiteral("Cantidad"), Cambiados);
        const QString Tipo = Calculo.TipoPrecioDefecto();
        EXPECT_EQ(L.TipoPrecio, Tipo) << C.TipoParametro;
        EXPECT_EQ(Dos(L.PrecioCosto), C.Coste) << C.TipoParametro;
        EXPECT_EQ(Dos(L.PorcentajeBeneficio), C.BeneficioLinea) << C.TipoParametro;
        EXPECT_EQ(Dos(L.Precio), C.Precio) << C.TipoParametro;
        EXPECT_EQ(Dos(L.Dto1), C.Dto1) << C.TipoParametro;
        EXPECT_EQ(L.CodigoProveedor, C.Proveedor) << C.TipoParametro;
        EXPECT_TRUE(Cambiados.contains(QStringLiteral("TipoPrecio")) && Cambiados.contains(QStringLiteral("Precio")));
    }
}

TEST(CalculoLineaOferta, OnlyTheColumnLeftAndTheFieldsChanged)
{
    TCalculoLineaOferta Calculo(Fuentes(), {QStringLiteral("Tarifa"), Decimal(0), true, false});
    TLineaOferta L;
    L.CodigoArticulo = QStringLiteral("A-001");
    L.TipoPrecio = QStringLiteral("Tarifa");
    L.Cantidad = Decimal(10);
    L.PrecioCosto = Decimal(4);
    L.Precio = Decimal(4);

    // Leaving the price type column prices the cost only; the price waits for the quantity column.
    QStringList Cambiados{QStringLiteral("TipoPrecio")};
    Calculo.Calcular(L, Cabecera, QStringLiteral("TipoPrecio"), Cambiados);
    EXPECT_EQ(Dos(L.PrecioCosto), "12.50");
    EXPECT_EQ(Dos(L.Precio), "4.00");

    // A new price alone only reprices the amount: 10 x 20 less 5 %.
    Cambiados = {QStringLiteral("Precio")};
    L.Precio = Decimal(20);
    Calculo.Calcular(L, Cabecera, QStringLiteral("Precio"), Cambiados);
    EXPECT_EQ(Dos(L.PrecioCosto), "12.50");
    EXPECT_EQ(Dos(L.Importe), "190.00");

    // A quantity with numbering by series takes the series' VAT modality.
    Cambiados = {QStringLiteral("Cantidad")};
    Calculo.Calcular(L, Cabecera, QStringLiteral("Cantidad"), Cambiados);
    EXPECT_EQ(Calculo.ModalidadIVASerie, "Exento");
    EXPECT_EQ(Dos(L.PorcentajeIVA), "0.00");
    EXPECT_EQ(Dos(L.Importe), "118.75");

    // An article brings its taxes (no modality) and the customer's description, unless it is a reference line.
    TCalculoLineaOferta::TFuentes F = Fuentes();
    F.Especificacion = [](int, const QString &) -> std::optional<TEspecificacionOferta> {
        return TEspecificacionOferta{QStringLiteral("Tubo 1/2\" 'inox'"), QStringLiteral("Ampliada")};
    };
    TCalculoLineaOferta ConDescripcion(F, {QString(), Decimal(0), false, true});
    Cambiados = {QStringLiteral("CodigoArticulo")};
    ConDescripcion.Calcular(L, Cabecera, QStringLiteral("CodigoArticulo"), Cambiados);
    EXPECT_EQ(L.Descripcion, "Tubo 1/2\" 'inox'");
    EXPECT_EQ(L.DescripcionAmpliada, "Ampliada");
    EXPECT_EQ(Dos(L.PorcentajeIVA), "21.00");
    L.Descripcion = QStringLiteral("[Ref: X]");
    ConDescripcion.Calcular(L, Cabecera, QStringLiteral("CodigoArticulo"), Cambiados);
    EXPECT_EQ(L.Descripcion, "[Ref: X]");
}

TEST(CalculoLineaOferta, DeniedReferenceLine)
{
    TLineaOferta L;
    L.Descripcion = QStringLiteral("[Ref: 12]");
    L.Estado = QStringLiteral("Denegada");
    L.Cantidad = Decimal(3);
    L.Precio = Decimal(4);
    L.PrecioCosto = Decimal(2);
    TCalculoLineaOferta::AnularReferenciaDenegada(L);
    EXPECT_TRUE(L.Cantidad.IsZero() && L.Precio.IsZero() && L.PrecioCosto.IsZero());
    L.Descripcion = QStringLiteral("Tubo");
    L.Cantidad = Decimal(3);
    TCalculoLineaOferta::AnularReferenciaDenegada(L);
    EXPECT_EQ(L.Cantidad, Decimal(3));
}

} // namespace
