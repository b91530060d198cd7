// The programmable listing's conditions and statements, made from the
// designer's state without widgets: a condition line of the filter page, the
// from-to range conditions over data and calculated fields, the listing query
// over the physical table (selected columns, analysis-group columns, WHERE,
// ORDER BY by the first ten sortable columns) and the structure text of the
// sorted temporary copy of table mode.
#pragma once

#include <QStringList>

#include <vector>

namespace qvn {

// A field the designer offers, with its range values.
struct TCampoListado
{
    QString Nombre;
    QString Tipo;           // "ftString", "ftDate", ... (NombreTipoCampo)
    bool Calculado = false; // calculated or lookup
    bool Ordenable = true;  // neither lookup, memo, graphic nor blob
    int Tamano = 0;
    QString Desde;
    QString Hasta;
};

// The column an analysis-group category is offered as: "GA_" + the category
// without blanks, the same name the query gives it.
QString NombreCampoGA(const QString &Categoria);

// The condition line of the filter page, "(" + field + " " + operator + " " +
// value + ")"; empty when nothing is added (no value, a date that is not one).
// Dates are written "dd/mm/yyyy" in table mode, in FormatoFechaSQL otherwise;
// a float typed with "." reads as with "," (Valor comes back as the edit
// then shows it) and is written with six decimals.
QString CondicionFiltroListado(const QString &Campo, const QString &Tipo, const QString &Operador, QString &Valor,
                               bool ModoTabla);
// Adds a condition line to the filter memo's lines, " AND" after the last one.
void AgregarCondicionFiltro(QStringList &Lineas, const QString &Linea);

// The from-to conditions of the data fields, "((A >= 'x') AND (A <= 'y'))",
// and those of the calculated fields, "A >= 'x' AND A <= 'y'"; empty when none.
QString CondicionRangos(const std::vector<TCampoListado> &Campos, bool ModoTabla);
QString CondicionRangosCalculados(const std::vector<TCampoListado> &Campos, bool ModoTabla);

struct TConsultaListado
{
    QString Tabla; // physical name
    QStringList Seleccionados;
    std::vector<TCampoListado> CamposTabla; // the physical table's fields
    QStringList CategoriasGA;
    QString NombreTablaGA;
    QString Filtro; // the filter memo's text
    QString Rangos; // CondicionRangos
    bool Clasificado = true;
};
// The listing query's text, its lines separated by CR LF.
QString SentenciaListado(const TConsultaListado &Consulta);
// What the listing query reads from, the filter's rows before it joins: the
// table with its analysis-group columns, as "(SELECT ...) Tabla".
QString OrigenListado(const TConsultaListado &Consulta);

// The structure text of the sorted copy: the sortable fields first (the first
// ten make the key with ContadorAutoLP), then the others.
QString EstructuraTablaTemporalListado(const std::vector<TCampoListado> &Campos);

} // namespace qvn
