// The queries a master opens on its current record from its list of queries:
// each entry names the program's right, its form by its registered name and
// what is filled in it before and after its apply routine (the record's code,
// the year that ends with the current month, a one, or a box or option
// marked), so the query opens already restricted to the record.
#pragma once

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

namespace qvn {

class TForm;

enum class TValorConsulta
{
    Codigo,
    Desde,
    Hasta,
    Uno,
    Marcado // a check box checked, an option chosen
};

struct TRellenoConsulta
{
    const char *Control;
    TValorConsulta Valor;
};

struct TConsultaMaestro
{
    const char *Entrada, *Derecho, *Form;
    QList<TRellenoConsulta> Antes;
    const char *Aplicar = "pbAplicarClick";
    QList<TRellenoConsulta> Despues = {};
};

// From 365 days before the last day of Hoy's month to that day, as short dates.
QPair<QString, QString> RangoUltimoAno(const QDate &Hoy);

// Opens the query for the record Codigo; nullptr when the user lacks its
// right (the rights service said why) or this version has no such form (told).
TForm *AbrirConsultaMaestro(const TConsultaMaestro &Consulta, const QString &Codigo);

} // namespace qvn
