// The assistant's settings as its units read them: the key and language
// model of the general parameters' assistant record (the key stored encrypted,
// decrypted only here, in memory).
#pragma once

#include <QString>

namespace qvn {

struct TConfiguracionIA
{
    QString ClaveAPI;
    QString Modelo;
};

// From the active company's general parameters (CfgIAG).
TConfiguracionIA LeerConfiguracionIA();

} // namespace qvn
