// The data module's save dialog as the desktop runs it: a name proposed
// without its folder opens in the user's documents, not in the working folder
// that holds the databases.
#include <genew/menu/DialogosDocumentos.h>
#include <genew/modulo/ModuloDatos.h>
#include <support/TempFolder.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qvn;

TEST(DialogosDocumentos, ANameWithoutItsFolderOpensInTheUsersDocuments)
{
    // Stands in for the user's home, with a Documents folder of its own.
    test::TempFolder casa;
    ASSERT_TRUE(QDir(casa.Path()).mkdir(QStringLiteral("Documents")));
    // The environment belongs to the whole process, so both values are kept and put back after the
    // call.
    const QByteArray home = qgetenv("HOME"), config = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", casa.Path().toUtf8());
    // Qt may read the location of the documents from a file in this folder; pointing it at an
    // empty place leaves HOME/Documents as the answer.
    qputenv("XDG_CONFIG_HOME", casa.File(QStringLiteral(".config")).toUtf8());
    RegistrarDialogosDocumentos();
    QString carpeta, nombre;
    // Guardar blocks in the dialog's own event loop, so a timer running inside that loop reads the
    // dialog and rejects it.
    QTimer vigia;
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        if (auto *dialogo = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            carpeta = dialogo->directory().absolutePath();
            nombre = dialogo->selectedFiles().value(0);
            dialogo->reject();
        }
    });
    vigia.start(20);
    const QString elegido = TModuloDatos::DialogosArchivo().Guardar(
        QStringLiteral("Introducir el Nombre del Fichero PDF"), QStringLiteral("Archivos PDF (*.PDF)|*.PDF"),
        QStringLiteral("Factura 1.pdf"));
    vigia.stop();
    TModuloDatos::DialogosArchivo() = {};
    qputenv("HOME", home);
    // An empty value is taken as a variable that was not set.
    if (config.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", config);
    // A rejected dialog gives an empty name.
    EXPECT_EQ(elegido, QString());
    EXPECT_EQ(carpeta, QDir(casa.File(QStringLiteral("Documents"))).absolutePath());
    EXPECT_EQ(QFileInfo(nombre).fileName(), QStringLiteral("Factura 1.pdf"));
}
