// The program started as main() starts it, on a virtual display with a
// window manager, and typed into as a person types: each key goes where the
// window system's focus is, and each question is a real box answered with
// its keys. A grid that keeps Enter, a box without a focused button or a
// focus lost after a message shows here as the wrong row or a stuck test.
#include <app/Arranque.h>

#include <genew/core/ConexionInicial.h>
#include <genew/core/ServicioSQL.h>
#include <genew/data/Encriptacion.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNDatabase.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/dialogs/Genemens.h>
#include <genew/forms/FormsRegistrados.h>
#include <genew/forms/Lanzador.h>
#include <genew/maestros/FormMaestro.h>
#include <genew/menu/Pedimenu.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <masters/Factceca.h>
#include <platform/data/DataSource.h>
#include <platform/data/Field.h>
#include <platform/sql/SqlEngine.h>
#include <platform/ui/Application.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>
#include <quotations/Ocliofer.h>
#include <support/TempFolder.h>
#include <support/ventanas/EnPantalla.h>

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTableView>

#include <functional>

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
        // Notices are still answered while the window waits to be active: on a loaded machine one comes late.
        if (ventana) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(ventana, 20000)); // a loaded machine is slow to activate it
        }
        avisos.stop();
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

    // What the sqlite3 program reads from a database file of the folder.
    QString Leer(const char *Archivo, const QString &Sentencia)
    {
        QProcess sqlite;
        sqlite.start(QStringLiteral("sqlite3"), {carpeta.File(QString::fromLatin1(Archivo)), Sentencia});
        sqlite.waitForFinished();
        return QString::fromUtf8(sqlite.readAllStandardOutput()).trimmed();
    }
    // A currency row as the company's database keeps it.
    QString Fila(int Codigo)
    {
        return Leer("qvnmodelo1.db",
                    QStringLiteral("SELECT Descripcion || '|' || Abreviatura || '|' || ifnull(Cambio, '') || '|' || "
                                   "ifnull(Redondeo, '') || '|' || ifnull(Decimales, '') FROM MONEDA WHERE Codigo = %1")
                        .arg(Codigo));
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

    // Opens every form the modules registered, in turn, hands each one that
    // shows to Revisar and closes it; a notice a form shows is accepted, a
    // question it asks answered with Esc, and a row it began is cancelled.
    void CadaFormRegistrado(const std::function<void(const QString &Nombre, TForm &Form)> &Revisar)
    {
        QTimer esc;
        QObject::connect(&esc, &QTimer::timeout, [] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || !modal->windowHandle())
                return;
            // A notice has its one button; anything else is left with Esc.
            static const QStringList avisos = {"Advertencia", "Error", "Información"};
            QTest::keyClick(modal->windowHandle(),
                            avisos.contains(modal->windowTitle()) ? Qt::Key_Return : Qt::Key_Escape);
        });
        esc.start(100);
        for (const QString &nombre : FormsRegistrados()) {
            TForm *form = nullptr;
            LlamarPrograma(ClaseFormRegistrada(nombre), form, nombre, QStringLiteral("Create"));
            QPointer<TForm> abierto(form);
            Esperar([&abierto] { return !abierto || abierto->isVisible(); }, 10000);
            QTest::qWait(50);
            if (abierto && abierto->isVisible())
                Revisar(nombre, *abierto);
            if (abierto) {
                if (auto *tabla = dynamic_cast<TDataSet *>(abierto->FindComponent(QStringLiteral("Table1"))))
                    if (tabla->Active() && tabla->State() != TDataSetState::dsBrowse)
                        tabla->Cancel();
                abierto->Close();
            }
            QTest::qWait(20);
        }
        esc.stop();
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

