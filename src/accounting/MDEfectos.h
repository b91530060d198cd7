// The bills data module (global instance MDEfectos): bills receivable (COBRO)
// and payable (PAGO) and their parameters (PARAEFEC, read at each call so a
// change on another workstation counts at once). It answers the sales and
// purchasing documents about grouping bills, accounted receivables and
// payables of issued invoices, numbers new grouping bills and gives the
// average supplier payment period. Every statement binds its values; a
// failed statement is warned and answered as a failure, never as data.
#pragma once

#include <platform/base/TDataModule.h>
#include <platform/rtl/Decimal.h>

#include <QString>
#include <QStringList>
#include <QVariant>

namespace qvn {

class TDataSet;
class TQVNTable;

class TMDEfectos : public TDataModule
{
    QVN_PUBLISHED
public:
    explicit TMDEfectos(TComponent *AOwner = nullptr);
    ~TMDEfectos() override;

    // The bills parameters (PARAEFEC); a company without them reads every value as empty.
    TQVNTable *Parametros = nullptr;
    QString Parametro(const QString &Campo);

    // The reference (year/number/order, or the same joined by ";") names a
    // bill whose number lies in the grouping range of its kind ("Cobro" or
    // "Pago", any case). A malformed reference or range gives false.
    bool EsEfectoAgrupacion(const QString &Tipo, const QString &Referencia);
    // The number for a new grouping bill of the kind: one past the highest in
    // its range (of the year, when the counter restarts each year), the start
    // of the range when there is none; 0 without a range or when the read failed.
    int SiguienteEfectoAgrupacion(int ElEjercicio, const QString &Tipo);
    // The grouped bills of the grouping bill on which Tabla stands take its
    // situation: a table on COBRO or PAGO, or a query whose statement reads
    // one of them; any other dataset changes nothing. False when the change failed.
    bool CambiarSituacionEfectosAgrupados(TDataSet *Tabla);
    // The current bill's amount at its rate, in the base currency's decimals.
    static Decimal ImporteEfectoAlCambio(TDataSet *Tabla);
    // The abbreviation of the current bill's currency; empty when there is none.
    static QString AbreviaturaMonedaEfecto(TDataSet *Tabla);
    // Where the receivable "year/number/order" is paid: name, company name,
    // address, postcode, town and province of the customer's payment address,
    // else of its invoice, else of its account; six empty texts for no bill
    // (or a failed read, warned).
    static QStringList DireccionPagoDocumento(const QString &NumeroDocumento);
    // A receivable past "Pendiente Aceptar", "Remesable" and "No Remesable".
    static bool EsEfectoCobroContabilizado(const QString &Situacion);
    // The payable is the refund of an issued invoice: negative bills are
    // managed, its order is 100 or more and its amount not negative.
    bool EsPagoDeFacturaEmitida(int Ejercicio, int NumeroEfecto, int NumeroOrden);
    // The average supplier payment period of a fiscal year in five
    // "Nombre=value" lines (values "#,##0.00"); an empty text when a read failed.
    QString InfoPeriodoMedioPagoProveedores(int Ejercicio, int PlazoLegalPago, const QDate &FechaInicio);
};

extern TMDEfectos *MDEfectos;

} // namespace qvn
