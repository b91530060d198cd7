// The quotation-line query's rules without a window: its ranges and their
// check, the one statement (ranges, analysis groups, the checked states and
// the chosen denial reasons, all bound), the reasons that restrict it, and the
// move of every line the statement lists to one state, a quotation at a time.
#pragma once

#include <sales/ReglasConsultaVentas.h>

#include <QList>
#include <QString>
#include <QStringList>

namespace qvn {

struct TFiltroLineasOferta
{
    QString DesdeArticulo, HastaArticulo, DesdeFSolicitud, HastaFSolicitud;
    QStringList Estados; // the checked ones, in the order of the boxes
    QList<int> Motivos;  // the denial reasons that restrict the lines; none: no restriction
    QString Ordenacion;  // "PorCliente", "PorArticulo", "PorFechaOferta" or "PorFechaSolicitud"
};

// The request dates (an empty "from" is no lower bound) and the customers and
// quotation dates, each warning under its label; then, with no state, "¡Debe
// seleccionar al menos un Estado!". False at the first wrong one.
bool RangosLineasOfertaValidos(const TRangosConsultaVentas &Rangos, const TFiltroLineasOferta &Filtro);

// The reasons the statement keeps: the selected ones while "Denegada" is
// checked (plus 0, the lines without a reason, when other states are checked
// too); none while "Denegada" is not checked or no reason is selected.
QList<int> MotivosConsulta(const QStringList &Estados, const QList<int> &Seleccionados);

// Valid ranges only. Each line with its quotation's dates, customer and name,
// its denial reason's description and the quantity ordered from it (summed
// over the order lines that came from it) with its amount at the line's price.
TSentenciaConsulta SentenciaConsultaLineasOferta(const TRangosConsultaVentas &Rangos,
                                                 const TFiltroLineasOferta &Filtro);

// Every line the statement lists moves to Estado and each quotation's global
// state is worked out again, each quotation in its own unit of work; the
// quotations whose lines could not all be written keep every line as it was
// and come back in NoCambiadas. Answers the number of lines moved.
int PasarLineasOfertaAEstado(const TSentenciaConsulta &Sentencia, const QString &Estado, QList<int> &NoCambiadas);

} // namespace qvn
