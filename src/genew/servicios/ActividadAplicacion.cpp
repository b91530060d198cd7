#include "ActividadAplicacion.h"

#include <genew/forms/MarcoFormularios.h>

#include <genew/data/ParametrosAplicacion.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/os/Clock.h>
#include <platform/ui/Application.h>
#include <platform/ui/Menus.h>

#include <QKeyEvent>

namespace qvn {

bool InactividadAgotada(const QDateTime &Ahora, const QDateTime &UltimaActividad, const QString &Minutos)
{
    const qint64 limite = Minutos.trimmed().toLongLong() * 60;
    return UltimaActividad.secsTo(Ahora) > limite;
}

TTimer *CrearTimerAplicacion(TComponent *Owner)
{
    auto *timer = new TTimer(Owner);
    timer->SetName(QStringLiteral("TimerAplicacion"));
    timer->SetInterval(15000);
    timer->SetOnTimer([timer](TComponent *) { TimerAplicacionTimer(timer); });
    MomentoUltimaActividad = Clock::Now();
    timer->SetEnabled(!ParametrosAplicacion.TiempoForzarTerminacionAplicacion.isEmpty());
    return timer;
}

void TimerAplicacionTimer(TTimer *Timer)
{
    if (!InactividadAgotada(Clock::Now(), MomentoUltimaActividad,
                            ParametrosAplicacion.TiempoForzarTerminacionAplicacion))
        return;
    if (Timer)
        Timer->SetEnabled(false);
    Application().Terminate();
}

TPosicionKeyPad PosicionKeyPad(const QRect &Form, const QRect &KeyPad, const QSize &Pantalla, const QString &Opciones)
{
    constexpr int hueco = 4;
    TPosicionKeyPad r{Form, KeyPad};
    if (Opciones.contains(QLatin1String("Posicion=Derecha"))) {
        r.Form.moveLeft((Pantalla.width() - (Form.width() + KeyPad.width() + hueco)) / 2);
        r.KeyPad.moveTop(r.Form.top() - (KeyPad.height() - Form.height()) / 2);
        r.KeyPad.moveLeft(r.Form.left() + Form.width() + hueco);
    } else if (Opciones.contains(QLatin1String("Posicion=Arriba"))) {
        r.Form.moveTop((Pantalla.height() - (Form.height() + KeyPad.height() + hueco)) / 2 + KeyPad.height());
        r.KeyPad.moveTop(r.Form.top() - KeyPad.height() - hueco);
    } else if (Opciones.contains(QLatin1String("Posicion=Abajo"))) {
        r.Form.moveTop((Pantalla.height() - (Form.height() + KeyPad.height() + hueco)) / 2);
        r.KeyPad.moveTop(r.Form.top() + Form.height() + hueco);
    } else {
        r.KeyPad.moveTopLeft(
            QPoint((Pantalla.width() - KeyPad.width()) / 2, (Pantalla.height() - KeyPad.height()) / 2));
    }
    return r;
}

bool ApplicationOnMessage(QObject *, QEvent *Event)
{
    if (Event->type() != QEvent::KeyPress && Event->type() != QEvent::ShortcutOverride)
        return false;
    const auto *tecla = static_cast<QKeyEvent *>(Event);
    TForm *principal = Application().MainForm();
    if (tecla->key() == Qt::Key_F1 && tecla->modifiers() == Qt::NoModifier &&
        ParametrosAplicacion.ModalidadInterfazOperativa == u"Lateral") {
        if (Event->type() == QEvent::KeyPress && principal && principal->HasMethod(QStringLiteral("AyudaDeClick")))
            principal->InvokeMethod(QStringLiteral("AyudaDeClick"), nullptr);
        return true;
    }
    if (tecla->key() == Qt::Key_F11 && tecla->modifiers() == Qt::AltModifier) {
        if (Event->type() == QEvent::KeyPress)
            EjecutarGancho(QStringLiteral("pbBuscarOpcionMenu"), principal);
        return true;
    }
    return false;
}

void RegistrarLiberacionForm(TForm *)
{
    TForm *principal = Application().MainForm();
    TForm *activo = principal ? principal->ActiveMDIChild() : nullptr;
    if (activo && ModuloDatos)
        ModuloDatos->RegistrarAccesoAPrograma(activo->Name(), activo->Caption(), QStringLiteral("Free"));
}

} // namespace qvn
