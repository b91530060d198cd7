/*
 * Picks the key and the model by name out of one decrypted parameter text; without a data module
 * both come back empty, meaning not configured.
 */
#include "ConfiguracionIA.h"

#include <genew/data/Encriptacion.h>
#include <genew/data/Funciones.h>
#include <genew/modulo/ModuloDatos.h>

namespace qvn {

TConfiguracionIA LeerConfiguracionIA()
{
    if (!ModuloDatos)
        return {};
    const QString cfg =
        DescifrarSecretosMemo(ModuloDatos->CampoParamGenerales(QStringLiteral("CfgIAG")), ClavesSecretasIAG());
    return {ValorParametro(QStringLiteral("ChatGPTAPIKey"), cfg), ValorParametro(QStringLiteral("LangModel"), cfg)};
}

} // namespace qvn
