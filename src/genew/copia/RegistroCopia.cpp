#include "RegistroCopia.h"

#include "Genecopi.h"

#include <genew/core/AperturaTablas.h>
#include <genew/db/QVNTable.h>
#include <genew/informes/Genecinf.h>
#include <genew/maestros/FormMaestro.h>
#include <platform/base/ApplicationRegistry.h>

namespace qvn {

namespace {

// The designer's report is the FILTRO row of its group and name; the
// designer has asked its own question already.
void CopiarInformeAOtrasEmpresas(const QString &NombreTabla, const QString &Descripcion)
{
    if (!fGENECOPI)
        return;
    TQVNTable filtro;
    filtro.SetTableName(QStringLiteral("FILTRO"));
    if (!AperturaTablaOK(filtro))
        return;
    filtro.SetRange({NombreTabla, Descripcion}, {NombreTabla, Descripcion});
    fGENECOPI->CopiarRegistrosAOtrasEmpresas(&filtro, QStringLiteral("SinPreguntar"));
}

} // namespace

void RegistrarCopiaRegistros()
{
    if (!fGENECOPI)
        fGENECOPI = TForm::Create<TfGENECOPI>(&TApplicationRegistry::Instance());
    ServiciosMaestro().CopiarRegistrosAOtrasEmpresas = [](TQVNTable *Tabla, const QString &Opciones) {
        if (fGENECOPI)
            fGENECOPI->CopiarRegistrosAOtrasEmpresas(Tabla, Opciones);
    };
    GanchosDisenador().CopiarRegistrosAOtrasEmpresas = &CopiarInformeAOtrasEmpresas;
}

} // namespace qvn
