/*
 * Makes the shipping data module and forms available to the rest of the program by name, and fills
 * two hooks through which delivery notes reach them. The data module and the transport form are
 * built inside lambdas, so they come into being when those are invoked and not at registration.
 */
#include "RegistroEnvios.h"

#include "Facteenv.h"
#include "Factempa.h"
#include "Factexpt.h"
#include "Factfdca.h"
#include "Factleen.h"
#include "Factletq.h"
#include "Factlpaq.h"
#include "MDServiciosWeb.h"

#include <genew/forms/RegistroModulos.h>
#include <platform/base/ApplicationRegistry.h>
#include <platform/rtl/ScopeGuard.h>
#include <sales/DocumentosAlbaran.h>

namespace qvn {

void RegistrarModulosEnvios()
{
    RegistrarModuloDatos(QStringLiteral("TMDServiciosWeb"),
                         [](TComponent *AOwner) -> TComponent * { return new TMDServiciosWeb(AOwner); });
}

void RegistrarFormsEnvios()
{
    RegistrarMaestro<TfFACTEMPA>(DeclaracionListaEmpaque);
    RegistrarMaestro<TfFACTFDCA>(DeclaracionDeCA);
    GanchosAlbaran().AgregarDocumentoAux = [](TForm *DeCA, int NumeroDocumentoAux, const QString &Modo) {
        // The hook receives a plain TForm; a null pointer or a form of another class is ignored.
        if (auto *form = dynamic_cast<TfFACTFDCA *>(DeCA))
            form->AgregarDocumentoAux(NumeroDocumentoAux, Modo);
    };
    RegistrarClaseForm(QStringLiteral("fFACTEXPT"), ClaseForm<TfFACTEXPT>());
    RegistrarClaseForm(QStringLiteral("fFACTEENV"), ClaseForm<TfFACTEENV>());
    RegistrarClaseForm(QStringLiteral("fFACTLEEN"), ClaseForm<TfFACTLEEN>());
    RegistrarClaseForm(QStringLiteral("fFACTLETQ"), ClaseForm<TfFACTLETQ>());
    RegistrarClaseForm(QStringLiteral("fFACTLPAQ"), ClaseForm<TfFACTLPAQ>());
    GanchosAlbaran().ExpedicionTransporte = [](int NumeroAlbaran) {
        auto *expedicion = TForm::Create<TfFACTEXPT>(&TApplicationRegistry::Instance());
        // Frees the form on leaving, also when loading or showing it raises.
        const auto liberar = OnScopeExit([expedicion] { expedicion->Free(); });
        // The number must be set before the data is initialised for that delivery note.
        expedicion->NumeroAlbaran = NumeroAlbaran;
        expedicion->InizializaDatos();
        expedicion->ShowModal();
    };
}

} // namespace qvn
