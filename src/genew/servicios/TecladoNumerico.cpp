#include <genew/servicios/TecladoNumerico.h>

#include <genew/servicios/ActividadAplicacion.h>
#include <genew/shell/Geneinic.h>
#include <platform/base/ApplicationRegistry.h>
#include <platform/ui/StdCtrls.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>

namespace qvn {

TfGENEKPAD *fGENEKPAD = nullptr;

namespace {

constexpr int kTecla = 48;
constexpr int kMargen = 4;

// The pad's rows, left to right; "Intro" takes the last column of the two bottom rows.
const char *const kTeclas[4][4] = {
    {"7", "8", "9", "←"},
    {"4", "5", "6", "-"},
    {"1", "2", "3", "Intro"},
    {"0", "", ",", ""},
};

struct TPeticionKeyPad
{
    QPointer<TForm> Form;
    QString Opciones;
};

TPeticionKeyPad &Peticion()
{
    static TPeticionKeyPad peticion;
    return peticion;
}

// Lives with the Qt application, so a new application in the same process gets a new timer.
QTimer *TimerKeyPad()
{
    static QPointer<QTimer> timer;
    if (!timer) {
        timer = new QTimer(QCoreApplication::instance());
        timer->setObjectName(QStringLiteral("TimerKeyPad"));
        timer->setInterval(100);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, [] { TimerKeyPadTimer(); });
    }
    return timer;
}

bool TecladoNumericoActivado()
{
    return fGENEINIC && fGENEINIC->Servicios().TecladoNumericoActivado == u"SI";
}

void EnviarTecla(QWidget *Destino, int Tecla, const QString &Texto)
{
    QKeyEvent pulsada(QEvent::KeyPress, Tecla, Qt::NoModifier, Texto);
    QCoreApplication::sendEvent(Destino, &pulsada);
    QKeyEvent soltada(QEvent::KeyRelease, Tecla, Qt::NoModifier, Texto);
    QCoreApplication::sendEvent(Destino, &soltada);
}

} // namespace

TfGENEKPAD::TfGENEKPAD(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fGENEKPAD"))
{
    SetCaption(QStringLiteral("Teclado Numérico"));
    SetFormStyle(TFormStyle::fsStayOnTop);
    // A touch on the pad must leave the focus where the user is typing.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    setWindowFlag(Qt::Tool);
    SetClientSize(2 * kMargen + 4 * kTecla, 2 * kMargen + 4 * kTecla);
    for (int fila = 0; fila < 4; ++fila)
        for (int columna = 0; columna < 4; ++columna) {
            const QString tecla = QString::fromUtf8(kTeclas[fila][columna]);
            if (tecla.isEmpty())
                continue;
            const bool intro = tecla == u"Intro";
            const int ancho = tecla == u"0" ? 2 * kTecla : kTecla;
            const TBounds b{kMargen + columna * kTecla, kMargen + fila * kTecla, ancho, intro ? 2 * kTecla : kTecla};
            Add<TButton>(this, QStringLiteral("pbTecla%1%2").arg(fila).arg(columna), b, [this, tecla](TButton &boton) {
                boton.SetCaption(tecla);
                boton.setFocusPolicy(Qt::NoFocus);
                boton.SetOnClick([this, tecla](TComponent *) { PulsarTecla(tecla); });
            });
        }
}

TfGENEKPAD::~TfGENEKPAD()
{
    if (fGENEKPAD == this)
        fGENEKPAD = nullptr;
}

void TfGENEKPAD::PulsarTecla(const QString &Tecla)
{
    QWidget *destino = ParentForm ? ParentForm->focusWidget() : nullptr;
    if (!destino)
        return;
    if (Tecla == u"←")
        EnviarTecla(destino, Qt::Key_Backspace, {});
    else if (Tecla == u"Intro")
        EnviarTecla(destino, Qt::Key_Return, QStringLiteral("\r"));
    else if (Tecla == u",")
        EnviarTecla(destino, Qt::Key_Comma, Tecla);
    else if (Tecla == u"-")
        EnviarTecla(destino, Qt::Key_Minus, Tecla);
    else
        EnviarTecla(destino, Qt::Key_0 + Tecla.toInt(), Tecla);
}

void ActivarKeyPad(TForm *ParentForm, const QString &Opciones)
{
    Peticion() = {ParentForm, Opciones};
    TimerKeyPad()->start();
}

void TimerKeyPadTimer()
{
    TimerKeyPad()->stop();
    if (!TecladoNumericoActivado())
        return;
    TForm *form = Peticion().Form;
    if (!fGENEKPAD)
        fGENEKPAD = TForm::Create<TfGENEKPAD>(&TApplicationRegistry::Instance());
    const QScreen *pantalla = (form ? form : static_cast<QWidget *>(fGENEKPAD))->screen();
    const QRect formulario = form ? form->frameGeometry() : QRect();
    const TPosicionKeyPad sitio = PosicionKeyPad(formulario, fGENEKPAD->frameGeometry(),
                                                 pantalla ? pantalla->size() : QSize(), Peticion().Opciones);
    if (form)
        form->move(sitio.Form.topLeft());
    fGENEKPAD->move(sitio.KeyPad.topLeft());
    fGENEKPAD->ParentForm = form;
    // Shown without being activated: the focus stays in the form.
    fGENEKPAD->show();
    fGENEKPAD->raise();
    if (form)
        form->BringToFront();
}

void DesactivarKeyPad()
{
    if (fGENEKPAD && fGENEKPAD->isVisible())
        fGENEKPAD->Free();
}

} // namespace qvn