// F3 reaches "Aceptar" and Enter there presses it: the row typed is saved
// and the next one started; closing the window then drops that untouched
// row without a question.
TEST_F(EnPantallaArranque, F3ThenEnterSavesAndAnUntouchedNewRowIsDroppedOnClosing)
{
    TFormMaestro *monedas = MonedaNueva();
    ASSERT_NE(monedas, nullptr);
    Teclear(QStringLiteral("\rYen\rJPY"));
    Pulsar(Qt::Key_F3);
    EXPECT_TRUE(Esperar([monedas] { return monedas->pbConforme->hasFocus(); }));
    Pulsar(Qt::Key_Return);
    EXPECT_EQ(Fila(1), QStringLiteral("Yen|JPY|0|SI|0"));
    EXPECT_EQ(monedas->Table1->State(), TDataSetState::dsInsert);

    // A question here would be a box left unanswered, which fails the test.
    QPointer<TFormMaestro> ventana(monedas);
    monedas->Close();
    EXPECT_TRUE(Esperar([&ventana] { return ventana.isNull() || !ventana->isVisible(); }));
    EXPECT_EQ(Leer("qvnmodelo1.db", QStringLiteral("SELECT COUNT(*) FROM MONEDA")), QStringLiteral("1"));
}

// The customer-article grid on a fresh folder, typed into as a person does:
// the customer's code, then one price in the grid; leaving the row stores
// it, closing the window drops the grid's table. A second window keeps its
// own rows meanwhile.
TEST_F(EnPantallaArranque, AGridPriceTypedIsStoredAndTheWindowLeavesNoTableBehind)
{
    principal = Arrancar();
    ASSERT_NE(principal, nullptr);
    ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("CLIENTE"), QStringLiteral("ARTICULO"), QStringLiteral("TARIFA"),
                                    QStringLiteral("CLIEARTI"), QStringLiteral("CLIEARTR")}));
    auto empresa = ConexionServicio(QStringLiteral("Database"))->Conexion();
    empresa->Execute(QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre, Tarifa) VALUES (10, 'Diez', 1), "
                                    "(11, 'Once', 1)"));
    empresa->Execute(QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('A', 'Tornillo'), "
                                    "('B', 'Tuerca'), ('C', 'Arandela')"));
    empresa->Execute(QStringLiteral("INSERT INTO TARIFA (CodigoArticulo, NumeroTarifa, Precio) VALUES ('A', 1, 10), "
                                    "('B', 1, 4), ('C', 1, 2)"));

    // Types a customer's code into a grid's code edit and a price into its first row.
    const auto precio = [](TfFACTCECA *Rejilla, const QString &Cliente, const QString &Precio) {
        ASSERT_TRUE(Esperar([Rejilla] { return Rejilla->EditCodigoMaestro->hasFocus(); }, 20000));
        Teclear(Cliente + QStringLiteral("\t"));
        ASSERT_TRUE(Esperar([Rejilla] { return Rejilla->Temporal->RecordCount() == 3; }));
        QTableView *vista = Rejilla->DBGrid1->View();
        QTest::mouseClick(vista->viewport(), Qt::LeftButton, {},
                          vista->visualRect(vista->model()->index(0, 1)).center());
        for (int i = 0; i < 20 && Rejilla->DBGrid1->SelectedField() &&
                        Rejilla->DBGrid1->SelectedField()->FieldName() != u"PrecioVenta";
             ++i)
            Pulsar(Qt::Key_Right);
        ASSERT_EQ(Rejilla->DBGrid1->SelectedField()->FieldName(), QStringLiteral("PrecioVenta"));
        ASSERT_TRUE(Rejilla->DBGrid1->View()->hasFocus());
        // Typing opens the cell with the price typed in place of the one
        // shown (F2 on an amount would open the calculator instead).
        Teclear(Precio);
        Pulsar(Qt::Key_Down);
    };
    dynamic_cast<TMenuItem *>(principal->FindComponent(QStringLiteral("EspecificacionesClienteArtculo1")))->Click();
    auto *rejilla = dynamic_cast<TfFACTCECA *>(principal->Instancia(QStringLiteral("fFACTCECA")));
    ASSERT_NE(rejilla, nullptr);
    EXPECT_EQ(rejilla->Caption(), QStringLiteral("Especificaciones de Cliente-Artículo"));
    precio(rejilla, QStringLiteral("10"), QStringLiteral("12"));
    EXPECT_EQ(Leer("qvnmodelo1.db", QStringLiteral("SELECT CodigoCliente || '|' || CodigoArticulo || '|' || "
                                                   "PrecioVenta FROM CLIEARTI")),
              QStringLiteral("10|A|12"));

    auto *otra = TForm::Create<TfFACTCECA>(principal);
    otra->Show();
    precio(otra, QStringLiteral("11"), QStringLiteral("7"));
    const QString tabla = rejilla->Temporal->TableName().section(u'.', -1);
    const QString otraTabla = otra->Temporal->TableName().section(u'.', -1);
    EXPECT_NE(tabla, otraTabla);
    ASSERT_TRUE(rejilla->Temporal->FindKey({QStringLiteral("A")}));
    EXPECT_EQ(rejilla->Temporal->FieldByName(QStringLiteral("PrecioVenta"))->AsString(), QStringLiteral("12"));
    ASSERT_TRUE(otra->Temporal->FindKey({QStringLiteral("A")}));
    EXPECT_EQ(otra->Temporal->FieldByName(QStringLiteral("PrecioVenta"))->AsString(), QStringLiteral("7"));
    EXPECT_EQ(Leer("qvnmodelo1.db", QStringLiteral("SELECT group_concat(CodigoCliente || '|' || CodigoArticulo || "
                                                   "'|' || PrecioVenta, '/') FROM CLIEARTI")),
              QStringLiteral("10|A|12/11|A|7"));

    for (TForm *form : {static_cast<TForm *>(otra), static_cast<TForm *>(rejilla)})
        form->Close();
    QTest::qWait(200);
    for (const QString &nombre : {tabla, otraTabla})
        EXPECT_EQ(
            Leer("qvngeneral.db",
                 QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = '%1'").arg(nombre.section(u'.', -1))),
            QStringLiteral("0"))
            << nombre.toStdString();
}

