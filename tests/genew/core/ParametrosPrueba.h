// Fresh run-time settings for one test, put back to their defaults after it.
#pragma once

#include <genew/data/ParametrosAplicacion.h>

struct ParametrosPrueba
{
    ParametrosPrueba() { qvn::ParametrosAplicacion = {}; }
    ~ParametrosPrueba() { qvn::ParametrosAplicacion = {}; }
    qvn::TParametrosAplicacion *operator->() { return &qvn::ParametrosAplicacion; }
};
