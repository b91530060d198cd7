// The query forms' pattern: one statement read whole into an in-memory copy
// (a TClientDataSet fed by a provider) that sorts, filters and totals without
// going back to the database; a result of more rows than the limit is loaded
// only when the user says so. The sort follows an option (ascending) or a
// column title (alternately descending and ascending after the option).
#pragma once

#include <platform/data/ClientDataSet.h>

#include <QString>
#include <functional>

namespace qvn {

// A copy whose rows, once read, a routine completes before the copy filters
// and sorts them: figures worked out from each row's own columns instead of
// by a call per row inside the statement. Given the columns read, Completar
// answers what completes a row (nothing: the rows stay as read); the query
// read is closed first, as CargarCopiaConsulta closes it.
class TCopiaConsulta : public TClientDataSet
{
public:
    using TClientDataSet::TClientDataSet;
    using TCompletar = std::function<std::function<void(QVariantList &Fila)>(const std::vector<TFieldDef> &Columnas)>;
    void SetCompletar(TCompletar Value) { completar_ = std::move(Value); }

protected:
    void InternalOpen() override;

private:
    TCompletar completar_;
};

inline const QString PreguntaDemasiadosRegistros =
    QStringLiteral("¡El número de registros es demasiado grande!. Debería ajustar la selección a un rango menor. "
                   "¿Desea continuar en cualquier caso?");

// Loads the open Consulta into Copia and closes Consulta. With more rows than
// Limite the question above is asked (default "NO"): anything but "SI"
// closes Consulta, leaves Copia closed and answers false.
bool CargarCopiaConsulta(TDataSet &Consulta, TClientDataSet &Copia, int Limite = 1000);

class TOrdenacionConsulta
{
public:
    // The option's ascending index becomes current, on the first row. An
    // index of that name already current is the option's, and is kept.
    void OrdenarPorOpcion(TClientDataSet &Copia, const QString &NombreIndice, const QString &Campos);
    // Nothing (false) while the copy has no current index; else the column's
    // field followed by Resto, descending or ascending by turns.
    bool OrdenarPorTitulo(TClientDataSet &Copia, const QString &Campo, const QString &Resto);
    const QString &ProximaOrdenacion() const { return proxima_; }

private:
    QString proxima_ = QStringLiteral("Ascendente");
};

} // namespace qvn
