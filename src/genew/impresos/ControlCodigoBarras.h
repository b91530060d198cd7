// The barcode component as a control on a form: a paint box that draws its
// TPrintBarcode on its own canvas, shows the value of a dataset field
// (DataField, DataSource) and is moved and resized with the mouse: within 3
// pixels of the left or top edge, or 7 of the right or bottom one, the edges
// under the pointer follow it; elsewhere the whole control moves. While
// dragging, a rubber band over the parent shows the new bounds; they apply on
// release when larger than 8 × 8 pixels.
#pragma once

#include <genew/printing/PrintBarcode.h>

#include <platform/data/DataSource.h>
#include <platform/ui/TControl.h>

#include <QWidget>

namespace qvn {

class TPrintBarcodeControl : public TWidgetControl<QWidget>
{
public:
    TPrintBarcodeControl(TComponent *AOwner, QWidget *AParent);
    ~TPrintBarcodeControl() override;

    // What is drawn; its position and size follow the control's.
    TPrintBarcode Barcode;

    QString DataField() const { return FDataLink.FieldName(); }
    void SetDataField(const QString &Value) { FDataLink.SetFieldName(Value); }
    TDataSource *DataSource() const { return FDataLink.DataSource(); }
    void SetDataSource(TDataSource *Value) { FDataLink.SetDataSource(Value); }

    // Mouse moving and resizing, always enabled.
    bool Designable() const { return true; }
    static constexpr int BordeInicial = 3; // left and top edges
    static constexpr int BordeFinal = 7;   // right and bottom edges
    static constexpr int TamanoMinimo = 8; // bounds at most this large are not applied
    // The pointer shown over a point of the control.
    Qt::CursorShape CursorEn(const QPoint &Punto) const;
    // The rubber band being dragged; empty when none.
    QRect BandaElastica() const { return FArrastrando ? FNuevo : QRect(); }

protected:
    void paintEvent(QPaintEvent *Evento) override;
    void moveEvent(QMoveEvent *Evento) override;
    void resizeEvent(QResizeEvent *Evento) override;
    void mousePressEvent(QMouseEvent *Evento) override;
    void mouseMoveEvent(QMouseEvent *Evento) override;
    void mouseReleaseEvent(QMouseEvent *Evento) override;

private:
    class TBanda;
    void CambioDatos();

    TFieldDataLink FDataLink;
    bool FArrastrando = false;
    QRect FInicio;       // bounds at mouse-down (parent coordinates)
    QRect FNuevo;        // bounds being dragged
    QPoint FInicioRaton; // mouse-down point (parent coordinates)
    bool MoveTop = false, MoveLeft = false, MoveRight = false, MoveBottom = false, MoveAll = false;
    TBanda *FBanda = nullptr; // the transparent paint box over the parent while dragging
};

} // namespace qvn
