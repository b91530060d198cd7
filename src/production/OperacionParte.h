// A work report as its posting reads it: the report's own figures and, when
// its order operation exists, what the operation and its order say.
#pragma once

#include "FuncionesProduccion.h"
#include "MDProduccion.h"

#include <QStringList>
#include <QVariantMap>

namespace qvn {

struct TMDProduccion::TOperacionParte
{
    int NumeroOrden = 0;
    int NumeroSecuencia = 0;
    bool Encontrada = false;
    QString CodigoComponente;
    int NumeroOperacion = 0;
    QString CodigoProceso;    // the report's centre
    QString ProcesoOperacion; // the operation's centre
    Decimal TiempoPreparacionPrev, TiempoEjecucionPrev;
    QString UnidadTiempo;
    bool Cronometrada = false;
    bool Encadenada = false; // "Sig:3"
    int CodigoCliente = 0;
    QStringList LotesReservados; // "component;batch" lines
    Decimal Terminada, Defectuosas, Recuperable, TiempoPreparacion, TiempoEjecucion;
    QString GradoAvance;

    // The report's row (all its columns) completed from its operation and order.
    static TOperacionParte Leer(const QVariantMap &Parte);
};

} // namespace qvn
