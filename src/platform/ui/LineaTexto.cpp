#include "LineaTexto.h"

#include <QCache>
#include <QPaintDevice>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

namespace qvn {

namespace {

struct TClaveLinea
{
    QString texto;
    QFont fuente;
    Qt::LayoutDirection direccion;
    int ppp;
    qreal escala;

    bool operator==(const TClaveLinea &) const = default;
};

// The font is left to the comparison: hashing it costs more than finding the line, and a text kept in several
// fonts at once is rare.
size_t qHash(const TClaveLinea &Clave, size_t Semilla = 0)
{
    return qHashMulti(Semilla, Clave.texto, int(Clave.direccion), Clave.ppp, Clave.escala);
}

// The line as drawText lays it out: one line as wide as it needs, trailing blanks included, aligned by the
// caller; its height is the font's ascent and descent, not rounded.
struct TLineaPreparada
{
    QTextLayout layout;
    qreal ancho = 0, alto = 0;

    TLineaPreparada(const QString &Texto, const QFont &Fuente, Qt::LayoutDirection Direccion, QPaintDevice *Dispositivo)
        : layout(Texto, Fuente, Dispositivo)
    {
        QTextOption opcion;
        opcion.setTextDirection(Direccion);
        opcion.setAlignment(Qt::AlignLeft);
        opcion.setFlags(opcion.flags() | QTextOption::IncludeTrailingSpaces);
        layout.setTextOption(opcion);
        layout.setCacheEnabled(true);
        layout.beginLayout();
        QTextLine linea = layout.createLine();
        linea.setLineWidth(0x01000000);
        linea.setPosition(QPointF(0, 0));
        layout.endLayout();
        ancho = linea.naturalTextWidth();
        alto = linea.ascent() + linea.descent();
    }
};

// Painting happens on the thread that owns the widgets; a printing thread keeps its own.
QCache<TClaveLinea, TLineaPreparada> &Preparadas()
{
    thread_local QCache<TClaveLinea, TLineaPreparada> preparadas(2048);
    return preparadas;
}

// drawText's single line: line breaks, returns and tabs drawn as blanks.
QString UnaLinea(const QString &Texto)
{
    QString linea = Texto;
    for (QChar &c : linea)
        if (c == u'\n' || c == u'\r' || c == u'\t')
            c = u' ';
    return linea;
}

} // namespace

void DibujarLineaTexto(QPainter &Pintor, const QRect &Caja, int Alineacion, const QString &Texto)
{
    const QFont &fuente = Pintor.font();
    if (Texto.isEmpty())
        return;
    if (fuente.underline() || fuente.strikeOut() || fuente.overline() || Texto.contains(QChar(0x9c))) {
        Pintor.drawText(Caja, Alineacion | Qt::TextSingleLine, Texto);
        return;
    }
    QPaintDevice *dispositivo = Pintor.device();
    const Qt::LayoutDirection direccion = Pintor.layoutDirection();
    TClaveLinea clave{Texto, fuente, direccion, dispositivo ? dispositivo->logicalDpiY() : 0,
                      dispositivo ? dispositivo->devicePixelRatioF() : 1};
    TLineaPreparada *preparada = Preparadas().object(clave);
    if (!preparada) {
        preparada = new TLineaPreparada(UnaLinea(Texto), QFont(fuente, dispositivo), direccion, dispositivo);
        Preparadas().insert(std::move(clave), preparada);
    }
    const int alineacion = int(QStyle::visualAlignment(direccion, Qt::Alignment(Alineacion)));
    const QRectF caja(Caja);
    const qreal yoff = alineacion & Qt::AlignBottom    ? caja.height() - preparada->alto
                       : alineacion & Qt::AlignVCenter ? (caja.height() - preparada->alto) / 2
                                                       : 0;
    // The box is placed by the text's natural width, the line by its advance (trailing blanks included).
    const auto xoff = [&](qreal Ancho) {
        return alineacion & Qt::AlignRight     ? caja.width() - Ancho
               : alineacion & Qt::AlignHCenter ? (caja.width() - Ancho) / 2
                                               : 0;
    };
    const bool recortar =
        !caja.contains(QRectF(caja.x() + xoff(preparada->ancho), caja.y() + yoff, preparada->ancho, preparada->alto));
    if (recortar) {
        Pintor.save();
        Pintor.setClipRect(Caja, Qt::IntersectClip);
    }
    const QTextLine linea = preparada->layout.lineAt(0);
    linea.draw(&Pintor, QPointF(caja.x() + xoff(linea.horizontalAdvance()), caja.y() + yoff));
    if (recortar)
        Pintor.restore();
}

} // namespace qvn
