/*
 * Maps each form name to the class that implements it, the name being the class name without its
 * leading T.
 */
#include "RegistroListadosPedidos.h"

#include "Pedicweb.h"
#include "Pedidped.h"
#include "Pedilcnf.h"
#include "Pedilcnw.h"
#include "Pedilped.h"
#include "Pedilpee.h"
#include "Pedispar.h"
#include "Pedisped.h"

#include <genew/forms/Lanzador.h>

namespace qvn {

void RegistrarFormsListadosPedidos()
{
    // Callers use these texts as keys, so renaming one means changing whoever opens the form by
    // it. Registration has to come before the first opening by name.
    RegistrarClaseForm(QStringLiteral("fPEDILCNF"), ClaseForm<TfPEDILCNF>());
    RegistrarClaseForm(QStringLiteral("fPEDILCNW"), ClaseForm<TfPEDILCNW>());
    RegistrarClaseForm(QStringLiteral("fPEDICWEB"), ClaseForm<TfPEDICWEB>());
    RegistrarClaseForm(QStringLiteral("fPEDILPEE"), ClaseForm<TfPEDILPEE>());
    RegistrarClaseForm(QStringLiteral("fPEDIDPED"), ClaseForm<TfPEDIDPED>());
    RegistrarClaseForm(QStringLiteral("fPEDILPED"), ClaseForm<TfPEDILPED>());
    RegistrarClaseForm(QStringLiteral("fPEDISPED"), ClaseForm<TfPEDISPED>());
    RegistrarClaseForm(QStringLiteral("fPEDISPAR"), ClaseForm<TfPEDISPAR>());
}

} // namespace qvn
