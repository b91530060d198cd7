/*
 * Shows one page of a report as a bitmap inside a scroll area. Changes of report, page or zoom end
 * in UpdatePage, which renders the page anew and sizes the label to it. The fit functions derive a
 * zoom from the page's size in report pixels and go through SetZoom, which applies the limits.
 */
#include <platform/report/QRPreview.h>

#include <QLabel>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

namespace qvn {

const TMetaClass &TQRPreview::StaticMetaClass()
{
    static const TMetaClass Meta(QStringLiteral("TQRPreview"), &TControl::StaticMetaClass());
    return Meta;
}

TQRPreview::TQRPreview(TComponent *AOwner, QWidget *AParent)
    : TWidgetControl<QScrollArea>(AOwner, AParent), FPage(new QLabel)
{
    FPage->setAlignment(Qt::AlignCenter);
    setWidget(FPage);
    setAlignment(Qt::AlignCenter);
    setBackgroundRole(QPalette::Dark);
}

void TQRPreview::SetQRPrinter(TQuickRep *Value)
{
    FReport = Value;
    FPageNumber = 1;
    UpdatePage();
}

void TQRPreview::SetPageNumber(int Value)
{
    const int Count = FReport ? FReport->PageCount() : 0;
    FPageNumber = std::clamp(Value, 1, std::max(1, Count));
    UpdatePage();
}

void TQRPreview::SetZoom(int Value)
{
    FZoom = std::clamp(Value, MinZoom, MaxZoom);
    UpdatePage();
}

QSizeF TQRPreview::PagePixels() const
{
    // Until a page exists the report's page settings give the size, and without a report A4 does.
    const QSizeF MM = FReport && FReport->PageCount() > 0 ? FReport->Pages()[size_t(FPageNumber - 1)]->SizeMM
                      : FReport                           ? FReport->Page().SizeMM()
                                                          : QSizeF(210, 297);
    return {MMToQRPixels(MM.width()), MMToQRPixels(MM.height())};
}

void TQRPreview::ZoomToFit()
{
    const QSizeF Page = PagePixels();
    const QSize View = viewport()->size();
    // Rounding down keeps the whole page in view: 800 by 1120 in a view of 1000 by 700 gives the
    // smaller of 1.25 and 0.625, so 62.
    SetZoom(int(std::floor(std::min(View.width() / Page.width(), View.height() / Page.height()) * 100)));
}

void TQRPreview::ZoomToWidth()
{
    const QSizeF Page = PagePixels();
    // Room is left for the vertical scroll bar, which would otherwise cover part of the width.
    SetZoom(int(std::floor((viewport()->width() - verticalScrollBar()->sizeHint().width()) / Page.width() * 100)));
}

void TQRPreview::UpdatePage()
{
    if (!FReport || FReport->PageCount() == 0) {
        FShown = QImage();
        FPage->clear();
        return;
    }
    // A new run can yield fewer pages than the number shown, so it is clamped again before it
    // indexes the list.
    FPageNumber = std::clamp(FPageNumber, 1, FReport->PageCount());
    FShown = RenderQRPage(*FReport->Pages()[size_t(FPageNumber - 1)], FZoom / 100.0);
    FPage->setPixmap(QPixmap::fromImage(FShown));
    FPage->resize(FShown.size());
}

void TQRPreview::wheelEvent(QWheelEvent *Event)
{
    bool Handled = false;
    const auto &Handler = Event->angleDelta().y() > 0 ? OnMouseWheelUp() : OnMouseWheelDown();
    if (Handler)
        Handler(this, Event->modifiers(), Handled);
    if (Handled)
        Event->accept();
    else
        QScrollArea::wheelEvent(Event);
}

} // namespace qvn
