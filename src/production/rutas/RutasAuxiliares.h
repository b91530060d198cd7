// The conventions the route prints share, for master routes and for the
// auxiliary routes of quotation lines: a quotation line's reference
// ("1520/3"), the kind of an operation, the name of the centre (or supplier)
// that does it, its time per piece and pieces an hour, the modalities of its
// control ranges, a component's text, and the cost parts of an auxiliary
// route. Values are read with bound statements.
#pragma once

#include <platform/rtl/Decimal.h>

#include <QString>
#include <optional>

namespace qvn {

// The quotation number and the line of a reference split at "/"; the line is empty without one.
struct TReferenciaOferta
{
    QString Oferta, Linea;
};
TReferenciaOferta PartesReferenciaOferta(const QString &NumeroDocumento);

// "Interna" alone is done in house; any other kind is bought outside.
bool EsOperacionInterna(const QString &TipoOperacion);
// The work centre's description inside, the supplier's name outside; none
// when that row does not exist (a supplier's code that is no number names none).
std::optional<QString> TextoCentroOperacion(const QString &TipoOperacion, const QString &CodigoProceso);
// "P/Hora" stores pieces an hour, any other unit hours a piece; a zero gives none.
std::optional<Decimal> HorasPorPieza(const QString &UnidadTiempo, const Decimal &TiempoEjecucion);
std::optional<Decimal> PiezasPorHora(const QString &UnidadTiempo, const Decimal &TiempoEjecucion);
// The modality of each control range of the memo, a line each ("Documento" an
// empty line); a code not in GCNTROL adds nothing.
QString ModalidadesGama(const QString &CodigoGama);
// The component, its route when it has one and its description when it is an article, two blanks apart.
QString TextoComponente(const QString &CodigoComponente, const QString &CodigoRutaComponente);

// The cost parts of the auxiliary route of a reference, for one piece.
struct TCosteRutaAuxiliar
{
    Decimal Costo, Componentes, OperacionesInternas, OperacionesExternas, Margenes;
};
TCosteRutaAuxiliar CosteRutaAuxiliar(const QString &NumeroDocumento);

} // namespace qvn
