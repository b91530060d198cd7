// A table view that draws its grid lines as one-pixel rectangles, in the
// places and colour the plain view strokes them: stroking them point by point
// was the costliest part of repainting a grid after its cells. For views
// without spanned cells, as the data grids are. Its column titles stand as
// they are through a reset of the model that leaves them the same titles.
#pragma once

#include <QTableView>

namespace qvn {

class TRejillaTabla : public QTableView
{
public:
    explicit TRejillaTabla(QWidget *Parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace qvn
