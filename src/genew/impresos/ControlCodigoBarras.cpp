/*
 * Keeps a barcode drawing and the widget that shows it in step, and lets the mouse move or resize
 * that widget. Bounds flow from the widget to the barcode through the move and resize events, and
 * back when painting leaves the barcode with another size. A drag runs press, move, release: the
 * press records the starting bounds and the grabbed edges, moves derive new bounds from them, and
 * the release applies the result. The rubber band just reads that state through its reference to
 * the control.
 */
#include <genew/impresos/ControlCodigoBarras.h>

#include <platform/data/Field.h>

#include <QMouseEvent>
#include <QPainter>

namespace qvn {

// The rubber band: a transparent box over the whole parent that draws the
// dragged bounds in the control's colour; repainting it erases the previous ones.
class TPrintBarcodeControl::TBanda : public QWidget
{
public:
    TBanda(QWidget *Padre, const TPrintBarcodeControl &Control) : QWidget(Padre), FControl(Control)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setGeometry(Padre->rect());
        // A child added to a parent that is already visible stays hidden until it is shown.
        show();
        raise();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QRect Banda = FControl.BandaElastica();
        // Bounds that the release would refuse are not drawn. This also covers the empty rectangle
        // given when no drag is on, and the negative sizes of an edge pulled past its opposite.
        if (Banda.width() <= TamanoMinimo || Banda.height() <= TamanoMinimo)
            return;
        QPainter P(this);
        P.setPen(QPen(FControl.Barcode.Color(), 2));
        P.drawRect(Banda);
    }

private:
    const TPrintBarcodeControl &FControl;
};

TPrintBarcodeControl::TPrintBarcodeControl(TComponent *AOwner, QWidget *AParent) : TWidgetControl(AOwner, AParent)
{
    setMouseTracking(true);
    resize(Barcode.Width(), Barcode.Height());
    Barcode.OnRepintar = [this] {
        if (parentWidget() && isVisible())
            update();
    };
    FDataLink.OnDataChange = [this] { CambioDatos(); };
}

TPrintBarcodeControl::~TPrintBarcodeControl()
{
    // The callback goes first, so a change raised while the source is detached cannot reach a
    // control being destroyed.
    FDataLink.OnDataChange = nullptr;
    FDataLink.SetDataSource(nullptr);
    // The band is a child of the parent, not of this control, so it would outlive the control it
    // refers to.
    delete FBanda;
}

void TPrintBarcodeControl::CambioDatos()
{
    if (!FDataLink.Field() || !FDataLink.DataSource())
        return;
    Barcode.DataChange(FDataLink.Field()->AsString());
}

void TPrintBarcodeControl::paintEvent(QPaintEvent *)
{
    QPainter P(this);
    Barcode.Paint(P);
    // Types that size themselves from the resolution change the control's size.
    if (Barcode.Width() != width() || Barcode.Height() != height())
        resize(Barcode.Width(), Barcode.Height());
}

void TPrintBarcodeControl::moveEvent(QMoveEvent *Evento)
{
    Barcode.SetLeft(x());
    Barcode.SetTop(y());
    QWidget::moveEvent(Evento);
}

void TPrintBarcodeControl::resizeEvent(QResizeEvent *Evento)
{
    Barcode.SetWidth(width());
    Barcode.SetHeight(height());
    QWidget::resizeEvent(Evento);
}

Qt::CursorShape TPrintBarcodeControl::CursorEn(const QPoint &Punto) const
{
    const bool Izquierda = Punto.x() < BordeInicial;
    const bool Arriba = Punto.y() < BordeInicial;
    const bool Derecha = Punto.x() >= width() - BordeFinal;
    const bool Abajo = Punto.y() >= height() - BordeFinal;
    // Corners are tested first because a corner point also passes the single-edge tests. In a
    // control 100 wide, x from 0 to 2 is left and from 93 is right.
    if ((Izquierda && Arriba) || (Derecha && Abajo))
        return Qt::SizeFDiagCursor;
    if ((Derecha && Arriba) || (Izquierda && Abajo))
        return Qt::SizeBDiagCursor;
    if (Izquierda || Derecha)
        return Qt::SizeHorCursor;
    if (Arriba || Abajo)
        return Qt::SizeVerCursor;
    return Qt::ArrowCursor;
}

void TPrintBarcodeControl::mousePressEvent(QMouseEvent *Evento)
{
    if (!parentWidget() || Evento->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(Evento);
        return;
    }
    const QPoint Punto = Evento->position().toPoint();
    FInicio = geometry();
    FNuevo = FInicio;
    FInicioRaton = mapToParent(Punto);
    MoveLeft = Punto.x() < BordeInicial;
    MoveTop = Punto.y() < BordeInicial;
    MoveRight = Punto.x() >= width() - BordeFinal;
    MoveBottom = Punto.y() >= height() - BordeFinal;
    MoveAll = !(MoveLeft || MoveTop || MoveRight || MoveBottom);
    FArrastrando = true;
    delete FBanda;
    FBanda = new TBanda(parentWidget(), *this);
}

void TPrintBarcodeControl::mouseMoveEvent(QMouseEvent *Evento)
{
    if (!FArrastrando) {
        setCursor(CursorEn(Evento->position().toPoint()));
        return;
    }
    // The offset is taken from the press, not from the previous move, so steps do not add up.
    // Pulling the right edge of a 100-wide control by 5 gives 105.
    const QPoint D = mapToParent(Evento->position().toPoint()) - FInicioRaton;
    QRect R = FInicio;
    if (MoveAll) {
        R.translate(D);
    } else {
        if (MoveLeft)
            R.setLeft(FInicio.left() + D.x());
        if (MoveTop)
            R.setTop(FInicio.top() + D.y());
        if (MoveRight)
            R.setRight(FInicio.right() + D.x());
        if (MoveBottom)
            R.setBottom(FInicio.bottom() + D.y());
    }
    FNuevo = R;
    if (FBanda)
        FBanda->update();
}

void TPrintBarcodeControl::mouseReleaseEvent(QMouseEvent *Evento)
{
    if (!FArrastrando) {
        QWidget::mouseReleaseEvent(Evento);
        return;
    }
    FArrastrando = false;
    delete FBanda;
    FBanda = nullptr;
    if (FNuevo.width() > TamanoMinimo && FNuevo.height() > TamanoMinimo) {
        // Hidden while the bounds change, so it is drawn once, in its new place.
        const bool Visible = isVisible();
        hide();
        // Qt holds the move and resize events of a hidden widget until it is shown; they then
        // carry the new bounds to Barcode.
        setGeometry(FNuevo);
        setVisible(Visible);
    }
    MoveTop = MoveLeft = MoveRight = MoveBottom = MoveAll = false;
}

} // namespace qvn
