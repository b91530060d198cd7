// The route sheet report's layout, without a window: a print format's
// instructions split into its six sections ("[CABECERA]", "[LINEAS]",
// "[LINEAS2]", "[LINEAS3]", "[LINEAS4]", "[PIE]"; each list starts with its
// header line, other headers' lines joining the section before them), a
// section's columns (the field of each "Camp=" line) and their places across
// the band: each as wide as its field's display width scaled to the band,
// titled with the field's abbreviation.
//
// Its data: the routes of a range loaded into five print tables (routes,
// operations, components, margins, footers) that the report's bands read.
#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

namespace qvn {

// The width of the band the columns share, in pixels.
inline constexpr int AnchoHojaRutaAuxiliar = 1046;

inline const QStringList SeccionesHojaRutaAuxiliar = {QStringLiteral("[CABECERA]"), QStringLiteral("[LINEAS]"),
                                                      QStringLiteral("[LINEAS2]"),  QStringLiteral("[LINEAS3]"),
                                                      QStringLiteral("[LINEAS4]"),  QStringLiteral("[PIE]")};

// The instruction lines of each section by its header.
QMap<QString, QStringList> SeccionesInstrucciones(const QString &Instrucciones);
// The fields of a section's columns, in order.
QStringList CamposSeccion(const QStringList &Seccion);

struct TColumnaHoja
{
    QString Campo, Titulo;
    int Izquierda = 0, Ancho = 0;
};
// The columns across Ancho: AnchoCampo gives a field's display width, 0
// when the table has no such field (the column then takes no room).
QList<TColumnaHoja> DisponerColumnas(const QStringList &Campos, const std::function<int(const QString &)> &AnchoCampo,
                                     int Ancho = AnchoHojaRutaAuxiliar);

class TDataSet;

// The report's parameters, as the auxiliary routes listing hands them over:
// the ranges, the parts printed and the code of the format laying out the columns.
struct THojaRutaParametros
{
    QString DocumentoDesde, DocumentoHasta, ArticuloDesde, ArticuloHasta, RutaDesde, RutaHasta;
    bool OperacionesInternas = true, OperacionesExternas = true, Componentes = true, Margenes = true,
         TotalesFinales = true;
    QString FormatoImpreso;
};

// The structure texts of the five print tables, in the order of THojaRutaTablas.
const QStringList &EstructurasHojaRutaAuxiliar();

struct THojaRutaTablas
{
    TDataSet *Rutas, *Operaciones, *Componentes, *Margenes, *Pies;
};
// Empties the tables and loads the routes of the range; answers how many
// (none: nothing to list). Operations of a kind left out are not loaded;
// the footer carries the quotation line's figures (a cost of 0 taken from
// the route's computed one), the customer's name and the margin's
// description cut to their 10 characters, and the route's cost parts.
// AlCargarRuta hears each route's keys as its loading starts.
using TAvisoRutaAuxiliar = std::function<void(const QString &Documento, const QString &Articulo, const QString &Ruta)>;
int CargarHojaRutaAuxiliar(const THojaRutaTablas &Tablas, const THojaRutaParametros &Parametros,
                           const TAvisoRutaAuxiliar &AlCargarRuta = {});

} // namespace qvn