// Every form a module registered opens wholly inside the main window's client
// area on the 1280 x 800 screen (a window of its own, inside the screen), and
// no label it shows is narrower than its text.
TEST_F(EnPantallaArranque, EveryRegisteredFormOpensInsideTheWindowWithItsLabelsWhole)
{
    principal = Arrancar();
    ASSERT_NE(principal, nullptr);
    const QRect pantalla = QGuiApplication::primaryScreen()->availableGeometry();
    QStringList fuera, cortadas;
    CadaFormRegistrado([&](const QString &nombre, TForm &form) {
        const auto medidas = [](const QRect &r) {
            return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        };
        if (QMdiSubWindow *marco = form.MdiSubWindow()) {
            const QRect area(QPoint(0, 0), marco->mdiArea()->viewport()->size());
            if (!area.contains(marco->geometry()))
                fuera << nombre + u' ' + medidas(marco->geometry()) + QStringLiteral(" en ") + medidas(area);
            // Its whole form shows in the window: none of its bars is cut off at the window's edge.
            const QRect visible = marco->contentsRect();
            if (form.width() > visible.width() || form.height() > visible.height())
                fuera << nombre + QStringLiteral(" recortado: ") + medidas(form.geometry()) + QStringLiteral(" en ") +
                             medidas(visible);
        } else if (!pantalla.contains(form.frameGeometry())) {
            fuera << nombre + u' ' + medidas(form.frameGeometry()) + QStringLiteral(" en la pantalla");
        }
        // A label counts when it shows on its page: one of a page not in view counts, one hidden does not.
        const auto enSuPagina = [&form](const QWidget *w) {
            for (; w && w != &form; w = w->parentWidget())
                if (w->isHidden() && !qobject_cast<const QStackedWidget *>(w->parentWidget()))
                    return false;
            return true;
        };
        for (const QLabel *etiqueta : form.findChildren<QLabel *>())
            if (enSuPagina(etiqueta) && !etiqueta->wordWrap() && !etiqueta->text().trimmed().isEmpty() &&
                etiqueta->width() < etiqueta->sizeHint().width())
                cortadas << QStringLiteral("%1.%2 \"%3\" %4 < %5")
                                .arg(nombre, etiqueta->objectName(), etiqueta->text())
                                .arg(etiqueta->width())
                                .arg(etiqueta->sizeHint().width());
    });
    // A child window larger than the area opens at the area's size with its whole form in it; a window of its
    // own, as the dashboard, counts the frame the window manager adds after it was sized.
    EXPECT_EQ(fuera, QStringList()) << fuera.join(u'\n').toStdString();
    EXPECT_EQ(cortadas, QStringList()) << cortadas.join(u'\n').toStdString();
}

