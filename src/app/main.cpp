// The program's entry point: starts the application shell and writes on
// standard output what the start did (settings file, databases, company).
// With "--screenshot FILE" it saves a picture of the main window once a
// company is active, writes the window's caption (a virtual display has no
// title bar) as the last line and ends (scripts/run uses it under a virtual
// display).
#include "Arranque.h"

#include <genew/menu/Pedimenu.h>
#include <platform/ui/Application.h>

#include <QTextStream>
#include <QTimer>

int main(int argc, char **argv)
{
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
    qvn::app::ResumenArranque resumen;
    qvn::TfPEDIMENU *principal = qvn::app::Arrancar(argumentos, codigo, &resumen);
    {
        QTextStream salida(stdout);
        for (const QString &linea : resumen.Lineas())
            salida << linea << '\n';
    }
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
