// The data modules of the company: the main data module first, then those of
// the business subsystems in their fixed order, each created only when its
// module has registered itself here (modules not built yet are skipped).
// All are owned by the application and freed before a company change.
#pragma once

#include <QStringList>
#include <functional>
#include <platform/base/TComponent.h>

namespace qvn {

class TModuloDatos;

using TClaseModuloDatos = std::function<qvn::TComponent *(qvn::TComponent *AOwner)>;

// The classes of the company's data modules after TModuloDatos, in creation order.
const QStringList &OrdenModulosDatos();

// Registers the factory of a class named in OrdenModulosDatos; false for any other name.
bool RegistrarModuloDatos(const QString &Clase, TClaseModuloDatos Crear);

// Creates TModuloDatos and, when a company is active, the registered modules
// in order. Returns the main data module.
TModuloDatos *CrearModulosDatos();

} // namespace qvn
