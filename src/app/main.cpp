// The program's entry point: starts the application shell and writes on
// standard output what the start did (settings file, databases, company),
// each line as it happens.
// With "--screenshot FILE" it saves a picture of the main window once a
// company is active, writes the window's caption (a virtual display has no
// title bar) as the last line and ends (scripts/run uses it under a virtual
// display). A message box the start raises meanwhile is answered as Enter
// would, its text written as a "message: " line. "--abrir WHAT" (with
// --screenshot) first opens a window, a menu item's name or caption, a form
// registered by its name or keys such as "Alt+F11", and the picture is of the
// window that opens; when it
// names none of them the run ends with code 3 and no picture.
// "--modalidad MODE" stores the interface mode to start in as the user's
// choice (the user's section of the INI file), as the personal
// configuration does; a first run of an installation uses "Tabulada".
//
// "--desbloquear CODIGO [I=archivo]" clears the failed-login count of a user
// locked out by wrong keys, in the installation of the INI file (QVNWIN.INI
// of the working folder by default), and ends; it needs no display.
#include "Arranque.h"

#include <genew/core/InstalacionInicial.h>
#include <genew/core/ParametrosArranque.h>
#include <genew/data/ArchivosINI.h>
#include <genew/dialogs/Genemens.h>
#include <genew/forms/Lanzador.h>
#include <genew/menu/Pedimenu.h>
#include <genew/modulo/DesbloqueoUsuario.h>
#include <platform/os/Identity.h>
#include <platform/os/ZonaHoraria.h>
#include <platform/ui/Application.h>
#include <platform/ui/Menus.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QKeySequence>
#include <QTextStream>
#include <QTimer>

#include <cstring>
#include <memory>

