// The rules of the packing-list entry ("Introducción de Lista de Empaque"),
// free of widgets: the defaults a packing row takes from its delivery-note
// line, the article, the packaging master and the note's other rows when one
// of its columns is left, the number a new row takes, the deletion of the
// rows of a range of delivery-note lines and the recalculation of weights and
// label counts. Tables of other modules that the company lacks read as empty.
#pragma once

#include <QString>

namespace qvn {

class TDataSet;

class TReglasListaEmpaque
{
public:
    // Packing is the note's LPACKING rows in range, a row being entered or edited.
    explicit TReglasListaEmpaque(TDataSet *Packing) : packing_(Packing) {}

    // The defaults of the row for the column left ("LineaAlbaran", "Cantidad",
    // "DescripcionEnvaseContenedor", "DescripcionEnvase",
    // "NumeroEnvaseContenedor", "NumeroEnvase"); other columns bring none. A
    // row without a delivery-note line, or not being edited, is left alone.
    void DefectosColumna(const QString &Campo);

    // The unpacked remainder of a delivery-note line: its quantity less what
    // the note's stored rows pack of it, never below 0.
    static double CantidadPendiente(int NumeroAlbaran, int LineaAlbaran);

    // The number a new row of the note takes: the highest + 1 (1 on an empty list).
    static int SiguienteLinea(int NumeroAlbaran);

    // Deletes the note's rows whose delivery-note line lies between the
    // typed bounds (a lower bound 0 takes the rows without a line too).
    // Bounds that are not whole numbers delete nothing: false.
    static bool EliminarRango(int NumeroAlbaran, const QString &Desde, const QString &Hasta);

    // The package and container weights and label counts on the rows and
    // the note's totals; the module's error text, empty when done.
    static QString Recalcular(int NumeroAlbaran);

private:
    bool LineaExiste(QString &CodigoArticulo) const;
    int Entero(const char *Campo) const;

    TDataSet *packing_;
};

} // namespace qvn
