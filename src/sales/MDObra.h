// The works data module (global instance MDObra): the tables of the suite's
// works program and the amounts of a works invoice (FACTROB with its lines
// LFACTROB) by tax group, from which the retention of the works invoice
// behind an ordinary invoice is deducted by the invoice document and its due
// dates. Outside the works program (EsProgramaObras) that retention is 0.
// Amounts are exact.
#pragma once

#include <platform/base/TDataModule.h>
#include <platform/rtl/Decimal.h>

#include <QList>
#include <functional>

namespace qvn {

class TQVNQuery;
class TQVNTable;

// The amounts of a works invoice; the first three tax groups fill the numbered fields.
struct TImportesFacturaObra
{
    Decimal ImporteCoeficiente, ImporteRevision, ImporteGastosGeneralesBI, ImporteBruto, BaseImponible,
        ImporteImpuestos, TotalFactura;
    Decimal BaseImponible1, BaseImponible2, BaseImponible3;
    Decimal PorcentajeRetencion;
    Decimal PorcentajeIVA1, PorcentajeIVA2, PorcentajeIVA3, ImporteIVA1, ImporteIVA2, ImporteIVA3;
    Decimal ImporteSoloGastosGenerales, ImporteBeneficioIndustrial, ImporteDtoComercial, ImporteDtoEspecial,
        ImporteDtoPPago, ImporteRgoFinanciacion, ImporteRetencion, PorcentajeRetencionIRPF, ImporteRetencionIRPF;
};

// What the calculation of a works invoice reads: its lines, its header's
// percentages, its works' options (HayObra false when the works row is
// missing) and the company's parameters.
struct TDatosFacturaObra
{
    struct TLinea
    {
        Decimal Importe, PorcentajeIVA, PorcentajeRgo;
    };
    QList<TLinea> Lineas;
    Decimal DtoComercial, DtoEspecial, DtoPPago, RgoFinanciacion, CoeficienteRevision, GastosGenerales,
        SoloGastosGenerales, SoloBeneficioIndustrial, Retencion, PorcentajeIRPF;
    bool HayObra = false;
    QString LlevaCoeficienteRevision, LlevaCoeficiente, LlevaGG;
    QString DtosCascadaVenta, IVARgoFinanciacionVenta, DtoRetencionFactura;
    int DecimalesMoneda = 2, DecimalesResultado = 2;
    // The bracket coefficient of the gross amount (COEFICOB).
    std::function<Decimal(const Decimal &Importe)> Coeficiente;
};

// The amounts by tax group (a rate and surcharge pair, in order of first
// appearance; as many as the lines bring).
TImportesFacturaObra CalcularImportesObra(const TDatosFacturaObra &Datos);

class TMDObra : public TDataModule
{
    QVN_PUBLISHED
public:
    explicit TMDObra(TComponent *AOwner = nullptr);
    ~TMDObra() override;

    TQVNTable *Obra = nullptr, *Partida = nullptr, *Capitulo = nullptr, *Parametros = nullptr, *FacturaOB = nullptr,
              *LFacturaOB = nullptr, *PartidaAux = nullptr, *Tarifa = nullptr, *Conceptos = nullptr,
              *ConceptosAux = nullptr, *Mediciones = nullptr, *MedicionesAux = nullptr, *AvanceOB = nullptr,
              *LAvanceOB = nullptr, *Factura = nullptr;
    TQVNQuery *Query1 = nullptr;

    // The retention of the works invoice whose real invoice is NumeroFactura;
    // 0 outside the works program or without such a works invoice.
    Decimal ImporteRetencionFactura(int NumeroFactura);
    // The amounts of the works invoice; false, with Importes untouched, when
    // it or its tables cannot be read.
    bool CalcularImportesFacturaObra(int NumeroFactura, bool ConDecimalesMonedaBase, TImportesFacturaObra &Importes);
    // The coefficient of the bracket (COEFICOB) holding the amount; 0 when none.
    Decimal CoeficienteImporteObra(const Decimal &Importe);
};

extern TMDObra *MDObra;

} // namespace qvn
