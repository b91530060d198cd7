/*
 * Connects accounting to the rest of the program at start-up. It registers the database objects
 * and a factory for each of two data modules, then fills the callbacks through which
 * TMDContabilidad opens the distribution dialog and the detail viewer. Last, it points the hooks
 * in GanchosContabilidad at the accounting members.
 */
#include "RegistroContabilidad.h"

#include "Contiana.h"
#include "MDContabilidad.h"
#include "MDEfectos.h"
#include "ObjetosBDContabilidad.h"

#include <genew/forms/RegistroModulos.h>
#include <genew/lists/Genevdet.h>
#include <platform/ui/StdCtrls.h>

namespace qvn {

void RegistrarModulosContabilidad()
{
    RegistrarObjetosBDContabilidad();
    RegistrarModuloDatos(QStringLiteral("TMDContabilidad"),
                         [](TComponent *AOwner) -> TComponent * { return new TMDContabilidad(AOwner); });
    RegistrarModuloDatos(QStringLiteral("TMDEfectos"),
                         [](TComponent *AOwner) -> TComponent * { return new TMDEfectos(AOwner); });
    TMDContabilidad::DialogoRepartoAnalitica() = [](const TOrigenRepartoAnalitica &Origen, const QString &Etiqueta,
                                                    bool CentrosCoste) {
        // The dialog has no owner and lives on the stack, so it is destroyed on return and the
        // rows leave as a copy.
        TfCONTIANA dialogo(nullptr);
        dialogo.EtiquetaReparto->SetCaption(Etiqueta);
        dialogo.ImporteOrigen = Origen.ImporteOrigen;
        dialogo.EsDelDebe = Origen.EsDelDebe;
        dialogo.TipoRepartoAnalitica = Origen.TipoRepartoAnalitica;
        dialogo.CodigoCuenta = Origen.CodigoCuenta;
        dialogo.NumeroDocumento = Origen.NumeroDocumento;
        // The origin's data is copied in beforehand, so it is already set when either initialiser
        // runs.
        if (CentrosCoste)
            dialogo.InicializaDatosCC();
        else
            dialogo.InicializaDatos();
        dialogo.ShowModal();
        return dialogo.Filas();
    };
    TMDContabilidad::VisorDetalle() = [](const QString &Titulo, const QString &Sentencia, const QString &Columnas) {
        VerDetalleConsulta(Titulo, Sentencia, Columnas, {});
    };
    TGanchosContabilidad &ganchos = GanchosContabilidad();
    ganchos.GetEjercicio = [](const QDate &Fecha) { return TMDContabilidad::GetEjercicio(Fecha); };
    ganchos.EliminarPartidasIntrastat = &TMDContabilidad::EliminarPartidasIntrastat;
    ganchos.ContabilizarContraasiento = [](int Ejercicio, int NumeroAsiento, const QDate &Fecha) {
        // Without an active data module the answer begins with the same words as a failed
        // ContabilizarContraasiento, so callers need a single test for both.
        return MDContabilidad ? MDContabilidad->ContabilizarContraasiento(Ejercicio, NumeroAsiento, Fecha)
                              : QStringLiteral("Error: No ha sido posible grabar el asiento. Mensaje: la "
                                               "contabilidad de la empresa no está activa.");
    };
}

} // namespace qvn
