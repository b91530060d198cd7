/*
 * Assigns the assistant's functions to hook variables and hook tables that lower-level code calls,
 * so control later flows from those callers into this library. Nothing runs at registration except
 * the assignments and the form class entry.
 */
#include "RegistroAsistente.h"

#include "ConfiguracionIA.h"
#include "Dictado.h"
#include "Geneciag.h"
#include "Genemdia.h"
#include "OpenAIClient.h"

#include <genew/configuracion/Genepara.h>
#include <genew/consultas/Genecsql.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/documentacion/Genedoce.h>
#include <genew/forms/GanchosPrograma.h>
#include <genew/forms/Lanzador.h>
#include <genew/forms/MarcoFormularios.h>
#include <genew/servicios/RutinasServicio.h>

#include <QDir>

namespace qvn {

void RegistrarAsistente()
{
    RegistrarClaseForm(QStringLiteral("fGENEMDIA"), ClaseForm<TfGENEMDIA>());
    AbrirAsistenteIA = AbrirAsistente;
    // The text handed over by the caller is ignored: the query starts with an empty question and
    // only the origin mark.
    GanchosConsultasSQL().ConsultarIA = [](const QString &) {
        return ConsultarIA(QString(), QStringLiteral("Origen:GetTransactSQL(FullAccess)"));
    };
    GanchosFormularios().insert(QStringLiteral("ActivarDesactivarDictado"),
                                [](TForm *, TComponent *Control) { ActivarDesactivarDictado(Control); });
    GanchosDocumentacion().AbrirGrabadoraAudio = AbrirGrabadoraAudio;
    // Settings are read at each call, so a key or model changed after start-up is the one used.
    LimpiarContextoIA = [] {
        const TConfiguracionIA cfg = LeerConfiguracionIA();
        TOpenAIClient(cfg.ClaveAPI, cfg.Modelo).ResetAllContext();
    };
    // The context files are installed in the working folder, where the assistant window reads them.
    GanchosArranque().WarmUpCoreVectorStore = [](const QString &Clave, const QString &Modelo,
                                                 const QStringList &Archivos) {
        // Bare file names become full paths here, since the warm-up would otherwise depend on the
        // current directory.
        QStringList rutas;
        for (const QString &archivo : Archivos)
            rutas.append(QDir(ParametrosAplicacion.DirectorioTrabajo).filePath(archivo));
        TOpenAIClient::WarmUpCoreVectorStore(Clave, Modelo, rutas);
    };
}

} // namespace qvn
