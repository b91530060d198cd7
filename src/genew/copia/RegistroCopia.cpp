#include "RegistroCopia.h"

#include "Genecopi.h"

#include <genew/consultas/Genecsql.h>
#include <genew/core/AperturaTablas.h>
#include <genew/data/Funciones.h>
#include <genew/db/QVNTable.h>
#include <genew/informes/Genecinf.h>
#include <genew/maestros/FormMaestro.h>
#include <genew/modulo/EmpresasConsolidadas.h>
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

// The saved queries the query tool shows: the "SQL" rows of FILTRO of those
// descriptions; the copy asks its own questions.
void CopiarConsultasAOtrasEmpresas(const QStringList &Descripciones)
{
    if (!fGENECOPI || Descripciones.isEmpty())
        return;
    TQVNTable filtro;
    filtro.SetTableName(QStringLiteral("FILTRO"));
    if (!AperturaTablaOK(filtro))
        return;
    filtro.SetRange({QStringLiteral("SQL")}, {QStringLiteral("SQL")});
    QStringList literales;
    for (const QString &descripcion : Descripciones)
        literales << Entrecomillar(descripcion);
    filtro.SetFilter(QStringLiteral("Descripcion IN (") + literales.join(QStringLiteral(", ")) + QLatin1Char(')'));
    filtro.SetFiltered(true);
    fGENECOPI->CopiarRegistrosAOtrasEmpresas(&filtro, {});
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
    GanchosConsultasSQL().CopiarConsultasAOtrasEmpresas = &CopiarConsultasAOtrasEmpresas;
    GanchoSeleccionarEmpresasAConsolidar = &SeleccionarEmpresasAConsolidar;
}

} // namespace qvn
