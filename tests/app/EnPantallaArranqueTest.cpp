// The program started as main() starts it, on a virtual display with a
// window manager, and typed into as a person types: each key goes where the
// window system's focus is, and each question is a real box answered with
// its keys. A grid that keeps Enter, a box without a focused button or a
// focus lost after a message shows here as the wrong row or a stuck test.
#include <app/Arranque.h>

#include <genew/data/Encriptacion.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/dialogs/Genemens.h>
#include <genew/maestros/FormMaestro.h>
#include <genew/menu/Pedimenu.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/data/DataSource.h>
#include <platform/ui/Application.h>
#include <platform/ui/Menus.h>
#include <support/TempFolder.h>
#include <support/ventanas/EnPantalla.h>

#include <QDir>
#include <QProcess>
#include <QTableView>

#include <gtest/gtest.h>

using namespace qvn;
using namespace qvn::test;

namespace {

class EnPantallaArranque : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVN_SOLO_EN_PANTALLA();
        anterior = QDir::currentPath();
        QDir::setCurrent(carpeta.Path());
        ParametrosAplicacion = TParametrosAplicacion();
        SesionAplicacion = TSesionAplicacion();
    }
    void TearDown() override
    {
        if (anterior.isEmpty())
            return;
        app::Terminar();
        Application().ResetTerminated();
        QDir::setCurrent(anterior);
    }

    // A first start as the administrator; its notices (the new look) are
    // answered with Enter as they come, as the start ends or just after.
    TfPEDIMENU *Arrancar()
    {
        QTimer avisos;
        QObject::connect(&avisos, &QTimer::timeout, [] {
            QWidget *aviso = QApplication::activeModalWidget();
            if (aviso && aviso->isActiveWindow())
                QTest::keyClick(aviso->windowHandle(), Qt::Key_Return);
        });
        avisos.start(50);
        int codigo = 0;
        TfPEDIMENU *ventana = app::Arrancar(
            {QStringLiteral("U=ADMIN"), QStringLiteral("P=") + EncriptarTextoQVN(QStringLiteral("clave-prueba"))},
            codigo);
        QTest::qWait(500);
        avisos.stop();
        if (ventana) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(ventana, 20000)); // a loaded machine is slow to activate it
        }
        return ventana;
    }

    // The program started, Monedas opened from its menu item and a new row begun with F5.
    TFormMaestro *MonedaNueva()
    {
        principal = Arrancar();
        if (!principal)
            return nullptr;
        dynamic_cast<TMenuItem *>(principal->FindComponent(QStringLiteral("Monedas1")))->Click();
        auto *monedas = dynamic_cast<TFormMaestro *>(principal->Instancia(QStringLiteral("fFACTMONE")));
        if (!monedas || !Esperar([monedas] { return monedas->isActiveWindow(); }, 20000))
            return nullptr;
        Pulsar(Qt::Key_F5);
        return monedas;
    }

    // A currency row as the company's database keeps it.
    QString Fila(int Codigo)
    {
        QProcess sqlite;
        sqlite.start(QStringLiteral("sqlite3"),
                     {carpeta.File(QStringLiteral("qvnmodelo1.db")),
                      QStringLiteral("SELECT Descripcion || '|' || Abreviatura || '|' || ifnull(Cambio, '') || '|' || "
                                     "ifnull(Redondeo, '') || '|' || ifnull(Decimales, '') FROM MONEDA "
                                     "WHERE Codigo = %1")
                          .arg(Codigo)});
        sqlite.waitForFinished();
        return QString::fromUtf8(sqlite.readAllStandardOutput()).trimmed();
    }

    // The text of every box answered, in order.
    QStringList respondidas;
    void ResponderCon(const QString &Teclas, QWidget *Anterior = nullptr)
    {
        AlAparecerModal(
            [this, Teclas](QWidget &) {
                respondidas << MensajeTexto;
                Teclear(Teclas);
            },
            Anterior);
    }

    test::TempFolder carpeta;
    QString anterior;
    TfPEDIMENU *principal = nullptr;
};

} // namespace

// A currency typed with Enter lands in its columns; a value the column
// refuses is said, and the keys go back to the cell; F6 and Enter answer
// "No" and keep the row.
TEST_F(EnPantallaArranque, ACurrencyTypedWithEnterLandsInItsColumns)
{
    TFormMaestro *monedas = MonedaNueva();
    ASSERT_NE(monedas, nullptr);
    ResponderCon(QStringLiteral("\r"));
    // Código is proposed; Redondeo keeps its "SI"; Decimales takes no letter.
    Teclear(QStringLiteral("\rEuro\rEUR\r1\r\rx\r"));
    EXPECT_TRUE(Esperar([this] { return !respondidas.isEmpty(); }));
    EXPECT_EQ(respondidas, QStringList{QStringLiteral("¡El dato introducido no es válido! Repita por favor.")});
    ASSERT_TRUE(Esperar([monedas] {
        return monedas->DBGrid1->View()->isAncestorOf(QApplication::focusWidget()) ||
               monedas->DBGrid1->View()->hasFocus();
    }));
    Pulsar(Qt::Key_Backspace);
    Teclear(QStringLiteral("2\r"));
    monedas->pbConforme->Click();
    EXPECT_EQ(Fila(1), QStringLiteral("Euro|EUR|1|SI|2"));

    respondidas.clear();
    ResponderCon(QStringLiteral("\r"));
    monedas->Table1->First();
    Pulsar(Qt::Key_F6);
    EXPECT_TRUE(Esperar([this] { return !respondidas.isEmpty(); }));
    EXPECT_EQ(Fila(1), QStringLiteral("Euro|EUR|1|SI|2"));
}

// Closing the main window with a row being typed asks first; Enter answers
// the default ("No": do not cancel it) and the row is saved before the run ends.
TEST_F(EnPantallaArranque, ClosingTheMainWindowAsksAboutARowBeingTyped)
{
    TFormMaestro *monedas = MonedaNueva();
    ASSERT_NE(monedas, nullptr);
    Teclear(QStringLiteral("\rDolar\rUSD"));
    ResponderCon(QStringLiteral("\r"));
    principal->close();
    EXPECT_EQ(respondidas.size(), 1);
    EXPECT_TRUE(respondidas.value(0).startsWith(QStringLiteral("Hay registros de Maestro de Monedas")));
    EXPECT_TRUE(Application().Terminated());
    EXPECT_EQ(Fila(1), QStringLiteral("Dolar|USD|0|SI|0"));
}
