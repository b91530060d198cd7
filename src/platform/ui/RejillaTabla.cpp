#include "RejillaTabla.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <algorithm>

namespace qvn {

TRejillaTabla::TRejillaTabla(QWidget *Parent) : QTableView(Parent)
{
    // The plain view keeps each cell clear of its grid line and strokes nothing.
    setGridStyle(Qt::NoPen);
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
