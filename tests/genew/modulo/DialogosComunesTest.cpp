// The data module's shared dialogs: their set-up, and Execute through the
// routines the shell installs (scripted here).
#include <support/datos/ModuloFixture.h>

#include <QGuiApplication>

using namespace qvn;
using namespace qvn::test;

namespace {

// The routines behind the dialogs are static, shared by the whole program. The tests install
// lambdas that capture their locals by reference, so TearDown clears the routines before the next
// test can reach them.
class DialogosComunes : public ModuloFixture
{
protected:
    void TearDown() override
    {
        // Assigning an empty value drops both file routines, Guardar and Abrir, at once.
        TModuloDatos::DialogosArchivo() = {};
        TPrintDialog::Mostrar = nullptr;
        TFontDialog::Mostrar = nullptr;
        TPrinterSetupDialog::Mostrar = nullptr;
        TColorDialog::Mostrar = nullptr;
        ModuloFixture::TearDown();
    }
};

TEST_F(DialogosComunes, FileDialogsStartWithTheirTitleAndTextFilter)
{
    TModuloDatos &M = Modulo();
    EXPECT_EQ(M.OpenDialog1.Title, "Abrir Archivo");
    EXPECT_EQ(M.OpenDialog1.Filter, "Archivos de Texto (*.TXT)|*.TXT|Todos los Archivos (*.*)|*.*");
    EXPECT_EQ(M.SaveDialog1.Filter, M.OpenDialog1.Filter);
    // The family is compared with the application's font, as the default depends on the machine
    // that runs the test.
    EXPECT_EQ(M.FontDialog1.Font.family(), QGuiApplication::font().family());
    EXPECT_TRUE(M.PrintDialog1.OpcionImprimirAArchivo);
    EXPECT_TRUE(M.PrintDialog1.OpcionPaginas);
}

// An Execute that returns true leaves the routine's values in the dialog. One that returns false
// leaves the dialog as it was.
TEST_F(DialogosComunes, EachDialogRunsItsRoutineAndACancelKeepsTheValues)
{
    TModuloDatos &M = Modulo();
    // Nothing installed: every dialog is cancelled.
    M.SaveDialog1.FileName = "antes.txt";
    EXPECT_FALSE(M.SaveDialog1.Execute());
    EXPECT_FALSE(M.OpenDialog1.Execute());
    EXPECT_FALSE(M.PrintDialog1.Execute());
    EXPECT_FALSE(M.FontDialog1.Execute());
    EXPECT_FALSE(M.PrinterSetupDialog1.Execute());
    EXPECT_FALSE(M.ColorDialog1.Execute());
    EXPECT_EQ(M.SaveDialog1.FileName, "antes.txt");

    // What the routines receive, in the order they are called.
    QStringList Vistos;
    // A file routine gets the title, filter and proposed name and returns the chosen path, which
    // Execute stores in FileName.
    TModuloDatos::DialogosArchivo().Guardar = [&](const QString &Titulo, const QString &Filtro,
                                                  const QString &Propuesto) {
        Vistos << "Guardar " + Titulo + "|" + Filtro + "|" + Propuesto;
        return QString("/tmp/elegido.txt");
    };
    // An empty path is how a file routine says the user cancelled.
    TModuloDatos::DialogosArchivo().Abrir = [&](const QString &Titulo, const QString &, const QString &) {
        Vistos << "Abrir " + Titulo;
        return QString();
    };
    // The print, font, printer and colour routines work on the dialog itself and tell by their
    // result whether it was accepted.
    TPrintDialog::Mostrar = [&](TPrintDialog &D) {
        // Noted before the name is replaced, so the list shows the printer that was proposed.
        Vistos << "Imprimir " + D.PrinterName;
        D.PrinterName = "Oficina";
        D.FromPage = 2;
        D.ToPage = 3;
        return true;
    };
    TFontDialog::Mostrar = [&](TFontDialog &D) {
        D.Font = QFont("Liberation Serif", 14);
        return true;
    };
    TPrinterSetupDialog::Mostrar = [&](TPrinterSetupDialog &D) {
        Vistos << "Configurar " + D.PrinterName;
        D.PrinterName = "Almacen";
        D.Apaisado = true;
        return true;
    };
    TColorDialog::Mostrar = [&](TColorDialog &) { return false; };
    M.SaveDialog1.Title = "Guardar como";
    EXPECT_TRUE(M.SaveDialog1.Execute());
    EXPECT_EQ(M.SaveDialog1.FileName, "/tmp/elegido.txt");
    // A name put in before the call, to see that a cancel does not blank it.
    M.OpenDialog1.FileName = "previo.txt";
    EXPECT_FALSE(M.OpenDialog1.Execute());
    EXPECT_EQ(M.OpenDialog1.FileName, "previo.txt");
    M.PrintDialog1.PrinterName = "Predeterminada";
    EXPECT_TRUE(M.PrintDialog1.Execute());
    EXPECT_EQ(M.PrintDialog1.PrinterName, "Oficina");
    EXPECT_EQ(M.PrintDialog1.FromPage, 2);
    EXPECT_TRUE(M.FontDialog1.Execute());
    EXPECT_EQ(M.FontDialog1.Font.pointSize(), 14);
    M.PrinterSetupDialog1.PrinterName = "Oficina";
    EXPECT_TRUE(M.PrinterSetupDialog1.Execute());
    EXPECT_EQ(M.PrinterSetupDialog1.PrinterName, "Almacen");
    EXPECT_TRUE(M.PrinterSetupDialog1.Apaisado);
    M.ColorDialog1.Color = Qt::red;
    EXPECT_FALSE(M.ColorDialog1.Execute());
    EXPECT_EQ(M.ColorDialog1.Color, QColor(Qt::red));
    // Four entries, since the font and colour routines note nothing. The first one shows that the
    // changed title and the earlier "antes.txt" reached the routine.
    EXPECT_EQ(Vistos, QStringList({"Guardar Guardar como|Archivos de Texto (*.TXT)|*.TXT|Todos los Archivos "
                                   "(*.*)|*.*|antes.txt",
                                   "Abrir Abrir Archivo", "Imprimir Predeterminada", "Configurar Oficina"}));
}

} // namespace
