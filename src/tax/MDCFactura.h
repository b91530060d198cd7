// The fiscal-invoice data module (global instance MDCFactura): one row of an
// invoice query read into the fiscal model every tax writer maps
// (GetFacturaFiscal), the invoice's detail lines as the tax records list
// them, charges spread over the VAT groups and a rounding entry when they
// fall short of the total (GetLineasDetalleParaTicketBAI), and the three
// formatters of amounts, percentages and texts of the tax documents.
#pragma once

#include "FacturaFiscal.h"

#include <platform/base/TDataModule.h>

#include <QVariantMap>
#include <optional>

namespace qvn {

struct TLineaDetalleTicketBAI
{
    QString Descripcion;
    Decimal Cantidad;
    Decimal PrecioSinIVA;
    Decimal ImporteDescuentoSinIVA;
    Decimal ImporteTotalConIVA;
};
using TListaLineasDetalleTicketBAI = QList<TLineaDetalleTicketBAI>;

class EFacturaFiscalError : public Exception
{
public:
    using Exception::Exception;
};

class TMDCFactura : public TDataModule
{
    QVN_PUBLISHED
public:
    explicit TMDCFactura(TComponent *AOwner = nullptr);
    ~TMDCFactura() override;

    // The model of the row (FACTURA's columns with the customer's
    // ClaveIdPaisResidencia; an accounting row with EsFacturaContable); none
    // for an empty row. A column the rules read and the row lacks raises
    // EFacturaFiscalError.
    std::optional<TFacturaFiscal> GetFacturaFiscal(const QVariantMap &Fila, bool EsFacturaServicios,
                                                   bool EsFacturaContable, int NumeroDocumento);
    // Options: "Provisional" (FACTURA2 and the lines' provisional number), with
    // "TablaTemporal=T," and "TablaLTemporal=L," naming other tables.
    TListaLineasDetalleTicketBAI GetLineasDetalleParaTicketBAI(int NumeroFactura, const QString &Opciones = {});
    bool MetodoExtImplementado(const QString &NombreMetodo) const;

    // Two decimals, halves away from zero, "." and no thousands separator.
    static QString FormatearImporte(const Decimal &Importe);
    static QString FormatearPorcentaje(const Decimal &Porcentaje);
    // "&", "<" and ">" escaped for XML; quotes are left.
    static QString FormatearTexto(const QString &Texto);

    // The company's VAT regime (PARACONT.RegimenIva); empty without accounting parameters.
    static QString RegimenIva();
};

// The implemented hooks of TMDCFacturaExt, each name between colons; empty here.
extern QString ListaMetodosExtImplementadosCFactura;

extern TMDCFactura *MDCFactura;

} // namespace qvn
