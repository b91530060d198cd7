// Keys on a form as a desktop delivers them (virtual display, window
// manager): each goes to the control the window system's focus is on.
#include <platform/data/ClientDataSet.h>
#include <platform/data/DataSource.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/TForm.h>
#include <support/ventanas/EnPantalla.h>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace qvn;
using namespace qvn::test;

// Tab leaves a memo for the next control, so numbers meant for the next
// fields never land in it; Enter and Ctrl+Enter make a new line.
TEST(EnPantallaTeclas, TabLeavesAMemoAndEnterMakesANewLine)
{
    QVN_SOLO_EN_PANTALLA();
    TForm *form = TForm::Create<TForm>(nullptr, QStringLiteral("fFACTPAGO"));
    auto *memo = form->Add<TMemo>(form, QStringLiteral("MemoDescripcionAmpliada"), {10, 10, 200, 80});
    auto *plazos = form->Add<TEdit>(form, QStringLiteral("EditPlazos"), {10, 100, 100, 21});
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    memo->SetFocus();
    ASSERT_TRUE(Esperar([memo] { return memo->hasFocus(); }));
    Teclear(QStringLiteral("Treinta\rdias"));
    Pulsar(Qt::Key_Return, Qt::ControlModifier);
    Teclear(QStringLiteral("netos\t3"));
    EXPECT_EQ(memo->Text(), QStringLiteral("Treinta\ndias\nnetos"));
    EXPECT_EQ(plazos->Text(), QStringLiteral("3"));
    form->Free();
}

// After the navigator's "+" the keyboard is in the new row of the grid of the
// same data: Tab steps to the row's next cell and the price typed there is
// the row's, not the text of the field that had the focus before.
TEST(EnPantallaTeclas, TabAfterTheNavigatorsPlusStaysInTheNewRow)
{
    QVN_SOLO_EN_PANTALLA();
    TForm *form = TForm::Create<TForm>(nullptr, QStringLiteral("fTARIFAS"));
    auto *tarifa = form->Add<TClientDataSet>(QStringLiteral("Tarifa"));
    tarifa->AddFieldDef("Fecha", TFieldType::ftDateTime);
    tarifa->AddFieldDef("Precio", TFieldType::ftFloat);
    tarifa->CreateDataSet();
    auto *fuente = form->Add<TDataSource>(QStringLiteral("DataSourceTarifa"));
    fuente->SetDataSet(tarifa);
    auto *codigo = form->Add<TEdit>(form, QStringLiteral("EditCodigo"), {10, 10, 100, 21});
    auto *rejilla = form->Add<TDBGrid>(form, QStringLiteral("DBGridTarifa"), {10, 40, 300, 150},
                                       [fuente](TDBGrid &g) { g.SetDataSource(fuente); });
    auto *navegador = form->Add<TDBNavigator>(form, QStringLiteral("DBNavigator1"), {10, 200, 250, 25},
                                              [fuente](TDBNavigator &n) { n.SetDataSource(fuente); });
    auto *otro = form->Add<TEdit>(form, QStringLiteral("EditDescripcion"), {10, 240, 100, 21});
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    codigo->SetFocus();
    ASSERT_TRUE(Esperar([codigo] { return codigo->hasFocus(); }));
    QList<QToolButton *> botones = navegador->findChildren<QToolButton *>();
    ASSERT_GT(botones.size(), int(TNavigateBtn::nbInsert));
    QTest::mouseClick(botones.at(int(TNavigateBtn::nbInsert)), Qt::LeftButton);
    ASSERT_EQ(tarifa->State(), TDataSetState::dsInsert);
    EXPECT_TRUE(Esperar([rejilla] { return rejilla->isAncestorOf(QApplication::focusWidget()); }));
    EXPECT_EQ(tarifa->FieldByName("Fecha")->DisplayText(), QString()) << "a new row's date shows empty";
    Teclear(QStringLiteral("\t12\r"));
    EXPECT_EQ(tarifa->FieldByName("Precio")->AsFloat(), 12.0);
    EXPECT_EQ(codigo->Text(), QString());
    EXPECT_EQ(otro->Text(), QString());
    form->Free();
}

// A file dialog over a form whose Enter steps like Tab takes its keys itself:
// the name typed and Enter accept it, as its "Guardar" button would.
TEST(EnPantallaTeclas, EnterInAFileDialogOverAFormAcceptsIt)
{
    QVN_SOLO_EN_PANTALLA();
    TForm *form = TForm::Create<TForm>(nullptr, QStringLiteral("fLISTADO"));
    form->SetKeyPreview(true);
    form->SetOnKeyPress([](TComponent *, QChar &Key) {
        if (Key == u'\r')
            Key = u'\t';
    });
    form->Add<TEdit>(form, QStringLiteral("EditDesde"), {10, 10, 100, 21});
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    {
        QFileDialog dialogo(form, QStringLiteral("Introducir el Nombre del Fichero PDF"), QDir::tempPath());
        dialogo.setOption(QFileDialog::DontUseNativeDialog);
        dialogo.setAcceptMode(QFileDialog::AcceptSave);
        dialogo.setOption(QFileDialog::DontConfirmOverwrite);
        AlAparecerModal([](QWidget &) { Teclear(QStringLiteral("informe-enter.pdf\r")); });
        QTimer::singleShot(10000, &dialogo, &QDialog::reject); // a stuck dialog fails instead of hanging
        EXPECT_EQ(dialogo.exec(), QDialog::Accepted);
        EXPECT_EQ(QFileInfo(dialogo.selectedFiles().value(0)).fileName(), QStringLiteral("informe-enter.pdf"));
    }
    form->Free();
}
