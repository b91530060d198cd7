#include "RejillaTabla.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <algorithm>

namespace qvn {

namespace {

// What a column's title is painted from.
constexpr Qt::ItemDataRole RolesTitulo[] = {Qt::DisplayRole, Qt::DecorationRole, Qt::TextAlignmentRole,
                                            Qt::FontRole,    Qt::ForegroundRole, Qt::BackgroundRole};

// Column titles that a reset of the model leaves as they stand while they are the same titles: rows read again (a
// post, a refresh) reset the model, and laying the titles out again repaints them as they were.
class TTitulosColumnas : public QHeaderView
{
public:
    explicit TTitulosColumnas(QWidget *Parent) : QHeaderView(Qt::Horizontal, Parent)
    {
        // As the plain view's own titles.
        setSectionsClickable(true);
        setHighlightSections(true);
    }

    void setModel(QAbstractItemModel *Model) override
    {
        titulos_.clear();
        QHeaderView::setModel(Model);
    }
    void reset() override
    {
        // A title being dragged or resized is let go by the reset, as before.
        if (state() == NoState && MismosTitulos())
            return;
        QHeaderView::reset();
        titulos_ = Titulos();
    }

private:
    // The titles the model gives now, while their number is that of the sections laid out; otherwise none.
    QList<QVariant> Titulos() const
    {
        QList<QVariant> titulos;
        const QAbstractItemModel *modelo = model();
        if (!modelo || modelo->columnCount(rootIndex()) != count())
            return titulos;
        titulos.reserve(count() * qsizetype(std::size(RolesTitulo)));
        for (int seccion = 0; seccion < count(); ++seccion)
            for (const Qt::ItemDataRole rol : RolesTitulo)
                titulos.append(modelo->headerData(seccion, Qt::Horizontal, rol));
        return titulos;
    }
    // Whether the model gives the titles last laid out, as many and each the same; compared in place, as the rows
    // are read again far more often than the titles change.
    bool MismosTitulos() const
    {
        const QAbstractItemModel *modelo = model();
        if (!modelo || titulos_.isEmpty() || titulos_.size() != count() * qsizetype(std::size(RolesTitulo)) ||
            modelo->columnCount(rootIndex()) != count())
            return false;
        auto titulo = titulos_.cbegin();
        for (int seccion = 0; seccion < count(); ++seccion)
            for (const Qt::ItemDataRole rol : RolesTitulo)
                if (modelo->headerData(seccion, Qt::Horizontal, rol) != *titulo++)
                    return false;
        return true;
    }

    QList<QVariant> titulos_;
};

} // namespace

TRejillaTabla::TRejillaTabla(QWidget *Parent) : QTableView(Parent)
{
    // The plain view keeps each cell clear of its grid line and strokes nothing.
    setGridStyle(Qt::NoPen);
    setHorizontalHeader(new TTitulosColumnas(this));
}

void TRejillaTabla::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    const QHeaderView *columnas = horizontalHeader();
    const QHeaderView *filas = verticalHeader();
    if (!showGrid() || columnas->count() == 0 || filas->count() == 0 || !itemDelegate())
        return;
    QStyleOptionViewItem opcion;
    initViewItemOption(&opcion);
    const QColor color =
        QColor::fromRgba(static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &opcion, this)));
    const bool bordes = style()->styleHint(QStyle::SH_Table_AlwaysDrawLeftTopGridLines, &opcion, this);
    const bool derechaAIzquierda = isRightToLeft();
    // The lines end where the last row and column end.
    const int finX = columnas->length() - columnas->offset() - (derechaAIzquierda ? 0 : 1);
    const int finY = filas->length() - filas->offset() - 1;
    QPainter pintor(viewport());
    for (QRect zona : event->region()) {
        zona.setBottom(std::min(zona.bottom(), finY));
        if (derechaAIzquierda)
            zona.setLeft(std::max(zona.left(), viewport()->width() - finX));
        else
            zona.setRight(std::min(zona.right(), finX));
        if (!zona.isValid())
            continue;
        int izquierda = columnas->visualIndexAt(zona.left());
        int derecha = columnas->visualIndexAt(zona.right());
        if (derechaAIzquierda)
            std::swap(izquierda, derecha);
        if (izquierda == -1)
            izquierda = 0;
        if (derecha == -1)
            derecha = columnas->count() - 1;
        int abajo = filas->visualIndexAt(zona.bottom());
        if (abajo == -1)
            abajo = filas->count() - 1;
        const int arriba = filas->visualIndexAt(zona.top());
        if (arriba == -1 || arriba > abajo)
            continue;
        while (abajo >= 0 && filas->isSectionHidden(filas->logicalIndex(abajo)))
            --abajo;
        for (int visual = arriba; visual <= abajo; ++visual) {
            const int fila = filas->logicalIndex(visual);
            if (!filas->isSectionHidden(fila))
                pintor.fillRect(QRect(zona.left(), rowViewportPosition(fila) + rowHeight(fila) - 1, zona.width(), 1),
                                color);
        }
        for (int visual = izquierda; visual <= derecha; ++visual) {
            const int columna = columnas->logicalIndex(visual);
            if (columnas->isSectionHidden(columna))
                continue;
            const int x = columnViewportPosition(columna) + (derechaAIzquierda ? 0 : columnWidth(columna) - 1);
            pintor.fillRect(QRect(x, zona.top(), 1, zona.height()), color);
        }
        if (bordes && columnas->isHidden()) {
            const int fila = filas->logicalIndex(arriba);
            if (!filas->isSectionHidden(fila) && rowViewportPosition(fila) == zona.top())
                pintor.fillRect(QRect(zona.left(), zona.top(), zona.width(), 1), color);
        }
        if (bordes && filas->isHidden()) {
            const int columna = columnas->logicalIndex(izquierda);
            if (!columnas->isSectionHidden(columna)) {
                int x = columnViewportPosition(columna);
                if (derechaAIzquierda)
                    x += columnWidth(izquierda) - 1;
                if (x == (derechaAIzquierda ? zona.right() : zona.left()))
                    pintor.fillRect(QRect(x, zona.top(), 1, zona.height()), color);
            }
        }
    }
}

} // namespace qvn