// On every form a module registered, Enter from the field the form opens on
// goes in the reading order of the page in view: each field it reaches lies
// below the one before, or to its right (on its row, or at the head of the
// next column), and shows on the screen (never a field of another page). The
// walk ends at a grid, a button, a memo or after 40 steps.
TEST_F(EnPantallaArranque, EnterWalksEveryRegisteredFormInReadingOrder)
{
    principal = Arrancar();
    ASSERT_NE(principal, nullptr);
    const auto esCampo = [](const QWidget *w) {
        return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w) ||
               qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QCheckBox *>(w) ||
               qobject_cast<const QRadioButton *>(w);
    };
    // A combo's or a spin box's line edit stands for its box.
    const auto campo = [](QWidget *w) -> QWidget * {
        if (w && (qobject_cast<QComboBox *>(w->parentWidget()) || qobject_cast<QAbstractSpinBox *>(w->parentWidget())))
            return w->parentWidget();
        return w;
    };
    QStringList saltos;
    CadaFormRegistrado([&](const QString &nombre, TForm &form) {
        QPointer<TForm> abierto(&form);
        if (!Esperar([&abierto] { return !abierto || abierto->isActiveWindow(); }, 2000))
            return;
        QWidget *actual = campo(QApplication::focusWidget());
        for (int paso = 0; paso < 40 && abierto && esCampo(actual) && abierto->isAncestorOf(actual); ++paso) {
            Pulsar(Qt::Key_Return);
            QTest::qWait(20);
            QWidget *siguiente = campo(QApplication::focusWidget());
            if (!abierto || !siguiente || siguiente == actual || !abierto->isAncestorOf(siguiente))
                return;
            const QPoint a = actual->mapToGlobal(QPoint(0, 0));
            const QPoint b = siguiente->mapToGlobal(QPoint(0, 0));
            const int fila = std::max(actual->height(), 1) / 2;
            // Down, right on the row, or up to the head of a column further right.
            const bool enOrden = b.y() > a.y() + fila || b.x() > a.x();
            if (!siguiente->isVisible() || (esCampo(siguiente) && !enOrden))
                saltos << QStringLiteral("%1: %2 (%3,%4) -> %5 (%6,%7)%8")
                              .arg(nombre, actual->objectName())
                              .arg(a.x())
                              .arg(a.y())
                              .arg(siguiente->objectName())
                              .arg(b.x())
                              .arg(b.y())
                              .arg(siguiente->isVisible() ? QString() : QStringLiteral(" oculto"));
            actual = siguiente;
        }
    });
    EXPECT_EQ(saltos, QStringList()) << saltos.join(u'\n').toStdString();
}

