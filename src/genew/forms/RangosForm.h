// The rows of range boxes that listing and query forms put one under the
// other: a "Desde ..." label, the "from" box, "Hasta" and the "to" box, each
// box with its length and first text.
#pragma once

#include <QString>
#include <vector>

class QWidget;

namespace qvn {

class TEdit;
class TForm;

struct TRangoForm
{
    // The boxes are Prefijo + "Desde" / "Hasta" + Nombre, the labels "LabelDesde" / "LabelHasta" + Nombre.
    const char *Nombre;
    const char *Titulo;
    TEdit **Desde;
    TEdit **Hasta;
    int Longitud;
    const char *TextoDesde;
    const char *TextoHasta;
    int Ancho = 150;
};

struct TDisposicionRangos
{
    QString Prefijo;
    // Where the "from" boxes start (their labels fill the space before) and the step between rows.
    int XDesde = 150;
    int Paso = 25;
    // Numbers right-aligned in their boxes.
    bool Derecha = false;
};

// The rows from Y down; the Y below the last.
int CrearRangosForm(TForm &Form, QWidget *Panel, const std::vector<TRangoForm> &Rangos, const TDisposicionRangos &D,
                    int Y);

} // namespace qvn
