// One line of text drawn exactly where QPainter::drawText(rect, alignment |
// Qt::TextSingleLine, text) draws it, pixel for pixel, with the text's shaping
// kept for the next paint. Grids repaint the same texts at every scroll,
// selection and focus change, and shaping them is most of what a cell costs.
#pragma once

class QPainter;
class QRect;
class QString;

namespace qvn {

// Alignment: Qt::Alignment flags only. Fonts with lines (underline, strike-out, overline) and texts with
// several length variants are drawn by drawText itself.
void DibujarLineaTexto(QPainter &Pintor, const QRect &Caja, int Alineacion, const QString &Texto);

} // namespace qvn
