// The barcode control: its dataset link and its moving and resizing with the mouse.
#include <genew/impresos/ControlCodigoBarras.h>

#include <platform/data/ClientDataSet.h>
#include <platform/data/Field.h>

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace qvn {
namespace {

class ControlCodigoBarras : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Padre.resize(400, 300);
        Control = new TPrintBarcodeControl(nullptr, &Padre);
        Control->setGeometry(50, 40, 120, 60);
        Padre.show();
    }
    // A press at a point of the control, a drag by D and the release.
    void Arrastrar(QPoint Punto, QPoint D)
    {
        Enviar(QEvent::MouseButtonPress, Punto, Qt::LeftButton);
        Enviar(QEvent::MouseMove, Punto + D / 2, Qt::LeftButton);
        Enviar(QEvent::MouseMove, Punto + D, Qt::LeftButton);
        Banda = Control->BandaElastica();
        Enviar(QEvent::MouseButtonRelease, Punto + D, Qt::NoButton);
    }
    void Enviar(QEvent::Type Tipo, QPoint Punto, Qt::MouseButtons Botones)
    {
        QMouseEvent E(Tipo, QPointF(Punto), Control->mapToGlobal(QPointF(Punto)),
                      Tipo == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Botones, Qt::NoModifier);
        QApplication::sendEvent(Control, &E);
    }

    QWidget Padre;
    TPrintBarcodeControl *Control = nullptr;
    QRect Banda;
};

TEST_F(ControlCodigoBarras, TheEdgesUnderThePointerFollowItOrTheWholeControlMoves)
{
    struct Caso
    {
        const char *Nombre;
        QPoint Punto;
        QPoint D;
        QRect Esperado;
    };
    const Caso Casos[] = {
        {"middle moves", {60, 30}, {25, -10}, {75, 30, 120, 60}},
        {"right edge", {115, 30}, {40, 5}, {50, 40, 160, 60}},
        {"bottom right corner", {116, 56}, {10, 20}, {50, 40, 130, 80}},
        {"left edge", {1, 30}, {-20, 0}, {30, 40, 140, 60}},
        {"top left corner", {2, 2}, {10, 10}, {60, 50, 110, 50}},
        {"too small: kept", {115, 30}, {-115, 0}, {50, 40, 120, 60}},
    };
    for (const Caso &C : Casos) {
        Control->setGeometry(50, 40, 120, 60);
        Arrastrar(C.Punto, C.D);
        EXPECT_EQ(Control->geometry(), C.Esperado) << C.Nombre;
        EXPECT_TRUE(Control->BandaElastica().isNull()) << C.Nombre;
        EXPECT_EQ(Control->Barcode.Left(), Control->x()) << C.Nombre;
        EXPECT_EQ(Control->Barcode.Width(), Control->width()) << C.Nombre;
    }
    // While dragging the band showed the bounds the release applied.
    EXPECT_EQ(Banda.width(), -115 + 120);
}

TEST_F(ControlCodigoBarras, TheCursorShowsWhichEdgesWouldMove)
{
    EXPECT_EQ(Control->CursorEn({60, 30}), Qt::ArrowCursor);
    EXPECT_EQ(Control->CursorEn({2, 30}), Qt::SizeHorCursor);
    EXPECT_EQ(Control->CursorEn({3, 30}), Qt::ArrowCursor);
    EXPECT_EQ(Control->CursorEn({113, 30}), Qt::SizeHorCursor);
    EXPECT_EQ(Control->CursorEn({112, 30}), Qt::ArrowCursor);
    EXPECT_EQ(Control->CursorEn({60, 55}), Qt::SizeVerCursor);
    EXPECT_EQ(Control->CursorEn({1, 1}), Qt::SizeFDiagCursor);
    EXPECT_EQ(Control->CursorEn({118, 58}), Qt::SizeFDiagCursor);
    EXPECT_EQ(Control->CursorEn({118, 1}), Qt::SizeBDiagCursor);
    EXPECT_EQ(Control->CursorEn({1, 58}), Qt::SizeBDiagCursor);
}

TEST_F(ControlCodigoBarras, TheLinkedFieldIsTheTextPaddedForEanAndItf)
{
    TClientDataSet Datos;
    Datos.AddFieldDef("Codigo", TFieldType::ftString, 20);
    Datos.CreateDataSet();
    for (const char *Codigo : {"123456789", "98765432109876", "42"}) {
        Datos.Append();
        Datos.FieldByName("Codigo")->SetAsString(Codigo);
        Datos.Post();
    }
    TDataSource Fuente;
    Fuente.SetDataSet(&Datos);
    Control->Barcode.SetBarCodeType(TBarCodeType::EAN13);
    Control->SetDataField("Codigo");
    // No data source yet: the text stays.
    EXPECT_EQ(Control->Barcode.Text(), "1234");
    Control->SetDataSource(&Fuente);
    Datos.First();
    EXPECT_EQ(Control->Barcode.Text(), "000123456789");
    Datos.Next();
    EXPECT_EQ(Control->Barcode.Text(), "98765432109876");
    Control->Barcode.SetBarCodeType(TBarCodeType::EAN8);
    Datos.Next();
    EXPECT_EQ(Control->Barcode.Text(), "0000042");
    Control->Barcode.SetBarCodeType(TBarCodeType::Code39);
    Datos.First();
    EXPECT_EQ(Control->Barcode.Text(), "123456789");
    Control->SetDataSource(nullptr);
}

} // namespace
} // namespace qvn
