// The companies a consolidated listing covers: the codes the user picks in the
// company chooser of the copy-to-companies dialog, which that dialog's layer
// installs at start-up. An empty list means the active company alone.
#pragma once

#include <QStringList>
#include <QVariant>

#include <functional>

namespace qvn {

extern QStringList ListaEmpresasAConsolidar;

// The chooser: the chosen codes as a list, Null when the user cancels.
extern std::function<void(QVariant &Empresas)> GanchoSeleccionarEmpresasAConsolidar;

// ListaEmpresasAConsolidar becomes the companies the user picks; empty when
// the chooser is cancelled or not installed.
void CrearListaEmpresasAConsolidar();

} // namespace qvn
