/*
 * Ties each form name to the class that builds it. Two forms go through RegistrarMaestro, which
 * also takes a declaration, and the other five register just a name and a class, so the strings
 * must match the names callers use.
 */
#include "RegistroRutas.h"

#include "Prodeopa.h"
#include "Prodldhr.h"
#include "Prodldra.h"
#include "Prodoexp.h"
#include "Prodoimp.h"
#include "Prodruta.h"
#include "Prqrldr2.h"

namespace qvn {

void RegistrarFormsRutas()
{
    RegistrarMaestro<TfPRODRUTA>(DeclaracionRutas);
    RegistrarMaestro<TfPRODEOPA>(DeclaracionEspecificacionesOperacion);
    RegistrarClaseForm(QStringLiteral("fPRODLDHR"), ClaseForm<TfPRODLDHR>());
    RegistrarClaseForm(QStringLiteral("fPRODLDRA"), ClaseForm<TfPRODLDRA>());
    RegistrarClaseForm(QStringLiteral("fPRODOEXP"), ClaseForm<TfPRODOEXP>());
    RegistrarClaseForm(QStringLiteral("fPRODOIMP"), ClaseForm<TfPRODOIMP>());
    RegistrarClaseForm(QStringLiteral("fPRQRLDR2"), ClaseForm<TfPRQRLDR2>());
}

} // namespace qvn
