// The record search procedures: the one way the rest of the program lets
// the user pick a record. Each opens the search dialog of the run (the
// general one, or the classic one when BusquedaClasicaActivada) for a table
// and gives back the chosen row's lines: a Null variant when the user cancels
// or the table name is empty, else a list of texts ("NULL" lines read as
// empty). Three of them also position a dataset of the caller on that row.
// Options are comma- or line-separated items: "CamposVisibles=", "Filtro=",
// "DatoABuscarPorDefecto=", "IndiceBusqueda=" (Name=Value items on lines of
// their own), "Multiseleccion", "Simplificada", "Titulo=", "DatoABuscar=".
// User-interface thread only.
#pragma once

#include <QString>
#include <QVariant>

namespace qvn {

class TQVNQuery;
class TQVNTable;

// The pending search, kept between a procedure's call and the dialog's
// showing. Filtro and CamposVisibles are emptied as soon as the dialog
// returns; a PosicionActual set by a "por defecto" procedure carries
// "PorDefecto=" until BuscarDato takes it.
struct TParamBuscar
{
    QString NombreTabla;
    QString IndiceMaestro;
    int IndiceBusqueda = 0;
    QString PosicionActual;
    QString Filtro;
    QString CamposVisibles;
};
extern TParamBuscar ParamBuscar;

QVariant BuscarDato(const QString &NombreTabla, int IndiceBusqueda, const QString &Opciones);
QVariant BuscarDatoConOpciones(const QString &NombreTabla, const QString &Opciones);
QVariant BuscarDatoFiltrado(const QString &NombreTabla, int IndiceBusqueda, const QString &Filtro,
                            const QString &Opciones);
// The same search for callers that want the chosen row's key values in
// Valores: false when the user cancels.
bool BuscarDatoFiltrado(const QString &NombreTabla, int IndiceBusqueda, const QString &Filtro, QVariantList &Valores);
QVariant BuscarDatoFiltradoPorDefecto(const QString &NombreTabla, int IndiceBusqueda, const QString &Filtro,
                                      const QString &DatoPorDefecto, const QString &Opciones);
QVariant BuscarDatoEnTabla(TQVNTable *Tabla, int IndiceBusqueda, const QString &Opciones);
QVariant BuscarDatoEnTablaFiltrado(TQVNTable *Tabla, int IndiceBusqueda, const QString &Filtro,
                                   const QString &Opciones);
QVariant BuscarDatoEnQuery(TQVNQuery *Query, int IndiceBusqueda, const QString &Opciones);

// The company the user picks in the record search on EMPRESA becomes the
// active one (its database activated, a failure shown); cancelling sets
// CodigoEmpresa to 0 and leaves the connections as they are.
void CambioEmpresa();

// Creates the dialogs of the run, in start-up order: the general search (or
// the classic one when BusquedaClasicaActivada), then the record filter.
// Registers the procedures for the data modules (BusquedaDatos.h). Once.
void CrearFormulariosBusqueda();

} // namespace qvn
