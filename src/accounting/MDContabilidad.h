// The accounting and bills services the sales documents call (fiscal year of
// a date, Intrastat entries of a document, the posted state of a
// receivable, the bills parameter on negative receivables). Accounting and
// bills are not built yet: each service is a named hook with the stand-in
// answer below, which those modules replace when they install theirs.
#pragma once

#include <QDate>
#include <QString>
#include <functional>

namespace qvn {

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
    // TMDEfectos.Parametros.GestionEfectosNegativos ("SI": negative invoices
    // keep their due dates as receivables; stand-in: "").
    std::function<QString()> GestionEfectosNegativos;
    // TMDEfectos.EsEfectoAgrupacion: the reference names a grouping of
    // receipts ("Cobro") or payables (stand-in: bills are not kept, false).
    std::function<bool(const QString &Referencia, const QString &Tipo)> EsEfectoAgrupacion;
};

TGanchosContabilidad &GanchosContabilidad();

} // namespace qvn
