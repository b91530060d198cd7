// The program's entry point: starts the application shell and writes on
// standard output what the start did (settings file, databases, company),
// each line as it happens.
// With "--screenshot FILE" it saves a picture of the main window once a
// company is active, writes the window's caption (a virtual display has no
// title bar) as the last line and ends (scripts/run uses it under a virtual
// display).
//
// "--desbloquear CODIGO [I=archivo]" clears the failed-login count of a user
// locked out by wrong keys, in the installation of the INI file (QVNWIN.INI
// of the working folder by default), and ends; it needs no display.
#include "Arranque.h"

#include <genew/core/ParametrosArranque.h>
#include <genew/menu/Pedimenu.h>
#include <genew/modulo/DesbloqueoUsuario.h>
#include <platform/ui/Application.h>

#include <QDir>
#include <QTextStream>
#include <QTimer>

#include <cstring>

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

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--desbloquear") == 0)
            return Desbloquear(argc, argv);
    qvn::TGuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dozazaz az Edovari"));
    QApplication::setApplicationVersion(QStringLiteral(QVN_VERSION));

    QStringList argumentos = QApplication::arguments().mid(1);
    QString captura;
    const int opcion = argumentos.indexOf(QStringLiteral("--screenshot"));
    if (opcion >= 0) {
        captura = argumentos.value(opcion + 1);
        argumentos.remove(opcion, qMin(2, argumentos.size() - opcion));
    }

    int codigo = 0;
    // Each line is written when the start learns it: a dialog may block the start, or the run end there.
    qvn::TfPEDIMENU *principal = qvn::app::Arrancar(argumentos, codigo, nullptr, [](const QString &linea) {
        QTextStream(stdout) << linea << '\n' << Qt::flush;
    });
    if (principal) {
        if (!captura.isEmpty())
            QTimer::singleShot(1500, principal, [principal, captura, &codigo] {
                codigo = principal->grab().save(captura) ? 0 : 2;
                QTextStream(stdout) << principal->Caption() << '\n';
                QApplication::quit();
            });
        const int resultado = app.exec();
        if (captura.isEmpty())
            codigo = principal->CodigoSalida() != 0 ? principal->CodigoSalida() : resultado;
    } else {
        app.processEvents();
    }
    qvn::app::Terminar();
    return codigo;
}
