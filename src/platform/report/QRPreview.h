// The page view of a banded report: shows one generated page of its report
// at a zoom (10 to 300 per cent, the whole page, or the page's width) and
// tells its owner about the mouse wheel, which the preview window turns into
// page or zoom changes.
#pragma once

#include <platform/report/QuickRep.h>
#include <platform/ui/TControl.h>

#include <QScrollArea>

class QLabel;

namespace qvn {

using TQRWheelEvent = std::function<void(TComponent *Sender, Qt::KeyboardModifiers Shift, bool &Handled)>;

class TQRPreview : public TWidgetControl<QScrollArea>
{
    QVN_PUBLISHED
public:
    static constexpr int MinZoom = 10;
    static constexpr int MaxZoom = 300;

    TQRPreview(TComponent *AOwner, QWidget *AParent);

    // The report whose pages are shown.
    TQuickRep *QRPrinter() const { return FReport; }
    void SetQRPrinter(TQuickRep *Value);
    int PageNumber() const { return FPageNumber; }
    // Kept between 1 and the pages generated so far.
    void SetPageNumber(int Value);
    int Zoom() const { return FZoom; }
    void SetZoom(int Value);
    // The zoom at which the whole page, or its width, fills the view.
    void ZoomToFit();
    void ZoomToWidth();
    // Shows the current page again (pages arrived, the page was generated anew).
    void UpdatePage();
    // The picture shown now (empty before the first page).
    QImage Shown() const { return FShown; }

    QVN_EVENT(TQRWheelEvent, OnMouseWheelUp)
    QVN_EVENT(TQRWheelEvent, OnMouseWheelDown)

protected:
    void wheelEvent(QWheelEvent *Event) override;

private:
    QSizeF PagePixels() const;
    TQuickRep *FReport = nullptr;
    int FPageNumber = 1;
    int FZoom = 100;
    QLabel *FPage;
    QImage FShown;
};

} // namespace qvn
