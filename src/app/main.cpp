// The program's entry point: starts the application shell.
#include <QApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dozazaz az Edovari"));
    QApplication::setApplicationVersion(QStringLiteral(QVN_VERSION));
    QTextStream(stdout) << QApplication::applicationName() << ' ' << QApplication::applicationVersion() << '\n';
    return 0;
}
