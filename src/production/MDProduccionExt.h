// The production hook module (global instance MDProduccionExt): a customised
// build could replace single production services by switching their hooks on
// in the hook list (":Name:Name:"). This system switches none on, so every
// service runs its own code; each hook answers as a replaced service that
// does nothing.
#pragma once

#include "MDProduccion.h"

namespace qvn {

class TMDProduccionExt : public TDataModule
{
    QVN_PUBLISHED
public:
    explicit TMDProduccionExt(TComponent *AOwner = nullptr);
    ~TMDProduccionExt() override;

    // The switched-on hooks, each name closed by ":" and the list opened by
    // one; empty unless a customised build fills it, cleared at the end.
    static QString &MetodosImplementados();

    void ModuloDatosCreate(TComponent *Sender);

    QVariant SituacionOperacionVar(int NumeroOrden, int NumeroSecuencia, const QString &Campos, const QDateTime &Fecha);
    Decimal CalculaPrecioCosteUnitarioDesglosadoTeorico(int NumeroOrden, int NumeroSecuencia, TDesgloseCoste &Desglose);
    Decimal CalculaPrecioCosteUnitarioDesglosado(int NumeroOrden, int NumeroSecuencia, TDesgloseCoste &Desglose,
                                                 const QDateTime &Fecha);
    bool RecalculaEntradas(int NumeroOrden, const QString &CodigoComponente);
    void CalculaCostesOF(int NumeroOrden, TCostesOF &Costes, const QString &CodigoComponente, const QDateTime &Fecha);
    bool ActualizarParte(const TClaveParte &Clave);
    bool DesactualizarParte(const TClaveParte &Clave);
    bool GenerarPartePorDefecto(int CodigoOperario, int NumeroOrden, int NumeroSecuencia, const QDateTime &FechaInicio,
                                const QDateTime &HoraInicio, const QDateTime &FechaFinal, const QDateTime &HoraFinal,
                                const QString &Modo);
    Decimal TiempoMaximoOperacion(const QString &CodigoOperacion);
    bool CerrarOperaciones(int NumeroOrden, int CodigoOperario, const QDateTime &FechaParte, const QString &Modo);
    bool CerrarOrden(int NumeroOrden, int CodigoOperario, const QDateTime &FechaFinalizacion, const QString &Modo);
};

extern TMDProduccionExt *MDProduccionExt;

} // namespace qvn