namespace {

int Desbloquear(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList argumentos = QCoreApplication::arguments().mid(1);
    const int opcion = argumentos.indexOf(QStringLiteral("--desbloquear"));
    const QString codigo = argumentos.value(opcion + 1);
    argumentos.remove(opcion, qMin(2, argumentos.size() - opcion));
    if (codigo.isEmpty()) {
        QTextStream(stderr) << "Uso: qvnpedidos --desbloquear CODIGO [I=archivo]\n";
        return 2;
    }
    const QString ini =
        qvn::RutaArchivoINI(qvn::LeerLineaComandos(argumentos).ParametroArchivoINI, QDir::currentPath() + u'/');
    const qvn::ResultadoDesbloqueo resultado = qvn::DesbloquearUsuario(ini, codigo);
    QTextStream(resultado.Ok ? stdout : stderr) << resultado.Mensaje << '\n';
    return resultado.Ok ? 0 : 1;
}

// The value after Opcion, both taken out of Argumentos; empty without it.
QString TomarOpcion(QStringList &Argumentos, const QString &Opcion)
{
    const int indice = Argumentos.indexOf(Opcion);
    if (indice < 0)
        return {};
    const QString valor = Argumentos.value(indice + 1);
    Argumentos.remove(indice, qMin(2, Argumentos.size() - indice));
    return valor;
}

void EscribirLinea(const QString &Linea)
{
    QTextStream(stdout) << Linea << '\n' << Qt::flush;
}

void GrabarModalidad(const QStringList &Argumentos, const QString &Modalidad)
{
    const QString ini =
        qvn::RutaArchivoINI(qvn::LeerLineaComandos(Argumentos).ParametroArchivoINI, QDir::currentPath() + u'/');
    const QString usuario = qvn::LoginUserName();
    qvn::GrabarValorArchivoINI(ini, qvn::SeccionConfiguracion + u' ' + (usuario.isEmpty() ? "Unknown" : usuario),
                               QStringLiteral("ModalidadInterfazOperativa"), Modalidad);
}

// While a picture is awaited, a message box is answered as Enter would.
void ContestarMensajes(QObject *Contexto)
{
    auto *reloj = new QTimer(Contexto);
    QObject::connect(reloj, &QTimer::timeout, [] {
        auto *caja = dynamic_cast<qvn::TfGENEMENS *>(QApplication::activeModalWidget());
        if (!caja || !caja->isVisible())
            return;
        EscribirLinea(QStringLiteral("message: ") + qvn::MensajeTexto);
        caja->SetModalResult(qvn::mrOk);
    });
    reloj->start(300);
}

// Opens what --abrir names: a menu item of the main window by its name or its
// caption, a form registered by its name ("fCCOMPEDI", which no menu item
// opens), or keys; false, said on standard error, when it names none of them.
bool Abrir(qvn::TfPEDIMENU *Principal, const QString &Que)
{
    if (qvn::TMenuItem *item = qvn::app::ItemMenuPrincipal(*Principal, Que); item && item->OnClick()) {
        item->OnClick()(item);
        return true;
    }
    if (const qvn::TFormClass clase = qvn::ClaseFormRegistrada(Que)) {
        qvn::TForm *form = nullptr;
        qvn::LlamarPrograma(clase, form, Que);
        return form != nullptr;
    }
    const QKeySequence teclas = QKeySequence::fromString(Que, QKeySequence::PortableText);
    if (teclas.isEmpty() || teclas[0].key() == Qt::Key_unknown) {
        QTextStream(stderr) << "No hay ninguna opción de menú ni teclas \"" << Que << "\" que abrir.\n";
        return false;
    }
    const QKeyCombination tecla = teclas[0];
    QWidget *destino = QApplication::focusWidget() ? QApplication::focusWidget() : Principal;
    QKeyEvent pulsar(QEvent::KeyPress, tecla.key(), tecla.keyboardModifiers());
    QKeyEvent soltar(QEvent::KeyRelease, tecla.key(), tecla.keyboardModifiers());
    QApplication::sendEvent(destino, &pulsar);
    QApplication::sendEvent(destino, &soltar);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    qvn::LeerZonaHorariaUnaVez();
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--desbloquear") == 0)
            return Desbloquear(argc, argv);
    qvn::TGuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dozazaz az Edovari"));
    QApplication::setApplicationVersion(QStringLiteral(QVN_VERSION));
    qvn::app::InstalarTraduccionesQt();

    QStringList argumentos = QApplication::arguments().mid(1);
    const QString captura = TomarOpcion(argumentos, QStringLiteral("--screenshot"));
    const QString abrir = TomarOpcion(argumentos, QStringLiteral("--abrir"));
    const QString modalidad = TomarOpcion(argumentos, QStringLiteral("--modalidad"));
    if (!modalidad.isEmpty())
        GrabarModalidad(argumentos, modalidad);
    if (!captura.isEmpty())
        ContestarMensajes(&app);

    int codigo = 0;
    // Each line is written when the start learns it: a dialog may block the start, or the run end there.
    qvn::TfPEDIMENU *principal = qvn::app::Arrancar(argumentos, codigo, nullptr, EscribirLinea);
    if (principal) {
        if (!captura.isEmpty()) {
            // Windows shown before anything is opened: the picture is of one that appears after.
            auto antes = std::make_shared<QWidgetList>();
            const auto fotografiar = [principal, captura, antes, &codigo] {
                QWidget *ventana = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : principal;
                if (!QApplication::activeModalWidget())
                    for (QWidget *w : QApplication::topLevelWidgets())
                        if (w->isVisible() && w->windowType() == Qt::Window && !antes->contains(w))
                            ventana = w;
                codigo = ventana->grab().save(captura) ? 0 : 2;
                EscribirLinea(ventana->windowTitle());
                QApplication::exit(0);
            };
            QTimer::singleShot(1500, principal, [principal, abrir, fotografiar, antes, &codigo] {
                if (abrir.isEmpty()) {
                    fotografiar();
                    return;
                }
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (w->isVisible())
                        antes->append(w);
                // The window opened may be modal: the picture is taken from within its loop.
                QTimer::singleShot(1500, principal, fotografiar);
                if (!Abrir(principal, abrir)) {
                    codigo = 3;
                    QApplication::exit(codigo);
                }
            });
        }
        const int resultado = app.exec();
        if (captura.isEmpty())
            codigo = principal->CodigoSalida() != 0 ? principal->CodigoSalida() : resultado;
    } else {
        app.processEvents();
    }
    qvn::app::Terminar();
    return codigo;
}