// A quotation's lines typed as a person types them on a fresh folder: Enter
// walks the line's cells in the grid's order past the extended description,
// which only its "..." button edits; Down opens the next line, where the
// article typed at once stays, and a click on a cell of that new line edits
// that line, not the one above; "Conforme" stores the three lines typed and
// not the empty one opened after them.
TEST_F(EnPantallaArranque, AQuotationsLinesGoWhereTheyAreTypedAndClicked)
{
    principal = Arrancar();
    ASSERT_NE(principal, nullptr);
    ASSERT_TRUE(ExistenciaTablasOK(
        {QStringLiteral("CLIENTE"), QStringLiteral("ARTICULO"), QStringLiteral("TARIFA"), QStringLiteral("MONEDA")}));
    auto empresa = ConexionServicio(QStringLiteral("Database"))->Conexion();
    empresa->Execute(QStringLiteral("INSERT INTO MONEDA (Codigo, Descripcion, Abreviatura, Cambio, Decimales) VALUES "
                                    "(1, 'Euro', 'EUR', 1, 2)"));
    empresa->Execute(QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre, CodigoMoneda, Tarifa) VALUES (1, 'Uno', 1, "
                                    "1)"));
    empresa->Execute(QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('A-001', 'Tornillo'), "
                                    "('A-002', 'Tuerca')"));
    empresa->Execute(QStringLiteral("INSERT INTO TARIFA (CodigoArticulo, NumeroTarifa, Precio) VALUES ('A-001', 1, "
                                    "10), ('A-002', 1, 4)"));
    dynamic_cast<TMenuItem *>(principal->FindComponent(QStringLiteral("IntroducciondeOfertas")))->Click();
    auto *ofertas = dynamic_cast<TfOCLIOFER *>(principal->Instancia(QStringLiteral("fOCLIOFER")));
    ASSERT_NE(ofertas, nullptr);
    ASSERT_TRUE(Esperar([ofertas] { return ofertas->isActiveWindow(); }, 20000));
    Pulsar(Qt::Key_F5);
    ASSERT_EQ(ofertas->Table1->State(), TDataSetState::dsInsert);
    QTest::mouseClick(ofertas->EditCodigoCliente, Qt::LeftButton);
    Teclear(QStringLiteral("1\t"));
    QTableView *vista = ofertas->DBGridLineas->View();
    const auto celda = [vista, ofertas](int Fila, const char *Campo) {
        for (int i = 0; i < vista->model()->columnCount(); ++i)
            if (ofertas->DBGridLineas->Columns().Items(i)->FieldName() == QLatin1String(Campo))
                return vista->visualRect(vista->model()->index(Fila, i)).center();
        return QPoint();
    };
    QTest::mouseClick(vista->viewport(), Qt::LeftButton, {}, celda(0, "CodigoArticulo"));
    ASSERT_TRUE(Esperar([ofertas] { return ofertas->Table2->State() == TDataSetState::dsInsert; }));
    Teclear(QStringLiteral("A-001\r"));
    EXPECT_EQ(ofertas->DBGridLineas->SelectedField()->FieldName(), QStringLiteral("Descripcion"));
    Teclear(QStringLiteral("\r"));
    EXPECT_EQ(ofertas->DBGridLineas->SelectedField()->FieldName(), QStringLiteral("Cantidad"));
    Teclear(QStringLiteral("10\r"));
    Pulsar(Qt::Key_Down);
    ASSERT_TRUE(Esperar([ofertas] { return ofertas->Table2->State() == TDataSetState::dsInsert; }));
    Teclear(QStringLiteral("A-002\r"));
    EXPECT_EQ(ofertas->Table2->FieldByName(QStringLiteral("CodigoArticulo"))->AsString(), QStringLiteral("A-002"));
    Teclear(QStringLiteral("\r5\r"));
    Pulsar(Qt::Key_Down);
    ASSERT_TRUE(Esperar([ofertas] { return ofertas->Table2->State() == TDataSetState::dsInsert; }));
    QTest::mouseClick(vista->viewport(), Qt::LeftButton, {}, celda(2, "CodigoArticulo"));
    Teclear(QStringLiteral("A-001\r\r2\r"));
    EXPECT_EQ(ofertas->Table2->FieldByName(QStringLiteral("Linea"))->AsInteger(), 3);
    // One more line opened and left untouched.
    Pulsar(Qt::Key_Down);
    QTest::mouseClick(ofertas->pbConforme, Qt::LeftButton);
    QTest::qWait(200);
    // Plain SQLite has not the program's collation: text columns are read through "|| ''".
    EXPECT_EQ(Leer("qvnmodelo1.db", QStringLiteral("SELECT Linea || '|' || CodigoArticulo || '|' || Cantidad || '|' || "
                                                   "ifnull(DescripcionAmpliada, '') FROM LOFERTA ORDER BY Linea")),
              QStringLiteral("1|A-001|10|\n2|A-002|5|\n3|A-001|2|"));
}
