// The quality data module (global instance MDCalidad): the company's quality
// parameters (PARACALI) and the quality rules other modules ask for: the
// category of a supplier from the demerit points of its receipt inspections,
// whether a batch has pending inspections, whether an inspection may be
// skipped by the supplier's inspection level, whether an order operation has
// an inspection that counts pieces, and the calibration dates of measuring
// equipment. Every rule reads the parameters' first row. Queries that fail
// give their neutral value (a count 0, a lookup false or 0); no rule raises.
#pragma once

#include <platform/base/TDataModule.h>
#include <platform/rtl/DateTime.h>

#include <QString>

namespace qvn {

class TQVNTable;

class TMDCalidad : public TDataModule
{
    QVN_PUBLISHED
public:
    explicit TMDCalidad(TComponent *AOwner = nullptr);
    ~TMDCalidad() override;

    // PARACALI, opened on its first row at creation.
    TQVNTable *Parametros = nullptr;
    // A parameter of the current row by its column name; empty when missing.
    QString Parametro(const QString &Campo);
    QString GenerarInformesNC() { return Parametro(QStringLiteral("GenerarInformesNC")); }
    QString GenerarInfInspPedidoC() { return Parametro(QStringLiteral("GenerarInfInspPedidoC")); }
    QString GenerarInfInspRecepcion() { return Parametro(QStringLiteral("GenerarInfInspRecepcion")); }
    QString GenerarInfInspOF() { return Parametro(QStringLiteral("GenerarInfInspOF")); }

    // "A", "B", "C", "D" or "?", and the quality index of the supplier's
    // receipts of the period in IQS (-1 when there is nothing to judge).
    QString CategoriaProveedor(int CodigoProveedor, TDateTime DesdeFecha, TDateTime HastaFecha, double &IQS);
    // The batch of the article comes from a manufacturing order with a report still "Pendiente".
    bool TieneInspeccionesPendientes(const QString &CodigoArticulo, const QString &NumeroLote);
    // The next inspection of this supplier, article and range may be skipped.
    bool EsInspeccionExenta(int CodigoProveedor, const QString &CodigoArticulo, const QString &CodigoGama);
    // The operation's inspections, or its control ranges, count pieces.
    bool HayInspeccionConPiezasContables(int NumeroOrden, int NumeroSecuencia);
    // The latest calibration of the equipment; 0 when there is none.
    TDateTime FechaUltimaCalibracion(const QString &CodigoEquipo);
    // The next calibration date recomputed from the last one and the interval,
    // or asked when there is no calibration; a date fixed by hand is kept.
    void AjustaFechaProximaCalibracion(const QString &CodigoEquipo);
    // The equipment in service due for calibration at a date (its next date
    // less its notice days): rows by CR LF, fields by "|": next date, code,
    // description; ordered by the next date.
    QString GetEquiposSinCalibrar(TDateTime DesdeFecha);
};

extern TMDCalidad *MDCalidad;

// The category a quality index reaches against the thresholds A to D ("?" below D).
QString CategoriaDeIQS(double IQS, double NivelA, double NivelB, double NivelC, double NivelD);

} // namespace qvn
