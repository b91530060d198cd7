// The set-up the data benchmarks share: a data folder holding the general
// database and company 1's, the service form's connections on them, a
// message service that shows nothing, and the data module over them; and
// the median of a round's times.
#pragma once

#include <genew/data/Mensajes.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/sql/SqlEngine.h>

#include <memory>
#include <vector>

namespace qvn::bench {

// Shows nothing; questions get RespuestaPreguntas (none by default).
class MensajesBench : public IServicioMensajes
{
public:
    explicit MensajesBench(QString RespuestaPreguntas = {}) : respuesta_(std::move(RespuestaPreguntas)) {}
    void Mensaje(const QString &Tipo, const QString &, QString &Respuesta, const QString &) override
    {
        if (Tipo == u"C" && !respuesta_.isEmpty())
            Respuesta = respuesta_;
    }
    QString GradoSilencioProceso() const override { return {}; }
    QString MensajeProceso() const override { return {}; }
    void SetMensajeProceso(const QString &) override {}

private:
    QString respuesta_;
};

class EntornoModulo
{
public:
    explicit EntornoModulo(const QString &Carpeta, const QString &RespuestaPreguntas = {});
    ~EntornoModulo();
    EntornoModulo(const EntornoModulo &) = delete;
    EntornoModulo &operator=(const EntornoModulo &) = delete;

    TModuloDatos &Modulo() { return *modulo_; }
    // A fresh data module, as a company activation makes.
    void ReiniciarModulo();
    std::shared_ptr<sql::Connection> Empresa() const;
    std::shared_ptr<sql::Connection> General() const;

private:
    TComponent servicio_;
    MensajesBench mensajes_;
    std::unique_ptr<TModuloDatos> modulo_;
};

double Mediana(std::vector<double> Tiempos);
// CPU seconds of this thread: on a shared machine the wall clock measures the neighbours too.
double SegundosCPUHilo();

} // namespace qvn::bench
