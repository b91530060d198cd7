/*
 * Builds labelled pairs of edit boxes row by row, stores each box through the caller's Desde and
 * Hasta pointers, which must therefore be valid, and returns the Y where the form can continue.
 */
#include "RangosForm.h"

#include <platform/ui/StdCtrls.h>
#include <platform/ui/TForm.h>

namespace qvn {

int CrearRangosForm(TForm &Form, QWidget *Panel, const std::vector<TRangoForm> &Rangos, const TDisposicionRangos &D,
                    int Y)
{
    for (const TRangoForm &r : Rangos) {
        const QString nombre = QString::fromLatin1(r.Nombre);
        const auto etiqueta = [&](const QString &Nombre, const QString &Texto, TBounds Limites) {
            Form.Add<TLabel>(Panel, Nombre, Limites, [&](TLabel &l) { l.SetCaption(Texto); });
        };
        const auto edit = [&](const QString &Nombre, int X, const char *Texto) {
            return Form.Add<TEdit>(Panel, Nombre, TBounds{X, Y, r.Ancho, 21}, [&](TEdit &e) {
                e.SetMaxLength(r.Longitud);
                e.SetText(QString::fromLatin1(Texto));
                if (D.Derecha)
                    e.setAlignment(Qt::AlignRight);
            });
        };
        etiqueta(QStringLiteral("LabelDesde") + nombre, QString::fromUtf8(r.Titulo), {8, Y + 2, D.XDesde - 10, 17});
        *r.Desde = edit(D.Prefijo + QStringLiteral("Desde") + nombre, D.XDesde, r.TextoDesde);
        // With XDesde 150 and Ancho 150 the "Hasta" label spans 310 to 350 and its box starts at
        // 352. A row with another Ancho shifts its own "to" box.
        etiqueta(QStringLiteral("LabelHasta") + nombre, QStringLiteral("Hasta"),
                 {D.XDesde + r.Ancho + 10, Y + 2, 40, 17});
        *r.Hasta = edit(D.Prefijo + QStringLiteral("Hasta") + nombre, D.XDesde + r.Ancho + 52, r.TextoHasta);
        Y += D.Paso;
    }
    return Y;
}

} // namespace qvn
