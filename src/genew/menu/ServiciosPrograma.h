// Joins the layers at start-up: the incidents the running service form
// records reach the data module's incident file; the company choice runs the
// record search (a plain pick list until the search dialogs exist).
#pragma once

#include <ServiciosAplicacion.h>

#include <QVariant>
#include <functional>

namespace genew {

class TEnlaceServicios : public qvn::IRegistroIncidencias
{
public:
    // Registers itself as the incident recorder of Servicios.
    explicit TEnlaceServicios(qvn::TServiciosAplicacion &Servicios);
    ~TEnlaceServicios() override;

    void GeneracionIncidenciaAplicacion(const QString &Descripcion, const QString &Condiciones,
                                        qvn::TComponent *Sender) override;

private:
    qvn::TServiciosAplicacion &servicios_;
};

// The record search restricted by a condition: the first key value of the
// chosen row in Valores; false when the user cancels. Tests replace it.
extern std::function<bool(const QString &Tabla, int Indice, const QString &Filtro, QVariantList &Valores)>
    BuscarDatoFiltrado;

} // namespace genew
