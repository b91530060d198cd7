// The manufacturing-order documents listing's data, without a window: the
// structure texts of the print engine's header and line tables, and their
// filling for a range of orders (one header row per order, or per order and
// component when the orders are separated by components, each with its
// route-sheet lines; one copy per inner pack filled for the labels). And the
// orders' attached documents sent to the printer: only those the print
// system can print (PDF, images and text), never through a shell.
#pragma once

#include "ProdldofLineas.h"

#include <QStringList>
#include <functional>

namespace qvn {

class TDataSet;

const QString &EstructuraCabeceraDocumentosOF();
const QString &EstructuraLineasDocumentosOF();

struct TOpcionesListadoDocumentosOF
{
    int DesdeOrden = 0, HastaOrden = 999999999;
    bool Etiquetas = false;
    bool SepararPorComponentes = true;
    TOpcionesDocumentoOF Lineas; // its sequence range also bounds the separated walk
};

// Empties both tables and fills them; Cancelado ends the walk between two
// headers (what was gathered stays). Answers the header rows written.
int RellenarDocumentosOF(TDataSet &Temporal, TDataSet &LTemporal, const TOpcionesListadoDocumentosOF &Opciones,
                         const std::function<bool()> &Cancelado = {});

// The documents attached to the orders of the range (DOCUTRON of "ORDEN")
// printed on the default printer when they are a PDF, an image or text;
// answers those not printed, each with why.
QStringList ImprimirDocumentacionOF(int DesdeOrden, int HastaOrden);

} // namespace qvn
