// The "Stocks" page of a document's window: the article of the line shown,
// its available quantity (red below zero), pending to send and pending to
// receive, each with its unit as the warehouse writes it.
#pragma once

#include <QString>

namespace qvn {

class TEdit;
class TForm;
class TTabSheet;

class THojaStocks
{
public:
    // Its labels and read-only edits on the page, from the left edge.
    THojaStocks(TForm &Form, TTabSheet *Pagina);

    // The figures of the article; none for an empty code.
    void Mostrar(const QString &CodigoArticulo);
    // Where a figure of the document's own goes, right of the others.
    int Siguiente() const { return 482; }

    TEdit *EditDisponible = nullptr, *EditPteEnviar = nullptr, *EditPteRecibir = nullptr;
};

} // namespace qvn
