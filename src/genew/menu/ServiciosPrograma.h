// Joins the layers at start-up: the message shortcuts of every unit and the
// data module's incident file reach the running service form's services;
// the company database connection follows the active company; and the
// company choice runs the record search (a plain pick list until the search
// dialogs exist).
#pragma once

#include <Mensajes.h>
#include <ServiciosAplicacion.h>

#include <QVariant>
#include <functional>

namespace genew {

class TEnlaceServicios : public qvn::IServicioMensajes, public qvn::IRegistroIncidencias
{
public:
    // Registers itself as the message service and as the incident recorder of Servicios.
    explicit TEnlaceServicios(qvn::TServiciosAplicacion &Servicios);
    ~TEnlaceServicios() override;

    void Mensaje(const QString &tipo, const QString &texto, QString &respuesta, const QString &valorDefecto) override;
    QString GradoSilencioProceso() const override;
    QString MensajeProceso() const override;
    void SetMensajeProceso(const QString &texto) override;
    void GeneracionIncidenciaAplicacion(const QString &Descripcion, const QString &Condiciones,
                                        qvn::TComponent *Sender) override;

private:
    qvn::TServiciosAplicacion &servicios_;
    QString mensajeProceso_;
};

// Points the connection "Database" of the service form at the company's
// database, creating the database when it does not exist yet.
bool ActivarBaseDatosEmpresa(int CodEmpresa);

// Adds company 1 (and its database) to an empty company table.
bool AsegurarEmpresaInicial();

// The record search restricted by a condition: the first key value of the
// chosen row in Valores; false when the user cancels. Tests replace it.
extern std::function<bool(const QString &Tabla, int Indice, const QString &Filtro, QVariantList &Valores)>
    BuscarDatoFiltrado;

} // namespace genew
