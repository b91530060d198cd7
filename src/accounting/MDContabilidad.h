// The accounting data module (global instance MDContabilidad): the
// accounting parameters (PARACONT) and the register lookups the tax returns
// read, and the services the sales documents call (fiscal year of a date,
// Intrastat entries of a document, the posted state of a receivable, the
// bills parameter on negative receivables). Accounting and bills are not
// built yet: each of those services is a named hook with the stand-in answer
// below, which those modules replace when they install theirs.
#pragma once

#include <platform/base/TDataModule.h>
#include <platform/rtl/Decimal.h>

#include <QDate>
#include <QString>
#include <functional>

namespace qvn {

class TQVNTable;

class TMDContabilidad : public TDataModule
{
    QVN_PUBLISHED
public:
    explicit TMDContabilidad(TComponent *AOwner = nullptr);
    ~TMDContabilidad() override;

    // The accounting parameters, opened on first use (created empty when the
    // company has none); a company without them reads every value as empty.
    TQVNTable *Parametros = nullptr;
    QString ParametrosRegimenIva();
    QString ParametrosCodigoCuentaHPAcreedIRPF();
    QString ParametrosCodigoCuentaHPDeudorIRPF();
    QString ParametrosGrupoPrestacionServicios();

    // One part of a rectified-invoice reference "year/number" as a whole
    // number text (0 for what is no number); empty for an empty reference.
    static QString GetValorCampoFraRectificada(const QString &NombreCampo, const QString &NumeroFacturaRectificada,
                                               const QString &Ejercicio);
    // The titles of the accounts of the entry's lines whose concept has the
    // function Tipo, sorted without repeats, joined by ", " and cut to
    // Caracteres; empty in a company without the accounting tables.
    QString GetDescripcionOperacion(const QString &Ejercicio, const QString &NumeroAsiento, const QString &Tipo,
                                    int Caracteres);
    // The total of an issued-invoice register row; 0 when there is none.
    Decimal CalculaTotalFacturaEmitida(const QString &Ejercicio, const QString &NumeroDocumento);

private:
    QString parametro(const QString &Campo);
};

extern TMDContabilidad *MDContabilidad;

struct TGanchosContabilidad
{
    // TMDContabilidad.GetEjercicio: the fiscal year of a date (stand-in: its calendar year).
    std::function<int(const QDate &Fecha)> GetEjercicio;
    // TMDContabilidad.EliminarPartidasIntrastat: deletes the entries of a
    // transaction type and origin document; false when it failed (stand-in:
    // nothing to delete, true).
    std::function<bool(const QString &TipoTransaccion, const QString &DocumentoOrigen, int EmpresaContable)>
        EliminarPartidasIntrastat;
    // TMDEfectos.EsEfectoCobroContabilizado: a receivable's situation is none of
    // "Pendiente Aceptar", "Remesable" and "No Remesable".
    std::function<bool(const QString &Situacion)> EsEfectoCobroContabilizado;
    // TMDEfectos.Parametros.GestionEfectosNegativos ("SI": the due dates of a
    // negative invoice are payables in PAGO from order 101, as the bills
    // module manages them; otherwise negative receivables; stand-in: "").
    std::function<QString()> GestionEfectosNegativos;
    // TMDEfectos.EsEfectoAgrupacion: the reference names a grouping of
    // receipts ("Cobro") or payables (stand-in: bills are not kept, false).
    std::function<bool(const QString &Referencia, const QString &Tipo)> EsEfectoAgrupacion;
    // TMDContabilidad.ContabilizarContraasiento: the entry of a year reversed on
    // a date; a text beginning "Error:" when it could not be (stand-in: always,
    // until accounting is installed).
    std::function<QString(int Ejercicio, int NumeroAsiento, const QDate &Fecha)> ContabilizarContraasiento;
};

TGanchosContabilidad &GanchosContabilidad();

} // namespace qvn
