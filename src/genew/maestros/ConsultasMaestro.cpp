#include "ConsultasMaestro.h"

#include <genew/data/Mensajes.h>
#include <genew/dialogs/FuncionesComponentes.h>
#include <genew/forms/Lanzador.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/os/Clock.h>
#include <platform/ui/StdCtrls.h>

namespace qvn {

namespace {

QString TextoFecha(const QDate &Fecha)
{
    return Fecha.toString(QStringLiteral("dd/MM/yyyy"));
}

void Rellenar(TForm &Form, const QList<TRellenoConsulta> &Rellenos, const QString &Clave)
{
    const auto [desde, hasta] = RangoUltimoAno(Clock::Today());
    for (const TRellenoConsulta &r : Rellenos) {
        TComponent *control = Form.FindComponent(QString::fromUtf8(r.Control));
        if (auto *casilla = dynamic_cast<TCheckBox *>(control)) {
            casilla->SetChecked(true);
        } else if (auto *opcion = dynamic_cast<TRadioButton *>(control)) {
            // Chosen as a click chooses it, so the query orders its rows by it.
            if (!opcion->Checked())
                opcion->click();
        } else if (auto *edit = dynamic_cast<TEdit *>(control)) {
            edit->SetText(r.Valor == TValorConsulta::Codigo  ? Clave
                          : r.Valor == TValorConsulta::Desde ? desde
                          : r.Valor == TValorConsulta::Hasta ? hasta
                                                             : QStringLiteral("1"));
        }
    }
}

} // namespace

QPair<QString, QString> RangoUltimoAno(const QDate &Hoy)
{
    const QDate ultimo(Hoy.year(), Hoy.month(), Hoy.daysInMonth());
    return {TextoFecha(ultimo.addDays(-365)), TextoFecha(ultimo)};
}

TForm *AbrirConsultaMaestro(const TConsultaMaestro &Consulta, const QString &Codigo)
{
    if (!ModuloDatos ||
        !ModuloDatos->AccesoProgramaAutorizado(SesionAplicacion.CodigoUsuario, QString::fromUtf8(Consulta.Derecho)))
        return nullptr;
    const QString nombre = QString::fromUtf8(Consulta.Form);
    const TFormClass clase = ClaseFormRegistrada(nombre);
    if (!clase) {
        MensajeInformacion(QStringLiteral("¡El programa ") + QString::fromUtf8(Consulta.Entrada) +
                           QStringLiteral(" no está disponible en esta versión!"));
        return nullptr;
    }
    TForm *form = nullptr;
    LlamarPrograma(clase, form, nombre);
    if (!form)
        return nullptr;
    Rellenar(*form, Consulta.Antes, Codigo);
    EjecutarMetodo(form, QString::fromUtf8(Consulta.Aplicar), form);
    Rellenar(*form, Consulta.Despues, Codigo);
    return form;
}

} // namespace qvn
